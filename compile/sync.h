#pragma once
// The compilation window's maintenance of the census tables of a year: orphan rows of schools no
// longer in the school list removed, KARVO_KeyVar refreshed from KARVO_Master through a second
// connection and the data pipeline, and the part-time instructors left out of the teachers.
#include <functional>
#include <string>
#include <vector>

#include "platform/db/pipeline.h"
#include "platform/runtime/context.h"

namespace tavo::compile {

constexpr unsigned kRed = 0xFF0000, kBlue = 0x0000FF;

// What the synchronisation shows in the window and which of its boxes it reads.
struct SyncView {
    bool cbx_harmonize = false, cbx_xcludertetch = false;
    std::string st_1;
    unsigned st_1_colour = 0;  // 0xRRGGBB
    bool st_1_visible = false;
    bool st_counts_visible = true;  // st_read, st_written, st_error
    std::vector<db::PipeRowError> dw_error;
    bool dw_error_visible = false;
    std::function<void()> onChanged;  // st_1 or a visibility changed
};

// The census tables cleared of orphan rows, in order, under the status text of each group.
struct SyncGroup {
    const char* text;
    unsigned colour;  // 0: left as it was
    std::vector<const char*> tables;
};
const std::vector<SyncGroup>& syncGroups();

// The master-to-keyvar pipeline definition, registered by name with the host's pipelines.
db::PipeDefinition masterToKeyVarPipe();
void registerSyncPipes();

// The box of a failed pipeline start.
void wf_pipe_error(rt::Context& ctx, int err_val, const std::string& err_object);

// Runs the synchronisation for the year and district (every district for an empty code). Returns
// false when a step failed (the failure has been shown); true when everything ran.
bool wf_update_keyvar(rt::Context& ctx, SyncView& v, const std::string& tyear, const std::string& tdistcd);

}  // namespace tavo::compile
