#include "platform/db/year_parts.h"

#include <optional>

#include "platform/db/dialect.h"
#include "platform/db/text.h"
#include "platform/db/transaction.h"

namespace tavo::db {

YearParts::YearParts(Transaction& tr, std::string table, std::string year)
    : tr_(tr), table_(text::lower(table)), year_(std::move(year)) {}

bool YearParts::fail(const char* step, std::string& error) {
    error = std::string(step) + ": " + tr_.SQLErrText;
    tr_.rollback();
    return false;
}

bool YearParts::run(const std::string& sql, const char* step, std::string& error) {
    return tr_.executeImmediate(sql) == 0 || fail(step, error);
}

bool YearParts::prepare(std::string& error) {
    const auto quoted = Dialect::quoteYear(year_);
    if (tr_.backend() != BackendKind::PostgreSQL || !quoted || !Dialect::checkIdentifier(table_)) {
        error = "no year partitions on this database";
        return false;
    }
    quotedYear_ = *quoted;
    std::string tag = year_;
    tag[4] = '_';
    partition_ = table_ + "_y" + tag;
    other_ = table_ + "_other";
    stage_ = table_ + "_stage";
    if (stage_.size() + 5 > 63 || partition_.size() + 4 > 63) {
        error = "the table's name is too long for its parts";
        return false;
    }

    std::string kind;
    if (tr_.selectInto("SELECT c.relkind::text FROM pg_catalog.pg_class c WHERE c.oid = to_regclass(?)", {table_},
                       {&kind}) != 0)
        return fail("The table could not be found", error);
    ResultSet rs;
    if (tr_.query("SELECT a.attname FROM pg_catalog.pg_index i JOIN pg_catalog.pg_attribute a ON a.attrelid = "
                  "i.indrelid AND a.attnum = ANY(i.indkey) WHERE i.indrelid = to_regclass(?) AND i.indisprimary "
                  "ORDER BY array_position(i.indkey::int2[], a.attnum)",
                  {table_}, rs) != 0 ||
        tr_.selectInto("SELECT conname FROM pg_catalog.pg_constraint WHERE conrelid = to_regclass(?) AND contype = 'p'",
                       {table_}, {&keyName_}) != 0)
        return fail("The table's key could not be read", error);
    key_.clear();
    bool hasYear = false;
    for (const auto& r : rs.rows) {
        const std::string c = r[0].toString();
        if (!Dialect::checkIdentifier(c)) {
            error = "a key column of an unexpected name";
            tr_.rollback();
            return false;
        }
        hasYear = hasYear || c == "ac_year";
        key_.push_back(c);
    }
    if (!hasYear || !Dialect::checkIdentifier(keyName_)) {
        error = "the table's key does not hold the year";
        tr_.rollback();
        return false;
    }
    std::string cols;
    for (const auto& c : key_) cols += (cols.empty() ? "" : ", ") + c;

    if (kind == "p") {
        std::string by;
        if (tr_.selectInto("SELECT pg_get_partkeydef(to_regclass(?))", {table_}, {&by}) != 0)
            return fail("The table's partitions could not be read", error);
        std::optional<std::int64_t> attached;
        if (tr_.selectInto(
                "SELECT COUNT(*) FROM pg_catalog.pg_inherits WHERE inhparent = to_regclass(?) AND inhrelid = "
                "to_regclass(?)",
                {table_, partition_}, {&attached}) != 0)
            return fail("The table's partitions could not be read", error);
        tr_.rollback();
        if (text::lower(by) != "list (ac_year)") {
            error = "the table is partitioned otherwise";
            return false;
        }
        hasPartition_ = attached.value_or(0) > 0;
        return true;
    }
    if (kind != "r") {
        error = "not a table";
        tr_.rollback();
        return false;
    }
    // A plain table becomes the default partition of a partitioned one of its name, shape and
    // key: its rows stay where they are, and every statement that names the table reads and
    // writes them as before.
    std::optional<std::int64_t> taken;
    if (tr_.selectInto("SELECT COUNT(*) FROM pg_catalog.pg_class WHERE oid = to_regclass(?)", {other_}, {&taken}) != 0)
        return fail("The table's parts could not be read", error);
    if (taken.value_or(1) != 0) {
        error = other_ + " exists already";
        tr_.rollback();
        return false;
    }
    if (!run("ALTER TABLE " + table_ + " RENAME TO " + other_, "The table could not be partitioned", error) ||
        !run("ALTER TABLE " + other_ + " RENAME CONSTRAINT " + keyName_ + " TO " + other_ + "_key",
             "The table could not be partitioned", error) ||
        !run("CREATE TABLE " + table_ + " (LIKE " + other_ + " INCLUDING DEFAULTS) PARTITION BY LIST (ac_year)",
             "The table could not be partitioned", error) ||
        !run("ALTER TABLE " + table_ + " ADD CONSTRAINT " + keyName_ + " PRIMARY KEY (" + cols + ")",
             "The table could not be partitioned", error) ||
        !run("ALTER TABLE " + table_ + " ATTACH PARTITION " + other_ + " DEFAULT", "The table could not be partitioned",
             error))
        return false;
    // The table keeps its owner and what other users may do with it (the names as the catalogue
    // quotes them).
    ResultSet rights;
    if (tr_.query("SELECT 'ALTER TABLE " + table_ +
                      " OWNER TO ' || quote_ident(pg_get_userbyid(c.relowner)) FROM pg_catalog.pg_class c WHERE c.oid = "
                      "to_regclass(?) AND c.relowner <> (SELECT oid FROM pg_catalog.pg_roles WHERE rolname = current_user) "
                      "UNION ALL SELECT 'GRANT ' || a.privilege_type || ' ON " +
                      table_ +
                      " TO ' || CASE WHEN a.grantee = 0 THEN 'PUBLIC' ELSE quote_ident(pg_get_userbyid(a.grantee)) END "
                      "FROM pg_catalog.pg_class c, aclexplode(c.relacl) a WHERE c.oid = to_regclass(?) AND a.grantee <> "
                      "c.relowner",
                  {other_, other_}, rights) != 0)
        return fail("The table's rights could not be read", error);
    for (const auto& r : rights.rows)
        if (!run(r[0].toString(), "The table's rights could not be kept", error)) return false;
    return tr_.commit() == 0 || fail("The table could not be partitioned", error);
}

bool YearParts::createStage(std::string& error) {
    // The year checked by a constraint, so that attaching the stage need not read it again.
    // Rows written once are not vacuumed for their number alone (the server's autovacuum would
    // read the whole part soon after each run, and the next run's swap would wait for it, about
    // a second, before the server stops it); rows deleted or updated are vacuumed as on any table.
    // The statistics of the key's columns (buildKey) are taken from a sample of 6,000 rows (20
    // times 300, where the server's default is 100 times): each column holds a few dozen values
    // of a district office's year and a few hundred of a state's (the block codes), all of which
    // such a sample sees, and taking them, on the run's wait after its last row, takes a quarter
    // of the time of the default sample of 30,000 rows.
    std::string statistics;
    for (const auto& c : key_)
        statistics += std::string(statistics.empty() ? "" : ",") + " ALTER COLUMN " + c + " SET STATISTICS 20";
    return run("DROP TABLE IF EXISTS " + stage_, "The stage could not be made", error) &&
           run("CREATE TABLE " + stage_ + " (LIKE " + table_ +
                   " INCLUDING DEFAULTS) WITH (autovacuum_vacuum_insert_threshold = -1)",
               "The stage could not be made", error) &&
           run("ALTER TABLE " + stage_ + statistics, "The stage could not be made", error) &&
           run("ALTER TABLE " + stage_ + " ADD CONSTRAINT " + stage_ + "_year CHECK (ac_year = " + quotedYear_ + ")",
               "The stage could not be made", error) &&
           (tr_.commit() == 0 || fail("The stage could not be made", error));
}

bool YearParts::buildKey(std::string& error) {
    std::string cols;
    for (const auto& c : key_) cols += (cols.empty() ? "" : ", ") + c;
    // The key is sorted in memory where it fits (the server's default is meant for many sessions),
    // by up to four workers besides this one where the server has them free (its default is two):
    // the sort of the year's rows is most of a run's wait at its end. The server gives a table
    // workers by its size (two for a district office's year of some 30 MB); the table's own
    // setting, taken back once the key is built, asks for all four whatever its size. The
    // statistics are those of the key's columns: the readers of a count table find its rows by
    // them and read its counts only to add them up, never in a condition, so no plan uses the
    // counts' statistics (and taking them, a sort of the sample for each of the many count
    // columns, was more than half of the statistics' time). The server's own statistics of the
    // table, taken once its rows change, cover every column.
    return run("SET LOCAL maintenance_work_mem = '256MB'", "The stage's key could not be built", error) &&
           run("SET LOCAL max_parallel_maintenance_workers = 4", "The stage's key could not be built", error) &&
           run("ALTER TABLE " + stage_ + " SET (parallel_workers = 4)", "The stage's key could not be built", error) &&
           run("ALTER TABLE " + stage_ + " ADD CONSTRAINT " + stage_ + "_key PRIMARY KEY (" + cols + ")",
               "The stage's key could not be built", error) &&
           run("ALTER TABLE " + stage_ + " RESET (parallel_workers)", "The stage's key could not be built", error) &&
           run("ANALYZE " + stage_ + " (" + cols + ")", "The stage's statistics could not be taken", error) &&
           (tr_.commit() == 0 || fail("The stage's key could not be built", error));
}

bool YearParts::swapIn(std::string& error) {
    std::optional<std::int64_t> attached, exists;
    if (tr_.selectInto("SELECT COUNT(*) FROM pg_catalog.pg_inherits WHERE inhparent = to_regclass(?) AND inhrelid = "
                       "to_regclass(?)",
                       {table_, partition_}, {&attached}) != 0 ||
        tr_.selectInto("SELECT COUNT(*) FROM pg_catalog.pg_class WHERE oid = to_regclass(?)", {partition_}, {&exists}) != 0)
        return fail("The year's partition could not be read", error);
    if (attached.value_or(0) > 0) {
        if (!run("ALTER TABLE " + table_ + " DETACH PARTITION " + partition_, "The year's old rows could not be taken away",
                 error) ||
            !run("DROP TABLE " + partition_, "The year's old rows could not be taken away", error))
            return false;
    } else if (exists.value_or(0) > 0) {
        error = partition_ + " exists and is not the year's partition";
        tr_.rollback();
        return false;
    } else if (tr_.execute("DELETE FROM " + table_ + " WHERE ac_year = ?", {year_}) != 0) {
        return fail("The year's old rows could not be taken away", error);
    }
    return run("ALTER TABLE " + stage_ + " RENAME TO " + partition_, "The year's new rows could not be put in place",
               error) &&
           run("ALTER TABLE " + partition_ + " RENAME CONSTRAINT " + stage_ + "_key TO " + partition_ + "_key",
               "The year's new rows could not be put in place", error) &&
           run("ALTER TABLE " + table_ + " ATTACH PARTITION " + partition_ + " FOR VALUES IN (" + quotedYear_ + ")",
               "The year's new rows could not be put in place", error);
}

void YearParts::dropStage() {
    if (stage_.empty()) return;
    tr_.rollback();
    if (tr_.executeImmediate("DROP TABLE IF EXISTS " + stage_) != 0 || tr_.commit() != 0) tr_.rollback();
}

}  // namespace tavo::db
