#include "platform/runtime/registry.h"
#include "platform/runtime/signature.h"
#include "views/views.h"

namespace tavo::views {

// Registers this folder's global functions by name, with what each takes.
void registerAll(rt::Registry& reg) {
    using Builder = int (*)(rt::Context&, int, const std::string&);
    struct CasteBuilder {
        const char* name;
        Builder fn;
    };
    // One number, the caste selector; a null selector means all groups. The report window passes
    // a second, the prefix of the codes of the only schools its report reads.
    for (const CasteBuilder& b : {CasteBuilder{"f_create_views", &f_create_views},
                                  CasteBuilder{"f_create_views2012", &f_create_views2012},
                                  CasteBuilder{"f_create_views2012_pyear", &f_create_views2012_pyear}}) {
        const Builder fn = b.fn;
        reg.addFunction(
            b.name,
            [fn](rt::Context& c, const rt::Args& a) {
                return rt::Value(fn(c, a.empty() ? 0 : static_cast<int>(a[0].toInt()),
                                    a.size() > 1 && !a[1].isNull() ? a[1].toString() : std::string()));
            },
            "viewmaker");
        rt::declareSignature(b.name, rt::Signature{{rt::ArgKind::Number}});
    }
    reg.addFunction(
        "f_create_table_completionrate",
        [](rt::Context& c, const rt::Args&) { return rt::Value(f_create_table_completionrate(c)); }, "viewmaker");
    rt::declareSignature("f_create_table_completionrate", {});
    reg.addFunction(
        "f_update_enrbymedinstr",
        [](rt::Context& c, const rt::Args& a) {
            return rt::Value(f_update_enrbymedinstr(c, a.empty() ? std::string() : a[0].toString()));
        },
        "viewmaker");
    rt::declareSignature("f_update_enrbymedinstr", rt::Signature{{rt::ArgKind::Year}});
}

}  // namespace tavo::views
