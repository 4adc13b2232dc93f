#pragma once
// The older report set's decision tables (the legacy report window w_popup). Three tables, each
// whole in itself, because the window's three dispatchers disagree on layouts, variants and
// arguments for the same codes: the view (ue_view_report), the printing over every block or
// school (ue_printall) and the older numbering (ue_show_report). A case names its layouts, how
// it picks between two of them, its retrieval arguments in order, the adjustment of a selection
// value before the retrieval and the heading it writes.
#include <optional>
#include <string>
#include <vector>

#include "analytical/dispatch_leaf.h"
#include "platform/layout/store.h"
#include "platform/runtime/globals.h"

namespace tavo::predesigned::legacy {

// A retrieval argument (analytical/dispatch_leaf.h): the selection's year, block, school,
// category, management and area, the district's last primary class (PrLvl), the district's name
// (GDist), the pass number of a printing loop (Pass), and constants.
using Arg = leaf::Arg;

// How a case picks between its first and second layout.
enum class Variant {
    One,          // the first layout only
    TestA,        // the first when isblk is null or "00", else the second with isblk put first
    TestB,        // the first when isblk is null, else the second with isblk put first ("00" too)
    Dist00,       // the first when isblk is "00", else (a null too) the second with isblk put first
    With,         // the first when iiwith is 1, else the second; the same arguments
    ByLevel,      // the first at iilevel 1 (district), the second at 2 (block); none at another level
    BlkNull,      // the first (args) when isblk is null, else the second (argsSecond)
    Blk00,        // the first (args) when isblk is "00", else the second (argsSecond)
    BlkGiven,     // the first when isblk is not null ("00" too), else none
};

// A selection value changed before the retrieval.
enum class Adjust { None, BlkNullTo00, CatNullTo0, CatZeroToNull, MgtZeroToNull };

// The heading a view case writes ("District: " and the district's name): t_dname, t_distname of
// the nested report rep_1, t_dname with the district variant only, or the time series' district
// line (t_dname at iilevel 1, t_dname1 at 2).
enum class Header { None, TDname, Rep1, TDnameDistrict, DistrictLine };

enum class Action { Show, Nothing, Cards };  // a report, nothing (code 10), the verification cards (12)

struct Case {
    double code;
    Action action;
    Variant variant;
    const char* first;
    const char* second;
    std::vector<Arg> args;        // of the first layout (of both, where the variant says so)
    std::vector<Arg> argsSecond;  // of the second, where the variant gives it its own
    Adjust adjust;
    Header header;
};

// The view's cases: codes below 51, 51 to 79, 81 to 92, 101 to 155 and 995 to 999.
const std::vector<Case>& viewCases();
// The older numbering's cases: codes below 51, and above 50 (layouts only: they are retrieved
// without arguments).
const std::vector<Case>& olderCases();

// What a printing case does with its layout: retrieves once (not printed), prints once per block
// of the district, once per school of the block, in five passes, or nothing.
enum class Group { Retrieve, Blocks, Schools, FivePasses, None };

struct PrintCase {
    double code;
    Action action;
    Adjust before;
    Variant variant;
    const char* first;
    const char* second;
    Group thenFirst, thenSecond;  // for the first and the second layout
    std::vector<Arg> args;        // of a Retrieve
    bool header;                  // t_dname gets the district line
};
// Codes below 51 of ue_printall; above 50 it only re-retrieves the layout of printLaterCases().
const std::vector<PrintCase>& printCases();
const std::vector<Case>& printLaterCases();

// The case of the code, or nullptr.
const Case* findCase(const std::vector<Case>& table, std::optional<double> code);
const PrintCase* findPrintCase(std::optional<double> code);

// The layout a case takes for the selection, and its arguments; a null layout when the variant
// takes none (a time series at another level, code 13 of the printing without a block).
struct Chosen {
    const char* layout = nullptr;
    std::vector<Arg> args;
    bool first = true;
};
Chosen choose(Variant v, const char* first, const char* second, const std::vector<Arg>& args,
              const std::vector<Arg>& argsSecond, const rt::Globals& g);
// The selection after the case's adjustment.
void adjust(Adjust a, rt::Globals& g);
// The arguments' values: iprlvl the district's last primary class, pass the loop's pass number.
layout::ArgValues values(const std::vector<Arg>& args, const rt::Globals& g, std::int32_t iprlvl, int pass = 0);

// "Case 26: Dw_Rpt_EnrSummary_Mgt_Dist(isyear:string,...)": every layout of the three tables with
// the argument list the view gives it (the older tables' own lists for their own layouts), the
// first case that names it as its code, the block or district its role in the case reads as its
// level ("Dw5_" names are time series) and its table and role as its selection
// ("table=view role=district"; the tables: "view", "older", "print"; the roles: "one",
// "district", "block", "with", "without", "first", "second").
std::vector<leaf::Leaf> leaves();
// "isyear:string", "iicat:integer", "50:long": the value and the type the layouts' generator once
// declared.
std::string argName(Arg a);

}  // namespace tavo::predesigned::legacy
