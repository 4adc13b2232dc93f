// Golden page checks of the proof reports: each is rendered to PDF on its fixture, its first page
// turned into a PNG beside it (golden/<backend>/<layout>.png under the test folder, to look at),
// and the text of that page must hold the titles, headings and figures the report promises.
#include <gtest/gtest.h>

#include <QProcess>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>

#include "host/libraries.h"
#include "platform/layout/store.h"
#include "platform/ui/render.h"
#include "tests/golden/page_check.h"
#include "tests/reportcards/card_census.h"
#include "tests/support/proof_fixtures.h"
#include "tests/support/session.h"
#include "tests/ui/qt_app.h"
#include "tavo_source_dir.h"

using namespace tavo;
using namespace tavo::layout;
using tavo::test::squeezed;

namespace {

// What a program prints on its standard output ("" when it cannot run).
std::string output(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // waitForFinished() is false both when the program never started and when it is still running
    // after 60 seconds, and a crash shows up in exitStatus(). All three give an empty string. The
    // exit code is not looked at, so a program that ends normally with an error code still returns
    // what it had printed.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return {};
    return p.readAllStandardOutput().toStdString();
}

std::string pageText(const std::string& pdf, int page = 1) {
    // The same number serves as first and last page, so just that page is read, and the final "-"
    // sends the text to standard output, where output() collects it. "-layout" keeps cells that
    // stand side by side on one text line; the whole-line comparisons on lines() depend on that.
    const QString n = QString::number(page);
    return output("pdftotext", {"-layout", "-f", n, "-l", n, QString::fromStdString(pdf), "-"});
}

// The page's lines as pdftotext lays them out, each run of blanks made one blank.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    // The added newline flushes the last line when the text does not end in one. Text that already
    // ends in a newline gains an empty entry, which matches no expected row.
    for (char c : text + "\n") {
        // pdftotext ends a page with a form feed, so that closes a line just as a newline does.
        if (c == '\n' || c == '\f') {
            // The inner replacement has to come first: the outer one takes off a single blank at
            // either end, which is enough only once runs are collapsed. "  Total   4  0 " becomes
            // " Total 4 0 " and then "Total 4 0".
            out.push_back(std::regex_replace(std::regex_replace(cur, std::regex("\\s+"), " "), std::regex("^ | $"), ""));
            cur.clear();
        } else {
            cur += c;
        }
    }
    return out;
}

// One report to render and what its first page must show. The arguments are positional, in the
// order the layout takes them. An entry of texts may be any part of the page, while an entry of
// rows must equal a complete line, so a missing, extra or shifted figure in a row fails the check.
struct Proof {
    // Serves both as the name to look the layout up by and as the stem of the PDF and PNG files.
    const char* layout;
    ArgValues args;
    std::vector<std::string> texts;  // somewhere on page 1
    std::vector<std::string> rows;   // a whole line of page 1, blanks collapsed
};

