// Prints the leaves of the school dispatcher (every final layout name with its arguments and the
// selections that reach it) as the tab-separated table the layouts' generator reads.
#include <iostream>

#include "analytical/sch_dispatch.h"

int main() {
    std::cout << tavo::analytical::sch::leafTable();
    return 0;
}
