// f_sch_schgrade_2k6: marks on twenty indicators, their total and a grade letter for every open
// school of a district and year, into KARVO_R_SchGrade.
//
// The indicator values of all the district's open schools are read with one grouped query per
// census table (one scan of each table for the district); the marks are worked out here and each
// block's rows are written by multi-row inserts: the same rows as inserting zero rows and
// updating each school after seven single-row queries.
#include <cmath>
#include <map>

#include "builders/school/year_base.h"
#include "builders/school_rows.h"
#include "builders/school/year_grade.h"

namespace tavo::school_year {

namespace {

using builders::Block;
using builders::Run;

std::string sumsAdded(const char* prefix, int from, int to, std::initializer_list<const char*> suffixes) {
    std::string s;
    for (int c = from; c <= to; ++c)
        for (const char* suf : suffixes)
            s += (s.empty() ? "" : " + ") + std::string("SUM(") + prefix + std::to_string(c) + suf + ")";
    return s;
}

std::string nvlAdded(std::initializer_list<std::string> cols) {
    std::string s;
    for (const auto& c : cols) s += (s.empty() ? "" : " + ") + ("COALESCE(" + c + ", 0)");
    return s;
}

std::string classCols(const char* fmt, int from, int to, std::initializer_list<const char*> sexes) {
    std::string s;
    for (int c = from; c <= to; ++c)
        for (const char* x : sexes) {
            char buf[64];
            std::snprintf(buf, sizeof buf, fmt, c, x);
            s += (s.empty() ? "" : " + ") + ("COALESCE(" + std::string(buf) + ", 0)");
        }
    return s;
}

// The district's open schools: code, category, management, area, cluster. A null category,
// management or area reads as 9 (not recorded): the grading columns are mandatory.
const char* kSchoolSql =
    "SELECT SchCd, COALESCE(SchCat, 9), COALESCE(SchMgt, 9), COALESCE(RurUrb, 9), CluCd FROM KARVO_KeyVar WHERE "
    "Ac_Year = :yr AND SUBSTR(SchCd, 1, 4) = :dist AND SchCd >= :dist AND SchCd < :nxt AND "
    "COALESCE(SchStatus, 1) = 0 ORDER BY SchCd";

// One census table's values per school of the district, after the school's codes in the
// indicator row, null where the table has no row of the school (the teacher count 0).
std::vector<builders::SchoolPart> indicatorParts() {
    const std::string yearDistrict =
        " WHERE Ac_Year = :yr AND SUBSTR(SchCd, 1, 4) = :dist AND SchCd >= :dist AND SchCd < :nxt GROUP BY SchCd";
    auto ones = [](const char* c) { return std::string("SUM(CASE WHEN ") + c + " = 1 THEN 1 ELSE 0 END)"; };
    auto nulls = [](size_t n) { return db::Values(n); };
    return {
        {"SELECT SchCd, " + sumsAdded("C", 1, 8, {"_TotB", "_TotG"}) + " FROM KARVO_TotEnrolment" + yearDistrict,
         nulls(1)},
        {"SELECT SchCd, COUNT(SlNo), SUM(" + nvlAdded({"Trn_Crc", "Trn_Brc", "Trn_Diet", "Trn_Other"}) +
             "), SUM(COALESCE(SupVar1, 0)) FROM KARVO_Teacher" + yearDistrict,
         {db::Value(0), db::Value(), db::Value()}},
        {"SELECT SchCd, COUNT(*), SUM(" + classCols("C%d_CURNEW%s", 1, 8, {"B", "G"}) + ") FROM KARVO_NewAdd" +
             yearDistrict,
         nulls(2)},
        {"SELECT SchCd, COUNT(*), SUM(" + classCols("C%d_Fail%s", 1, 8, {"B", "G"}) + ") FROM KARVO_Repeaters" +
             yearDistrict,
         nulls(2)},
        {"SELECT SchCd, COUNT(*), SUM(" + nvlAdded({"C5_PASSB", "C5_PASSG", "C7_PASSB", "C7_PASSG"}) + "), SUM(" +
             nvlAdded({"C5_AppearB", "C5_AppearG", "C7_AppearB", "C7_AppearG"}) + ") FROM KARVO_ExamResult" +
             yearDistrict,
         nulls(3)},
        {"SELECT SchCd, COUNT(*), SUM(" + nvlAdded({"VisitsCRC", "VisitsBRC"}) + "), SUM(" +
             nvlAdded({"TLE_R", "TLM_R", "SchMntcGrant_R"}) + "), SUM(" +
             nvlAdded({"TLE_E", "TLM_E", "SchMntcGrant_E"}) + "), SUM(COALESCE(WorkDays, 0)) FROM KARVO_Master" +
             yearDistrict,
         nulls(5)},
        {"SELECT SchCd, SUM(COALESCE(ClRooms, 0)), SUM(COALESCE(ClMajor, 0)), " + ones("Toilet_C") + ", " +
             ones("PGround_YN") + ", " + ones("BookBank_YN") + ", " + ones("MedChk_YN") + ", " + ones("FurnStu") +
             ", " + ones("FurnTch") + ", SUM(CASE WHEN Water IN (5, 9) THEN 1 ELSE 0 END) FROM KARVO_BldEqp" +
             yearDistrict,
         nulls(9)},
    };
}

using Opt = std::optional<std::int64_t>;
Opt opt(const db::Value& v) { return v.optInt(); }
// The value of a single-row query: 0 unless the school has exactly one row.
Opt single(const db::Value& rows, const db::Value& v) { return rows.toInt() == 1 ? opt(v) : Opt(0); }

}  // namespace

Indicators indicatorsOf(const db::Values& r) {
    Indicators x;
    x.totenrolment = opt(r[5]);
    x.totteachers = r[6].toInt();
    x.tchtraining = opt(r[7]);
    x.tchattendance = opt(r[8]);
    x.newadmission = single(r[9], r[10]);
    x.totrepeaters = single(r[11], r[12]);
    x.pass = single(r[13], r[14]);
    x.appear = single(r[13], r[15]);
    x.visits = single(r[16], r[17]);
    x.fundsr = single(r[16], r[18]);
    x.fundse = single(r[16], r[19]);
    x.workdays = single(r[16], r[20]);
    x.totclassrooms = r[21].toInt();
    x.totclassmajor = r[22].toInt();
    x.tottoiletc = r[23].toInt();
    x.totpground = r[24].toInt();
    x.totbbank = r[25].toInt();
    x.totmedchk = r[26].toInt();
    x.totfurnstu = r[27].toInt();
    x.totfurntch = r[28].toInt();
    x.totwater = r[29].toInt();
    return x;
}

namespace {

// a / b x 100 in double precision; null when a value is null.
std::optional<double> share(Opt a, Opt b) {
    if (!a || !b) return std::nullopt;
    return static_cast<double>(*a) / static_cast<double>(*b) * 100.0;
}

// A ratio rounded to two decimal places and then to a whole number (halves up).
Opt wholeRatio(Opt a, std::int64_t b) {
    if (!a) return std::nullopt;
    const double two = std::floor(static_cast<double>(*a) / static_cast<double>(b) * 100.0 + 0.5) / 100.0;
    return static_cast<std::int64_t>(std::floor(two + 0.5));
}

int ratioMark(Opt ratio) {
    if (!ratio) return 0;
    if (*ratio <= 40) return 2;
    if (*ratio <= 50) return 1;
    return 0;
}

}  // namespace

Marks marksOf(const Indicators& x) {
    Marks m{};
    auto& v = m.v;
    if (x.totenrolment) {
        const auto e = *x.totenrolment;
        v[0] = e >= 100 ? 4 : e >= 50 ? 3 : e >= 30 ? 2 : 0;
    }
    if (x.totenrolment && *x.totenrolment > 0) {
        if (auto s = share(x.totrepeaters, x.totenrolment)) v[1] = *s == 0 ? 4 : *s == 1 ? 1 : 0;
        if (auto s = share(x.newadmission, x.totenrolment)) v[6] = *s >= 10 ? 4 : *s >= 5 ? 2 : *s >= 2 ? 1 : 0;
    }
    if (x.appear && *x.appear > 0)
        if (auto s = share(x.pass, x.appear)) v[3] = *s >= 100 ? 4 : *s >= 70 ? 2 : *s >= 60 ? 1 : 0;
    if (x.workdays && *x.workdays > 0)
        if (auto s = share(x.tchattendance, x.workdays)) v[4] = *s >= 100 ? 4 : *s >= 90 ? 2 : *s >= 80 ? 1 : 0;
    if (x.tchtraining) v[5] = *x.tchtraining >= 20 ? 4 : *x.tchtraining >= 10 ? 1 : 0;
    if (x.visits) v[8] = *x.visits >= 50 ? 4 : *x.visits >= 25 ? 2 : *x.visits >= 20 ? 1 : 0;
    if (x.totclassrooms > 0) {
        const double s = static_cast<double>(x.totclassmajor) / static_cast<double>(x.totclassrooms) * 100.0;
        v[9] = s == 0 ? 3 : s <= 5 ? 1 : 0;
        v[12] = ratioMark(wholeRatio(x.totenrolment, x.totclassrooms));
    }
    v[10] = x.totmedchk == 1 ? 3 : 0;
    if (x.totteachers > 0) v[11] = ratioMark(wholeRatio(x.totenrolment, x.totteachers));
    v[13] = x.tottoiletc == 1 ? 2 : 0;
    v[14] = x.totwater == 0 ? 2 : 0;
    v[15] = x.totpground == 1 ? 2 : 0;
    v[16] = x.totbbank == 1 ? 2 : 0;
    v[17] = x.totfurnstu == 1 ? 2 : 0;
    v[18] = x.totfurntch == 1 ? 2 : 0;
    if (x.fundsr && x.fundse) v[19] = *x.fundsr == *x.fundse ? 2 : 0;
    for (int i = 0; i < 20; ++i) m.total += v[i];
    m.grade = m.total >= 60 ? "O" : m.total >= 50 ? "A" : m.total >= 40 ? "B" : m.total >= 30 ? "C"
              : m.total >= 20 ? "D" : "E";
    return m;
}

namespace {

// The graded rows of a block's schools under one group, back at their start after a failure
// (Undone, the error text in SQLErrText) or, when they cannot be, NotUndone.
db::GroupOutcome insertGraded(db::Transaction& tr, const std::vector<const db::Values*>& schools, const std::string& year) {
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> c = {"SCHCD", "AC_YEAR", "SCHCAT", "SCHMGT", "RURURB", "CLUCD"};
        for (const char* m : {"V1_ENROLLMENT", "V2_REPEATERS", "V3_DROPOUT", "V4_TOTPASSED", "V5_TCHATTENDANCE",
                              "V6_TCHTRAINING", "V7_NEWADMISSION", "V8_NVRENROLLED", "V9_NOOFVISITS", "V10_CLSMAJOR",
                              "V11_MEDCHECKUP", "V12_PTR", "V13_SCR", "V14_TOILETC", "V15_WATER", "V16_PGROUND",
                              "V17_BOOKBANK", "V18_FURNSTUDENT", "V19_FURNTEACHER", "V20_GRANTSEXPEND", "TOTMARKS",
                              "GRADE"})
            c.push_back(m);
        return c;
    }();
    std::vector<db::Values> rows;
    rows.reserve(schools.size());
    for (const db::Values* r : schools) {
        const Marks m = marksOf(indicatorsOf(*r));
        db::Values row{(*r)[0], db::Value(year), (*r)[1], (*r)[2], (*r)[3], (*r)[4]};
        for (int k = 0; k < 20; ++k) row.emplace_back(m.v[k]);
        row.emplace_back(m.total);
        row.emplace_back(m.grade);
        rows.push_back(std::move(row));
    }
    db::StatementGroup group(tr);
    return group.settle(tr.insertRows("KARVO_R_SchGrade", columns, rows) == 0);
}

}  // namespace