// Runs once for each backend, the test parameter. SetUp() loads the layouts and fills the tables
// before a test body starts; check() then takes one Proof through retrieve, PDF, PNG and text
// comparison, and may be called many times on the same data.
class Golden : public test::SessionTest {
protected:
    void SetUp() override {
        // Qt needs its application object before fonts and painting can be used, so this stays
        // ahead of everything that renders.
        test::qtApp();
        host::loadLibraries(registry, TAVO_SOURCE_DIR "/layouts");
        // A fatal assertion inside a helper returns from that helper alone. This wrapper passes
        // the failure on, so SetUp() stops and the test body is not run on half-filled tables.
        ASSERT_NO_FATAL_FAILURE(test::fillRepeaterCensus(tran));
        ASSERT_NO_FATAL_FAILURE(test::fillReportCards(ctx));
        // The path is relative to the working directory, and each backend has its own folder, so
        // the runs do not overwrite one another's pages.
        dir_ = "golden/" + test::backendName(GetParam());
        std::filesystem::create_directories(dir_);
    }
    // The steps that later ones rely on use ASSERT, which leaves this method but not the caller's
    // loop, so the remaining proofs are still checked. The comparisons use EXPECT, so one run
    // lists all the missing texts and rows of a page.
    void check(const Proof& p) {
        SCOPED_TRACE(p.layout);
        DataStore s(&registry);
        ASSERT_TRUE(s.setDataObject(p.layout)) << s.lastError();
        s.setTransObject(&tran);
        // Fixes the time printed on the page; frame() expects this very moment as "15, December
        // 2026 08:30 AM".
        s.setClock("2026-12-15 08:30:00");
        // A report without rows fails here with the store's own message, and not later as a long
        // list of missing texts.
        ASSERT_GT(s.retrieve(p.args), 0) << s.lastError();
        // the table number as the report window writes it (left unwritten, the caption is blank)
        if (s.layout()->findObject("t_tableno")) {
            // Must agree with the table number in frame(), and must be set before the document is
            // built from the store.
            ASSERT_TRUE(s.modify("t_tableno.Text = 'Table No.: Sch-0-18'").ok());
        }
        ui::ReportDocument doc(s);
        const std::string pdf = dir_ + "/" + p.layout + ".pdf";
        ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
        const std::string png = dir_ + "/" + p.layout;
        // The result of pdftoppm is not looked at, so a picture left by an earlier run would
        // satisfy the existence check below even if no new one was made.
        std::filesystem::remove(png + ".png");
        // With "-singlefile" the program adds ".png" to the name it is given and no page number,
        // which is why the path is passed without its extension.
        output("pdftoppm", {"-png", "-r", "80", "-singlefile", "-f", "1", "-l", "1", QString::fromStdString(pdf),
                            QString::fromStdString(png)});
        EXPECT_TRUE(std::filesystem::exists(png + ".png"));
        const std::string text = pageText(pdf);
        const std::string flat = squeezed(text);
        for (const auto& t : p.texts) EXPECT_NE(flat.find(squeezed(t)), std::string::npos) << t << "\n" << text;
        // Rows are compared against the raw text split into lines, since the line ends mark where
        // a row starts and stops.
        const auto ls = lines(text);
        for (const auto& r : p.rows)
            EXPECT_NE(std::find(ls.begin(), ls.end(), r), ls.end()) << "no line \"" << r << "\"\n" << text;
    }
    std::string dir_;
};

// A default Value is null; passed as a filter it leaves that filter open, and the state report
// then prints "All Categories", "All Managements" and "All Areas". It stands above kAll because
// globals in one file are initialised from top to bottom.
const Value null;
// The year followed by three filters, the middle one being the management. Reports limited to a
// district, block or cluster take its code in front of the year, so they spell out their own list.
const ArgValues kAll = {"2012-13", null, null, null};
// The title is letter-spaced in the layout. Both it and the page text go through squeezed() before
// they are compared.
const std::string kCompare =
    "C o m p a r e    R e p e a t e r s      b y      C a s t e    a n d    R e p e a t e r s    b y      R e a s o n s";
const std::string kByReason = "R e p e a t e r s      b y      R e a s o n    o f    R e p e a t i t i o n";

// A line of the 24 figures, class I boys first, after its label: {{"c2_b", 5}} puts 5 under
// class II boys and 0 everywhere else.
std::string figures(const std::string& label, const std::map<std::string, int>& at) {
    // Each figure brings its own leading blank, so an empty label yields a line that starts with a
    // blank. lines() trims its lines, so a caller with no label has to drop that first character.
    std::string out = label;
    for (int n = 1; n <= 12; ++n)
        for (const char* sx : {"_b", "_g"}) {
            // Class n boys are figure 2n-1 and girls figure 2n, so "c6_g" lands in twelfth place.
            // A key outside c1_b to c12_g is never looked up and adds nothing to the line.
            auto it = at.find("c" + std::to_string(n) + sx);
            out += " " + std::to_string(it == at.end() ? 0 : it->second);
        }
    return out;
}

// Texts every page of the two families holds.
std::vector<std::string> frame(const std::string& title, std::vector<std::string> more) {
    // "Page 1 of 1" makes this list fit only reports whose fixture data fills a single page.
    std::vector<std::string> t = {title,
                                  "Table No.: Sch-0-18",
                                  "State :",
                                  "Category :",
                                  "Management :",
                                  "Rural / Urban :",
                                  "Year  : 2012-13",
                                  "Class I",
                                  "Class VIII",
                                  "Class XII",
                                  "Boys Girls",
                                  "15, December 2026 08:30 AM",
                                  "TAVO reports module",
                                  "Page 1 of 1"};
    t.insert(t.end(), more.begin(), more.end());
    return t;
}

