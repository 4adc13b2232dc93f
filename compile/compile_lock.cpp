#include "compile/compile_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

namespace tavo::compile {

namespace {

constexpr const char* kBusy = "a compilation is already running on this database (started ";
// The advisory lock's first key ("tavo"); the second is the schema's hash.
constexpr const char* kPgKey = "1952544367, hashtext(current_schema())";
constexpr const char* kPgTag = "tavo compile ";

std::string busyText(const std::string& holder) {
    return kBusy + (holder.empty() ? std::string("at an unknown time") : holder) + ")";
}

// Whether a lock file's text is a holder's description ("17:42 by alice on host1, process 4242")
// or empty: only such a file is ours to write over and remove.
bool ownLockText(const std::string& text) {
    if (text.empty()) return true;
    auto digit = [&](size_t k) { return k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])); };
    return text.size() < 512 && digit(0) && digit(1) && text[2] == ':' && digit(3) && digit(4) &&
           text.compare(5, 4, " by ") == 0 && text.find(", process ") != std::string::npos &&
           text.find('\0') == std::string::npos;
}

std::string readAll(int fd) {
    char buf[600];
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// One locked file: opened without following a link, never truncated unless it is a lock file of
// ours, and taken again when the holder before us removed it between our open and our lock.
struct LockFile {
    int fd = -1;
    std::string path;
};

CompileLock::Result lockFile(const std::string& path, LockFile& out, std::string& message) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        bool writable = true;
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EACCES) {
            // Another user's lock file in a shared folder: it can be locked through a descriptor
            // that only reads.
            writable = false;
            fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0) {
            const int err = errno;
            message = "The compilation lock " + path +
                      (err == ELOOP ? " is a symbolic link; it is left alone. Remove it to compile."
                                    : " could not be created.\r\n" + std::string(std::strerror(err)));
            return CompileLock::Result::Failed;
        }
        struct stat mine {};
        if (::fstat(fd, &mine) != 0 || !S_ISREG(mine.st_mode) || mine.st_nlink != 1) {
            ::close(fd);
            message = "The compilation lock " + path +
                      " is not a lock file of this program (it is not a plain file of one name); it is left "
                      "alone. Remove it to compile.";
            return CompileLock::Result::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            const std::string holder = err == EWOULDBLOCK ? readAll(fd) : std::string();
            ::close(fd);
            if (err != EWOULDBLOCK) {
                message = "The compilation lock " + path + " could not be taken.\r\n" + std::strerror(err);
                return CompileLock::Result::Failed;
            }
            message = busyText(ownLockText(holder) ? holder : std::string());
            return CompileLock::Result::Busy;
        }
        // The holder before us removes the file when it ends: a lock on a file no longer there
        // keeps no one out, so take the file that is there now.
        struct stat there {};
        if (::lstat(path.c_str(), &there) != 0 || mine.st_ino != there.st_ino || mine.st_dev != there.st_dev) {
            ::close(fd);
            continue;
        }
        if (!ownLockText(readAll(fd))) {
            ::close(fd);
            message = "The compilation lock " + path +
                      " holds something that is not a lock of this program; it is left alone. Remove it to "
                      "compile.";
            return CompileLock::Result::Failed;
        }
        if (writable) {
            if (mine.st_uid == ::geteuid()) (void)::fchmod(fd, 0666);  // any user's compilation may take it after us
            const std::string me = compileHolderText();
            if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, me.data(), me.size(), 0) != static_cast<ssize_t>(me.size())) {
                // The lock holds without the description; a second compilation only cannot say who.
            }
        }
        out.fd = fd;
        out.path = path;
        return CompileLock::Result::Taken;
    }
    message = "The compilation lock " + path + " could not be taken: it keeps being replaced.";
    return CompileLock::Result::Failed;
}

void unlockFile(LockFile& f) {
    if (f.fd < 0) return;
    // Removed only while it is still the file we locked.
    struct stat mine {
    }, there{};
    if (::fstat(f.fd, &mine) == 0 && ::lstat(f.path.c_str(), &there) == 0 && mine.st_ino == there.st_ino &&
        mine.st_dev == there.st_dev)
        (void)::unlink(f.path.c_str());  // a file we cannot remove only stays behind, unlocked
    ::close(f.fd);
    f.fd = -1;
}

