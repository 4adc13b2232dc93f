#pragma once
// Runs the tavo program built beside the test programs, for tests of the command line.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace tavo::test {

inline std::string tavoPath() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "app/tavo").string();
}

struct TavoResult {
    int code;
    std::string output;
};

// Runs tavo with the arguments (each single-quoted), output and errors together, or the errors
// into errorsFile when one is named; envPrefix goes before the program (env -u DISPLAY ...).
inline TavoResult runTavo(const std::vector<std::string>& args, const std::string& envPrefix = {},
                          const std::string& errorsFile = {}) {
    std::string cmd = envPrefix + " '" + tavoPath() + "'";
    for (const auto& a : args) {
        std::string quoted;
        for (char ch : a) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
        cmd += " '" + quoted + "'";
    }
    cmd += errorsFile.empty() ? std::string(" 2>&1") : " 2>'" + errorsFile + "'";
    TavoResult r{0, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {-1, {}};
    std::array<char, 512> buf{};
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) r.output.append(buf.data(), n);
    const int st = pclose(p);
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// What a shell command prints on its standard output; "" when it cannot run.
inline std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* f = popen(command.c_str(), "r");
    if (!f) return out;
    std::array<char, 1024> buf{};
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), f)) > 0;) out.append(buf.data(), n);
    pclose(f);
    return out;
}

// The text of a PDF as pdftotext gives it with the options in `mode` ("-layout", "-raw"); "" when
// it cannot run.
inline std::string pdfText(const std::string& pdf, const char* mode = "-layout") {
    return commandOutput("pdftotext " + std::string(mode) + " '" + pdf + "' -");
}

}  // namespace tavo::test