// By caste the fixture has 5 boys in class II and 7 girls in class VI; by reason it has 4 and
// none. The two lines of a comparison therefore differ, and swapping them would be noticed.
const std::map<std::string, int> kStateCaste = {{"c1_b", 4}, {"c1_g", 2}, {"c2_b", 5}, {"c5_b", 2}, {"c6_g", 7},
                                                {"c12_g", 1}};
const std::map<std::string, int> kStateReason = {{"c1_b", 4}, {"c1_g", 2}, {"c2_b", 4}, {"c5_b", 2}, {"c12_g", 1}};
// The one school whose figures are the same by caste and by reason.
const std::map<std::string, int> kAmber = {{"c1_b", 4}, {"c1_g", 2}, {"c12_g", 1}};

}  // namespace

TEST_P(Golden, ComparisonOfRepeaters) {
    // The "_g" layouts take a list of managements in place of a single value. Management 1 alone
    // drops the 5 class II boys of Birch, a school of management 2, while both together give the
    // full state figures again.
    const std::vector<Value> mgt1 = {Value(1)}, both = {Value(1), Value(2)};
    // The figures add up from level to level: Amber's 4, 2 and 1 plus Cedar's 7 make the "All
    // Blocks" line for management 1. A bare "by Reason :" is a whole line too, so it expects a row
    // that shows its label and no figures, not zeros.
    const Proof proofs[] = {
        {"dw_rep_rptrbycaste_vs_reason_state", kAll,
         frame(kCompare, {"Karnataka", "KARVO 2010", "All Categories", "All Managements", "All Areas"}),
         {figures("Rptrs by Caste:", kStateCaste), figures("by Reason :", kStateReason)}},
        {"dw_rep_rptrbycaste_vs_reason_dst", kAll, frame(kCompare, {"KARVO 2010"}),
         {"District : 2901 Alpha", "District : 2902 Beta",
          figures("Rptrs by Caste:", {{"c1_b", 4}, {"c1_g", 2}, {"c2_b", 5}, {"c6_g", 7}, {"c12_g", 1}}),
          figures("by Reason :", {{"c1_b", 4}, {"c1_g", 2}, {"c2_b", 4}, {"c12_g", 1}}),
          figures("Rptrs by Caste:", {{"c5_b", 2}}), figures("All Districts", kStateCaste),
          figures("", kStateReason).substr(1)}},
        {"dw_rep_rptrbycaste_vs_reason_list", kAll, frame(kCompare, {}),
         {"District : Alpha", "Block : North", "Cluster : One", "School : 29010100101 Amber",
          "School : 29010200101 Cedar", "District : Beta", figures("Rptrs by Caste:", kAmber),
          figures("Rptrs by Caste:", {{"c6_g", 7}}), "by Reason :", figures("All Schools", kStateCaste)}},
        {"dw_rep_rptrbycaste_vs_reason_blk", {"2901", "2012-13", null, null, null},
         frame(kCompare, {"District : Alpha"}),
         {"Block : North", "Block : South", "by Reason :",
          figures("All Blocks", {{"c1_b", 4}, {"c1_g", 2}, {"c2_b", 5}, {"c6_g", 7}, {"c12_g", 1}})}},
        {"dw_rep_rptrbycaste_vs_reason_cls", {"290101", "2012-13", null, null, null},
         frame(kCompare, {"District : Alpha", "Block : North"}),
         {"Cluster : One", "Cluster : Two", figures("Rptrs by Caste:", {{"c2_b", 5}}),
          figures("by Reason :", {{"c2_b", 4}}), figures("All Clusters", {{"c1_b", 4}, {"c1_g", 2}, {"c2_b", 5}, {"c12_g", 1}})}},
        {"dw_rep_rptrbycaste_vs_reason_sch", {"2901010001", "2012-13", null, null, null},
         frame(kCompare, {"District : Alpha", "Block : North", "Cluster : One"}),
         {"Amber 29010100101", figures("Rptrs by Caste:", kAmber), figures("by Reason :", kAmber),
          figures("All Schools", kAmber)}},
        {"dw_rep_rptrbycaste_vs_reason_state_g", {"2012-13", null, both, null}, frame(kCompare, {"KARVO 2010"}),
         {figures("Rptrs by Caste:", kStateCaste), figures("by Reason :", kStateReason)}},
        {"dw_rep_rptrbycaste_vs_reason_dst_g", {"2012-13", null, mgt1, null}, frame(kCompare, {}),
         {figures("Rptrs by Caste:", {{"c1_b", 4}, {"c1_g", 2}, {"c6_g", 7}, {"c12_g", 1}}),
          figures("by Reason :", kAmber), figures("All Districts", {{"c1_b", 4}, {"c1_g", 2}, {"c5_b", 2}, {"c6_g", 7}, {"c12_g", 1}})}},
        {"dw_rep_rptrbycaste_vs_reason_list_g", {"2012-13", null, mgt1, null}, frame(kCompare, {}),
         {"School : 29010100101 Amber", "School : 29020100101 Delta", figures("Rptrs by Caste:", {{"c5_b", 2}})}},
        {"dw_rep_rptrbycaste_vs_reason_blk_g", {"2901", "2012-13", null, mgt1, null}, frame(kCompare, {}),
         {"Block : North", figures("Rptrs by Caste:", kAmber),
          figures("All Blocks", {{"c1_b", 4}, {"c1_g", 2}, {"c6_g", 7}, {"c12_g", 1}})}},
        {"dw_rep_rptrbycaste_vs_reason_cls_g", {"290101", "2012-13", null, both, null}, frame(kCompare, {}),
         {"Cluster : Two", figures("All Clusters", {{"c1_b", 4}, {"c1_g", 2}, {"c2_b", 5}, {"c12_g", 1}})}},
        {"dw_rep_rptrbycaste_vs_reason_sch_g", {"2901010002", "2012-13", null, std::vector<Value>{Value(2)}, null},
         frame(kCompare, {"Cluster : Two"}),
         {"Birch 29010100201", figures("Rptrs by Caste:", {{"c2_b", 5}}), figures("by Reason :", {{"c2_b", 4}})}},
    };
    for (const auto& p : proofs) check(p);
}

