/*
 * Checks the mapping between the runtime's message box terms and QMessageBox: line breaks in the
 * text, the button set with its default, and the number reported for a pressed button.
 */
#include <gtest/gtest.h>

#include <QPushButton>

#include "platform/ui/qt_services.h"
#include "tests/ui/qt_app.h"

using namespace tavo;

TEST(QtServices, CarriageReturnsAreLineBreaks) {
    // A "\r\n" pair must give one break, not two, and a tab after a lone "\r" survives.
    const std::pair<std::string, std::string> cases[] = {
        {"a\rb", "a\nb"}, {"a\r\nb", "a\nb"}, {"a\nb", "a\nb"}, {"It may take.\r\tAre you sure?", "It may take.\n\tAre you sure?"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(ui::boxText(in).toStdString(), out) << in;
}

TEST(QtServices, BoxButtonsDefaultAndAnswers) {
    test::qtApp();
    using B = QMessageBox;
    // def counts from 1 along order: 2 with OKCancel picks Cancel, while 9 exceeds the three
    // buttons and falls back to the first, Yes.
    struct Case {
        rt::Buttons buttons;
        int def;
        std::vector<B::StandardButton> order;
        B::StandardButton expectDefault;
    } cases[] = {
        {rt::Buttons::OK, 1, {B::Ok}, B::Ok},
        {rt::Buttons::OKCancel, 2, {B::Ok, B::Cancel}, B::Cancel},
        {rt::Buttons::YesNo, 1, {B::Yes, B::No}, B::Yes},
        {rt::Buttons::YesNo, 2, {B::Yes, B::No}, B::No},
        {rt::Buttons::YesNoCancel, 3, {B::Yes, B::No, B::Cancel}, B::Cancel},
        {rt::Buttons::YesNoCancel, 9, {B::Yes, B::No, B::Cancel}, B::Yes},
    };
    for (const auto& c : cases) {
        auto box = ui::makeMessageBox("Reports", "Text\rline", rt::Icon::Question, c.buttons, c.def);
        EXPECT_EQ(box->windowTitle(), "Reports");
        EXPECT_EQ(box->text(), "Text\nline");
        EXPECT_EQ(box->icon(), B::Question);
        EXPECT_EQ(box->buttons().size(), static_cast<qsizetype>(c.order.size()));
        EXPECT_EQ(box->standardButton(box->defaultButton()), c.expectDefault);
        for (size_t i = 0; i < c.order.size(); ++i) EXPECT_EQ(ui::boxAnswer(c.buttons, c.order[i]), int(i) + 1);
    }
    // Answers start at 1, so 0 is left for a button outside the set.
    EXPECT_EQ(ui::boxAnswer(rt::Buttons::YesNo, B::Cancel), 0);
}
