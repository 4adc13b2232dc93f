// The generated layouts of the teacher, support, consistency, master-list and development-index
// reports (build/layouts/host_lists/lists.families, written at build time by
// scripts/layouts/host_lists.py and filled in at lookup): every name it holds loads with its texts, and on a small census, on every backend, a few layouts of each kind show figures
// that follow from the census rows (totals the sum of their rows, the teacher types, a management
// group, years as rows, the item a support list asks for, the year-to-year comparison).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "analytical/anareport.h"
#include "analytical/consistency_dispatch.h"
#include "analytical/enr_dispatch.h"
#include "catalogue/result_tables.h"
#include "census/tables.h"
#include "host/generated_layouts.h"
#include "platform/db/schema.h"
#include "platform/layout/store.h"
#include "tests/support/generated_names.h"
#include "tests/support/proof_fixtures.h"
#include "tests/support/session.h"
#include "tavo_source_dir.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

const char* kFamilies = TAVO_GENERATED_LAYOUTS "/host_lists/lists.families";
const char* kY = "2012-13";
const char* kP = "2011-12";
const Value null;

// District 2901 Alpha: block North (cluster N1: school A, and X closed), block South (school B, private
// aided, upper primary). A had category 1 the year before as well; B had category 1 then.
const char* A = "29010100101";
const char* B = "29010200101";
const char* X = "29010100102";

void fill(db::Transaction& tr) {
    ASSERT_EQ(census::createCensusTables(tr), 0) << tr.SQLErrText;
    ASSERT_EQ(tr.executeImmediate(db::createTableSql(*catalogue::resultTable("KARVO_R_AnaRepByMCR"), tr.dialect())), 0);
    for (const char* sql : {
             "INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2901', 'Alpha', 'Lakeland')",
             "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290101', 'North', '2901')",
             "INSERT INTO KARVO_Block (BlkCd, BlkName, DistCd) VALUES ('290102', 'South', '2901')",
             "INSERT INTO KARVO_Cluster (CluCd, CluName, BlkCd) VALUES ('2901010001', 'N1', '290101')",
         })
        test::run(tr, sql);
    struct S {
        const char* code;
        const char* blk;
        int mgt, catNow, catBefore, status;
    } schools[] = {{A, "290101", 1, 1, 1, 0}, {B, "290102", 4, 4, 1, 0}, {X, "290101", 1, 1, 1, 1}};
    for (const auto& s : schools)
        for (const char* y : {kY, kP})
            test::run(tr,
                      "INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, SchName, SchMgt, SchCat, RurUrb, BlkCd, CluCd, DistCd, "
                      "SchStatus) VALUES (?, ?, ?, ?, ?, 1, ?, ?, '2901', ?)",
                      {Value(s.code), Value(y), Value(std::string("School ") + s.code), Value(s.mgt),
                       Value(y == kY ? s.catNow : s.catBefore), Value(s.blk), Value(std::string(s.blk) + "0001"),
                       Value(s.status)});
    // teachers: A a regular SC teacher and a para general one (one of them the year before), B a
    // regular ST teacher, the closed X one more
    struct T {
        const char* sch;
        const char* year;
        int slno, category, caste;
    } teachers[] = {{A, kY, 1, 2, 2}, {A, kY, 2, 4, 1}, {B, kY, 1, 1, 3}, {X, kY, 1, 2, 2}, {A, kP, 1, 2, 2}};
    for (const auto& t : teachers)
        test::run(tr, "INSERT INTO KARVO_Teacher (SchCd, Ac_Year, SlNo, TchName, Category, Caste) VALUES (?, ?, ?, ?, ?, ?)",
                  {Value(t.sch), Value(t.year), Value(t.slno), Value("T"), Value(t.category), Value(t.caste)});
    // A has the auditorium (room 2), B has it but out of use (2 = not available)
    for (const auto& [sch, v] : {std::pair{A, 1}, std::pair{B, 2}})
        test::run(tr, "INSERT INTO KARVO_Facilities (SchCd, Ac_Year, ItemIdGroup, ItemId, ItemValue) VALUES (?, ?, 1, 2, ?)",
                  {Value(sch), Value(kY), Value(v)});
}

