#pragma once
// Small data-preparation functions that report windows and the compilation call by name.
#include <optional>
#include <string>

#include "platform/runtime/context.h"

namespace tavo::catalogue {

// Zero rows for population data entry: one row of zeros per district (0), block (1) or village
// (2) that has none for the year.
void insertPopulationAll(rt::Context& ctx, const std::string& year, std::int64_t level);
void insertPop4CompRate(rt::Context& ctx, const std::string& year, std::int64_t level);

// Removes the KARVO_EnrMedInstr rows of the year (and district, all when null) whose 24 class
// counts are all zero or empty.
void processEnrMedInstr(db::Transaction& tr, const std::string& year, const std::optional<std::string>& district);

// Rebuilds the compliance work table RTE_Complaint for the year and the schools whose code begins
// with `code`. Returns false (and leaves no table) when the year or the code is not well formed.
bool rteCompliance(db::Transaction& tr, const std::optional<std::string>& year, const std::string& code);

// Fills KARVO_R_SCH_ENR_WRK for the year: per block, management, category and area the number of
// schools in each elementary-enrolment band.
void schoolsByEnrolment(rt::Context& ctx, const std::string& year);

// The band column (1 to 8) of a school's elementary enrolment.
int enrolmentBand(std::optional<std::int64_t> enrolment);

}  // namespace tavo::catalogue
