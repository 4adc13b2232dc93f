#pragma once
// The catalogue of the pre-designed reports (the rows of the options dialog's report list
// Dw_Rep_Opt: code, title, description and argument mask) and the tables `tavo setup` provides
// for them: the catalogue table KARVO_R_PreRepInfo, and views with the older census family's
// names and columns (Tavo2k_District, Tavo2k_Block, Tavo2k_Master, Tavo2k_School) and the phase
// groups and village marks the dialog reads (KARVO_DistPhase, KARVO_VilMaster) over the census
// tables, where the database has no table of that name.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/context.h"

namespace tavo::predesigned {

struct Report {
    int code;
    const char* title;
    // Five digits: levels (1 state, 2 district, 3 block, 4 state and district, 5 district and block,
    // 6 all three), then year, management, school stage and area (1 = the report takes it).
    int mask;
};
const std::vector<Report>& reports();
const Report* report(int code);
// The description the list shows: the title, then the levels and options the mask offers.
std::string description(const Report& r);

// The views' names, their SELECTs over the census and the census tables they read.
struct ViewDef {
    const char* name;
    const char* select;
    std::vector<const char*> sources;
};
const std::vector<ViewDef>& views();

// f_create_predesigned_tables: creates and fills the catalogue table and (re)creates the views;
// a failure is said in a box titled "Create Pre-Designed Report Tables". Returns 0 or -1.
int createPredesignedTables(rt::Context& ctx);

void registerFunctions(rt::Registry& reg);

}  // namespace tavo::predesigned
