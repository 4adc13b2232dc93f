// The enrolment share and transition-rate layouts of the viewmaker library on a small fixture, on
// every backend.
#include <gtest/gtest.h>

#include "catalogue/result_tables.h"
#include "census/tables.h"
#include "platform/db/schema.h"
#include "platform/layout/format.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "tests/support/testdb.h"
#include "tavo_source_dir.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

// Runs report layouts against a handful of rows whose shares can be worked out by hand, and
// compares the texts the layouts show. SetUp fills the code, district and result tables and
// registers the layout folders; the tests then retrieve a layout by name with its arguments and
// read objects from its detail rows or its summary. A null argument puts no restriction on its
// field, and the layouts whose names end in _g take a list of managements. Rows of another year or
// report number carry large counts, so letting them in would visibly change the figures.
const std::vector<census::Code> kMgt = {{0, "All Managements"}, {1, "Department"}, {2, "Local Body"}};
const std::vector<census::Code> kCat = {{0, "All Categories"}, {1, "Primary"}, {2, "Upper Primary"}};

// An id outside the list gives "?", which matches no text of the fixture, so a mistyped id fails
// the comparison.
std::string codeText(const std::vector<census::Code>& codes, int id) {
    for (const auto& c : codes)
        if (c.id == id) return c.text;
    return "?";
}

// Each test gets its own fixture object with its own database, transaction and registry, so the
// rows one test adds do not have to fit another.
class ShareLayouts : public ::testing::TestWithParam<test::Backend> {
protected:
    // The assertions here are fatal: when a table or a row cannot be made, googletest skips the
    // test body, so no figure is judged on half a fixture.
    void SetUp() override {
        db_ = std::make_unique<test::TestDb>(GetParam());
        db_->connect(tr_);
        for (const char* t : {"KARVO_District", "KARVO_SchMgt", "KARVO_SchCat"})
            ASSERT_EQ(db::createTableIfMissing(tr_, *census::table(t)), 0) << tr_.SQLErrText;
        for (const auto& c : kMgt)
            ASSERT_EQ(tr_.execute("INSERT INTO KARVO_SchMgt (SchMgt_Id, SchMgt_Desc) VALUES (?, ?)", {c.id, c.text}), 0);
        for (const auto& c : kCat)
            ASSERT_EQ(tr_.execute("INSERT INTO KARVO_SchCat (SchCat_Id, SchCat_Desc) VALUES (?, ?)", {c.id, c.text}), 0);
        ASSERT_EQ(db::createTableIfMissing(tr_, *catalogue::resultTable("KARVO_R_ERepByMCR")), 0) << tr_.SQLErrText;
        // The result rows below carry six-digit block codes whose first four digits are one of
        // these district codes: 290101 and 290102 both count for Alpha, 290201 for Beta.
        for (auto [cd, name] : {std::pair{"2901", "Alpha"}, {"2902", "Beta"}})
            ASSERT_EQ(tr_.execute("INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES (?, ?, 'Karnataka')",
                                  {cd, name}), 0) << tr_.SQLErrText;
        // block, year, management, category, area, report, {column, value}...
        struct Rep {
            const char* blk;
            const char* year;
            int mgt, cat, rur, rep;
            // The names must be spelled as the loop below builds them, C1_B to C8_G. Any other
            // name matches no column, and its count is dropped without an error.
            std::vector<std::pair<std::string, int>> counts;
        } reps[] = {
            {"290101", "2010-11", 1, 1, 1, 1, {{"C1_B", 10}, {"C1_G", 20}}},
            {"290102", "2010-11", 2, 1, 2, 1, {{"C6_B", 5}, {"C6_G", 5}}},
            {"290201", "2010-11", 1, 2, 2, 1, {{"C1_B", 4}, {"C1_G", 6}}},
            {"290101", "2010-11", 1, 1, 1, 2, {{"C1_B", 1000}}},  // another report number
            {"290101", "2009-10", 1, 1, 1, 1, {{"C1_B", 1000}}},  // another year
        };
        for (const auto& r : reps) {
            std::string cols = "DISTCD, AC_YEAR, MGTID, CATID, RURID, REPID, SEQID", marks = "?, ?, ?, ?, ?, ?, 1";
            // The binds follow the order of the column list: six keys here, then sixteen counts.
            // SEQID has no bind, as its 1 is written into the marks, so a key added to one list
            // must be added to the others at the same place.
            db::Values binds = {r.blk, r.year, r.mgt, r.cat, r.rur, r.rep};
            for (int c = 1; c <= 8; ++c)
                for (const char* s : {"B", "G"}) {
                    const std::string col = "C" + std::to_string(c) + "_" + s;
                    // A count the case does not name is stored as 0, not null. The tests depend on
                    // the difference: Alpha has a rural row with C6_B at 0, so its share is
                    // "0.00", while Beta has no rural row and its share is empty.
                    int v = 0;
                    for (const auto& [n, k] : r.counts)
                        if (n == col) v = k;
                    cols += ", " + col;
                    marks += ", ?";
                    binds.emplace_back(v);
                }
            ASSERT_EQ(tr_.execute("INSERT INTO KARVO_R_ERepByMCR (" + cols + ") VALUES (" + marks + ")", binds), 0)
                << tr_.SQLErrText;
        }
        // Both folders go in under the same library name, so the tests ask for a layout by its
        // name alone, whichever folder holds it.
        reg_.addLayoutFolder(TAVO_SOURCE_DIR "/layouts/viewmaker", "viewmaker");
        reg_.addLayoutFolder(TAVO_GENERATED_LAYOUTS "/viewmaker", "viewmaker");
    }

