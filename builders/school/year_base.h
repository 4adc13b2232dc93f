#pragma once
// The school-level base table KARVO_R_AnaRepByMCR, the per-school enrolment totals, school
// grading, the schools by number of teachers and the closed-school purge (library tallyyear).
#include <string>

#include "builders/count.h"

namespace tavo::school_year {

// f_sch_anarepbymcr_2012 (census of the 2012 layout) and f_sch_anarepbymcr_2k6 (earlier years).
void anaRepByMcr(rt::Context& ctx, const std::string& year, bool format2012);
// f_sch_schgrade_2k6.
void schoolGrades(rt::Context& ctx, const std::string& year);
// f_sch_byclosedstatus_2k6.
void purgeClosedSchools(rt::Context& ctx, const std::string& year);
// f_sch_bytchrar_2k6 as a count member.
const builders::CountBuilder& schoolsByTeachers();

}  // namespace tavo::school_year
