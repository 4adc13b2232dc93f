// One page of every report family, run through its dispatcher on the compiled demo census and
// checked three ways, on every backend:
// - the grid: each heading stands over its figures, no word leaves the paper;
// - the figures: every printed column value is the one the data store holds for its row, every
//   computed figure, total and summary is what its expression gives on the stored rows, a
//   summary of a printed column is the sum of the printed figures, and a figure under a "Total"
//   heading is the sum of the figures it totals on its line;
// - the text of its first page (the first 30 lines) equals its stored golden text,
//   tests/golden/families.golden (the same file for both backends, so both print the same page).
// A family is a layout family of a dispatcher: for the school dispatcher a base name of the
// generated school layouts, or a layout file's name up to its level suffix (blockcard and the
// host's files apart); for the others a name up to its first level or variant suffix. Its page is
// the first of its leaves, in the order below (the plain report of 2012-13 by district, then by
// block, by cluster, the lists, the state), that shows two rows or more.
//
// The families are split into shards (a family to the shard its name picks, tests/support/shard.h),
// a test each, that ctest runs side by side; each shard compiles its own demo census.
//
// After a change that moves figures or layouts on purpose, write the golden text again and read
// what changed before committing it:
//   cd build/tests && TAVO_GOLDEN_WRITE=1 ./test_golden --gtest_filter='*FamilyPages*SQLite*'
//   git diff tests/golden/families.golden
// The PDFs stay in golden/families/<backend>/ under the working folder (build/tests) to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "analytical/anareport.h"
#include "analytical/compare_dispatch.h"
#include "analytical/enr41_dispatch.h"
#include "analytical/enr_frame.h"
#include "analytical/sch_dispatch.h"
#include "catalogue/setup.h"
#include "host/generated_layouts.h"
#include "host/libraries.h"
#include "platform/ui/render.h"
#include "tests/analytical/side_leaves.h"
#include "tests/golden/page_check.h"
#include "tests/support/demo_session.h"
#include "tests/support/shard.h"
#include "tavo_source_dir.h"
#include "platform/db/text.h"

using namespace tavo;
namespace an = analytical;

