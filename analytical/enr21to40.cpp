// The decision tables of enrolment codes 21 to 40 (events Enr21To30 and Enr31To40): children with
// special needs (21), enrolment by class and by caste and class (22, 23), by age (24), by caste
// and medium (25), examinations of grades X and XII (26), dropouts, never-enrolled children and
// population (27, 28, 30), the medium of instruction with its correction grid (29), retention
// (31, 38), the gross enrolment ratio (32), incentives (33, 34, 36, 37), repeaters by caste and
// class (35), attendance (39) and the five-year series of the annual work plan (40).
//
// Where the tables depart from the old events, for sound reports:
// - A selection without a layout (a level or report type a code does not serve, a question
//   answered Cancel in code 40 at a level it does not serve) shows the no-rows box instead of the
//   previous report under the new table number.
// - Codes 25 and 29 at the cluster level list the schools of the cluster (the old events passed
//   the block, so the cluster report showed every school of the block); at the state level a
//   report type other than 4 shows the districts, an information system other than 1 or 2 the
//   report of every stage (the old events retrieved whatever layout was bound before).
// - Code 29 answered No shows the correction grid with Save Data enabled and no preview; Yes
//   shows the report with Save Data disabled.
// - Retention (31, 38) and the time series (40) rebuild the previous-year views for every year,
//   so a report before 2012-13 never reads views left by another caste choice or another year.
// - Code 40 at the district level passes the report year after the district (the old event gave
//   the blocks' layouts no report year, so they could not say which five years they show).
#include "analytical/enr_frame.h"

