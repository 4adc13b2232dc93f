/*
 * Turns a value and a format text into the text a report shows. A format is compiled into sections
 * once per thread and kept in a cache; formatValue then lets the kind of the first section decide
 * whether the value goes down the number path, the date path or comes out as it is. On the number
 * path the magnitude is rounded before the section is finally chosen, because a figure that rounds
 * to zero belongs to the zero section. On the date path the text is parsed into fields and the
 * section's pieces are written one after another. Whatever a format cannot show falls back to the
 * value's own text, so formatting reports no error; problems of the format itself are kept as a
 * message for formatProblem.
 */
#include "platform/layout/format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "platform/db/text.h"
#include "platform/runtime/registry.h"

namespace tavo::layout {

namespace {

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
// Indexed by what weekday returns, so Sunday must stay first. The abbreviations are the first
// three letters of these names and of the month names.
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Exact powers of ten: every double up to 1e22 is.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxDecimals = 15;  // beyond, a double has no digits left to show

// ---- the compiled form of a format ----

enum class Code {
    // The order matters: formatDate takes everything from Year2 to DayName as a code that needs a
    // date, so a new date code belongs inside that range and a new time code after it.
    Lit, Year2, Year4, Month1, Month2, MonthAbbr, MonthName, Day1, Day2, DayAbbr, DayName,
    Hour1, Hour2, Minute1, Minute2, Second1, Second2, AmPm
};

struct Piece {
    Code code = Code::Lit;
    std::string text;  // of a literal
};

// General shows the value as it is; Literal is a section after the first that has neither
// placeholders nor date codes.
enum class Kind { Literal, Number, Date, General };

struct Section {
    Kind kind = Kind::Literal;
    std::vector<Piece> pieces;   // a date section's codes and literals; a literal section's text
    std::string prefix, suffix;  // a number section's literals before and after its digits
    // intMin is the number of 0 placeholders before the point, decMax all placeholders after it,
    // decMin the position of the last 0 among them. "#,##0.0#" gives intMin 1, decMin 1 and decMax
    // 2.
    int intMin = 0, decMin = 0, decMax = 0;
    // point is kept apart from decMax because "0." has a point and no decimals: 5 shows as "5.".
    // ampm switches the hours of the whole section to the 12-hour clock, wherever in it the AM/PM
    // stands.
    bool thousands = false, percent = false, point = false, ampm = false;
};

struct Format {
    // When this is not empty, sections is empty, so it has to be looked at before sections[0] is
    // read.
    std::string problem;
    std::vector<Section> sections;
};

// A character of a format, and whether it was quoted or escaped (then it is always a literal).
struct Ch {
    char c;
    bool quoted;
};

// A quoted or escaped 0 or # is plain text, so "\#0" shows 7 as "#7".
bool isPlaceholder(const Ch& ch) { return !ch.quoted && (ch.c == '0' || ch.c == '#'); }

bool isDateLetter(char c) {
    const char l = text::lower(c);
    return l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 's';
}

// True when an unquoted "am/pm" in any case starts at i. The length is tested first so that the
// loop cannot read past the end.
bool isAmPm(const std::vector<Ch>& s, size_t i) {
    static const char kAmPm[] = "am/pm";
    if (i + 5 > s.size()) return false;
    for (size_t k = 0; k < 5; ++k)
        if (s[i + k].quoted || text::lower(s[i + k].c) != kAmPm[k]) return false;
    return true;
}

// Joins neighbouring literal characters into one piece; a code before c makes a new piece start.
void addLiteral(std::vector<Piece>& pieces, char c) {
    if (pieces.empty() || pieces.back().code != Code::Lit) pieces.push_back({});
    pieces.back().text += c;
}

std::string literalText(const std::vector<Ch>& s) {
    std::string t;
    for (const Ch& ch : s) t += ch.c;
    return t;
}

// Reads the section in one pass with three states: literals before the digits, the digits
// themselves, literals after them. Returns the reason why the section is refused, or "" when it is
// well formed.
std::string numberSection(const std::vector<Ch>& s, Section& sec) {
    sec.kind = Kind::Number;
    enum { Before, In, After } state = Before;
    for (size_t i = 0; i < s.size(); ++i) {
        const Ch& ch = s[i];
        const bool nextIsPlaceholder = i + 1 < s.size() && isPlaceholder(s[i + 1]);
        if (isPlaceholder(ch)) {
            // The digits form one run, because the section keeps just one prefix and one suffix:
            // "000-00" is refused at the first 0 after the dash.
            if (state == After) return "its digit placeholders (0 #) must stand together";
            state = In;
            if (sec.point) {
                ++sec.decMax;
                // A 0 makes every decimal up to its own place compulsory, so "0.#0" has two fixed
                // decimals although only one of them is written as 0.
                if (ch.c == '0') sec.decMin = sec.decMax;
            } else if (ch.c == '0') {
                ++sec.intMin;
            }
            continue;
        }
        // Before the digits a point counts as the decimal point only when a placeholder follows at
        // once: ".00" starts a number, while the point in "No. 0" belongs to the prefix.
        if (!ch.quoted && ch.c == '.' && (state == In || (state == Before && nextIsPlaceholder))) {
            if (sec.point) return "it has two decimal points";
            sec.point = true;
            state = In;
            continue;
        }
        // A comma that no placeholder follows is not a grouping comma; it drops through and ends
        // the digits as a literal.
        if (!ch.quoted && ch.c == ',' && state == In && nextIsPlaceholder) {
            if (sec.point) return "a thousands comma stands after the decimal point";
            sec.thousands = true;
            continue;
        }
        // The sign sets the flag and still goes into the prefix or suffix below, which is how it
        // gets shown.
        if (!ch.quoted && ch.c == '%') sec.percent = true;
        if (state == In) state = After;
        (state == Before ? sec.prefix : sec.suffix) += ch.c;
    }
    if (sec.decMax > kMaxDecimals) return "it has more than " + std::to_string(kMaxDecimals) + " decimals";
    return {};
}

// Splits the section into literals and runs of the same letter, then decides in a second pass
// which m runs are minutes, since that depends on the codes on both sides. Returns a reason or "",
// as numberSection does.
std::string dateSection(const std::vector<Ch>& s, Section& sec) {
    sec.kind = Kind::Date;
    for (size_t i = 0; i < s.size();) {
        const Ch& ch = s[i];
        if (ch.quoted || !std::isalpha(static_cast<unsigned char>(ch.c))) {
            addLiteral(sec.pieces, ch.c);
            ++i;
            continue;
        }
        // Has to come before the letter test, which would refuse the 'a' as no date code.
        if (isAmPm(s, i)) {
            sec.pieces.push_back({Code::AmPm, {}});
            sec.ampm = true;
            i += 5;
            continue;
        }
        const char l = text::lower(ch.c);
        if (!isDateLetter(l))
            return std::string("'") + ch.c + "' is no date code (put literal text in double quotes)";
        // k is the length of the run, upper and lower case taken together; a quoted letter ends
        // it.
        size_t k = 0;
        while (i + k < s.size() && !s[i + k].quoted && text::lower(s[i + k].c) == l) ++k;
        i += k;
        Code c = Code::Lit;
        switch (l) {
            // Runs longer than the longest code count as that code, so "yyy" shows the full year
            // and "mmmmm" the month's name.
            case 'y': c = k <= 2 ? Code::Year2 : Code::Year4; break;
            case 'm': c = k == 1 ? Code::Month1 : k == 2 ? Code::Month2 : k == 3 ? Code::MonthAbbr : Code::MonthName; break;
            case 'd': c = k == 1 ? Code::Day1 : k == 2 ? Code::Day2 : k == 3 ? Code::DayAbbr : Code::DayName; break;
            case 'h': c = k == 1 ? Code::Hour1 : Code::Hour2; break;
            default: c = k == 1 ? Code::Second1 : Code::Second2; break;
        }
        sec.pieces.push_back({c, {}});
    }
    // m and mm are minutes right after an hour or right before seconds (literals between aside).
    auto isHour = [](Code c) { return c == Code::Hour1 || c == Code::Hour2; };
    auto isSecond = [](Code c) { return c == Code::Second1 || c == Code::Second2; };
    // A copy of the codes as first read, without literals, so neighbours are found across ":" or
    // quoted text and are not affected by the changes made in the loop below.
    std::vector<Code> codes;
    for (const Piece& p : sec.pieces)
        if (p.code != Code::Lit) codes.push_back(p.code);
    size_t k = 0;
    for (Piece& p : sec.pieces) {
        if (p.code == Code::Lit) continue;
        // In "mm/dd/yyyy h:mm" the first mm has dd after it and stays a month, while the second
        // follows h and becomes minutes. In "mm:ss" the mm becomes minutes because of the seconds
        // after it.
        const bool afterHour = k > 0 && isHour(codes[k - 1]);
        const bool beforeSecond = k + 1 < codes.size() && isSecond(codes[k + 1]);
        if ((p.code == Code::Month1 || p.code == Code::Month2) && (afterHour || beforeSecond))
            p.code = p.code == Code::Month1 ? Code::Minute1 : Code::Minute2;
        ++k;
    }
    return {};
}

// Resolves quotes, escapes and brackets first, so that a ';' inside quotes does not split a
// section, then compiles each section by what it holds. It returns a usable format or one with
// just a problem, never a half-built one.
Format compile(const std::string& f) {
    Format out;
    if (f.empty()) {
        out.sections.push_back({});
        out.sections.back().kind = Kind::General;
        return out;
    }
    auto fail = [&](const std::string& why) {
        out.problem = "\"" + f + "\" is not a display format: " + why;
        out.sections.clear();
        return out;
    };
    // Quotes, escapes and brackets first, then the sections.
    std::vector<std::vector<Ch>> raw(1);
    bool general = false;
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '"') {
            const size_t e = f.find('"', i + 1);
            if (e == std::string::npos) return fail("a quote is not closed");
            for (size_t k = i + 1; k < e; ++k) raw.back().push_back({f[k], true});
            i = e;
        } else if (c == '\\') {
            if (i + 1 >= f.size()) return fail("it ends in a '\\'");
            raw.back().push_back({f[++i], true});
        } else if (c == '[') {
            const size_t e = f.find(']', i + 1);
            // The word is cut out before the missing bracket is reported, so the length has to
            // allow for npos.
            const std::string word =
                text::lower(f.substr(i + 1, e == std::string::npos ? std::string::npos : e - i - 1));
            if (e == std::string::npos) return fail("a '[' is not closed");
            if (word != "general") return fail("[" + f.substr(i + 1, e - i - 1) + "] is not known (only [General] is)");
            general = true;
            i = e;
        } else if (c == ';') {
            raw.emplace_back();
        } else {
            raw.back().push_back({c, false});
        }
    }
    if (general) {
        if (raw.size() != 1 || !raw[0].empty()) return fail("[General] is a format of its own");
        out.sections.push_back({});
        out.sections.back().kind = Kind::General;
        return out;
    }
    if (raw.size() > 4) return fail("it has more than four sections (positive;negative;zero;null)");
    for (size_t n = 0; n < raw.size(); ++n) {
        const std::vector<Ch>& s = raw[n];
        Section sec;
        bool number = false, date = false;
        for (size_t i = 0; i < s.size(); ++i) {
            // A placeholder anywhere makes the section a number, even when date letters are
            // present too: in "0 days" the d, y and s are literals.
            number = number || isPlaceholder(s[i]);
            date = date || (!s[i].quoted && (isDateLetter(s[i].c) || isAmPm(s, i)));
        }
        std::string why;
        if (number) {
            why = numberSection(s, sec);
        } else if (date) {
            why = dateSection(s, sec);
        } else if (n == 0) {
            why = "it has no digit placeholder (0 #) and no date code";
        } else {
            // An empty section ends up here as well and becomes an empty literal, which shows
            // nothing.
            sec.pieces.push_back({Code::Lit, literalText(s)});
        }
        if (!why.empty()) return fail(raw.size() > 1 ? "section " + std::to_string(n + 1) + ": " + why : why);
        out.sections.push_back(std::move(sec));
    }
    const Kind first = out.sections[0].kind;
    // The fourth section is left out of the test, because a null shows only the literals of that
    // section whatever its kind.
    for (size_t n = 1; n < out.sections.size() && n < 3; ++n)
        if (out.sections[n].kind != Kind::Literal && out.sections[n].kind != first)
            return fail("its sections mix numbers and dates");
    return out;
}

