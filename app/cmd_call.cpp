// tavo call NAME [ARG]... --db CONN [--district CODE]: calls one registered global function the
// way the compilation driver does, with isstatcd set to the district, then commits what it left
// pending, or rolls it back when it failed. A call that does not fit the function's signature
// (the number and kind of its arguments, the district of a builder) is refused before it runs.
// As in a compilation, census counts that no form can hold are named (for the function's year and
// district) and left out of its sums.
#include <iostream>
#include <memory>

#include "app/cli_session.h"
#include "app/commands.h"
#include "app/progress.h"
#include "compile/census_counts.h"
#include "platform/runtime/signature.h"

namespace tavo::app {

namespace {

struct Options {
    std::string name, conn, district;
    std::vector<std::string> args;
    bool yes = false;
};

std::string kindName(rt::ArgKind k) {
    switch (k) {
        case rt::ArgKind::Year:
            return "YEAR";
        case rt::ArgKind::Number:
            return "NUMBER";
        case rt::ArgKind::Text:
            return "TEXT";
    }
    return "?";
}

std::string signatureText(const std::string& name, const rt::Signature& sig) {
    std::string out = name;
    for (auto k : sig.args) out += " " + kindName(k);
    if (sig.district) out += " --district CODE";
    return out;
}

int callRun(const Options& o) {
    CliSession s(o.yes);
    if (!s.open(o.conn)) return kExitFailure;
    const std::string& name = o.name;
    if (!s.registry.hasFunction(name))
        return usageError("call", "no global function named " + name + didYouMean(name, s.registry.functionNames()));
    rt::Args fargs;
    for (const auto& a : o.args) {
        if (a == "null")
            fargs.emplace_back();
        else
            fargs.emplace_back(a);
    }
    // The call is checked against what the function takes before anything runs.
    bool checkYears = false;
    const std::optional<rt::Signature> declared = rt::signatureOf(name);
    if (const rt::Signature* sig = declared ? &*declared : nullptr) {
        const std::string takes = "(" + signatureText(name, *sig) + ")";
        if (o.args.size() != sig->args.size())
            return usageError("call", name + " takes " + std::to_string(sig->args.size()) + " argument(s), " +
                                          std::to_string(o.args.size()) + " given " + takes);
        for (size_t k = 0; k < o.args.size(); ++k) {
            std::string value = o.args[k];
            const std::string at = "argument " + std::to_string(k + 1) + " of " + name + " ";
            switch (sig->args[k]) {
                case rt::ArgKind::Year:
                    if (const std::string err = yearForm()(value); !err.empty())
                        return usageError("call", at + "is a year: " + err + " " + takes);
                    checkYears = true;
                    break;
                case rt::ArgKind::Number: {
                    long long v = 0;
                    if (value == "null") break;
                    if (!parseWhole(value, -999999999999LL, 999999999999LL, v))
                        return usageError("call", at + "is a whole number, not '" + value + "' " + takes);
                    fargs[k] = db::Value(v);
                    break;
                }
                case rt::ArgKind::Text:
                    break;
            }
        }
        if (sig->district && o.district.empty())
            return usageError("call", name + " works on one district: give --district CODE " + takes);
    }
    // A function writes what a compilation writes: one of them per database at a time, the lock
    // taken before anything is written.
    if (!s.takeCompileLock()) return kExitFailure;
    if (checkYears || !o.district.empty()) {
        if (!s.prepare()) return kExitFailure;
        if (declared)
            for (size_t k = 0; k < declared->args.size(); ++k)
                if (declared->args[k] == rt::ArgKind::Year && !s.knownYear(o.args[k])) return kExitFailure;
        if (!o.district.empty() && !s.knownDistrict(o.district)) return kExitFailure;
    }
    if (!o.district.empty()) s.g.isstatcd = o.district;
    compile::CountGuard guard(s.tran);
    if (const auto writes = compile::censusWrites(name)) {
        std::string year;
        if (declared)
            for (size_t k = 0; k < declared->args.size() && year.empty(); ++k)
                if (declared->args[k] == rt::ArgKind::Year && k < o.args.size() && o.args[k] != "null")
                    year = o.args[k];
        std::vector<compile::ImpossibleCount> odd;
        if (!year.empty()) {
            if (const Status found = compile::findImpossibleCounts(s.tran, year, o.district, odd); !found.ok()) {
                std::cerr << "tavo: " << found.error() << "\n";
                return kExitFailure;
            }
        }
        if (!odd.empty()) {
            std::cout << "Counts left out of the sums (below 0 or above 99,999): " << odd.size() << "\n";
            for (const auto& c : odd) std::cout << "  " << compile::describe(c) << "\n";
        }
        if (const Status guarded = guard.on(*writes); !guarded.ok()) {
            std::cerr << "tavo: " << guarded.error() << "\n";
            return kExitFailure;
        }
    }
    // A builder's progress: one line per block it finishes, and its last step.
    std::string lastLine;
    Progress progress(name, "");
    s.g.progressAr().changed = [&](const rt::ProgressAr& p) {
        const std::string line = p.st_funname + " |" + p.st_district + " | " + p.st_funprogress;
        if (!p.open || p.st_district.empty() || line == lastLine) return;
        lastLine = line;
        progress.print(line);
    };
    rt::Value result;
    const bool ok = rt::runEvent(s.ctx, name, [&] { result = s.ctx.call(name, fargs); });
    progress.finish();
    if (s.g.w_process_ar && s.g.w_process_ar->open) std::cout << s.g.w_process_ar->st_status << "\n";
    // The session ends here: what a function that went to its end left pending (a table it
    // created, rows after its last commit) is kept; a function that failed leaves nothing behind.
    // A failure: the call did not end, a box reported an error, or the function returned a
    // negative number (-1 is the functions' failure).
    const bool failed = !ok || s.ui.errors() > 0 || (result.isNumber() && result.toInt() < 0);
    if (failed) {
        s.tran.rollback();
    } else if (s.tran.commit() != 0) {
        std::cerr << "tavo: the work of " << name << " could not be committed: " << s.tran.SQLErrText << "\n";
        return kExitFailure;
    }
    guard.off();  // after the function's work is kept or taken back
    if (!ok) return kExitFailure;
    // A purge asks before it deletes: answered No, it deleted nothing, which is not the work
    // asked for.
    if (compile::isPurge(name) && s.ui.answeredNo()) {
        std::cerr << "tavo: " << name << " deleted nothing: its question was answered No (give --yes to delete)\n";
        return kExitFailure;
    }
    if (!result.isNull()) std::cout << result.toString() << "\n";
    return failed ? kExitFailure : 0;
}

}  // namespace

Run defineCall(CLI::App& cmd) {
    auto o = std::make_shared<Options>();
    cmd.add_option("NAME", o->name, "The function's name, like f_sch_withctoilet")->required();
    cmd.add_option("ARG", o->args, "Its arguments (null for a null value), like 2012-13 for a builder");
    cmd.add_option("--db", o->conn, "The database")->required()->type_name("CONN");
    cmd.add_option("--district", o->district, "The district a builder works on (isstatcd), like 2301")
        ->check(districtForm())
        ->type_name("CODE");
    cmd.add_flag("--yes", o->yes, "Answer Yes to the function's questions");
    return [o] { return callRun(*o); };
}

}  // namespace tavo::app
