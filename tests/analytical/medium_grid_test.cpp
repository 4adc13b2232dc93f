// The grid that corrects the medium of instruction of the census rows (dw_master_enrmedinstr over
// KARVO_EnrMedInstr), driven through the report window's core on every backend: which rows it
// lists, that edits wait for Save, that a save commits or takes everything back and says why, that
// a key cannot become one another row holds, that a delete asks first, and that leaving with
// unsaved edits asks.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "analytical/anareport.h"
#include "census/tables.h"
#include "host/libraries.h"
#include "tests/support/run_tavo.h"
#include "tests/support/session.h"

using namespace tavo;

namespace {

const char* const kYear = "2012-13";
const std::string kA = "09010100101", kB = "09010100102", kC = "09010100103";

class MediumGrid : public test::SessionTest {
protected:
    void SetUp() override {
        ASSERT_EQ(census::createCensusTables(tran), 0) << tran.SQLErrText;
        host::loadLibraries(registry, host::defaultLayoutRoot());
        // School A: enrolment under medium 0 in slot 2 beside Hindi (4) in slot 1, and a row of
        // the year before. School B: a medium-0 row without enrolment (nulls and zeros). School C:
        // no medium-0 row.
        row(kA, kYear, 4, 1, 10, 5);
        row(kA, kYear, 0, 2, 3, std::nullopt);
        row(kA, "2011-12", 0, 1, 7, 7);
        row(kB, kYear, 0, 1, 0, std::nullopt);
        row(kB, kYear, 19, 1, 40, 40);
        row(kC, kYear, 5, 1, 9, 9);
        ASSERT_EQ(tran.commit(), 0);
        dbx.connect(other);
    }
    void row(const std::string& sch, const std::string& year, int medium, int seq, std::optional<int> c1b,
             std::optional<int> c8g) {
        exec("INSERT INTO KARVO_EnrMedInstr (SchCd, Ac_Year, Medium, SeqNo, C1_B, C8_G) VALUES (?, ?, ?, ?, ?, ?)",
             {sch, year, medium, seq, db::Value(c1b), db::Value(c8g)});
    }
    // Opens the grid of the year; the rows retrieved.
    long long openGrid() {
        dw.setDataObject("dw_master_enrmedinstr");
        dw.setTransObject(tran);
        return dw.retrieve({layout::ArgValue(kYear)});
    }
    // The table's rows of the year as another session reads them: "school,medium,seqno,c1_b".
    std::string committed() {
        const std::string out = test::rowsText(
            other, "SELECT SchCd, Medium, SeqNo, C1_B FROM KARVO_EnrMedInstr WHERE Ac_Year = '" + std::string(kYear) +
                       "' ORDER BY SchCd, Medium, SeqNo");
        (void)other.rollback();  // the next read sees what was committed since
        return out;
    }
    // The grid's rows: "school,year,medium,seqno,totenr".
    std::string grid() {
        std::string out;
        for (long long r = 1; r <= dw.store().rowCount(); ++r) {
            out += (r > 1 ? ";" : "");
            for (const char* c : {"schcd", "ac_year", "medium", "seqno", "totenr"})
                out += std::string(c[0] == 's' && c[1] == 'c' ? "" : ",") + dw.store().getItem(r, c).toString();
        }
        return out;
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> t;
        for (const auto& b : ui.boxes) t.push_back(b.title);
        return t;
    }

