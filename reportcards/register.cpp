#include <functional>

#include "platform/db/transaction.h"
#include "platform/runtime/context.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/signature.h"
#include "reportcards/district.h"
#include "reportcards/fillers.h"
#include "reportcards/repcard_table.h"

namespace tavo::reportcards {

namespace {

std::string arg(const rt::Args& a, size_t i) { return i < a.size() ? a[i].toString() : std::string(); }

}  // namespace

// Registers this folder's global functions by name: the table creators, the block builders in the
// order the block run calls them, and the district builders.
void registerAll(rt::Registry& r) {
    using rt::ArgKind;
    const rt::Signature yearState{{ArgKind::Year, ArgKind::Text}};
    auto add = [&r](const std::string& name, rt::Signature sig, std::function<void(rt::Context&, const rt::Args&)> f) {
        addCardFunction(r, name, std::move(sig), std::move(f));
    };
    add("f_create_karvo_repcard", {}, [](rt::Context& c, const rt::Args&) { createKarvoRepcard(c); });
    add("f_create_drc_05061", {}, [](rt::Context& c, const rt::Args&) { createDrc05061(c); });
    add("f_b_insert", yearState, [](rt::Context& c, const rt::Args& a) {
        insertUnitRows(c, arg(a, 0), arg(a, 1), Level::Block);
    });
    for (const auto& name : blockFillerNames()) {
        // f_b_ger reads the population of every state of the year: it takes the year alone.
        const bool yearOnly = name == "f_b_ger";
        add(name, yearOnly ? rt::Signature{{ArgKind::Year}} : yearState, [name, yearOnly](rt::Context& c, const rt::Args& a) {
            const std::string year = arg(a, 0);
            runPasses(c, fillerPasses(name), {year, year, yearOnly ? std::string() : arg(a, 1), Level::Block});
        });
    }
    add("f_b_enr_by_cls_py", {{ArgKind::Year, ArgKind::Year, ArgKind::Number, ArgKind::Text}},
        [](rt::Context& c, const rt::Args& a) {
            // Any distance but 1 to 4 has no columns: nothing is read and nothing is written.
            const std::int64_t back = a.size() > 2 && !a[2].isNull() ? a[2].toInt() : 0;
            if (back < 1 || back > 4) return;
            runPasses(c, {earlierYearPass(static_cast<int>(back))}, {arg(a, 0), arg(a, 1), arg(a, 3), Level::Block});
        });
    add("f_b_enr_med", yearState, [](rt::Context& c, const rt::Args& a) {
        fillMedia(c, arg(a, 0), arg(a, 1), Level::Block);
    });
    // The check after a block run: the names of the fillers whose groups are missing, ", " apart.
    r.addFunction(
        kUnwrittenGroupsCheck,
        [](rt::Context& c, const rt::Args& a) {
            std::vector<std::string> names;
            unwrittenBlockGroups(c, arg(a, 0), arg(a, 1), names);
            std::string out;
            for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
            return rt::Value(out);
        },
        "blockcard");
    rt::declareSignature(kUnwrittenGroupsCheck, yearState);
    registerDistrictBuilders(r);
}

}  // namespace tavo::reportcards
