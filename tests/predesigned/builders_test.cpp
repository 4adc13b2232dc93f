// The pre-designed builders and layouts on a small demo census (on every backend): each builder's
// table counted again from the census, a rerun that replaces rather than adds, a failing builder
// that leaves its table as it was; then every report of the catalogue, at every level its mask
// offers, through the viewer's dispatcher as `tavo predesigned` runs it: rows, no message, the
// same CSV saves on every backend, and the figures of a few of them against the census.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "catalogue/setup.h"
#include "census/demo.h"
#include "host/libraries.h"
#include "platform/db/text.h"
#include "platform/layout/saveas.h"
#include "predesigned/batch_tables.h"
#include "predesigned/builders.h"
#include "predesigned/catalogue.h"
#include "predesigned/launch.h"
#include "predesigned/viewer.h"
#include "tests/support/session.h"

using namespace tavo;
using namespace tavo::predesigned;

namespace {

const char* const kYear = "2012-13";
const char* const kEarlier = "2011-12";
const char* const kOpen = "Ac_Year = ? AND COALESCE(SchStatus, 1) = 0";

// The small demo census of both years, set up and with every builder run, as a compilation of the
// school and village data leaves it.
void prepareCensus(db::Transaction& tran, rt::Registry& registry, rt::Context& ctx, rt::ScriptedServices& ui) {
    census::DemoOptions o;
    o.schools = 40;
    ASSERT_EQ(census::generateDemo(tran, o), 0) << tran.SQLErrText;
    host::loadLibraries(registry, host::defaultLayoutRoot());
    catalogue::runSetup(ctx);
    ASSERT_TRUE(ui.unexpected.empty());
    for (const char* y : {kEarlier, kYear})
        for (const BuilderDef& b : builders()) ASSERT_EQ(ctx.call(b.name, {y}).toInt(), 0) << b.name << " " << y;
    ASSERT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
    // the compilation's record of both runs and years, as the compilation leaves it
    for (const char* y : {kEarlier, kYear})
        ASSERT_EQ(tran.execute("INSERT INTO KARVO_R_Process (Process_Id, Ac_Year, Process_Date, Data_Modified) "
                               "VALUES (1, ?, '2026-12-16 09:00:00', 0), (2, ?, '2026-12-16 09:00:00', 0)",
                               {y, y}),
                  0)
            << tran.SQLErrText;
    ASSERT_EQ(tran.commit(), 0);
}

class Predesigned : public test::SessionTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(prepareCensus(tran, registry, ctx, ui)); }
    std::int64_t sum(const std::string& table, const std::string& expr, const char* year = kYear) {
        return count("SELECT SUM(" + expr + ") FROM " + table + " WHERE Ac_Year = ?", {year});
    }
    std::string schoolsOfYear(const std::string& column = "SchCd") {
        return "SELECT " + column + " FROM KARVO_KeyVar WHERE Ac_Year = '" + kYear + "' AND COALESCE(SchStatus, 1) = 0";
    }
    // The report of the code at the level as the dialog launches it, through the viewer.
    std::unique_ptr<analytical::StoreSurface> show(double code, int level) {
        DialogChoices c;
        c.code = code;
        c.level = level;
        c.year = kYear;
        EXPECT_EQ(launchSelection(ctx, c), "");
        auto dw = std::make_unique<analytical::StoreSurface>(ctx);
        ViewerHost host;
        Viewer w(ctx, *dw, host);
        w.open(code);
        EXPECT_TRUE(w.runPosted());
        EXPECT_GT(w.rows, 0) << code;
        return dw;
    }
    // The sum of a column over the rows (of the year, for a time series).
    static std::int64_t column(const layout::DataStore& s, const std::string& col, const char* year = nullptr) {
        std::int64_t total = 0;
        for (long long r = 1; r <= s.rowCount(); ++r)
            if (!year || s.getItem(r, "place_cd").toString() == year) total += s.getItem(r, col).toInt();
        return total;
    }
    static std::int64_t columns(const layout::DataStore& s, int first, int last, const char* year = nullptr) {
        std::int64_t total = 0;
        for (int k = first; k <= last; ++k) total += column(s, "c" + std::to_string(k), year);
        return total;
    }
};

