// Two programs on one census: while a compilation runs (held still inside a district, with what
// it has open on the database), a second compilation, the set-up and a builder call are refused
// before they touch anything, and a report reads; the first then ends as a lone run does. Ctrl-C
// ends a compilation with what it left uncompiled, exit code 130, and no lock left behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "compile/compile_lock.h"
#include "tests/app/census_runs.h"
#include "tests/support/run_tavo.h"

using namespace tavo;

namespace {

class TwoPrograms : public test::CensusRuns {
protected:
    // Starts a compilation and stops it (SIGSTOP) once it is inside a district and holds the
    // lock; false when every attempt found it done before.
    bool startAndHold(pid_t& pid) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            pid = test::spawnTavo(compileArgs(), output);
            int status = 0;
            bool inside = false;
            while (!inside && ::waitpid(pid, &status, WNOHANG) == 0) inside = insideADistrict();
            if (inside && ::kill(pid, SIGSTOP) == 0 && ::waitpid(pid, &status, WUNTRACED) == pid &&
                WIFSTOPPED(status)) {
                if (lockHeld()) return true;
                ::kill(pid, SIGCONT);  // stopped after its end: let it go and try again
            }
            test::waitTavo(pid);
        }
        return false;
    }
    bool lockHeld() {
        compile::CompileLock probe;
        std::string why;
        const bool busy = probe.take(tran, why) == compile::CompileLock::Result::Busy;
        tran.rollback();
        return busy;
    }
    std::string outputText() const {
        std::ifstream in(output);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    test::TempDir dir;
    const std::string output = dir.file("first.txt");
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_P(TwoPrograms, OthersAreRefusedOrReadWhileACompilationRuns) {
    const test::TavoResult lone = test::runTavo(compileArgs());
    ASSERT_EQ(lone.code, 0) << lone.output;
    std::map<std::string, std::vector<std::string>> reference;
    for (const auto& d : districts) reference[d] = rowsOf(d);

    pid_t first = 0;
    ASSERT_TRUE(startAndHold(first)) << "no compilation was caught inside a district";
    const std::string db = dbx->connectString();
    // A bound on each, so that a program that waits for the held one fails instead of hanging.
    const std::string bounded = "timeout 120";
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {{"compile", "--db", db, "--year", year, "--district", districts[1], "--tick", "school,grading", "--yes"},
         1,
         "a compilation is already running on this database (started "},
        {{"setup", "--db", db}, 1, "a compilation is already running on this database (started "},
        {{"call", "f_sch_withctoilet", year, "--district", districts[1], "--db", db},
         1,
         "a compilation is already running on this database (started "},
        {{"report", "dw_rep_enravginsch_dst", "--db", db, "--arg", year, "--arg", "null", "--arg", "null", "--save",
          dir.file("read.csv")},
         0,
         "row(s) of dw_rep_enravginsch_dst saved"},
    };
    for (const Case& c : cases) {
        const test::TavoResult r = test::runTavo(c.args, bounded);
        EXPECT_EQ(r.code, c.code) << c.args[0] << ": " << r.output;
        EXPECT_TRUE(has(r.output, c.says)) << c.says << " in\n" << r.output;
        EXPECT_FALSE(has(r.output, "Closing Function")) << r.output;  // no builder ran
    }
    ASSERT_EQ(::kill(first, SIGCONT), 0);
    EXPECT_EQ(test::waitTavo(first), 0) << outputText();
    EXPECT_FALSE(has(outputText(), "locked")) << outputText();
    for (const auto& d : districts) {
        EXPECT_EQ(mark(d), "compiled") << d;
        EXPECT_EQ(rowsOf(d), reference[d]) << d;
    }
}

TEST_P(TwoPrograms, CtrlCSaysWhatWasLeftAndTakesTheLockAlong) {
    ASSERT_EQ(test::runTavo(compileArgs()).code, 0);  // every district compiled, so a mark 0 shows the run
    pid_t run = 0;
    ASSERT_TRUE(startAndHold(run));
    std::string inside;
    for (const auto& d : districts)
        if (mark(d) == "to compile") inside = d;
    ASSERT_EQ(::kill(run, SIGINT), 0);
    ASSERT_EQ(::kill(run, SIGCONT), 0);
    EXPECT_EQ(test::waitTavo(run), 130);
    const std::string said = outputText();
    EXPECT_TRUE(has(said, "tavo compile: interrupted; not compiled: ")) << said;
    EXPECT_TRUE(has(said, inside + " (stopped inside it: marked to compile)")) << said;
    if (GetParam() == test::Backend::SQLite) {
        const std::string& conn = dbx->connectString();
        const std::string path = conn.rfind("sqlite:", 0) == 0 ? conn.substr(7) : conn;
        EXPECT_FALSE(std::filesystem::exists(path + "-compile.lock"));
    }
    // PostgreSQL frees the session's lock once the server has seen the connection close, which a
    // loaded machine may take a moment to do.
    bool held = lockHeld();
    for (int i = 0; held && i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        held = lockHeld();
    }
    EXPECT_FALSE(held);
    const test::TavoResult next = test::runTavo(compileArgs());
    EXPECT_EQ(next.code, 0) << next.output;
}

// Two programs started together, again and again, while a third compiles: each opens and closes
// its connections beside the compilation's (and the compilation opens connections of its own), and
// none may make another's locks go: the set-ups are refused, the reports read, and the compiled
// figures and the file are whole.
TEST_P(TwoPrograms, TwoProgramsStartingTogetherWhileACompilationRuns) {
    const test::TavoResult lone = test::runTavo(compileArgs());
    ASSERT_EQ(lone.code, 0) << lone.output;
    std::map<std::string, std::vector<std::string>> reference;
    for (const auto& d : districts) reference[d] = rowsOf(d);
    const std::string db = dbx->connectString();
    const pid_t run = test::spawnTavo(compileArgs(), output);
    int rounds = 0, status = 0;
    bool ended = false;
    // The others start once the compilation holds its lock (a set-up before it would hold it).
    while (!(ended = ::waitpid(run, &status, WNOHANG) == run) && !insideADistrict()) {}
    while (!ended && !(ended = ::waitpid(run, &status, WNOHANG) == run) && rounds < 40) {
        const pid_t setup = test::spawnTavo({"setup", "--db", db});
        const pid_t report =
            test::spawnTavo({"report", "dw_rep_enravginsch_dst", "--db", db, "--arg", year, "--arg", "null", "--arg",
                             "null", "--save", dir.file("r" + std::to_string(rounds) + ".csv")});
        const int setupEnd = test::waitTavo(setup), reportEnd = test::waitTavo(report);
        EXPECT_LT(setupEnd, 128) << "the set-up died";
        EXPECT_LT(reportEnd, 128) << "the report died";
        ++rounds;
    }
    if (!ended) ::waitpid(run, &status, 0);
    const int end = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    EXPECT_EQ(end, 0) << outputText();
    EXPECT_FALSE(has(outputText(), "malformed")) << outputText();
    EXPECT_GT(rounds, 0);
    for (const auto& d : districts) {
        EXPECT_EQ(mark(d), "compiled") << d;
        EXPECT_EQ(rowsOf(d), reference[d]) << d;
    }
    if (GetParam() == test::Backend::SQLite) {
        std::string check;
        ASSERT_EQ(tran.selectInto("PRAGMA integrity_check", {}, {&check}), 0) << tran.SQLErrText;
        tran.rollback();
        EXPECT_EQ(check, "ok");
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, TwoPrograms, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });
