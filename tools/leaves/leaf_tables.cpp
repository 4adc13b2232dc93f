#include "tools/leaves/leaf_tables.h"

#include <algorithm>
#include <map>
#include <set>

#include "analytical/compare_dispatch.h"
#include "analytical/consistency_dispatch.h"
#include "analytical/edi_dispatch.h"
#include "analytical/enr41_dispatch.h"
#include "analytical/enr_dispatch.h"
#include "analytical/enr_frame.h"
#include "analytical/master_dispatch.h"
#include "analytical/relka_dispatch.h"
#include "analytical/repcards_dispatch.h"
#include "analytical/sch_dispatch.h"
#include "analytical/tch_dispatch.h"
#include "catalogue/report_catalogue.h"
#include "census/tables.h"
#include "platform/runtime/globals.h"
#include "platform/runtime/registry.h"
#include "predesigned/dispatch.h"
#include "predesigned/batch_tables.h"
#include "predesigned/catalogue.h"
#include "predesigned/legacy_tables.h"

namespace tavo::leaves {

namespace an = analytical;
namespace frame = analytical::frame;

namespace {

const char* variantName(frame::Variant v) {
    switch (v) {
        case frame::Variant::TimeSeries: return "time series";
        case frame::Variant::Group: return "group";
        default: return "plain";
    }
}

// A selection of the report window as the dispatchers read it: every filter "all", the given
// places chosen.
rt::Globals selection(int category) {
    rt::Globals g;
    g.iirep_cat = category;
    g.isyear = "2012-13";
    g.isdistcd = "2301";
    g.isblk = "230101";
    g.iscls = "2301010001";
    g.iimgt_array = {1, 2};
    g.iionlylist = 0;
    g.iientityid = 1;
    return g;
}

// The school dispatcher: its own leaf list, with the base name each leaf's selection chooses
// (the choice run again on the first selection that reaches the leaf).
std::vector<Leaf> schoolLeaves() {
    std::vector<Leaf> out;
    for (const an::sch::Leaf& l : an::sch::leaves()) {
        rt::Globals g;
        g.iirep_cat = 1;
        g.iilevel = l.level;
        g.iirep_type = l.type;
        g.isyear = l.year;
        g.iiwith = l.withValue;
        g.isdistcd = l.allDistricts ? std::nullopt : std::optional<std::string>("2301");
        g.ggroupmgt = l.v == frame::Variant::Group;
        g.gtimeseries = l.v == frame::Variant::TimeSeries;
        g.iionlylist = 0;
        std::size_t asked = 0;
        const auto d = an::sch::decide(l.code, g, [&](an::sch::Q) {
            return asked < l.answerSequence.size() ? l.answerSequence[asked++] : 1;
        });
        Leaf leaf{l.code, std::to_string(l.level), l.variant, d.base, l.layout, l.args,
                  "type=" + l.types + " year=" + l.years + " with=" + l.with + " answers=" + l.answers +
                      " district=" + l.district};
        // A leaf whose choice does not come back to its own name would be a fault of the list.
        if (d.act != an::sch::Act::Name || an::sch::finalName(d.base, l.code, g, l.v) != l.layout)
            leaf.base = "?";
        out.push_back(std::move(leaf));
    }
    return out;
}

// The older enrolment dispatcher: its table of leaves as it stands.
std::vector<Leaf> enrolmentLeaves() {
    using an::enr::Level;
    using an::enr::Tri;
    using an::enr::Type;
    const auto levelText = [](Level l) -> std::string {
        switch (l) {
            case Level::L0: return "0";
            case Level::L1: return "1";
            case Level::L2: return "2";
            case Level::L3: return "3";
            case Level::Not0: return "not 0";
        }
        return "?";
    };
    const auto typeText = [](Type t) -> std::string {
        switch (t) {
            case Type::Any: return "any";
            case Type::Is2: return "2";
            case Type::Not2: return "not 2";
            case Type::Is4: return "4";
            case Type::Not4: return "not 4";
            case Type::Is5: return "5";
            case Type::Not45: return "not 4,5";
        }
        return "?";
    };
    const auto tri = [](Tri t) -> std::string { return t == Tri::Any ? "any" : t == Tri::Yes ? "yes" : "no"; };
    std::vector<Leaf> out;
    for (const auto& l : an::enr::leaves()) {
        Leaf leaf;
        leaf.code = l.code;
        leaf.level = levelText(l.level);
        leaf.variant = l.group == Tri::Yes ? "group" : l.group == Tri::No ? "plain" : "any";
        leaf.base = l.layout;
        leaf.layout = l.name();
        leaf.args = l.args;
        leaf.selection = "type=" + typeText(l.type) + " common=" + tri(l.common) + " answer=" + tri(l.answer);
        out.push_back(std::move(leaf));
    }
    return out;
}

// The dispatcher of codes 41-49: each leaf, and its "_G" twin where a management group appends it.
std::vector<Leaf> enrolment41Leaves() {
    namespace e41 = an::enr41;
    std::vector<Leaf> out;
    for (const e41::Leaf& l : e41::leaves())
        for (bool group : {false, true}) {
            if (group && !l.group) continue;
            Leaf leaf;
            leaf.code = l.code;
            leaf.level = e41::levelText(l);
            leaf.variant = group ? "group" : "plain";
            leaf.base = l.layout;
            leaf.layout = e41::layoutName(l, group);
            leaf.args = e41::passed(l, group);
            leaf.selection = e41::selectionText(l);
            out.push_back(std::move(leaf));
        }
    return out;
}

// Collects leaves, one per layout name and argument list, the first selection that reaches each.
struct Collect {
    std::vector<Leaf> out;
    std::set<std::pair<std::string, std::string>> seen;
    void add(Leaf l) {
        std::string args;
        for (const auto& a : l.args) args += leaf::value(a) + ";";
        if (seen.emplace(rt::lowerName(l.layout), args).second) out.push_back(std::move(l));
    }
};

template <class Entries>
std::vector<Leaf> fixedLeaves(const Entries& entries) {
    std::vector<Leaf> out;
    for (const auto& e : entries) out.push_back({e.code, "any", "plain", e.layout, e.layout, e.args, "-"});
    return out;
}

std::vector<Leaf> reportCardLeaves() {
    std::vector<Leaf> out;
    for (int code : {1, 2})
        out.push_back({code, "any", "plain", an::repcards::layoutFor(code), an::repcards::layoutFor(code),
                       an::repcards::arguments(), "-"});
    return out;
}

std::vector<Leaf> supportLeaves() {
    Collect c;
    for (int code = 1; code <= 48; ++code)
        for (int type = 1; type <= 6; ++type)
            for (int level : {0, 1, 2, 3, 7})
                for (bool group : {false, true})
                    for (int with : {1, 2}) {
                        rt::Globals g = selection(8);
                        g.iirep_type = type;
                        g.iilevel = level;
                        g.ggroupmgt = group;
                        g.iiwith = with;
                        const auto b = an::relka::baseName(code, g);
                        if (!b.name) continue;
                        const auto ch = an::relka::choose(code, *b.name, g);
                        if (!ch) continue;
                        c.add({code, std::to_string(level), variantName(frame::variant(g)), *b.name, ch->name,
                               ch->args, "type=" + std::to_string(type) + " with=" + std::to_string(with)});
                    }
    return c.out;
}

// The development-index sheets that the school dispatcher's category 4 shows; their arguments
// are the year, the management, the area and the state code.
std::vector<Leaf> developmentIndexLeaves() {
    Collect c;
    for (int code = 0; code <= 3; ++code)
        for (int level : {0, 1, 2})
            for (bool page1 : {true, false})
                for (bool group : {false, true}) {
                    const auto name = an::edi::layoutFor(code, level, page1);
                    if (!name) continue;
                    c.add({code, std::to_string(level), group ? "group" : "plain", *name, *name + (group ? "_G" : ""),
                           an::edi::arguments(group),
                           std::string("page=") + (page1 ? "1" : "2")});
                }
    return c.out;
}

// The enrolment events of codes 1-40: their leaf list, each with the selection that reaches it.
std::vector<Leaf> enrolmentEventLeaves() {
    std::vector<Leaf> out;
    for (const auto& l : an::enrolment::leaves()) {
        std::string answers;
        for (int a : l.answers) answers += (answers.empty() ? "" : "/") + std::to_string(a);
        out.push_back(Leaf{l.code, std::to_string(l.level), l.group ? "group" : "plain", l.name, l.name, l.args,
                           std::string("event=") + l.event + " type=" + std::to_string(l.type) + " year=" + l.year +
                               " common=" + (l.common ? "1" : "0") + " district=" + l.district + " info=" + std::to_string(l.info) +
                               " answers=" + (answers.empty() ? "-" : answers)});
    }
    return out;
}

// The comparison dispatcher (category 0): its own leaf list.
std::vector<Leaf> compareLeaves() {
    std::vector<Leaf> out;
    for (const an::compare::Leaf& l : an::compare::leaves()) {
        const rt::ReportSelection& s = l.sel;
        const std::string variant = s.gtimeseries.value_or(false) ? "time series"
                                    : s.ggroupmgt.value_or(false) ? "group"
                                                                  : "plain";
        out.push_back({l.code, std::to_string(l.level), variant, an::compare::familyOf(l.layout), l.layout,
                       l.args,
                       "type=" + std::to_string(s.iirep_type.value_or(0)) + " year=" + s.isyear.value_or("") +
                           " with=" + std::to_string(s.iiwith.value_or(0)) + " state=" + l.statcd.value_or("-")});
    }
    return out;
}

}  // namespace

// The pre-designed viewer: each row of its decision tables, then each row of the batch save's
// (which names one layout the viewer does not), the level and cycle tests as the leaf's level
// and selection; the selection ends in the headings the row writes after the retrieval
// ("headings=object=label<name>@width,...").
Leaf predesignedLeaf(const predesigned::Row& r, const std::string& table) {
    Leaf leaf;
    leaf.code = static_cast<int>(r.code);
    leaf.level = r.level == predesigned::Level::Stat ? "state" : r.level == predesigned::Level::Dist ? "district" : "*";
    leaf.variant = "plain";
    leaf.base = r.layout;
    leaf.layout = r.layout;
    leaf.args = r.args;
    std::string headings;
    for (const predesigned::Heading& h : r.headings)
        headings += (headings.empty() ? "" : ",") + std::string(h.object) + "=" + (h.label ? h.label : "") +
                    (h.name == predesigned::Heading::Name::District ? "<distname>"
                     : h.name == predesigned::Heading::Name::Block  ? "<blkname>"
                                                                    : "") +
                    "@" + std::to_string(h.width);
    const char* cycle = r.cycle == predesigned::Cycle::Is4 ? "4" : r.cycle == predesigned::Cycle::Is5 ? "5" : "*";
    leaf.selection = "table=" + table + " cycle=" + cycle + (headings.empty() ? "" : " headings=" + headings);
    return leaf;
}

std::vector<Leaf> predesignedLeaves() {
    std::vector<Leaf> out;
    for (const predesigned::Row& r : predesigned::rows()) out.push_back(predesignedLeaf(r, "viewer"));
    for (const predesigned::batch::Row& r : predesigned::batch::rows())
        out.push_back(predesignedLeaf(r.row, std::string("batch file=") + r.fileCode));
    return out;
}

// The legacy report window's three tables: each layout once, with the view's argument list, the
// first case that names it, its table and its role in the case; a name the viewer's layouts hold
// as it is written (Dw5_Bed: the viewer's and the batch's tables write each of their names as its
// first row does) is marked shared.
std::vector<Leaf> legacyLeaves() {
    std::vector<Leaf> out;
    std::set<std::string> viewer, seen;
    for (const Leaf& l : predesignedLeaves())
        if (seen.insert(rt::lowerName(l.layout)).second) viewer.insert(l.layout);
    for (const predesigned::legacy::Leaf& l : predesigned::legacy::leaves()) {
        Leaf leaf;
        leaf.code = static_cast<int>(l.code);
        leaf.level = l.role == "block" ? "block" : "district";
        leaf.variant = l.layout.rfind("Dw5_", 0) == 0 || l.layout.rfind("dw5_", 0) == 0 ? "time series" : "plain";
        leaf.base = l.layout;
        leaf.layout = l.layout;
        leaf.args = l.args;
        const bool shared = viewer.count(l.layout) > 0;
        leaf.selection = "table=" + l.table + " role=" + l.role + (shared ? " shared=viewer" : "");
        out.push_back(std::move(leaf));
    }
    return out;
}

const std::vector<Table>& tables() {
    // A new dispatcher registers its table here: a stem for its file, its event and a function
    // that lists its leaves from its own decision table.
    static const std::vector<Table> all = {
        {"sch", "ue_view_anarep_sch", schoolLeaves, 1},
        {"enr", "ue_view_anarep_enr", enrolmentLeaves},  // the older event: no category routes to it
        {"enr40", "Ue_View_AnaRep_Enr1To10 .. Enr31To40", enrolmentEventLeaves, 2},
        {"enr41", "Ue_View_AnaRep_Enr41To50", enrolment41Leaves, 2},
        {"tch", "ue_view_anarep_tch", an::tch::leaves, 3},
        {"master", "ue_view_anarep_master", [] { return fixedLeaves(an::master::entries()); }, 9},
        {"repcards", "ue_view_anarep_repcards", reportCardLeaves, 6},
        {"consistency", "ue_view_anarep_consistency", [] { return fixedLeaves(an::consistency::entries()); }, 7},
        {"relka", "ue_view_anarep_relka", supportLeaves, 8},
        {"edi", "wf_edi", developmentIndexLeaves, 4},
        {"compare", "wf_compare_reports", compareLeaves, 0},
        {"predesigned", "ue_view_report", predesignedLeaves},
        {"legacy", "ue_view_report of w_popup", legacyLeaves},
    };
    return all;
}

const Table* findTable(const std::string& name) {
    for (const auto& t : tables())
        if (t.name == name) return &t;
    return nullptr;
}

std::string tsv(const Table& t) {
    std::string out = "# Leaves of " + t.event +
                      ", printed by tavo_leaves from the dispatcher's decision table.\n"
                      "# Columns (tab-separated): code; level (iilevel: 0 state, 1 district, 2 block, 3 cluster, 7\n"
                      "# panchayat, or a few levels as text); variant (plain, group, time series); base (the name\n"
                      "# before the dispatcher's suffixes); layout (the name retrieved, matched without regard to\n"
                      "# case); args (in the order passed: value:type, separated by \"; \"); selection (the rest of\n"
                      "# what reaches the leaf).\n"
                      "code\tlevel\tvariant\tbase\tlayout\targs\tselection\n";
    for (const Leaf& l : t.leaves()) {
        std::string args;
        for (const auto& a : l.args) args += (args.empty() ? "" : "; ") + leaf::value(a) + ":" + leaf::type(a);
        out += std::to_string(l.code) + "\t" + l.level + "\t" + l.variant + "\t" + l.base + "\t" + l.layout + "\t" + args +
               "\t" + l.selection + "\n";
    }
    return out;
}

std::string catalogueTsv() {
    std::string out = "# The report catalogue's titles, printed by tavo_leaves from the catalogue's rows.\n"
                      "# Columns (tab-separated): category (REP_CAT); code (REP_CODE); title (REP_TITLE).\n"
                      "category\tcode\ttitle\n";
    for (const auto& r : catalogue::catalogueRows())
        out += std::to_string(r.cat) + "\t" + std::to_string(r.code) + "\t" + r.title + "\n";
    return out;
}

std::string codesTsv() {
    std::string out =
        "# The census code tables' texts, printed by tavo_leaves from census/code_tables.cpp (id 0: the caption of "
        "all).\n"
        "# Columns (tab-separated): table; code; text.\n"
        "table\tcode\ttext\n";
    const std::pair<const char*, const std::vector<census::Code>&> tables[] = {
        {"management", census::managementCodes()},
        {"category", census::categoryCodes()},
        {"water", census::waterCodes()},
        {"boundaryWall", census::boundaryWallCodes()},
        {"buildingStatus", census::buildingStatusCodes()},
    };
    for (const auto& [name, codes] : tables)
        for (const auto& c : codes) out += std::string(name) + "\t" + std::to_string(c.id) + "\t" + c.text + "\n";
    return out;
}

std::string predesignedCatalogueTsv() {
    std::string out =
        "# The pre-designed reports' titles, printed by tavo_leaves from the options dialog's report list.\n"
        "# Columns (tab-separated): code (Rep_Code); title.\n"
        "code\ttitle\n";
    for (const auto& r : predesigned::reports()) out += std::to_string(r.code) + "\t" + r.title + "\n";
    return out;
}

std::vector<Reach> catalogueReach() {
    // Each category's layouts by code, from the leaves of the dispatchers it routes to.
    std::map<std::pair<int, int>, std::vector<std::string>> reached;
    std::map<std::pair<int, int>, std::set<std::string>> seen;
    for (const Table& t : tables()) {
        if (t.category < 0) continue;
        for (const Leaf& l : t.leaves()) {
            const std::pair<int, int> key{t.category, l.code};
            if (seen[key].insert(rt::lowerName(l.layout)).second) reached[key].push_back(l.layout);
        }
    }
    std::vector<Reach> out;
    for (const auto& r : catalogue::catalogueRows()) {
        const auto it = reached.find({r.cat, r.code});
        out.push_back({r.cat, r.code, r.category, r.title, it == reached.end() ? std::vector<std::string>{} : it->second});
    }
    return out;
}

}  // namespace tavo::leaves
