#include <iostream>

#include "app/commands.h"

namespace tavo::app {

int runGui(int, char**) {
    std::cerr << "tavo: the desktop program is not built yet; see tavo --help\n";
    return 1;
}

}  // namespace tavo::app
