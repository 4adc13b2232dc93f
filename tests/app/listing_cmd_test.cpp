// What the command line lists without a report: the catalogue with the layouts each code reaches,
// the layouts with their titles, and the compiled marks and compilation record of each year.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "analytical/master_dispatch.h"
#include "analytical/sch_dispatch.h"
#include "catalogue/report_catalogue.h"
#include "census/tables.h"
#include "host/libraries.h"
#include "platform/db/text.h"
#include "platform/runtime/registry.h"
#include "tests/support/run_tavo.h"
#include "tests/support/testdb.h"

using namespace tavo;
using test::runTavo;

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The listing of `tavo catalogue` by code: its title and the line of its layouts, in lower case.
struct Listed {
    std::string title, layouts;
};
std::map<int, Listed> byCode(const std::string& out) {
    std::map<int, Listed> m;
    // A code's line ("  12  Title"), then its layouts, one an indented line.
    const std::regex codeLine(R"(  (\d+)  (.*))");
    std::istringstream lines(out);
    Listed* current = nullptr;
    for (std::string line; std::getline(lines, line);) {
        std::smatch c;
        if (std::regex_match(line, c, codeLine))
            current = &(m[std::stoi(c[1].str())] = {c[2].str(), {}});
        else if (current && line.starts_with("      "))
            current->layouts += text::lower(line.substr(6)) + "\n";
        else
            current = nullptr;
    }
    return m;
}

TEST(CatalogueCommand, EachCodeListsItsTitleAndTheLayoutsItsDispatcherReaches) {
    // Category 9 goes to the master items' table, category 1 to the school dispatcher.
    for (int category : {9, 1}) {
        const test::TavoResult r = runTavo({"catalogue", "--cat", std::to_string(category)});
        ASSERT_EQ(r.code, 0) << r.output;
        const auto listed = byCode("\n" + r.output);
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 200u) << line;
        int rows = 0;
        for (const auto& row : catalogue::catalogueRows()) {
            if (row.cat != category) continue;
            ++rows;
            ASSERT_TRUE(listed.count(row.code)) << category << "/" << row.code << " in\n" << r.output;
            EXPECT_EQ(listed.at(row.code).title, row.title);
        }
        EXPECT_EQ(static_cast<int>(listed.size()), rows) << r.output;
        // Each code of the dispatcher's table that the catalogue offers lists the table's layout.
        if (category == 9) {
            for (const auto& e : analytical::master::entries())
                if (listed.count(e.code)) {
                    EXPECT_TRUE(has(listed.at(e.code).layouts, text::lower(e.layout))) << e.code << " " << e.layout;
                }
        } else {
            for (const auto& l : analytical::sch::leaves())
                if (listed.count(l.code)) {
                    EXPECT_TRUE(has(listed.at(l.code).layouts, text::lower(l.layout))) << l.code << " " << l.layout;
                }
        }
    }
    // A pattern keeps the reports whose title or a layout holds it.
    const auto& e = analytical::master::entries().front();
    const test::TavoResult one = runTavo({"catalogue", e.layout});
    EXPECT_EQ(one.code, 0) << one.output;
    for (const auto& [code, l] : byCode("\n" + one.output)) EXPECT_TRUE(has(l.layouts, text::lower(e.layout))) << code;
    const test::TavoResult none = runTavo({"catalogue", "no such report at all"});
    EXPECT_EQ(none.code, 1);
    EXPECT_TRUE(has(none.output, "no report whose title or layout holds no such report at all")) << none.output;
}

TEST(LayoutsCommand, TitlesAreShownAndSearched) {
    // A master item's title (from the catalogue) finds its layout, and is shown under it.
    const auto& e = analytical::master::entries().front();
    std::string title;
    for (const auto& row : catalogue::catalogueRows())
        if (row.cat == 9 && row.code == e.code) title = row.title;
    ASSERT_FALSE(title.empty());
    const test::TavoResult r = runTavo({"layouts", title});
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(std::regex_search(r.output,
                                  std::regex("(^|\\n)" + text::lower(e.layout) + "  \\([a-z]+\\)[^\\n]*\\n    [^\\n]*" +
                                                 std::regex_replace(title, std::regex(R"([()./*+?])"), "\\$&"),
                                             std::regex::icase)))
        << title << " under " << e.layout << " in\n"
        << r.output;
    // A layout no code reaches shows the title of its page header, without its letter-spacing.
    const test::TavoResult status = runTavo({"layouts", "dw_main_compilation"});
    EXPECT_EQ(status.code, 0) << status.output;
    EXPECT_TRUE(has(status.output, "dw_main_compilation  (tabular)\n    Compilation Status\n")) << status.output;
    EXPECT_EQ(runTavo({"layouts", "Compilation Status"}).output, status.output);
}

