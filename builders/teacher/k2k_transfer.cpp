#include "builders/teacher/k2k_transfer.h"

#include <algorithm>
#include <cctype>

#include "builders/teacher/exam_views.h"
#include "platform/db/text.h"
#include "platform/db/transaction.h"
#include "platform/runtime/pipes.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/signature.h"

namespace tavo::teacher {

namespace {

using text::lower;
using text::trim;

constexpr const char* kItemWord[] = {"ENROL", "APPEAR", "PASS", "M60"};

// The definition's common part: the year and the district (every district when the code is null
// or empty), KARVO_KeyVar joined with the view, keyed on the school and the year.
db::PipeDefinition k2kPipe(const std::string& name, const std::string& selected, const std::string& view,
                           const std::string& table, std::vector<std::string> destination) {
    db::PipeDefinition d;
    d.name = name;
    d.sourceSql = "SELECT " + selected + " FROM KARVO_KeyVar k JOIN " + view +
                  " v ON v.SchCd = k.SchCd AND v.Ac_Year = k.Ac_Year WHERE k.Ac_Year = :TYear "
                  "AND SUBSTR(k.SchCd, 1, 4) LIKE COALESCE(CAST(:TDistCd AS VARCHAR(11)), '') || '%' "
                  "ORDER BY k.SchCd";
    d.arguments = {"TYear", "TDistCd"};
    d.destinationTable = table;
    destination.insert(destination.begin(), {"schcd", "ac_year"});
    d.destinationColumns = std::move(destination);
    d.keyColumns = {"schcd", "ac_year"};
    d.type = db::PipeType::Update;
    d.commitEvery = 100;
    d.maxErrors = 100;
    return d;
}

// The older destination names of the examination items (KARVO_ExamResult912).
constexpr const char* kOlderItem[] = {"enrol", "appear", "tpassed", "passm60"};

struct PipeTexts {
    const char* pipe;
    const char* status;       // status line prefix
    const char* errorLine;    // the result list's line of a failed run
    const char* errorText;    // the box's text of a failed run
    const char* resultLine;   // the result list's line prefix of a run that ended
};

struct TransferKind {
    int (*viewFunction)(rt::Context&);
    const char* view;
    PipeTexts pipes[2];
};

const TransferKind kExam = {
    f_create_views_examresult,
    "KARVO_V_ExamResult_T2K1",
    {{"p_k2k_karvo_examresult", "Transferring ExamResult K2K : ", "ExamResult K2K data - Error",
      "Error in transferring 'ExamResult K2K' data  ", "ExamResult K2K data - "},
     {"p_k2k_karvo_examresult912", "Transferring ExamResult K2K 912 : ", "ExamResult K2K 912 data - Error",
      "Error in transferring 'ExamResult K2K 912' data  ", "ExamResult K2K 912 data - "}}};

const TransferKind kRepeaters = {
    f_create_views_repbyreason,
    "KARVO_V_RepByReason",
    {{"p_k2k_karvo_repeaters", "Transferring Repeaters By Reason K2K : ", "Repeaters By Reason K2K data - Error",
      "Error in transferring 'Repeaters By Reason K2K' data  ", "Repeaters By Reason K2K data - "},
     {"p_k2k_karvo_repeaters912", "Transferring Repeaters By Reason K2K 912 : ",
      "Repeaters By Reason K2K 912 data - Error", "Error in transferring 'Repeaters By Reason K2K 912' data  ",
      "Repeaters By Reason K2K 912 data - "}}};

int transfer(rt::Context& ctx, const TransferKind& kind, const std::string& t_year,
             const std::optional<std::string>& tdistcd) {
    const std::string gmodname = ctx.g.modname + " - ";
    const int totpipe = 1;
    rt::uo_pipe i_pipe;
    rt::ProgressTransfer& w = ctx.g.progressTransfer();
    w.ensureOpen();
    w.st_mess = "Connecting to source database...";
    w.notify();

    // The second connection: the same database as the same user, from the login values (passed
    // as parameters; the password serves the connection only).
    db::Transaction tran_sorcl;
    if (tran_sorcl.connect(db::ConnectParams{ctx.g.cnt_string, ctx.g.usr_name, ctx.g.usr_pass}) != 0) {
        ctx.ui.messageBox(gmodname + "Connect to oracle", "Error in oracle connection : " + tran_sorcl.SQLErrText);
        w.st_mess = "Failed to connect to oracle";
        w.notify();
        ctx.ui.setPointer(rt::Pointer::Arrow);
        return -1;
    }
    ctx.ui.setPointer(rt::Pointer::HourGlass);

    // The shared transaction's pending work (a view its caller has just replaced among it) is
    // ended first: the copy reads through the other connection and must neither wait on this
    // one's locks nor miss its work. The view is rebuilt where the pipelines read it.
    bool ok = ctx.tran_orcl.commit() == 0;
    if (!ok) {
        ctx.ui.messageBox(gmodname + "Transfer data", ctx.tran_orcl.SQLErrText, rt::Icon::StopSign);
        ctx.tran_orcl.rollback();
    }
    rt::Context source{ctx.registry, ctx.g, tran_sorcl, ctx.ui};
    ok = kind.viewFunction(source) == 0 && ok;
    if (tran_sorcl.commit() != 0) {
        ok = false;
        tran_sorcl.rollback();
    }

    // The district given is honoured: null or empty means every district of the year.
    const db::Value dist = tdistcd && !tdistcd->empty() ? db::Value(*tdistcd) : db::Value();
    std::int64_t tot_rows = 0;
    // The count is shown only: a count that cannot be read shows 0, and the pipelines below say why.
    (void)tran_sorcl.selectInto(std::string("SELECT COUNT(DISTINCT SchCd) FROM ") + kind.view +
                                    " WHERE Ac_Year = ? AND SUBSTR(SchCd, 1, 4) LIKE "
                                    "COALESCE(CAST(? AS VARCHAR(11)), '') || '%'",
                                {db::Value(t_year), dist}, {&tot_rows});
    tran_sorcl.commitOrRollback();
    w.st_totrows = std::to_string(tot_rows);
    w.st_read = w.st_written = w.st_error = "0";
    w.notify();

    for (const PipeTexts& p : kind.pipes) {
        i_pipe.DataObject = p.pipe;
        w.st_mess = p.status + std::to_string(ctx.g.pipecounter) + "/" + std::to_string(totpipe);
        w.notify();
        std::vector<db::PipeRowError> errors;
        const int istart = i_pipe.Start(tran_sorcl, ctx.tran_orcl, &errors, {db::Value(t_year), dist});
        tran_sorcl.commitOrRollback();  // ends the read: nothing was written through this connection
        w.st_read = std::to_string(i_pipe.RowsRead());
        w.st_written = std::to_string(i_pipe.RowsWritten());
        w.st_error = std::to_string(i_pipe.RowsInError());
        if (istart != 1) {
            ok = false;
            w.lb_1.push_back(p.errorLine);
            w.notify();
            ctx.ui.messageBox(gmodname + "Transfer data", p.errorText + db::pipeErrorText(istart) +
                                                              (errors.empty() ? "" : "\r\n" + errors.front().text),
                              rt::Icon::StopSign);
            continue;
        }
        w.lb_1.push_back(p.resultLine + trim(w.st_written) + " / " + std::to_string(tot_rows) + " rows");
        w.notify();
        if (!errors.empty()) {
            // Rows the destination refused are said, not passed over in silence.
            ok = false;
            ctx.ui.messageBox(gmodname + "Transfer data",
                              p.errorText + std::to_string(errors.size()) + " row(s) in error : " + errors.front().text,
                              rt::Icon::StopSign);
        }
    }
    tran_sorcl.disconnect();
    w.close();
    ctx.ui.setPointer(rt::Pointer::Arrow);
    return ok ? 0 : -1;
}

std::optional<std::string> districtArg(const rt::Args& a) {
    if (a.size() < 2 || a[1].isNull() || a[1].toString().empty()) return std::nullopt;
    return a[1].toString();
}

}  // namespace

db::PipeDefinition examResultPipe() {
    std::string sel = "k.SchCd, k.Ac_Year";
    std::vector<std::string> dst;
    for (int item = 0; item < 4; ++item)
        for (const char* cls : {"5", "7"})
            for (const char* sex : {"B", "G"}) {
                sel += std::string(", v.C") + cls + "_GEN_" + kItemWord[item] + sex;
                dst.push_back(lower(std::string("c") + cls + "_" + kItemWord[item] + sex));
            }
    sel += ", k.SchStatus";
    dst.push_back("checkbit");
    return k2kPipe("p_k2k_karvo_examresult", sel, "KARVO_V_ExamResult_T2K1", "karvo_examresult", dst);
}

db::PipeDefinition examResult912Pipe() {
    std::string sel = "k.SchCd, k.Ac_Year";
    std::vector<std::string> dst;
    for (const char* group : {"SC", "ST"})
        for (int item = 0; item < 4; ++item)
            for (const char* cls : {"5", "7"})
                for (const char* sex : {"B", "G"}) {
                    sel += std::string(", v.C") + cls + "_" + group + "_" + kItemWord[item] + sex;
                    dst.push_back(lower(std::string(kOlderItem[item]) + group + cls + sex));
                }
    for (const char* cls : {"10", "12"})
        for (int item = 0; item < 4; ++item)
            for (const char* sex : {"B", "G"}) {
                sel += std::string(", v.C") + cls + "_GEN_" + kItemWord[item] + sex;
                dst.push_back(lower(std::string(kOlderItem[item]) + cls + sex));
            }
    return k2kPipe("p_k2k_karvo_examresult912", sel, "KARVO_V_ExamResult_T2K1", "karvo_examresult912", dst);
}

db::PipeDefinition repeatersPipe() {
    std::string sel = "v.SchCd, v.Ac_Year";
    std::vector<std::string> dst;
    const char* older[] = {"fail", "abs", "read"};
    for (int r = 0; r < 3; ++r)
        for (int k = 1; k <= 8; ++k)
            for (const char* sex : {"B", "G"}) {
                sel += ", v.C" + std::to_string(k) + "_REP" + "FLR"[r] + sex;
                dst.push_back("c" + std::to_string(k) + "_" + older[r] + lower(sex));
            }
    sel += ", k.SchStatus";
    dst.push_back("checkbit");
    return k2kPipe("p_k2k_karvo_repeaters", sel, "KARVO_V_RepByReason", "karvo_repeaters", dst);
}

db::PipeDefinition repeaters912Pipe() {
    std::string sel = "v.SchCd, v.Ac_Year";
    std::vector<std::string> dst;
    const char* older[] = {"fail", "abs", "read"};
    for (int k = 9; k <= 12; ++k)
        for (int r = 0; r < 3; ++r)
            for (const char* sex : {"B", "G"}) {
                sel += ", v.C" + std::to_string(k) + "_REP" + "FLR"[r] + sex;
                dst.push_back("c" + std::to_string(k) + lower(sex) + older[r]);
            }
    db::PipeDefinition d = k2kPipe("p_k2k_karvo_repeaters912", sel, "KARVO_V_RepByReason", "karvo_repeaters912", dst);
    // The social-group columns: 0 in a new row, left alone in an updated one.
    for (const char* group : {"sc", "st"})
        for (int k = 1; k <= 12; ++k)
            for (const char* sex : {"b", "g"})
                d.insertDefaults.emplace_back("c" + std::to_string(k) + sex + group, db::Value(std::int64_t{0}));
    return d;
}

void registerK2KPipes() {
    for (auto def : {examResultPipe(), examResult912Pipe(), repeatersPipe(), repeaters912Pipe()})
        rt::registerPipeDefinition(std::move(def));
}

int f_transfer_karvo2karvo(rt::Context& ctx, const std::string& t_year, const std::optional<std::string>& tdistcd) {
    return transfer(ctx, kExam, t_year, tdistcd);
}

int f_transfer_karvo2karvo_rptr(rt::Context& ctx, const std::string& t_year,
                                const std::optional<std::string>& tdistcd) {
    return transfer(ctx, kRepeaters, t_year, tdistcd);
}

void registerTransfers(rt::Registry& reg) {
    registerK2KPipes();
    // The year, and the district or null for every district.
    for (const char* name : {"f_transfer_karvo2karvo", "f_transfer_karvo2karvo_rptr"})
        rt::declareSignature(name, {{rt::ArgKind::Year, rt::ArgKind::Text}});
    reg.addFunction(
        "f_transfer_karvo2karvo",
        [](rt::Context& c, const rt::Args& a) {
            return rt::Value(f_transfer_karvo2karvo(c, a.empty() ? std::string() : a[0].toString(), districtArg(a)));
        },
        "tallysch");
    reg.addFunction(
        "f_transfer_karvo2karvo_rptr",
        [](rt::Context& c, const rt::Args& a) {
            return rt::Value(
                f_transfer_karvo2karvo_rptr(c, a.empty() ? std::string() : a[0].toString(), districtArg(a)));
        },
        "tallysch");
}

}  // namespace tavo::teacher