TEST_P(Predesigned, BuildersCountWhatTheCensusHolds) {
    const std::int64_t schools = count(std::string("SELECT COUNT(*) FROM KARVO_KeyVar WHERE ") + kOpen, {kYear});
    ASSERT_GT(schools, 10);
    std::string enrolment;
    for (int c = 1; c <= 8; ++c)
        for (const char* s : {"B", "G"})
            enrolment += std::string(enrolment.empty() ? "" : " + ") + "COALESCE(C" + std::to_string(c) + "_Tot" + s + ", 0)";
    const std::int64_t pupils = count("SELECT SUM(" + enrolment + ") FROM KARVO_TotEnrolment WHERE Ac_Year = ? AND SchCd IN (" +
                                          schoolsOfYear() + ")",
                                      {kYear});
    const std::int64_t teachers =
        count("SELECT COUNT(*) FROM KARVO_Teacher WHERE Ac_Year = ? AND SchCd IN (" + schoolsOfYear() + ")", {kYear});
    ASSERT_GT(pupils, 0);
    struct Case {
        const char* table;
        std::string expr;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"KARVO_P_Aggr", "Schools", schools},
        {"KARVO_P_Aggr", "Tch", teachers},
        {"KARVO_P_Aggr", "EnrB + EnrG", pupils},
        {"KARVO_P_School", "1", schools},
        {"KARVO_P_School", "Teachers", teachers},
        {"KARVO_P_SchCat", "Schools", schools},
        {"KARVO_P_SchTch", "T0 + T1 + T2 + T3 + T4 + T5", schools},
        {"KARVO_P_SchCls", "R0 + R1 + R2 + R3 + R4 + R5 + R9", schools},
        {"KARVO_P_SchCls", "Bld1 + Bld2 + Bld3 + Bld4 + Bld5 + Bld9", schools},
        {"KARVO_P_SchEnr", "E1 + E2 + E3 + E4 + E5 + E6", schools},
        {"KARVO_P_SchWrk", "W1 + W2 + W3 + W4 + W9", schools},
        {"KARVO_P_SchInsp", "Inspected + NotInsp", schools},
        {"KARVO_P_SelInd", "Schools", schools},
        {"KARVO_P_Bed",
         "C1B + C2B + C3B + C4B + C5B + C6B + C7B + C8B + C1G + C2G + C3G + C4G + C5G + C6G + C7G + C8G", pupils},
        {"KARVO_P_TchQual", "N6M + N6F + N6U", teachers},
        {"KARVO_P_TchAge",
         "A1M + A1F + A1U + A2M + A2F + A2U + A3M + A3F + A3U + A4M + A4F + A4U + A5M + A5F + A5U + "
         "A6M + A6F + A6U",
         teachers},
    };
    for (const Case& c : cases) EXPECT_EQ(sum(c.table, c.expr), c.expected) << c.table << ": " << c.expr;
    // new admissions, item by item
    std::string news;
    for (int c = 1; c <= 8; ++c)
        for (const char* s : {"B", "G"})
            news += std::string(news.empty() ? "" : " + ") + "COALESCE(C" + std::to_string(c) + "_CurNew" + s + ", 0)";
    EXPECT_EQ(count("SELECT SUM(C1B + C2B + C3B + C4B + C5B + C6B + C7B + C8B + C1G + C2G + C3G + C4G + C5G + C6G + C7G + "
                    "C8G) FROM KARVO_P_Enr WHERE Ac_Year = ? AND Item = 'NEW'",
                    {kYear}),
              count("SELECT SUM(" + news + ") FROM KARVO_NewAdd WHERE Ac_Year = ? AND SchCd IN (" + schoolsOfYear() + ")", {kYear}));
    // villages: every village of the year's population, each school of the year in its village
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_P_Village WHERE Ac_Year = ?", {kYear}),
              count("SELECT COUNT(*) FROM KARVO_Village v JOIN KARVO_Population_All p ON p.BVHCode = v.VilCd AND "
                    "p.CodeId = 2 AND p.Ac_Year = ?",
                    {kYear}));
    EXPECT_EQ(sum("KARVO_P_Village", "Schools"),
              count(std::string("SELECT COUNT(*) FROM KARVO_KeyVar WHERE ") + kOpen +
                        " AND VilCd IN (SELECT BVHCode FROM KARVO_Population_All WHERE CodeId = 2 AND Ac_Year = ?)",
                    {kYear, kYear}));
    EXPECT_EQ(sum("KARVO_P_VilPop", "TOT610B + TOT610G"), sum("KARVO_P_Village", "Pop610B + Pop610G"));
}

