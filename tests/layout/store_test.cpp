// The data store on a small editable table: retrieval, lists, errors, edits and update, sort,
// filter, modify/describe, sharing, generated grids, save-as files and report files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/layout/saveas.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "tests/support/file_limit.h"
#include "tests/support/testdb.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

const char* kLayout = R"YAML(name: d_items
style: tabular
arguments:
  - {name: TMin, type: number}
  - {name: TIds, type: number list}
sql: |
  SELECT id, name, qty FROM items
  WHERE (CAST(:TMin AS INTEGER) IS NULL OR qty >= :TMin) AND id IN (:TIds)
columns:
  - {name: id, label: Id}
  - {name: name, type: string, label: Item name}
  - {name: qty, format: "#,##0"}
computed:
  - {name: double_qty, expression: "qty * 2"}
grid: [name, c_double]
bands:
  header:
    - {text: "Items && more", name: t_title}
  detail:
    - {column: name}
    - {expression: "double_qty", name: c_double}
  summary:
    - {expression: "Sum(qty for all)", name: s_qty}
update:
  table: items
  keys: [id]
)YAML";

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Store : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override {
        db_ = std::make_unique<test::TestDb>(GetParam());
        db_->connect(tr_);
        ASSERT_EQ(tr_.execute("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(30), qty INTEGER)"), 0);
        const std::tuple<int, const char*, Value> rows[] = {
            {1, "pen", Value(1200)}, {2, "ink, blue", Value(5)}, {3, "say \"hi\"", Value()}, {4, "pad", Value(40)}};
        for (const auto& [id, name, qty] : rows)
            ASSERT_EQ(tr_.execute("INSERT INTO items VALUES (?, ?, ?)", {id, name, qty}), 0) << tr_.SQLErrText;
        ASSERT_EQ(tr_.commit(), 0);
        store_.setLayout(parseLayout(kLayout, "d_items.yaml"));
        store_.setTransObject(&tr_);
    }
    ArgValues all() { return {Value(), ArgValue({Value(1), Value(2), Value(3), Value(4)})}; }
    // `s` over another selection of the items, without the layout's arguments.
    void selecting(DataStore& s, const std::string& sql) {
        Layout l = parseLayout(kLayout, "x.yaml");
        l.arguments.clear();
        l.sql = sql;
        s.setLayout(l);
        s.setTransObject(&tr_);
    }

    std::unique_ptr<test::TestDb> db_;
    db::Transaction tr_;
    DataStore store_;
    test::TempDir dir_;
};

TEST_P(Store, RetrievesWithListsAndNullsAndKeepsErrors) {
    struct Case {
        ArgValues args;
        long long rows;
    } cases[] = {
        {{Value(), ArgValue({Value(1), Value(3)})}, 2},
        {{Value(10), ArgValue({Value(1), Value(2), Value(4)})}, 2},
        {{Value(), ArgValue(std::vector<Value>{})}, 0},
        {{Value(), Value(2)}, 1},                            // one value for a list
        {{Value(), ArgValue({Value(4)}), Value("extra")}, 1},  // extra arguments are ignored
        {{Value()}, 0},                                      // a missing list is null
        {{Value("1; DROP TABLE items"), all().back()}, -1},  // not a number
    };
    for (const auto& c : cases) EXPECT_EQ(store_.retrieve(c.args), c.rows) << store_.lastError();
    EXPECT_EQ(store_.retrieve(all()), 4);

    Layout bad = parseLayout(kLayout, "x.yaml");
    bad.sql = "SELECT id, name, qty FROM no_such_table";
    DataStore s;
    s.setLayout(bad);
    s.setTransObject(&tr_);
    EXPECT_EQ(s.retrieve({}), -1);
    EXPECT_NE(s.lastError().find("no_such_table"), std::string::npos) << s.lastError();
    EXPECT_EQ(s.rowCount(), 0);
}

// A retrieval only reads: a layout whose selection would change data is refused (PostgreSQL,
// read-only) or cannot be written (SQLite), and the transaction's own work goes on as before.
TEST_P(Store, ARetrievalChangesNoData) {
    ASSERT_EQ(tr_.execute("UPDATE items SET qty = 7 WHERE id = 4"), 0);  // pending work of the session
    DataStore s;
    selecting(s, "WITH d AS (DELETE FROM items RETURNING id, name, qty) SELECT id, name, qty FROM d");
    EXPECT_EQ(s.retrieve({}), -1);
    if (GetParam() == test::Backend::PostgreSQL) {
        EXPECT_NE(s.lastError().find("read-only transaction"), std::string::npos) << s.lastError();
    }
    EXPECT_EQ(store_.retrieve(all()), 4) << store_.lastError();  // reads go on
    std::optional<std::int64_t> qty;
    ASSERT_EQ(tr_.selectInto("SELECT qty FROM items WHERE id = 4", {}, {&qty}), 0);
    EXPECT_EQ(qty, 7);
    ASSERT_EQ(tr_.execute("UPDATE items SET qty = 8 WHERE id = 4"), 0) << tr_.SQLErrText;  // still writable
    ASSERT_EQ(tr_.commit(), 0);
    db::Transaction other;
    db_->connect(other);
    std::optional<std::int64_t> n;
    ASSERT_EQ(other.selectInto("SELECT COUNT(*) FROM items", {}, {&n}), 0);
    EXPECT_EQ(n, 4);
}

