#pragma once
// Placeholder rewriting. Statements are written with `?` or `:name` placeholders. Each distinct
// `:name` gets one parameter index, in order of first appearance; each `?` gets a fresh index.
// String literals, quoted identifiers, comments and `::` casts are left alone.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavo::db {

struct ParsedSql {
    std::string text;                 // the SQL with placeholders in the backend's form
    std::vector<std::string> names;   // the name of each parameter index ("" for `?`)
    // Where each placeholder stands: the offset in text at which it was written, and its index.
    std::vector<std::pair<size_t, int>> marks;
};

// firstUse, when given, writes the placeholder where an index is used for the first time (the
// indices then come in increasing order, so a backend may write them without their number).
ParsedSql rewritePlaceholders(std::string_view sql, const std::function<std::string(int)>& placeholder,
                              const std::function<std::string(int)>& firstUse = {});

// First keyword of a statement, upper-cased ("SELECT", "INSERT", "WITH", ...).
std::string leadingKeyword(std::string_view sql);

}  // namespace tavo::db
