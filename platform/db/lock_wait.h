#pragma once
// How long a statement waits for a lock that another connection holds (another program writing
// the same database) before it fails, and who is told while it waits. On SQLite the wait is the
// connection's busy handler: the notice comes once a wait has lasted a second, and a statement
// that waited to the end fails with a text that says so. On PostgreSQL it is the session's
// lock_timeout, set when the connection is opened; the server's error says the wait ended.
#include <functional>
#include <string>

namespace tavo::db {

struct LockWait {
    static constexpr int kDefaultSeconds = 30;
    static int seconds();
    // For the connections opened from now on (PostgreSQL) or waits begun from now on (SQLite).
    static void setSeconds(int seconds);
    // Called with a line ("Waiting up to 30 s for another program's work on the database ...").
    static void setNotice(std::function<void(const std::string&)> notice);
    static void notify(const std::string& line);
};

}  // namespace tavo::db
