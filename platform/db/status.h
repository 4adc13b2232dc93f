#pragma once
// The result of work that either succeeds or fails with a message for the user, for every layer
// whose failures are a text (saves, report files, PDF, reads of the compiled marks ...):
//
//   Status save(...) {
//       if (!store.layout()) return Status::failure("the report has no layout");
//       return Status::success();
//   }
//   if (const Status s = save(...); !s.ok()) box(s.error());
//
// A failure always carries a text: one made from an empty text says "failed", so a failure can
// never read as success. Layers with a convention of their own (the transaction's SQLCode, the
// runtime's exceptions, the store's 1/-1) keep it.
#include <string>

namespace tavo {

class [[nodiscard]] Status {
public:
    Status() = default;  // success
    static Status success() { return {}; }
    static Status failure(std::string error) {
        return Status(error.empty() ? std::string("failed") : std::move(error));
    }

    bool ok() const { return error_.empty(); }
    // The failure's text, "" on success.
    const std::string& error() const { return error_; }

private:
    explicit Status(std::string error) : error_(std::move(error)) {}
    std::string error_;
};

}  // namespace tavo
