#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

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

// The password a connect string carries: user:PASSWORD@ in a URL or in a text taken for a path,
// or the value of password= in a key=value string.
std::string passwordIn(const std::string& c) {
    const size_t key = c.find("password");
    if (looksLikeKeyValue(c) && key != std::string::npos) {
        size_t v = c.find_first_not_of(' ', key + 8);
        if (v == std::string::npos || c[v] != '=') return {};
        v = c.find_first_not_of(' ', v + 1);
        if (v == std::string::npos) return {};
        if (c[v] == '\'') {
            const size_t end = c.find('\'', v + 1);
            return c.substr(v + 1, end == std::string::npos ? std::string::npos : end - v - 1);
        }
        // Up to the next key ("word=" or "word ="): a password with an unquoted blank is one the
        // database refuses, and its message names the words after the blank.
        size_t end = c.size();
        for (size_t b = c.find(' ', v); b != std::string::npos; b = c.find(' ', b + 1)) {
            size_t w = c.find_first_not_of(' ', b);
            if (w == std::string::npos) break;
            size_t k = w;
            while (k < c.size() && (std::isalnum(static_cast<unsigned char>(c[k])) || c[k] == '_')) ++k;
            const size_t eq = c.find_first_not_of(' ', k);
            if (k > w && eq != std::string::npos && c[eq] == '=') {
                end = b;
                break;
            }
        }
        const size_t last = c.find_last_not_of(' ', end - 1);
        return last == std::string::npos || last < v ? std::string() : c.substr(v, last - v + 1);
    }
    const size_t scheme = c.find("://");
    const size_t from = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t at = c.find('@', from);
    if (at == std::string::npos) return {};
    const size_t colon = c.find(':', from);
    if (colon == std::string::npos || colon > at) return {};
    return c.substr(colon + 1, at - colon - 1);
}

std::unique_ptr<Connection> openBackend(const ConnectParams& p, std::string& error, int& code);

}  // namespace

std::string hidePassword(const std::string& connect, std::string text, const std::string& password) {
    auto mask = [&](const std::string& secret) {
        if (secret.size() < 2) return;  // one letter would mask every such letter of the text
        for (size_t at; (at = text.find(secret)) != std::string::npos;) text.replace(at, secret.size(), "***");
    };
    for (const std::string& secret : {passwordIn(connect), password}) {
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
    if (startsWith(c, "sqlite:")) return openSqlite(c.substr(7), error, code, p.readOnly);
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
    std::error_code ec;
    if (std::filesystem::exists(c, ec)) return openSqlite(c, error, code, p.readOnly);
    error = "Database file not found: " + c;
    code = -1;
    return nullptr;
}

}  // namespace

}  // namespace tavo::db
