#include "compile/compile_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace tavo::compile {

namespace {

constexpr const char* kBusy = "a compilation is already running on this database (started ";
// The advisory lock's first key ("tavo"); the second is the schema's hash.
constexpr const char* kPgKey = "1952544367, hashtext(current_schema())";
constexpr const char* kPgTag = "tavo compile ";

std::string busyText(const std::string& holder) {
    return kBusy + (holder.empty() ? std::string("at an unknown time") : holder) + ")";
}

}  // namespace

std::string compileHolderText() {
    char when[8] = "";
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(when, sizeof when, "%H:%M", &tm);
    std::string user;
    if (const passwd* pw = getpwuid(geteuid())) user = pw->pw_name;
    if (user.empty()) user = "uid " + std::to_string(geteuid());
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) != 0) std::strcpy(host, "?");
    return std::string(when) + " by " + user + " on " + host + ", process " + std::to_string(getpid());
}

CompileLock::~CompileLock() { release(); }

CompileLock::Result CompileLock::take(db::Transaction& tran, std::string& message) {
    release();
    if (tran.backend() == db::BackendKind::PostgreSQL) {
        std::int32_t got = 0;
        if (tran.selectInto(std::string("SELECT CASE WHEN pg_try_advisory_lock(") + kPgKey + ") THEN 1 ELSE 0 END",
                            {}, {&got}) != 0) {
            message = "The compilation lock could not be taken.\r\n" + tran.SQLErrText;
            tran.rollback();
            return Result::Failed;
        }
        if (got != 1) {
            // The holder's session carries its description in its application name.
            // The description only names the holder: without it the box still says a run is on.
            std::string app;
            (void)tran.selectInto(std::string("SELECT MAX(a.application_name) FROM pg_locks l JOIN pg_stat_activity a "
                                              "ON a.pid = l.pid WHERE l.locktype = 'advisory' AND l.granted AND "
                                              "l.objsubid = 2 AND l.classid = 1952544367 AND "
                                              "l.objid = (hashtext(current_schema())::bigint & 4294967295)::oid"),
                                  {}, {&app});
            tran.rollback();
            message = busyText(app.rfind(kPgTag, 0) == 0 ? app.substr(std::strlen(kPgTag)) : std::string());
            return Result::Busy;
        }
        tran_ = &tran;
        // Set in a transaction of its own so that no later rollback takes it back. The name only
        // describes the holder to a refused run: the lock holds without it.
        if (tran.selectInto("SELECT set_config('application_name', ?, false)", {kPgTag + compileHolderText()}, {}) !=
                0 ||
            tran.commit() != 0)
            tran.rollback();
        return Result::Taken;
    }
    if (tran.backend() != db::BackendKind::SQLite) return Result::Taken;
    std::string file;
    if (tran.selectInto("SELECT file FROM pragma_database_list WHERE name = 'main'", {}, {&file}) != 0) {
        message = "The compilation lock could not be taken.\r\n" + tran.SQLErrText;
        return Result::Failed;
    }
    if (file.empty()) return Result::Taken;  // a database in memory has no other user
    const std::string path = file + "-compile.lock";
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0664);
        if (fd < 0) {
            message = "The compilation lock " + path + " could not be created.\r\n" + std::strerror(errno);
            return Result::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            std::string holder;
            char buf[512];
            const ssize_t n = err == EWOULDBLOCK ? ::pread(fd, buf, sizeof buf, 0) : -1;
            if (n > 0) holder.assign(buf, static_cast<size_t>(n));
            ::close(fd);
            if (err != EWOULDBLOCK) {
                message = "The compilation lock " + path + " could not be taken.\r\n" + std::strerror(err);
                return Result::Failed;
            }
            message = busyText(holder);
            return Result::Busy;
        }
        // The holder before us removes the file when it ends: a lock on a file no longer there
        // keeps no one out, so take the file that is there now.
        struct stat mine {}, there {};
        if (::fstat(fd, &mine) != 0 || ::stat(path.c_str(), &there) != 0 || mine.st_ino != there.st_ino ||
            mine.st_dev != there.st_dev) {
            ::close(fd);
            continue;
        }
        const std::string me = compileHolderText();
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, me.data(), me.size(), 0) != static_cast<ssize_t>(me.size())) {
            // The lock holds without the description; a second compilation only cannot say who.
        }
        fd_ = fd;
        path_ = path;
        return Result::Taken;
    }
}

void CompileLock::release() {
    if (tran_) {
        db::Transaction& t = *tran_;
        tran_ = nullptr;
        if (t.isConnected()) {
            // A session that cannot unlock has lost its connection, and with it the lock.
            (void)t.selectInto(std::string("SELECT CASE WHEN pg_advisory_unlock(") + kPgKey + ") THEN 1 ELSE 0 END", {},
                               {});
            // Left to the next commit: the name only matters while the lock is held.
            (void)t.selectInto("SELECT set_config('application_name', '', false)", {}, {});
        }
    }
    if (fd_ >= 0) {
        ::unlink(path_.c_str());
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace tavo::compile
