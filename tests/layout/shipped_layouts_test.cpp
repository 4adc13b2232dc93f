// What every report layout the program ships holds to, hand-written or generated (the files of
// layouts/ and build/layouts/, and every name of the families tables built at lookup):
// - a layout that reads rows sorts them (its `sort`, or an ORDER BY of its selection), so they
//   come in one order on every backend;
// - a layout of the years as rows (`_Ts`) has no total of its columns: a school or teacher of
//   two years would be counted twice;
// - a generated table's columns carry the headings they stand under as their labels, which
//   spreadsheet and text saves head them with;
// - a spreadsheet or text save heads every column it writes with a label of its own: never with
//   the column's internal name, and never two columns of one save alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>

#include "host/generated_layouts.h"
#include "platform/db/text.h"
#include "platform/layout/format.h"
#include "platform/layout/layout.h"
#include "platform/runtime/registry.h"
#include "tavo_source_dir.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

void eachShippedLayout(const std::function<void(const Layout&, const std::string& where)>& each,
                       bool handWritten = true) {
    for (const char* root : {TAVO_SOURCE_DIR "/layouts", TAVO_GENERATED_LAYOUTS})
        if (handWritten || root != std::string(TAVO_SOURCE_DIR "/layouts"))
        for (const auto& e : std::filesystem::recursive_directory_iterator(root))
            if (e.path().extension() == ".yaml") each(loadLayoutFile(e.path().string()), e.path().string());
    for (const char* table : {"/host/school.families", "/host_lists/lists.families"}) {
        rt::Registry reg;
        host::addLayoutFamilies(reg, TAVO_GENERATED_LAYOUTS + std::string(table), "host");
        for (const auto& name : reg.layoutNames()) each(loadLayoutByName(reg, text::lower(name)), table);
    }
}

TEST(ShippedLayouts, RowsComeSortedAndNoTimeSeriesAddsUpItsYears) {
    static const std::regex orderBy(R"(\border\s+by\b)", std::regex::icase);
    int reading = 0, series = 0, charts = 0;
    eachShippedLayout([&](const Layout& l, const std::string& where) {
        SCOPED_TRACE(l.name + " (" + where + ")");
        if (!l.sql.empty()) {
            ++reading;
            EXPECT_TRUE(!l.sort.empty() || std::regex_search(l.sql, orderBy)) << "rows in no order";
        }
        const std::string n = text::lower(l.name);
        if (n.ends_with("_ts") || n.ends_with("_ts_g")) {
            ++series;
            const Band* total = l.band(BandKind::Summary);
            EXPECT_TRUE(!total || total->objects.empty()) << "a total over the years";
            // A chart sums its rows by category: a chart of the years has the year as its
            // category, or each bar would add up the years of its place.
            if (l.graph) {
                ++charts;
                const std::string cat = l.graph->category.text();
                const std::regex year("\\bac_year\\s+(as\\s+)?" + cat + "\\b", std::regex::icase);
                EXPECT_TRUE(text::lower(cat) == "ac_year" || std::regex_search(l.sql, year))
                    << "a chart of the years by " << cat;
            }
        }
    });
    EXPECT_GT(reading, 5000);
    EXPECT_GT(series, 500);
    EXPECT_GT(charts, 100);
}

// The heading texts as the page shows them, one blank between words.
std::string shownText(const std::string& text) {
    std::string out;
    for (char c : displayText(text)) {
        if (c == '\r' || c == '\n') c = ' ';
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

TEST(ShippedLayouts, GeneratedColumnsCarryTheHeadingsOverThemAsLabels) {
    int labelled = 0;
    eachShippedLayout(
        [&](const Layout& l, const std::string& where) {
            if (!l.gridDeclared) return;
            const Band* detail = l.band(BandKind::Detail);
            const Band* header = l.band(BandKind::Header);
            if (!detail || !header) return;
            for (const auto& c : l.columns) {
                const auto cell = std::find_if(detail->objects.begin(), detail->objects.end(), [&](const Object& o) {
                    return o.kind == ObjectKind::Column && o.column == c.name && o.gridFirst >= 0;
                });
                if (cell == detail->objects.end()) continue;
                // the innermost text heading over the cell
                const Object* inner = nullptr;
                for (const auto& h : header->objects)
                    if (h.kind == ObjectKind::Text && h.gridFirst >= 0 && h.gridFirst <= cell->gridFirst &&
                        cell->gridLast <= h.gridLast && !shownText(h.text).empty() && (!inner || h.line >= inner->line))
                        inner = &h;
                if (!inner) continue;
                ++labelled;
                EXPECT_NE(c.label.find(shownText(inner->text)), std::string::npos)
                    << l.name << " (" << where << "): " << c.name << " is labelled \"" << c.label << "\", not with \""
                    << shownText(inner->text) << "\"";
            }
        },
        false);
    EXPECT_GT(labelled, 10000);
}

// What a spreadsheet or text save heads each column with (its label, else its name), and the
// faults a heading may have: the rules, each with the layouts' columns that break it.
TEST(ShippedLayouts, SavesHeadEveryColumnWithALabelOfItsOwn) {
    struct Rule {
        const char* fault;
        std::function<bool(const Layout&, const Column&)> breaks;
    };
    // A column's name as written in the layout (lower case): "District" may head a column named
    // district, "unitcd" heads none.
    const auto isColumnName = [](const Layout& l, const std::string& text) {
        return std::any_of(l.columns.begin(), l.columns.end(), [&](const Column& c) { return c.name == text; });
    };
    const Rule rules[] = {
        {"no label: headed by its internal name", [](const Layout&, const Column& c) { return c.label.empty(); }},
        {"labelled with an internal column name",
         [&](const Layout& l, const Column& c) { return !c.label.empty() && isColumnName(l, c.label); }},
        {"labelled as another column of the save",
         [](const Layout& l, const Column& c) {
             return !c.label.empty() && std::count_if(l.columns.begin(), l.columns.end(), [&](const Column& o) {
                                            return o.label == c.label;
                                        }) > 1;
         }},
    };
    std::map<std::string, std::map<std::string, std::string>> faults;  // fault -> layout -> columns
    int columns = 0;
    eachShippedLayout([&](const Layout& l, const std::string& where) {
        for (const Column& c : l.columns) {
            ++columns;
            for (const Rule& r : rules)
                if (r.breaks(l, c)) {
                    std::string& names = faults[r.fault][l.name + " (" + where + ")"];
                    names += (names.empty() ? "" : ", ") + c.name + (c.label.empty() ? "" : " \"" + c.label + "\"");
                }
        }
    });
    for (const auto& [fault, layouts] : faults) {
        std::string listed;
        int shown = 0;
        for (const auto& [layout, names] : layouts)
            if (++shown <= 40) listed += "\n  " + layout + ": " + names;
        ADD_FAILURE() << fault << ", in " << layouts.size() << " layouts:" << listed
                      << (layouts.size() > 40 ? "\n  ..." : "");
    }
    EXPECT_GT(columns, 50000);
}

}  // namespace
