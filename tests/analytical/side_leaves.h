#pragma once
// The leaves of the teacher, master-list, report-card, consistency and support dispatchers and of
// wf_edi (through the school dispatcher): every layout name a selection can make them build, the
// first selection that reaches each, on the demo census's district 2301, block 230101 and the
// given cluster; and the family of a name (the name up to its first level or variant suffix).
#include <map>
#include <string>
#include <vector>

#include "analytical/consistency_dispatch.h"
#include "analytical/edi_dispatch.h"
#include "analytical/master_dispatch.h"
#include "analytical/relka_dispatch.h"
#include "analytical/repcards_dispatch.h"
#include "analytical/tch_dispatch.h"
#include "platform/db/text.h"
#include "platform/runtime/globals.h"
#include "tests/support/demo_session.h"

namespace tavo::test {

namespace side {
namespace an = analytical;

// A leaf: the event, the selection that reaches it, the name and the number of arguments passed.
struct Leaf {
    const char* event;
    int code;
    rt::ReportSelection sel;
    int answer = 1;
    std::string name;
    size_t passed = 0;
};

inline const char* const kYear = "2012-13";

inline rt::ReportSelection base(int category, const std::string& cluster) {
    rt::ReportSelection s;
    s.iirep_cat = category;
    s.isyear = kYear;
    test::selectDemoPlaces(s, cluster);
    s.iionlylist = 0;
    s.iientityid = 1;
    return s;
}

// Every leaf, the first selection that reaches each name.
inline std::vector<Leaf> leaves(const std::string& cluster) {
    std::vector<Leaf> out;
    std::map<std::string, bool> seen;
    auto add = [&](const char* event, int code, const rt::ReportSelection& s, const std::string& name, size_t passed,
                   int answer = 1) {
        if (seen.emplace(text::lower(name), true).second) out.push_back({event, code, s, answer, name, passed});
    };
    rt::Globals g;
    for (int code = 1; code <= 24; ++code)
        for (const char* year : {"2011-12", kYear})
            for (int tch = 1; tch <= 3; ++tch)
                for (int level = 0; level <= 3; ++level)
                    for (int type = 1; type <= 6; ++type)
                        for (int v = 0; v < 3; ++v) {
                            static_cast<rt::ReportSelection&>(g) = base(3, cluster);
                            g.isyear = year;
                            g.gitchtype = tch;
                            g.iilevel = level;
                            g.iirep_type = type;
                            g.ggroupmgt = v == 1;
                            g.gtimeseries = v == 2;
                            if (const auto c = an::tch::choose(code, g))
                                add("Ue_View_AnaRep_Tch", code, g, c->name, c->args.size());
                        }
    for (const auto& e : an::master::entries()) add("Ue_View_AnaRep_Master", e.code, base(9, cluster), e.layout, e.args.size());
    for (int code : {1, 2})
        for (int level : {0, 2}) {
            auto s = base(6, cluster);
            s.iilevel = level;
            add("Ue_View_AnaRep_RepCards", code, s, an::repcards::layoutFor(code), 2);
        }
    for (const auto& e : an::consistency::entries())
        add("Ue_View_AnaRep_consistency", e.code, base(7, cluster), e.layout, e.args.size());
    for (int code = 1; code <= 48; ++code)
        for (int type = 1; type <= 6; ++type)
            for (int level : {0, 1, 2, 3, 7})
                for (bool group : {false, true})
                    for (int with : {1, 2}) {
                        static_cast<rt::ReportSelection&>(g) = base(8, cluster);
                        g.iirep_type = type;
                        g.iilevel = level;
                        g.ggroupmgt = group;
                        g.iiwith = with;
                        const auto b = an::relka::baseName(code, g);
                        if (!b.name) continue;
                        if (const auto c = an::relka::choose(code, *b.name, g))
                            add("Ue_View_AnaRep_relka", code, g, c->name, c->args.size());
                    }
    for (int code = 0; code <= 3; ++code)
        for (int level : {0, 1, 2})
            for (int answer : {1, 2})
                for (bool group : {false, true}) {
                    auto s = base(4, cluster);
                    s.iilevel = level;
                    s.ggroupmgt = group;
                    add("Ue_View_AnaRep_Sch", code, s, *an::edi::layoutFor(code, level, answer == 1) + (group ? "_G" : ""), 4, answer);
                }
    return out;
}

// The family of a layout name, for the one rendered page each: the name without its level,
// percentage, variant and teacher-kind suffixes ("Dw_Rep_TchByCaste_Regu_Blk_G" ->
// "dw_rep_tchbycaste"); a list stays a family of its own.
inline std::string family(const std::string& name) {
    std::string lower = text::lower(name);
    for (bool cut = true; cut;) {
        cut = false;
        for (const std::string sx : {"_g", "_ts", "_p", "_grp", "_dst", "_state", "_blk", "_cls", "_alldist",
                                     "_allblk", "_pan", "_sch", "_regu", "_para"})
            if (lower.size() > sx.size() + 8 && lower.ends_with(sx)) {
                lower.resize(lower.size() - sx.size());
                cut = true;
            }
    }
    return lower;
}

}  // namespace side

}  // namespace tavo::test
