#include "builders/count.h"
#include "builders/stage.h"
#include "platform/db/sqltext.h"
#include "platform/runtime/signature.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

namespace tavo::builders {

namespace {

std::string unionOf(const std::vector<int>& values, const char* alias) {
    if (values.empty()) return std::string("(SELECT 0 AS ") + alias + " WHERE 1 = 0)";
    std::string s = "(";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) s += " UNION ALL ";
        s += "SELECT " + std::to_string(values[i]) + (i ? "" : std::string(" AS ") + alias);
    }
    return s + ")";
}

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

const char* yearParam(bool previous) { return previous ? ":pyr" : ":yr"; }

// The member's own counting, with the given condition, class and SeqId.
Counting memberCounting(const CountBuilder& b, std::string condition, std::string classExpr, int seq) {
    return {std::move(condition), std::move(classExpr), seq, b.from, b.joinedCode, yearParam(b.previousYear)};
}

// Whether a pass reads rows of its own, so that the passes cannot be one statement over the
// member's rows.
bool ownRows(const CountPass& p) { return !p.from.empty() || !p.measures.empty() || p.previousYear; }

bool separatePasses(const CountBuilder& b) { return std::any_of(b.passes.begin(), b.passes.end(), ownRows); }

// The member's counting: its condition and class, or its passes as one statement (each row in the
// class of the pass whose condition it meets).
Counting wholeCounting(const CountBuilder& b) {
    if (b.passes.empty()) return memberCounting(b, b.condition, b.classExpr, b.seqIds.front());
    std::string anyPass, cls = "CASE";
    for (const auto& p : b.passes) {
        anyPass += (anyPass.empty() ? "(" : " OR (") + p.condition + ")";
        cls += " WHEN " + p.condition + " THEN " + std::to_string(p.seqId);
    }
    const std::string cond = b.condition.empty() ? anyPass : "(" + b.condition + ") AND (" + anyPass + ")";
    return memberCounting(b, cond, cls + " END", 0);
}

// One pass alone.
Counting passCounting(const CountBuilder& b, const CountPass& p) {
    std::string cond = p.condition.empty()   ? b.condition
                       : b.condition.empty() ? p.condition
                                             : "(" + b.condition + ") AND (" + p.condition + ")";
    Counting n = memberCounting(b, std::move(cond), "", p.seqId);
    if (!p.from.empty()) {
        n.from = p.from;
        n.joinedCode = p.joinedCode;
    }
    n.year = yearParam(p.previousYear);
    n.measures = p.measures;
    return n;
}

std::string codeExpr(const CountBuilder& b, const std::string& column) {
    const std::string c = "k." + column;
    return b.nullCodesAs9 ? "COALESCE(" + c + ", 9)" : c;
}

// The length of the outer loop's unit code: a block, the district of a district pass, a state.
int unitLength(const CountBuilder& b) {
    return b.unit == CountBuilder::Unit::State ? 2 : b.districtPasses ? 4 : 6;
}

