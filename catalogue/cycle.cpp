#include "catalogue/cycle.h"

#include "census/tables.h"
#include "platform/db/transaction.h"

namespace tavo::catalogue {

namespace {

// The districts of the state; an empty state code means all of them.
const char* kStateDistricts = "(COALESCE(?, '') = '' OR SUBSTR(DistCd, 1, 2) = ?)";

std::optional<int> firstValid(db::Transaction& tr, const std::string& sql, const db::Values& binds) {
    db::ResultSet rs;
    if (tr.query(sql, binds, rs) != 0) return std::nullopt;
    for (const auto& row : rs.rows)
        if (!row[0].isNull()) return static_cast<int>(row[0].toInt());
    return std::nullopt;
}

std::string validIn(const char* column, int a, int b) {
    return std::string(column) + " IN (" + std::to_string(a) + ", " + std::to_string(b) + ")";
}

// The valid value most districts of the state hold.
std::optional<int> districtLimit(db::Transaction& tr, const std::string& statcd, const char* column, int a, int b) {
    const std::string in = validIn(column, a, b);
    return firstValid(tr,
                      std::string("SELECT ") + column + " FROM KARVO_District WHERE " + kStateDistricts + " AND " + in +
                          " GROUP BY " + column + " ORDER BY COUNT(*) DESC, " + column,
                      {statcd, statcd});
}

std::optional<int> storedLimit(db::Transaction& tr, const std::string& statcd, const char* column, int a, int b) {
    if (auto v = firstValid(tr,
                            std::string("SELECT ") + column +
                                " FROM KARVO_Cycle WHERE (COALESCE(?, '') = '' OR StatCd = ?) AND " +
                                validIn(column, a, b) + " ORDER BY Ac_Year DESC",
                            {statcd, statcd}))
        return v;
    return districtLimit(tr, statcd, column, a, b);
}

}  // namespace

StoredCycle storedCycle(db::Transaction& tr, const std::string& statcd) {
    return {storedLimit(tr, statcd, "PrLimit", 4, 5), storedLimit(tr, statcd, "UprLimit", 7, 8)};
}

bool saveCycle(db::Transaction& tr, const std::string& statcd, const Cycle& c) {
    const db::Values binds{c.prLimit, c.uprLimit, statcd, statcd};
    for (const std::string& sql :
         {std::string("UPDATE KARVO_Cycle SET PrLimit = ?, UprLimit = ? WHERE COALESCE(?, '') = '' OR StatCd = ?"),
          std::string("UPDATE KARVO_District SET PrLimit = ?, UprLimit = ? WHERE ") + kStateDistricts}) {
        if (tr.execute(sql, binds) != 0 || tr.commit() != 0) {
            const std::string error = tr.SQLErrText;
            tr.rollback();
            tr.SQLErrText = error;
            return false;
        }
    }
    return true;
}

void insertCycleRows(db::Transaction& tr, const std::string& year) {
    db::ResultSet states;
    if (tr.query(census::kStateCodes, {}, states) != 0) return;
    for (const auto& row : states.rows) {
        const std::string st = row[0].toString();
        std::optional<std::int64_t> n;
        // A state whose rows cannot be counted is left as it is, rather than given a second row.
        if (tr.selectInto("SELECT COUNT(*) FROM KARVO_Cycle WHERE StatCd = ? AND Ac_Year = ?", {st, year}, {&n}) != 0 ||
            n.value_or(0) > 0)
            continue;
        const auto pr = districtLimit(tr, st, "PrLimit", 4, 5);
        const auto upr = districtLimit(tr, st, "UprLimit", 7, 8);
        std::optional<std::string> name;
        // The name is a label: a failed read leaves it null.
        (void)tr.selectInto("SELECT MAX(UPPER(TRIM(StatName))) FROM KARVO_District WHERE SUBSTR(DistCd, 1, 2) = ?",
                            {st}, {&name});
        // A state whose row cannot be written gets it at the next start, which runs this again.
        (void)tr.execute(
            "INSERT INTO KARVO_Cycle (StatCd, Ac_Year, StatName, PrLimit, UprLimit) VALUES (?, ?, ?, ?, ?)",
            {st, year, name ? db::Value(*name) : db::Value(), pr.value_or(5), upr.value_or(8)});
    }
    tr.commitOrRollback();
}

}  // namespace tavo::catalogue
