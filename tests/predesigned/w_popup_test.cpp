// The legacy report window on the compiled demo census, drawn offscreen: every code of its view
// table at each selection its case tells apart (the whole district or a block, the district or
// block level of a time series, schools with or without a facility) opens the window, shows its
// report in preview with the district heading and saves the same CSV on every backend; the
// command line prints a report once per block into a folder of PDFs; every layout of the three
// tables takes its leaf's arguments; a few reports' figures are the census's.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QStatusBar>
#include <filesystem>
#include <fstream>

#include "analytical/report_surface.h"
#include "host/menus.h"
#include "host/startup.h"
#include "platform/ui/controls.h"
#include "predesigned/builders.h"
#include "predesigned/legacy_tables.h"
#include "predesigned/popup.h"
#include "predesigned/w_popup.h"
#include "tests/analytical/save_as_driver.h"
#include "tests/support/demo_session.h"

using namespace tavo;
namespace lg = tavo::predesigned::legacy;

namespace {

const char* const kYear = "2012-13";

void settle() {
    for (int i = 0; i < 6; ++i) QApplication::processEvents();
}

// The demo census of one backend with the pre-designed builders run for the year.
struct Census {
    explicit Census(test::Backend backend) : dbx((test::qtApp(), backend)) {
        test::writeDemo(dbx, test::DemoCensus().of(40));
        dbx.connect(tran);
        host::loadLibraries(registry, host::defaultLayoutRoot());
        host::registerWindows(windows);
        catalogue::runSetup(ctx);
        for (const predesigned::BuilderDef& d : predesigned::builders())
            EXPECT_EQ(ctx.call(d.name, {kYear}).toInt(), 0) << d.name;
        EXPECT_EQ(tran.commit(), 0);
        ui.boxes.clear();
        (void)tran.selectInto("SELECT MIN(BlkCd) FROM KARVO_P_School WHERE Ac_Year = ?", {kYear}, {&block});
        (void)tran.selectInto("SELECT MIN(SchCd) FROM KARVO_P_School WHERE BlkCd = ? AND Ac_Year = ?", {block, kYear},
                              {&school});
        tran.commitOrRollback();
    }
    test::TestDb dbx;
    db::Transaction tran;
    rt::Registry registry;
    ui::WindowRegistry windows;
    rt::Globals g;
    rt::ScriptedServices ui;
    rt::Context ctx{registry, g, tran, ui, &windows};
    std::optional<std::string> block, school;
};

// The selections a case tells apart: the block ("00" the whole district, null, or a block), the
// level of a time series and whether the schools have the facility.
struct Selection {
    std::optional<std::string> blk;
    int level = 1, with = 1;
    std::string label() const {
        return "block " + blk.value_or("null") + " level " + std::to_string(level) + " with " + std::to_string(with);
    }
};

std::vector<Selection> selectionsOf(const lg::Case& c, const std::string& block) {
    switch (c.variant) {
        case lg::Variant::TestA:
        case lg::Variant::TestB:
        case lg::Variant::Dist00: return {{"00"}, {block}};
        case lg::Variant::BlkNull: return {{std::nullopt}, {block}};
        case lg::Variant::With: return {{"00", 1, 1}, {"00", 1, 2}};
        case lg::Variant::ByLevel: return {{"00", 1}, {"00", 2}};
        default: break;
    }
    // A report of one block takes the block; the district's reports the whole district.
    const bool blockFirst = !c.args.empty() && c.args.front() == lg::Arg::Blk;
    if (c.header == lg::Header::DistrictLine) return {{"00", 1}, {"00", 2}};
    return {{blockFirst && c.code < 15 ? block : "00"}};
}

// Every code of the view table, through the window: rows, the preview and no box; saves gets the
// CSV of each code and selection.
void showEveryCode(test::Backend backend, test::SavesByReport& saves) {
    Census c(backend);
    ASSERT_TRUE(c.block && c.school);
    test::TempDir dir;
    int shown = 0, empty = 0;
    for (const lg::Case& k : lg::viewCases()) {
        if (k.action != lg::Action::Show) continue;
        for (const Selection& s : selectionsOf(k, *c.block)) {
            const std::string key = "code " + std::to_string(static_cast<int>(k.code)) + " " + s.label();
            SCOPED_TRACE(key);
            c.g = rt::Globals();
            c.g.isyear = kYear;
            c.g.isdistcd = c.block->substr(0, 4);
            c.g.isblk = s.blk;
            c.g.issch = c.school;
            c.g.iilevel = s.level;
            c.g.iiwith = s.with;
            c.ui.boxes.clear();
            QPointer<predesigned::w_popup> w =
                dynamic_cast<predesigned::w_popup*>(ui::openWindow(c.ctx, "w_popup", ui::Message::ofNumber(k.code)));
            ASSERT_NE(w, nullptr);
            settle();
            if (c.ui.boxes.size() == 1 && c.ui.boxes[0].text == lg::kNoRowsView) {
                // No school of the small census answers the report: said, and the window closes.
                EXPECT_TRUE(w.isNull() || !w->isVisible());
                ++empty;
                continue;
            }
            for (const auto& b : c.ui.boxes) ADD_FAILURE() << b.title << ": " << b.text;
            ASSERT_FALSE(w.isNull()) << "the window closed";
            EXPECT_GT(w->core().rows, 0) << w->dw_1->dataObject();
            EXPECT_TRUE(w->dw_1->store().printPreview());
            EXPECT_EQ(w->dw_1->store().zoom(), 90);
            EXPECT_TRUE(w->st_list->isHidden());
            EXPECT_TRUE(ui::menuItem(w, "m_printpreview")->isChecked());
            EXPECT_EQ(w->status->currentMessage(), "Ready");
            if (k.header == lg::Header::TDname || k.header == lg::Header::DistrictLine) {
                EXPECT_EQ(w->dw_1->Describe((s.level == 2 && k.header == lg::Header::DistrictLine ? "t_dname1" : "t_dname") +
                                            std::string(".Text")),
                          "District: " + c.g.gdist.value_or("?"));
            }
            saves[key] = test::renderAndSaveCsv(w->dw_1->store(), dir);
            ++shown;
            w->close();
            settle();
        }
    }
    EXPECT_GT(shown, 140);
    EXPECT_LT(empty, 5);
}

TEST(PopupDemo, EveryCodeShowsItsReportWithTheSameRowsOnEveryBackend) {
    EXPECT_FALSE(test::sameOnEveryBackend(showEveryCode).empty());
}

class PopupWindow : public ::testing::TestWithParam<test::Backend> {};

// The figures of a few reports against the census: the schools of the block summary and of the
// table by management are the year's schools in operation, the stages of the enrolment summary
// add up to the pupils of classes 1 - 8, and the schools with and without drinking water are
// every school.
TEST_P(PopupWindow, TheFiguresAreTheCensussFigures) {
    Census c(GetParam());
    auto count = [&](const std::string& sql) {
        std::optional<std::int64_t> n;
        EXPECT_EQ(c.tran.selectInto(sql, {kYear}, {&n}), 0) << c.tran.SQLErrText;
        c.tran.commitOrRollback();
        return n.value_or(-1);
    };
    const std::int64_t schools = count("SELECT COUNT(*) FROM KARVO_KeyVar WHERE Ac_Year = ? AND COALESCE(SchStatus, 1) = 0");
    const std::int64_t pupils = count("SELECT SUM(EnrB + EnrG) FROM KARVO_P_School WHERE Ac_Year = ?");
    ASSERT_GT(schools, 0);
    auto show = [&](double code, int with = 1) {
        c.g = rt::Globals();
        c.g.isyear = kYear;
        c.g.isblk = std::string("00");
        c.g.iiwith = with;
        auto dw = std::make_unique<analytical::StoreSurface>(c.ctx);
        lg::PopupHost host;
        lg::Popup w(c.ctx, *dw, host);
        w.open(code);
        EXPECT_TRUE(w.runPosted());
        EXPECT_FALSE(host.closed) << code;
        return dw;
    };
    auto total = [](const layout::DataStore& s, const std::string& col) {
        std::int64_t t = 0;
        for (long long r = 1; r <= s.rowCount(); ++r) t += s.getItem(r, col).toInt();
        return t;
    };
    auto blkSum = show(7);
    EXPECT_EQ(blkSum->store().dataObject(), "Dw_Rpt_BlkSum");
    EXPECT_EQ(total(blkSum->store(), "c1"), schools);
    EXPECT_EQ(total(blkSum->store(), "c4") + total(blkSum->store(), "c5"), total(blkSum->store(), "c6"));
    EXPECT_EQ(total(blkSum->store(), "c6"), pupils);
    auto byMgt = show(15);
    EXPECT_EQ(total(byMgt->store(), "tot"), schools);
    auto enr = show(25);
    EXPECT_EQ(enr->store().dataObject(), "Dw_Rpt_EnrSummary_Dist");
    std::int64_t stages = 0;
    for (const char* col : {"c1", "c2", "c3", "c4"}) stages += total(enr->store(), col);
    EXPECT_EQ(stages, total(enr->store(), "tot"));
    EXPECT_EQ(stages, pupils);
    auto with = show(140, 1), without = show(140, 2);
    EXPECT_EQ(with->store().dataObject(), "dw_rpt_schwithwater_dist_2k6_List");
    EXPECT_EQ(without->store().dataObject(), "dw_rpt_schwithoutwater_dist_2k6_List");
    EXPECT_GT(with->store().rowCount(), 0);
    EXPECT_EQ(with->store().rowCount() + without->store().rowCount(), schools);
}

// The frame: the result menu, st_list before a report, dw_1 fitted to the window on resize; an
// empty report says so and closes the window.
TEST_P(PopupWindow, FitsTheReportToTheWindowAndClosesOnAnEmptyReport) {
    Census c(GetParam());
    c.g.isyear = "1999-00";  // no compiled year: no rows
    c.g.isblk = std::string("00");
    QPointer<predesigned::w_popup> w =
        dynamic_cast<predesigned::w_popup*>(ui::openWindow(c.ctx, "w_popup", ui::Message::ofNumber(7)));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "T A V O 2 0 0 1 - R e p o r t s");
    EXPECT_EQ(w->st_list->text(), "Double click on the report to see the list.");
    for (const char* item : {"m_printpreview", "m_printall"}) EXPECT_NE(ui::menuItem(w, item), nullptr) << item;
    w->resize(800, 600);  // before the posted events run
    QApplication::sendPostedEvents(w, QEvent::Resize);
    EXPECT_EQ(w->dw_1->size(), predesigned::w_popup::reportSize(QSize(800, 600)));
    EXPECT_EQ(predesigned::w_popup::reportSize(QSize(800, 600)), QSize(800 - 18, 600 - 53));
    settle();
    ASSERT_EQ(c.ui.boxes.size(), 1u);
    EXPECT_EQ(c.ui.boxes[0].title, "T A V O 2 0 0 1 - R e p o r t s");
    EXPECT_EQ(c.ui.boxes[0].text.rfind("No Rows Retrieved.", 0), 0u);
    EXPECT_TRUE(w.isNull() || !w->isVisible());
}

