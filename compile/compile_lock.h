#pragma once
// One compilation per database at a time. The lock is held for as long as the object lives and
// goes with the process when it dies: on PostgreSQL a session advisory lock of the connection
// (keyed by the schema, so each schema is a database of its own); on SQLite an exclusive lock on a
// file beside the database file. The holder leaves who it is (time, user, host and process) where
// a second compilation finds it for its message.
#include <string>

#include "platform/db/transaction.h"

namespace tavo::compile {

class CompileLock {
public:
    CompileLock() = default;
    ~CompileLock();
    CompileLock(const CompileLock&) = delete;
    CompileLock& operator=(const CompileLock&) = delete;

    enum class Result { Taken, Busy, Failed };
    // Takes the lock for the database of tran. Busy: another compilation holds it, `message` says
    // which; Failed: the lock could not be taken, `message` says why.
    Result take(db::Transaction& tran, std::string& message);
    // Gives the lock back (also done by the destructor).
    void release();
    bool held() const { return tran_ != nullptr || fd_ >= 0; }

private:
    db::Transaction* tran_ = nullptr;  // PostgreSQL: the session holding the advisory lock
    int fd_ = -1;                      // SQLite: the locked file
    std::string path_;
};

// "17:42 by alice on host1, process 4242": who is compiling, from now.
std::string compileHolderText();

}  // namespace tavo::compile
