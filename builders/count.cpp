#include "builders/count.h"

namespace tavo::builders {

namespace {

std::string unionOf(const std::vector<int>& values, const char* alias) {
    std::string s = "(";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) s += " UNION ALL ";
        s += "SELECT " + std::to_string(values[i]) + (i ? "" : std::string(" AS ") + alias);
    }
    return s + ")";
}

const std::vector<int> kAreas = {1, 2, 9};

std::string seqExpr(const CountBuilder& b) {
    return b.classExpr.empty() ? std::to_string(b.seqIds.front()) : b.classExpr;
}

// The grouped count of one block (or, byBlock, of a whole district, one group set per block):
// [Blk,] MgtId, RurUrb, SeqId, then one value per count column. A null management or area counts
// as 9, in the same group as a recorded 9. `server`: written for PostgreSQL's planner.
std::string countingSql(const CountBuilder& b, bool server, bool byBlock = false) {
    std::string s = std::string("SELECT ") + (byBlock ? "SUBSTR(k.SchCd, 1, 6) AS Blk, " : "") +
                    "COALESCE(k.SchMgt, 9) AS MgtId, COALESCE(k.RurUrb, 9) AS RurUrb, " + seqExpr(b) + " AS SeqId";
    for (size_t i = 0; i < b.columns.size(); ++i) {
        const std::string what = b.sumColumn.empty() ? "1" : "COALESCE(" + b.sumColumn + ", 0)";
        s += ", SUM(CASE WHEN k.SchCat " + b.columns[i].categoryTest + " THEN " + what + " ELSE 0 END) AS c" +
             std::to_string(i);
    }
    s += " FROM " + b.from;
    // The prefix test is the exact one, the range lets the index find the codes. For a server the
    // test is wrapped so that it does not count it on top of the range it mostly repeats (it would
    // expect a handful of schools and look each one up in the joined table), and the joined table
    // gets the range too, so that both are read in code order side by side.
    const char* lo = byBlock ? ":dist" : ":blk";
    const char* hi = byBlock ? ":dnxt" : ":nxt";
    const std::string prefix = std::string("SUBSTR(k.SchCd, 1, ") + (byBlock ? "4" : "6") + ") = " + lo;
    s += " WHERE " + (server ? "COALESCE(" + prefix + ", FALSE)" : prefix) + " AND k.Ac_Year = :yr AND k.SchCd >= " +
         lo + " AND k.SchCd < " + hi;
    if (server && !b.joinedCode.empty())
        s += " AND " + b.joinedCode + " >= " + lo + " AND " + b.joinedCode + " < " + hi;
    if (!b.condition.empty()) s += " AND (" + b.condition + ")";
    s += byBlock ? " GROUP BY SUBSTR(k.SchCd, 1, 6), " : " GROUP BY ";
    s += "COALESCE(k.SchMgt, 9), COALESCE(k.RurUrb, 9)";
    if (!b.classExpr.empty()) s += ", " + b.classExpr;
    return s;
}

std::string columnList(const CountBuilder& b) {
    std::string s;
    for (const auto& c : b.columns) s += ", " + c.column;
    return s;
}

std::string managementsSql(const CountBuilder& b) {
    return b.managements.empty() ? "(SELECT DISTINCT SchMgt_Id AS MgtId FROM KARVO_SchMgt WHERE SchMgt_Id <> 0)"
                                 : unionOf(b.managements, "MgtId");
}