// `tavo popup --print-all`: the blocks' reports of code 2 as one PDF each, only those with rows.
TEST_P(PopupWindow, TheCommandLinePrintsEveryBlockIntoAFolder) {
    Census c(GetParam());
    std::vector<std::string> blocks;
    {
        db::Cursor cur = c.tran.declare("SELECT DISTINCT BlkCd FROM KARVO_P_School WHERE Ac_Year = ? AND DistCd = ? ORDER BY BlkCd");
        ASSERT_EQ(cur.open({db::Value(kYear), db::Value(c.block->substr(0, 4))}), 0);
        std::optional<std::string> b;
        while (cur.fetch({&b}) == 0) blocks.push_back(*b);
    }
    c.tran.commitOrRollback();
    test::TempDir out;
    const auto r = test::runTavo({"popup", "--db", c.dbx.connectString(), "--code", "2", "--year", kYear, "--district",
                                  c.block->substr(0, 4), "--block", *c.block, "--print-all", "--folder", out.path()});
    EXPECT_EQ(r.code, 0) << r.output;
    for (const std::string& b : blocks) {
        const std::string pdf = out.file("Dw_Rpt_BlkAggr " + b + ".pdf");
        EXPECT_TRUE(std::filesystem::exists(pdf)) << pdf << "\n" << r.output;
    }
    EXPECT_NE(r.output.find(std::to_string(blocks.size()) + " report(s) printed"), std::string::npos) << r.output;
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

size_t filesIn(const std::string& dir) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
    return n;
}

