#include "builders/count_sql.h"

#include <algorithm>
#include <cctype>

#include "builders/stage.h"
#include "platform/db/sqltext.h"
#include "platform/db/text.h"

namespace tavo::builders::countsql {

namespace {

const char* yearParam(bool previous) { return previous ? ":pyr" : ":yr"; }

// Whether a pass reads rows of its own, so that the passes cannot be one statement over the
// member's rows.
bool ownRows(const CountPass& p) { return !p.from.empty() || !p.measures.empty() || p.previousYear; }

bool separatePasses(const CountBuilder& b) {
    return std::any_of(b.reads.passes.begin(), b.reads.passes.end(), ownRows);
}

// The member's counting: its condition and class, or its passes as one statement (each row in the
// class of the pass whose condition it meets).
Counting wholeCounting(const CountBuilder& b) {
    if (b.reads.passes.empty()) return memberCounting(b, b.reads.condition, b.reads.classExpr, b.grid.seqIds.front());
    std::string anyPass, cls = "CASE";
    for (const auto& p : b.reads.passes) {
        anyPass += (anyPass.empty() ? "(" : " OR (") + p.condition + ")";
        cls += " WHEN " + p.condition + " THEN " + std::to_string(p.seqId);
    }
    const std::string cond = b.reads.condition.empty() ? anyPass : "(" + b.reads.condition + ") AND (" + anyPass + ")";
    return memberCounting(b, cond, cls + " END", 0);
}

std::string codeExpr(const CountBuilder& b, const std::string& column) {
    const std::string c = "k." + column;
    return b.grid.nullCodesAs9 ? "COALESCE(" + c + ", 9)" : c;
}

// Every count of the member as one derived table: its one counting statement, or its passes that
// read rows of their own one after the other.
std::string allCountsSql(const CountBuilder& b, bool server, bool byBlock, int codeLength = 6) {
    if (!separatePasses(b)) return countingSql(b, wholeCounting(b), server, byBlock, codeLength);
    std::string s;
    for (const auto& p : b.reads.passes)
        s += (s.empty() ? "" : " UNION ALL ") + countingSql(b, passCounting(b, p), server, byBlock, codeLength);
    return s;
}

std::string columnList(const CountBuilder& b) {
    std::string s;
    for (const auto& c : b.writes.columns) s += ", " + c.column;
    return s;
}

}  // namespace

std::string keyColumns(const CountBuilder& b) {
    return "DistCd, Ac_Year, MgtId, " + (b.grid.categoryKey.empty() ? "" : b.grid.categoryKey + ", ") + b.grid.areaKey +
           ", RepId, SeqId";
}

namespace {

std::string managementsSql(const CountBuilder& b) {
    return b.grid.managements.empty() && !b.grid.codeRange
               ? "(SELECT DISTINCT SchMgt_Id AS MgtId FROM KARVO_SchMgt WHERE SchMgt_Id <> 0)"
               : unionOf(b.grid.managements, "MgtId");
}

// The values a grid row takes from its cell's counts c (c.MgtId null: no counts), each after a
// comma.
std::string gridValues(const CountBuilder& b) {
    std::string s;
    for (size_t i = 0; i < b.writes.columns.size(); ++i) {
        const std::string c = "c.c" + std::to_string(i);
        // One row a block takes the block's sums as they are: null over no rows, where a constant
        // figure keeps its value.
        const std::string& m = b.writes.columns[i].measure;
        const bool constant = !m.empty() && std::all_of(m.begin(), m.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); });
        s += ", " + (b.writes.nullSums && !b.grid.grouped
                         ? (constant ? "CASE WHEN c.MgtId IS NULL THEN " + m + " ELSE " + c + " END" : c)
                     : b.writes.nullSums                   ? "CASE WHEN c.MgtId IS NULL THEN 0 ELSE " + c + " END"
                     : b.writes.columns[i].nullWithoutRows ? c
                                                           : "COALESCE(" + c + ", 0)");
    }
    return s;
}

