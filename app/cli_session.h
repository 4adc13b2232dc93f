#pragma once
// A program session for the command line: registry with every library loaded, globals, the
// shared transaction connected to --db, and console services.
#include <memory>
#include <string>
#include <vector>

#include "compile/compile_lock.h"
#include "platform/runtime/context.h"

namespace tavo::app {

struct CliSession {
    explicit CliSession(bool assumeYes) : ui(assumeYes), ctx{registry, g, tran, ui} {}
    rt::Registry registry;
    rt::Globals g;
    db::Transaction tran;
    rt::ConsoleServices ui;
    rt::Context ctx;
    // Held from takeCompileLock() to the end of the session (released before the connection).
    compile::CompileLock lock;

    // The command's name in the messages ("tavo setup").
    std::string command = "tavo";

    // Loads the libraries and connects to conn; prints the error and returns false on failure.
    // readOnly: a command that only reads (an SQLite file is then opened for reading only).
    // A command that writes is refused a database that holds no census, before it writes.
    bool open(const std::string& conn, bool readOnly = false);
    // Whether the database holds a census (KARVO_Master and KARVO_District); ends the read.
    bool holdsCensus();
    // Connects again for writing (after a read-only open found the database never prepared);
    // refused, with the message printed, when the database holds no census. needs: what the
    // write is for, added to the message when the database cannot be opened for writing.
    bool reopenForWriting(const std::string& needs = "");
    // What the main frame does after the login: creates the result tables that are missing and
    // refills the report catalogue. False (with the error printed) when it failed.
    bool prepare();
    // Takes the database's compilation lock before a command that writes compiled tables (a
    // compilation, a builder, the set-up) does anything else; the compilation driver under it
    // shares it. False with the holder printed when another program holds it.
    bool takeCompileLock();
    // The same for a command that only reads, and only on a database that was never prepared
    // (one without the table of the catalogue it reads): a prepared database is left as it is, and
    // one opened for reading only is opened for writing just for the preparation.
    bool prepareIfNew(const std::string& catalogueTable = "KARVO_R_AnaRepInfo");
    // Whether the database holds the academic year (a year of the school records) or the
    // district; when not, prints a message naming it (and what the database does hold).
    bool knownYear(const std::string& year);
    bool knownDistrict(const std::string& code);
    // SQLite's own check of the census file: the problems found (the first 20), none for a sound
    // file and on a database server, which keeps its own files. Ends the read. full: every page
    // and every index against its table (the integrity check, run in parts side by side on
    // connections of their own, and once whole where a part finds damage); else the quick check, which reads
    // every page and record but leaves the indexes out, at about a quarter of the time (an index
    // that lost a row is damage that only the full check sees).
    std::vector<std::string> fileDamage(bool full);

private:
    bool readOnly_ = false;  // opened for reading only
};

}  // namespace tavo::app
