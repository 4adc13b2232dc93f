#include <gtest/gtest.h>

#include "host/builders.h"
#include "host/libraries.h"
#include "platform/runtime/context.h"
#include "platform/runtime/signature.h"
#include "tests/support/testdb.h"

using namespace tavo;

namespace {

class HostBuilders : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override {
        db.connect(tran);
        host::registerBuilders(reg);
    }
    void TearDown() override { tran.disconnect(); }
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
    for (const auto* list : {&host::schoolReportBuilders(), &host::villageBuilders()})
        for (const auto& n : *list) EXPECT_TRUE(reg.hasFunction(n)) << n;
    rt::Registry other;
    other.addFunction("f_update", [](rt::Context&, const rt::Args&) { return rt::Value(std::int64_t{7}); });
    host::registerBuilders(other);
    EXPECT_EQ(other.call(ctx, "f_update").toInt(), 7);
}

// Every global function the libraries register declares what it takes, so that a call from the
// command line is checked before it runs: a builder called without its year would write rows of
// an empty year.
TEST(HostLibraries, EveryRegisteredFunctionDeclaresItsArguments) {
    rt::Registry reg;
    host::loadLibraries(reg, host::defaultLayoutRoot());
    std::vector<std::string> undeclared;
    for (const auto& name : reg.functionNames())
        if (!rt::signatureOf(name)) undeclared.push_back(name);
    EXPECT_TRUE(undeclared.empty()) << ::testing::PrintToString(undeclared);
    EXPECT_GT(reg.functionNames().size(), 100u);
}

INSTANTIATE_TEST_SUITE_P(Backends, HostBuilders, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
