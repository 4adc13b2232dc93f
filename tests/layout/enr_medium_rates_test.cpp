// The enrolment by medium of instruction of the years before 2012-13 (scripts/layouts/
// enr_medium_older.py) on a small census, and the survival and retention rates of the demo census
// worked out again from its rows, against what the reports save, on every backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>

#include "census/demo.h"
#include "census/tables.h"
#include "platform/db/text.h"
#include "platform/layout/saveas.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "tests/layout/layout_cells.h"
#include "tests/support/session.h"
#include "tests/support/testdb.h"
#include "tavo_source_dir.h"
#include "views/views.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

const char* kRoot = TAVO_GENERATED_LAYOUTS;

// The hand-written layouts (the media's code table) and the generated ones, as the program registers them.
void addLibraries(rt::Registry& registry) {
    for (const char* lib : {"host", "viewmaker"}) {
        registry.addLayoutFolder(std::string(TAVO_SOURCE_DIR "/layouts/") + lib, lib);
        registry.addLayoutFolder(std::string(kRoot) + "/" + lib, lib);
    }
}

using test::texts;

// ------------------------------------------------------------------ the medium of instruction
// Alpha: school A (block North, management 1) and B (block South, management 2), a closed
// school Z and a school N without a status; Beta: school C (management 1).
const char* kY = "2011-12";
const char* A = "29010100101";
const char* B = "29010200101";
const char* Z = "29010100102";
const char* N = "29010100103";
const char* C = "29020100101";

// The layout retrieved as its dispatcher passes the arguments: the named ones given (a place's
// code, the entry level), every other string the year, a management list management 1, any
// other number null (all).
std::unique_ptr<DataStore> retrieveAs(rt::Registry& registry, db::Transaction& tran, const std::string& name,
                                      const std::map<std::string, Value>& given) {
    return test::retrieved(registry, tran, name, [&](const Argument& a) -> ArgValue {
        if (given.count(a.name)) return given.at(a.name);
        if (a.type == ArgType::String) return Value(kY);
        if (a.type == ArgType::NumberList) return std::vector<Value>{Value(1)};
        return Value();
    });
}

// The header of a layout holds each of `has` and none of `lacks`, each a whole line of its own.
void expectHeader(const Layout& l, const std::vector<const char*>& has, const std::vector<const char*>& lacks) {
    const std::string head = "\n" + texts(l, BandKind::Header);
    for (const char* t : has) EXPECT_NE(head.find("\n" + std::string(t) + "\n"), std::string::npos) << t;
    for (const char* t : lacks) EXPECT_EQ(head.find("\n" + std::string(t) + "\n"), std::string::npos) << t;
}

// The census tables, and the places of the small censuses below: Alpha (2901) with the blocks
// North and South, Beta (2902) with East, Gamma (2903) without blocks or schools.
class SmallCensus : public test::SessionTest {
protected:
    void places() {
        ASSERT_EQ(census::createCensusTables(tran), 0) << tran.SQLErrText;
        exec("INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2901', 'Alpha', 'Lakeland'), "
             "('2902', 'Beta', 'Lakeland'), ('2903', 'Gamma', 'Lakeland')");
        exec("INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290101', 'North', '2901'), "
             "('290102', 'South', '2901'), ('290201', 'East', '2902')");
    }
};

class EnrMediumOlder : public SmallCensus {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(places());
        const struct {
            const char* sch;
            int mgt;
            db::Value status;
        } schools[] = {{A, 1, db::Value(0)}, {B, 2, db::Value(0)}, {Z, 1, db::Value(1)}, {N, 1, db::Value()},
                       {C, 1, db::Value(0)}};
        for (const auto& s : schools)
            exec("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, BlkCd, DistCd, SchMgt, SchCat, RurUrb, SchStatus) "
                 "VALUES (?, ?, ?, ?, ?, 1, 1, ?)",
                 {s.sch, kY, std::string(s.sch, 6), std::string(s.sch, 4), s.mgt, s.status});
        // A: Kannada (5) and English (19) with classes IX to XII; a companion
        // row of Hindi (4) without an elementary row of it. B: Kannada with class X girls, Tamil (16)
        // with only class IX pupils. Z and N: pupils that count nowhere. C: Telugu (17).
        medium(A, 5, 1, "C1_B, C1_G", {12, 4});
        medium(A, 19, 1, "C6_B", {3});
        medium912(A, 19, "C9_B", 7);
        medium912(A, 4, "C9_B", 5);
        medium(B, 5, 1, "C2_G", {6});
        medium912(B, 5, "C10_G", 1);
        medium(B, 16, 1, "C1_B", {0});
        medium912(B, 16, "C9_B", 8);
        medium(Z, 5, 1, "C1_B", {100});
        medium(N, 5, 1, "C1_B", {100});
        medium(C, 17, 1, "C3_B", {9});
        ASSERT_EQ(tran.commit(), 0);
        addLibraries(registry);
    }
    void medium(const char* sch, int m, int seq, const std::string& cols, const db::Values& v) {
        std::string marks;
        for (size_t i = 0; i < v.size(); ++i) marks += ", ?";
        db::Values binds = {sch, kY, m, seq};
        binds.insert(binds.end(), v.begin(), v.end());
        exec("INSERT INTO KARVO_EnrMedInstr (SchCd, Ac_Year, Medium, SeqNo, " + cols + ") VALUES (?, ?, ?, ?" + marks +
                 ")",
             binds);
    }
    void medium912(const char* sch, int m, const std::string& col, int v) {
        exec("INSERT INTO KARVO_EnrMedInstr912 (SchCd, Ac_Year, Medium, SeqNo, " + col + ") VALUES (?, ?, ?, 1, ?)",
             {sch, kY, m, v});
    }
    // Alpha's figures (the blocks of Alpha at the block level)
    std::unique_ptr<DataStore> retrieve(const std::string& name) {
        return retrieveAs(registry, tran, name, {{"TDistCd", Value("2901")}});
    }
    // The row of a place ("" any) and medium name, 0 if none.
    static long long rowOf(const DataStore& s, const std::string& place, const std::string& medium) {
        const std::string col = s.layout()->columnIndex("blkname") >= 0 ? "blkname" : "distname";
        for (long long r = 1; r <= s.rowCount(); ++r)
            if ((place.empty() || s.getItem(r, col).toString() == place) && s.getItemText(r, "medium") == medium)
                return r;
        return 0;
    }
    // The text of the cell of `column` in a band of totals (the summary, or the trailer of group 1
    // at a row of the group) on one of its lines.
    static std::string total(const DataStore& s, BandKind kind, long long row, int line, const std::string& column) {
        const Layout& l = *s.layout();
        const auto at = std::find_if(l.grid.begin(), l.grid.end(),
                                     [&](const std::string& g) { return text::lower(g) == text::lower(column); }) -
                        l.grid.begin();
        for (const auto& b : l.bands)
            if (b.kind == kind)
                for (const auto& o : b.objects)
                    if (o.line == line && o.gridFirst == at && o.text.empty()) return s.objectText(o, row);
        return "<no cell " + column + ">";
    }
};

