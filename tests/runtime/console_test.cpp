#include <gtest/gtest.h>

#include "platform/runtime/services.h"

namespace tavo::rt {
namespace {

TEST(ConsoleText, EveryLineBreakBecomesALineFeed) {
    const std::pair<std::string, std::string> cases[] = {
        {"Error in Creating Table : DRC_05061.\rno such table", "Error in Creating Table : DRC_05061.\nno such table"},
        {"one\r\ntwo", "one\ntwo"},
        {"a\r\rb", "a\n\nb"},
        {"ends with\r", "ends with\n"},
        {"plain", "plain"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(consoleText(in), out) << in;
}

// A box that reports a failure: by its icon, or, without a question, by speaking of an error.
TEST(ReportsError, ByIconOrByTheWordError) {
    const struct {
        const char* title;
        const char* text;
        Icon icon;
        Buttons buttons;
        bool error;
    } cases[] = {
        {"Analytical Reports", "Error in inserting into KARVO_R_SRepByMCR RepId 51", Icon::Information, Buttons::OK, true},
        {"Prepare Database", "Error in creating View KARVO_V_ExamResult_T2K1 : no such table", Icon::Information,
         Buttons::OK, true},
        {"Reports", "Refreshing of Analytical Report Tables Over with errors.", Icon::Information, Buttons::OK, true},
        {"Error in Pipe Object : p_x", "disk full", Icon::None, Buttons::OK, true},
        {"Compile Data", "Data for year 2012-13 has successfully been compiled.", Icon::Information, Buttons::OK, false},
        {"Compile", "A terror of a name", Icon::Information, Buttons::OK, false},
        {"Reports", "Errors were found. Compile again?", Icon::Question, Buttons::YesNo, false},
        {"Reports", "Nothing to do", Icon::StopSign, Buttons::OK, true},
        {"Reports", "Careful", Icon::Exclamation, Buttons::YesNo, true},
    };
    for (const auto& c : cases) EXPECT_EQ(reportsError(c.title, c.text, c.icon, c.buttons), c.error) << c.text;
}

// Answers given in turn: each question its answer of the list, an OK box takes none of them, a
// box without the button asked for takes its default, the questions after the list theirs.
TEST(ConsoleAnswers, InTurnEachQuestionTakesTheNextAnswer) {
    using Answer = ConsoleServices::Answer;
    ConsoleServices ui(false);
    ui.setQuiet(true);
    ui.answerInTurn({Answer::Yes, Answer::No, Answer::Cancel});
    const struct {
        Buttons buttons;
        int defaultButton, want;
    } boxes[] = {
        {Buttons::YesNoCancel, 1, 1},  // yes
        {Buttons::OK, 1, 1},           // no question: the list stays where it is
        {Buttons::YesNoCancel, 1, 2},  // no
        {Buttons::YesNo, 2, 2},        // cancel, which the box has not: its default
        {Buttons::YesNoCancel, 1, 1},  // past the list: the default
        {Buttons::YesNoCancel, 3, 3},
    };
    for (const auto& b : boxes) EXPECT_EQ(ui.messageBox("Reports", "?", Icon::Question, b.buttons, b.defaultButton), b.want);
    EXPECT_NE(ui.lastBox().find("past the --answers list"), std::string::npos) << ui.lastBox();
}

}  // namespace
}  // namespace tavo::rt
