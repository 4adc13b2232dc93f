#pragma once
// The host's builders called by name (stand-ins, see builders.cpp).
#include <string>
#include <vector>

#include "platform/runtime/registry.h"

namespace tavo::host {

const std::vector<std::string>& schoolReportBuilders();   // thirteen, the year as argument
const std::vector<std::string>& villageBuilders();        // three, the year as argument
void registerBuilders(rt::Registry& reg);

}  // namespace tavo::host
