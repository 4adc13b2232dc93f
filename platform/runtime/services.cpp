#include "platform/runtime/services.h"

#include <cctype>
#include <iostream>
#include <sstream>

#include "platform/db/text.h"

namespace tavo::rt {

void ScriptedServices::expect(std::string title, int answer, std::string text) {
    expected_.push_back({std::move(title), std::move(text), answer});
}

// Only the front expectation is compared. If A and then B are expected and B's box comes first, it
// counts as unmatched, and A stays at the front waiting.
int ScriptedServices::messageBox(const std::string& title, const std::string& text, Icon icon, Buttons buttons,
                                 int defaultButton) {
    int answer = 1;
    // An expectation without a text matches on the title alone.
    if (!expected_.empty() && expected_.front().title == title &&
        (expected_.front().text.empty() || expected_.front().text == text)) {
        answer = expected_.front().answer;
        expected_.pop_front();
    } else if (answerAll_) {
        // Zero means that no blanket answer was set, so answerAll(0) brings back the recording of
        // unexpected boxes.
        answer = answerAll_;
    } else {
        unexpected.push_back(title + ": " + text);
    }
    boxes.push_back({title, text, icon, buttons, answer, defaultButton});
    return answer;
}

// Message texts break lines with a carriage return (alone or before a line feed), as the
// message boxes expect; a terminal would draw a lone one over its own line.
std::string consoleText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // In "a\r\nb" the CR is dropped and the LF copied on the next round; in "a\rb", or at the
        // very end of the text, the CR itself becomes the LF.
        if (text[i] != '\r')
            out += text[i];
        else if (i + 1 >= text.size() || text[i + 1] != '\n')
            out += '\n';
    }
    return out;
}

bool reportsError(const std::string& title, const std::string& text, Icon icon, Buttons buttons) {
    if (icon == Icon::StopSign || icon == Icon::Exclamation) return true;
    // A box that offers a choice counts as a failure by its icon alone, whatever its words say.
    if (buttons != Buttons::OK) return false;
    // "error" at the start of a word, in any case: "Error in", "errors", not "terror".
    auto speaks = [](const std::string& s) {
        // Adding 5 to i, rather than subtracting it from the unsigned size, keeps texts shorter
        // than five characters from wrapping round.
        for (size_t i = 0; i + 5 <= s.size(); ++i) {
            if (i > 0 && std::isalpha(static_cast<unsigned char>(s[i - 1]))) continue;
            if (text::lower(s.substr(i, 5)) == "error") return true;
        }
        return false;
    };
    return speaks(title) || speaks(text);
}

namespace {

// The buttons of a box by number, as the box shows them.
std::vector<std::string> buttonNames(Buttons b) {
    // The order matters: a name's position plus one is the number handed back to the caller.
    switch (b) {
        case Buttons::OK:
            return {"OK"};
        case Buttons::OKCancel:
            return {"OK", "Cancel"};
        case Buttons::YesNo:
            return {"Yes", "No"};
        case Buttons::YesNoCancel:
            return {"Yes", "No", "Cancel"};
        case Buttons::RetryCancel:
            return {"Retry", "Cancel"};
        case Buttons::AbortRetryIgnore:
            return {"Abort", "Retry", "Ignore"};
    }
    return {"OK"};
}

// Answers a question by policy and prints the answer.
int answerQuestion(ConsoleServices::Answer a, Buttons buttons, int defaultButton, std::ostream& out, bool& defaultNo,
                   const std::string& from = "") {
    const std::vector<std::string> names = buttonNames(buttons);
    // Gives the button's number, or 0 when the box lacks it; the zero is what sends the choice on
    // to the default button below.
    const auto find = [&](const std::string& n) {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == n) return static_cast<int>(i) + 1;
        return 0;
    };
    int pick = 0;
    std::string why;
    if (a == ConsoleServices::Answer::Yes) {
        // Yes also accepts OK, so an OKCancel box gives 1. A RetryCancel box has neither and falls
        // to its default.
        pick = find("Yes") ? find("Yes") : find("OK");
        why = "--yes";
    } else if (a == ConsoleServices::Answer::No) {
        pick = find("No");
        why = "--no";
    } else if (a == ConsoleServices::Answer::Cancel) {
        pick = find("Cancel");
        why = "--cancel";
    }
    if (!pick) {
        // The box has no such button (or none was given): its default button answers.
        pick = defaultButton >= 1 && defaultButton <= static_cast<int>(names.size()) ? defaultButton : 1;
        why = a == ConsoleServices::Answer::Default ? "the default" : "the default; the box has no button for " + why;
        // Set only when the default button picked No, not for an explicit --no, and once true it
        // stays true for later boxes.
        defaultNo = defaultNo || names[pick - 1] == "No";
    }
    if (!from.empty()) why = from + ", " + why;
    out << "  -> " << names[pick - 1] << " (" << why << ")\n";
    return pick;
}

}  // namespace

int ConsoleServices::messageBox(const std::string& title, const std::string& text, Icon icon, Buttons buttons,
                                int defaultButton) {
    const bool question = buttons != Buttons::OK;
    const bool failure = reportsError(title, text, icon, buttons);
    // Counted before the printing decision, so the total does not depend on what is shown.
    if (failure) ++errors_;
    // The box and its answer; in quiet mode printed only when it reports a failure.
    std::ostringstream out;
    out << "[" << title << "] " << consoleText(text) << "\n";
    int pick = 1;
    // A plain OK box needs no decision: it returns 1 and gets no answer line.
    if (!question) {
    } else if (!inTurn_.empty()) {
        // The counter runs on past the end of the list. With two answers given, the third question
        // has n = 2 and takes its default button.
        const size_t n = asked_++;
        pick = answerQuestion(
            n < inTurn_.size() ? inTurn_[n] : Answer::Default, buttons, defaultButton, out, defaultNo_,
            n < inTurn_.size() ? "answer " + std::to_string(n + 1) + " of --answers" : "past the --answers list");
    } else if (answer_ != Answer::AssumeYesOrNo) {
        pick = answerQuestion(answer_, buttons, defaultButton, out, defaultNo_);
    } else if (assumeYes_) {
        out << "  -> Yes (--yes)\n";
    } else {
        out << "  -> No (give --yes to confirm)\n";
        pick = buttons == Buttons::YesNoCancel ? 3 : 2;
    }
    // Button 2 means No only in these two sets; in OKCancel it is Cancel, which must not count as
    // a No.
    if ((buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel) && pick == 2) answeredNo_ = true;
    lastBox_ = out.str();
    // Questions and failures are exempt, so the question whose default was No is not itself held
    // back by the flag it has just set.
    const bool heldBack = holdAfterDefaultNo_ && defaultNo_ && !question && !failure && icon == Icon::Information;
    lastPrinted_ = (!quiet_ || failure) && !heldBack;
    if (lastPrinted_) {
        // Must run before the write, so that whatever shares the terminal can make room first.
        // Calling an empty std::function would throw, hence the test.
        if (beforeOutput) beforeOutput();
        std::cerr << lastBox_ << std::flush;
    }
    return pick;
}

void ConsoleServices::setMicroHelp(const std::string& t) {
    if (t.empty() || quiet_) return;
    if (beforeOutput) beforeOutput();
    std::cerr << t << "\n";
}

}  // namespace tavo::rt
