#include <gtest/gtest.h>

#include "host/builders.h"
#include "platform/runtime/context.h"
#include "tests/support/testdb.h"

using namespace tavo;

namespace {

class HostBuilders : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override {
        db.connect(tran);
        tran.execute("CREATE TABLE KARVO_District (DistCd CHAR(4), DistName CHAR(35), StatName CHAR(35))");
        tran.execute("INSERT INTO KARVO_District VALUES ('0901', 'RIVER TOWN', 'Hill State'), "
                     "('0902', 'NEW TOWN', 'Hill State')");
        tran.commit();
        host::registerBuilders(reg);
    }
    void TearDown() override { tran.disconnect(); }
    std::int64_t rows(const char* year) {
        std::int64_t n = -1;
        tran.selectInto("SELECT COUNT(*) FROM DRC_05061 WHERE ac_year = ?", {db::Value(year)}, {&n});
        return n;
    }
    test::TestDb db{GetParam()};
    db::Transaction tran;
    rt::Registry reg;
    rt::Globals g;
    rt::ScriptedServices svc;
    rt::Context ctx{reg, g, tran, svc};
};

TEST_P(HostBuilders, EveryNameIsRegisteredAndAnExistingBuilderIsKept) {
    EXPECT_EQ(host::schoolReportBuilders().size(), 13u);
    EXPECT_EQ(host::villageBuilders().size(), 3u);
    EXPECT_EQ(host::districtCardBuilders().size(), 19u);
    for (const auto* list : {&host::schoolReportBuilders(), &host::villageBuilders(), &host::districtCardBuilders()})
        for (const auto& n : *list) EXPECT_TRUE(reg.hasFunction(n)) << n;
    rt::Registry other;
    other.addFunction("f_keydata", [](rt::Context&, const rt::Args&) { return rt::Value(std::int64_t{7}); });
    host::registerBuilders(other);
    EXPECT_EQ(other.call(ctx, "f_keydata").toInt(), 7);
}

TEST_P(HostBuilders, DistrictCardBuildersWriteTheDistrictRowsOnceTheTableExists) {
    g.gyear = "2012-13";
    ctx.call("f_keydata");  // no table yet: nothing happens
    EXPECT_NE(tran.SQLCode, -1);
    tran.execute("CREATE TABLE DRC_05061 (statecd CHAR(2), statename VARCHAR(50), distcd CHAR(4), "
                 "distname VARCHAR(50), ac_year CHAR(7))");
    tran.commit();
    for (const auto& n : host::districtCardBuilders()) ctx.call(n);
    EXPECT_EQ(rows("2012-13"), 2);  // once per district, however many builders ran
    std::string name;
    tran.selectInto("SELECT statename FROM DRC_05061 WHERE distcd = '0902'", {}, {&name});
    EXPECT_EQ(name, "HILL STATE");
    EXPECT_TRUE(svc.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, HostBuilders, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
