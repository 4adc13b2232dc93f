#include "builders/enrolment/members.h"
#include "builders/run.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/signature.h"

namespace tavo::enrolment {

// Registers this folder's global functions by name; each takes the academic year.
void registerAll(rt::Registry& reg) {
    for (const auto& b : enrolmentBuilders()) builders::registerCount(reg, b, "tallyenr");
    reg.addFunction(
        "f_enr_enrbyage_insert",
        [](rt::Context& ctx, const rt::Args& args) {
            enrolmentByAgeOfBlocks(ctx, builders::yearArgument(args));
            return rt::Value();
        },
        "tallyenr");
    rt::declareSignature("f_enr_enrbyage_insert", rt::yearBuilder());
}

}  // namespace tavo::enrolment
