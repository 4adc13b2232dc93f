#include "app/commands.h"

#include <algorithm>

namespace tavo::app {

// The commands, one line each; each lives in its own cmd_*.cpp.
int cmdCall(const ArgList&);
int cmdReport(const ArgList&);
int cmdSetup(const ArgList&);
int cmdDemoDb(const ArgList&);
int cmdCompile(const ArgList&);

const std::vector<Command>& commands() {
    static const std::vector<Command> list = {
        {"compile", "compile --db CONN --year YEAR [--district CODE ... | --all] [--family FAMILY] [--recomp] [--truncate] [--yes]   run what Proceed runs (FAMILY: analytical, edi, school, village, brc, drc, exam, repeaters, recomp)", cmdCompile},
        {"call", "call NAME [ARG]... --db CONN [--district CODE] [--yes]   call a global function by name", cmdCall},
        {"setup", "setup --db CONN   create the result tables and refill the report catalogue", cmdSetup},
        {"report", "report LAYOUT --db CONN [--arg VALUE]... --save FILE [--format NAME]   save a report layout's rows", cmdReport},
        {"demo-db", "demo-db CONN [--schools N] [--seed S] [--force]   create a demo census database", cmdDemoDb},
    };
    return list;
}

std::string takeOption(ArgList& args, const std::string& name, const std::string& fallback) {
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == name) {
            std::string v = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            return v;
        }
    }
    return fallback;
}

std::vector<std::string> takeOptions(ArgList& args, const std::string& name) {
    std::vector<std::string> out;
    for (;;) {
        auto it = std::find(args.begin(), args.end(), name);
        if (it == args.end() || it + 1 == args.end()) break;
        out.push_back(*(it + 1));
        args.erase(it, it + 2);
    }
    return out;
}

bool takeFlag(ArgList& args, const std::string& name) {
    auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end()) return false;
    args.erase(it);
    return true;
}

}  // namespace tavo::app