class StatusCommand : public ::testing::TestWithParam<test::Backend> {};

TEST_P(StatusCommand, EachYearsDistrictsWithTheirMarksAndTheRecord) {
    test::TestDb dbx(GetParam());
    {
        db::Transaction t;
        dbx.connect(t);
        ASSERT_EQ(census::createCensusTables(t), 0) << t.SQLErrText;
        for (const char* sql : {
                 "INSERT INTO KARVO_District (DistCd, DistName) VALUES ('2301', 'NORTH'), ('2302', 'SOUTH')",
                 "INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, DistCd, Checkbit) VALUES "
                 "('23010100101', '2012-13', '2301', 1), ('23010100102', '2012-13', '2301', 1), "
                 "('23020100101', '2012-13', '2302', 0), ('23020100102', '2012-13', '2302', 1), "
                 "('23010100101', '2011-12', '2301', 1)",
                 "CREATE TABLE KARVO_R_Process (Process_Id NUMERIC(2), Ac_Year CHAR(7), Process_Date VARCHAR(20), "
                 "Data_Modified NUMERIC(1))",
                 "INSERT INTO KARVO_R_Process VALUES (1, '2012-13', '2026-12-16 14:03:22', 1)",
             })
            ASSERT_EQ(t.executeImmediate(sql), 0) << sql << ": " << t.SQLErrText;
        ASSERT_EQ(t.commit(), 0);
    }
    const test::TavoResult r = runTavo({"status", "--db", dbx.connectString()});
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(
        r.output,
        "2012-13: 1 of 2 district(s) compiled\n"
        "  2301  NORTH  compiled (2 schools)\n"
        "  2302  SOUTH  to compile (1 of 2 schools marked)\n"
        "  School report compilation: 2026-12-16 14:03:22, data modified since: Yes\n"
        "\n"
        "2011-12: 1 of 1 district(s) compiled\n"
        "  2301  NORTH  compiled (1 school)\n"
        "  No school or village data run recorded for 2011-12; the districts marked compiled above are compiled\n");
    const test::TavoResult one = runTavo({"status", "--db", dbx.connectString(), "--year", "2011-12"});
    EXPECT_EQ(one.code, 0) << one.output;
    EXPECT_TRUE(has(one.output, "2011-12: 1 of 1")) << one.output;
    EXPECT_FALSE(has(one.output, "2012-13")) << one.output;
    const test::TavoResult unknown = runTavo({"status", "--db", dbx.connectString(), "--year", "1999-00"});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_TRUE(has(unknown.output, "the year 1999-00 is not in the database")) << unknown.output;
}

INSTANTIATE_TEST_SUITE_P(Backends, StatusCommand, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace

// The index the build writes answers as reading the layouts does; it is what answers while it
// fits the layouts, and a layout changed since is read again.
TEST(LayoutsCommand, TheIndexAnswersAsTheLayoutsDoUntilALayoutChanges) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() + "/layouts/host");
    std::filesystem::create_directories(dir.path() + "/gen");
    const std::string probe = dir.path() + "/layouts/host/zz_probe.yaml";
    auto writeProbe = [&](const std::string& title) {
        std::ofstream(probe) << "name: zz_probe\narguments:\n  - {name: TYear, type: string}\ncolumns: [a]\n"
                                "sql: \"SELECT 1 AS a\"\ngrid: [a]\nbands:\n  header:\n    - {text: \"" +
                                    title + "\", name: \"title_t\", align: center}\n  detail:\n    - {column: a}\n";
    };
    writeProbe("P r o b e   O n e");
    std::ofstream(dir.path() + "/layouts/host/zz_broken.yaml") << "name: zz_broken\ncolumns: [a]\nbands: [\n";
    const std::string env = "TAVO_LAYOUTS='" + dir.path() + "/layouts' TAVO_GENERATED_LAYOUTS='" + dir.path() + "/gen'";
    const std::vector<std::string> patterns = {"zz_probe", "Probe One", "zz_*", "zz_broken", "no such layout"};
    std::vector<test::TavoResult> read;
    for (const auto& p : patterns) read.push_back(runTavo({"layouts", p}, env));
    EXPECT_TRUE(has(read[0].output, "zz_probe  (tabular)  TYear text\n    Probe One\n")) << read[0].output;

    const test::TavoResult written = runTavo({"layouts", "--write-index", dir.path() + "/gen.index"}, env);
    ASSERT_EQ(written.code, 0) << written.output;
    EXPECT_EQ(written.output, "");
    for (size_t k = 0; k < patterns.size(); ++k) {
        const test::TavoResult indexed = runTavo({"layouts", patterns[k]}, env);
        EXPECT_EQ(indexed.code, read[k].code) << patterns[k];
        EXPECT_EQ(indexed.output, read[k].output) << patterns[k];
    }
    // The index is what answers: a title changed in it is printed.
    std::string index = test::readFile(dir.path() + "/gen.index");
    ASSERT_NE(index.find("Probe One"), std::string::npos) << index;
    for (size_t at; (at = index.find("Probe One")) != std::string::npos;) index.replace(at, 9, "Probe Kept");
    std::ofstream(dir.path() + "/gen.index", std::ios::binary | std::ios::trunc) << index;
    EXPECT_TRUE(has(runTavo({"layouts", "zz_probe"}, env).output, "    Probe Kept\n"));
    // So it does for the program relinked (another file, another time): the build writes the
    // index only when a layout, the catalogue or the loader changes, not at each link.
    const std::string relinked = dir.path() + "/tavo";
    std::filesystem::copy_file(test::tavoPath(), relinked);
    std::string fromCopy;
    if (FILE* p = ::popen((env + " '" + relinked + "' layouts zz_probe 2>&1").c_str(), "r")) {
        char buf[512];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) fromCopy.append(buf, n);
        ::pclose(p);
    }
    EXPECT_TRUE(has(fromCopy, "    Probe Kept\n")) << fromCopy;
    // A layout changed since the index was written is read from its file.
    writeProbe("P r o b e   T w o");
    const test::TavoResult changed = runTavo({"layouts", "zz_probe"}, env);
    EXPECT_TRUE(has(changed.output, "    Probe Two\n")) << changed.output;
    EXPECT_EQ(runTavo({"layouts", "Probe Kept"}, env).code, 1);
}