// Formats are few and used for every cell: each is compiled once.
const Format& compiled(const std::string& f) {
    // One cache per thread needs no lock. The reference handed out stays good while entries are
    // added, but a later call that clears the map ends it, so callers must not keep it.
    thread_local std::unordered_map<std::string, Format> cache;
    auto it = cache.find(f);
    if (it != cache.end()) return it->second;
    if (cache.size() > 4096) cache.clear();  // formats built at run time by String(x, text)
    return cache.emplace(f, compile(f)).first->second;
}

// ---- numbers ----

std::string groupThousands(const std::string& digits) {
    // A comma goes in wherever the number of digits still to come is a multiple of three and not
    // zero: "1234567" becomes "1,234,567".
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        out += digits[i];
        if ((n - i - 1) % 3 == 0 && i + 1 < n) out += ',';
    }
    return out;
}

// The digits of an already rounded magnitude x under a number section.
std::string digitsOf(const Section& s, double x) {
    // Big enough for any finite double: at most 309 digits before the point, then the point and
    // kMaxDecimals decimals.
    char buf[400];
    std::string all;
    if (s.decMax == 0 && x >= 0 && x < 1e15) {
        // A whole figure (most figures of a report): its digits as printf writes them, without
        // printf's cost, which is most of a long report's formatting.
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(x));
        all.assign(buf, ec == std::errc() ? end : buf);
    } else {
        std::snprintf(buf, sizeof buf, "%.*f", s.decMax, x);
        all = buf;
    }
    // Without a point npos makes the whole text the integer part. For 2.5 under "0.0#" the text is
    // "2.50"; the zero at the end goes and one decimal stays, giving "2.5".
    const size_t dot = all.find('.');
    std::string ip = all.substr(0, dot);
    std::string fp = dot == std::string::npos ? std::string() : all.substr(dot + 1);
    while (static_cast<int>(fp.size()) > s.decMin && fp.back() == '0') fp.pop_back();
    // Without a 0 before the point a lone zero is left out: 0.5 under "#.0" shows as ".5".
    if (ip == "0" && s.intMin == 0) ip.clear();
    // Padding comes before grouping, so that the added zeros are grouped too: 5 under "0,000"
    // shows as "0,005".
    if (static_cast<int>(ip.size()) < s.intMin) ip.insert(0, static_cast<size_t>(s.intMin) - ip.size(), '0');
    if (s.thousands && !ip.empty()) ip = groupThousands(ip);
    return ip + (s.point ? "." + fp : std::string());
}

