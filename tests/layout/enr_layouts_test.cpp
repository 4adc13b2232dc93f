// The enrolment layouts of codes 1 to 20 on a small census of two districts over two years, on
// every backend: the figures follow from the census rows (closed schools and schools without a
// status left out, an empty cell read as 0), totals are the sums of their rows, a rate over an
// empty class is 0, and a school without a repeaters row keeps its enrolment.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "catalogue/result_tables.h"
#include "census/tables.h"
#include "platform/db/schema.h"
#include "platform/db/text.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "tests/support/proof_fixtures.h"
#include "tests/layout/layout_cells.h"
#include "tests/support/session.h"
#include "tavo_source_dir.h"
#include "views/views.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

const Value null;
const char* kY = "2012-13";  // the year of the reports
const char* kP = "2011-12";  // the year before

// District 2901 Alpha (block North): A open, B open (private, urban), X closed, N without a
// status; district 2902 Beta (block East): C open, in the census of the report year only, and D
// open, without a repeaters row of the report year.
const char* A = "29010100101";
const char* B = "29010100102";
const char* X = "29010100103";
const char* N = "29010100104";
const char* C = "29020100101";
const char* D = "29020100102";

void enr09(db::Transaction& tr, const char* sch, const char* year, int group, int caste,
           std::vector<std::pair<std::string, Value>> figures) {
    figures.insert(figures.begin(), {{"SchCd", Value(sch)}, {"Ac_Year", Value(year)}, {"ItemIdGroup", group}, {"CasteId", caste}});
    test::insert(tr, "KARVO_Enrolment09", figures);
}

