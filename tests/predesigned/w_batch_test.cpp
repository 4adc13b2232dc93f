// The batch save on the compiled demo census: every code of the batch's tables at every level its
// report list row offers saves without a failure, with the same CSV files on every backend; a
// report that cannot be saved in the middle of a batch is listed and the batch goes on; files of
// an earlier batch are replaced only when the user says so; a cancelled batch leaves complete
// files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "predesigned/batch.h"
#include "predesigned/batch_tables.h"
#include "predesigned/builders.h"
#include "predesigned/catalogue.h"
#include "predesigned/launch.h"
#include "tests/support/demo_session.h"
#include "tests/support/report_levels.h"

using namespace tavo;
namespace b = tavo::predesigned::batch;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The demo census of one backend, compiled for the pre-designed reports.
struct Census {
    explicit Census(test::Backend backend) : dbx(backend) {
        test::qtApp();
        writeDemoAndOpen();
    }
    void writeDemoAndOpen() {
        test::writeDemo(dbx, test::DemoCensus().of(40));
        dbx.connect(tran);
        host::loadLibraries(registry, host::defaultLayoutRoot());
        catalogue::runSetup(ctx);
        for (const predesigned::BuilderDef& d : predesigned::builders())
            ASSERT_EQ(ctx.call(d.name, {"2012-13"}).toInt(), 0) << d.name;
        ASSERT_EQ(tran.execute("UPDATE KARVO_KeyVar SET Checkbit = 1"), 0);
        ASSERT_EQ(tran.commit(), 0);
        ui.answerAll(1);
    }
    // The selection the window's level radio and place lists leave.
    void select(int code, int level) {
        predesigned::DialogChoices c;
        c.code = code;
        c.level = level;
        c.year = "2012-13";
        ASSERT_EQ(predesigned::launchSelection(ctx, c), "");
    }
    b::Options options(int code, int level, const std::string& folder) {
        b::Options o;
        o.code = code;
        o.level = level;
        o.mgt.value = 7, o.cat.value = 4, o.area.value = 3, o.tchcat.value = 9;
        o.phase = std::string();
        o.phases = b::readPhases(tran);
        o.folder = folder;
        return o;
    }
    b::Result run(const b::Options& o, const b::Hooks& h = {}) {
        layout::DataStore dw(&registry);
        b::Result r = b::wf_printall(ctx, dw, o, h);
        tran.commitOrRollback();
        return r;
    }

    test::TestDb dbx;
    db::Transaction tran;
    rt::Registry registry;
    rt::Globals g;
    rt::ScriptedServices ui;
    rt::Context ctx{registry, g, tran, ui};
};

// The levels a report list row offers.
std::vector<int> levelsOf(int code) {
    const predesigned::Report* r = predesigned::report(code);
    return r ? test::levelsOf(*r) : std::vector<int>{};
}

TEST(BatchDemo, SavesEveryCodeAtItsLevelsWithTheSameFilesOnEveryBackend) {
    std::map<std::string, std::map<std::string, std::string>> files;  // backend -> name -> CSV
    for (test::Backend backend : test::backends()) {
        SCOPED_TRACE(test::backendName(backend));
        Census c(backend);
        test::TempDir out;
        int codes = 0, withRows = 0;
        for (int code = 1; code <= 79; ++code) {
            if (!b::hasCode(code)) continue;
            ++codes;
            const auto levels = levelsOf(code);
            EXPECT_FALSE(levels.empty()) << code;
            for (int level : levels) {
                SCOPED_TRACE("code " + std::to_string(code) + " level " + std::to_string(level));
                ASSERT_NO_FATAL_FAILURE(c.select(code, level));
                const b::Result r = c.run(c.options(code, level, out.path()));
                EXPECT_EQ(r.problem, "");
                EXPECT_EQ(r.failed, 0) << b::summary(r);
                EXPECT_EQ(r.saved + r.empty, r.passes);
                withRows += r.saved;
            }
        }
        EXPECT_EQ(codes, 50);
        EXPECT_GE(withRows, 60);  // nearly every report has rows on the demo census
        for (const auto& e : std::filesystem::directory_iterator(out.path()))
            files[test::backendName(backend)][e.path().filename().string()] = slurp(e.path().string());
    }
    const auto& first = files.begin()->second;
    for (const auto& [backend, saved] : files) {
        EXPECT_EQ(saved.size(), first.size()) << backend;
        for (const auto& [name, text] : first) {
            const auto it = saved.find(name);
            ASSERT_NE(it, saved.end()) << backend << " " << name;
            EXPECT_EQ(it->second, text) << backend << " " << name;
        }
    }
}

class BatchRuns : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override {
        c = std::make_unique<Census>(GetParam());
        ASSERT_NO_FATAL_FAILURE(c->select(13, 1));
        o = c->options(13, 1, out.path());
        o.mgt.all = true;  // seven reports, one a management
    }
    std::unique_ptr<Census> c;
    test::TempDir out;
    b::Options o;
};

TEST_P(BatchRuns, AReportThatCannotBeSavedIsListedAndTheBatchGoesOn) {
    // A folder where the third report's file should go: that save fails, the others are made.
    std::filesystem::create_directory(out.file("SY08S31312.csv"));
    const b::Result r = c->run(o);
    EXPECT_EQ(r.passes, 7);
    EXPECT_EQ(r.saved, 5);
    EXPECT_EQ(r.empty, 1);  // the demo census has no school of one management
    EXPECT_EQ(r.failed, 1);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0].report, "SY08S31312");
    EXPECT_FALSE(r.failures[0].reason.empty());
    EXPECT_TRUE(std::filesystem::exists(out.file("SY08S71312.csv")));
    EXPECT_NE(b::summary(r).find("Saved 5, empty 1, failed 1.\nSY08S31312: cannot write "), std::string::npos) << b::summary(r);
    // The selection globals are as the window left them.
    EXPECT_EQ(c->g.iimgt, 7);
    EXPECT_EQ(c->g.gphase, "");
}