// The grouped count of one block (or, byBlock, of a whole district, one group set per block):
// [Blk,] MgtId, RurUrb, SeqId, then one value per count column. A null management or area counts
// as 9, in the same group as a recorded 9 (unless the member keeps them null). `server`: written
// for PostgreSQL's planner. `codeLength`: the length of the code bound as :blk (a block, or the
// district of a district pass).
std::string countingSql(const CountBuilder& b, const Counting& n, bool server, bool byBlock = false,
                        int codeLength = 6) {
    const std::string seq = n.classExpr.empty() ? std::to_string(n.seq) : n.classExpr;
    const std::string& code = b.codeColumn;
    const std::string mgt = b.grouped ? codeExpr(b, b.mgtColumn) : std::to_string(b.managements.front());
    const std::string rur = b.grouped ? codeExpr(b, b.rurColumn) : std::to_string(b.areas.front());
    std::string s = std::string("SELECT ") + (byBlock ? "SUBSTR(" + code + ", 1, 6) AS Blk, " : "") + mgt +
                    " AS MgtId, " + rur + " AS RurUrb, " + seq + " AS SeqId";
    if (!b.categoryKey.empty())
        s += ", " + (b.grouped ? codeExpr(b, b.catColumn) : std::to_string(b.categories.front())) + " AS CatId";
    for (size_t i = 0; i < b.columns.size(); ++i) {
        const std::string what = b.sumColumn.empty() ? "1" : "COALESCE(" + b.sumColumn + ", 0)";
        const auto& c = b.columns[i];
        const std::string value =
            i < n.measures.size() ? n.measures[i]
            : !c.measure.empty()
                ? c.measure
                : "SUM(CASE WHEN " + (c.test.empty() ? "k.SchCat " + c.categoryTest : c.test) + " THEN " + what +
                      " ELSE 0 END)";
        s += ", " + value + " AS c" + std::to_string(i);
    }
    s += " FROM " + n.from;
    // The prefix test is the exact one, the range lets the index find the codes. For a server the
    // test is wrapped so that it does not count it on top of the range it mostly repeats (it would
    // expect a handful of schools and look each one up in the joined table), and the joined table
    // gets the range too, so that both are read in code order side by side.
    const char* lo = byBlock ? ":dist" : ":blk";
    const char* hi = byBlock ? ":dnxt" : ":nxt";
    const std::string prefix =
        "SUBSTR(" + code + ", 1, " + std::to_string(byBlock ? 4 : codeLength) + ") = " + std::string(lo);
    s += " WHERE " + (server ? "COALESCE(" + prefix + ", FALSE)" : prefix) + " AND k.Ac_Year = " + n.year + " AND " + code +
         " >= " + lo + " AND " + code + " < " + hi;
    if (server && !n.joinedCode.empty())
        s += " AND " + n.joinedCode + " >= " + lo + " AND " + n.joinedCode + " < " + hi;
    if (!n.condition.empty()) s += " AND (" + n.condition + ")";
    std::vector<std::string> groups;
    if (byBlock) groups.push_back("SUBSTR(" + code + ", 1, 6)");
    if (b.grouped) {
        groups.push_back(codeExpr(b, b.mgtColumn));
        groups.push_back(codeExpr(b, b.rurColumn));
    }
    if (!n.classExpr.empty()) groups.push_back(n.classExpr);
    if (!b.categoryKey.empty() && b.grouped) groups.push_back(codeExpr(b, b.catColumn));
    for (size_t i = 0; i < groups.size(); ++i) s += (i ? ", " : " GROUP BY ") + groups[i];
    return s;
}

// Every count of the member as one derived table: its one counting statement, or its passes that
// read rows of their own one after the other.
std::string allCountsSql(const CountBuilder& b, bool server, bool byBlock, int codeLength = 6) {
    if (!separatePasses(b)) return countingSql(b, wholeCounting(b), server, byBlock, codeLength);
    std::string s;
    for (const auto& p : b.passes)
        s += (s.empty() ? "" : " UNION ALL ") + countingSql(b, passCounting(b, p), server, byBlock, codeLength);
    return s;
}

// The values of a statement's placeholders by name, in the order the statement first uses them.
db::Values bindsByName(const std::string& sql, const std::map<std::string, db::Value>& values) {
    db::Values out;
    for (const auto& name : db::rewritePlaceholders(sql, [](int) { return std::string("?"); }).names) {
        std::string key = name;
        for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const auto it = values.find(key);
        out.push_back(it == values.end() ? db::Value() : it->second);
    }
    return out;
}

// The academic year before the given one ("2012-13" -> "2011-12"); empty for another form.
std::string yearBefore(const std::string& year) {
    const bool form = year.size() == 7 && year[4] == '-' &&
                      std::all_of(year.begin(), year.end(), [](char c) { return c == '-' || std::isdigit(static_cast<unsigned char>(c)); });
    if (!form) return {};
    const int first = std::stoi(year.substr(0, 4));
    const int ends = first % 100;
    return std::to_string(first - 1) + "-" + (ends < 10 ? "0" : "") + std::to_string(ends);
}

std::string columnList(const CountBuilder& b) {
    std::string s;
    for (const auto& c : b.columns) s += ", " + c.column;
    return s;
}

