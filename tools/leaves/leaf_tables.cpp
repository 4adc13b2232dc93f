/*
 * Turns the dispatchers' decision tables into one common shape, the leaf, and prints the leaves,
 * the report catalogues and the census code texts as tab-separated text. tables() is the hub: its
 * entries pair a short name with a function that lists leaves on demand, findTable picks one by
 * that name and tsv prints it. catalogueReach walks the same list and joins the leaves to the
 * catalogue's rows by category and code. Nothing is written to disk or to a database here: the
 * printers return strings, and the only state kept between calls is the constant table list.
 */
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
#include "platform/db/text.h"

namespace tavo::leaves {

namespace an = analytical;

namespace {

// For dispatchers whose entries name a finished layout: no suffix is added, so base and layout are
// the same, and level and selection carry no condition. A template because the entry types differ;
// they need only code, layout and args.
template <class Entries>
std::vector<Leaf> fixedLeaves(const Entries& entries) {
    std::vector<Leaf> out;
    for (const auto& e : entries) out.push_back({e.code, "any", "plain", e.layout, e.layout, e.args, "-"});
    return out;
}

// The codes are listed by hand here, since the layouts come from a function of the code and not
// from a table that could be walked. A further code has to be added to this loop to be printed.
std::vector<Leaf> reportCardLeaves() {
    std::vector<Leaf> out;
    for (int code : {1, 2})
        out.push_back({code, "any", "plain", an::repcards::layoutFor(code), an::repcards::layoutFor(code),
                       an::repcards::arguments(), "-"});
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
    // A null label is written as nothing. An object h1 with label "Name " for the district and
    // width 500 gives "h1=Name <distname>@500"; further headings follow after a comma.
    for (const predesigned::Heading& h : r.headings)
        headings += (headings.empty() ? "" : ",") + std::string(h.object) + "=" + (h.label ? h.label : "") +
                    (h.name == predesigned::Heading::Name::District ? "<distname>"
                     : h.name == predesigned::Heading::Name::Block  ? "<blkname>"
                                                                    : "") +
                    "@" + std::to_string(h.width);
    const char* cycle = r.cycle == predesigned::Cycle::Is4 ? "4" : r.cycle == predesigned::Cycle::Is5 ? "5" : "*";
    // The cycle is written even when the row does not test it, as "*", while the headings key is
    // left out when the row has none.
    leaf.selection = "table=" + table + " cycle=" + cycle + (headings.empty() ? "" : " headings=" + headings);
    return leaf;
}

std::vector<Leaf> predesignedLeaves() {
    std::vector<Leaf> out;
    for (const predesigned::Row& r : predesigned::rows()) out.push_back(predesignedLeaf(r, "viewer"));
    // The file code travels inside the table name, so the selection reads "table=batch file=CODE
    // cycle=...".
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
    // seen works on lower-case names and viewer keeps the spelling met first. Viewer rows come
    // before batch rows in predesignedLeaves, so the viewer's spelling wins where the two differ
    // only in case.
    for (const Leaf& l : predesignedLeaves())
        if (seen.insert(text::lower(l.layout)).second) viewer.insert(l.layout);
    for (Leaf l : predesigned::legacy::leaves()) {
        // Compared with case, unlike the test above: a legacy name that differs from the kept
        // spelling only in case is not marked.
        if (viewer.count(l.layout)) l.selection += " shared=viewer";
        out.push_back(std::move(l));
    }
    return out;
}

// The number that closes an entry is the catalogue category that catalogueReach joins on. Several
// tables may share one, as enr40 and enr41 do with 2, and their order here is then the order of
// the layouts listed under a code.
const std::vector<Table>& tables() {
    // A new dispatcher registers its table here: a stem for its file, its event and a function
    // that lists its leaves from its own decision table.
    static const std::vector<Table> all = {
        {"sch", "ue_view_anarep_sch", an::sch::leaves, 1},
        {"enr", "ue_view_anarep_enr", an::enr::leaves},  // the older event: no category routes to it
        {"enr40", "Ue_View_AnaRep_Enr1To10 .. Enr31To40", an::enrolment::leaves, 2},
        {"enr41", "Ue_View_AnaRep_Enr41To50", an::enr41::leaves, 2},
        {"tch", "ue_view_anarep_tch", an::tch::leaves, 3},
        {"master", "ue_view_anarep_master", [] { return fixedLeaves(an::master::entries()); }, 9},
        {"repcards", "ue_view_anarep_repcards", reportCardLeaves, 6},
        {"consistency", "ue_view_anarep_consistency", [] { return fixedLeaves(an::consistency::entries()); }, 7},
        {"relka", "ue_view_anarep_relka", an::relka::leaves, 8},
        {"edi", "wf_edi", an::edi::leaves, 4},
        {"compare", "wf_compare_reports", an::compare::leaves, 0},
        {"predesigned", "ue_view_report", predesignedLeaves},
        {"legacy", "ue_view_report of w_popup", legacyLeaves},
    };
    return all;
}

// The match is exact, case included, and an unknown name gives null. The pointer stays valid after
// the call because it points into the static list, which is never changed.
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
    // Fields are written unescaped, so a tab or line break inside one would shift the columns. A
    // leaf without arguments still gets its args column, left empty.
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
    // Rows keep the catalogue's own order, and a title is written as it stands.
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
    // The pairs hold references, not copies, so the accessors must return lists that outlive the
    // loop below. Within this function the name tables means this array and hides the function
    // tables().
    const std::pair<const char*, const std::vector<census::Code>&> tables[] = {
        {"management", census::managementCodes()},
        {"category", census::categoryCodes()},
        {"water", census::waterCodes()},
        {"boundaryWall", census::boundaryWallCodes()},
        {"buildingStatus", census::buildingStatusCodes()},
        {"medium", census::mediumCodes()},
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

// Gives one entry per catalogue row, in catalogue order. A row that no leaf reaches keeps an empty
// layout list, while a leaf whose category and code are not in the catalogue is dropped.
std::vector<Reach> catalogueReach() {
    // Each category's layouts by code, from the leaves of the dispatchers it routes to.
    std::map<std::pair<int, int>, std::vector<std::string>> reached;
    std::map<std::pair<int, int>, std::set<std::string>> seen;
    for (const Table& t : tables()) {
        // Zero is a real category (compare), so only negative numbers mean that no category routes
        // to the table.
        if (t.category < 0) continue;
        for (const Leaf& l : t.leaves()) {
            const std::pair<int, int> key{t.category, l.code};
            // A layout counts once per category and code whatever its case: with "D_One" and then
            // "d_one" under the same key, the second insert fails and only "D_One" is listed. The
            // vector keeps the order of discovery, which the set alone would lose.
            if (seen[key].insert(text::lower(l.layout)).second) reached[key].push_back(l.layout);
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
