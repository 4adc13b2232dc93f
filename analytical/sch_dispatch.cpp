/*
 * Chooses the layout and the retrieval arguments of a school report from its code and the
 * selection in the globals, then retrieves it. An ordered rule table decides: the first rule of
 * the code whose tests and answers all fit gives a base name, a message or an end.
 * ue_view_anarep_sch starts with the frame's prologue, branches on the category and closes with
 * the frame's tail, except where a run ends quietly or the grids finish it. The leaf list runs the
 * same decision code over a set of sample selections, so a changed rule shows up there too.
 */
#include "analytical/sch_dispatch.h"
#include "platform/db/text.h"
#include "platform/db/academic_year.h"

#include <map>
#include <set>

namespace tavo::analytical::sch {

const char* const kReportsTitle = "Reports";
const char* const kM1 = "This variable is discontinued from 2012-13.";
// Differs from kM1 only in the missing full stop. Code 31 shows this text; codes 25, 27 and 39
// show the other.
const char* const kM2 = "This variable is discontinued from 2012-13";

namespace {

using frame::Arg;
using frame::ArgList;
using frame::Variant;

// Report types as a mask: bit n for type n, bit 0 for null or any value outside 1-6.
constexpr unsigned T(int n) { return 1u << n; }
// Bits 0 to 6, so a rule without a type test also accepts a null or out-of-range type.
constexpr unsigned kAllTypes = 0x7F;
constexpr unsigned kList = T(5);
constexpr unsigned kNotList = kAllTypes & ~kList;

enum class Lv { Any, L0, Not0 };
// Year bands, compared as text; a null year fails every "up to" and "from" test.
enum class Yr { Any, From2012, Before2012, UpTo2011, Later2011, UpTo2008, From2009To2011 };
enum class Wi { Any, With, Without };
// Answers as a mask: bit 1 Yes, 2 No, 3 Cancel.
constexpr unsigned kYes = 1u << 1, kNo = 1u << 2, kCancel = 1u << 3, kNotYes = kNo | kCancel;

// One row of the decision table: the tests, and what follows when all of them hold. Each default
// lets everything through, so a rule with only a code and an act is a catch-all and has to stand
// last among the rules of its code. The base name stays empty for acts other than Name.
struct Rule {
    int code;
    Act act;
    const char* base = "";
    Lv lv = Lv::Any;
    unsigned types = kAllTypes;
    Yr yr = Yr::Any;
    Wi wi = Wi::Any;
    Q q1 = Q::None;
    unsigned a1 = 0;
    Q q2 = Q::None;
    unsigned a2 = 0;

