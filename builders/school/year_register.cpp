/*
 * Makes the school builders callable by name through the runtime's registry: four through one
 * shared wrapper, the teacher count through its CountBuilder description.
 */
#include "builders/school/year_base.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/signature.h"

namespace tavo::school_year {

// Registers the school base table builders and grading by name; each takes the academic year.
void registerAll(rt::Registry& reg) {
    using Body = void (*)(rt::Context&, const std::string&);
    // The first two run the same builder with a different flag; their lambdas capture nothing, so
    // they convert to Body.
    const std::pair<const char*, Body> plain[] = {
        {"f_sch_anarepbymcr_2012", [](rt::Context& c, const std::string& y) { anaRepByMcr(c, y, true); }},
        {"f_sch_anarepbymcr_2k6", [](rt::Context& c, const std::string& y) { anaRepByMcr(c, y, false); }},
        {"f_sch_schgrade_2k6", schoolGrades},
        {"f_sch_byclosedstatus_2k6", purgeClosedSchools},
    };
    for (const auto& [name, body] : plain) {
        // Captures body by value, as the array it comes from ends with this call.
        reg.addFunction(
            name,
            [body](rt::Context& ctx, const rt::Args& args) {
                body(ctx, builders::yearArgument(args));
                return rt::Value();
            },
            "tallyyear");
        rt::declareSignature(name, rt::yearBuilder());
    }
    builders::registerCount(reg, schoolsByTeachers(), "tallyyear");
}

}  // namespace tavo::school_year
