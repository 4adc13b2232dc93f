// The census synchronisation: orphan rows of a district removed from the census tables, medium-0
// rows removed, KARVO_KeyVar refreshed from KARVO_Master through a second connection, the boxes of
// a failed connection and of failed pipeline starts.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

#include "census/tables.h"
#include "compile/driver.h"
#include "compile/sync.h"
#include "compile/w_compile.h"
#include "platform/db/schema.h"
#include "platform/db/text.h"
#include "platform/ui/host_services.h"
#include "tests/support/testdb.h"
#include "tests/ui/qt_app.h"

using namespace tavo;

namespace tavo::catalogue {
// These registration functions are declared by hand, so a changed signature shows up here as a
// link error, not as a mismatch with a header.
void registerAll(rt::Registry&);
}
namespace tavo::compile {
void registerAll(rt::Registry&);
void registerWindows(ui::WindowRegistry& windows);
}
namespace tavo::host {
void registerPipes();
}

namespace {

const char* kYear = "2012-13";
// Schools: two in the school list, an orphan in each of two districts.
const char* kKept1 = "23010100101";
// The first four figures are the district: 2301 for the codes starting 2301, 2302 for this one.
// The tests pass "2301" as the district and use the 2302 schools to show that a run stays inside
// it.
const char* kKept2 = "23020100101";
const char* kOrphan1 = "23010100199";
const char* kOrphan2 = "23020100199";
const char* kNew1 = "23010200201";  // in the school list and the master, not yet in KeyVar

// Column names are compared without regard to case, as SQL does for unquoted names, so "SchCd" and
// "SCHCD" count as one column.
bool same(const std::string& a, const std::string& b) { return text::lower(a) == text::lower(b); }

// A fresh database per test and backend, with the census tables, two districts and three schools.
// Orphan codes are deliberately left out of KARVO_School. A test changes tables through tran,
// commits, runs drv, then checks the tables, the status texts in drv->sync and the boxes collected
// in ui.
class Sync : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override {
        catalogue::registerAll(registry);
        compile::registerSyncPipes();
        host::registerPipes();
        dbx = std::make_unique<test::TestDb>(GetParam());
        dbx->connect(tran);
        ASSERT_EQ(census::createCensusTables(tran), 0) << tran.SQLErrText;
        exec("INSERT INTO KARVO_District (DistCd, DistName, StatName, InitYear, PrLimit, UprLimit) VALUES ('2301', 'NORTH', 'lakeland', '2000-01', 5, 8)");
        exec("INSERT INTO KARVO_District (DistCd, DistName, StatName, InitYear, PrLimit, UprLimit) VALUES ('2302', 'SOUTH', 'lakeland', '2000-01', 5, 8)");
        for (const char* s : {kKept1, kKept2, kNew1})
            exec(std::string("INSERT INTO KARVO_School (SchCd, SchName) VALUES ('") + s + "', 'SCHOOL " + s + "')");
        // The refresh opens its second connection from this string. A test can therefore break
        // that connection by changing g.cnt_string while tran stays usable.
        g.cnt_string = dbx->connectString();
        ctx = std::make_unique<rt::Context>(rt::Context{registry, g, tran, ui, &windows});
        drv = std::make_unique<compile::CompileDriver>(*ctx);
    }

    // A failed ASSERT in a helper leaves the helper but not the test: the failure is recorded and
    // the caller goes on with its next statement.
    void exec(const std::string& sql) { ASSERT_EQ(tran.executeImmediate(sql), 0) << sql << ": " << tran.SQLErrText; }

