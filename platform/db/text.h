#pragma once
// Small text helpers shared by every layer (ASCII: names, codes and SQL words; texts of other
// scripts pass through unchanged).
//   text::trim("  Chanira ")        -> "Chanira"     (blanks only, as the system's Trim)
//   text::trimSpace("\t1,234\r\n")  -> "1,234"       (any white space)
//   text::trimRight(" 2012-13  ")   -> " 2012-13"    (trailing blanks only: a padded CHAR column)
//   text::trimSpaceRight("x;\r\n") -> "x;"         (trailing white space only: a server's message)
//   text::lower("KARVO_KeyVar")     -> "karvo_keyvar"
//   text::upper("EnrPri_B")         -> "ENRPRI_B"
//   text::lower('Q'), text::upper('q') one letter; the locale has no say in any of these
#include <string>
#include <string_view>

namespace tavo::text {

inline std::string trim(std::string_view s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

inline std::string trimRight(std::string_view s) {
    const auto e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

inline std::string trimSpace(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && isSpace(s[a])) ++a;
    while (b > a && isSpace(s[b - 1])) --b;
    return std::string(s.substr(a, b - a));
}

inline std::string trimSpaceRight(std::string_view s) {
    size_t b = s.size();
    while (b > 0 && isSpace(s[b - 1])) --b;
    return std::string(s.substr(0, b));
}

inline char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

inline std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper(c);
    return out;
}

inline bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether `text` holds `word` (both in lower case) with no letter, digit or underscore either
// side: a name as a statement writes it.
inline bool hasWord(std::string_view text, std::string_view word) {
    if (word.empty()) return false;
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        const size_t end = at + word.size();
        if ((at == 0 || !isWordChar(text[at - 1])) && (end == text.size() || !isWordChar(text[end]))) return true;
    }
    return false;
}

}  // namespace tavo::text
