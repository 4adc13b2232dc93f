#pragma once
// The questions of a report window's dispatcher answered as a leaf of its decision table answers
// them, for the tests and benchmarks that run every leaf through the window.
#include <deque>
#include <string>
#include <vector>

#include "analytical/anareport.h"
#include "platform/runtime/services.h"

namespace tavo::test {

// Answers each question with the next of `answers` (1 when none is left) and keeps every other
// box but the one that says a report has no rows, as "title: text".
class LeafAnswers : public rt::UiServices {
public:
    int messageBox(const std::string& title, const std::string& text, rt::Icon icon, rt::Buttons, int) override {
        if (icon == rt::Icon::Question && !answers.empty()) {
            const int a = answers.front();
            answers.pop_front();
            return a;
        }
        if (title != analytical::kNoRowsTitle) others.push_back(title + ": " + text);
        return 1;
    }
    std::deque<int> answers;
    std::vector<std::string> others;
};

}  // namespace tavo::test