// The zero-row grid (management x area x class) left-joined to the counts c, as the values of a
// report row; `blocks` is the FROM item that gives the block code bl.Blk.
std::string gridInsertSql(const CountBuilder& b, const std::string& blocks, const std::string& counts,
                          const std::string& blockMatch) {
    const bool cat = !b.grid.categoryKey.empty();
    std::string s = "INSERT INTO " + b.writes.table + " (" + keyColumns(b) + columnList(b) +
                    ") SELECT bl.Blk, :yr, m.MgtId, " + (cat ? "ct.CatId, " : "") + "r.RurUrb, " +
                    std::to_string(b.repId) + ", s.SeqId" + gridValues(b);
    // The grid in the order of the table's key (block, management, category, area, class), so that
    // each row goes into the key's index next to the one before it.
    s += " FROM " + blocks + " bl CROSS JOIN " + managementsSql(b) + " m" +
         (cat ? " CROSS JOIN " + unionOf(b.grid.categories, "CatId") + " ct" : "") + " CROSS JOIN " +
         unionOf(b.grid.areas, "RurUrb") + " r CROSS JOIN " + unionOf(b.grid.seqIds, "SeqId") + " s LEFT JOIN (" +
         counts + ") c ON " + blockMatch + "c.MgtId = m.MgtId AND c.RurUrb = r.RurUrb AND c.SeqId = s.SeqId" +
         (cat ? " AND c.CatId = ct.CatId" : "");
    return s;
}

// Counts c set into the existing rows t of the block(s) `blocks` names: each group into the row
// of its key, or, one row a block, the block's one set of sums into its row.
std::string updateSql(const CountBuilder& b, const std::string& counts, const std::string& blocks) {
    std::string s = "UPDATE " + b.writes.table + " AS t SET ";
    for (size_t i = 0; i < b.writes.columns.size(); ++i)
        s += (i ? ", " : "") + b.writes.columns[i].column + " = c.c" + std::to_string(i);
    s += " FROM (" + counts + ") AS c WHERE " + blocks + " AND t.Ac_Year = :yr AND t.RepId = " + std::to_string(b.repId);
    if (b.grid.grouped)
        s += " AND t.MgtId = c.MgtId AND t." + b.grid.areaKey + " = c.RurUrb AND t.SeqId = c.SeqId" +
             (b.grid.categoryKey.empty() ? "" : " AND t." + b.grid.categoryKey + " = c.CatId");
    return s;
}

}  // namespace

std::string unionOf(const std::vector<int>& values, const char* alias) {
    if (values.empty()) return std::string("(SELECT 0 AS ") + alias + " WHERE 1 = 0)";
    std::string s = "(";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) s += " UNION ALL ";
        s += "SELECT " + std::to_string(values[i]) + (i ? "" : std::string(" AS ") + alias);
    }
    return s + ")";
}

Counting memberCounting(const CountBuilder& b, std::string condition, std::string classExpr, int seq) {
    return {std::move(condition), std::move(classExpr), seq,
            b.reads.from,         b.reads.joinedCode,   yearParam(b.reads.previousYear)};
}

Counting passCounting(const CountBuilder& b, const CountPass& p) {
    std::string cond = p.condition.empty()         ? b.reads.condition
                       : b.reads.condition.empty() ? p.condition
                                                   : "(" + b.reads.condition + ") AND (" + p.condition + ")";
    Counting n = memberCounting(b, std::move(cond), "", p.seqId);
    if (!p.from.empty()) {
        n.from = p.from;
        n.joinedCode = p.joinedCode;
    }
    n.year = yearParam(p.previousYear);
    n.measures = p.measures;
    return n;
}

int unitLength(const CountBuilder& b) {
    return b.grid.unit == CountBuilder::Unit::State ? 2 : b.grid.districtPasses ? 4 : 6;
}

namespace {

// The rows a counting statement reads: " FROM ... WHERE ...", the unit's codes and year.
std::string countedRows(const CountBuilder& b, const Counting& n, bool server, bool byBlock, int codeLength) {
    const std::string& code = b.reads.codeColumn;
    std::string s = " FROM " + n.from;
    // The prefix test is the exact one, the range lets the index find the codes. For a server the
    // test is wrapped so that it does not count it on top of the range it mostly repeats (it would
    // expect a handful of schools and look each one up in the joined table), and the joined table
    // gets the range too, so that both are read in code order side by side.
    const char* lo = byBlock ? ":dist" : ":blk";
    const char* hi = byBlock ? ":dnxt" : ":nxt";
    const std::string prefix =
        "SUBSTR(" + code + ", 1, " + std::to_string(byBlock ? 4 : codeLength) + ") = " + std::string(lo);
    s += " WHERE " + (server ? "COALESCE(" + prefix + ", FALSE)" : prefix) + " AND k.Ac_Year = " + n.year + " AND " +
         code + " >= " + lo + " AND " + code + " < " + hi;
    if (server && !n.joinedCode.empty())
        s += " AND " + n.joinedCode + " >= " + lo + " AND " + n.joinedCode + " < " + hi;
    if (!n.condition.empty()) s += " AND (" + n.condition + ")";
    return s;
}

}  // namespace