class HostLists : public test::SessionTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(fill(tran));
        host::addLayoutFamilies(registry, kFamilies, "host");
    }
    std::unique_ptr<DataStore> retrieve(const std::string& name, const ArgValues& args) {
        auto s = std::make_unique<DataStore>(&registry);
        EXPECT_TRUE(s->setDataObject(name)) << name << ": " << s->lastError();
        s->setTransObject(&tran);
        EXPECT_GE(s->retrieve(args), 0) << name << ": " << s->lastError();
        return s;
    }
    // "unit:col=value,col=value;..." of every row, the columns asked for, in the layout's order.
    static std::string rows(const DataStore& s, const std::vector<std::string>& cols) {
        std::string out;
        for (long long r = 1; r <= s.rowCount(); ++r) {
            out += (r > 1 ? ";" : "") + s.getItem(r, "unitname").toString() + ":";
            for (size_t k = 0; k < cols.size(); ++k)
                out += (k ? "," : "") + cols[k] + "=" + s.getItemText(r, cols[k]);
        }
        return out;
    }
    // The summary cell that stands over a detail cell.
    static std::string total(const DataStore& s, const std::string& cell) {
        for (const auto& b : s.layout()->bands)
            if (b.kind == BandKind::Summary)
                for (const auto& o : b.objects)
                    if (!o.over.empty() && o.over[0] == cell) return s.objectText(o, 1);
        return "<no total over " + cell + ">";
    }
};

TEST_P(HostLists, TeacherTablesCountTheOpenSchoolsTeachers) {
    const ArgValues blk = {Value("2901"), Value(kY), null, null, null};
    auto s = retrieve("Dw_Rep_TchByCaste_Blk", blk);
    EXPECT_EQ(rows(*s, {"n_v1", "n_v2", "n_v3", "n_all"}), "North:n_v1=1,n_v2=1,n_v3=0,n_all=2;South:n_v1=0,n_v2=0,n_v3=1,n_all=1");
    EXPECT_EQ(total(*s, "c_all"), "3");
    EXPECT_EQ(total(*s, "c_n_v2"), "1");
    // a save heads each figure with its heading
    std::string labels;
    for (const auto& c : s->layout()->columns)
        if (c.name == "n_v2" || c.name == "n_all") labels += c.label + ";";
    EXPECT_EQ(labels, "SC;Total Teachers;");
    s = retrieve("Dw_Rep_TchByCaste_Regu_Blk", blk);
    EXPECT_EQ(rows(*s, {"n_v1", "n_all"}), "North:n_v1=0,n_all=1;South:n_v1=0,n_all=1");
    s = retrieve("Dw_Rep_TchByCaste_Para_Dst_P", {Value(kY), null, null, null});
    EXPECT_EQ(rows(*s, {"n_v1", "n_all"}), "Alpha:n_v1=1,n_all=1");
    EXPECT_EQ(total(*s, "c_n_v1"), "100.00");
    // a management group: private aided only
    s = retrieve("Dw_Rep_TchByCaste_Blk_G", {Value("2901"), Value(kY), null, ArgValue(std::vector<Value>{Value(4)}), null});
    EXPECT_EQ(rows(*s, {"n_all"}), "South:n_all=1");
    // years as rows
    s = retrieve("Dw_Rep_TchByCaste_Dst_Ts", {null, null, null});
    EXPECT_EQ(rows(*s, {"n_all"}), "2011-12:n_all=1;2012-13:n_all=3");
    // the list of a unit's schools, and the teacher list of a block
    s = retrieve("Dw_Rep_TchByCaste", {Value("290102"), Value(kY), null, null, null});
    EXPECT_EQ(rows(*s, {"unitcd", "n_all"}), std::string("School ") + B + ":unitcd=" + B + ",n_all=1");
    s = retrieve("Dw_Rep_Tch_List", {Value("290101"), Value(kY), null, null, null});
    EXPECT_EQ(s->rowCount(), 2);
    // no place chosen (the state level without a district passes an empty code): every open
    // school's teachers, the three of district 2901, the fixture's only district
    for (const Value& any : {null, Value("")})
        EXPECT_EQ(retrieve("Dw_Rep_Tch_List", {any, Value(kY), null, null, null})->rowCount(), 3) << any.isNull();
}

