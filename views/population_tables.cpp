// The two population tables of the completion-rate and admission-rate reports. The figures are
// typed in per place (census/tables.cpp declares them); the views of caste_views.cpp read them.
#include "census/tables.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "views/views.h"

namespace tavo::views {

int f_create_table_completionrate(rt::Context& ctx) {
    int result = 0;
    // Each table is tried whatever became of the other; one that exists is left as it is.
    for (const db::TableDef& t : census::completionRateTables()) {
        if (db::createTableIfMissing(ctx.tran_orcl, t) == 0) continue;
        result = -1;
        ctx.ui.messageBox("Reports", "Error in Creating Table : " + t.name + "\r" + ctx.tran_orcl.SQLErrText,
                          rt::Icon::StopSign);
    }
    return result;
}

}  // namespace tavo::views