std::string countingSql(const CountBuilder& b, const Counting& n, bool server, bool byBlock,
                        int codeLength) {
    const std::string seq = n.classExpr.empty() ? std::to_string(n.seq) : n.classExpr;
    const std::string& code = b.reads.codeColumn;
    const std::string mgt =
        b.grid.grouped ? codeExpr(b, b.reads.mgtColumn) : std::to_string(b.grid.managements.front());
    const std::string rur = b.grid.grouped ? codeExpr(b, b.reads.rurColumn) : std::to_string(b.grid.areas.front());
    std::string s = std::string("SELECT ") + (byBlock ? "SUBSTR(" + code + ", 1, 6) AS Blk, " : "") + mgt +
                    " AS MgtId, " + rur + " AS RurUrb, " + seq + " AS SeqId";
    if (!b.grid.categoryKey.empty())
        s += ", " + (b.grid.grouped ? codeExpr(b, b.reads.catColumn) : std::to_string(b.grid.categories.front())) +
             " AS CatId";
    for (size_t i = 0; i < b.writes.columns.size(); ++i) {
        const std::string what = b.reads.sumColumn.empty() ? "1" : "COALESCE(" + b.reads.sumColumn + ", 0)";
        const auto& c = b.writes.columns[i];
        const std::string value =
            i < n.measures.size() ? n.measures[i]
            : !c.measure.empty()
                ? c.measure
                : "SUM(CASE WHEN " + (c.test.empty() ? "k.SchCat " + c.categoryTest : c.test) + " THEN " + what +
                      " ELSE 0 END)";
        s += ", " + value + " AS c" + std::to_string(i);
    }
    s += countedRows(b, n, server, byBlock, codeLength);
    std::vector<std::string> groups;
    if (byBlock) groups.push_back("SUBSTR(" + code + ", 1, 6)");
    if (b.grid.grouped) {
        groups.push_back(codeExpr(b, b.reads.mgtColumn));
        groups.push_back(codeExpr(b, b.reads.rurColumn));
    }
    if (!n.classExpr.empty()) groups.push_back(n.classExpr);
    if (!b.grid.categoryKey.empty() && b.grid.grouped) groups.push_back(codeExpr(b, b.reads.catColumn));
    for (size_t i = 0; i < groups.size(); ++i) s += (i ? ", " : " GROUP BY ") + groups[i];
    return s;
}

db::Values bindsByName(const std::string& sql, const std::map<std::string, db::Value>& values) {
    db::Values out;
    for (const auto& name : db::rewritePlaceholders(sql, [](int) { return std::string("?"); }).names) {
        const auto it = values.find(text::lower(name));
        out.push_back(it == values.end() ? db::Value() : it->second);
    }
    return out;
}

size_t firstValue(const CountBuilder& b) { return b.grid.categoryKey.empty() ? 3 : 4; }

std::string blockInsertSql(const CountBuilder& b, bool server, int codeLength) {
    return gridInsertSql(b, "(SELECT :blk AS Blk)", allCountsSql(b, server, false, codeLength), "");
}

std::string districtInsertSql(const CountBuilder& b, size_t blocks, bool server) {
    return gridInsertSql(b, blockList(blocks), allCountsSql(b, server, true), "c.Blk = bl.Blk AND ");
}

namespace {

// The upsert on the table's key that writes a row over the row of its key (inPlaceSql).
std::string overOldRows(const CountBuilder& b, const std::vector<std::string>& otherColumns) {
    std::string s = " ON CONFLICT (" + keyColumns(b) + ") DO UPDATE SET ", changed;
    for (const auto& c : b.writes.columns) {
        s += (changed.empty() ? "" : ", ") + c.column + " = excluded." + c.column;
        changed += (changed.empty() ? "" : " OR ") + c.column + " IS NOT excluded." + c.column;
    }
    for (const auto& c : otherColumns) {
        s += (changed.empty() ? "" : ", ") + c + " = NULL";
        changed += (changed.empty() ? "" : " OR ") + c + " IS NOT NULL";
    }
    // A row that holds the values already is left as it is: a re-compile of an unchanged census
    // writes none of its rows again.
    return changed.empty() ? s : s + " WHERE " + changed;
}

}  // namespace

