// The block report card dw_rep_brc_july2011 on a few report-card rows, on every backend.
#include <gtest/gtest.h>

#include "host/libraries.h"
#include "platform/layout/format.h"
#include "platform/layout/store.h"
#include "tests/support/proof_fixtures.h"
#include "tests/support/session.h"
#include "tavo_source_dir.h"

using namespace tavo;
using namespace tavo::layout;

namespace {

// Checks what block and district report cards show by retrieving layouts from a prepared database
// and comparing the results with hand-written values. SetUp registers the layouts and fills the
// card rows, which the tests then read through a DataStore. For block cards, retrieve() binds the
// layout and the transaction and checks the row count, and show() turns one object on one row into
// comparable text. The district test builds its own stores, because retrieve() is tied to the
// block layout. The tests also cover colours, sections and fixed texts, and the suite is
// instantiated once per backend at the end.
class CardLayout : public test::SessionTest {
protected:
    void SetUp() override {
        host::loadLibraries(registry, TAVO_SOURCE_DIR "/layouts");
        // A fatal failure inside the helper only returns from the helper. This wrapper makes SetUp
        // fail fatally too, so no test body runs on half-filled rows.
        ASSERT_NO_FATAL_FAILURE(test::fillReportCards(ctx));
    }
    // The checks here are EXPECT because ASSERT macros need a function returning void. After a
    // failed load or a wrong row count the caller therefore still gets a store and carries on,
    // with the failure recorded.
    std::unique_ptr<DataStore> retrieve(const ArgValues& args, long long want) {
        auto s = std::make_unique<DataStore>(&registry);
        EXPECT_TRUE(s->setDataObject("dw_rep_brc_july2011")) << s->lastError();
        s->setTransObject(&tran);
        EXPECT_EQ(s->retrieve(args), want) << s->lastError();
        return s;
    }
    // What an object shows on a card: its text, or "(hidden)".
    static std::string show(const DataStore& s, const std::string& name, long long row) {
        const Object* o = s.layout()->findObject(name);
        // A misspelt or removed object yields a text that matches no expected value, so the
        // failure names the object instead of dereferencing a null pointer.
        if (!o) return "no object " + name;
        // Visibility is tested before the text, which keeps two outcomes apart: an object hidden
        // by its rule gives "(hidden)", while a visible one with nothing to show gives an empty
        // string.
        return s.objectVisible(*o, row) ? s.objectText(*o, row) : "(hidden)";
    }
};

// The components 205, 201 and 201 are packed with the first in the lowest byte: 205 + 51456 +
// 13172736 = 13224397.
const long long kGrey = 205 + 201 * 256 + 201 * 65536;

}  // namespace

// The second argument selects blocks by code. Null and an empty string both mean no restriction,
// "2901%" matches by prefix and gives North and South, and "290201" matches East alone. The order
// of the names is checked as well as their number.
TEST_P(CardLayout, RetrievesTheBlockRowsOfTheYearAndPattern) {
    const Value null;
    struct Case {
        ArgValues args;
        std::vector<std::string> blocks;
    } cases[] = {
        {{"2012-13", null}, {"North", "South", "East"}},
        {{"2012-13", "2901%"}, {"North", "South"}},
        {{"2012-13", "290201"}, {"East"}},
        {{"2012-13", ""}, {"North", "South", "East"}},
        {{"2012-13", "999999"}, {}},
        {{"2011-12", null}, {"North"}},
        {{"2010-11", null}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0].toString() + " " + c.args[1].toString());
        // The expected count comes from the list of names, so an empty list demands a result of
        // exactly 0 rows, and the loop below then checks nothing.
        auto s = retrieve(c.args, static_cast<long long>(c.blocks.size()));
        // Store rows count from 1 and the vector from 0, so blocks[0] is compared with row 1.
        for (size_t i = 0; i < c.blocks.size(); ++i)
            EXPECT_EQ(s->getItem(static_cast<long long>(i + 1), "blkname").toString(), c.blocks[i]);
    }
}