// The text of a section without any figure or date, as needed for null and for a literal section.
// Code pieces have no text and so add nothing.
std::string literalOf(const Section& s) {
    if (s.kind == Kind::Number) return s.prefix + s.suffix;
    std::string t;
    for (const Piece& p : s.pieces) t += p.text;
    return t;
}

std::string generalText(const db::Value& v) {
    if (v.isDouble()) {
        char b[64];
        // Ten significant digits hide the binary remainder of a sum: 0.1 + 0.2 shows as "0.3".
        std::snprintf(b, sizeof b, "%.10g", v.toDouble());
        return b;
    }
    return v.toString();
}

// Chooses the section by sign, rounds, and chooses again when the result is zero. d is the figure
// to show; v is the value it came from, needed where its own text is shown.
std::string formatNumber(const Format& f, double d, const db::Value& v) {
    const auto& secs = f.sections;
    const bool negative = d < 0;
    const Section* s = negative && secs.size() >= 2 ? &secs[1] : &secs[0];
    double shown = 0;
    // Percent is applied before rounding, so the decimals count on the shown figure: 0.1256 under
    // "0.0%" becomes 12.56 and shows as "12.6%".
    if (s->kind == Kind::Number) shown = roundHalfAway(std::fabs(d) * (s->percent ? 100 : 1), s->decMax);
    // A negative section of its own states the sign by its literals, so '-' is added only when the
    // first section has to serve.
    bool minus = negative && s == &secs[0];
    // -0.004 under "0.00;(0.00)" rounds to 0 and goes back to the first section, showing "0.00"
    // and not "(0.00)".
    if (s->kind == Kind::Number && shown == 0) {  // shows as zero: the zero section, no sign
        s = secs.size() >= 3 ? &secs[2] : &secs[0];
        minus = false;
        if (s->kind == Kind::Number) shown = 0;
    }
    switch (s->kind) {
        case Kind::Number: return (minus ? "-" : "") + s->prefix + digitsOf(*s, shown) + s->suffix;
        case Kind::Literal: return literalOf(*s);
        case Kind::General: return generalText(v);
        case Kind::Date: break;
    }
    return v.toString();
}