TEST_P(Golden, RepeatersByReason) {
    const std::string group = "Repeaters by Reasons of Repeatition ( out of Total )";
    // The reason rows must sum to the total: 3 boys for long absence and 1 for other reasons make
    // the 4 class II boys in kStateReason.
    const Proof proofs[] = {
        {"dw_rep_rptrbyreason_state", kAll, frame(kByReason, {group, "All Managements"}),
         {figures("Failed in the annual examination", kAmber), figures("Long absence", {{"c2_b", 3}}),
          figures("Re-admitted after dropping out", {{"c5_b", 2}}), figures("Other reasons", {{"c2_b", 1}}),
          figures("Total", kStateReason)}},
        {"dw_rep_rptrbyreason_dst", kAll, frame(kByReason, {group}),
         {"District : 2901 Alpha", "District : 2902 Beta",
          figures("Total", {{"c1_b", 4}, {"c1_g", 2}, {"c2_b", 4}, {"c12_g", 1}}), figures("Total", {{"c5_b", 2}})}},
        {"dw_rep_rptrbyreason_state_g", {"2012-13", null, std::vector<Value>{Value(2)}, null}, frame(kByReason, {group}),
         {figures("Long absence", {{"c2_b", 3}}), figures("Other reasons", {{"c2_b", 1}}),
          figures("Total", {{"c2_b", 4}})}},
    };
    // Has to run before the lines below, which read back the state report's PDF that check()
    // leaves in the folder.
    for (const auto& p : proofs) check(p);
    // No state name and no "KARVO 2010" in this family.
    const std::string text = pageText(dir_ + "/dw_rep_rptrbyreason_state.pdf");
    EXPECT_EQ(text.find("KARVO 2010"), std::string::npos);
    EXPECT_EQ(text.find("Karnataka"), std::string::npos);
}

