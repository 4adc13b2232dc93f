// The older report set's three tables: for each case (table, code, block, with/without, level,
// selectors) the layout chosen, its arguments in order after the case's adjustment, and the
// heading; the printing table's groups; every layout of the three tables with its argument list.
#include <gtest/gtest.h>

#include "predesigned/legacy_tables.h"
#include "tests/predesigned/args_text.h"

using namespace tavo;
using namespace tavo::predesigned::legacy;

namespace {

const char* const kNull = "<null>";

// The defaults describe an ordinary block selection, and a case names only what it changes, as in
// {.blk = "00", .mgt = 0}. Designated initialisers must follow the order of declaration, so moving
// a field here can stop cases from compiling. Changing a default alters the expected arguments of
// many cases.
struct Sel {
    const char* blk = "230104";  // kNull for a null isblk
    int with = 1, level = 1;
    std::optional<int> cat = 4, mgt = 7;
};

// Starts from the shared selection and overrides what these tables read. The fixed values reappear
// in the expectations: the school code in codes 9 and 119, Amberly in code 81, and iirur as the 3
// in "2012-13, 7, 3".
rt::Globals globals(const Sel& s) {
    rt::Globals g = test::selection();
    g.issch = "23010400101";
    g.gdist = "Amberly";
    g.iirur = 3;
    // Building a std::string makes this a comparison of characters and not of pointers. The
    // optional is then emptied, so the code under test meets a real null and never the marker
    // text.
    if (std::string(s.blk) == kNull) g.isblk.reset();
    else g.isblk = std::string(s.blk);
    g.iiwith = s.with;
    g.iilevel = s.level;
    g.iicat = s.cat;
    g.iimgt = s.mgt;
    return g;
}

// The trailing underscore keeps this type apart from the Case of the legacy tables, which the
// loops below also use.
struct Case_ {
    // Only "view" selects the view's table; the loop takes any other text as the older one.
    const char* table;  // view, older
    double code;
    Sel sel;
    const char* layout;  // "" when the case takes none (or the code has no case)
    const char* args;
};

TEST(LegacyTables, EachCaseChoosesItsLayoutAndArguments) {
    // A null block and "00" are tried apart because codes disagree on them. In the view, code 13
    // sends "00" to the district layout, while code 27 sends "00" to the block layout and null to
    // the district one. Code 28 with category 0 expects "null, 4": the category was nulled, so the
    // 4 is not the selector but the value handed to values below.
    const Case_ cases[] = {
        {"view", 1, {}, "Dw_Rpt_Distaggr", "2012-13"},
        {"view", 6, {.cat = std::nullopt}, "Dw_Rpt_SelInd", "2012-13, 0"},  // a null category becomes 0
        {"view", 9, {}, "Dw_Rpt_SchRepCrd", "23010400101, 2012-13"},
        {"view", 13, {.blk = "00"}, "Dw_Rpt_Population_Dist", "2012-13"},
        {"view", 13, {}, "Dw_Rpt_Population", "230104, 2012-13"},
        {"view", 15, {.blk = kNull}, "Dw_Rpt_SchByMgt_M", "00, 2012-13"},
        {"view", 26, {.blk = "00", .mgt = 0}, "Dw_Rpt_EnrSummary_Mgt_Dist", "2012-13, null, 4"},
        // test B: "00" takes the block variant, with "00" as its block
        {"view", 27, {.blk = "00"}, "Dw_Rpt_EnrMedByMgt", "00, 2012-13, 7, 4"},
        {"view", 27, {.blk = kNull}, "Dw_Rpt_EnrMedByMgt_Dist", "2012-13, 7, 4"},
        {"view", 28, {.cat = 0}, "Dw_Rpt_EnrMedByCat", "230104, 2012-13, null, 4"},
        {"view", 35, {.cat = 0}, "Dw_Rpt_EnrSummary_Cls", "230104, 2012-13, 0"},
        {"view", 45, {}, "Dw_Rpt_TchList", "230104, 2012-13, 7, 1, 2"},
        {"view", 10, {}, "", ""},
        {"view", 22, {}, "", ""},
        {"view", 50.5, {}, "", ""},
        // time series: by level, no arguments but 62's and 74's
        {"view", 55, {.level = 1}, "Dw5_CndClass", ""},
        {"view", 55, {.level = 2}, "Dw5_CndClass_Blk", ""},
        {"view", 55, {.level = 0}, "", ""},
        {"view", 51, {.level = 2}, "Dw5_Bed", ""},
        {"view", 62, {}, "Dw5_EnrByClass", "4"},
        {"view", 69, {}, "dw5_SchByEnr", ""},
        {"view", 74, {.blk = kNull}, "Dw5_Rpt_Population_Dist", "1"},
        {"view", 74, {.blk = "00"}, "Dw5_Rpt_Population", "00"},
        // villages
        {"view", 81, {}, "dw_r_distsummary", "Amberly, 2012-13"},
        {"view", 92, {}, "dw_r_neverenrolbyblk", "230104, 2012-13"},
        {"view", 80, {}, "", ""},
        // the 2006 lists: "00" the district, a block or null the block list with isblk first
        {"view", 103, {.blk = "00"}, "dw_rpt_schbybldstatus_dist_2k6_List", "2012-13, 7, 3"},
        {"view", 103, {.blk = kNull}, "dw_rpt_schbybldstatus_blk_2k6_List", "null, 2012-13, 7, 3"},
        {"view", 106, {}, "dw_rpt_schbycat_blk_2k6_List", "230104, 2012-13, 3"},
        {"view", 109, {}, "dw_rpt_schbydistbrc_blk_2k6_new", "2012-13, 7, 3, 4"},
        {"view", 121, {.with = 1}, "dw_rpt_schwithbbank_dist_2k6_List", "2012-13, 7, 3"},
        {"view", 121, {.with = 2}, "dw_rpt_schwithOutbbank_dist_2k6_List", "2012-13, 7, 3"},
        {"view", 123, {.with = 0}, "dw_r_schwithoutbboardatglevel_dist_2k6_l", "2012-13, 7, 3"},
        {"view", 131, {}, "dw_rpt_schwithnoftch_tchabove0_dist_2k6_List", "2012-13, 7, 3, 0"},
        {"view", 144, {}, "dw_rpt_schwithnoftch_tchabove0_dist_2k6_List", "2012-13, 7, 3, 1"},
        {"view", 151, {}, "dw_rpt_enrsummary_blk_2k6", "230104, 2012-13, 4, 7, 3, 5"},
        {"view", 119, {}, "dw_rpt_schrepcrd_2k6_List", "23010400101, 2012-13"},
        {"view", 999, {}, "dw_rep_status", "1, 50"},
        {"view", 995, {}, "dw_rep_status", "100, 200"},
        {"view", 996, {}, "dw_rpt_compilation", ""},
        {"view", 145, {}, "", ""},
        // the older numbering
        {"older", 1, {}, "Dw_Rpt_Distaggr", ""},
        {"older", 3, {.cat = 0}, "Dw_Rpt_SelInd", "2012-13, 0"},
        {"older", 29, {.blk = "00"}, "Dw_Rpt_RptrByCls_Dist", "2012-13"},
        {"older", 29, {.blk = kNull}, "Dw_Rpt_RptrByCls", "null, 2012-13"},
        {"older", 45, {.blk = "00"}, "Dw_Rpt_TchProfile_ProfQual", "00, 2012-13, 7"},
        {"older", 45, {.blk = kNull}, "Dw_Rpt_TchProfile_ProfQual_Dist", "2012-13, 7"},
        {"older", 27, {.mgt = 0}, "Dw_Rpt_EnrMedByMgt", "230104, 2012-13, null"},
        {"older", 61, {}, "Dw5_EnrByCat", ""},
        {"older", 74, {}, "Dw5_Popul", ""},
        {"older", 13, {}, "", ""},
    };
    for (const Case_& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.code) + " isblk " + c.sel.blk);
        // A copy for each case, and not const, because adjust writes to it; a selector nulled for
        // one case must not reach the next.
        rt::Globals g = globals(c.sel);
        const Case* k = findCase(std::string(c.table) == "view" ? viewCases() : olderCases(), c.code);
        Chosen ch;
        // An empty layout can come about in three ways: the code has no case (22), its action is
        // not Show (10), or it is shown but no variant fits (55 at level 0). In the first two, ch
        // keeps its default null layout.
        if (k && k->action == Action::Show) {
            // The adjustment must come before the arguments are read. For code 26, management 0
            // becomes null and is printed as "null"; in the other order it would be passed as 0.
            adjust(k->adjust, g);
            ch = choose(k->variant, k->first, k->second, k->args, k->argsSecond, g);
        }
        // A std::string must not be built from a null pointer, so no layout is turned into ""
        // first, which is also how the cases write it.
        EXPECT_EQ(std::string(ch.layout ? ch.layout : ""), c.layout);
        if (ch.layout) {
            EXPECT_EQ(test::argsText(values(ch.args, g, 4)), c.args);
        }
    }
}

