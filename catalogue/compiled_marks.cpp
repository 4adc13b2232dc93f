/*
 * Reads how many KARVO_KeyVar rows each year and district has and how many carry Checkbit 0, lists
 * the rows of KARVO_R_Process, and words a notice about uncompiled districts. readMarks() and
 * uncompiledNotice() share queryMarks(), which leaves the transaction open. readMarks() and
 * readRecords() end it themselves, while uncompiledNotice() leaves that to its caller.
 */
#include "catalogue/compiled_marks.h"

#include "platform/db/schema.h"
#include "platform/db/text.h"

namespace tavo::catalogue {

namespace {

// The marks, read in the transaction as it stands (of one district where one is given: its
// schools found by the district's index, not the whole year grouped); a failure says why.
Status queryMarks(db::Transaction& tr, const std::string& year, std::vector<YearMarks>& out,
                  const std::string& district = {}) {
    out.clear();
    std::string where;
    db::Values binds;
    if (!year.empty()) {
        where = "WHERE k.Ac_Year = ? ";
        binds.push_back(year);
    }
    if (!district.empty()) {
        where += (where.empty() ? "WHERE " : "AND ") + std::string("k.DistCd = ? ");
        binds.push_back(district);
    }
    // The left join keeps a district that has no KARVO_District row, with an empty name. A null
    // Checkbit counts in the total but not among the rows to compile.
    const std::string sql =
        "SELECT k.Ac_Year, k.DistCd, MAX(d.DistName), COUNT(*), SUM(CASE WHEN k.Checkbit = 0 THEN 1 ELSE 0 END) "
        "FROM KARVO_KeyVar k LEFT JOIN KARVO_District d ON d.DistCd = k.DistCd " +
        where + "GROUP BY k.Ac_Year, k.DistCd ORDER BY k.Ac_Year DESC, k.DistCd";
    db::ResultSet rs;
    const int rc = tr.query(sql, binds, rs);
    if (rc != 0) return Status::failure("the compiled marks cannot be read: " + tr.SQLErrText);
    for (const auto& r : rs.rows) {
        const std::string y = text::trimRight(r[0].toString());
        // Grouping relies on the ORDER BY: rows of one year arrive together, so a change of year
        // opens a new entry. Two districts of 2010 followed by one of 2009 give two entries.
        if (out.empty() || out.back().year != y) out.push_back({y, {}});
        out.back().districts.push_back(
            {text::trimRight(r[1].toString()), text::trimRight(r[2].toString()), r[3].toInt(), r[4].toInt()});
    }
    return Status::success();
}

}  // namespace

Status readMarks(db::Transaction& tr, const std::string& year, std::vector<YearMarks>& out) {
    Status read = queryMarks(tr, year, out);
    tr.commitOrRollback();  // ends the read
    return read;
}

Status readRecords(db::Transaction& tr, const std::string& year, std::vector<ProcessRecord>& out) {
    out.clear();
    // A database without the table has no records, which is a success with an empty list.
    if (!db::tableExists(tr, "KARVO_R_Process")) {
        tr.commitOrRollback();
        return Status::success();
    }
    const std::string sql = "SELECT Process_Id, Ac_Year, Process_Date, Data_Modified FROM KARVO_R_Process " +
                            std::string(year.empty() ? "" : "WHERE Ac_Year = ? ") + "ORDER BY Ac_Year DESC, Process_Id";
    db::ResultSet rs;
    const int rc = tr.query(sql, year.empty() ? db::Values{} : db::Values{year}, rs);
    // The message is built before the transaction ends, because ending it may replace SQLErrText.
    const std::string err = rc == 0 ? std::string() : "the compilation record cannot be read: " + tr.SQLErrText;
    tr.commitOrRollback();
    if (rc != 0) return Status::failure(err);
    for (const auto& r : rs.rows)
        out.push_back({r[0].toInt(), text::trimRight(r[1].toString()), r[2].toString(), r[3].toInt() != 0});
    return Status::success();
}

std::string processName(std::int64_t process) {
    switch (process) {
        case 1:
            return "School report compilation";
        case 2:
            return "Village report compilation";
        default:
            return "Process " + std::to_string(process);
    }
}

std::string uncompiledNotice(db::Transaction& tr, const std::string& year, const std::string& district) {
    std::vector<YearMarks> marks;
    // A failed read gives the same empty text as having nothing to report, so the notice never
    // blocks its caller with an error.
    if (!queryMarks(tr, year, marks, district).ok() || marks.empty()) return {};
    std::string names;
    int n = 0;
    // With a year given, the query yields a single entry, so front() holds all its districts.
    for (const auto& d : marks.front().districts) {
        if (d.toCompile == 0 || (!district.empty() && d.code != district)) continue;
        // The separator comes before every name but the first, and a nameless district shows its
        // code alone: "D1 North, D2".
        names += (n++ ? ", " : "") + d.code + (d.name.empty() ? "" : " " + d.name);
    }
    if (n == 0) return {};
    return "The data of " + year + " is not compiled for " + (n == 1 ? "district " : "districts ") + names +
           " (marked to compile: not compiled yet, being compiled now, or left so by a run that failed or "
           "stopped); the "
           "report leaves out their figures or shows them as they were before.";
}

}  // namespace tavo::catalogue