TEST_P(Golden, BlockReportCard) {
    // The card prints two halves side by side, and pdftotext puts both on the same line. Entries
    // from one half can therefore only be looked for as part of the page; the rows list is for
    // lines that span the width or have nothing beside them.
    check({"dw_rep_brc_july2011",
           {"2012-13", "290101"},
           {"BLOCK ELEMENTARY EDUCATION REPORT CARD : 2012-13", "Data reported from", "Basic Data, 2001",
            "Key data: Elementary Education", "Performance indicators", "SC, ST & OBC Enrolment", "Muslim Enrolment",
            "Indicators", "Enrolment*", "GER / NER", "Flow rates", "With disability", "Classrooms/Other rooms",
            "Position of teachers by educational qualification (Other than Contractual-teachers)",
            "Examination results", "Gender & caste distribution of teachers*", "Enrolment by medium of instructions*",
            "Incentives : Number of beneficiaries",
            // left half
            "% Single-classroom schools 10.0 0.0 0.0 0.0 0.0", "% SC enrolment 0.400 12.3 % Muslim",
            "% Female teachers 37.5 0.0 0.0 0.0 0.0",
            // right half
            "Grade 2008-09 2009-10 2010-11 2011-12 2012-13", "Total Pr. 450 376 480 500", "Total U.P 282 288 240",
            "Transition rate (Primary to Upper Primay) 79.2", "Gross Enrolment Ratio (Primary) 125.00",
            "V 5.2 15.6 79.2", "VIII 8.3 # #", "Total 370 2 0"},
           {"State Karnataka District Alpha Block North", "Primary cycle 1-5 U. primary cycle 6-8",
            "Number of Clusters 12 Number of villages 140 Number of schools 1,234",
            "Total population (in 000's) 250 % 0 - 6 population 16.0", "Overall literacy na Female literacy na",
            "Primary only 40 10 30 0 3,000 1,000 0 0 70 10", "Primary only 60 50.0 33.3 16.7 0 33 0 0 0 0 0",
            "Primary only 0.8 40 20 10 0 5 5 0 0 0 0 0 20.0 0.0", "Contractual-teachers 4 0 0 0 0 0 0 0",
            "P. only 300 7 0 90.0 50.0 0.0 Text books 30 0 0 0",
            "# = not applicable na = not available * Some totals may not match due to no response in classificatory "
            "data items"}});
}

// Sixty more schools in cluster One: the list runs over several pages, each with the page header
// and the column headings, the totals on the last page only.
TEST_P(Golden, ListPagesRepeatTheHeadings) {
    for (int i = 0; i < 60; ++i) {
        char code[16];
        // Five padded digits after the block code give eleven characters, the length of the
        // fixture's school codes: i = 7 becomes 29010170007. With the closing zero this fits the
        // buffer of 16.
        std::snprintf(code, sizeof code, "290101%05d", 70000 + i);
        exec("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, SchName, SchCat, SchMgt, RurUrb, CluCd, BlkCd, DistCd,"
             " DistName, SchStatus) VALUES (?, '2012-13', ?, 1, 1, 1, '2901010001', '290101', '2901', 'Alpha', 0)",
             {std::string(code), "School " + std::to_string(100 + i)});
        // Each school gets one class III girl in each of two item groups. The groups are counted
        // apart, so the caste total below rises by 60 and not by 120.
        for (int group : {1, 3})
            exec("INSERT INTO KARVO_Repeaters09 (SchCd, Ac_Year, ItemIdGroup, ItemId, C3_G) VALUES (?, '2012-13', ?, 1, 1)",
                 {std::string(code), group});
    }
    DataStore s(&registry);
    ASSERT_TRUE(s.setDataObject("dw_rep_rptrbycaste_vs_reason_list"));
    s.setTransObject(&tran);
    // One row a school: the 60 added here and the four of the fixture, Amber, Birch, Cedar and
    // Delta.
    ASSERT_EQ(s.retrieve(kAll), 64);
    ui::ReportDocument doc(s);
    const int pages = doc.pageCount();
    // Three pages are the fewest that include a first, a middle and a last one.
    ASSERT_GE(pages, 3);
    // The suffix keeps this file apart from the one ComparisonOfRepeaters writes for the same
    // layout.
    const std::string pdf = dir_ + "/dw_rep_rptrbycaste_vs_reason_list_pages.pdf";
    ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE("page " + std::to_string(p));
        const std::string text = pageText(pdf, p), flat = squeezed(text);
        for (const std::string& t : {kCompare, std::string("Class XII"), std::string("Boys Girls Boys Girls"),
                                    "Page " + std::to_string(p) + " of " + std::to_string(pages)})
            EXPECT_NE(flat.find(squeezed(t)), std::string::npos) << t;
        // Compares two truth values, so it fails both when the totals are absent from the last
        // page and when they appear on an earlier one.
        EXPECT_EQ(text.find("All Schools") != std::string::npos, p == pages);
    }
    const auto last = lines(pageText(pdf, pages));
    // The state figures by caste with the 60 added class III girls; all other classes stay as in
    // the fixture.
    const std::string total = figures("All Schools", {{"c1_b", 4}, {"c1_g", 2}, {"c2_b", 5}, {"c3_g", 60}, {"c5_b", 2},
                                                      {"c6_g", 7}, {"c12_g", 1}});
    EXPECT_NE(std::find(last.begin(), last.end(), total), last.end()) << total;
}

