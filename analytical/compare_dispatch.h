#pragma once
// The comparison dispatcher wf_compare_reports of the report window (category 0, codes 0-23).
// It runs inside the school dispatcher, after its prologue and before its tail: it chooses one
// layout by code, level, management group, state code, year band, report type, time series and
// facility choice, binds it and retrieves it with the code's positional arguments.
//
// The choice is data: a table of rows tried from the top for the code, each with its conditions
// and what follows (a layout with its arguments, nothing, or the box of a code that starts in
// 2012-13). The two-year comparisons pass the selected year and the year before it; the
// facilities comparisons pass only the year before.
#include <optional>
#include <string>
#include <vector>

#include "analytical/dispatch_frame.h"

namespace tavo::analytical::compare {

extern const char* const kYearTitle;  // "Reports"
extern const char* const kYearText;   // "This report is applicable from Year 2012-13 onwards."

// Year bands, compared as text. A null year is before 2012-13 and in no other band.
enum class Yr { Any, From2012, Before2012, UpTo2008, UpTo2011 };
// Conditions on a yes/no selection value (a null counts as no).
enum class Is { Any, Yes, No };

enum class Act {
    Name,     // retrieve the layout
    NoName,   // nothing this selection can show: the no-rows box
    Message,  // the year box, then the run ends
};

struct Row {
    int code = 0;
    int level = -1;  // iilevel; -1 any level 0-3
    Is group = Is::Any;
    Yr year = Yr::Any;
    int type = 0;  // iirep_type; 0 any
    Is state33 = Is::Any;
    Is timeSeries = Is::Any;
    Is with = Is::Any;  // iiwith = 1
    Act act = Act::Name;
    std::string layout;
    frame::ArgList args;
};

// The rows of codes 0-23, in the order they are tried.
const std::vector<Row>& rows();

// What a selection chooses: the first row of the code whose conditions hold; an empty result
// (act NoName, no layout) when none does.
struct Choice {
    Act act = Act::NoName;
    std::string layout;
    frame::ArgList args;
};
Choice choose(int code, const rt::Globals& g);

// Whether the code compares two years (its layouts take the year before as well).
bool twoYears(int code);
// Whether the code's layouts read the year before (the two-year codes and the facilities codes).
bool usesPreviousYear(int code);

// The view karvo_v_certenrmed: per school and year in operation, its enrolment by medium of
// instruction summed by class and sex (zeros for a school without medium rows).
std::string certEnrMedSelect();

// The window function body: the year before isyear, the choice, the binding and the retrieval.
// Returns false when the run ends without the school dispatcher's tail (after a box that already
// said why nothing is shown).
bool wf_compare_reports(AnaReport& w, int repCode);

// The family of a layout name: the name without its level, state-code, variant and type
// suffixes ("dw_rep_Enr_Compare_blk_g" -> "dw_rep_Enr_Compare").
std::string familyOf(const std::string& layout);
// Every leaf, found by running the choice over every level, type, year band, variant, state and
// facility choice; one per code, level, layout name and argument list, with the first selection
// that reaches it (iilevel, iirep_type, isyear, ggroupmgt, gtimeseries, iiwith and gstatcd set).
std::vector<leaf::Leaf> leaves();

// The host function the certificate reports rely on: the counts of the schools in operation by
// district, category and management for the two years, as the TEMP view karvo_v_schbycatmgt.
// Returns 0, or -1 when a year is not of the form NNNN-NN or the view could not be built.
int f_schbycatmgt(rt::Context& ctx, const std::optional<std::string>& year, const std::optional<std::string>& prevYear);

void registerAll(rt::Registry& reg);

}  // namespace tavo::analytical::compare
