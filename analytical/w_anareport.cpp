/*
 * Builds the report window's controls and joins them to the report core. User actions and named
 * window events go into core_, which does the report work and answers through two adapters:
 * surface_ over the report control, and Host over the list, buttons, labels and page fields. The
 * widgets have to exist before the adapters, and the adapters before the core, because each is
 * built on references to the ones before. The end of the code makes the window known by name and
 * prepares a selection for its screenshot.
 */
#include "analytical/w_anareport.h"
#include "analytical/w_report_opt_preview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "analytical/launch.h"
#include "analytical/w_report_surface.h"
#include "platform/ui/controls.h"
#include "platform/ui/host_services.h"
#include "platform/ui/screenshot.h"

namespace tavo::analytical {

// The static inside the function is built on the first call and shared by every report window. It
// stays an empty function until setFileDialog assigns one through the returned reference.
FileDialog& reportFileDialog() {
    static FileDialog f;
    return f;
}

void w_anareport::setFileDialog(FileDialog f) { reportFileDialog() = std::move(f); }

// What the core asks of the window beyond what every report window does.
class w_anareport::Host : public ControlHost<AnaWindowHost> {
public:
    // The dw_1 and status pointers are dereferenced here, so both widgets must already be made.
    // core_ is still null at this point; the lambda looks it up through the window only when
    // posted work runs.
    explicit Host(w_anareport& w)
        : ControlHost<AnaWindowHost>(w, *w.dw_1, *w.status, [&w] { w.core_->runPosted(); }), a_(w) {}
    void setFocus() override { a_.setFocus(); }
    void maximize() override {
        AnaWindowHost::maximize();
        ui::showMaximized(&a_);
    }
    void setTitle(const std::string& text) override {
        AnaWindowHost::setTitle(text);
        a_.setWindowTitle(QString::fromStdString(text));
    }
    void setTotalRecords(const std::string& text) override {
        AnaWindowHost::setTotalRecords(text);
        a_.st_totrec->setText(QString::fromStdString(text));
    }
    void enableSaveData(bool on) override {
        AnaWindowHost::enableSaveData(on);
        // The result of the menu lookup is tested, so a menu without this item leaves only the
        // base class's part done.
        if (QAction* act = ui::menuItem(&a_, "m_savedata")) act->setEnabled(on);
    }
    // Rebuilds the drill-down list from the core's items and index, so the core stays the one
    // holder of the drill state.
    void drillChanged() override {
        AnaReport& c = *a_.core_;
        QComboBox* l = a_.ddlb_list;
        // Clearing, filling and selecting below would otherwise send the list's change signals for
        // a half-built list.
        const QSignalBlocker block(l);
        l->clear();
        for (const std::string& item : c.listItems()) l->addItem(QString::fromStdString(item));
        l->setCurrentIndex(c.listIndex());
        // An index of -1 means no current item; the focus then stays where it is, as it does when
        // the list is disabled.
        if (c.listIndex() >= 0 && l->isEnabled()) l->setFocus();
    }
    void enableDrillDown(bool on) override {
        AnaWindowHost::enableDrillDown(on);
        a_.ddlb_list->setEnabled(on);
        // Back goes one level up: at the state level there is none.
        a_.cb_back->setEnabled(on && a_.core_->canGoBack());
    }
    void graphChanged() override { a_.cb_graph->setText(QString::fromStdString(a_.core_->graphText())); }
    void pageFieldsChanged() override {
        a_.em_page2print->setEnabled(a_.core_->printSelected());
        a_.em_page2printupto->setEnabled(a_.core_->printSelected());
    }
    std::string outputPath(const std::string& oldPath) override {
        const std::string path = ui::mapOutputPath(oldPath);
        // Creates the folder of the mapped path with any missing parents; a folder that already
        // exists is no failure. The file itself is left to the writer.
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
        return path;
    }
    void openViewer(const std::string& path) override {
        AnaWindowHost::openViewer(path);
        ui::openWindow(a_.ctx(), "w_viewlog", ui::Message::ofText(path));
    }
    void compileNotice(const std::string& text) override {
        AnaWindowHost::compileNotice(text);
        a_.st_notice->setText(QString::fromStdString(text));
        // An empty text takes the notice off the window, so the layout gives its height back to
        // the report.
        a_.st_notice->setVisible(!text.empty());
    }

private:
    w_anareport& a_;
};

w_anareport::w_anareport(rt::Context& ctx) : ui::Window(ctx, "w_anareport", ui::Kind::Main) {
    setWindowTitle(QStringLiteral("View reports"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);
    setAutoFillBackground(true);

    auto* box = ui::menuColumn(*this, "m_result", menu, 4, 4);

    // The strip along the top edge, left to right.
    auto* strip = new QHBoxLayout;
    ddlb_list = make<QComboBox>("ddlb_list");
    ddlb_list->setEditable(false);
    ddlb_list->setMinimumContentsLength(28);
    ddlb_list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cb_back = make<QPushButton>("cb_back", QStringLiteral("&Back"));
    cb_graph = make<QPushButton>("cb_graph", QStringLiteral("&Graph"));
    cb_graph->setEnabled(false);
    cbx_printselected = make<QCheckBox>("cbx_printselected", QStringLiteral("Print Selected Page #"));
    // Both page fields start at 1 and disabled; pageFieldsChanged enables them when the core
    // reports that selected printing is on.
    auto pageField = [this](const char* name) {
        auto* f = make<QSpinBox>(name);
        f->setRange(1, 999);  // mask "###"
        f->setSingleStep(1);
        f->setValue(1);
        f->setEnabled(false);
        return f;
    };
    em_page2print = pageField("em_page2print");
    st_1 = make<QLabel>("st_1", QStringLiteral("Upto"));
    st_1->setEnabled(false);
    em_page2printupto = pageField("em_page2printupto");
    st_totrec = make<QLabel>("st_totrec");
    st_totrec->setEnabled(false);
    st_totrec->setMinimumWidth(140);
    gr_1 = make<QLabel>("gr_1", QStringLiteral("(None)"));  // the graph control, never given data
    gr_1->setEnabled(false);
    gr_1->hide();
    strip->addWidget(ddlb_list);
    strip->addWidget(cb_back);
    strip->addWidget(cb_graph);
    strip->addWidget(cbx_printselected);
    strip->addWidget(em_page2print);
    strip->addWidget(st_1);
    strip->addWidget(em_page2printupto);
    strip->addWidget(st_totrec);
    strip->addStretch(1);
    box->addLayout(strip);

    // Over the report: the districts of its year not compiled, when there are any.
    st_notice = make<QLabel>("st_notice");
    st_notice->setWordWrap(true);
    st_notice->setStyleSheet(QStringLiteral("QLabel { color: #a00000; background: #fff4d0; padding: 3px; }"));
    st_notice->hide();
    box->addWidget(st_notice);

    dw_1 = make<ui::ReportControl>("dw_1", ctx);
    // The stretch of 1 gives the report control the spare height.
    box->addWidget(dw_1, 1);
    status = make<QStatusBar>("status");
    box->addWidget(status);

    // The core keeps working through the surface and the host, so they are made first. The header
    // declares the members in this same order, and since members are destroyed in reverse, the
    // core goes before the two it uses.
    surface_ = std::make_unique<ControlSurface>(*dw_1);
    host_ = std::make_unique<Host>(*this);
    core_ = std::make_unique<AnaReport>(ctx, *surface_, *host_);
    dw_1->setPrintPageHandler([this](int page, int) { return core_->dw_1_printpage(page); });

    // activated comes only from a user's choice, even of the item already current, so refilling
    // the list in drillChanged starts no drill-down.
    connect(ddlb_list, &QComboBox::activated, this, [this](int index) {
        // The text is copied out first and captured by value, because handling the selection can
        // clear and refill the list.
        const std::string text = ddlb_list->itemText(index).toStdString();
        runHandler("ddlb_list::selectionchanged", [this, text] { core_->ddlb_list_selectionchanged(text); });
    });
    onClicked(cb_back, [this] { core_->cb_back_clicked(); });
    onClicked(cb_graph, [this] { core_->cb_graph_clicked(); });
    connect(cbx_printselected, &QCheckBox::toggled, this, [this](bool on) {
        runHandler("cbx_printselected::clicked", [this, on] { core_->cbx_printselected_clicked(on); });
    });
    // Connected after the field was given its starting 1, so the core hears of the text only from
    // the first later change.
    connect(em_page2print, &QSpinBox::textChanged, this,
            [this](const QString& t) { core_->page2printText = t.toStdString(); });
    connect(em_page2printupto, &QSpinBox::textChanged, this,
            [this](const QString& t) { core_->page2printuptoText = t.toStdString(); });
    resize(1000, 700);
}

// Defined here because unique_ptr needs the complete types of Host and ControlSurface to delete
// them, and the header only declares these.
w_anareport::~w_anareport() = default;

void w_anareport::onOpen() {
    ui::f_center_screen(this);
    cb_graph->hide();
    em_page2print->setEnabled(false);
    em_page2printupto->setEnabled(false);
    core_->open(message().number);
}

void w_anareport::forward(const char* event) { (void)core_->trigger(event); }  // failures are reported

void w_anareport::ue_postopen() { forward("ue_postopen"); }
void w_anareport::ue_sort() { forward("ue_sort"); }
void w_anareport::ue_filter() { forward("ue_filter"); }
void w_anareport::ue_saveas() { forward("ue_saveas"); }
void w_anareport::ue_print(QVariantList args) {
    std::optional<long> page;
    // The page is the second argument: (0, 3) prints page 3. With fewer than two arguments, or a
    // null second one, page stays empty and the whole report is meant.
    if (args.size() >= 2 && !args[1].isNull()) page = static_cast<long>(args[1].toLongLong());
    rt::runEvent(ctx(), "ue_print", [&] { core_->ue_print(page); });
}
void w_anareport::ue_preview() { forward("ue_preview"); }
void w_anareport::ue_savereport() { forward("ue_savereport"); }
void w_anareport::ue_showsql() { forward("ue_showsql"); }
void w_anareport::ue_save2xl() { forward("ue_save2xl"); }
void w_anareport::ue_savedata() { forward("ue_savedata"); }
void w_anareport::ue_delrow() { forward("ue_delrow"); }
void w_anareport::ue_printall() { forward("ue_printall"); }
void w_anareport::ue_show_report() { forward("ue_show_report"); }
void w_anareport::ue_view_anareport() { forward("ue_view_anareport"); }
void w_anareport::ue_generate_graph() { forward("ue_generate_graph"); }
void w_anareport::ue_view_anarep_enr() { forward("ue_view_anarep_enr"); }

ui::Window* openAnaReport(rt::Context& ctx, std::optional<double> code) {
    return reopenReportWindow(ctx, "w_anareport", code);
}

// The screenshot of the window shows a school report of the newest year for the whole state, as
// the options dialog chooses it by default (every management, category and area).
static void screenshotSelection(rt::Context& ctx, const ui::Message& m) {
    std::optional<std::string> year;
    db::Transaction& t = ctx.tran_orcl;
    // MAX over an empty table still returns a row, holding null, so the year is tested as well as
    // the status. Years written like "2011-12" and "2012-13" sort in time order as text.
    if (t.selectInto("SELECT MAX(Ac_Year) FROM KARVO_Master", {}, {&year}) != 0 || !year)
        throw rt::RuntimeFailure("the database holds no census year to show a report of");
    DialogChoices c;
    c.category = 1;
    // The window's numeric parameter is a double and may be absent: 17.0 becomes code 17, none
    // becomes 0.
    c.code = static_cast<long long>(m.number.value_or(0));
    c.year = *year;
    c.level = 0;  // the whole state: the drill-down list then offers its districts
    launchSelection(ctx.g, c);
}

// The name "w_anareport" also stands in the constructor, openAnaReport and the screenshot setup,
// so a change has to be made in all of them.
void registerWindows(ui::WindowRegistry& windows) {
    windows.add("w_anareport", [](rt::Context& c) { return new w_anareport(c); });
    registerReportOptWindow(windows);
    ui::registerScreenshotSetup("w_anareport", screenshotSelection);
}

}  // namespace tavo::analytical
