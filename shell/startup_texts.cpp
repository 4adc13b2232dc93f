/*
 * Turns raw start-up values into the strings and figures the windows show, with no window code of
 * its own. The text functions depend on nothing but their arguments. Only readMemoryStatus asks
 * the system: it reads two /proc files as text, hands them to parseMeminfo and parseVmSize, and
 * falls back on sysinfo when no total came out. Unknown names and hint numbers give empty strings,
 * and text without figures gives zeros.
 */
#include "shell/startup_texts.h"

#include <sys/sysinfo.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/db/text.h"

namespace tavo::shell {

std::string placeLine(const std::string& district, const std::string& state) {
    std::string d = text::lower(text::trim(district));
    // A blank district has no first character to raise; the result is then just ", " and the
    // state.
    if (!d.empty()) d[0] = text::upper(d[0]);
    return d + ", " + text::trim(state);
}

std::string splashReleaseLine(const std::string& s) { return "R e l e a s e   2012 (Build " + s + ")"; }
std::string frameReleaseLine(const std::string& s) { return "Release 2012 (Build " + s + ")"; }
std::string frameTitle(const std::string& stateName) { return "R e p o r t s  : " + text::trim(stateName); }
std::string loginErrorTitle(int code) { return "Oracle Connection Error... (" + std::to_string(code) + ")"; }

std::string cpuText(const std::string& machine) {
    // The families the about box knows; a 32- or 64-bit Intel-compatible processor is the nearest
    // to "Pentium". Others (ARM, RISC-V) have no text and leave the box empty.
    static const std::map<std::string, std::string> m = {
        {"x86_64", "Pentium"}, {"amd64", "Pentium"}, {"i686", "Pentium"}, {"i586", "Pentium"},
        {"i486", "486"},       {"i386", "386"},      {"alpha", "Alpha"},  {"parisc", "HPPA"},
        {"parisc64", "HPPA"},  {"mips", "MIPS"},     {"mips64", "MIPS"},  {"ppc", "PowerPC"},
        {"ppc64", "PowerPC"},  {"ppc64le", "PowerPC"}, {"sparc", "Sparc"}, {"sparc64", "Sparc"},
        {"m68k", "68040"}};
    // The match is exact, case included: "x86_64" gives "Pentium", "X86_64" an empty string.
    auto it = m.find(machine);
    return it == m.end() ? std::string() : it->second;
}

std::string osWord(const std::string& kernel) {
    // Linux has no text of its own: it is shown as the nearest Unix family, "OSF1".
    static const std::map<std::string, std::string> m = {
        {"Linux", "OSF1"},        {"AIX", "AIX"},       {"HP-UX", "HPUX"}, {"Darwin", "MacIntosh"},
        {"OSF1", "OSF1"},         {"SunOS", "Solaris 2"}, {"Windows", "Windows NT"}};
    auto it = m.find(kernel);
    return it == m.end() ? std::string() : it->second;
}

std::string revisionText(const std::string& word, int major, int minor, int fix) {
    return word + " " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(fix);
}

void parseRevision(const std::string& release, int& major, int& minor, int& fix) {
    // Each round takes one run of digits and the dot after it. "6.1-rc2" gives 6 and 1, stops at
    // the dash and leaves the third part 0; text that starts with a letter gives 0, 0, 0.
    int v[3] = {0, 0, 0};
    size_t i = 0;
    for (int k = 0; k < 3 && i < release.size(); ++k) {
        int n = 0;
        bool any = false;
        while (i < release.size() && std::isdigit(static_cast<unsigned char>(release[i]))) {
            n = n * 10 + (release[i] - '0');
            ++i;
            any = true;
        }
        if (!any) break;
        v[k] = n;
        if (i < release.size() && release[i] == '.') ++i;
        else break;
    }
    major = v[0];
    minor = v[1];
    fix = v[2];
}

std::int64_t colourCount(int depth) {
    if (depth <= 0) return 0;
    // Depths over 24 count as 24, since a 32-bit pixel commonly holds 24 bits of colour: 32 gives
    // 16777216, 8 gives 256.
    return std::int64_t{1} << (depth > 24 ? 24 : depth);
}

std::string groupThousands(std::uint64_t n) {
    std::string digits = std::to_string(n), out;
    int c = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        // Digits are taken from the right, and a comma goes in front of each full group of three.
        // c is 0 at the first digit, so no comma trails: 1234567 becomes "1,234,567".
        if (c && c % 3 == 0) out.insert(out.begin(), ',');
        out.insert(out.begin(), *it);
        ++c;
    }
    return out;
}

