// The enrolment-by-caste layouts of the viewmaker library on a census fixture, on every backend.
#include <gtest/gtest.h>

#include "census/tables.h"
#include "platform/db/schema.h"
#include "platform/layout/store.h"
#include "platform/runtime/registry.h"
#include "tests/support/testdb.h"
#include "tavo_source_dir.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

// SetUp fills the tables before a test, retrieve loads one layout over them, and rowOf finds a
// district's row in the result. The figures expected in the tests follow from the schools seeded
// here, so changing one seed value shifts several of them.
class CasteLayouts : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override {
        db_ = std::make_unique<test::TestDb>(GetParam());
        db_->connect(tr_);
        for (const char* t : {"KARVO_District", "KARVO_SchMgt", "KARVO_SchCat", "KARVO_KeyVar", "KARVO_Enrolment",
                              "KARVO_Enrolment912"})
            ASSERT_EQ(db::createTableIfMissing(tr_, *census::table(t)), 0) << tr_.SQLErrText;
        // No school below uses id 0. Its text "Mgt 0" is what the district report shows when the
        // optional arguments are null.
        for (int id : {0, 1, 2}) {
            ASSERT_EQ(tr_.execute("INSERT INTO KARVO_SchMgt (SchMgt_Id, SchMgt_Desc) VALUES (?, ?)", {id, "Mgt " + std::to_string(id)}), 0);
            ASSERT_EQ(tr_.execute("INSERT INTO KARVO_SchCat (SchCat_Id, SchCat_Desc) VALUES (?, ?)", {id, "Cat " + std::to_string(id)}), 0);
        }
        // Gamma gets no school, yet the district layouts must still return it as a row of zeros;
        // hence the three rows expected of them.
        for (auto [cd, name] : {std::pair{"2901", "Alpha"}, {"2902", "Beta"}, {"2903", "Gamma"}})
            ASSERT_EQ(tr_.execute("INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES (?, ?, 'Karnataka')",
                                  {cd, name}), 0);
        // S1 and S2 are the schools that count in Alpha: 3 + 10 = 13 for C1_GB. S3 and S4 carry
        // 100 each, so letting either through would be plain in the totals.
        struct School {
            const char* cd;
            const char* dist;
            int cat, mgt, rur;
            Value status;
            std::vector<std::pair<std::string, int>> enr, enr912;  // no enr: no row
            bool has912;
        } schools[] = {
            {"S1", "2901", 1, 1, 1, Value(0), {{"C1_GB", 3}, {"C2_CG", 4}, {"C1_TB", 1}}, {{"C9GB", 2}, {"C1MB", 5}}, true},
            {"S2", "2901", 2, 2, 2, Value(0), {{"C1_GB", 10}}, {}, false},
            {"S3", "2901", 1, 1, 1, Value(1), {{"C1_GB", 100}}, {}, false},  // closed
            {"S4", "2901", 1, 1, 1, Value(), {{"C1_GB", 100}}, {}, false},   // no status: left out
            {"S5", "2902", 1, 1, 1, Value(0), {}, {{"C9GB", 7}}, true},       // no enrolment row
        };
        for (const auto& s : schools) {
            ASSERT_EQ(tr_.execute("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, SchCat, SchMgt, RurUrb, DistCd, SchStatus) "
                                  "VALUES (?, '2010-11', ?, ?, ?, ?, ?)",
                                  {s.cd, s.cat, s.mgt, s.rur, s.dist, s.status}), 0) << tr_.SQLErrText;
            // An ASSERT in here leaves the lambda, not SetUp, so seeding goes on; the fatal
            // failure still keeps the test body from running.
            auto insert = [&](const char* table, const std::vector<std::pair<std::string, int>>& counts) {
                // The three grow in step. The year is a literal, so there is one bind fewer than
                // columns: S1's enrolment row has five columns and four binds.
                std::string cols = "SchCd, Ac_Year", marks = "?, '2010-11'";
                db::Values binds = {s.cd};
                for (const auto& [c, v] : counts) {
                    cols += ", " + c;
                    marks += ", ?";
                    binds.emplace_back(v);
                }
                ASSERT_EQ(tr_.execute(std::string("INSERT INTO ") + table + " (" + cols + ") VALUES (" + marks + ")", binds), 0)
                    << tr_.SQLErrText;
            };
            if (!s.enr.empty()) insert("KARVO_Enrolment", s.enr);
            if (s.has912) insert("KARVO_Enrolment912", s.enr912);
        }
        reg_.addLayoutFolder(TAVO_SOURCE_DIR "/layouts/viewmaker", "viewmaker");
        // Both folders are registered under the same library name.
        reg_.addLayoutFolder(TAVO_GENERATED_LAYOUTS "/viewmaker", "viewmaker");
    }
    // Uses EXPECT because gtest's ASSERT macros need a void function. A failed load therefore
    // still returns a store and the caller carries on. The store is handed pointers to reg_ and
    // tr_, so it must not outlive the fixture.
    DataStore retrieve(const std::string& layout, const ArgValues& args, long long rows) {
        DataStore s(&reg_);
        EXPECT_TRUE(s.setDataObject(layout)) << s.lastError();
        s.setTransObject(&tr_);
        EXPECT_EQ(s.retrieve(args), rows) << layout << ": " << s.lastError();
        return s;
    }
    static long long rowOf(const DataStore& s, const std::string& district) {
        for (long long r = 1; r <= s.rowCount(); ++r)
            if (s.getItem(r, "karvo_district_district_name").toString() == district) return r;
        // Rows count from 1, so 0 can stand for "not found".
        return 0;
    }
    // Declared before tr_, so it is destroyed after the transaction that was connected through it.
    std::unique_ptr<test::TestDb> db_;
    db::Transaction tr_;
    rt::Registry reg_;
};

