#include "views/temp_view.h"

#include <cstdint>

#include "platform/db/dialect.h"

namespace tavo::views {

std::string tempName(const db::Transaction& tr, const std::string& name) {
    return (tr.backend() == db::BackendKind::PostgreSQL ? "pg_temp." : "temp.") + name;
}

std::string whole(const db::Dialect& d, const std::string& expr) {
    return "CAST(" + expr + " AS " + d.typeName({db::ColType::Number, 18, 0}) + ")";
}

namespace {

bool onServer(const db::Transaction& tr) { return tr.backend() == db::BackendKind::PostgreSQL; }

// A fingerprint of a view's SELECT (64-bit FNV-1a, in hex), kept as the comment of a PostgreSQL
// view: the server keeps no text of its own to compare, and hex digits are safe in the statement.
std::string fingerprint(const std::string& select) {
    std::uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : select) h = (h ^ c) * 1099511628211ull;
    static const char* kHex = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<size_t>(i)] = kHex[h & 0xf];
    return out;
}

// Whether the connection's own view `name` is already the view of `select` (as committed or
// in the open transaction: a view made in a transaction rolled back since is gone, and rebuilt).
bool unchanged(db::Transaction& tr, const std::string& name, const std::string& select) {
    const bool server = onServer(tr);
    db::ResultSet rs;
    if (tr.query(server ? "SELECT obj_description(c.oid, 'pg_class') FROM pg_class c WHERE c.relnamespace = "
                          "pg_my_temp_schema() AND c.relkind = 'v' AND c.relname = LOWER(?)"
                        : "SELECT sql FROM sqlite_temp_master WHERE type = 'view' AND LOWER(name) = LOWER(?)",
                 {name}, rs) != 0 ||
        rs.rows.size() != 1 || rs.rows.front().front().isNull())
        return false;
    // SQLite keeps the statement's text, TEMP left out.
    return rs.rows.front().front().toString() == (server ? fingerprint(select) : "CREATE VIEW " + name + " AS " + select);
}

}  // namespace

int replaceTempView(db::Transaction& tr, const std::string& name, const std::string& select) {
    if (!tr.isConnected()) return tr.executeImmediate("CREATE TEMP VIEW " + name + " AS " + select);
    // Only the connection's own view is dropped, never a shared one of the same name.
    const std::string own = tempName(tr, name);
    // The same view as before is kept (a report rebuilds its views on every run, mostly with the
    // same choice), once it still reads.
    if (unchanged(tr, name, select) && tr.executeImmediate("SELECT * FROM " + own + " WHERE 1 = 0") == 0) return 0;
    if (tr.executeImmediate("DROP VIEW IF EXISTS " + own) != 0) return -1;
    int rc = tr.executeImmediate("CREATE TEMP VIEW " + name + " AS " + select);
    if (rc == 0 && onServer(tr)) rc = tr.executeImmediate("COMMENT ON VIEW " + own + " IS '" + fingerprint(select) + "'");
    // SQLite takes a view over a missing table or column and fails only when it is read.
    if (rc == 0) rc = tr.executeImmediate("SELECT * FROM " + own + " WHERE 1 = 0");
    if (rc == 0) return 0;
    const int code = tr.SQLCode;
    const std::string err = tr.SQLErrText;
    (void)tr.executeImmediate("DROP VIEW IF EXISTS " + own);  // a clean-up: the first failure is the one said
    tr.SQLCode = code;
    tr.SQLErrText = err;
    return -1;
}

int replaceTempViewWhenRead(db::Transaction& tr, const std::string& name, const std::string& select, bool checked,
                            std::function<void()> failed) {
    if (!tr.isConnected()) return replaceTempView(tr, name, select);
    // A definition the database refuses fails here, as it would have when made now: the view is
    // then dropped, not left as it was. One kept as it is has read before.
    if (checked && !unchanged(tr, name, select) &&
        tr.executeImmediate("SELECT * FROM (" + select + ") v WHERE 1 = 0") != 0)
        return replaceTempView(tr, name, select);
    tr.makeWhenNamed(name, [&tr, name, select, failed = std::move(failed)] {
        if (replaceTempView(tr, name, select) != 0 && failed) failed();
    });
    return 0;
}

}  // namespace tavo::views
