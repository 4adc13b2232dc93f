#pragma once
// The viewer's layouts, built at lookup from the decision tables (dispatch.h: which names exist
// and which arguments each takes, in order), the catalogue (catalogue.h: what each report's title
// says) and the topic of each name's stem (layouts.cpp: the builder table it sums and its
// columns). The name's prefix says the rows: dw_s_ one row per management (per school category
// where the columns are managements), dw_d_ one row per district (per block of the location
// passed, where a location code is passed), dw_b_ one row per block, Dw5_ one row per compiled
// year; a name ending in 7 counts the classes of a cycle whose primary stage ends at class 4.
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/registry.h"

namespace tavo::predesigned {

// The generated layouts' names (every layout of the decision tables without a file of its own).
std::vector<std::string> layoutNames();
// The layout text of a generated name, without regard to case; nullopt for any other name.
std::optional<std::string> layoutText(const std::string& name);

void registerLayouts(rt::Registry& reg);

}  // namespace tavo::predesigned