namespace {

const char* const kGolden = TAVO_SOURCE_DIR "/tests/golden/families.golden";
// The lines of a page the golden text keeps (the page header, the headings and the first rows);
// the figures check reads every page.
const size_t kGoldenLines = 30;

// Answers a question (the school dispatcher's, in the leaf's order) or a Yes/No box; keeps every
// other box but the no-rows box and code 9's report-type box.
class Answers : public rt::UiServices {
public:
    int messageBox(const std::string& title, const std::string& text, rt::Icon icon, rt::Buttons buttons,
                   int) override {
        if (icon == rt::Icon::Question) return next < sequence.size() ? sequence[next++] : 1;
        if (buttons == rt::Buttons::YesNo) return answer;
        if (title != an::kNoRowsTitle && title != "iiRep_Type") others.push_back(title + ": " + text);
        return 1;
    }
    std::vector<int> sequence;
    size_t next = 0;
    int answer = 1;
    std::vector<std::string> others;
};

// A few figures of the pages counted again from the census by SQL (the year bound from the page's
// selection): the family, its row (a key column and value), the figure's column and the count.
struct CensusFigure {
    const char* family;
    const char* keyColumn;
    const char* key;
    const char* column;
    std::string sql;
};
const std::string kOpen = " WHERE k.Ac_Year = ? AND COALESCE(k.SchStatus, 1) = 0";
std::string water(const std::string& test) {
    return "SELECT COUNT(*) FROM KARVO_KeyVar k LEFT JOIN KARVO_BldEqp e ON e.SchCd = k.SchCd AND e.Ac_Year = "
           "k.Ac_Year" +
           kOpen + " AND k.CluCd = '2301010001'" + test;
}
// The sum of a census column over the open schools of block 230101 that have a row of each table.
std::string ofBlock(const std::string& column, const std::vector<std::string>& tables) {
    std::string sql = "SELECT SUM(t0." + column + ") FROM KARVO_KeyVar k";
    for (size_t i = 0; i < tables.size(); ++i) {
        const std::string t = "t" + std::to_string(i);
        sql += " JOIN " + tables[i] + " " + t + " ON " + t + ".SchCd = k.SchCd AND " + t + ".Ac_Year = k.Ac_Year";
    }
    return sql + kOpen + " AND k.BlkCd = '230101'";
}
std::string master(const std::string& column, const std::string& place) {
    return "SELECT SUM(m." + column +
           ") FROM KARVO_KeyVar k JOIN KARVO_Master m ON m.SchCd = k.SchCd AND m.Ac_Year = k.Ac_Year" + kOpen +
           " AND " + place;
}
const CensusFigure kCensusFigures[] = {
    {"school dw_rep_schbywater", "place_code", "2301010001", "b1", water(" AND e.Water = 1")},
    {"school dw_rep_schbywater", "place_code", "2301010001", "b6", water(" AND COALESCE(e.Water, 9) = 9")},
    {"school dw_rep_schbywater", "place_code", "2301010001", "total_base", water("")},
    {"school dw_rep_schfundstlm", "place_code", "2301010001", "b1", master("Tlm_R", "k.CluCd = '2301010001'")},
    {"school dw_rep_schfundstlm", "place_code", "2301010001", "b2", master("Tlm_E", "k.CluCd = '2301010001'")},
    {"school blockcard/dw_rep_schfundssdg", "blkcd", "230101", "tot_contie", master("Conti_E", "k.BlkCd = '230101'")},
    {"Ue_View_AnaRep_Sch dw_rep_edi_blk_tot_page1", "unitcd", "230101", "sch",
     "SELECT COUNT(*) FROM KARVO_KeyVar k" + kOpen + " AND k.BlkCd = '230101'"},
    {"Ue_View_AnaRep_Sch dw_rep_edi_blk_tot_page1", "unitcd", "230101", "sch1",
     "SELECT COUNT(*) FROM KARVO_KeyVar k" + kOpen + " AND k.BlkCd = '230101' AND k.SchCat = 1"},
    {"enr dw_rep_enrbyclass", "blkcd", "230101", "class1_boys", ofBlock("C1_TotB", {"KARVO_TotEnrolment"})},
    {"enr dw_rep_enrbyclass", "blkcd", "230101", "c12_girls", ofBlock("C12_TotG", {"KARVO_TotEnrolment"})},
    {"enr dw_rep_enrbydisb", "blkcd", "230101", "c1blindb",
     ofBlock("C1_BLINDB", {"KARVO_Disability", "KARVO_TotEnrolment"})},
    {"enr dw_rep_enrbydisb", "blkcd", "230101", "cc8totg", ofBlock("C8_TotG", {"KARVO_TotEnrolment", "KARVO_Disability"})},
    {"enr dw_rep_enrbyage1to8", "blkcd", "230101", "c3bm14", ofBlock("C3_15B", {"KARVO_EnrolAge"})},
    {"enr dw_rep_examresult912", "blkcd", "230101", "cpass12g", ofBlock("TPASSED12G", {"KARVO_ExamResult912"})},
    {"Ue_View_AnaRep_Tch dw_rep_tchbycaste", "unitcd", "230101", "n_v2",
     "SELECT COUNT(*) FROM KARVO_Teacher t JOIN KARVO_KeyVar k ON k.SchCd = t.SchCd AND k.Ac_Year = t.Ac_Year" + kOpen +
         " AND k.BlkCd = '230101' AND t.Caste = 2"},
};

// A leaf that may stand for its family: how to select it and how well it shows the family.
struct Candidate {
    std::string event;
    int code = 0;
    rt::ReportSelection sel;
    std::vector<int> sequence;
    int answer = 1;
    std::string layout;
    int rank = 0;
    bool earlierYear = false;  // an earlier year of an enrolment leaf, tried when no leaf of the report year has rows
};


// Lower is shown first: the plain report before a group or years as rows, 2012-13 before other
// years, then by the level suffix (the demo census has one district of two blocks: the blocks of
// the district and the clusters of a block show several rows).
int suffixRank(const std::string& name) {
    std::string n = text::lower(name);
    int variant = 0;
    for (const char* v : {"_g", "_ts"})
        if (n.ends_with(v)) {
            n.resize(n.size() - std::string(v).size());
            variant = 200;
        }
    if (n.find("_regu") != std::string::npos || n.find("_para") != std::string::npos) variant += 100;
    const char* order[] = {"_blk",   "_cls",  "_dst",    "_alldist", "_allblk", "_blk_all", "_blk_p",  "_cls_p",
                           "_dst_p", "_list", "_list_p", "_pan",     "_sch",    "_state",   "_dst_grp"};
    for (size_t i = 0; i < std::size(order); ++i)
        if (n.ends_with(order[i])) return variant + static_cast<int>(i);
    return variant + 20;
}

class FamilyPages : public ::testing::TestWithParam<std::tuple<test::Backend, test::Shard>> {
protected:
    test::Backend backend() const { return std::get<0>(GetParam()); }
    const test::Shard& shard() const { return std::get<1>(GetParam()); }