void parseMeminfo(const std::string& text, MemoryStatus& m) {
    std::istringstream in(text);
    std::string key;
    std::uint64_t kb = 0;
    std::string unit;
    std::uint64_t total = 0, avail = 0;
    while (in >> key >> kb) {
        // Takes the unit and the line end, so that the next key is read from a fresh line.
        std::getline(in, unit);
        if (key == "MemTotal:") total = kb * 1024;
        else if (key == "MemAvailable:") avail = kb * 1024;
    }
    m.totalPhys = total;
    // Held to the total, or the unsigned subtraction below would wrap.
    m.availPhys = avail > total ? total : avail;
    // Half the total is added before dividing, which rounds to the nearest per cent: 1000 in all
    // with 335 available gives (66500 + 500) / 1000 = 67. A zero total gives 0 instead of a
    // division by zero.
    m.load = total ? static_cast<std::uint32_t>(((total - m.availPhys) * 100 + total / 2) / total) : 0;
}

std::uint64_t parseVmSize(const std::string& statusText) {
    std::istringstream in(statusText);
    std::string line;
    while (std::getline(in, line)) {
        // rfind with position 0 matches at the start of the line only; substr(7) then skips the
        // seven characters of the key.
        if (line.rfind("VmSize:", 0) == 0) {
            std::istringstream l(line.substr(7));
            std::uint64_t kb = 0;
            l >> kb;
            return kb * 1024;
        }
    }
    return 0;
}

namespace {
std::string slurp(const char* path) {
    std::ifstream f(path);
    std::ostringstream s;
    // A file that cannot be opened inserts nothing, so the result is empty and the parsers return
    // zeros.
    s << f.rdbuf();
    return s.str();
}
}  // namespace

MemoryStatus readMemoryStatus() {
    MemoryStatus m;
    parseMeminfo(slurp("/proc/meminfo"), m);
    if (m.totalPhys == 0) {
        struct sysinfo si {};
        if (::sysinfo(&si) == 0) {
            // sysinfo counts in units of mem_unit bytes, so each figure is multiplied up to bytes.
            m.totalPhys = std::uint64_t(si.totalram) * si.mem_unit;
            m.availPhys = std::uint64_t(si.freeram + si.bufferram) * si.mem_unit;
            if (m.availPhys > m.totalPhys) m.availPhys = m.totalPhys;
            m.load = m.totalPhys ? std::uint32_t((m.totalPhys - m.availPhys) * 100 / m.totalPhys) : 0;
        }
    }
    // The user part of a 64-bit process's address space (47 bits on Linux), less what it maps.
    m.totalVirtual = sizeof(void*) == 8 ? (std::uint64_t{1} << 47) : (std::uint64_t{3} << 30);
    const std::uint64_t used = parseVmSize(slurp("/proc/self/status"));
    m.availVirtual = used < m.totalVirtual ? m.totalVirtual - used : 0;
    return m;
}

Hint howtoHint(int code) {
    if (code == 1) return {"Compile the data from COMPILE menu", "VEDEZ_Compile.BMP"};
    if (code == 2)
        return {"After Compiling the data from COMPILE menu, view the reports from Reports->Analytical Reports menu",
                "VEDEZ_Reports.BMP"};
    return {};
}

}  // namespace tavo::shell
