// The decision tables of enrolment codes 1 to 20 (events Enr1To10 and Enr11To20): summary by
// stage (1, 2), by class and sections (3, 4), caste shares (5), single-teacher and crowded
// schools (6, 7), flow rates (8, 9, 10 = 16), under- and over-age children (11), repeaters by
// class (12, 20), transition rates (13, 14), examination results (15), survival rate (17), SC/ST
// shares (18) and average enrolment (19).
//
// Where the tables depart from the old event, for sound reports:
// - A selection without a layout (a level a code does not serve, code 12 answered No) shows the
//   no-rows box instead of the previous report under the new table number.
// - A management group reaches the group layouts of codes 12 and 20 at every level (the old event
//   passed the single management there, so the figures were not those of the group).
// - Code 14 before 2012-13 says that the report starts with that year: the caste views of the
//   earlier years hold no classes 9 to 12, so the old event could not retrieve it.
// - Codes 10 and 16, upper primary: the cycle question is asked with a management group too, and
//   a cycle of 1 to 7 without common schools shows all schools (the old event showed common
//   schools, which were not asked for).
#include "analytical/enr_frame.h"

namespace tavo::analytical::enrolment {

namespace {

constexpr Arg Year = Arg::Year, PrevYear = Arg::PrevYear, Dist = Arg::Dist, Blk = Arg::Blk, Cls = Arg::Cls,
              Cat = Arg::Cat, Rur = Arg::Rur;
constexpr unsigned L0 = Lv(0), L1 = Lv(1), L2 = Lv(2), L3 = Lv(3);

const char* const kStage = "stage";
const char* const kCycle = "cycle";
const char* const kClasses = "classes";
const char* const kDirect = "direct";

// A family of the usual shape: the state (type 4) or the districts at level 0, then the levels
// below with their location code first; `members` says which levels have a layout.
struct Members {
    const char* state = nullptr;  // level 0, type 4 (nullptr: the districts for every type)
    const char* dst = nullptr;
    const char* blk = nullptr;
    const char* cls = nullptr;
    const char* sch = nullptr;
};
// The group member of a name: the name with "_G" (the lookup ignores case).
std::string groupOf(const char* name) { return std::string(name) + "_G"; }

void family(std::vector<Rule>& out, int code, const Members& m, const ArgList& args,
            const std::function<Rule(const Rule&)>& more = {}) {
    const auto pair = [&](const char* name, unsigned level, unsigned types, const ArgList& a) {
        for (const Rule& r : byGroup(code, groupOf(name), name, a, more)) out.push_back(r.level(level).type(types));
    };
    if (m.state) pair(m.state, L0, Ty(4), args);
    if (m.dst) pair(m.dst, L0, m.state ? kNot4 : kAnyType, args);
    if (m.blk) pair(m.blk, L1, kAnyType, prefixed(Dist, args));
    if (m.cls) pair(m.cls, L2, kAnyType, prefixed(Blk, args));
    if (m.sch) pair(m.sch, L3, kAnyType, prefixed(Cls, args));
}

// Flow rates of codes 8 and 9: the stage question, then stem + "_Com" + level part + "_G".
void flowRates(std::vector<Rule>& out, int code, const char* primary, const char* upper) {
    const ArgList state = {Year, PrevYear, Mgts, Cat, Rur};
    for (const auto& [stem, answer] : {std::pair{primary, kYes}, std::pair{upper, kNotYes}})
        for (bool common : {true, false})
            for (bool group : {true, false})
                for (const auto& [part, level, types] :
                     {std::tuple{"_dst", L0, Ty(4)}, std::tuple{"_AllBlk", L0, kNot4}, std::tuple{"_blk", L1, kAnyType}}) {
                    out.push_back(N(code, std::string(stem) + (common ? "_Com" : "") + part + (group ? "_G" : ""),
                                    level == L1 ? prefixed(Dist, state) : state)
                                      .ask(kStage, answer)
                                      .level(level)
                                      .type(types)
                                      .common(common)
                                      .group(group));
                }
}

// Dropout rates (codes 10 and 16): as codes 8 and 9, with the cycle of 1 to 7 in the upper
// primary grades.
void dropoutRates(std::vector<Rule>& out, int code) {
    const ArgList state = {Year, PrevYear, Mgts, Cat, Rur}, district = prefixed(Dist, state);
    std::vector<Rule> primary;
    flowRates(primary, code, "dw_rpt_DropRate2010", "dw_rpt_DropRate2010Upr");
    for (const Rule& r : primary)
        if (r.a1 == kYes) out.push_back(r);
    const std::string up = "dw_rpt_DropRate2010Upr", vyk = "dw_rpt_DropRate2010UprVyk";
    for (bool group : {true, false}) {
        const std::string G = group ? "_G" : "";
        const auto upper = [&](const std::string& n, const ArgList& a) { return N(code, n, a).ask(kStage, kNotYes).group(group); };
        // A management group: the name by the level and the schools compared, with no cycle
        // question and no state rule.
        if (group) {
            out.push_back(upper(up + "_Com_dst" + G, state).level(L0).type(Ty(4)).common(true));
            out.push_back(upper(up + "_dst" + G, state).level(L0).type(Ty(4)).common(false));
            out.push_back(upper(up + "_Com_AllBlk" + G, state).level(L0).type(kNot4).common(true));
            out.push_back(upper(up + "_AllBlk" + G, state).level(L0).type(kNot4).common(false));
            out.push_back(upper(up + "_Com_blk" + G, district).level(L1).common(true));
            out.push_back(upper(up + "_blk" + G, district).level(L1).common(false));
            continue;
        }
        // The state as a whole: the cycle question with common schools only.
        out.push_back(upper(vyk + "_Com_dst", state).level(L0).type(Ty(4)).common(true).ask(kCycle, kNo));
        out.push_back(upper(up + "_Com_dst", state).level(L0).type(Ty(4)).common(true));
        out.push_back(upper(up + "_dst", state).level(L0).type(Ty(4)).common(false));
        // The districts: the cycle question.
        out.push_back(upper(vyk + "_Com_dst", state).level(L0).type(kNot4).common(true).ask(kCycle, kNo));
        out.push_back(upper(up + "_Com_AllBlk", state).level(L0).type(kNot4).common(true));
        out.push_back(upper(vyk + "_dst", state).level(L0).type(kNot4).common(false).ask(kCycle, kNo));
        out.push_back(upper(up + "_AllBlk", state).level(L0).type(kNot4).common(false));
        // The blocks of a district: the state whose cycle ends with grade VII, without a question.
        out.push_back(upper(vyk + "_Com_blk", district).level(L1).common(true).state("24"));
        out.push_back(upper(up + "_Com_blk", district).level(L1).common(true));
        out.push_back(upper(up + "_blk", district).level(L1).common(false));
    }
}

std::vector<Rule> buildRules() {
    std::vector<Rule> r;
    const ArgList catMgt = {Year, Cat, Mgts, Rur};  // the usual list: category before management
    const ArgList mgtCat = {Year, Mgts, Cat, Rur};  // management before category

    // 1: summary by stage from 2012-13, the per-school totals before.
    family(r, 1,
           {"dw_rep_enrsummarybystage_state", "dw_rep_enrsummarybystage_dst", "dw_rep_enrsummarybystage_blk",
            "dw_rep_enrsummarybystage_cls", "dw_rep_enrsummarybystage_sch"},
           catMgt, [](const Rule& x) { return x.year(from("2012-13")); });
    family(r, 1, {nullptr, "Dw_Rep_EnrPup2010_Dst", "Dw_Rep_EnrPup2010_Blk"}, catMgt);
    // 2: shares of boys and girls, every year.
    family(r, 2, {nullptr, "Dw_Rep_EnrPup2010_Dst_P", "Dw_Rep_EnrPup2010_Blk_P"}, catMgt);

    // 3: the class-range question for the state as a whole.
    for (bool group : {true, false}) {
        const char* G = group ? "_g" : "";
        for (const auto& [stem, answer] : {std::pair{"dw_rep_enrsummaryele_state", kYes},
                                           std::pair{"dw_rep_enrsummarysec_state", kNo},
                                           std::pair{"dw_rep_enrsummary_state", kYes | kNo | kCancel}}) {
            r.push_back(N(3, std::string(stem) + G, catMgt).level(L0).type(Ty(4)).group(group).ask(kClasses, answer));
        }
    }
    family(r, 3, {nullptr, "dw_rep_enrsummary_dst", "dw_rep_enrsummary_blk", "dw_rep_enrsummary_cls",
                  "dw_rep_enrsummary_sch"},
           catMgt);
    // 4: sections.
    family(r, 4, {"dw_rep_secsummary_state", "dw_rep_secsummary_dst", "dw_rep_secsummary_blk", "dw_rep_secsummary_cls",
                  "dw_rep_secsummary_sch"},
           catMgt);

    // 5: caste shares for the districts; the blocks take no category.
    add(r, byGroup(5, "dw_rep_enrbycaste_1To8_dst_p_g", "dw_rep_enrbycaste_1To8_dst_p", catMgt,
                   [](const Rule& x) { return x.level(L0); }));
    add(r, byGroup(5, "dw_rep_enrpercentscst_Blk_G", "dw_rep_enrpercentscst_Blk", {Dist, Year, Mgts, Rur},
                   [](const Rule& x) { return x.level(L1); }));

    // 6: single-teacher schools, the 2012 family from 2012-13; 7: crowded schools, every year.
    family(r, 6, {nullptr, "dw_rep_enr1tchsch2012_dst", "dw_rep_enr1tchsch2012_Blk"}, catMgt,
           [](const Rule& x) { return x.year(from("2012-13")); });
    family(r, 6, {nullptr, "dw_rep_enr1tchsch2010_dst", "dw_rep_enr1tchsch2010_Blk"}, catMgt);
    family(r, 7, {nullptr, "dw_rep_enrinschscr602010_dst", "dw_rep_enrinschscr602010_Blk"}, catMgt);

    // 8, 9, 10 and 16: flow rates.
    flowRates(r, 8, "dw_rpt_reprate2010", "dw_rpt_reprate2010Upr");
    flowRates(r, 9, "dw_rpt_PromRate2010", "dw_rpt_PromRate2010Upr");
    dropoutRates(r, 10);
    dropoutRates(r, 16);

    // 11: under- and over-age children; before 2012-13 the percentages of type 2.
    family(r, 11, {nullptr, "dw_rep_enrundover2012_Dst", "dw_rep_enrundover2012_Blk", "dw_rep_enrundover2012_cls",
                   "dw_rep_enrundover2012_sch"},
           mgtCat, [](const Rule& x) { return x.year(from("2012-13")); });
    add(r, byGroup(11, "dw_rep_enrundover_Dst_G_P", "dw_rep_enrundover_Dst_P", mgtCat,
                   [](const Rule& x) { return x.level(L0).type(Ty(2)); }));
    add(r, byGroup(11, "dw_rep_enrundover_Dst_G", "dw_rep_enrundover_Dst", mgtCat,
                   [](const Rule& x) { return x.level(L0); }));
    add(r, byGroup(11, "dw_rep_enrundover_AllBlk_G_P", "dw_rep_enrundover_AllBlk_P", prefixed(Dist, mgtCat),
                   [](const Rule& x) { return x.level(L1).type(Ty(2)); }));
    add(r, byGroup(11, "dw_rep_enrundover_AllBlk_G", "dw_rep_enrundover_AllBlk", prefixed(Dist, mgtCat),
                   [](const Rule& x) { return x.level(L1); }));

    // 12: repeaters counted at retrieval, after the warning (No by default).
    add(r, byGroup(12, "dw_rep_enrrptrbycls_G", "dw_rep_enrrptrbycls", mgtCat,
                   [](const Rule& x) { return x.level(L0).ask(kDirect, kYes); }));
    add(r, byGroup(12, "dw_rep_enrrptrbycls_national_G", "dw_rep_enrrptrbycls_national", mgtCat,
                   [](const Rule& x) { return x.level(L2).ask(kDirect, kYes); }));

    // 13 and 14: transition rates; 14 from 2012-13, when the views hold classes 9 to 12.
    r.push_back(Message(14, "Reports", "This report is available only from Academic Year \"2012-13\".")
                    .year(before("2012-13"))
                    .level(L0 | L1));
    for (const auto& [code, stem] : {std::pair{13, "dw_rpt_transitionrate"}, std::pair{14, "dw_rpt_transitionrate8to9"}}) {
        const ArgList state = {Year, PrevYear, Mgts, Cat, Rur};
        for (bool common : {true, false})
            for (bool group : {true, false})
                for (const auto& [part, level] : {std::pair{"_Dst", L0}, std::pair{"_Blk", L1}}) {
                    // The old event spells the single-management block members in lower case.
                    const std::string p = level == L1 && !group ? "_blk" : part;
                    r.push_back(N(code, std::string(stem) + (common ? "_Com" : "") + p + (group ? "_G" : ""), level == L1 ? prefixed(Dist, state) : state)
                                    .level(level)
                                    .common(common)
                                    .group(group));
                }
    }

    // 15: examination results; the older family before 2009-10 at the state.
    family(r, 15, {"dw_rep_examresult_state", "dw_rep_examresult_dst"}, catMgt,
           [](const Rule& x) { return x.year(before("2009-10")); });
    family(r, 15, {"dw_rep_examresult2010_state", "dw_rep_examresult2010_dst", "dw_rep_examresult_blk",
                   "dw_rep_examresult_cls"},
           catMgt);

    // 17: survival rate.
    family(r, 17, {"dw_rep_surviverate_State", "dw_rep_surviverate_dst", "dw_rep_surviverate_blk"}, mgtCat);

    // 18: SC/ST shares, all managements; 19: average enrolment, no category.
    r.push_back(N(18, "dw_rep_enrpercentscstgovtpvt_dst", {Year, Cat, Rur}).level(L0));
    r.push_back(N(18, "dw_rep_enrpercentscstgovtpvt_blk", {Dist, Year, Cat, Rur}).level(L1));
    family(r, 19, {nullptr, "dw_rep_enravginsch_dst", "dw_rep_enravginsch_blk"}, {Year, Mgts, Rur});

    // 20: repeaters by reason up to 2009-10, by class after.
    family(r, 20, {"dw_rep_EnrRepeaters_state", "dw_rep_EnrRepeaters_dst", "dw_rep_EnrRepeaters_Blk",
                   "dw_rep_EnrRepeaters_cls"},
           catMgt, [](const Rule& x) { return x.year(upTo("2009-10")); });
    family(r, 20, {nullptr, "dw_rep_RptrByClass_dst"}, catMgt, [](const Rule& x) { return x.year(after("2009-10")); });
    family(r, 20, {nullptr, nullptr, "dw_rep_EnrRepeaters_Blk", "dw_rep_EnrRepeaters_cls"}, catMgt,
           [](const Rule& x) { return x.year(after("2009-10")); });
    return r;
}

const char* const kStageText = "Clilck \"YES\" for Primary Grades and \"NO\" for Upper Primary Grades.";

}  // namespace

const CodeTable& codes1to20() {
    static const CodeTable t{
        buildRules(),
        {
            {kStage, "Flow Rates", kStageText, rt::Buttons::YesNo, 1},
            {kCycle, "Flow rates",
             "Click \"Yes\" if Elementary education cycle is 1 to 8\rClick \"No\" if Elementary education cycle is 1 to 7.",
             rt::Buttons::YesNo, 1},
            {kClasses, "Reports",
             "click \"Yes\" for Classes 1 to 8\rClick \"No\" for Classes 9 to 12\rClick \"Cancel\" for Classes 1 to 12.",
             rt::Buttons::YesNoCancel, 1},
            {kDirect, "Analytical Reports",
             "This report is generated directly/without compilation\rso it may take a few minutes in retrieving.\r"
             "Are you sure to retrieve the report?",
             rt::Buttons::YesNo, 2},
        },
        {
            {8, true, {}, {}},
            {9, true, {}, {}},
            {10, true, {}, {}},
            {16, true, {}, {}},
            {13, true, {}, {}},
            {14, true, {}, {}},
            {17, true, {}, {}},
            // The repeaters-by-reason view of 2009-10, rebuilt before the choice (its result is not read).
            {20,
             false,
             [](AnaReport& w, Run&) {
                 if (w.ctx().g.isyear && *w.ctx().g.isyear == "2009-10") (void)w.ctx().call("f_create_views_repbyreason");
                 return true;
             },
             {}},
        },
    };
    return t;
}

}  // namespace tavo::analytical::enrolment
