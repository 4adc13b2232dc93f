// f_sch_anarepbymcr_2012 and f_sch_anarepbymcr_2k6: the school-level base table of a district
// and year, block by block, with the per-school enrolment totals rebuilt from KARVO_Enrolment09.
#include "builders/school/year_base.h"

#include <algorithm>
#include <map>
#include <set>

#include "builders/school_rows.h"
#include "platform/db/dialect.h"
#include "platform/db/schema.h"
#include "platform/db/text.h"

namespace tavo::school_year {

namespace {

using builders::Block;
using builders::Run;

// "C1_B" .. "C8_B" summed, each null as 0: sumOf("C", 1, 8, "_B", "e.").
std::string sumOf(int from, int to, const std::string& suffix, const std::string& prefix = "") {
    std::string s;
    for (int c = from; c <= to; ++c) s += (s.empty() ? "" : " + ") + ("COALESCE(" + prefix + "C") + std::to_string(c) + suffix + ", 0)";
    return s;
}

// Columns the builders add to an older base table; a column that exists is left alone. False when
// one cannot be added (SQLErrText says why).
bool addColumns(db::Transaction& tr, bool format2012) {
    std::vector<db::ColumnDef> cols;
    for (const char* n : {"ENRPRI_B", "ENRPRI_G", "ENRUPR_B", "ENRUPR_G"})
        cols.push_back(db::withDefault(db::num(n, 4), "0"));
    if (format2012)
        for (const char* n : {"SchMgtS", "SchMgtHs"}) cols.push_back(db::withDefault(db::num(n, 2), "0"));
    const auto have = db::tableColumns(tr, "KARVO_R_AnaRepByMCR");
    for (const auto& c : cols) {
        if (std::find(have.begin(), have.end(), text::lower(c.name)) == have.end() &&
            tr.execute(db::addColumnSql("KARVO_R_AnaRepByMCR", c, tr.dialect())) != 0)
            return false;
    }
    return true;
}

// What one statement covers: one block (bound :blk and :nxt, the code after it) or, with
// `blocks` set, the district's school codes (:dist, :dnxt) in the listed blocks (:b0, :b1, ...).
// Every statement binds the year :yr first, then these codes.
struct Scope {
    size_t blocks = 0;

