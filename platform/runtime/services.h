#pragma once
// User-interface services that the system's code calls: message boxes, the pointer, the frame's
// status line and pumping events during long work. The Qt application, the command line and the
// tests each implement them.
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace tavo::rt {

enum class Icon { Information, StopSign, Exclamation, Question, None };
enum class Buttons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Pointer { Arrow, HourGlass };

class UiServices {
public:
    virtual ~UiServices() = default;
    // Returns the number of the button chosen, 1 for the first (OK, Yes), 2 for the second, 3 for
    // the third. A CR or LF in the text is a line break.
    virtual int messageBox(const std::string& title, const std::string& text, Icon icon = Icon::Information,
                           Buttons buttons = Buttons::OK, int defaultButton = 1) = 0;
    virtual void setPointer(Pointer) {}
    virtual void setMicroHelp(const std::string&) {}
    // Lets the display repaint during long work on the one thread.
    virtual void pumpEvents() {}
    // The title of the main frame window (the compilation shows the district in it).
    virtual void setFrameTitle(const std::string& t) { frameTitle_ = t; }
    virtual std::string frameTitle() const { return frameTitle_; }

private:
    std::string frameTitle_;
};

// Tests: every box is recorded; a box is answered from the scripted answers in order, and a box
// that no expectation covers is recorded as unexpected (the test fails on it).
class ScriptedServices : public UiServices {
public:
    struct Box {
        std::string title, text;
        Icon icon;
        Buttons buttons;
        int answer;
        int defaultButton = 1;
    };
    // Expects the next box to carry this title (and text, when given), answers `answer`.
    void expect(std::string title, int answer = 1, std::string text = {});
    // Answers every further box with `answer` without failing.
    void answerAll(int answer) { answerAll_ = answer; }

    int messageBox(const std::string& title, const std::string& text, Icon icon, Buttons buttons,
                   int defaultButton) override;
    void setPointer(Pointer p) override { pointer = p; }
    void setMicroHelp(const std::string& t) override { microHelp.push_back(t); }

    std::vector<Box> boxes;               // every box shown
    std::vector<std::string> unexpected;  // boxes nobody expected, and expectations not met
    std::vector<std::string> microHelp;
    Pointer pointer = Pointer::Arrow;
    // Expectations still waiting for their box.
    size_t pending() const { return expected_.size(); }

private:
    struct Expectation {
        std::string title, text;
        int answer;
    };
    std::deque<Expectation> expected_;
    int answerAll_ = 0;
};

// Whether a box reports a failure: its stop or exclamation icon says so, or, for a box without a
// question, its title or text speaks of an error ("Error in inserting ...", "... with errors.").
bool reportsError(const std::string& title, const std::string& text, Icon icon, Buttons buttons);

// The command line: boxes go to standard error; questions are answered Yes only when the user
// said so (--yes), otherwise No or Cancel. errors() counts the boxes that report a failure.
// A message text as the console shows it: every line break a line feed.
std::string consoleText(const std::string& text);

class ConsoleServices : public UiServices {
public:
    explicit ConsoleServices(bool assumeYes) : assumeYes_(assumeYes) {}
    // How questions are answered: as --yes/--no (the constructor's choice), or each by its
    // default button, or every one by the same button; the answer is printed after the box.
    enum class Answer { AssumeYesOrNo, Default, Yes, No, Cancel };
    void answerWith(Answer a) { answer_ = a; }
    // Successive questions take these answers in turn (each printed with its place in the list);
    // the questions after the last take their default button.
    void answerInTurn(std::vector<Answer> answers) {
        inTurn_ = std::move(answers);
        asked_ = 0;
        answer_ = Answer::Default;
    }
    int messageBox(const std::string& title, const std::string& text, Icon icon, Buttons buttons,
                   int defaultButton) override;
    void setMicroHelp(const std::string& t) override;
    int errors() const { return errors_; }
    // Whether a question was answered No by its default button (a report that then shows nothing
    // says how to get its rows).
    bool answeredDefaultNo() const { return defaultNo_; }
    // Whether a question was answered No, by --no, by its default or for want of --yes.
    bool answeredNo() const { return answeredNo_; }
    // After a question answered No by its default, the information boxes that follow (what the No
    // left undone, such as an empty report) are kept back: the command says what happened instead.
    void holdNoticesAfterDefaultNo(bool hold) { holdAfterDefaultNo_ = hold; }
    // Quiet: only the boxes that report a failure (stop or exclamation icon) are printed; the
    // others, and the answers, are kept back. lastBox() is the last box shown with its answer, as
    // printed lines, printed or not.
    void setQuiet(bool quiet) { quiet_ = quiet; }
    const std::string& lastBox() const { return lastBox_; }
    bool lastBoxPrinted() const { return lastPrinted_; }
    // Called before anything is printed (a progress bar on the terminal makes room for it).
    std::function<void()> beforeOutput;

private:
    bool assumeYes_;
    bool quiet_ = false;
    std::string lastBox_;
    bool lastPrinted_ = false;
    Answer answer_ = Answer::AssumeYesOrNo;
    std::vector<Answer> inTurn_;
    size_t asked_ = 0;
    int errors_ = 0;
    bool defaultNo_ = false;
    bool answeredNo_ = false;
    bool holdAfterDefaultNo_ = false;
};

}  // namespace tavo::rt
