#include "app/file_check.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <streambuf>
#include <utility>

#include "app/cli_session.h"
#include "compile/compile_lock.h"
#include "platform/db/text.h"

namespace tavo::app {

namespace {

// The size of a file from which its check runs beside the work.
constexpr std::uintmax_t kBesideFrom = 64u << 20;

// Whether a check's answer is "ok": one row, that word.
bool answersOk(const db::ResultSet& rs) {
    return rs.rows.size() == 1 && !rs.rows[0].empty() && rs.rows[0][0].toString() == "ok";
}

// The integrity check of a database file in parts, side by side on connections of their own: the
// quick check of the whole file (every page used once, the free list, every b-tree and record) and
// the integrity check of each table alone (the table and its indexes, each index entry against
// its row), which together check what the integrity check of the whole file does. True when every
// part answers "ok"; false when one does not, or a part cannot run.
bool soundInParts(const db::ConnectParams& params) {
    auto first = std::make_unique<db::Transaction>();
    db::ResultSet tables;
    if (first->connect(params) != 0 ||
        first->query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", {}, tables) != 0)
        return false;
    first->commitOrRollback();
    std::vector<std::string> checks = {"PRAGMA quick_check(1)"};
    for (const auto& t : tables.rows) {
        std::string name = t[0].toString(), quoted;
        for (char c : name) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        checks.push_back("PRAGMA integrity_check('" + quoted + "')");
    }
    const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency() / 2, 1, 6);
    std::vector<std::unique_ptr<db::Transaction>> connections;
    connections.push_back(std::move(first));
    while (connections.size() < workers) {
        auto c = std::make_unique<db::Transaction>();
        if (c->connect(params) != 0) break;
        connections.push_back(std::move(c));
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> sound{true};
    std::vector<std::thread> threads;
    for (auto& c : connections)
        threads.emplace_back([&, t = c.get()] {
            while (sound) {
                const size_t i = next++;
                if (i >= checks.size()) break;
                db::ResultSet rs;
                if (t->query(checks[i], {}, rs) != 0 || !answersOk(rs)) sound = false;
                t->commitOrRollback();
            }
        });
    for (auto& t : threads) t.join();
    return sound;
}

void say(const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

}  // namespace

std::vector<std::string> fileDamageOf(const db::ConnectParams& params) {
    db::ConnectParams reading = params;
    reading.readOnly = true;
    if (soundInParts(reading)) return {};
    db::Transaction tr;
    if (tr.connect(reading) != 0) return {tr.SQLErrText};
    db::ResultSet rs;
    std::vector<std::string> found;
    if (tr.query("PRAGMA integrity_check(20)", {}, rs) != 0) found.push_back(tr.SQLErrText);
    tr.commitOrRollback();
    for (const auto& r : rs.rows)
        if (!r.empty() && r[0].toString() != "ok") found.push_back(r[0].toString());
    return found;
}

std::string damageReport(const std::string& header, const std::vector<std::string>& found) {
    std::string out = header + "\n";
    for (const auto& d : found) out += "  " + d + "\n";
    return out;
}

// What the program writes to standard output and error while it is held, in its order; written
// out when released. Only the thread that writes them may use the streams meanwhile.
class CheckBeside::HeldOutput {
public:
    HeldOutput() : out_(*this, true), err_(*this, false) {
        std::cout.flush();
        std::cerr.flush();
        coutWas_ = std::cout.rdbuf(&out_);
        cerrWas_ = std::cerr.rdbuf(&err_);
    }
    ~HeldOutput() { release(); }
    void release() {
        if (!coutWas_) return;
        std::cout.rdbuf(coutWas_);
        std::cerr.rdbuf(cerrWas_);
        coutWas_ = cerrWas_ = nullptr;
        for (const auto& [toOut, text] : held_) (toOut ? std::cout : std::cerr) << text << std::flush;
        held_.clear();
    }

private:
    struct Buffer : std::streambuf {
        Buffer(HeldOutput& o, bool toOut) : owner(o), out(toOut) {}
        int_type overflow(int_type c) override {
            if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
            const char ch = traits_type::to_char_type(c);
            owner.add(out, &ch, 1);
            return c;
        }
        std::streamsize xsputn(const char* s, std::streamsize n) override {
            owner.add(out, s, static_cast<size_t>(n));
            return n;
        }
        HeldOutput& owner;
        bool out;
    };
    void add(bool toOut, const char* s, size_t n) {
        if (held_.empty() || held_.back().first != toOut) held_.emplace_back(toOut, std::string());
        held_.back().second.append(s, n);
    }
    Buffer out_, err_;
    std::streambuf* coutWas_ = nullptr;
    std::streambuf* cerrWas_ = nullptr;
    std::vector<std::pair<bool, std::string>> held_;  // (standard output, text) in the order written
};

std::unique_ptr<CheckBeside> CheckBeside::start(CliSession& s, const std::string& refusal) {
    db::Transaction& tr = s.tran;
    if (tr.backend() != db::BackendKind::SQLite || tr.databaseFile().empty()) return nullptr;
    // A small file's check takes a moment (a fifth of a second for 40 MB): there is nothing to win
    // beside it worth keeping the run's work out of sight of other programs.
    std::error_code ec;
    if (std::filesystem::file_size(tr.databaseFile(), ec) < kBesideFrom || ec) return nullptr;
    std::optional<std::string> mode;
    const bool read = tr.selectInto("PRAGMA journal_mode", {}, {&mode}) == 0;
    tr.commitOrRollback();
    if (!read || !mode || text::lower(*mode) != "wal") return nullptr;
    std::unique_ptr<CheckBeside> c(new CheckBeside(s));
    const std::shared_ptr<Shared> shared = c->shared_;
    c->output_ = std::make_unique<HeldOutput>();
    tr.holdCommits([shared] { return shared->passed.load(); },
                   [shared] {
                       if (shared->onCommitted) shared->onCommitted();
                   });
    c->thread_ = std::thread([shared, params = tr.connectParams(), refusal] {
        const std::vector<std::string> found = fileDamageOf(params);
        if (found.empty()) {
            shared->passed = true;
            return;
        }
        // Nothing of the work is committed: the program ends here, as a crash would, and the
        // database is as the work found it. The output held so far is dropped with it.
        say(damageReport(refusal, found));
        for (int k = 0; k < compile::HeldLockFiles::count(); ++k) (void)::unlink(compile::HeldLockFiles::path(k));
        ::_exit(1);
    });
    return c;
}

CheckBeside::CheckBeside(CliSession& s) : s_(s) {}

CheckBeside::~CheckBeside() {
    settle();
    shared_->onCommitted = nullptr;
}

void CheckBeside::settle() {
    if (settled_) return;
    settled_ = true;
    thread_.join();  // a damaged file ends the program on the check's thread
    // With work pending, its commit (or rollback, or the disconnect) commits the held work too.
    (void)s_.tran.endHeldCommits();
    output_->release();
}

}  // namespace tavo::app