    // The condition on a school-code column; `listed` adds the test of the listed blocks (one
    // block is listed already).
    std::string codes(const std::string& col, bool listed = true) const {
        if (blocks == 0) return "SUBSTR(" + col + ", 1, 6) = :blk AND " + col + " >= :blk AND " + col + " < :nxt";
        std::string s = "SUBSTR(" + col + ", 1, 4) = :dist AND " + col + " >= :dist AND " + col + " < :dnxt";
        if (!listed) return s;
        s += " AND SUBSTR(" + col + ", 1, 6) IN (";
        for (size_t i = 0; i < blocks; ++i) s += (i ? ", :b" : ":b") + std::to_string(i);
        return s + ")";
    }
};

db::Values blockBinds(const std::string& year, const std::string& blk) { return {year, blk, builders::nextCode(blk)}; }

db::Values districtBinds(const std::string& year, const std::string& district, const std::vector<Block>& blocks) {
    db::Values v{year, district, builders::nextCode(district)};
    for (const auto& b : blocks) v.emplace_back(b.code);
    return v;
}

// A base-row column and the expression that gives it.
struct Column {
    std::string name, expr;
};
using Columns = std::vector<Column>;

std::string names(const Columns& cols) {
    std::string s;
    for (const auto& c : cols) s += (s.empty() ? "" : ", ") + c.name;
    return s;
}
std::string exprs(const Columns& cols) {
    std::string s;
    for (const auto& c : cols) s += (s.empty() ? "" : ", ") + c.expr;
    return s;
}

// The teacher counts of each school by sex (as tc).
std::string teacherCounts(const Scope& sc, bool listed) {
    return "SELECT SchCd, SUM(CASE WHEN Sex = 1 AND SlNo IS NOT NULL THEN 1 ELSE 0 END) AS m, "
           "SUM(CASE WHEN Sex = 2 AND SlNo IS NOT NULL THEN 1 ELSE 0 END) AS f, "
           "SUM(CASE WHEN COALESCE(Sex, 9) = 9 AND SlNo IS NOT NULL THEN 1 ELSE 0 END) AS nr "
           "FROM KARVO_Teacher WHERE Ac_Year = :yr AND " +
           sc.codes("SchCd", listed) + " GROUP BY SchCd";
}
const Columns kTeacherColumns = {{"TCH_M", "COALESCE(tc.m, 0)"}, {"TCH_F", "COALESCE(tc.f, 0)"},
                                 {"TCH_NR", "COALESCE(tc.nr, 0)"}};

// The 2012 format's enrolment sums of each school (as e), without a default.
std::string enrolmentSums(const Scope& sc, bool listed) {
    std::string enr = "SELECT SchCd";
    const std::pair<const char*, std::string> sums[] = {
        {"b18", sumOf(1, 8, "_B")},   {"g18", sumOf(1, 8, "_G")},  {"b912", sumOf(9, 12, "_B")},
        {"g912", sumOf(9, 12, "_G")}, {"b15", sumOf(1, 5, "_B")}, {"g15", sumOf(1, 5, "_G")},
        {"b68", sumOf(6, 8, "_B")},   {"g68", sumOf(6, 8, "_G")}};
    for (const auto& [alias, expr] : sums) enr += ", SUM(" + expr + ") AS " + alias;
    return enr + " FROM KARVO_Enrolment09 WHERE Ac_Year = :yr AND " + sc.codes("SchCd", listed) +
           " AND ItemIdGroup = 1 AND CasteId IN (1, 2, 3, 4) GROUP BY SchCd";
}
const Columns kEnrolmentColumns = {{"ENR_B", "e.b18"},    {"ENR_G", "e.g18"},    {"ENR9_B", "e.b912"},
                                   {"ENR9_G", "e.g912"},  {"ENRPRI_B", "e.b15"}, {"ENRPRI_G", "e.g15"},
                                   {"ENRUPR_B", "e.b68"}, {"ENRUPR_G", "e.g68"}};

// A table joined to the school row one to one by school and year (its key), as `alias`: the
// base-row columns it gives, and their value when the table has no row of the school.
struct Joined {
    std::string table, alias;
    Columns columns;
    db::Value missing;
};

// The base row's values from the school's own row (as s) and the rows joined to it.
struct Source {
    std::string table;
    Columns columns;  // of s
    std::vector<Joined> joined;

