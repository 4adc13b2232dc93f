// The analytical run over every district of a year: on PostgreSQL it writes the year's enrolment
// rows beside the live ones and puts them in place at its end. The figures equal those of the
// district-by-district road table for table; a reader during the run sees the old rows; a run
// that stops in the middle leaves the year's old rows, and no district marked compiled without
// its rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "catalogue/result_tables.h"
#include "compile/driver.h"
#include "host/libraries.h"
#include "tests/app/census_runs.h"
#include "tests/support/run_tavo.h"

using namespace tavo;

namespace {

class YearStageRun : public test::CensusRuns {
protected:
    // The analytical run (grading, base table, every enrolment builder) over every district, or
    // over the districts listed one by one (the district road).
    std::vector<std::string> analytical(bool all) const {
        std::vector<std::string> a = {"compile", "--db", dbx->connectString(), "--year", year, "--yes"};
        if (all) a.push_back("--all");
        for (const auto& d : districts)
            if (!all) a.insert(a.end(), {"--district", d});
        return a;
    }
    // The enrolment table's rows of the year whose block code begins with `prefix`, as text.
    std::vector<std::string> enrolmentRows(const std::string& prefix) {
        db::ResultSet rs;
        EXPECT_EQ(tran.query("SELECT * FROM KARVO_R_ERepByMCR WHERE Ac_Year = ? AND DistCd LIKE ? || '%' ORDER BY RepId, "
                             "DistCd, MgtId, CatId, RurId, SeqId",
                             {year, prefix}, rs),
                  0)
            << tran.SQLErrText;
        tran.rollback();
        std::vector<std::string> out;
        for (const auto& r : rs.rows) {
            std::string line;
            for (const auto& v : r) line += "|" + (v.isNull() ? std::string("null") : v.toString());
            out.push_back(line);
        }
        return out;
    }
    // Every row of the year: the enrolment table's (of every block code) and each district's rows
    // of the other result tables.
    std::vector<std::string> yearRows() {
        std::vector<std::string> out = enrolmentRows("");
        const auto rest = rowsOfEveryDistrict();
        out.insert(out.end(), rest.begin(), rest.end());
        return out;
    }
    // A row of a district the census does not have, and another year's row: neither is the
    // run's to replace.
    void addRowsNoRunReplaces() {
        for (const auto& [dist, y] : {std::pair<const char*, std::string>{"239901", year}, {"230101", "2001-02"}})
            ASSERT_EQ(tran.execute("INSERT INTO KARVO_R_ERepByMCR (DistCd, Ac_Year, MgtId, CatId, RurId, RepId, SeqId, "
                                   "C1_B) VALUES (?, ?, 1, 1, 1, 1, 1, 77)",
                                   {dist, y}),
                      0)
                << tran.SQLErrText;
        ASSERT_EQ(tran.commit(), 0);
    }
    std::int64_t number(const std::string& sql) {
        std::optional<std::int64_t> n;
        EXPECT_EQ(tran.selectInto(sql, {year}, {&n}), 0) << sql << ": " << tran.SQLErrText;
        tran.rollback();
        return n.value_or(-1);
    }
};

TEST_P(YearStageRun, EveryDistrictAtOnceGivesTheRowsOfTheDistrictRoad) {
    addRowsNoRunReplaces();
    const test::TavoResult road = test::runTavo(analytical(false));
    ASSERT_EQ(road.code, 0) << road.output;
    const std::vector<std::string> byDistrict = yearRows();
    ASSERT_GT(number("SELECT COUNT(*) FROM KARVO_R_ERepByMCR WHERE Ac_Year = ? AND C1_B > 0"), 0);
    // The update-only members' figures (the previous year's class in C3 of the transition reports)
    // are among those compared.
    ASSERT_GT(number("SELECT COUNT(*) FROM KARVO_R_ERepByMCR WHERE Ac_Year = ? AND RepId IN (8, 16) AND C3_B > 0"), 0);

    // Over every district, twice: the first puts the year's rows in place of rows the district
    // road wrote, the second in place of its own.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const test::TavoResult all = test::runTavo(analytical(true));
        ASSERT_EQ(all.code, 0) << all.output;
        EXPECT_NE(all.output.find("has successfully been compiled."), std::string::npos) << all.output;
        EXPECT_EQ(yearRows(), byDistrict);
        for (const auto& d : districts) EXPECT_EQ(mark(d), "compiled") << d;
        EXPECT_EQ(number("SELECT COUNT(*) FROM KARVO_R_ERepByMCR WHERE Ac_Year <> ? AND C1_B = 77"), 1);
    }
    // And the district road again, over the rows put in place.
    const test::TavoResult again = test::runTavo(analytical(false));
    ASSERT_EQ(again.code, 0) << again.output;
    EXPECT_EQ(yearRows(), byDistrict);
}

