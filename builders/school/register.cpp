#include "builders/school/distribution.h"
#include "builders/school/facilities.h"
#include "platform/runtime/registry.h"

namespace tavo::school {

// Registers the school count builders by name; each takes the academic year.
void registerAll(rt::Registry& reg) {
    for (const auto& b : facilityBuilders()) builders::registerCount(reg, b, "tallysch");
    for (const auto& b : distributionBuilders()) builders::registerCount(reg, b, "tallysch");
}

}  // namespace tavo::school
