#include "platform/runtime/registry.h"

namespace tavo::enrolment {

// Registers this folder's global functions by name.
void registerAll(rt::Registry&) {}

}  // namespace tavo::enrolment
