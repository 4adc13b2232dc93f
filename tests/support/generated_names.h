#pragma once
// Every name a registry's layout generators hold, loaded once each: the loader checks the column
// grid, and every generated layout carries its own name and the two texts the dispatchers write
// (`t_tableno`, `t_mgt`). `each` sees the loaded layouts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "platform/layout/layout.h"
#include "platform/runtime/registry.h"
#include "tests/support/testdb.h"
#include "tavo_source_dir.h"

namespace tavo::test {

inline void forEachGeneratedLayout(const rt::Registry& reg, const std::function<void(const layout::Layout&)>& each) {
    std::set<std::string> lower;
    for (const auto& name : reg.layoutNames()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(lower.insert(rt::lowerName(name)).second) << "named twice";
        layout::Layout l;
        try {
            l = layout::loadLayoutByName(reg, rt::lowerName(name));
        } catch (const layout::LayoutError& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(l.name, name);
        EXPECT_NE(l.findObject("t_tableno"), nullptr);
        EXPECT_NE(l.findObject("t_mgt"), nullptr);
        each(l);
    }
}

// A generated families table is what its script writes today: `script` (under scripts/layouts/)
// is run into a fresh folder and its `written` file (relative to that folder) compared byte for
// byte with the `committed` one.
inline void expectGeneratorOutput(const std::string& script, const std::string& written, const std::string& committed) {
    const auto slurp = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    TempDir out;
    const std::string cmd = "python3 " TAVO_SOURCE_DIR "/scripts/layouts/" + script + " " + out.path() + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_TRUE(slurp(out.path() + "/" + written) == slurp(committed))
        << committed << " differs from the output of scripts/layouts/" << script;
}

}  // namespace tavo::test