TEST_P(BatchRuns, ReplacesTheFilesOfAnEarlierBatchOnlyWhenTheUserSaysSo) {
    ASSERT_EQ(c->run(o).saved, 6);
    { std::ofstream(out.file("SY08S11312.csv")) << "kept"; }
    c->ui.answerAll(0);
    c->ui.expect("Save reports", 2, "6 of the 7 reports are in the folder already.\rReplace them?");
    b::Result r = c->run(o);
    EXPECT_EQ(r.kept, 6);
    EXPECT_EQ(r.saved, 0);
    EXPECT_EQ(slurp(out.file("SY08S11312.csv")), "kept");
    c->ui.expect("Save reports", 1);
    r = c->run(o);
    EXPECT_EQ(r.saved, 6);
    EXPECT_NE(slurp(out.file("SY08S11312.csv")), "kept");
    EXPECT_TRUE(c->ui.unexpected.empty());
}

TEST_P(BatchRuns, ACancelledBatchLeavesTheFilesSavedSoFarComplete) {
    b::Hooks h;
    h.progress = [](const b::Progress& p) { return p.done < 3; };
    const b::Result r = c->run(o, h);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.saved, 3);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(out.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"SY08S11312.csv", "SY08S21312.csv", "SY08S31312.csv"}));
    // Each file whole: every line a row of the report, the last ending the file.
    const std::string text = slurp(out.file("SY08S31312.csv"));
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // What was not run, and the closing text naming both.
    EXPECT_EQ(r.notRun, (std::vector<std::string>{"SY08S41312", "SY08S51312", "SY08S61312", "SY08S71312"}));
    const std::string said = b::summary(r);
    EXPECT_EQ(said.rfind("Cancelled after 3 of 7 reports. Saved 3, empty 0, failed 0.\nSaved: ", 0), 0u) << said;
    EXPECT_NE(said.find(out.file("SY08S31312.csv") + ".\nNot run: SY08S41312, SY08S51312, SY08S61312, SY08S71312."),
              std::string::npos)
        << said;
}

// A batch that shows nothing writes each file as the report's rows are read: the store holds none
// of them once the report is saved. The files are the bytes of the held rows' save, which a batch
// with a preview takes (its reports are shown, so their rows are kept). The report's layout sorts
// its rows, which needs them all first: here a copy without the sort (its query gives the order).
TEST_P(BatchRuns, StreamsEachReportToItsFileWithTheBytesOfTheHeldRows) {
    const auto shipped = c->registry.findLayoutExact("dw_s_sch_clrooms");
    ASSERT_TRUE(shipped);
    std::string text = slurp(*shipped);
    const size_t sort = text.find("\nsort: \"place_cd A\"\n");
    ASSERT_NE(sort, std::string::npos);
    text.erase(sort, std::string("\nsort: \"place_cd A\"").size());
    test::TempDir lib;
    std::ofstream(lib.file("dw_s_sch_clrooms.yaml")) << text;
    c->registry.addLayout("dw_s_sch_clrooms", lib.file("dw_s_sch_clrooms.yaml"), "test");
    for (layout::SaveAsType type : {layout::SaveAsType::CSVHeaders, layout::SaveAsType::HTMLTable}) {
        SCOPED_TRACE(layout::exporter(type).name);
        std::map<bool, std::map<std::string, std::string>> files;  // preview -> name -> contents
        for (bool preview : {true, false}) {
            SCOPED_TRACE(preview ? "held" : "streamed");
            test::TempDir dir;
            b::Options opt = o;
            opt.format = type;
            opt.folder = dir.path();
            opt.preview = preview;
            layout::DataStore dw(&c->registry);
            long long held = 0, streamed = 0;
            b::Hooks h;
            h.preview = [](const layout::DataStore&) {};
            h.progress = [&](const b::Progress& p) {
                if (p.outcome == b::Progress::Outcome::Saved) {
                    held += dw.rowCount();
                    streamed += dw.streamedRows();
                }
                return true;
            };
            const b::Result r = b::wf_printall(c->ctx, dw, opt, h);
            c->tran.commitOrRollback();
            EXPECT_EQ(r.saved, 6) << b::summary(r);
            EXPECT_GT(preview ? held : streamed, 0);
            EXPECT_EQ(preview ? streamed : held, 0);
            for (const auto& e : std::filesystem::directory_iterator(dir.path()))
                files[preview][e.path().filename().string()] = slurp(e.path().string());
        }
        EXPECT_EQ(files[false].size(), 6u);
        EXPECT_TRUE(files[false] == files[true]);
    }
}

TEST_P(BatchRuns, ACodeWithoutACaseSaysSoOnceAndRunsNoPass) {
    o.code = 31;
    c->ui.answerAll(0);
    c->ui.expect(" R e p o r t s", 1,
                 "No Rows Retrieved. Possible reasons are :\r\r1. Invalid Arguments [Year/Category/Management].\r\r"
                 "2. Data not compiled for selected year.");
    const b::Result r = c->run(o);
    EXPECT_EQ(r.passes, 0);
    EXPECT_FALSE(r.problem.empty());
    EXPECT_TRUE(c->ui.unexpected.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, BatchRuns, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
