#pragma once
// Retrieval arguments as text for the tests: "2301, 2012-13", an empty string as '', null as null.
#include <string>

#include "platform/layout/store.h"

namespace tavo::test {

inline std::string argsText(const layout::ArgValues& args) {
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) {
        const db::Value& v = args[i].value;
        out += (i ? ", " : "") + (v.isNull() ? std::string("null") : v.isText() && v.toString().empty() ? "''" : v.toString());
    }
    return out;
}

}  // namespace tavo::test
