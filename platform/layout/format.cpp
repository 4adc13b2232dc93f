#include "platform/layout/format.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/runtime/registry.h"

namespace tavo::layout {

namespace {

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

bool isDateFormat(const std::string& f) {
    const std::string l = rt::lowerName(f);
    for (const char* k : {"yy", "mmm", "dd", "hh", "am/pm"})
        if (l.find(k) != std::string::npos) return true;
    return false;
}

struct DateTime {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
};

bool parseDate(const std::string& t, DateTime& dt) {
    int n = std::sscanf(t.c_str(), "%4d-%2d-%2d%*[ T]%2d:%2d:%2d", &dt.y, &dt.mo, &dt.d, &dt.h, &dt.mi, &dt.s);
    return n >= 3 && dt.mo >= 1 && dt.mo <= 12 && dt.d >= 1 && dt.d <= 31;
}

std::string two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v % 100);
    return b;
}

std::string formatDate(const DateTime& dt, const std::string& f) {
    const std::string l = rt::lowerName(f);
    const bool ampm = l.find("am/pm") != std::string::npos;
    std::string out;
    bool lastWasHour = false;
    size_t i = 0;
    auto run = [&](char c) {
        size_t j = i;
        while (j < l.size() && l[j] == c) ++j;
        return j - i;
    };
    while (i < f.size()) {
        const char c = l[i];
        if (l.compare(i, 5, "am/pm") == 0) {
            out += dt.h < 12 ? "AM" : "PM";
            i += 5;
            continue;
        }
        if (c == 'y') {
            const size_t k = run('y');
            out += k >= 4 ? std::to_string(dt.y) : two(dt.y);
            i += k;
        } else if (c == 'd') {
            const size_t k = run('d');
            out += k >= 2 ? two(dt.d) : std::to_string(dt.d);
            i += k;
        } else if (c == 'h') {
            const size_t k = run('h');
            int h = dt.h;
            if (ampm) h = h % 12 == 0 ? 12 : h % 12;
            out += k >= 2 ? two(h) : std::to_string(h);
            i += k;
            lastWasHour = true;
            continue;
        } else if (c == 's') {
            const size_t k = run('s');
            out += k >= 2 ? two(dt.s) : std::to_string(dt.s);
            i += k;
        } else if (c == 'm') {
            const size_t k = run('m');
            if (lastWasHour && k <= 2) {
                out += k == 2 ? two(dt.mi) : std::to_string(dt.mi);
            } else if (k >= 4) {
                out += kMonths[dt.mo - 1];
            } else if (k == 3) {
                out += std::string(kMonths[dt.mo - 1]).substr(0, 3);
            } else {
                out += k == 2 ? two(dt.mo) : std::to_string(dt.mo);
            }
            i += k;
        } else {
            out += f[i++];
            if (c == ':') continue;  // keeps "hh:mm" as minutes
        }
        lastWasHour = false;
    }
    return out;
}

std::string groupThousands(const std::string& digits) {
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        out += digits[i];
        if ((n - i - 1) % 3 == 0 && i + 1 < n) out += ',';
    }
    return out;
}

std::string formatNumber(double v, const std::string& f) {
    std::string body = f;
    bool percent = false;
    if (!body.empty() && body.back() == '%') {
        percent = true;
        body.pop_back();
        v *= 100;
    }
    const size_t dot = body.find('.');
    const std::string intPart = dot == std::string::npos ? body : body.substr(0, dot);
    int decimals = 0;
    if (dot != std::string::npos)
        for (size_t i = dot + 1; i < body.size() && (body[i] == '0' || body[i] == '#'); ++i) ++decimals;
    const bool thousands = intPart.find(',') != std::string::npos;
    const bool zeroInt = intPart.find('0') != std::string::npos;
    v = roundHalfAway(v, decimals);
    const bool neg = v < 0;
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(v));
    std::string s = buf;
    std::string ip = s.substr(0, s.find('.'));
    std::string fp = decimals > 0 ? s.substr(s.find('.')) : "";
    if (ip == "0" && !zeroInt) ip.clear();
    if (thousands && !ip.empty()) ip = groupThousands(ip);
    std::string out = ip + fp;
    if (out.empty()) out = "";
    if (neg && out.find_first_of("123456789") != std::string::npos) out = "-" + out;
    if (percent) out += "%";
    return out;
}

}  // namespace

double roundHalfAway(double v, int decimals) {
    if (!std::isfinite(v)) return v;
    const double p = std::pow(10.0, decimals);
    const double scaled = v * p;
    // A small relative nudge keeps values such as 2.675 (stored as 2.67499...) rounding up.
    const double r = std::round(scaled + (scaled >= 0 ? 1 : -1) * std::fabs(scaled) * 1e-12);
    return r / p;
}

std::string formatValue(const db::Value& v, const std::string& format) {
    if (v.isNull()) return {};
    const std::string l = rt::lowerName(format);
    if (format.empty() || l == "[general]") {
        if (v.isDouble()) {
            char b[64];
            std::snprintf(b, sizeof b, "%.10g", v.toDouble());
            return b;
        }
        return v.toString();
    }
    if (isDateFormat(format)) {
        DateTime dt;
        if (!parseDate(v.toString(), dt)) return v.toString();
        return formatDate(dt, format);
    }
    if (format.find_first_of("0#") == std::string::npos) return v.toString();
    if (v.isText()) {
        const std::string t = v.toString();
        char* end = nullptr;
        const double d = std::strtod(t.c_str(), &end);
        if (end == t.c_str()) return t;
        return formatNumber(d, format);
    }
    return formatNumber(v.toDouble(), format);
}

std::string displayText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') ++i;
    }
    return out;
}

}  // namespace tavo::layout
