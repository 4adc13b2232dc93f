#include "platform/runtime/services.h"

#include <iostream>

namespace tavo::rt {

void ScriptedServices::expect(std::string title, int answer, std::string text) {
    expected_.push_back({std::move(title), std::move(text), answer});
}

int ScriptedServices::messageBox(const std::string& title, const std::string& text, Icon icon, Buttons buttons,
                                 int) {
    int answer = 1;
    if (!expected_.empty() && expected_.front().title == title &&
        (expected_.front().text.empty() || expected_.front().text == text)) {
        answer = expected_.front().answer;
        expected_.pop_front();
    } else if (answerAll_) {
        answer = answerAll_;
    } else {
        unexpected.push_back(title + ": " + text);
    }
    boxes.push_back({title, text, icon, buttons, answer});
    return answer;
}

int ConsoleServices::messageBox(const std::string& title, const std::string& text, Icon icon, Buttons buttons,
                                int) {
    const bool question = buttons != Buttons::OK;
    if (icon == Icon::StopSign || icon == Icon::Exclamation) ++errors_;
    std::cerr << "[" << title << "] " << text << "\n";
    if (!question) return 1;
    if (assumeYes_) {
        std::cerr << "  -> Yes (--yes)\n";
        return 1;
    }
    std::cerr << "  -> No (give --yes to confirm)\n";
    return buttons == Buttons::YesNoCancel || buttons == Buttons::OKCancel ? (buttons == Buttons::OKCancel ? 2 : 3) : 2;
}

void ConsoleServices::setMicroHelp(const std::string& t) {
    if (!t.empty()) std::cerr << t << "\n";
}

}  // namespace tavo::rt