void fillCensus(db::Transaction& tr) {
    ASSERT_EQ(census::createCensusTables(tr), 0) << tr.SQLErrText;
    ASSERT_EQ(tr.executeImmediate(db::createTableSql(*catalogue::resultTable("KARVO_R_AnaRepByMCR"), tr.dialect())), 0)
        << tr.SQLErrText;
    test::alphaBetaPlaces(tr);
    struct S {
        const char* code;
        int mgt, cat, rur;
        Value status;
        bool before;  // also in the census of the year before
    } schools[] = {{A, 1, 1, 1, Value(0), true}, {B, 4, 2, 2, Value(0), true}, {X, 1, 1, 1, Value(1), true},
                   {N, 1, 1, 1, null, true},     {C, 1, 1, 1, Value(0), false}, {D, 1, 1, 1, Value(0), true}};
    for (const auto& s : schools)
        for (const char* y : {kY, kP}) {
            if (y == kP && !s.before) continue;
            const std::string blk(s.code, 6), clu = blk + "0001";
            for (const char* t : {"KARVO_KeyVar", "KARVO_Master"})
                test::insert(tr, t, {{"SchCd", Value(s.code)}, {"Ac_Year", Value(y)}, {"DistCd", Value(std::string(s.code, 4))},
                            {"BlkCd", Value(blk)}, {"CluCd", Value(clu)}, {"SchMgt", s.mgt}, {"SchCat", s.cat},
                            {"RurUrb", s.rur}, {"SchStatus", s.status}});
        }
    for (const auto& [sch, name] : {std::pair{A, "Ash"}, std::pair{B, "Birch"}})
        test::insert(tr, "KARVO_School", {{"SchCd", Value(sch)}, {"SchName", Value(name)}});
    // Enrolment by social category (group 1), Muslims (group 2) and sections (group 0).
    enr09(tr, A, kY, 1, 1, {{"C1_B", 10}, {"C1_G", 8}, {"C6_B", 4}, {"C9_B", 3}});
    enr09(tr, A, kY, 1, 2, {{"C1_B", 2}});
    enr09(tr, A, kY, 2, 5, {{"C1_B", 1}});
    enr09(tr, A, kY, 0, 0, {{"C1_B", 2}, {"C6_B", 1}});
    enr09(tr, B, kY, 1, 1, {{"C1_B", 5}, {"C1_G", null}, {"C5_B", 6}});  // an empty cell
    enr09(tr, B, kY, 1, 3, {{"C11_G", 2}});
    enr09(tr, X, kY, 1, 1, {{"C1_B", 500}});
    enr09(tr, N, kY, 1, 1, {{"C1_B", 300}});
    enr09(tr, C, kY, 1, 1, {{"C1_B", 7}});
    enr09(tr, D, kY, 1, 1, {{"C1_B", 4}, {"C2_B", 3}});
    enr09(tr, A, kP, 1, 1, {{"C1_B", 12}, {"C8_B", 5}});
    enr09(tr, B, kP, 1, 1, {{"C1_B", 6}});
    enr09(tr, D, kP, 1, 1, {{"C1_B", 5}});
    // Repeaters of the report year: none recorded for D.
    for (const auto& [sch, n] : {std::pair{A, 3}, std::pair{B, 1}, std::pair{C, 0}})
        test::insert(tr, "KARVO_Repeaters09", {{"SchCd", Value(sch)}, {"Ac_Year", Value(kY)}, {"ItemIdGroup", 1}, {"ItemId", 1}, {"C1_B", n}});
    test::insert(tr, "KARVO_Repeaters09", {{"SchCd", Value(X)}, {"Ac_Year", Value(kY)}, {"ItemIdGroup", 1}, {"ItemId", 1}, {"C1_B", 40}});
    test::insert(tr, "KARVO_Examination09", {{"SchCd", Value(A)}, {"Ac_Year", Value(kY)}, {"ItemId", 2}, {"C5B_Gen", 9}});
    test::insert(tr, "KARVO_Examination09", {{"SchCd", Value(A)}, {"Ac_Year", Value(kY)}, {"ItemId", 3}, {"C5B_Gen", 7}});
    // Teachers: A has one of unrecorded sex, B two, C one; D has no compiled row.
    for (const auto& [sch, m, nr] : {std::tuple{A, 0, 1}, std::tuple{B, 2, 0}, std::tuple{C, 1, 0}})
        test::insert(tr, "KARVO_R_AnaRepByMCR", {{"SchCd", Value(sch)}, {"Ac_Year", Value(kY)}, {"SchCat", 1}, {"SchMgt", 1}, {"RurUrb", 1},
                                        {"Tch_M", m}, {"Tch_F", 0}, {"Tch_Nr", nr}});
    ASSERT_EQ(tr.commit(), 0) << tr.SQLErrText;
}

class EnrLayouts : public test::SessionTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(fillCensus(tran));
        g.isyear = kY;
        ASSERT_EQ(views::f_create_views2012(ctx, 0), 0);
        for (const char* lib : {"host", "viewmaker"})
            registry.addLayoutFolder(std::string(TAVO_GENERATED_LAYOUTS) + "/" + lib, lib);
    }
    // Every filter null (all), the report year and the year before, the place `place` passed
    // first, and a management group of the private management 4.
    std::unique_ptr<DataStore> retrieve(const std::string& name, const char* place = "", const char* year = kY,
                                        const char* previous = kP) {
        auto s = std::make_unique<DataStore>(&registry);
        EXPECT_TRUE(s->setDataObject(name)) << name << ": " << s->lastError();
        if (!s->layout()) return s;
        ArgValues a;
        for (const auto& d : s->layout()->arguments) {
            if (d.type == ArgType::NumberList)
                a.emplace_back(std::vector<Value>{Value(4)});
            else
                a.emplace_back(d.name == "TYear"     ? Value(year)
                               : d.name == "PYear"   ? Value(previous)
                               : d.name == "TDistCd" ? Value(place)
                                                     : null);
        }
        s->setTransObject(&tran);
        EXPECT_GE(s->retrieve(a), 0) << name << ": " << s->lastError();
        return s;
    }
    // The layout retrieved for district 2901, checked to have these result or computed columns and
    // texts and not these; a "_g" member has t_mgt.
    std::unique_ptr<DataStore> checked(const std::string& name, const std::vector<std::string>& columns,
                                       const std::vector<std::string>& texts, const std::vector<std::string>& absent) {
        auto s = retrieve(name, "2901");
        if (!s->layout()) return s;
        const Layout& l = *s->layout();
        for (const auto& col : columns) EXPECT_TRUE(test::hasColumn(l, col)) << col;
        for (const auto& t : texts) EXPECT_TRUE(test::hasText(l, t)) << t;
        for (const auto& x : absent) EXPECT_FALSE(test::hasColumn(l, x) || test::hasText(l, x)) << x;
        EXPECT_EQ(l.findObject("t_mgt") != nullptr, name.ends_with("_g"));
        return s;
    }
    static std::string cell(const DataStore& s, long long row, int line, const std::string& column) {
        return test::cell(s, row, line, column);
    }
    static long long rowOf(const DataStore& s, const std::string& unit) { return test::placeRow(s, unit); }
    // The cell of `c` in its layout retrieved for district 2901 and the years; `note`, where given,
    // the line the layout shows under the table.
    void expectCell(const test::UnitCell& c, const char* year = kY, const char* previous = kP,
                    const char* note = nullptr) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.unit + " line " + std::to_string(c.line) + " " + c.column);
        auto s = retrieve(c.layout, "2901", year, previous);
        ASSERT_NE(s->layout(), nullptr);
        EXPECT_EQ(test::unitCell(*s, c), c.text);
        if (note) {
            EXPECT_EQ(test::shownLine(*s, "not_held_t"), note);
        }
    }
};

