#include "builders/teacher/exam_views.h"

#include "platform/db/dialect.h"
#include "platform/db/transaction.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/signature.h"

namespace tavo::teacher {

namespace {

constexpr const char* kExamView = "KARVO_V_ExamResult_T2K1";
constexpr const char* kRepView = "KARVO_V_RepByReason";
constexpr const char* kItemWord[] = {"Enrol", "Appear", "Pass", "M60"};

// The boys and girls columns of one class and group for one item: the sum of the item's rows,
// 0 when the school has no row of the item.
std::string examPair(int item, const std::string& srcClass, const std::string& viewClass, const std::string& group) {
    std::string out;
    for (const char* sex : {"B", "G"})
        out += ", COALESCE(SUM(CASE WHEN ItemId = " + std::to_string(item) + " THEN COALESCE(C" + srcClass + sex +
               "_" + group + ", 0) END), 0) AS C" + viewClass + "_" + group + "_" + kItemWord[item - 1] + sex;
    return out;
}

// Replaces the view inside the caller's transaction. PostgreSQL replaces it in one statement;
// SQLite drops, creates and reads it, under one savepoint so that a refused definition leaves the
// old one.
int replaceView(rt::Context& ctx, const std::string& view, const std::string& select) {
    db::Transaction& tr = ctx.tran_orcl;
    int rc;
    if (tr.isConnected() && tr.dialect().backend() == db::BackendKind::SQLite) {
        db::StatementGroup group(tr);
        rc = tr.executeImmediate(tr.dialect().dropViewIfExists(view));
        if (rc == 0) rc = tr.executeImmediate(tr.dialect().createOrReplaceView(view, select, false));
        // SQLite takes a view over a missing table or column and fails only when it is read.
        if (rc == 0) rc = tr.executeImmediate("SELECT * FROM " + view + " WHERE 1 = 0");
        // A refused definition leaves the old view: the box below shows the refusal, and after it
        // the undo's failure when the old view could not be put back.
        if (group.settle(rc == 0) == db::GroupOutcome::NotUndone) rc = -1;
    } else {
        rc = tr.executeImmediate(tr.isConnected() ? tr.dialect().createOrReplaceView(view, select, false)
                                                  : "CREATE OR REPLACE VIEW " + view + " AS " + select);
    }
    if (rc != 0) {
        ctx.ui.messageBox("Prepare Database", "Error in creating View " + view + " : " + tr.SQLErrText);
        return -1;
    }
    return 0;
}

// The reason columns of a class: (view column, KARVO_Repeaters column, KARVO_Repeaters912 column).
struct ReasonColumn {
    std::string view, older, older912;
};
std::vector<ReasonColumn> reasonColumns(int from, int to) {
    static const char* kLetter[] = {"F", "L", "R"};
    static const char* kOlder[] = {"FAIL", "ABS", "READ"};
    std::vector<ReasonColumn> out;
    for (int k = from; k <= to; ++k)
        for (int r = 0; r < 3; ++r)
            for (const char* sex : {"B", "G"}) {
                const std::string c = std::to_string(k);
                out.push_back({"C" + c + "_Rep" + kLetter[r] + sex, "C" + c + "_" + kOlder[r] + sex,
                               "C" + c + sex + kOlder[r]});
            }
    return out;
}

}  // namespace

std::string examResultViewSelect() {
    std::string sel = "SELECT SchCd, Ac_Year";
    for (const char* group : {"Gen", "SC", "ST", "OBC", "MIN"})
        for (int item = 1; item <= 4; ++item) sel += examPair(item, "5", "5", group) + examPair(item, "8", "7", group);
    for (int item = 1; item <= 4; ++item) sel += examPair(item, "10", "10", "GEN") + examPair(item, "12", "12", "GEN");
    return sel + " FROM KARVO_Examination09 GROUP BY SchCd, Ac_Year";
}

std::string repByReasonViewSelect() {
    std::string sel = "SELECT SchCd, Ac_Year";
    for (int k = 1; k <= 12; ++k)
        for (int item = 1; item <= 3; ++item)
            for (const char* sex : {"B", "G"}) {
                const std::string c = "C" + std::to_string(k);
                sel += ", SUM(CASE WHEN ItemId = " + std::to_string(item) + " THEN COALESCE(" + c + "_" + sex +
                       ", 0) END) AS " + c + "_Rep" + "FLR"[item - 1] + sex;
            }
    return sel + " FROM KARVO_Repeaters09 WHERE ItemIdGroup = 3 GROUP BY SchCd, Ac_Year";
}

int f_create_views_examresult(rt::Context& ctx) { return replaceView(ctx, kExamView, examResultViewSelect()); }

int f_create_views_repbyreason(rt::Context& ctx) { return replaceView(ctx, kRepView, repByReasonViewSelect()); }

int f_populate_repeaters(rt::Context& ctx, const std::string& tyear, const std::optional<std::string>& tdistcd) {
    db::Transaction& tr = ctx.tran_orcl;
    rt::ProgressTransfer& w = ctx.g.progressTransfer();
    auto show = [&](const std::string& mess) {
        w.st_mess = mess;
        w.notify();
    };
    w.ensureOpen();
    show("Declaring Cursor...");

    // The statements of one district; classes 1 to 8 are rebuilt, classes 9 to 12 keep their rows
    // (and so their social-group columns) and get the view's reason figures.
    const auto low = reasonColumns(1, 8), high = reasonColumns(9, 12);
    std::string insLow = "INSERT INTO KARVO_Repeaters (SchCd, Ac_Year", selLow = " SELECT k.SchCd, k.Ac_Year";
    for (const auto& c : low) insLow += ", " + c.older, selLow += ", v." + c.view;
    insLow += ", Checkbit)" + selLow + ", 0 FROM KARVO_KeyVar k JOIN " + kRepView +
              " v ON v.SchCd = k.SchCd AND v.Ac_Year = k.Ac_Year WHERE k.Ac_Year = ? AND SUBSTR(k.SchCd, 1, 4) = ? "
              "AND COALESCE(k.SchStatus, 1) = 0";
    std::string cols912, vals912;
    for (const auto& c : high) {
        cols912 += (cols912.empty() ? "" : ", ") + c.older912;
        vals912 += (vals912.empty() ? "" : ", ") + ("v." + c.view);
    }
    const std::string upd912 = "UPDATE KARVO_Repeaters912 SET (" + cols912 + ") = (SELECT " + vals912 + " FROM " +
                               kRepView +
                               " v WHERE v.SchCd = KARVO_Repeaters912.SchCd AND v.Ac_Year = KARVO_Repeaters912.Ac_Year) "
                               "WHERE Ac_Year = ? AND SUBSTR(SchCd, 1, 4) = ?";
    const std::string ins912 = "INSERT INTO KARVO_Repeaters912 (SchCd, Ac_Year, " + cols912 +
                               ") SELECT v.SchCd, v.Ac_Year, " + vals912 + " FROM " + kRepView +
                               " v WHERE v.Ac_Year = ? AND SUBSTR(v.SchCd, 1, 4) = ? AND NOT EXISTS (SELECT 1 FROM "
                               "KARVO_Repeaters912 r WHERE r.SchCd = v.SchCd AND r.Ac_Year = v.Ac_Year)";

    std::vector<std::string> districts;
    db::Cursor cur = tr.declare(std::string("SELECT DISTINCT SUBSTR(SchCd, 1, 4) FROM ") + kRepView +
                                " WHERE Ac_Year = ? AND SUBSTR(SchCd, 1, 4) LIKE COALESCE(?, '') || '%' ORDER BY 1");
    bool ok = cur.open({db::Value(tyear), tdistcd ? db::Value(*tdistcd) : db::Value()}) == 0;
    if (ok) {
        std::string d;
        int rc;
        while ((rc = cur.fetch({&d})) == 0) districts.push_back(d);
        // Closed after the last row only: a fetch that failed keeps its message for the box below.
        ok = rc == 100 && cur.close() == 0;
    }
    for (size_t i = 0; ok && i < districts.size(); ++i) {
        const std::string& tdstcd = districts[i];
        const db::Values key{db::Value(tyear), db::Value(tdstcd)};
        std::int64_t totrows = 0;
        ok = tr.selectInto(std::string("SELECT COUNT(DISTINCT SchCd) FROM ") + kRepView +
                               " WHERE Ac_Year = ? AND SUBSTR(SchCd, 1, 4) = ?",
                           key, {&totrows}) == 0;
        if (!ok) break;
        w.st_totrows = w.st_read = std::to_string(totrows);
        show("Deleting Repeaters for District : " + tdstcd);
        ok = tr.execute("DELETE FROM KARVO_Repeaters WHERE Ac_Year = ? AND SUBSTR(SchCd, 1, 4) = ?", key) == 0;
        if (!ok) break;
        show("inserting Repeaters from Repeaters09 for District : " + tdstcd);
        ok = tr.execute(insLow, key) == 0;
        if (!ok) break;
        w.st_written = std::to_string(tr.SQLNRows);
        show("inserting Repeaters912 from Repeaters09 for District : " + tdstcd);
        ok = tr.execute(upd912, key) == 0 && tr.execute(ins912, key) == 0;
    }
    // One commit for the run; a failed statement takes the whole run back, so no district is left
    // deleted and not refilled.
    if (ok) ok = tr.commit() == 0;
    if (ok) {
        w.close();
        return 0;
    }
    const std::string err = tr.SQLErrText;
    tr.rollback();
    w.st_mess = "Failed to populate Repeaters";
    w.notify();
    ctx.ui.messageBox("Populate Repeaters", err, rt::Icon::StopSign);
    return -1;
}

void registerExamViews(rt::Registry& reg) {
    rt::declareSignature("f_create_views_examresult", {});
    rt::declareSignature("f_create_views_repbyreason", {});
    // The year, and the district or null for every district.
    rt::declareSignature("f_populate_repeaters", {{rt::ArgKind::Year, rt::ArgKind::Text}});
    reg.addFunction("f_create_views_examresult",
                    [](rt::Context& c, const rt::Args&) { return rt::Value(f_create_views_examresult(c)); }, "tallysch");
    reg.addFunction("f_create_views_repbyreason",
                    [](rt::Context& c, const rt::Args&) { return rt::Value(f_create_views_repbyreason(c)); },
                    "tallysch");
    reg.addFunction(
        "f_populate_repeaters",
        [](rt::Context& c, const rt::Args& a) {
            const std::string year = a.empty() ? std::string() : a[0].toString();
            std::optional<std::string> dist;
            if (a.size() > 1 && !a[1].isNull() && !a[1].toString().empty()) dist = a[1].toString();
            return rt::Value(f_populate_repeaters(c, year, dist));
        },
        "tallysch");
}

}  // namespace tavo::teacher