TEST(LegacyTables, TheViewsHeadingsAndActions) {
    struct H {
        double code;
        Header header;
        Action action;
    };
    const H cases[] = {{1, Header::Rep1, Action::Show},          {6, Header::TDname, Action::Show},
                       {13, Header::TDnameDistrict, Action::Show}, {17, Header::None, Action::Show},
                       {12, Header::None, Action::Cards},         {10, Header::None, Action::Nothing},
                       {57, Header::DistrictLine, Action::Show},  {74, Header::TDnameDistrict, Action::Show},
                       {43, Header::TDname, Action::Show},        {44, Header::None, Action::Show}};
    for (const H& h : cases) {
        SCOPED_TRACE(h.code);
        const Case* k = findCase(viewCases(), h.code);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->header, h.header);
        EXPECT_EQ(k->action, h.action);
    }
    // Joining the codes in table order catches an added, missing, repeated or moved case below 51
    // with a single comparison. Each code is followed by a space, so the expected text ends in one
    // too.
    std::string codes;
    for (const Case& c : viewCases())
        if (c.code < 51) codes += std::to_string(static_cast<int>(c.code)) + " ";
    EXPECT_EQ(codes, "1 2 3 4 5 6 7 8 9 10 11 12 13 15 16 17 18 19 20 21 25 26 27 28 29 30 31 32 33 34 35 40 41 42 43 44 45 ");
}

