// f_sch_schgrade_2k6: marks on twenty indicators, their total and a grade letter for every open
// school of a district and year, into KARVO_R_SchGrade.
//
// The indicator values of all the district's open schools are read with one grouped query per
// census table (one scan of each table for the district); the marks are worked out here and each
// block's rows are written by multi-row inserts: the same rows as inserting zero rows and
// updating each school after seven single-row queries.
#include <cmath>
#include <map>
#include <unordered_map>

#include "builders/school/year_base.h"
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

// One census table's values per school of the district, placed into the indicator row from
// column `at` on. Each is a grouped range scan of one table: the server plans it well with any
// bound district, where one statement joining the seven grouped tables could be planned badly.
struct IndicatorPart {
    std::string sql;
    size_t at;
};

std::vector<IndicatorPart> indicatorParts() {
    const std::string yearDistrict =
        " WHERE Ac_Year = :yr AND SUBSTR(SchCd, 1, 4) = :dist AND SchCd >= :dist AND SchCd < :nxt GROUP BY SchCd";
    auto ones = [](const char* c) { return std::string("SUM(CASE WHEN ") + c + " = 1 THEN 1 ELSE 0 END)"; };
    return {
        {"SELECT SchCd, " + sumsAdded("C", 1, 8, {"_TotB", "_TotG"}) + " FROM KARVO_TotEnrolment" + yearDistrict, 5},
        {"SELECT SchCd, COUNT(SlNo), SUM(" + nvlAdded({"Trn_Crc", "Trn_Brc", "Trn_Diet", "Trn_Other"}) +
             "), SUM(COALESCE(SupVar1, 0)) FROM KARVO_Teacher" + yearDistrict,
         6},
        {"SELECT SchCd, COUNT(*), SUM(" + classCols("C%d_CURNEW%s", 1, 8, {"B", "G"}) + ") FROM KARVO_NewAdd" +
             yearDistrict,
         9},
        {"SELECT SchCd, COUNT(*), SUM(" + classCols("C%d_Fail%s", 1, 8, {"B", "G"}) + ") FROM KARVO_Repeaters" +
             yearDistrict,
         11},
        {"SELECT SchCd, COUNT(*), SUM(" + nvlAdded({"C5_PASSB", "C5_PASSG", "C7_PASSB", "C7_PASSG"}) + "), SUM(" +
             nvlAdded({"C5_AppearB", "C5_AppearG", "C7_AppearB", "C7_AppearG"}) + ") FROM KARVO_ExamResult" +
             yearDistrict,
         13},
        {"SELECT SchCd, COUNT(*), SUM(" + nvlAdded({"VisitsCRC", "VisitsBRC"}) + "), SUM(" +
             nvlAdded({"TLE_R", "TLM_R", "SchMntcGrant_R"}) + "), SUM(" +
             nvlAdded({"TLE_E", "TLM_E", "SchMntcGrant_E"}) + "), SUM(COALESCE(WorkDays, 0)) FROM KARVO_Master" +
             yearDistrict,
         16},
        {"SELECT SchCd, SUM(COALESCE(ClRooms, 0)), SUM(COALESCE(ClMajor, 0)), " + ones("Toilet_C") + ", " +
             ones("PGround_YN") + ", " + ones("BookBank_YN") + ", " + ones("MedChk_YN") + ", " + ones("FurnStu") +
             ", " + ones("FurnTch") + ", SUM(CASE WHEN Water IN (5, 9) THEN 1 ELSE 0 END) FROM KARVO_BldEqp" +
             yearDistrict,
         21},
    };
}

constexpr size_t kIndicatorColumns = 30;

