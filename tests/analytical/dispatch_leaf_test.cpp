// The one argument vocabulary against every dispatcher: with every selection value set, each
// argument a table passes comes out of that dispatcher's own value function with the type the
// argument table gives its kind. A kind a table uses but its dispatcher does not compute comes
// out null, and a kind whose row states the wrong type comes out of another type.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "analytical/compare_dispatch.h"
#include "analytical/consistency_dispatch.h"
#include "analytical/dispatch_frame.h"
#include "analytical/dispatch_leaf.h"
#include "analytical/edi_dispatch.h"
#include "analytical/enr41_dispatch.h"
#include "analytical/enr_dispatch.h"
#include "analytical/enr_frame.h"
#include "analytical/master_dispatch.h"
#include "analytical/relka_dispatch.h"
#include "analytical/repcards_dispatch.h"
#include "analytical/sch_dispatch.h"
#include "analytical/tch_dispatch.h"
#include "predesigned/batch_tables.h"
#include "predesigned/dispatch.h"
#include "predesigned/legacy_tables.h"

namespace tavo {
namespace {

namespace an = analytical;
using leaf::Arg;

// A selection with every value a dispatcher reads set.
rt::Globals everyValue() {
    rt::Globals g;
    g.isyear = "2012-13";
    g.isdistcd = "2301";
    g.isblk = "230101";
    g.iscls = "2301010001";
    g.issch = "23010100101";
    g.iicat = 1;
    g.iimgt = 2;
    g.iimgt_array = {1, 2};
    g.iirur = 1;
    g.gitchsubject = 3;
    g.iientityid = 4;
    g.gicaste = 2;
    g.gi_entrylevel = 1;
    g.gphase = "1";
    g.gdist = "Dakshin";
    g.ggroupmgt = false;
    return g;
}

// Where the value of argument i of a layout is not of its kind's type: "" when every one is.
std::string mismatch(const std::string& layout, const leaf::ArgList& args, const layout::ArgValues& values) {
    if (args.size() != values.size()) return layout + ": " + std::to_string(values.size()) + " values for " +
                                             std::to_string(args.size()) + " arguments";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string type = leaf::type(args[i]);
        const layout::ArgValue& v = values[i];
        const bool ok = args[i].kind == Arg::Null      ? !v.isList() && v.value.isNull()
                        : type == "number list" ? v.isList() && !v.list->empty()
                        : type == "number"      ? !v.isList() && v.value.isNumber()
                                                : !v.isList() && v.value.isText();
        if (!ok) return layout + ": argument " + std::to_string(i + 1) + " (" + leaf::value(args[i]) + ", " + type +
                        ") is " + (v.isList() ? "a list" : v.value.isNull() ? "null" : v.value.toString());
    }
    return {};
}

TEST(DispatchLeaf, EveryDispatcherPassesEachKindAsItsTypeSays) {
    const rt::Globals g = everyValue();
    an::frame::Run run;
    run.prevYear = "2011-12";
    const auto frameValues = [&](const leaf::ArgList& a) { return an::frame::argValues(a, g, run); };
    std::vector<std::string> faults;
    std::set<Arg::Kind> used;
    const auto check = [&](const std::string& table, const std::string& layout, const leaf::ArgList& args,
                           const layout::ArgValues& values) {
        for (const Arg& a : args) used.insert(a.kind);
        if (const std::string m = mismatch(layout, args, values); !m.empty()) faults.push_back(table + " " + m);
    };

    for (const auto& l : an::sch::leaves()) check("sch", l.layout, l.args, frameValues(l.args));
    for (const auto& l : an::enrolment::leaves()) check("enr40", l.layout, l.args, frameValues(l.args));
    for (const auto& l : an::compare::leaves()) check("compare", l.layout, l.args, frameValues(l.args));
    for (const auto& l : an::tch::leaves()) check("tch", l.layout, l.args, frameValues(l.args));
    for (const auto& l : an::relka::leaves()) check("relka", l.layout, l.args, frameValues(l.args));
    for (const auto& e : an::master::entries()) check("master", e.layout, e.args, frameValues(e.args));
    for (const auto& e : an::consistency::entries()) check("consistency", e.layout, e.args, frameValues(e.args));
    const an::enr::RunValues rv{std::string("2011-12"), std::string("2010-11")};
    for (const auto& l : an::enr::rules()) check("enr", l.name(), l.args, an::enr::ruleArguments(l, g, rv));
    for (const auto& l : an::enr41::rules())
        check("enr41", l.layout, l.args, an::enr41::arguments(l, g, an::enr41::earlierYears(g.isyear)));
    const predesigned::Ranges ranges = predesigned::deriveRanges(g);
    predesigned::CycleRow cycle;
    cycle.prlimit = 5;
    cycle.statcd = "23";
    for (const auto& r : predesigned::rows())
        check("predesigned", r.layout, r.args, predesigned::arguments(r, g, ranges, cycle));
    for (const auto& r : predesigned::batch::rows())
        check("batch", r.row.layout, r.row.args, predesigned::arguments(r.row, g, ranges, cycle));
    for (const auto& l : predesigned::legacy::leaves())
        check("legacy", l.layout, l.args, predesigned::legacy::values(l.args, g, 5, 1));
    // The state code and the location pattern are worked out by their dispatchers, which put them in
    // place of what the frame gives; the rest of their lists come from the frame.
    for (const auto& [table, args] : {std::pair{"edi", an::edi::arguments(false)}, std::pair{"edi", an::edi::arguments(true)},
                                      std::pair{"repcards", an::repcards::arguments()}}) {
        auto values = frameValues(args);
        for (std::size_t i = 0; i < args.size(); ++i)
            if (args[i].kind == Arg::StateCode || args[i].kind == Arg::LocationPattern) values[i] = db::Value("23");
        check(table, table, args, values);
    }

    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
    // Every kind of the vocabulary is passed by some table: a kind no table passes would be dead.
    // Mgts is resolved before a leaf is listed; the legacy window's printing puts Pass in place of
    // the management or category of a five-pass printout.
    for (const leaf::ArgKind& k : leaf::argKinds())
        if (k.kind != Arg::Mgts && k.kind != Arg::Pass) {
            EXPECT_TRUE(used.count(k.kind)) << k.id << " is passed by no dispatcher";
        }
}

TEST(DispatchLeaf, TheTableNamesEachValueOnce) {
    std::set<std::string> values, ids;
    std::size_t row = 0;
    for (const leaf::ArgKind& k : leaf::argKinds()) {
        EXPECT_EQ(static_cast<std::size_t>(k.kind), row++) << k.id;
        EXPECT_TRUE(values.insert(k.value).second) << k.value << " is the value of two kinds";
        EXPECT_TRUE(ids.insert(k.id).second) << k.id;
        const std::string type = k.type;
        EXPECT_TRUE(type == "string" || type == "number" || type == "number list") << k.id << ": " << type;
        // A filter is of the kit's name.
        if (*k.filter) {
            EXPECT_NE(std::string(k.filter).find("{column}"), std::string::npos) << k.id;
        }
    }
    EXPECT_EQ(leaf::value(Arg::constant(50)), "50");
    EXPECT_EQ(leaf::value(Arg::yearsBack(4)), "isyear-4");
    EXPECT_EQ(leaf::value(Arg::MgtList), "iimgt_array");
    // The printed table: a header and one line per kind.
    const std::string tsv = leaf::argsTsv();
    EXPECT_NE(tsv.find("\nkind\tvalue\ttype\tname\tfilter\n"), std::string::npos);
    EXPECT_NE(tsv.find("\nCat\tiicat\tnumber\tTCat\t(CAST(:TCat AS INTEGER) IS NULL OR {column} = :TCat)\n"), std::string::npos);
    std::istringstream in(tsv);
    std::size_t rows = 0;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#' && line.rfind("kind\t", 0) != 0) {
            ++rows;
            EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 4) << line;
        }
    EXPECT_EQ(rows, leaf::argKinds().size());
}