    // Each of these calls returns a changed copy, so they can be chained. Calling the same one
    // twice replaces the earlier value; two types have to be combined into one mask instead.
    constexpr Rule level(Lv l) const { return with([&](Rule& r) { r.lv = l; }); }
    constexpr Rule type(unsigned t) const { return with([&](Rule& r) { r.types = t; }); }
    constexpr Rule year(Yr y) const { return with([&](Rule& r) { r.yr = y; }); }
    constexpr Rule facility(Wi w) const { return with([&](Rule& r) { r.wi = w; }); }
    // The first call fills q1 and a later one q2, so a rule has room for two questions and a third
    // would overwrite the second. The order of the calls is the order in which the boxes appear.
    constexpr Rule ask(Q q, unsigned answers) const {
        return with([&](Rule& r) {
            if (r.q1 == Q::None) {
                r.q1 = q;
                r.a1 = answers;
            } else {
                r.q2 = q;
                r.a2 = answers;
            }
        });
    }

private:
    template <typename F>
    constexpr Rule with(F f) const {
        // Working on a copy leaves the source rule untouched and keeps the chain usable in
        // constant expressions.
        Rule r = *this;
        f(r);
        return r;
    }
};

// The braces fill code, act and base by position, so these three fields must stay first in Rule
// and in this order.
constexpr Rule N(int code, const char* base) { return Rule{code, Act::Name, base}; }
// NoName still leads to the frame's tail with nothing retrieved, whereas End and the two messages
// skip the tail.
constexpr Rule NoName(int code) { return Rule{code, Act::NoName}; }
constexpr Rule End(int code) { return Rule{code, Act::End}; }
constexpr Rule M1(int code) { return Rule{code, Act::M1}; }
constexpr Rule M2(int code) { return Rule{code, Act::M2}; }

constexpr Wi With = Wi::With, Without = Wi::Without;
constexpr Lv L0 = Lv::L0, Not0 = Lv::Not0;

// The list rule: one list layout from 2012-13 and another before.
std::vector<Rule> listRule(int code, const char* from2012, const char* before) {
    // The rule with the year test must come first, since the second one accepts a list of any
    // year. For code 3, type 5 with 2012-13 takes the first name and type 5 with 2010-11 or a null
    // year the second; type 1 passes both and reaches whatever the table places after them.
    return {N(code, from2012).type(kList).year(Yr::From2012), N(code, before).type(kList)};
}
// "With" and "without" the facility.
std::vector<Rule> withOrWithout(int code, const char* with, const char* without) {
    // The second rule has no test, so a null flag or any value other than 1 counts as "without".
    return {N(code, with).facility(With), N(code, without)};
}
// The list type and every other type.
std::vector<Rule> listOrOther(int code, const char* list, const char* other) {
    return {N(code, list).type(kList), N(code, other)};
}
// With; without for the list type; without for the other types.
std::vector<Rule> withListWithout(int code, const char* with, const char* withoutList, const char* without) {
    // The facility is tested before the type: a list with the flag at 1 gets the "with" layout,
    // and only without the facility do lists and other types part.
    return {N(code, with).facility(With), N(code, withoutList).type(kList), N(code, without)};
}
// Items discontinued from 2012-13: with/without up to 2011-12, else a message.
std::vector<Rule> discontinued(int code, const char* with, const char* without, Act message) {
    // The message is the remainder of the two year rules, so it also answers a null year, which
    // passes no "up to" test.
    return {N(code, with).facility(With).year(Yr::UpTo2011), N(code, without).year(Yr::UpTo2011),
            Rule{code, message}};
}
// A code, or the codes, choosing one name whatever the selection.
std::vector<Rule> fixed(std::initializer_list<int> codes, const char* base) {
    std::vector<Rule> out;
    for (int c : codes) out.push_back(N(c, base));
    return out;
}
// Codes 70 and 127: regular teachers, else primary or upper primary; Cancel ends the run.
std::vector<Rule> teacherRequirement(int code) {
    // Three rules test the first question, yet it is asked once, as decide remembers answers. Yes
    // takes the first rule and the second question never appears. No followed by Yes or No takes
    // the second or third. No followed by Cancel fits none of the three and reaches End.
    return {N(code, "dw_awp_enrtch_rteRegu").ask(Q::Q70a, kYes),
            N(code, "dw_awp_enrtch_rte").ask(Q::Q70a, kNo).ask(Q::Q70b, kYes),
            N(code, "dw_awp_enrtch_rteUpr").ask(Q::Q70a, kNo).ask(Q::Q70b, kNo), End(code)};
}
// Codes 81 and 82: the question first, then the list test; Cancel ends the run.
std::vector<Rule> instructionalDays(int code, Q q, const char* yesList, const char* yes, const char* noList,
                                    const char* no) {
    // For each answer the list rule stands before the general one, which would accept a list as
    // well. A list answered No fails the first two rules on the answer and takes the third; Cancel
    // fails all four and reaches End.
    return {N(code, yesList).ask(q, kYes).type(kList), N(code, yes).ask(q, kYes),
            N(code, noList).ask(q, kNo).type(kList), N(code, no).ask(q, kNo), End(code)};
}

// Order carries meaning here: rules of one code are tried from top to bottom, so narrow ones
// precede wide ones. In code 8 the list rules stand before the state level's NoName, so a state
// list has a layout; in code 9 they stand after it, so it has none. The rules of one code may be
// spread over several parts, since decide skips other codes.
std::vector<Rule> buildRules() {
    // In code 2 the year bands run from the oldest up, and the 2012 rules carry no year test. With
    // 2010-11 the first two rules fail, because that text sorts after 2008-09, and the 2009 to
    // 2011 rules apply. A null year fails both bands and therefore ends up with the 2012 rules.
    std::vector<std::vector<Rule>> parts = {
        // 0 School Report Card: the count of schools and Q0.
        {N(0, "dw_rpt_schrepcrd_2012").ask(Q::Q0, kYes), End(0)},
        // 1 Data Summary.
        {N(1, "dw_rep_enrtch_summary").type(T(1)), N(1, "dw_rep_enrtch_summary2012_List").type(kList).year(Yr::From2012),
         N(1, "dw_rep_enrtch_summary_Sch").type(kList), N(1, "dw_rep_enrtch_summary").type(T(6)).ask(Q::Q1, kYes),
         N(1, "dw_rep_enrtch_summary_ClsAll").type(T(6)).ask(Q::Q1, kNotYes), NoName(1)},
        // 2 Schools by Facilities: three year bands.
        {N(2, "dw_rep_facilities").year(Yr::UpTo2008).facility(With),
         N(2, "dw_rep_withoutfacilities").year(Yr::UpTo2008),
         N(2, "dw_rep_schoollist_fac").year(Yr::From2009To2011).facility(With).type(kList),
         N(2, "dw_rep_facilities09").year(Yr::From2009To2011).facility(With),
         N(2, "dw_rep_withoutfacilities09").year(Yr::From2009To2011),
         N(2, "dw_rep_schoollist2012_fac").facility(With).type(kList),
         N(2, "dw_rep_facilities2012").facility(With).ask(Q::Q2, kYes),
         N(2, "dw_rep_facilities2012a").facility(With).ask(Q::Q2, kNotYes),
         N(2, "dw_rep_withoutfacilities2012").ask(Q::Q2, kYes),
         N(2, "dw_rep_withoutfacilities2012a").ask(Q::Q2, kNotYes)},
        listRule(3, "dw_rep_enrtch_summary2012_List", "dw_rep_schoollist_byage"),
        {N(3, "dw_rep_schbyage")},
        fixed({4}, "dw_rep_schbydistcrc"),
        fixed({5}, "Dw_Rep_SchByDistHq"),
        {N(6, "dw_rep_schoollist_bywater").level(L0).type(kList), N(6, "Dw_Rep_SchByWater_State").level(L0).type(T(4)),
         N(6, "Dw_Rep_SchByWater").level(L0).type(T(1)), NoName(6).level(L0), N(6, "Dw_Rep_SchByWater")},
        listRule(7, "dw_rep_schestd1994_2012_list", "dw_rep_schoollist_Estd1994"),
        {N(7, "dw_rep_schestd1994")},
        {N(8, "Dw_Rep_SchByBndryWall_State").level(L0).type(T(4)), N(8, "Dw_Rep_SchByBndryWall").level(L0).type(T(1))},
        listRule(8, "dw_rep_schbybndrywall2012_list", "dw_rep_schbybndrywall_list"),
        {NoName(8).level(L0), N(8, "Dw_Rep_SchByBndryWall")},
        // 9: message M9 first (in the event), then the choice.
        {N(9, "Dw_Rep_SchByBldStatus_State").level(L0).type(T(4)), N(9, "Dw_Rep_SchByBldStatus").level(L0).type(T(1)),
         NoName(9).level(L0)},
        listRule(9, "dw_rep_schbybldstatus2012_list", "Dw_Rep_SchByBldStatus_list"),
        {N(9, "Dw_Rep_SchByBldStatus")},
        listRule(10, "dw_rep_enrtch_summary2012_List", "dw_rep_schoollist_withtch"),
        {N(10, "Dw_Rep_SchByCls")},
        listOrOther(11, "dw_rep_schoollist_withtch", "Dw_Rep_SchByPTR"),
        listRule(12, "dw_rep_enrtch_summary2012_List", "dw_rep_schoollist_withtch"),
        {N(12, "Dw_Rep_SchByEnr")},
        listOrOther(13, "dw_rep_schoollist_withtch", "dw_rep_ptrprupr"),
        listRule(14, "dw_rep_enrtch_summary2012_List", "dw_rep_schoollist_withtch"),
        {N(14, "Dw_Rep_SchByTch")},
        listRule(15, "dw_rep_schwithoutbld_2012_list", "dw_rep_schoollist_wo_bldg"),
        {N(15, "Dw_Rep_SchWithoutBldg")},
        fixed({16}, "dw_rep_aggr"),
        withOrWithout(17, "Dw_Rep_SchWithPPF", "Dw_Rep_SchWithOutPPF"),
        withOrWithout(18, "Dw_Rep_SchWithShift", "Dw_Rep_SchWithOutShift"),
        withOrWithout(19, "Dw_Rep_SchWithResidential", "Dw_Rep_SchWithOutResidential"),
        listOrOther(20, "dw_rep_schoollist_with1cls", "Dw_Rep_SchWith1Classroom"),
        listOrOther(21, "dw_rep_schoollist_with1tch", "Dw_Rep_SchWith1Teacher"),
        listOrOther(22, "dw_rep_schoollist_withptrabove100", "Dw_Rep_SchWithPtrMore100"),
        listOrOther(23, "dw_rep_schoollist_withenrless50", "Dw_Rep_SchWithEnrLess50"),
        listOrOther(24, "dw_rep_schoollist_withscrabove60", "Dw_Rep_SchWithScrmore60"),
        discontinued(25, "Dw_Rep_SchWithBBoard", "Dw_Rep_SchWithoutBBoard", Act::M1),
        withOrWithout(26, "Dw_Rep_SchWithWater", "Dw_Rep_SchWithoutWater"),
        discontinued(27, "Dw_Rep_SchWithToiletC", "Dw_Rep_SchWithoutToiletC", Act::M1),
        withListWithout(28, "Dw_Rep_SchWithToiletG", "dw_rep_schoollist_wo_toiletg_dst", "Dw_Rep_SchWithoutToiletG"),
        withOrWithout(29, "Dw_Rep_SchWithElectricity", "Dw_Rep_SchWithOutElectricity"),
        withOrWithout(30, "Dw_Rep_SchWithRamps", "Dw_Rep_SchWithOutRamps"),
        {N(31, "Dw_Rep_SchWithBookBank").facility(With).year(Yr::UpTo2011),
         N(31, "dw_rep_schoollist_wo_bbank_dst").type(kList).year(Yr::UpTo2011),
         N(31, "Dw_Rep_SchWithOutBookBank").year(Yr::UpTo2011), M2(31)},
        withOrWithout(32, "Dw_Rep_SchWithComp", "Dw_Rep_SchWithOutComp"),
        withOrWithout(33, "Dw_Rep_SchWithPGround", "Dw_Rep_SchWithOutPGround"),
        withOrWithout(34, "Dw_Rep_SchWithMedCheckup", "Dw_Rep_SchWithOutMedCheckup"),
        {N(35, "dw_rep_clroomsbycondition").type(T(1)), N(35, "dw_rep_clroomsbycondition_P").type(T(2)),
         N(35, "dw_rep_schoollist_condofcls_dst").type(kList), NoName(35)},
        listOrOther(36, "dw_rep_schoollist_withtch", "dw_rep_schbyscr"),
        withOrWithout(37, "dw_rep_schrecdsdg", "dw_rep_schnotrecdsdg"),
        withOrWithout(38, "dw_rep_schrecdtlm", "dw_rep_schnotrecdtlm"),
        discontinued(39, "dw_rep_schwithgrndlvlbboard", "dw_rep_schwithoutgrndlvlbboard", Act::M1),
        withOrWithout(40, "dw_rep_schinspected", "dw_rep_schnotinspected"),

        fixed({41}, "dw_rep_schbyvisitcrc"),
        fixed({42, 47}, "dw_rep_schwith0femtch"),
        fixed({43}, "dw_rep_schfundssdg"),
        fixed({44}, "dw_rep_schfundstlm"),
        {N(45, "dw_rep_schavginstrdayspr").ask(Q::Q45, kYes), N(45, "dw_rep_schavginstrdaysupr")},
        listOrOther(46, "dw_rep_schoollist_bybldblock", "Dw_Rep_SchByTypeOfBldg"),
        {N(48, "dw_rep_schestd1994bld_2012_list").type(kList).year(Yr::From2012), NoName(48).type(kList),
         N(48, "Dw_Rep_SchEstd1994_withbldg2012")},
        withOrWithout(49, "Dw_Rep_SchWithHM", "Dw_Rep_SchWithoutHM"),
        // 50: the question only for a list from 2012-13; Cancel means classes 1 to 12.
        {N(50, "dw_rep_schwithoutenr1to8_list").type(kList).year(Yr::From2012).ask(Q::Q50, kYes),
         N(50, "dw_rep_schwithoutenr9to12_list").type(kList).year(Yr::From2012).ask(Q::Q50, kNo),
         N(50, "dw_rep_schwithoutenr1to12_list").type(kList).year(Yr::From2012).ask(Q::Q50, kCancel),
         N(50, "Dw_Rep_SchWithEnrLess50")},
        withListWithout(51, "dw_rep_schwithfurnstu", "dw_rep_schwithoutfurnstuList_dst", "dw_rep_schwithoutfurnstu"),
        withOrWithout(52, "dw_rep_schwithfurntch", "dw_rep_schwithoutfurntch"),
        withOrWithout(53, "dw_rep_schwithkitshed", "dw_rep_schwithoutkitshed"),
        fixed({54}, "dw_rep_schbygrade"),
        fixed({55}, "dw_rep_schwithnoresponse"),
        fixed({56}, "Dw_Rep_SchWithOutTeacher"),
        fixed({57}, "Dw_Rep_SchWithOutClassroom"),
        fixed({58}, "Dw_Rep_ClosedSchools"),
        fixed({59}, "Dw_Rep_SchoolList"),
        fixed({60}, "Dw_Rep_ACR"),
        fixed({61}, "Dw_Rep_ATR"),
        withListWithout(62, "dw_rep_schwithHMRoom", "dw_rep_schoollist_wo_hmroom_dst", "dw_rep_schwithoutHMRoom"),
        withOrWithout(63, "dw_rep_schwithAnganwadi", "dw_rep_schwithoutAnganwadi"),
        withOrWithout(64, "Dw_Rep_SchWithToiletT", "Dw_Rep_SchWithoutToiletT"),
        {N(65, "Dw_Rep_ToiletInfo2012").year(Yr::From2012), N(65, "Dw_Rep_ToiletInfo")},
        fixed({66}, "Dw_Rep_SchWithoutTchMathSci"),
        fixed({67}, "Dw_Rep_SchWithoutSubTch"),
        fixed({68, 125}, "Dw_Awp_SchWithPtrMore40"),
        fixed({69, 126}, "Dw_Awp_ATR"),
        teacherRequirement(70),
        teacherRequirement(127),
        fixed({71, 128}, "dw_awp_enrtch_rtehm"),
        withListWithout(72, "Dw_Rep_SchWithToiletB", "dw_rep_schoollist_wo_toiletb_dst", "Dw_Rep_SchWithoutToiletB"),
        fixed({73}, "Dw_Rep_SchWithExcessCls"),
        fixed({74}, "Dw_Rep_SchWithExcessTch"),
        listOrOther(75, "dw_rep_schoollist_withscrabove40", "Dw_Rep_SchWithScrmore40"),
        fixed({76}, "dw_rep_schwithfemtchmore2tch"),
        fixed({77}, "dw_rep_schwithless2tchenr15"),
        {N(78, "Dw_Rep_SchByMedInstr_State").type(T(4)), N(78, "Dw_Rep_SchByMedInstr")},
        {N(79, "dw_rep_othroomsbycondition").type(T(1)), N(79, "dw_rep_othroomsbycondition_P").type(T(2)),
         N(79, "dw_rep_schoollist_condofoth_dst").type(kList), NoName(79)},
        listOrOther(80, "dw_rep_schoollist_withtch", "Dw_Rep_SchByEnrRTE"),
        instructionalDays(81, Q::Q81, "dw_rep_schoollist_byinstrdays_Pr", "dw_rep_schbywrkdays_Pr",
                          "dw_rep_schoollist_byinstrdays_UPr", "dw_rep_schbywrkdays_UPr"),
        instructionalDays(82, Q::Q82, "dw_rep_schoollist_byinstrdays_Sec", "dw_rep_schbywrkdays_Sec",
                          "dw_rep_schoollist_byinstrdays_HSec", "dw_rep_schbywrkdays_HSec"),
        listOrOther(83, "dw_rep_schoollist_byschhrsstu_Pr", "dw_rep_schbyschhrsstu_Pr"),
        listOrOther(84, "dw_rep_schoollist_byschhrsstu_UPr", "dw_rep_schbyschhrsstu_UPr"),
        listOrOther(85, "dw_rep_schoollist_byschhrsTch_Pr", "dw_rep_schbyschhrsTch_Pr"),
        listOrOther(86, "dw_rep_schoollist_byschhrsTch_UPr", "dw_rep_schbyschhrsTch_UPr"),
        withOrWithout(87, "dw_rep_schwithCCE", "dw_rep_schwithoutCCE"),
        withOrWithout(88, "dw_rep_schwithSMC", "dw_rep_schwithoutSMC"),
        withListWithout(89, "Dw_Rep_SchWithHandWash", "dw_rep_schoollist_wo_handwash_dst", "Dw_Rep_SchWithoutHandwash"),
        fixed({90}, "dw_rep_schbyMdmStatus"),
        fixed({91}, "dw_rep_schbykitshed"),
        fixed({99}, "Dw_Rep_Drc"),
        {N(129, "dw_awp_schbyptrAll").type(T(4)), N(129, "dw_awp_schbyptr")},
        fixed({130}, "dw_awp_schbyscr"),
        fixed({131}, "Dw_Rep_SchByAdversePTR_Pr"),
        fixed({132}, "Dw_Rep_SchByAdversePTR_UPr"),
        fixed({133}, "Dw_Rep_SchByAdverseSCR_Pr"),
        fixed({134}, "Dw_Rep_SchByAdverseSCR_UPr"),
        // 135-138: the compliance table is rebuilt first (in the event).
        fixed({135}, "dw_rte_allcriteria"),
        fixed({136}, "dw_rte_bndrywall"),
        fixed({137}, "dw_rte_toilet"),
        fixed({138}, "dw_rte_allmerged"),
        withOrWithout(139, "dw_rep_schwithMDM", "dw_rep_schwithoutMDM"),
        withOrWithout(140, "dw_rep_schwithKitShedByCat", "dw_rep_schwithoutKitShedByCat"),
        fixed({141}, "dw_rep_rteinfralist"),
    };
    // Joining the parts in sequence keeps the order in which the rules are tried.
    std::vector<Rule> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Built on the first call and shared from then on, so callers may keep references to it. The rules
// point at string literals, which live as long as the program; a base name built at run time would
// need storage of its own.
const std::vector<Rule>& rules() {
    static const std::vector<Rule> r = buildRules();
    return r;
}

// The last number is the default button handed to the message box. The button set also matters to
// the leaf list, which tries Cancel only where the box offers it. Q0 has an empty text because
// questionText composes it from the school count.
const std::vector<Question> kQuestions = {
    {Q::Q0, "Print/Save School Report Cards", "", rt::Buttons::YesNo, 1},
    {Q::Q1, "Reports",
     "Click \"YES\" for State Summary (District wise)\r\rClick \"NO\" for Block Summary (Cluster wise)",
     rt::Buttons::YesNo, 2},
    {Q::Q2, "Reports", "Click \"YES\" for Part 1\r\rClick \"NO\" for Part 2", rt::Buttons::YesNo, 1},
    {Q::Q45, "Reports", "Click 'YES' for Primary and 'NO' for Upper Primary.", rt::Buttons::YesNo, 1},
    {Q::Q50, "Reports",
     "Click \"Yes\" to view the report for Elementary (Classes 1 to 8) or\r\rClick \"No\" to view the report for "
     "Sec./Hr.Sec. (Classes 9 to 12) or\r\rClick \"Cancel\" to view the report for Classes 1 to 12",
     rt::Buttons::YesNoCancel, 3},
    {Q::Q70a, "Report", "Do you want to generate this report for Regular Teachers only?", rt::Buttons::YesNo, 2},
    {Q::Q70b, "Report", "Click \"YES\" for Primary\r\rClick \"NO\" for Upper Primary\r\rClilck \"CANCEL\" to abort",
     rt::Buttons::YesNoCancel, 2},
    {Q::Q81, "Reports",
     "Select and option\rClick \"Yes\" for Primary Level \rclick \"NO\" for Upper Primary Level.",
     rt::Buttons::YesNoCancel, 1},
    {Q::Q82, "Reports",
     "Select and option\rClick \"Yes\" for Secondary Level \rclick \"NO\" for Higher Secondary Level.",
     rt::Buttons::YesNoCancel, 1},
};

// Null equals nothing, so a negated test treats null as a different value: a null level is not
// level 0.
bool is(const std::optional<std::int32_t>& v, std::int32_t want) { return v && *v == want; }

bool holds(Lv lv, const rt::Globals& g) {
    switch (lv) {
        case Lv::Any: return true;
        case Lv::L0: return is(g.iilevel, 0);
        case Lv::Not0: return !is(g.iilevel, 0);
    }
    return false;
}

bool holdsType(unsigned mask, const std::optional<std::int32_t>& type) {
    // The range check keeps the shift within the mask: null, 0, 7 and -1 all become bit 0, which
    // only a mask containing that bit accepts. Type 5 becomes 1u << 5 = 32, the value of kList.
    const int bit = type && *type >= 1 && *type <= 6 ? *type : 0;
    return (mask & T(bit)) != 0;
}

bool holds(Yr yr, const std::optional<std::string>& y) {
    // Text order equals time order because the years start with four digits. 2010-11 sorts before
    // 2011-12 and after 2008-09, which puts it in the band From2009To2011.
    const auto upTo = [&](const char* last) { return y && *y <= last; };
    switch (yr) {
        case Yr::Any: return true;
        case Yr::From2012:
            return year::atLeast(y, "2012-13");
        case Yr::Before2012:
            return !year::atLeast(y, "2012-13");
        case Yr::UpTo2011: return upTo("2011-12");
        case Yr::Later2011: return !upTo("2011-12");
        case Yr::UpTo2008: return upTo("2008-09");
        case Yr::From2009To2011: return upTo("2011-12") && !upTo("2008-09");
    }
    return false;
}

bool holds(Wi wi, const std::optional<std::int32_t>& with) {
    switch (wi) {
        case Wi::Any: return true;
        case Wi::With: return is(with, 1);
        case Wi::Without: return !is(with, 1);
    }
    return false;
}

// The threshold that sets the results of codes 23, 42 and 47/50 apart.
std::optional<long> threshold(int code) {
    switch (code) {
        case 23: return 50;
        case 42: return 2;
        case 47:
        case 50: return 0;
        default: return std::nullopt;
    }
}

// Arguments are positional, so the threshold has to come after the others.
ArgList withThreshold(ArgList a, std::optional<long> t) {
    if (t) a.push_back(Arg::constant(*t));
    return a;
}

}  // namespace

const std::vector<Question>& questions() { return kQuestions; }

const Question& question(Q id) {
    for (const Question& q : kQuestions)
        if (q.id == id) return q;
    // An id without an entry gets the first question, Q0, so a new Q value needs its own entry
    // above or the report card box would stand in for it.
    return kQuestions.front();
}

// Only Q0 uses the count; for the other questions it is ignored and may be 0.
std::string questionText(Q id, long long schools) {
    if (id != Q::Q0) return question(id).text;
    const std::string n = std::to_string(schools);
    return "Total " + n + " schools are selected." + "Are you sure to Print/Save " + n + " School Report Cards ?";
}

// Returns the act and base name of the first rule that fits. It shows no box itself: the answers
// come from the ask callback, which lets schoolPath put real questions and the leaf list supply
// prepared answers.
Decision decide(int code, const rt::Globals& g, const Ask& ask) {
    // Holds each answer for the rest of the run. Code 70 answered No, then Yes: the first rule
    // asks Q70a, gets 2 and fails on its Yes mask; the second reuses the 2, asks Q70b, gets 1 and
    // yields dw_awp_enrtch_rte.
    std::map<Q, int> answers;
    const auto answered = [&](Q q, unsigned mask) {
        if (q == Q::None) return true;
        auto it = answers.find(q);
        if (it == answers.end()) it = answers.emplace(q, ask(q)).first;
        // The range is checked before the shift, since shifting by a negative or oversized number
        // is undefined. An answer outside 1 to 3 fits no mask, so the rule fails and the search
        // moves on.
        return it->second >= 1 && it->second <= 3 && (mask & (1u << it->second)) != 0;
    };
    // The tests on the globals come first, so a question appears only for a rule that the
    // selection already fits.
    for (const Rule& r : rules()) {
        if (r.code != code || !holds(r.lv, g) || !holdsType(r.types, g.iirep_type) || !holds(r.yr, g.isyear) ||
            !holds(r.wi, g.iiwith))
            continue;
        // The second question is put only after the first was answered as the rule wants; swapping
        // the two would open boxes the user should not see.
        if (!answered(r.q1, r.a1) || !answered(r.q2, r.a2)) continue;
        return {r.act, r.base};
    }
    // Reached when no rule fits, as for code 92, which has none.
    return {};
}

// Has to agree with arguments: these are exactly the codes that leave it before its general list
// for level 3, namely those with a threshold (23, 42, 47 and 50) and 16, 66 and 67. schoolPath
// leaves the drill-down alone for them.
bool standardAtCluster(int code) { return !threshold(code) && code != 16 && code != 66 && code != 67; }

// The order of each list is a contract with the layout, because the values are matched by
// position. Within a level the special codes are tested before the general list, so a new
// exception has to be placed above that list.
ArgList arguments(int code, const rt::Globals& g, Variant v) {
    const std::optional<long> t = threshold(code);
    const bool group = v == Variant::Group;
    // A group run changes what stands in the management position, not the position itself.
    const Arg M = group ? Arg::MgtList : Arg::Mgt;
    // A null level becomes -1, which equals none of the levels tested below, so its location
    // argument is Arg::Cls.
    const int level = g.iilevel.value_or(-1);
    switch (v) {
        case Variant::None: return {};
        // Decided before the level is looked at, so a time series has the same list at every
        // level, without year or location. Code 23 gives category, management, rural and the
        // constant 50.
        case Variant::TimeSeries: return withThreshold({Arg::Cat, Arg::Mgt, Arg::Rur}, t);
        default: break;
    }
    // Returns ahead of the threshold and code tests: at level 7 every code has these five
    // arguments, and a group run passes Arg::Mgt as well.
    if (level == 7) return {Arg::Dist, Arg::Year, Arg::Cat, Arg::Mgt, Arg::Rur};
    // "_Blk_All" at the state level (all blocks) names the layout that the district level reaches
    // with every district: it takes the district level's list, with no district.
    const bool allBlocks = level == 0 && frame::levelSuffix(g, code) == "_Blk_All";
    // The state level has no location in front. Code 42 here gives year, category, management,
    // rural and the constant 2; below the state the same list follows a location.
    if (level == 0 && !allBlocks) {
        if (t) return {Arg::Year, Arg::Cat, M, Arg::Rur, Arg::constant(*t)};
        if (code == 66) return {Arg::Year, M, Arg::Rur, Arg::Subject};
        if (code == 67) return {Arg::Year, Arg::Rur, Arg::Subject};
        // Codes 0 and 16 depart from the general list only outside a group run, while 129, 139 and
        // 140 do so only within one, where they drop the category.
        if (code == 0 && !group) return {Arg::Dist, Arg::Year};
        if (code == 16 && !group) return {Arg::Year, Arg::State};
        if ((code == 129 || code == 139 || code == 140) && group) return {Arg::Year, Arg::MgtList, Arg::Rur};
        return {Arg::Year, Arg::Cat, M, Arg::Rur};
    }
    // For all blocks the location is passed as null instead of being left out, because a missing
    // first argument would shift every later value by one position.
    const Arg L = allBlocks ? Arg::Null : level == 1 ? Arg::Dist : level == 2 ? Arg::Blk : Arg::Cls;
    if (t) return {L, Arg::Year, Arg::Cat, M, Arg::Rur, Arg::constant(*t)};
    if (code == 66) return {L, Arg::Year, M, Arg::Rur, Arg::Subject};
    // Code 67 takes no management at the district level; a name without a level suffix (types 3,
    // 5, 6) is the same layout at every level, so it takes the block level's list there too.
    if (code == 67)
        return level <= 1 && !frame::levelSuffix(g, code).empty() ? ArgList{L, Arg::Year, Arg::Rur, Arg::Subject}
                                                                   : ArgList{L, Arg::Year, M, Arg::Rur, Arg::Subject};
    // Code 16 takes the year before the location, unlike its neighbours. At level 3 a group run
    // keeps this list; at levels 1 and 2 it goes on to the general one.
    if (code == 16 && (level == 3 || !group)) return {Arg::Year, L};
    // Only a flag of exactly 0 selects ClsDist; null or another value selects Cls. schoolPath
    // enables the drill-down by the opposite of this same test, so the two belong together.
    if (level == 3) return {is(g.iionlylist, 0) ? Arg::ClsDist : Arg::Cls, Arg::Year, Arg::Cat, M, Arg::Rur};
    return {L, Arg::Year, Arg::Cat, M, Arg::Rur};
}

// The level suffix comes before the variant tag. With the suffix _Blk_All, the base Dw_Rep_ATR
// becomes Dw_Rep_ATR_Blk_All, followed by the tag.
std::string finalName(const std::string& base, int code, const rt::Globals& g, Variant v) {
    return base + frame::levelSuffix(g, code) + frame::variantTag(v);
}

namespace {

// The school count of the report cards: open schools of the year whose code begins with the
// location code (every school when it is null or empty).
std::optional<long long> countSchools(rt::Context& ctx, const std::optional<std::string>& prefix) {
    std::optional<long> n;
    // The two values fill the question marks in order. A prefix of 2301 becomes the pattern 2301%,
    // and a null one becomes %. A school with a null status counts as 1 and is therefore left out.
    const int rc = ctx.tran_orcl.selectInto(
        "Select Count(Distinct SchCd) From KARVO_Master Where SchCd Like COALESCE(?, '') || '%' "
        "And Ac_Year = ? And COALESCE(SchStatus, 1) = 0",
        {db::Value(prefix), db::Value(ctx.g.isyear)}, {&n});
    // The error is shown here, so the caller only has to stop. An empty result means the query
    // failed; a selection without schools returns 0.
    if (rc < 0) {
        frame::databaseError(ctx, ctx.tran_orcl.SQLErrText);
        return std::nullopt;
    }
    return n.value_or(0);
}

// The school path; false when the run ends without the tail.
bool schoolPath(AnaReport& w, const frame::Run& run) {
    rt::Context& ctx = w.ctx();
    const rt::Globals& g = ctx.g;
    const int code = run.repCode;
    const std::optional<std::string> tcd4src = frame::locationCode(g);
    long long schools = 0;
    // The count has to be known before decide runs, because the Q0 box quotes it. Other codes skip
    // the query.
    if (code == 0) {
        const auto n = countSchools(ctx, tcd4src);
        if (!n) return false;
        schools = *n;
    }
    if (code == 9)
        ctx.ui.messageBox("iiRep_Type", g.iirep_type ? std::to_string(*g.iirep_type) : std::string(),
                          rt::Icon::Information, rt::Buttons::OK, 1);
    // Comes before the retrieval further down, which should show the rebuilt data. The returned
    // value is dropped, so it does not stop the run.
    if (code >= 135 && code <= 138) (void)w.call("f_rte_compliance", {db::Value(g.isyear), db::Value(tcd4src)});

    // The number of the pressed button is the answer itself: 1 Yes, 2 No, 3 Cancel, matching the
    // bits of the answer masks.
    const Decision d = decide(code, g, [&](Q id) {
        const Question& q = question(id);
        return ctx.ui.messageBox(q.title, questionText(id, schools), rt::Icon::Question, q.buttons, q.defaultButton);
    });
    // From here on, true leads to the frame's tail and false to endQuietly.
    switch (d.act) {
        case Act::End: return false;
        case Act::M1:
        case Act::M2:
            ctx.ui.messageBox(kReportsTitle, d.act == Act::M1 ? kM1 : kM2, rt::Icon::Information, rt::Buttons::OK, 1);
            return false;
        case Act::NoName: return true;
        case Act::Name: break;
    }
    const Variant v = frame::variant(g);
    // A level the retrieval does not serve retrieves nothing: the tail says so.
    if (v == Variant::None) return true;
    // Name and arguments are built from the same code, globals and variant. If they were taken
    // from different states, the values could land in the wrong positions of the layout.
    frame::retrieve(w, finalName(d.base, code, g, v), frame::argValues(arguments(code, g, v), g, run));
    // Touched only for cluster runs with the general argument list; in other runs the drill-down
    // setting stays as it was.
    if (is(g.iilevel, 3) && standardAtCluster(code)) w.host().enableDrillDown(!is(g.iionlylist, 0));
    return true;
}

// The year as raw-data grids and compliance want it: from 2012-13 as text.
bool from2012(const std::optional<std::string>& y) { return year::atLeast(y, "2012-13"); }

// A run that ends after a box which already said why nothing is shown: the report shown before
// stays, with the redraw back on.
void endQuietly(AnaReport& w) {
    // Stands in for the frame's tail on such a run. Without this call a redraw switched off
    // earlier in the run would stay off.
    w.dw_1().setRedraw(true);
    w.setMicroHelp("Ready");
    w.ctx().ui.setPointer(rt::Pointer::Arrow);
}

}  // namespace

// The entry point of the event. The prologue has to run first, as the code used by every branch
// and by the tail comes from the Run it returns.
void ue_view_anarep_sch(AnaReport& w) {
    rt::Globals& g = w.ctx().g;
    const frame::Run run = frame::prologue(w);
    // The switch below dereferences the category, so null has to leave before it.
    if (!g.iirep_cat) return;
    switch (*g.iirep_cat) {
        // Only a result equal to 0 ends the run here; another value goes on to the tail.
        case 0:
            // After the year box of a code that starts in 2012-13 the run ends without the tail.
            if (w.call("wf_compare_reports", {db::Value(run.repCode)}) == db::Value(0)) return endQuietly(w);
            break;
        case 4: (void)w.call("wf_edi"); break;
        case 5:
            // The grids finish the display themselves.
            if (from2012(g.isyear))
                (void)w.call("wf_generate_rawdata2012", {db::Value(g.isyear), db::Value(frame::locationCode(g))});
            else
                (void)w.call("wf_generate_rawdata");
            return;
        case 1:
            if (!schoolPath(w, run)) return endQuietly(w);
            break;
        // A category without a case retrieves nothing here but still passes through the tail.
        default: break;
    }
    frame::tail(w, run);
}

// ---- the leaf list ----

namespace {

// Sets are sorted, so the text does not depend on the order of discovery. For types, 1 and 5 give
// "1,5" and all six give "any". Callers pass an empty second set when the values should be spelled
// out.
std::string joined(const std::set<std::string>& s, const std::set<std::string>& all) {
    if (s == all) return "any";
    std::string out;
    for (const auto& x : s) out += (out.empty() ? "" : ",") + x;
    return out;
}

const char* answerName(int a) { return a == 1 ? "yes" : a == 2 ? "no" : "cancel"; }

}  // namespace

// Finds the layouts a school report can reach by running decide over every combination of sample
// values, and merges the combinations that lead to the same result. No database or window is
// involved, so it can run anywhere the rules can.
std::vector<leaf::Leaf> leaves() {
    // Collects the values of all selections that lead to one leaf; the leaf itself keeps the first
    // of them.
    struct Acc {
        leaf::Leaf leaf;
        std::set<std::string> types, years, with, answers, variants, districts;
    };
    std::map<std::tuple<int, int, std::string, std::string>, Acc> found;
    // The map recognises repeats but sorts by key; this list keeps the order of discovery for the
    // output.
    std::vector<std::tuple<int, int, std::string, std::string>> order;
    std::set<int> codes;
    for (const Rule& r : rules()) codes.insert(r.code);
    // One year for each band the rules use: up to 2008-09, 2009 to 2011, and from 2012-13. A rule
    // with a new band needs a sample year here, or its layouts would be missing from the list.
    const std::vector<std::string> years = {"2008-09", "2010-11", "2012-13"};
    for (int code : codes)
        for (int level : {0, 1, 2, 3, 7})
            for (int type = 1; type <= 6; ++type)
                for (const std::string& year : years)
                    for (int with : {1, 2})
                        for (bool allDistricts : {false, true}) {
                            // The null district code is tried only at level 1; elsewhere it would
                            // merely repeat the pass with one district.
                            if (allDistricts && level != 1) continue;
                            std::vector<Variant> variants = {Variant::Plain};
                            // Level 0 is tried with three variants, levels 1 to 3 with two and
                            // level 7 with the plain one.
                            if (level <= 3) variants.push_back(Variant::Group);
                            if (level == 0) variants.push_back(Variant::TimeSeries);
                            for (Variant v : variants)
                                // Answer sequences: each question answered 1, 2 or 3.
                                for (int a1 = 1; a1 <= 3; ++a1)
                                    for (int a2 = 1; a2 <= 3; ++a2) {
                                        // Fresh globals for every combination, so nothing carries
                                        // over from the one before.
                                        rt::Globals g;
                                        g.iirep_cat = 1;
                                        g.iilevel = level;
                                        g.iirep_type = type;
                                        g.isyear = year;
                                        g.iiwith = with;
                                        g.isdistcd = allDistricts ? std::nullopt : std::optional<std::string>("2301");
                                        // The flags must mirror v, because yearReaching later
                                        // derives the variant from these saved globals.
                                        g.ggroupmgt = v == Variant::Group;
                                        g.gtimeseries = v == Variant::TimeSeries;
                                        // With 0, the general lists at level 3 appear with
                                        // ClsDist.
                                        g.iionlylist = 0;
                                        // Records the answers given, which shows how many of the
                                        // nine pairs matter. For code 70, a1 = 1 asks one
                                        // question, so a2 = 2 and 3 would be repeats and are
                                        // dropped; a1 = 2 asks both, and a2 = 1 and 2 each give
                                        // their own layout.
                                        std::vector<int> asked;
                                        bool valid = true;
                                        const Decision d = decide(code, g, [&](Q id) {
                                            const int a = asked.empty() ? a1 : a2;
                                            // A Yes/No box cannot return 3, so a combination that
                                            // would need it is discarded.
                                            if (a == 3 && question(id).buttons != rt::Buttons::YesNoCancel) valid = false;
                                            asked.push_back(a);
                                            return a;
                                        });
                                        // Only the first sequence of each distinct set of asked answers.
                                        if (!valid || (asked.size() < 2 && a2 != 1) || (asked.empty() && a1 != 1) ||
                                            d.act != Act::Name)
                                            continue;
                                        const std::string name = finalName(d.base, code, g, v);
                                        const ArgList args = arguments(code, g, v);
                                        // Names differing only in case count as one layout, but
                                        // the same layout with another argument list stays a
                                        // separate leaf.
                                        const auto key = std::make_tuple(code, level, text::lower(name), frame::argNames(args));
                                        auto it = found.find(key);
                                        if (it == found.end()) {
                                            Acc acc;
                                            // Keeps the globals and answers of the first selection
                                            // as a working example that can be replayed. The
                                            // variant and selection texts are filled in at the
                                            // end, once every matching selection has been
                                            // collected.
                                            acc.leaf = leaf::Leaf{code, std::to_string(level), "", d.base, name, args, "", g, asked};
                                            it = found.emplace(key, std::move(acc)).first;
                                            order.push_back(key);
                                        }
                                        Acc& acc = it->second;
                                        acc.types.insert(std::to_string(type));
                                        acc.years.insert(year);
                                        acc.with.insert(std::to_string(with));
                                        std::string ans;
                                        for (int a : asked) ans += (ans.empty() ? "" : "/") + std::string(answerName(a));
                                        // A dash marks a leaf reached without a question; two
                                        // answers appear as "no/yes", in the order asked.
                                        acc.answers.insert(ans.empty() ? "-" : ans);
                                        acc.variants.insert(frame::variantName(v));
                                        acc.districts.insert(allDistricts ? "all" : "one");
                                    }
                        }
    std::vector<leaf::Leaf> out;
    for (const auto& key : order) {
        Acc& acc = found.at(key);
        // Moving the leaf out is fine because each key occurs once in the order list; the sets
        // beside it are still read below.
        leaf::Leaf l = std::move(acc.leaf);
        l.variant = joined(acc.variants, {});
        // A code 3 list of 2012-13 at the state level reads "type=5 year=2012-13 with=any
        // answers=- district=any". The district is spelled out only at level 1, the one level
        // where both cases were tried.
        l.selection = "type=" + joined(acc.types, {"1", "2", "3", "4", "5", "6"}) +
                      " year=" + joined(acc.years, {years.begin(), years.end()}) + " with=" + joined(acc.with, {"1", "2"}) +
                      " answers=" + joined(acc.answers, {}) +
                      " district=" + (std::get<1>(key) == 1 ? joined(acc.districts, {"all", "one"}) : "any");
        out.push_back(std::move(l));
    }
    return out;
}

// Replays the leaf's saved selection with each candidate year and returns the first one that still
// leads to the same layout. Names are compared without regard to case; the argument lists are not
// compared.
std::string yearReaching(const leaf::Leaf& l, const std::vector<std::string>& years) {
    rt::Globals g = l.reach;
    const Variant v = frame::variant(g);
    for (const std::string& y : years) {
        g.isyear = y;
        // Starts again for each year, so every replay reads the saved answers from the first one
        // on.
        std::size_t next = 0;
        // Another year may ask more than the saved answers cover; the extra questions get 1, Yes.
        // A code 50 list leaf found for 2010-11 has no answers; under 2012-13, Q50 gets Yes, leads
        // to another name, and the year is passed over.
        const Decision d = decide(l.code, g, [&](Q) { return next < l.answers.size() ? l.answers[next++] : 1; });
        if (d.act == Act::Name && text::lower(finalName(d.base, l.code, g, v)) == text::lower(l.layout)) return y;
    }
    // When no candidate fits, the year that first reached the leaf is returned, or an empty text
    // if it has none.
    return l.reach.isyear.value_or("");
}

}  // namespace tavo::analytical::sch