    // Checks with EXPECT because googletest's ASSERT macros cannot be used in a function that
    // returns a value; after a failure the test goes on with the store as it is. The store is
    // handed the addresses of the fixture's registry and transaction, so use it only within the
    // test.
    DataStore retrieve(const std::string& layout, const ArgValues& args, long long wantRows) {
        DataStore s(&reg_);
        EXPECT_TRUE(s.setDataObject(layout)) << s.lastError();
        s.setTransObject(&tr_);
        EXPECT_EQ(s.retrieve(args), wantRows) << layout << ": " << s.lastError();
        return s;
    }
    // The detail text of an object for the row of a district.
    static std::string cell(const DataStore& s, const std::string& district, const std::string& object) {
        // Rows count from 1. The district is looked up by name, so the checks do not depend on the
        // order in which a backend returns the rows. A missing district gives a text that no
        // expected figure equals, and the failure then says which one was missing.
        for (long long r = 1; r <= s.rowCount(); ++r)
            if (s.getItem(r, "karvo_district_distname").toString() == district)
                return s.objectText(*s.layout()->findObject(object), r);
        return "no row for " + district;
    }
    // Evaluated at row 1, so the store needs at least one row; the tests call it only after a
    // retrieval expected to return some.
    static std::string summary(const DataStore& s, const std::string& object) {
        return s.objectText(*s.layout()->findObject(object), 1);
    }

    // Members are destroyed in reverse order, so the transaction goes before the database it is
    // connected to. Keep db_ declared ahead of tr_.
    std::unique_ptr<test::TestDb> db_;
    db::Transaction tr_;
    rt::Registry reg_;
};

