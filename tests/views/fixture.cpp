#include "tests/views/fixture.h"

#include "census/tables.h"
#include "platform/db/schema.h"
#include "views/views.h"

namespace tavo::test {

ViewsTest::ViewsTest() { views::registerAll(registry); }

void ViewsTest::fill(bool populationTables) {
    ASSERT_EQ(census::createCensusTables(tran), 0) << tran.SQLErrText;
    if (populationTables) {
        ASSERT_EQ(views::f_create_table_completionrate(ctx), 0) << boxes();
    }
    exec("INSERT INTO KARVO_District (DistCd, DistName) VALUES ('0901', 'North'), ('0902', 'South')");
    // Functioning A and B, C of unrecorded status and D closed, all with enrolment in 2009-10.
    exec("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, DistCd, SchStatus) VALUES ('09010100101', '2009-10', '0901', 0), "
         "('09010100102', '2009-10', '0901', 0), ('09010100103', '2009-10', '0901', NULL), "
         "('09010100104', '2009-10', '0901', 1)");
    // Older enrolment: A and B alike. Class 1 by group (G, C, T, O) and sex; class 6 ST boys,
    // class 8 OBC girls.
    for (const std::string& s : {kSchoolA, kSchoolB})
        exec("INSERT INTO KARVO_Enrolment (SchCd, Ac_Year, C1_GB, C1_CB, C1_TB, C1_OB, C1_GG, C1_CG, C1_TG, C1_OG, "
             "C6_TB, C8_OG) VALUES (?, '2009-10', 1, 2, 3, 4, 10, 20, 30, 40, 4, 5)",
             {s});
    exec("INSERT INTO KARVO_Enrolment (SchCd, Ac_Year, C1_GB) VALUES ('09010100103', '2009-10', 1000), "
         "('09010100104', '2009-10', 1000)");
    exec("INSERT INTO KARVO_Enrolment912 (SchCd, Ac_Year, C1MB, C1MG) VALUES (?, '2009-10', 5, 50)", {kSchoolA});
    // 2012 items: A in every group, B in the general group only.
    for (int k = 1; k <= 4; ++k)
        exec("INSERT INTO KARVO_Enrolment09 (SchCd, Ac_Year, ItemIdGroup, CasteId, C1_B, C12_G) VALUES (?, '2012-13', "
             "1, ?, ?, ?)",
             {kSchoolA, k, 10 + k, 20 + k});
    exec("INSERT INTO KARVO_Enrolment09 (SchCd, Ac_Year, ItemIdGroup, CasteId, C1_B, C12_G) VALUES (?, '2012-13', 2, "
         "5, 15, 25), (?, '2012-13', 1, 1, 7, NULL)",
         {kSchoolA, kSchoolB});
    // Repeaters by item: item 0 apart, items 1 to 4, Muslim 5 and a reason row (group 3).
    exec("INSERT INTO KARVO_Repeaters09 (SchCd, Ac_Year, ItemIdGroup, ItemId, C1_B) VALUES (?, '2009-10', 1, 0, 100), "
         "(?, '2009-10', 2, 5, 5), (?, '2009-10', 3, 1, 1000), (?, '2009-10', 1, 1, 9)",
         {kSchoolA, kSchoolA, kSchoolA, kSchoolB});
    for (int k = 1; k <= 4; ++k)
        exec("INSERT INTO KARVO_Repeaters09 (SchCd, Ac_Year, ItemIdGroup, ItemId, C1_B, C12_G) VALUES (?, '2009-10', "
             "1, ?, ?, ?)",
             {kSchoolA, k, k, 10 * k});
    exec("INSERT INTO KARVO_Repeaters (SchCd, Ac_Year, C1_FailB, C1_AbsB, C1_ReadB) VALUES (?, '2008-09', 1, 2, 3)",
         {kSchoolA});
    // Age-appropriate: class 1 age 6, class 5 age 10, class 8 age 13; ages 5 and 14 are not.
    exec("INSERT INTO KARVO_EnrolAge (SchCd, Ac_Year, C1_6B, C1_5B, C5_10G, C8_13B, C8_14B) VALUES (?, '2009-10', 1, "
         "100, 2, 3, 100)",
         {kSchoolA});
    // Population entered by block (level 1); a district row and another year's row are not read.
    exec("INSERT INTO KARVO_Population_All (BVHCode, Ac_Year, CodeId, TOT610B, TOT610G, TOT1113B, TOT1113G, SC610B, "
         "SC610G, SC1113B, SC1113G) VALUES ('090101', '2009-10', 1, 10, 20, 30, 40, 1, 2, 3, 4), "
         "('090102', '2009-10', 1, 5, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    exec("INSERT INTO KARVO_Population_All (BVHCode, Ac_Year, CodeId, TOT610B) VALUES ('0901', '2009-10', 0, 999), "
         "('090101', '2012-13', 1, 777)");
    if (populationTables) {
        exec("INSERT INTO KARVO_Pop4CompRate (BVHCODE, AC_YEAR, CODEID, TOT610B, GEN610B, SC610B, ST610B, OBC610B, "
             "MIN_610B) VALUES ('0901', '2009-10', 0, 100, 10, 20, 30, 40, 5)");
        // Age 6 of district 0901; a block row and another entity are not read.
        exec("INSERT INTO KARVO_PopDropByAge (BVHCODE, AC_YEAR, CODEID, ENTITYID, AGEID, V1B, GENB, SCB, STB, OBCB, "
             "MINB) VALUES ('0901', '2009-10', 0, 1, 6, 60, 6, 7, 8, 9, 1), ('0901', '2009-10', 1, 1, 6, 1000, 1000, "
             "1000, 1000, 1000, 1000), ('0901', '2009-10', 0, 2, 6, 2000, 2000, 2000, 2000, 2000, 2000)");
    }
    ASSERT_EQ(tran.commit(), 0) << tran.SQLErrText;
}


bool ViewsTest::readable(db::Transaction& tr, const std::string& name) {
    return tr.execute("SELECT * FROM " + name + " WHERE 1 = 0") == 0;
}

size_t ViewsTest::columnCount(const std::string& name) {
    db::ResultSet rs;
    EXPECT_EQ(tran.query("SELECT * FROM " + name + " WHERE 1 = 0", {}, rs), 0) << name << ": " << tran.SQLErrText;
    return rs.columns.size();
}

std::string ViewsTest::boxes() const {
    std::string out;
    for (const auto& b : ui.boxes) out += b.title + ": " + b.text + "\n";
    return out;
}

}  // namespace tavo::test