TEST_P(Predesigned, ARerunReplacesTheYearAndAFailureKeepsItsRows) {
    const std::int64_t before = count("SELECT COUNT(*) FROM KARVO_P_Bed WHERE Ac_Year = ?", {kYear});
    const std::int64_t other = count("SELECT COUNT(*) FROM KARVO_P_Bed WHERE Ac_Year = ?", {kEarlier});
    ASSERT_EQ(ctx.call("f_ts_bed", {kYear}).toInt(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_P_Bed WHERE Ac_Year = ?", {kYear}), before);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_P_Bed WHERE Ac_Year = ?", {kEarlier}), other);
    exec("DROP TABLE KARVO_TotEnrolment");
    ASSERT_EQ(tran.commit(), 0);
    ui.answerAll(1);
    EXPECT_EQ(ctx.call("f_ts_bed", {kYear}).toInt(), -1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "f_ts_bed");
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_P_Bed WHERE Ac_Year = ?", {kYear}), before);
}

// Every report of the catalogue at every level its mask offers, through the viewer as the dialog
// launches it, on a fresh census of the backend: rows and no message; saves gets each report's
// CSV save, by code and level.
void showEveryReport(test::Backend backend, test::SavesByReport& saves) {
    test::Session s(backend);
    ASSERT_NO_FATAL_FAILURE(prepareCensus(s.tran, s.registry, s.ctx, s.ui));
    std::string block;
    ASSERT_EQ(
        s.tran.selectInto("SELECT MIN(SUBSTR(SchCd, 1, 6)) FROM KARVO_KeyVar WHERE Ac_Year = ?", {kYear}, {&block}), 0);
    test::TempDir dir;
    for (const Report& rep : reports()) {
        const int levels = rep.mask / 10000;
        for (int level = 1; level <= 3; ++level) {
            const bool offered = (level == 1 && (levels == 1 || levels == 4 || levels == 6)) ||
                                 (level == 2 && (levels == 2 || levels == 4 || levels == 5 || levels == 6)) ||
                                 (level == 3 && (levels == 3 || levels == 5 || levels == 6));
            if (!offered) continue;
            const std::string key = "code " + std::to_string(rep.code) + " level " + std::to_string(level);
            SCOPED_TRACE(key);
            DialogChoices c;
            c.code = rep.code;
            c.level = level;
            c.district = block.substr(0, 4);
            c.block = block;
            c.year = kYear;
            ASSERT_EQ(launchSelection(s.ctx, c), "");
            s.ui.boxes.clear();
            analytical::StoreSurface dw(s.ctx);
            ViewerHost host;
            Viewer w(s.ctx, dw, host);
            w.open(rep.code);
            EXPECT_TRUE(w.runPosted());
            for (const auto& b : s.ui.boxes) ADD_FAILURE() << b.title << ": " << b.text;
            EXPECT_GT(w.rows, 0) << (w.chosen ? w.chosen->layout : "no layout");
            EXPECT_FALSE(host.closed);
            const std::string csv = dir.file("report.csv");
            EXPECT_EQ(layout::saveAs(dw.store(), csv, layout::SaveAsType::CSVHeaders).error(), "");
            saves[key] = test::readFile(csv);
            (void)s.tran.rollback();
        }
    }
}

TEST(PredesignedReports, EveryReportShowsAtEveryLevelItsMaskOffersWithTheSameRowsOnEveryBackend) {
    EXPECT_GT(test::sameOnEveryBackend(showEveryReport).size(), 80u);
}

