#include "platform/layout/safefile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace tavo::layout {

namespace fs = std::filesystem;

namespace {

constexpr size_t kBufferSize = 1 << 16;

// A name for the temporary file beside the target, not likely to be taken.
std::string workName(const std::string& target, int attempt) {
    static std::atomic<unsigned> counter{0};
    const fs::path t(target);
    const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp-%d-%u-%x-%d", static_cast<int>(::getpid()), counter++,
                  static_cast<unsigned>(tick), attempt);
    // Short enough that a target of the longest name a folder takes still has one beside it.
    return (t.parent_path() / ("." + t.filename().string().substr(0, 100) + suffix)).string();
}

// The file a link names, through every link on the way, whether or not it exists yet (a link
// that names no file yet names the file a save makes); a path that is no link as it stands.
std::string throughLinks(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        std::error_code ec;
        const fs::path c = fs::canonical(path, ec);
        return ec ? path : c.string();
    }
    fs::path p(path);
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        std::error_code ec;
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) break;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    std::error_code ec;
    const fs::path full = fs::weakly_canonical(p, ec);
    return ec ? p.string() : full.string();
}

// Removes the temporary files of earlier saves into the folder whose program is gone (killed in
// the middle of a save: no destructor ran). Only files of the name workName gives, of this user,
// whose process no longer runs, are taken.
void removeStaleWork(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const size_t tmp = name.rfind(".tmp-");
        if (name.size() < 2 || name[0] != '.' || tmp == std::string::npos) continue;
        // .NAME.tmp-PID-COUNTER-TICK-ATTEMPT
        int pid = 0;
        unsigned counter = 0, tick = 0;
        int attempt = 0, used = 0;
        if (std::sscanf(name.c_str() + tmp, ".tmp-%d-%u-%x-%d%n", &pid, &counter, &tick, &attempt, &used) != 4 ||
            tmp + static_cast<size_t>(used) != name.size() || pid <= 0)
            continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // its program still runs (or is not ours to ask)
        ::unlink(it->path().c_str());
    }
}

}  // namespace

Status readWholeFile(const std::string& path, size_t limit, const std::string& what, std::string& out) {
    out.clear();
    // Not blocking: a pipe with no writer is refused below instead of waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Status::failure("cannot open " + path + ": " + std::strerror(errno));
    struct stat st {};
    std::string problem;
    if (::fstat(fd, &st) != 0)
        problem = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        problem = "it is a folder";
    else if (!S_ISREG(st.st_mode))
        problem = "it is a device or a pipe, not a file";
    else if (static_cast<unsigned long long>(st.st_size) > limit)
        problem = "it is larger than " + std::to_string(limit >> 20) + " MB";
    if (problem.empty()) {
        try {
            out.resize(static_cast<size_t>(st.st_size));
            size_t got = 0;
            // A file that grows while it is read is read as far as its size said.
            while (got < out.size()) {
                const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) problem = std::strerror(errno);
                if (n <= 0) break;
                got += static_cast<size_t>(n);
            }
            out.resize(got);
        } catch (const std::bad_alloc&) {
            problem = "there is not the memory to read it";
        }
    }
    ::close(fd);
    if (problem.empty()) return Status::success();
    out.clear();
    return Status::failure(path + ": not a " + what + ": " + problem);
}

SafeFile::SafeFile(std::string target) : target_(std::move(target)) {}

SafeFile::~SafeFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !inPlace_ && !work_.empty()) ::unlink(work_.c_str());
}

void SafeFile::setError(const std::string& what, int err) {
    if (!error_.empty()) return;
    error_ = "cannot write " + target_ + ": " + what + (err ? std::string(": ") + std::strerror(err) : std::string());
}

void SafeFile::fail(const std::string& problem) {
    if (error_.empty()) error_ = problem;
}

Status SafeFile::open() {
    if (target_.empty()) return Status::failure("no file name given");
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Status::failure("cannot write " + target_ + ": it is a folder");
        if (!S_ISREG(st.st_mode)) {  // a device or a pipe: nothing to replace, written in place
            fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd_ < 0) {
                setError("cannot open it", errno);
                return Status::failure(error_);
            }
            inPlace_ = true;
            work_ = target_;
            return Status::success();
        }
    }
    // Through a link the file it names is replaced (or made, when it does not exist yet), the
    // link stays.
    const std::string real = throughLinks(target_);
    removeStaleWork(fs::path(real).parent_path());
    for (int attempt = 0; attempt < 100; ++attempt) {
        work_ = workName(real, attempt);
        fd_ = ::open(work_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) break;
        if (errno != EEXIST) {
            const int err = errno;
            work_.clear();
            setError("cannot create a file in its folder", err);
            return Status::failure(error_);
        }
    }
    if (fd_ < 0) {
        work_.clear();
        setError("cannot create a file in its folder", EEXIST);
        return Status::failure(error_);
    }
    if (real != target_) target_ = real;
    // A file saved over keeps its permissions.
    if (::stat(real.c_str(), &st) == 0) ::fchmod(fd_, st.st_mode & 07777);
    buffer_.reserve(kBufferSize);
    return Status::success();
}

bool SafeFile::flushBuffer() {
    const char* p = buffer_.data();
    size_t left = buffer_.size();
    while (left > 0 && error_.empty()) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            setError("the write failed", errno);
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    buffer_.clear();
    return error_.empty();
}

bool SafeFile::write(std::string_view bytes) {
    if (!error_.empty()) return false;
    if (fd_ < 0) {
        setError("the file is not open", 0);
        return false;
    }
    if (buffer_.size() + bytes.size() > kBufferSize && !flushBuffer()) return false;
    if (bytes.size() >= kBufferSize) {
        buffer_.assign(bytes.data(), bytes.size());
        return flushBuffer();
    }
    buffer_.append(bytes.data(), bytes.size());
    return true;
}

Status SafeFile::commit() {
    if (fd_ < 0 && error_.empty()) setError("the file is not open", 0);
    if (fd_ >= 0 && error_.empty()) {
        flushBuffer();
        // A device need not sync (a terminal cannot); a file must reach the disk before it
        // replaces the old one.
        if (error_.empty() && !inPlace_ && ::fsync(fd_) != 0) setError("the flush to the disk failed", errno);
    }
    if (fd_ >= 0) {
        if (::close(fd_) != 0) setError("the close failed", errno);
        fd_ = -1;
    }
    if (!error_.empty()) return Status::failure(error_);
    if (!inPlace_ && std::rename(work_.c_str(), target_.c_str()) != 0) {
        setError("it cannot be replaced", errno);
        return Status::failure(error_);
    }
    committed_ = true;
    // The rename itself reaches the disk with the folder.
    const std::string dir = fs::path(target_).parent_path().string();
    const int d = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
        ::fsync(d);
        ::close(d);
    }
    return Status::success();
}

}  // namespace tavo::layout