// The run in this process, with a hook after each district's last builder.
class InProcess {
public:
    InProcess(test::TestDb& dbx, const std::string& year) {
        dbx.connect(tran);
        host::loadLibraries(registry, host::defaultLayoutRoot());
        drv = std::make_unique<compile::CompileDriver>(ctx);
        auto& c = drv->c;
        c.lb_year = year;
        c.cbx_alldist = true;
        c.cbx_anasch = c.cbx_schgrading = c.cbx_anaenr = true;
        ui.answerAll(1);
    }
    db::Transaction tran;
    rt::Registry registry;
    rt::Globals g;
    rt::ScriptedServices ui;
    rt::Context ctx{registry, g, tran, ui};
    std::unique_ptr<compile::CompileDriver> drv;
};

TEST_P(YearStageRun, AReaderDuringTheRunSeesTheOldRows) {
    ASSERT_EQ(test::runTavo(analytical(true)).code, 0);
    const std::vector<std::string> before = enrolmentRows("");
    // The census changes, so that the new rows differ from the old.
    ASSERT_EQ(tran.execute("UPDATE KARVO_Enrolment09 SET C1_B = C1_B + 3 WHERE Ac_Year = ?", {year}), 0);
    ASSERT_EQ(tran.commit(), 0);

    InProcess p(*dbx, year);
    int seen = 0;
    p.drv->onLog = [&](const std::string& line) {
        if (line.rfind("Total Time : ", 0) != 0) return;
        ++seen;
        // District by district the rows change as each district is compiled.
        if (GetParam() == test::Backend::PostgreSQL) {
            EXPECT_EQ(enrolmentRows(""), before) << "after district " << seen;
        }
    };
    p.drv->cb_proceed_clicked();
    EXPECT_EQ(seen, static_cast<int>(districts.size()));
    EXPECT_FALSE(p.drv->databaseFailed());
    const std::vector<std::string> after = enrolmentRows("");
    EXPECT_NE(after, before);
    // What a district-by-district compilation of the changed census gives.
    ASSERT_EQ(test::runTavo(analytical(false)).code, 0);
    EXPECT_EQ(enrolmentRows(""), after);
}

TEST_P(YearStageRun, ARunStoppedInTheMiddleLeavesTheOldRowsAndNoDistrictMarkedWithoutThem) {
    ASSERT_EQ(test::runTavo(analytical(true)).code, 0);
    const std::map<std::string, std::vector<std::string>> before = [&] {
        std::map<std::string, std::vector<std::string>> m;
        for (const auto& d : districts) m[d] = enrolmentRows(d);
        return m;
    }();
    ASSERT_EQ(tran.execute("UPDATE KARVO_Enrolment09 SET C1_B = C1_B + 3 WHERE Ac_Year = ?", {year}), 0);
    ASSERT_EQ(tran.commit(), 0);

    // The run stops after the first district (a name that cannot be resolved ends it).
    InProcess p(*dbx, year);
    p.drv->onLog = [&](const std::string& line) {
        if (line.rfind("Total Time : ", 0) == 0) throw rt::RuntimeFailure("stopped");
    };
    EXPECT_THROW(p.drv->cb_proceed_clicked(), rt::RuntimeFailure);
    EXPECT_TRUE(p.drv->aborted());
    p.tran.disconnect();

    // District by district the first district was compiled and marked so; with the year's rows
    // written beside the live ones none was put in place, and the first stays marked to compile.
    const bool server = GetParam() == test::Backend::PostgreSQL;
    for (const auto& d : districts) {
        SCOPED_TRACE(d);
        const bool first = d == districts.front();
        EXPECT_EQ(mark(d), first && server ? "to compile" : "compiled");
        if (first && !server)
            EXPECT_NE(enrolmentRows(d), before.at(d));
        else
            EXPECT_EQ(enrolmentRows(d), before.at(d));
    }
    // The next run over every district compiles them all.
    const test::TavoResult next = test::runTavo(analytical(true));
    ASSERT_EQ(next.code, 0) << next.output;
    for (const auto& d : districts) EXPECT_EQ(mark(d), "compiled") << d;
}

