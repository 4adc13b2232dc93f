#pragma once
// The defaulted move constructor of a type that holds a variant or an optional of a container.
// GCC 12 warns, where such a temporary is moved (into a vector, say), that a member the move
// does not touch "may be used uninitialized": it follows the move's branch for every alternative,
// though the index in the object picks one. No branch reads an unset member, so the warning is
// silenced for that one declaration.
#define TAVO_DEFAULTED_MOVE_CONSTRUCTOR(Type)                                 \
    _Pragma("GCC diagnostic push")                                            \
    _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")               \
    Type(Type&&) noexcept = default;                                          \
    _Pragma("GCC diagnostic pop")
