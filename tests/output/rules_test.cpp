// The rules of the report output windows that need no display, as tables of cases.
#include <gtest/gtest.h>

#include <set>

#include "output/rules.h"

using namespace tavo::output;

namespace {

// Checks the decisions behind the output windows as plain function calls: sizes, zoom and page
// steps, texts read as numbers, file names and the messages that stop a save. Most tests walk a
// table of inputs and expected results and print the case when one fails. No state is shared
// between the tests, so they can run in any order and a new case is usually one more row.
// Functions that may refuse return an optional: empty means no move or no value for the steps and
// the pause, but no objection for the save checks.
struct FitCase {
    const char* what;
    FitInput in;
    Fit want;
};

// The extent holds the columns as pairs of position and width, then four band heights. An empty {}
// is a report without columns.
FitInput fitInput(ReportExtent r, int screenW, int screenH) {
    FitInput in;
    in.report = std::move(r);
    in.screenWidth = screenW;
    in.screenHeight = screenH;
    return in;
}

TEST(SavedReportViewer, FitsTheWindowToTheReportWithinTheDesignedSizeAndTheScreen) {
    // Expected values run data width and height, window width and height, then x and y. Columns
    // ending at 2500 + 500 = 3000 give a data width of 3149 and a window of 3270, centred at (5000
    // - 3270) / 2 = 865. With columns to 3046 the wanted width is 3195, exactly the screen, so the
    // window takes all of it at x 0.
    const FitCase cases[] = {
        {"no columns: the designed size", fitInput({}, 5000, 3500), {2241, 941, 2362, 1336, 1319, 1082}},
        {"columns to 3000 on a screen 5000 wide", fitInput({{{100, 400}, {2500, 500}}, 0, 0, 0, 0}, 5000, 3500),
         {3149, 941, 3270, 1336, 865, 1082}},
        {"an odd difference is halved and cut", fitInput({{{2500, 500}}, 0, 0, 0, 0}, 5001, 3500),
         {3149, 941, 3270, 1336, 865, 1082}},
        {"bands 0/80/400/100 on a screen 3500 high", fitInput({{}, 0, 80, 400, 100}, 5000, 3500),
         {2241, 1039, 2362, 1434, 1319, 1033}},
        {"a wanted width equal to the screen takes the screen", fitInput({{{0, 3046}}, 0, 0, 0, 0}, 3195, 3500),
         {3120, 941, 3195, 1336, 0, 1082}},
        {"a wanted height beyond the screen takes the screen", fitInput({{}, 0, 900, 400, 100}, 5000, 3000),
         {2241, 2650, 2362, 3000, 1319, 0}},
        {"wider than 16 bits does not wrap", fitInput({{{30000, 9000}}, 0, 0, 0, 0}, 80000, 3500),
         {39149, 941, 39270, 1336, 20365, 1082}},
    };
    for (const FitCase& c : cases) {
        const Fit f = sizeToDw(c.in);
        EXPECT_EQ(f.dwWidth, c.want.dwWidth) << c.what;
        EXPECT_EQ(f.dwHeight, c.want.dwHeight) << c.what;
        EXPECT_EQ(f.winWidth, c.want.winWidth) << c.what;
        EXPECT_EQ(f.winHeight, c.want.winHeight) << c.what;
        EXPECT_EQ(f.winX, c.want.winX) << c.what;
        EXPECT_EQ(f.winY, c.want.winY) << c.what;
    }
    // The buttons (85 high) and the path text (69 high) of the designed window.
    const Fit f = sizeToDw(fitInput({}, 5000, 3500));
    // In the designed window, 1336 high, the button spans 1126 to 1211 and the text 1042 to 1111.
    // Both take the control's own height, so a control of another height gets another position.
    EXPECT_EQ(f.buttonY(85), 1126);
    EXPECT_EQ(f.textY(69), 1042);
}

TEST(PrintPreview, ZoomAndPageSteps) {
    // zoom out from 100 nine times reaches 10; a tenth click does nothing
    int z = 100;
    // value() throws when there is no further step, so a zoom that stopped early would fail here
    // and not pass unnoticed.
    for (int i = 0; i < 9; ++i) z = zoomOut(z).value();
    EXPECT_EQ(z, 10);
    EXPECT_FALSE(zoomOut(10));
    // from a typed 15: 5, then nothing
    EXPECT_EQ(zoomOut(15), 5);
    // A step of ten that would reach zero or less is refused, not cut to a minimum: 15 goes to 5,
    // but 10 and 5 stay where they are.
    EXPECT_FALSE(zoomOut(5));
    // zoom in has no ceiling
    z = 100;
    for (int i = 0; i < 5; ++i) z = zoomIn(z);
    EXPECT_EQ(z, 150);
    // what a typed zoom may apply
    const std::pair<int, bool> applies[] = {{0, false}, {-5, false}, {1, true}, {95, true}, {1000, true}, {1001, false}};
    // Typed zooms apply from 1 to 1000 inclusive. The buttons keep to other limits, as zooming in
    // has no upper bound.
    for (auto [percent, ok] : applies) EXPECT_EQ(zoomApplies(percent), ok) << percent;
    // the page buttons: bounded by the count; a counter never set (0) against a count of 0 moves nowhere
    EXPECT_FALSE(nextPage(0, 0));
    EXPECT_FALSE(priorPage(0));
    EXPECT_EQ(nextPage(1, 3), 2);
    EXPECT_EQ(nextPage(2, 3), 3);
    EXPECT_FALSE(nextPage(3, 3));
    EXPECT_FALSE(priorPage(1));
    EXPECT_EQ(priorPage(3), 2);
}

TEST(OutputWindows, TextsReadAsNumbersAndListValues) {
    const std::pair<const char*, int> numbers[] = {{"100", 100}, {"", 0}, {"  15", 15}, {"15 ", 15}, {"1x", 0},
                                                   {"abc", 0},   {"-3", -3}, {"5.5", 0}};
    // The whole text must be an integer, with blanks allowed around it and a sign in front.
    // Anything else reads as 0, so a caller cannot tell "abc" from a typed 0.
    for (auto [text, want] : numbers) EXPECT_EQ(integerOf(text), want) << '"' << text << '"';
    const std::pair<const char*, int> items[] = {{"0 - All", 0}, {"5 - Private Unaided", 5}, {"", 0}, {"All", 0}};
    for (auto [text, want] : items) EXPECT_EQ(leadingDigit(text), want) << text;
}

TEST(OlderBatchWindow, DefaultNamesCoverTheirNumbersAndNoOthers) {
    EXPECT_EQ(defaultReportNames().size(), 48u);
    const std::pair<long long, const char*> names[] = {{1, "DistList"}, {3, "DistSumm"}, {16, "FTchPro3"},
                                                       {46, "CndClMgt"}, {51, "TBEdu"},  {74, "TDrpRate"},
                                                       {7, ""},          {30, ""},       {50, ""},
                                                       {0, ""},          {75, ""},       {-1, ""}};
    // Numbers in the gaps, such as 7, 30 and 50, and those outside 1 to 74 give an empty name, not
    // an error.
    for (auto [n, name] : names) EXPECT_EQ(defaultReportName(n), name) << n;
    std::set<std::string> seen;
    // Starting from 0 also makes the first number of the table prove itself positive.
    long long last = 0;
    for (const DefaultName& d : defaultReportNames()) {
        EXPECT_GT(d.number, last);  // ascending, no number twice
        last = d.number;
        EXPECT_LE(std::string(d.name).size(), 8u) << d.name;
        // insert reports false for a name already seen, so two reports can never share a default
        // name.
        EXPECT_TRUE(seen.insert(d.name).second) << d.name;
    }
}

TEST(ReportCards, TheBlockPatternOfTheChosenItem) {
    struct Case {
        const char* item;
        const char* listed;
        const char* want;
    } cases[] = {
        {"230101 - BLOCK ONE", "2301", "230101"},
        {"000000 - All Blocks", "0901", "0901%"},
        {"  000000 - All Blocks ", "2301", "2301%"},
        {"000000 - All Blocks", "", ""},  // no district listed: no pattern, never every block
        {"", "2301", ""},
        {"   ", "2301", ""},
    };
    // A block's own code is used as it stands. The all-blocks item becomes the listed district's
    // code with the SQL wildcard, so "0901%" matches the blocks whose codes begin with 0901.
    for (const Case& c : cases) EXPECT_EQ(cardPattern(c.item, c.listed), c.want) << '"' << c.item << '"';
}

TEST(SqlViewer, TheNameASaveWritesUnder) {
    // The suggested name is accepted as a real one when left unchanged; only an empty or blank
    // entry falls back to the second name.
    EXPECT_EQ(viewlogSaveName(kViewlogDefaultName), "C:\\Type New File Name Here.Sql");
    EXPECT_EQ(viewlogSaveName(""), "C:\\MySql.Txt");
    EXPECT_EQ(viewlogSaveName("   "), "C:\\MySql.Txt");
    EXPECT_EQ(viewlogSaveName("  /tmp/q.sql "), "/tmp/q.sql");
}

TEST(VillageOptions, TheNoPlacesTextNamesTheYearOnSevenLines) {
    const std::string t = noPlacesText("2012-13");
    // Lines are separated by a bare \r. Six of them make seven lines, the fourth of them blank.
    EXPECT_EQ(t,
              "Possible reasons :\r1. No schools are initialized before/upto \"2012-13\".\r"
              "2. No Villages/Schools are initialized in this block.\r\rPossible solutions :\r"
              "1. Change the Academic Year.\r2. Initialize Villages/Schools in this Block.");
    EXPECT_NE(noPlacesText("").find("upto \"\"."), std::string::npos);
}

}  // namespace

