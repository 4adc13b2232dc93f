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

// Data_Modified = 1 in every compilation record of the year, whatever its process, and
// Checkbit = 0 for the year's schools: of every district when `districts` is empty, else of the
// districts given. Nothing is committed. When a statement fails the work is rolled back, `error`
// holds the database text and the result is false.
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