namespace tavo::analytical::enrolment {

namespace {

constexpr Arg Year = Arg::Year, Dist = Arg::Dist, Blk = Arg::Blk, Cls = Arg::Cls, Cat = Arg::Cat, Rur = Arg::Rur,
              Caste = Arg::Caste, Entry = Arg::EntryLevel;
constexpr unsigned L0 = Lv(0), L1 = Lv(1), L2 = Lv(2), L3 = Lv(3);

const char* const k2012 = "2012-13";
const char* const kMedium = "medium";
const char* const kAwp = "awp";

Arg back(int years) {
    Arg a(Arg::YearsBack);
    a.number = years;
    return a;
}

// The layouts of a family by level: the state as a whole (type 4) and the districts at level 0,
// then the blocks, clusters and schools with their location code first. `groupSuffix` names the
// management-group member ("_G", or "" where a family has none and passes the single management).
struct Levels {
    const char* state = nullptr;  // nullptr: the districts for every type
    const char* dst = nullptr;
    const char* blk = nullptr;
    const char* cls = nullptr;
    const char* sch = nullptr;
    Arg schCode = Cls;  // the code the school list is passed
};

void family(std::vector<Rule>& out, int code, const Levels& m, const ArgList& args,
            const std::function<Rule(const Rule&)>& more = {}, const char* groupSuffix = "_G") {
    const auto put = [&](const char* name, unsigned level, unsigned types, const ArgList& a) {
        if (!name) return;
        if (*groupSuffix) {
            for (const Rule& r : byGroup(code, std::string(name) + groupSuffix, name, a, more))
                out.push_back(r.level(level).type(types));
        } else {
            ArgList single = a;
            for (Arg& x : single)
                if (x.kind == Arg::Mgts) x = Arg::Mgt;
            const Rule r = N(code, name, single);
            out.push_back((more ? more(r) : r).level(level).type(types));
        }
    };
    put(m.state, L0, Ty(4), args);
    put(m.dst, L0, m.state ? kNot4 : kAnyType, args);
    put(m.blk, L1, kAnyType, prefixed(Dist, args));
    put(m.cls, L2, kAnyType, prefixed(Blk, args));
    put(m.sch, L3, kAnyType, prefixed(m.schCode, args));
}

// Codes 25 and 29 from 2012-13: at the state level the elementary or secondary member for the
// information system without a management group; the school list of the cluster.
void byInfoSystem(std::vector<Rule>& out, int code, const std::string& stem, const ArgList& args,
                  const std::function<Rule(const Rule&)>& more) {
    const auto named = [&](const std::string& name, const ArgList& a) { return more(N(code, name, a)); };
    for (const auto& [part, types] : {std::pair{"_state", Ty(4)}, std::pair{"_dst", kNot4}}) {
        out.push_back(named(stem + part + "_g", args).level(L0).type(types).group(true));
        out.push_back(named(stem + "Ele" + part, args).level(L0).type(types).group(false).info(Info(1)));
        out.push_back(named(stem + "Sec" + part, args).level(L0).type(types).group(false).info(Info(2)));
        out.push_back(named(stem + part, args).level(L0).type(types).group(false));
    }
    Levels below;
    const std::string blk = stem + "_blk", cls = stem + "_cls", sch = stem + "_sch";
    below.blk = blk.c_str();
    below.cls = cls.c_str();
    below.sch = sch.c_str();
    family(out, code, below, args, more, "_g");
}

std::vector<Rule> buildRules() {
    std::vector<Rule> r;
    const ArgList catMgt = {Year, Cat, Mgts, Rur};  // the usual list: category before management
    const ArgList mgtCat = {Year, Mgts, Cat, Rur};  // management before category
    const auto from2012 = [](const Rule& x) { return x.year(from(k2012)); };

    // 21: children with special needs by kind of disability; the seven-kind grid before 2012-13.
    family(r, 21,
           {"dw_rep_cwsnsummary_state", "dw_rep_cwsnsummary_dst", "dw_rep_cwsnsummary_blk", "dw_rep_cwsnsummary_cls",
            "dw_rep_cwsnsummary_sch"},
           catMgt, from2012);
    family(r, 21, {"dw_rep_EnrByDisb_state", "dw_rep_EnrByDisb_dst", "dw_rep_EnrByDisb_Blk"}, catMgt);
    // The clusters have no management-group member: the single management is passed.
    r.push_back(N(21, "dw_rep_EnrByDisb_cls", {Blk, Year, Cat, Arg::Mgt, Rur}).level(L2));

    // 22 and 23: enrolment by class, and by caste and class, every year.
    family(r, 22, {"dw_rep_enrbyclass_State", "dw_rep_enrbyclass_dst", "dw_rep_enrbyclass_Blk", "dw_rep_enrbyclass_cls"},
           catMgt);
    family(r, 23,
           {"dw_rep_enrbycasteandclass_state", "dw_rep_enrbycasteandclass_dst", "dw_rep_enrbycasteandclass_blk",
            "dw_rep_enrbycasteandclass_cls"},
           catMgt);

    // 24: by single age for the caste chosen from 2012-13 (no state member); by age and class
    // before (the state for type 4, the blocks of every district for type 6, the districts for
    // the others).
    family(r, 24,
           {nullptr, "dw_rep_enragebycaste_dst", "dw_rep_enragebycaste_blk", "dw_rep_enragebycaste_cls",
            "dw_rep_enragebycaste_sch"},
           {Year, Cat, Mgts, Rur, Caste}, from2012);
    add(r, byGroup(24, "dw_rep_enrbyage1to8_AllBlk_G", "dw_rep_enrbyage1to8_AllBlk", catMgt,
                   [](const Rule& x) { return x.level(L0).type(Ty(6)); }));
    family(r, 24, {"dw_rep_enrbyage1to8_State", "dw_rep_enrbyage1to8_dst", "dw_rep_enrbyage1to8_Blk",
                   "dw_rep_enrbyage1to8_cls"},
           catMgt);

    // 25: enrolment by caste and medium, every year.
    byInfoSystem(r, 25, "dw_rep_enrbymedbycaste2012", catMgt, [](const Rule& x) { return x; });

    // 26: grades X and XII; no management-group member, the single management is passed.
    family(r, 26, {"dw_rep_examresult912_state", "dw_rep_examresult912_dst", "dw_rep_examresult912_Blk",
                   "dw_rep_examresult912_cls"},
           catMgt, {}, "");

    // 27, 28 and 30: figures entered by place, at the entry level chosen.
    for (const auto& [code, stem] : {std::pair{27, "dw_rep_dropout"}, std::pair{28, "dw_rep_NvrEnrolled"},
                                     std::pair{30, "dw_rep_population_all"}}) {
        const std::string s = stem;
        r.push_back(N(code, s + "_dst", {Year, Entry}).level(L0));
        r.push_back(N(code, s + "_blk", {Dist, Year, Entry}).level(L1));
        r.push_back(N(code, s + "_cls", {Blk, Year, Entry}).level(L2));
    }

    // 29: the question first: Cancel ends the run, No shows the correction grid, Yes the report
    // (from 2012-13 by information system, before with the management ahead of the category).
    r.push_back(End(29).ask(kMedium, kCancel));
    r.push_back(N(29, "dw_master_enrmedinstr", {Year}).ask(kMedium, kNo));
    byInfoSystem(r, 29, "dw_rep_enrbymed2012", catMgt,
                 [](const Rule& x) { return x.year(from(k2012)).ask(kMedium, kYes); });
    add(r, byGroup(29, "dw_rep_enrbymed_state_g", "dw_rep_enrbymed_state1", mgtCat,
                   [](const Rule& x) { return x.level(L0).type(Ty(4)).ask(kMedium, kYes); }));
    add(r, byGroup(29, "dw_rep_enrbymed_dst_g", "dw_rep_enrbymed_dst", mgtCat,
                   [](const Rule& x) { return x.level(L0).type(kNot4).ask(kMedium, kYes); }));
    add(r, byGroup(29, "dw_rep_enrbymed_blk_g", "dw_rep_enrbymed_blk", prefixed(Dist, mgtCat),
                   [](const Rule& x) { return x.level(L1).ask(kMedium, kYes); }));

    // 31 and 38: retention from the cohort year, all schools or common schools.
    for (const auto& [code, stem, years] :
         {std::tuple{31, "dw_rep_retentionrate", 4}, std::tuple{38, "dw_rep_retentionrateUpr", 2}}) {
        const ArgList args = {back(years), Year, Mgts, Rur};
        for (bool common : {true, false}) {
            // The common-schools stems: "dw_rep_retentionrateCom", "dw_rep_retentionrateComUpr".
            const std::string s = common ? std::string("dw_rep_retentionrateCom") + (code == 38 ? "Upr" : "") : stem;
            add(r, byGroup(code, s + "_dst_G", s + "_dst", args,
                           [common](const Rule& x) { return x.level(L0).common(common); }));
            add(r, byGroup(code, s + "_blk_G", s + "_blk", prefixed(Dist, args),
                           [common](const Rule& x) { return x.level(L1).common(common); }));
        }
    }

    // 32: the gross enrolment ratio over the views its step builds. The layouts are given the
    // social category as well: the enrolment view counts the pupils of the official ages for all
    // categories together, and a category's NER is taken from its own ages or left empty.
    r.push_back(N(32, "dw_rep_gerbg2012_dst", {Year, Caste}).year(from(k2012)));
    r.push_back(N(32, "dw_rep_gerbg_dst", {Year, Caste}));

    // 33, 34, 36 and 37: students getting incentives; before 2012-13 the primary and upper
    // primary districts only, the secondary stages a message.
    for (const auto& [code, stem] : {std::pair{33, "dw_rep_pincentives"}, std::pair{34, "dw_rep_uincentives"},
                                     std::pair{36, "dw_rep_sincentives"}, std::pair{37, "dw_rep_hincentives"}}) {
        const std::string s = std::string(stem) + "2012";
        const std::string st = s + "_state", dst = s + "_dst", blk = s + "_blk", cls = s + "_cls";
        family(r, code, {st.c_str(), dst.c_str(), blk.c_str(), cls.c_str()}, catMgt, from2012);
        if (code == 33 || code == 34) {
            const std::string old = stem, ost = old + "_state", odst = old + "_dst";
            family(r, code, {ost.c_str(), odst.c_str()}, catMgt);
        } else {
            // From 2012-13 a level without a layout shows nothing; earlier (or no) years the message.
            r.push_back(NoName(code).year(from(k2012)));
            r.push_back(Message(code, "Reports", "This variable is integrated into TAVO from Academic Year 2012-13."));
        }
    }

    // 35: repeaters by year band: by reason up to 2009-10, by class in 2010-11, by class and
    // caste from 2011-12.
    const auto upTo2009 = [](const Rule& x) { return x.year(upTo("2009-10")); };
    add(r, byGroup(35, "dw_rep_EnrRepeaters_state_G", "dw_rep_EnrRepeaters_state", catMgt,
                   [&](const Rule& x) { return upTo2009(x).level(L0).type(Ty(4)); }));
    add(r, byGroup(35, "dw_rep_EnrRepeaters_dst_G", "dw_rep_EnrRepeaters_dst", catMgt,
                   [&](const Rule& x) { return upTo2009(x).level(L0).type(kNot4); }));
    const auto in2010 = [](const Rule& x) { return x.year(in("2010-11")); };
    add(r, byGroup(35, "dw_rep_RptrByClass_dst_G", "dw_rep_RptrByClass_dst", catMgt,
                   [&](const Rule& x) { return in2010(x).level(L0); }));
    // Up to 2010-11 the blocks and clusters have no management-group member: the single
    // management is passed.
    const ArgList single = {Year, Cat, Arg::Mgt, Rur};
    r.push_back(N(35, "dw_rep_EnrRepeaters_Blk", prefixed(Dist, single)).year(upTo("2010-11")).level(L1));
    r.push_back(N(35, "dw_rep_EnrRepeaters_cls", prefixed(Blk, single)).year(upTo("2010-11")).level(L2));
    family(r, 35,
           {"dw_rep_rptrbyclassandcaste_state", "dw_rep_rptrbyclassandcaste_dst", "dw_rep_rptrbyclassandcaste_Blk",
            "dw_rep_rptrbyclassandcaste_cls"},
           catMgt, [](const Rule& x) { return x.year(from("2011-12")); });

    // 39: attendance, every year.
    family(r, 39, {"dw_rep_attendance_state", "dw_rep_attendance_dst", "dw_rep_attendance_blk", "dw_rep_attendance_cls"},
           catMgt);

    // 40: five years for the annual work plan, primary (Yes) or upper primary (No).
    r.push_back(End(40).ask(kAwp, kCancel));
    const ArgList years = {back(1), back(2), back(3), back(4), Cat, Mgts, Rur};
    for (const auto& [part, answer] : {std::pair{"", kYes}, std::pair{"Upr", kNo}}) {
        const std::string s = std::string("dw_awp_enr_compare") + part;
        add(r, byGroup(40, s + "_Dst_G", s + "_Dst", prefixed(Year, years),
                       [answer](const Rule& x) { return x.level(L0).ask(kAwp, answer); }));
        add(r, byGroup(40, s + "_Blk_G", s + "_Blk", prefixed(Dist, years),
                       [answer](const Rule& x) { return x.level(L1).ask(kAwp, answer); }));
    }
    return r;
}

// The views of the gross enrolment ratio for the year, by the year's census form. From 2012-13 a
// view that could not be built has been said in its box, and the report stops: its retrieval
// would read the views of an earlier choice. The older builder's callers go on.
bool gerViews(AnaReport& w, Run&) {
    const auto& y = w.ctx().g.isyear;
    const bool from2012 = y && *y >= k2012;
    const rt::Value built = w.call(from2012 ? "wf_view_ger2012" : "wf_view_ger", {db::Value(y)});
    return !(from2012 && built.isNumber() && built.toInt() < 0);
}

// The previous-year twins of the caste views for every year (the frame builds them from
// 2012-13): the cohort year of a retention report and the years of the older census form in the
// time series are read from them.
bool previousYearViews(AnaReport& w, Run& run) {
    const auto& g = w.ctx().g;
    if (g.isyear && *g.isyear >= k2012) return true;
    const db::Value built =
        w.ctx().call("f_create_views2012_pyear", {db::Value(g.gicaste), db::Value(viewSchools(g, run.base.repCode))});
    return !(built.isNumber() && built.toInt() < 0);
}

}  // namespace

const CodeTable& codes21to40() {
    static const CodeTable t{
        buildRules(),
        {
            {kMedium, "Reports",
             "Click \"YES\" to Generate Report\r\rClick \"NO\" to Verify Enrolment by Medium of Instruction data\r\r"
             "Click \"CANCEL\" to abort",
             rt::Buttons::YesNoCancel, 1},
            {kAwp, "Reports",
             "Click \"YES\" for Primary Level or Click \"NO\" for Upper Primary or Click \"CANCEL\" to abort",
             rt::Buttons::YesNoCancel, 1},
        },
        {
            // The correction grid stays a grid to edit, with Save Data enabled.
            {29, false, {}, [](AnaReport&, Run& run) { run.entryGrid = run.answers[kMedium] == 2; }},
            {31, true, previousYearViews, {}},
            {38, true, previousYearViews, {}},
            {32, true, gerViews, {}},
            {40, true, previousYearViews, {}},
            // The repeaters-by-reason view of 2009-10, rebuilt before the choice (its result is not read).
            {35,
             false,
             [](AnaReport& w, Run&) {
                 if (w.ctx().g.isyear && *w.ctx().g.isyear == "2009-10")
                     (void)w.ctx().call("f_create_views_repbyreason");
                 return true;
             },
             {}},
        },
    };
    return t;
}

}  // namespace tavo::analytical::enrolment
