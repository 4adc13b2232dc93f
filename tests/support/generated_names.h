#pragma once
// Every name a registry's layout generators hold, loaded once each: the loader checks the column
// grid, and every generated layout carries its own name and the two texts the dispatchers write
// (`t_tableno`, `t_mgt`). `each` sees the loaded layouts.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "platform/db/text.h"
#include "platform/layout/layout.h"
#include "platform/runtime/registry.h"

namespace tavo::test {

inline void forEachGeneratedLayout(const rt::Registry& reg, const std::function<void(const layout::Layout&)>& each) {
    std::set<std::string> lower;
    for (const auto& name : reg.layoutNames()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(lower.insert(text::lower(name)).second) << "named twice";
        layout::Layout l;
        try {
            l = layout::loadLayoutByName(reg, text::lower(name));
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

}  // namespace tavo::test
