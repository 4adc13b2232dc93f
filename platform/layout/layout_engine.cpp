// Report-layout engine: model, loader, expressions, formats, retrieval, data store, exports.
namespace tavo::layout {}
