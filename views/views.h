#pragma once
// The report-time views of the enrolment reports, the completion-rate population tables and the
// rebuild of enrolment by medium.
//
// Every view here is a TEMP view of the connection the builder runs on (tran_orcl): a user's
// caste choice is baked into the definitions, so each connection keeps its own and two users
// never read each other's basis. The layouts read the views by their plain names, which find the
// connection's own view first (SQLite's temp schema, PostgreSQL's pg_temp), so they must be
// retrieved on the same transaction. A view whose statement fails is dropped rather than left
// with an earlier choice: a report over it then fails instead of showing other figures.
#include <optional>
#include <string>

#include "platform/runtime/context.h"

namespace tavo::views {

// The caste selector: 0 all groups, 1 general, 2 SC, 3 ST, 4 OBC, 5 Muslim; any other value
// reads as all groups.
//
// The SELECTs of the six caste-dependent views. Count columns are whole numbers of one type on
// every shape, so a statement prepared over one definition still fits the next.
std::string totEnrolmentSelect(const db::Dialect& d, int caste);      // older tables, classes 1-8
std::string totEnrolment2012Select(const db::Dialect& d, int caste);  // KARVO_Enrolment09, 1-12
// Up to "2008-09" (as strings) KARVO_Repeaters of every group, classes 1-8; later years or no
// year KARVO_Repeaters09 filtered by the caste, classes 1-12 with ItemIdGroup.
std::string totRepeatersSelect(const db::Dialect& d, int caste, const std::optional<std::string>& year);
std::string repByCasteSelect(const db::Dialect& d);
std::string repeatersSelect(const db::Dialect& d);
// The two population views hold, for the year, a row of zeros for each district and block (and,
// by age, each age from 6 to 15) whose population the census does not hold, as the seeding of
// the completion-rate tables would write it; no year, no such rows.
std::string pop4CompRateSelect(const db::Dialect& d, int caste, const std::optional<std::string>& year);
std::string popByAge4CompRateSelect(const db::Dialect& d, int caste, const std::optional<std::string>& year);

// Rebuilds the six views for the caste: over the older census tables, over the 2012 tables
// (only the enrolment totals differ), or the older tables' twins named with "_Pyear". The year
// is isyear. A failed enrolment or repeater view shows the box "Reports" and the next view is
// built; the two population views fail silently (their tables are made on first use). No
// commit. Returns 0 when the four enrolment and repeater views were built, -1 otherwise.
// `schools`, a school code prefix (a district's code, say), keeps the four school views to the
// schools whose code begins with it, for a report that reads no other school: they then group
// the place's rows only instead of the whole census. "" (or anything but letters and digits):
// every school.
int f_create_views(rt::Context& ctx, int tcaste, const std::string& schools = "");
int f_create_views2012(rt::Context& ctx, int tcaste, const std::string& schools = "");
int f_create_views2012_pyear(rt::Context& ctx, int tcaste, const std::string& schools = "");

// Creates KARVO_Pop4CompRate and KARVO_PopDropByAge where missing. An existing table is left as
// it is; any other failure shows the box "Reports" and gives -1.
int f_create_table_completionrate(rt::Context& ctx);

// The selection the gross enrolment ratio views are built for: the report level (0 district,
// 1 block, 2 village, 3 habitation), the caste selector and the level at which the population
// was entered. Null or out of range is refused.
struct GerChoice {
    std::optional<int> iilevel;
    std::optional<int> gicaste;
    std::optional<int> gi_entrylevel;
};
std::string populationSelect(const db::Dialect& d, const std::string& quotedYear, int level, int caste,
                             int entryLevel);
std::string totEnrSelect(const db::Dialect& d, const std::string& quotedYear, int caste);
// Rebuilds KARVO_V_Population and KARVO_V_TotEnr for the year. A refused choice or a failed
// population view shows the box "Error in Creating View Karvo_V_Population" with the reason
// (never the statement); the enrolment view is built in any case and fails silently. Returns 0
// when both were built, -1 otherwise.
int wf_view_ger(rt::Context& ctx, const std::string& tyear, const GerChoice& choice);

// The same views from the 2012 form's population table KARVO_POPDROPNENR (its rows of TableId 1
// and LevelId gi_entrylevel + 1 from 2012-13, gi_entrylevel before). Either view that fails is
// said in a box, the population view's "Error in Creating View Karvo_V_Population", the
// enrolment view's "Error in Creating View Karvo_V_TotEnr", each with the database's reason; the
// caller shows no report then. Returns 0 when both were built, -1 otherwise.
std::string population2012Select(const db::Dialect& d, const std::string& quotedYear, int level, int caste,
                                 int levelId);
int wf_view_ger2012(rt::Context& ctx, const std::string& tyear, const GerChoice& choice);

// Rebuilds the year's enrolment by medium of every functioning single-medium school from its
// enrolment, in one transaction: committed at the end, rolled back on the first failure (with
// its box). Returns 0, or -1 after a failure.
int f_update_enrbymedinstr(rt::Context& ctx, const std::string& tyear);

void registerAll(rt::Registry& reg);

}  // namespace tavo::views
