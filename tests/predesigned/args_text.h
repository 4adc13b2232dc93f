#pragma once
// For the table tests: retrieval arguments as text ("2301, 2012-13", an empty string as '', null
// as null) and the selection they choose in (year, phase group 2, district 2301 Amberly, block
// 230104 Fenwick, every management, category, area and teacher category).
#include <string>

#include "platform/layout/store.h"
#include "platform/runtime/globals.h"

namespace tavo::test {

inline std::string argsText(const layout::ArgValues& args) {
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) {
        const db::Value& v = args[i].value;
        out += (i ? ", " : "") + (v.isNull() ? std::string("null") : v.isText() && v.toString().empty() ? "''" : v.toString());
    }
    return out;
}

inline rt::Globals selection() {
    rt::Globals g;
    g.isyear = "2012-13";
    g.gphase = "2";
    g.isdistcd = "2301";
    g.distname = "Amberly";
    g.isblk = "230104";
    g.blkname = "Fenwick";
    g.iicat = 4;
    g.iimgt = 7;
    g.iirur = 3;
    g.iitchcat = 9;
    return g;
}

}  // namespace tavo::test
