#pragma once
// A view of the connection alone: created TEMP, found by its plain name before any view or table
// of that name in the schema.
#include <functional>
#include <string>

#include "platform/db/transaction.h"

namespace tavo::views {

// Replaces the connection's temp view `name` by `select`, inside the open transaction. When the
// database refuses the definition (or, on SQLite, its first read) the view is dropped and
// SQLCode/SQLErrText tell why. A view that is already the one of `select` (and still reads) is
// kept as it is. Returns 0 or -1.
int replaceTempView(db::Transaction& tr, const std::string& name, const std::string& select);

// replaceTempView() when a statement first names the view (db::Transaction::makeWhenNamed): a
// report's views are built on every run, and most layouts read one or none of them. A view that
// is already the one of `select` is kept as it is. `checked` tries the definition now (a read of
// no row), and when the database refuses it makes the view now, as replaceTempView() does, with
// its failure (-1, SQLCode/SQLErrText); `failed` is then told later when the making fails.
// Returns 0 or -1.
int replaceTempViewWhenRead(db::Transaction& tr, const std::string& name, const std::string& select, bool checked,
                            std::function<void()> failed = {});

// `name` qualified with the connection's temp schema ("temp." on SQLite, "pg_temp." on PostgreSQL).
std::string tempName(const db::Transaction& tr, const std::string& name);

// CAST(expr AS <whole number>): the count columns of every view have one type on every shape.
std::string whole(const db::Dialect& d, const std::string& expr);

}  // namespace tavo::views
