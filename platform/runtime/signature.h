#pragma once
// What a global function takes, where its registration says: the kinds of its arguments in order,
// and whether it works on the one district that isstatcd names. A caller from outside (the
// command line) checks a call against it before the function runs.
#include <optional>
#include <string>
#include <vector>

namespace tavo::rt {

enum class ArgKind { Year, Text, Number };

struct Signature {
    std::vector<ArgKind> args;
    bool district = false;
};

// A builder's signature: the academic year, over the district in isstatcd.
inline Signature yearBuilder() { return Signature{{ArgKind::Year}, true}; }

// Declares the signature of the function of that name (without regard to case); the same name
// has the same signature in every registry.
void declareSignature(const std::string& function, Signature signature);
// The declared signature; nullopt when none was declared.
std::optional<Signature> signatureOf(const std::string& function);

}  // namespace tavo::rt
