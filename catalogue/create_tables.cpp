// f_create_report_2k6: brings the result side of the schema up to date at every start.
#include <algorithm>
#include <cctype>

#include "catalogue/result_tables.h"
#include "platform/db/text.h"
#include "platform/db/transaction.h"

namespace tavo::catalogue {

namespace {

using text::lower;

}  // namespace

// Adds the group's columns when the table exists and has none of them. A multi-column ADD is
// all or nothing on the old server; SQLite adds one column per statement, so the test is made
// here first.
void addColumnGroup(db::Transaction& tr, const ColumnGroup& g) {
    if (!db::tableExists(tr, g.table)) return;
    const auto have = db::tableColumns(tr, g.table);
    for (const auto& c : g.columns)
        if (std::find(have.begin(), have.end(), lower(c.name)) != have.end()) return;
    // Added at every start until it succeeds: a column that cannot be added now is tried again.
    for (const auto& c : g.columns) (void)tr.execute(db::addColumnSql(g.table, c, tr.dialect()));
}

int createResultTables(db::Transaction& tr) {
    int created = 0;
    for (const auto& t : resultTables()) {
        if (db::tableExists(tr, t.name)) continue;
        if (db::createTableIfMissing(tr, t) == 0) {
            ++created;
            // Public synonyms exist only on the old server; the dialect has none to run.
            if (lower(t.name).rfind("karvo_r_", 0) == 0) {
                const std::string syn = tr.dialect().publicSynonym(t.name);
                if (!syn.empty()) (void)tr.executeImmediate(syn);  // the old server's name only
            }
        }
    }
    for (const auto& g : laterColumns()) addColumnGroup(tr, g);
    return created;
}

}  // namespace tavo::catalogue
