#include "output/w_viewlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include "output/rules.h"
#include "platform/layout/safefile.h"
#include "platform/ui/controls.h"
#include "platform/ui/host_services.h"
#include "platform/ui/report_control.h"

namespace tavo::output {

namespace {

// The client area below the menu: the strip along the top, the text under it sized to the area
// less 60 across and 205 down (window units), as the window's resize event keeps it.
class Client : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void(QSize)> resized;

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (resized) resized(e->size());
    }
};

void place(QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(unitsToPixelsX(x), unitsToPixelsY(y), unitsToPixelsX(width), unitsToPixelsY(height));
}

// Prints the text on the printer's pages in a fixed-pitch face.
void paintText(const QString& text, QPrinter* printer) {
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Courier New"), 10));
    doc.setPlainText(text);
    doc.print(printer);
}

}  // namespace

w_viewlog::w_viewlog(rt::Context& ctx) : ui::Window(ctx, "w_viewlog", ui::Kind::Main) {
    setWindowTitle(QStringLiteral("View SQL File"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    menu = new QMenuBar(this);
    menu->setNativeMenuBar(false);
    box->setMenuBar(menu);
    ui::buildMenu("m_sql", menu, *this);
    auto* client = new Client(this);
    client->setObjectName("mdi_1");
    box->addWidget(client, 1);
    status = make<QStatusBar>("status");
    box->addWidget(status);

    st_1 = new QLabel(QStringLiteral("Save file as :"), client);
    st_1->setObjectName("st_1");
    sle_filename = new QLineEdit(QString::fromLatin1(kViewlogDefaultName), client);
    sle_filename->setObjectName("sle_filename");
    pages_ = new QStackedWidget(client);
    rte_1 = new QPlainTextEdit(pages_);
    rte_1->setObjectName("rte_1");
    rte_1->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Courier New"), 10);
    mono.setStyleHint(QFont::Monospace);
    rte_1->setFont(mono);
    pages_->addWidget(rte_1);
    preview_ = new QPrintPreviewWidget(pages_);
    preview_->setObjectName("rte_1_preview");
    connect(preview_, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* p) { paintText(rte_1->toPlainText(), p); });
    pages_->addWidget(preview_);

    place(st_1, 27, 20, 330, 75);
    place(sle_filename, 370, 14, 1700, 85);
    client->resized = [this](QSize s) {
        const int w = pixelsToUnitsX(s.width()), h = pixelsToUnitsY(s.height());
        place(pages_, 27, 120, std::max(w - 60, 0), std::max(h - 205, 0));
    };
    resize(900, 640);
}

void w_viewlog::onOpen() { post("Ue_PostOpen"); }  // not centred: the window manager places it

void w_viewlog::ue_postopen() {
    std::string name = trim(message().text.value_or(""));
    if (name.empty()) {
        name = ui::askOpenFile("Select SQL File", "SQL Files (*.SQL), *.SQL, Text Files (*.TXT),*.TXT");
        if (name.empty()) {
            setWindowTitle(QStringLiteral("View SQL File "));
            return;
        }
    }
    isfilename = name;
    QFile f(QString::fromStdString(name));
    rte_1->clear();
    if (!f.open(QIODevice::ReadOnly)) {
        ctx().ui.messageBox("View SQL File", "The file " + name + " cannot be read: " + f.errorString().toStdString(),
                            rt::Icon::StopSign);
    } else {
        rte_1->setPlainText(QString::fromUtf8(f.readAll()));
    }
    setWindowTitle(QString::fromStdString("View SQL File " + isfilename));
}

void w_viewlog::ue_print() {
    if (ctx().ui.messageBox("Print SQL", "Are you sure to print " + isfilename, rt::Icon::Question,
                            rt::Buttons::YesNo, 2) != 1)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(isfilename));
    printer.setCopyCount(1);
    std::string pdf;
    if (!ui::currentPrinter(printer)) {
        // No printer on this machine: the pages go to a PDF file in the output folder.
        const std::string base = QFileInfo(QString::fromStdString(isfilename.empty() ? "MySql" : isfilename))
                                     .completeBaseName()
                                     .toStdString();
        pdf = ui::mapOutputPath(base + ".pdf");
        QDir().mkpath(QFileInfo(QString::fromStdString(pdf)).absolutePath());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
    }
    paintText(rte_1->toPlainText(), &printer);
    if (!pdf.empty())
        ctx().ui.messageBox("Print SQL", "No printer is installed: the text was printed to " + pdf + ".");
}

void w_viewlog::ue_preview() {
    const QAction* mark = ui::menuItem(this, "m_printpreview");
    const bool on = mark && mark->isChecked();
    if (on) preview_->updatePreview();
    pages_->setCurrentWidget(on ? static_cast<QWidget*>(preview_) : rte_1);
}

bool w_viewlog::previewShown() const { return pages_->currentWidget() == preview_; }

std::string w_viewlog::savePath() const { return ui::mapOutputPath(viewlogSaveName(sle_filename->text().toStdString())); }

int w_viewlog::rte_1_fileexists(const std::string&) {
    return ctx().ui.messageBox("Save File", "The specified file already exists. Do you want to overwrite it?",
                               rt::Icon::Question, rt::Buttons::YesNo, 2) == 1
               ? 0
               : -1;
}

void w_viewlog::ue_save() {
    const std::string path = savePath();
    if (QFileInfo::exists(QString::fromStdString(path)) && rte_1_fileexists(path) != 0) return;
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    layout::SafeFile out(path);
    std::string problem = out.open();
    if (problem.empty()) {
        (void)out.write(rte_1->toPlainText().toStdString());  // commit() reports a failed write
        problem = out.commit();
    }
    if (!problem.empty()) {
        ctx().ui.messageBox("Save File", "The file was not saved: " + problem, rt::Icon::StopSign);
        return;
    }
    // The window shows the file it saved: the title and a later print name it.
    isfilename = path;
    setWindowTitle(QString::fromStdString("View SQL File " + isfilename));
    status->showMessage(QString::fromStdString("Saved " + path));
}

}  // namespace tavo::output
