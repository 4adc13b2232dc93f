#pragma once
// The global variables of the program, one struct, each with its type. A value that can be null
// is an optional. Each subsystem adds its globals in its own section.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/progress.h"
#include "platform/runtime/progress_transfer.h"

namespace tavo::rt {

struct Globals {
    // ---- start-up and login ----
    std::string modname = "TAVO";           // module name, first part of message titles
    std::string sdatemodified;              // build date text
    std::string cnt_string;                 // connect string typed at login
    std::string usr_name;                   // database user typed at login
    std::string usr_pass;                   // login password (kept in memory only, never logged)
    std::optional<std::string> gstatcd;     // two-character state code
    std::optional<std::string> gstatname;   // state name

    // ---- compilation ----
    std::optional<std::string> isstatcd;    // district code of the district being compiled
    std::optional<std::string> gyear;       // academic year of the run, "2012-13"
    std::int32_t flagerror = 0;
    std::int32_t flagroll = 0;
    std::int32_t igmgtmax = 0;
    // the builders' progress window, open while set and open
    std::shared_ptr<ProgressAr> w_process_ar;
    // The one progress window instance, created on first use (open it with ensureOpen()).
    ProgressAr& progressAr() {
        if (!w_process_ar) w_process_ar = std::make_shared<ProgressAr>();
        return *w_process_ar;
    }
    // the transfer progress window, open while set and open
    std::shared_ptr<ProgressTransfer> w_process_transfer;
    ProgressTransfer& progressTransfer() {
        if (!w_process_transfer) w_process_transfer = std::make_shared<ProgressTransfer>();
        return *w_process_transfer;
    }

    // ---- report selection ----
    std::optional<std::string> isyear;
    std::optional<std::int32_t> iilevel;

    // ---- builders ----
    std::int32_t pipecounter = 0;  // shown by the transfers' status line, set by the host

    // ---- reports ----
};

}  // namespace tavo::rt