// The district card: the district rows alone, by the same kind of pattern.
TEST_P(CardLayout, DistrictCardRetrievesTheDistrictRows) {
    const Value null;
    // The four forms of the pattern, null, empty, exact code and prefix, must each lead to the
    // same single district row.
    for (const Value& pattern : {null, Value(""), Value("2901"), Value("29%")}) {
        auto s = std::make_unique<DataStore>(&registry);
        ASSERT_TRUE(s->setDataObject("dw_rep_drc_july2011")) << s->lastError();
        s->setTransObject(&tran);
        ASSERT_EQ(s->retrieve({"2012-13", pattern}), 1) << pattern.toString() << ": " << s->lastError();
        // The value 99 identifies the district's own row; North's block card, for comparison,
        // shows 12 clusters.
        EXPECT_EQ(s->getItem(1, "clusters").toInt(), 99);
        EXPECT_EQ(show(*s, "title_c", 1), "DISTRICT ELEMENTARY EDUCATION REPORT CARD : 2012-13");
    }
}

TEST_P(CardLayout, FiguresHidingRulesAndLabels) {
    // Value() is a null pattern, so all three blocks arrive in one retrieval and the whole table
    // below is read from that one store.
    auto s = retrieve({"2012-13", Value()}, 3);
    // These row numbers rely on the retrieval order North, South, East. If the order changed, the
    // expectations below would be held against the wrong cards.
    const long long N = 1, S = 2, E = 3;
    struct Case {
        long long row;
        const char* object;
        const char* want;
    } cases[] = {
        {N, "title_c", "BLOCK ELEMENTARY EDUCATION REPORT CARD : 2012-13"},
        {N, "statename", "Karnataka"}, {N, "distname", "Alpha"}, {N, "blkname", "North"},
        // cycles: 5/8, 4/7 and unset
        {N, "p_cy_c", "1-5"}, {N, "up_cycle_c", "6-8"}, {E, "p_cy_c", "1-4"}, {E, "up_cycle_c", "5-7"},
        {S, "p_cy_c", "1-5"}, {S, "up_cycle_c", "5-7"},
        {N, "totschools_c", "1,234"}, {N, "clusters_c", "12"},
        // basic data: a value of 0 or null is "na"
        {N, "bd_totpop_c", "250"}, {N, "bd_pop06_c", "16.0"}, {N, "bd_urban_c", "12.3"}, {N, "bd_sexratio_c", "na"},
        {S, "bd_totpop_c", "na"}, {S, "bd_pop06_c", "na"}, {S, "bd_femlit_c", "na"},
        // key data and performance indicators
        {N, "kd_schg1", "40"}, {N, "kd_schrg1", "30"}, {N, "kd_enrp1", "1,000"}, {N, "kd_tchg1", "70"},
        {N, "pi_cls1_1", "10.0"}, {N, "pi_cls1_2", "0.0"}, {N, "pi_kitshed_1", "50.0"}, {N, "pi_enrg_1", "75.0"},
        {S, "pi_cls1_1", "0.0"},
        // group shares: three decimals below 1 %, blank without enrolment; girls' shares guarded
        {N, "sc_p", "0.400"}, {N, "sc_up", "12.3"}, {N, "scg_p", "50.0"}, {N, "scg_up", "0.0"},
        {N, "mus_p", "5.0"}, {N, "musg_p", "40.0"}, {S, "sc_p", ""}, {S, "mus_up", ""}, {S, "scg_p", "0.0"},
        // indicators
        {N, "in_ptr_1", "50"}, {N, "in_female_1", "37.5"}, {E, "in_female_1", "0.0"}, {E, "g_tot1", "8"}, {N, "in_scr_1", "67"}, {S, "in_ptr_1", "0"},
        // enrolment by year, hidden when 0; stage totals by cycle
        {N, "year_4", "2008-09"}, {N, "year_3", "2009-10"}, {N, "year_2", "2010-11"}, {N, "year_1", "2011-12"},
        {N, "year_0", "2012-13"}, {N, "en_4_c1", "90"}, {N, "en_0_c1", "100"}, {N, "en_2_c3", "(hidden)"},
        {N, "en_3_c1", "(hidden)"}, {N, "en_0_pr", "500"}, {N, "en_0_up", "240"}, {N, "en_4_pr", "450"},
        {N, "en_4_up", "(hidden)"}, {E, "en_0_pr", "200"}, {E, "en_0_up", "150"}, {E, "en_4_up", "120"},
        {S, "en_0_pr", "0"}, {S, "en_0_up", ""}, {S, "en_1_pr", "(hidden)"},
        // rates
        {N, "trans_c", "79.2"}, {N, "retention_c", "100.0"}, {N, "gpi_c", "1.00"}, {E, "retention_c", "88.9"},
        {S, "trans_c", ""}, {S, "retention_c", ""}, {S, "gpi_c", ""},
        {N, "gerp_c", "125.00"}, {N, "gerup_c", ""}, {N, "nerp_c", "100.0"}, {E, "gerp_c", "200.00"},
        {E, "nerp_c", "(hidden)"}, {S, "nerp_c", ""},
        // flow rates: a negative drop-out hides it and the promotion; class VIII has "#"
        {N, "rr_1", "6.3"}, {N, "pr_1", "(hidden)"}, {N, "dor_1", "(hidden)"}, {N, "rr_3", "(hidden)"},
        {N, "pr_3", "(hidden)"}, {N, "dor_3", "(hidden)"}, {N, "rr_5", "5.2"}, {N, "pr_5", "79.2"}, {N, "dor_5", "15.6"},
        {N, "rr_8", "8.3"}, {N, "dor_8", "#"}, {N, "pr_8", "#"}, {S, "dor_8", "#"}, {S, "rr_1", "(hidden)"},
        {N, "rr_15", "(hidden)"}, {N, "pr_15", "(hidden)"},
        // disability, rooms, teachers
        {N, "dg_c1", "50"}, {N, "db_c3", "2"}, {N, "dg_tot", "370"}, {N, "ddg_tot", "0"},
        {N, "cr_tot1", "60"}, {N, "cr_good1", "50.0"}, {N, "cr_minor1", "33.3"}, {N, "cr_major1", "16.7"},
        {N, "bld_p_1", "33"}, {N, "q_tch_grad1", "9"}, {N, "q_tch_bs_p", "4"},
        {N, "g_avg1", "0.8"}, {N, "g_tot1", "40"}, {N, "g_nr1", "0"}, {N, "g_pf1", "5"}, {N, "g_trnm1", "20.0"},
        // examinations: capped at 100, hidden when 0
        {N, "pass_b5_c", "100.0"}, {N, "pass60_b5_c", "(hidden)"}, {N, "pass_g5_c", "88.5"},
        {S, "pass_b5_c", "(hidden)"},
        // media: names, a rank without media, a code that has no name
        {N, "med1_c", "Hindi"}, {N, "med1_1", "300"}, {N, "med1_3", "0"}, {N, "med2_c", "English"},
        {N, "med3_c", ""}, {N, "med3_1", ""}, {N, "med4_c", ""}, {N, "med4_1", ""}, {N, "med5_c", "Others"},
        {N, "med5_3", "2"}, {S, "med1_c", ""},
        // grossness shown only from 0 to 99; grants and incentives
        {N, "gross_pr_c", "90.0"}, {N, "gross_upr_c", "(hidden)"}, {N, "sdg_1_c", "50.0"}, {N, "book_p_b_c", "30"},
    };
    // EXPECT lets the loop go on after a mismatch, so one run lists all the wrong figures with
    // object and card.
    for (const auto& c : cases) EXPECT_EQ(show(*s, c.object, c.row), c.want) << c.object << " of card " << c.row;

    // Class VIII of the first and last year columns is grey where the upper primary ends at VII.
    struct Colour {
        long long row;
        const char* object;
        long long rgb;
    } colours[] = {{E, "en_4_c8", kGrey}, {E, "en_0_c8", kGrey}, {E, "en_1_c8", 0}, {E, "en_0_c7", 0},
                   {N, "en_4_c8", 0},     {N, "en_0_c8", 0},     {S, "en_0_c8", 0}};
    // East's upper primary is 5-7, so its class VIII is grey in year columns 4 and 0 but not in
    // column 1, and its class VII stays 0. South also shows 5-7, though from unset cycles, and is
    // expected to stay 0, so the label alone does not decide the colour.
    for (const auto& c : colours) {
        const Object* o = s->layout()->findObject(c.object);
        // This must be fatal, since the next line dereferences the object.
        ASSERT_NE(o, nullptr) << c.object;
        // An object without a colour expression counts as 0. Otherwise the expression is evaluated
        // for the given row, because the same object can differ in colour from card to card.
        const Value v = o->color.empty() ? Value(0) : s->evaluate(o->color, c.row);
        EXPECT_EQ(v.toInt(), c.rgb) << c.object << " of card " << c.row;
    }
}