    // The FROM clause of them all, and every column.
    std::string from() const {
        std::string f = table + " s";
        for (const auto& j : joined)
            f += " LEFT JOIN " + j.table + " " + j.alias + " ON " + j.alias + ".SchCd = s.SchCd AND " + j.alias +
                 ".Ac_Year = s.Ac_Year";
        return f;
    }
    Columns all() const {
        Columns c = columns;
        for (const auto& j : joined) c.insert(c.end(), j.columns.begin(), j.columns.end());
        return c;
    }
};

// A null category, management or area reads as 9 (not recorded) in both formats: the columns are
// mandatory, and one school's missing code must not cost its block every row.
Source source(bool f2012) {
    Columns c = {{"SCHCD", "s.SchCd"},
                 {"AC_YEAR", "s.Ac_Year"},
                 {"SCHCAT", "COALESCE(s.SchCat, 9)"},
                 {"SCHMGT", "COALESCE(s.SchMgt, 9)"},
                 {"RURURB", "COALESCE(s.RurUrb, 9)"},
                 {"CluCd", "s.CluCd"}};
    if (f2012) {
        c.push_back({"SchMgtS", "s.SchMgtS"});
        c.push_back({"SchMgtHs", "s.SchMgtHs"});
        Columns b = {{"TOT_CLS", "COALESCE(b.ClRooms, 0) + COALESCE(b.TotCls9, 0) + COALESCE(b.TotCls10, 0) + "
                                 "COALESCE(b.TotCls11, 0) + COALESCE(b.TotCls12, 0)"}};
        for (const char* n : {"9", "10", "11", "12"})
            b.push_back({std::string("CLS") + n, std::string("COALESCE(b.TotCls") + n + ", 0)"});
        b.push_back({"CLS1to8", "COALESCE(b.ClRooms, 0)"});
        return {"KARVO_Master", c, {{"KARVO_BldEqp", "b", b, db::Value(0)}}};
    }
    std::string b912, g912;
    for (int n = 9; n <= 12; ++n)
        for (const char* grp : {"G", "C", "T", "O"}) {
            const std::string col = "e.C" + std::to_string(n) + grp;
            b912 += (b912.empty() ? "" : " + ") + ("COALESCE(" + col + "B, 0)");
            g912 += (g912.empty() ? "" : " + ") + ("COALESCE(" + col + "G, 0)");
        }
    const Columns t = {{"ENR_B", sumOf(1, 8, "_TOTB", "t.")},    {"ENR_G", sumOf(1, 8, "_TOTG", "t.")},
                       {"ENRPRI_B", sumOf(1, 5, "_TOTB", "t.")}, {"ENRPRI_G", sumOf(1, 5, "_TOTG", "t.")},
                       {"ENRUPR_B", sumOf(6, 8, "_TOTB", "t.")}, {"ENRUPR_G", sumOf(6, 8, "_TOTG", "t.")}};
    return {"KARVO_KeyVar",
            c,
            {{"KARVO_BldEqp", "b", {{"TOT_CLS", "COALESCE(b.ClRooms, 0)"}}, db::Value(0)},
             {"KARVO_TotEnrolment", "t", t, db::Value(0)},
             {"KARVO_Enrolment912", "e", {{"ENR9_B", b912}, {"ENR9_G", g912}}, db::Value(0)}}};
}

std::string openSchools(const Scope& sc) {
    return " WHERE s.Ac_Year = :yr AND " + sc.codes("s.SchCd") + " AND COALESCE(s.SchStatus, 1) = 0";
}

// The base rows of the scope in one INSERT ... SELECT, with the teacher counts (or 0, to be added
// school by school).
std::string baseInsert(bool f2012, bool teachers, const Scope& sc) {
    const Source src = source(f2012);
    Columns cols = src.all();
    std::string from = src.from();
    if (f2012) {
        cols.insert(cols.end(), kEnrolmentColumns.begin(), kEnrolmentColumns.end());
        from += " LEFT JOIN (" + enrolmentSums(sc, false) + ") e ON e.SchCd = s.SchCd";
    }
    if (teachers) {
        cols.insert(cols.end(), kTeacherColumns.begin(), kTeacherColumns.end());
        from += " LEFT JOIN (" + teacherCounts(sc, false) + ") tc ON tc.SchCd = s.SchCd";
    } else {
        for (const auto& t : kTeacherColumns) cols.push_back({t.name, "0"});
    }
    return "INSERT INTO KARVO_R_AnaRepByMCR (" + names(cols) + ") SELECT " + exprs(cols) + " FROM " + from +
           openSchools(sc);
}

// The 2012 format's enrolment sums from the school's totals row just rebuilt from the same
// enrolment items: each total is the items' sum, so their sum is the items' sum, and a school
// without items has no totals row and gets null.
Columns rebuiltTotalsColumns() {
    auto plain = [](int from, int to, const char* suffix) {
        std::string s;
        for (int c = from; c <= to; ++c) s += (s.empty() ? "t.C" : " + t.C") + std::to_string(c) + suffix;
        return s;
    };
    return {{"ENR_B", plain(1, 8, "_TOTB")},    {"ENR_G", plain(1, 8, "_TOTG")},
            {"ENR9_B", plain(9, 12, "_TOTB")},  {"ENR9_G", plain(9, 12, "_TOTG")},
            {"ENRPRI_B", plain(1, 5, "_TOTB")}, {"ENRPRI_G", plain(1, 5, "_TOTG")},
            {"ENRUPR_B", plain(6, 8, "_TOTB")}, {"ENRUPR_G", plain(6, 8, "_TOTG")}};
}

// The base rows' own columns and sources once the scope's totals are what the rows read: in the
// 2012 format the totals just rebuilt from the enrolment items.
Source totalledSource(bool f2012) {
    Source src = source(f2012);
    if (f2012) src.joined.push_back({"KARVO_TotEnrolment", "t", rebuiltTotalsColumns(), db::Value()});
    return src;
}

// The base rows of the scope with their teacher counts in one INSERT ... SELECT; in the 2012
// format the scope's totals must have been rebuilt.
std::string totalledInsert(bool f2012, const Scope& sc) {
    const Source src = totalledSource(f2012);
    Columns cols = src.all();
    cols.insert(cols.end(), kTeacherColumns.begin(), kTeacherColumns.end());
    return "INSERT INTO KARVO_R_AnaRepByMCR (" + names(cols) + ") SELECT " + exprs(cols) + " FROM " + src.from() +
           " LEFT JOIN (" + teacherCounts(sc, true) + ") tc ON tc.SchCd = s.SchCd" + openSchools(sc);
}

// The base rows of the scope read school by school in code order, the joined tables' values and
// the teacher counts put beside them; the columns they fill. Each joined table is read on its own
// over the scope's codes: a server that joined them would look each school up in each table. In
// the 2012 format the scope's totals must have been rebuilt.
bool readBaseRows(db::Transaction& tr, bool f2012, const Scope& sc, const db::Values& binds,
                  std::vector<db::Values>& rows, std::vector<std::string>& columns) {
    const Source src = totalledSource(f2012);
    Columns cols = src.all();
    cols.insert(cols.end(), kTeacherColumns.begin(), kTeacherColumns.end());
    columns.clear();
    for (const auto& c : cols) columns.push_back(c.name);
    std::vector<builders::SchoolPart> parts;
    for (const auto& j : src.joined)
        parts.push_back({"SELECT " + j.alias + ".SchCd, " + exprs(j.columns) + " FROM " + j.table + " " + j.alias +
                             " WHERE " + j.alias + ".Ac_Year = :yr AND " + sc.codes(j.alias + ".SchCd"),
                         db::Values(j.columns.size(), j.missing)});
    parts.push_back({teacherCounts(sc, true), {db::Value(0), db::Value(0), db::Value(0)}});
    return builders::schoolRows(tr,
                                "SELECT " + exprs(src.columns) + " FROM " + src.table + " s" + openSchools(sc) +
                                    " ORDER BY s.SchCd",
                                parts, binds, rows);
}

const char* kTeacherUpdate =
    "UPDATE KARVO_R_AnaRepByMCR SET "
    "TCH_M = TCH_M + (SELECT COUNT(t.SlNo) FROM KARVO_Teacher t WHERE t.SchCd = KARVO_R_AnaRepByMCR.SchCd AND "
    "t.Ac_Year = KARVO_R_AnaRepByMCR.Ac_Year AND t.Sex = 1), "
    "TCH_F = TCH_F + (SELECT COUNT(t.SlNo) FROM KARVO_Teacher t WHERE t.SchCd = KARVO_R_AnaRepByMCR.SchCd AND "
    "t.Ac_Year = KARVO_R_AnaRepByMCR.Ac_Year AND t.Sex = 2), "
    "TCH_NR = TCH_NR + (SELECT COUNT(t.SlNo) FROM KARVO_Teacher t WHERE t.SchCd = KARVO_R_AnaRepByMCR.SchCd AND "
    "t.Ac_Year = KARVO_R_AnaRepByMCR.Ac_Year AND COALESCE(t.Sex, 9) = 9) "
    "WHERE SUBSTR(SchCd, 1, 6) = ? AND Ac_Year = ? AND SchCd >= ? AND SchCd < ?";

// The totals of the scope's schools from their enrolment items of castes 1 to 4 (one row each,
// by the key). `joined` reads each school's four rows by the key and adds them instead of the 24
// grouped sums: the same totals, cheaper on SQLite, where the aggregates cost more than the
// lookups.
std::string totalsInsert(const Scope& sc, bool joined) {
    static const char* const kCaste[] = {"a", "b", "c", "d"};
    std::string cols, sums;
    for (int c = 1; c <= 12; ++c)
        for (const char* s : {"B", "G"}) {
            const std::string n = "C" + std::to_string(c) + "_";
            cols += ", " + n + "TOT" + s;
            if (!joined) {
                sums += ", SUM(COALESCE(" + n + s + ", 0))";
                continue;
            }
            sums += ", ";
            for (int k = 0; k < 4; ++k)
                sums += (k ? " + COALESCE(" : "COALESCE(") + std::string(kCaste[k]) + "." + n + s + ", 0)";
        }
    const std::string items =
        " FROM KARVO_Enrolment09 WHERE Ac_Year = :yr AND ItemIdGroup = 1 AND CasteId IN (1, 2, 3, 4) AND " +
        sc.codes("SchCd");
    const std::string head = "INSERT INTO KARVO_TotEnrolment (SCHCD, AC_YEAR" + cols + ") SELECT ";
    if (!joined) return head + "SchCd, Ac_Year" + sums + items + " GROUP BY SchCd, Ac_Year";
    std::string from = " FROM (SELECT DISTINCT SchCd, Ac_Year" + items + ") k";
    for (int k = 0; k < 4; ++k) {
        const std::string a = kCaste[k];
        from += " LEFT JOIN KARVO_Enrolment09 " + a + " ON " + a + ".SchCd = k.SchCd AND " + a +
                ".Ac_Year = k.Ac_Year AND " + a + ".ItemIdGroup = 1 AND " + a + ".CasteId = " + std::to_string(k + 1);
    }
    return head + "k.SchCd, k.Ac_Year" + sums + from;
}

std::string totalsDelete(const Scope& sc) {
    return "DELETE FROM KARVO_TotEnrolment WHERE Ac_Year = :yr AND " + sc.codes("SchCd");
}

class BaseRun {
public:
    BaseRun(rt::Context& ctx, const std::string& year, bool f2012) : r(ctx, year), f2012(f2012) {}

