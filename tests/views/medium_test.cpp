// The rebuild of enrolment by medium for single-medium schools: which schools it takes, what it
// writes, and a failure that takes the whole run back.
#include <gtest/gtest.h>

#include "census/tables.h"
#include "tests/views/fixture.h"
#include "views/views.h"

using namespace tavo;

namespace {

class Medium : public test::ViewsTest {
protected:
    // A school of 2009-10 with its first two medium slots (the other two hold no medium) and status, and enrolment of the general and
    // SC groups (class 1 boys 1 + 2, class 12 girls 10 + 20) and a Muslim row that is not counted.
    void school(const std::string& sch, std::optional<int> m1, std::optional<int> m2, std::optional<int> status = 0,
                bool enrolment = true) {
        exec("INSERT INTO KARVO_Master (SchCd, Ac_Year, Medinstr1, Medinstr2, Medinstr3, Medinstr4, SchStatus) "
             "VALUES (?, '2009-10', ?, ?, 98, 98, ?)",
             {sch, db::Value(m1), db::Value(m2), db::Value(status)});
        if (!enrolment) return;
        exec("INSERT INTO KARVO_Enrolment09 (SchCd, Ac_Year, ItemIdGroup, CasteId, C1_B, C12_G) VALUES (?, '2009-10', "
             "1, 1, 1, 10), (?, '2009-10', 1, 2, 2, 20), (?, '2009-10', 2, 5, 100, 100)",
             {sch, sch, sch});
    }
    // Rows of the table as "school,year,medium,C1_B,C12_G".
    std::string media() {
        return rows("SELECT SchCd, Ac_Year, Medium, C1_B, C12_G FROM KARVO_EnrMedInstr ORDER BY SchCd, Ac_Year, Medium");
    }
};

TEST_P(Medium, SingleMediumSchoolsRebuilt) {
    ASSERT_EQ(census::createCensusTables(tran), 0);
    school("01", 4, 98);                           // medium in slot 1
    school("02", 98, 7);                           // medium in slot 2
    school("03", 4, 5);                            // two media: untouched
    school("04", 98, 98);                          // no medium: untouched
    school("05", 4, std::nullopt);                 // a slot not recorded: untouched
    school("06", 4, 98, 1);                        // closed: untouched
    school("07", 4, 98, std::nullopt);             // status unrecorded: untouched
    school("08", 99, 98, 0, false);                // "others" is a medium; no enrolment rows: zeros
    // Rows already there: the rebuilt schools' are replaced, the others' and other years' stay.
    exec("INSERT INTO KARVO_EnrMedInstr (SchCd, Ac_Year, Medium, C1_B) VALUES ('01', '2009-10', 5, 9), "
         "('01', '2008-09', 4, 9), ('03', '2009-10', 4, 9)");
    ASSERT_EQ(tran.commit(), 0);
    EXPECT_EQ(ctx.call("f_update_enrbymedinstr", {"2009-10"}).toInt(), 0) << boxes();
    EXPECT_EQ(media(), "01,2008-09,4,9,-;01,2009-10,4,3,30;02,2009-10,7,3,30;03,2009-10,4,9,-;08,2009-10,99,0,0");
    EXPECT_TRUE(ui.boxes.empty()) << boxes();
    // Committed: another connection reads the rows.
    db::Transaction other;
    dbx.connect(other);
    EXPECT_EQ(rows(other, "SELECT COUNT(*) FROM KARVO_EnrMedInstr WHERE Ac_Year = '2009-10'"), "4");
}

TEST_P(Medium, FailureRollsTheRunBack) {
    ASSERT_EQ(census::createCensusTables(tran), 0);
    school("01", 4, 98);
    exec("INSERT INTO KARVO_EnrMedInstr (SchCd, Ac_Year, Medium, C1_B) VALUES ('01', '2009-10', 5, 9)");
    ASSERT_EQ(tran.commit(), 0);
    // The enrolment cannot be read: the school's deleted rows come back.
    exec("DROP TABLE KARVO_Enrolment09");
    ui.answerAll(1);
    EXPECT_EQ(views::f_update_enrbymedinstr(ctx, "2009-10"), -1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Update EnrMedInstr - Seq 1");
    EXPECT_FALSE(ui.boxes[0].text.empty());
    EXPECT_EQ(media(), "01,2009-10,5,9,-");
}

INSTANTIATE_TEST_SUITE_P(Backends, Medium, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
