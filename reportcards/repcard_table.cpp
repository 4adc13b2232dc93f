/*
 * Holds the column list of the report-card table in one definition and brings the database in line
 * with it. The definition is built once and serves both ways: a missing table is created from it
 * whole, an existing one gets the columns it lacks. A table that had no level column also has its
 * rows marked as district rows. The two creators differ only in whether a failure is shown to the
 * user.
 */
#include "reportcards/repcard_table.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/db/text.h"
#include "platform/db/transaction.h"
#include "platform/runtime/context.h"
#include "platform/db/dialect.h"

namespace tavo::reportcards {

namespace {

using db::ColumnDef;

// Column families: a stem with the category suffixes 1-5 and 9, with 1-5 and the bare stem (all
// categories), or with the classes 1-8.
enum class Suffix { Cat9, CatAll, Class, None };

// Appends the columns stem by stem, all suffixes of one stem together, each with the same
// precision and scale. The order of the calls is thus the column order of a newly created table.
void family(std::vector<ColumnDef>& out, std::initializer_list<const char*> stems, Suffix s, int precision,
            int scale) {
    for (const char* stem : stems) {
        const std::string b = stem;
        auto add = [&](const std::string& name) { out.push_back(db::num(name, precision, scale)); };
        switch (s) {
            // schgovt gives schgovt1 to schgovt5, then schgovt9, and no bare schgovt.
            case Suffix::Cat9:
                for (int c = 1; c <= 5; ++c) add(b + std::to_string(c));
                add(b + "9");
                break;
            // ptr gives ptr1 to ptr5, then the bare ptr.
            case Suffix::CatAll:
                for (int c = 1; c <= 5; ++c) add(b + std::to_string(c));
                add(b);
                break;
            case Suffix::Class:
                for (int c = 1; c <= 8; ++c) add(b + std::to_string(c));
                break;
            case Suffix::None: add(b); break;
        }
    }
}

// Column names here must agree with those the passes write to, since their UPDATE statements name
// the columns as text. Columns not marked notNull and without a default stay null until something
// fills them.
db::TableDef build() {
    std::vector<ColumnDef> c;
    c.push_back(db::notNull(db::chr("statecd", 2)));
    c.push_back(db::notNull(db::chr("ac_year", 7)));
    c.push_back(db::chr("statename", 50));
    // Holds the unit code of either level, a block code in block rows and a district code in
    // district rows.
    c.push_back(db::notNull(db::chr("distcd", 6)));
    c.push_back(db::chr("distname", 50));
    family(c, {"primarycycle", "uprimarycycle", "blocks", "clusters", "villages", "totschools"}, Suffix::None, 8, 0);
    family(c, {"totpopulation", "p_06_pop", "p_urb_pop", "sexratio", "sexratio_06", "growthrate", "p_sc_pop",
               "p_st_pop", "overall_lit", "female_lit"},
           Suffix::None, 10, 2);
    family(c, {"schgovt", "schpvt", "sch_r_govt", "sch_r_pvt", "enr_govt", "enr_pvt", "enr_r_govt", "enr_r_pvt",
               "tch_govt"},
           Suffix::Cat9, 8, 0);
    family(c, {"cls1_school", "tch1_school", "scr60_sch", "pp_sch", "ctoilet_sch", "gtoilet_sch", "water_sch",
               "bb_sch", "eng_gsch", "enr_stch_sch", "no_fem_sch", "e_scwbuild", "e_scwbb"},
           Suffix::CatAll, 10, 2);
    family(c, {"enr_py1_c", "enr_py2_c", "enr_py3_c", "enr_py4_c", "enr_cy_c"}, Suffix::Class, 8, 0);
    // Stem by period, outside family because the suffixes are words: sc_enrp_py1, sc_enrp_py2,
    // sc_enrp_cy, then the next stem; 8 stems by 3 give 24 columns.
    for (const char* stem : {"sc_enrp_", "sc_enrup_", "scg_enrp_", "scg_enrup_", "gerp_", "gerup_", "nerp_", "nerup_"})
        for (const char* y : {"py1", "py2", "cy"}) c.push_back(db::num(std::string(stem) + y, 10, 2));
    family(c, {"pc_girls", "ptr", "scr", "sch_50enr", "sch_100ptr", "sch_1995estd"}, Suffix::CatAll, 10, 2);
    family(c, {"enr_g_c", "enr_dis_b_c", "enr_dis_g_c"}, Suffix::Class, 8, 0);
    family(c, {"tot_cls", "cls_good", "cls_minor", "cls_other", "bld_p", "bld_pp", "bld_kuccha", "bld_tent",
               "bld_multi", "bld_none"},
           Suffix::CatAll, 8, 0);
    // The list is kept in a variable because it is used twice: tch_bs gives tch_bs1 to tch_bs5 and
    // tch_bs through family, and tch_bs_p in the loop below.
    const auto quals = {"tch_bs", "tch_s", "tch_hs", "tch_grad", "tch_pgrad", "tch_mph", "tch_oth", "tch_eduqual_nr"};
    family(c, quals, Suffix::CatAll, 8, 0);
    for (const char* q : quals) c.push_back(db::num(std::string(q) + "_p", 8, 0));
    family(c, {"tch_m", "tch_f", "tch_nr", "tch_m_p", "tch_f_p", "tch_nr_p", "tch_sc_m", "tch_sc_f", "tch_st_m",
               "tch_st_f"},
           Suffix::CatAll, 8, 0);
    family(c, {"pass_b5", "pass_g5", "pass_b8", "pass_g8", "pass_60_b5", "pass_60_g5", "pass_60_b8", "pass_60_g8"},
           Suffix::None, 10, 2);
    family(c, {"trn_tch_m", "trn_tch_f"}, Suffix::CatAll, 10, 2);
    for (int k = 1; k <= 5; ++k) c.push_back(db::num("enr_med1_" + std::to_string(k), 8, 0));
    family(c, {"grossness_p", "grossness_up"}, Suffix::None, 10, 2);
    for (const char* g : {"sdg", "tlm"}) {
        // The underscore before the digit (sdg_1 to sdg_5) is not a form family makes, so these
        // and the bare sdg are added by hand.
        for (int k = 1; k <= 5; ++k) c.push_back(db::num(std::string(g) + "_" + std::to_string(k), 10, 2));
        c.push_back(db::num(g, 10, 2));
    }
    for (const char* inc : {"book_", "uniform_", "attend_", "station_"})
        for (const char* ps : {"p_b", "p_g", "up_b", "up_g"}) c.push_back(db::num(std::string(inc) + ps, 8, 0));
    // Written out in full because the group has both the bare name and the 9, which no single
    // Suffix yields.
    family(c, {"tch_pvt1", "tch_pvt2", "tch_pvt3", "tch_pvt4", "tch_pvt5", "tch_pvt", "tch_pvt9"}, Suffix::None, 8, 0);
    for (const char* stem : {"st_enrp_", "stg_enrp_", "st_enrup_", "stg_enrup_"})
        for (const char* y : {"py1", "py2", "cy"}) c.push_back(db::num(std::string(stem) + y, 10, 2));
    family(c, {"cls_major"}, Suffix::CatAll, 10, 2);
    // Continues the enr_med1_ columns added earlier: enr_med2_1 to enr_med5_5, the first digit
    // being the medium's place and the second the category.
    for (int m = 2; m <= 5; ++m)
        for (int k = 1; k <= 5; ++k) c.push_back(db::num("enr_med" + std::to_string(m) + "_" + std::to_string(k), 8, 0));
    family(c, {"enr_med1", "enr_med2", "enr_med3", "enr_med4", "enr_med5"}, Suffix::None, 8, 0);
    family(c, {"rep_c"}, Suffix::Class, 8, 0);
    family(c, {"pop_ger_p", "pop_ger_up", "pop_ner_p", "pop_ner_up", "enr_ner_p", "enr_ner_up"}, Suffix::None, 8, 0);
    family(c, {"obc_p", "obc_up", "obc_g_p", "obc_g_up", "muslim_p", "muslim_up", "muslim_g_p", "muslim_g_up"},
           Suffix::None, 10, 2);
    for (const char* stem : {"KitShed", "Sch_Since_2003_"})
        for (int k = 1; k <= 5; ++k) c.push_back(db::withDefault(db::num(stem + std::to_string(k), 10, 2), "0"));
    // 3 for block rows and 0 for district rows, as levelsOf gives them. The column may be null,
    // which the update of a pass reads as 0.
    c.push_back(db::num("Levels", 1));
    c.push_back(db::vchr("BlkName", 50));
    db::TableDef t;
    t.name = "Drc_05061";
    t.columns = std::move(c);
    // Levels is not part of the key, so within one state and year a block and a district cannot
    // share the same code.
    t.key = {"statecd", "ac_year", "distcd"};
    t.keyName = "Pk_Drc_05061";
    return t;
}

}  // namespace

// Built on the first call and kept for the life of the program, so callers may hold the reference.
const db::TableDef& repcardTable() {
    static const db::TableDef t = build();
    return t;
}

// Returns 0 when the table is ready, otherwise the code of the statement that failed. It does not
// roll back; both callers here do that.
int ensureRepcardTable(db::Transaction& t) {
    if (!db::tableExists(t, "DRC_05061")) return t.executeImmediate(db::createTableSql(repcardTable(), t.dialect()));
    // A table made in an older form (the district form lacks the level and the block name, and
    // its code holds four characters; its rows are district rows) gets the columns it lacks.
    const auto cols = db::tableColumns(t, "DRC_05061");
    // Only the wanted name is lowered, so the comparison relies on cols holding lower-case names.
    auto has = [&](const std::string& c) {
        return std::find(cols.begin(), cols.end(), text::lower(c)) != cols.end();
    };
    const auto& def = repcardTable();
    // cols is read once, before any column is added, so this tells whether the table had Levels on
    // entry.
    const bool levels = has("Levels");
    for (const auto& c : def.columns) {
        // Columns are matched by name alone; one that exists with another type or length is left
        // as it is.
        if (has(c.name)) continue;
        if (t.executeImmediate(db::addColumnSql("DRC_05061", c, t.dialect())) != 0) return t.SQLCode;
    }
    // Rows of a table that already had Levels keep their values; setting them to 0 would turn
    // block rows into district rows.
    if (levels) return 0;
    // The older code column is too short for the six characters of the definition, so PostgreSQL
    // is told to give it the defined type.
    if (t.backend() == db::BackendKind::PostgreSQL &&
        t.executeImmediate("ALTER TABLE DRC_05061 ALTER COLUMN distcd TYPE " +
                           t.dialect().typeName(def.column("distcd")->type)) != 0)
        return t.SQLCode;
    if (t.execute("UPDATE DRC_05061 SET Levels = 0") != 0) return t.SQLCode;
    return t.commit();
}

// A failure is silent here: the work is rolled back and no box is shown.
void createKarvoRepcard(rt::Context& ctx) {
    if (ensureRepcardTable(ctx.tran_orcl) != 0) ctx.tran_orcl.rollback();
}

void createDrc05061(rt::Context& ctx) {
    if (ensureRepcardTable(ctx.tran_orcl) == 0) return;
    // Shown before the rollback so that the text is still that of the failed statement.
    ctx.ui.messageBox("District Report Cards", "Error in Creating Table : DRC_05061.\r" + ctx.tran_orcl.SQLErrText,
                      rt::Icon::Exclamation, rt::Buttons::OK);
    ctx.tran_orcl.rollback();
}

}  // namespace tavo::reportcards
