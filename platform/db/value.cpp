/*
 * Converts a stored value to an integer, double or text by testing which alternative it holds, and
 * looks up result columns by name; no conversion changes the value.
 */
#include "platform/db/value.h"

#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace tavo::db {

namespace {
std::string formatDouble(double d) {
    // The size bound keeps the cast within long long and the digits exact: 3.0 gives "3", while
    // 1e15 goes on to the general format and gives "1e+15".
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
        return std::to_string(static_cast<long long>(d));
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}
}  // namespace

std::int64_t Value::toInt() const {
    if (auto* i = std::get_if<std::int64_t>(&v_)) return *i;
    // Halves round away from zero: 2.5 gives 3, -2.5 gives -3.
    if (auto* d = std::get_if<double>(&v_)) return static_cast<std::int64_t>(std::llround(*d));
    if (auto* s = std::get_if<std::string>(&v_)) {
        char* end = nullptr;
        double d = std::strtod(s->c_str(), &end);
        // No leading number was read; trailing text is ignored, so "2.5 km" gives 3.
        if (end == s->c_str()) return 0;
        return static_cast<std::int64_t>(std::llround(d));
    }
    return 0;
}

double Value::toDouble() const {
    if (auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&v_)) return *d;
    if (auto* s = std::get_if<std::string>(&v_)) return std::strtod(s->c_str(), nullptr);
    return 0.0;
}

std::string Value::toString() const {
    if (auto* i = std::get_if<std::int64_t>(&v_)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v_)) return formatDouble(*d);
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    if (auto* b = std::get_if<Blob>(&v_)) return b->bytes;
    return {};
}

int ResultSet::columnIndex(std::string_view name) const {
    for (size_t i = 0; i < columns.size(); ++i) {
        // Equal lengths are required first, else "id" would match "id_no"; of duplicate names the
        // first wins.
        if (columns[i].size() == name.size() &&
            strncasecmp(columns[i].data(), name.data(), name.size()) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace tavo::db