    // One row of a school and year in a census table, every other not-null column given a value.
    void row(const std::string& table, const std::string& school, const std::string& year = kYear,
             const std::string& extraCol = {}, const std::string& extraVal = {}) {
        const db::TableDef* t = census::table(table);
        ASSERT_NE(t, nullptr) << table;
        // The school column is SchCode in some tables and SchCd in the others, so it is taken from
        // the table's definition.
        const std::string schCol = t->column("SchCode") ? "SchCode" : "SchCd";
        std::string cols = schCol + ", Ac_Year", vals = "'" + school + "', '" + year + "'";
        if (!extraCol.empty()) {
            cols += ", " + extraCol;
            vals += ", " + extraVal;
        }
        for (const db::ColumnDef& c : t->columns) {
            if (!c.notNull || c.defaultValue) continue;
            const std::string n = c.name;
            // Columns already written are skipped, or the INSERT would name them twice. With no
            // extra column, extraCol is empty and matches no column name.
            if (same(n, schCol) || same(n, "Ac_Year") || same(n, extraCol)) continue;
            cols += ", " + n;
            // Text columns get '1' and numbers 1, which keeps not-null columns filled without
            // knowing their meaning. A column with a default is left to the database.
            vals += c.type.type == db::ColType::Number ? ", 1" : ", '1'";
        }
        exec("INSERT INTO " + table + " (" + cols + ") VALUES (" + vals + ")");
    }

    long long count(const std::string& sql) {
        db::Value v;
        EXPECT_EQ(tran.selectInto(sql, {}, {&v}), 0) << sql << ": " << tran.SQLErrText;
        // A null result becomes -1, a value no COUNT(*) can give, so it cannot pass for zero rows.
        // EXPECT is used above because ASSERT needs a function returning void.
        return v.isNull() ? -1 : v.toInt();
    }

    // Members are destroyed in reverse order: the driver goes before the context it was built on,
    // the context before the objects it was built from, and tran before the test database. Keep
    // this order when adding members.
    std::unique_ptr<test::TestDb> dbx;
    db::Transaction tran;
    rt::Registry registry;
    ui::WindowRegistry windows;
    rt::Globals g;
    rt::ScriptedServices ui;
    std::unique_ptr<rt::Context> ctx;
    std::unique_ptr<compile::CompileDriver> drv;
};

TEST_P(Sync, OrphanRowsOfTheDistrictLeaveEveryListedTable) {
    std::vector<std::string> tables;
    for (const auto& grp : compile::syncGroups())
        for (const char* t : grp.tables) tables.push_back(t);
    // The exact number makes a table added to or dropped from the groups fail here, instead of
    // silently changing what the loops below cover.
    ASSERT_EQ(tables.size(), 48u);
    for (const std::string& t : tables) {
        // These two tables get Medium explicitly, as 1, because rows of medium 0 are removed by a
        // cleanup of their own and would blur what the orphan check shows.
        const bool medium = t == "KARVO_ENRMEDINSTR" || t == "KARVO_ENRMEDINSTR912";
        for (const char* s : {kKept1, kKept2, kOrphan1, kOrphan2})
            medium ? row(t, s, kYear, "Medium", "1") : row(t, s);
    }
    // An orphan's row of another year stays: only the year asked for is synchronised.
    row("KARVO_TEACHER", kOrphan1, "2011-12");
    // Counts in the medium rows, so the empty-row cleanup leaves them.
    exec("UPDATE KARVO_ENRMEDINSTR SET C1_B = 4");
    exec("UPDATE KARVO_ENRMEDINSTR912 SET C9_B = 4");
    ASSERT_EQ(tran.commit(), 0);

    std::vector<std::string> shown;
    // Records a text when it differs from the last one recorded and the label is visible. Repeated
    // notifications for one text therefore count once, and the final hidden "Ready" is not
    // recorded.
    drv->sync.onChanged = [&] {
        if (drv->sync.st_1_visible && (shown.empty() || shown.back() != drv->sync.st_1)) shown.push_back(drv->sync.st_1);
    };
    drv->c.cbx_harmonize = true;
    EXPECT_TRUE(drv->wf_update_keyvar(kYear, "2301"));
    // The message after << is evaluated only when the check fails, and then the list has a first
    // element.
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();

    for (const std::string& t : tables) {
        const std::string col = t == "KARVO_ENRCASTEMEDIUM" ? "SchCode" : "SchCd";
        const std::string base = "SELECT COUNT(*) FROM " + t + " WHERE Ac_Year = '" + kYear + "' AND " + col + " = '";
        EXPECT_EQ(count(base + kOrphan1 + "'"), 0) << t;
        EXPECT_EQ(count(base + kOrphan2 + "'"), 1) << t << ": another district";
        EXPECT_EQ(count(base + kKept1 + "'"), 1) << t;
    }
    // Two rows were inserted for this orphan, 2012-13 and 2011-12; the one left is the earlier
    // year's.
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM KARVO_TEACHER WHERE SchCd = '") + kOrphan1 + "'"), 1);
    // The groups' texts in order, then the commit; st_1 hidden at the end, red as last set.
    ASSERT_EQ(shown.size(), 15u);
    EXPECT_EQ(shown.front(), "Synchronizing Database (Deleting unwanted records : Attendance)...");
    EXPECT_EQ(shown[4], "Synchronizing Database (Deleting unwanted records : EnrMedium)...");
    EXPECT_EQ(shown.back(), "Synchronizing Database (Saving Changes)...");
    EXPECT_FALSE(drv->sync.st_1_visible);
    EXPECT_EQ(drv->sync.st_1, "Ready");
    EXPECT_EQ(drv->sync.st_1_colour, compile::kRed);
    EXPECT_FALSE(drv->sync.st_counts_visible);
    // The work is committed: a second connection sees it.
    db::Transaction other;
    dbx->connect(other);
    db::Value n;
    ASSERT_EQ(other.selectInto(std::string("SELECT COUNT(*) FROM KARVO_MASTER WHERE SchCd = '") + kOrphan1 + "'", {}, {&n}), 0);
    EXPECT_EQ(n.toInt(), 0);
}

