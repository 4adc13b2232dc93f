/*
 * Flags a year's compiled data as out of date and turns a year and district choice into one text
 * and back. The marking functions share the caller's transaction: the year-wide marks go first,
 * then the schools' Checkbit, and the caller commits them together. The text functions touch no
 * database and must agree on one layout.
 */
#include "compile/recomp.h"

#include "platform/db/schema.h"

namespace tavo::compile {

namespace {
constexpr const char* kChoicePrefix = "recompile:";
}

std::int64_t keyVarRows(db::Transaction& tr, const std::string& year) {
    std::int64_t n = 0;
    // A count that cannot be read is none: the callers then stop as for a year without schools.
    if (tr.selectInto("SELECT COUNT(*) FROM KARVO_KeyVar WHERE Ac_Year = ?", {year}, {&n}) != 0) return 0;
    return n;
}

namespace {
// The error text is copied before the rollback, so that the rollback cannot overwrite it.
bool failed(db::Transaction& tr, std::string& error) {
    error = tr.SQLErrText;
    tr.rollback();
    return false;
}
}  // namespace

bool markYearChanged(db::Transaction& tr, const std::string& year, std::string& error) {
    if (tr.execute("UPDATE KARVO_R_Process SET Data_Modified = 1 WHERE Ac_Year = ?", {year}) != 0)
        return failed(tr, error);
    if (db::isBaseTable(tr, "KARVO_VilMaster") &&
        tr.execute("UPDATE KARVO_VilMaster SET CheckBit = 0 WHERE Ac_Year = ?", {year}) != 0)
        return failed(tr, error);
    return true;
}

bool markForRecompile(db::Transaction& tr, const std::string& year, const std::vector<std::string>& districts,
                      std::string& error) {
    auto fail = [&] { return failed(tr, error); };
    if (!markYearChanged(tr, year, error)) return false;
    // An empty list widens the update to the whole year, so a caller whose selection came out
    // empty must call markYearChanged instead.
    if (districts.empty()) {
        if (tr.execute("UPDATE KARVO_KeyVar SET Checkbit = 0 WHERE Ac_Year = ?", {year}) != 0) return fail();
        return true;
    }
    // A failure at a later district also undoes the earlier districts and the year-wide marks.
    for (const auto& d : districts)
        if (tr.execute("UPDATE KARVO_KeyVar SET Checkbit = 0 WHERE Ac_Year = ? AND DistCd = ?", {year, d}) != 0)
            return fail();
    return true;
}

// Year 2004-05 with districts 0101 and 0102 gives "recompile:2004-05:0101,0102"; without districts
// the second colon is missing too. Nothing is escaped, so the year must hold no colon and a code
// no comma.
std::string encodeChoice(const RecompChoice& c) {
    std::string out = kChoicePrefix + c.year;
    for (size_t k = 0; k < c.districts.size(); ++k) out += (k == 0 ? ":" : ",") + c.districts[k];
    return out;
}

std::optional<RecompChoice> decodeChoice(const std::string& text) {
    const std::string prefix = kChoicePrefix;
    if (text.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    RecompChoice c;
    const std::string rest = text.substr(prefix.size());
    const auto colon = rest.find(':');
    c.year = rest.substr(0, colon);
    if (colon != std::string::npos) {
        std::string list = rest.substr(colon + 1);
        size_t from = 0;
        // The bound includes the list's size: after a trailing comma the last piece is empty and
        // is dropped.
        while (from <= list.size()) {
            const auto comma = list.find(',', from);
            const std::string d = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            if (!d.empty()) c.districts.push_back(d);
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
    }
    return c;
}

}  // namespace tavo::compile
