#pragma once
// Helpers for declaring the census tables: the school-and-year key, and the families of count
// columns that the census forms repeat (class by sex, class by social group and sex, ...).
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/db/schema.h"

namespace tavo::census::decl {

using Cols = std::vector<db::ColumnDef>;

// A count column: NUMBER(5), nullable.
db::ColumnDef count(const std::string& name);
// SchCd CHAR(11) and Ac_Year CHAR(7), both not null (school column name may differ).
Cols schoolYear(const std::string& schoolColumn = "SchCd");
// C<from>_B, C<from>_G ... C<to>_B, C<to>_G.
Cols classBySex(int from, int to, const std::string& pattern = "C#_@");
// Every name made from pattern: '#' is replaced by each class, '@' by each sex letter (B, G),
// '$' by each of the given groups; classes outer, then groups, then sexes.
Cols expand(const std::string& pattern, int from, int to, std::initializer_list<const char*> groups = {""});
Cols expand(const std::string& pattern, const std::vector<std::string>& classes,
            std::initializer_list<const char*> groups = {""});
Cols concat(std::initializer_list<Cols> parts);

// A per-school table of one year: key (school, Ac_Year) or key + item columns, indexed on
// (Ac_Year, school).
db::TableDef schoolTable(const std::string& name, Cols extra, std::vector<std::string> itemKey = {},
                         const std::string& schoolColumn = "SchCd");

}  // namespace tavo::census::decl