TEST_P(EnrMediumOlder, TheLayoutsCarryTheirColumnsAndTexts) {
    struct Case {
        const char* layout;
        std::vector<const char*> columns;
        std::vector<const char*> header;
        std::vector<const char*> lacks;  // header texts it must not have
        std::vector<const char*> summary;
        bool banner = false;  // the banner over the header
    } cases[] = {
        {"dw_rep_enrbymed_state1",
         {"statname", "medium", "schcat_desc", "schmgt_desc", "C1BMED1", "C1GMED1", "C8GMED1", "C9BMED1", "C12GMED1",
          "c_gb15", "c_gg15", "c_gb17", "c_gg17"},
         {"E n r o l m e n t     b y     m e d i u m     o f     i n s t r u c t i o n ", "( State Level )",
          "( KARVO 2010 )", "State Name :", "Category :", "Management :", "Year:", "Rural/Urban :",
          "E n r o l m e n t", "C l a s s e s", "Total", "I - V", "VI - VIII", "I", "VIII", "IX", "XII", "Boys",
          "Girls"},
         {},
         {"Total", "Boys + Girls"},
         true},
        {"dw_rep_enrbymed_state", {"C12GMED1", "schmgt_desc"}, {"( State Level )", "XII"}, {"( KARVO 2010 )"}, {"Total"}},
        {"dw_rep_enrbymed_dst",
         {"distname", "C8GMED1", "c_1to8b", "c_1to8g"},
         {"( District Level )", "District Name &&\rMedium of Instruction", "I - VIII", "VIII"},
         {"XII", "( KARVO 2010 )"},
         {"State Total", "Boys + Girls"}},
        {"dw_rep_enrbymed_state_g", {"C12GMED1"}, {"( State Level )", "XII"}, {"I - VIII"}, {"Total"}},
        {"dw_rep_enrbymed_dst_g", {"distname", "C12GMED1"}, {"( District Level )", "XII"}, {"I - VIII"}, {"State Total"}},
        {"dw_rep_enrbymed_blk", {"blkname", "C8GMED1", "c_1to8b"}, {"( Block Level )", "District :", "I - VIII"}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        auto s = retrieve(c.layout);
        ASSERT_NE(s->layout(), nullptr);
        const Layout& l = *s->layout();
        for (const char* col : c.columns) {
            // a result column, or a field the layout computes from them
            const bool computed = std::any_of(l.computed.begin(), l.computed.end(),
                                              [&](const auto& f) { return f.name == col; });
            EXPECT_TRUE(l.columnIndex(col) >= 0 || computed) << col;
        }
        expectHeader(l, c.header, c.lacks);
        const std::string sum = texts(l, BandKind::Summary);
        for (const char* t : c.summary) EXPECT_NE(sum.find(std::string(t) + "\n"), std::string::npos) << t;
        EXPECT_EQ(l.filter.text(),
                  "( c1bmed1 + c1gmed1 + c2gmed1 + c2bmed1 + c3bmed1 + c3gmed1 + c4bmed1 + c4gmed1 + c5bmed1 + c5gmed1 "
                  "+ c6bmed1 + c6gmed1 + c7bmed1 + c7gmed1 + c8bmed1 + c8gmed1 ) <> 0");
        EXPECT_NE(l.findObject("t_tableno"), nullptr);
        EXPECT_EQ(l.findObject("header_p") != nullptr, c.banner);
        EXPECT_EQ(l.findObject("t_mgt") != nullptr, std::string(c.layout).find("_g") != std::string::npos);
    }
    // The district-wise members close each district with its sums.
    auto dst = retrieve("dw_rep_enrbymed_dst");
    ASSERT_EQ(dst->layout()->groups.size(), 1u);
    EXPECT_NE(texts(*dst->layout(), BandKind::GroupTrailer).find("District Total\n"), std::string::npos);
}

TEST_P(EnrMediumOlder, FiguresFollowTheCensus) {
    struct Case {
        const char* layout;
        const char* place;
        const char* medium;
        const char* column;
        const char* text;
    } cases[] = {
        // Kannada of the state: A and B (Z closed, N without a status)
        {"dw_rep_enrbymed_state1", "", "Kannada", "c1bmed1", "12"},
        {"dw_rep_enrbymed_state1", "", "Kannada", "c2gmed1", "6"},
        {"dw_rep_enrbymed_state1", "", "Kannada", "c10gmed1", "1"},  // B's class X
        {"dw_rep_enrbymed_state1", "", "Kannada", "c_gb15", "12"},
        {"dw_rep_enrbymed_state1", "", "Kannada", "c_gg15", "10"},
        // English: A's class VI beside its classes IX to XII
        {"dw_rep_enrbymed_state1", "", "English", "c_gb17", "3"},
        {"dw_rep_enrbymed_state1", "", "English", "c9bmed1", "7"},
        {"dw_rep_enrbymed_state1", "", "Telugu", "c3bmed1", "9"},
        {"dw_rep_enrbymed_dst", "Alpha", "Kannada", "c_1to8b", "12"},
        {"dw_rep_enrbymed_dst", "Alpha", "Kannada", "c_1to8g", "10"},
        {"dw_rep_enrbymed_dst", "Beta", "Telugu", "c_1to8b", "9"},
        // management 1 alone: B's pupils leave
        {"dw_rep_enrbymed_dst_g", "Alpha", "Kannada", "c2gmed1", "0"},
        {"dw_rep_enrbymed_dst_g", "Alpha", "Kannada", "c1bmed1", "12"},
        {"dw_rep_enrbymed_blk", "South", "Kannada", "c2gmed1", "6"},
        {"dw_rep_enrbymed_blk", "North", "English", "c6bmed1", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.place + " " + c.medium + " " + c.column);
        auto s = retrieve(c.layout);
        ASSERT_NE(s->layout(), nullptr);
        const long long row = rowOf(*s, c.place, c.medium);
        ASSERT_GT(row, 0);
        EXPECT_EQ(s->getItemText(row, c.column), c.text);
    }
    // Tamil has pupils in class IX only, Hindi no elementary row: neither medium is shown.
    auto state = retrieve("dw_rep_enrbymed_state1");
    EXPECT_EQ(state->rowCount(), 3);
    EXPECT_EQ(rowOf(*state, "", "Tamil"), 0);
    EXPECT_EQ(rowOf(*state, "", "Hindi"), 0);
    // The totals: the column sums, then each class and stage of both sexes.
    EXPECT_EQ(total(*state, BandKind::Summary, 1, 0, "c1bmed1"), "12");
    EXPECT_EQ(total(*state, BandKind::Summary, 1, 0, "c9bmed1"), "7");
    EXPECT_EQ(total(*state, BandKind::Summary, 1, 0, "c_gb15"), "21");  // 12 + 9
    EXPECT_EQ(total(*state, BandKind::Summary, 1, 1, "c1bmed1"), "16");  // class I: 12 + 4
    EXPECT_EQ(total(*state, BandKind::Summary, 1, 1, "c_gb15"), "31");   // classes I - V: 21 + 10
    EXPECT_EQ(total(*state, BandKind::Summary, 1, 1, "c_gb17"), "3");
    auto dst = retrieve("dw_rep_enrbymed_dst");
    const long long alpha = rowOf(*dst, "Alpha", "English");
    ASSERT_GT(alpha, 0);
    EXPECT_EQ(total(*dst, BandKind::GroupTrailer, alpha, 0, "c_1to8b"), "15");  // Kannada 12, English 3
    EXPECT_EQ(total(*dst, BandKind::Summary, 1, 0, "c_1to8b"), "24");
    EXPECT_EQ(total(*dst, BandKind::Summary, 1, 1, "c_1to8b"), "34");  // 24 boys and 10 girls
}

// A row data entry left without a medium (0) is named as the 2012-form media and the verification
// grid name it, on every member.
TEST_P(EnrMediumOlder, AMediumNotAssignedIsNamed) {
    medium(C, 0, 2, "C4_G", {2});
    ASSERT_EQ(tran.commit(), 0);
    for (const char* name : {"dw_rep_enrbymed_state1", "dw_rep_enrbymed_state", "dw_rep_enrbymed_dst",
                             "dw_rep_enrbymed_state_g", "dw_rep_enrbymed_dst_g", "dw_rep_enrbymed_blk",
                             "dw_rep_enrbymed_blk_g"}) {
        SCOPED_TRACE(name);
        auto s = retrieveAs(registry, tran, name, {{"TDistCd", Value("2902")}});
        const long long row = rowOf(*s, "", "Not assigned");
        ASSERT_GT(row, 0);
        EXPECT_EQ(s->getItemText(row, "c4gmed1"), "2");
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, EnrMediumOlder, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

// ------------------------------------------------------------------ children counted by place
// Dropouts, never-enrolled children and population entered for Alpha and Beta as districts
// (level 0), for Alpha's block North (level 1) and its village Vone (level 2); Gamma has none.
class EnrAreaCounts : public SmallCensus {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(places());
        exec("INSERT INTO KARVO_Village (VilCd, VilName, BlkCd, CluCd) VALUES ('290101001', 'Vone', '290101', "
             "'2901010001')");
        const char* put = "INSERT INTO %s (BVHCode, Ac_Year, CodeId, %s) VALUES (?, ?, ?, %s)";
        const auto row = [&](const char* table, const char* code, const char* year, int level, const std::string& cols,
                             const std::string& values) {
            char sql[512];
            std::snprintf(sql, sizeof sql, put, table, cols.c_str(), values.c_str());
            exec(sql, {code, year, level});
        };
        row("KARVO_Dropout", "2901", kY, 0, "TOT610B, SC610B, TOT610G, MIN610B, TOT1113G", "5, 2, 1, 1, 4");
        row("KARVO_Dropout", "290101001", kY, 2, "TOT610B", "9");
        row("KARVO_Dropout", "2902", kY, 0, "GEN1113B", "3");
        row("KARVO_Dropout", "2902", "2010-11", 0, "TOT610B", "50");
        row("KARVO_NvrEnrolled", "2901", kY, 0, "OBC610G", "7");
        row("KARVO_Population_All", "2901", kY, 0, "TOT610B, MIN_610B", "100, 11");
        row("KARVO_Population_All", "290101", kY, 1, "TOT610B", "60");
        exec("INSERT INTO KARVO_Population (DistCd, Ac_Year, TOT_610B, SC_1113G) VALUES ('2901', ?, 80, 6)", {kY});
        ASSERT_EQ(tran.commit(), 0);
        addLibraries(registry);
    }
    std::unique_ptr<DataStore> retrieve(const std::string& name, int entry) {
        return retrieveAs(registry, tran, name,
                          {{"TDistCd", Value("2901")}, {"TBlkCd", Value("290101")}, {"EntryLevel", Value(entry)}});
    }
    // The row of a place: a village, a block or a district, the smallest the layout's rows are of.
    static long long rowOf(const DataStore& s, const std::string& place) {
        const Layout& l = *s.layout();
        const char* col = l.columnIndex("vilname") >= 0 ? "vilname" : l.columnIndex("blkname") >= 0 ? "blkname" : "distname";
        for (long long r = 1; r <= s.rowCount(); ++r)
            if (s.getItem(r, col).toString() == place) return r;
        return 0;
    }
};

TEST_P(EnrAreaCounts, TheLayoutsCarryTheirColumnsAndTexts) {
    struct Case {
        const char* layout;
        std::vector<const char*> columns;
        std::vector<const char*> header;
        std::vector<const char*> lacks;
    } cases[] = {
        {"dw_rep_dropout_dst",
         {"District_Code", "StatName", "DistName", "TOT610B", "TOT1113G", "SC610B", "GEN1113G", "MIN610B", "MIN1113G"},
         {"N u m b e r     o f     D r o p o u t     C h i l d r e n", "( S t a t e   L e v e l )", "State :", "Year  :",
          "Level", "Data Entered at ", "Districts", "Age Group", "General", "SC", "ST", "OBC", "All Children",
          "Minority", "Boys", "Girls"},
         {"Total", "Category :", "Management :", "Rural / Urban :"}},
        {"dw_rep_nvrenrolled_dst",
         {"MIN1113G"},
         {"N u m b e r     o f     N e v e r     E n r o l l e d      C h i l d r e n", "( S t a t e   L e v e l )"},
         {}},
        {"dw_rep_population_all_dst", {"MIN610B", "MIN1113G"}, {"P o p u l a t i o n     I n f o r m a t i o n"}, {}},
        {"dw_rep_population_dst",
         {"District_Code", "TOT610B", "GEN1113G"},
         {"P o p u l a t i o n     I n f o r m a t i o n", "(Data aggregated at District Level)", "All Children"},
         {"Minority", "Level", "Data Entered at "}},
        {"dw_rep_dropout_blk", {"BlkName"}, {"( D i s t r i c t   L e v e l )", "District :", "Blocks"}, {}},
        {"dw_rep_population_all_cls", {"VilName"}, {"( B l o c k   L e v e l )", "Block :", "Villages"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        auto s = retrieve(c.layout, 0);
        ASSERT_NE(s->layout(), nullptr);
        const Layout& l = *s->layout();
        for (const char* col : c.columns) EXPECT_GE(l.columnIndex(col), 0) << col;
        expectHeader(l, c.header, c.lacks);
        EXPECT_EQ(texts(l, BandKind::Summary), "");  // no totals
        EXPECT_NE(l.findObject("t_tableno"), nullptr);
        EXPECT_EQ(l.findObject("t_mgt"), nullptr);
        EXPECT_EQ(l.columnIndex("MIN610B") >= 0, std::string(c.layout) != "dw_rep_population_dst");
    }
    // The level the figures were entered at, by its name.
    for (const auto& [entry, text] : {std::pair{0, "District"}, std::pair{2, "Village"}, std::pair{5, ""}}) {
        auto s = retrieve("dw_rep_dropout_dst", entry);
        if (s->rowCount() == 0) continue;  // no figures entered at that level
        EXPECT_EQ(s->objectText(*s->layout()->findObject("entry_c"), 1), text) << entry;
    }
}

TEST_P(EnrAreaCounts, FiguresAreAddedUpAtTheLevelTheyWereEnteredAt) {
    struct Case {
        const char* layout;
        int entry;
        const char* place;
        int line;  // 0 ages 6 - 10, 1 ages 11-13
        const char* column;
        const char* text;
    } cases[] = {
        {"dw_rep_dropout_dst", 0, "Alpha", 0, "c_tot_b", "5"},
        {"dw_rep_dropout_dst", 0, "Alpha", 0, "c_sc_b", "2"},
        {"dw_rep_dropout_dst", 0, "Alpha", 0, "c_tot_g", "1"},
        {"dw_rep_dropout_dst", 0, "Alpha", 0, "c_min_b", "1"},
        {"dw_rep_dropout_dst", 0, "Alpha", 1, "c_tot_g", "4"},
        {"dw_rep_dropout_dst", 0, "Beta", 1, "c_gen_b", "3"},
        {"dw_rep_dropout_dst", 0, "Beta", 0, "c_tot_b", "0"},  // 2010-11's figures are another year's
        {"dw_rep_dropout_dst", 2, "Alpha", 0, "c_tot_b", "9"},  // the village's, added up for its district
        {"dw_rep_dropout_cls", 2, "Vone", 0, "c_tot_b", "9"},
        {"dw_rep_nvrenrolled_dst", 0, "Alpha", 0, "c_obc_g", "7"},
        {"dw_rep_population_all_dst", 0, "Alpha", 0, "c_tot_b", "100"},
        {"dw_rep_population_all_dst", 0, "Alpha", 0, "c_min_b", "11"},
        {"dw_rep_population_all_blk", 1, "North", 0, "c_tot_b", "60"},
        {"dw_rep_population_dst", 0, "Alpha", 0, "c_tot_b", "80"},
        {"dw_rep_population_dst", 0, "Alpha", 1, "c_sc_g", "6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.entry) + " " + c.place + " " + c.column);
        auto s = retrieve(c.layout, c.entry);
        ASSERT_NE(s->layout(), nullptr);
        const long long row = rowOf(*s, c.place);
        ASSERT_GT(row, 0);
        EXPECT_EQ(test::cell(*s, row, c.line, c.column), c.text);
    }
    // Every district with figures at the level, by name; none without; none at another level.
    auto dst = retrieve("dw_rep_dropout_dst", 0);
    ASSERT_EQ(dst->rowCount(), 2);
    EXPECT_EQ(dst->getItem(1, "distname").toString(), "Alpha");
    EXPECT_EQ(dst->getItem(2, "distname").toString(), "Beta");
    EXPECT_EQ(retrieve("dw_rep_dropout_dst", 1)->rowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, EnrAreaCounts, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

// ------------------------------------------------------------------ attendance
// The year before's attendance of Alpha's schools A (block North, management 1) and B (South,
// management 2), a closed school Z and one without a status N, and Beta's C (management 1).
class EnrAttendance : public SmallCensus {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(places());
        exec("INSERT INTO KARVO_Cluster (CluCd, CluName, BlkCd) VALUES ('2901010001', 'Cone', '290101')");
        const struct {
            const char* sch;
            int mgt;
            db::Value status;
        } schools[] = {{A, 1, db::Value(0)}, {B, 2, db::Value(0)}, {Z, 1, db::Value(1)}, {N, 1, db::Value()},
                       {C, 1, db::Value(0)}};
        for (const auto& x : schools)
            exec("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, BlkCd, DistCd, CluCd, SchMgt, SchCat, RurUrb, SchStatus) "
                 "VALUES (?, ?, ?, ?, ?, ?, 1, 1, ?)",
                 {x.sch, kY, std::string(x.sch, 6), std::string(x.sch, 4), std::string(x.sch, 6) + "0001", x.mgt,
                  x.status});
        // (school, item group, item, class I boys, class IX boys): the attendance days (0, 1) and
        // the enrolment (0, 2); a school's average attendance (2, 6) and its enrolment (2, 7).
        const struct {
            const char* sch;
            int group, item, c1b, c9b;
        } items[] = {{A, 0, 1, 9000, 0}, {A, 0, 2, 100, 0},  {A, 2, 6, 80, 70},  {A, 2, 7, 100, 10},
                     {B, 0, 1, 1000, 0}, {B, 0, 2, 300, 0},  {B, 2, 6, 50, 0},   {B, 2, 7, 300, 0},
                     {Z, 0, 1, 5000, 0}, {N, 2, 6, 10, 0},   {N, 2, 7, 1000, 0}, {C, 0, 1, 400, 0},
                     {C, 0, 2, 20, 0}};
        for (const auto& i : items)
            exec("INSERT INTO KARVO_Attendance09 (SchCd, Ac_Year, ItemIdGroup, CasteId, C1_B, C9_B) "
                 "VALUES (?, ?, ?, ?, ?, ?)",
                 {i.sch, kY, i.group, i.item, i.c1b, i.c9b});
        ASSERT_EQ(tran.commit(), 0);
        addLibraries(registry);
    }
    std::unique_ptr<DataStore> retrieve(const std::string& name) {
        return retrieveAs(registry, tran, name, {{"TDistCd", Value("2901")}, {"TBlkCd", Value("290101")}});
    }
    // The row of a place ("" the state's) and item (0: the place's one row).
    static long long rowOf(const DataStore& s, const std::string& place, int item) {
        const Layout& l = *s.layout();
        const char* col = l.columnIndex("cluname") >= 0 ? "cluname" : l.columnIndex("blkname") >= 0 ? "blkname" : "distname";
        for (long long r = 1; r <= s.rowCount(); ++r)
            if ((place.empty() || s.getItem(r, col).toString() == place) &&
                (item == 0 || s.getItem(r, "casteid").toInt() == item))
                return r;
        return 0;
    }
};

TEST_P(EnrAttendance, TheLayoutsCarryTheirColumnsAndTexts) {
    struct Case {
        const char* layout;
        std::vector<const char*> columns;
        std::vector<const char*> header;
        std::vector<const char*> lacks;
        bool definition;  // the average's definition closes the report
    } cases[] = {
        {"dw_rep_attendance_dst",
         {"StatName", "DistName", "ItemIdGroup", "CasteId", "SchCat_Desc", "SchMgt_Desc", "C1_B", "C8_G"},
         {"A t t e n d a n c e    D a t a", "KARVO 2010", "( Previous Year )", "Year  :", "State Name :", "Category :",
          "Management :", "Rural / Urban :", "District Name", "Class I", "Class VIII", "Boys", "Girls"},
         {"Class IX"},
         false},
        {"dw_rep_attendance_state", {"CasteId", "C8_G"}, {"A t t e n d a n c e    D a t a", "Class VIII"}, {"Class IX"},
         false},
        {"dw_rep_attendance_dst_g", {"DistName", "C8_G"}, {"A t t e n d a n c e    D a t a"}, {"Class IX"}, false},
        {"dw_rep_attendance_state_g", {"E12_G", "W12_G"}, {"A v e r a g e   A t t e n d a n c e", "Class XII"}, {}, true},
        {"dw_rep_attendance_blk",
         {"DistName", "BlkName", "E1_B", "W1_B", "SchMgt_Desc"},
         {"A v e r a g e   A t t e n d a n c e", "( Previous Year )", "District :", "Block Name", "Class XII"},
         {},
         true},
        {"dw_rep_attendance_blk_g", {"BlkName"}, {"A v e r a g e   A t t e n d a n c e"}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        auto s = retrieve(c.layout);
        ASSERT_NE(s->layout(), nullptr);
        const Layout& l = *s->layout();
        for (const char* col : c.columns) EXPECT_GE(l.columnIndex(col), 0) << col;
        expectHeader(l, c.header, c.lacks);
        const std::string sum = texts(l, BandKind::Summary);
        EXPECT_EQ(sum.find("Average Attendance =\n") != std::string::npos, c.definition);
        EXPECT_EQ(sum.find("total"), std::string::npos);  // no totals line
        EXPECT_NE(l.findObject("header_p"), nullptr);   // the banner over the header
        EXPECT_NE(l.findObject("t_tableno"), nullptr);
        EXPECT_EQ(l.findObject("t_mgt") != nullptr, std::string(c.layout).find("_g") != std::string::npos);
    }
}

TEST_P(EnrAttendance, FiguresFollowTheCensus) {
    struct Case {
        const char* layout;
        const char* place;
        int item;
        int line;
        const char* column;
        const char* text;
    } cases[] = {
        // the attendance days and the enrolment of Alpha's open schools A and B (Z closed)
        {"dw_rep_attendance_dst", "Alpha", 1, 0, "item", "Annual Attendance"},
        {"dw_rep_attendance_dst", "Alpha", 1, 0, "c1_b", "10,000"},
        {"dw_rep_attendance_dst", "Alpha", 2, 0, "item", "Total Enrolment"},
        {"dw_rep_attendance_dst", "Alpha", 2, 0, "c1_b", "400"},
        {"dw_rep_attendance_dst", "Beta", 1, 0, "c1_b", "400"},
        {"dw_rep_attendance_dst_g", "Alpha", 1, 0, "c1_b", "9,000"},  // management 1: A alone
        {"dw_rep_attendance_state", "", 1, 0, "c1_b", "10,400"},
        // the average of a place: the schools' averages weighted by their pupils (N has no status)
        {"dw_rep_attendance_blk", "North", 0, 0, "c1_b", "80.00"},
        {"dw_rep_attendance_blk", "North", 0, 1, "c1_b", "100"},
        {"dw_rep_attendance_blk", "North", 0, 0, "c9_b", "70.00"},
        {"dw_rep_attendance_blk", "South", 0, 0, "c1_b", "50.00"},
        {"dw_rep_attendance_blk", "South", 0, 0, "c9_b", "0.00"},  // no pupils of class IX
        {"dw_rep_attendance_cls", "Cone", 0, 0, "c1_b", "80.00"},
        {"dw_rep_attendance_state_g", "", 0, 0, "c1_b", "80.00"},  // management 1: A's (C has no averages)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.place + " " + std::to_string(c.item) + " " + c.column);
        auto s = retrieve(c.layout);
        ASSERT_NE(s->layout(), nullptr);
        const long long row = rowOf(*s, c.place, c.item);
        ASSERT_GT(row, 0);
        EXPECT_EQ(test::cell(*s, row, c.line, c.column), c.text);
    }
    // A district's two items, the districts by name; the group member's blocks of management 1.
    EXPECT_EQ(retrieve("dw_rep_attendance_dst")->rowCount(), 4);
    EXPECT_EQ(retrieve("dw_rep_attendance_blk_g")->rowCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, EnrAttendance, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

// ------------------------------------------------------------------ survival and retention
// The rows a report saves as SQL: each INSERT's values by column name (lower case).
std::vector<std::map<std::string, std::string>> sqlRows(const std::string& text) {
    std::vector<std::map<std::string, std::string>> out;
    size_t at = 0;
    while ((at = text.find("INSERT INTO ", at)) != std::string::npos) {
        const size_t open = text.find('(', at), close = text.find(") VALUES (", at);
        const size_t end = text.find(");\r\n", close);
        std::vector<std::string> names, values;
        std::string cur;
        for (char ch : text.substr(open + 1, close - open - 1)) {
            if (ch == ',') names.push_back(cur), cur.clear();
            else if (ch != ' ')
                cur += text::lower(ch);
        }
        names.push_back(cur);
        cur.clear();
        bool quoted = false;
        const std::string v = text.substr(close + 10, end - close - 10);
        for (size_t i = 0; i < v.size(); ++i) {
            const char ch = v[i];
            if (quoted) {
                if (ch == '\'' && i + 1 < v.size() && v[i + 1] == '\'') cur += '\'', ++i;
                else if (ch == '\'') quoted = false;
                else cur += ch;
            } else if (ch == '\'') {
                quoted = true;
            } else if (ch == ',') {
                values.push_back(cur), cur.clear();
                while (i + 1 < v.size() && v[i + 1] == ' ') ++i;
            } else {
                cur += ch;
            }
        }
        values.push_back(cur);
        EXPECT_EQ(names.size(), values.size()) << text.substr(at, end - at);
        std::map<std::string, std::string> row;
        for (size_t i = 0; i < names.size() && i < values.size(); ++i) row[names[i]] = values[i];
        out.push_back(std::move(row));
        at = end;
    }
    return out;
}

// Boys and girls of classes 1 to 8 (index 1 to 8) of a school and year.
using Classes = std::array<std::array<long long, 2>, 9>;

class EnrRatesFromCensus : public test::SessionTest {
protected:
    const char* year = "2012-13";
    void SetUp() override {
        census::DemoOptions opt;
        opt.schools = 150;
        ASSERT_EQ(census::generateDemo(tran, opt), 0) << tran.SQLErrText;
        addLibraries(registry);
        g.isyear = year;
        ASSERT_EQ(views::f_create_views2012(ctx, 0), 0);
        ASSERT_EQ(views::f_create_views2012_pyear(ctx, 0), 0);
        db::ResultSet rs;
        ASSERT_EQ(tran.query("SELECT DistCd, DistName FROM KARVO_District", {}, rs), 0) << tran.SQLErrText;
        for (const auto& r : rs.rows) districtOf[r[1].toString()] = r[0].toString();
        ASSERT_GT(districtOf.size(), 0u);
    }
    std::vector<db::Values> rows(const std::string& sql, const db::Values& binds) {
        db::ResultSet rs;
        EXPECT_EQ(tran.query(sql, binds, rs), 0) << sql << ": " << tran.SQLErrText;
        return rs.rows;
    }
    static long long n(const db::Value& v) { return v.isNull() ? 0 : v.toInt(); }
    // The pupils of the four social groups by school, read from the census form of the year: the
    // 2012 form's group 1, castes 1 to 4, or the older form's General, SC, ST and OBC columns.
    std::map<std::string, Classes> pupils(const std::string& y) {
        std::map<std::string, Classes> out;
        if (y >= "2012-13") {
            std::string cols;
            for (int k = 1; k <= 8; ++k) cols += ", C" + std::to_string(k) + "_B, C" + std::to_string(k) + "_G";
            for (const auto& r : rows("SELECT SchCd" + cols +
                                          " FROM KARVO_Enrolment09 WHERE Ac_Year = ? AND ItemIdGroup = 1 AND CasteId "
                                          "BETWEEN 1 AND 4",
                                      {y})) {
                Classes& c = out[r[0].toString()];
                for (int k = 1; k <= 8; ++k)
                    for (int x = 0; x < 2; ++x) c[k][x] += n(r[static_cast<size_t>(1 + 2 * (k - 1) + x)]);
            }
        } else {
            std::string cols;
            for (int k = 1; k <= 8; ++k)
                for (const char* sx : {"B", "G"})
                    for (const char* grp : {"G", "C", "T", "O"}) cols += ", C" + std::to_string(k) + "_" + grp + sx;
            for (const auto& r : rows("SELECT SchCd" + cols + " FROM KARVO_Enrolment WHERE Ac_Year = ?", {y})) {
                Classes& c = out[r[0].toString()];
                size_t i = 1;
                for (int k = 1; k <= 8; ++k)
                    for (int x = 0; x < 2; ++x)
                        for (int grp = 0; grp < 4; ++grp) c[k][x] += n(r[i++]);
            }
        }
        return out;
    }
    // The repeaters of a class by school (the 2012 form's group 1, items 1 to 4).
    std::map<std::string, std::array<long long, 2>> repeaters(int k) {
        std::map<std::string, std::array<long long, 2>> out;
        const std::string c = "C" + std::to_string(k);
        for (const auto& r : rows("SELECT SchCd, " + c + "_B, " + c +
                                      "_G FROM KARVO_Repeaters09 WHERE Ac_Year = ? AND ItemIdGroup = 1 AND ItemId "
                                      "BETWEEN 1 AND 4",
                                  {year})) {
            auto& a = out[r[0].toString()];
            a[0] += n(r[1]);
            a[1] += n(r[2]);
        }
        return out;
    }
    // The schools of a register of a year: code -> (district code of the row, status 0).
    std::map<std::string, std::pair<std::string, bool>> schools(const std::string& table, const std::string& y) {
        std::map<std::string, std::pair<std::string, bool>> out;
        for (const auto& r : rows("SELECT SchCd, DistCd, SchStatus FROM " + table + " WHERE Ac_Year = ?", {y}))
            out[r[0].toString()] = {r[1].isNull() ? "" : r[1].toString(), !r[2].isNull() && r[2].toInt() == 0};
        return out;
    }
    // The report's rows as its SQL save holds them, by district code, and the store it printed.
    std::map<std::string, std::map<std::string, std::string>> saved(const std::string& name, const ArgValues& args,
                                                                    std::unique_ptr<DataStore>& s) {
        s = std::make_unique<DataStore>(&registry);
        EXPECT_TRUE(s->setDataObject(name)) << s->lastError();
        s->setTransObject(&tran);
        EXPECT_GT(s->retrieve(args), 0) << name << ": " << s->lastError();
        test::TempDir dir;
        const std::string path = dir.file("save.sql");
        EXPECT_EQ(saveAs(*s, path, SaveAsType::SQL).error(), "");
        std::map<std::string, std::map<std::string, std::string>> out;
        for (auto& r : sqlRows(test::readFile(path))) {
            EXPECT_TRUE(districtOf.count(r["distname"])) << r["distname"];
            out[districtOf[r["distname"]]] = r;
        }
        EXPECT_EQ(static_cast<long long>(out.size()), s->rowCount());
        return out;
    }
    static long long rowOf(const DataStore& s, const std::string& district) {
        for (long long r = 1; r <= s.rowCount(); ++r)
            if (s.getItem(r, "distname").toString() == district) return r;
        return 0;
    }
    static std::string rate(long long num, long long den) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", 100.0 * static_cast<double>(num) / static_cast<double>(den));
        return buf;
    }
    std::map<std::string, std::string> districtOf;  // name -> code
    std::map<std::string, std::string> nameOf() const {
        std::map<std::string, std::string> out;
        for (const auto& [name, code] : districtOf) out[code] = name;
        return out;
    }
};

TEST_P(EnrRatesFromCensus, SurvivalRatesAreTheCensusClassesPer100OfClassOne) {
    // The open schools of the year's key variables (a missing status is not open) that have pupils
    // of the four groups, by the district of their row.
    const auto enr = pupils(year);
    std::map<std::string, Classes> byDistrict;
    for (const auto& [sch, row] : schools("KARVO_KeyVar", year)) {
        const auto it = enr.find(sch);
        if (!row.second || it == enr.end()) continue;
        Classes& d = byDistrict[row.first];
        for (int k = 1; k <= 8; ++k)
            for (int x = 0; x < 2; ++x) d[k][x] += it->second[k][x];
    }
    std::unique_ptr<DataStore> s;
    const auto save = saved("dw_rep_surviverate_dst", {year, Value(), Value(), Value()}, s);
    ASSERT_EQ(save.size(), byDistrict.size());
    const auto names = nameOf();
    for (const auto& [dist, c] : byDistrict) {
        SCOPED_TRACE(dist);
        ASSERT_TRUE(save.count(dist));
        const auto& r = save.at(dist);
        for (int k = 1; k <= 8; ++k) {
            const std::string K = std::to_string(k);
            EXPECT_EQ(r.at("enr_" + K + "b"), std::to_string(c[k][0])) << k;
            EXPECT_EQ(r.at("enr_" + K + "g"), std::to_string(c[k][1])) << k;
            EXPECT_EQ(r.at("enr_" + K + "t"), std::to_string(c[k][0] + c[k][1])) << k;
        }
        // the printed rates of class V, from the counts of our own
        const long long row = rowOf(*s, names.at(dist));
        ASSERT_GT(row, 0);
        ASSERT_GT(c[1][0], 0);
        EXPECT_EQ(test::cell(*s, row, 0, "c5b"), rate(c[5][0], c[1][0]));
        EXPECT_EQ(test::cell(*s, row, 0, "c5t"), rate(c[5][0] + c[5][1], c[1][0] + c[1][1]));
    }
}

TEST_P(EnrRatesFromCensus, RetentionRatesFollowTheirCohortsThroughTheCensus) {
    const auto names = nameOf();
    struct Figures {
        std::array<long long, 2> cohort{}, final{}, rep{};
    };
    const auto check = [&](const char* layout, const std::string& cohortYear,
                           const std::map<std::string, Figures>& mine) {
        SCOPED_TRACE(layout);
        std::unique_ptr<DataStore> s;
        const auto save = saved(layout, {cohortYear, year, Value(), Value()}, s);
        // a district whose cohort is 0 is not shown
        size_t shown = 0;
        for (const auto& [dist, f] : mine) {
            SCOPED_TRACE(dist);
            if (f.cohort[0] + f.cohort[1] == 0) {
                EXPECT_FALSE(save.count(dist));
                continue;
            }
            ++shown;
            ASSERT_TRUE(save.count(dist));
            const auto& r = save.at(dist);
            EXPECT_EQ(r.at("c1_totenrb_5yearback"), std::to_string(f.cohort[0]));
            EXPECT_EQ(r.at("c1_totenrg_5yearback"), std::to_string(f.cohort[1]));
            EXPECT_EQ(r.at("c5_totenrb_curyear"), std::to_string(f.final[0]));
            EXPECT_EQ(r.at("c5_totenr_curyear"), std::to_string(f.final[0] + f.final[1]));
            EXPECT_EQ(r.at("repeatersg_currentyear"), std::to_string(f.rep[1]));
            EXPECT_EQ(r.at("repeaters_currentyear"), std::to_string(f.rep[0] + f.rep[1]));
            const long long row = rowOf(*s, names.at(dist));
            ASSERT_GT(row, 0);
            EXPECT_EQ(test::cell(*s, row, 0, "ratet"),
                      rate(f.final[0] + f.final[1] - f.rep[0] - f.rep[1], f.cohort[0] + f.cohort[1]));
        }
        EXPECT_EQ(save.size(), shown);
        EXPECT_GT(shown, 0u);
    };
    // Primary: class I of 2008-09 and class V of the report year, of the schools of the year's
    // register (status 0) with pupils in both years; the district is the school code's.
    {
        const auto cohort = pupils("2008-09"), now = pupils(year);
        const auto rep = repeaters(5);
        std::map<std::string, Figures> mine;
        for (const auto& [sch, row] : schools("KARVO_Master", year)) {
            if (!row.second || !cohort.count(sch) || !now.count(sch)) continue;
            Figures& f = mine[sch.substr(0, 4)];
            for (int x = 0; x < 2; ++x) {
                f.cohort[x] += cohort.at(sch)[1][x];
                f.final[x] += now.at(sch)[5][x];
                if (rep.count(sch)) f.rep[x] += rep.at(sch)[x];
            }
        }
        check("dw_rep_retentionrate_dst", "2008-09", mine);
    }
    // Upper primary: class VI of the open schools of 2010-11 and class VIII of the open schools
    // of the report year, each year by its own key-variable rows.
    {
        const auto cohort = pupils("2010-11"), now = pupils(year);
        const auto rep = repeaters(8);
        std::map<std::string, Figures> mine;
        for (const auto& [sch, row] : schools("KARVO_KeyVar", "2010-11")) {
            if (!row.second || !cohort.count(sch)) continue;
            for (int x = 0; x < 2; ++x) mine[sch.substr(0, 4)].cohort[x] += cohort.at(sch)[6][x];
        }
        for (const auto& [sch, row] : schools("KARVO_KeyVar", year)) {
            if (!row.second) continue;
            Figures& f = mine[sch.substr(0, 4)];
            for (int x = 0; x < 2; ++x) {
                if (now.count(sch)) f.final[x] += now.at(sch)[8][x];
                if (rep.count(sch)) f.rep[x] += rep.at(sch)[x];
            }
        }
        check("dw_rep_retentionrateupr_dst", "2010-11", mine);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, EnrRatesFromCensus, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