    void run() {
        r.ctx.ui.setPointer(rt::Pointer::HourGlass);
        if (!addColumns(r.tr, f2012)) {
            r.fail("Error in Adding Columns to KARVO_R_AnaRepByMCR");
            return;
        }
        const std::string src = f2012 ? "KARVO_Master" : "KARVO_KeyVar";
        const std::string next = builders::nextCode(r.district);
        r.start(builders::countBlocks(r.tr, src, r.district, ""));
        r.labels(" F_Sch_AnaRepByMCR", " Schools With Enrolnment, Classrooms, Teachers", " S-99");
        r.tstatename = builders::readStateName(r.tr, r.district, r.year);
        std::vector<std::pair<std::string, db::Values>> deletes{
            {"DELETE FROM KARVO_R_AnaRepByMCR WHERE Ac_Year = ? AND SUBSTR(SchCd, 1, 4) = ? AND SchCd >= ? AND "
             "SchCd < ?",
             {r.year, r.district, r.district, next}}};
        if (f2012)
            deletes.push_back({"DELETE FROM KARVO_Cluster WHERE LENGTH(TRIM(CluCd)) = 8 AND SUBSTR(CluCd, 1, 4) = ? "
                               "AND CluCd >= ? AND CluCd < ?",
                               {r.district, r.district, next}});
        if (!r.deleteOldRows(deletes)) return;
        std::vector<Block> blocks;
        if (!r.openDistrictBlocks(src, f2012, blocks)) return;
        // The whole district's statements in one group, then each block's progress as the block
        // loop shows it; when the group fails, block by block.
        db::GroupOutcome whole = db::GroupOutcome::Undone;
        if (builders::districtWide(blocks, r.district)) {
            r.wholeDistrict(blocks.size());
            whole = districtGrouped(blocks);
        }
        if (whole == db::GroupOutcome::NotUndone) {
            r.fail("Error in Declaring School Cursor");
            return;
        }
        if (whole == db::GroupOutcome::Done) {
            for (const auto& b : blocks) {
                r.enterBlock(b, true);
                r.status("Preparing database");
                if (auto it = lastOfBlock.find(b.code); it != lastOfBlock.end()) {
                    lastSchool = it->second;
                    r.status("Data Processing for " + lastSchool + " is in Progress...");
                }
                r.leaveBlock();
            }
            blocks.clear();
        }
        // The base rows with their teacher counts in one statement; when that fails, the rows alone
        // and the teacher counts added after them.
        const Scope block;
        const std::string counted = insertSql(true, block);
        const std::string insert = insertSql(false, block);
        for (const auto& b : blocks) {
            r.enterBlock(b, true);
            r.status("Preparing database");
            const db::Values binds = blockBinds(r.year, b.code);
            const Grouped grouped = blockGrouped(b.code, binds, counted);
            if (grouped == Grouped::Done) {
                r.leaveBlock();
                continue;
            }
            auto insertFailed = [&] {
                r.box(f2012 ? "Error in Insert for school " + b.code : "Error in Insert", r.tr.SQLErrText);
                r.fail("Error in Declaring School Cursor");
            };
            if (grouped == Grouped::NotUndone) {
                insertFailed();
                return;
            }
            // The block again statement by statement, each failure reported where it happens: the
            // rows with their teacher counts when it was a later statement that failed, else (or
            // when that fails now) the rows alone.
            bool withTeachers = false;
            if (grouped == Grouped::LaterFailed) withTeachers = r.tr.execute(counted, binds) == 0;
            if (!withTeachers) {
                if (r.tr.execute(insert, binds) != 0) {
                    insertFailed();
                    return;
                }
            }
            if (!teachers(b.code, withTeachers)) return;
            totals(b.code);
            r.leaveBlock();
        }
        if (r.tr.commit() != 0) {
            r.fail("Error in Commit");
            return;
        }
        if (!r.check(r.tr.execute("UPDATE KARVO_R_AnaRepByMCR SET CluCd = NULL WHERE SUBSTR(SchCd, 1, 4) = ? AND "
                                  "Ac_Year = ? AND SchCd >= ? AND SchCd < ? AND LENGTH(TRIM(CluCd)) <> 10",
                                  {r.district, r.year, r.district, next}),
                     "Error in Update of Cluster Code for " + lastSchool))
            return;
        r.finish();
    }

private:
    Run r;
    const bool f2012;
    std::string lastSchool;
    std::map<std::string, std::string> lastOfBlock;  // the last school code of each block's rows

