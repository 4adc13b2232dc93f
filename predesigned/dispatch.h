#pragma once
// The pre-designed reports' decision tables: a report code, the level the options dialog chose and
// the education cycle of the state give one layout, its positional arguments and the headings the
// viewer writes after the retrieval. The tables are data (dispatch.cpp) and the only source of the
// viewer's layout names and their arguments: tavo_leaves prints them (tools/leaves, the table
// `predesigned`) for the layouts' generator.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analytical/dispatch_leaf.h"
#include "platform/layout/store.h"
#include "platform/runtime/globals.h"

namespace tavo::predesigned {

// The report families, by the code compared as a number (1.5 is a single-year code that no row
// takes, 79.5 belongs to no family, 80.5 to the family above 80).
enum class Family { None, SingleYear, TimeSeries, Village };
Family familyOf(std::optional<double> code);

// A row's test of the level: flagstat = 1, flagdist = 1, or none (the row taken otherwise).
enum class Level { Any, Stat, Dist };
// A row's test of the cycle's last primary class: = 4 (the layouts ending in 7), = 5, or none.
enum class Cycle { Any, Is4, Is5 };

// A retrieval argument (analytical/dispatch_leaf.h): the prologue's ranges (Cat1 .. Tch2), isyear,
// gphase, isdistcd, isblk, the cycle's state (StatCd), the empty district code (AllDist), the
// cycle's last primary class (PrLimit) and constants. Ranges and constants are numbers, the rest
// strings.
using Arg = leaf::Arg;
// "tcat1:integer", "isyear:string", "50:long": the value and the type the layouts' generator
// once declared.
std::string argName(Arg a);

// A heading written into a text object of the layout after the retrieval: a label followed at
// once by the district or block name (or nothing), and a width (1000 shows it, 0 hides it).
struct Heading {
    enum class Name { None, District, Block };
    const char* object;
    const char* label;
    Name name;
    int width;
    bool widthFirst = false;  // the width is set before the text
};

struct Row {
    double code;
    Cycle cycle;
    Level level;
    const char* layout;
    std::vector<Arg> args;
    std::vector<Heading> headings;
    bool status = false;  // a status report: the tail leaves the state heading alone
};

// Short names the decision tables are written in.
namespace terms {
constexpr Level S = Level::Stat, D = Level::Dist, O = Level::Any;
constexpr Cycle C4 = Cycle::Is4, C5 = Cycle::Is5, CA = Cycle::Any;
constexpr Arg Cat1 = Arg::Cat1, Cat2 = Arg::Cat2, Mgt1 = Arg::Mgt1, Mgt2 = Arg::Mgt2, Rur1 = Arg::Rur1,
              Rur2 = Arg::Rur2, Rur3 = Arg::Rur3, Tch1 = Arg::Tch1, Tch2 = Arg::Tch2, Year = Arg::Year,
              Phase = Arg::Phase, Dist = Arg::Dist, Blk = Arg::Blk, StatCd = Arg::StatCd, AllDist = Arg::AllDist,
              PrLimit = Arg::PrLimit, L1 = Arg::constant(1), L2 = Arg::constant(2), L4 = Arg::constant(4),
              L6 = Arg::constant(6);
using N = Heading::Name;
using Args = std::vector<Arg>;
}  // namespace terms

// Every row, family by family, each code's rows in the order they are tested.
const std::vector<Row>& rows();

// The selection a row is chosen by; a null value fails every test on it.
struct Choice {
    std::optional<std::int32_t> flagstat, flagdist, prlimit;
};
// Whether the row's cycle and level tests hold.
bool holds(const Row& row, const Choice& c);
// The first row of the code whose tests hold; nullptr when the code has none.
const Row* findRow(std::optional<double> code, const Choice& c);

// The ranges the prologue derives from the selectors.
struct Ranges {
    std::optional<std::int32_t> tcat1 = 0, tcat2 = 0, tmgt1 = 0, tmgt2 = 0, trur1 = 0, trur2 = 0, trur3 = 0,
                                ttchcat1 = 0, ttchcat2 = 0;
};
Ranges deriveRanges(const rt::Globals& g);

// What the prologue read of the education cycle.
struct CycleRow {
    std::optional<std::int32_t> prlimit = 0;
    std::string statname, statcd;
};

// The row's arguments, in order.
layout::ArgValues arguments(const Row& row, const rt::Globals& g, const Ranges& r, const CycleRow& cycle);
// The text a heading writes.
std::string headingText(const Heading& h, const rt::Globals& g);

}  // namespace tavo::predesigned