// On PostgreSQL a selection is planned for the arguments of each run, however often it runs (the
// server would keep one plan for any arguments from the sixth run on), and the session keeps its
// own setting for every other statement.
TEST_P(Store, ASelectionIsPlannedForTheArgumentsOfEachRun) {
    if (GetParam() != test::Backend::PostgreSQL) GTEST_SKIP() << "a server's plan cache";
    DataStore s;
    selecting(s, "SELECT id, current_setting('plan_cache_mode') AS name, qty FROM items WHERE id = 1");
    for (int run = 1; run <= 7; ++run) {
        ASSERT_EQ(s.retrieve({}), 1) << s.lastError();
        EXPECT_EQ(s.getItem(1, "name").toString(), "force_custom_plan") << "run " << run;
    }
    std::optional<std::string> mode;
    ASSERT_EQ(tr_.selectInto("SELECT current_setting('plan_cache_mode')", {}, {&mode}), 0) << tr_.SQLErrText;
    EXPECT_EQ(mode, "auto");
}

TEST_P(Store, EditsAreWrittenThroughTheUpdateTableWithoutCommit) {
    ASSERT_EQ(store_.retrieve(all()), 4);
    ASSERT_EQ(store_.setSort("id A"), 1);
    store_.sort();
    ASSERT_EQ(store_.setItem(1, "qty", Value(7)), 1);
    ASSERT_EQ(store_.deleteRow(2), 1);
    const long long nr = store_.insertRow(0);
    store_.setItem(nr, "id", Value(9));
    store_.setItem(nr, "name", Value("new"));
    ASSERT_EQ(store_.update(), 1) << store_.lastError();
    db::ResultSet rs;
    ASSERT_EQ(tr_.query("SELECT id, qty FROM items ORDER BY id", {}, rs), 0);
    ASSERT_EQ(rs.rows.size(), 4u);
    EXPECT_EQ(rs.rows[0][1].toInt(), 7);
    EXPECT_EQ(rs.rows[1][0].toInt(), 3);
    EXPECT_EQ(rs.rows[3][0].toInt(), 9);
    tr_.rollback();  // the store committed nothing
    ASSERT_EQ(tr_.query("SELECT COUNT(*) FROM items WHERE id = 2", {}, rs), 0);
    EXPECT_EQ(rs.rows[0][0].toInt(), 1);

    // A key another row holds is refused at the edit; one that another session takes after the
    // edit makes the statement fail, which is reported with the edits still pending.
    ASSERT_EQ(store_.retrieve(all()), 4);
    EXPECT_EQ(store_.setItem(1, "id", Value(2)), -1);
    EXPECT_NE(store_.lastError().find("id 2"), std::string::npos) << store_.lastError();
    ASSERT_EQ(store_.setItem(1, "id", Value(50)), 1);
    ASSERT_EQ(tr_.execute("INSERT INTO items (id, name, qty) VALUES (50, 'late', 1)"), 0);
    EXPECT_EQ(store_.update(), -1);
    EXPECT_FALSE(store_.lastError().empty());
    EXPECT_TRUE(store_.hasChanges());
}

