// The census and master tables of the data-entry application, and the demo census generator.
namespace tavo::census {}
