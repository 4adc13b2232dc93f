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

}  // namespace
}  // namespace tavo::rt