TEST_P(Store, SortFilterModifyDescribeShare) {
    ASSERT_EQ(store_.retrieve(all()), 4);
    ASSERT_EQ(store_.setSort("qty D, name A"), 1);
    store_.sort();
    EXPECT_EQ(store_.getItem(1, "name").toString(), "pen");
    EXPECT_TRUE(store_.getItem(4, "qty").isNull());  // nulls sort low
    EXPECT_EQ(store_.setSort("nope A"), -1);
    ASSERT_EQ(store_.setFilter("double_qty > 20"), 1);
    store_.filter();
    EXPECT_EQ(store_.rowCount(), 2);
    EXPECT_EQ(store_.filteredCount(), 2);
    EXPECT_EQ(store_.objectText(*store_.layout()->findObject("s_qty"), 1), "1240");
    EXPECT_EQ(store_.getItemText(1, "qty"), "1,200");
    EXPECT_EQ(store_.setFilter("qty >"), -1);
    store_.setFilter("");
    store_.filter();
    EXPECT_EQ(store_.rowCount(), 4);

    struct Case {
        const char* modify;
        const char* error;  // "" = accepted
        const char* property;
        const char* described;
    } cases[] = {
        {"Layout.Print.Preview = Yes", "", "Layout.Print.Preview", "yes"},
        {"Layout.Print.Preview = No", "", "Layout.Print.Preview", "no"},
        {"Layout.Print.Preview.Zoom = 95", "", "Layout.Print.Preview.Zoom", "95"},
        {"t_title.Text = 'Table No. : 12'", "", "t_title.Text", "Table No. : 12"},
        {"t_title.Width = 300 t_title.Visible = 0", "", "t_title.Width", "300"},
        {"t_title.Color = 255", "unsupported", "t_title.Color", "!"},
        {"nothing.Text = 'x'", "unknown", "nothing.Text", "!"},
        {"Layout.Print.Preview = Maybe", "Yes or No", "Layout.Print.Preview", "no"},
    };
    for (const auto& c : cases) {
        const std::string err = store_.modify(c.modify).error();
        if (*c.error == 0) EXPECT_EQ(err, "") << c.modify;
        else EXPECT_NE(err.find(c.error), std::string::npos) << c.modify << " -> " << err;
        EXPECT_EQ(store_.describe(c.property), c.described) << c.property;
    }
    EXPECT_FALSE(store_.objectVisible(*store_.layout()->findObject("t_title"), 1));
    EXPECT_EQ(store_.describe("Layout.Table.Select"), store_.getSQLSelect());

    DataStore second;
    second.setLayout(parseLayout(kLayout, "again.yaml"));
    ASSERT_EQ(store_.shareData(second), 1);
    store_.setItem(1, "name", Value("shared"));
    EXPECT_EQ(second.getItem(1, "name").toString(), "shared");
}

TEST_P(Store, GridFromSelectKeepsDuplicateNames) {
    DataStore g;
    g.setTransObject(&tr_);
    ASSERT_TRUE(g.createFromSelect("SELECT id, name, id FROM items ORDER BY id")) << g.lastError();
    ASSERT_EQ(g.columnCount(), 3);
    EXPECT_EQ(g.layout()->columns[0].name, "id");
    EXPECT_EQ(g.layout()->columns[2].name, "id");
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.getItem(2, 3).toInt(), 2);
    EXPECT_EQ(g.layout()->columns[0].label, "id");
    // its own grid: a column each, the one selected twice under a name of its own, each heading
    // over its column
    EXPECT_EQ(g.layout()->grid, (std::vector<std::string>{"id", "name", "id_3"}));
    for (const auto& b : g.layout()->bands)
        for (size_t i = 0; i < b.objects.size(); ++i) {
            EXPECT_EQ(b.objects[i].gridFirst, static_cast<int>(i)) << b.objects[i].text;
            EXPECT_EQ(b.objects[i].gridLast, static_cast<int>(i)) << b.objects[i].text;
        }
    test::TempDir dir;
    ASSERT_EQ(saveAs(g, dir.file("grid.psr"), SaveAsType::Report).error(), "");
    DataStore back;
    ASSERT_EQ(readReportFile(dir.file("grid.psr"), back).error(), "");
    ASSERT_EQ(back.columnCount(), 3);
    EXPECT_EQ(back.layout()->grid, g.layout()->grid);
    EXPECT_EQ(back.row(4).values, g.row(4).values);
    EXPECT_FALSE(g.createFromSelect("SELECT FROM WHERE"));
    EXPECT_FALSE(g.lastError().empty());
}

