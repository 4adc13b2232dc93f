#pragma once
// A view of the connection alone: created TEMP, found by its plain name before any view or table
// of that name in the schema.
#include <string>

#include "platform/db/transaction.h"

namespace tavo::views {

// Replaces the connection's temp view `name` by `select`, inside the open transaction. When the
// database refuses the definition (or, on SQLite, its first read) the view is dropped and
// SQLCode/SQLErrText tell why. A view that is already the one of `select` (and still reads) is
// kept as it is. Returns 0 or -1.
int replaceTempView(db::Transaction& tr, const std::string& name, const std::string& select);

// `name` qualified with the connection's temp schema ("temp." on SQLite, "pg_temp." on PostgreSQL).
std::string tempName(const db::Transaction& tr, const std::string& name);

// CAST(expr AS <whole number>): the count columns of every view have one type on every shape.
std::string whole(const db::Dialect& d, const std::string& expr);

}  // namespace tavo::views
