#pragma once
// The facility and classroom-condition count builders: KARVO_R_SRepByMCR rows of schools with
// (or without) a building or equipment facility of KARVO_BldEqp, and classroom totals by
// condition (report 35, one SeqId per builder).
#include <vector>

#include "builders/count.h"

namespace tavo::school {

const std::vector<builders::CountBuilder>& facilityBuilders();

}  // namespace tavo::school
