// Academic years counted back: the one helper every layer uses, and its one answer for a year of
// another form.
#include <gtest/gtest.h>

#include "platform/db/academic_year.h"

using namespace tavo;

TEST(AcademicYear, YearsBackAndMalformedYears) {
    const struct {
        const char* year;
        int k;
        std::optional<std::string> want;
    } cases[] = {
        {"2012-13", 1, "2011-12"},    {"2012-13", 4, "2008-09"},    {"2012-13", 0, "2012-13"},
        {"2010-11", 1, "2009-10"},                                   // the second part goes from two figures to one ...
        {"2009-10", 1, "2008-09"},                                   // ... and keeps its leading zero
        {"2000-01", 1, "1999-00"},    {"1999-00", 1, "1998-99"},     // across a century
        {"2013-14", 4, "2009-10"},    {" 2012-13  ", 1, "2011-12"},  // a padded column's blanks
        {"2012-14", 1, std::nullopt},                                // not one school year
        {"2000-00", 1, std::nullopt}, {"2012", 1, std::nullopt},    {"2012/13", 1, std::nullopt},
        {"201a-13", 1, std::nullopt}, {"2012-1x", 1, std::nullopt}, {"", 1, std::nullopt},
        {"0001-02", 2, std::nullopt},  // no year before the first
    };
    for (const auto& c : cases) {
        EXPECT_EQ(year::back(std::string_view(c.year), c.k), c.want) << '"' << c.year << "\" " << c.k;
        if (c.k == 1) {
            EXPECT_EQ(year::before(std::string_view(c.year)), c.want) << c.year;
        }
    }
    EXPECT_EQ(year::back(std::optional<std::string>(), 1), std::nullopt);
    EXPECT_EQ(year::start("2012-13"), 2012);
    EXPECT_EQ(year::starting(2009), "2009-10");
}

// A year's census form by the year it starts in: the cases where comparing the texts answers
// otherwise (a padded column, a malformed year that sorts after every year) come first.
TEST(AcademicYear, FormsAreToldByTheStartingYear) {
    const struct {
        std::optional<std::string> year;
        bool atLeast, atMost, earlier;  // against "2012-13"
    } cases[] = {
        {" 2013-14", true, false, false},  // the text sorts before "2012-13"
        {"x", false, false, false},        // the text sorts after every year
        {"2012", false, false, false},     // ... and this one before
        {"2012-14", false, false, false},  // not one school year
        {"", false, false, false},        {std::nullopt, false, false, false}, {"2012-13", true, true, false},
        {"2011-12", false, true, true},   {"1999-00", false, true, true},      {"2020-21", true, false, false},
    };
    for (const auto& c : cases) {
        const std::string shown = c.year ? '"' + *c.year + '"' : std::string("null");
        EXPECT_EQ(year::atLeast(c.year, "2012-13"), c.atLeast) << shown;
        EXPECT_EQ(year::atMost(c.year, "2012-13"), c.atMost) << shown;
        EXPECT_EQ(year::earlier(c.year, "2012-13"), c.earlier) << shown;
        if (c.year) {
            EXPECT_EQ(year::atLeast(*c.year, "2012-13"), c.atLeast) << shown;
            EXPECT_EQ(year::earlier(std::string_view(*c.year), "2012-13"), c.earlier) << shown;
        }
    }
}