    db::Transaction other;
    analytical::StoreSurface dw{ctx};
    analytical::AnaWindowHost host;
    analytical::AnaReport w{ctx, dw, host};
};

TEST_P(MediumGrid, ListsEveryRowOfTheSchoolsWithEnrolmentUnderMediumZero) {
    ASSERT_EQ(openGrid(), 2) << dw.store().lastError();
    // Only school A: B's medium-0 row has no enrolment, C has none; the year before stays out.
    // Sorted by medium, the total counts a null as 0.
    EXPECT_EQ(grid(), "09010100101,2012-13,0,2,3;09010100101,2012-13,4,1,15");
    EXPECT_EQ(dw.store().getItemText(1, "medium"), "Not assigned");
    EXPECT_EQ(dw.store().getItemText(2, "medium"), "Hindi");
    // The medium-0 cell is red, the others white.
    const layout::Layout& l = *dw.store().layout();
    const layout::Object* medium = nullptr;
    for (const auto& b : l.bands)
        for (const auto& o : b.objects)
            if (b.kind == layout::BandKind::Detail && o.column == "medium") medium = &o;
    ASSERT_NE(medium, nullptr);
    EXPECT_EQ(dw.store().evaluate(medium->background, 1).toInt(), 255);
    EXPECT_EQ(dw.store().evaluate(medium->background, 2).toInt(), 255 + 255 * 256 + 255 * 65536);
}

TEST_P(MediumGrid, EditsWaitForSaveWhichCommitsThem) {
    ASSERT_EQ(openGrid(), 2);
    ASSERT_EQ(dw.store().setItem(1, "medium", layout::Value(18)), 1) << dw.store().lastError();
    ASSERT_EQ(dw.store().setItem(2, "c1_b", layout::Value(12)), 1);
    EXPECT_TRUE(dw.store().hasChanges());
    // Nothing is written yet: the census is as it was, and this session has written nothing.
    EXPECT_EQ(committed(), "09010100101,0,2,3;09010100101,4,1,10;09010100102,0,1,0;09010100102,19,1,40;"
                           "09010100103,5,1,9");
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_EnrMedInstr WHERE Medium = 18"), 0);
    EXPECT_EQ(w.trigger("ue_savedata"), 1);
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
    EXPECT_FALSE(dw.store().hasChanges());
    // Committed: another session reads the corrected key and count.
    EXPECT_EQ(committed(), "09010100101,4,1,12;09010100101,18,2,3;09010100102,0,1,0;09010100102,19,1,40;"
                           "09010100103,5,1,9");
}

TEST_P(MediumGrid, AKeyCannotBecomeOneThatExists) {
    ASSERT_EQ(openGrid(), 2);
    // Another session writes a row of school A after the grid was retrieved; the retrieval's read
    // ends, so the grid's next reads see it.
    ASSERT_EQ(other.execute("INSERT INTO KARVO_EnrMedInstr (SchCd, Ac_Year, Medium, SeqNo) VALUES (?, ?, 7, 1)",
                            {kA, kYear}),
              0);
    ASSERT_EQ(other.commit(), 0);
    ASSERT_EQ(tran.rollback(), 0);
    // Into the key of the grid's other row (medium 4, seqno 1): refused, the row unchanged.
    ASSERT_EQ(dw.store().setItem(1, "seqno", layout::Value(1)), 1);
    EXPECT_EQ(dw.store().setItem(1, "medium", layout::Value(4)), -1);
    EXPECT_NE(dw.store().lastError().find("medium 4, seqno 1"), std::string::npos) << dw.store().lastError();
    EXPECT_EQ(dw.store().getItem(1, "medium").toInt(), 0);
    // Into the key of the row the other session wrote, which the grid does not show: refused too.
    EXPECT_EQ(dw.store().setItem(1, "medium", layout::Value(7)), -1);
    // A key column cannot be emptied.
    EXPECT_EQ(dw.store().setItem(1, "medium", layout::Value()), -1);
    // Back to the row's own key, and into one no row holds: accepted.
    EXPECT_EQ(dw.store().setItem(1, "seqno", layout::Value(2)), 1);
    EXPECT_EQ(dw.store().setItem(1, "medium", layout::Value(8)), 1);
    // A row the grid deletes frees its key for another row.
    ASSERT_EQ(dw.store().deleteRow(2), 1);
    EXPECT_EQ(dw.store().setItem(1, "medium", layout::Value(4)), 1) << dw.store().lastError();
    ASSERT_EQ(dw.store().setItem(1, "seqno", layout::Value(1)), 1) << dw.store().lastError();
    EXPECT_EQ(w.trigger("ue_savedata"), 1);
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
    EXPECT_EQ(committed(), "09010100101,4,1,3;09010100101,7,1,-;09010100102,0,1,0;09010100102,19,1,40;"
                           "09010100103,5,1,9");
}

TEST_P(MediumGrid, AFailedSaveTakesEveryChangeBackAndSaysWhy) {
    ASSERT_EQ(openGrid(), 2);
    ASSERT_EQ(tran.rollback(), 0);  // the retrieval's read ends, so the save sees the other session's delete
    ASSERT_EQ(dw.store().setItem(1, "c1_b", layout::Value(30)), 1);
    ASSERT_EQ(dw.store().setItem(2, "c1_b", layout::Value(11)), 1);
    // Another session removes the second row before the save: its change cannot be written.
    ASSERT_EQ(other.execute("DELETE FROM KARVO_EnrMedInstr WHERE SchCd = ? AND Ac_Year = ? AND Medium = 4",
                            {kA, kYear}),
              0);
    ASSERT_EQ(other.commit(), 0);
    ui.expect("Database Error");
    EXPECT_EQ(w.trigger("ue_savedata"), 1);
    ASSERT_EQ(titles(), std::vector<std::string>{"Database Error"});
    EXPECT_FALSE(ui.boxes[0].text.empty());
    // The first row's change, written before the failure, is taken back too; the edits stay on
    // show to be saved again.
    EXPECT_EQ(committed(), "09010100101,0,2,3;09010100102,0,1,0;09010100102,19,1,40;09010100103,5,1,9");
    EXPECT_TRUE(dw.store().hasChanges());
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_EnrMedInstr WHERE C1_B = 30"), 0);
}

TEST_P(MediumGrid, ADeleteAsksFirst) {
    ASSERT_EQ(openGrid(), 2);
    ASSERT_EQ(dw.store().setRow(1), 1);
    ui.expect("Delete Row", 2);  // No
    EXPECT_EQ(w.trigger("ue_delrow"), 1);
    ASSERT_EQ(titles(), std::vector<std::string>{"Delete Row"});
    EXPECT_EQ(dw.store().rowCount(), 2);
    EXPECT_FALSE(dw.store().hasChanges());
    ui.expect("Delete Row", 1);  // Yes
    EXPECT_EQ(w.trigger("ue_delrow"), 1);
    EXPECT_EQ(dw.store().rowCount(), 1);
    EXPECT_EQ(committed(), "09010100101,4,1,10;09010100102,0,1,0;09010100102,19,1,40;09010100103,5,1,9");
}

TEST_P(MediumGrid, LeavingWithUnsavedEditsAsks) {
    g.iilevel = 2;
    ASSERT_EQ(openGrid(), 2);
    ASSERT_EQ(dw.store().setItem(1, "medium", layout::Value(18)), 1);
    // Cancel: Back stays where it is, the edits with it.
    ui.expect("Save Data", 3);
    w.cb_back_clicked();
    ASSERT_EQ(titles(), std::vector<std::string>{"Save Data"});
    EXPECT_EQ(g.iilevel, 2);
    EXPECT_TRUE(dw.store().hasChanges());
    // Yes saves before leaving.
    ui.expect("Save Data", 1);
    EXPECT_TRUE(w.confirmLeave());
    EXPECT_EQ(committed().substr(0, 19), "09010100101,4,1,10;");
    EXPECT_NE(committed().find("09010100101,18,2,3"), std::string::npos);
    // No leaves and writes nothing; without edits nothing is asked.
    ASSERT_EQ(dw.store().setItem(1, "c1_b", layout::Value(99)), 1);
    ui.expect("Save Data", 2);
    EXPECT_TRUE(w.confirmLeave());
    EXPECT_EQ(count("SELECT COUNT(*) FROM KARVO_EnrMedInstr WHERE C1_B = 99"), 0);
    ASSERT_EQ(openGrid(), 0);  // no medium-0 row with enrolment is left
    ui.boxes.clear();
    EXPECT_TRUE(w.confirmLeave());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(ui.unexpected.empty()) << ui.unexpected.front();
}

// From the command line the question's No reaches the grid, which is saved to a file as it was
// retrieved: nothing is written to the census.
TEST_P(MediumGrid, TheCommandLineAnswersNoAndSavesTheGridUntouched) {
    // The year is one the census holds.
    exec("INSERT INTO KARVO_Master (SchCd, Ac_Year) VALUES (?, ?)", {kA, kYear});
    ASSERT_EQ(tran.commit(), 0);
    const std::string before = committed();
    test::TempDir dir;
    const std::string csv = dir.file("grid.csv");
    const auto r = test::runTavo({"anarep", "--db", dbx.connectString(), "--cat", "2", "--code", "29", "--year", kYear,
                                  "--no", "--save", csv});
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("2 row(s) of dw_master_enrmedinstr saved"), std::string::npos) << r.output;
    std::ifstream in(csv);
    std::stringstream text;
    text << in.rdbuf();
    std::string header, first, second, rest;
    std::getline(text, header);
    std::getline(text, first);
    std::getline(text, second);
    std::getline(text, rest);
    EXPECT_EQ(header.substr(0, 31), "School Code,Ac Year,Medium,Seqn") << header;
    EXPECT_EQ(first.substr(0, 27), "09010100101,2012-13,0,2,3,,");
    EXPECT_EQ(second.substr(0, 28), "09010100101,2012-13,4,1,10,,");
    EXPECT_EQ(rest, "");
    EXPECT_EQ(committed(), before);
}

INSTANTIATE_TEST_SUITE_P(Backends, MediumGrid, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