TEST_P(HostLists, SupportListsAskForTheirItem) {
    // schools without the auditorium: B (not available) and none of the closed ones
    auto s = retrieve("dw_rep_s3_schwithoutfac_list", {Value("2901"), Value(kY), null, null, null, Value(1), Value(2)});
    ASSERT_EQ(s->rowCount(), 1);
    EXPECT_EQ(s->getItemText(1, "schcd"), B);
    EXPECT_EQ(s->getItemText(1, "item"), "Auditorium");
    // without the HM room (no rows recorded): both
    s = retrieve("dw_rep_s3_schwithoutfac_list", {Value("2901"), Value(kY), null, null, null, Value(1), Value(1)});
    EXPECT_EQ(s->rowCount(), 2);
    // the facilities detail counts the schools with and without each room, by block
    s = retrieve("dw_rep_facilities2012zabo_Blk", {Value("2901"), Value(kY), null, null, null});
    EXPECT_EQ(rows(*s, {"i2", "sch_all"}), "North:i2=1,sch_all=1;South:i2=0,sch_all=1");
    s = retrieve("dw_rep_facilities2012zabowithout_Blk", {Value("2901"), Value(kY), null, null, null});
    EXPECT_EQ(rows(*s, {"i1", "i2"}), "North:i1=1,i2=0;South:i1=1,i2=1");
    EXPECT_EQ(total(*s, "c_i1"), "2");
}

TEST_P(HostLists, ConsistencyListMarksTheChangedSchools) {
    auto s = retrieve("dw_rpt_compare_schcat_list", {Value(kY), Value(kP), null, null});
    ASSERT_EQ(s->rowCount(), 2);
    std::string got;
    for (long long r = 1; r <= 2; ++r)
        got += s->getItemText(r, "schcd") + ":" + s->getItemText(r, "prev") + ">" + s->getItemText(r, "cur") + " " +
               s->getItemText(r, "changed") + ";";
    EXPECT_EQ(got, std::string(A) + ":1>1 ;" + B + ":1>4 Changed;");
}

