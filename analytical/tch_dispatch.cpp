#include "analytical/tch_dispatch.h"

#include <array>
#include <set>
#include <utility>

#include "platform/runtime/registry.h"
#include "platform/db/academic_year.h"

namespace tavo::analytical::tch {

namespace {

// Codes 1 to 24 (code 11 before 2012-13; from 2012-13 it has its own layout).
constexpr std::array<const char*, 24> kBaseNames = {
    "Dw_Rep_TchBySchCat",     "Dw_Rep_TchAvgPerSch",       "Dw_Rep_TchByTraining",          "Dw_Rep_TchByAge",
    "Dw_Rep_TchByCaste",      "Dw_Rep_TchByTchCat",        "Dw_Rep_TchByEduQual",           "Dw_Rep_TchByProfQual",
    "Dw_Rep_TchByPTR",        "Dw_Rep_TchAvgDaysNonTchAss", "dw_rep_tchbysanpos",           "Dw_Rep_TchByEngUpto",
    "Dw_Rep_TchByMathUpto",   "Dw_Rep_TchByClsTaught",     "Dw_Rep_TchBySubTaught",         "Dw_Rep_TchAvgDaysNonTchAssInv",
    "Dw_Rep_Tch_List",        "Dw_Rep_TchByDisability",    "Dw_Rep_TchBySciUpto",           "Dw_Rep_TchByCWSNTrained",
    "Dw_Rep_TchUntrained",    "Dw_Rep_TchByLangStudied",   "Dw_Rep_TchByAppointment",       "Dw_Rep_TchByNature",
};
constexpr const char* kSanPos2012 = "dw_rep_tchbysanpos2012";
constexpr const char* kTeacherList = "Dw_Rep_Tch_List";

// The suffix table: levels 0 to 3 down, report types 1 to 4 across ("" none; "*" the teacher
// list in place of the name). Types 5 and 6 (and a null type) take no suffix.
constexpr std::array<std::array<const char*, 4>, 4> kSuffixes = {{
    {"_Dst", "_Dst_P", "_Dst_Grp", "_State"},
    {"_Blk", "_Blk_P", "", "_AllDist"},
    {"_Cls", "_Cls_P", "", "_AllBlk"},
    {"*", "", "", "*"},
}};

}  // namespace

std::optional<std::string> baseName(int code, const std::optional<std::string>& year) {
    if (code < 1 || code > 24) return std::nullopt;
    if (code == 11 && year::atLeast(year, "2012-13")) return kSanPos2012;
    return kBaseNames[code - 1];
}

std::string teacherTypeSuffix(std::optional<std::int32_t> tchType) {
    if (tchType == 2) return "_Regu";
    if (tchType == 3) return "_Para";
    return {};
}

LevelSuffix levelSuffix(std::optional<std::int32_t> level, std::optional<std::int32_t> type) {
    if (!level || *level < 0 || *level > 3 || !type || *type < 1 || *type > 4) return {};
    const std::string s = kSuffixes[*level][*type - 1];
    if (s == "*") return {"", true};
    return {s, false};
}

namespace {

// The name and arguments of a code at a level (0 to 3), report type and variant.
Choice choiceOf(const std::string& base, int code, std::optional<std::int32_t> tchType, int level,
                std::optional<std::int32_t> type, frame::Variant v) {
    using A = frame::Arg;
    const LevelSuffix ls = levelSuffix(level, type);
    Choice c;
    c.name = ls.teacherList ? kTeacherList : base + teacherTypeSuffix(tchType) + ls.suffix;
    c.name += frame::variantTag(v);
    const A mgt = v == frame::Variant::Group ? A::MgtList : A::Mgt;
    if (v == frame::Variant::TimeSeries) {
        c.args = {A::Cat, A::Mgt, A::Rur};
    } else if (level == 0 && !ls.suffix.empty()) {
        c.args = {A::Year, A::Cat, mgt, A::Rur};
    } else {
        // A name without a level suffix is the schools' list of the unit passed first. At the
        // state level (types 5 and 6) that is every district's, so the district code (null for
        // all districts) comes first as at the other levels, and one layout serves the name.
        const A loc = level == 0 || level == 1 ? A::Dist : level == 2 ? A::Blk : A::Cls;
        c.args = {loc, A::Year, A::Cat, mgt, A::Rur};
    }
    // Code 23's layouts are given the subject threshold after the listed arguments.
    if (code == 23) c.args.push_back(A::constant(50));
    return c;
}

}  // namespace

std::optional<Choice> choose(int code, const rt::Globals& g) {
    const auto base = baseName(code, g.isyear);
    if (!base || !g.iilevel || *g.iilevel < 0 || *g.iilevel > 3) return std::nullopt;
    return choiceOf(*base, code, g.gitchtype, *g.iilevel, g.iirep_type, frame::variant(g));
}

std::vector<leaf::Leaf> leaves() {
    leaf::Unique out;
    for (int code = 1; code <= 24; ++code)
        // The base name's year bands: code 11 has its own layout from 2012-13.
        for (const char* year : {"2011-12", "2012-13"}) {
            if (code != 11 && std::string(year) != "2011-12") continue;
            const std::string base = *baseName(code, std::string(year));
            for (int tch = 1; tch <= 3; ++tch)  // all, regular and para teachers
                for (int level = 0; level <= 3; ++level)
                    // The suffix table's columns, types 1 to 4; type 5 for the types without a suffix.
                    for (int type = 1; type <= 5; ++type)
                        for (frame::Variant v : {frame::Variant::Plain, frame::Variant::Group, frame::Variant::TimeSeries}) {
                            if (v == frame::Variant::TimeSeries && level != 0) continue;  // the series is the state's
                            const Choice c = choiceOf(base, code, tch, level, type, v);
                            out.add({code, std::to_string(level), frame::variantName(v), base, c.name, c.args,
                                     "type=" + std::to_string(type) + " year=" + year + " teachers=" + std::to_string(tch)});
                        }
        }
    return out.take();
}

void ue_view_anarep_tch(AnaReport& w) {
    frame::PrologueSteps ps;
    ps.previousYear = false;
    const frame::Run run = frame::prologue(w, ps);
    const rt::Globals& g = w.ctx().g;
    if (g.iirep_cat == 3) {
        if (const auto c = choose(run.repCode, g)) frame::retrieve(w, c->name, frame::argValues(c->args, g, run));
    }
    frame::TailSteps ts;
    ts.mgt = frame::TailSteps::Mgt::Always;
    ts.skipCat5AndNull = false;
    frame::tail(w, run, ts);
}

}  // namespace tavo::analytical::tch