TEST_P(CardLayout, EverySectionAndItsTexts) {
    auto s = retrieve({"2012-13", "290101"}, 1);
    const Layout& l = *s->layout();
    EXPECT_EQ(l.style, Style::Freeform);
    std::vector<std::string> texts;
    // Section titles and detail texts go into one list, so the check below does not care which of
    // the two carries a wording.
    for (const auto& sec : l.sections) texts.push_back(displayText(sec.title));
    for (const auto& o : l.band(BandKind::Detail)->objects) {
        // Each detail object has to name the section it belongs to; the first one that does not
        // ends the test.
        ASSERT_FALSE(o.section.empty());
        if (o.kind == ObjectKind::Text) texts.push_back(displayText(o.text));
    }
    // The whole string is compared, so leading blanks, trailing blanks and \r all count:
    // "Enrolment " and "Enrolment*" are separate entries, and one cannot stand in for the other.
    auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    for (const char* t : {
             " Data reported from", " Basic Data, 2001", "Key data: Elementary Education", " Performance indicators",
             " SC, ST & OBC Enrolment", "Muslim Enrolment", "Indicators", "Enrolment*", "GER / NER", "Flow rates",
             "Enrolment ", "With disability", "Classrooms/Other rooms",
             "Position of teachers by educational qualification (Other than Contractual-teachers)",
             "Examination results \r(Previous academic year)", "Gender & caste distribution of teachers*",
             "Enrolment by medium of instructions*", "% Total\rGrossness", "% Schools recvd.\r(Previous year)",
             "Incentives : Number of beneficiaries\r(Previous academic year)", "# = not applicable",
             "na = not available", "* Some totals may not match due to no response in classificatory data items",
             "Transition rate (Primary to Upper Primay)", "% No female teacher schools (tch>=2)",
             "Primary with Upper Primary & Sec/Higher Sec.", "No response in school category", "P+sec/hs",
             "Primary with U.P. & Sec/Hr. Sec.", "Prim.with U.P.Sec/Hr.Sec", "Contractual-teachers", "Total Pr.",
             "Total U.P", "I - V", "VIII", "Text books", "Stationery", "Number of Clusters", "Sex ratio 0-6"})
        EXPECT_TRUE(has(t)) << t;
    // The left and right halves stand between the key data and the classrooms.
    std::vector<std::string> sides;
    for (const auto& sec : l.sections) sides.push_back(sec.name + ":" + sec.side);
    // Comparing whole vectors fixes the names, the sides, the number and the order of the
    // sections, so adding or moving a section means updating this list.
    EXPECT_EQ(sides, (std::vector<std::string>{"title:full", "ident:full", "reported:full", "basic:full",
                                               "keydata:full", "left:left", "right:right", "rooms:full", "qual:full",
                                               "gender:full", "bottom:full", "foot:full"}));
}

