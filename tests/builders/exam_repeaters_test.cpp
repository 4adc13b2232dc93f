// The examination and repeater views, the repeater refill, the four pipelines into the older
// examination and repeater tables, and the transfers between two databases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "builders/teacher/exam_views.h"
#include "builders/teacher/k2k_transfer.h"
#include "census/tables.h"
#include "platform/db/schema.h"
#include "platform/ui/host_services.h"
#include "tests/support/session.h"
#include "platform/db/text.h"

using namespace tavo;

namespace {

constexpr const char* kYear = "2012-13";


std::string school(const std::string& dist, int n) {
    const std::string s = std::to_string(n);
    return dist + std::string(7 - s.size(), '0') + s;
}

void createTables(db::Transaction& tr, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        db::TableDef t = *census::table(n);
        ASSERT_EQ(db::createTableIfMissing(tr, t), 0) << n << ": " << tr.SQLErrText;
    }
    ASSERT_EQ(tr.commit(), 0);
}


class ExamRepeaters : public test::SessionTest {
protected:
    ExamRepeaters() { teacher::registerK2KPipes(); }

    void keyvar(db::Transaction& tr, const std::string& sch, int status) {
        ASSERT_EQ(tr.execute("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, DistCd, SchStatus) VALUES (?, ?, ?, ?)",
                             {db::Value(sch), db::Value(kYear), db::Value(sch.substr(0, 4)),
                              db::Value(std::int64_t{status})}),
                  0)
            << tr.SQLErrText;
    }
    // One examination item row: the class 5, 8, 10 and 12 boys of a group column set to v (class
    // 8 girls null).
    void exam(db::Transaction& tr, const std::string& sch, int item, int v) {
        const std::string n = std::to_string(v);
        ASSERT_EQ(tr.executeImmediate("INSERT INTO KARVO_Examination09 (SchCd, Ac_Year, ItemId, C5B_Gen, C5G_Gen, "
                                      "C8B_Gen, C8G_Gen, C5B_SC, C8G_ST, C8B_Min, C10B_GEN, C12G_GEN) VALUES ('" +
                                      sch + "', '" + kYear + "', " + std::to_string(item) + ", " + n + ", " + n +
                                      "+1, " + n + "+2, NULL, " + n + "+3, " + n + "+4, " + n + "+5, " + n + "+6, " + n +
                                      "+7)"),
                  0)
            << tr.SQLErrText;
    }
    // One repeater row of an item group: class 1 boys, class 8 girls, class 9 boys, class 12 girls.
    void rep(db::Transaction& tr, const std::string& sch, int group, int item, int v) {
        const std::string n = std::to_string(v);
        ASSERT_EQ(tr.executeImmediate("INSERT INTO KARVO_Repeaters09 (SchCd, Ac_Year, ItemIdGroup, ItemId, C1_B, C8_G, "
                                      "C9_B, C12_G) VALUES ('" +
                                      sch + "', '" + kYear + "', " + std::to_string(group) + ", " +
                                      std::to_string(item) + ", " + n + ", " + n + "+1, " + n + "+2, NULL)"),
                  0)
            << tr.SQLErrText;
    }
    // The census of the source side: two schools of district 2301 (the second closed) and one of
    // 2302, with examination and repeater rows.
    void sourceCensus(db::Transaction& tr) {
        createTables(tr, {"KARVO_KeyVar", "KARVO_Examination09", "KARVO_Repeaters09"});
        keyvar(tr, school("2301", 1), 0);
        keyvar(tr, school("2301", 2), 1);
        keyvar(tr, school("2302", 1), 0);
        for (int s = 0; s < 3; ++s) {
            const std::string sch = s < 2 ? school("2301", s + 1) : school("2302", 1);
            for (int item = 1; item <= 4; ++item) exam(tr, sch, item, 10 * item + s);
            rep(tr, sch, 3, 1, 1 + s);
            rep(tr, sch, 3, 3, 5 + s);
            rep(tr, sch, 1, 1, 100);  // another item group
        }
        ASSERT_EQ(tr.commit(), 0);
    }
    void destinationTables(db::Transaction& tr) {
        createTables(tr, {"KARVO_ExamResult", "KARVO_ExamResult912", "KARVO_Repeaters", "KARVO_Repeaters912"});
    }
};

}  // namespace

