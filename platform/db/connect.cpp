#include <cctype>
#include <cstdio>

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
}  // namespace

std::unique_ptr<Connection> openConnection(const ConnectParams& p, std::string& error, int& code) {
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
    // an empty database.
    if (FILE* f = std::fopen(c.c_str(), "rb")) {
        std::fclose(f);
        return openSqlite(c, error, code, p.readOnly);
    }
    error = "Database file not found: " + c;
    code = -1;
    return nullptr;
}

}  // namespace tavo::db