// The stage's writers write the districts' rows on connections of their own: a statement one
// of them cannot write fails its builder in its district, as on the run's own connection.
TEST_P(YearStageRun, AStatementAWriterCannotWriteFailsItsBuilderInItsDistrict) {
    if (GetParam() != test::Backend::PostgreSQL) GTEST_SKIP() << "SQLite writes district by district";
    ASSERT_GE(districts.size(), 2u);
    const std::string refused = districts[1];
    InProcess p(*dbx, year);
    bool refusing = false;
    p.drv->onLog = [&](const std::string& line) {
        if (refusing || line.rfind("Total Time : ", 0) != 0) return;
        // After the first district: the stage takes no row of the second.
        refusing = true;
        ASSERT_EQ(tran.executeImmediate("ALTER TABLE karvo_r_erepbymcr_stage ADD CONSTRAINT refuse_one CHECK "
                                        "(SUBSTR(distcd, 1, 4) <> '" + refused + "') NOT VALID"),
                  0)
            << tran.SQLErrText;
        ASSERT_EQ(tran.commit(), 0);
    };
    p.drv->cb_proceed_clicked();
    ASSERT_TRUE(refusing);
    EXPECT_FALSE(p.drv->databaseFailed());

    // Every failure is the refused district's, each an enrolment builder's, with its box.
    ASSERT_FALSE(p.drv->failures().empty());
    for (const auto& f : p.drv->failures()) {
        EXPECT_EQ(f.district, refused);
        EXPECT_EQ(f.builder.rfind("f_enr_", 0), 0u) << f.builder;
    }
    const auto refusal = std::find_if(p.ui.boxes.begin(), p.ui.boxes.end(), [](const rt::ScriptedServices::Box& b) {
        return b.icon == rt::Icon::StopSign && b.text.find("refuse_one") != std::string::npos;
    });
    EXPECT_NE(refusal, p.ui.boxes.end());
    ASSERT_FALSE(p.ui.boxes.empty());
    EXPECT_NE(p.ui.boxes.back().text.find("has not been compiled completely"), std::string::npos)
        << p.ui.boxes.back().text;
    EXPECT_NE(p.ui.boxes.back().text.find(refused + " :"), std::string::npos) << p.ui.boxes.back().text;
    p.tran.disconnect();

    for (const auto& d : districts) EXPECT_EQ(mark(d), d == refused ? "to compile" : "compiled") << d;
    // The rows of the other districts are in place: those of the district road.
    std::optional<std::string> part;  // the stage, now the year's part of the table
    ASSERT_EQ(tran.selectInto("SELECT conrelid::regclass::text FROM pg_constraint WHERE conname = 'refuse_one'", {},
                              {&part}),
              0)
        << tran.SQLErrText;
    ASSERT_TRUE(part);
    ASSERT_EQ(tran.executeImmediate("ALTER TABLE " + *part + " DROP CONSTRAINT refuse_one"), 0) << tran.SQLErrText;
    ASSERT_EQ(tran.commit(), 0);
    std::map<std::string, std::vector<std::string>> staged;
    for (const auto& d : districts)
        if (d != refused) staged[d] = enrolmentRows(d);
    ASSERT_EQ(test::runTavo(analytical(false)).code, 0);
    for (const auto& [d, rows] : staged) EXPECT_EQ(enrolmentRows(d), rows) << d;
}