    void SetUp() override {
        test::qtApp();
        dbx = std::make_unique<test::TestDb>(backend());
        ASSERT_NO_FATAL_FAILURE(test::compileDemo(*dbx, {"2008-09", "2010-11", "2011-12", test::side::kYear},
                                                  "school,grading,enrolment,teacher"));
        for (const char* f : {"brc", "drc"}) {
            const auto r = test::runTavo(
                {"compile", "--db", dbx->connectString(), "--year", test::side::kYear, "--family", f, "--yes"});
            ASSERT_NE(r.output.find("is Completed"), std::string::npos) << r.output;
        }
        dbx->connect(tran);
        host::loadLibraries(registry, host::defaultLayoutRoot());
        catalogue::runSetup(ctx);
        ASSERT_NO_FATAL_FAILURE(test::firstCluster(tran, cluster));
        school = host::LayoutFamilies::load(host::defaultGeneratedLayoutRoot() + "/host/school.families");
    }

    // The family a school leaf's layout belongs to.
    std::string schoolFamily(const std::string& name) const {
        const auto path = registry.findLayout(name);
        if (path && std::filesystem::path(*path).parent_path().filename() == "blockcard")
            return "blockcard/" + test::side::family(name);
        if (!path)
            if (const auto m = school.memberOf(name)) return text::lower(m->first);
        return test::side::family(name);
    }

    // A family of layouts that a layout folder of its own holds (blockcard, viewmaker), kept apart from the
    // host's of the same stem.
    std::string libraryFamily(const std::string& family, const std::string& name) const {
        const auto path = registry.findLayout(name);
        const std::string lib = path ? std::filesystem::path(*path).parent_path().filename().string() : "";
        return lib == "blockcard" || lib == "viewmaker" ? lib + "/" + family : family;
    }