void schoolGrades(rt::Context& ctx, const std::string& year) {
    Run r(ctx, year);
    const std::string next = builders::nextCode(r.district);
    r.start(builders::countBlocks(r.tr, "KARVO_KeyVar", r.district, ""));
    r.labels(" F_Sch_SchGrade", " School Grading", " S-99");
    r.tstatename = builders::readStateName(r.tr, r.district, r.year);
    if (!r.deleteOldRows({{"DELETE FROM KARVO_R_SchGrade WHERE Ac_Year = ? AND SUBSTR(SchCd, 1, 4) = ? AND SchCd >= ? "
                           "AND SchCd < ?",
                           {r.year, r.district, r.district, next}}}))
        return;
    std::vector<Block> blocks;
    if (!r.openDistrictBlocks("KARVO_KeyVar", false, blocks)) return;
    std::vector<db::Values> all;
    if (!builders::schoolRows(r.tr, kSchoolSql, indicatorParts(), {r.year, r.district, next}, all)) {
        r.fail("Error in Opening School Cursor");
        return;
    }
    std::map<std::string, std::vector<const db::Values*>> byBlock;
    for (const auto& row : all) byBlock[row[0].toString().substr(0, 6)].push_back(&row);
    // The district's rows in one load, then each block's progress as the block would show it;
    // when the load fails, block by block, so that the failure shows at its block.
    auto insertFailed = [&] {
        r.box("Error in Insert", r.tr.SQLErrText);
        r.fail("Error in Declaring School Cursor");
    };
    bool district = false;
    if (builders::districtWide(blocks, r.district)) {
        std::vector<const db::Values*> rows;
        for (const auto& b : blocks)
            if (auto it = byBlock.find(b.code); it != byBlock.end())
                rows.insert(rows.end(), it->second.begin(), it->second.end());
        r.wholeDistrict(blocks.size());
        const db::GroupOutcome whole = insertGraded(r.tr, rows, r.year);
        if (whole == db::GroupOutcome::NotUndone) {
            insertFailed();
            return;
        }
        district = whole == db::GroupOutcome::Done;
    }
    for (const auto& b : blocks) {
        r.enterBlock(b, true);
        r.status("Preparing database");
        auto it = byBlock.find(b.code);
        if (it != byBlock.end()) {
            if (!district) {
                if (insertGraded(r.tr, it->second, r.year) != db::GroupOutcome::Done) {
                    insertFailed();
                    return;
                }
            }
            r.status("Data Processing for " + (*it->second.back())[0].toString() + " is in Progress...");
        }
        r.leaveBlock();
    }
    r.finish();
}

}  // namespace tavo::school_year
