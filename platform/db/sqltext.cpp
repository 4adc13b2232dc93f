#include "platform/db/sqltext.h"

#include <cctype>

namespace tavo::db {

ParsedSql rewritePlaceholders(std::string_view sql, const std::function<std::string(int)>& placeholder) {
    ParsedSql out;
    out.text.reserve(sql.size() + 16);
    const size_t n = sql.size();
    size_t i = 0;
    auto copyQuoted = [&](char q) {
        out.text += sql[i++];
        while (i < n) {
            char c = sql[i++];
            out.text += c;
            if (c == q) {
                if (i < n && sql[i] == q) {
                    out.text += sql[i++];
                    continue;
                }
                break;
            }
        }
    };
    while (i < n) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            copyQuoted(c);
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') out.text += sql[i++];
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t end = sql.find("*/", i + 2);
            end = end == std::string_view::npos ? n : end + 2;
            out.text.append(sql.substr(i, end - i));
            i = end;
        } else if (c == ':' && i + 1 < n && sql[i + 1] == ':') {
            out.text += "::";
            i += 2;
        } else if (c == ':' && i + 1 < n && (std::isalpha(static_cast<unsigned char>(sql[i + 1])) || sql[i + 1] == '_')) {
            size_t j = i + 1;
            while (j < n && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) ++j;
            std::string name(sql.substr(i + 1, j - i - 1));
            int index = 0;
            for (size_t k = 0; k < out.names.size(); ++k) {
                if (!out.names[k].empty() && out.names[k].size() == name.size()) {
                    bool same = true;
                    for (size_t m = 0; m < name.size(); ++m)
                        if (std::tolower(static_cast<unsigned char>(name[m])) !=
                            std::tolower(static_cast<unsigned char>(out.names[k][m]))) {
                            same = false;
                            break;
                        }
                    if (same) {
                        index = static_cast<int>(k) + 1;
                        break;
                    }
                }
            }
            if (index == 0) {
                out.names.push_back(name);
                index = static_cast<int>(out.names.size());
            }
            out.text += placeholder(index);
            i = j;
        } else if (c == '?') {
            out.names.emplace_back();
            out.text += placeholder(static_cast<int>(out.names.size()));
            ++i;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

std::string leadingKeyword(std::string_view sql) {
    size_t i = 0;
    while (i < sql.size()) {
        if (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '(') {
            ++i;
        } else if (sql.substr(i, 2) == "--") {
            while (i < sql.size() && sql[i] != '\n') ++i;
        } else if (sql.substr(i, 2) == "/*") {
            size_t e = sql.find("*/", i + 2);
            i = e == std::string_view::npos ? sql.size() : e + 2;
        } else {
            break;
        }
    }
    std::string kw;
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
        kw += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
    return kw;
}

}  // namespace tavo::db
