#pragma once
// The older school-level base table builders and the census purges of library tallysch.
#include <string>
#include <vector>

#include "platform/runtime/context.h"

namespace tavo::school {

// f_sch_anarepbymcr: the base rows of the district in isstatcd and the year.
void olderBaseTable(rt::Context& ctx, const std::string& year);
// f_sch_anarepbymcr_tch: the teachers of every base row of the year, in every state.
void olderBaseTeachers(rt::Context& ctx, const std::string& year);

// The census purges: every school of the year of one kind removed from the census, base and
// total tables of every state and district, once the user has confirmed it.
struct Purge {
    const char* name;       // registered function name
    const char* condition;  // the schools purged, on KARVO_KeyVar
    const char* funname;
    const char* fundescr;
    const char* repid;
};
const std::vector<Purge>& purges();
void runPurge(rt::Context& ctx, const Purge& p, const std::string& year);

}  // namespace tavo::school
