/*
 * Checks how report file names are turned into paths on disk, how saving a report uses those
 * paths, and how a pipe fails to open. A fresh fixture per test points TAVO_OUTPUT_DIR at its own
 * temporary folder and loads a two-row store. The path tests call the mapping directly, and the
 * save test goes through it and then looks at the files left on disk. The ask-for-a-name callback
 * is shared state outside the fixture, so it is cleared after each test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstdlib>

#include "platform/layout/layout.h"
#include "platform/layout/saveas.h"
#include "platform/ui/host_services.h"
#include "tests/support/testdb.h"

using namespace tavo;

namespace {

const char* kLayout = R"YAML(name: d_probe
arguments:
  - {name: TYear, type: string}
sql: "SELECT a, b FROM t WHERE y = :TYear"
columns: [a, {name: b, type: string}]
grid: [a]
bands:
  detail:
    - {column: a}
)YAML";

class HostServices : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TAVO_OUTPUT_DIR", out.path().c_str(), 1);
        store.loadSaved(layout::parseLayout(kLayout, "d_probe.yaml"), {layout::ArgValue("2012-13")},
                        {{db::Value(1), db::Value("x")}, {db::Value(2), db::Value()}});
    }
    // The callback may hold references to a test's locals and to the fixture, so it must not
    // outlive them.
    void TearDown() override { ui::setAskFileName({}); }
    test::TempDir out, other;
    layout::DataStore store;
    rt::ScriptedServices svc;
};

TEST_F(HostServices, FileNamesAreCleanedAndOldPathsMapIntoTheOutputFolder) {
    const std::pair<std::string, std::string> names[] = {
        {"rep01.psr", "rep01.psr"}, {"../../etc/passwd", "passwd"}, {"a:b*c?.psr", "a_b_c_.psr"}, {"..", "report"},
        {"", "report"}};
    // Cutting off the folder and its slash leaves the name: "../../etc/passwd" maps to out/passwd,
    // which leaves "passwd".
    for (const auto& [in, want] : names) EXPECT_EQ(ui::safeFileName(ui::mapOutputPath(in).substr(out.path().size() + 1)), want) << in;
    EXPECT_EQ(ui::mapOutputPath("C:\\reports\\rep 1.psr"), out.file("rep 1.psr"));
    // An absolute folder that exists is kept, even outside the output folder; the missing ones
    // above and below are dropped.
    EXPECT_EQ(ui::mapOutputPath(other.path() + "\\rep2.psr"), other.file("rep2.psr"));
    EXPECT_EQ(ui::mapOutputPath("/no/such/dir/rep3.psr"), out.file("rep3.psr"));
}

TEST_F(HostServices, RelativeFoldersAreTakenInsideTheOutputFolderOnly) {
    // Started two levels below a folder that holds "etc": from there "../../etc" exists.
    test::TempDir top;
    ASSERT_TRUE(QDir(QString::fromStdString(top.path())).mkpath("a/b"));
    ASSERT_TRUE(QDir(QString::fromStdString(top.path())).mkpath("etc"));
    ASSERT_TRUE(QDir(QString::fromStdString(out.path())).mkpath("sub/deeper"));
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(top.file("a/b"))));
    // "sub/deeper/../r.psr" stays inside and keeps "sub"; "sub/../../etc/x.psr" climbs out, so
    // only "x.psr" is left.
    const std::pair<std::string, std::string> cases[] = {
        {"../../etc/passwd", "passwd"},          {"..\\..\\etc\\passwd", "passwd"},
        {"sub/rep.psr", "sub/rep.psr"},          {"sub\\deeper\\r 1.psr", "sub/deeper/r 1.psr"},
        {"sub/../../etc/x.psr", "x.psr"},        {"sub/deeper/../../../x.psr", "x.psr"},
        {"sub/deeper/../r.psr", "sub/r.psr"},    {"nosuch/r.psr", "r.psr"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(ui::mapOutputPath(in), out.file(want)) << in;
    // The working folder belongs to the whole process. The loop uses EXPECT, so a failed case
    // still gets here.
    QDir::setCurrent(started);
}

TEST_F(HostServices, SaveAsWritesTheReportFileInBothModes) {
    EXPECT_EQ(ui::f_saveas(svc, "C:\\x\\r1.psr", store, 1), 1);
    layout::DataStore back;
    ASSERT_EQ(layout::readReportFile(out.file("r1.psr"), back).error(), "");
    EXPECT_EQ(back.rowCount(), 2);

    std::string proposed;
    ui::setAskFileName([&](const std::string& p) {
        proposed = p;
        return other.file("chosen.psr");
    });
    EXPECT_EQ(ui::f_saveas(svc, "r2.psr", store, 2), 1);
    EXPECT_EQ(proposed, out.file("r2.psr"));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(other.file("chosen.psr"))));

    // An empty answer means no file was chosen: the result is 0, with no file and no message box.
    ui::setAskFileName([](const std::string&) { return std::string(); });
    EXPECT_EQ(ui::f_saveas(svc, "r3.psr", store, 2), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out.file("r3.psr"))));
    EXPECT_TRUE(svc.boxes.empty());
}

TEST_F(HostServices, PipeWithoutDefinitionFailsToOpen) {
    db::Transaction a, b;
    ui::uo_pipe p;
    p.DataObject = "p_nowhere";
    // Filled beforehand to show that a failed Start still empties the list.
    std::vector<db::PipeRowError> errs{{{}, "stale"}};
    EXPECT_EQ(p.Start(a, b, &errs, {}), db::kPipeOpenFailed);
    EXPECT_TRUE(errs.empty());
}

}  // namespace
