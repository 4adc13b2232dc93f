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
#include "platform/ui/controls.h"
#include "platform/ui/host_services.h"
#include "platform/ui/screenshot.h"

namespace tavo::analytical {

namespace {
w_anareport::FileDialog& fileDialog() {
    static w_anareport::FileDialog f;
    return f;
}
}  // namespace

void w_anareport::setFileDialog(FileDialog f) { fileDialog() = std::move(f); }

// dw_1 as the dispatchers use it, over the window's report control.
class w_anareport::ControlSurface : public ReportSurface {
public:
    explicit ControlSurface(ui::ReportControl& c) : c_(c) {}
    void setDataObject(const std::string& name) override {
        if (!c_.setDataObject(name))
            throw rt::RuntimeFailure("The report layout " + name + " cannot be used: " + c_.lastError());
    }
    std::string dataObject() const override { return c_.dataObject(); }
    void setTransObject(db::Transaction& t) override { c_.SetTransObject(t); }
    long long retrieve(const layout::ArgValues& args) override { return c_.Retrieve(args); }
    void reset() override { c_.setDataObject(""); }
    void setRedraw(bool on) override { c_.SetRedraw(on); }
    bool redraw() const override { return c_.redraw(); }
    std::string modify(const std::string& what) override { return c_.Modify(what); }
    bool hasObject(const std::string& object) const override {
        const layout::Layout* l = c_.store().layout();
        return l && l->findObject(rt::lowerName(object));
    }
    void setObjectText(const std::string& object, const std::string& text) override { c_.setObjectText(object, text); }
    std::string objectText(const std::string& object) const override {
        return hasObject(object) ? c_.Describe(object + ".Text") : std::string();
    }
    const layout::DataStore& store() const override { return c_.store(); }
    int update() override { return c_.Update(); }
    int deleteRow(long long row) override { return c_.DeleteRow(row); }
    std::string createGrid(const std::string& sql) override { return c_.createGrid(sql); }

private:
    ui::ReportControl& c_;
};

// What the core asks of the window.
class w_anareport::Host : public AnaWindowHost {
public:
    explicit Host(w_anareport& w) : w_(w) {}
    void setFocus() override { w_.setFocus(); }
    void maximize() override {
        AnaWindowHost::maximize();
        ui::showMaximized(&w_);
    }
    // The window closes once the running event has ended.
    void close() override {
        AnaWindowHost::close();
        QTimer::singleShot(0, &w_, [this] { w_.close(); });
    }
    void checkPrintPreview(bool on) override {
        AnaWindowHost::checkPrintPreview(on);
        if (QAction* a = ui::menuItem(&w_, "m_printpreview")) a->setChecked(on);
    }
    void setTitle(const std::string& text) override {
        AnaWindowHost::setTitle(text);
        w_.setWindowTitle(QString::fromStdString(text));
    }
    void setTotalRecords(const std::string& text) override {
        AnaWindowHost::setTotalRecords(text);
        w_.st_totrec->setText(QString::fromStdString(text));
    }
    void enableSaveData(bool on) override {
        AnaWindowHost::enableSaveData(on);
        if (QAction* a = ui::menuItem(&w_, "m_savedata")) a->setEnabled(on);
    }
    bool printPreviewMark() const override {
        const QAction* a = ui::menuItem(&w_, "m_printpreview");
        return a ? a->isChecked() : printPreviewChecked;
    }
    void microHelp(const std::string& text) override { w_.status->showMessage(QString::fromStdString(text)); }
    // Posted events run from the event loop, after the event that posted them.
    void eventPosted() override {
        if (queued_) return;
        queued_ = true;
        QTimer::singleShot(0, &w_, [this] {
            queued_ = false;
            w_.core_->runPosted();
        });
    }
    void drillChanged() override {
        AnaReport& c = *w_.core_;
        QComboBox* l = w_.ddlb_list;
        const QSignalBlocker block(l);
        l->clear();
        for (const std::string& item : c.listItems()) l->addItem(QString::fromStdString(item));
        l->setCurrentIndex(c.listIndex());
        if (c.listIndex() >= 0 && l->isEnabled()) l->setFocus();
    }
    void enableDrillDown(bool on) override {
        AnaWindowHost::enableDrillDown(on);
        w_.ddlb_list->setEnabled(on);
        w_.cb_back->setEnabled(on);
    }
    void graphChanged() override { w_.cb_graph->setText(QString::fromStdString(w_.core_->graphText())); }
    void pageFieldsChanged() override {
        w_.em_page2print->setEnabled(w_.core_->printSelected());
        w_.em_page2printupto->setEnabled(w_.core_->printSelected());
    }
    int sortDialog() override { return w_.dw_1->SetSort(std::nullopt) == 1 ? w_.dw_1->Sort() : -1; }
    int filterDialog() override { return w_.dw_1->SetFilter(std::nullopt) == 1 ? w_.dw_1->Filter() : -1; }
    int saveAsDialog() override { return w_.dw_1->SaveAs(); }
    int print() override { return w_.dw_1->Print(true, false); }
    std::string askSaveFile(const std::string& title, const std::string& defaultExt, const std::string&) override {
        // The filter names both cases: the old upper-case pattern alone misses ".psr" here.
        const std::string filter = "Report (*." + defaultExt + " *." + QString::fromStdString(defaultExt).toLower().toStdString() + ")";
        if (fileDialog()) return fileDialog()(title, filter);
        QDir().mkpath(QString::fromStdString(ui::outputDir()));
        return QFileDialog::getSaveFileName(&w_, QString::fromStdString(title), QString::fromStdString(ui::outputDir()),
                                            QString::fromStdString(filter))
            .toStdString();
    }
    std::string outputPath(const std::string& oldPath) override {
        const std::string path = ui::mapOutputPath(oldPath);
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
        return path;
    }
    void openViewer(const std::string& path) override {
        AnaWindowHost::openViewer(path);
        ui::openWindow(w_.ctx(), "w_viewlog", ui::Message::ofText(path));
    }

private:
    w_anareport& w_;
    bool queued_ = false;
};

w_anareport::w_anareport(rt::Context& ctx) : ui::Window(ctx, "w_anareport", ui::Kind::Main) {
    setWindowTitle(QStringLiteral("View reports"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);
    setAutoFillBackground(true);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 0, 4, 0);
    box->setSpacing(4);
    menu = new QMenuBar(this);
    menu->setNativeMenuBar(false);
    box->setMenuBar(menu);
    ui::buildMenu("m_result", menu, *this);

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

    dw_1 = make<ui::ReportControl>("dw_1", ctx);
    box->addWidget(dw_1, 1);
    status = make<QStatusBar>("status");
    box->addWidget(status);

    surface_ = std::make_unique<ControlSurface>(*dw_1);
    host_ = std::make_unique<Host>(*this);
    core_ = std::make_unique<AnaReport>(ctx, *surface_, *host_);
    dw_1->setPrintPageHandler([this](int page, int) { return core_->dw_1_printpage(page); });

    connect(ddlb_list, &QComboBox::activated, this, [this](int index) {
        const std::string text = ddlb_list->itemText(index).toStdString();
        runHandler("ddlb_list::selectionchanged", [this, text] { core_->ddlb_list_selectionchanged(text); });
    });
    onClicked(cb_back, [this] { core_->cb_back_clicked(); });
    onClicked(cb_graph, [this] { core_->cb_graph_clicked(); });
    connect(cbx_printselected, &QCheckBox::toggled, this, [this](bool on) {
        runHandler("cbx_printselected::clicked", [this, on] { core_->cbx_printselected_clicked(on); });
    });
    connect(em_page2print, &QSpinBox::textChanged, this,
            [this](const QString& t) { core_->page2printText = t.toStdString(); });
    connect(em_page2printupto, &QSpinBox::textChanged, this,
            [this](const QString& t) { core_->page2printuptoText = t.toStdString(); });
    resize(1000, 700);
}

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
    if (QPointer<ui::Window> old = ui::findWindow("w_anareport")) {
        old->close();
        // A window that refuses to close is still found by name: opening would only raise it.
        if (old && ui::findWindow("w_anareport") == old.data()) return old.data();
    }
    ui::Message m;
    m.number = code;
    return ui::openWindow(ctx, "w_anareport", m);
}

// The screenshot of the window shows a school report of the newest year for the whole state, as
// the options dialog chooses it by default (every management, category and area).
static void screenshotSelection(rt::Context& ctx, const ui::Message& m) {
    std::optional<std::string> year;
    db::Transaction& t = ctx.tran_orcl;
    if (t.selectInto("SELECT MAX(Ac_Year) FROM KARVO_Master", {}, {&year}) != 0 || !year)
        throw rt::RuntimeFailure("the database holds no census year to show a report of");
    DialogChoices c;
    c.category = 1;
    c.code = static_cast<long long>(m.number.value_or(0));
    c.year = *year;
    c.level = 0;  // the whole state: the drill-down list then offers its districts
    launchSelection(ctx.g, c);
}

void registerWindows() {
    ui::registerWindow("w_anareport", [](rt::Context& c) { return new w_anareport(c); });
    registerReportOptWindow();
    ui::registerScreenshotSetup("w_anareport", screenshotSelection);
}

}  // namespace tavo::analytical
