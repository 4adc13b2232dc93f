#pragma once
// Display formats of layout columns, computed fields and String(x, format), written as number
// formats are in spreadsheets:
//   sections  positive;negative;zero;null, one to four, separated by ';'. One section serves every
//             number, a negative one with a leading '-'. With two, the first serves zero too and
//             the second shows a negative number's magnitude: "#,##0;(#,##0)" shows -1234 as
//             "(1,234)". The third serves a number that shows as zero; the fourth is what null
//             shows (else null is blank). An empty section shows nothing.
//   numbers   0 a digit (padded), # a digit when there is one, ',' between them groups thousands,
//             '.' the decimal point ("0.0#" one or two decimals), % multiplies by 100 and shows.
//             Rounded half away from zero.
//   dates     d dd ddd dddd (Mon, Monday) m mm mmm mmmm (month, Jan, January) yy yyyy h hh
//             m mm (minutes, right after an hour or before seconds) s ss AM/PM (12-hour clock);
//             month and day names are English whatever the locale.
//   literals  every other character of a number section ("$#,##0", "0.0 pct"); text in double
//             quotes or a character after '\' in any section; punctuation in a date section
//             (a letter there that is no date code must be quoted).
//   [general] the value as it is, alone.
// Dates are texts "YYYY-MM-DD[ HH:MM[:SS]]" or times "HH:MM[:SS]". A value a format cannot show
// (a text that is not wholly a number under a number format, a number or a non-date under a date
// format) shows as its text, unchanged.
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/value.h"

namespace tavo::layout {

std::string formatValue(const db::Value& v, const std::string& format);

// Why a text cannot be a display format, or "" when it can (the empty format shows the value as it
// is). The loader refuses a layout whose formats have a problem.
std::string formatProblem(const std::string& format);

// The number a text holds when the whole text (spaces around aside) is a decimal number such as
// "12", "-3.5" or "1e3"; nullopt for "12abc", "", "0x10", "inf", "nan".
std::optional<double> numberIn(std::string_view text);

// The text a layout text object shows: "&&" prints as one "&".
std::string displayText(const std::string& text);

// Rounds half away from zero to the given number of decimals (0 to 22).
double roundHalfAway(double v, int decimals);

}  // namespace tavo::layout
