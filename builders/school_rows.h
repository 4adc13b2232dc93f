#pragma once
// Rows of one school each, read with one grouped query per census table and put together here,
// and rows written with multi-row inserts. Each query reads one table (or joins rows one to one
// by key), so no server plans a join of grouped tables badly, whatever the bound codes.
#include <string>
#include <vector>

#include "platform/db/transaction.h"

namespace tavo::builders {

// The values of one grouped query per school: school code first, then as many values as
// `defaults` holds; a school without a row of the query takes the defaults.
struct SchoolPart {
    std::string sql;
    db::Values defaults;
};

// The head query's rows (school code first) in its order, each followed by the values of every
// part in turn. All queries take the same binds. False when a query fails.
bool schoolRows(db::Transaction& tr, const std::string& head, const std::vector<SchoolPart>& parts,
                const db::Values& binds, std::vector<db::Values>& out);

// Inserts the rows into the columns of the table, all or none (Transaction::insertRows). False
// when that fails; its error text is then in SQLErrText.
bool insertRows(db::Transaction& tr, const std::string& table, const std::vector<std::string>& columns,
                const std::vector<db::Values>& rows);

}  // namespace tavo::builders
