#pragma once
// The global variables of the program, one struct, each with its type. A value that can be null
// is an optional. Each subsystem adds its globals in its own section.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/progress.h"
#include "platform/runtime/progress_transfer.h"

namespace tavo::rt {

// The report selection state: what the analytical options dialog chooses and the report windows,
// their dispatchers and the view builders read. One instance for the whole program (nothing is
// copied per window). A value that can be null is an optional; for the filters null means all.
// The start values are the natural ones (0, empty, false); the options dialog sets its own.
struct ReportSelection {
    // report and level
    std::optional<std::int32_t> iirep_cat = 0;    // catalogue category (REP_CAT): 2 enrolment, ...
    std::optional<std::int32_t> iilevel = 0;      // 0 state, 1 district, 2 block, 3 cluster, 4 school, ...
    std::optional<std::int32_t> iirep_type = 0;   // 1 absolute, 2 percentage, 3 graph, 4 absolute state,
                                                  // 5 list, 6 all blocks
    std::optional<std::int32_t> iionlylist = 0;   // 0 after a list launch
    std::optional<std::int32_t> iirep_class = 0;  // 1 classes 1-8, 2 classes 1-12
    // year
    std::optional<std::string> isyear = std::string();  // academic year, "2012-13"
    std::optional<bool> gtimeseries = false;            // "Time Series" chosen
    // location
    std::optional<std::string> isdistcd = std::string();  // district code (4); null: all districts
    std::optional<std::string> isblk = std::string();     // block code (6); "00" at state level
    std::optional<std::string> iscls = std::string();     // cluster code (10)
    std::optional<std::string> issch = std::string();     // school code (11)
    // filters
    std::optional<std::int32_t> iimgt = 0;          // school management; null: all
    std::vector<std::int32_t> iimgt_array;          // the managements of the group, in list order
    std::optional<bool> ggroupmgt = false;          // a management group replaces iimgt
    std::optional<std::string> gsmgtlabel = std::string();  // the group's caption; empty: built from names
    std::optional<std::int32_t> iimgts = 0;         // management at secondary level
    std::optional<std::int32_t> iimgths = 0;        // management at higher secondary level
    std::optional<std::int32_t> iicat = 0;          // school category; null: all
    std::optional<bool> ggroupcat = false;
    std::optional<std::int32_t> iirur = 0;          // area: 1 rural, 2 urban, 9 no response; null: all
    std::optional<std::int32_t> iiwith = 0;         // facility: 1 available, 2 not available
    std::optional<std::int32_t> gicaste = 0;        // 0 all, 1 general, 2 SC, 3 ST, 4 OBC, 5 Muslim
    std::optional<std::int32_t> gitchtype = 0;      // 1 all teachers, 2 regular, 3 para only
    std::optional<std::int32_t> gitchsubject = 0;   // subject taught id
    std::optional<std::int32_t> gi_entrylevel = 0;  // population level: 0 district, 1 block, 2 village, 3 habitation
    std::optional<bool> gcommon = false;            // common schools only in the flow rates
    std::optional<std::int32_t> iientityid = 0;     // master entity (Table_Id)
    std::optional<std::int32_t> giinfosystem = 0;   // information system
    std::optional<std::string> gdwselstatmt;        // SELECT text of the current raw-data grid
};

// The pre-designed reports' part of the selection state, beside the shared values above (isyear,
// iilevel, isdistcd, isblk, iscls, issch, iimgt, iicat, iirur), which their options dialog writes
// in its own terms: iilevel 1 state, 2 district, 3 block; iimgt 7, iicat 4, iirur 3 mean all.
// A null integer fails every test on it, equality and inequality alike.
struct PredesignedSelection {
    std::optional<std::string> gphase = std::string();    // phase group; empty: every group
    std::optional<std::int32_t> iitchcat = 0;             // teacher category 1-9, 9 all
    std::optional<std::int32_t> flagstat = 0, flagdist = 0, flagblk = 0;  // the level chosen
    std::optional<std::int32_t> repcode = 0;              // report code at the last level click
    std::optional<std::string> distname = std::string();  // district name of isdistcd
    std::optional<std::string> blkname = std::string();   // block name of isblk
    std::optional<std::string> gdist = std::string();     // emptied at state level
    std::optional<std::int32_t> flagsingle = 0, flagvil = 0;  // the report family shown
    std::optional<std::int32_t> flagphase = 0, flagmgt = 0, flagcat = 0, flagrur = 0, flagtch = 0;
    std::optional<std::int32_t> tpos = 0;  // the batch save format's position, 1 to 19 (0: none chosen)
    // The batch save's phase group: iiphase 1 one group (selectedphase, 10 the "All" item), 2 every
    // group (the "Save all" box); totalphase counts the groups listed and "All".
    std::optional<std::int32_t> iiphase = 0, selectedphase, totalphase = 0;
};

struct Globals : ReportSelection, PredesignedSelection {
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

    // ---- report selection: see ReportSelection ----

    // ---- builders ----
    std::int32_t pipecounter = 0;  // shown by the transfers' status line, set by the host

    // ---- reports ----
};

}  // namespace tavo::rt
