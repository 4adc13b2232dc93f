#pragma once
// The levels a pre-designed report's row in the report list offers: the first digit of its mask
// (1 state, 2 district, 3 block, 4 state and district, 5 district and block, 6 all three).
#include <string>
#include <vector>

#include "predesigned/catalogue.h"

namespace tavo::test {

inline std::vector<int> levelsOf(const predesigned::Report& rep) {
    switch (std::to_string(rep.mask)[0]) {
        case '1': return {1};
        case '2': return {2};
        case '3': return {3};
        case '4': return {1, 2};
        case '5': return {2, 3};
        case '6': return {1, 2, 3};
    }
    return {};
}

}  // namespace tavo::test
