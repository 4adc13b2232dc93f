#include "platform/runtime/registry.h"
#include "platform/runtime/signature.h"
#include "reportcards/repcard_table.h"

namespace tavo::reportcards {

// Registers this folder's global functions by name.
void registerAll(rt::Registry& r) {
    const std::string lib = "blockcard";
    r.addFunction(
        "f_create_karvo_repcard", [](rt::Context& c, const rt::Args&) { createKarvoRepcard(c); return rt::Value{}; },
        lib);
    rt::declareSignature("f_create_karvo_repcard", {});
    r.addFunction(
        "f_create_drc_05061", [](rt::Context& c, const rt::Args&) { createDrc05061(c); return rt::Value{}; }, lib);
    rt::declareSignature("f_create_drc_05061", {});
}

}  // namespace tavo::reportcards
