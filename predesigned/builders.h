#pragma once
// The pre-designed reports' builders, called by the compilation by name with the academic year:
// thirteen school builders and three village builders, each refilling the year's rows of one
// table that the pre-designed layouts read (docs/predesigned.md lists them). The school tables
// count the schools of the year in operation (KARVO_KeyVar) by district, block, management,
// school category, area and phase group, the unit every layout sums over; the village tables
// count by village or block. A builder that meets a database error undoes its work, says so and
// returns -1.
#include <string>
#include <vector>

#include "platform/db/schema.h"
#include "platform/runtime/context.h"

namespace tavo::predesigned {

struct BuilderDef {
    const char* name;     // the global function
    db::TableDef table;   // the table it fills
    std::string select;   // the year's rows, in the table's column order (:y is the year)
};
const std::vector<BuilderDef>& builders();
const BuilderDef* builder(const std::string& name);

// Refills the year's rows of the builder's table: 0, or -1 after a box with the database's text.
int runBuilder(rt::Context& ctx, const BuilderDef& b, const std::string& year);

void registerBuilders(rt::Registry& reg);

}  // namespace tavo::predesigned
