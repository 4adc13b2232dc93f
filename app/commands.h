#pragma once
// Headless commands of the tavo executable. Each takes the arguments after its own name and
// returns the process exit code.
#include <string>
#include <vector>

namespace tavo::app {

using ArgList = std::vector<std::string>;

struct Command {
    const char* name;
    const char* usage;  // one line for --help
    int (*run)(const ArgList& args);
};

const std::vector<Command>& commands();

// Small argument helpers shared by the commands.
// Removes "--name VALUE" from args and returns VALUE (or the fallback when absent).
std::string takeOption(ArgList& args, const std::string& name, const std::string& fallback = {});
// Removes every "--name VALUE" and returns the values in order.
std::vector<std::string> takeOptions(ArgList& args, const std::string& name);
// Removes "--name" and says whether it was there.
bool takeFlag(ArgList& args, const std::string& name);

int runGui(int argc, char** argv);

}  // namespace tavo::app
