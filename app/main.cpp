#include <cstring>
#include <iostream>
#include <string>

#include "app/commands.h"

namespace {
void printHelp() {
    std::cout << "tavo: compiles a school census into analytical tables and shows its reports.\n\n"
                 "usage:\n"
                 "  tavo [--db CONN]            start the desktop program\n"
                 "  tavo --screenshot NAME FILE [--db CONN] [--number N | --text S]   write a PNG of one window (offscreen)\n";
    for (const auto& c : tavo::app::commands()) std::cout << "  tavo " << c.usage << "\n";
    std::cout << "\nCONN is a database file path, sqlite:PATH, postgresql://... or a libpq key=value string.\n";
}
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
                     std::strcmp(argv[1], "help") == 0)) {
        printHelp();
        return 0;
    }
    if (argc > 1 && argv[1][0] != '-') {
        for (const auto& c : tavo::app::commands()) {
            if (c.name == std::string(argv[1])) {
                tavo::app::ArgList args(argv + 2, argv + argc);
                return c.run(args);
            }
        }
        std::cerr << "tavo: unknown command '" << argv[1] << "' (see tavo --help)\n";
        return 2;
    }
    return tavo::app::runGui(argc, argv);
}