TEST(LegacyTables, ThePrintingTableGivesEachCodeItsLayoutAndGroup) {
    struct P {
        double code;
        Sel sel;
        const char* layout;
        Group group;
    };
    // Printing does not always follow the view: code 13 with "00" prints the block layout, where
    // the view shows the district one, and a null block prints nothing. Code 30 shows the group
    // changing with the variant, Retrieve for "00" and Blocks for a block.
    const P cases[] = {
        {2, {}, "Dw_Rpt_BlkAggr", Group::Blocks},
        {9, {}, "Dw_Rpt_SchRepCrd", Group::Schools},
        {13, {.blk = "00"}, "Dw_Rpt_Population", Group::Blocks},
        {13, {.blk = kNull}, "", Group::Blocks},
        {16, {}, "Dw_Rpt_SchBySize", Group::FivePasses},
        {30, {.blk = "00"}, "Dw_Rpt_RptrByCls_DistMgt", Group::Retrieve},
        {30, {}, "Dw_Rpt_RptrByCls_Mgt", Group::Blocks},
        {32, {.blk = "00"}, "Dw_Rpt_EnrIncentByMgt", Group::FivePasses},
        {32, {.blk = kNull}, "Dw_Rpt_EnrIncentByMgt1", Group::FivePasses},
        {35, {}, "Dw_Rpt_EnrSummary_Cls", Group::None},
        {45, {}, "Dw_Rpt_TchList", Group::FivePasses},
    };
    for (const P& p : cases) {
        SCOPED_TRACE(p.code);
        const rt::Globals g = globals(p.sel);
        const PrintCase* k = findPrintCase(p.code);
        ASSERT_NE(k, nullptr);
        // The second argument list is left empty because only the layout and the branch taken are
        // checked here. No adjustment is applied either; that of code 26 is checked separately
        // below.
        const Chosen ch = choose(k->variant, k->first, k->second, k->args, {}, g);
        EXPECT_EQ(std::string(ch.layout ? ch.layout : ""), p.layout);
        // The group hangs on which branch was taken, not on whether a layout was found: code 13
        // with a null block has no layout but still expects Blocks.
        EXPECT_EQ(ch.first ? k->thenFirst : k->thenSecond, p.group);
    }
    // Code 26 nulls a management of 0, as its view does.
    EXPECT_EQ(findPrintCase(26)->before, Adjust::MgtZeroToNull);
    EXPECT_EQ(findPrintCase(14), nullptr);
}

// Every layout the three tables name, once, with its argument list (the view's where it names
// it); case-only twins stay two names.
TEST(LegacyTables, NameEveryLayoutOnceWithItsArguments) {
    const auto all = leaves();
    // Adding a layout to one of the tables, or removing the last use of one, changes this number.
    EXPECT_EQ(all.size(), 158u);
    // The return type is spelled out because the two returns, a pointer and nullptr, would not
    // deduce to one type. The pointer refers into all, which must outlive it. Names are matched
    // with their case, so twins that differ only in case are found separately.
    auto find = [&](const std::string& name) -> const leaf::Leaf* {
        for (const leaf::Leaf& l : all)
            if (l.layout == name) return &l;
        return nullptr;
    };
    auto argsOf = [&](const std::string& name) {
        const leaf::Leaf* l = find(name);
        std::string out = l ? "" : "<none>";
        if (!l) return out;
        for (Arg a : l->args) out += (out.empty() ? "" : ",") + argName(a);
        return out;
    };
    // The older table shows this layout without arguments, while the view passes the year; the
    // list expected here is the view's.
    EXPECT_EQ(argsOf("Dw_Rpt_Distaggr"), "isyear:string");
    EXPECT_EQ(argsOf("Dw_Rpt_EnrSummary"), "isblk:string,isyear:string,iicat:integer,iprlvl:integer");
    EXPECT_EQ(argsOf("Dw5_Rpt_Population"), "isblk:string");
    EXPECT_EQ(argsOf("dw_rpt_schbybldstatus_blk_2k6_List"), "isblk:string,isyear:string,iimgt:integer,iirur:integer");
    EXPECT_EQ(argsOf("dw_rpt_schwithOutbbank_dist_2k6_List"), "isyear:string,iimgt:integer,iirur:integer");
    EXPECT_EQ(argsOf("Dw_Rpt_RptrByCls"), "isblk:string,isyear:string");
    EXPECT_EQ(argsOf("Dw_Rpt_SchRepCrdHindi"), "issch:string,isyear:string");
    EXPECT_EQ(argsOf("Dw5_Popul"), "");
    EXPECT_EQ(argsOf("Dw5_CndClass_Blk"), "");
    // Constants are listed by value and type. Codes 999 and 995 share this layout with different
    // bounds, 1 to 50 and 100 to 200, and the single entry is expected to carry the latter.
    EXPECT_EQ(argsOf("dw_rep_status"), "100:long,200:long");
}

}  // namespace
