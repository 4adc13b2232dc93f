#pragma once
// The teacher, master-list, consistency, support and development-index layouts: the families
// table that scripts/layouts/host_lists.py writes (layouts/host_lists/lists.families), filled in
// at lookup by LayoutFamilies (host/generated_layouts.h). Its names are read from the table's stem
// and member lines without parsing it, at the first lookup of any generated name; the table itself
// is parsed at the first lookup of one of its own names. So registered ahead of the school
// layouts, it costs their lookups only that scan, and a lookup of its names no parse of theirs.
#include <map>
#include <string>

#include "platform/runtime/registry.h"

namespace tavo::host {

// The names of a families table written by host_lists.py, by their lower-cased form; throws
// std::runtime_error naming the file when it cannot be read.
std::map<std::string, std::string> listLayoutNames(const std::string& path);

// Registers the layouts of the table with the registry; a missing file registers nothing.
void addListLayouts(rt::Registry& reg, const std::string& path, const std::string& library);

}  // namespace tavo::host
