/*
 * Builds the column lists and per-school table definitions that the census declaration is made of.
 * expand turns a name pattern into count columns, concat joins lists in the order given, and
 * schoolTable puts the school and year in front and sets the key and the year-first index. Results
 * are returned by value, so a caller can alter its copy.
 */
#include "census/table_builder.h"

namespace tavo::census::decl {

db::ColumnDef count(const std::string& name) { return db::num(name, 5); }

Cols schoolYear(const std::string& schoolColumn) {
    return {db::notNull(db::chr(schoolColumn, 11)), db::notNull(db::chr("Ac_Year", 7))};
}

static std::string substitute(std::string s, char mark, const std::string& by) {
    // The search resumes after the inserted text, so a replacement holding the mark cannot loop
    // for ever; an empty one just drops the mark.
    for (size_t p = s.find(mark); p != std::string::npos; p = s.find(mark, p + by.size())) s.replace(p, 1, by);
    return s;
}

Cols expand(const std::string& pattern, const std::vector<std::string>& classes,
            std::initializer_list<const char*> groups) {
    Cols out;
    const bool bySex = pattern.find('@') != std::string::npos;
    for (const auto& c : classes)
        for (const char* g : groups)
            for (const char* sex : {"B", "G"}) {
                std::string n = substitute(substitute(pattern, '#', c), '$', g);
                if (bySex) n = substitute(n, '@', sex);
                out.push_back(count(n));
                // Without '@' the second sex would repeat the same name, so each class and group
                // gives one column.
                if (!bySex) break;
            }
    return out;
}

Cols expand(const std::string& pattern, int from, int to, std::initializer_list<const char*> groups) {
    std::vector<std::string> classes;
    for (int c = from; c <= to; ++c) classes.push_back(std::to_string(c));
    return expand(pattern, classes, groups);
}

Cols classBySex(int from, int to, const std::string& pattern) { return expand(pattern, from, to); }

Cols concat(std::initializer_list<Cols> parts) {
    Cols out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

db::TableDef schoolTable(const std::string& name, Cols extra, std::vector<std::string> itemKey,
                         const std::string& schoolColumn) {
    db::TableDef t;
    t.name = name;
    t.columns = schoolYear(schoolColumn);
    t.columns.insert(t.columns.end(), extra.begin(), extra.end());
    t.key = {schoolColumn, "Ac_Year"};
    t.key.insert(t.key.end(), itemKey.begin(), itemKey.end());
    t.indexes = {{"Ac_Year", schoolColumn}};
    return t;
}

}  // namespace tavo::census::decl
