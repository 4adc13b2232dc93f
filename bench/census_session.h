#pragma once
// A program session on a benchmark's census: connected, the layout libraries loaded, and the demo
// census written unless the database holds one already.
#include <cstdio>
#include <string>

#include "census/demo.h"
#include "host/libraries.h"
#include "platform/runtime/context.h"

namespace tavo::measure {

struct CensusSession {
    db::Transaction tran;
    rt::Registry registry;
    rt::Globals g;
    rt::ConsoleServices ui{true};
    rt::Context ctx{registry, g, tran, ui};

    // False, after a message, when the database cannot be reached or the census written.
    bool open(const std::string& conn, bool reuse, int schools) {
        if (tran.connect(db::ConnectParams{conn, {}, {}}) != 0) {
            std::fprintf(stderr, "cannot connect: %s\n", tran.SQLErrText.c_str());
            return false;
        }
        ui.setQuiet(true);
        host::loadLibraries(registry, host::defaultLayoutRoot());
        if (reuse) return true;
        census::DemoOptions opt;
        opt.schools = schools;
        std::fprintf(stderr, "writing the demo census of %d schools ...\n", schools);
        if (census::generateDemo(tran, opt) == 0) return true;
        std::fprintf(stderr, "demo census: %s\n", tran.SQLErrText.c_str());
        return false;
    }
};

}  // namespace tavo::measure
