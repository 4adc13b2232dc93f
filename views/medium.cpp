// Enrolment by medium of instruction rebuilt for the schools that teach in one medium only: the
// whole enrolment of such a school belongs to its medium.
#include <algorithm>

#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "views/views.h"

namespace tavo::views {

namespace {

constexpr int kNoMedium = 98;

// The position (1-based) of the school's one medium among its slots, or 0 when it has none,
// more than one, or a slot not recorded.
int singleMedium(const std::vector<std::optional<std::int64_t>>& slots) {
    int pos = 0;
    for (size_t k = 0; k < slots.size(); ++k) {
        if (!slots[k]) return 0;
        if (*slots[k] == kNoMedium) continue;
        if (pos != 0) return 0;
        pos = static_cast<int>(k) + 1;
    }
    return pos;
}

}  // namespace

int f_update_enrbymedinstr(rt::Context& ctx, const std::string& tyear) {
    db::Transaction& tr = ctx.tran_orcl;
    auto fail = [&](const std::string& title) {
        const std::string err = tr.SQLErrText;
        tr.rollback();
        ctx.ui.messageBox(title, err, rt::Icon::StopSign);
        return -1;
    };
    // The census form records up to four medium slots; a slot its table lacks holds no medium.
    const std::vector<std::string> have = db::tableColumns(tr, "KARVO_Master");
    std::string slotList;
    int slotCount = 0;
    for (int k = 1; k <= 4; ++k) {
        const std::string col = "medinstr" + std::to_string(k);
        if (std::find(have.begin(), have.end(), col) == have.end()) continue;
        slotList += ", " + col;
        slotCount = k;
    }
    if (slotCount == 0) {
        // Run for the codes the failure box reads, not for a result.
        (void)tr.executeImmediate("SELECT MedInstr1 FROM KARVO_Master WHERE 1 = 0");
        return fail("Single Medium School");
    }

    std::string cols, sums;
    for (int n = 1; n <= 12; ++n)
        for (const char* s : {"B", "G"}) {
            const std::string c = "C" + std::to_string(n) + "_" + s;
            cols += ", " + c;
            sums += ", COALESCE(SUM(" + c + "), 0)";
        }
    // The school's enrolment of the four social groups, zeros when it has no rows.
    const std::string insert = "INSERT INTO KARVO_EnrMedInstr (SchCd, Ac_Year, Medium, SeqNo" + cols + ") SELECT ?, ?, ?, ?" +
                               sums +
                               " FROM KARVO_Enrolment09 WHERE SchCd = ? AND Ac_Year = ? AND ItemIdGroup = 1 AND "
                               "CasteId IN (1, 2, 3, 4)";

    db::Cursor sch_enr = tr.declare("SELECT DISTINCT SchCd" + slotList +
                                    " FROM KARVO_Master WHERE Ac_Year = ? AND COALESCE(SchStatus, 1) = 0 ORDER BY SchCd");
    if (sch_enr.open({db::Value(tyear)}) != 0) return fail("Single Medium School");
    db::Values row;
    int rc;
    while ((rc = sch_enr.fetch(row)) == 0) {
        std::vector<std::optional<std::int64_t>> slots;
        for (int k = 1; k <= slotCount; ++k) slots.push_back(row[k].optInt());
        // Slots the census form does not have hold no medium.
        slots.resize(4, std::optional<std::int64_t>(kNoMedium));
        const int pos = singleMedium(slots);
        if (pos == 0) continue;
        const std::string schcd = row[0].toString();
        if (tr.execute("DELETE FROM KARVO_EnrMedInstr WHERE SchCd = ? AND Ac_Year = ?", {schcd, tyear}) != 0)
            return fail("Single Medium School");
        // The medium's row carries the enrolment under the slot it was entered in; the slots
        // without a medium would only hold zeros, which the table does not keep.
        if (tr.execute(insert, {schcd, tyear, *slots[pos - 1], pos, schcd, tyear}) != 0)
            return fail("Update EnrMedInstr - Seq " + std::to_string(pos));
    }
    if (sch_enr.close() != 0 || rc != 100) return fail("Single Medium School");
    if (tr.commit() != 0) return fail("Single Medium School");
    return 0;
}

}  // namespace tavo::views
