/*
 * Gives a test a database of its own and removes it afterwards: a temporary directory for SQLite,
 * a schema on the TAVO_TEST_PG server for PostgreSQL. The constructor builds a connection string
 * leading there, connect opens transactions with it, and the destructor deletes the place.
 */
#include "tests/support/testdb.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tavo::test {

namespace {
std::string pgBase() {
    const char* s = std::getenv("TAVO_TEST_PG");
    return s ? s : "";
}
std::atomic<int> counter{0};
}  // namespace

std::vector<Backend> backends() {
    // SQLite comes first, so the list is never empty and sameOnEveryBackend takes its saves as the
    // reference.
    std::vector<Backend> out{Backend::SQLite};
    if (!pgBase().empty()) out.push_back(Backend::PostgreSQL);
    return out;
}

std::string backendName(Backend b) { return b == Backend::SQLite ? "SQLite" : "PostgreSQL"; }

// A missing file reads as "", just like an empty one.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tavo-test-XXXXXX").string();
    char* p = mkdtemp(tmpl.data());
    if (!p) throw std::runtime_error("mkdtemp failed");
    path_ = p;
}

TempDir::~TempDir() {
    // With an error_code a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

TestDb::TestDb(Backend b) : backend_(b) {
    if (b == Backend::SQLite) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tavo-db-XXXXXX").string();
        char* p = mkdtemp(tmpl.data());
        if (!p) throw std::runtime_error("mkdtemp failed");
        dir_ = p;
        conn_ = "sqlite:" + dir_ + "/test.db";
        return;
    }
    // The process id separates test programs running side by side, the counter databases within
    // one: tavo_t4242_0, then tavo_t4242_1.
    schema_ = "tavo_t" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    db::Transaction admin;
    if (admin.connect({pgBase(), {}, {}}) != 0) throw std::runtime_error("TAVO_TEST_PG: " + admin.SQLErrText);
    admin.executeImmediate("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
    admin.executeImmediate("CREATE SCHEMA " + schema_);
    admin.commit();
    const std::string base = pgBase();
    // search_path makes unqualified table names resolve to this schema. Inside a URI the value's
    // "=" must be written %3D.
    if (base.rfind("postgresql://", 0) == 0 || base.rfind("postgres://", 0) == 0)
        conn_ = base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_;
    else
        conn_ = base + " options='-csearch_path=" + schema_ + "'";
}

TestDb::~TestDb() {
    if (backend_ == Backend::SQLite) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        return;
    }
    db::Transaction admin;
    if (admin.connect({pgBase(), {}, {}}) == 0) {
        admin.executeImmediate("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
        admin.commit();
    }
}

void TestDb::connect(db::Transaction& t) const {
    // A failed ASSERT leaves only this function; the caller runs on unless it checks.
    ASSERT_EQ(t.connect({conn_, {}, {}}), 0) << t.SQLErrText;
}

}  // namespace tavo::test
