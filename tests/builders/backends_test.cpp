// The same census compiled on SQLite and on PostgreSQL gives the same result rows.
#include "builders/school/attributes.h"
#include "builders/school/distribution.h"
#include "builders/teacher/frame.h"
#include "host/libraries.h"
#include "tests/builders/fixture.h"

using namespace tavo;

namespace {

// Runs the builders on a session of one backend and returns the rows of five tables as one flat
// list. Each row starts with the text of its query, so rows of different tables can never compare
// equal and a mismatch names its table.
std::vector<std::vector<std::string>> compiled(test::Backend backend) {
    test::Session s(backend);
    host::loadLibraries(s.registry, host::defaultLayoutRoot());
    test::fillCensus(s.tran);
    test::fillDistribution(s.tran);
    s.g.isstatcd = "0901";
    std::vector<std::string> names = {"f_sch_anarepbymcr_2012", "f_sch_schgrade_2k6", "f_sch_bytchrar_2k6"};
    // rfind(prefix, 0) == 0 is a prefix test, so a newly registered function with either prefix
    // joins the comparison by itself.
    for (const auto& n : s.registry.functionNames())
        if (n.rfind("f_sch_with", 0) == 0 || n.rfind("f_sch_byclscond", 0) == 0) names.push_back(n);
    for (const auto* members : {&school::distributionBuilders(), &teacher::profileBuilders()})
        for (const auto& b : *members) names.push_back(b.name);
    // Names with the f_sch_with prefix came from the registry loop above; skipping them here
    // avoids a second run.
    for (const auto& b : school::attributeBuilders())
        if (b.name.rfind("f_sch_with", 0) != 0) names.push_back(b.name);
    // The older base table and its teachers last: they rewrite the base rows the others read.
    names.push_back("f_sch_anarepbymcr");
    names.push_back("f_sch_anarepbymcr_tch");
    for (const auto& n : names) s.ctx.call(n, {test::kYear});
    EXPECT_TRUE(s.ui.boxes.empty());
    std::vector<std::vector<std::string>> out;
    // Rows are compared by position, and SQL promises no order without ORDER BY.
    for (const char* sql : {"SELECT * FROM KARVO_R_AnaRepByMCR ORDER BY SchCd",
                            "SELECT * FROM KARVO_TotEnrolment ORDER BY SchCd",
                            "SELECT * FROM KARVO_R_SchGrade ORDER BY SchCd",
                            "SELECT * FROM KARVO_R_SRepByMCR ORDER BY RepId, SeqId, DistCd, MgtId, RurUrb",
                            "SELECT * FROM KARVO_R_TRepByMCR ORDER BY RepId, SeqId, DistCd, MgtId, RurUrb"}) {
        db::ResultSet rs;
        EXPECT_EQ(s.tran.query(sql, {}, rs), 0) << s.tran.SQLErrText;
        for (const auto& row : rs.rows) {
            std::vector<std::string> cells{sql};
            // The marker keeps a null apart from an empty text or a 0.
            for (const auto& v : row) cells.push_back(v.isNull() ? "<null>" : v.toString());
            out.push_back(std::move(cells));
        }
    }
    return out;
}

TEST(BuilderBackends, SameRowsOnEveryBackend) {
    const auto backends = test::backends();
    if (backends.size() < 2) GTEST_SKIP() << "PostgreSQL is not configured (TAVO_TEST_PG)";
    const auto reference = compiled(backends.front());
    // Without this floor, two empty results would pass as equal.
    EXPECT_GT(reference.size(), 200u);
    for (size_t i = 1; i < backends.size(); ++i) {
        const auto other = compiled(backends[i]);
        // The loop below indexes both lists by r, so a different size has to end the test here.
        ASSERT_EQ(other.size(), reference.size()) << test::backendName(backends[i]);
        for (size_t r = 0; r < reference.size(); ++r) EXPECT_EQ(other[r], reference[r]) << "row " << r;
    }
}

}  // namespace