// The key columns of a row of the table, before its count columns.
std::string keyColumns(const CountBuilder& b) {
    return "DistCd, Ac_Year, MgtId, " + (b.categoryKey.empty() ? "" : b.categoryKey + ", ") + b.areaKey +
           ", RepId, SeqId";
}

// Where a fetched group's values start: after management, area, class and the category if any.
size_t firstValue(const CountBuilder& b) { return b.categoryKey.empty() ? 3 : 4; }

std::string managementsSql(const CountBuilder& b) {
    return b.managements.empty() && !b.codeRange
               ? "(SELECT DISTINCT SchMgt_Id AS MgtId FROM KARVO_SchMgt WHERE SchMgt_Id <> 0)"
               : unionOf(b.managements, "MgtId");
}

// The zero-row grid (management x area x class) left-joined to the counts c, as the values of a
// report row; `blocks` is the FROM item that gives the block code bl.Blk.
std::string gridInsertSql(const CountBuilder& b, const std::string& blocks, const std::string& counts,
                          const std::string& blockMatch) {
    const bool cat = !b.categoryKey.empty();
    std::string s = "INSERT INTO " + b.table + " (" + keyColumns(b) + columnList(b) + ") SELECT bl.Blk, :yr, m.MgtId, " +
                    (cat ? "ct.CatId, " : "") + "r.RurUrb, " + std::to_string(b.repId) + ", s.SeqId";
    for (size_t i = 0; i < b.columns.size(); ++i) {
        const std::string c = "c.c" + std::to_string(i);
        // One row a block takes the block's sums as they are: null over no rows, where a constant
        // figure keeps its value.
        const std::string& m = b.columns[i].measure;
        const bool constant = !m.empty() && std::all_of(m.begin(), m.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); });
        s += ", " + (b.nullSums && !b.grouped       ? (constant ? "CASE WHEN c.MgtId IS NULL THEN " + m + " ELSE " + c + " END" : c)
                     : b.nullSums                   ? "CASE WHEN c.MgtId IS NULL THEN 0 ELSE " + c + " END"
                     : b.columns[i].nullWithoutRows ? c
                                                    : "COALESCE(" + c + ", 0)");
    }
    // The grid in the order of the table's key (block, management, category, area, class), so that
    // each row goes into the key's index next to the one before it.
    s += " FROM " + blocks + " bl CROSS JOIN " + managementsSql(b) + " m" +
         (cat ? " CROSS JOIN " + unionOf(b.categories, "CatId") + " ct" : "") + " CROSS JOIN " + unionOf(b.areas, "RurUrb") +
         " r CROSS JOIN " + unionOf(b.seqIds, "SeqId") + " s LEFT JOIN (" + counts + ") c ON " +
         blockMatch + "c.MgtId = m.MgtId AND c.RurUrb = r.RurUrb AND c.SeqId = s.SeqId" +
         (cat ? " AND c.CatId = ct.CatId" : "");
    return s;
}

// The block's (or a district pass's) zero rows and counts in one statement.
std::string blockInsertSql(const CountBuilder& b, bool server, int codeLength = 6) {
    return gridInsertSql(b, "(SELECT :blk AS Blk)", allCountsSql(b, server, false, codeLength), "");
}

// The given blocks' zero rows and counts in one statement, the counts of one grouped scan of the
// district: the same rows as the block statements one after the other. Binds: the year, the
// block codes, the district and the code after it.
std::string districtInsertSql(const CountBuilder& b, size_t blocks, bool server) {
    return gridInsertSql(b, blockList(blocks), allCountsSql(b, server, true), "c.Blk = bl.Blk AND ");
}

