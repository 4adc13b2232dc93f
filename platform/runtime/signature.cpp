/*
 * Keeps one process-wide table of function signatures, written and read under a single mutex, with
 * names lower-cased on both paths.
 */
#include "platform/runtime/signature.h"

#include <map>
#include <mutex>

#include "platform/db/text.h"
#include "platform/runtime/registry.h"

namespace tavo::rt {

namespace {
std::mutex mu;
std::map<std::string, Signature>& table() {
    // Built on first use, so declarations made during static initialisation find it ready.
    static std::map<std::string, Signature> t;  // key: lower-cased name
    return t;
}
}  // namespace

void declareSignature(const std::string& function, Signature signature) {
    std::lock_guard<std::mutex> lock(mu);
    // A repeated declaration replaces the earlier one.
    table()[text::lower(function)] = std::move(signature);
}

std::optional<Signature> signatureOf(const std::string& function) {
    std::lock_guard<std::mutex> lock(mu);
    auto it = table().find(text::lower(function));
    if (it == table().end()) return std::nullopt;
    return it->second;
}

}  // namespace tavo::rt
