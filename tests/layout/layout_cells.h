#pragma once
// Reading a retrieved tabular layout as it prints: the text of a table cell, the row of a unit and
// the texts of a band.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/db/text.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"

namespace tavo::test {

// The text of a table cell: the detail cell of a grid column on a detail line of a row, or the
// summary's cell (row 0).
inline std::string cell(const layout::DataStore& s, long long row, int line, const std::string& column) {
    const layout::BandKind kind = row == 0 ? layout::BandKind::Summary : layout::BandKind::Detail;
    for (const auto& b : s.layout()->bands) {
        if (b.kind != kind) continue;
        for (const auto& o : b.objects)
            if (o.line == line && (o.name == column || (!o.over.empty() && o.over[0] == column)))
                return s.objectText(o, row == 0 ? 1 : row);
    }
    return "<no cell " + column + ">";
}

// The row whose unit (district, block, cluster, village or state) has this name, 0 if none.
inline long long rowOf(const layout::DataStore& s, const std::string& unit) {
    const std::string col = s.layout()->columnIndex("unitname") >= 0 ? "unitname" : "statname";
    for (long long r = 1; r <= s.rowCount(); ++r)
        if (s.getItem(r, col).toString() == unit) return r;
    return 0;
}

// Whether a layout has a result or computed column of this name (any case).
inline bool hasColumn(const layout::Layout& l, const std::string& name) {
    const std::string n = text::lower(name);
    return l.columnIndex(n) >= 0 ||
           std::any_of(l.computed.begin(), l.computed.end(), [&](const auto& f) { return f.name == n; });
}

// Whether a layout prints this text in any band.
inline bool hasText(const layout::Layout& l, const std::string& text) {
    for (const auto& b : l.bands)
        for (const auto& o : b.objects)
            if (o.kind == layout::ObjectKind::Text && (o.text == text || o.denominator == text)) return true;
    return false;
}

// The same for layouts that name their rows by the place's own column (the flow rates' BlkName,
// DistName or StateName) where they have no unitname.
inline long long placeRow(const layout::DataStore& s, const std::string& unit) {
    for (const char* col : {"unitname", "blkname", "distname", "statename", "statname"}) {
        if (s.layout()->columnIndex(col) < 0) continue;
        for (long long r = 1; r <= s.rowCount(); ++r)
            if (s.getItem(r, col).toString() == unit) return r;
        return 0;
    }
    return 0;
}

// A cell to check: the layout, the row's place (its unit's name; "" the totals line), the line
// of the row, the grid column and the text it shows.
struct UnitCell {
    const char* layout;
    const char* unit;
    int line;
    const char* column;
    const char* text;
};

// The text the cell of `c` shows, "<no row UNIT>" where no row has the place.
inline std::string unitCell(const layout::DataStore& s, const UnitCell& c) {
    const long long row = *c.unit ? placeRow(s, c.unit) : 0;
    if (*c.unit && row == 0) return std::string("<no row ") + c.unit + ">";
    return cell(s, row, c.line, c.column);
}

// The text of the band object `name` on the first row where it is shown, "" where it is hidden.
inline std::string shownLine(const layout::DataStore& s, const std::string& name) {
    const layout::Object* o = s.layout()->findObject(name);
    if (!o) return "<no object " + name + ">";
    return s.objectVisible(*o, 1) ? s.objectText(*o, 1) : "";
}

// The layout `name` retrieved on `tran`, each argument it declares given the value `value` picks
// for it (by its name and type); a layout that does not load or retrieve fails the test.
inline std::unique_ptr<layout::DataStore> retrieved(const rt::Registry& registry, db::Transaction& tran,
                                                    const std::string& name,
                                                    const std::function<layout::ArgValue(const layout::Argument&)>& value) {
    auto s = std::make_unique<layout::DataStore>(&registry);
    EXPECT_TRUE(s->setDataObject(name)) << s->lastError();
    if (!s->layout()) return s;
    s->setTransObject(&tran);
    layout::ArgValues args;
    for (const auto& a : s->layout()->arguments) args.push_back(value(a));
    EXPECT_GE(s->retrieve(args), 0) << name << ": " << s->lastError();
    return s;
}

// Every text of a layout's bands of one kind (header, summary, group header ...), one a line.
inline std::string texts(const layout::Layout& l, layout::BandKind kind) {
    std::string out;
    for (const auto& b : l.bands)
        if (b.kind == kind)
            for (const auto& o : b.objects)
                if (!o.text.empty()) {
                    out += o.text + "\n";
                    if (!o.denominator.empty()) out += o.denominator + "\n";  // a fraction's, under it
                }
    return out;
}

}  // namespace tavo::test