std::string inPlaceSql(const CountBuilder& b, const std::string& insert, const std::vector<std::string>& otherColumns) {
    // "WHERE 1" parts the grid's last join condition from the upsert's ON.
    return insert + " WHERE 1" + overOldRows(b, otherColumns);
}

namespace {

// The member's rows of the district (of its own SeqIds when `ownSeqIds`).
std::string memberRowsOf(const CountBuilder& b, bool ownSeqIds) {
    std::string s = " FROM " + b.writes.table +
                    " WHERE Ac_Year = :yr AND SUBSTR(DistCd, 1, 4) = :dist AND DistCd >= :dist AND DistCd < :dnxt"
                    " AND RepId = " +
                    std::to_string(b.repId);
    if (ownSeqIds) s += " AND SeqId IN " + unionOf(b.grid.seqIds, "SeqId");
    return s;
}

}  // namespace

std::string memberRowsSql(const CountBuilder& b, bool ownSeqIds, bool any) {
    return any ? "SELECT COUNT(*) FROM (SELECT 1" + memberRowsOf(b, ownSeqIds) + " LIMIT 1) r"
               : "SELECT COUNT(*)" + memberRowsOf(b, ownSeqIds);
}

namespace {

// The key columns of a row of the table, or of a group of the counts (`counts`, as c): block,
// management, category (if any), area, class.
std::vector<std::string> keyNames(const CountBuilder& b, bool counts) {
    std::vector<std::string> k =
        counts ? std::vector<std::string>{"c.Blk", "c.MgtId"} : std::vector<std::string>{"DistCd", "MgtId"};
    if (!b.grid.categoryKey.empty()) k.push_back(counts ? "c.CatId" : b.grid.categoryKey);
    k.push_back(counts ? "c.RurUrb" : b.grid.areaKey);
    k.push_back(counts ? "c.SeqId" : "SeqId");
    return k;
}

// Whether a row's key (or a group's, `counts`) lies in the grid over the given blocks (bound :b0,
// :b1, ...): the same tests as the grid's join to the counts.
std::string inGrid(const CountBuilder& b, size_t blocks, bool counts = false) {
    const std::vector<std::string> k = keyNames(b, counts);
    std::string s = "(" + k[0] + " IN (SELECT bl.Blk FROM " + blockList(blocks) + " bl) AND " + k[1] +
                    " IN (SELECT MgtId FROM " + managementsSql(b) + ")";
    size_t at = 2;
    if (!b.grid.categoryKey.empty())
        s += " AND " + k[at++] + " IN (SELECT CatId FROM " + unionOf(b.grid.categories, "CatId") + ")";
    s += " AND " + k[at++] + " IN (SELECT RurUrb FROM " + unionOf(b.grid.areas, "RurUrb") + ")";
    return s + " AND " + k[at] + " IN (SELECT SeqId FROM " + unionOf(b.grid.seqIds, "SeqId") + "))";
}

// What a grouped grid writes into a cell nothing is counted in, as a condition on a row after
// " AND ": 0 in each count column (null in a column left null without rows) and null in each of
// `otherColumns`.
std::string emptyCell(const CountBuilder& b, const std::vector<std::string>& otherColumns) {
    std::string empty;
    for (const auto& c : b.writes.columns)
        empty += " AND " + c.column + (c.nullWithoutRows && !b.writes.nullSums ? " IS NULL" : " IS 0");
    for (const auto& c : otherColumns) empty += " AND " + c + " IS NULL";
    return empty;
}

}  // namespace

std::string outsideGridDeleteSql(const CountBuilder& b, size_t blocks, bool ownSeqIds) {
    std::string s = "DELETE" + memberRowsOf(b, ownSeqIds);
    if (blocks == 0) return s;  // no grid: every row lies outside
    return s + " AND NOT " + inGrid(b, blocks);
}

