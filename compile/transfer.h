#pragma once
// The enrolment transfer of the compilation window: the class totals of the 2009 enrolment item
// table copied into the enrolment totals through the data pipeline over a second connection.
#include <string>
#include <vector>

#include "platform/db/pipeline.h"
#include "platform/runtime/context.h"

namespace tavo::compile {

// p_enrolment09_to_totenrolment2012: per school and year the enrolment of the caste groups 1 to 4
// of item group 1, summed by class and sex; update-else-insert into KARVO_TotEnrolment.
db::PipeDefinition enrolmentTotalsPipe();
void registerTransferPipes();

// Copies the year (every district) from tran_orcl into KARVO_TotEnrolment through a second
// connection opened from the login values. A failed connection or pipeline shows its box; rows in
// error land in `errorList`. Returns the pipeline's result (1 when it ran), 0 when the connection
// failed.
int transferEnrolmentTotals(rt::Context& ctx, const std::string& tyear, std::vector<db::PipeRowError>& errorList);

}  // namespace tavo::compile