// The zero-row grid (management x area x class) left-joined to the counts c, as the values of a
// report row; `blocks` is the FROM item that gives the block code bl.Blk.
std::string gridInsertSql(const CountBuilder& b, const std::string& blocks, const std::string& counts,
                          const std::string& blockMatch) {
    std::string s = "INSERT INTO KARVO_R_SRepByMCR (DistCd, Ac_Year, MgtId, RurUrb, RepId, SeqId" + columnList(b) +
                    ") SELECT bl.Blk, :yr, m.MgtId, r.RurUrb, " + std::to_string(b.repId) + ", s.SeqId";
    for (size_t i = 0; i < b.columns.size(); ++i) s += ", COALESCE(c.c" + std::to_string(i) + ", 0)";
    s += " FROM " + blocks + " bl CROSS JOIN " + managementsSql(b) + " m CROSS JOIN " + unionOf(kAreas, "RurUrb") +
         " r CROSS JOIN " + unionOf(b.seqIds, "SeqId") + " s LEFT JOIN (" + counts + ") c ON " + blockMatch +
         "c.MgtId = m.MgtId AND c.RurUrb = r.RurUrb AND c.SeqId = s.SeqId";
    return s;
}

// The block's zero rows and counts in one statement.
std::string blockInsertSql(const CountBuilder& b, bool server) {
    return gridInsertSql(b, "(SELECT :blk AS Blk)", countingSql(b, server), "");
}

// The given blocks' zero rows and counts in one statement, the counts of one grouped scan of the
// district: the same rows as the block statements one after the other. Binds: the year, the
// block codes, the district and the code after it.
std::string districtInsertSql(const CountBuilder& b, size_t blocks, bool server) {
    return gridInsertSql(b, blockList(blocks), countingSql(b, server, true), "c.Blk = bl.Blk AND ");
}

std::string zeroRowSql(const CountBuilder& b) {
    std::string s = "INSERT INTO KARVO_R_SRepByMCR (DistCd, Ac_Year, MgtId, RurUrb, RepId, SeqId" + columnList(b) +
                    ") VALUES (?, ?, ?, ?, ?, ?";
    for (size_t i = 0; i < b.columns.size(); ++i) s += ", 0";
    return s + ")";
}

const char* kKeyCondition =
    " WHERE DistCd = :blk AND Ac_Year = :yr AND RepId = :rep AND MgtId = :mgt AND RurUrb = :rur AND SeqId = :seq";

