#pragma once
// A connected database with the viewdesk functions registered and scripted services.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/runtime/context.h"
#include "tests/support/testdb.h"

namespace tavo::catalogue {
void registerAll(rt::Registry&);
}

namespace tavo::test {

class CatalogueDb : public ::testing::TestWithParam<Backend> {
protected:
    CatalogueDb() : dbx(GetParam()), ctx{registry, g, tran, ui} {
        dbx.connect(tran);
        catalogue::registerAll(registry);
    }
    void call(const std::string& name, const rt::Args& args = {}) { ctx.call(name, args); }
    std::int64_t count(const std::string& sql, const db::Values& binds = {}) {
        std::optional<std::int64_t> n;
        EXPECT_EQ(tran.selectInto(sql, binds, {&n}), 0) << sql << ": " << tran.SQLErrText;
        return n.value_or(-1);
    }
    void exec(const std::string& sql, const db::Values& binds = {}) {
        ASSERT_EQ(tran.execute(sql, binds), 0) << sql << ": " << tran.SQLErrText;
    }

    TestDb dbx;
    db::Transaction tran;
    rt::Registry registry;
    rt::Globals g;
    rt::ScriptedServices ui;
    rt::Context ctx;
};

}  // namespace tavo::test
