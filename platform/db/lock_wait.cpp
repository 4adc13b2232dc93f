/*
 * Holds the lock wait in seconds and the notice callback, both shared by the whole process.
 */
#include "platform/db/lock_wait.h"

#include <atomic>

namespace tavo::db {

namespace {
std::atomic<int> gSeconds{LockWait::kDefaultSeconds};
std::function<void(const std::string&)>& notice() {
    static std::function<void(const std::string&)> f;
    return f;
}
}  // namespace

int LockWait::seconds() { return gSeconds.load(); }
// Zero or a negative number becomes one second.
void LockWait::setSeconds(int seconds) { gSeconds.store(seconds > 0 ? seconds : 1); }
void LockWait::setNotice(std::function<void(const std::string&)> f) { notice() = std::move(f); }
// Without a callback the line is dropped.
void LockWait::notify(const std::string& line) {
    if (notice()) notice()(line);
}

}  // namespace tavo::db
