#include "builders/enrolment/members.h"
#include "platform/runtime/registry.h"

namespace tavo::enrolment {

// Registers this folder's global functions by name; each takes the academic year.
void registerAll(rt::Registry& reg) {
    for (const auto& b : enrolmentBuilders()) builders::registerCount(reg, b, "tallyenr");
}

}  // namespace tavo::enrolment