TEST_P(Store, SavesEveryFormatAndReadsReportFilesBack) {
    ASSERT_EQ(store_.retrieve(all()), 4);
    store_.setSort("id A");
    store_.sort();
    ASSERT_EQ(store_.modify("t_title.Text = 'Table No. : 3'").error(), "");
    struct Case {
        SaveAsType type;
        const char* file;
        const char* contains;
    } cases[] = {
        {SaveAsType::CSV, "a.csv", "2,\"ink, blue\",5\r\n"},
        {SaveAsType::CSVHeaders, "b.csv", "Id,Item name,qty\r\n1,pen,1200\r\n"},
        {SaveAsType::Text, "a.txt", "3\tsay \"hi\"\t\r\n"},
        {SaveAsType::TextHeaders, "b.txt", "Id\tItem name\tqty\r\n"},
        {SaveAsType::HTMLTable, "a.html", "<td>say &quot;hi&quot;</td>"},
        {SaveAsType::SQL, "a.sql", "INSERT INTO items (id, name, qty) VALUES (3, 'say \"hi\"', NULL);"},
        {SaveAsType::SYLK, "a.slk", "C;Y2;X2;K\"ink, blue\""},
        {SaveAsType::SYLKHeaders, "b.slk", "C;Y1;X2;K\"Item name\""},
        {SaveAsType::DIF, "a.dif", "TUPLES\r\n0,4\r\n"},
        {SaveAsType::Dbase3, "a.dbf", "ITEMNAME"},
        {SaveAsType::Excel, "a.xlsx", "PK"},
        {SaveAsType::ExcelHeaders, "b.xlsx", "PK"},
        {SaveAsType::Report, "a.psr", "TAVO@K report"},
    };
    for (const auto& c : cases) {
        const std::string path = dir_.file(c.file);
        ASSERT_EQ(saveAs(store_, path, c.type).error(), "") << c.file;
        EXPECT_NE(slurp(path).find(c.contains), std::string::npos) << c.file << ":\n" << slurp(path);
    }
    for (auto t : {SaveAsType::Dbase2, SaveAsType::WKS, SaveAsType::WK1Headers, SaveAsType::WindowsMetafile})
        EXPECT_NE(saveAs(store_, dir_.file("x"), t).error().find("not supported"), std::string::npos);

    // dBase III: header length, record count and record length agree with the file size.
    const std::string dbf = slurp(dir_.file("a.dbf"));
    ASSERT_GT(dbf.size(), 32u);
    const auto u8 = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(dbf[i])); };
    EXPECT_EQ(u8(0), 3u);
    EXPECT_EQ(u8(4), 4u);
    EXPECT_EQ(u8(8) + 256 * u8(9) + 4 * (u8(10) + 256 * u8(11)) + 1, dbf.size());

    DataStore back;
    ASSERT_EQ(readReportFile(dir_.file("a.psr"), back).error(), "");
    ASSERT_EQ(back.rowCount(), store_.rowCount());
    for (long long r = 1; r <= back.rowCount(); ++r) EXPECT_EQ(back.row(r).values, store_.row(r).values);
    EXPECT_EQ(back.describe("t_title.Text"), "Table No. : 3");
    EXPECT_EQ(back.arguments().size(), 2u);
    EXPECT_EQ(back.arguments()[1].toString(), "1,2,3,4");
    EXPECT_EQ(back.objectText(*back.layout()->findObject("c_double"), 1), "2400");
}

TEST_P(Store, CodeTablesShowTextsFromListsAndDropDownLayouts) {
    ASSERT_EQ(tr_.execute("CREATE TABLE kinds (kind_id INTEGER, kind_desc VARCHAR(20))"), 0);
    ASSERT_EQ(tr_.execute("INSERT INTO kinds VALUES (1200, 'gross'), (40, 'two score')"), 0);
    test::TempDir lib;
    std::ofstream(lib.file("ddw_kinds.yaml")) << "name: ddw_kinds\nsql: SELECT kind_id, kind_desc FROM kinds\n"
                                                 "columns: [kind_id, {name: kind_desc, type: string}]\n";
    std::ofstream(lib.file("d_coded.yaml")) << "name: d_coded\nsql: SELECT id, qty FROM items ORDER BY id\n"
                                               "columns: [id, qty]\ncodetables:\n"
                                               "  id: {values: [[1, one], [2, two]]}\n"
                                               "  qty: {layout: ddw_kinds, data: kind_id, display: kind_desc}\n";
    rt::Registry reg;
    reg.addLayoutFolder(lib.path(), "test");
    DataStore s(&reg);
    ASSERT_TRUE(s.setDataObject("d_coded")) << s.lastError();
    s.setTransObject(&tr_);
    ASSERT_EQ(s.retrieve({}), 4);
    const std::tuple<long long, const char*, const char*> cases[] = {
        {1, "id", "one"}, {2, "id", "two"}, {3, "id", "3"}, {1, "qty", "gross"}, {4, "qty", "two score"},
        {2, "qty", "5"}, {3, "qty", ""}};
    for (const auto& [r, col, want] : cases) EXPECT_EQ(s.getItemText(r, col), want) << r << " " << col;
    // The spreadsheet and text saves write the texts the page shows (a code without a text stays
    // the code); SQL inserts and the report file keep the codes, to be read back as data.
    const struct {
        SaveAsType type;
        const char* file;
        const char* contains;
        const char* lacks;
    } saves[] = {
        {SaveAsType::CSVHeaders, "c.csv", "id,qty\r\none,gross\r\ntwo,5\r\n3,\r\n4,two score\r\n", nullptr},
        {SaveAsType::TextHeaders, "c.txt", "two\t5\r\n", "\n2\t"},
        {SaveAsType::HTMLTable, "c.html", "<td>two score</td>", nullptr},
        {SaveAsType::SQL, "c.sql", "VALUES (1, 1200);", "gross"},
        {SaveAsType::Report, "c.psr", "TAVO@K report", "T5:gross"},
    };
    for (const auto& c : saves) {
        const std::string path = dir_.file(c.file);
        ASSERT_EQ(saveAs(s, path, c.type).error(), "") << c.file;
        const std::string text = slurp(path);
        EXPECT_NE(text.find(c.contains), std::string::npos) << c.file << ":\n" << text;
        if (c.lacks) {
            EXPECT_EQ(text.find(c.lacks), std::string::npos) << c.file << ":\n" << text;
        }
    }
    // A save written as the rows are read shows the same texts: the drop-down layout is read
    // before the rows come, not in the middle of them.
    DataStore streamed(&reg);
    ASSERT_TRUE(streamed.setDataObject("d_coded")) << streamed.lastError();
    streamed.setTransObject(&tr_);
    StreamedSave save(dir_.file("s.csv"), SaveAsType::CSVHeaders);
    streamed.streamRowsTo(&save);
    ASSERT_EQ(streamed.retrieve({}), 4) << streamed.lastError();
    EXPECT_EQ(streamed.streamedRows(), 4);
    ASSERT_EQ(save.finish().error(), "");
    EXPECT_EQ(slurp(dir_.file("s.csv")), slurp(dir_.file("c.csv")));
}

