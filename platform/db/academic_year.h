#pragma once
// Academic years, written "NNNN-NN": the year a school year starts in, a dash and the last two
// digits of the year it ends in ("2012-13"). Every layer counts years back with these, and a
// year of another form (blanks around it aside) has no year before it:
//   year::back("2012-13", 1)  -> "2011-12"
//   year::back("2012-13", 4)  -> "2008-09"
//   year::back("2000-01", 1)  -> "1999-00"
//   year::back("2012-14", 1)  -> nullopt (the two parts are not one school year)
//   year::before("2012")      -> nullopt
// A year's census form is told by the year it starts in, never by comparing the texts (a year of
// another form is neither at, after nor before any year):
//   year::atLeast("2013-14", "2012-13") -> true    year::atLeast("2012", "2012-13") -> false
//   year::atMost("2008-09", "2008-09")  -> true    year::earlier("", "2012-13")     -> false
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/text.h"

namespace tavo::year {

// The year a well-formed academic year starts in; nullopt for another form.
inline std::optional<int> start(std::string_view y) {
    const std::string t = text::trim(y);
    if (t.size() != 7 || t[4] != '-') return std::nullopt;
    int first = 0, last = 0;
    for (size_t i = 0; i < 7; ++i) {
        if (i == 4) continue;
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
        (i < 4 ? first : last) = (i < 4 ? first : last) * 10 + (t[i] - '0');
    }
    if (last != (first + 1) % 100) return std::nullopt;
    return first;
}

// The academic year starting in `first` ("2011" -> "2011-12").
inline std::string starting(int first) {
    const int next = (first + 1) % 100;
    return std::to_string(first) + (next < 10 ? "-0" : "-") + std::to_string(next);
}

// The academic year k years before y (k >= 0); nullopt where y is not an academic year.
inline std::optional<std::string> back(std::string_view y, int k) {
    const auto first = start(y);
    if (!first || *first - k < 0) return std::nullopt;
    return starting(*first - k);
}
inline std::optional<std::string> back(const std::string& y, int k) { return back(std::string_view(y), k); }
inline std::optional<std::string> back(const std::optional<std::string>& y, int k) {
    return y ? back(std::string_view(*y), k) : std::nullopt;
}

// The academic year before y.
inline std::optional<std::string> before(std::string_view y) { return back(y, 1); }
inline std::optional<std::string> before(const std::string& y) { return back(y, 1); }
inline std::optional<std::string> before(const std::optional<std::string>& y) { return back(y, 1); }

// Whether y is a well-formed academic year no earlier than `ref` (atLeast), no later than it
// (atMost) or earlier (earlier). `ref` is one of the program's own years ("2012-13"); a null or
// malformed y is none of them.
inline bool atLeast(std::string_view y, std::string_view ref) {
    const auto a = start(y), b = start(ref);
    return a && b && *a >= *b;
}
inline bool atMost(std::string_view y, std::string_view ref) {
    const auto a = start(y), b = start(ref);
    return a && b && *a <= *b;
}
inline bool earlier(std::string_view y, std::string_view ref) {
    const auto a = start(y), b = start(ref);
    return a && b && *a < *b;
}
inline bool atLeast(const std::string& y, std::string_view ref) { return atLeast(std::string_view(y), ref); }
inline bool atMost(const std::string& y, std::string_view ref) { return atMost(std::string_view(y), ref); }
inline bool earlier(const std::string& y, std::string_view ref) { return earlier(std::string_view(y), ref); }
inline bool atLeast(const std::optional<std::string>& y, std::string_view ref) {
    return y && atLeast(std::string_view(*y), ref);
}
inline bool atMost(const std::optional<std::string>& y, std::string_view ref) {
    return y && atMost(std::string_view(*y), ref);
}
inline bool earlier(const std::optional<std::string>& y, std::string_view ref) {
    return y && earlier(std::string_view(*y), ref);
}

}  // namespace tavo::year