// ---- dates ----

struct DateTime {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    bool hasDate = false;
};

// The lower bounds count because %2d also reads a sign; second 60 allows for a leap second.
bool validTime(const DateTime& t) { return t.h >= 0 && t.h <= 23 && t.mi >= 0 && t.mi <= 59 && t.s >= 0 && t.s <= 60; }

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.fff]]" (or with a 'T'), "HH:MM[:SS[.fff]]".
bool parseDate(const std::string& t, DateTime& dt) {
    // Characters read so far. %n is not counted in what sscanf returns, so the counts compared
    // below are those of the figures alone.
    int used = 0;
    auto restOk = [&](bool afterSeconds) {
        const char* r = t.c_str() + used;
        // A part must end the text exactly. Only after seconds may a fraction or a zone follow; it
        // is accepted and ignored, so "10:15:30.250" shows second 30 and an offset does not shift
        // the time.
        return *r == '\0' || (afterSeconds && (*r == '.' || *r == '+' || *r == 'Z'));
    };
    if (std::sscanf(t.c_str(), "%4d-%2d-%2d%n", &dt.y, &dt.mo, &dt.d, &used) == 3) {
        // The month is used as an index into the month names and the weekday table, so it has to
        // be in range here.
        if (dt.mo < 1 || dt.mo > 12 || dt.d < 1 || dt.d > 31) return false;
        dt.hasDate = true;
        if (restOk(false)) return true;
        const std::string rest = t.substr(static_cast<size_t>(used));
        int u2 = 0;
        if (std::sscanf(rest.c_str(), "%*1[ T]%2d:%2d%n", &dt.h, &dt.mi, &u2) != 2) return false;
        used += u2;
        if (restOk(false)) return validTime(dt);
        u2 = 0;
        if (std::sscanf(t.c_str() + used, ":%2d%n", &dt.s, &u2) != 1) return false;
        used += u2;
        return restOk(true) && validTime(dt);
    }
    // No date matched. The attempt may have left the hour in dt.y, which does no harm since
    // hasDate is still false and formatDate then refuses every date code.
    used = 0;
    if (std::sscanf(t.c_str(), "%2d:%2d%n", &dt.h, &dt.mi, &used) != 2) return false;
    if (restOk(false)) return validTime(dt);
    int u2 = 0;
    if (std::sscanf(t.c_str() + used, ":%2d%n", &dt.s, &u2) != 1) return false;
    used += u2;
    return restOk(true) && validTime(dt);
}