// The rows the run keeps (here a district the census does not have) are copied into the stage
// while its writers finish: a copy that fails puts nothing in place. The run says so, every
// district stays marked to compile, the year's rows stay as they were and the stage goes.
TEST_P(YearStageRun, ACopyOfTheKeptRowsThatFailsPutsNothingInPlace) {
    if (GetParam() != test::Backend::PostgreSQL) GTEST_SKIP() << "SQLite writes district by district";
    addRowsNoRunReplaces();
    ASSERT_EQ(test::runTavo(analytical(true)).code, 0);
    const std::vector<std::string> before = enrolmentRows("");
    ASSERT_EQ(tran.execute("UPDATE KARVO_Enrolment09 SET C1_B = C1_B + 3 WHERE Ac_Year = ?", {year}), 0);
    ASSERT_EQ(tran.commit(), 0);

    InProcess p(*dbx, year);
    bool refusing = false;
    p.drv->onLog = [&](const std::string& line) {
        if (refusing || line.rfind("Total Time : ", 0) != 0) return;
        // The stage takes no row of the district the census does not have.
        refusing = true;
        ASSERT_EQ(tran.executeImmediate("ALTER TABLE karvo_r_erepbymcr_stage ADD CONSTRAINT refuse_kept CHECK "
                                        "(distcd <> '239901') NOT VALID"),
                  0)
            << tran.SQLErrText;
        ASSERT_EQ(tran.commit(), 0);
    };
    p.drv->cb_proceed_clicked();
    ASSERT_TRUE(refusing);
    EXPECT_TRUE(p.drv->databaseFailed());
    const auto box = std::find_if(p.ui.boxes.begin(), p.ui.boxes.end(), [](const rt::ScriptedServices::Box& b) {
        return b.icon == rt::Icon::StopSign && b.text.find("could not be put in place") != std::string::npos &&
               b.text.find("refuse_kept") != std::string::npos;
    });
    EXPECT_NE(box, p.ui.boxes.end());
    p.tran.disconnect();

    for (const auto& d : districts) EXPECT_EQ(mark(d), "to compile") << d;
    EXPECT_EQ(enrolmentRows(""), before);
    EXPECT_EQ(number("SELECT COUNT(*) FROM pg_class WHERE oid = to_regclass('karvo_r_erepbymcr_stage') AND ? <> ''"),
              0);
}

// The server's vacuum of the year's old part (due once the district road has rewritten its rows)
// would hold the swap up until the server stopped it: during the run the lock a vacuum takes on
// that part cannot be had, and it is free again after the run.
TEST_P(YearStageRun, NoVacuumCanTakeTheOldPartWhileTheRunWritesTheNewOne) {
    if (GetParam() != test::Backend::PostgreSQL) GTEST_SKIP() << "SQLite writes district by district";
    ASSERT_EQ(test::runTavo(analytical(true)).code, 0);  // the year has a part of its own now
    std::string part = "karvo_r_erepbymcr_y" + year;
    part[part.size() - 3] = '_';
    const auto vacuumCouldStart = [&] {
        const bool taken = tran.executeImmediate("LOCK TABLE " + part + " IN SHARE UPDATE EXCLUSIVE MODE NOWAIT") == 0;
        tran.rollback();
        return taken;
    };
    ASSERT_TRUE(vacuumCouldStart()) << tran.SQLErrText;

    InProcess p(*dbx, year);
    int seen = 0, refused = 0;
    p.drv->onLog = [&](const std::string& line) {
        if (line.rfind("Total Time : ", 0) != 0) return;
        ++seen;
        if (!vacuumCouldStart()) ++refused;
    };
    p.drv->cb_proceed_clicked();
    EXPECT_FALSE(p.drv->databaseFailed());
    ASSERT_EQ(seen, static_cast<int>(districts.size()));
    EXPECT_EQ(refused, seen);
    p.tran.disconnect();
    EXPECT_TRUE(vacuumCouldStart()) << tran.SQLErrText;
}

INSTANTIATE_TEST_SUITE_P(Backends, YearStageRun, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
