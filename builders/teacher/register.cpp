#include "builders/teacher/by_category.h"
#include "builders/teacher/exam_views.h"
#include "builders/teacher/frame.h"
#include "builders/teacher/k2k_transfer.h"
#include "platform/runtime/registry.h"

namespace tavo::teacher {

// Registers the teacher count builders (each takes the academic year), the examination and
// repeater views, the refill and the transfers by name.
void registerAll(rt::Registry& reg) {
    for (const auto& b : profileBuilders()) builders::registerCount(reg, b, "tallysch");
    registerCategoryBuilders(reg);
    registerExamViews(reg);
    registerTransfers(reg);
}

}  // namespace tavo::teacher