// Columns in their order and names (class 8 published as class 7), figures by item with null
// cells as 0 and 0 where an item has no row; an unknown item still gives its school a row.
TEST_P(ExamRepeaters, ExaminationView) {
    createTables(tran, {"KARVO_Examination09"});
    exam(tran, school("2301", 1), 1, 10);
    exam(tran, school("2301", 1), 2, 5);
    exam(tran, school("2301", 2), 7, 99);
    EXPECT_EQ(teacher::f_create_views_examresult(ctx), 0);
    EXPECT_EQ(teacher::f_create_views_examresult(ctx), 0);  // replaced without a word
    EXPECT_TRUE(ui.boxes.empty());

    db::ResultSet rs;
    ASSERT_EQ(tran.query("SELECT * FROM KARVO_V_ExamResult_T2K1 ORDER BY SchCd", {}, rs), 0) << tran.SQLErrText;
    std::vector<std::string> want = {"schcd", "ac_year"};
    for (const char* g : {"gen", "sc", "st", "obc", "min"})
        for (const char* item : {"enrol", "appear", "pass", "m60"})
            for (const char* c : {"5", "7"})
                for (const char* s : {"b", "g"}) want.push_back(std::string("c") + c + "_" + g + "_" + item + s);
    for (const char* item : {"enrol", "appear", "pass", "m60"})
        for (const char* c : {"10", "12"})
            for (const char* s : {"b", "g"}) want.push_back(std::string("c") + c + "_gen_" + item + s);
    std::vector<std::string> got;
    for (const auto& c : rs.columns) got.push_back(text::lower(c));
    EXPECT_EQ(got, want);
    ASSERT_EQ(rs.rows.size(), 2u);
    EXPECT_EQ(test::rowsText(tran, "SELECT SchCd, C5_Gen_EnrolB, C5_Gen_EnrolG, C7_Gen_EnrolB, C7_Gen_EnrolG, C5_Gen_AppearB, "
                         "C5_Gen_PassB, C5_Gen_M60G, C5_SC_EnrolB, C7_ST_EnrolG, C7_MIN_EnrolB, C10_GEN_EnrolB, "
                         "C12_GEN_EnrolG, C5_OBC_EnrolB FROM KARVO_V_ExamResult_T2K1 ORDER BY SchCd"),
              school("2301", 1) + ",10,11,12,0,5,0,0,13,14,15,16,17,0;" + school("2301", 2) +
                  ",0,0,0,0,0,0,0,0,0,0,0,0,0");
}

// Reasons by class and sex from item group 3 only; a reason without a row is null; a school
// without reason rows has no row.
TEST_P(ExamRepeaters, RepeaterView) {
    createTables(tran, {"KARVO_Repeaters09"});
    rep(tran, school("2301", 1), 3, 1, 4);
    rep(tran, school("2301", 1), 3, 3, 2);
    rep(tran, school("2301", 1), 2, 2, 50);
    rep(tran, school("2301", 2), 1, 1, 9);
    EXPECT_EQ(teacher::f_create_views_repbyreason(ctx), 0);
    EXPECT_TRUE(ui.boxes.empty());
    db::ResultSet rs;
    ASSERT_EQ(tran.query("SELECT * FROM KARVO_V_RepByReason", {}, rs), 0) << tran.SQLErrText;
    ASSERT_EQ(rs.columns.size(), 74u);
    EXPECT_EQ(text::lower(rs.columns[2]), "c1_repfb");
    EXPECT_EQ(text::lower(rs.columns[7]), "c1_reprg");
    EXPECT_EQ(text::lower(rs.columns[73]), "c12_reprg");
    EXPECT_EQ(test::rowsText(tran, "SELECT SchCd, C1_RepFB, C1_RepLB, C1_RepRB, C8_RepFG, C9_RepRB, C12_RepFG, C2_RepFB "
                         "FROM KARVO_V_RepByReason"),
              school("2301", 1) + ",4,-,2,5,4,0,0");
}

