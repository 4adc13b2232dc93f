#pragma once
// A fresh test database of the test's backend with a program session on it: registry, globals,
// the connected shared transaction and scripted services, and small query helpers.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/runtime/context.h"
#include "tests/support/testdb.h"

namespace tavo::test {

// The rows of a query as "a,b;c,d", nulls as "-"; the query must succeed.
inline std::string rowsText(db::Transaction& tr, const std::string& sql) {
    db::ResultSet rs;
    EXPECT_EQ(tr.query(sql, {}, rs), 0) << sql << ": " << tr.SQLErrText;
    std::string out;
    for (const auto& r : rs.rows) {
        if (!out.empty()) out += ";";
        for (size_t k = 0; k < r.size(); ++k) out += (k ? "," : "") + (r[k].isNull() ? "-" : r[k].toString());
    }
    return out;
}

// What a run of every report saved, by report, on one backend.
using SavesByReport = std::map<std::string, std::string>;

// Runs `run` on every backend and expects each later backend's saves to be the first's, report for
// report (a report with rows on one backend only fails too); returns the first backend's saves.
inline SavesByReport sameOnEveryBackend(const std::function<void(Backend, SavesByReport&)>& run) {
    const std::vector<Backend> all = backends();
    SavesByReport reference;
    run(all.front(), reference);
    if (::testing::Test::HasFatalFailure()) return reference;
    for (size_t i = 1; i < all.size(); ++i) {
        SCOPED_TRACE(backendName(all[i]));
        SavesByReport other;
        run(all[i], other);
        if (::testing::Test::HasFatalFailure()) return reference;
        for (const auto& [report, save] : reference) {
            const auto it = other.find(report);
            if (it == other.end())
                ADD_FAILURE() << report << ": rows on " << backendName(all.front()) << " only";
            else
                EXPECT_EQ(it->second, save) << report;
        }
        for (const auto& [report, save] : other)
            if (!reference.count(report)) ADD_FAILURE() << report << ": rows on " << backendName(all[i]) << " only";
    }
    return reference;
}

// A program session on a fresh test database of a backend: the registry (empty), the globals, the
// shared transaction connected to the database and scripted services.
struct Session {
    explicit Session(Backend backend) : dbx(backend), ctx{registry, g, tran, ui} { dbx.connect(tran); }

    TestDb dbx;
    db::Transaction tran;
    rt::Registry registry;
    rt::Globals g;
    rt::ScriptedServices ui;
    rt::Context ctx;
};

class SessionTest : public ::testing::TestWithParam<Backend>, protected Session {
protected:
    SessionTest() : Session(GetParam()) {}

    // A single number, or nullopt when it is null; the statement must succeed.
    std::optional<std::int64_t> value(const std::string& sql, const db::Values& binds = {}) {
        std::optional<std::int64_t> n;
        EXPECT_EQ(tran.selectInto(sql, binds, {&n}), 0) << sql << ": " << tran.SQLErrText;
        return n;
    }
    // A count; -1 when the query gave null.
    std::int64_t count(const std::string& sql, const db::Values& binds = {}) { return value(sql, binds).value_or(-1); }
    void exec(const std::string& sql, const db::Values& binds = {}) {
        ASSERT_EQ(tran.execute(sql, binds), 0) << sql << ": " << tran.SQLErrText;
    }
};

}  // namespace tavo::test