    std::map<std::string, std::vector<Candidate>> candidates() const {
        std::map<std::string, std::vector<Candidate>> out;
        for (const leaf::Leaf& l : an::sch::leaves()) {
            Candidate c{"Ue_View_AnaRep_Sch", l.code, test::side::base(1, cluster), l.answers, 1, l.layout, 0};
            rt::ReportSelection& s = c.sel;
            s.iilevel = l.reach.iilevel;
            s.iirep_type = l.reach.iirep_type;
            // a leaf of every year band is shown in 2012-13
            s.isyear = an::sch::yearReaching(l, {test::side::kYear});
            s.iiwith = l.reach.iiwith;
            if (!l.reach.isdistcd) s.isdistcd.reset();
            s.gitchsubject = 1;
            s.ggroupmgt = l.reach.ggroupmgt;
            s.gtimeseries = l.reach.gtimeseries;
            c.rank = suffixRank(l.layout) + (*s.isyear == test::side::kYear ? 0 : 50);
            out["school " + schoolFamily(l.layout)].push_back(std::move(c));
        }
        for (const auto& l : test::side::leaves(cluster)) {
            Candidate c{l.event, l.code, l.sel, {}, l.answer, l.name, suffixRank(l.name)};
            out[std::string(l.event) + " " + test::side::family(l.name)].push_back(std::move(c));
        }
        // The enrolment events of codes 1-40 (their families; the demo's one district stands
        // for the state's).
        for (const leaf::Leaf& l : an::enrolment::leaves()) {
            if (l.reach.isdistcd != "2301") continue;
            Candidate c{l.event, l.code, test::side::base(2, cluster), l.answers, 1, l.layout, 0};
            rt::ReportSelection& s = c.sel;
            s.iilevel = l.reach.iilevel;
            s.iirep_type = l.reach.iirep_type;
            s.isyear = an::enrolment::yearReaching(l, {test::side::kYear, "2011-12", "2010-11"});
            s.ggroupmgt = l.reach.ggroupmgt;
            s.gcommon = l.reach.gcommon;
            s.giinfosystem = l.reach.giinfosystem;
            s.gi_entrylevel = std::min(*l.reach.iilevel, 2);
            c.rank = suffixRank(l.layout) + (*s.isyear == test::side::kYear ? 0 : 50);
            auto& family = out["enr " + test::side::family(l.layout)];
            // A leaf of every year shown in 2012-13 is also tried in 2011-12, for the family whose
            // report year the census holds in another form only (the report refuses it).
            if (*s.isyear == test::side::kYear && an::enrolment::yearReaching(l, {"2011-12"}) == "2011-12") {
                Candidate earlier = c;
                earlier.sel.isyear = "2011-12";
                earlier.rank += 1000;
                earlier.earlierYear = true;
                family.push_back(std::move(earlier));
            }
            family.push_back(std::move(c));
        }
        // The enrolment codes 41-49: each leaf at its level and population entry level, its
        // questions answered as the leaf asks, without and with a management group.
        for (const an::enr41::Rule& l : an::enr41::rules())
            for (bool group : {false, true}) {
                if (group && !l.group) continue;
                const std::string name = an::enr41::layoutName(l, group);
                std::vector<int> answers;
                if (an::enr41::firstQuestion(l.code) != an::enr41::Q::None)
                    answers.push_back(l.answer == an::enr41::Ans::No ? 2 : 1);
                if (an::enr41::asksLevel(l.code) && l.answer == an::enr41::Ans::Yes)
                    answers.push_back(l.level2 == an::enr41::Ans::No ? 2 : 1);
                Candidate c{"Ue_View_AnaRep_Enr41To50", l.code, test::side::base(2, cluster), answers, 1, name, 0};
                rt::ReportSelection& s = c.sel;
                s.iilevel = l.level == an::enr41::Lv::L1 ? 1 : l.level == an::enr41::Lv::L2 ? 2 : 0;
                s.iirep_type = l.type == an::enr41::Ty::Is4 ? 4 : 1;
                s.gi_entrylevel = l.entry == an::enr41::Entry::E1 ? 1 : l.entry == an::enr41::Entry::E2 ? 2 : 0;
                s.ggroupmgt = group;
                s.iimgt_array = {1, 2};
                s.gicaste = 0;
                c.rank = suffixRank(name);
                out["enr41 " + test::side::family(name)].push_back(std::move(c));
            }
        // The comparison codes (category 0, through the school dispatcher), in the compiled year
        // of each leaf's band; the state-33 members are another state's.
        for (const leaf::Leaf& l : an::compare::leaves()) {
            if (l.reach.gstatcd) continue;
            Candidate c{"Ue_View_AnaRep_Sch", l.code, test::side::base(0, cluster), {}, 1, l.layout, 0};
            rt::ReportSelection& s = c.sel;
            s.iilevel = l.reach.iilevel;
            s.iirep_type = l.reach.iirep_type;
            s.ggroupmgt = l.reach.ggroupmgt;
            s.gtimeseries = l.reach.gtimeseries;
            s.iiwith = l.reach.iiwith;
            const std::string& year = *l.reach.isyear;
            s.isyear = year >= test::side::kYear ? test::side::kYear : year > "2008-09" ? "2011-12" : year;
            c.rank = suffixRank(l.layout) + (*s.isyear == test::side::kYear ? 0 : 50);
            out["compare " + libraryFamily(an::compare::familyOf(l.layout), l.layout)].push_back(std::move(c));
        }
        for (auto& [key, list] : out)
            std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.rank < b.rank; });
        return out;
    }

    struct Run {
        std::unique_ptr<an::StoreSurface> dw;
        long long rows = 0;
    };
    Run run(const Candidate& c) {
        static_cast<rt::ReportSelection&>(g) = c.sel;
        ui.sequence = c.sequence;
        ui.next = 0;
        ui.answer = c.answer;
        ui.others.clear();
        Run r{std::make_unique<an::StoreSurface>(ctx), 0};
        an::AnaWindowHost host;
        an::AnaReport w(ctx, *r.dw, host);
        w.open(c.code, c.event);
        EXPECT_TRUE(w.runPosted()) << c.layout;
        EXPECT_TRUE(ui.others.empty()) << c.layout << ": " << ui.others.front();
        // a leaf counts only where its selection reaches it
        r.rows = text::lower(r.dw->dataObject()) == text::lower(c.layout) ? w.rows : 0;
        (void)tran.rollback();
        return r;
    }

    std::unique_ptr<test::TestDb> dbx;
    db::Transaction tran;
    rt::Registry registry;
    rt::Globals g;
    Answers ui;
    rt::Context ctx{registry, g, tran, ui};
    std::string cluster;
    host::LayoutFamilies school;
};