// A refused definition: the box names the view and the previous definition stays.
TEST_P(ExamRepeaters, RefusedViewKeepsTheOldOne) {
    exec("CREATE VIEW KARVO_V_RepByReason AS SELECT 1 AS Kept");
    ASSERT_EQ(tran.commit(), 0);
    EXPECT_EQ(teacher::f_create_views_repbyreason(ctx), -1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Prepare Database");
    EXPECT_EQ(ui.boxes[0].text.rfind("Error in creating View KARVO_V_RepByReason : ", 0), 0u) << ui.boxes[0].text;
    EXPECT_EQ(count("SELECT Kept FROM KARVO_V_RepByReason"), 1);
}

// The refill rebuilds the classes 1 to 8 rows of the open schools in the view, and sets the
// reason columns of the classes 9 to 12 rows, keeping their social-group columns; a district
// without view rows is not touched; one commit.
TEST_P(ExamRepeaters, RefillKeepsSocialGroupColumns) {
    sourceCensus(tran);
    destinationTables(tran);
    ASSERT_EQ(teacher::f_create_views_repbyreason(ctx), 0);
    const std::string s1 = school("2301", 1), s2 = school("2301", 2), s3 = school("2301", 3),
                      other = school("2303", 1);
    for (const std::string& s : {s1, s2, s3, other}) {
        exec("INSERT INTO KARVO_Repeaters (SchCd, Ac_Year, C1_FailB, C1_AbsB) VALUES (?, ?, 77, 77)", {s, kYear});
        exec("INSERT INTO KARVO_Repeaters912 (SchCd, Ac_Year, C9BFAIL, C1BSC, C12GST) VALUES (?, ?, 77, 7, 8)",
             {s, kYear});
    }
    ASSERT_EQ(tran.commit(), 0);
    EXPECT_EQ(teacher::f_populate_repeaters(ctx, kYear, std::nullopt), 0);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_FALSE(g.progressTransfer().open);
    ASSERT_EQ(tran.rollback(), 0);  // the run committed its work
    // s2 is closed: its classes 1 to 8 row goes; s3 has no view row: the same.
    EXPECT_EQ(test::rowsText(tran, "SELECT SchCd, C1_FailB, C1_AbsB, C1_ReadB, C8_FailG, Checkbit FROM KARVO_Repeaters ORDER BY "
                         "SchCd"),
              s1 + ",1,-,5,2,0;" + school("2302", 1) + ",3,-,7,4,0;" + other + ",77,77,-,-,-");
    EXPECT_EQ(test::rowsText(tran, "SELECT SchCd, C9BFAIL, C9BABS, C9BREAD, C12GFAIL, C1BSC, C12GST FROM KARVO_Repeaters912 "
                         "ORDER BY SchCd"),
              s1 + ",3,-,7,0,7,8;" + s2 + ",4,-,8,0,7,8;" + s3 + ",-,-,-,-,7,8;" + school("2302", 1) +
                  ",5,-,9,0,-,-;" + other + ",77,-,-,-,7,8");
    EXPECT_EQ(g.progressTransfer().st_written, "1");
    EXPECT_EQ(g.progressTransfer().st_totrows, "1");

    // One district only.
    exec("UPDATE KARVO_Repeaters SET C1_FailB = 50");
    ASSERT_EQ(tran.commit(), 0);
    EXPECT_EQ(teacher::f_populate_repeaters(ctx, kYear, std::string("2302")), 0);
    EXPECT_EQ(test::rowsText(tran, "SELECT SchCd, C1_FailB FROM KARVO_Repeaters ORDER BY SchCd"),
              s1 + ",50;" + school("2302", 1) + ",3;" + other + ",50");
}

// Each pipeline inserts, then updates the rows of the same keys without adding any; the status
// goes into checkbit; new classes 9 to 12 rows get 0 in their social-group columns and updated
// ones keep theirs.
TEST_P(ExamRepeaters, PipelinesInsertThenUpdate) {
    sourceCensus(tran);
    destinationTables(tran);
    ASSERT_EQ(teacher::f_create_views_examresult(ctx), 0);
    ASSERT_EQ(teacher::f_create_views_repbyreason(ctx), 0);
    ASSERT_EQ(tran.commit(), 0);
    db::Transaction source;
    dbx.connect(source);
    const std::string s1 = school("2301", 1), s2 = school("2301", 2), s3 = school("2302", 1);
    struct Case {
        const char* pipe;
        const char* query;  // the destination's figures
        std::string first, second;
    };
    const std::vector<Case> cases = {
        {"p_k2k_karvo_examresult",
         "SELECT SchCd, C5_EnrolB, C7_EnrolB, C7_EnrolG, C5_AppearG, C7_M60B, Checkbit FROM KARVO_ExamResult ORDER BY "
         "SchCd",
         s1 + ",10,12,0,21,42,0;" + s2 + ",11,13,0,22,43,1", s1 + ",10,12,0,21,42,0;" + s2 + ",11,13,0,22,43,1"},
        {"p_k2k_karvo_examresult912",
         "SELECT SchCd, EnrolSC5B, EnrolST7G, TPassedSC5B, Enrol10B, Enrol12G, PassM6012G FROM KARVO_ExamResult912 "
         "ORDER BY SchCd",
         s1 + ",13,14,33,16,17,47;" + s2 + ",14,15,34,17,18,48", s1 + ",13,14,33,16,17,47;" + s2 + ",14,15,34,17,18,48"},
        {"p_k2k_karvo_repeaters",
         "SELECT SchCd, C1_FailB, C1_AbsB, C1_ReadB, C8_FailG, C8_ReadG, Checkbit FROM KARVO_Repeaters ORDER BY SchCd",
         s1 + ",1,-,5,2,6,0;" + s2 + ",2,-,6,3,7,1", s1 + ",1,-,5,2,6,0;" + s2 + ",2,-,6,3,7,1"},
        {"p_k2k_karvo_repeaters912",
         "SELECT SchCd, C9BFAIL, C9BREAD, C12GFAIL, C1BSC, C12GST FROM KARVO_Repeaters912 ORDER BY SchCd",
         s1 + ",3,7,0,0,0;" + s2 + ",4,8,0,0,0", s1 + ",3,7,0,5,0;" + s2 + ",4,8,0,0,0"},
    };
    for (const Case& k : cases) {
        ui::uo_pipe pipe;
        pipe.DataObject = k.pipe;
        std::vector<db::PipeRowError> errors;
        EXPECT_EQ(pipe.Start(source, tran, &errors, {db::Value(kYear), db::Value("2301")}), 1) << k.pipe;
        EXPECT_TRUE(errors.empty()) << k.pipe << ": " << (errors.empty() ? "" : errors.front().text);
        EXPECT_EQ(pipe.RowsWritten(), 2) << k.pipe;
        source.commit();
        EXPECT_EQ(test::rowsText(tran, k.query), k.first) << k.pipe;
        // A changed destination row is set again from the source, except what no source column feeds.
        exec("UPDATE KARVO_ExamResult SET C5_EnrolB = 1000 WHERE SchCd = ?", {s2});
        exec("UPDATE KARVO_ExamResult912 SET Enrol10B = 1000 WHERE SchCd = ?", {s2});
        exec("UPDATE KARVO_Repeaters SET C1_FailB = 1000 WHERE SchCd = ?", {s2});
        exec("UPDATE KARVO_Repeaters912 SET C9BFAIL = 1000, C1BSC = 5 WHERE SchCd = ?", {s1});
        ASSERT_EQ(tran.commit(), 0);
        EXPECT_EQ(pipe.Start(source, tran, &errors, {db::Value(kYear), db::Value("2301")}), 1) << k.pipe;
        source.commit();
        EXPECT_EQ(test::rowsText(tran, k.query), k.second) << k.pipe;
    }
    // Every district when the code is null.
    ui::uo_pipe pipe;
    pipe.DataObject = "p_k2k_karvo_repeaters";
    EXPECT_EQ(pipe.Start(source, tran, nullptr, {db::Value(kYear), db::Value()}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Repeaters WHERE SchCd = '" + s3 + "'"), 1);
}

// The repeater pipeline commits every 100 rows and stops at the 100th row the destination
// refuses: the 30 rows written after the last commit go with the stop.
TEST_P(ExamRepeaters, PipelineCommitsEveryHundredAndStopsAtTheHundredthError) {
    createTables(tran, {"KARVO_KeyVar", "KARVO_Repeaters09"});
    for (int s = 1; s <= 231; ++s) {
        keyvar(tran, school("2301", s), 0);
        rep(tran, school("2301", s), 3, s <= 130 ? 1 : 2, 1);  // past 130 no "failed" row: null
    }
    db::TableDef dst = *census::table("KARVO_Repeaters");
    for (auto& c : dst.columns)
        if (text::lower(c.name) == "c1_failb") c = db::notNull(c);
    ASSERT_EQ(db::createTableIfMissing(tran, dst), 0) << tran.SQLErrText;
    ASSERT_EQ(teacher::f_create_views_repbyreason(ctx), 0);
    ASSERT_EQ(tran.commit(), 0);
    db::Transaction source;
    dbx.connect(source);
    ui::uo_pipe pipe;
    pipe.DataObject = "p_k2k_karvo_repeaters";
    std::vector<db::PipeRowError> errors;
    EXPECT_EQ(pipe.Start(source, tran, &errors, {db::Value(kYear), db::Value()}), db::kPipeTooManyErrors);
    EXPECT_EQ(errors.size(), 100u);
    EXPECT_EQ(pipe.RowsRead(), 230);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Repeaters"), 100);
}

// The transfers read through the second connection (the login's database) and write through the
// shared one: here two databases. The district given is honoured; the result lines and counts go
// to w_process_transfer, which closes at the end.
TEST_P(ExamRepeaters, TransfersBetweenTwoDatabases) {
    test::TestDb sourceDb(GetParam());
    db::Transaction src;
    sourceDb.connect(src);
    sourceCensus(src);
    src.disconnect();
    destinationTables(tran);
    g.cnt_string = sourceDb.connectString();
    std::vector<std::vector<std::string>> lines;
    g.progressTransfer().changed = [&](const rt::ProgressTransfer& w) {
        if (!w.open && !w.lb_1.empty()) lines.push_back(w.lb_1);
    };

    EXPECT_EQ(teacher::f_transfer_karvo2karvo(ctx, kYear, std::string("2301")), 0);
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
    EXPECT_EQ(test::rowsText(tran, "SELECT SchCd, C5_EnrolB, Checkbit FROM KARVO_ExamResult ORDER BY SchCd"),
              school("2301", 1) + ",10,0;" + school("2301", 2) + ",11,1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_ExamResult912"), 2);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (std::vector<std::string>{"ExamResult K2K data - 2 / 2 rows",
                                                  "ExamResult K2K 912 data - 2 / 2 rows"}));
    EXPECT_FALSE(g.progressTransfer().open);
    EXPECT_EQ(g.progressTransfer().st_read, "2");
    EXPECT_EQ(g.progressTransfer().st_error, "0");

    EXPECT_EQ(teacher::f_transfer_karvo2karvo_rptr(ctx, kYear, std::nullopt), 0);
    EXPECT_EQ(test::rowsText(tran, "SELECT SchCd, C1_FailB, C1_ReadB FROM KARVO_Repeaters ORDER BY SchCd"),
              school("2301", 1) + ",1,5;" + school("2301", 2) + ",2,6;" + school("2302", 1) + ",3,7");
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_Repeaters912"), 3);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], (std::vector<std::string>{"Repeaters By Reason K2K data - 3 / 3 rows",
                                                  "Repeaters By Reason K2K 912 data - 3 / 3 rows"}));

    // A missing destination: that pipeline's error line and box, the other still runs; the
    // transfer reports the failure.
    exec("DROP TABLE KARVO_ExamResult");
    ASSERT_EQ(tran.commit(), 0);
    EXPECT_EQ(teacher::f_transfer_karvo2karvo(ctx, kYear, std::nullopt), -1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "TAVO - Transfer data");
    EXPECT_EQ(ui.boxes[0].text, "Error in transferring 'ExamResult K2K' data  Table does not exist");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], (std::vector<std::string>{"ExamResult K2K data - Error",
                                                  "ExamResult K2K 912 data - 3 / 3 rows"}));

    // No second connection: said, the window stays open, nothing runs.
    ui.boxes.clear();
    g.cnt_string = "/nonexistent/folder/census.db";
    EXPECT_EQ(teacher::f_transfer_karvo2karvo_rptr(ctx, kYear, std::nullopt), -1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "TAVO - Connect to oracle");
    EXPECT_EQ(ui.boxes[0].text.rfind("Error in oracle connection : ", 0), 0u);
    EXPECT_TRUE(g.progressTransfer().open);
    EXPECT_EQ(g.progressTransfer().st_mess, "Failed to connect to oracle");
}

INSTANTIATE_TEST_SUITE_P(Backends, ExamRepeaters, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });
