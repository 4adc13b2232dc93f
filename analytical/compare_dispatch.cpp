#include "analytical/compare_dispatch.h"

#include <map>
#include <set>
#include <tuple>

#include "platform/db/academic_year.h"
#include "platform/db/dialect.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/signature.h"
#include "platform/db/text.h"

namespace tavo::analytical::compare {

const char* const kYearTitle = "Reports";
const char* const kYearText = "This report is applicable from Year 2012-13 onwards.";

namespace {

using A = frame::Arg;
using frame::ArgList;

constexpr Is G = Is::Yes, P = Is::No;

// The location argument that opens a level's list: none at the state, the district, block or
// cluster code below it.
ArgList at(int level) {
    switch (level) {
        case 1: return {A::Dist};
        case 2: return {A::Blk};
        case 3: return {A::Cls};
        default: return {};
    }
}
ArgList operator+(ArgList a, const ArgList& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
A mgtOf(Is group) { return group == G ? A::MgtList : A::Mgt; }

// The two-year list: year, year before, category, management (or the group), area.
ArgList twoYear(Is group) { return {A::Year, A::PrevYear, A::Cat, mgtOf(group), A::Rur}; }
// The one-year list with a management: year, management (or the group), area.
ArgList yearMgtRur(Is group) { return {A::Year, mgtOf(group), A::Rur}; }
// The one-year list with category and management.
ArgList yearCatMgtRur(Is group) { return {A::Year, A::Cat, mgtOf(group), A::Rur}; }
// The year, then nulls where a layout shared with the school reports takes its filters: the
// report counts every category, management and area.
ArgList placeYearOnly() { return {A::Year, A::Null, A::Null, A::Null}; }

// A row naming a layout, then its conditions.
struct R {
    Row row;
    R(int code, int level, std::string layout, ArgList args) {
        row.code = code;
        row.level = level;
        row.layout = std::move(layout);
        row.args = std::move(args);
    }
    R& group(Is g) {
        row.group = g;
        return *this;
    }
    R& year(Yr y) {
        row.year = y;
        return *this;
    }
    R& type(int t) {
        row.type = t;
        return *this;
    }
    R& state33() {
        row.state33 = Is::Yes;
        return *this;
    }
    R& timeSeries() {
        row.timeSeries = Is::Yes;
        return *this;
    }
    R& with(Is w) {
        row.with = w;
        return *this;
    }
    operator Row() const { return row; }
};

Row nothing(int code, int level, Yr year = Yr::Any) {
    Row r;
    r.code = code;
    r.level = level;
    r.act = Act::NoName;
    r.year = year;
    return r;
}

using Rows = std::vector<Row>;

// A two-year family at the levels given: the group member ("_G" at the state, else the stem's own
// spelling) before the plain one, each with the level's location and the two-year list.
struct Member {
    int level;
    const char* plain;
    const char* group;  // nullptr: the family has no group member at that level
};
Rows twoYearFamily(int code, std::initializer_list<Member> members, Yr year = Yr::Any) {
    Rows out;
    for (const Member& m : members) {
        if (m.group) out.push_back(R(code, m.level, m.group, at(m.level) + twoYear(G)).group(G).year(year));
        out.push_back(R(code, m.level, m.plain, at(m.level) + twoYear(P)).year(year));
    }
    return out;
}
// The class-wise families of codes 10 and 13: stem + "_dst", "_blk", "_cls", "_sch", the group
// members "_dst_G", "_blk_g", "_cls_g", "_sch_g".
Rows classwise(int code, const std::string& stem, Yr year) {
    const std::string s[] = {"_dst", "_blk", "_cls", "_sch"};
    Rows out;
    for (int level = 0; level <= 3; ++level) {
        const std::string plain = stem + s[level];
        const std::string group = plain + (level == 0 ? "_G" : "_g");
        out.push_back(R(code, level, group, at(level) + twoYear(G)).group(G).year(year));
        out.push_back(R(code, level, plain, at(level) + twoYear(P)).year(year));
    }
    return out;
}
// The caste, age and medium families of 2012-13 (codes 11 and 12): the district's school list of
// type 5 first at every level, then the level's member; every member takes a location first (the
// district code at the state level and in the list).
Rows casteAgeMedium2012(int code, const std::string& stem) {
    const std::string s[] = {"_dst", "_blk", "_cls", "_sch"};
    Rows out;
    for (int level = 0; level <= 3; ++level) {
        const ArgList loc = level == 0 ? ArgList{A::Dist} : at(level);
        out.push_back(R(code, level, stem + "_sch_g", ArgList{A::Dist} + yearCatMgtRur(G))
                          .group(G)
                          .year(Yr::From2012)
                          .type(5));
        out.push_back(R(code, level, stem + "_sch", ArgList{A::Dist} + yearCatMgtRur(P)).year(Yr::From2012).type(5));
        out.push_back(R(code, level, stem + s[level] + (level == 0 ? "_G" : "_g"), loc + yearCatMgtRur(G))
                          .group(G)
                          .year(Yr::From2012));
        out.push_back(R(code, level, stem + s[level], loc + yearCatMgtRur(P)).year(Yr::From2012));
    }
    return out;
}
// The caste, age and medium families before 2012-13 (code 11): the level's member.
Rows casteAgeMedium(int code, const std::string& stem) {
    const std::string s[] = {"_dst", "_blk", "_cls", "_sch"};
    Rows out;
    for (int level = 0; level <= 3; ++level) {
        out.push_back(R(code, level, stem + s[level] + (level == 0 ? "_G" : "_g"), at(level) + yearCatMgtRur(G))
                          .group(G)
                          .year(Yr::Before2012));
        out.push_back(R(code, level, stem + s[level], at(level) + yearCatMgtRur(P)).year(Yr::Before2012));
    }
    return out;
}
// Enrolment and teachers by category and management (codes 14 and 15): the group member first,
// from 2012-13 the 2012 members ("_state" for type 4 at the state level).
Rows byCategory(int code, const std::string& stem) {
    Rows out;
    for (int level = 0; level <= 1; ++level) {
        const std::string s = level == 0 ? "_dst" : "_blk";
        out.push_back(R(code, level, stem + s + "_G", at(level) + yearMgtRur(G)).group(G));
        if (level == 0)
            out.push_back(R(code, 0, stem + "2012_state", yearMgtRur(P)).year(Yr::From2012).type(4));
        out.push_back(R(code, level, stem + "2012" + s, at(level) + yearMgtRur(P)).year(Yr::From2012));
        out.push_back(R(code, level, stem + s, at(level) + yearMgtRur(P)));
    }
    return out;
}
// The no-response reports of codes 20 and 21 (`gen` is "2012b" or "2012c").
Rows noResponse(int code, const std::string& gen) {
    const std::string base = "dw_rep_schwithnoresponse";
    const ArgList distYear = {A::Dist, A::Year};
    return {
        R(code, 0, base + "_dst_TS_G", {A::Cat, A::MgtList, A::Rur}).group(G).timeSeries(),
        R(code, 0, base + "_dst_G", yearCatMgtRur(G)).group(G),
        R(code, 0, base + "_dst_Ts", {A::Cat, A::Mgt, A::Rur}).timeSeries(),
        R(code, 0, base + "_dst", yearCatMgtRur(P)).year(Yr::UpTo2008),
        R(code, 0, base + "2010_dst", yearCatMgtRur(P)).year(Yr::UpTo2011),
        R(code, 0, base + gen + "_dst", yearCatMgtRur(P)).year(Yr::From2012),
        // A year of no generation (only a malformed one is) shows nothing.
        nothing(code, 0),
        R(code, 1, base + "_blk", distYear).year(Yr::UpTo2008),
        R(code, 1, base + "2010_blk", distYear).year(Yr::UpTo2011),
        R(code, 1, base + gen + "_blk", distYear).year(Yr::From2012),
        nothing(code, 1),
        R(code, 2, base + "_cls", at(2) + placeYearOnly()),
        R(code, 3, base + gen + "_sch", distYear).type(5),
        R(code, 3, base + "_list", at(3) + placeYearOnly()),
    };
}
// The facilities comparisons of codes 22 and 23: the base name by the facility choice and type,
// then "_Dst" or "_Blk" and "_G"; every member takes the year before as its year.
Rows facilities(int code, const char* withName) {
    struct Base {
        Is with;
        int type;
        const char* name;
    };
    const Base bases[] = {{Is::Yes, 5, "dw_rep_schoollist2012_fac"},
                          {Is::Yes, 0, withName},
                          {Is::No, 0, code == 22 ? "dw_rep_withoutfacilities2012" : "dw_rep_withoutfacilities2012a"}};
    Rows out;
    for (const Base& b : bases)
        for (int level = 0; level <= 1; ++level) {
            const std::string stem = std::string(b.name) + (level == 0 ? "_Dst" : "_Blk");
            const ArgList loc = level == 1 ? ArgList{A::Dist} : ArgList{};
            out.push_back(R(code, level, stem + "_G", loc + ArgList{A::PrevYear, A::Cat, A::MgtList, A::Rur})
                              .group(G)
                              .with(b.with)
                              .type(b.type));
            out.push_back(R(code, level, stem, loc + ArgList{A::PrevYear, A::Cat, A::Mgt, A::Rur}).with(b.with).type(b.type));
        }
    return out;
}

Rows buildRows() {
    const ArgList Y = {A::Year}, YP = {A::Year, A::PrevYear}, YR = {A::Year, A::Rur};
    std::vector<Rows> parts = {
        // 0 Initialised Entities
        {R(0, 0, "dw_rep_initialised_compare_sch", Y).type(5), R(0, 0, "dw_rep_initialised_compare_dst", Y),
         R(0, 1, "dw_rep_initialised_compare_allblk", {})},
        // 1 Compare Key Variables
        {R(1, 0, "dw_rep_KeyVar_Compare_dst", YP), R(1, 1, "dw_rep_KeyVar_Compare_blk", at(1) + YP),
         R(1, 2, "dw_rep_KeyVar_Compare_cls", at(2) + YP)},
        // 2 Compare Enrolment, 3 Compare Teachers
        twoYearFamily(2, {{0, "dw_rep_Enr_Compare_dst", "dw_rep_Enr_Compare_dst_G"},
                          {1, "dw_rep_Enr_Compare_blk", "dw_rep_Enr_Compare_blk_g"},
                          {2, "dw_rep_Enr_Compare_cls", "dw_rep_Enr_Compare_cls_g"},
                          {3, "dw_rep_Enr_Compare_sch", "dw_rep_Enr_Compare_sch_g"}}),
        twoYearFamily(3, {{0, "dw_rep_Tch_Compare_dst", "dw_rep_Tch_Compare_dst_G"},
                          {1, "dw_rep_Tch_Compare_blk", "dw_rep_Tch_Compare_blk_g"},
                          {2, "dw_rep_Tch_Compare_cls", "dw_rep_Tch_Compare_cls_g"},
                          {3, "dw_rep_Tch_Compare_sch", "dw_rep_Tch_Compare_sch_g"}}),
        // 4 Schools by School Category: the state-code variant before the 2012 member.
        {R(4, 0, "dw_rep_SchByCat_dst_Qz_G", yearMgtRur(G)).group(G).state33(),
         R(4, 0, "dw_rep_SchByCat_dst_G", yearMgtRur(G)).group(G),
         R(4, 0, "dw_rep_SchByCat_dst_qz", yearMgtRur(P)).state33(),
         R(4, 0, "dw_rep_SchByCat2012_state", yearMgtRur(P)).year(Yr::From2012).type(4),
         R(4, 0, "dw_rep_SchByCat2012_dst", yearMgtRur(P)).year(Yr::From2012),
         R(4, 0, "dw_rep_SchByCat_dst", yearMgtRur(P)),
         R(4, 1, "dw_rep_SchByCat_blk_qz_G", at(1) + yearMgtRur(G)).group(G).state33(),
         R(4, 1, "dw_rep_SchByCat_blk_G", at(1) + yearMgtRur(G)).group(G),
         R(4, 1, "dw_rep_SchByCat_blk_qz", at(1) + yearMgtRur(P)).state33(),
         R(4, 1, "dw_rep_SchByCat2012_blk", at(1) + yearMgtRur(P)).year(Yr::From2012),
         R(4, 1, "dw_rep_SchByCat_blk", at(1) + yearMgtRur(P)),
         R(4, 2, "dw_rep_SchByCat_cls_qz_G", at(2) + yearMgtRur(G)).group(G).state33(),
         R(4, 2, "dw_rep_SchByCat_cls_G", at(2) + yearMgtRur(G)).group(G),
         R(4, 2, "dw_rep_SchByCat_cls_qz", at(2) + yearMgtRur(P)).state33(),
         R(4, 2, "dw_rep_SchByCat_cls", at(2) + yearMgtRur(P))},
        // 5 Schools by School Management: no category or management. A report type without a
        // member of its own takes the table (the district's blocks at the district level).
        {R(5, 0, "dw_rep_SchByMgt_State", YR).type(4), R(5, 0, "dw_rep_SchByMgt_Dst", YR),
         R(5, 1, "dw_rep_SchByMgt_blk_Grp", at(1) + YR).type(3), R(5, 1, "dw_rep_SchByMgt_blk", at(1) + YR),
         R(5, 2, "dw_rep_SchByMgt_cls", at(2) + YR), R(5, 3, "dw_rep_SchByMgt_QZ_list", at(3) + YR)},
        // 6 Schools by School Type: no 2012 member for a group.
        {R(6, 0, "dw_rep_SchBySchType_state_G", yearMgtRur(G)).group(G).type(4),
         R(6, 0, "dw_rep_SchBySchType_dst_G", yearMgtRur(G)).group(G),
         R(6, 0, "dw_rep_SchBySchType_state", yearMgtRur(P)).type(4),
         R(6, 0, "dw_rep_SchByType2012_dst", yearMgtRur(P)).year(Yr::From2012),
         R(6, 0, "dw_rep_SchBySchType_dst", yearMgtRur(P)),
         R(6, 1, "dw_rep_SchBySchType_blk_G", at(1) + yearMgtRur(G)).group(G),
         R(6, 1, "dw_rep_SchByType2012_blk", at(1) + yearMgtRur(P)).year(Yr::From2012),
         R(6, 1, "dw_rep_SchBySchType_blk", at(1) + yearMgtRur(P)),
         R(6, 2, "dw_rep_SchBySchType_cls_G", at(2) + yearMgtRur(G)).group(G),
         R(6, 2, "dw_rep_SchBySchType_cls", at(2) + yearMgtRur(P))},
        // 7 Common Schools by School Management
        {R(7, 0, "dw_rep_CommonSchByMgt_dst", YP), R(7, 1, "dw_rep_CommonSchByMgt_blk", at(1) + YP),
         R(7, 2, "dw_rep_CommonSchByMgt_cls", at(2) + YP)},
        // 8 Schools not attached with Clusters
        {R(8, 0, "dw_rep_schwithoutcluster_dst_G", yearCatMgtRur(G)).group(G),
         R(8, 0, "dw_rep_schwithoutcluster_dst", yearCatMgtRur(P)),
         R(8, 1, "dw_rep_schwithoutcluster_blk_G", at(1) + yearCatMgtRur(G)).group(G),
         R(8, 1, "dw_rep_schwithoutcluster_blk", at(1) + yearCatMgtRur(P)),
         R(8, 2, "dw_rep_schwithoutcluster_cls_G", at(2) + yearCatMgtRur(G)).group(G),
         R(8, 2, "dw_rep_schwithoutcluster_cls", at(2) + yearCatMgtRur(P))},
        // 9 Schools with No Response in data items (Part 1): three generations by year. From
        // 2012-13 a group at the state level takes the group member of that generation.
        {R(9, 0, "dw_rep_schwithnoresponse_dst_TS_G", {A::Cat, A::MgtList, A::Rur}).group(G).timeSeries(),
         R(9, 0, "dw_rep_schwithnoresponse2012a_dst_G", yearCatMgtRur(G)).group(G).year(Yr::From2012),
         R(9, 0, "dw_rep_schwithnoresponse_dst_G", yearCatMgtRur(G)).group(G),
         R(9, 0, "dw_rep_schwithnoresponse_dst_Ts", {A::Cat, A::Mgt, A::Rur}).timeSeries(),
         R(9, 0, "dw_rep_schwithnoresponse_dst", yearCatMgtRur(P)).year(Yr::UpTo2008),
         R(9, 0, "dw_rep_schwithnoresponse2010_dst", yearCatMgtRur(P)).year(Yr::UpTo2011),
         // the district's list at the other levels: every district (a null district) here
         R(9, 0, "dw_rep_schwithnoresponse2012a_sch", ArgList{A::Null} + yearCatMgtRur(P)).year(Yr::From2012).type(5),
         R(9, 0, "dw_rep_schwithnoresponse2012a_dst", yearCatMgtRur(P)).year(Yr::From2012),
         R(9, 1, "dw_rep_schwithnoresponse_blk", at(1) + yearCatMgtRur(P)).year(Yr::UpTo2008),
         R(9, 1, "dw_rep_schwithnoresponse2010_blk", at(1) + yearCatMgtRur(P)).year(Yr::UpTo2011),
         R(9, 1, "dw_rep_schwithnoresponse2012a_blk_G", at(1) + yearCatMgtRur(G)).group(G).year(Yr::From2012),
         R(9, 1, "dw_rep_schwithnoresponse2012a_sch", at(1) + yearCatMgtRur(P)).year(Yr::From2012).type(5),
         R(9, 1, "dw_rep_schwithnoresponse2012a_blk", at(1) + yearCatMgtRur(P)).year(Yr::From2012),
         // the school reports' block and cluster layouts, with the place and the year only: their
         // filters stay open, whatever category, management or area is chosen
         R(9, 2, "dw_rep_schwithnoresponse_cls", at(2) + placeYearOnly()),
         R(9, 3, "dw_rep_schwithnoresponse2012a_sch", at(1) + yearCatMgtRur(P)).type(5),
         R(9, 3, "dw_rep_schwithnoresponse_list", at(3) + placeYearOnly())},
        // 10 Compare Classwise Enrolment (1 to 8)
        classwise(10, "dw_rep_enrbyclass_compare2012", Yr::From2012),
        classwise(10, "dw_rep_enrbyclass_compare", Yr::Before2012),
        // 11 and 12 Compare Enrolment by caste/age/medium (Elementary, Sec/HSec)
        casteAgeMedium2012(11, "dw_rep_enrcompare_casteage2012Ele"),
        casteAgeMedium(11, "dw_rep_enr_compare_casteagemed"),
        casteAgeMedium2012(12, "dw_rep_enrcompare_casteage2012Sec"),
        // 13 Compare Classwise Enrolment (Pr/Upr/Sec/HSec): from 2012-13 only, else its box.
        classwise(13, "dw_rep_enrbyclass912_compare2012", Yr::From2012),
        {[] {
            Row r = nothing(13, -1, Yr::Before2012);
            r.act = Act::Message;
            return r;
        }()},
        // 14 Enrolment by, 15 Teachers by School Category/Management
        byCategory(14, "dw_rep_EnrByCat"),
        byCategory(15, "dw_rep_TchByCat"),
        // 16 Schools by Category and Management: the district's report takes its district.
        {R(16, 0, "dw_rep_SchByCatMgt_dst", YR), R(16, 1, "dw_rep_SchByCatMgt_blk", at(1) + YR)},
        // 17 Villages without schools
        {R(17, 0, "dw_rep_vilwithoutsch_dst", Y), R(17, 1, "dw_rep_vilwithoutsch_blk", at(1) + Y)},
        // 18 Compare Repeaters: before 2012-13 the state level only.
        twoYearFamily(18,
                      {{0, "dw_rep_repbyclass_compare2012_dst", "dw_rep_repbyclass_compare2012_dst_G"},
                       {1, "dw_rep_repbyclass_compare2012_blk", "dw_rep_repbyclass_compare2012_blk_g"},
                       {2, "dw_rep_repbyclass_compare2012_cls", "dw_rep_repbyclass_compare2012_cls_g"},
                       {3, "dw_rep_repbyclass_compare2012_sch", "dw_rep_repbyclass_compare2012_sch_g"}},
                      Yr::From2012),
        twoYearFamily(18, {{0, "dw_rep_Rptr_Compare_dst", "dw_rep_Rptr_Compare_dst_G"}}, Yr::Before2012),
        // 19 TAVO Certificate (after its view and f_schbycatmgt): the district's certificate
        // takes its district.
        twoYearFamily(19, {{0, "dw_rep_certificate_state", "dw_rep_certificate_state_G"},
                           {1, "dw_rep_certificate_dst", "dw_rep_certificate_dst_G"}}),
        // 20 and 21 Schools with No Response in data items (Parts 2 and 3)
        noResponse(20, "2012b"),
        noResponse(21, "2012c"),
        // 22 and 23 Compare Facilities
        facilities(22, "dw_rep_comparefacilities2012"),
        facilities(23, "dw_rep_Comparefacilities2012a"),
    };
    Rows out;
    for (Rows& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

bool holds(Is want, const std::optional<bool>& v) {
    switch (want) {
        case Is::Any: return true;
        case Is::Yes: return v.value_or(false);
        case Is::No: return !v.value_or(false);
    }
    return false;
}

bool holds(Yr y, const std::optional<std::string>& year) {
    switch (y) {
        case Yr::Any: return true;
        case Yr::From2012:
            return year::atLeast(year, "2012-13");
        case Yr::Before2012:
            return !year::atLeast(year, "2012-13");
        case Yr::UpTo2008:
            return year::atMost(year, "2008-09");
        case Yr::UpTo2011:
            return year::atMost(year, "2011-12");
    }
    return false;
}

}  // namespace

const std::vector<Row>& rows() {
    static const std::vector<Row> kRows = buildRows();
    return kRows;
}

Choice choose(int code, const rt::Globals& g) {
    if (!g.iilevel) return {};
    const int level = *g.iilevel;
    for (const Row& r : rows()) {
        if (r.code != code) continue;
        if (r.level >= 0 ? r.level != level : (level < 0 || level > 3)) continue;
        if (!holds(r.group, g.ggroupmgt) || !holds(r.year, g.isyear) || !holds(r.timeSeries, g.gtimeseries)) continue;
        if (r.type != 0 && g.iirep_type != r.type) continue;
        if (!holds(r.state33, std::optional<bool>(g.gstatcd == "33"))) continue;
        if (!holds(r.with, std::optional<bool>(g.iiwith == 1))) continue;
        return {r.act, r.layout, r.args};
    }
    return {};
}

bool usesPreviousYear(int code) {
    for (const Row& r : rows())
        if (r.code == code)
            for (const frame::Arg& a : r.args)
                if (a.kind == A::PrevYear) return true;
    return false;
}

bool twoYears(int code) { return code != 22 && code != 23 && usesPreviousYear(code); }

std::string certEnrMedSelect() {
    std::string cols;
    for (int c = 1; c <= 8; ++c)
        for (const char* s : {"B", "G"}) {
            const std::string col = "C" + std::to_string(c) + "_" + s;
            cols += ", COALESCE(SUM(m." + col + "), 0) " + col;
        }
    return "SELECT k.SchCd SchCd, k.Ac_Year Ac_Year" + cols +
           " FROM KARVO_KeyVar k LEFT JOIN KARVO_EnrMedInstr m ON m.SchCd = k.SchCd AND m.Ac_Year = k.Ac_Year"
           " WHERE COALESCE(k.SchStatus, 1) = 0 GROUP BY k.SchCd, k.Ac_Year";
}

namespace {

// Replaces the connection's own view; a refused statement leaves the view as it was, and its error
// is the transaction's (with the undo's after it when the old view could not be put back).
int replaceTempView(db::Transaction& tr, const std::string& view, const std::string& select) {
    db::StatementGroup group(tr);
    int rc = 0;
    if (tr.dialect().backend() == db::BackendKind::SQLite) rc = tr.executeImmediate(tr.dialect().dropViewIfExists(view));
    if (rc == 0) rc = tr.executeImmediate(tr.dialect().createOrReplaceView(view, select, true));
    if (group.settle(rc == 0) == db::GroupOutcome::NotUndone) rc = -1;
    return rc;
}

}  // namespace

int f_schbycatmgt(rt::Context& ctx, const std::optional<std::string>& year, const std::optional<std::string>& prevYear) {
    db::Transaction& tr = ctx.tran_orcl;
    const auto y = year ? db::Dialect::quoteYear(*year) : std::nullopt;
    const auto p = prevYear ? db::Dialect::quoteYear(*prevYear) : std::nullopt;
    if (!y || !p || !tr.isConnected()) return -1;
    const std::string select =
        "SELECT SUBSTR(k.SchCd, 1, 4) DistCd, k.Ac_Year Ac_Year, k.SchCat SchCat, k.SchMgt SchMgt, "
        "k.RurUrb RurUrb, COUNT(DISTINCT k.SchCd) Schools FROM KARVO_KeyVar k "
        "WHERE COALESCE(k.SchStatus, 1) = 0 AND k.Ac_Year IN (" +
        *y + ", " + *p + ") GROUP BY SUBSTR(k.SchCd, 1, 4), k.Ac_Year, k.SchCat, k.SchMgt, k.RurUrb";
    return replaceTempView(tr, "karvo_v_schbycatmgt", select) == 0 ? 0 : -1;
}

bool wf_compare_reports(AnaReport& w, int code) {
    rt::Context& ctx = w.ctx();
    const rt::Globals& g = ctx.g;
    frame::Run run;
    run.repCode = code;
    run.prevYear = year::before(g.isyear);
    if (code == 19) {
        // The certificate's enrolment by medium, then what the host prepares for the two years.
        // A refused view keeps its former definition; the certificate then reads that.
        if (ctx.tran_orcl.isConnected()) (void)replaceTempView(ctx.tran_orcl, "karvo_v_certenrmed", certEnrMedSelect());
        (void)w.call("f_schbycatmgt", {db::Value(g.isyear), db::Value(run.prevYear)});
    }
    const Choice c = choose(code, g);
    switch (c.act) {
        case Act::Message:
            ctx.ui.messageBox(kYearTitle, kYearText, rt::Icon::Information, rt::Buttons::OK, 1);
            return false;
        case Act::NoName: return true;
        case Act::Name: break;
    }
    frame::retrieve(w, c.layout, frame::argValues(c.args, g, run));
    return true;
}

// ---- the leaf list ----

std::string familyOf(const std::string& layout) {
    static const char* const kSuffixes[] = {"_g", "_ts", "_grp", "_qz", "_list", "_dst", "_blk", "_cls", "_sch",
                                            "_state", "_allblk"};
    std::string name = layout;
    for (bool cut = true; cut;) {
        cut = false;
        const std::string lower = text::lower(name);
        for (const char* s : kSuffixes) {
            const std::string suffix = s;
            if (lower.size() > suffix.size() && lower.ends_with(suffix)) {
                name.resize(name.size() - suffix.size());
                cut = true;
                break;
            }
        }
    }
    return name;
}

std::vector<leaf::Leaf> leaves() {
    std::vector<leaf::Leaf> out;
    std::set<std::tuple<int, int, std::string, std::string>> seen;
    std::set<int> codes;
    for (const Row& r : rows()) codes.insert(r.code);
    for (int code : codes)
        for (int level = 0; level <= 3; ++level)
            for (const char* year : {"2012-13", "2010-11", "2008-09"})
                for (int type = 1; type <= 6; ++type)
                    // plain, group, time series, and both (the dialog lets a group go with the time series)
                    for (int v = 0; v < 4; ++v)
                        for (bool s33 : {false, true})
                            for (int with : {1, 2}) {
                                rt::ReportSelection s;
                                s.iirep_cat = 0;
                                s.iilevel = level;
                                s.iirep_type = type;
                                s.isyear = year;
                                s.ggroupmgt = v == 1 || v == 3;
                                s.gtimeseries = v == 2 || v == 3;
                                s.iiwith = with;
                                rt::Globals g;
                                static_cast<rt::ReportSelection&>(g) = s;
                                if (s33) g.gstatcd = "33";
                                const Choice c = choose(code, g);
                                if (c.act != Act::Name) continue;
                                if (!seen.emplace(code, level, text::lower(c.layout), frame::argNames(c.args)).second)
                                    continue;
                                const char* variant = *s.gtimeseries ? "time series" : *s.ggroupmgt ? "group" : "plain";
                                out.push_back({code, std::to_string(level), variant, familyOf(c.layout), c.layout, c.args,
                                               "type=" + std::to_string(type) + " year=" + year +
                                                   " with=" + std::to_string(with) + " state=" + g.gstatcd.value_or("-"),
                                               g});
                            }
    return out;
}

void registerAll(rt::Registry& reg) {
    // The year and the year before it.
    rt::declareSignature("f_schbycatmgt", {{rt::ArgKind::Year, rt::ArgKind::Year}});
    reg.addFunction(
        "f_schbycatmgt",
        [](rt::Context& c, const rt::Args& a) {
            const auto text = [&](size_t i) {
                return i < a.size() && !a[i].isNull() ? std::optional<std::string>(a[i].toString()) : std::nullopt;
            };
            return rt::Value(f_schbycatmgt(c, text(0), text(1)));
        },
        "host");
}

}  // namespace tavo::analytical::compare