    std::string insertSql(bool teachers, const Scope& sc) const { return baseInsert(f2012, teachers, sc); }
    bool joinedTotals() const { return r.tr.dialect().backend() == db::BackendKind::SQLite; }

    // The listed blocks' base rows with their teacher counts, read and written in batches, and
    // their totals, under one group: when a statement fails, back where it began (Undone) or,
    // when that cannot be done, NotUndone.
    // The older format's rows carry the totals as they stood, so it rebuilds them after; the 2012
    // format's rows carry the sums of the enrolment items, which the rebuilt totals hold.
    db::GroupOutcome districtGrouped(const std::vector<Block>& blocks) {
        const Scope sc{blocks.size()};
        const db::Values binds = districtBinds(r.year, r.district, blocks);
        db::StatementGroup group(r.tr);
        std::vector<db::Values> rows;
        std::vector<std::string> columns;
        auto rebuild = [&] {
            return deleteTotals(blocks, sc, binds) && r.tr.execute(totalsInsert(sc, joinedTotals()), binds) == 0;
        };
        // SQLite writes the rows fastest with one INSERT ... SELECT; on PostgreSQL the rows come back
        // and go out in batches, the form measured fastest there.
        const bool inDatabase = r.tr.backend() == db::BackendKind::SQLite;
        auto write = [&] {
            if (inDatabase) return r.tr.execute(totalledInsert(f2012, sc), binds) == 0 && lastSchools(sc, binds);
            if (!readBaseRows(r.tr, f2012, sc, binds, rows, columns) ||
                r.tr.insertRows("KARVO_R_AnaRepByMCR", columns, rows) != 0)
                return false;
            lastOfBlock.clear();
            for (const auto& row : rows) {
                const std::string sch = row[0].toString();
                lastOfBlock[sch.substr(0, 6)] = sch;
            }
            return true;
        };
        // The 2012 format's totals are rebuilt before its rows, the older format's after them.
        const bool done = f2012 ? rebuild() && write() : write() && rebuild();
        return group.settle(done);
    }

