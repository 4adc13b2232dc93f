#pragma once
// Test databases. Every database test runs on each backend that is available: SQLite always
// (a file in a fresh temporary folder), PostgreSQL when TAVO_TEST_PG holds a libpq key=value
// connect string (each test database is then a fresh schema, dropped afterwards).
#include <ostream>
#include <string>
#include <vector>

#include "platform/db/transaction.h"

namespace tavo::test {

enum class Backend { SQLite, PostgreSQL };

// The backends to run on, for INSTANTIATE_TEST_SUITE_P.
std::vector<Backend> backends();
std::string backendName(Backend b);
// gtest prints a backend parameter by its name.
inline void PrintTo(Backend b, std::ostream* os) { *os << backendName(b); }

// A fresh empty database; removed when the object goes.
class TestDb {
public:
    explicit TestDb(Backend b);
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    const std::string& connectString() const { return conn_; }
    Backend backend() const { return backend_; }
    // Connects t to this database (asserting success).
    void connect(db::Transaction& t) const;

private:
    Backend backend_;
    std::string conn_;
    std::string dir_;     // SQLite: temp folder
    std::string schema_;  // PostgreSQL: schema name
};

// A fresh temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A file's whole content ("" when it cannot be read).
std::string readFile(const std::string& path);

}  // namespace tavo::test
