// The decision tables of enrolment codes 21 to 40 (events Enr21To30 and Enr31To40).
#include "analytical/enr_frame.h"

namespace tavo::analytical::enrolment {

const CodeTable& codes21to40() {
    static const CodeTable t{};
    return t;
}

}  // namespace tavo::analytical::enrolment
