// Damaged layout sources: a families table with a flipped byte, a swapped or cut line, a folder
// of layouts holding a link that loops, a report that nests itself. Each gives the file and the
// problem (a LayoutError, or a registry problem naming the path), leaves that source's layouts out
// and lets every other layout load; none ends the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/generated_layouts.h"
#include "platform/layout/layout.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "tests/support/testdb.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

// A small families table in the writer's form (scripts/layouts/families.py): two names.
const std::string kTable =
    "# test table\n"
    "index:\n"
    "  - \"Fam_A\"\n"
    "  - \"Fam_A_G\"\n"
    "---\n"
    "texts:\n"
    "  plain: |2-\n"
    "    name: @NAME@\n"
    "    columns: [a]\n"
    "    grid: [a]\n"
    "    sql: \"SELECT @COL@ a\"\n"
    "    bands:\n"
    "      header:\n"
    "        - {text: \"@TITLE@\", name: t_tableno}\n"
    "      detail:\n"
    "        - {column: a}\n"
    "argsets:\n"
    "  one:\n"
    "    COL: \"1\"\n"
    "  two:\n"
    "    COL: \"2\"\n"
    "families:\n"
    "  - stem: \"Fam_A\"\n"
    "    values:\n"
    "      TITLE: \"Family A\"\n"
    "    members:\n"
    "      \"\": [plain, one]\n"
    "      \"_G\": [plain, two]\n";

const std::string kGood = "name: good\ncolumns: [a]\ngrid: [a]\nsql: \"SELECT 1 a\"\nbands:\n  detail:\n    - {column: a}\n";

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A registry of one good layout file and the table.
struct Sources {
    test::TempDir dir;
    rt::Registry reg;
    std::string table;
    explicit Sources(const std::string& tableText) {
        std::filesystem::create_directories(dir.file("files"));
        write(dir.file("files/good.yaml"), kGood);
        table = dir.file("t.families");
        write(table, tableText);
        reg.addLayoutFolder(dir.file("files"), "host");
        host::addLayoutFamilies(reg, table, "host");
    }
};

// Whatever the damage, nothing but a LayoutError naming the table leaves a lookup, the names and
// the problems can be listed, and the good file loads. Returns what the lookup of Fam_A_G gave.
std::string lookUp(Sources& s, const std::string& what) {
    SCOPED_TRACE(what);
    std::string got;
    try {
        (void)s.reg.layoutNames();
        (void)s.reg.layoutProblems();
        got = loadLayoutByName(s.reg, "Fam_A_G").name;
    } catch (const LayoutError& e) {
        got = e.what();
        // the table, or the layout it filled in (its line in the filled-in text)
        if (got.find("no report layout named") == std::string::npos) {
            EXPECT_TRUE(e.file == s.table || e.file == "generated layout Fam_A_G") << got;
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not a layout error: " << e.what();
    }
    EXPECT_EQ(loadLayoutByName(s.reg, "good").name, "good");
    return got;
}

}  // namespace

TEST(DamagedFamilies, TheSoundTableBuildsItsNames) {
    Sources s(kTable);
    EXPECT_EQ(lookUp(s, "sound"), "Fam_A_G");
    EXPECT_EQ(s.reg.layoutProblems(), std::vector<std::string>{});
    const Layout a = loadLayoutByName(s.reg, "fam_a");
    EXPECT_EQ(a.sql, "SELECT 1 a");
    EXPECT_EQ(a.findObject("t_tableno")->text, "Family A");
}

// Each damage gives the file, the line and the problem; the rest of the program goes on.
TEST(DamagedFamilies, EachDamageNamesTheFileLineAndProblem) {
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        const char* what;
        std::string text;
        std::string expected;  // what the lookup of Fam_A_G says, after the file name
    } cases[] = {
        {"an index that is no list", replaced(kTable, "  - \"Fam_A\"\n  - \"Fam_A_G\"\n", "  x: 1\n"),
         "Fam_A_G:0:0: no report layout named Fam_A_G; @T@:3:3: index: a list is expected"},
        {"a flipped byte in the index's key", replaced(kTable, "index:", "indeX:"),
         "Fam_A_G:0:0: no report layout named Fam_A_G; @T@:2:1: no index"},
        {"no line between the index and the table", replaced(kTable, "---\n", ""),
         "Fam_A_G:0:0: no report layout named Fam_A_G; @T@:1:1: no line --- after the index: not a families table"},
        {"a text that is no layout", replaced(kTable, "    columns: [a]\n", "    columns: [a\n"),
         "generated layout Fam_A_G:3:5: end of sequence flow not found"},
        {"a member of an unknown text", replaced(kTable, "[plain, two]", "[plian, two]"),
         "@T@:28:7: Fam_A_G takes an unknown text or value set"},
        {"a member that is no pair", replaced(kTable, "[plain, two]", "plain"), "@T@:28:13: a member is [text, value set]"},
        {"a name of the index that no family holds", replaced(kTable, "\"_G\": [plain, two]", "\"_H\": [plain, two]"),
         "@T@:28:7: Fam_A_H is not in the index"},
        {"a place without a value", replaced(kTable, "@COL@", "@ROW@"), "@T@:28:1: layout Fam_A_G: no value for @ROW@"},
        {"a bracket left open", replaced(kTable, "[plain, two]", "[plain, two"),
         "@T@:29:1: end of sequence flow not found"},
        {"the file cut in the middle", kTable.substr(0, kTable.size() / 2), "@T@:6:1: no argsets"},
    };
    for (const auto& c : cases) {
        Sources s(c.text);
        std::string expected = c.expected;
        if (const auto at = expected.find("@T@"); at != std::string::npos) expected.replace(at, 3, s.table);
        EXPECT_EQ(lookUp(s, c.what), expected) << c.what;
    }
}