    // The last school code of each block among the base rows just written.
    bool lastSchools(const Scope& sc, const db::Values& binds) {
        db::ResultSet rs;
        if (r.tr.query("SELECT SUBSTR(SchCd, 1, 6), MAX(SchCd) FROM KARVO_R_AnaRepByMCR WHERE Ac_Year = :yr AND " +
                           sc.codes("SchCd") + " GROUP BY SUBSTR(SchCd, 1, 6)",
                       binds, rs) != 0)
            return false;
        lastOfBlock.clear();
        for (const auto& row : rs.rows) lastOfBlock[row[0].toString()] = row[1].toString();
        return true;
    }

    // Deletes the totals of the year that the rebuild replaces: those of every block of the scope
    // in the 2012 format; in the older one only those of blocks with enrolment items of the year,
    // as the totals are that format's only enrolment source. False when a statement fails.
    bool deleteTotals(const std::vector<Block>& blocks, const Scope& sc, const db::Values& binds) {
        if (f2012) return r.tr.execute(totalsDelete(sc), binds) == 0;
        std::set<std::string> withItems;
        if (sc.blocks == 0) {
            db::ResultSet rs;
            if (r.tr.query("SELECT DISTINCT SUBSTR(SchCd, 1, 6) FROM KARVO_Enrolment09 WHERE Ac_Year = :yr AND " +
                               sc.codes("SchCd"),
                           binds, rs) != 0)
                return false;
            for (const auto& row : rs.rows) withItems.insert(row[0].toString());
        } else {
            const auto items = builders::blocksOfDistrict(r.tr, "KARVO_Enrolment09", r.district, r.year);
            if (!items) return false;
            withItems.insert(items->begin(), items->end());
        }
        std::vector<Block> kept;
        for (const auto& b : blocks)
            if (withItems.count(b.code)) kept.push_back(b);
        if (kept.empty()) return true;
        if (sc.blocks == 0) return r.tr.execute(totalsDelete(sc), binds) == 0;
        return r.tr.execute(totalsDelete(Scope{kept.size()}), districtBinds(r.year, r.district, kept)) == 0;
    }