// Counts c set into the existing rows t of the block(s) `blocks` names: each group into the row
// of its key, or, one row a block, the block's one set of sums into its row.
std::string updateSql(const CountBuilder& b, const std::string& counts, const std::string& blocks) {
    std::string s = "UPDATE " + b.table + " AS t SET ";
    for (size_t i = 0; i < b.columns.size(); ++i) s += (i ? ", " : "") + b.columns[i].column + " = c.c" + std::to_string(i);
    s += " FROM (" + counts + ") AS c WHERE " + blocks + " AND t.Ac_Year = :yr AND t.RepId = " + std::to_string(b.repId);
    if (b.grouped)
        s += " AND t.MgtId = c.MgtId AND t." + b.areaKey + " = c.RurUrb AND t.SeqId = c.SeqId" +
             (b.categoryKey.empty() ? "" : " AND t." + b.categoryKey + " = c.CatId");
    return s;
}

// The block's counts set into its existing rows (a member that writes no rows).
std::string blockUpdateSql(const CountBuilder& b, bool server) {
    return updateSql(b, allCountsSql(b, server, false), "t.DistCd = :blk");
}

// The given blocks' counts set into their rows in one statement, the counts of one grouped scan
// of the district: the same rows as the block updates one after the other. Only for a member
// counted per group: one row a block takes null sums from a block without schools, which a
// district's groups do not hold.
std::string districtUpdateSql(const CountBuilder& b, size_t blocks, bool server) {
    return updateSql(b, allCountsSql(b, server, true),
                     "t.DistCd = c.Blk AND t.DistCd IN (SELECT bl.Blk FROM " + blockList(blocks) + " bl)");
}

std::string zeroRowSql(const CountBuilder& b) {
    std::string s = "INSERT INTO " + b.table + " (" + keyColumns(b) + columnList(b) + ") VALUES (?, ?, ?, ?, ?, ?" +
                    (b.categoryKey.empty() ? "" : ", ?");
    for (size_t i = 0; i < b.columns.size(); ++i) s += ", 0";
    return s + ")";
}

// The full key of a row: block, year, report, management, area, SeqId and the category if any.
std::string keyCondition(const CountBuilder& b) {
    return " WHERE DistCd = :blk AND Ac_Year = :yr AND RepId = :rep AND MgtId = :mgt AND " + b.areaKey +
           " = :rur AND SeqId = :seq" + (b.categoryKey.empty() ? "" : " AND " + b.categoryKey + " = :cat");
}

