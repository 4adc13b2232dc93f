// The host's pipeline definitions.
#include "platform/runtime/pipes.h"

namespace tavo::host {

void registerPipes() {
    // The teachers of category 5 (part-time instructors) of the year and district (every district
    // for an empty code), copied into KARVO_Teacher_RTE so the compilation can leave them out. A
    // teacher is one row by school, year and serial number: copying again updates it.
    db::PipeDefinition d;
    d.name = "p_karvo_teacher_rte";
    d.sourceSql =
        "SELECT SchCd, Ac_Year, SlNo, Category FROM KARVO_Teacher WHERE Ac_Year = :tyear AND Category = 5 "
        "AND (COALESCE(:tdistcd, '') = '' OR SUBSTR(SchCd, 1, 4) = :tdistcd)";
    d.arguments = {"tyear", "tdistcd"};
    d.destinationTable = "KARVO_Teacher_RTE";
    d.destinationColumns = {"SCHCD", "AC_YEAR", "SLNO", "CATEGORY"};
    d.keyColumns = {"SCHCD", "AC_YEAR", "SLNO"};
    d.type = db::PipeType::Update;
    d.commitEvery = 500;
    d.maxErrors = 100;
    rt::registerPipeDefinition(d);
}

}  // namespace tavo::host
