#pragma once
// A program session for the command line: registry with every library loaded, globals, the
// shared transaction connected to --db, and console services.
#include <memory>
#include <string>

#include "platform/runtime/context.h"

namespace tavo::app {

struct CliSession {
    explicit CliSession(bool assumeYes) : ui(assumeYes), ctx{registry, g, tran, ui} {}
    rt::Registry registry;
    rt::Globals g;
    db::Transaction tran;
    rt::ConsoleServices ui;
    rt::Context ctx;

    // Loads the libraries and connects to conn; prints the error and returns false on failure.
    bool open(const std::string& conn);
};

}  // namespace tavo::app
