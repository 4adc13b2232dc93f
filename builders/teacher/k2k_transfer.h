#pragma once
// The examination and repeater transfers: the 2009 item tables, as the examination and repeater
// views present them, copied into the older examination and repeater tables by four data
// pipelines that read through a second connection opened from the login values.
#include <optional>
#include <string>

#include "platform/db/pipeline.h"
#include "platform/runtime/context.h"

namespace tavo::teacher {

// The four definitions: source KARVO_KeyVar joined with the view for the year (TYear) and the
// district (TDistCd, every district when null or empty), destination keyed on schcd and ac_year,
// update-else-insert, a commit every 100 rows, a stop at the 100th row in error.
db::PipeDefinition examResultPipe();      // p_k2k_karvo_examresult
db::PipeDefinition examResult912Pipe();   // p_k2k_karvo_examresult912
db::PipeDefinition repeatersPipe();       // p_k2k_karvo_repeaters
db::PipeDefinition repeaters912Pipe();    // p_k2k_karvo_repeaters912
void registerK2KPipes();

// Rebuilds the view on the second connection, counts the view's schools of the year and
// district, runs the two pipelines and puts a result line per pipeline on w_process_transfer.
// Returns 0 when everything was copied; -1 when the connection, a pipeline or a row failed (each
// said in its box), so the caller can name the transfer.
int f_transfer_karvo2karvo(rt::Context& ctx, const std::string& t_year, const std::optional<std::string>& tdistcd);
int f_transfer_karvo2karvo_rptr(rt::Context& ctx, const std::string& t_year,
                                const std::optional<std::string>& tdistcd);

void registerTransfers(rt::Registry& reg);

}  // namespace tavo::teacher