// The category number in a column name ("Cat9" -> "9") for the update box titles.
std::string categoryOf(const std::string& column) {
    std::string digits;
    for (char c : column)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

class CountRun {
public:
    CountRun(rt::Context& ctx, const CountBuilder& member, const std::string& year, Mode mode)
        : r(ctx, year), b(member), mode(mode) {}

    int run() {
        if (b.unit == CountBuilder::Unit::State) return runState();
        const std::string next = nextCode(r.district);
        std::vector<DistrictRow> districts;
        if (b.districtPasses)
            r.start(districtRows(b.districtTotalOfYear));
        else
            r.start(countBlocks(r.tr, "KARVO_KeyVar", r.district, b.countAllYears ? "" : r.year));
        const int bar = r.w().r_bar;
        r.labels(r.openedWindow() && !b.funnameOpened.empty() ? b.funnameOpened : b.funname,
                 r.openedWindow() && !b.fundescrOpened.empty() ? b.fundescrOpened : b.fundescr, b.repid);
        if (!b.moveBar) {
            r.bar_increment = 0;
            r.w().r_bar = bar;
        }
        if (b.showStateName) r.tstatename = readStateName(r.tr, r.district, r.year);

        // A run over every district of the year may write the year's rows beside the live ones
        // (builders/stage.h): the member then writes the stage, and its delete runs only where
        // the stage holds its rows already.
        YearStage* stage = stageFor(r.tr, b.table, r.year);
        const std::vector<int> ownSeqIds = b.deleteOwnSeqIds ? b.seqIds : std::vector<int>{};
        bool recordDelete = false;
        if (b.updateOnly) {
            if (stage && stage->updatesStage(r.district, b.repId)) b.table = stage->stage();
            // Nothing to delete: the rows are an earlier member's.
            r.status("Deleting");
            r.status("Initializing Districts");
            if (!r.check("Error in Declaring District Cursor")) return 0;
        } else {
            if (stage) b.table = stage->stage();
            std::string del = "DELETE FROM " + b.table +
                              " WHERE Ac_Year = ? AND SUBSTR(DistCd, 1, 4) = ? AND DistCd >= ? AND DistCd < ? AND RepId = ?";
            if (b.deleteOwnSeqIds) del += " AND SeqId IN " + unionOf(b.seqIds, "SeqId");
            std::vector<std::pair<std::string, db::Values>> deletes;
            if (!stage || stage->holds(r.district, b.repId, ownSeqIds))
                deletes.push_back({del, {r.year, r.district, r.district, next, b.repId}});
            if (!r.deleteOldRows(deletes, b.afterDelete)) return 0;
            // The delete counts once its transaction keeps it: at once, or kept open, at the end.
            if (stage && b.afterDelete != AfterDelete::KeptOpen) stage->deleted(r.district, b.repId, ownSeqIds);
            recordDelete = stage && b.afterDelete == AfterDelete::KeptOpen;
        }

        std::vector<Block> blocks;
        if (b.districtPasses) {
            if (!openDistricts(districts)) return 0;
            for (const auto& d : districts) blocks.push_back({d.code, d.name});
        } else if (!r.openDistrictBlocks("KARVO_KeyVar", false, blocks)) {
            return 0;
        }
        dropRepeatedCodes(blocks);
        if (b.codeRange && !b.updateOnly) {
            b.managements = codesBelow98("SELECT MAX(SchMgt_Id) FROM KARVO_SchMgt WHERE SchMgt_Id < 98");
            b.categories = codesBelow98("SELECT MAX(SchCat_Id) FROM KARVO_SchCat WHERE SchCat_Id < 98");
        }
        if (b.underLimit4 && primaryLimit() == 4) b.underLimit4(b);
        // The whole district in one statement, then the blocks' progress as each block would show
        // it; when the statement fails, block by block. A member that only updates the one row of
        // each block does it block by block.
        bool district = false;
        if (mode == Mode::District && !b.districtPasses && (!b.updateOnly || b.grouped) &&
            districtWide(blocks, r.district)) {
            const std::string sql = b.updateOnly ? districtUpdateSql(b, blocks.size(), server())
                                                 : districtInsertSql(b, blocks.size(), server());
            std::map<std::string, db::Value> values = years();
            for (size_t i = 0; i < blocks.size(); ++i) values["b" + std::to_string(i)] = blocks[i].code;
            values["dist"] = r.district;
            values["dnxt"] = next;
            const db::GroupOutcome whole = setBased(sql, bindsByName(sql, values));
            if (whole == db::GroupOutcome::NotUndone) return 0;
            district = whole == db::GroupOutcome::Done;
        }
        const int codeLength = unitLength(b);
        const std::string insert = b.updateOnly ? blockUpdateSql(b, server()) : blockInsertSql(b, server(), codeLength);
        for (size_t i = 0; i < blocks.size(); ++i) {
            const auto& blk = blocks[i];
            if (b.districtPasses) r.tstatename = districts[i].stateName;
            r.enterBlock(blk, b.stateCodeOnly);
            if (b.preparingText) r.status("Preparing database");
            db::GroupOutcome set = district ? db::GroupOutcome::Done : db::GroupOutcome::Undone;
            if (!district && mode != Mode::Statements) set = setBased(insert, blockBinds(insert, blk.code));
            if (set == db::GroupOutcome::NotUndone) return 0;
            if (set == db::GroupOutcome::Done) {
                if (b.passes.empty()) r.status(b.processingText);
                for (const auto& p : b.passes) r.status(p.processingText);
            } else if (!blockByStatements(blk.code, codeLength)) {
                return 0;
            }
            r.leaveBlock();
        }
        if (r.finish() && recordDelete) stage->deleted(r.district, b.repId, ownSeqIds);
        if (b.resetPointer) r.ctx.ui.setPointer(rt::Pointer::Arrow);
        return 1;
    }

private:
    Run r;
    CountBuilder b;  // the member, its grid completed by the run
    const Mode mode;

    // Codes 1 to the maximum a query gives: 1 to 9 when it fails, none when it gives null.
    std::vector<int> codesBelow98(const std::string& sql) {
        std::optional<std::int64_t> max;
        const int rc = r.tr.selectInto(sql, {}, {&max});
        const std::int64_t top = rc != 0 ? 9 : max.value_or(0);
        std::vector<int> codes;
        for (std::int64_t c = 1; c <= top; ++c) codes.push_back(static_cast<int>(c));
        return codes;
    }

    struct DistrictRow {
        std::string code, name, stateName;
    };

    // The state in isstatcd as the one unit: its name from KARVO_District, its rows keyed by the
    // state code. The unit count is the units visited (a state whose districts name it alike is
    // one unit), and the delete takes only the state's own rows, not its blocks'.
    int runState() {
        const std::string state = r.district;
        const std::string units =
            "SELECT DISTINCT SUBSTR(DistCd, 1, 2), StatName FROM KARVO_District WHERE SUBSTR(DistCd, 1, 2) = ?";
        r.start("SELECT COUNT(*) FROM (" + units + ") u", {state});
        r.labels(b.funname, r.openedWindow() && !b.fundescrOpened.empty() ? b.fundescrOpened : b.fundescr, b.repid);
        if (!r.deleteOldRows({{"DELETE FROM " + b.table + " WHERE Ac_Year = ? AND DistCd = ? AND RepId = ?",
                               {r.year, state, b.repId}}},
                             b.afterDelete))
            return 0;
        std::vector<Block> list;
        if (!r.openBlocks(units + " ORDER BY 1, 2", {state}, list)) return 0;
        dropRepeatedCodes(list);
        const int codeLength = unitLength(b);
        const std::string insert = blockInsertSql(b, server(), codeLength);
        for (const auto& u : list) {
            r.tstatename = u.name;
            r.enterBlock(u, true);
            if (b.preparingText) r.status("Preparing database");
            db::GroupOutcome set = db::GroupOutcome::Undone;
            if (mode != Mode::Statements) set = setBased(insert, blockBinds(insert, u.code));
            if (set == db::GroupOutcome::NotUndone) return 0;
            if (set == db::GroupOutcome::Done) {
                r.status(b.processingText);
            } else if (!blockByStatements(u.code, codeLength)) {
                return 0;
            }
            r.leaveBlock();
        }
        r.finish();
        return 1;
    }

    bool server() const { return r.tr.backend() == db::BackendKind::PostgreSQL; }

    // The run's year and the one before it, as the statements name them.
    std::map<std::string, db::Value> years() const { return {{"yr", r.year}, {"pyr", yearBefore(r.year)}}; }

    // The values of a statement over one unit (block, district pass or state) by name.
    db::Values blockBinds(const std::string& sql, const std::string& unit) const {
        std::map<std::string, db::Value> values = years();
        values["blk"] = unit;
        values["nxt"] = nextCode(unit);
        return bindsByName(sql, values);
    }

    // The last class of the primary stage in the district's state for the run's year: KARVO_Cycle's
    // PrLimit, 5 when it is null, 0 when the state has no cycle row or the query fails.
    std::int64_t primaryLimit() {
        std::optional<std::int64_t> limit;
        if (r.tr.selectInto("SELECT COALESCE(PrLimit, 5) FROM KARVO_Cycle WHERE StatCd = SUBSTR(?, 1, 2) AND Ac_Year = ?",
                            {r.district, r.year}, {&limit}) != 0)
            return 0;
        return limit.value_or(0);
    }

    // The total of a run of district passes: the KARVO_District rows whose code begins with the
    // district's, of the run's year or of any year (not tested: null when the count fails).
    std::optional<std::int64_t> districtRows(bool ofYear) {
        std::optional<std::int64_t> n;
        std::string sql = "SELECT COUNT(DistCd) FROM KARVO_District WHERE SUBSTR(DistCd, 1, 4) = ?";
        db::Values binds{db::Value(r.district)};
        if (ofYear) {
            sql += " AND Ac_Year = ?";
            binds.emplace_back(r.year);
        }
        (void)r.tr.selectInto(sql, binds, {&n});
        return n;
    }

    // The district passes: the distinct codes, names and state names of KARVO_District whose code
    // begins with the district's, of any year.
    bool openDistricts(std::vector<DistrictRow>& out) {
        db::ResultSet rs;
        if (r.tr.query("SELECT DISTINCT DistCd, DistName, StatName FROM KARVO_District WHERE SUBSTR(DistCd, 1, 4) = ? "
                       "ORDER BY 1, 2, 3",
                       {r.district}, rs) != 0)
            return r.fail("Error in Opening District Cursor");
        for (const auto& row : rs.rows) out.push_back({row[0].toString(), row[1].toString(), row[2].toString()});
        return true;
    }

    // A code that the cursor gives twice (two names of one block) is visited once, under its first
    // name: a second visit would meet its own zero rows and count the block's schools again.
    static void dropRepeatedCodes(std::vector<Block>& blocks) {
        std::vector<Block> once;
        for (auto& blk : blocks)
            if (std::none_of(once.begin(), once.end(), [&](const Block& o) { return o.code == blk.code; }))
                once.push_back(std::move(blk));
        blocks = std::move(once);
    }

    // One set-based statement under a group: on failure back to where it began, for the caller to
    // go on statement by statement. A failure that cannot be undone stops the run (its box shows
    // both failures, and the rollback takes the work back).
    db::GroupOutcome setBased(const std::string& insert, const db::Values& binds) {
        db::StatementGroup group(r.tr);
        const db::GroupOutcome outcome = group.settle(r.tr.execute(insert, binds) == 0);
        if (outcome == db::GroupOutcome::NotUndone) r.fail(b.updateOnly ? b.updateTitle : b.insertTitle);
        return outcome;
    }

    // The block statement by statement: zero rows one by one, then each counting statement (the
    // member's one, or its passes in turn) fetched and added into its rows.
    bool blockByStatements(const std::string& blk, int codeLength) {
        std::vector<long long> mgts(b.managements.begin(), b.managements.end());
        if (b.managements.empty() && !b.codeRange) {
            db::ResultSet rs;
            if (r.tr.query("SELECT DISTINCT SchMgt_Id FROM KARVO_SchMgt WHERE SchMgt_Id <> 0 ORDER BY 1", {}, rs) != 0)
                return r.fail(b.managementTitle);
            for (auto& row : rs.rows) mgts.push_back(row[0].toInt());
        }
        const std::string zero = zeroRowSql(b);
        if (b.updateOnly) mgts.clear();  // no zero rows
        for (long long mgt : mgts) {
            for (int rur : b.areas) {
                if (b.preparingText && b.preparingPerArea) r.status("Preparing database");
                for (int cat : b.categoryKey.empty() ? std::vector<int>{0} : b.categories) {
                    for (int seq : b.seqIds) {
                        if (b.preparingText && !b.preparingPerArea) r.status("Preparing database");
                        db::Values key{blk, r.year, mgt, rur, b.repId, seq};
                        if (!b.categoryKey.empty()) key.insert(key.begin() + 3, db::Value(cat));
                        if (r.tr.execute(zero, key) != 0)
                            r.box(b.insertTitle, b.insertTextRepSeq
                                                     ? std::to_string(b.repId) + ", " + std::to_string(seq) + " " +
                                                           r.tr.SQLErrText
                                     : b.insertTextCategoryFirst
                                         ? Run::keyText({cat, mgt, rur, b.repId, seq}, r.tr.SQLErrText)
                                         : Run::keyText({mgt, rur, b.repId, seq}, r.tr.SQLErrText));
                    }
                }
            }
        }
        if (b.passes.empty())
            return countPass(blk, codeLength, memberCounting(b, b.condition, b.classExpr, b.seqIds.front()),
                             b.processingText, b.declaringTitle, b.openingTitle);
        for (const auto& p : b.passes)
            if (!countPass(blk, codeLength, passCounting(b, p), p.processingText, p.declaringTitle, p.openingTitle))
                return false;
        return true;
    }

    // The new value of a column in a fetched group's update: added to the zero row, or set into a
    // row of an earlier member; the bound value is :n followed by its number, if any.
    std::string added(const std::string& column) const { return b.updateOnly ? ":n" : column + " + :n"; }

    bool countPass(const std::string& blk, int codeLength, const Counting& n, const std::string& processingText,
                   const std::string& declaringTitle, const std::string& openingTitle) {
        if (b.checkAfterZeroRows && !b.updateOnly && !r.check(declaringTitle)) return false;
        db::ResultSet groups;
        const std::string counting = countingSql(b, n, server(), false, codeLength);
        if (r.tr.query(counting, blockBinds(counting, blk), groups) != 0) return r.fail(openingTitle);
        r.status(processingText);
        const std::string update = "UPDATE " + b.table + " SET ";
        for (const auto& g : groups.rows) {
            if (b.updatingText) r.status("Updating table");
            // A value that no class contains is counted nowhere, nor is a code kept null.
            const size_t first = firstValue(b);
            if (g[0].isNull() || g[1].isNull() || g[2].isNull() || (first > 3 && g[3].isNull())) continue;
            const long long mgt = g[0].toInt(), rur = g[1].toInt();
            const long long seq = g[2].toInt();
            db::Values key{db::Value(blk), db::Value(r.year), db::Value(b.repId), db::Value(mgt), db::Value(rur),
                           db::Value(seq)};
            if (first > 3) key.push_back(g[3]);
            if (b.updatePerColumn) {
                for (size_t i = 0; i < b.columns.size(); ++i) {
                    const auto& c = b.columns[i];
                    db::Values binds{g[first + i]};
                    binds.insert(binds.end(), key.begin(), key.end());
                    const int rc = r.tr.execute(update + c.column + " = " + added(c.column) + keyCondition(b), binds);
                    if (b.updatesTested &&
                        !r.check(rc, c.updateTitle.empty() ? "Error in Update " + categoryOf(c.column) : c.updateTitle))
                        return false;
                }
            } else {
                std::string set;
                db::Values binds;
                for (size_t i = 0; i < b.columns.size(); ++i) {
                    set += (i ? ", " : "") + b.columns[i].column + " = " + added(b.columns[i].column) +
                           std::to_string(i);
                    binds.push_back(g[first + i]);
                }
                binds.insert(binds.end(), key.begin(), key.end());
                const int rc = r.tr.execute(update + set + keyCondition(b), binds);
                if (b.updatesTested && !r.check(rc, b.updateTitle)) return false;
            }
        }
        return true;
    }
};

}  // namespace