// A few figures of the reports against the census, and the time series over the compiled years.
TEST_P(Predesigned, ReportFiguresAreTheCensussFigures) {
    const std::int64_t schools = count(std::string("SELECT COUNT(*) FROM KARVO_KeyVar WHERE ") + kOpen, {kYear});
    // schools district-wise, and by management at the state level
    auto agg = show(1, 2);
    EXPECT_EQ(agg->store().dataObject(), "dw_d_st_agg");
    EXPECT_EQ(column(agg->store(), "c1"), schools);
    auto mgt = show(12, 1);
    EXPECT_EQ(mgt->store().dataObject(), "dw_s_sch_mgt");
    EXPECT_EQ(columns(mgt->store(), 1, 9), schools);
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM KARVO_KeyVar WHERE ") + kOpen + " AND SchMgt = 1", {kYear}),
              column(mgt->store(), "c1"));
    // the time series: one row a compiled year
    auto ts = show(50, 1);
    ASSERT_EQ(ts->store().rowCount(), 2);
    EXPECT_EQ(ts->store().getItem(1, "place_cd").toString(), kEarlier);
    EXPECT_EQ(ts->store().getItem(2, "c1").toInt(), schools);
}

// What a census leaves unrecorded or codes apart is counted where it belongs: a teacher whose sex
// is not recorded in every teacher report, a school without a building record under "Not recorded"
// classrooms (not "No classroom"), managements 7 and 8 under their own names, and the children with
// multiple disabilities among the disabled.
// Pupils by age come from the form of the year: the older form's columns by class and age before
// 2012-13 (under five counted at 4, over sixteen at 17), the 2012 form's rows of all categories
// together from 2012-13 (a category's own rows count the same pupils again).
TEST_P(Predesigned, PupilsByAgeAreReadFromTheFormOfTheYear) {
    std::string first;
    ASSERT_EQ(tran.selectInto("SELECT MIN(SchCd) FROM KARVO_KeyVar WHERE " + std::string(kOpen), {kYear}, {&first}), 0);
    exec("INSERT INTO KARVO_EnrAgeByCaste (SchCd, Ac_Year, AgeId, CasteId, C1B) VALUES (?, ?, 6, 2, 50)",
         {first, kYear});
    // The demo's pupils are all aged five to sixteen: one school of the year before gets a few
    // younger and older ones.
    exec(
        "UPDATE KARVO_EnrolAge SET C1_L5B = 3, C4_M16G = 2 WHERE Ac_Year = ? AND SchCd = (SELECT MIN(SchCd) FROM "
        "KARVO_KeyVar WHERE " +
            std::string(kOpen) + ")",
        {kEarlier, kEarlier});
    ASSERT_EQ(tran.commit(), 0);
    for (const char* y : {kEarlier, kYear})
        for (const BuilderDef& b : builders()) ASSERT_EQ(ctx.call(b.name, {y}).toInt(), 0) << b.name;
    const auto olderColumns = [](const std::vector<std::string>& cols) {
        std::string out;
        for (const auto& c : cols)
            for (const char* x : {"B", "G"})
                out += std::string(out.empty() ? "" : " + ") + "COALESCE(" + c + x + ", 0)";
        return out;
    };
    std::string classes;
    for (int c = 1; c <= 8; ++c)
        for (const char* x : {"B", "G"})
            classes += std::string(classes.empty() ? "" : " + ") + "COALESCE(C" + std::to_string(c) + x + ", 0)";
    struct Case {
        const char* year;
        int age;
        std::string census;  // the census's count of the age's pupils
    } cases[] = {
        {kEarlier, 6,
         "SELECT SUM(" + olderColumns({"C1_6", "C2_6"}) + ") FROM KARVO_EnrolAge WHERE Ac_Year = ? AND SchCd IN ("},
        {kEarlier, 4,
         "SELECT SUM(" + olderColumns({"C1_L5"}) + ") FROM KARVO_EnrolAge WHERE Ac_Year = ? AND SchCd IN ("},
        {kEarlier, 17,
         "SELECT SUM(" + olderColumns({"C3_M16", "C4_M16", "C5_M16", "C6_M16", "C7_M16", "C8_M16"}) +
             ") FROM KARVO_EnrolAge WHERE Ac_Year = ? AND SchCd IN ("},
        {kYear, 6,
         "SELECT SUM(" + classes +
             ") FROM KARVO_EnrAgeByCaste WHERE Ac_Year = ? AND AgeId = 6 AND CasteId = 0 AND "
             "SchCd IN ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.year) + " age " + std::to_string(c.age));
        const std::string open = std::string("SELECT SchCd FROM KARVO_KeyVar WHERE Ac_Year = '") + c.year +
                                 "' AND COALESCE(SchStatus, 1) = 0)";
        const std::int64_t want = count(c.census + open, {c.year});
        ASSERT_GT(want, 0);
        EXPECT_EQ(
            count("SELECT SUM(" + classes + ") FROM KARVO_P_Enr WHERE Ac_Year = ? AND Item = 'AGE' AND ItemCode = ?",
                  {c.year, c.age}),
            want);
    }
}

TEST_P(Predesigned, UnrecordedAndOtherCodesAreCountedWhereTheyBelong) {
    std::string first, second, third;
    ASSERT_EQ(tran.selectInto("SELECT MIN(SchCd) FROM KARVO_KeyVar WHERE " + std::string(kOpen), {kYear}, {&first}), 0);
    ASSERT_EQ(tran.selectInto("SELECT MIN(SchCd) FROM KARVO_KeyVar WHERE " + std::string(kOpen) + " AND SchCd > ?",
                              {kYear, first}, {&second}),
              0);
    ASSERT_EQ(tran.selectInto("SELECT MIN(SchCd) FROM KARVO_KeyVar WHERE " + std::string(kOpen) + " AND SchCd > ?",
                              {kYear, second}, {&third}),
              0);
    exec("UPDATE KARVO_Teacher SET Sex = NULL WHERE Ac_Year = '" + std::string(kYear) + "' AND SchCd IN ('" + first +
         "', '" + second + "')");
    exec("DELETE FROM KARVO_BldEqp WHERE Ac_Year = '" + std::string(kYear) + "' AND SchCd = '" + first + "'");
    exec("UPDATE KARVO_KeyVar SET SchMgt = 7 WHERE Ac_Year = '" + std::string(kYear) + "' AND SchCd = '" + second +
         "'");
    exec("UPDATE KARVO_KeyVar SET SchMgt = 8 WHERE Ac_Year = '" + std::string(kYear) + "' AND SchCd = '" + third + "'");
    exec("UPDATE KARVO_Disability912 SET C1MultiB = 5, C2MultiG = 3 WHERE Ac_Year = '" + std::string(kYear) +
         "' AND SchCd = '" + first + "'");
    ASSERT_EQ(tran.commit(), 0);
    for (const BuilderDef& b : builders()) ASSERT_EQ(ctx.call(b.name, {kYear}).toInt(), 0) << b.name;
    ASSERT_GT(count("SELECT COUNT(*) FROM KARVO_Teacher WHERE Ac_Year = ? AND Sex IS NULL AND SchCd IN (" +
                        schoolsOfYear() + ")",
                    {kYear}),
              0);
    ASSERT_EQ(count("SELECT SUM(C1MultiB + C2MultiG) FROM KARVO_Disability912 WHERE Ac_Year = ? AND SchCd = ?",
                    {kYear, first}),
              8);

    const std::int64_t teachers =
        count("SELECT COUNT(*) FROM KARVO_Teacher WHERE Ac_Year = ? AND SchCd IN (" + schoolsOfYear() + ")", {kYear});
    EXPECT_EQ(column(show(41, 2)->store(), "c6"), teachers);    // "All teachers"
    EXPECT_EQ(columns(show(44, 1)->store(), 1, 13), teachers);  // age bands by sex, and sex not recorded
    EXPECT_EQ(columns(show(46, 1)->store(), 1, 9), teachers);   // categories
    EXPECT_EQ(columns(show(43, 2)->store(), 1, 7), teachers);   // qualifications
    EXPECT_EQ(columns(show(70, 1)->store(), 1, 7, kYear), teachers);

    auto schoolsWhere = [&](const std::string& cond) {
        return count(
            std::string("SELECT COUNT(*) FROM KARVO_KeyVar k WHERE k.Ac_Year = ? AND COALESCE(k.SchStatus, 1) = 0 "
                        "AND ") +
                cond,
            {kYear});
    };
    auto mgt = show(12, 1);
    EXPECT_EQ(column(mgt->store(), "c7"), schoolsWhere("k.SchMgt = 7"));
    EXPECT_EQ(column(mgt->store(), "c8"), schoolsWhere("k.SchMgt = 8"));
    EXPECT_EQ(column(mgt->store(), "c9"), schoolsWhere("(k.SchMgt IS NULL OR k.SchMgt NOT BETWEEN 1 AND 8)"));
    EXPECT_GE(column(mgt->store(), "c7"), 1);

    const std::string building =
        "EXISTS (SELECT 1 FROM KARVO_BldEqp b WHERE b.SchCd = k.SchCd AND b.Ac_Year = k.Ac_Year";
    auto rooms = show(13, 1);
    EXPECT_EQ(column(rooms->store(), "c1"), schoolsWhere(building + " AND b.ClRooms = 0)"));
    EXPECT_EQ(column(rooms->store(), "c7"), schoolsWhere("NOT " + building + " AND b.ClRooms IS NOT NULL)"));
    EXPECT_GE(column(rooms->store(), "c7"), 1);

    std::string kinds;
    for (int c = 1; c <= 8; ++c)
        for (const char* kind : {"Blind", "Deaf", "Dumb", "Ortho", "Mental", "Oth"})
            for (const char* x : {"B", "G"})
                kinds += std::string(kinds.empty() ? "" : " + ") + "COALESCE(C" + std::to_string(c) + "_" + kind + x +
                         ", 0)";
    std::string multi;
    for (int c = 1; c <= 8; ++c)
        for (const char* x : {"B", "G"})
            multi += std::string(multi.empty() ? "" : " + ") + "COALESCE(C" + std::to_string(c) + "Multi" + x + ", 0)";
    const std::int64_t disabled =
        count(
            "SELECT SUM(" + kinds + ") FROM KARVO_Disability WHERE Ac_Year = ? AND SchCd IN (" + schoolsOfYear() + ")",
            {kYear}) +
        count("SELECT SUM(" + multi + ") FROM KARVO_Disability912 WHERE Ac_Year = ? AND SchCd IN (" + schoolsOfYear() +
                  ")",
              {kYear});
    EXPECT_EQ(columns(show(37, 2)->store(), 1, 8), disabled);
}

TEST(PredesignedLayouts, EveryTableLayoutIsGeneratedOrHeldByAFile) {
    rt::Registry reg;
    host::loadLibraries(reg, host::defaultLayoutRoot());
    std::vector<const Row*> all;
    for (const Row& r : rows()) all.push_back(&r);
    for (const batch::Row& r : batch::rows()) all.push_back(&r.row);
    std::set<std::string> generated, named;
    for (const Row* r : all) {
        SCOPED_TRACE(r->layout);
        layout::DataStore s(&reg);
        EXPECT_TRUE(s.setDataObject(r->layout)) << s.lastError();
        ASSERT_NE(s.layout(), nullptr);
        EXPECT_EQ(s.layout()->arguments.size(), r->args.size());
        const auto path = reg.findLayout(r->layout);
        ASSERT_TRUE(path.has_value());
        if (path->rfind(host::defaultLayoutRoot() + "/", 0) != 0) named.insert(text::lower(r->layout));
    }
    // The generator writes a file for every name of the two tables without a hand-written one
    // (dw_rep_status_main and dw_main_compilation are), and no other.
    for (const auto& f : std::filesystem::directory_iterator(host::defaultGeneratedLayoutRoot() + "/viewdesk"))
        if (f.path().extension() == ".yaml") generated.insert(text::lower(f.path().stem().string()));
    EXPECT_EQ(generated, named);
    EXPECT_EQ(generated.size(), 102u);
}

INSTANTIATE_TEST_SUITE_P(Backends, Predesigned, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
