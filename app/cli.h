#pragma once
// The command line's shared parts: one parser (CLI11) for every command, with --help and
// --version everywhere; the checks of an option's value, whose messages name the wrong value; and
// the exit codes: 0 done, 1 failed, 2 not understood (usage).
#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

namespace tavo::app {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// "tavo 0.1.0".
std::string versionText();

// A command's run, made by its definition once the options are parsed.
using Run = std::function<int()>;

struct Command {
    const char* name;
    const char* summary;  // one line
    // Adds the command's options and arguments to its parser and returns its run, which reads
    // the values the parser has filled in.
    Run (*define)(CLI::App& cmd);
    // The end of its --help: a command line that works on the demo census (and the numbering of
    // its levels, where it has them).
    const char* example;
};

const std::vector<Command>& commands();

// Checks of a value's form (not whether the database holds it).
CLI::Validator yearForm();      // 2012-13
CLI::Validator districtForm();  // four letters or digits, like 2301
// A whole number from lo to hi written in decimal digits (no sign but a leading minus, no
// exponent, no hexadecimal).
CLI::Validator wholeNumber(long long lo, long long hi);
bool parseWhole(const std::string& text, long long lo, long long hi, long long& out);

// The names of `known` nearest to a name that is not among them, for a message's end:
// "; did you mean \"report\"?" (the nearest few, by the letters to change, add or take away,
// without regard to case), or "" when none is near.
std::string didYouMean(const std::string& name, const std::vector<std::string>& known);

// A usage error found after parsing (two options that exclude each other ...): prints
// "tavo CMD: MESSAGE" and the hint, and returns kExitUsage.
int usageError(const std::string& command, const std::string& message);

// Parses argv and runs the command it names, or the desktop program (gui) when it names none.
int runCommandLine(int argc, char** argv);

}  // namespace tavo::app
