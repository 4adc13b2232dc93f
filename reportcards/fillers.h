#pragma once
// The report-card fillers as tables of passes, for block rows and district rows alike.
#include <string>
#include <vector>

#include "reportcards/passes.h"

namespace tavo::reportcards {

// The passes of a filler, by its block name ("f_b_sch", "f_b_performance_indicators", ...), in
// the order it runs them; empty for a name that is not a pass filler.
const std::vector<Pass>& fillerPasses(const std::string& name);
// The names of the block pass fillers, in the order the block run calls them.
const std::vector<std::string>& blockFillerNames();
// The earlier-year enrolment pass writing the group of `yearsBack` years before (1 to 4).
Pass earlierYearPass(int yearsBack);
// The unit totals written after the rows are inserted (clusters, villages, schools; blocks at
// district level).
const std::vector<Pass>& totalPasses(Level level);

// Replaces the level's rows of the year and state by one row per unit with its names, and writes
// the totals (f_b_insert at block level).
void insertUnitRows(rt::Context& ctx, const std::string& year, const std::string& state, Level level);
// The five largest media of instruction of every unit and their enrolment by school category
// (f_b_enr_med and f_p_enr_med).
void fillMedia(rt::Context& ctx, const std::string& year, const std::string& state, Level level);

// A filler's passes as a check reads them: its name, its passes and the year they read.
struct CardGroup {
    std::string name;
    std::vector<Pass> passes;
    std::string readYear;
};
// The groups whose figures are missing from the level's rows of the year and state: a group is
// named when a unit its census rows count has the group's first column null (every pass writes 0
// for null, so a null cell is one no pass wrote), or when its check cannot be read; mediaName
// stands for the media of instruction, written for every unit.
void unwrittenGroups(rt::Context& ctx, const std::vector<CardGroup>& groups, const std::string& year,
                     const std::string& state, Level level, const std::string& mediaName,
                     std::vector<std::string>& names);

// The names the checks below are registered under; the block run calls it after its steps.
inline constexpr const char* kUnwrittenGroupsCheck = "f_b_unwritten_groups";
inline constexpr const char* kUnwrittenDistrictGroupsCheck = "f_p_unwritten_groups";
// The block fillers whose figures are missing from the block rows of the year and state after a
// block run (unwrittenGroups over every block filler). Empty when every group stands.
void unwrittenBlockGroups(rt::Context& ctx, const std::string& year, const std::string& state,
                          std::vector<std::string>& names);

}  // namespace tavo::reportcards
