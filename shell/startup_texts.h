#pragma once
// The texts the start-up windows compose, apart from the windows so they can be checked alone.
#include <cstdint>
#include <string>

namespace tavo::shell {

// "River town, HILL STATE": the trimmed district with its first character upper-cased and the rest
// lower-cased, ", ", the trimmed state as it stands.
std::string placeLine(const std::string& district, const std::string& state);
// The splash's release and build line.
std::string splashReleaseLine(const std::string& sdatemodified);
// The frame's release and build line.
std::string frameReleaseLine(const std::string& sdatemodified);
// The frame's title for a state name.
std::string frameTitle(const std::string& stateName);
// The title of the box of a failed login.
std::string loginErrorTitle(int sqlCode);

// The about box's texts for what the workstation reports.
std::string cpuText(const std::string& machine);          // uname machine: "x86_64" -> "Pentium"
std::string osWord(const std::string& kernel);            // "Linux", "Darwin", "Windows" ...
std::string revisionText(const std::string& word, int major, int minor, int fix);
// "6.1.0-18-amd64" -> 6, 1, 0 (missing parts are 0).
void parseRevision(const std::string& release, int& major, int& minor, int& fix);
// Colours of a screen of the given depth in bits per pixel.
std::int64_t colourCount(int depth);

// Whole bytes grouped by thousands ("#,###"), unsigned 64-bit.
std::string groupThousands(std::uint64_t n);
// The memory figures of the memory window.
struct MemoryStatus {
    std::uint32_t load = 0;  // per cent in use
    std::uint64_t totalPhys = 0, availPhys = 0, totalVirtual = 0, availVirtual = 0;
};
// Reads /proc/meminfo text (MemTotal, MemAvailable in kB) into physical figures and the load.
void parseMeminfo(const std::string& text, MemoryStatus& m);
// Reads the status of the process (VmSize in kB) as the used part of the virtual address space.
std::uint64_t parseVmSize(const std::string& statusText);
MemoryStatus readMemoryStatus();

// The how-to hints: text and picture for a hint number (empty for other numbers).
struct Hint {
    std::string text, picture;
};
Hint howtoHint(int code);

}  // namespace tavo::shell
