#pragma once
// The school distribution builders: schools of each block by management, area, class and school
// category, from the school-level base table or the census, as members of the count engine.
#include <vector>

#include "builders/count.h"

namespace tavo::school {

const std::vector<builders::CountBuilder>& distributionBuilders();

}  // namespace tavo::school
