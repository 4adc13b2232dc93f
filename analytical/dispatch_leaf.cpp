/*
 * Holds the table that gives each argument kind its printed value, type, bound name and filter,
 * and reads it for the leaf lists. A compile-time check ties each row's position to its
 * enumerator, so argKind can index the table directly. Unique::add compares arguments by the text
 * value prints, so two that print the same count as the same. argsTsv writes the table out as
 * text, and unserved uses it to name a kind in an exception.
 */
#include "analytical/dispatch_leaf.h"

#include <array>

#include "platform/db/text.h"
#include "platform/runtime/registry.h"

namespace tavo::leaf {

namespace {

using A = Arg;
// A null selector makes the first half true and keeps every row; otherwise only rows equal to it
// remain. argsTsv fills in {name}, for Cat with TCat in both places, and leaves {column} as it is.
constexpr const char* kCode = "(CAST(:{name} AS INTEGER) IS NULL OR {column} = :{name})";
constexpr const char* kEquals = "{column} = :{name}";

// An empty name or filter is printed as "-". A range carries its whole filter on its first kind,
// so Cat1's filter names both tcat1 and tcat2 and Cat2's is empty. Such filters spell out their
// parameters instead of using {name}, since their name column is empty.
constexpr std::array<ArgKind, A::KindCount> kKinds = {{
    {A::Year, "Year", "isyear", "string", "TYear", kEquals},
    {A::PrevYear, "PrevYear", "prevyear", "string", "Prev_Year", kEquals},
    {A::EarlierYear, "EarlierYear", "earlieryear", "string", "Prev_Year", kEquals},
    {A::YearsBack, "YearsBack", "isyear-K", "string", "YK", kEquals},
    {A::Dist, "Dist", "isdistcd", "string", "TDistCd", kEquals},
    {A::State, "State", "left(isdistcd,2)", "string", "", ""},
    {A::Blk, "Blk", "isblk", "string", "TBlkCd", kEquals},
    {A::Cls, "Cls", "iscls", "string", "TCluCd", kEquals},
    {A::ClsDist, "ClsDist", "left(iscls,4)", "string", "", ""},
    {A::Sch, "Sch", "issch", "string", "", ""},
    {A::Cat, "Cat", "iicat", "number", "TCat", kCode},
    {A::Mgt, "Mgt", "iimgt", "number", "TMgt", kCode},
    {A::MgtList, "MgtList", "iimgt_array", "number list", "TMgt", "{column} IN (:{name})"},
    {A::Mgts, "Mgts", "mgt", "number", "", ""},  // resolved to iimgt or iimgt_array before it is passed
    {A::Rur, "Rur", "iirur", "number", "TRur", kCode},
    {A::Subject, "Subject", "gitchsubject", "number", "TSubject", ""},
    {A::Entity, "Entity", "iientityid", "number", "TTable", ""},
    {A::Caste, "Caste", "gicaste", "number", "TCasteId", ""},
    {A::EntryLevel, "EntryLevel", "gi_entrylevel", "number", "EntryLevel", ""},
    {A::StateCode, "StateCode", "state code", "string", "TStatCd", kEquals},
    {A::LocationPattern, "LocationPattern", "location pattern", "string", "", ""},
    {A::Cat1, "Cat1", "tcat1", "number", "", "(:tcat1 IS NULL OR {column} BETWEEN :tcat1 AND :tcat2)"},
    {A::Cat2, "Cat2", "tcat2", "number", "", ""},
    {A::Mgt1, "Mgt1", "tmgt1", "number", "", "(:tmgt1 IS NULL OR {column} BETWEEN :tmgt1 AND :tmgt2)"},
    {A::Mgt2, "Mgt2", "tmgt2", "number", "", ""},
    {A::Rur1, "Rur1", "trur1", "number", "", "(:trur1 IS NULL OR {column} IN (:trur1, :trur2, :trur3))"},
    {A::Rur2, "Rur2", "trur2", "number", "", ""},
    {A::Rur3, "Rur3", "trur3", "number", "", ""},
    {A::Tch1, "Tch1", "ttchcat1", "number", "", ""},
    {A::Tch2, "Tch2", "ttchcat2", "number", "", ""},
    {A::Phase, "Phase", "gphase", "string", "", "(COALESCE(:gphase, '') = '' OR {column} = :gphase)"},
    {A::StatCd, "StatCd", "tstatcd", "string", "", ""},
    {A::AllDist, "AllDist", "alldist", "string", "", ""},
    {A::PrLimit, "PrLimit", "tprlimit", "number", "", ""},
    {A::PrLvl, "PrLvl", "iprlvl", "number", "", ""},
    {A::GDist, "GDist", "gdist", "string", "", ""},
    {A::Pass, "Pass", "pass", "number", "", ""},
    {A::Number, "Number", "K", "number", "", ""},
    {A::Null, "Null", "null", "string", "", ""},
}};

// Every kind has its row, in the order of the enum: a kind added without one stops the build.
constexpr bool inOrder() {
    // The array is sized by KindCount, so a missing row shifts the later ones and leaves a zeroed
    // row with a null value at the end. Without the Blk row, index 6 would hold Cls, whose value
    // is 7, and the check fails.
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (kKinds[i].kind != static_cast<A::Kind>(i) || !kKinds[i].value || !*kKinds[i].value) return false;
    return true;
}
static_assert(inOrder(), "the argument table needs one row per Arg::Kind, in the order of the enum");

const std::vector<ArgKind> kKindList(kKinds.begin(), kKinds.end());

// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains from is not
    // replaced again. from must not be empty, or the loop would never end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

const std::vector<ArgKind>& argKinds() { return kKindList; }

// at() throws std::out_of_range for KindCount, which has no row.
const ArgKind& argKind(Arg::Kind k) { return kKinds.at(static_cast<std::size_t>(k)); }

std::string value(const Arg& a) {
    switch (a.kind) {
        // constant(50) prints "50" and yearsBack(2) prints "isyear-2"; the other kinds ignore the
        // number.
        case A::Number: return std::to_string(a.number);
        case A::YearsBack: return "isyear-" + std::to_string(a.number);
        default: return argKind(a.kind).value;
    }
}

const char* type(const Arg& a) { return argKind(a.kind).type; }

void Unique::add(Leaf l) {
    std::string args;
    for (const Arg& a : l.args) args += value(a) + ";";
    // emplace reports false for a pair already held, so "Dw_A" and "dw_a" with equal arguments
    // keep only the first leaf. The layout name is read for the key before l is moved into the
    // list.
    if (seen_.emplace(text::lower(l.layout), std::move(args)).second) leaves_.push_back(std::move(l));
}

std::string argsTsv() {
    std::string out =
        "# The retrieval arguments of every dispatcher, printed by tavo_leaves from the argument table\n"
        "# (analytical/dispatch_leaf.cpp): one line per kind; the leaf tables' args name these values.\n"
        "# Columns (tab-separated): kind; value (as the leaves print it; K the number the argument carries);\n"
        "# type; name (the layout argument the layout kit binds it to, \"-\" where each family names it);\n"
        "# filter (the selector filter on {column}: of that name, or of the pre-designed layouts' own names\n"
        "# for their ranges; \"-\" where the value selects no rows).\n"
        "kind\tvalue\ttype\tname\tfilter\n";
    for (const ArgKind& k : kKinds) {
        const std::string name = *k.name ? k.name : "-";
        // Year gets the filter "{column} = :TYear", while State, with neither name nor filter,
        // gets "-" in both columns.
        out += std::string(k.id) + "\t" + k.value + "\t" + k.type + "\t" + name + "\t" +
               (*k.filter ? replaced(k.filter, "{name}", name) : std::string("-")) + "\n";
    }
    return out;
}

void unserved(const Arg& a, const char* who) {
    // For Sch passed by the report window, the message reads "the report window passes no value
    // for the argument Sch (issch)".
    throw rt::RuntimeFailure(std::string(who) + " passes no value for the argument " + argKind(a.kind).id + " (" +
                             value(a) + ")");
}

}  // namespace tavo::leaf