TEST_P(Sync, MediumZeroRowsGoWithoutTheSynchronisation) {
    // Four medium-0 rows result: one for each of the three schools in 2012-13, and one more in
    // 2011-12. The run for 2301 removes those of kKept1 and kOrphan1, which leaves two; the three
    // medium-1 rows are untouched.
    for (const char* s : {kKept1, kOrphan1, kKept2}) {
        row("KARVO_ENRMEDINSTR", s, kYear, "Medium", "0");
        row("KARVO_ENRMEDINSTR", s, kYear, "Medium", "1");
    }
    row("KARVO_ENRMEDINSTR", kKept1, "2011-12", "Medium", "0");
    ASSERT_EQ(tran.commit(), 0);
    drv->c.cbx_harmonize = false;
    EXPECT_TRUE(drv->wf_update_keyvar(kYear, "2301"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_ENRMEDINSTR WHERE Medium = 0 AND Ac_Year = '2012-13' AND SchCd LIKE '2301%'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_ENRMEDINSTR WHERE Medium = 0"), 2);  // other district, other year
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_ENRMEDINSTR WHERE Medium = 1"), 3);  // orphans stay too
    EXPECT_FALSE(drv->sync.st_1_visible);
    // Still empty, not "Ready": with the box unticked the synchronisation never writes its status
    // label.
    EXPECT_TRUE(drv->sync.st_1.empty());
}

TEST_P(Sync, KeyVarRefreshedFromMasterUpdateElseInsert) {
    exec(std::string("INSERT INTO KARVO_Master (SchCd, Ac_Year, SchMgt, SchCat, DistCd, SchStatus) VALUES ('") + kKept1 +
         "', '2012-13', 1, 2, '2301', 1)");
    exec(std::string("INSERT INTO KARVO_Master (SchCd, Ac_Year, SchMgt, SchCat, DistCd) VALUES ('") + kNew1 +
         "', '2012-13', 4, 3, '2301')");
    // Master holds 5 for this school and KeyVar 9. If the refresh ignored the district, the 9
    // expected below would turn into 5.
    exec(std::string("INSERT INTO KARVO_Master (SchCd, Ac_Year, SchMgt) VALUES ('") + kKept2 + "', '2012-13', 5)");
    // This school has a master row but is not in the school list, and the expected result has no
    // KeyVar row for it.
    exec(std::string("INSERT INTO KARVO_Master (SchCd, Ac_Year, SchMgt) VALUES ('") + kOrphan1 + "', '2012-13', 5)");
    // An existing row with outdated values takes the update path: SchMgt goes from 9 to 1,
    // Checkbit from 1 to 0 and Phase from 1 to 3. kNew1 has no KeyVar row and takes the insert
    // path.
    exec(std::string("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, SchMgt, Checkbit, Phase) VALUES ('") + kKept1 +
         "', '2012-13', 9, 1, 1)");
    exec(std::string("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, SchMgt, Checkbit, Phase) VALUES ('") + kKept2 +
         "', '2012-13', 9, 1, 1)");
    ASSERT_EQ(tran.commit(), 0);
    EXPECT_TRUE(drv->wf_update_keyvar(kYear, "2301"));
    EXPECT_TRUE(ui.unexpected.empty());
    EXPECT_EQ(ui.microHelp, (std::vector<std::string>{"Creating Transaction From Karvo_Master...",
                                                      "Connecting to Transaction Tran_SOrcl...",
                                                      "Updating Karvo_KeyVar From Karvo_Master...", "Ready"}));
    db::ResultSet rs;
    ASSERT_EQ(tran.query("SELECT SchCd, SchMgt, SchCat, Checkbit, Phase, SchName, DistName, SchStatus FROM KARVO_KeyVar "
                         "ORDER BY SchCd",
                         {}, rs),
              0)
        << tran.SQLErrText;
    std::vector<std::string> got;
    for (const auto& r : rs.rows) {
        std::string line;
        // Nulls print as nothing, so "9||1" means a null SchCat. The bar is left out while the
        // line is empty, which works because the first column, the school code, always has text.
        for (const auto& v : r) line += (line.empty() ? "" : "|") + v.toString();
        got.push_back(line);
    }
    EXPECT_EQ(got, (std::vector<std::string>{
                       "23010100101|1|2|0|3|SCHOOL 23010100101|NORTH|1",
                       "23010200201|4|3|0|3|SCHOOL 23010200201|NORTH|",
                       "23020100101|9||1|1|||0",  // another district: untouched
                   }));
}

TEST_P(Sync, FailedConnectionIsReportedAndNothingRefreshed) {
    exec(std::string("INSERT INTO KARVO_Master (SchCd, Ac_Year, SchMgt) VALUES ('") + kKept1 + "', '2012-13', 1)");
    ASSERT_EQ(tran.commit(), 0);
    g.cnt_string = "/nonexistent-folder/none/census.db";
    // A recognisable password, so that the search in the box text below would find it if the error
    // message repeated it.
    g.usr_pass = "secret-word";
    ui.expect("Error in connection to Tran_SOrcl");
    EXPECT_FALSE(drv->wf_update_keyvar(kYear, ""));
    EXPECT_TRUE(ui.unexpected.empty());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_FALSE(ui.boxes[0].text.empty());
    EXPECT_EQ(ui.boxes[0].text.find("secret-word"), std::string::npos);
    // The one master row belongs to a listed school, so a refresh that went ahead would have left
    // a row here.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_KeyVar"), 0);
    EXPECT_TRUE(drv->sync.st_counts_visible);
}

TEST_P(Sync, FailedPipelineStartIsShownAndTheRunReportsFailure) {
    // Without the district table the source selection fails.
    exec("DROP TABLE KARVO_District");
    // Committed before the run, so that the second connection also finds the table gone.
    ASSERT_EQ(tran.commit(), 0);
    ui.expect("Error in Pipe Line", 1,
              "Error : Fatal SQL error in source. Error Object : 'p_vedez_master2keyvar_update'");
    EXPECT_FALSE(drv->wf_update_keyvar(kYear, "2301"));
    EXPECT_TRUE(ui.unexpected.empty()) << (ui.unexpected.empty() ? "" : ui.unexpected.front());
}

// The teacher pipeline under the host's name, copying the given columns of the part-time instructors.
void teacherPipe(std::vector<std::string> columns) {
    db::PipeDefinition d;
    d.name = "p_karvo_teacher_rte";
    std::string list;
    for (const auto& c : columns) list += (list.empty() ? "" : ", ") + c;
    // The district is used as a prefix: "2301" matches its schools, and an empty district becomes
    // '%' and matches every school.
    d.sourceSql = "SELECT " + list +
                  " FROM KARVO_Teacher WHERE Ac_Year = :tyear AND Category = 5 AND SchCd LIKE "
                  "CAST(:tdistcd AS VARCHAR(11)) || '%'";
    d.arguments = {"tyear", "tdistcd"};
    d.destinationTable = "KARVO_Teacher_RTE";
    d.destinationColumns = columns;
    // Four columns means SlNo is among them, which makes the key complete. With three, the
    // definition keeps its default type and has no key columns.
    if (columns.size() == 4) {  // with the serial number: update the rows of an earlier run
        d.keyColumns = {"SchCd", "Ac_Year", "SlNo"};
        d.type = db::PipeType::Update;
    }
    // Pipe definitions are kept for the whole process, not per registry, so this one replaces the
    // host's until TearDown registers the host's again.
    ui::registerPipeDefinition(d);
}

class SyncTeachers : public Sync {
protected:
    void SetUp() override {
        // The base set-up comes first: the inserts below need its tables, and the tick needs its
        // driver.
        Sync::SetUp();
        struct T {
            const char* school;
            int slno, category;
        };
        // Two part-time instructors (category 5), one in each district, and one other teacher in
        // 2301 who must survive every run.
        for (const T& t : {T{kKept1, 1, 5}, T{kKept1, 2, 1}, T{kKept2, 1, 5}})
            exec("INSERT INTO KARVO_Teacher (SchCd, Ac_Year, SlNo, Category) VALUES ('" + std::string(t.school) +
                 "', '2012-13', " + std::to_string(t.slno) + ", " + std::to_string(t.category) + ")");
        ASSERT_EQ(tran.commit(), 0);
        drv->c.cbx_xcludertetch = true;
    }
    void TearDown() override { host::registerPipes(); }
};

TEST_P(SyncTeachers, PartTimeInstructorsOfTheDistrictExcluded) {
    teacherPipe({"SchCd", "Ac_Year", "SlNo", "Category"});
    EXPECT_TRUE(drv->wf_update_keyvar(kYear, "2301"));
    EXPECT_TRUE(ui.unexpected.empty()) << (ui.unexpected.empty() ? "" : ui.unexpected.front());
    // Of the three teachers, the 2301 instructor is copied and then deleted from KARVO_Teacher.
    // The other 2301 teacher and the 2302 instructor stay until the second run takes the latter.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Teacher_RTE WHERE Category = 5"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Teacher WHERE Category = 5 AND SchCd LIKE '2301%'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Teacher WHERE Category = 1"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Teacher WHERE SchCd LIKE '2302%'"), 1);
    // A second run finds the table in place and does the other district.
    EXPECT_TRUE(drv->wf_update_keyvar(kYear, "2302"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Teacher WHERE Category = 5"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Teacher"), 1);
    EXPECT_FALSE(drv->sync.dw_error_visible);
}

TEST_P(SyncTeachers, RowsInErrorKeepEveryTeacher) {
    // Without the serial number every row breaks the table's key.
    teacherPipe({"SchCd", "Ac_Year", "Category"});
    EXPECT_FALSE(drv->wf_update_keyvar(kYear, ""));
    EXPECT_TRUE(ui.unexpected.empty()) << (ui.unexpected.empty() ? "" : ui.unexpected.front());
    EXPECT_TRUE(drv->sync.dw_error_visible);
    // The empty district selects both instructors, and both rows fail. The teachers are deleted
    // only after a copy without row errors, so all three remain.
    EXPECT_EQ(drv->sync.dw_error.size(), 2u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Teacher"), 3);
}

TEST_P(SyncTeachers, FailedTeacherPipelineNamesItself) {
    // The definition declares no arguments while the run supplies some, so the start fails before
    // any row is read and no teacher is deleted.
    ui::registerPipeDefinition(db::PipeDefinition{"p_karvo_teacher_rte", "SELECT SchCd FROM KARVO_Teacher", {}, "KARVO_Teacher_RTE",
                                                  {"SCHCD"}, {}, db::PipeType::Insert, 100, 100, {}});
    ui.expect("Error in Pipe Line", 1, "Error : Wrong arguments. Error Object : 'p_karvo_teacher_rte'");
    EXPECT_FALSE(drv->wf_update_keyvar(kYear, "2301"));
    EXPECT_TRUE(ui.unexpected.empty()) << (ui.unexpected.empty() ? "" : ui.unexpected.front());
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Teacher"), 3);
}

// The window's "Synchronize database" box: the end is announced only when the synchronisation ran.
TEST_P(Sync, HarmonizeClickAnnouncesOnlyASynchronisationThatRan) {
    exec(std::string("INSERT INTO KARVO_Master (SchCd, Ac_Year) VALUES ('") + kOrphan1 + "', '2012-13')");
    ASSERT_EQ(tran.commit(), 0);
    test::qtApp();
    // A driver that returns at once keeps a modal window from waiting for input that never comes.
    windows.setModalDriver([](ui::Window&) {});
    compile::registerAll(registry);
    compile::registerWindows(windows);
    ui.answerAll(1);
    std::unique_ptr<compile::w_compile> w(dynamic_cast<compile::w_compile*>(ui::openWindow(*ctx, "w_compile", {})));
    ASSERT_TRUE(w);
    QCoreApplication::processEvents();
    auto over = [this] {
        int n = 0;
        for (const auto& b : ui.boxes) n += b.text == "Synchronization of the database is over.";
        return n;
    };
    struct Case {
        std::string connect;
        int overBoxes;
    };
    const std::string good = dbx->connectString();
    // The failing connection comes first. Its click shows the connection box and no end message;
    // the good one shows the end message and no connection box.
    for (const Case& c : {Case{"/nonexistent-folder/none/census.db", 0}, Case{good, 1}}) {
        ui.boxes.clear();
        g.cnt_string = c.connect;
        // The box may still be ticked from the previous case, and the work starts on ticking, so
        // it is cleared first.
        if (w->cbx_harmonize->isChecked()) w->cbx_harmonize->click();  // unticking does nothing
        w->cbx_harmonize->click();
        int connectBoxes = 0;
        for (const auto& b : ui.boxes) connectBoxes += b.title == "Error in connection to Tran_SOrcl";
        EXPECT_EQ(over(), c.overBoxes) << c.connect;
        EXPECT_EQ(connectBoxes, c.overBoxes ? 0 : 1) << c.connect;
    }
    // The orphan master row went with the first click already: the synchronisation commits before connecting.
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM KARVO_Master WHERE SchCd = '") + kOrphan1 + "'"), 0);
    EXPECT_TRUE(w->st_1->isHidden());
}

// A derived fixture is a suite of its own and needs its own instantiation; that of Sync does not
// cover it.
INSTANTIATE_TEST_SUITE_P(Backends, SyncTeachers, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

INSTANTIATE_TEST_SUITE_P(Backends, Sync, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

TEST(PipeError, BoxTextForEachCode) {
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {-1, "Error : Pipe open failed. Error Object : 'p_x'"},
        {-5, "Error : Missing connection. Error Object : 'p_x'"},
        {-10, "Error : Maximum number of errors exceeded. Error Object : 'p_x'"},
        {-11, "Error : . Error Object : 'p_x'"},
        {-14, "Error : . Error Object : 'p_x'"},
        {-18, "Error : Destination database is read-only. Error Object : 'p_x'"},
        {1, "Error : . Error Object : 'p_x'"},
    };
    // A new context for each code, so that the single box counted belongs to that code. Codes
    // without a text of their own, such as -11 or 1, still give a box, with nothing between "Error
    // : " and the full stop.
    for (const Case& c : cases) {
        rt::Registry registry;
        rt::Globals g;
        rt::ScriptedServices ui;
        db::Transaction tr;
        rt::Context ctx{registry, g, tr, ui};
        ui.answerAll(1);
        compile::wf_pipe_error(ctx, c.code, "p_x");
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].title, "Error in Pipe Line");
        EXPECT_EQ(ui.boxes[0].text, c.text) << c.code;
    }
}

}  // namespace
