// tavo compile --all on a small demo census (two districts), on every backend: every district compiled with every
// builder of the analytical run and marked compiled, every report number of the enrolment table
// filled with figures that follow from the census, and the same rows on every backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "census/demo.h"
#include "tests/support/run_tavo.h"
#include "tests/support/testdb.h"

using namespace tavo;

namespace {

std::int64_t number(db::Transaction& t, const std::string& sql) {
    std::optional<std::int64_t> n;
    EXPECT_EQ(t.selectInto(sql, {}, {&n}), 0) << sql << ": " << t.SQLErrText;
    return n.value_or(-1);
}

// Compiles a demo census of 1,200 schools on the backend and returns the enrolment rows as text.
std::vector<std::string> compileDemo(test::Backend backend) {
    SCOPED_TRACE(test::backendName(backend));
    test::TestDb dbx(backend);
    db::Transaction t;
    dbx.connect(t);
    census::DemoOptions opt;
    opt.schools = 1200;  // two districts
    EXPECT_EQ(census::generateDemo(t, opt), 0) << t.SQLErrText;

    const test::TavoResult r =
        test::runTavo({"compile", "--db", dbx.connectString(), "--year", "2012-13", "--all", "--yes"});
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("Data for year \"2012-13\" has successfully been compiled."), std::string::npos) << r.output;

    db::Transaction c;
    dbx.connect(c);
    // Every school of the year marked compiled, in every district.
    EXPECT_GT(number(c, "SELECT COUNT(DISTINCT DistCd) FROM KARVO_KeyVar WHERE Ac_Year = '2012-13'"), 1);
    EXPECT_EQ(number(c, "SELECT COUNT(*) FROM KARVO_KeyVar WHERE Ac_Year = '2012-13' AND COALESCE(Checkbit, 0) <> 1"), 0);
    // Every report number of the enrolment builders, in every district.
    db::ResultSet reps;
    EXPECT_EQ(c.query("SELECT RepId, COUNT(DISTINCT SUBSTR(DistCd, 1, 4)) FROM KARVO_R_ERepByMCR WHERE Ac_Year = "
                      "'2012-13' GROUP BY RepId ORDER BY RepId",
                      {}, reps),
              0);
    std::string seen;
    for (const auto& row : reps.rows) seen += row[0].toString() + ":" + row[1].toString() + " ";
    const std::int64_t districts = number(c, "SELECT COUNT(DISTINCT DistCd) FROM KARVO_KeyVar WHERE Ac_Year = '2012-13'");
    std::string want;
    for (int rep : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16})
        want += std::to_string(rep) + ":" + std::to_string(districts) + " ";
    EXPECT_EQ(seen, want);
    // Figures of the census: class 1 boys of the open schools; the previous year's class 5 boys of
    // the schools open then (transition and repetition inputs).
    EXPECT_EQ(number(c, "SELECT SUM(C1_B) FROM KARVO_R_ERepByMCR WHERE RepId = 1 AND Ac_Year = '2012-13'"),
              number(c, "SELECT SUM(t.C1_TotB) FROM KARVO_KeyVar k JOIN KARVO_TotEnrolment t ON t.SchCd = k.SchCd AND "
                        "t.Ac_Year = k.Ac_Year WHERE k.Ac_Year = '2012-13' AND k.SchStatus = 0"));
    const std::int64_t previous =
        number(c, "SELECT SUM(t.C5_TotB) FROM KARVO_KeyVar k JOIN KARVO_TotEnrolment t ON t.SchCd = k.SchCd AND "
                  "t.Ac_Year = k.Ac_Year WHERE k.Ac_Year = '2011-12' AND COALESCE(k.SchStatus, 0) = 0");
    EXPECT_GT(previous, 0);
    EXPECT_EQ(number(c, "SELECT SUM(C5_B) FROM KARVO_R_ERepByMCR WHERE RepId = 12 AND SeqId = 1 AND Ac_Year = '2012-13'"),
              previous);
    EXPECT_EQ(number(c, "SELECT SUM(C3_B) FROM KARVO_R_ERepByMCR WHERE RepId = 16 AND Ac_Year = '2012-13'"), previous);
    EXPECT_EQ(number(c, "SELECT COUNT(*) FROM KARVO_R_ERepByMCRByAge"), 0);  // no caller compiles it

    db::ResultSet rs;
    EXPECT_EQ(c.query("SELECT * FROM KARVO_R_ERepByMCR ORDER BY RepId, DistCd, SeqId, MgtId, CatId, RurId", {}, rs), 0);
    std::vector<std::string> out;
    for (const auto& row : rs.rows) {
        std::string line;
        for (const auto& v : row) line += (v.isNull() ? std::string("null") : v.toString()) + " ";
        out.push_back(std::move(line));
    }
    return out;
}

TEST(CompileAll, EveryDistrictEveryBuilderOnEveryBackendWithTheSameRows) {
    const auto backends = test::backends();
    const auto reference = compileDemo(backends.front());
    EXPECT_GT(reference.size(), 1000u);
    for (size_t i = 1; i < backends.size(); ++i) {
        const auto other = compileDemo(backends[i]);
        EXPECT_EQ(other.size(), reference.size());
        for (size_t k = 0; k < std::min(other.size(), reference.size()); ++k)
            if (other[k] != reference[k]) {
                ADD_FAILURE() << test::backendName(backends[i]) << " row " << k << ": " << other[k] << " against "
                              << reference[k];
                break;
            }
    }
}

}  // namespace