// A label's {Name} is the value of the retrieval argument of that name: a column headed by the
// year it counts saves with that year in its heading.
TEST_P(Store, LabelsNameTheArgumentsTheyShow) {
    Layout l = parseLayout(R"YAML(name: d_years
arguments:
  - {name: TYear, type: string}
  - {name: TIds, type: number list}
sql: SELECT id, qty FROM items WHERE id IN (:TIds) ORDER BY id
columns:
  - {name: id, label: "Items {TIds}"}
  - {name: qty, label: "Quantity {TYear} {TOther}"}
)YAML", "d_years.yaml");
    DataStore s;
    s.setLayout(l);
    s.setTransObject(&tr_);
    ASSERT_EQ(s.retrieve({Value("2012-13"), ArgValue({Value(1), Value(2)})}), 2);
    const std::string path = dir_.file("y.csv");
    ASSERT_EQ(saveAs(s, path, SaveAsType::CSVHeaders).error(), "");
    EXPECT_EQ(slurp(path).substr(0, slurp(path).find('\r')), "\"Items 1,2\",Quantity 2012-13 {TOther}");
    ASSERT_EQ(s.retrieve({Value(), ArgValue({Value(1)})}), 1);
    ASSERT_EQ(saveAs(s, path, SaveAsType::CSVHeaders).error(), "");
    EXPECT_EQ(slurp(path).substr(0, slurp(path).find('\r')), "Items 1,Quantity {TOther}");
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_P(Store, AFailedSaveReportsItAndKeepsTheOldFile) {
    ASSERT_EQ(store_.retrieve(all()), 4);
    const SaveAsType types[] = {SaveAsType::CSVHeaders, SaveAsType::TextHeaders, SaveAsType::SQL, SaveAsType::DIF,
                                SaveAsType::Dbase3,     SaveAsType::HTMLTable,   SaveAsType::ExcelHeaders,
                                SaveAsType::SYLK,       SaveAsType::Report};
    for (SaveAsType t : types) {
        SCOPED_TRACE(exporter(t).name);
        test::TempDir dir;
        const std::string path = dir.file("r" + saveAsExtension(t));
        std::ofstream(path) << "old contents";
        std::string problem;
        {
            const test::FileSizeLimit full(16);  // the disk fills up after 16 bytes
            problem = saveAs(store_, path, t).error();
        }
        EXPECT_NE(problem.find("cannot write"), std::string::npos) << problem;
        EXPECT_NE(problem.find(std::strerror(EFBIG)), std::string::npos) << problem;  // the cause, named
        EXPECT_EQ(slurp(path), "old contents");
        EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"r" + saveAsExtension(t)});  // no temporary file left
        // A device that is full: written in place, and the failure is reported.
        EXPECT_NE(saveAs(store_, "/dev/full", t).error().find("cannot write /dev/full"), std::string::npos);
        // Saved again with room, the file is replaced whole.
        ASSERT_EQ(saveAs(store_, path, t).error(), "");
        EXPECT_NE(slurp(path), "old contents");
        EXPECT_EQ(filesIn(dir.path()).size(), 1u);
    }
    // Places no file can be written: nothing is created, the problem is told.
    std::ofstream(dir_.file("plain")) << "x";
    std::filesystem::create_directory(dir_.file("folder"));
    const std::string cases[] = {dir_.file("plain") + "/r.csv", dir_.file(std::string(300, 'n') + ".csv"),
                                 dir_.file("no/such/folder/r.csv"), dir_.file("folder")};
    for (const auto& path : cases) {
        const std::string p = saveAs(store_, path, SaveAsType::CSV).error();
        EXPECT_NE(p.find("cannot write " + path), std::string::npos) << p;
    }
    EXPECT_EQ(filesIn(dir_.path()), (std::vector<std::string>{"folder", "plain"}));
    EXPECT_EQ(slurp(dir_.file("plain")), "x");
}