// The indicator rows of the district's open schools in code order: the school's codes, then the
// values of each census table, null where the table has no row of the school (the teacher count
// 0). False when a query fails.
bool readIndicators(db::Transaction& tr, const db::Values& binds, std::vector<db::Values>& out) {
    db::ResultSet schools;
    if (tr.query(kSchoolSql, binds, schools) != 0) return false;
    std::unordered_map<std::string, size_t> index;
    out.clear();
    out.reserve(schools.rows.size());
    for (auto& row : schools.rows) {
        db::Values r(kIndicatorColumns);
        for (size_t i = 0; i < row.size(); ++i) r[i] = std::move(row[i]);
        r[6] = db::Value(0);
        index.emplace(r[0].toString(), out.size());
        out.push_back(std::move(r));
    }
    for (const auto& part : indicatorParts()) {
        db::ResultSet rs;
        if (tr.query(part.sql, binds, rs) != 0) return false;
        for (auto& row : rs.rows) {
            auto it = index.find(row[0].toString());
            if (it == index.end()) continue;  // a school that is not open
            auto& r = out[it->second];
            for (size_t i = 1; i < row.size(); ++i) r[part.at + i - 1] = std::move(row[i]);
        }
    }
    return true;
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

const char* kMarkColumns =
    "V1_ENROLLMENT, V2_REPEATERS, V3_DROPOUT, V4_TOTPASSED, V5_TCHATTENDANCE, V6_TCHTRAINING, V7_NEWADMISSION, "
    "V8_NVRENROLLED, V9_NOOFVISITS, V10_CLSMAJOR, V11_MEDCHECKUP, V12_PTR, V13_SCR, V14_TOILETC, V15_WATER, "
    "V16_PGROUND, V17_BOOKBANK, V18_FURNSTUDENT, V19_FURNTEACHER, V20_GRANTSEXPEND";

// Inserts graded rows, up to a batch per statement; false when a statement fails.
// The batches run under one group, back at their start after a failure.
bool insertRows(db::Transaction& tr, const std::vector<const db::Values*>& schools, const std::string& year) {
    constexpr size_t kBatch = 200;
    db::StatementGroup group(tr);
    for (size_t at = 0; at < schools.size(); at += kBatch) {
        const size_t n = std::min(kBatch, schools.size() - at);
        std::string sql = std::string("INSERT INTO KARVO_R_SchGrade (SCHCD, AC_YEAR, SCHCAT, SCHMGT, RURURB, CLUCD, ") +
                          kMarkColumns + ", TOTMARKS, GRADE) VALUES ";
        db::Values binds;
        for (size_t i = 0; i < n; ++i) {
            const db::Values& r = *schools[at + i];
            const Marks m = marksOf(indicatorsOf(r));
            sql += i ? ", (" : "(";
            sql += "?, ?, ?, ?, ?, ?";
            for (int k = 0; k < 22; ++k) sql += ", ?";
            sql += ")";
            for (db::Value v : {r[0], db::Value(year), r[1], r[2], r[3], r[4]}) binds.push_back(v);
            for (int k = 0; k < 20; ++k) binds.emplace_back(m.v[k]);
            binds.emplace_back(m.total);
            binds.emplace_back(m.grade);
        }
        if (tr.execute(sql, binds) != 0) {
            const std::string error = tr.SQLErrText;
            group.undo();
            tr.SQLErrText = error;
            return false;
        }
    }
    return true;
}

}  // namespace

void schoolGrades(rt::Context& ctx, const std::string& year) {
    Run r(ctx, year);
    const std::string next = builders::nextCode(r.district);
    if (!r.start("SELECT COUNT(DISTINCT SUBSTR(SchCd, 1, 6)) FROM KARVO_KeyVar WHERE SUBSTR(SchCd, 1, 4) = ? AND "
                 "SchCd >= ? AND SchCd < ?",
                 {r.district, r.district, next}))
        return;
    r.labels(" F_Sch_SchGrade", " School Grading", " S-99");
    r.tstatename = builders::readStateName(r.tr, r.district, r.year);
    r.status("Deleting");
    r.tr.execute("DELETE FROM KARVO_R_SchGrade WHERE Ac_Year = ? AND SUBSTR(SchCd, 1, 4) = ? AND SchCd >= ? AND "
                 "SchCd < ?",
                 {r.year, r.district, r.district, next});
    r.status("Commiting");
    r.tr.commit();
    r.status("Initializing Districts");
    if (!r.check("Error in Declaring District Cursor")) return;
    std::vector<Block> blocks;
    if (!r.openBlocks(builders::districtBlocksSql("KARVO_KeyVar", false), {r.district, next}, blocks))
        return;
    std::vector<db::Values> all;
    if (!readIndicators(r.tr, {r.year, r.district, next}, all)) {
        r.fail("Error in Opening School Cursor");
        return;
    }
    std::map<std::string, std::vector<const db::Values*>> byBlock;
    for (const auto& row : all) byBlock[row[0].toString().substr(0, 6)].push_back(&row);
    for (const auto& b : blocks) {
        r.enterBlock(b, true);
        r.status("Preparing database");
        auto it = byBlock.find(b.code);
        if (it != byBlock.end()) {
            if (!insertRows(r.tr, it->second, r.year)) {
                r.box("Error in Insert", r.tr.SQLErrText);
                r.fail("Error in Declaring School Cursor");
                return;
            }
            r.status("Data Processing for " + (*it->second.back())[0].toString() + " is in Progress...");
        }
        r.leaveBlock();
    }
    r.finish();
}

}  // namespace tavo::school_year
