/*
 * Turns a pass, which is only data, into SQL and runs it against the DRC_05061 rows of one level.
 * The grouped SELECT gives one row per unit; each fetched row is turned round into the binds of
 * one UPDATE, and the pass commits once at its end. Passes therefore stand or fall separately, and
 * a failure reaches the user as a box rather than an exception.
 */
#include "reportcards/passes.h"

#include "platform/db/transaction.h"
#include "platform/runtime/context.h"

namespace tavo::reportcards {

namespace {

std::string withUnit(std::string s, const std::string& unit) {
    const std::string token = "{unit}";
    // The search resumes behind the inserted text, so a unit that itself held the token could not
    // loop for ever.
    for (size_t at = s.find(token); at != std::string::npos; at = s.find(token, at + unit.size()))
        s.replace(at, token.size(), unit);
    return s;
}

// Placeholders come in the order runPass binds them: the values, the unit code, the year, the
// level. Columns a and b give "SET a = COALESCE(?, 0), b = COALESCE(?, 0)". A row whose Levels is
// null counts as a district row.
std::string updateSql(const Pass& p) {
    std::string sql = "UPDATE DRC_05061 SET ";
    for (size_t i = 0; i < p.columns.size(); ++i)
        sql += (i ? ", " : "") + p.columns[i] + " = COALESCE(?, 0)";
    return sql + " WHERE distcd = ? AND ac_year = ? AND COALESCE(Levels, 0) = ?";
}

}  // namespace

int levelsOf(Level l) { return l == Level::Block ? 3 : 0; }

std::string passSelect(const Pass& p, Level level) {
    const std::string unit = level == Level::Block ? p.blockUnit : p.districtUnit;
    std::string sql = "SELECT " + unit;
    for (const auto& v : p.values) sql += ", " + withUnit(v, unit);
    sql += " FROM " + withUnit(p.from, unit);
    if (!p.where.empty()) sql += " WHERE " + withUnit(p.where, unit);
    return sql + " GROUP BY " + unit;
}

void failureBox(rt::Context& ctx, const std::string& title, bool setsFlagError) {
    ctx.ui.messageBox(ctx.g.modname + title, ctx.tran_orcl.SQLErrText);
    if (setsFlagError) ctx.g.flagerror = 1;
}

bool runPass(rt::Context& ctx, const Pass& p, const PassArgs& a) {
    auto& t = ctx.tran_orcl;
    db::Values binds;
    for (Bind b : p.binds) binds.push_back(b == Bind::Year ? a.year : b == Bind::ReadYear ? a.readYear : a.state);
    const std::string select = passSelect(p, a.level);
    // A box ends a pass that cannot go on, and what the pass wrote and did not commit goes with it.
    auto fail = [&](const std::string& title) {
        // The box comes before the rollback, so it shows the error of the failed statement.
        failureBox(ctx, title, p.setsFlagError);
        t.rollback();
        return false;
    };

    // The declaration: the statement itself is checked (names, columns, binds) before it runs.
    db::ResultSet none;
    if (t.query("SELECT * FROM (" + select + ") q WHERE 1 = 0", binds, none) != 0) return fail(p.declaring);
    db::Cursor cur = t.declare(select);
    if (cur.open(binds) != 0) return fail(p.opening.empty() ? p.fetching : p.opening);
    db::Values row;
    int rc = cur.fetch(row);
    if (rc != 0 && rc != 100) {
        (void)cur.close();  // after the failure that is reported
        return fail(p.fetching);
    }
    // No row: no unit has anything to count, the rows keep what they hold.
    bool ok = true;
    const std::string update = updateSql(p);
    while (rc == 0) {
        // row[0] is the unit and the rest follow p.values, so p.columns must match that list in
        // length and order. A block row (U, 5, 7) binds 5, 7, U, the year, 3.
        db::Values u(row.begin() + 1, row.end());
        u.push_back(row[0]);
        u.push_back(a.year);
        u.push_back(levelsOf(a.level));
        if (t.execute(update, u) != 0) {
            failureBox(ctx, p.update, p.setsFlagError);
            // A failed update does not end the loop; the next unit is still tried and false is
            // returned at the end.
            ok = false;
        }
        rc = cur.fetch(row);
    }
    // Only 100, the end of the rows, is a good finish; any other code rolls back the updates
    // already made.
    if (cur.close() != 0 || rc != 100) return fail(p.fetching);
    if (t.commit() != 0) return fail(p.update);
    return ok;
}

void runPasses(rt::Context& ctx, const std::vector<Pass>& passes, const PassArgs& a) {
    ctx.ui.setPointer(rt::Pointer::HourGlass);
    // The result is dropped on purpose of order: a failed pass does not keep the later ones from
    // running.
    for (const auto& p : passes) runPass(ctx, p, a);
    ctx.ui.setPointer(rt::Pointer::Arrow);
}

}  // namespace tavo::reportcards