namespace {

TEST(BatchSaveWindow, ThePauseEntryTakesZeroToThirtySeconds) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"0", 0}, {"30", 30}, {" 7 ", 7}, {"31", std::nullopt}, {"-1", std::nullopt}, {"", std::nullopt},
        {"1.5", std::nullopt}, {"abc", std::nullopt}, {"100", std::nullopt}};
    // Unlike integerOf, an unreadable entry is kept apart from 0: "" gives no value, while "0" is
    // a valid pause of no seconds.
    for (const auto& [text, want] : cases) EXPECT_EQ(pauseSeconds(text), want) << '"' << text << '"';
    EXPECT_EQ(std::string(kPauseMessage), " Enter the delay(in secs) as a whole number between 0 and 30");
}

TEST(BatchSaveWindow, TheSaveViewChecksInTheirOrder) {
    struct Case {
        const char* what;
        int tab;
        std::optional<std::string> year;
        std::optional<long long> changed;
        const char* title;  // "" passes
        const char* focus;
    } cases[] = {
        {"single year without a year", 1, "", 0, "Warning...", "ddlb_year"},
        {"single year, blanks only", 1, "  ", 3, "Warning...", "ddlb_year"},
        {"a null year is no year", 1, std::nullopt, 0, "Warning...", "ddlb_year"},
        {"time series without a year", 2, "", 0, "", ""},
        {"changed records", 1, "2011-12", 3, "R e p o r t s", ""},
        {"a failed count is not verified", 1, "2011-12", std::nullopt, "R e p o r t s", ""},
        {"compiled", 1, "2012-13", 0, "", ""},
    };
    // The year is checked first: blanks with 3 changed records still get the year's warning. A
    // count that is null is refused just as changed records are, since nothing shows that the data
    // is compiled.
    for (const Case& c : cases) {
        const auto r = yearAndCompileCheck(c.tab, c.year, c.changed);
        EXPECT_EQ(r ? r->title : "", c.title) << c.what;
        if (r) {
            EXPECT_EQ(r->focus, c.focus) << c.what;
        }
    }
    const auto changed = yearAndCompileCheck(1, "2011-12", 3);
    // Stops the test here if there is no message, as the next line reads through the optional.
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->text,
              "Data has been modified for the year 2011-12 after the last compilation.\rData must be re-compiled "
              "before previewing the reports !");

    struct Format {
        bool saving;
        int tpos;
        bool supported;
        bool refused;
    } formats[] = {{true, 0, true, true},   {true, 1, true, false},  {true, 9, true, false}, {true, 19, false, true},
                   {true, 20, true, true},  {true, 17, false, true}, {false, 0, true, false}, {false, 20, true, false}};
    // When not saving, every format passes. When saving, position 0 means nothing was chosen and
    // is refused although marked supported, and so is position 20; 17 and 19 are refused as
    // unsupported.
    for (const Format& f : formats) {
        const auto r = formatCheck(f.saving, f.tpos, f.supported, "TAVO");
        EXPECT_EQ(r.has_value(), f.refused) << f.saving << " " << f.tpos;
        if (r) {
            EXPECT_EQ(r->title, "TAVO");
            EXPECT_EQ(r->focus, "ddlb_saveas");
        }
    }
    EXPECT_EQ(formatCheck(true, 0, true, "TAVO")->text, "Please select an appropriate format");
}

}  // namespace