// The category number in a column name ("Cat9" -> "9") for the update box titles.
std::string categoryOf(const std::string& column) {
    std::string digits;
    for (char c : column)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

class CountRun {
public:
    CountRun(rt::Context& ctx, const CountBuilder& b, const std::string& year, Mode mode)
        : r(ctx, year), b(b), mode(mode) {}

    int run() {
        const std::string next = nextCode(r.district);
        if (!r.start(countBlocks(r.tr, "KARVO_KeyVar", r.district, b.countAllYears ? "" : r.year))) return 1;
        r.labels(b.funname, r.openedWindow() && !b.fundescrOpened.empty() ? b.fundescrOpened : b.fundescr, b.repid);
        if (b.showStateName) r.tstatename = readStateName(r.tr, r.district, r.year);

        std::string del =
            "DELETE FROM KARVO_R_SRepByMCR WHERE Ac_Year = ? AND SUBSTR(DistCd, 1, 4) = ? AND DistCd >= ? AND "
            "DistCd < ? AND RepId = ?";
        if (b.deleteOwnSeqIds) del += " AND SeqId IN " + unionOf(b.seqIds, "SeqId");
        if (!r.deleteOldRows({{del, {r.year, r.district, r.district, next, b.repId}}})) return 0;

        std::vector<Block> blocks;
        if (!r.openDistrictBlocks("KARVO_KeyVar", false, blocks)) return 0;
        // The whole district in one statement, then the blocks' progress as each block would show
        // it; when the statement fails, block by block.
        bool district = false;
        if (mode == Mode::District && districtWide(blocks, r.district)) {
            db::Values binds{r.year};
            for (const auto& blk : blocks) binds.emplace_back(blk.code);
            binds.emplace_back(r.district);
            binds.emplace_back(next);
            district = setBased(districtInsertSql(b, blocks.size(), server()), binds);
        }
        const std::string insert = blockInsertSql(b, server());
        for (const auto& blk : blocks) {
            r.enterBlock(blk);
            r.status("Preparing database");
            if (district || (mode != Mode::Statements && setBased(insert, {r.year, blk.code, nextCode(blk.code)}))) {
                r.status(b.processingText);
            } else if (!blockByStatements(blk.code)) {
                return 0;
            }
            r.leaveBlock();
        }
        r.finish();
        return 1;
    }

private:
    Run r;
    const CountBuilder& b;
    const Mode mode;

    bool server() const { return r.tr.backend() == db::BackendKind::PostgreSQL; }

    // One set-based statement under a group: on failure back to where it began.
    bool setBased(const std::string& insert, const db::Values& binds) {
        db::StatementGroup group(r.tr);
        if (r.tr.execute(insert, binds) == 0) return true;
        group.undo();
        return false;
    }

    // The block statement by statement: zero rows one by one, then the grouped count fetched and
    // added into its rows.
    bool blockByStatements(const std::string& blk) {
        std::vector<long long> mgts(b.managements.begin(), b.managements.end());
        if (b.managements.empty()) {
            db::ResultSet rs;
            if (r.tr.query("SELECT DISTINCT SchMgt_Id FROM KARVO_SchMgt WHERE SchMgt_Id <> 0 ORDER BY 1", {}, rs) != 0)
                return r.fail(b.managementTitle);
            for (auto& row : rs.rows) mgts.push_back(row[0].toInt());
        }
        const std::string zero = zeroRowSql(b);
        for (long long mgt : mgts) {
            for (int rur : kAreas) {
                if (b.preparingPerArea) r.status("Preparing database");
                for (int seq : b.seqIds) {
                    if (!b.preparingPerArea) r.status("Preparing database");
                    if (r.tr.execute(zero, {blk, r.year, mgt, rur, b.repId, seq}) != 0)
                        r.box("Error in Insert MgtId, RurUrb, RepId, Seq",
                              Run::keyText({mgt, rur, b.repId, seq}, r.tr.SQLErrText));
                }
            }
        }
        if (b.checkAfterZeroRows && !r.check(b.declaringTitle)) return false;
        db::ResultSet groups;
        if (r.tr.query(countingSql(b, server()), {blk, r.year, nextCode(blk)}, groups) != 0)
            return r.fail(b.openingTitle);
        r.status(b.processingText);
        for (const auto& g : groups.rows) {
            if (b.updatingText) r.status("Updating table");
            const long long mgt = g[0].toInt(), rur = g[1].toInt();
            if (g[2].isNull()) continue;  // a value that no class contains is counted nowhere
            const long long seq = g[2].toInt();
            if (b.updatePerColumn) {
                for (size_t i = 0; i < b.columns.size(); ++i) {
                    const auto& c = b.columns[i].column;
                    r.tr.execute("UPDATE KARVO_R_SRepByMCR SET " + c + " = " + c + " + :n" + kKeyCondition,
                                 {g[3 + i], blk, r.year, b.repId, mgt, rur, seq});
                    if (b.updatesTested && !r.check("Error in Update " + categoryOf(c))) return false;
                }
            } else {
                std::string set;
                db::Values binds;
                for (size_t i = 0; i < b.columns.size(); ++i) {
                    set += (i ? ", " : "") + b.columns[i].column + " = " + b.columns[i].column + " + :n" +
                           std::to_string(i);
                    binds.push_back(g[3 + i]);
                }
                for (db::Value v : {db::Value(blk), db::Value(r.year), db::Value(b.repId), db::Value(mgt),
                                    db::Value(rur), db::Value(seq)})
                    binds.push_back(v);
                r.tr.execute("UPDATE KARVO_R_SRepByMCR SET " + set + kKeyCondition, binds);
                if (b.updatesTested && !r.check("Error in Update 1")) return false;
            }
        }
        return true;
    }
};

}  // namespace

std::vector<CountColumn> categoryColumns6() {
    return {{"Cat1", "= 1"}, {"Cat2", "= 2"}, {"Cat3", "= 3"}, {"Cat4", "= 4"}, {"Cat5", "= 5"}, {"Cat9", "= 9"}};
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
}

}  // namespace tavo::builders
