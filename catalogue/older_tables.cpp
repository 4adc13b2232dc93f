// The earlier forms of the result-table creation.
#include "catalogue/report_catalogue.h"
#include "catalogue/result_tables.h"
#include "platform/runtime/context.h"

namespace tavo::catalogue {

namespace {

db::TableDef firstColumns(const char* name, size_t n) {
    db::TableDef t = *resultTable(name);
    t.columns.resize(n);
    return t;
}

// The base table as it was first created: classrooms and enrolment as NUMBER(7), no upper
// classes, no cluster.
db::TableDef earlierBaseTable() {
    db::TableDef t = firstColumns("KARVO_R_AnaRepByMCR", 11);
    for (auto& c : t.columns)
        if (c.name == "TOT_CLS" || c.name == "ENR_B" || c.name == "ENR_G") c.type.precision = 7;
    return t;
}

}  // namespace

void createEarlierResultTables(rt::Context& ctx) {
    auto& tr = ctx.tran_orcl;
    const struct {
        db::TableDef table;
        const char* label;
    } tables[] = {
        {earlierBaseTable(), "Karvo_R_AnaRepByMcr "},
        {*resultTable("KARVO_R_ERepByMCR"), "Karvo_R_ERepByMcr "},
        {firstColumns("KARVO_R_SRepByMCR", 6 + 6), "Karvo_R_SRepByMcr "},
        {firstColumns("KARVO_R_TRepByMCR", 6 + 13), "Karvo_R_TRepByMcr "},
        {*resultTable("KARVO_R_EnrByMCR_Scr"), "Karvo_R_EnrByMcr_Scr "},
    };
    const std::string title = "Create Analytical Report Tables";
    for (const auto& t : tables) {
        if (tr.executeImmediate(db::createTableSql(t.table, tr.dialect())) != 0) {
            ctx.ui.messageBox(title, std::string("Error in creating Table ") + t.label + tr.SQLErrText,
                              rt::Icon::StopSign);
            continue;
        }
        const std::string syn = tr.dialect().publicSynonym(t.table.name);
        if (syn.empty()) continue;
        if (tr.executeImmediate(syn) != 0)
            ctx.ui.messageBox(title, std::string("Error in creating Synonym ") + t.label + tr.SQLErrText,
                              rt::Icon::StopSign);
    }
}

void createCatalogueWithOlderRows(rt::Context& ctx) {
    auto& tr = ctx.tran_orcl;
    if (tr.executeImmediate(db::createTableSql(*resultTable("KARVO_R_AnaRepInfo"), tr.dialect())) == 0) {
        insertOlderSchool(tr);
        insertOlderEnrolment(tr);
        insertOlderTeacher(tr);
        insertOlderMaster(tr);
    }
    // The base table with its fourteen first columns, then the cluster code for a copy without one.
    // Created when missing: an existing table fails the CREATE and is kept as it is.
    (void)tr.executeImmediate(db::createTableSql(firstColumns("KARVO_R_AnaRepByMCR", 14), tr.dialect()));
    const auto& groups = laterColumns();
    for (const auto& g : groups)
        if (g.columns.size() == 1 && g.columns[0].name == "clucd") addColumnGroup(tr, g);
    for (const char* name : {"KARVO_R_SRepByMCR", "KARVO_R_TRepByMCR", "KARVO_R_EnrByMCR_Scr", "KARVO_R_ERepByMCR",
                             "KARVO_R_SchGrade"})
        (void)tr.executeImmediate(db::createTableSql(*resultTable(name), tr.dialect()));  // as above
}

}  // namespace tavo::catalogue
