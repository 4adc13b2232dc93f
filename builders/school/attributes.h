#pragma once
// The school attribute count builders: KARVO_R_SRepByMCR rows of schools by category with one
// attribute of their census record or base row, enrolment by stage from the enrolment counts, the
// not-recorded codes of each block and the block summary.
#include <vector>

#include "builders/count.h"

namespace tavo::school {

const std::vector<builders::CountBuilder>& attributeBuilders();

}  // namespace tavo::school
