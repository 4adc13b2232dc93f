#include "catalogue/setup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/db/schema.h"
#include "platform/db/statistics.h"
#include "platform/db/text.h"

namespace tavo::catalogue {

const std::vector<std::string>& setupFunctions() {
    static const std::vector<std::string> names = {"f_create_report_2k6", "f_insert_anarepinfo_enr",
                                                   "f_insert_anarepinfo_sch", "f_insert_anarepinfo_tch",
                                                   "f_insert_anarepinfo_mst", "f_create_predesigned_tables"};
    return names;
}

namespace {

// An index on the district part of the school code and the year, made once. The reports keep
// the school base tables and, through the views rebuilt at report time, the enrolment and
// repeater rows to one district by SUBSTR(SchCd, 1, 4), which the indexes on the code itself
// cannot serve: without it a district's report reads the whole state's rows of its years. True
// when a new index on PostgreSQL needs an ANALYZE of its table, for the statistics of its
// expression.
bool addPlaceIndex(db::Transaction& tr, const std::string& table) {
    if (!db::tableExists(tr, table)) return false;
    const std::string name = "ix_" + text::lower(table) + "_place";
    const bool server = tr.backend() == db::BackendKind::PostgreSQL;
    std::optional<std::int64_t> present;
    if (server && (tr.selectInto("SELECT COUNT(*) FROM pg_class WHERE oid = to_regclass(?)", {name}, {&present}) != 0 ||
                   present.value_or(1) > 0))
        return false;
    return tr.executeImmediate("CREATE INDEX IF NOT EXISTS " + name + " ON " + table +
                               " (SUBSTR(SchCd, 1, 4), Ac_Year)") == 0 &&
           server;
}

// Room on each page of the school base table for a new version of its rows, made once (a table
// with a fill factor of its own is left as it is), on PostgreSQL. A compilation marks every school
// of a district twice (to compile, then compiled): a row updated on a full page moves to another
// one and takes a new entry in each of the table's indexes, where one updated beside itself
// touches none of them (none holds the mark). The table is rewritten once in the order of its key,
// so that each page holds the years of its schools together and room for one year's marks, and
// the rows a later load appends get that room as they come. True when the table was rewritten,
// which its statistics then have to follow.
bool leaveRoomForMarks(db::Transaction& tr, const std::string& table) {
    if (tr.backend() != db::BackendKind::PostgreSQL || !db::tableExists(tr, table)) return false;
    std::optional<std::int64_t> set;
    if (tr.selectInto("SELECT COUNT(*) FROM pg_class WHERE oid = to_regclass(?) AND EXISTS (SELECT 1 FROM "
                      "unnest(reloptions) o WHERE o LIKE 'fillfactor=%')",
                      {table}, {&set}) != 0 ||
        set.value_or(1) > 0)
        return false;
    std::string key;
    if (tr.selectInto(
            "SELECT indexrelid::regclass::text FROM pg_index WHERE indrelid = to_regclass(?) AND indisprimary", {table},
            {&key}) < 0 ||
        tr.executeImmediate("ALTER TABLE " + table + " SET (fillfactor = 70)") != 0)
        return false;
    return !key.empty() && tr.executeImmediate("CLUSTER " + table + " USING " + key) == 0;
}

}  // namespace

void runSetup(rt::Context& ctx) {
    for (const auto& name : setupFunctions()) ctx.call(name);
    // Each table a step below changed is analysed once, after all of them: on a new census the
    // school base table takes a new index, a rewrite and statistics objects, and an ANALYZE after
    // each would sample it three times over.
    std::vector<std::string> stale;
    auto changed = [&](const std::string& t, bool yes) {
        if (yes && std::find(stale.begin(), stale.end(), t) == stale.end()) stale.push_back(t);
    };
    for (const char* t : {"KARVO_KeyVar", "KARVO_Master", "KARVO_Enrolment09", "KARVO_Repeaters09", "KARVO_Enrolment",
                          "KARVO_Enrolment912", "KARVO_Repeaters"})
        changed(t, addPlaceIndex(ctx.tran_orcl, t));
    // The reports keep the school base tables to a district or block by the school code's first
    // characters and to the schools in operation.
    changed("KARVO_KeyVar", leaveRoomForMarks(ctx.tran_orcl, "KARVO_KeyVar"));
    for (const char* t : {"KARVO_KeyVar", "KARVO_Master"})
        changed(t, db::addExpressionStatistics(ctx.tran_orcl, t, text::lower(t) + "_place",
                                               {"SUBSTR(SchCd, 1, 4)", "SUBSTR(SchCd, 1, 6)", "COALESCE(SchStatus, 1)"},
                                               false));
    for (const auto& t : stale) (void)ctx.tran_orcl.executeImmediate("ANALYZE " + t);
    // What the setup made is kept whatever the caller does next: a command that only reads ends
    // with a rollback, which would take the indexes back while the server still counts the tables
    // as analysed, so neither its background analysis nor a later check would take the statistics
    // again, and the next report would be planned without them.
    (void)ctx.tran_orcl.commit();
}

}  // namespace tavo::catalogue
