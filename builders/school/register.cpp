#include "builders/school/attributes.h"
#include "builders/school/distribution.h"
#include "builders/school/facilities.h"
#include "builders/school/older.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/signature.h"

namespace tavo::school {

namespace {

void add(rt::Registry& reg, const std::string& name, rt::Signature signature,
         std::function<void(rt::Context&, const std::string&)> body) {
    rt::declareSignature(name, std::move(signature));
    reg.addFunction(
        name,
        [body](rt::Context& ctx, const rt::Args& args) {
            body(ctx, builders::yearArgument(args));
            return rt::Value();
        },
        "tallysch");
}

}  // namespace

// Registers the school count builders, the older base table builders and the census purges by
// name; each takes the academic year.
void registerAll(rt::Registry& reg) {
    for (const auto& b : facilityBuilders()) builders::registerCount(reg, b, "tallysch");
    for (const auto& b : distributionBuilders()) builders::registerCount(reg, b, "tallysch");
    for (const auto& b : attributeBuilders()) builders::registerCount(reg, b, "tallysch");
    add(reg, "f_sch_anarepbymcr", rt::yearBuilder(), olderBaseTable);
    // These two go over every state: the year alone.
    add(reg, "f_sch_anarepbymcr_tch", {{rt::ArgKind::Year}}, olderBaseTeachers);
    for (const auto& p : purges())
        add(reg, p.name, {{rt::ArgKind::Year}}, [&p](rt::Context& ctx, const std::string& year) { runPurge(ctx, p, year); });
}

}  // namespace tavo::school