// Without --district the command takes the census's first district by code (the heading names
// it), as --district with that code does.
TEST_P(PopupWindow, TheCommandLineTakesTheFirstDistrictByCode) {
    Census c(GetParam());
    std::string first, name;
    ASSERT_EQ(c.tran.selectInto("SELECT MIN(DistCd) FROM KARVO_District", {}, {&first}), 0);
    ASSERT_EQ(c.tran.selectInto("SELECT DistName FROM KARVO_District WHERE DistCd = ?", {db::Value(first)}, {&name}),
              0);
    // A second district, first by name, after it by code.
    ASSERT_EQ(c.tran.execute("INSERT INTO KARVO_District (DistCd, DistName, StatName) VALUES ('2399', 'Aaron', 'S')"),
              0);
    ASSERT_EQ(c.tran.commit(), 0);
    test::TempDir out;
    auto run = [&](std::vector<std::string> more, const std::string& file) {
        // A block's list names its district; the district is the one chosen.
        std::vector<std::string> a = {
            "popup", "--db",   c.dbx.connectString(), "--code", "8", "--block", *c.block, "--year",
            kYear,   "--save", out.file(file)};
        a.insert(a.end(), more.begin(), more.end());
        const auto r = test::runTavo(a);
        EXPECT_EQ(r.code, 0) << r.output;
        std::ifstream in(out.file(file), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const std::string byDefault = run({}, "default.psr");
    EXPECT_NE(byDefault.find("District: " + name), std::string::npos) << byDefault;
    EXPECT_EQ(byDefault, run({"--district", first}, "first.psr"));
    // The block of one district with another district is refused, as the batch refuses it.
    const test::TavoResult other =
        test::runTavo({"popup", "--db", c.dbx.connectString(), "--code", "8", "--block", *c.block, "--year", kYear,
                       "--district", "2399", "--save", out.file("other.psr")});
    EXPECT_EQ(other.code, 2) << other.output;
    EXPECT_NE(other.output.find("the block " + *c.block + " is not a block of the district 2399"), std::string::npos)
        << other.output;
    EXPECT_FALSE(std::filesystem::exists(out.file("other.psr")));
    // The blocks of every district under one heading: not the chosen district's name.
    const test::TavoResult all = test::runTavo(
        {"popup", "--db", c.dbx.connectString(), "--code", "7", "--year", kYear, "--save", out.file("all.psr")});
    EXPECT_EQ(all.code, 0) << all.output;
    const std::string every = test::readFile(out.file("all.psr"));
    EXPECT_NE(every.find("All districts"), std::string::npos);
    EXPECT_EQ(every.find("District: " + name), std::string::npos);
}

// The verification cards from the command line: asked and printed once with --print-all; a year
// without a school in the older master records is said, nothing asked, and the exit code is 1.
TEST_P(PopupWindow, TheCommandLinePrintsTheCardsOnceOrSaysThereIsNoSchool) {
    Census c(GetParam());
    const std::string blk = *c.block;
    // The demo's older master records are of an earlier year: the block's schools of this year are
    // added to them; another year of the census keeps none.
    const char* const without = "2011-12";
    ASSERT_EQ(c.tran.execute("INSERT INTO Tavo2k_Master (SchCode, Ac_Year, ChkBit) SELECT DISTINCT SchCd, Ac_Year, 1 "
                             "FROM KARVO_KeyVar WHERE BlkCd = ? AND Ac_Year = ?",
                             {db::Value(blk), db::Value(kYear)}),
              0);
    ASSERT_EQ(c.tran.commit(), 0);
    std::int64_t schools = 0, none = 0;
    const char* const countSql =
        "SELECT COUNT(DISTINCT SchCode) FROM Tavo2k_Master WHERE SchCode LIKE ? || '%' AND Ac_Year = ?";
    ASSERT_EQ(c.tran.selectInto(countSql, {db::Value(blk), db::Value(kYear)}, {&schools}), 0);
    ASSERT_EQ(c.tran.selectInto(countSql, {db::Value(blk), db::Value(without)}, {&none}), 0);
    c.tran.commitOrRollback();
    ASSERT_GT(schools, 0);
    ASSERT_EQ(none, 0);
    const char* const ask = "Are you sure to print school data verification card.";
    const char* const over = "Printing of school data verification card over.";
    struct Case {
        std::string year;
        int code;
        size_t asked;
        bool cards;
        std::string says;  // "" the count of the cards printed
    };
    const Case cases[] = {{kYear, 0, 1, true, ""}, {without, 1, 0, false, lg::noSchoolsText(blk, without)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.year);
        test::TempDir out;
        const auto r = test::runTavo({"popup", "--db", c.dbx.connectString(), "--code", "12", "--year", k.year,
                                      "--block", blk, "--print-all", "--folder", out.path(), "--yes"});
        EXPECT_EQ(r.code, k.code) << r.output;
        EXPECT_EQ(count(r.output, ask), k.asked) << r.output;
        EXPECT_EQ(count(r.output, over), k.asked) << r.output;
        // A card a school (with rows), printed once.
        const size_t cards = filesIn(out.path());
        EXPECT_EQ(cards > 0, k.cards) << r.output;
        EXPECT_LE(cards, static_cast<size_t>(schools));
        const std::string says = k.says.empty() ? std::to_string(cards) + " verification card(s) printed" : k.says;
        EXPECT_EQ(count(r.output, says), 1u) << r.output;
    }
}

// Every layout of the three tables, the older ones' own too: found by its name as the tables write
// it, declaring the arguments of its leaf in order and type, and retrieved with them on the census.
TEST_P(PopupWindow, EveryLayoutOfTheTablesTakesItsArgumentsAndRetrieves) {
    Census c(GetParam());
    c.g.isyear = kYear;
    c.g.isblk = c.block;
    c.g.issch = c.school;
    c.g.gdist = std::string("-");
    for (const leaf::Leaf& l : lg::leaves()) {
        SCOPED_TRACE(l.layout);
        layout::DataStore dw(&c.registry);
        ASSERT_TRUE(dw.setDataObject(l.layout)) << dw.lastError();
        EXPECT_EQ(dw.layout()->name, l.layout);
        const auto& args = dw.layout()->arguments;
        ASSERT_EQ(args.size(), l.args.size());
        for (size_t i = 0; i < args.size(); ++i) {
            const bool text = lg::argName(l.args[i]).find(":string") != std::string::npos;
            EXPECT_EQ(args[i].type == layout::ArgType::String, text) << i;
        }
        dw.setTransObject(&c.tran);
        EXPECT_GE(dw.retrieve(lg::values(l.args, c.g, 5)), 0) << dw.lastError();
        c.tran.commitOrRollback();
    }
    // A name that differs only in case is another layout: the batch's time series of 7 arguments.
    for (const char* twin : {"Dw5_cndclass", "Dw5_SchByenr"}) {
        layout::DataStore dw(&c.registry);
        ASSERT_TRUE(dw.setDataObject(twin)) << dw.lastError();
        EXPECT_EQ(dw.layout()->name, twin);
        EXPECT_EQ(dw.layout()->arguments.size(), 7u) << twin;
    }
}

// The frame's Reports > "Older Reports by Code..." is the road to the window: the chooser sets the
// year, district and block and opens w_popup with the code; the result menu then reaches its
// output events; wf_newsheet opens the chooser again on the code shown last, and Escape closes it.
TEST_P(PopupWindow, TheFramesMenuOpensItWithACodeAndItsMenuReachesTheOutputEvents) {
    Census c(GetParam());
    ASSERT_TRUE(c.block.has_value());
    host::registerMenus();
    ui::Frame frame(c.ctx, "w_main_rep");
    ASSERT_TRUE(ui::buildMenu("m_stdist", frame.menuBar(), frame));
    QAction* item = ui::menuItem(&frame, "m_olderreports");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    std::vector<double> offered;  // the code each chooser opened on
    bool pick = true, escaped = false;
    c.windows.setModalDriver([&](ui::Window& shown) {
        auto* d = dynamic_cast<predesigned::w_popup_choose*>(&shown);
        ASSERT_NE(d, nullptr);
        offered.push_back(d->ddlb_code->currentData().toDouble());
        if (!pick) {
            // Escape closes the chooser, as its Close button does.
            for (QShortcut* s : d->findChildren<QShortcut*>())
                if (s->key() == QKeySequence(Qt::Key_Escape)) emit s->activated();
            escaped = !d->isVisible();
            return;
        }
        d->ddlb_year->setCurrentIndex(d->ddlb_year->findText(kYear));
        d->ddlb_dist->setCurrentIndex(d->ddlb_dist->findData(QString::fromStdString(c.block->substr(0, 4))));
        d->ddlb_blk->setCurrentIndex(d->ddlb_blk->findData(QString::fromStdString(*c.block)));
        d->ddlb_code->setCurrentIndex(d->ddlb_code->findData(7.0));
        d->cb_show->click();
    });
    item->trigger();
    settle();
    QPointer<predesigned::w_popup> w = ui::findWindow<predesigned::w_popup>("w_popup");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(c.g.isyear, std::optional<std::string>(kYear));
    EXPECT_EQ(c.g.isblk, c.block);
    const lg::Case* seven = lg::findCase(lg::viewCases(), 7.0);
    ASSERT_NE(seven, nullptr);
    const lg::Chosen chosen =
        lg::choose(seven->variant, seven->first, seven->second, seven->args, seven->argsSecond, c.g);
    ASSERT_NE(chosen.layout, nullptr);
    EXPECT_EQ(w->dw_1->store().dataObject(), chosen.layout);
    EXPECT_GT(w->dw_1->store().rowCount(), 0);

    // Output events through the window's own menu.
    ui::menuItem(w, "m_printpreview")->trigger();
    EXPECT_FALSE(w->dw_1->store().printPreview());
    ui::menuItem(w, "m_printpreview")->trigger();
    EXPECT_TRUE(w->dw_1->store().printPreview());
    test::TempDir out;
    const std::string csv = out.file("seven.csv");
    test::answerSaveAs(csv, layout::SaveAsType::CSVHeaders);
    ui::menuItem(w, "m_saveas")->trigger();
    ui::setReportDialogDriver({});
    std::ifstream in(csv);
    std::string header;
    EXPECT_TRUE(std::getline(in, header) && !header.empty()) << csv;

    pick = false;
    EXPECT_EQ(w->trigger("wf_newsheet"), 1);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[1], 7.0);
    EXPECT_TRUE(escaped);
    EXPECT_EQ(w->trigger("wf_closesheet"), 1);
    EXPECT_TRUE(c.ui.unexpected.empty());
    if (w) w->close();
}
INSTANTIATE_TEST_SUITE_P(Backends, PopupWindow, ::testing::ValuesIn(test::backends()),
                         [](const auto& info) { return test::backendName(info.param); });

}  // namespace
