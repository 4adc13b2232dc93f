/*
 * Turns SQL with mixed placeholder styles into one backend's form, and finds the word a statement
 * starts with. The rewriting is a single left-to-right scan that copies text through and calls
 * back for the spelling of each placeholder, while the list of names grows by one entry per new
 * index, so its size is the highest index given out. The keyword search is a separate scan that
 * shares no state with it.
 */
#include "platform/db/sqltext.h"

#include <cctype>
#include <unordered_map>

#include "platform/db/text.h"

namespace tavo::db {

ParsedSql rewritePlaceholders(std::string_view sql, const std::function<std::string(int)>& placeholder,
                              const std::function<std::string(int)>& firstUse) {
    auto write = [&](int n, bool first) { return first && firstUse ? firstUse(n) : placeholder(n); };
    ParsedSql out;
    out.text.reserve(sql.size() + 16);
    const size_t n = sql.size();
    size_t i = 0;
    std::unordered_map<std::string, int> index;  // lower-cased name -> its 1-based index
    // A doubled quote stays inside the literal, so 'it''s :x' is copied whole; an unclosed one
    // runs to the end of the text.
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
            // Both colons are taken at once, or the second one in x::int would start a placeholder
            // named int.
            out.text += "::";
            i += 2;
        } else if (c == ':' && i + 1 < n && (std::isalpha(static_cast<unsigned char>(sql[i + 1])) || sql[i + 1] == '_')) {
            size_t j = i + 1;
            while (j < n && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) ++j;
            std::string name(sql.substr(i + 1, j - i - 1));
            // Names are matched without regard to case; a name used again gets its first index.
            const auto [it, added] = index.try_emplace(text::lower(name), static_cast<int>(out.names.size()) + 1);
            if (added) out.names.push_back(name);
            // The offset is taken before the placeholder is written, so it points at its first
            // character. For "a = :x AND b = ? AND c = :X" the marks carry the indices 1, 2, 1.
            out.marks.emplace_back(out.text.size(), it->second);
            out.text += write(it->second, added);
            i = j;
        } else if (c == '?') {
            out.names.emplace_back();
            out.marks.emplace_back(out.text.size(), static_cast<int>(out.names.size()));
            out.text += write(static_cast<int>(out.names.size()), true);
            ++i;
        } else {
            // A colon before a digit, as in :1, also lands here and stays plain text.
            out.text += c;
            ++i;
        }
    }
    return out;
}

std::string leadingKeyword(std::string_view sql) {
    size_t i = 0;
    while (i < sql.size()) {
        // Opening brackets are skipped too, so "(SELECT 1)" gives SELECT.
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
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i]))) kw += text::upper(sql[i++]);
    // Empty when the first thing left after the skipping is not a letter, or nothing is left.
    return kw;
}

}  // namespace tavo::db