TEST_P(CasteLayouts, CountsPerDistrictAndState) {
    DataStore s = retrieve("dw_rep_enrbycaste_dst", {"2010-11", Value(), Value(), Value()}, 3);
    const long long a = rowOf(s, "Alpha"), b = rowOf(s, "Gamma");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    // Alpha's boys are 13 + 1 = 14; the minority 5 is read from C1MB in the second enrolment
    // table. Beta's 0 shows that S5's C9GB of 7 is not counted without a KARVO_Enrolment row.
    struct Case {
        long long row;
        const char* field;
        long long want;
    } cases[] = {
        {a, "c1to8gb_tot", 13}, {a, "c1to8cg_tot", 4}, {a, "c1to8tb_tot", 1}, {a, "c1to8b_tot", 14},
        {a, "c1to8g_tot", 4},   {a, "c9to12gb_tot", 2}, {a, "c1to8mb_tot", 5}, {a, "c9to12b_tot", 2},
        {b, "c1to8gb_tot", 0},  {b, "c1to8b_tot", 0},  {rowOf(s, "Beta"), "c9to12gb_tot", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(s.getItem(c.row, c.field).toInt(), c.want) << c.field;
    EXPECT_EQ(s.objectText(*s.layout()->findObject("s1to8gb"), 1), "13");
    EXPECT_EQ(s.objectText(*s.layout()->findObject("s1to8b"), 1), "14");  // minority not in the total
    EXPECT_EQ(s.getItem(1, "karvo_schmgt_schmgt_desc").toString(), "Mgt 0");

    // A third argument of 2 leaves S2's 10, and districts without a match keep their rows.
    DataStore m2 = retrieve("dw_rep_enrbycaste_dst", {"2010-11", Value(), 2, Value()}, 3);
    EXPECT_EQ(m2.getItem(rowOf(m2, "Alpha"), "c1to8gb_tot").toInt(), 10);
    // The _g layouts take a list in third place; {1} leaves S1's 3.
    DataStore g = retrieve("dw_rep_enrbycaste_dst_g", {"2010-11", Value(), ArgValue({Value(1)}), Value()}, 3);
    EXPECT_EQ(g.getItem(rowOf(g, "Alpha"), "c1to8gb_tot").toInt(), 3);
    DataStore st = retrieve("dw_rep_enrbycaste_state", {"2010-11", Value(), Value(), 2}, 1);
    EXPECT_EQ(st.getItem(1, "c1to8gb_tot").toInt(), 10);
    EXPECT_EQ(st.objectText(*st.layout()->findObject("rururb_c"), 1), "Urban Areas");
    // Both values in the list bring back the full 3 + 10.
    DataStore sg = retrieve("dw_rep_enrbycaste_state_g", {"2010-11", Value(), ArgValue({Value(1), Value(2)}), Value()}, 1);
    EXPECT_EQ(sg.getItem(1, "c1to8gb_tot").toInt(), 13);
}

TEST_P(CasteLayouts, PercentageTwin) {
    DataStore p = retrieve("dw_rep_enrbycaste_dst_p", {"2010-11", Value(), Value(), Value()}, 3);
    const long long a = rowOf(p, "Alpha"), b = rowOf(p, "Beta");
    auto text = [&](const char* obj, long long r) { return p.objectText(*p.layout()->findObject(obj), r); };
    // 13 of 14 boys.
    EXPECT_EQ(text("p1to8gb", a), "92.86");
    EXPECT_EQ(text("p1to8cg", a), "100.00");
    EXPECT_EQ(text("p1to8gt", a), "72.22");   // (13 + 0) / (14 + 4)
    // 5 / 14, not 5 / 19.
    EXPECT_EQ(text("p1to8mb", a), "35.71");   // minority over the total without it
    EXPECT_EQ(text("p1to8gb", b), "0.00");    // nothing to divide by
    EXPECT_EQ(text("s1to8gb", 1), "92.86");
    // This total stays a count among the percentages.
    EXPECT_EQ(text("s1to8b", 1), "14");
}

// Runs every test above once per backend, with the backend's name in the test name.
INSTANTIATE_TEST_SUITE_P(Backends, CasteLayouts, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
