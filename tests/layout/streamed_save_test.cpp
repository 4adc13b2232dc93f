// Saves written as the retrieval reads the rows (StreamedSave): the same bytes as the save of the
// held rows for every format that streams, the rows kept where a layout needs them all, and a
// save that fails half way (the query or the disk) leaving what stood at the path as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/layout/saveas.h"
#include "platform/layout/store.h"
#include "tests/support/file_limit.h"
#include "tests/support/testdb.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

// Some thousands of rows, so that a failure can come after many of them are written.
constexpr int kRows = 4500;

const char* kLayout = R"YAML(name: d_stream
arguments:
  - {name: TYear, type: string}
sql: SELECT id, name, qty, share FROM things WHERE id <= 100000 ORDER BY id
columns:
  - {name: id, label: "Id {TYear}"}
  - {name: name, type: string, label: Name}
  - {name: qty}
  - {name: share}
codetables:
  qty: {values: [[3, three], [5, five]]}
)YAML";

// The output of a command, "" when it cannot run.
std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// A workbook's members, each unpacked: the zip's own dates and the workbook's time of creation
// differ from one save to the next.
std::string workbookContents(const std::string& path) {
    std::string all;
    std::istringstream names(commandOutput("zipinfo -1 '" + path + "'"));
    for (std::string member; std::getline(names, member);) {
        if (member == "docProps/core.xml") continue;  // the time of creation
        std::string pattern;                          // unzip reads a member's name as a pattern
        for (char c : member) pattern += c == '[' || c == ']' ? std::string("\\") + c : std::string(1, c);
        all += member + "\n" + commandOutput("unzip -p '" + path + "' '" + pattern + "'");
    }
    return all;
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

class StreamedSaves : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override {
        db_ = std::make_unique<test::TestDb>(GetParam());
        db_->connect(tr_);
        ASSERT_EQ(tr_.execute("CREATE TABLE things (id INTEGER PRIMARY KEY, name VARCHAR(40), qty INTEGER, "
                              "share DOUBLE PRECISION)"),
                  0);
        std::vector<db::Values> rows;
        const char* names[] = {"plain", "with, comma", "say \"hi\"", "tab\there", "<b>&", "it's"};
        for (int i = 1; i <= kRows; ++i)
            rows.push_back({db::Value(i), i % 7 == 0 ? db::Value() : db::Value(std::string(names[i % 6])),
                            i % 11 == 0 ? db::Value() : db::Value(i % 9), db::Value(i / 8.0)});
        ASSERT_EQ(tr_.insertRows("things", {"id", "name", "qty", "share"}, rows), 0) << tr_.SQLErrText;
        ASSERT_EQ(tr_.commit(), 0);
    }
    DataStore store(const char* layout = kLayout) {
        DataStore s;
        s.setLayout(parseLayout(layout, "d_stream.yaml"));
        s.setTransObject(&tr_);
        return s;
    }
    std::string contents(const std::string& path, SaveAsType type) {
        return type == SaveAsType::Excel || type == SaveAsType::ExcelHeaders ? workbookContents(path)
                                                                             : test::readFile(path);
    }

    std::unique_ptr<test::TestDb> db_;
    db::Transaction tr_;
    test::TempDir dir_;
};

const SaveAsType kStreamed[] = {SaveAsType::CSV,         SaveAsType::CSVHeaders,  SaveAsType::Text,
                                SaveAsType::TextHeaders, SaveAsType::HTMLTable,   SaveAsType::SQL,
                                SaveAsType::Excel,       SaveAsType::ExcelHeaders};

TEST_P(StreamedSaves, WriteTheBytesOfTheHeldRowsForEveryFormatThatStreams) {
    const ArgValues args{db::Value("2012-13")};
    DataStore held = store();
    ASSERT_EQ(held.retrieve(args), kRows);
    for (int f = 1; f <= static_cast<int>(exporters().size()); ++f) {
        const auto type = static_cast<SaveAsType>(f);
        const bool listed = std::find(std::begin(kStreamed), std::end(kStreamed), type) != std::end(kStreamed);
        EXPECT_EQ(StreamedSave::streams(type), listed) << exporter(type).name;
    }
    for (SaveAsType type : kStreamed) {
        SCOPED_TRACE(exporter(type).name);
        const std::string name = std::to_string(static_cast<int>(type)) + saveAsExtension(type);
        const std::string a = dir_.file("held" + name), b = dir_.file("read" + name);
        ASSERT_EQ(saveAs(held, a, type).error(), "");
        DataStore s = store();
        StreamedSave save(b, type);
        s.streamRowsTo(&save);
        ASSERT_EQ(s.retrieve(args), kRows);
        EXPECT_TRUE(save.started());
        EXPECT_EQ(s.rowCount(), 0);  // none held
        EXPECT_EQ(s.streamedRows(), kRows);
        EXPECT_FALSE(std::filesystem::exists(b));  // nothing at the path before the save is finished
        ASSERT_EQ(save.finish().error(), "");
        const std::string want = contents(a, type);
        ASSERT_GT(want.size(), static_cast<size_t>(kRows));
        EXPECT_TRUE(contents(b, type) == want);
    }
    // A generated grid: its layout is made from the result's columns, then the rows stream.
    DataStore grid = store(), heldGrid = store();
    ASSERT_TRUE(heldGrid.createFromSelect("SELECT name, id, share FROM things ORDER BY id")) << heldGrid.lastError();
    ASSERT_EQ(saveAs(heldGrid, dir_.file("g1.csv"), SaveAsType::CSVHeaders).error(), "");
    StreamedSave save(dir_.file("g2.csv"), SaveAsType::CSVHeaders);
    grid.streamRowsTo(&save);
    ASSERT_TRUE(grid.createFromSelect("SELECT name, id, share FROM things ORDER BY id")) << grid.lastError();
    EXPECT_EQ(grid.retrievedRows(), kRows);
    EXPECT_EQ(grid.layout()->columns.size(), 3u);
    ASSERT_EQ(save.finish().error(), "");
    EXPECT_EQ(test::readFile(dir_.file("g2.csv")), test::readFile(dir_.file("g1.csv")));
}

// A layout that filters, or sorts by a computed field, needs every row before the first is
// written: the store keeps them, and the save of the held rows writes the file as before.
TEST_P(StreamedSaves, ALayoutThatFiltersOrSortsByAComputedFieldKeepsItsRows) {
    const std::string withFilter = std::string(kLayout) + "filter: \"qty > 4\"\n";
    const std::string byComputed =
        std::string(kLayout) + "computed:\n  - {name: twice, expression: \"qty * 2\"}\nsort: \"twice D\"\n";
    for (const std::string& layout : {withFilter, byComputed}) {
        DataStore s = store(layout.c_str());
        StreamedSave save(dir_.file("x.csv"), SaveAsType::CSV);
        s.streamRowsTo(&save);
        const long long rows = s.retrieve({db::Value("2012-13")});
        ASSERT_GT(rows, 0) << s.lastError();
        EXPECT_FALSE(save.started());
        EXPECT_EQ(s.rowCount(), rows);
        EXPECT_EQ(s.streamedRows(), 0);
    }
}

// A layout sorted by its columns streams: the rows are sorted in runs, those past the first in a
// temporary file, and the file is the held rows' save byte for byte (ties in the order the query
// gave them, nulls first, texts by their bytes), however small the runs.
TEST_P(StreamedSaves, ALayoutSortedByItsColumnsStreamsTheHeldRowsOrder) {
    const ArgValues args{db::Value("2012-13")};
    for (const char* sort : {"qty D, name A", "name A", "share D", "name D, qty A, id D"}) {
        SCOPED_TRACE(sort);
        const std::string layout = std::string(kLayout) + "sort: \"" + sort + "\"\n";
        DataStore held = store(layout.c_str());
        ASSERT_EQ(held.retrieve(args), kRows) << held.lastError();
        ASSERT_EQ(saveAs(held, dir_.file("held.csv"), SaveAsType::CSVHeaders).error(), "");
        for (size_t runBytes : {size_t{1}, size_t{20000}, size_t{4} << 20}) {
            SCOPED_TRACE(runBytes);
            DataStore s = store(layout.c_str());
            s.setSortRunBytes(runBytes);
            StreamedSave save(dir_.file("read.csv"), SaveAsType::CSVHeaders);
            s.streamRowsTo(&save);
            ASSERT_EQ(s.retrieve(args), kRows) << s.lastError();
            EXPECT_EQ(s.rowCount(), 0);  // none held
            EXPECT_EQ(s.streamedRows(), kRows);
            ASSERT_EQ(save.finish().error(), "");
            EXPECT_TRUE(test::readFile(dir_.file("read.csv")) == test::readFile(dir_.file("held.csv")));
        }
    }
}

// The query fails after a few thousand rows have been written (on PostgreSQL after the server has
// sent them), or the disk fills: nothing is left at the path but what stood there, no temporary
// file stays, and the connection goes on.
TEST_P(StreamedSaves, ASaveThatFailsHalfWayLeavesTheOldFile) {
    const std::string failing = GetParam() == test::Backend::SQLite
                                    ? "abs(-9223372036854775807 - 1)"  // integer overflow, at run time
                                    : "1 / (id - 4200)";               // division by zero, at run time
    // Without the order, the rows come as the table holds them and each is worked out as it is
    // fetched: the failure comes with row 4200.
    std::string layout = kLayout;
    layout.replace(layout.find(" ORDER BY id"), 12, "");
    layout.replace(layout.find("SELECT id,"), 10, "SELECT CASE WHEN id = 4200 THEN " + failing + " ELSE id END,");
    for (SaveAsType type : kStreamed) {
        SCOPED_TRACE(exporter(type).name);
        test::TempDir dir;
        const std::string path = dir.file("r" + saveAsExtension(type));
        std::ofstream(path) << "old contents";
        {
            DataStore s = store(layout.c_str());
            StreamedSave save(path, type);
            s.streamRowsTo(&save);
            EXPECT_EQ(s.retrieve({db::Value("2012-13")}), -1);
            EXPECT_FALSE(s.lastError().empty());
            EXPECT_GT(save.rows(), 2000);  // the file was half written
        }
        EXPECT_EQ(test::readFile(path), "old contents");
        EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"r" + saveAsExtension(type)});
        {
            DataStore s = store();
            StreamedSave save(path, type);
            s.streamRowsTo(&save);
            Status finished = Status::success();
            {
                const test::FileSizeLimit full(4096);                       // the disk fills up after 4 KB
                const long long read = s.retrieve({db::Value("2012-13")});  // stopped at the failed write
                ASSERT_EQ(read, s.streamedRows());
                finished = save.finish();
            }
            EXPECT_NE(finished.error().find("cannot write"), std::string::npos) << finished.error();
        }
        EXPECT_EQ(test::readFile(path), "old contents");
        EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"r" + saveAsExtension(type)});
    }
    // The transaction is usable after the failed query.
    db::ResultSet rs;
    EXPECT_EQ(tr_.query("SELECT COUNT(*) FROM things", {}, rs), 0) << tr_.SQLErrText;
}

INSTANTIATE_TEST_SUITE_P(Backends, StreamedSaves, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