TEST_P(Store, RefusesToSaveOverTheOpenDatabase) {
    const std::string dbFile = tr_.databaseFile();
    if (GetParam() != test::Backend::SQLite) {
        EXPECT_EQ(dbFile, "");
        return;
    }
    ASSERT_FALSE(dbFile.empty());
    ASSERT_EQ(store_.retrieve(all()), 4);
    const std::string before = slurp(dbFile);
    // By its own name and through a link to it.
    const std::string link = dir_.file("link.csv");
    std::filesystem::create_symlink(dbFile, link);
    for (const auto& path : {dbFile, link}) {
        for (SaveAsType t : {SaveAsType::CSV, SaveAsType::Report, SaveAsType::ExcelHeaders}) {
            EXPECT_NE(saveAs(store_, path, t).error().find("cannot save over the open database file"),
                      std::string::npos);
        }
        EXPECT_NE(writeReportFile(store_, path).error().find("open database file"), std::string::npos);
    }
    EXPECT_EQ(slurp(dbFile), before);
    EXPECT_EQ(store_.retrieve(all()), 4);
}

TEST(SaveAsNames, ByPositionNameAndExtension) {
    EXPECT_EQ(saveAsNames().size(), 19u);
    EXPECT_EQ(saveAsNames()[8], "TAVO@K report");
    EXPECT_EQ(saveAsByName("excel WITH headers"), SaveAsType::ExcelHeaders);
    EXPECT_EQ(saveAsByName("pdf"), std::nullopt);
    EXPECT_EQ(saveAsFromExtension("x/Report.PSR"), SaveAsType::Report);
    EXPECT_EQ(saveAsFromExtension("x.dbf"), SaveAsType::Dbase3);
    EXPECT_EQ(saveAsFromExtension("x.doc"), std::nullopt);
    EXPECT_EQ(saveAsFromExtension("x.HTM"), SaveAsType::HTMLTable);
    EXPECT_EQ(saveAsFromExtension("x.xls"), SaveAsType::ExcelHeaders);
    // One table: each row stands at its position, a format with headers has its twin without.
    for (size_t i = 0; i < exporters().size(); ++i) {
        const Exporter& e = exporters()[i];
        EXPECT_EQ(static_cast<size_t>(e.type), i + 1) << e.name;
        EXPECT_EQ(exporter(e.twin).twin, e.type) << e.name;
        EXPECT_EQ(withHeaders(e.type, e.headers), e.type) << e.name;
        if (e.twin != e.type) {
            EXPECT_NE(exporter(e.twin).headers, e.headers) << e.name;
        }
        EXPECT_EQ(saveAsFromExtension(std::string("f") + e.extensions.front()).has_value(), true) << e.name;
    }
    EXPECT_EQ(withHeaders(SaveAsType::CSV, true), SaveAsType::CSVHeaders);
    EXPECT_EQ(withHeaders(SaveAsType::SYLKHeaders, false), SaveAsType::SYLK);
    EXPECT_EQ(saveAsExtension(SaveAsType::Dbase2), ".dbf");
}