std::string districtCountsAnySql(const CountBuilder& b, bool server) {
    std::vector<Counting> countings;
    if (separatePasses(b))
        for (const auto& p : b.reads.passes) countings.push_back(passCounting(b, p));
    else
        countings.push_back(wholeCounting(b));
    std::string s;
    for (const auto& n : countings)
        s += (s.empty() ? "SELECT 1" : " UNION ALL SELECT 1") + countedRows(b, n, server, true, 6);
    return "SELECT COUNT(*) FROM (" + s + " LIMIT 1) n";
}

std::string emptyGridRowsSql(const CountBuilder& b, size_t blocks, bool ownSeqIds,
                             const std::vector<std::string>& otherColumns) {
    return "SELECT COUNT(*), COALESCE(SUM(CASE WHEN " + inGrid(b, blocks) + emptyCell(b, otherColumns) +
           " THEN 1 ELSE 0 END), 0)" + memberRowsOf(b, ownSeqIds);
}

bool oneCounting(const CountBuilder& b) { return !separatePasses(b); }

std::string countsTableSql(const CountBuilder& b, const std::string& table) {
    return "CREATE TEMP TABLE " + table + " AS SELECT * FROM (" + allCountsSql(b, false, true) + ")";
}

std::string countedCellsInPlaceSql(const CountBuilder& b, size_t blocks, const std::string& table,
                                   const std::vector<std::string>& otherColumns) {
    const bool cat = !b.grid.categoryKey.empty();
    return "INSERT INTO " + b.writes.table + " (" + keyColumns(b) + columnList(b) + ") SELECT c.Blk, :yr, c.MgtId, " +
           (cat ? "c.CatId, " : "") + "c.RurUrb, " + std::to_string(b.repId) + ", c.SeqId" + gridValues(b) +
           " FROM temp." + table + " c WHERE " + inGrid(b, blocks, true) + overOldRows(b, otherColumns);
}

std::string keptGridRowsSql(const CountBuilder& b, size_t blocks, bool ownSeqIds, const std::string& table,
                            const std::vector<std::string>& otherColumns) {
    const std::vector<std::string> row = keyNames(b, false), group = keyNames(b, true);
    std::string rowKey, groupKey;
    for (size_t i = 0; i < row.size(); ++i) {
        rowKey += (i ? ", " : "") + row[i];
        groupKey += (i ? ", " : "") + group[i];
    }
    const std::string empty = "1" + emptyCell(b, otherColumns);
    return "SELECT COUNT(*), COALESCE(SUM(CASE WHEN " + inGrid(b, blocks) + " AND ((" + empty + ") OR (" + rowKey +
           ") IN (SELECT " + groupKey + " FROM temp." + table + " c WHERE " + inGrid(b, blocks, true) +
           ")) THEN 1 ELSE 0 END), 0)" + memberRowsOf(b, ownSeqIds);
}

std::string gridFromCountsSql(const CountBuilder& b, size_t blocks, const std::string& table) {
    return gridInsertSql(b, blockList(blocks), "SELECT * FROM temp." + table, "c.Blk = bl.Blk AND ");
}

std::string blockUpdateSql(const CountBuilder& b, bool server) {
    return updateSql(b, allCountsSql(b, server, false), "t.DistCd = :blk");
}

std::string districtUpdateSql(const CountBuilder& b, size_t blocks, bool server) {
    return updateSql(b, allCountsSql(b, server, true),
                     "t.DistCd = c.Blk AND t.DistCd IN (SELECT bl.Blk FROM " + blockList(blocks) + " bl)");
}

std::string zeroRowSql(const CountBuilder& b) {
    std::string s = "INSERT INTO " + b.writes.table + " (" + keyColumns(b) + columnList(b) +
                    ") VALUES (?, ?, ?, ?, ?, ?" + (b.grid.categoryKey.empty() ? "" : ", ?");
    for (size_t i = 0; i < b.writes.columns.size(); ++i) s += ", 0";
    return s + ")";
}

std::string keyCondition(const CountBuilder& b) {
    return " WHERE DistCd = :blk AND Ac_Year = :yr AND RepId = :rep AND MgtId = :mgt AND " + b.grid.areaKey +
           " = :rur AND SeqId = :seq" + (b.grid.categoryKey.empty() ? "" : " AND " + b.grid.categoryKey + " = :cat");
}

std::string categoryOf(const std::string& column) {
    std::string digits;
    for (char c : column)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

}  // namespace tavo::builders::countsql
