#pragma once
// A small census for the view tests: district 0901 with two schools (A and B) and district 0902
// with none.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/session.h"

namespace tavo::test {

inline const std::string kSchoolA = "09010100101";
inline const std::string kSchoolB = "09010100102";

class ViewsTest : public SessionTest {
protected:
    ViewsTest();
    // Creates the census tables (and the two population tables unless told not to), fills them
    // and commits.
    void fill(bool populationTables = true);
    // The rows of a query as "a,b;c,d", nulls as "-".
    std::string rows(db::Transaction& tr, const std::string& sql) { return rowsText(tr, sql); }
    std::string rows(const std::string& sql) { return rows(tran, sql); }
    // Whether the connection can read the view (or table), and how many columns it has.
    bool readable(db::Transaction& tr, const std::string& name);
    bool readable(const std::string& name) { return readable(tran, name); }
    size_t columnCount(const std::string& name);
    // The boxes shown, as "title: text" lines.
    std::string boxes() const;
};

}  // namespace tavo::test
