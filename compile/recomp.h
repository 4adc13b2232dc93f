#pragma once
// Re-compilation marks: a year (all its districts, or chosen ones) marked as needing a new
// compilation, and the choice that the re-compilation window hands to the compilation window.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/transaction.h"

namespace tavo::compile {

// Rows of KARVO_KeyVar for the year (0 when the count fails).
std::int64_t keyVarRows(db::Transaction& tr, const std::string& year);

// The year's data changed since its compilations: Data_Modified = 1 in every compilation record
// of the year, whatever its process, and, where the census keeps its own village records
// (KARVO_VilMaster, a table of the data entry), their compiled mark CheckBit = 0 for the year, so
// that the village reports' compile check sees the change as the school reports' does (the
// set-up's view of that name reads the mark from the record itself). The village data compile a
// year whole: every village record of the year is marked. Nothing is committed. When a statement
// fails the work is rolled back, `error` holds the database text and the result is false.
bool markYearChanged(db::Transaction& tr, const std::string& year, std::string& error);

// markYearChanged, and Checkbit = 0 for the year's schools: of every district when `districts`
// is empty, else of the districts given. Nothing is committed; on a failure as above.
bool markForRecompile(db::Transaction& tr, const std::string& year, const std::vector<std::string>& districts,
                      std::string& error);

// What the compilation window opened for re-compilation compiles: the marked year and the marked
// districts (none: all districts). Carried as the text of the window's open parameter.
struct RecompChoice {
    std::string year;
    std::vector<std::string> districts;
};
std::string encodeChoice(const RecompChoice& c);
std::optional<RecompChoice> decodeChoice(const std::string& text);

}  // namespace tavo::compile
