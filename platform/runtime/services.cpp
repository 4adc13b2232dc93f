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

// Message texts break lines with a carriage return (alone or before a line feed), as the
// message boxes expect; a terminal would draw a lone one over its own line.
std::string consoleText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') out += text[i];
        else if (i + 1 >= text.size() || text[i + 1] != '\n') out += '\n';
    }
    return out;
}

int ConsoleServices::messageBox(const std::string& title, const std::string& text, Icon icon, Buttons buttons,
                                int) {
    const bool question = buttons != Buttons::OK;
    if (icon == Icon::StopSign || icon == Icon::Exclamation) ++errors_;
    std::cerr << "[" << title << "] " << consoleText(text) << "\n";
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