// One card is retrieved and its medium code is then overwritten in the store for each case, so the
// name and the figure must follow the current item value without another retrieval.
TEST_P(CardLayout, MediumNames) {
    const std::pair<int, const char*> names[] = {
        {1, "Assamese"}, {5, "Kannada"}, {8, "Malayalam"}, {12, "Oriya"}, {14, "Sanskrit"}, {18, "Urdu"},
        {19, "English"}, {22, "Dogri"}, {26, "Bhutia"}, {28, "limbo"}, {29, "French"}, {98, "Un-Specified"},
        {99, "Others"}, {30, ""}, {0, ""}, {-1, ""}};
    auto s = retrieve({"2012-13", "290101"}, 1);
    for (const auto& [code, name] : names) {
        // A result of 1 means the item was set. The check is fatal because the texts below would
        // otherwise still belong to the previous code.
        ASSERT_EQ(s->setItem(1, "enr_med2", Value(code)), 1);
        EXPECT_EQ(show(*s, "med2_c", 1), name) << code;
        // *name is the terminating zero for an empty name. Codes such as 30, 0 and -1 must
        // therefore blank the figure along with the name, while a named code leaves the row's 7
        // showing.
        EXPECT_EQ(show(*s, "med2_1", 1), *name ? "7" : "") << code;
    }
}

// Each TEST_P above runs once for each value from test::backends(), and the generator puts the
// backend's name into the test name. GoogleTest needs these names to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, CardLayout, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });
