#include "platform/layout/safefile.h"

#include <fcntl.h>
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

}  // namespace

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
    std::string real = target_;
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
        // Through a link the file it names is replaced, the link stays.
        std::error_code ec;
        const fs::path c = fs::canonical(target_, ec);
        if (!ec) real = c.string();
    }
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
