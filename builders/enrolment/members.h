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

}  // namespace tavo::enrolment