std::string two(int v) {
    char b[8];
    // The remainder makes a two-digit year as well: 2024 gives "24".
    std::snprintf(b, sizeof b, "%02d", v % 100);
    return b;
}

int weekday(int y, int m, int d) {  // 0 = Sunday
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, so that a leap day shifts only the dates
    // after it. For 2024-03-15 the sum is 2024 + 506 - 20 + 5 + 2 + 15 = 2532, which leaves 5, a
    // Friday.
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

// Appends to out piece by piece. On false, out may already hold part of the text and must be
// dropped, as formatValue does.
bool formatDate(const Section& s, const DateTime& dt, std::string& out) {
    for (const Piece& p : s.pieces) {
        const bool dateCode = p.code >= Code::Year2 && p.code <= Code::DayName;
        if (dateCode && !dt.hasDate) return false;  // a time has no day to show
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        const int h12 = dt.h % 12 == 0 ? 12 : dt.h % 12;
        const int h = s.ampm ? h12 : dt.h;
        switch (p.code) {
            case Code::Lit: out += p.text; break;
            case Code::Year2: out += two(dt.y); break;
            case Code::Year4: out += std::to_string(dt.y); break;
            case Code::Month1: out += std::to_string(dt.mo); break;
            case Code::Month2: out += two(dt.mo); break;
            case Code::MonthAbbr: out += std::string(kMonths[dt.mo - 1], 3); break;
            case Code::MonthName: out += kMonths[dt.mo - 1]; break;
            case Code::Day1: out += std::to_string(dt.d); break;
            case Code::Day2: out += two(dt.d); break;
            case Code::DayAbbr: out += std::string(kDays[weekday(dt.y, dt.mo, dt.d)], 3); break;
            case Code::DayName: out += kDays[weekday(dt.y, dt.mo, dt.d)]; break;
            case Code::Hour1: out += std::to_string(h); break;
            case Code::Hour2: out += two(h); break;
            case Code::Minute1: out += std::to_string(dt.mi); break;
            case Code::Minute2: out += two(dt.mi); break;
            case Code::Second1: out += std::to_string(dt.s); break;
            case Code::Second2: out += two(dt.s); break;
            case Code::AmPm: out += dt.h < 12 ? "AM" : "PM"; break;
        }
    }
    return true;
}

}  // namespace