    enum class Grouped { Done, InsertFailed, LaterFailed, NotUndone };
    // The block's statements under one group when all of them succeed; otherwise the block is
    // back at its start and says where the group stopped, or (NotUndone) that it could not be
    // taken back, the failure's error text naming both.
    Grouped blockGrouped(const std::string& blk, const db::Values& binds, const std::string& counted) {
        db::StatementGroup group(r.tr);
        if (r.tr.execute(counted, binds) != 0)
            return group.undoKeepingResult() ? Grouped::InsertFailed : Grouped::NotUndone;
        if (teachers(blk, true, true) && totals(blk, true)) return Grouped::Done;
        return group.undoKeepingResult() ? Grouped::LaterFailed : Grouped::NotUndone;
    }

    // The teacher counts of the block's base rows, unless the insert brought them: one update for
    // the block; when it fails, school by school with the boxes of each failure. Quiet: a failure
    // only answers false.
    bool teachers(const std::string& blk, bool counted, bool quiet = false) {
        db::ResultSet schools;
        const std::string nxt = builders::nextCode(blk);
        if (r.tr.query("SELECT SchCd FROM KARVO_R_AnaRepByMCR WHERE SUBSTR(SchCd, 1, 6) = ? AND Ac_Year = ? AND "
                       "SchCd >= ? AND SchCd < ? ORDER BY SchCd",
                       {blk, r.year, blk, nxt}, schools) != 0)
            return quiet ? false : r.fail("Error in Opening School Cursor");
        if (schools.rows.empty()) return true;
        lastSchool = schools.rows.back()[0].toString();
        bool updated = counted;
        if (!updated) updated = r.tr.execute(kTeacherUpdate, {blk, r.year, blk, nxt}) == 0;
        if (updated) {
            r.status("Data Processing for " + lastSchool + " is in Progress...");
            return true;
        }
        const std::string src = f2012 ? "KARVO_Master" : "KARVO_KeyVar";
        for (const auto& row : schools.rows) {
            const std::string sch = row[0].toString();
            std::int32_t mgt = 0, cat = 0, rur = 0;
            std::int64_t m = 0, f = 0, nr = 0;
            if (r.tr.selectInto("SELECT COALESCE(s.SchMgt, 9), COALESCE(s.SchCat, 9), COALESCE(s.RurUrb, 9), "
                                "SUM(CASE WHEN t.Sex = 1 AND t.SlNo IS NOT NULL THEN 1 ELSE 0 END), "
                                "SUM(CASE WHEN t.Sex = 2 AND t.SlNo IS NOT NULL THEN 1 ELSE 0 END), "
                                "SUM(CASE WHEN COALESCE(t.Sex, 9) = 9 AND t.SlNo IS NOT NULL THEN 1 ELSE 0 END) "
                                "FROM " + src + " s LEFT JOIN KARVO_Teacher t ON t.SchCd = s.SchCd AND "
                                "t.Ac_Year = s.Ac_Year WHERE s.Ac_Year = ? AND s.SchCd = ? "
                                "GROUP BY s.SchMgt, s.SchCat, s.RurUrb",
                                {r.year, sch}, {&mgt, &cat, &rur, &m, &f, &nr}) != 0) {
                if (!f2012) return r.fail("Error in Selecting Teachers for School : " + sch);
                r.box("Error in Selecting Teachers", "School Code : " + sch + "\r" + r.tr.SQLErrText);
                continue;
            }
            r.status("Data Processing for " + sch + " is in Progress...");
            if (r.tr.execute("UPDATE KARVO_R_AnaRepByMCR SET TCH_M = TCH_M + ?, TCH_F = TCH_F + ?, TCH_NR = TCH_NR + ? "
                             "WHERE SchCd = ? AND Ac_Year = ? AND SchMgt = ? AND RurUrb = ? AND SchCat = ?",
                             {m, f, nr, sch, r.year, mgt, rur, cat}) != 0) {
                if (!f2012) return r.fail("Error in Update of " + sch);
                r.box("Error in Update of " + sch, r.tr.SQLErrText);
            }
        }
        return true;
    }

    // The block's totals of the year rebuilt from KARVO_Enrolment09. In the older format a block
    // without such rows keeps the totals it has: they are this format's only enrolment source.
    // Quiet: any failure answers false and shows nothing.
    bool totals(const std::string& blk, bool quiet = false) {
        const Scope block;
        const db::Values binds = blockBinds(r.year, blk);
        if (!deleteTotals({Block{blk, ""}}, block, binds) && quiet) return false;
        if (r.tr.execute(totalsInsert(block, joinedTotals()), binds) != 0) {
            if (quiet) return false;
            r.box("Error in Inserting into Karvo_TotEnrolment", r.tr.SQLErrText);
        }
        return true;
    }
};

}  // namespace

void anaRepByMcr(rt::Context& ctx, const std::string& year, bool format2012) {
    BaseRun(ctx, year, format2012).run();
}

}  // namespace tavo::school_year
