// Qt support: window base, events, the Qt services, the report control widget.
namespace tavo::ui {}