// The SQLite locks this process holds, by database file, with the transaction that took them.
struct Held {
    db::Transaction* owner = nullptr;
    int count = 0;
    LockFile files[2];
};
std::map<std::string, Held>& heldFiles() {
    static std::map<std::string, Held> held;
    return held;
}
// PostgreSQL: how often each session has taken its lock.
std::map<db::Transaction*, int>& heldSessions() {
    static std::map<db::Transaction*, int> held;
    return held;
}

// The list a signal handler reads.
char gPaths[HeldLockFiles::kMax][HeldLockFiles::kPathMax];
volatile int gPathCount = 0;

void publishPaths() {
    int n = 0;
    for (const auto& [key, h] : heldFiles())
        for (const LockFile& f : h.files)
            if (f.fd >= 0 && n < HeldLockFiles::kMax && f.path.size() < HeldLockFiles::kPathMax) {
                gPathCount = n;  // the entry being written is not read meanwhile
                std::memcpy(gPaths[n], f.path.c_str(), f.path.size() + 1);
                ++n;
            }
    gPathCount = n;
}

std::string realPath(const std::string& file) {
    char buf[PATH_MAX];
    return ::realpath(file.c_str(), buf) ? std::string(buf) : file;
}

}  // namespace

int HeldLockFiles::count() { return gPathCount; }
const char* HeldLockFiles::path(int k) { return gPaths[k]; }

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
        if (auto it = heldSessions().find(&tran); it != heldSessions().end()) {
            ++it->second;
            tran_ = &tran;
            return Result::Taken;
        }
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
        heldSessions()[&tran] = 1;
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
    const std::string real = realPath(file);
    struct stat st {};
    if (::stat(real.c_str(), &st) != 0) {
        message = "The compilation lock could not be taken: the database file " + real + " cannot be read.\r\n" +
                  std::strerror(errno);
        return Result::Failed;
    }
    const std::string key = std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
    auto& held = heldFiles();
    if (auto it = held.find(key); it != held.end()) {
        if (it->second.owner != &tran) {
            message = busyText(readAll(it->second.files[1].fd));
            return Result::Busy;
        }
        ++it->second.count;
        key_ = key;
        return Result::Taken;
    }
    // Every name of the file meets the first lock; the second, beside the file, tells who holds it.
    Held h;
    h.owner = &tran;
    h.count = 1;
    const Result first = lockFile("/tmp/tavo-compile-" + key + ".lock", h.files[0], message);
    if (first != Result::Taken) return first;
    const Result second = lockFile(real + "-compile.lock", h.files[1], message);
    if (second != Result::Taken) {
        unlockFile(h.files[0]);
        return second;
    }
    held.emplace(key, h);
    key_ = key;
    publishPaths();
    return Result::Taken;
}

void CompileLock::release() {
    if (tran_) {
        db::Transaction& t = *tran_;
        tran_ = nullptr;
        auto it = heldSessions().find(&t);
        if (it != heldSessions().end() && --it->second > 0) return;
        if (it != heldSessions().end()) heldSessions().erase(it);
        if (t.isConnected()) {
            // A session that cannot unlock has lost its connection, and with it the lock.
            (void)t.selectInto(std::string("SELECT CASE WHEN pg_advisory_unlock(") + kPgKey + ") THEN 1 ELSE 0 END", {},
                               {});
            // Left to the next commit: the name only matters while the lock is held.
            (void)t.selectInto("SELECT set_config('application_name', '', false)", {}, {});
        }
    }
    if (!key_.empty()) {
        auto& held = heldFiles();
        auto it = held.find(key_);
        key_.clear();
        if (it == held.end() || --it->second.count > 0) return;
        Held h = it->second;
        held.erase(it);
        publishPaths();
        unlockFile(h.files[1]);
        unlockFile(h.files[0]);
    }
}

}  // namespace tavo::compile
