#pragma once
// A wildcard pattern over a whole text: * stands for any run of characters, ? for one, and
// letters match without regard to case. The pieces between the stars are found from left to
// right, each at its first place after the one before, and the last piece at the end: no
// backtracking, so the time grows with the text's length times the pattern's, whatever the
// number of stars ("*******b" over a long name answers at once).
#include <string_view>

#include "platform/db/text.h"

namespace tavo::app {

inline bool wildcardMatch(std::string_view pattern, std::string_view text) {
    auto same = [](char p, char t) { return p == '?' || text::lower(p) == text::lower(t); };
    // Does the piece (no star) stand at text[at]?
    auto at = [&](std::string_view piece, size_t pos) {
        if (pos + piece.size() > text.size()) return false;
        for (size_t k = 0; k < piece.size(); ++k)
            if (!same(piece[k], text[pos + k])) return false;
        return true;
    };
    size_t star = pattern.find('*');
    if (star == std::string_view::npos) return pattern.size() == text.size() && at(pattern, 0);
    // The piece before the first star stands at the start, the piece after the last at the end.
    const std::string_view head = pattern.substr(0, star);
    const size_t last = pattern.rfind('*');
    const std::string_view tail = pattern.substr(last + 1);
    if (head.size() + tail.size() > text.size() || !at(head, 0) || !at(tail, text.size() - tail.size())) return false;
    size_t pos = head.size();
    const size_t end = text.size() - tail.size();
    while (star < last) {
        const size_t next = pattern.find('*', star + 1);
        const std::string_view piece = pattern.substr(star + 1, next - star - 1);
        star = next;
        if (piece.empty()) continue;  // a run of stars is one star
        while (pos + piece.size() <= end && !at(piece, pos)) ++pos;
        if (pos + piece.size() > end) return false;
        pos += piece.size();
    }
    return true;
}

}  // namespace tavo::app
