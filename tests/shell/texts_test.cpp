#include <gtest/gtest.h>

#include "shell/startup_texts.h"

using namespace tavo::shell;

TEST(StartupTexts, PlaceLine) {
    const struct {
        const char *district, *state, *line;
    } cases[] = {
        {"RIVER TOWN ", "HILL STATE", "River town, HILL STATE"},
        {"NEW TOWN", "HILL STATE", "New town, HILL STATE"},
        {"x", " hill state ", "X, hill state"},
        {"", "", ", "},
    };
    for (const auto& c : cases) EXPECT_EQ(placeLine(c.district, c.state), c.line) << c.district;
}

TEST(StartupTexts, ReleaseLinesTitlesAndErrors) {
    EXPECT_EQ(splashReleaseLine(""), "R e l e a s e   2012 (Build )");
    EXPECT_EQ(splashReleaseLine("27.08.2012"), "R e l e a s e   2012 (Build 27.08.2012)");
    EXPECT_EQ(frameReleaseLine("27.08.2012"), "Release 2012 (Build 27.08.2012)");
    EXPECT_EQ(frameTitle(" HILL STATE "), "R e p o r t s  : HILL STATE");
    EXPECT_EQ(frameTitle(""), "R e p o r t s  : ");
    EXPECT_EQ(loginErrorTitle(-1), "Oracle Connection Error... (-1)");
}

TEST(StartupTexts, EnvironmentTexts) {
    EXPECT_EQ(cpuText("x86_64"), "Pentium");
    EXPECT_EQ(cpuText("ppc64le"), "PowerPC");
    EXPECT_EQ(cpuText("aarch64"), "");
    EXPECT_EQ(revisionText(osWord("Linux"), 6, 1, 0), "OSF1 6.1.0");
    EXPECT_EQ(revisionText(osWord("Plan9"), 0, 0, 0), " 0.0.0");
    int a = -1, b = -1, c = -1;
    parseRevision("6.1.0-18-amd64", a, b, c);
    EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{6, 1, 0}));
    parseRevision("5.10", a, b, c);
    EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{5, 10, 0}));
    EXPECT_EQ(colourCount(32), 16777216);
    EXPECT_EQ(colourCount(8), 256);
}

TEST(StartupTexts, MemoryFigures) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {2147483648ULL, "2,147,483,648"},
        {4294967295ULL, "4,294,967,295"}, {17179869184ULL, "17,179,869,184"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(groupThousands(n), text);
    MemoryStatus m;
    parseMeminfo("MemTotal:       16000000 kB\nMemFree:  100 kB\nMemAvailable:    4000000 kB\n", m);
    EXPECT_EQ(m.totalPhys, 16000000ULL * 1024);
    EXPECT_EQ(m.availPhys, 4000000ULL * 1024);
    EXPECT_EQ(m.load, 75u);
    parseMeminfo("", m);
    EXPECT_EQ(m.load, 0u);  // nothing to divide by
    EXPECT_EQ(parseVmSize("Name: tavo\nVmPeak: 9 kB\nVmSize:   2048 kB\n"), 2048u * 1024);
}

TEST(StartupTexts, HowtoHints) {
    EXPECT_EQ(howtoHint(1).text, "Compile the data from COMPILE menu");
    EXPECT_EQ(howtoHint(2).picture, "VEDEZ_Reports.BMP");
    for (int code : {0, 3, -1}) EXPECT_TRUE(howtoHint(code).text.empty()) << code;
}
