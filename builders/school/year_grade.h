#pragma once
// School grading: the indicator values of one school and the marks, total and grade worked out
// from them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/db/value.h"

namespace tavo::school_year {

// A school's values; null where the census gives none (a sum over no rows).
struct Indicators {
    std::optional<std::int64_t> totenrolment, tchtraining, tchattendance, newadmission, totrepeaters, pass, appear,
        visits, fundsr, fundse, workdays;
    std::int64_t totteachers = 0, totclassrooms = 0, totclassmajor = 0, tottoiletc = 0, totpground = 0, totbbank = 0,
                 totmedchk = 0, totfurnstu = 0, totfurntch = 0, totwater = 0;
};

struct Marks {
    std::array<int, 20> v{};  // V1 .. V20
    int total = 0;
    std::string grade;
};

Marks marksOf(const Indicators& x);
// The values of one row of the district's indicator query.
Indicators indicatorsOf(const db::Values& row);

}  // namespace tavo::school_year