// A list compares the year with the year before in one census table: where that table holds no
// row of either year, every school would read blank (the library flag before the 2009 form) or
// "Changed" (no previous year), so the list is refused naming the table and the year it lacks.
// The school rows hold both years of the fixture; the 2009 form's library flag only the year.
TEST_P(HostLists, ConsistencyListOfAYearItsTableLacksIsRefused) {
    test::run(tran, "INSERT INTO KARVO_BldEqp09 (SchCd, Ac_Year, Library_YN) VALUES (?, ?, 1)", {Value(A), Value(kY)});
    test::run(tran, "INSERT INTO KARVO_BldEqp09 (SchCd, Ac_Year, Library_YN) VALUES (?, ?, 2)", {Value(B), Value(kY)});
    ASSERT_EQ(tran.commit(), 0);
    const auto why = [](const char* table, const char* year) {
        return std::string("The table ") + table + ", which this report reads, holds no rows for " + year + ".";
    };
    const struct {
        const char* layout;
        const char* year;
        const char* prev;
        std::string want;
    } cases[] = {
        {"dw_rpt_compare_schcat_list", kY, kP, ""},
        {"dw_rpt_compare_schcat_list", kP, "2010-11", why("KARVO_KeyVar", "2010-11")},
        {"dw_rpt_compare_library_list", kY, kP, why("KARVO_BldEqp09", kP)},
        {"dw_rpt_compare_library_list", kP, "2010-11", why("KARVO_BldEqp09", kP)},
        {"dw_rpt_compare_library_list", "2013-14", kY, why("KARVO_BldEqp09", "2013-14")},
        {"dw_rpt_compare_water_list", kY, kP, why("KARVO_BldEqp", kY)},
        // the enrolment by caste against the same year's by age: the year alone
        {"dw_rpt_compare_enrcasteage_list", kY, kP, why("KARVO_Enrolment", kY)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.year);
        auto s = retrieve(c.layout, {Value(c.year), Value(c.prev), null, null, null});
        EXPECT_EQ(analytical::consistency::comparedYearNotHeld(tran, s->layout()->sql, c.year, c.prev), c.want);
    }
    // Through the dispatcher (code 18, the library): the no-rows box with the reason, and no report;
    // code 1 (the category, both years held) shows its two schools.
    const auto dispatch = [&](int code) {
        g = rt::Globals{};
        g.iirep_cat = 7;
        g.isyear = kY;
        g.iilevel = 0;
        g.iirep_type = 1;
        g.iimgt.reset();  // every management, category and area
        g.iicat.reset();
        g.iirur.reset();
        ui.boxes.clear();
        ui.answerAll(1);
        analytical::StoreSurface dw(ctx);
        analytical::AnaWindowHost host;
        analytical::AnaReport w(ctx, dw, host);
        w.open(code, "Ue_PostOpen");
        EXPECT_TRUE(w.runPosted());
        std::string out = std::to_string(w.rows);
        for (const auto& b : ui.boxes) out += "|" + b.title + ": " + b.text.substr(b.text.rfind('\r') + 1);
        return out;
    };
    EXPECT_EQ(dispatch(18), "0|" + std::string(analytical::kNoRowsTitle) + ": " + why("KARVO_BldEqp09", kP));
    EXPECT_EQ(dispatch(1), "2");
    // with the library flags of the year before, the list compares them
    test::run(tran, "INSERT INTO KARVO_BldEqp09 (SchCd, Ac_Year, Library_YN) VALUES (?, ?, 1)", {Value(A), Value(kP)});
    ASSERT_EQ(tran.commit(), 0);
    auto s = retrieve("dw_rpt_compare_library_list", {Value(kY), Value(kP), null, null, null});
    EXPECT_EQ(analytical::consistency::comparedYearNotHeld(tran, s->layout()->sql, kY, kP), "");
    ASSERT_EQ(s->rowCount(), 2);
    EXPECT_EQ(s->getItemText(1, "changed") + "|" + s->getItemText(2, "changed"), "|Changed");
    EXPECT_EQ(dispatch(18), "2");
}

