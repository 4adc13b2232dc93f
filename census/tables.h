#pragma once
// The census and master tables of the data-entry application, declared once as data. This system
// reads them; the demo generator and the tests create them. New tables or columns are added in
// tables.cpp, in the group they belong to.
#include <string_view>
#include <vector>

#include "platform/db/schema.h"

namespace tavo::census {

const std::vector<db::TableDef>& tables();
const db::TableDef* table(std::string_view name);  // case-insensitive, nullptr when unknown
// Creates every census table (and its indexes) that is missing, then fills the code tables.
// Returns 0 or the failing statement's SQL code; does not commit.
int createCensusTables(db::Transaction& tr);
// The two population tables of the completion and admission rates, KARVO_Pop4CompRate and
// KARVO_PopDropByAge: typed in per place for the reports (which create them where missing), not
// among the census tables above.
const std::vector<db::TableDef>& completionRateTables();
// KARVO_R_EnrByMCR_Scr: the pupils, teachers and classrooms of every school, category, management,
// area and year, which the report of schools above sixty pupils a teacher reads. No builder fills
// it (it comes from outside the system; the demo census writes it) and the compilation's
// truncation empties it. Declared here for the catalogue, which creates it with the result
// tables, and for the demo census.
const db::TableDef& enrByMcrScrTable();
// Writes the rows of the management and category code tables (with their id-0 "all" rows) that
// are missing. Returns 0 or the failing statement's SQL code.
int fillCodeTables(db::Transaction& tr);

// The codes of the states the districts are of: the first two characters of their codes. A
// database of one state gives one row.
inline constexpr const char* kStateCodes = "SELECT DISTINCT SUBSTR(DistCd, 1, 2) FROM KARVO_District";

struct Code {
    int id;
    const char* text;
};
const std::vector<Code>& managementCodes();
const std::vector<Code>& categoryCodes();
// The codes of KARVO_BldEqp's Water, BndryWall and BldStatus (9: not recorded).
const std::vector<Code>& waterCodes();
const std::vector<Code>& boundaryWallCodes();
const std::vector<Code>& buildingStatusCodes();
// The media of instruction (the codes of KARVO_EnrMedInstr's Medium and the school's medium).
const std::vector<Code>& mediumCodes();

}  // namespace tavo::census
