#include "app/cli.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "app/commands.h"
#include "platform/db/lock_wait.h"

#ifndef TAVO_VERSION
#define TAVO_VERSION "0"
#endif

namespace tavo::app {

std::string versionText() { return std::string("tavo ") + TAVO_VERSION; }

bool parseWhole(const std::string& text, long long lo, long long hi, long long& out) {
    size_t k = text.size() > 1 && text[0] == '-' ? 1 : 0;
    if (k == text.size()) return false;
    for (size_t i = k; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno != 0 || v < lo || v > hi) return false;
    out = v;
    return true;
}

CLI::Validator yearForm() {
    return CLI::Validator(
        [](std::string& y) -> std::string {
            bool ok = y.size() == 7 && y[4] == '-';
            for (size_t k = 0; ok && k < y.size(); ++k)
                if (k != 4 && !std::isdigit(static_cast<unsigned char>(y[k]))) ok = false;
            return ok ? std::string() : "the year '" + y + "' does not read like 2012-13";
        },
        "");
}

CLI::Validator districtForm() {
    return CLI::Validator(
        [](std::string& d) -> std::string {
            bool ok = d.size() == 4;
            for (char ch : d)
                if (!std::isalnum(static_cast<unsigned char>(ch))) ok = false;
            return ok ? std::string() : "the district code '" + d + "' is not four letters or digits, like 2301";
        },
        "");
}

CLI::Validator wholeNumber(long long lo, long long hi) {
    return CLI::Validator(
        [lo, hi](std::string& t) -> std::string {
            long long v = 0;
            if (parseWhole(t, lo, hi, v)) return {};
            return "'" + t + "' is not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
        },
        "");
}

int usageError(const std::string& command, const std::string& message) {
    std::cerr << "tavo " << command << ": " << message << "\nRun with --help for more information.\n";
    return kExitUsage;
}

int runCommandLine(int argc, char** argv) {
    CLI::App app{"tavo: compiles a school census into analytical tables and shows its reports.\n"
                 "Without a command it starts the desktop program (it needs a display).\n"
                 "CONN is a database file path, sqlite:PATH, postgresql://... or a libpq key=value string.",
                 "tavo"};
    app.set_version_flag("--version", versionText(), "Print the version and exit");
    app.require_subcommand(0, 1);
    GuiOptions gui;
    app.add_option("--db", gui.db, "The database the login offers")->type_name("CONN");
    app.add_option("--screenshot", gui.screenshot, "Write a PNG of one window, drawn offscreen, and exit")
        ->expected(2)
        ->type_name("NAME FILE");
    app.add_option("--number", gui.number, "With --screenshot: the window's number parameter")->type_name("N");
    app.add_option("--text", gui.text, "With --screenshot: the window's text parameter")->type_name("S");

    // A command that meets another program's lock says that it waits.
    db::LockWait::setNotice([](const std::string& line) { std::cerr << "tavo: " << line << std::endl; });
    std::vector<std::pair<CLI::App*, Run>> runs;
    for (const Command& c : commands()) {
        CLI::App* cmd = app.add_subcommand(c.name, c.summary);
        cmd->set_version_flag("--version", versionText(), "Print the version and exit");
        runs.emplace_back(cmd, c.define(*cmd));
    }
    if (argc == 2 && std::string(argv[1]) == "help") {
        std::cout << app.help("", CLI::AppFormatMode::All);
        return 0;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // The program's help names every command with its options; a command's, its own.
        if (app.get_subcommands().empty()) {
            std::cout << app.help("", CLI::AppFormatMode::All);
            return 0;
        }
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : kExitUsage;
    }
    for (const auto& [cmd, run] : runs)
        if (cmd->parsed()) return run();
    if (!gui.number.empty() && !gui.text.empty()) return usageError("--screenshot", "give --number or --text, not both");
    if (gui.screenshot.empty() && (!gui.number.empty() || !gui.text.empty()))
        return usageError("--screenshot", "--number and --text go with --screenshot");
    return runGui(argc, argv, gui);
}

}  // namespace tavo::app
