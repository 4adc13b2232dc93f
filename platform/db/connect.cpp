#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/backend.h"

namespace tavo::db {

namespace {
bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

bool looksLikeKeyValue(const std::string& s) {
    // libpq key=value string: "host=... dbname=..." (a first word followed by '=').
    size_t i = 0;
    while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
    return i > 0 && i < s.size() && (s[i] == '=' || (s[i] == ' ' && s.find('=', i) != std::string::npos &&
                                                     s.find_first_not_of(' ', i) == s.find('=', i)));
}

bool keyChar(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }
bool blank(char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; }

// The value of the key password= in a key=value string, found at a key's place (a user name
// such as passwordmgr holds the word too). A quoted value ends at its closing quote, with \' and
// \\ read as the letters; an unquoted one ends at the next key ("word=" or "word ="): a password
// with an unquoted blank is one the database refuses, and its message names the words after the
// blank.
std::string keyValuePassword(const std::string& c) {
    // Whether a key stands at k: a word, blanks, then '='; where the word ends.
    auto keyAt = [&](size_t k, size_t& end) {
        end = k;
        while (end < c.size() && keyChar(c[end])) ++end;
        size_t eq = end;
        while (eq < c.size() && blank(c[eq])) ++eq;
        return end > k && eq < c.size() && c[eq] == '=';
    };
    size_t i = 0;
    while (i < c.size()) {
        while (i < c.size() && blank(c[i])) ++i;
        size_t keyEnd = i;
        if (!keyAt(i, keyEnd)) {
            // Not a key: a word after an unquoted blank; skip it.
            while (i < c.size() && !blank(c[i])) ++i;
            continue;
        }
        const std::string key = c.substr(i, keyEnd - i);
        size_t v = c.find('=', keyEnd) + 1;
        while (v < c.size() && blank(c[v])) ++v;
        std::string value;
        if (v < c.size() && c[v] == '\'') {
            for (i = v + 1; i < c.size() && c[i] != '\''; ++i) {
                if (c[i] == '\\' && i + 1 < c.size()) ++i;
                value += c[i];
            }
            if (i >= c.size()) {
                // Never closed (a string the database refuses): what follows the quote is read
                // for keys too.
                i = v + 1;
                continue;
            }
            ++i;  // the closing quote
        } else {
            size_t end = v;
            while (end < c.size() && !blank(c[end])) ++end;
            // Past blanks, up to the next key (for the password only: other values end at a blank).
            for (size_t b = end, w; key == "password" && b < c.size(); b = w) {
                w = b;
                while (w < c.size() && blank(c[w])) ++w;
                size_t k;
                if (w == c.size() || keyAt(w, k)) break;
                while (w < c.size() && !blank(c[w])) ++w;
                end = w;
            }
            value = c.substr(v, end - v);
            i = end;
        }
        if (key == "password") return value;
    }
    return {};
}

// The text with %XX read as the byte it stands for.
std::string percentDecoded(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The passwords a connect string carries, each as written and as read: the value of password= in a
// key=value string; user:PASSWORD@ in a URL or in a text taken for a path, and a URL's
// ?password= (or &password=) parameter.
std::vector<std::string> passwordsIn(const std::string& c) {
    if (looksLikeKeyValue(c)) return {keyValuePassword(c)};
    std::vector<std::string> out;
    auto both = [&](const std::string& raw) {
        out.push_back(raw);
        out.push_back(percentDecoded(raw));
    };
    const size_t scheme = c.find("://");
    const size_t from = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t query = c.find('?', from);
    const size_t at = c.find('@', from);
    const size_t colon = c.find(':', from);
    if (at != std::string::npos && at < query && colon != std::string::npos && colon < at)
        both(c.substr(colon + 1, at - colon - 1));
    for (size_t p = query; p != std::string::npos && p < c.size(); p = c.find('&', p + 1))
        if (c.compare(p + 1, 9, "password=") == 0) both(c.substr(p + 10, c.find('&', p + 1) - p - 10));
    return out;
}

std::unique_ptr<Connection> openBackend(const ConnectParams& p, std::string& error, int& code);

}  // namespace

std::string hidePassword(const std::string& connect, std::string text, const std::string& password) {
    auto mask = [&](const std::string& secret) {
        if (secret.size() < 2) return;  // one letter would mask every such letter of the text
        for (size_t at; (at = text.find(secret)) != std::string::npos;) text.replace(at, secret.size(), "***");
    };
    std::vector<std::string> secrets = passwordsIn(connect);
    secrets.push_back(password);
    for (const std::string& secret : secrets) {
        mask(secret);
        // A message may quote one word of a password with blanks.
        for (size_t from = 0; from < secret.size();) {
            const size_t blank = std::min(secret.find(' ', from), secret.size());
            if (blank - from < secret.size()) mask(secret.substr(from, blank - from));
            from = blank + 1;
        }
    }
    return text;
}

std::string absoluteConnect(const std::string& connect) {
    if (startsWith(connect, "postgresql://") || startsWith(connect, "postgres://") || looksLikeKeyValue(connect) ||
        connect.find("://") != std::string::npos)
        return connect;
    const bool prefixed = startsWith(connect, "sqlite:");
    const std::string path = prefixed ? connect.substr(7) : connect;
    if (path.empty() || path == ":memory:" || startsWith(path, "file:")) return connect;
    const std::filesystem::path given(path);
    if (given.is_absolute()) return connect;
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(given, ec);
    if (ec) return connect;
    return (prefixed ? "sqlite:" : "") + full.lexically_normal().string();
}

std::unique_ptr<Connection> openConnection(const ConnectParams& p, std::string& error, int& code) {
    auto conn = openBackend(p, error, code);
    // No message shows a password, whatever part of the connect string it came with.
    if (!conn) error = hidePassword(p.connect, error, p.password);
    return conn;
}

namespace {

std::unique_ptr<Connection> openBackend(const ConnectParams& p, std::string& error, int& code) {
    code = 0;
    const std::string& c = p.connect;
    if (c.empty()) {
        error = "No connect string given: use a database file path, sqlite:PATH, postgresql://... or a "
                "key=value connection string";
        code = -1;
        return nullptr;
    }
    // A folder is not a database file; SQLite itself would answer only "disk I/O error".
    auto folder = [&](const std::string& path) {
        std::error_code ec;
        if (!std::filesystem::is_directory(path, ec)) return false;
        error = path + " is a folder, not a census file";
        code = -1;
        return true;
    };
    if (startsWith(c, "sqlite:")) {
        if (folder(c.substr(7))) return nullptr;
        return openSqlite(c.substr(7), error, code, p.readOnly, p.bulkLoad);
    }
    if (startsWith(c, "postgresql://") || startsWith(c, "postgres://") || looksLikeKeyValue(c))
        return openPostgres(p, error, code);
    if (c.find("://") != std::string::npos) {
        error = "Unknown database backend in connect string (use sqlite:PATH or postgresql://...)";
        code = -1;
        return nullptr;
    }
    // A plain path opens SQLite; it must name an existing file so a typing error does not create
    // an empty database. It is looked at, never opened: closing any descriptor of a file drops
    // every lock this process holds on it, those of a connection already open on it included,
    // and another program could then write the file under that connection.
    if (folder(c)) return nullptr;
    std::error_code ec;
    if (std::filesystem::exists(c, ec)) return openSqlite(c, error, code, p.readOnly, p.bulkLoad);
    error = "Database file not found: " + c;
    code = -1;
    return nullptr;
}

}  // namespace

}  // namespace tavo::db
