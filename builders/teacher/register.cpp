#include "builders/teacher/frame.h"
#include "platform/runtime/registry.h"

namespace tavo::teacher {

// Registers the teacher count builders by name; each takes the academic year.
void registerAll(rt::Registry& reg) {
    for (const auto& b : profileBuilders()) builders::registerCount(reg, b, "tallysch");
}

}  // namespace tavo::teacher
