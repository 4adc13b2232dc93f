/*
 * Turns the program's arguments into one action: a command's run, the desktop program, or a
 * message on standard error with exit code 2. Each command adds its options to one CLI11 parser
 * and hands back a run, which is called only after parsing has filled those options in. The value
 * checks plug into that parser as validators, so their texts reach the user through the same
 * failure path as unknown names. That path and the errors found after parsing print the same
 * two-line form, message first and help hint second.
 */
#include "app/cli.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <iostream>

#include <QString>
#include <QtGlobal>

#include "app/commands.h"
#include "platform/db/lock_wait.h"
#include "platform/db/text.h"

#ifndef TAVO_VERSION
// Stands in when the build defines no version; --version then prints "tavo 0".
#define TAVO_VERSION "0"
#endif

namespace tavo::app {

std::string versionText() { return std::string("tavo ") + TAVO_VERSION; }

// Writes out only on success, so a caller's value survives a failed parse. The digits are checked
// before the conversion because strtoll alone would also take leading spaces, a plus sign or
// trailing text.
bool parseWhole(const std::string& text, long long lo, long long hi, long long& out) {
    // The minus counts as a sign only when something follows it: a lone "-" keeps k at 0 and fails
    // the digit test, and an empty text fails the next line.
    size_t k = text.size() > 1 && text[0] == '-' ? 1 : 0;
    if (k == text.size()) return false;
    for (size_t i = k; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    // strtoll reports overflow only through errno and doesn't clear it on success, so a value left
    // by an earlier call would reject a good number.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno != 0 || v < lo || v > hi) return false;
    out = v;
    return true;
}

// By CLI11's convention the returned string is the error, and an empty one accepts the value. The
// size test comes first, so y[4] is read only when it exists.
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

// The cast to unsigned char matters here as in the other checks: isalnum is undefined for a
// negative char, which a non-ASCII byte can be.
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

// The bounds are captured by value because the validator outlives this call. With 0 and 9, the
// text "12" gives "'12' is not a whole number from 0 to 9".
CLI::Validator wholeNumber(long long lo, long long hi) {
    return CLI::Validator(
        [lo, hi](std::string& t) -> std::string {
            long long v = 0;
            if (parseWhole(t, lo, hi, v)) return {};
            return "'" + t + "' is not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
        },
        "");
}

namespace {

// Letters to change, add or take away to turn a into b, without regard to case.
size_t editDistance(const std::string& a, const std::string& b) {
    // One row of the edit distance table is enough: before step i, row[j] is the cost of turning
    // the first i-1 letters of a into the first j of b. For "lod" and "load" the row goes from 0 1
    // 2 3 4 to 3 2 1 1 1, so the distance is 1.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // The old row[j] is saved before it is overwritten, since the next column needs it as
            // its diagonal.
            const size_t up = row[j];
            const bool same = text::lower(a[i - 1]) == text::lower(b[j - 1]);
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string didYouMean(const std::string& name, const std::vector<std::string>& known) {
    // Near: at most a third of the name's letters (two for a short one).
    const size_t limit = std::max<size_t>(2, name.size() / 3);
    std::vector<std::pair<size_t, std::string>> near;
    for (const std::string& k : known) {
        // The distance is at least the difference in length, so these names can't qualify. Adding
        // the limit instead of subtracting sizes keeps the unsigned arithmetic from wrapping.
        if (k.size() > name.size() + limit || name.size() > k.size() + limit) continue;
        if (const size_t d = editDistance(name, k); d <= limit) near.emplace_back(d, k);
    }
    if (near.empty()) return {};
    // The stable sort leaves equally near names in the order of known.
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out = "; did you mean";
    // Only names tied with the nearest are offered, three at most: distances 1, 1, 2 give two
    // names.
    for (size_t k = 0; k < near.size() && k < 3 && near[k].first == near[0].first; ++k)
        out += std::string(k ? " or" : "") + " \"" + near[k].second + "\"";
    return out + "?";
}

int usageError(const std::string& command, const std::string& message) {
    const std::string help = command.starts_with('-') ? "tavo" : "tavo " + command;  // "--screenshot": the program's
    std::cerr << "tavo " << command << ": " << message << "\nRun '" << help << " --help' for more information.\n";
    return kExitUsage;
}

namespace {

// What the parser could not take, said as every other message of the program: "tavo CMD: ...",
// an unknown command or option with the nearest names, and exit 2.
int parseFailure(CLI::App& app, const CLI::ParseError& e) {
    // Without arguments, CLI11 lists the subcommands that were parsed; an empty list means the
    // failure belongs to the program itself.
    const auto parsed = app.get_subcommands();
    const CLI::App* cmd = parsed.empty() ? nullptr : parsed.front();
    const std::string where = cmd ? "tavo " + cmd->get_name() : "tavo";
    std::string message = e.what();
    const std::vector<std::string> left = app.remaining(true);
    // Leftover arguments are reworded below; other parse errors, a validator's refusal among them,
    // keep CLI11's text.
    if (dynamic_cast<const CLI::ExtrasError*>(&e) && !left.empty()) {
        const std::string& first = left.front();
        if (first.size() > 1 && first[0] == '-') {
            // A command's options are its own: the desktop program's (--db, --screenshot) are not offered.
            std::vector<std::string> options;
            for (const CLI::Option* opt : (cmd ? cmd : &app)->get_options())
                for (const std::string& n : opt->get_lnames()) options.push_back("--" + n);
            // The value is cut off so that it doesn't count as wrong letters: "--yaer=2012-13" is
            // compared as "--yaer".
            const std::string bare = first.substr(0, first.find('='));
            const std::string near = didYouMean(bare, options);
            message = near.empty() && cmd ? "unknown option " + bare + ": " + where + " has no such option"
                                          : "unknown option " + bare + near;
        } else if (!cmd) {
            std::vector<std::string> names;
            for (const Command& c : commands()) names.emplace_back(c.name);
            message = "unknown command \"" + first + "\"" + didYouMean(first, names);
        } else {
            message = "unexpected argument \"" + first + "\"";
        }
    }
    std::cerr << where << ": " << message << "\nRun '" << where << " --help' for more information.\n";
    return kExitUsage;
}

// Qt's warning that XDG_RUNTIME_DIR is not set comes with every page rendered where no desktop
// session runs (a server, a container): it says nothing about the command's work, so it is
// dropped; every other message goes where Qt sends it.
QtMessageHandler qtHandler = nullptr;
void quietRuntimeDir(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    if (qtHandler)
        qtHandler(type, context, message);
    else
        std::cerr << qPrintable(qFormatLogMessage(type, context, message)) << "\n";
}

// TAVO_PROGRESS_INTERVAL, when set, must be a number of seconds.
bool progressIntervalReads() {
    const char* text = std::getenv("TAVO_PROGRESS_INTERVAL");
    if (!text || !*text) return true;
    char* end = nullptr;
    // If nothing converts, end stays at the start of the text, so the test for its terminator
    // fails too. A NaN fails the comparison with 0.
    const double seconds = std::strtod(text, &end);
    if (*end == '\0' && seconds >= 0) return true;
    std::cerr << "tavo: TAVO_PROGRESS_INTERVAL=" << text
              << " is not a number of seconds (such as 5 or 0.5; 0 draws every step)\n";
    return false;
}

}  // namespace

int runCommandLine(int argc, char** argv) {
    // Installed before anything else here, and the handler it replaces is kept for quietRuntimeDir
    // to forward to.
    qtHandler = qInstallMessageHandler(quietRuntimeDir);
    if (!progressIntervalReads()) return kExitUsage;
    CLI::App app{
        "tavo: compiles a school census into analytical tables and shows its reports.\n"
        "Without a command it starts the desktop program (it needs a display).\n"
        "CONN is a database file path, sqlite:PATH, postgresql://... or a libpq key=value string.",
        "tavo"};
    app.set_version_flag("--version", versionText(), "Print the version and exit");
    // Zero commands must be allowed, or the desktop program couldn't start without one.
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
        // Read after define, which may have set a footer of its own; the example is appended to
        // it.
        const std::string notes = cmd->get_footer();
        cmd->footer(notes + (notes.empty() ? "" : "\n\n") + "Example:\n  " + c.example);
    }
    app.footer("Run 'tavo COMMAND --help' for a command's options.");
    // Handled before parsing, where "help" would be taken for an unknown command.
    if (argc == 2 && std::string(argv[1]) == "help") {
        std::cout << app.help();
        return 0;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        return parseFailure(app, e);
    }
    // At most one command can have been parsed, so the first match is the one to run; the window
    // options below are checked only without a command.
    for (const auto& [cmd, run] : runs)
        if (cmd->parsed()) return run();
    if (!gui.number.empty() && !gui.text.empty())
        return usageError("--screenshot", "give --number or --text, not both");
    if (gui.screenshot.empty() && (!gui.number.empty() || !gui.text.empty()))
        return usageError("--screenshot", "--number and --text go with --screenshot");
    return runGui(argc, argv, gui);
}

}  // namespace tavo::app
