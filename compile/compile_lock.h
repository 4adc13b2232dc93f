#pragma once
// One compilation per database at a time. The lock is held for as long as the object lives and
// goes with the process when it dies: on PostgreSQL a session advisory lock of the connection
// (keyed by the schema, so each schema is a database of its own); on SQLite exclusive locks on two
// files: one beside the database's real path (links and "..", "//" resolved), one in the system's
// temporary folder named by the file's device and inode, so that every name of the file (a hard
// link too) meets the same lock. The holder leaves who it is (time, user, host and process) where
// a second compilation finds it for its message.
//
// Taking the lock again through the same transaction while it is held nests (as a PostgreSQL
// session's advisory lock does): a command that takes it before its checks and the compilation
// driver under it share one lock. Another transaction, even in the same process, is refused.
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
    bool held() const { return tran_ != nullptr || !key_.empty(); }

private:
    db::Transaction* tran_ = nullptr;  // PostgreSQL: the session holding the advisory lock
    std::string key_;                  // SQLite: the database file's device and inode
};

// "17:42 by alice on host1, process 4242": who is compiling, from now.
std::string compileHolderText();

// The lock files this process holds, for a handler of a fatal signal that removes them before the
// process ends (the locks themselves go with the process). Each entry is a NUL-terminated path,
// up to count(); safe to read from a signal handler.
struct HeldLockFiles {
    static constexpr int kMax = 8;
    static constexpr int kPathMax = 4096;
    static int count();
    static const char* path(int k);
};

}  // namespace tavo::compile
