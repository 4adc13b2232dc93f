#pragma once
// Rows of one school each, read with one grouped query per census table and put together here
// (they are written back with Transaction::insertRows). Each query reads one table (or joins rows one to one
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

}  // namespace tavo::builders