std::optional<double> numberIn(std::string_view text) {
    // The copy also gives strtod the closing zero that a string_view need not have.
    const std::string t = text::trimSpace(text);
    if (t.empty() || t.size() > 400) return std::nullopt;
    bool digit = false;
    for (char c : t) {
        if (std::isdigit(static_cast<unsigned char>(c))) digit = true;
        else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') return std::nullopt;  // no hex, inf, nan
    }
    if (!digit) return std::nullopt;
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    // strtod has to reach the end, which refuses "1-2" and "1e"; the finite test refuses figures
    // too large for a double, such as "1e999".
    if (*end != '\0' || !std::isfinite(d)) return std::nullopt;
    return d;
}

double roundHalfAway(double v, int decimals) {
    // Out-of-range decimals would index past kPow10, so the value comes back unrounded.
    if (!std::isfinite(v) || decimals < 0 || decimals > 22) return v;
    const double p = kPow10[decimals];
    const double scaled = v * p;
    if (std::fabs(scaled) >= 4503599627370496.0) return v;  // 2^52: no fraction left to round
    // A small nudge keeps values such as 2.675 (stored as 2.67499...) rounding up: relative, so it
    // stays below what the figure means, and at most 1e-7, so a large figure does not move.
    const double nudge = std::min(std::fabs(scaled) * 1e-12, 1e-7);
    // The nudge points away from zero on either side. 1.005 to two decimals scales to
    // 100.49999999999999, the nudge lifts it past 100.5, and the result is 1.01.
    const double r = std::round(scaled + (scaled >= 0 ? nudge : -nudge));
    return r / p;
}

std::string formatProblem(const std::string& format) { return compiled(format).problem; }

std::string formatValue(const db::Value& v, const std::string& format) {
    const Format& f = compiled(format);
    if (!f.problem.empty() || f.sections.empty()) return v.toString();  // refused when the layout loads
    const Section& first = f.sections[0];
    // Tested before the kinds, so that a null is blank under a general or date format too.
    if (v.isNull()) return f.sections.size() >= 4 ? literalOf(f.sections[3]) : std::string();
    if (first.kind == Kind::General) return generalText(v);
    if (first.kind == Kind::Date) {
        DateTime dt;
        std::string out;
        // The value's text is used unless both steps succeed: a time such as "10:15" parses, but
        // under "yyyy" formatDate refuses it and "10:15" is shown.
        if (v.isText() && parseDate(v.toString(), dt) && formatDate(first, dt, out)) return out;
        return v.toString();
    }
    if (v.isNumber()) return formatNumber(f, v.toDouble(), v);
    // A text that is wholly a number is formatted like one: "12" under "0.00" shows as "12.00".
    if (const auto d = numberIn(v.toString())) return formatNumber(f, *d, v);
    return v.toString();
}

std::string displayText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // Skipping the second '&' takes them in pairs from the left, so "&&&" shows as "&&" and a
        // single '&' stays.
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') ++i;
    }
    return out;
}

}  // namespace tavo::layout