// The damage a disk or an editor does: every byte flipped in turn, every line swapped with the
// next one, every line cut off. None escapes as anything but a layout error.
TEST(DamagedFamilies, NoFlippedByteOrSwappedLineEndsTheProgram) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, nl; at < kTable.size(); at = nl + 1) {
        nl = kTable.find('\n', at);
        lines.push_back(kTable.substr(at, nl - at + 1));
    }
    std::vector<std::string> damaged;
    for (std::size_t i = 0; i < kTable.size(); i += 3) {
        std::string t = kTable;
        t[i] = static_cast<char>(t[i] ^ 0x20);
        damaged.push_back(t);
    }
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        std::string swapped, cut;
        for (std::size_t j = 0; j < lines.size(); ++j) {
            swapped += lines[j == i ? i + 1 : j == i + 1 ? i : j];
            if (j != i) cut += lines[j];
        }
        damaged.push_back(swapped);
        damaged.push_back(cut);
    }
    int refused = 0;
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        Sources s(damaged[i]);
        refused += lookUp(s, "damage " + std::to_string(i)) != "Fam_A_G";
    }
    EXPECT_GT(refused, 0);
}

// A link in a folder of layouts that loops (to itself, or a folder that is a link to itself) is
// named as a problem and left out; the folder's other files are registered.
TEST(DamagedFolders, ALinkThatLoopsIsNamedAndLeftOut) {
    test::TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories(dir.file("lib"));
    write(dir.file("lib/good.yaml"), kGood);
    fs::create_symlink(dir.file("lib/loop.yaml"), dir.file("lib/loop.yaml"));
    fs::create_symlink(dir.file("round"), dir.file("round"));
    rt::Registry reg;
    EXPECT_EQ(reg.addLayoutFolder(dir.file("lib"), "host"), 1);
    EXPECT_EQ(reg.addLayoutFolder(dir.file("round"), "host"), 0);
    EXPECT_EQ(reg.addLayoutFolder(dir.file("absent"), "host"), 0);  // no folder: no problem
    const auto problems = reg.layoutProblems();
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], dir.file("lib/loop.yaml") + ": Too many levels of symbolic links");
    EXPECT_EQ(problems[1], dir.file("round") + ": Too many levels of symbolic links");
    EXPECT_EQ(loadLayoutByName(reg, "good").name, "good");
    try {
        (void)loadLayoutByName(reg, "loop");
        ADD_FAILURE() << "a looping link loaded";
    } catch (const LayoutError& e) {
        EXPECT_NE(std::string(e.what()).find(dir.file("lib/loop.yaml") + ": Too many levels"), std::string::npos) << e.what();
    }
}

// A report that nests itself, directly or through others, is refused with the way round; a
// report nesting a sound one, or one that is missing (left out when printed), loads.
TEST(DamagedNesting, AReportThatNestsItselfIsRefused) {
    test::TempDir dir;
    auto composite = [&](const std::string& name, const std::vector<std::string>& nested) {
        std::string text = "name: " + name + "\nstyle: composite\nbands:\n  detail:\n";
        for (const auto& n : nested) text += "    - {report: " + n + "}\n";
        write(dir.file(name + ".yaml"), text);
    };
    write(dir.file("leaf.yaml"), kGood);
    composite("self", {"self"});
    composite("ring1", {"leaf", "ring2"});
    composite("ring2", {"ring3"});
    composite("ring3", {"RING1"});
    composite("sound", {"leaf", "leaf", "absent"});
    composite("outer", {"sound", "ring2"});
    rt::Registry reg;
    reg.addLayoutFolder(dir.path(), "host");
    const struct {
        const char* name;
        std::string problem;  // "" when it loads
    } cases[] = {
        {"self", "the report self nests itself: self > self"},
        {"ring1", "the report ring1 nests itself: ring1 > ring2 > ring3 > RING1"},
        {"outer", "the report ring2 nests itself: outer > ring2 > ring3 > RING1 > ring2"},
        {"sound", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string got;
        try {
            (void)loadLayoutByName(reg, c.name);
        } catch (const LayoutError& e) {
            got = e.problem;
            EXPECT_EQ(e.file, dir.file(std::string(c.name) + ".yaml"));
        }
        EXPECT_EQ(got, c.problem);
        DataStore store(&reg);
        EXPECT_EQ(store.setDataObject(c.name), c.problem.empty());
    }
}
