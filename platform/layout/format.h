#pragma once
// Display formats of layout columns and computed fields.
//   numbers: 0  0.0  0.00  0.000  #,##0  ##0.0  ###0  #,###  0.00%  [general]
//            (rounded half away from zero; a trailing % multiplies by 100)
//   dates:   d dd mmm mmmm yy yyyy h hh mm ss AM/PM, e.g. "dd, mmmm yyyy hh:mm AM/PM",
//            "dd-mmm-yyyy hh:mm:ss", "ddmmmyy"; month names are English whatever the locale.
// Dates are values of the form "YYYY-MM-DD[ HH:MM[:SS]]".
#include <string>

#include "platform/db/value.h"

namespace tavo::layout {

std::string formatValue(const db::Value& v, const std::string& format);

// The text a layout text object shows: "&&" prints as one "&".
std::string displayText(const std::string& text);

// Rounds half away from zero to the given number of decimals.
double roundHalfAway(double v, int decimals);

}  // namespace tavo::layout