TEST_P(FamilyPages, EachFamilyPrintsItsFiguresUnderItsHeadingsAsStored) {
    const std::string dir = "golden/families/" + test::backendName(backend());
    std::filesystem::create_directories(dir);
    std::map<std::string, std::string> pages;
    int stored = 0, computed = 0, addsUp = 0, grid = 0, unchecked = 0, census = 0, rowTotals = 0;
    std::set<std::string> partless;
    for (const auto& [family, list] : candidates()) {
        if (!shard().holds(family)) continue;
        SCOPED_TRACE(family);
        // The first leaf with two rows or more, else the first with one; at most eight tried, then
        // the earlier years' leaves while none had rows.
        const Candidate* chosen = nullptr;
        long long chosenRows = 0;
        for (size_t i = 0, tried = 0; i < list.size() && chosenRows < 2; ++i) {
            if (list[i].earlierYear ? chosenRows > 0 : tried++ >= 8) continue;
            const Run r = run(list[i]);
            if (r.rows > chosenRows) {
                chosen = &list[i];
                chosenRows = r.rows;
            }
        }
        std::ostringstream block;
        if (!chosen) {
            block << "# " << list.front().layout << ": no rows on the demo census\n";
            pages[family] = block.str();
            continue;
        }
        const Run r = run(*chosen);
        SCOPED_TRACE(chosen->layout);
        an::StoreSurface& dw = *r.dw;
        dw.store().setClock("2026-12-15 08:30:00");
        const ui::ReportDocument doc(dw.store(), ui::RenderOptions{100, false});
        std::string file = family;
        for (char& ch : file)
            if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') ch = '-';
        const std::string pdf = dir + "/" + file + ".pdf";
        ASSERT_EQ(ui::writePdf(doc, pdf).error(), "");
        grid += test::checkGrid(doc, pdf, std::min(doc.pageCount(), 2));
        const test::FigureCount n = test::checkFigures(doc, dw.store());
        stored += n.stored;
        computed += n.computed;
        addsUp += n.addsUp;
        unchecked += static_cast<int>(n.unchecked.size());
        const test::TotalCount t = test::checkRowTotals(doc, dw.store());
        rowTotals += t.checked;
        for (const auto& h : t.partless) partless.insert(h);  // headings of "Total" over nothing beside it to add
        for (const CensusFigure& f : kCensusFigures) {
            if (family != f.family) continue;
            SCOPED_TRACE(std::string(f.column) + " of " + f.key);
            ++census;
            long long row = 0;
            for (long long i = 1; i <= dw.store().rowCount() && !row; ++i)
                if (dw.store().getItemText(i, f.keyColumn) == f.key) row = i;
            ASSERT_GT(row, 0) << "no row " << f.key;
            std::optional<double> want;
            ASSERT_EQ(tran.selectInto(f.sql, {db::Value(*chosen->sel.isyear)}, {&want}), 0) << tran.SQLErrText;
            const db::Value got = dw.store().getItem(row, f.column);
            EXPECT_EQ(got.isNull() ? 0.0 : got.toDouble(), want.value_or(0)) << f.sql;
            (void)tran.rollback();
        }
        const auto& s = chosen->sel;
        block << "# " << chosen->layout << ": " << chosen->event << " code " << chosen->code << " level "
              << s.iilevel.value_or(-1) << " type " << s.iirep_type.value_or(-1) << " " << s.isyear.value_or("") << ", "
              << r.rows << " rows, " << doc.pageCount() << " page(s)\n";
        const auto lines = test::pdfLines(pdf, 1);
        for (size_t i = 0; i < lines.size() && i < kGoldenLines; ++i) block << lines[i] << "\n";
        if (lines.size() > kGoldenLines) block << "# ... " << lines.size() - kGoldenLines << " more line(s)\n";
        pages[family] = block.str();
    }
    std::cout << pages.size() << " families of " << shard().name() << " on " << test::backendName(backend()) << ": "
              << stored << " printed values, " << computed << " computed figures and " << addsUp
              << " column totals and " << rowTotals << " row totals checked (" << partless.size()
              << " kinds of total with no parts beside them, " << unchecked
              << " texts and expressions of other kinds not), " << grid << " figures under their headings\n";
    ASSERT_FALSE(pages.empty());
    const auto held = std::count_if(std::begin(kCensusFigures), std::end(kCensusFigures),
                                    [&](const CensusFigure& f) { return shard().holds(f.family); });
    EXPECT_EQ(census, held) << "a family of the census figures has no page";

    test::checkGoldenPages(
        kGolden, pages, [&](const std::string& family) { return shard().holds(family); },
        "# The first page of each report family on the demo census (tests/golden/family_golden_test.cpp).\n"
        "# Written in build/tests by TAVO_GOLDEN_WRITE=1 ./test_golden --gtest_filter='*FamilyPages*SQLite*'.\n");
}

INSTANTIATE_TEST_SUITE_P(Backends, FamilyPages,
                         ::testing::Combine(::testing::ValuesIn(test::backends()),
                                            ::testing::ValuesIn(test::shards(8))),
                         [](const auto& i) {
                             return test::backendName(std::get<0>(i.param)) + "_" + std::get<1>(i.param).name();
                         });

}  // namespace
