#pragma once
// The enrolment count builders: each rebuilds one report number of KARVO_R_ERepByMCR for the
// district and year, per block, management, area and school category, from the census sums of
// its members' columns (the engine of builders/count.h).
#include <string>
#include <vector>

#include "builders/count.h"

namespace tavo::enrolment {

// A builder of the enrolment tables: its name, report number, the SeqIds of its rows (text) and
// the three labels of the progress window.
struct RegisterEntry {
    const char* name;
    int repId;  // 0: not of KARVO_R_ERepByMCR
    const char* seqIds;
    const char* funname;
    const char* fundescr;
    const char* repid;
};

// Every enrolment builder, in the order of their report numbers.
const std::vector<RegisterEntry>& builderRegister();

// The builders written as members of the count engine; the others of the register are not
// registered, so that a call of one fails as an unresolved name.
const std::vector<builders::CountBuilder>& enrolmentBuilders();

// The count columns of the census table of enrolment by age, class by class, boys' then girls',
// ages ascending ("C1_L5B", "C1_5B" ... "C8_M16G").
std::vector<std::string> ageCountColumns();

// Fills KARVO_R_ERepByMCRByAge for the district in isstatcd and the year: one row a block, each
// count column the block's sum of the census column of its name (0 over no rows). Returns 1 after
// the normal end, 0 after a stop.
int enrolmentByAgeOfBlocks(rt::Context& ctx, const std::string& year);

}  // namespace tavo::enrolment