// "code layout(value;value;...)" of each leaf.
std::set<std::string> keys(const std::vector<leaf::Leaf>& leaves) {
    std::set<std::string> out;
    for (const leaf::Leaf& l : leaves) {
        std::string k = std::to_string(l.code) + " " + l.layout + "(";
        for (const Arg& a : l.args) k += leaf::value(a) + ";";
        out.insert(k + ")");
    }
    return out;
}

// The support dispatcher's leaves and the development-index sheets are listed from their tables;
// a trial of every selection their choices read (beyond the tables' codes and levels, both sides
// of the 2012-13 start, every facility filter and variant) reaches those leaves and no other.
TEST(DispatchLeaf, TheListsFromTablesHoldWhatEverySelectionReaches) {
    leaf::Unique support;
    for (int code = 0; code <= 50; ++code)
        for (const char* year : {"2011-12", "2012-13"})
            for (int type = 1; type <= 6; ++type)
                for (int level = 0; level <= 8; ++level)
                    for (int v = 0; v < 4; ++v)
                        for (int with = 0; with <= 2; ++with) {
                            rt::Globals g = everyValue();
                            g.iirep_cat = 8;
                            g.isyear = year;
                            g.iirep_type = type;
                            g.iilevel = level;
                            g.ggroupmgt = v % 2 == 1;
                            g.gtimeseries = v >= 2;
                            g.iiwith = with;
                            g.iionlylist = 0;
                            const auto b = an::relka::baseName(code, g);
                            if (!b.name) continue;
                            if (const auto c = an::relka::choose(code, *b.name, g))
                                support.add({code, "", "", *b.name, c->name, c->args, ""});
                        }
    const std::vector<leaf::Leaf> listed = an::relka::leaves();
    EXPECT_EQ(keys(listed), keys(support.take()));
    for (const leaf::Leaf& l : listed) {
        const auto b = an::relka::baseName(l.code, l.reach);
        EXPECT_EQ(b.name.value_or("-"), l.base) << l.layout;
        const auto c = an::relka::choose(l.code, l.base, l.reach);
        EXPECT_EQ(c ? c->name : "-", l.layout);
    }

    leaf::Unique sheets;
    for (int code = -1; code <= 4; ++code)
        for (const std::optional<std::int32_t> level : {std::optional<std::int32_t>(), std::optional<std::int32_t>(0),
                                                       std::optional<std::int32_t>(1), std::optional<std::int32_t>(2),
                                                       std::optional<std::int32_t>(3)})
            for (bool page1 : {true, false})
                for (bool group : {false, true})
                    if (const auto name = an::edi::layoutFor(code, level, page1))
                        sheets.add({code, "", "", *name, *name + (group ? "_G" : ""), an::edi::arguments(group), ""});
    EXPECT_EQ(keys(an::edi::leaves()), keys(sheets.take()));
}

}  // namespace
}  // namespace tavo