// The row whose columns hold these values (as printed), 0 if none.
long long rowWith(const DataStore& s, std::vector<std::pair<std::string, std::string>> values) {
    for (long long r = 1; r <= s.rowCount(); ++r) {
        bool all = true;
        for (const auto& [col, v] : values) all = all && s.getItem(r, col).toString() == v;
        if (all) return r;
    }
    return 0;
}

// The text of the object over grid column `over` (or named so) in the group band of `kind` at
// level `level`, at row `row`.
std::string groupCell(const DataStore& s, BandKind kind, int level, long long row, const std::string& over) {
    for (const auto& b : s.layout()->bands) {
        if (b.kind != kind || b.group != level) continue;
        for (const auto& o : b.objects)
            if (o.name == over || (!o.over.empty() && o.over[0] == over)) return s.objectText(o, row, level);
    }
    return "<no cell " + over + ">";
}

// Every layout of the summaries by stage and by class, the flow rates and the transition rates loads and retrieves with its
// dispatcher's arguments; a group member takes the managements as a list and names them in t_mgt.
TEST_P(EnrLayouts, EveryMemberLoadsAndRetrieves) {
    int seen = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::string(TAVO_GENERATED_LAYOUTS) + "/viewmaker")) {
        std::ifstream f(e.path());
        std::string first;
        std::getline(f, first);
        if (first.find("enr_summary_stage.py") == std::string::npos && first.find("enr_flow_rates.py") == std::string::npos &&
            first.find("enr_summary_class.py") == std::string::npos)
            continue;
        const std::string name = e.path().stem().string();
        SCOPED_TRACE(name);
        ++seen;
        auto s = retrieve(name, "2901");
        ASSERT_NE(s->layout(), nullptr);
        const bool group = name.ends_with("_g");
        EXPECT_EQ(s->layout()->findObject("t_mgt") != nullptr, group);
        for (const auto& a : s->layout()->arguments) {
            if (a.name == "TMgt") {
                EXPECT_EQ(a.type == ArgType::NumberList, group);
            }
        }
    }
    EXPECT_GT(seen, 0);
}

