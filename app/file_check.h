#pragma once
// SQLite's check of a census file: the full check (every page, record and index) run in parts on
// connections of its own, and the same check run beside a compilation, whose commits and output
// wait for it.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/transaction.h"

namespace tavo::app {

struct CliSession;

// The problems the full check finds in the file of `params` (the first 20), none for a sound file:
// the quick check of the whole file and the integrity check of each table side by side, each on a
// read-only connection of its own, and where one of them finds anything, the integrity check of
// the whole file, which names the problems as it lists them. A check that cannot run is a problem.
std::vector<std::string> fileDamageOf(const db::ConnectParams& params);

// The refusal of a damaged file: `header` and each problem on a line of its own.
std::string damageReport(const std::string& header, const std::vector<std::string>& found);

// The full check of the session's census file run beside the work that follows (a compilation)
// rather than before it. Until the check has passed nothing the work writes is committed (the
// session's transaction holds its commits: Transaction::holdCommits) and nothing it prints is
// written (standard output and error are held in memory). A damaged file ends the program as soon
// as the check finds the damage, whatever the work is doing: `refusal` and the problems on
// standard error, the compilation lock files removed, exit code 1. The database is then as the
// work found it: its writes were never committed, as after a crash inside a transaction.
class CheckBeside {
public:
    // Null where the check cannot run beside the work: not an SQLite file, or one not in WAL mode
    // (where a reader holds up the writer). The caller then checks first.
    static std::unique_ptr<CheckBeside> start(CliSession& s, const std::string& refusal);
    ~CheckBeside();
    CheckBeside(const CheckBeside&) = delete;
    CheckBeside& operator=(const CheckBeside&) = delete;

    // Waits for the check (it returns only when the file is sound), then commits the held work,
    // or leaves that to the next commit when work is pending, and writes the held output.
    void settle();
    // `told` is told on the work's thread when the held work has been committed, until this ends.
    void onCommitted(std::function<void()> told) { shared_->onCommitted = std::move(told); }

private:
    explicit CheckBeside(CliSession& s);
    class HeldOutput;
    // What the hold of the session's transaction asks, which may outlive this.
    struct Shared {
        std::atomic<bool> passed{false};
        std::function<void()> onCommitted;
    };
    CliSession& s_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::unique_ptr<HeldOutput> output_;
    std::thread thread_;
    bool settled_ = false;
};

}  // namespace tavo::app
