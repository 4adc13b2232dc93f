#pragma once
// The district report-card builders: the district rows of DRC_05061 (Levels 0) written and filled
// by the block fillers' passes at district level, for the year in gyear.
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/registry.h"
#include "platform/runtime/signature.h"

namespace tavo::reportcards {

// The district builders in the order the district run calls them (f_p_enr_med among them).
const std::vector<std::string>& districtBuilderNames();
void registerDistrictBuilders(rt::Registry& r);

// Registers a report-card function of the blockcard library with its signature; it returns no value.
void addCardFunction(rt::Registry& r, const std::string& name, rt::Signature sig,
                     std::function<void(rt::Context&, const rt::Args&)> f);

}  // namespace tavo::reportcards
