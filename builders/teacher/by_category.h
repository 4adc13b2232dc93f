#pragma once
// Teacher counts by school category (reports 1, 4, 26), pupils and classrooms by school category
// (75, 76), schools by number of teachers (school report 2, one pass per district row), and the
// para-teacher counts (teacher report 2) with their school aggregate (school report 51).
#include <vector>

#include "builders/count.h"

namespace tavo::teacher {

const std::vector<builders::CountBuilder>& categoryBuilders();
// Registers them and f_tch_paratchbyschcat (the count, then the aggregate) by name.
void registerCategoryBuilders(rt::Registry& reg);

}  // namespace tavo::teacher
