#pragma once
// The one argument vocabulary of every dispatcher (the report window's, the pre-designed viewer's,
// the batch save's and the legacy window's) and the one leaf type their leaf lists are made of.
//
// A retrieval argument is a kind, one per selection value, and a number for the kinds that carry
// one (a constant, the years back). The argument table gives each kind, in the order of the enum,
// the selection value it passes as the leaf lists print it, the layout argument's type, the name
// the layout kit binds it to and the selector filter of that name; a kind without its row stops
// the build (the static_assert in dispatch_leaf.cpp). tavo_leaves prints the table beside the
// leaves (build/leaves/args.tsv).
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/globals.h"

namespace tavo::leaf {

struct Arg {
    enum Kind {
        Year,             // isyear
        PrevYear,         // the run's prev_year
        EarlierYear,      // the cohort's earlier year of the older enrolment dispatcher
        YearsBack,        // the year `number` years before isyear (year::back)
        Dist,             // isdistcd
        State,            // the first two characters of isdistcd
        Blk,              // isblk
        Cls,              // iscls
        ClsDist,          // the first four characters of iscls
        Sch,              // issch
        Cat,              // iicat
        Mgt,              // iimgt
        MgtList,          // iimgt_array, a number list
        Mgts,             // iimgt_array with a management group (ggroupmgt), else iimgt
        Rur,              // iirur
        Subject,          // gitchsubject
        Entity,           // iientityid
        Caste,            // gicaste
        EntryLevel,       // gi_entrylevel
        StateCode,        // the state code of the census's districts (the development-index sheets)
        LocationPattern,  // the report card's district or block code pattern
        Cat1,             // the pre-designed prologue's ranges: tcat1 .. ttchcat2
        Cat2,
        Mgt1,
        Mgt2,
        Rur1,
        Rur2,
        Rur3,
        Tch1,
        Tch2,
        Phase,     // gphase
        StatCd,    // the education cycle's state (tstatcd)
        AllDist,   // the empty district code: every district
        PrLimit,   // the education cycle's last primary class (tprlimit)
        PrLvl,     // the district's last primary class of the legacy window (iprlvl)
        GDist,     // the district's name (gdist)
        Pass,      // the pass number of a printing loop
        Number,    // a constant
        Null,      // a null text (no location: every unit)
        KindCount  // not a kind: the number of kinds
    };
    Kind kind;
    long number = 0;
    constexpr Arg(Kind k) : kind(k) {}
    static constexpr Arg constant(long n) {
        Arg a(Number);
        a.number = n;
        return a;
    }
    static constexpr Arg yearsBack(long n) {
        Arg a(YearsBack);
        a.number = n;
        return a;
    }
    bool operator==(const Arg&) const = default;
};
using ArgList = std::vector<Arg>;

// One row of the argument table.
struct ArgKind {
    Arg::Kind kind;
    const char* id;     // the enumerator's name ("Year")
    const char* value;  // the selection value as the leaf lists print it ("isyear"; "K" for the number)
    const char* type;   // "string", "number" or "number list"
    const char* name;   // the layout argument the layout kit binds it to ("TYear"; "" where each family names it)
    const char* filter;  // the selector filter on {column}: of the kit's name, or of the pre-designed
                         // layouts' own names for their ranges ("" where the value selects no rows)
};
// The table, a row per kind in the order of the enum.
const std::vector<ArgKind>& argKinds();
const ArgKind& argKind(Arg::Kind k);

// The selection value of an argument as the leaf lists print it: "isyear", "left(isdistcd,2)",
// "iimgt_array", the constant ("50"), "isyear-K", ...
std::string value(const Arg& a);
// Its layout type: "string", "number" or "number list".
const char* type(const Arg& a);
// The failure of a value switch given a kind it does not serve: a table whose leaf passes such a
// kind would otherwise retrieve with a null where its layout wants a value. `who` names the
// switch ("the report window"); the failure ends the running event, which reports it.
[[noreturn]] void unserved(const Arg& a, const char* who);

// One leaf of a dispatcher: the code, the level (iilevel, or a few levels as text), the variant
// (plain, group, time series), the base name the dispatcher chose before its suffixes, the final
// layout name and its arguments in the order passed, and the rest of the selection that reaches
// it ("type=1,4 year=any ..."), for the reader.
struct Leaf {
    Leaf() = default;
    Leaf(int code, std::string level, std::string variant, std::string base, std::string layout, ArgList args,
         std::string selection, rt::Globals reach = {}, std::vector<int> answers = {}, std::string event = {})
        : code(code), level(std::move(level)), variant(std::move(variant)), base(std::move(base)), layout(std::move(layout)),
          args(std::move(args)), selection(std::move(selection)), reach(std::move(reach)), answers(std::move(answers)),
          event(std::move(event)) {}
    int code = 0;
    std::string level, variant, base, layout;
    ArgList args;
    std::string selection;
    // One selection that reaches the leaf, for a caller that runs the dispatcher on it (the
    // school, codes 1-40, comparison and support lists fill it; the others leave it fresh): the
    // values the leaf list set, the answers to the dispatcher's questions in the order asked and,
    // where the table holds the leaves of several events, the leaf's event.
    rt::Globals reach;
    std::vector<int> answers;
    std::string event;
};

// A leaf list being built: each layout name (without regard to case) with each argument list
// once, the first leaf that names them kept, in the order added.
class Unique {
public:
    void add(Leaf l);
    std::vector<Leaf> take() { return std::move(leaves_); }

private:
    std::vector<Leaf> leaves_;
    std::set<std::pair<std::string, std::string>> seen_;
};

// The argument table as text: comment lines, the header line, one line per kind.
std::string argsTsv();

}  // namespace tavo::leaf
