// The two population tables of the completion-rate and admission-rate reports. The figures are
// typed in per place; the views of caste_views.cpp read them.
#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "views/views.h"

namespace tavo::views {

namespace {

db::ColumnDef figure(const std::string& name) { return db::withDefault(db::num(name, 9), "0"); }

db::TableDef pop4CompRate() {
    db::TableDef t{"KARVO_Pop4CompRate",
                   {db::notNull(db::vchr("BVHCODE", 11)), db::notNull(db::chr("AC_YEAR", 7)),
                    db::notNull(db::num("CODEID", 1))},
                   {"BVHCODE", "AC_YEAR", "CODEID"},
                   "PK_Karvo_Pop4CompRate"};
    for (const char* g : {"TOT", "SC", "ST", "OBC", "GEN", "MIN_"})
        for (const char* band : {"610B", "610G", "1113B", "1113G"}) t.columns.push_back(figure(std::string(g) + band));
    return t;
}

db::TableDef popDropByAge() {
    db::TableDef t{"KARVO_PopDropByAge",
                   {db::notNull(db::chr("BVHCODE", 11)), db::notNull(db::chr("AC_YEAR", 7)),
                    db::notNull(db::num("CODEID", 1)), db::notNull(db::num("ENTITYID", 1)),
                    db::notNull(db::num("AGEID", 2))},
                   {"BVHCODE", "AC_YEAR", "CODEID", "ENTITYID", "AGEID"},
                   "PK_KARVO_POPDROPBYAGE"};
    for (const char* g : {"GEN", "SC", "ST", "OBC", "MIN", "V1", "V2", "V3"})
        for (const char* s : {"B", "G"}) t.columns.push_back(figure(std::string(g) + s));
    return t;
}

}  // namespace

int f_create_table_completionrate(rt::Context& ctx) {
    int result = 0;
    // Each table is tried whatever became of the other; one that exists is left as it is.
    for (const db::TableDef& t : {pop4CompRate(), popDropByAge()}) {
        if (db::createTableIfMissing(ctx.tran_orcl, t) == 0) continue;
        result = -1;
        ctx.ui.messageBox("Reports", "Error in Creating Table : " + t.name + "\r" + ctx.tran_orcl.SQLErrText,
                          rt::Icon::StopSign);
    }
    return result;
}

}  // namespace tavo::views