// Rural pupils over all pupils. Alpha has 10 boys and 20 girls in a rural block and 5 and 5 in an
// urban one, so cp_el is 30 of 40, 75.00. Beta's 10 pupils are all urban.
TEST_P(ShareLayouts, RuralShareNullAgainstZeroAndRatioOfSums) {
    DataStore s = retrieve("dw_rep_enrpercentrur2totenr_dst", {"2010-11", Value(), Value()}, 2);
    struct Case {
        const char* district;
        const char* object;
        const char* want;
    } cases[] = {
        {"Alpha", "cp_p_b", "100.00"}, {"Alpha", "cp_p_g", "100.00"}, {"Alpha", "cp_up_b", "0.00"},
        {"Alpha", "cp_el", "75.00"},   {"Beta", "cp_p_b", ""},         {"Beta", "cp_el", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(cell(s, c.district, c.object), c.want) << c.district << " " << c.object;
    EXPECT_EQ(summary(s, "sp_p_b"), "71.43");  // (10) / (10 + 4), not the mean of 100 and empty
    EXPECT_EQ(summary(s, "sp_el"), "60.00");   // 30 / 50
    // With a null argument the heading shows the description stored under code 0. No result row
    // carries that code, so it serves only as the text for everything.
    EXPECT_EQ(s.getItemText(1, "karvo_schmgt_schmgt_desc"), codeText(kMgt, 0));
    EXPECT_EQ(s.getItemText(1, "karvo_schcat_schcat_desc"), codeText(kCat, 0));
    EXPECT_EQ(s.objectText(*s.layout()->findObject("year_c"), 1), "2010-11");

    DataStore one = retrieve("dw_rep_enrpercentrur2totenr_dst", {"2010-11", 2, Value()}, 1);
    EXPECT_EQ(cell(one, "Alpha", "cp_up_b"), "");  // no rural school of management 2
    EXPECT_EQ(one.getItemText(1, "karvo_schmgt_schmgt_desc"), codeText(kMgt, 2));
    // No row has management 7, so the result has no districts at all, not districts with empty
    // shares.
    retrieve("dw_rep_enrpercentrur2totenr_dst", {"2010-11", 7, Value()}, 0);
}

TEST_P(ShareLayouts, GroupTwinsTakeANumberList) {
    const std::pair<std::vector<Value>, long long> cases[] = {
        {{Value(1), Value(2)}, 2}, {{Value(2)}, 1}, {{Value(6), Value(7)}, 0}};
    for (const auto& [list, rows] : cases) {
        DataStore g = retrieve("dw_rep_enrpercentrur2totenr_dst_g", {"2010-11", ArgValue(list), Value()}, rows);
        DataStore plainAll = retrieve("dw_rep_enrpercentrur2totenr_dst", {"2010-11", Value(), Value()}, 2);
        // Only the list of both managements covers the same rows as the null argument, so only
        // then must the two summaries agree.
        if (rows == 2) {
            EXPECT_EQ(summary(g, "sp_p_b"), summary(plainAll, "sp_p_b"));
        }
    }
    // Management 1 in area 2 leaves Beta's row alone: 6 girls of 10 pupils. Alpha's urban row
    // belongs to management 2.
    DataStore girls = retrieve("dw_rep_enrpercentgirls2totenr_dst_g", {"2010-11", ArgValue({Value(1)}), 2}, 1);
    EXPECT_EQ(cell(girls, "Beta", "cp_c2"), "60.00");
}

TEST_P(ShareLayouts, GirlsShareGuardedAndUnguarded) {
    // The third argument is the area here, where the rural share layout takes a category. Area 2
    // leaves 5 girls of 10 in category 1 for Alpha and 6 of 10 in category 2 for Beta, so the
    // state's share is 11 of 20, 55.00.
    DataStore s = retrieve("dw_rep_enrpercentgirls2totenr_dst", {"2010-11", Value(), 2}, 2);
    struct Case {
        const char* district;
        const char* object;
        const char* want;
    } cases[] = {
        {"Alpha", "cp_c1", "50.00"}, {"Beta", "cp_c2", "60.00"}, {"Beta", "cp_c1", "0.00"},
        {"Alpha", "cp_c9", "0.00"},  {"Alpha", "cp_all", "50.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(cell(s, c.district, c.object), c.want) << c.district << " " << c.object;
    EXPECT_EQ(summary(s, "sp_c1"), "50.00");
    EXPECT_EQ(summary(s, "sp_c2"), "60.00");
    EXPECT_EQ(summary(s, "sp_c3"), "");      // unguarded: no pupils of category 3 in the state
    EXPECT_EQ(summary(s, "sp_c9"), "0.00");  // guarded
    EXPECT_EQ(summary(s, "sp_all"), "55.00");
    EXPECT_EQ(summary(s, "rururb_c"), "Urban Areas");
    const std::pair<Value, const char*> areas[] = {{Value(1), "Rural Areas"}, {Value(), "All Areas"}, {Value(5), ""}};
    for (const auto& [a, text] : areas) {
        DataStore t(&reg_);
        ASSERT_TRUE(t.setDataObject("dw_rep_enrpercentgirls2totenr_dst"));
        t.setTransObject(&tr_);
        t.retrieve({"2010-11", Value(), a});
        // The expression is evaluated directly at row 0, not through summary(), because area 5
        // retrieves no rows and has no row 1 to read. An area that is neither known nor null gives
        // an empty text.
        EXPECT_EQ(formatValue(t.evaluate(t.layout()->findObject("rururb_c")->expr, 0), ""), text);
    }
}

// The transition rate: the year's first upper-primary enrolment over the previous year's last
// primary enrolment (report 8), per district and for the state as a ratio of the sums.
TEST_P(ShareLayouts, TransitionRateOfEachDistrictAndOfTheState) {
    // Block, management, category, area, year; C1 (enrolment), C2 (repeaters), C3 (previous year).
    const struct {
        const char* blk;
        int mgt, cat, rur;
        const char* year;
        int c1b, c1g, c2b, c2g, c3b, c3g;
    } rows[] = {
        {"290101", 1, 1, 1, "2012-13", 100, 30, 0, 10, 200, 40},
        {"290102", 2, 1, 2, "2012-13", 20, 0, 0, 0, 20, 0},
        {"290201", 1, 1, 1, "2012-13", 50, 5, 0, 0, 50, 0},
        {"290201", 1, 1, 1, "2011-12", 900, 900, 0, 0, 9, 9},  // another year
    };
    // These rows join those of SetUp but are stored under report 8. The C2 counts do not enter the
    // expected figures: Alpha's girls come to 30 of 40, 75.00, with the 10 in C2 not taken off.
    for (const auto& r : rows)
        ASSERT_EQ(tr_.execute("INSERT INTO KARVO_R_ERepByMCR (DistCd, Ac_Year, MgtId, CatId, RurId, RepId, SeqId, C1_B, "
                              "C1_G, C2_B, C2_G, C3_B, C3_G, C4_B, C4_G, C5_B, C5_G, C6_B, C6_G, C7_B, C7_G, C8_B, C8_G) "
                              "VALUES (?, ?, ?, ?, ?, 8, 0, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)",
                              {r.blk, r.year, r.mgt, r.cat, r.rur, r.c1b, r.c1g, r.c2b, r.c2g, r.c3b, r.c3g}),
                  0)
            << tr_.SQLErrText;
    // The texts of the three ratios of each district row, then of the state's (the summary's
    // figures in their order).
    auto figures = [](const DataStore& s) {
        std::vector<std::string> out;
        auto text = [&](const char* object, long long row) { return s.objectText(*s.layout()->findObject(object), row); };
        for (long long r = 1; r <= s.rowCount(); ++r)
            out.push_back(s.getItemText(r, "karvo_district_distname") + " " + text("c_b", r) + " " + text("c_g", r) + " " +
                          text("c_t", r));
        std::string state = "All";
        // An empty result gives the single entry "All". Otherwise every computed object in the
        // summary band is added in band order, so one more such object in the layout would
        // lengthen this line.
        if (s.rowCount() > 0)
            for (const auto& o : s.layout()->band(BandKind::Summary)->objects)
                if (o.kind == ObjectKind::Compute) state += " " + s.objectText(o, 1);
        out.push_back(state);
        return out;
    };
    // Alpha: 120 / 220, 30 / 40, 150 / 260; Beta's girls have no previous enrolment (no figure);
    // the state: 170 / 270, 35 / 40, 205 / 310, not means of the districts' ratios.
    DataStore all = retrieve("dw_rep_enrtransition_worepeater_dst", {"2012-13", Value(), Value(), Value()}, 2);
    // The two spaces after Beta's 100.00 enclose the girls' empty figure. Their 5 pupils still
    // count in Beta's total, 55 of 50, and in the state's 35 of 40.
    EXPECT_EQ(figures(all),
              (std::vector<std::string>{"Alpha 54.55 75.00 57.69", "Beta 100.00  110.00", "All 62.96 87.50 66.13"}));
    EXPECT_EQ(all.getItemText(1, "karvo_schmgt_schmgt_desc"), codeText(kMgt, 0));
    EXPECT_EQ(all.getItemText(1, "karvo_schcat_schcat_desc"), codeText(kCat, 0));
    EXPECT_EQ(summary(all, "rururb_c"), "All Areas");
    EXPECT_EQ(summary(all, "year_c"), "2012-13");
    // Management 1, category 1, rural: 100 of 200 and 50 of 50 weigh into 150 of 250.
    DataStore one = retrieve("dw_rep_enrtransition_worepeater_dst", {"2012-13", 1, 1, 1}, 2);
    EXPECT_EQ(figures(one)[0].substr(0, 11), "Alpha 50.00");
    // Index 2 is the state's line only because two districts come before it.
    EXPECT_EQ(figures(one)[2].substr(0, 9), "All 60.00");
    EXPECT_EQ(one.getItemText(1, "karvo_schmgt_schmgt_desc"), codeText(kMgt, 1));
    EXPECT_EQ(summary(one, "rururb_c"), "Rural Areas");
    retrieve("dw_rep_enrtransition_worepeater_dst", {"2012-13", 2, Value(), Value()}, 1);
    // SetUp stored rows for 2010-11, but under reports 1 and 2, so none of them may appear here.
    retrieve("dw_rep_enrtransition_worepeater_dst", {"2010-11", Value(), Value(), Value()}, 0);
    // The group twin takes a list of managements.
    DataStore group =
        retrieve("dw_rep_enrtransition_worepeater_dst_g", {"2012-13", ArgValue({Value(1)}), Value(), Value()}, 2);
    DataStore first = retrieve("dw_rep_enrtransition_worepeater_dst", {"2012-13", 1, Value(), Value()}, 2);
    // A list of one management must give the same figures as that management passed as a plain
    // number; below, the list of both must match the null argument.
    EXPECT_EQ(figures(group), figures(first));
    EXPECT_NE(group.layout()->findObject("t_mgt"), nullptr);
    DataStore both = retrieve("dw_rep_enrtransition_worepeater_dst_g",
                              {"2012-13", ArgValue({Value(1), Value(2)}), Value(), Value()}, 2);
    EXPECT_EQ(figures(both), figures(all));
}

// Runs every test of the fixture once for each backend that test::backends() returns, with the
// backend's name in the test's name. Googletest needs these names to be unique.
INSTANTIATE_TEST_SUITE_P(Backends, ShareLayouts, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
