#pragma once
// The SQL file viewer "View SQL File": a window of its own with the menu m_sql, a strip with the
// file-name edit and a plain-text editor showing one SQL or text file. Opened with the file's
// path (the analytical window's Show SQL) or without one (it then asks for a file). The menu's
// events print the text after a question, switch the print preview as the menu's mark says, and
// save the text under the name in the edit, asking before a file is overwritten.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <functional>
#include <string>

#include "platform/ui/window.h"

class QMdiArea;
class QMenuBar;
class QProgressDialog;
class QPrintPreviewWidget;
class QStatusBar;

namespace tavo::output {

class w_viewlog : public ui::Window {
    Q_OBJECT
public:
    explicit w_viewlog(rt::Context& ctx);

    QMenuBar* menu = nullptr;
    QMdiArea* mdi_1 = nullptr;
    QLabel* st_1 = nullptr;
    QLineEdit* sle_filename = nullptr;
    QPlainTextEdit* rte_1 = nullptr;
    QStatusBar* status = nullptr;
    // The file shown (set once it loaded, and by a save under another name).
    std::string isfilename;

    Q_INVOKABLE void ue_postopen();
    Q_INVOKABLE void ue_print();
    Q_INVOKABLE void ue_preview();
    Q_INVOKABLE void ue_save();
    // The overwrite question: 0 writes the file, -1 does not.
    int rte_1_fileexists(const std::string& filename);
    // Where a save writes, from the edit's text: the old drive paths map into the output folder.
    std::string savePath() const;
    bool previewShown() const;
    // The print's cancel box while the pages go out (nullptr otherwise), and a hook called before
    // each page is printed, with its number.
    QProgressDialog* printCancel = nullptr;
    std::function<void(int page)> pagePrinting;

protected:
    void onOpen() override;

private:
    QStackedWidget* pages_ = nullptr;
    QPrintPreviewWidget* preview_ = nullptr;
};

}  // namespace tavo::output
