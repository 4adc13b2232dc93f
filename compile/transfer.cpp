#include "compile/transfer.h"

#include "platform/db/transaction.h"
#include "platform/runtime/pipes.h"

namespace tavo::compile {

db::PipeDefinition enrolmentTotalsPipe() {
    db::PipeDefinition d;
    d.name = "p_enrolment09_to_totenrolment2012";
    std::string sums;
    for (int k = 1; k <= 12; ++k)
        for (const char* sex : {"B", "G"}) {
            const std::string col = "C" + std::to_string(k) + "_" + sex;
            sums += ", SUM(COALESCE(" + col + ", 0)) AS " + col;
            d.destinationColumns.push_back("c" + std::to_string(k) + "_tot" + (sex[0] == 'B' ? "b" : "g"));
        }
    d.sourceSql = "SELECT SchCd, Ac_Year" + sums +
                  " FROM KARVO_Enrolment09 WHERE Ac_Year = COALESCE(CAST(:TYear AS VARCHAR(7)), '%') "
                  "AND ItemIdGroup = 1 AND CasteId IN (1, 2, 3, 4) "
                  "AND SchCd LIKE COALESCE(CAST(:TDistCd AS VARCHAR(11)), '') || '%' GROUP BY SchCd, Ac_Year ORDER BY SchCd, Ac_Year";
    d.arguments = {"TYear", "TDistCd"};
    d.destinationTable = "karvo_totenrolment";
    d.destinationColumns.insert(d.destinationColumns.begin(), {"schcd", "ac_year"});
    d.keyColumns = {"schcd", "ac_year"};
    d.type = db::PipeType::Update;
    d.commitEvery = 100;
    d.maxErrors = 100;
    return d;
}

void registerTransferPipes() { rt::registerPipeDefinition(enrolmentTotalsPipe()); }

int transferEnrolmentTotals(rt::Context& ctx, const std::string& tyear, std::vector<db::PipeRowError>& errorList) {
    // The second connection, from the login values passed as parameters; the password is used for
    // the connection only.
    db::Transaction tran_sorcl;
    if (tran_sorcl.connect(db::ConnectParams{ctx.g.cnt_string, ctx.g.usr_name, ctx.g.usr_pass}) != 0) {
        ctx.ui.messageBox("Error in connection to Tran_SOrcl", tran_sorcl.SQLErrText);
        return 0;
    }
    ctx.g.gyear = tyear;
    // The shared transaction's pending work is ended first, so that the copy writing through the
    // other connection never waits on locks this one holds.
    if (ctx.tran_orcl.commit() != 0) {
        ctx.ui.messageBox("Error in Pipe Object : p_enrolment09_to_totenrolment2012", ctx.tran_orcl.SQLErrText,
                          rt::Icon::StopSign);
        ctx.tran_orcl.rollback();
        return 0;
    }
    rt::uo_pipe pipe;
    pipe.DataObject = "p_enrolment09_to_totenrolment2012";
    errorList.clear();
    const int result = pipe.Start(ctx.tran_orcl, tran_sorcl, &errorList, {db::Value(tyear), db::Value(std::string())});
    // Ends the read: the pipe wrote through the other connection, so there is nothing of it to keep.
    if (ctx.tran_orcl.commit() != 0) ctx.tran_orcl.rollback();
    if (result != 1) {
        ctx.ui.messageBox("Error in Pipe Object : " + pipe.DataObject, db::pipeErrorText(result));
    } else if (!errorList.empty()) {
        // Rows that could not be written are said, not passed over in silence.
        ctx.ui.messageBox("Error in Pipe Object : " + pipe.DataObject,
                          std::to_string(errorList.size()) + " row(s) in error : " + errorList.front().text,
                          rt::Icon::StopSign);
    }
    tran_sorcl.disconnect();
    return result;
}

}  // namespace tavo::compile
