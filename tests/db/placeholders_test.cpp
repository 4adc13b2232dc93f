/*
 * Runs SQL texts through rewritePlaceholders with a function that writes numbered dollar markers,
 * and compares the new text and the number of parameters.
 */
#include <gtest/gtest.h>

#include "platform/db/sqltext.h"

using tavo::db::rewritePlaceholders;

namespace {
std::string dollar(int n) { return "$" + std::to_string(n); }
}

TEST(Placeholders, RewritesNamesQuestionMarksAndSkipsLiterals) {
    struct Case {
        const char* in;
        const char* out;
        // Counts distinct parameters: :x and :X are one and share $1, while each question mark is
        // its own. Colons in literals, quoted names, comments, casts and 10:30 count for nothing.
        size_t params;
    } cases[] = {
        {"SELECT * FROM t WHERE a = :x AND b = :y", "SELECT * FROM t WHERE a = $1 AND b = $2", 2},
        {"WHERE a = :x OR :X IS NULL", "WHERE a = $1 OR $1 IS NULL", 1},
        {"VALUES (?, ?, :a)", "VALUES ($1, $2, $3)", 3},
        {"SELECT ':x', \":y\" FROM t", "SELECT ':x', \":y\" FROM t", 0},
        {"SELECT 'it''s :x' || :v", "SELECT 'it''s :x' || $1", 1},
        {"SELECT a::text FROM t -- :c\nWHERE b = :b", "SELECT a::text FROM t -- :c\nWHERE b = $1", 1},
        {"/* :no */ SELECT :yes", "/* :no */ SELECT $1", 1},
        {"SELECT 10:30", "SELECT 10:30", 0},
    };
    for (const auto& c : cases) {
        auto p = rewritePlaceholders(c.in, dollar);
        EXPECT_EQ(p.text, c.out) << c.in;
        EXPECT_EQ(p.names.size(), c.params) << c.in;
    }
}