// The build's index of the program's own layouts answers as reading them does.
TEST(LayoutsCommand, TheBuildsIndexAnswersAsTheLayoutsDo) {
    const std::string generated = host::defaultGeneratedLayoutRoot();
    ASSERT_TRUE(std::filesystem::is_regular_file(generated + ".index")) << generated;
    // The same layouts under another name of their folder, beside which there is no index.
    test::TempDir dir;
    std::filesystem::create_directory_symlink(generated, dir.path() + "/layouts");
    const std::string unindexed = "TAVO_GENERATED_LAYOUTS='" + dir.path() + "/layouts'";
    for (const char* p : {"caste", "*_blk", "Compilation Status"}) {
        const test::TavoResult indexed = runTavo({"layouts", p});
        const test::TavoResult read = runTavo({"layouts", p}, unindexed);
        EXPECT_EQ(indexed.code, 0) << p << "\n" << indexed.output.substr(0, 400);
        EXPECT_EQ(indexed.code, read.code) << p;
        EXPECT_EQ(indexed.output, read.output) << p;
    }
}

// A user's file in TAVO_LAYOUTS under a generated layout's name is the one the program uses: the
// listing (through the build's index, and without it) and a report read it.
TEST(LayoutsCommand, AUsersFileOfAGeneratedNameIsUsed) {
    const std::string generated = host::defaultGeneratedLayoutRoot();
    ASSERT_TRUE(std::filesystem::is_regular_file(generated + "/viewdesk/dw_s_sch_mgt.yaml")) << generated;
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() + "/mine/viewdesk");
    std::ofstream(dir.path() + "/mine/viewdesk/dw_s_sch_mgt.yaml")
        << "name: dw_s_sch_mgt\ncolumns: [a]\nsql: \"SELECT 7 AS a\"\ngrid: [a]\nbands:\n  header:\n"
           "    - {text: \"M i n e\", name: \"title_t\", align: center}\n  detail:\n    - {column: a}\n";
    std::filesystem::create_directory_symlink(generated, dir.path() + "/gen");
    const std::string mine = "TAVO_LAYOUTS='" + dir.path() + "/mine'";
    for (const std::string& env : {mine, mine + " TAVO_GENERATED_LAYOUTS='" + dir.path() + "/gen'"}) {
        const test::TavoResult listed = runTavo({"layouts", "dw_s_sch_mgt"}, env);
        EXPECT_EQ(listed.code, 0) << env << "\n" << listed.output;
        EXPECT_TRUE(has(listed.output, "dw_s_sch_mgt  (tabular)\n    Mine\n")) << env << "\n" << listed.output;
    }
    const std::string db = dir.file("census.db");
    ASSERT_EQ(runTavo({"demo-db", db, "--schools", "20"}).code, 0);
    const test::TavoResult report =
        runTavo({"report", "dw_s_sch_mgt", "--db", db, "--save", "-", "--format", "csv"}, mine);
    EXPECT_EQ(report.code, 0) << report.output;
    EXPECT_TRUE(has(report.output, "a\r\n7\r\n")) << report.output;
}
