#pragma once
#include <string>

#include "platform/runtime/registry.h"

namespace tavo::ui { class WindowRegistry; }

namespace tavo::host {

// The root of the layouts generated at build time (build/layouts, holding <library>/):
// $TAVO_GENERATED_LAYOUTS, else the build folder's.
std::string defaultGeneratedLayoutRoot();

// Loads the seven libraries of the system: each registers its global functions and its report
// layouts by name. `layoutRoot` is the folder that holds the hand-written layouts/<library>/,
// `generatedRoot` the one that holds the generated ones; a hand-written file comes first.
// Headless: the windows are registered apart (registerWindows).
void loadLibraries(rt::Registry& reg, const std::string& layoutRoot,
                   const std::string& generatedRoot = defaultGeneratedLayoutRoot());

// Registers the windows of the libraries in `windows`, and the host's menus, by name (the window
// layer, w_startup.cpp). The desktop program's start-up (startUp) does both.
void registerWindows(ui::WindowRegistry& windows);

// The folder of the layout files: $TAVO_LAYOUTS, else layouts/ beside the executable's source
// tree or its install location.
std::string defaultLayoutRoot();

}  // namespace tavo::host
