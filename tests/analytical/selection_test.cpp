// The selection state as the options dialog leaves it, the window's routing, and the management
// names that the dispatcher reads for a group's header line (on every backend).
#include <gtest/gtest.h>

#include <variant>

#include "analytical/anareport.h"
#include "analytical/launch.h"
#include "tests/analytical/fake_surface.h"
#include "tests/support/session.h"

using namespace tavo;

namespace {

TEST(Launch, ZeroSelectorsMeanAllAndTheBlockIsDroppedAtDistrictLevel) {
    rt::ReportSelection s;
    analytical::DialogChoices c;
    c.category = 2;
    c.code = 21;
    c.level = 1;
    c.year = "2012-13";
    c.block = "230101";
    analytical::launchSelection(s, c);
    EXPECT_FALSE(s.iimgt.has_value());
    EXPECT_FALSE(s.iicat.has_value());
    EXPECT_FALSE(s.iirur.has_value());
    EXPECT_FALSE(s.isblk.has_value());
    EXPECT_EQ(s.ggroupmgt, false);
    EXPECT_EQ(s.gsmgtlabel, "");
    // Another code keeps the block; non-zero selectors stay; a group replaces the management.
    c.code = 22;
    c.mgt = 0;
    c.mgtGroup = {1, 3};
    c.mgtLabel = "Govt";
    c.schoolCat = 2;
    c.area = 3;
    analytical::launchSelection(s, c);
    EXPECT_EQ(s.isblk, "230101");
    EXPECT_EQ(s.iicat, 2);
    EXPECT_EQ(s.iirur, 3);  // the dispatchers turn 3 into null, not the launch
    EXPECT_EQ(s.ggroupmgt, true);
    EXPECT_EQ(s.iimgt_array, (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(s.gsmgtlabel, "Govt");
}

// Each choice of the dialog (and of tavo anarep's options, which are bound to them) reaches its
// global: every choice set off its default, one row a choice.
TEST(Launch, EachChoiceReachesItsGlobal) {
    analytical::DialogChoices c;
    c.category = 3;
    c.code = 7;
    c.level = 2;
    c.type = 2;
    c.year = "2011-12";
    c.timeSeries = true;
    c.district = "2301";
    c.block = "230101";
    c.cluster = "2301010001";
    c.school = "23010100101";
    c.mgt = 4;
    c.schoolCat = 5;
    c.area = 2;
    c.with = 2;
    c.caste = 3;
    c.tchType = 3;
    c.tchSubject = 6;
    c.entryLevel = 2;
    c.entity = 11;
    c.infoSystem = 1;
    c.common = true;
    rt::ReportSelection s;
    analytical::launchSelection(s, c);
    using Value = std::variant<std::optional<std::int32_t>, std::optional<std::string>, std::optional<bool>>;
    using Int = std::optional<std::int32_t>;
    using Text = std::optional<std::string>;
    using Flag = std::optional<bool>;
    const struct {
        const char* global;
        Value is, want;
    } rows[] = {
        {"iirep_cat", s.iirep_cat, Int(3)},
        {"iilevel", s.iilevel, Int(2)},
        {"iirep_type", s.iirep_type, Int(2)},
        {"isyear", s.isyear, Text("2011-12")},
        {"gtimeseries", s.gtimeseries, Flag(true)},
        {"isdistcd", s.isdistcd, Text("2301")},
        {"isblk", s.isblk, Text("230101")},
        {"iscls", s.iscls, Text("2301010001")},
        {"issch", s.issch, Text("23010100101")},
        {"iimgt", s.iimgt, Int(4)},
        {"iicat", s.iicat, Int(5)},
        {"iirur", s.iirur, Int(2)},
        {"iiwith", s.iiwith, Int(2)},
        {"gicaste", s.gicaste, Int(3)},
        {"gitchtype", s.gitchtype, Int(3)},
        {"gitchsubject", s.gitchsubject, Int(6)},
        {"gi_entrylevel", s.gi_entrylevel, Int(2)},
        {"iientityid", s.iientityid, Int(11)},
        {"giinfosystem", s.giinfosystem, Int(1)},
        {"gcommon", s.gcommon, Flag(true)},
    };
    for (const auto& r : rows) EXPECT_EQ(r.is, r.want) << r.global;
}

TEST(Routing, EventsByCategoryAndCode) {
    using analytical::AnaReport;
    const struct {
        std::optional<std::int32_t> cat, code;
        const char* event;
    } cases[] = {{0, 5, "Ue_View_AnaRep_Sch"},       {5, 1, "Ue_View_AnaRep_Sch"},
                 {2, 16, "Ue_View_AnaRep_Enr1To10"}, {2, 10, "Ue_View_AnaRep_Enr1To10"},
                 {2, 11, "Ue_View_AnaRep_Enr11To20"}, {2, 30, "Ue_View_AnaRep_Enr21To30"},
                 {2, 37, "Ue_View_AnaRep_Enr31To40"}, {2, 50, "Ue_View_AnaRep_Enr41To50"},
                 {2, 0, ""},                          {2, 51, ""},
                 {2, std::nullopt, ""},               {3, 1, "Ue_View_AnaRep_Tch"},
                 {6, 1, "Ue_View_AnaRep_RepCards"},   {9, 1, "Ue_View_AnaRep_Master"},
                 {std::nullopt, 1, ""}};
    for (const auto& c : cases) EXPECT_EQ(AnaReport::routeFor(c.cat, c.code), c.event);
}

// An event the window does not declare ends in a runtime failure that is reported.
TEST(Routing, AnUnknownPostedEventIsReported) {
    rt::Registry reg;
    rt::Globals g;
    db::Transaction tran;
    rt::ScriptedServices ui;
    ui.answerAll(1);
    rt::Context ctx{reg, g, tran, ui};
    test::FakeSurface dw;
    analytical::AnaWindowHost host;
    analytical::AnaReport w(ctx, dw, host);
    g.iirep_cat = 2;
    w.open(45.7);
    EXPECT_EQ(w.irepcode, 45);
    EXPECT_FALSE(w.runPosted());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Runtime Error");
    EXPECT_NE(ui.boxes[0].text.find("Ue_View_AnaRep_Enr41To50"), std::string::npos);
}

class ManagementText : public test::SessionTest {};

// With an empty group caption the header line is built from the names of the group's
// managements; a code without a row adds nothing.
TEST_P(ManagementText, NamesOfTheGroupJoined) {
    exec("CREATE TABLE KARVO_SchMgt (SchMgt_Id NUMERIC(2) NOT NULL PRIMARY KEY, SchMgt_Desc VARCHAR(100))");
    exec("INSERT INTO KARVO_SchMgt VALUES (1, 'Department of Education')");
    exec("INSERT INTO KARVO_SchMgt VALUES (3, 'Private Aided')");
    registry.addFunction("f_create_views", [](rt::Context&, const rt::Args&) { return db::Value(); });
    test::FakeSurface dw;
    analytical::AnaWindowHost host;
    analytical::AnaReport w(ctx, dw, host);
    g.iirep_cat = 2;
    g.iilevel = 0;
    g.isyear = "2012-13";
    g.ggroupmgt = true;
    g.gsmgtlabel = "";
    g.iimgt_array = {3, 7, 1};
    w.open(1, "ue_view_anarep_enr");
    ASSERT_TRUE(w.runPosted());
    EXPECT_EQ(dw.texts.at(0), "t_mgt=Private Aided, Department of Education, ");
}

INSTANTIATE_TEST_SUITE_P(Backends, ManagementText, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
