/*
 * Deletes rows from a year's census tables and then copies data between two connections to the
 * same database. wf_update_keyvar drives it all: it walks syncGroups for the orphan deletes,
 * commits, opens a second connection and starts the pipelines through startPipe. Deletes on the
 * shared connection have to be committed before the second one opens. From then on the pipelines
 * read through the second connection and write through the shared one. SyncView carries the ticked
 * boxes in and the status text, colours and rows in error out. registerSyncPipes has to run before
 * the first synchronisation, which asks for the pipeline by name.
 */
#include "compile/sync.h"

#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "platform/runtime/pipes.h"

namespace tavo::compile {

// The front table of a group matters: wf_update_keyvar recognises the EnrMedium group by it, and
// every group needs at least one table because front() is called on each. Each table listed must
// have Ac_Year and SchCd columns; KARVO_ENRCASTEMEDIUM is the one exception handled, with SchCode.
const std::vector<SyncGroup>& syncGroups() {
    // Built on the first call and kept, so the returned reference stays valid for callers.
    static const std::vector<SyncGroup> groups = {
        {"Synchronizing Database (Deleting unwanted records : Attendance)...", kRed, {"KARVO_ATTENDANCE09"}},
        {"Synchronizing Database (Deleting unwanted records : BldEqp)...", 0, {"KARVO_BLDEQP", "KARVO_BLDEQP09"}},
        {"Synchronizing Database (Deleting unwanted records : CWSN)...",
         kBlue,
         {"KARVO_CWSNBYCASTE", "KARVO_CWSNFACILITY", "KARVO_DISABILITY", "KARVO_DISABILITY09", "KARVO_DISABILITY912"}},
        {"Synchronizing Database (Deleting unwanted records : EnrAge)...",
         kRed,
         {"KARVO_ENRAGEBYCASTE", "KARVO_ENRCASTEMEDIUM", "KARVO_ENROLAGE", "KARVO_ENROLAGE912"}},
        {"Synchronizing Database (Deleting unwanted records : EnrMedium)...",
         kBlue,
         {"KARVO_ENRMEDINSTR", "KARVO_ENRMEDINSTR912"}},
        {"Synchronizing Database (Deleting unwanted records : Enrolment)...",
         kRed,
         {"KARVO_ENROLMENT", "KARVO_ENROLMENT09", "KARVO_ENROLMENT912"}},
        {"Synchronizing Database (Deleting unwanted records : ERepStream)...", 0, {"KARVO_EREPBYSTREAM"}},
        {"Synchronizing Database (Deleting unwanted records : Examination)...",
         kBlue,
         {"KARVO_EXAMINATION09", "KARVO_EXAMRESULT", "KARVO_EXAMRESULT912"}},
        {"Synchronizing Database (Deleting unwanted records : Facilities)...", kRed, {"KARVO_FACILITIES", "KARVO_FUNDS"}},
        {"Synchronizing Database (Deleting unwanted records : Incentives)...",
         kBlue,
         {"KARVO_INCENTIVES09", "KARVO_PINCENTIVES", "KARVO_PINCENTIVES912", "KARVO_UINCENTIVES",
          "KARVO_UINCENTIVES912"}},
        {"Synchronizing Database (Deleting unwanted records : Master)...",
         kRed,
         {"KARVO_KEYVAR", "KARVO_MASTER", "KARVO_MASTER09", "KARVO_MDM"}},
        {"Synchronizing Database (Deleting unwanted records : NewAdd)...",
         kBlue,
         {"KARVO_NEWADD", "KARVO_NEWADD912", "KARVO_NEWADMGRD1", "KARVO_NONTCH"}},
        {"Synchronizing Database (Deleting unwanted records : Repeaters)...",
         kRed,
         {"KARVO_REPEATERS", "KARVO_REPEATERS09", "KARVO_REPEATERS912", "KARVO_RTEINFO", "KARVO_SMDC",
          "KARVO_SUPPVARENTRY"}},
        {"Synchronizing Database (Deleting unwanted records : Teacher)...",
         kBlue,
         {"KARVO_TEACHER", "KARVO_TOTDISABILITY", "KARVO_TOTENROLMENT", "KARVO_TOTPINCENTIVES", "KARVO_TOTUINCENTIVES",
          "KARVO_TXTBKTLESPORTS"}},
    };
    return groups;
}

// The select list and destinationColumns run in the same order, twenty entries each, and some
// names differ (ChkBit goes to checkbit), so a column added to one has to be added at the same
// place in the other.
db::PipeDefinition masterToKeyVarPipe() {
    db::PipeDefinition d;
    d.name = "p_vedez_master2keyvar_update";
    // The district code is a prefix: "1001" becomes '1001%', and an empty or null code becomes
    // '%', which takes every district. Both joins are inner, so a master row whose school is not
    // in KARVO_School, or whose first four code characters match no KARVO_District row, is not
    // copied. ChkBit and Phase are constants, 0 and 3, in every row.
    d.sourceSql =
        "SELECT KARVO_Master.SchCd, KARVO_Master.Ac_Year, KARVO_School.SchName, KARVO_Master.SchMgt, "
        "KARVO_Master.SchCat, KARVO_Master.SchType, KARVO_Master.RurUrb, KARVO_Master.CluCd, KARVO_Master.BlkCd, "
        "KARVO_Master.VilCd, KARVO_Master.DistCd, KARVO_District.DistName, KARVO_Master.PanCd, 0 AS ChkBit, "
        "3 AS Phase, KARVO_Master.SchStatus, KARVO_Master.SchTypeS, KARVO_Master.SchTypeHS, KARVO_Master.SchMgtS, "
        "KARVO_Master.SchMgtHS "
        "FROM KARVO_Master "
        "JOIN KARVO_School ON KARVO_Master.SchCd = KARVO_School.SchCd "
        "JOIN KARVO_District ON SUBSTR(KARVO_Master.SchCd, 1, 4) = KARVO_District.DistCd "
        "WHERE KARVO_Master.Ac_Year = COALESCE(CAST(:TYear AS VARCHAR(7)), '%') "
        "AND KARVO_Master.SchCd LIKE COALESCE(CAST(:TDistCd AS VARCHAR(11)), '') || '%'";
    // Same order as the values wf_update_keyvar passes: the year, then the bare district code.
    d.arguments = {"TYear", "TDistCd"};
    d.destinationTable = "karvo_keyvar";
    d.destinationColumns = {"schcd",   "ac_year", "schname",   "schmgt",    "schcat",  "schtype",  "rururb",
                            "clucd",   "blkcd",   "vilcd",     "distcd",    "distname", "pancd",   "checkbit",
                            "phase",   "schstatus", "schtypes", "schtypehs", "schmgts", "schmgths"};
    // A school has one row per year, so these two columns together pick the row to refresh.
    d.keyColumns = {"schcd", "ac_year"};
    d.type = db::PipeType::Update;
    d.commitEvery = 100;
    d.maxErrors = 100;
    return d;
}

void registerSyncPipes() { rt::registerPipeDefinition(masterToKeyVarPipe()); }

// Only shows the box; the caller has to record the failure itself, as startPipe does through its
// return value.
void wf_pipe_error(rt::Context& ctx, int err_val, const std::string& err_object) {
    const std::string err_text = db::pipeErrorText(err_val);
    ctx.ui.messageBox("Error in Pipe Line", "Error : " + err_text + ". Error Object : '" + err_object + "'");
}

namespace {

db::TableDef teacherRteTable() {
    using namespace db;
    // The three key columns and no others are NOT NULL. The later delete from KARVO_Teacher reads
    // SCHCD, AC_YEAR and CATEGORY of this table, so those must keep their names.
    TableDef t{"KARVO_TEACHER_RTE",
               {notNull(chr("SCHCD", 11)), notNull(chr("AC_YEAR", 7)), chr("TCHCD", 12), notNull(num("SLNO", 3)),
                chr("TCHNAME", 50), num("SEX", 1), date("DOB"), num("CASTE", 2), num("CATEGORY", 2), num("YOJ", 4),
                num("QUAL_ACAD", 2), num("QUAL_PROF", 2), num("CLS_TAUGHT", 2), num("MAIN_TAUGHT1", 2),
                num("MATH_UPTO", 2), num("ENG_UPTO", 2), num("TRN_BRC", 3), num("TRN_CRC", 3), num("TRN_DIET", 3),
                num("TRN_OTHER", 3), num("NONTCH_ASS", 3), num("MAIN_TAUGHT2", 2), num("SUPVAR1", 9),
                num("SUPVAR2", 9), num("SUPVAR3", 9), chr("SUPVAR4", 30), chr("SUPVAR5", 30), chr("SUPVAR6", 30),
                chr("SUPVAR7", 30), chr("SUPVAR8", 30), chr("SUPVAR9", 30), date("SUPVAR10"), num("CHECKBIT", 1),
                num("WORKINGSINCE", 4), num("POST_STATUS", 1), num("DISABILITY_TYPE", 1), num("DEPUTATION_YN", 2),
                num("SCIENCEUPTO", 2), num("CWSNTRAINED_YN", 1), num("APPOINTSUB", 2), num("STREAM", 2)},
               {"SCHCD", "AC_YEAR", "SLNO"},
               "PK_KARVO_TEACHER_RTE"};
    return t;
}

// One pipeline start; a failure shows its box. Rows in error reveal the error list. True when the
// copy ran to its end without a row in error.
bool startPipe(rt::Context& ctx, SyncView& v, rt::uo_pipe& pipe, db::Transaction& source, const db::Values& args) {
    // A list of its own for each start, so that the result depends on this pipeline alone and not
    // on rows an earlier one left in v.dw_error.
    std::vector<db::PipeRowError> errors;
    const int istart = pipe.Start(source, ctx.tran_orcl, &errors, args);
    if (istart != 1) wf_pipe_error(ctx, istart, pipe.DataObject);
    if (!errors.empty()) {
        // Appended rather than assigned: the second pipeline's rows follow those of the first in
        // the same list.
        v.dw_error.insert(v.dw_error.end(), errors.begin(), errors.end());
        v.dw_error_visible = true;
    }
    // A start that returns 1 but reports, say, three rows in error gives false without a message
    // box; the error list is then the only sign.
    return istart == 1 && errors.empty();
}

}  // namespace

bool wf_update_keyvar(rt::Context& ctx, SyncView& v, const std::string& tyear, const std::string& tdistcd) {
    db::Transaction& tr = ctx.tran_orcl;
    // "1001" becomes "1001%", and an empty code becomes "%", which matches every school.
    const std::string like = tdistcd + "%";
    // Year first, then the pattern. The named statements repeat :dist or :tyear, yet still get
    // just these two values.
    const db::Values yearLike{db::Value(tyear), db::Value(like)};
    // Calling an empty std::function throws, so a view without a listener is skipped here once for
    // all callers.
    auto changed = [&v] {
        if (v.onChanged) v.onChanged();
    };
    const char* mediumZero = "DELETE FROM KARVO_ENRMEDINSTR WHERE Ac_Year = ? AND SchCd LIKE ? AND Medium = 0";
    bool ok = true;
    // Keeps the text of the first failure, since it is shown only after the rollback.
    std::string failure;
    auto run = [&](const std::string& sql) {
        if (!ok) return;  // after a failed statement the rest would only fail too
        if (tr.execute(sql, yearLike) < 0) {
            ok = false;
            failure = tr.SQLErrText;
        }
    };
    // Runs whether or not cbx_harmonize is set; the commit comes later, in whichever branch
    // applies.
    run(mediumZero);

    if (v.cbx_harmonize) {
        v.st_1_visible = true;
        for (const SyncGroup& grp : syncGroups()) {
            // A group with colour 0 keeps the one before it: BldEqp stays red after Attendance.
            if (grp.colour) v.st_1_colour = grp.colour;
            v.st_1 = grp.text;
            changed();
            // Made into a string so that the contents are compared; two const char* would compare
            // addresses.
            const bool enrMedium = std::string(grp.tables.front()) == "KARVO_ENRMEDINSTR";
            // The host function runs before this group's orphan deletes, so these also cover the
            // rows it leaves, and the medium-0 delete is repeated for the same reason.
            if (enrMedium && ok) {
                ctx.call("f_process_enrmedinstr", {rt::Value(tyear), rt::Value(tdistcd)});
                run(mediumZero);
            }
            for (const char* t : grp.tables) {
                const std::string col = std::string(t) == "KARVO_ENRCASTEMEDIUM" ? "SchCode" : "SchCd";
                // The pattern limits both the rows deleted and the school list they are checked
                // against, so other districts are untouched. It also keeps null codes out of the
                // subquery; a single null there would stop NOT IN from being true for any row.
                run(std::string("DELETE FROM ") + t + " WHERE Ac_Year = :tyear AND " + col + " LIKE :dist AND " + col +
                    " NOT IN (SELECT DISTINCT SchCd FROM KARVO_School WHERE SchCd LIKE :dist)");
            }
        }
        v.st_1_colour = kRed;
        v.st_1 = "Synchronizing Database (Saving Changes)...";
        changed();
        // The loop issues no commit of its own, so the deletes are kept or dropped here together.
        if (ok) {
            if (tr.commit() != 0) {
                ok = false;
                failure = tr.SQLErrText;
            }
        }
        if (!ok) {
            // Half a synchronisation is not kept: the school list and the census tables would disagree.
            tr.rollback();
            ctx.ui.messageBox("Synchronize database", "The database could not be synchronized.\n" + failure,
                              rt::Icon::StopSign);
        }
        // Reset before the return below, so the status line is also cleared after a failure.
        v.st_1 = "Ready";
        v.st_1_visible = false;
        changed();
        if (!ok) return false;
    }

    // The medium-0 delete is committed before the second connection opens (the pipeline's first
    // commit would end it anyway), so that the two connections never wait on each other's locks.
    if (!v.cbx_harmonize) {
        if (ok) {
            ok = tr.commit() == 0;
            if (!ok) failure = tr.SQLErrText;
        }
        if (!ok) {
            tr.rollback();
            ctx.ui.messageBox("Synchronize database", "The database could not be synchronized.\n" + failure,
                              rt::Icon::StopSign);
            return false;
        }
    }

    ctx.ui.setMicroHelp("Creating Transaction From Karvo_Master...");
    db::Transaction tran_sorcl;
    ctx.ui.setMicroHelp("Connecting to Transaction Tran_SOrcl...");
    tran_sorcl.connect(db::ConnectParams{ctx.g.cnt_string, ctx.g.usr_name, ctx.g.usr_pass});
    if (tran_sorcl.SQLCode != 0) {
        ctx.ui.messageBox("Error in connection to Tran_SOrcl", tran_sorcl.SQLErrText);
        // The deletes were committed earlier and stay in place when this connection fails.
        return false;
    }

    ctx.ui.setMicroHelp("Updating Karvo_KeyVar From Karvo_Master...");
    // The code goes without "%" here, unlike in yearLike, because the pipeline's own SQL appends
    // it.
    const db::Values args{db::Value(tyear), db::Value(tdistcd)};
    rt::uo_pipe i_pipe;
    i_pipe.DataObject = "p_vedez_master2keyvar_update";
    // Cleared once per run, before the first pipeline, and not again before the second.
    v.dw_error.clear();
    // A failure here does not end the run: the teacher step still follows, and the final result is
    // false.
    if (!startPipe(ctx, v, i_pipe, tran_sorcl, args)) ok = false;
    changed();

    if (v.cbx_xcludertetch) {
        // Created and committed first, so that the pipeline writing through the other connection
        // finds the table.
        // The master's pipeline left a read open on this connection; on SQLite a read that
        // started before the other connection's writes cannot turn into a write, so it ends first.
        // A table that cannot be made fails the pipeline below, which says so.
        if (tran_sorcl.commit() != 0 || db::createTableIfMissing(tran_sorcl, teacherRteTable()) != 0 ||
            tran_sorcl.commit() != 0)
            tran_sorcl.rollback();
        // The same pipe object is reused; only the definition name changes, with the same
        // connections and arguments.
        i_pipe.DataObject = "p_karvo_teacher_rte";
        // Teachers are removed only when every row was copied, and only in the district asked for:
        // rows left in the table by runs of other districts do not remove teachers there.
        if (startPipe(ctx, v, i_pipe, tran_sorcl, args)) {
            // The commit ends the pipeline's read, so that the delete sees the copied rows.
            const int rc = tran_sorcl.commit() != 0
                               ? -1
                               : tran_sorcl.execute(
                                     "DELETE FROM KARVO_Teacher WHERE Ac_Year = :tyear AND Category = 5 "
                                     "AND SchCd LIKE :dist AND SchCd IN (SELECT DISTINCT SchCd FROM "
                                     "KARVO_Teacher_RTE WHERE Ac_Year = :tyear AND Category = 5)",
                                     yearLike);
            // The -1 above stands for a failed commit, so one test covers both cases. Zero rows
            // deleted counts as success, and the second commit is tried only when the delete went
            // through.
            if (rc < 0 || tran_sorcl.commit() != 0) {
                // Copied before the rollback, which may replace the connection's error text.
                const std::string err = tran_sorcl.SQLErrText;
                tran_sorcl.rollback();
                ctx.ui.messageBox("Exclude part-time instructors as per RTE from teachers", err, rt::Icon::StopSign);
                ok = false;
            }
        } else {
            ok = false;
        }
        changed();
    }
    tran_sorcl.disconnect();
    ctx.ui.setMicroHelp("Ready");
    v.st_counts_visible = false;
    changed();
    // False after any failed pipeline or teacher delete, even though the run continued to its end.
    return ok;
}

}  // namespace tavo::compile
