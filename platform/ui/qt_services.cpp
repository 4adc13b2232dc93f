/*
 * Shows the message boxes, pointer and status texts through Qt. A box is built by makeMessageBox,
 * run modally, and its pressed button turned back into a number by boxAnswer; both rely on the
 * button order given by buttonsOf. The hourglass is kept as at most one override cursor, tracked
 * by a flag.
 */
#include "platform/ui/qt_services.h"

#include <QApplication>
#include <QCursor>
#include <QStatusBar>

#include "platform/ui/window.h"

namespace tavo::ui {

namespace {
// The order fixes the numbers callers get back, and the last entry is the answer for a box closed
// without a choice.
std::vector<QMessageBox::StandardButton> buttonsOf(rt::Buttons b) {
    using B = QMessageBox;
    switch (b) {
        case rt::Buttons::OK: return {B::Ok};
        case rt::Buttons::OKCancel: return {B::Ok, B::Cancel};
        case rt::Buttons::YesNo: return {B::Yes, B::No};
        case rt::Buttons::YesNoCancel: return {B::Yes, B::No, B::Cancel};
        case rt::Buttons::RetryCancel: return {B::Retry, B::Cancel};
        case rt::Buttons::AbortRetryIgnore: return {B::Abort, B::Retry, B::Ignore};
    }
    return {B::Ok};
}
}  // namespace

QString boxText(const std::string& text) {
    QString s = QString::fromStdString(text);
    // Pairs must go first; replacing the lone CR first would turn each CR LF into two line breaks.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

std::unique_ptr<QMessageBox> makeMessageBox(const std::string& title, const std::string& text, rt::Icon icon,
                                            rt::Buttons buttons, int defaultButton, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(QString::fromStdString(title));
    box->setText(boxText(text));
    // Shows the text literally, so angle brackets in a message are not taken for markup.
    box->setTextFormat(Qt::PlainText);
    switch (icon) {
        case rt::Icon::Information: box->setIcon(QMessageBox::Information); break;
        case rt::Icon::StopSign: box->setIcon(QMessageBox::Critical); break;
        case rt::Icon::Exclamation: box->setIcon(QMessageBox::Warning); break;
        case rt::Icon::Question: box->setIcon(QMessageBox::Question); break;
        case rt::Icon::None: box->setIcon(QMessageBox::NoIcon); break;
    }
    const auto list = buttonsOf(buttons);
    QMessageBox::StandardButtons set;
    for (auto b : list) set |= b;
    box->setStandardButtons(set);
    // Turns the number from 1 into an index from 0: 2 on a YesNo box gives index 1, No. A number
    // out of range falls back to the first button.
    const size_t d = defaultButton >= 1 && static_cast<size_t>(defaultButton) <= list.size()
                         ? static_cast<size_t>(defaultButton) - 1
                         : 0;
    box->setDefaultButton(list[d]);
    return box;
}

// Returns 0 when the pressed button is not in the set, which messageBox uses to recognise a box
// closed without a choice.
int boxAnswer(rt::Buttons buttons, QMessageBox::StandardButton pressed) {
    const auto list = buttonsOf(buttons);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == pressed) return static_cast<int>(i) + 1;
    return 0;
}

int QtServices::messageBox(const std::string& title, const std::string& text, rt::Icon icon, rt::Buttons buttons,
                           int defaultButton) {
    // A box always shows the arrow; the hourglass comes back after it.
    const bool busy = hourglass_;
    // Qt stacks override cursors, so this removes the one that setPointer pushed, and the matching
    // call after the box puts it back.
    if (busy) QApplication::restoreOverrideCursor();
    QWidget* parent = QApplication::activeWindow();
    auto box = makeMessageBox(title, text, icon, buttons, defaultButton, parent);
    // Blocks until the box is closed, while events go on being handled.
    box->exec();
    int answer = boxAnswer(buttons, static_cast<QMessageBox::StandardButton>(box->result()));
    if (answer == 0) {
        // Closed with Escape or the title bar: the last button (Cancel, No, OK).
        answer = static_cast<int>(buttonsOf(buttons).size());
    }
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    return answer;
}

void QtServices::setPointer(rt::Pointer p) {
    const bool want = p == rt::Pointer::HourGlass;
    // Repeated requests must not push a second cursor, since a single restore would then leave the
    // hourglass showing.
    if (want == hourglass_) return;
    hourglass_ = want;
    if (want) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void QtServices::setMicroHelp(const std::string& t) {
    // With no current frame the text is dropped.
    if (Frame* f = Frame::current()) f->statusBar()->showMessage(QString::fromStdString(t));
}

// The limit of 50 milliseconds keeps a steady flow of events from holding up the long work that
// calls this.
void QtServices::pumpEvents() { QApplication::processEvents(QEventLoop::AllEvents, 50); }

void QtServices::setFrameTitle(const std::string& t) {
    // The base class stores the title, so frameTitle() answers even when there is no frame to show
    // it.
    rt::UiServices::setFrameTitle(t);
    if (Frame* f = Frame::current()) f->setWindowTitle(QString::fromStdString(t));
}

}  // namespace tavo::ui