std::vector<CountColumn> categoryColumns6() {
    return {{"Cat1", "= 1"}, {"Cat2", "= 2"}, {"Cat3", "= 3"}, {"Cat4", "= 4"}, {"Cat5", "= 5"}, {"Cat9", "= 9"}};
}

CountBuilder categoryMember(const std::string& name, int rep, const std::string& funname, const std::string& fundescr,
                            const std::string& from, const std::string& joinedCode, const std::string& condition,
                            const std::string& word, const std::string& processingText) {
    CountBuilder b;
    b.name = name;
    b.repId = rep;
    b.funname = funname;
    b.fundescr = fundescr;
    b.repid = " S-" + std::to_string(rep);
    b.columns = categoryColumns6();
    b.from = from;
    b.joinedCode = joinedCode;
    b.condition = condition;
    b.processingText = processingText;
    b.declaringTitle = "Error in Declaring " + word + " Cursor";
    b.openingTitle = "Error in Opening " + word + " Cursor";
    return b;
}

int runCount(rt::Context& ctx, const CountBuilder& b, const std::string& year, Mode mode) {
    return CountRun(ctx, b, year, mode).run();
}

void registerCount(rt::Registry& reg, const CountBuilder& b, const std::string& library) {
    reg.addFunction(
        b.name,
        [&b](rt::Context& ctx, const rt::Args& args) {
            const int rc = runCount(ctx, b, yearArgument(args));
            return b.returnsResult ? rt::Value(rc) : rt::Value();
        },
        library);
    rt::declareSignature(b.name, rt::yearBuilder());
}

}  // namespace tavo::builders
