// The text helpers every layer shares: blanks and white space trimmed, names lowered.
#include <gtest/gtest.h>

#include "platform/db/text.h"

using namespace tavo;

TEST(Text, TrimsBlanksSpaceAndLowersNames) {
    const struct {
        const char* in;
        const char* trim;       // blanks only
        const char* trimRight;  // trailing blanks only
        const char* trimSpace;  // any white space
        const char* lower;
        const char* upper;
    } cases[] = {
        {"", "", "", "", "", ""},
        {"   ", "", "", "", "   ", "   "},
        {"  Chanira ", "Chanira", "  Chanira", "Chanira", "  chanira ", "  CHANIRA "},
        {"\t1,234\r\n", "\t1,234\r\n", "\t1,234\r\n", "1,234", "\t1,234\r\n", "\t1,234\r\n"},
        {" a b ", "a b", " a b", "a b", " a b ", " A B "},
        {"2012-13  ", "2012-13", "2012-13", "2012-13", "2012-13  ", "2012-13  "},
        {"KARVO_KeyVar", "KARVO_KeyVar", "KARVO_KeyVar", "KARVO_KeyVar", "karvo_keyvar", "KARVO_KEYVAR"},
        // clang-format off
        {" \xC3\x89" "cole ", "\xC3\x89" "cole", " \xC3\x89" "cole", "\xC3\x89" "cole", " \xC3\x89" "cole ", " \xC3\x89" "COLE "},  // other scripts pass unchanged
        // clang-format on
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::trim(c.in), c.trim) << '"' << c.in << '"';
        EXPECT_EQ(text::trimRight(c.in), c.trimRight) << '"' << c.in << '"';
        EXPECT_EQ(text::trimSpace(c.in), c.trimSpace) << '"' << c.in << '"';
        EXPECT_EQ(text::lower(c.in), c.lower) << '"' << c.in << '"';
        EXPECT_EQ(text::upper(c.in), c.upper) << '"' << c.in << '"';
    }
}
