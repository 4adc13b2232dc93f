#include "builders/enrolment/members.h"
#include "builders/run.h"

#include <algorithm>

namespace tavo::enrolment {

int enrolmentByAgeOfBlocks(rt::Context& ctx, const std::string& year) {
    builders::Run r(ctx, year);
    r.start(builders::countBlocks(r.tr, "KARVO_KeyVar", r.district, ""));
    r.labels(" F_EnrByAge", " Enrolment By Age Grade (Category wise)", " E-13");
    // The delete is not committed before the blocks: the district's rows change at the last
    // commit only.
    r.status("Deleting");
    if (!r.check(r.tr.execute("DELETE FROM KARVO_R_ERepByMCRByAge WHERE Ac_Year = ? AND SUBSTR(DistCd, 1, 4) = ?",
                              {r.year, r.district}),
                 "Error in Declaring District Cursor"))
        return 0;
    std::vector<builders::Block> blocks;
    if (!r.openDistrictBlocks("KARVO_KeyVar", false, blocks)) return 0;

    // One row a block whatever its rows: the sums of an ungrouped select over none are 0.
    std::string names, sums;
    for (const auto& c : ageCountColumns()) {
        names += ", " + c;
        sums += ", COALESCE(SUM(" + c + "), 0)";
    }
    const std::string insert = "INSERT INTO KARVO_R_ERepByMCRByAge (DistCd, Ac_Year" + names + ") SELECT :blk, :yr" +
                               sums +
                               " FROM KARVO_EnrolAge WHERE SUBSTR(SchCd, 1, 6) = :blk AND Ac_Year = :yr AND SchCd >= :blk "
                               "AND SchCd < :nxt";
    std::vector<std::string> done;
    for (const auto& blk : blocks) {
        r.enterBlock(blk);
        // A block the cursor names twice (two names) has its row already.
        if (std::find(done.begin(), done.end(), blk.code) == done.end()) {
            if (r.tr.execute(insert, {blk.code, r.year, builders::nextCode(blk.code)}) != 0) {
                r.fail("Error in insert in Karvo_R_ERepByMcrByAge");
                return 0;
            }
            done.push_back(blk.code);
        }
        r.leaveBlock();
    }
    r.finish();
    return 1;
}

}  // namespace tavo::enrolment
