#pragma once
// A file saved whole or not at all. The bytes go to a temporary file beside the target; every
// write, the flush to the disk and the close are checked, and only then is the temporary file
// renamed over the target. A save that fails anywhere leaves what stood at the target as it was
// and removes the temporary file. A target that is a device (/dev/null, a terminal) is written
// in place, checked the same way.
//
//   SafeFile out(path);
//   if (Status s = out.open(); !s.ok()) return s;
//   if (!out.write(...)) return out.commit();   // buffered; commit() reports the failure
//   return out.commit();             // success, or the problem
#include <string>
#include <string_view>

#include "platform/db/status.h"

namespace tavo::layout {

// Reads a whole file of at most `limit` bytes into out. Anything but a regular file (a folder, a
// device, a pipe, which could block or never end) and a larger file are refused before a byte is
// read, with the path and `what` the file should be ("PATH: not a report file: it is a folder").
Status readWholeFile(const std::string& path, size_t limit, const std::string& what, std::string& out);

class SafeFile {
public:
    explicit SafeFile(std::string target);
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Creates the temporary file; a failure says why ("cannot write PATH: reason").
    Status open();
    // Appends bytes; false once a write has failed (the problem is kept for commit()).
    [[nodiscard]] bool write(std::string_view bytes);
    // The file the bytes go to, for a library that writes a file by name itself (open() first).
    const std::string& workPath() const { return work_; }
    // The descriptor of workPath(), for a writer that takes one; it stays SafeFile's to close.
    int descriptor() const { return fd_; }
    // Marks the save failed with a writer's own problem; commit() then reports it.
    void fail(const std::string& problem);
    // Writes what is buffered, syncs, closes and renames over the target; a failure says why.
    Status commit();

private:
    bool flushBuffer();
    void setError(const std::string& what, int err);

    std::string target_, work_, error_;
    std::string buffer_;
    int fd_ = -1;
    bool inPlace_ = false, committed_ = false;
};

}  // namespace tavo::layout