// The 2012-form summaries by stage (codes 1 and 6): the result and computed columns by name, the
// page texts and the group lines of the told layout and of one member of each kind.
TEST_P(EnrLayouts, SummaryByStageColumnsAndTexts) {
    struct Case {
        const char* layout;
        std::vector<std::string> columns, texts;
        std::vector<std::string> groupKeys;  // the groups' columns, outermost first
    };
    const std::string title = "E n r o l m e n t       S u m m a r y    -     b y     S t a g e";
    const std::vector<std::string> common = {"State :", "Category :", "Management :", "Year  :", "Rural / Urban :",
                                             "Table No. :", "Class 1 to 5", "Class 6 to 8", "Class 1 to 8",
                                             "Class 9 to 10", "Class 11 to 12", "Boys", "Girls", "Total"};
    const Case cases[] = {
        {"dw_rep_enrsummarybystage_dst",
         {"StatName", "DistName", "DistCd", "SchCat_Desc", "SchMgt_Desc", "ItemIdGroup", "CasteId", "TotSch", "CPP_B",
          "CPP_G", "C1_B", "C12_G", "enrb_1to5", "enrg_1to5", "enr_1to5", "enrb_6to8", "enr_6to8", "enrb_1to8",
          "enrg_1to8", "enr_1to8", "enrb_9to10", "enr_9to10", "enrb_11to12", "enrg_11to12", "enr_11to12"},
         {title, "Total Schools in this district:"},
         {"distcd", "itemidgroup"}},
        {"dw_rep_enrsummarybystage_state_g", {"StatName", "ItemIdGroup", "CasteId", "enr_1to8"}, {title}, {"itemidgroup"}},
        {"dw_rep_enrsummarybystage_blk",
         {"DistName", "BlkName", "TotSch", "enr_11to12"},
         {title, "District :", "Block :", "Total Schools in this block:"},
         {"distcd", "blkcd", "itemidgroup"}},
        {"dw_rep_enrsummarybystage_cls", {"CluName", "enrb_1to5"}, {title, "Cluster :", "Block :"}, {"clucd", "itemidgroup"}},
        {"dw_rep_enrsummarybystage_sch_g", {"SchCd", "SchName", "enrb_1to5"}, {title, "School :", "Cluster :"},
         {"schcd", "itemidgroup"}},
        {"dw_rep_enr1tchsch2012_dst",
         {"StatName", "DistName", "DistCd", "SchCat_Desc", "SchMgt_Desc", "ItemIdGroup", "CasteId", "TotSch", "C1_B",
          "enrb_1to5", "enr_11to12"},
         {"E n r o l m e n t     i n     S i n g l e     T e a c h e r     S c h o o l s", "District"},
         {"distcd", "itemidgroup"}},
        {"dw_rep_enr1tchsch2012_blk_g", {"BlkName", "TotSch"}, {"Block :", "Total Schools in this block:"},
         {"distcd", "blkcd", "itemidgroup"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        auto texts = c.texts;
        texts.insert(texts.end(), common.begin(), common.end());
        auto s = checked(c.layout, c.columns, texts, {});
        ASSERT_NE(s->layout(), nullptr);
        const Layout& l = *s->layout();
        EXPECT_EQ(l.columnIndex("schmgt_desc") >= 0, !std::string(c.layout).ends_with("_g"));
        ASSERT_EQ(l.groups.size(), c.groupKeys.size());
        for (size_t i = 0; i < c.groupKeys.size(); ++i) EXPECT_EQ(text::lower(l.groups[i].by.at(0)), c.groupKeys[i]);
        // no line over every place: the Muslim pupils of item group 2 are among those of group 1
        EXPECT_TRUE(std::none_of(l.bands.begin(), l.bands.end(),
                                 [](const Band& b) { return b.kind == BandKind::Summary && !b.objects.empty(); }));
    }
}

// Their figures: a row per place, item group and social category of the open schools, the
// category named; each item group's sums; the place's schools.
TEST_P(EnrLayouts, SummaryByStageFigures) {
    struct Case {
        const char* layout;
        const char* place;
        std::vector<std::pair<std::string, std::string>> row;  // the row's keys
        const char* column;  // a column, or "group N: cell" for an item group's sum
        const char* text;
    };
    const Case cases[] = {
        // Alpha: A and B open (X closed, N without a status left out); B's empty girls' cell as 0
        {"dw_rep_enrsummarybystage_dst", "", {{"distname", "Alpha"}, {"itemidgroup", "1"}, {"casteid", "1"}}, "enrb_1to5", "21"},
        {"dw_rep_enrsummarybystage_dst", "", {{"distname", "Alpha"}, {"itemidgroup", "1"}, {"casteid", "1"}}, "enrg_1to5", "8"},
        {"dw_rep_enrsummarybystage_dst", "", {{"distname", "Alpha"}, {"itemidgroup", "1"}, {"casteid", "1"}}, "enr_1to8", "33"},
        {"dw_rep_enrsummarybystage_dst", "", {{"distname", "Alpha"}, {"itemidgroup", "1"}, {"casteid", "1"}}, "enrb_9to10", "3"},
        {"dw_rep_enrsummarybystage_dst", "", {{"distname", "Alpha"}, {"itemidgroup", "1"}, {"casteid", "3"}}, "enr_11to12", "2"},
        {"dw_rep_enrsummarybystage_dst", "", {{"distname", "Alpha"}, {"itemidgroup", "1"}, {"casteid", "2"}}, "item", "SC"},
        {"dw_rep_enrsummarybystage_dst", "", {{"distname", "Alpha"}, {"itemidgroup", "2"}, {"casteid", "5"}}, "item", "Muslim"},
        // every row of a district counts the district's schools, whichever categories they enrol
        {"dw_rep_enrsummarybystage_dst", "", {{"distname", "Alpha"}, {"itemidgroup", "1"}, {"casteid", "2"}}, "totsch", "2"},
        {"dw_rep_enrsummarybystage_dst", "", {{"distname", "Beta"}, {"itemidgroup", "1"}, {"casteid", "1"}}, "totsch", "2"},
        {"dw_rep_enrsummarybystage_dst", "", {{"distname", "Beta"}, {"itemidgroup", "1"}, {"casteid", "1"}}, "enrb_1to5", "14"},
        // item group 1 of Alpha: 21 general + 2 SC boys; group 2 the one Muslim boy
        {"dw_rep_enrsummarybystage_dst", "", {{"distname", "Alpha"}, {"itemidgroup", "1"}, {"casteid", "1"}}, "group 2: enrb_1to5", "23"},
        {"dw_rep_enrsummarybystage_dst", "", {{"distname", "Alpha"}, {"itemidgroup", "1"}, {"casteid", "3"}}, "group 2: enr_11to12", "2"},
        {"dw_rep_enrsummarybystage_dst", "", {{"distname", "Alpha"}, {"itemidgroup", "2"}, {"casteid", "5"}}, "group 2: enrb_1to5", "1"},
        {"dw_rep_enrsummarybystage_state", "", {{"itemidgroup", "1"}, {"casteid", "1"}}, "enrb_1to5", "35"},
        {"dw_rep_enrsummarybystage_state", "", {{"itemidgroup", "1"}, {"casteid", "1"}}, "group 1: enrb_1to5", "37"},
        // the management group (4): B only
        {"dw_rep_enrsummarybystage_state_g", "", {{"itemidgroup", "1"}, {"casteid", "1"}}, "enrb_1to5", "11"},
        {"dw_rep_enrsummarybystage_blk", "2901", {{"blkname", "North"}, {"itemidgroup", "1"}, {"casteid", "1"}}, "totsch", "2"},
        {"dw_rep_enrsummarybystage_blk", "2901", {{"blkname", "North"}, {"itemidgroup", "1"}, {"casteid", "1"}}, "group 3: enr_1to5", "31"},
        {"dw_rep_enrsummarybystage_cls", "290101", {{"cluname", "Cone"}, {"itemidgroup", "1"}, {"casteid", "1"}}, "placename", "North"},
        {"dw_rep_enrsummarybystage_sch", "2901010001", {{"schname", "Birch"}, {"itemidgroup", "1"}, {"casteid", "1"}}, "enrb_1to5", "11"},
        {"dw_rep_enrsummarybystage_sch", "2901010001", {{"schname", "Ash"}, {"itemidgroup", "1"}, {"casteid", "1"}}, "placename", "Cone"},
        // single-teacher schools (a teacher of unrecorded sex counts): A in Alpha, C in Beta
        {"dw_rep_enr1tchsch2012_dst", "", {{"distname", "Alpha"}, {"itemidgroup", "1"}, {"casteid", "1"}}, "enrb_1to5", "10"},
        {"dw_rep_enr1tchsch2012_dst", "", {{"distname", "Beta"}, {"itemidgroup", "1"}, {"casteid", "1"}}, "enrb_1to5", "7"},
        {"dw_rep_enr1tchsch2012_blk", "2901", {{"blkname", "North"}, {"itemidgroup", "1"}, {"casteid", "2"}}, "totsch", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.column);
        auto s = retrieve(c.layout, c.place);
        ASSERT_NE(s->layout(), nullptr);
        const long long row = rowWith(*s, c.row);
        ASSERT_GT(row, 0) << "no such row";
        const std::string col = c.column;
        if (col.rfind("group ", 0) == 0)
            EXPECT_EQ(groupCell(*s, BandKind::GroupTrailer, col[6] - '0', row, col.substr(9)), c.text);
        else if (col == "item")
            EXPECT_EQ(test::cell(*s, row, 0, "item"), c.text);
        else
            EXPECT_EQ(s->getItemText(row, col), c.text);
    }
    // the closed school's and the unrecorded school's rows are nowhere
    auto all = retrieve("dw_rep_enrsummarybystage_state");
    double boys = 0;
    for (long long r = 1; r <= all->rowCount(); ++r)
        if (all->getItem(r, "itemidgroup").toString() == "1") boys += all->getItem(r, "c1_b").toDouble();
    EXPECT_EQ(boys, 10 + 2 + 5 + 7 + 4);
}

// The grade-wise flow rates (codes 8, 9, 10 and 16) and the transition rates (13, 14): the result and computed columns by name and
// the page texts of the told layouts and one member of each kind; what a stage has not.
TEST_P(EnrLayouts, FlowRateColumnsAndTexts) {
    struct Case {
        const char* layout;
        std::vector<std::string> columns, texts, absent;
    };
    const std::string primary = "G r a d e   -   w i s e    F l o w    R a t e    ( P r i m a r y     G r a d e s )",
                      upper = "G r a d e   -   w i s e    F l o w    R a t e    ( U p p e r     P r i m a r y     G r a "
                              "d e s )";
    const Case cases[] = {
        {"dw_rpt_reprate2010_dst",
         {"StateName", "SchCat_Desc", "SchMgt_Desc", "C1_EnrB_Cur", "C1_EnrG_Cur", "C1_EnrT_Cur", "C1_EnrB_Prv",
          "C1_EnrT_Prv", "C1_Rep_B", "C1_Rep_T", "C8_EnrG_Cur", "C8_Rep_T", "C1To5_EnrB_Cur", "C1To5_EnrT_Prv",
          "C1To5_Rep_T", "C2To6_EnrB_Cur", "C2To6_EnrG_Cur", "C2To6_EnrT_Cur", "rr1b", "rr5t", "rr1to5b", "rr1to5t"},
         {"KARVO 2010", primary, "(Repetition Rate)", "All Districts", "Grade I", "Grade I I", "Grade I I I",
          "Grade I V", "Grade V", "Total Grade I - V", "Enrolment :", "Repeaters:", "Repetition Rate ",
          "Academic Year :", "State :", "Category :", "Management :", "Rural / Urban :", "Table No. :",
          "Social Category/Caste : ", "Formula for calculating Repetition Rate for Class N"},
         {"pr1b", "DistName", "(Common Schools)", "Promotion Rate "}},
        {"dw_rpt_promrate2010upr_com_allblk_g",
         {"StateName", "DistName", "C6_EnrB_Cur", "C8_Rep_T", "C1To5_EnrT_Cur", "C1To5_Rep_T", "rr3t", "rr1to5g",
          "pr1b", "pr2t"},
         {upper, "(Promotion Rate)", "(Common Schools)", "Districts", "Grade V I", "Grade V I I I",
          "Total Grade V I - V I I I", "Promotion Rate "},
         {"pr3b", "pr1to5b", "C5_EnrB_Cur", "C2To6_EnrB_Cur", "SchMgt_Desc", "Dropout Rate "}},
        {"dw_rpt_droprate2010_blk",
         {"StateName", "DistName", "BlkName", "pr5t", "pr1to5b", "dr1b", "dr5g", "dr1to5t"},
         {"KARVO 2010", "(Repetition Rate, Promotion Rate, Dropout Rate)", "District :", "Block name",
          "Dropout Rate ", "NOTE :"},
         {}},
        {"dw_rpt_droprate2010_allblk", {"DistName"}, {"District name"}, {}},
        {"dw_rpt_droprate2010upr_com_blk", {"BlkName", "dr2b"}, {"U-TAVO", "Blocks"}, {"dr3b", "KARVO 2010"}},
        // the transition rates: the grade V to VI names in both families
        {"dw_rpt_transitionrate_com_blk",
         {"StateName", "DistName", "BlkName", "SchCat_Desc", "SchMgt_Desc", "C6_EnrB_Cur", "C6_EnrG_Cur", "C6_EnrT_Cur",
          "C5_EnrB_Prv", "C5_EnrG_Prv", "C5_EnrT_Prv", "C6_Rep_B", "C6_Rep_G", "C6_Rep_T", "tr_with_t", "tr_wo_b"},
         {"KARVO 2010", "T r a n s i t i o n   R a t e",
          "f r o m   P r i m a r y   ( G r a d e   V )   t o   U p p e r   P r i m a r y   L e v e l   ( G r a d e   V I )",
          "(Common Schools)", "Enrolment Grade V", "Enrolment Grade VI", "Repeaters Grade VI", "Transition Rate V to VI",
          "Using Repeaters", "without using Repeaters", "Blocks", "District :", "Academic Year :", "All Blocks",
          "Social Category/Caste : ", "Definition", "Method of calculation"},
         {"C9_EnrB_Cur"}},
        {"dw_rpt_transitionrate8to9_dst_g",
         {"DistName", "C6_EnrB_Cur", "C5_EnrT_Prv", "tr_with_b"},
         {"U-TAVO", "f r o m   E l e m e n t a r y   ( G r a d e   V I I I )   t o   S e c o n d a r y   ( G r a d e   I X )",
          "Enrolment Grade VIII", "Enrolment Grade IX", "Repeaters Grade IX", "Transition Rate VIII to IX", "Districts",
          "All Districts"},
         {"SchMgt_Desc", "(Common Schools)", "BlkName"}},
        {"dw_rpt_droprate2010uprvyk_com_dst",
         {"DistName", "C7_Rep_T", "C1To5_EnrB_Prv", "rr2b", "rr1to5t", "pr1b", "dr1t"},
         {"U-TAVO", "District :", "Grade V I I", "Total Grade V I - V I I"},
         {"pr2b", "dr2b", "C8_EnrB_Cur", "Grade V I I I"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        checked(c.layout, c.columns, c.texts, c.absent);
    }
    // the cycle of grades VI-VII gives a row per district, each under its heading
    auto vyk = retrieve("dw_rpt_droprate2010uprvyk_com_dst");
    ASSERT_EQ(vyk->layout()->groups.size(), 1u);
    EXPECT_EQ(vyk->layout()->groups[0].by.at(0), "distname");
}

TEST_P(EnrLayouts, FiguresTotalsAndZeroDivisors) {
    const test::UnitCell cases[] = {
        // flow rates: D has no repeaters row and keeps its enrolment; a class without girls the
        // year before has no dropout
        {"dw_rpt_reprate2010_allblk", "BETA", 0, "c_1_b", "11"},
        {"dw_rpt_reprate2010_allblk", "BETA", 1, "c_1_b", "5"},
        {"dw_rpt_reprate2010_allblk", "ALPHA", 3, "c_1_b", "22.22"},
        {"dw_rpt_droprate2010_dst", "LAKELAND", 4, "c_1_b", "13.04"},
        {"dw_rpt_droprate2010_dst", "LAKELAND", 5, "c_1_b", "69.57"},
        {"dw_rpt_droprate2010_dst", "LAKELAND", 5, "c_1_g", "0.00"},
        // transition VIII to IX: Beta had no class VIII the year before, so its rate shows 0.00
        {"dw_rpt_transitionrate8to9_dst", "Alpha", 0, "c_with_b", "60.00"},
        {"dw_rpt_transitionrate8to9_dst", "Beta", 0, "c_with_b", "0.00"},
        {"dw_rpt_transitionrate8to9_dst", "", 0, "c_wo_b", "60.00"},
        // repeaters by class (the closed school's left out)
        {"dw_rep_rptrbyclass_dst", "Alpha", 0, "c_c1_b", "4"},
        {"dw_rep_rptrbyclass_dst", "", 0, "c_c1_b", "4"},
    };
    for (const auto& c : cases) expectCell(c);
    // code 15's block list reads the 2009 form's items from 2009-10, as the district list does:
    // A's nine boys of grade V appeared, seven passed
    auto exam = retrieve("dw_rep_examresult_blk", "2901");
    const long long north = rowOf(*exam, "North");
    ASSERT_GT(north, 0);
    EXPECT_EQ(cell(*exam, north, 0, "c_app_b"), "9");
    EXPECT_EQ(cell(*exam, north, 0, "c_pass_b"), "7");
    EXPECT_EQ(cell(*exam, north, 0, "c_pct"), "77.78");
}

// The flow rates of the census's first year, 2011-12, whose year before it does not hold: the
// enrolment of the year before and every rate are empty, not 0 and 0.00, and a line under the
// table says so; the year's own enrolment and its repeaters (none recorded: 0) stay. A year
// before that the census holds shows no line.
TEST_P(EnrLayouts, FlowRatesOfAYearWhoseYearBeforeIsNotHeld) {
    const test::UnitCell cases[] = {
        {"dw_rpt_reprate2010_allblk", "ALPHA", 0, "c_1_b", "18"},
        {"dw_rpt_reprate2010_allblk", "ALPHA", 1, "c_1_b", ""},
        {"dw_rpt_reprate2010_allblk", "ALPHA", 1, "c_tot_t", ""},
        {"dw_rpt_reprate2010_allblk", "ALPHA", 2, "c_1_b", "0"},
        {"dw_rpt_reprate2010_allblk", "ALPHA", 3, "c_1_b", ""},
        {"dw_rpt_promrate2010upr_blk_g", "North", 4, "c_6_t", ""},
        {"dw_rpt_droprate2010_dst", "LAKELAND", 4, "c_tot_t", ""},
        {"dw_rpt_droprate2010_dst", "LAKELAND", 5, "c_1_b", ""},
        {"dw_rpt_droprate2010_dst", "LAKELAND", 5, "c_tot_g", ""},
        {"dw_rpt_transitionrate_dst", "Alpha", 0, "c_ep_b", ""},
        {"dw_rpt_transitionrate_dst", "Alpha", 0, "c_with_b", ""},
        {"dw_rpt_transitionrate_blk_g", "North", 0, "c_wo_t", ""},
        {"dw_rpt_transitionrate_dst", "", 0, "c_ep_t", ""},
        {"dw_rpt_transitionrate_dst", "", 0, "c_with_t", ""},
    };
    for (const auto& c : cases) {
        expectCell(c, kP, "2010-11",
                   "The census does not hold the enrolment of 2010-11: its enrolment and the rates are left empty.");
        EXPECT_EQ(test::shownLine(*retrieve(c.layout, "2901"), "not_held_t"), "") << c.layout;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, EnrLayouts, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