INSTANTIATE_TEST_SUITE_P(Backends, Store, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace

// A group total on every row is worked out once per group and follows every change of the rows:
// an edit, a sort that regroups them, a filter, a deleted row.
TEST(StoreScope, GroupTotalsFollowTheRows) {
    DataStore s;
    s.loadSaved(parseLayout("name: g\ncolumns: [{name: d, type: string}, n]\n"
                            "computed:\n  - {name: share, expression: \"n / Sum(n for group 1)\"}\n"
                            "  - {name: total, expression: \"Sum(n for group 1)\"}\n"
                            "groups:\n  - {by: [d]}\ngrid: [d]\nbands:\n  detail:\n    - {column: d}\n",
                            "g.yaml"),
                {}, {{"a", 1LL}, {"a", 3LL}, {"b", 5LL}, {"a", 6LL}});
    auto totals = [&] {
        std::string out;
        for (long long r = 1; r <= s.rowCount(); ++r) out += s.getItem(r, "total").toString() + " ";
        return out;
    };
    EXPECT_EQ(totals(), "4 4 5 6 ");
    EXPECT_EQ(s.getItem(2, "share").toDouble(), 0.75);
    ASSERT_EQ(s.setItem(2, "n", Value(7LL)), 1);
    EXPECT_EQ(totals(), "8 8 5 6 ");
    ASSERT_EQ(s.setSort("d A"), 1);
    ASSERT_EQ(s.sort(), 1);
    EXPECT_EQ(totals(), "14 14 14 5 ");
    ASSERT_EQ(s.setFilter("n > 1"), 1);
    ASSERT_EQ(s.filter(), 1);
    EXPECT_EQ(totals(), "13 13 5 ");
    ASSERT_EQ(s.deleteRow(1), 1);
    EXPECT_EQ(totals(), "6 5 ");
    EXPECT_EQ(s.groupRanges(1), (GroupRanges{{1, 1}, {2, 2}}));
}

// A computed field is worked out once for a row, however often the fields after it read it: a
// chain whose every field reads the one before twice would otherwise take 2^40 evaluations. What
// is kept for a row follows an edit of the row, and is of its group level and page.
TEST(StoreScope, AComputedFieldIsWorkedOutOnceForItsRowLevelAndPage) {
    std::string yaml = "name: c\ncolumns: [{name: d, type: string}, n]\ncomputed:\n  - {name: q0, expression: \"n\"}\n";
    for (int k = 1; k <= 40; ++k)
        yaml += "  - {name: q" + std::to_string(k) + ", expression: \"q" + std::to_string(k - 1) + " + q" +
                std::to_string(k - 1) + "\"}\n";
    yaml +=
        "  - {name: share, expression: \"n / Sum(n)\"}\n  - {name: pg, expression: \"Page() * 10 + n\"}\n"
        "groups:\n  - {by: [d]}\ngrid: [d]\nbands:\n  detail:\n    - {column: d}\n";
    DataStore s;
    s.loadSaved(parseLayout(yaml, "c.yaml"), {}, {{"a", 1LL}, {"a", 3LL}, {"b", 4LL}});
    EXPECT_EQ(s.getItem(2, "q40").toInt(), 3LL << 40);
    ASSERT_EQ(s.setItem(2, "n", Value(5LL)), 1);
    EXPECT_EQ(s.getItem(2, "q40").toInt(), 5LL << 40);
    const Expression share = Expression::parse("share");
    EXPECT_DOUBLE_EQ(s.evaluate(share, 1, 1).toDouble(), 1.0 / 6);
    EXPECT_DOUBLE_EQ(s.evaluate(share, 1, 0).toDouble(), 1.0 / 10);
    EXPECT_DOUBLE_EQ(s.evaluate(share, 1, 1).toDouble(), 1.0 / 6);
    const Expression pg = Expression::parse("pg");
    EXPECT_EQ(pg.evaluate(StoreScope(s, 3, 0, 2, 3)).toInt(), 24);
    EXPECT_EQ(pg.evaluate(StoreScope(s, 3, 0, 3, 3)).toInt(), 34);
}

// Roads the loader does not check end in an error, not in a stack overflow: a layout made in code
// whose field reads itself, and a group by a field that takes a total over that group.
TEST(StoreScope, FieldsThatNeedThemselvesAreAnError) {
    Layout self = parseLayout("name: s\ncolumns: [n]\ncomputed:\n  - {name: y, expression: \"n\"}\n", "s.yaml");
    self.computed[0].expr = Expression::parse("y + 1");
    Layout grouped = parseLayout(
        "name: g\ncolumns: [n]\ncomputed:\n  - {name: t, expression: \"Sum(n for all)\"}\n"
        "  - {name: k, expression: \"t * 2\"}\ngroups:\n  - {by: [k]}\n",
        "g.yaml");
    grouped.computed[0].expr = Expression::parse("Sum(n for group 1)");
    struct Case {
        Layout layout;
        const char* read;
        int level;  // the group level it is read at
        const char* problem;
    } cases[] = {{self, "y", 0, "computed field y refers to itself"},
                 {grouped, "k", 0, "computed field k refers to itself"},
                 {grouped, "t", 1, "group 1 of g is by a computed field that needs the group's own rows"}};
    for (auto& c : cases) {
        DataStore s;
        s.loadSaved(c.layout, {}, {{1LL}, {2LL}});
        try {
            s.evaluate(Expression::parse(c.read), 1, c.level);
            ADD_FAILURE() << "evaluated " << c.problem;
        } catch (const rt::RuntimeFailure& e) {
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
        }
    }
}

// A report file carries its layout: the names its update writes into statements come from the
// file, so a file naming anything but plain names is refused, and a file whose table is not one of
// the program's own is read without its update table. Its query is never run.
TEST_P(Store, CraftedReportFilesNeitherRunSqlNorWriteForeignTables) {
    const std::string base = kLayout;
    auto reportFile = [](const std::string& yaml) {
        return "TAVO@K report\nversion 1\nlayout T" + std::to_string(yaml.size()) + ":" + yaml +
               "\narguments 0;\ntexts 0;\nrows 1;3;\nI1;T3:penI5;\nend\n";
    };
    auto with = [&](const std::string& from, const std::string& to) {
        std::string y = base;
        const size_t at = y.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return y.replace(at, from.size(), to);
    };
    const std::string crafted[] = {
        with("table: items", "table: \"items SET qty = 0 --\""),
        with("table: items", "table: \"items; DROP TABLE items\""),
        with("keys: [id]", "keys: [id]\n  columns: [\"qty = 0, name\"]"),
        with("- {name: qty, format: \"#,##0\"}", "- {name: \"qty = 0 --\", format: \"#,##0\"}"),
    };
    for (const auto& yaml : crafted) {
        EXPECT_THROW(parseLayout(yaml, "crafted.yaml"), LayoutError) << yaml;
        DataStore s;
        const std::string err = readReportText(reportFile(yaml), s, "crafted.psr").error();
        EXPECT_NE(err.find("is not a plain name"), std::string::npos) << err;
    }

    // Plain names, but a table that is not the program's: shown, never written back.
    setReportFileTables({});
    DataStore foreign;
    ASSERT_EQ(readReportText(reportFile(base), foreign, "foreign.psr").error(), "");
    foreign.setTransObject(&tr_);
    EXPECT_FALSE(foreign.layout()->update.has_value());
    ASSERT_EQ(foreign.setItem(1, "qty", Value(0)), 1);
    EXPECT_EQ(foreign.update(), -1);
    db::ResultSet rs;
    ASSERT_EQ(tr_.query("SELECT qty FROM items WHERE id = 1", {}, rs), 0);
    EXPECT_EQ(rs.rows[0][0].toInt(), 1200);

    // Its query is never run: a retrieve keeps the saved row and says why.
    EXPECT_EQ(foreign.retrieve({}), -1);
    EXPECT_NE(foreign.lastError().find("report file"), std::string::npos) << foreign.lastError();
    ASSERT_EQ(foreign.rowCount(), 1);
    EXPECT_EQ(foreign.row(1).values[1].toString(), "pen");
    // A layout set by name afterwards retrieves as any other.
    ASSERT_TRUE(foreign.setDataObject("")) << foreign.lastError();
    EXPECT_FALSE(foreign.holdsSavedReport());

    // One of the program's own tables keeps its update.
    setReportFileTables({"ITEMS"});
    DataStore own;
    ASSERT_EQ(readReportText(reportFile(base), own, "own.psr").error(), "");
    setReportFileTables({});
    own.setTransObject(&tr_);
    ASSERT_EQ(own.setItem(1, "qty", Value(0)), 1);
    EXPECT_EQ(own.update(), 1) << own.lastError();
    ASSERT_EQ(tr_.query("SELECT qty FROM items WHERE id = 1", {}, rs), 0);
    EXPECT_EQ(rs.rows[0][0].toInt(), 0);
    tr_.rollback();
}

TEST(NumberArguments, OnlyPlainDecimalNumbersOfAReasonableSize) {
    const std::pair<const char*, std::optional<Value>> cases[] = {
        {"12", Value(12)},          {"-3", Value(-3)},         {"+7", Value(7)},
        {"2.5", Value(2.5)},        {".5", Value(0.5)},        {"1e3", Value(1000)},
        {"1000000000000000", Value(1000000000000000LL)},
        {"nan", std::nullopt},      {"NaN", std::nullopt},     {"inf", std::nullopt},
        {"-Infinity", std::nullopt}, {"1e300", std::nullopt},  {"1e16", std::nullopt},
        {"0x10", std::nullopt},     {"", std::nullopt},        {" 1", std::nullopt},
        {"1 ", std::nullopt},       {"1e", std::nullopt},      {".", std::nullopt},
        {"1,5", std::nullopt},      {"--1", std::nullopt},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(parseNumberArgument(text), want) << text;
}

// A font size is bounded where the layout is read, in the layout's font and in a band object's,
// with the file, line and the size in the message.
TEST(LayoutFonts, SizesBeyondAnyPageAreRefusedByTheLoader) {
    const std::pair<const char*, bool> cases[] = {
        {"Arial 8", true},         {"Arial 200 bold", true},  {"bold 1 Arial", true},
        {"Arial 100000", false},   {"Arial 0.5", false},      {"Arial 1e6", false},
        {"201 Arial", false},      {"Arial inf", false},      {"Arial nan", false},
    };
    for (const auto& [font, ok] : cases)
        for (const bool inObject : {false, true}) {
            const std::string f = std::string("\"") + font + "\"";
            const std::string yaml = "name: t\n" + (inObject ? std::string() : "font: " + f + "\n") +
                                     "bands:\n  header:\n    - {text: \"Title\"" + (inObject ? ", font: " + f : "") + "}\n";
            if (ok) {
                EXPECT_NO_THROW(parseLayout(yaml, "f.yaml")) << yaml;
                continue;
            }
            try {
                parseLayout(yaml, "f.yaml");
                ADD_FAILURE() << "accepted: " << yaml;
            } catch (const LayoutError& e) {
                const std::string what = e.what();
                EXPECT_NE(what.find("f.yaml:" + std::string(inObject ? "4" : "2")), std::string::npos) << what;
                EXPECT_NE(what.find("points is outside 1 to 200"), std::string::npos) << what;
            }
        }
}

TEST_P(Store, NumberArgumentsThatAreNoPlainNumberAreRefused) {
    for (const char* text : {"nan", "inf", "1e300", "0x10"}) {
        EXPECT_EQ(store_.retrieve({Value(text), all().back()}), -1) << text;
        EXPECT_NE(store_.lastError().find("is not a number"), std::string::npos) << store_.lastError();
        EXPECT_EQ(store_.retrieve({Value(), ArgValue({Value(1), Value(text)})}), -1) << text;
    }
    EXPECT_EQ(store_.retrieve({Value("10"), ArgValue({Value("1"), Value("2"), Value("4")})}), 2);  // qty 1200 and 40
}