// One card a page, in district and block order; the empty card reads "na" and keeps its frame.
TEST_P(Golden, OneCardAPage) {
    DataStore s(&registry);
    ASSERT_TRUE(s.setDataObject("dw_rep_brc_july2011"));
    s.setTransObject(&tran);
    // A null block code asks for all the cards of the year, where BlockReportCard names one block.
    ASSERT_EQ(s.retrieve({"2012-13", null}), 3);
    ui::ReportDocument doc(s);
    ASSERT_EQ(doc.pageCount(), 3);
    const std::string pdf = dir_ + "/dw_rep_brc_july2011_all.pdf";
    ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
    const char* blocks[] = {"District Alpha Block North", "District Alpha Block South", "District Beta Block East"};
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE("page " + std::to_string(p));
        const std::string flat = squeezed(pageText(pdf, p));
        EXPECT_NE(flat.find(squeezed(blocks[p - 1])), std::string::npos);
        EXPECT_NE(flat.find(squeezed("BLOCK ELEMENTARY EDUCATION REPORT CARD : 2012-13")), std::string::npos);
        EXPECT_NE(flat.find(squeezed("* Some totals may not match")), std::string::npos);
    }
    // Page 2 is the South card, the one without data. Its upper primary cycle is 5-7 where North
    // has 6-8, which shows that the cycle is read for each card.
    const auto south = lines(pageText(pdf, 2));
    for (const char* l : {"Primary cycle 1-5 U. primary cycle 5-7", "Total population (in 000's) na % 0 - 6 population na"})
        EXPECT_NE(std::find(south.begin(), south.end(), l), south.end()) << l;
}

// The cards as the two runs fill them from a census: the district card of district 2901.
class GoldenCards : public Golden {
protected:
    // Replaces the parent's SetUp() without calling it, because the cards must come from the runs
    // and not from the ready-made fixture. It therefore loads the layouts and sets dir_ itself, as
    // check() needs both.
    void SetUp() override {
        test::qtApp();
        host::loadLibraries(registry, TAVO_SOURCE_DIR "/layouts");
        ASSERT_NO_THROW(test::fillCardCensus(tran, false));
        // Computes the cards from the census rows, so the census has to be filled first.
        test::runCardFunctions(ctx);
        // A message box shown during the runs counts as a failure. The streamed text is evaluated
        // only when the assertion fails, so boxes[0] is never read from an empty list.
        ASSERT_TRUE(ui.boxes.empty()) << ui.boxes[0].title << ": " << ui.boxes[0].text;
        dir_ = "golden/" + test::backendName(GetParam());
        std::filesystem::create_directories(dir_);
    }
};

TEST_P(GoldenCards, DistrictCardFromTheRuns) {
    // The second argument is a district code here, where the block card takes a block code.
    check({"dw_rep_drc_july2011",
           {"2012-13", "2901"},
           {"DISTRICT ELEMENTARY EDUCATION REPORT CARD : 2012-13", "% Single-classroom schools 100.0 0.0 0.0 0.0 0.0",
            "% SC enrolment 8.5 0.000", "% OBC enrolment 42.6", "Gross Enrolment Ratio (Primary) 17.96",
            "I-V 17.5", "III 0 0 5", "Total 85 0 5"},
           {"State Karnataka District Alpha", "Primary cycle 1-5 U. primary cycle 6-8",
            "Number of Blocks 2 Number of Clusters 3 Number of villages 3 Number of schools 3",
            "Primary only 1 0 1 0 55 0 55 0 1 0", "No response in school category 1 0 1 0 101 0 101 0 1 0",
            "Primary only 5 60.0 20.0 20.0 2 0 0 0 0 1 0", "Contractual-teachers 0 0 0 1 0 0 0 0",
            "P. only 5 30 87.5 94.1 100.0 0.0 Text books 6 0 0 0"}});
}

// A derived fixture is a test suite of its own and needs its own instantiation; the one for Golden
// does not cover it. The lambda puts the backend's name in the test name in place of an index.
INSTANTIATE_TEST_SUITE_P(Backends, GoldenCards, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

INSTANTIATE_TEST_SUITE_P(Backends, Golden, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });
