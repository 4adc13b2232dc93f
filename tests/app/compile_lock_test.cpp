// The compilation lock of an SQLite database: every name of the file (a doubled slash, "..", a
// symbolic or a hard link) meets the one lock, and a lock file that is not ours (a link, a file
// of two names, another program's text) is left as it is and refuses the compilation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "census/tables.h"
#include "compile/compile_lock.h"
#include "platform/db/schema.h"
#include "tests/support/run_tavo.h"
#include "tests/support/testdb.h"

using namespace tavo;
namespace fs = std::filesystem;

namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A small SQLite database file in the folder, with the two tables that make it a census (a
// command that writes refuses any other database before it takes the lock).
std::string makeDatabase(const test::TempDir& dir) {
    const std::string file = dir.file("census.db");
    db::Transaction t;
    EXPECT_EQ(t.connect(db::ConnectParams{"sqlite:" + file, {}, {}, false}), 0) << t.SQLErrText;
    for (const char* name : {"KARVO_Master", "KARVO_District"})
        EXPECT_EQ(db::createTableIfMissing(t, *census::table(name)), 0);
    EXPECT_EQ(t.commit(), 0);
    t.disconnect();
    return file;
}

}  // namespace

TEST(CompileLockFile, EveryNameOfTheDatabaseMeetsOneLock) {
    test::TempDir dir;
    const std::string file = makeDatabase(dir);
    fs::create_directory(dir.file("sub"));
    fs::create_symlink(file, dir.file("link.db"));
    fs::create_hard_link(file, dir.file("hard.db"));
    db::Transaction holder;
    ASSERT_EQ(holder.connect(db::ConnectParams{file, {}, {}, false}), 0);
    compile::CompileLock lock;
    std::string why;
    ASSERT_EQ(lock.take(holder, why), compile::CompileLock::Result::Taken) << why;
    for (const std::string& name : {dir.path() + "//census.db", dir.file("sub/../census.db"), dir.file("link.db"),
                                    "sqlite:" + dir.file("hard.db")}) {
        const test::TavoResult r = test::runTavo({"compile", "--db", name, "--year", "2012-13", "--all", "--yes"});
        EXPECT_EQ(r.code, 1) << name;
        EXPECT_NE(r.output.find("a compilation is already running on this database (started "), std::string::npos)
            << name << ": " << r.output;
    }
    lock.release();
    const test::TavoResult free = test::runTavo({"compile", "--db", dir.file("hard.db"), "--year", "2012-13", "--all"});
    EXPECT_EQ(free.output.find("already running"), std::string::npos) << free.output;
}

TEST(CompileLockFile, ALockFileThatIsNotOursIsLeftAlone) {
    struct Case {
        const char* what;
        // Makes DB-compile.lock; returns the file whose bytes must stay as they were.
        std::string (*make)(const std::string& db, const std::string& lock, const std::string& other);
    };
    const Case cases[] = {
        {"a link to the database",
         [](const std::string& db, const std::string& lock, const std::string&) {
             fs::create_symlink(db, lock);
             return db;
         }},
        {"a link to another file",
         [](const std::string&, const std::string& lock, const std::string& other) {
             fs::create_symlink(other, lock);
             return other;
         }},
        {"a hard link of another file",
         [](const std::string&, const std::string& lock, const std::string& other) {
             fs::create_hard_link(other, lock);
             return other;
         }},
        {"a file of another program",
         [](const std::string&, const std::string& lock, const std::string&) {
             std::ofstream(lock) << "keep me: 42\n";
             return lock;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string db = makeDatabase(dir), lock = db + "-compile.lock", other = dir.file("notes.txt");
        std::ofstream(other) << "the notes of an office\n";
        const std::string kept = c.make(db, lock, other);
        const std::string before = contents(kept);
        db::Transaction t;
        ASSERT_EQ(t.connect(db::ConnectParams{db, {}, {}, false}), 0);
        compile::CompileLock l;
        std::string why;
        EXPECT_EQ(l.take(t, why), compile::CompileLock::Result::Failed);
        EXPECT_NE(why.find(lock), std::string::npos) << why;
        EXPECT_NE(why.find("left alone"), std::string::npos) << why;
        l.release();
        EXPECT_EQ(contents(kept), before);
        EXPECT_TRUE(fs::exists(fs::symlink_status(lock)));
    }
    // A lock file a killed compilation left behind is ours: it is taken, and removed at the end.
    test::TempDir dir;
    const std::string db = makeDatabase(dir), lock = db + "-compile.lock";
    std::ofstream(lock) << "09:15 by clerk on office1, process 99999";
    db::Transaction t;
    ASSERT_EQ(t.connect(db::ConnectParams{db, {}, {}, false}), 0);
    compile::CompileLock l;
    std::string why;
    ASSERT_EQ(l.take(t, why), compile::CompileLock::Result::Taken) << why;
    EXPECT_NE(contents(lock).find(", process " + std::to_string(getpid())), std::string::npos);
    l.release();
    EXPECT_FALSE(fs::exists(lock));
}
