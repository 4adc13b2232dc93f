// The text helpers every layer shares: blanks and white space trimmed, names lowered.
#include <gtest/gtest.h>

#include "platform/db/text.h"

using namespace tavo;

// Each row holds one input and what six helpers must return for it. The blank and white-space
// trims part ways on tabs and line ends: "\t1,234\r\n" passes trim whole, as neither end is a
// blank, while trimSpace gives "1,234".
TEST(Text, TrimsBlanksSpaceAndLowersNames) {
    const struct {
        const char* in;
        const char* trim;       // blanks only
        const char* trimRight;  // trailing blanks only
        // Form feed and vertical tab count too: "a\n \tb\f\v" becomes "a\n \tb", keeping what
        // stands between the letters.
        const char* trimSpace;  // any white space
        const char* trimSpaceRight;  // trailing white space only
        // Blanks stay, and the bytes C3 89 come back as they are, so that UTF-8 letter is not
        // broken.
        const char* lower;
        const char* upper;
    } cases[] = {
        {"", "", "", "", "", "", ""},
        {"   ", "", "", "", "", "   ", "   "},
        {"  Chanira ", "Chanira", "  Chanira", "Chanira", "  Chanira", "  chanira ", "  CHANIRA "},
        {"\t1,234\r\n", "\t1,234\r\n", "\t1,234\r\n", "1,234", "\t1,234", "\t1,234\r\n", "\t1,234\r\n"},
        {" a b ", "a b", " a b", "a b", " a b", " a b ", " A B "},
        {"2012-13  ", "2012-13", "2012-13", "2012-13", "2012-13", "2012-13  ", "2012-13  "},
        {"KARVO_KeyVar", "KARVO_KeyVar", "KARVO_KeyVar", "KARVO_KeyVar", "KARVO_KeyVar", "karvo_keyvar",
         "KARVO_KEYVAR"},
        // a server's message: its line break and carriage return go, the blanks inside stay
        {"ERROR:  no such table \r\n", "ERROR:  no such table \r\n", "ERROR:  no such table \r\n",
         "ERROR:  no such table", "ERROR:  no such table", "error:  no such table \r\n", "ERROR:  NO SUCH TABLE \r\n"},
        {"a\n \tb\f\v", "a\n \tb\f\v", "a\n \tb\f\v", "a\n \tb", "a\n \tb", "a\n \tb\f\v", "A\n \tB\f\v"},
        // clang-format off
        {" \xC3\x89" "cole ", "\xC3\x89" "cole", " \xC3\x89" "cole", "\xC3\x89" "cole", " \xC3\x89" "cole", " \xC3\x89" "cole ", " \xC3\x89" "COLE "},  // other scripts pass unchanged
        // clang-format on
    };
    for (const auto& c : cases) {
        // The quotes in the message make blanks at either end visible.
        EXPECT_EQ(text::trim(c.in), c.trim) << '"' << c.in << '"';
        EXPECT_EQ(text::trimRight(c.in), c.trimRight) << '"' << c.in << '"';
        EXPECT_EQ(text::trimSpace(c.in), c.trimSpace) << '"' << c.in << '"';
        EXPECT_EQ(text::trimSpaceRight(c.in), c.trimSpaceRight) << '"' << c.in << '"';
        EXPECT_EQ(text::lower(c.in), c.lower) << '"' << c.in << '"';
        EXPECT_EQ(text::upper(c.in), c.upper) << '"' << c.in << '"';
    }
}

// The characters next to 'A', 'Z', 'a' and 'z' are tried, so a range bound off by one fails here.
// C9 and E9 lie above ASCII, negative where char is signed, and must pass unchanged.
TEST(Text, LowersAndUppersOneLetter) {
    const struct {
        char in, lower, upper;
    } cases[] = {{'A', 'a', 'A'}, {'Z', 'z', 'Z'}, {'a', 'a', 'A'},          {'z', 'z', 'Z'},
                 {'@', '@', '@'}, {'[', '[', '['}, {'`', '`', '`'},          {'{', '{', '{'},
                 {'5', '5', '5'}, {'_', '_', '_'}, {'\xC9', '\xC9', '\xC9'}, {'\xE9', '\xE9', '\xE9'}};
    for (const auto& c : cases) {
        // A char argument picks the one-letter overload, not the string one.
        EXPECT_EQ(text::lower(c.in), c.lower) << c.in;
        EXPECT_EQ(text::upper(c.in), c.upper) << c.in;
    }
}
