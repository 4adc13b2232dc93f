#include "views/temp_view.h"

#include "platform/db/dialect.h"

namespace tavo::views {

std::string tempName(const db::Transaction& tr, const std::string& name) {
    return (tr.backend() == db::BackendKind::PostgreSQL ? "pg_temp." : "temp.") + name;
}

std::string whole(const db::Dialect& d, const std::string& expr) {
    return "CAST(" + expr + " AS " + d.typeName({db::ColType::Number, 18, 0}) + ")";
}

int replaceTempView(db::Transaction& tr, const std::string& name, const std::string& select) {
    if (!tr.isConnected()) return tr.executeImmediate("CREATE TEMP VIEW " + name + " AS " + select);
    // Only the connection's own view is dropped, never a shared one of the same name.
    const std::string own = tempName(tr, name);
    if (tr.executeImmediate("DROP VIEW IF EXISTS " + own) != 0) return -1;
    int rc = tr.executeImmediate("CREATE TEMP VIEW " + name + " AS " + select);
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

}  // namespace tavo::views
