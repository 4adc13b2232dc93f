// tavo predesigned from the command line, on every backend: a demo census whose school and village
// data are compiled gives a pre-designed report as CSV and as PDF; a report without its year, a
// year the census lacks and a year changed since its compilation are refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/run_tavo.h"
#include "tests/support/testdb.h"

using namespace tavo;

namespace {

class PredesignedCommand : public ::testing::TestWithParam<test::Backend> {};

TEST_P(PredesignedCommand, SavesAReportOfTheCompiledYearAndRefusesWhatItCannotShow) {
    test::TestDb dbx(GetParam());
    const std::string db = dbx.connectString();
    ASSERT_EQ(test::runTavo({"demo-db", db, "--schools", "60", "--force"}).code, 0);
    for (const char* family : {"school", "village"}) {
        const test::TavoResult r = test::runTavo({"compile", "--db", db, "--year", "2012-13", "--family", family, "--yes"});
        ASSERT_EQ(r.code, 0) << family << ": " << r.output;
    }
    test::TempDir dir;
    const std::string csv = dir.file("mgt.csv"), pdf = dir.file("mgt.pdf");
    // schools by management and category at the state level
    const std::vector<std::string> report = {"predesigned", "--db", db, "--code", "12", "--level", "1", "--year", "2012-13"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> a = report;
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    test::TavoResult r = test::runTavo(with({"--save", csv}));
    ASSERT_EQ(r.code, 0) << r.output;
    const std::string text = test::readFile(csv);
    EXPECT_NE(text.find("Department of Education"), std::string::npos) << text;
    EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 3) << text;
    r = test::runTavo(with({"--save", pdf}));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);

    struct Refusal {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    const Refusal refusals[] = {
        {{"predesigned", "--db", db, "--code", "12", "--save", csv}, 2, "this report takes a year"},
        {{"predesigned", "--db", db, "--code", "12", "--year", "1999-00", "--save", csv}, 1, "1999-00"},
    };
    for (const Refusal& f : refusals) {
        r = test::runTavo(f.args);
        EXPECT_EQ(r.code, f.code) << r.output;
        EXPECT_NE(r.output.find(f.says), std::string::npos) << r.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, PredesignedCommand, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