// A report of the 2009 form's tables for a year they hold no row of (the form begins in 2009-10)
// is refused naming the table, unless it reads an older table of the same return that holds the
// year: the building items of 2011-12 here are in the older table only.
TEST_P(HostLists, The2009FormOfAYearItDoesNotHoldIsRefused) {
    test::run(tran, "INSERT INTO KARVO_BldEqp09 (SchCd, Ac_Year, Library_YN) VALUES (?, ?, 1)", {Value(A), Value(kY)});
    test::run(tran, "INSERT INTO KARVO_BldEqp (SchCd, Ac_Year, Water) VALUES (?, ?, 1)", {Value(A), Value(kP)});
    ASSERT_EQ(tran.commit(), 0);
    const std::string form09 = "SELECT COUNT(*) FROM KARVO_KeyVar k LEFT JOIN KARVO_BldEqp09 e ON e.SchCd = k.SchCd";
    const std::string both = form09 + " LEFT JOIN KARVO_BldEqp b ON b.SchCd = k.SchCd";
    const std::string exam = "SELECT * FROM KARVO_Examination09 x LEFT JOIN KARVO_ExamResult r ON r.SchCd = x.SchCd";
    const struct {
        const std::string& sql;
        const char* year;
        const char* want;
    } cases[] = {
        {form09, kP, "The table KARVO_BldEqp09, which this report reads, holds no rows for 2011-12."},
        {form09, kY, ""},
        {both, kP, ""},
        {both, "2010-11", "The table KARVO_BldEqp09, which this report reads, holds no rows for 2010-11."},
        {exam, kY, "The table KARVO_Examination09, which this report reads, holds no rows for 2012-13."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(analytical::enr::yearNotHeld(tran, c.sql, c.year, 0, true), c.want) << c.sql << " " << c.year;
    // the older examination results of the year: shown
    test::run(tran, "INSERT INTO KARVO_ExamResult (SchCd, Ac_Year) VALUES (?, ?)", {Value(A), Value(kY)});
    ASSERT_EQ(tran.commit(), 0);
    EXPECT_EQ(analytical::enr::yearNotHeld(tran, exam, kY, 0, true), "");
}

// Each page names the place its rows are of beside its level: the district of its blocks, the
// block of its clusters, the place of its list of schools (a district, block or cluster code),
// the district of "All Blocks of the District".
TEST_P(HostLists, EveryPageNamesItsPlace) {
    const struct {
        const char* layout;
        ArgValues args;
        const char* place;
    } cases[] = {
        {"Dw_Rep_TchByCaste_Blk", {Value("2901"), Value(kY), null, null, null}, "District : Alpha"},
        {"Dw_Rep_TchBySchCat_Cls", {Value("290101"), Value(kY), null, null, null}, "Block : North"},
        {"Dw_Rep_TchByAge_AllBlk", {Value("290102"), Value(kY), null, null, null}, "District : Alpha"},
        {"Dw_Rep_TchByCaste", {Value("290102"), Value(kY), null, null, null}, "Block : South"},
        {"Dw_Rep_Tch_List", {Value("2901"), Value(kY), null, null, null}, "District : Alpha"},
        {"Dw_Rep_Tch_List", {null, Value(kY), null, null, null}, "All Districts"},
        {"dw_rep_s3_schwithouteqp_list_Blk", {Value("2901"), Value(kY), null, null, null, Value(3), Value(1)}, "District : Alpha"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        auto s = retrieve(c.layout, c.args);
        ASSERT_GE(s->rowCount(), 1);
        const Object* place = nullptr;
        for (const auto& b : s->layout()->bands)
            if (b.kind == BandKind::Header)
                for (const auto& o : b.objects)
                    if (o.kind == ObjectKind::Column && o.column == "placetext") place = &o;
        ASSERT_NE(place, nullptr) << "no place in the header";
        EXPECT_EQ(s->objectText(*place, 1), c.place);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, HostLists, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

// The names of the table's index are the table's names; every one loads with its texts
// (tests/support/generated_names.h); a table declares its grid; only a management group takes a
// number list; and the names of each report family are there.
TEST(HostListsGenerator, EveryNameLoadsWithItsTexts) {
    rt::Registry reg;
    host::addLayoutFamilies(reg, kFamilies, "host");
    auto indexed = reg.layoutNames(), parsed = host::LayoutFamilies::load(kFamilies).names();
    std::sort(indexed.begin(), indexed.end());
    std::sort(parsed.begin(), parsed.end());
    EXPECT_EQ(indexed, parsed);
    test::forEachGeneratedLayout(reg, [](const Layout& l) {
        if (l.style == Style::Tabular) {
            EXPECT_FALSE(l.grid.empty());
        }
        bool list = false;
        for (const auto& a : l.arguments) list = list || a.type == ArgType::NumberList;
        EXPECT_EQ(list, l.name.ends_with("_G"));
        // a chart is titled in plain words (the page's header keeps the letter-spaced title)
        if (l.graph) {
            EXPECT_EQ(l.graph->title.find("  "), std::string::npos) << l.name << ": " << l.graph->title;
        }
    });
    EXPECT_EQ(loadLayoutByName(reg, "dw_rep_tchbyage_dst_grp").graph->title, "Teachers profile by Age");
    for (const char* name : {"Dw_Rep_TchByAge_Para_Cls_P", "Dw_Rep_TchByPTR_Dst_Grp_G", "dw_rep_tchbysanpos2012_Ts",
                             "Dw_Rep_Tch_List_Regu_Ts", "dw_rep_s3_schwithouteqp_list_Cls_G", "dw_rep_facilities2012Lab_Pan",
                             "dw_rpt_compare_enrcasteage_list", "dw_rep_status", "dw_rpt_EntityMaster",
                             "dw_rep_edi_e_blk_dropout_G"})
        EXPECT_TRUE(reg.generatedLayout(name).has_value()) << name;
    EXPECT_FALSE(reg.generatedLayout("Dw_Rep_TchByAge_Nowhere").has_value());
}

}  // namespace
