// tavo call NAME [ARG]... --db CONN [--district CODE]: calls one registered global function the
// way the compilation driver does, with isstatcd set to the district, then commits what it left
// pending, or rolls it back when it failed.
#include <iostream>

#include "app/cli_session.h"
#include "app/commands.h"

namespace tavo::app {

int cmdCall(const ArgList& in) {
    ArgList args = in;
    const std::string conn = takeOption(args, "--db");
    const std::string district = takeOption(args, "--district");
    const bool yes = takeFlag(args, "--yes");
    if (args.empty()) {
        std::cerr << "usage: tavo call NAME [ARG]... --db CONN [--district CODE]\n";
        return 2;
    }
    CliSession s(yes);
    if (!s.open(conn)) return 1;
    if (!district.empty()) s.g.isstatcd = district;
    const std::string name = args.front();
    if (!s.registry.hasFunction(name)) {
        std::cerr << "tavo: no global function named " << name << "\n";
        return 1;
    }
    rt::Args fargs;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "null")
            fargs.emplace_back();
        else
            fargs.emplace_back(args[i]);
    }
    // A builder's progress: one line per block it finishes, and its last step.
    std::string lastLine;
    s.g.progressAr().changed = [&](const rt::ProgressAr& p) {
        const std::string line = p.st_funname + " |" + p.st_district + " | " + p.st_funprogress;
        if (!p.open || p.st_district.empty() || line == lastLine) return;
        lastLine = line;
        std::cout << line << "\n" << std::flush;
    };
    rt::Value result;
    const bool ok = rt::runEvent(s.ctx, name, [&] { result = s.ctx.call(name, fargs); });
    if (s.g.w_process_ar && s.g.w_process_ar->open) std::cout << s.g.w_process_ar->st_status << "\n";
    // The session ends here: what a function that went to its end left pending (a table it
    // created, rows after its last commit) is kept; a function that failed leaves nothing behind.
    const bool failed = !ok || s.ui.errors() > 0;
    if (failed) {
        s.tran.rollback();
    } else if (s.tran.commit(); s.tran.SQLCode != 0) {
        std::cerr << "tavo: the work of " << name << " could not be committed: " << s.tran.SQLErrText << "\n";
        return 1;
    }
    if (!ok) return 1;
    if (!result.isNull()) std::cout << result.toString() << "\n";
    return failed ? 1 : 0;
}

}  // namespace tavo::app
