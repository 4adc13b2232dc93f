#include "output/w_viewlog.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenuBar>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include "output/rules.h"
#include "platform/db/text.h"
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

// Prints the text on the printer's pages in a fixed-pitch face, page by page; `goOn` is asked
// before each page (with its number and the page count) and stops the print when it says no.
// Returns the pages printed, or -1 when the print was stopped.
int paintText(const QString& text, QPrinter* printer, const std::function<bool(int, int)>& goOn = {}) {
    QTextDocument doc;
    QFont mono(QStringLiteral("Courier New"), 10);
    mono.setStyleHint(QFont::Monospace);
    doc.setDefaultFont(mono);
    doc.setPlainText(text);
    doc.documentLayout()->setPaintDevice(printer);
    doc.setDocumentMargin(printer->resolution() * 2 / 2.54);  // 2 cm, as a document print has it
    const QRectF page = printer->pageRect(QPrinter::DevicePixel);
    doc.setPageSize(page.size());
    const int pages = doc.pageCount();
    QPainter p;
    if (!p.begin(printer)) return 0;
    for (int i = 0; i < pages; ++i) {
        if (goOn && !goOn(i + 1, pages)) {
            printer->abort();
            p.end();
            return -1;
        }
        if (i > 0) printer->newPage();
        p.save();
        p.translate(0, -i * page.height());
        doc.drawContents(&p, QRectF(0, i * page.height(), page.width(), page.height()));
        p.restore();
    }
    p.end();
    return pages;
}

}  // namespace

w_viewlog::w_viewlog(rt::Context& ctx) : ui::Window(ctx, "w_viewlog", ui::Kind::Main) {
    setWindowTitle(QStringLiteral("View SQL File"));
    auto* box = ui::menuColumn(*this, "m_sql", menu);
    // The frame's client area: nothing is opened in it; the strip and the text lie over it.
    auto* client = new Client(this);
    box->addWidget(client, 1);
    mdi_1 = new QMdiArea(client);
    mdi_1->setObjectName("mdi_1");
    mdi_1->setBackground(palette().window());
    mdi_1->lower();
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
        mdi_1->setGeometry(0, 0, s.width(), s.height());
        place(pages_, 27, 120, std::max(w - 60, 0), std::max(h - 205, 0));
    };
    resize(900, 640);
}

void w_viewlog::onOpen() { post("Ue_PostOpen"); }  // not centred: the window manager places it

void w_viewlog::ue_postopen() {
    std::string name = text::trim(message().text.value_or(""));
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
    // The cancel box stands while the pages go out; Cancel stops the print before the next page.
    QProgressDialog cancelBox(QString::fromStdString("Printing " + isfilename), QStringLiteral("Cancel"), 0, 1, this);
    cancelBox.setObjectName("printcancel");
    cancelBox.setWindowTitle(QStringLiteral("Print SQL"));
    cancelBox.setWindowModality(Qt::WindowModal);
    cancelBox.setMinimumDuration(0);
    printCancel = &cancelBox;
    const int printed = paintText(rte_1->toPlainText(), &printer, [&](int page, int pages) {
        cancelBox.setMaximum(pages);
        cancelBox.setValue(page - 1);
        cancelBox.setLabelText(QString::fromStdString("Printing " + isfilename + "\nPage " + std::to_string(page) +
                                                      " of " + std::to_string(pages)));
        if (pagePrinting) pagePrinting(page);
        QApplication::processEvents();
        return !cancelBox.wasCanceled();
    });
    printCancel = nullptr;
    cancelBox.reset();
    if (printed < 0) {
        if (!pdf.empty()) QFile::remove(QString::fromStdString(pdf));  // a part of the pages is no print
        status->showMessage(QStringLiteral("Printing cancelled"));
        return;
    }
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
    Status saved = out.open();
    if (saved.ok()) {
        (void)out.write(rte_1->toPlainText().toStdString());  // commit() reports a failed write
        saved = out.commit();
    }
    if (!saved.ok()) {
        ctx().ui.messageBox("Save File", "The file was not saved: " + saved.error(), rt::Icon::StopSign);
        return;
    }
    // The window shows the file it saved: the title and a later print name it.
    isfilename = path;
    setWindowTitle(QString::fromStdString("View SQL File " + isfilename));
    status->showMessage(QString::fromStdString("Saved " + path));
}

}  // namespace tavo::output
