#pragma once
// The SQL text of the count builder (builders/count.h): the counting statements, the zero-row
// grid with the counts, the updates and the keys, as functions of a member's values alone. No
// database is read; the run (builders/count.cpp) binds and executes them.
//
// Binds by name: :yr (the run's year), :pyr (the year before), :blk and :nxt (the unit's code and
// the code after it), :dist and :dnxt (the district's, for a whole district's statement), and in
// keyCondition :rep, :mgt, :rur, :seq, :cat.
#include <map>
#include <string>
#include <vector>

#include "builders/count.h"
#include "platform/db/value.h"

namespace tavo::builders::countsql {

// The values as a derived table of one column `alias`: "(SELECT 1 AS MgtId UNION ALL SELECT 2)";
// no values give a table without rows.
std::string unionOf(const std::vector<int>& values, const char* alias);

// What one counting statement counts: its condition (may be empty) and the class expression
// (empty: the one SeqId `seq`), over which rows (the FROM clause, the joined table's code column,
// the year bound: :yr the run's, :pyr the previous one) and with which values (empty: the
// columns' own).
struct Counting {
    std::string condition;
    std::string classExpr;
    int seq = 0;
    std::string from, joinedCode;
    std::string year = ":yr";
    std::vector<std::string> measures = {};
};

// The member's own counting, with the given condition, class and SeqId.
Counting memberCounting(const CountBuilder& b, std::string condition, std::string classExpr, int seq);
// One pass alone: the member's condition and the pass's, over the pass's rows where it has its own.
Counting passCounting(const CountBuilder& b, const CountPass& p);

// The length of the outer loop's unit code: a block (6), the district of a district pass (4), a
// state (2).
int unitLength(const CountBuilder& b);

// The grouped count of one block (or, byBlock, of a whole district, one group set per block):
// [Blk,] MgtId, RurUrb, SeqId, then one value per count column. A null management or area counts
// as 9, in the same group as a recorded 9 (unless the member keeps them null). `server`: written
// for PostgreSQL's planner. `codeLength`: the length of the code bound as :blk (a block, or the
// district of a district pass).
std::string countingSql(const CountBuilder& b, const Counting& n, bool server, bool byBlock = false,
                        int codeLength = 6);

// The values of a statement's placeholders by name (matched without regard to case), in the order
// the statement first uses them; a name without a value binds null.
db::Values bindsByName(const std::string& sql, const std::map<std::string, db::Value>& values);

// Where a fetched group's values start: after management, area, class and the category if any.
size_t firstValue(const CountBuilder& b);

// The block's (or a district pass's) zero rows and counts in one statement.
std::string blockInsertSql(const CountBuilder& b, bool server, int codeLength = 6);
// The given blocks' zero rows and counts in one statement, the counts of one grouped scan of the
// district: the same rows as the block statements one after the other. Binds: the year, the
// block codes, the district and the code after it.
std::string districtInsertSql(const CountBuilder& b, size_t blocks, bool server);
// The key columns of a row of the table, before its count columns: "DistCd, Ac_Year, MgtId, ...".
std::string keyColumns(const CountBuilder& b);
// A grid statement (block or district) that writes its rows over the rows of the same keys already
// in the table (SQLite's upsert on the table's key): each written column takes the row's value and
// each of `otherColumns` (the table's columns that are neither key nor written) null, as in a new
// row. So a re-compile rewrites the year's rows in place rather than deleting and inserting them;
// a row that holds those values already is not written.
std::string inPlaceSql(const CountBuilder& b, const std::string& insert, const std::vector<std::string>& otherColumns);
// Deletes the member's rows of the district (bound :yr, :dist, :dnxt; of its own SeqIds when
// `ownSeqIds`) whose key lies outside the grid it writes over the given blocks (bound :b0, :b1,
// ...): a block, management, category, area or SeqId the grid no longer has.
std::string outsideGridDeleteSql(const CountBuilder& b, size_t blocks, bool ownSeqIds);
// The number of the member's rows of the district that delete looks among (bound :yr, :dist,
// :dnxt): as many as the grid's cells once the grid is written, none lies outside it. With `any`,
// 1 when there is such a row, 0 when there is none.
std::string memberRowsSql(const CountBuilder& b, bool ownSeqIds, bool any);
// 1 when the member counts any rows of the district (bound :yr or :pyr, :dist, :dnxt), 0 when
// there are none: the district's grid then holds only empty cells. The rows the counting reads,
// not its groups, stopping at the first.
std::string districtCountsAnySql(const CountBuilder& b, bool server);
// The member's rows of the district (as memberRowsSql counts them), and among them those inside
// the grid over the given blocks (bound :b0, :b1, ...) that hold what a grouped grid writes into a
// cell nothing is counted in: 0 in each count column (null in a column left null without rows)
// and null in each of `otherColumns`.
std::string emptyGridRowsSql(const CountBuilder& b, size_t blocks, bool ownSeqIds,
                             const std::vector<std::string>& otherColumns);
// Whether the member's counts are one statement (no pass reads rows of its own): its groups then
// have a key each.
bool oneCounting(const CountBuilder& b);
// A re-compile in place of a member counted in one statement, in three steps over the district's
// counts kept in a temporary `table`: the counts (countsTableSql, bound :yr or :pyr, :dist, :dnxt);
// the cells of the grid over the given blocks that have counts written over their old rows
// (countedCellsInPlaceSql, as the grid statement in place writes them); then the member's rows
// of the district (as memberRowsSql counts them) and among them those inside the grid that are
// either such a cell or hold what the grid writes into a cell without counts
// (keptGridRowsSql). Where both numbers are the grid's cells the rows are the grid the grid
// statement writes, and it need not run: each cell is one row, each row a cell, the counted ones
// just written and the others empty. Otherwise the grid statement runs over the counts kept
// (gridFromCountsSql, written in place).
std::string countsTableSql(const CountBuilder& b, const std::string& table);
std::string countedCellsInPlaceSql(const CountBuilder& b, size_t blocks, const std::string& table,
                                   const std::vector<std::string>& otherColumns);
std::string keptGridRowsSql(const CountBuilder& b, size_t blocks, bool ownSeqIds, const std::string& table,
                            const std::vector<std::string>& otherColumns);
std::string gridFromCountsSql(const CountBuilder& b, size_t blocks, const std::string& table);
// The block's counts set into its existing rows (a member that writes no rows).
std::string blockUpdateSql(const CountBuilder& b, bool server);
// The given blocks' counts set into their rows in one statement, the counts of one grouped scan
// of the district: the same rows as the block updates one after the other. Only for a member
// counted per group: one row a block takes null sums from a block without schools, which a
// district's groups do not hold.
std::string districtUpdateSql(const CountBuilder& b, size_t blocks, bool server);

// One zero row of the table, its key bound in order (block, year, management, [category,] area,
// report, SeqId).
std::string zeroRowSql(const CountBuilder& b);
// The full key of a row: block, year, report, management, area, SeqId and the category if any.
std::string keyCondition(const CountBuilder& b);

// The category number in a column name ("Cat9" -> "9") for the update box titles.
std::string categoryOf(const std::string& column);

}  // namespace tavo::builders::countsql
