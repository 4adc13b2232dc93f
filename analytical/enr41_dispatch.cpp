#include "analytical/enr41_dispatch.h"

#include <cstdio>
#include <cstdlib>

#include "analytical/enr_dispatch.h"
#include "platform/db/academic_year.h"

namespace tavo::analytical::enr41 {

namespace {

constexpr Lv LAny = Lv::Any, L0 = Lv::L0, L1 = Lv::L1, L2 = Lv::L2;
constexpr Ans Any = Ans::Any, Yes = Ans::Yes, No = Ans::No;
constexpr Entry EAny = Entry::Any, E0 = Entry::E0, E1 = Entry::E1, E2 = Entry::E2, E01 = Entry::E01;
constexpr Ty TAny = Ty::Any, T4 = Ty::Is4, TNot4 = Ty::Not4;
constexpr A Year = A::Year, Y1 = A::yearsBack(1), Y2 = A::yearsBack(2), Y3 = A::yearsBack(3),
            Y4 = A::yearsBack(4), Dist = A::Dist, Blk = A::Blk, Cat = A::Cat, Mgt = A::Mgt, MgtOrList = A::Mgts,
            Rur = A::Rur, EntryLevel = A::EntryLevel, Caste = A::Caste;

const std::vector<Question> kQuestions = {
    {Q::Gpi, "Click \"YES\" for Primary Level\r\rClick \"NO\" for Upper Primary\r\rClick \"CANCEL\" to abort"},
    {Q::Entry44,
     "Click \"YES\" to Generate Report\r\rClick \"NO\" to Enter data of Population Age 10\r\rClick \"CANCEL\" to abort"},
    {Q::Entry48,
     "Click \"YES\" to Generate Report\r\rClick \"NO\" to Enter age wise Population data\r\rClick \"CANCEL\" to abort"},
    {Q::Level, "Click \"YES\" for Primary Level\r\rClick \"NO\" for Upper Primary Level\r\rClick \"CANCEL\" to abort"},
};

// Code 41 passes the selected year with its four earlier ones at both levels, so the five-year
// series holds the year chosen, and the social category last, so its figures are the caste's its
// page names. Code 42 passes the social category after the year: the census holds the pupils'
// ages for all categories together, so a category's net enrolment ratio is left empty. Codes 45
// to 47 take no management group; 46 passes iimgt.
const std::vector<Rule> kRules = {
    {41, L0, Yes, Any, EAny, TAny, "dw_awp_enr_GPI_Dst", true, {Year, Y1, Y2, Y3, Y4, Cat, MgtOrList, Rur, Caste}},
    {41, L0, No, Any, EAny, TAny, "dw_awp_enr_GPIUpr_Dst", true, {Year, Y1, Y2, Y3, Y4, Cat, MgtOrList, Rur, Caste}},
    {41, L1, Yes, Any, EAny, TAny, "dw_awp_enr_GPI_Blk", true,
     {Dist, Year, Y1, Y2, Y3, Y4, Cat, MgtOrList, Rur, Caste}},
    {41, L1, No, Any, EAny, TAny, "dw_awp_enr_GPIUpr_Blk", true,
     {Dist, Year, Y1, Y2, Y3, Y4, Cat, MgtOrList, Rur, Caste}},

    {42, LAny, Any, Any, EAny, TAny, "dw_rep_nerbg_dst", false, {Year, Caste}},

    {43, LAny, Any, Any, E0, TAny, "dw_population_all_dst", false, {Year, EntryLevel}},
    {43, LAny, Any, Any, E1, TAny, "dw_population_all_blk", false, {Year, EntryLevel}},
    {43, LAny, Any, Any, E2, TAny, "dw_population_all_vil", false, {Year, EntryLevel}},

    {44, LAny, No, Any, E0, TAny, "dw_comprate_dst", false, {Year, EntryLevel}},
    {44, LAny, No, Any, E1, TAny, "dw_comprate_blk", false, {Year, EntryLevel}},
    {44, LAny, No, Any, E2, TAny, "dw_comprate_vil", false, {Year, EntryLevel}},
    {44, L0, Yes, Yes, EAny, TAny, "dw_Rep_CompletionRate_Dst", true, {Year, MgtOrList, Rur}},
    {44, L0, Yes, No, EAny, TAny, "dw_Rep_CompletionRateUpr_Dst", true, {Year, MgtOrList, Rur}},
    {44, L1, Yes, Yes, EAny, TAny, "dw_Rep_CompletionRate_Blk", true, {Dist, Year, MgtOrList, Rur}},
    {44, L1, Yes, No, EAny, TAny, "dw_Rep_CompletionRateUpr_Blk", true, {Dist, Year, MgtOrList, Rur}},

    {45, L0, Any, Any, EAny, T4, "dw_rep_enrbyschmgt_State", false, {Year, Cat, Rur}},
    {45, L0, Any, Any, EAny, TNot4, "dw_rep_enrbyschmgt_dst", false, {Year, Cat, Rur}},
    {45, L1, Any, Any, EAny, TAny, "dw_rep_enrbyschmgt_Blk", false, {Dist, Year, Cat, Rur}},
    {45, L2, Any, Any, EAny, TAny, "dw_rep_enrbyschmgt_cls", false, {Blk, Year, Cat, Rur}},
    {46, L0, Any, Any, EAny, T4, "dw_rep_enrbyschcat_State", false, {Year, Mgt, Rur}},
    {46, L0, Any, Any, EAny, TNot4, "dw_rep_enrbyschcat_dst", false, {Year, Mgt, Rur}},
    {46, L1, Any, Any, EAny, TAny, "dw_rep_enrbyschcat_Blk", false, {Dist, Year, Mgt, Rur}},
    {46, L2, Any, Any, EAny, TAny, "dw_rep_enrbyschcat_cls", false, {Blk, Year, Mgt, Rur}},
    {47, L0, Any, Any, EAny, T4, "dw_rep_enrbyschtype_State", false, {Year, Cat, Mgt, Rur}},
    {47, L0, Any, Any, EAny, TNot4, "dw_rep_enrbyschtype_dst", false, {Year, Cat, Mgt, Rur}},
    {47, L1, Any, Any, EAny, TAny, "dw_rep_enrbyschtype_Blk", false, {Dist, Year, Cat, Mgt, Rur}},
    {47, L2, Any, Any, EAny, TAny, "dw_rep_enrbyschtype_cls", false, {Blk, Year, Cat, Mgt, Rur}},

    {48, LAny, No, Any, E01, TAny, "dw_populationbyage_all_dst", false, {Year, EntryLevel}},
    {48, LAny, No, Any, E2, TAny, "dw_comprate_vil", false, {Year, EntryLevel}},
    {48, L0, Yes, Yes, EAny, TAny, "dw_rep_completionrate_new_Dst", true, {Year, MgtOrList, Rur}},
    {48, L0, Yes, No, EAny, TAny, "dw_rep_completionrateupr_new_Dst", true, {Year, MgtOrList, Rur}},
    {48, L1, Yes, Yes, EAny, TAny, "dw_rep_completionrate_new_Blk", true, {Dist, Year, MgtOrList, Rur}},
    {48, L1, Yes, No, EAny, TAny, "dw_rep_completionrateupr_new_Blk", true, {Dist, Year, MgtOrList, Rur}},

    {49, LAny, No, Any, E01, TAny, "dw_populationbyage_all_dst", false, {Year, EntryLevel}},
    {49, LAny, No, Any, E2, TAny, "dw_comprate_vil", false, {Year, EntryLevel}},
    {49, L0, Yes, Yes, EAny, TAny, "dw_rep_Admissionrate_Dst", true, {Year, MgtOrList, Rur}},
    {49, L0, Yes, No, EAny, TAny, "dw_rep_Admissionrateupr_Dst", true, {Year, MgtOrList, Rur}},
    {49, L1, Yes, Yes, EAny, TAny, "dw_rep_Admissionrate_Blk", true, {Dist, Year, MgtOrList, Rur}},
    {49, L1, Yes, No, EAny, TAny, "dw_rep_Admissionrateupr_Blk", true, {Dist, Year, MgtOrList, Rur}},
};

bool is(const std::optional<std::int32_t>& v, std::int32_t want) { return v && *v == want; }

bool holds(Lv l, const std::optional<std::int32_t>& v) {
    switch (l) {
        case Lv::Any: return true;
        case Lv::L0: return is(v, 0);
        case Lv::L1: return is(v, 1);
        case Lv::L2: return is(v, 2);
    }
    return false;
}
bool holds(Ans a, int answer) { return a == Ans::Any || (a == Ans::Yes && answer == 1) || (a == Ans::No && answer == 2); }
bool holds(Entry e, const std::optional<std::int32_t>& v) {
    switch (e) {
        case Entry::Any: return true;
        case Entry::E0: return is(v, 0);
        case Entry::E1: return is(v, 1);
        case Entry::E2: return is(v, 2);
        case Entry::E01: return is(v, 0) || is(v, 1);
    }
    return false;
}
bool holds(Ty t, const std::optional<std::int32_t>& v) {
    return t == Ty::Any || (t == Ty::Is4 && is(v, 4)) || (t == Ty::Not4 && !is(v, 4));
}

}  // namespace

layout::ArgValues arguments(const Rule& l, const rt::Globals& g, const std::vector<std::string>& earlier) {
    layout::ArgValues out;
    auto year = [&](long k) { return k >= 1 && k <= static_cast<long>(earlier.size()) ? db::Value(earlier[k - 1]) : db::Value(); };
    for (A a : l.args) switch (a.kind) {
            case A::Year: out.emplace_back(db::Value(g.isyear)); break;
            case A::YearsBack: out.emplace_back(year(a.number)); break;
            case A::Dist: out.emplace_back(db::Value(g.isdistcd)); break;
            case A::Blk: out.emplace_back(db::Value(g.isblk)); break;
            case A::Cat: out.emplace_back(db::Value(g.iicat)); break;
            case A::Mgt: out.emplace_back(db::Value(g.iimgt)); break;
            case A::Mgts:
                if (g.ggroupmgt.value_or(false))
                    out.emplace_back(std::vector<db::Value>(g.iimgt_array.begin(), g.iimgt_array.end()));
                else
                    out.emplace_back(db::Value(g.iimgt));
                break;
            case A::Rur: out.emplace_back(db::Value(g.iirur)); break;
            case A::EntryLevel: out.emplace_back(db::Value(g.gi_entrylevel)); break;
            case A::Caste: out.emplace_back(db::Value(g.gicaste)); break;
            default:
                leaf::unserved(a, "the enrolment reports from code 41");
        }
    return out;
}

namespace {

// The caste line: the parity index, the net enrolment ratio and the rates asked for.
bool writesCaste(int code, int answer) { return code == 41 || code == 42 || (asksLevel(code) && answer == 1); }

}  // namespace

const Question& question(Q id) {
    for (const Question& q : kQuestions)
        if (q.id == id) return q;
    return kQuestions.front();
}

Q firstQuestion(int code) {
    switch (code) {
        case 41: return Q::Gpi;
        case 44: return Q::Entry44;
        case 48:
        case 49: return Q::Entry48;
        default: return Q::None;
    }
}

bool asksLevel(int code) { return code == 44 || code == 48 || code == 49; }
bool isEntryCode(int code) { return code == 43 || code == 44 || code == 48 || code == 49; }

std::vector<std::string> earlierYears(const std::optional<std::string>& year) {
    std::vector<std::string> out;
    for (int k = 1; k <= 4; ++k)
        if (auto y = year::back(year, k)) out.push_back(*y);
    return out;
}

const std::vector<Rule>& rules() { return kRules; }

const Rule* findRule(const Choice& c) {
    for (const Rule& l : kRules)
        if (l.code == c.code && holds(l.level, c.level) && holds(l.answer, c.answer) && holds(l.level2, c.level2) &&
            holds(l.entry, c.entry) && holds(l.type, c.type))
            return &l;
    return nullptr;
}

std::string layoutName(const Rule& l, bool groupMgt) { return std::string(l.layout) + (l.group && groupMgt ? "_G" : ""); }

std::string argNames(const Rule& l) { return frame::argNames(l.args); }

namespace {

frame::ArgList passed(const Rule& l, bool groupMgt) {
    frame::ArgList out;
    for (A a : l.args) out.push_back(a.kind != A::Mgts ? a : groupMgt ? A(A::MgtList) : A(A::Mgt));
    return out;
}

std::string levelText(const Rule& l) {
    switch (l.level) {
        case Lv::L0: return "0";
        case Lv::L1: return "1";
        case Lv::L2: return "2";
        default: return "any";
    }
}

std::string selectionText(const Rule& l) {
    auto ans = [](Ans a) { return a == Ans::Yes ? "yes" : a == Ans::No ? "no" : "any"; };
    const char* entry[] = {"any", "0", "1", "2", "0,1"};
    const char* type[] = {"any", "4", "not 4"};
    return std::string("answer=") + ans(l.answer) + " level-answer=" + ans(l.level2) +
           " entry=" + entry[static_cast<int>(l.entry)] + " type=" + type[static_cast<int>(l.type)];
}

}  // namespace

std::vector<leaf::Leaf> leaves() {
    std::vector<leaf::Leaf> out;
    for (const Rule& r : kRules)
        for (bool group : {false, true}) {
            if (group && !r.group) continue;
            out.push_back({r.code, levelText(r), group ? "group" : "plain", r.layout, layoutName(r, group),
                           passed(r, group), selectionText(r)});
        }
    return out;
}

void ue_view_anarep_enr41to50(AnaReport& w) {
    rt::Context& ctx = w.ctx();
    rt::Globals& g = ctx.g;
    ReportSurface& dw = w.dw_1();
    const frame::Run run = frame::prologue(w);
    const int code = run.repCode;
    const bool from2012 = year::atLeast(g.isyear, "2012-13");
    // The caste views of the selected year's census generation.
    const db::Value built = ctx.call(from2012 ? "f_create_views2012" : "f_create_views", {db::Value(g.gicaste)});
    const std::string caste = enr::casteText(g.gicaste);
    dw.reset();  // each run starts with no layout: a run that retrieves nothing says so

    int answer = 0, level2 = 0;
    auto ask = [&](Q id) {
        return ctx.ui.messageBox("Reports", question(id).text, rt::Icon::Question, rt::Buttons::YesNoCancel, 1);
    };
    // A failed view rebuild leaves views of another caste behind: no report is shown over them
    // (the builder has said what failed).
    const bool viewsFailed = built.isNumber() && built.toInt() < 0;
    const bool seeds = !ctx.tran_orcl.connectParams().readOnly;
    if (g.iirep_cat == 2 && code >= 41 && code <= 49 && !viewsFailed) {
        const auto year = g.isyear.value_or("");
        if (code == 42) (void)ctx.call("wf_view_ger", {db::Value(g.isyear)});
        if (code == 43) (void)ctx.call("f_insert_population_all", {db::Value(g.isyear), db::Value(g.gi_entrylevel)});
        // A census opened for reading only is not seeded (it would refuse the rows): the population
        // views give each place without rows of the year the zeros the seeding writes.
        if (asksLevel(code) && seeds) {
            (void)ctx.call("f_create_table_completionrate");
            (void)ctx.call("f_insert_pop4comprate", {db::Value(g.isyear), db::Value(g.gi_entrylevel)});
        }
        if (const Q q = firstQuestion(code); q != Q::None) {
            answer = ask(q);
            if (answer == 1 && asksLevel(code)) level2 = ask(Q::Level);
            if (answer == 3 || level2 == 3) {
                // Cancel: nothing is retrieved and the window stays open, ready for another run.
                dw.setRedraw(true);
                ctx.ui.setPointer(rt::Pointer::Arrow);
                return;
            }
        }
        // A rate lists every place of the report's level (districts at the state level, blocks at
        // the district level), whatever level figures are entered at: those places' rows are
        // seeded as well, so that the places have rows to enter their population in.
        if (seeds && asksLevel(code) && answer == 1 && g.iilevel && (*g.iilevel == 0 || *g.iilevel == 1) &&
            g.iilevel != g.gi_entrylevel)
            (void)ctx.call("f_insert_pop4comprate", {db::Value(g.isyear), db::Value(g.iilevel)});
        // The population views again, over the seeded rows, of the year's census generation, after
        // every seeding: one the census refused (a user who may only read) was rolled back, and
        // the views with it.
        if (asksLevel(code)) (void)ctx.call(from2012 ? "f_create_views2012" : "f_create_views", {db::Value(g.gicaste)});
        if (const Rule* leaf = findRule({code, g.iilevel, g.iirep_type, g.gi_entrylevel, answer, level2})) {
            frame::retrieve(w, layoutName(*leaf, g.ggroupmgt.value_or(false)), arguments(*leaf, g, earlierYears(g.isyear)));
            if (writesCaste(code, answer) && w.rows > 0 && dw.hasObject("t_caste"))
                dw.setObjectText("t_caste", "Social Category/Caste : " + caste);
        }
    }

    // Tail.
    if (const std::string why = frame::refuseYearNotHeld(w); w.rows < 1) return frame::noRows(w, why, {.close = true});
    // An entry grid stays editable: the report asked for (Yes) is previewed.
    frame::ShowSteps shown;
    shown.mgt = g.ggroupmgt.value_or(false);
    shown.tableNo = frame::enrolmentTableNumber(code);
    shown.saveItem = true;
    shown.entryGrid = isEntryCode(code);
    shown.preview = !shown.entryGrid || answer == 1;
    frame::show(w, run.mgtText, shown);
}

}  // namespace tavo::analytical::enr41
