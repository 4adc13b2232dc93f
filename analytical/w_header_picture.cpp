/*
 * Lets the user pick a bitmap, checks that Qt can decode it, shows it and hands its bytes to
 * storeHeaderPicture. The dialog sits behind a replaceable hook, so the rest of the path can run
 * without it.
 */
#include "analytical/w_header_picture.h"

#include <QFileDialog>
#include <QPixmap>

#include "analytical/header_picture.h"

namespace tavo::analytical {

namespace {
// The hook is a local static, built on first use, so setting it does not depend on the start-up
// order of other statics.
std::function<std::string()>& askHook() {
    static std::function<std::string()> f;
    return f;
}

std::string askPictureFile(QWidget* over) {
    if (askHook()) return askHook()();
    QFileDialog d(over, QStringLiteral("Select File"));
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setDefaultSuffix(QStringLiteral("DOC"));
    d.setNameFilter(QStringLiteral("Bmp Files (*.BMP *.bmp *.Bmp)"));  // any case of the extension
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    return d.selectedFiles().front().toStdString();
}
}  // namespace

void setPictureFileDialog(std::function<std::string()> ask) { askHook() = std::move(ask); }

int insertHeaderPicture(ui::Window& w, QLabel* p_1) {
    rt::Context& ctx = w.ctx();
    ctx.ui.setPointer(rt::Pointer::HourGlass);
    // Puts the arrow back on each way out, the early returns included.
    struct Arrow {
        rt::Context& c;
        ~Arrow() { c.ui.setPointer(rt::Pointer::Arrow); }
    } arrow{ctx};
    const std::string path = askPictureFile(&w);
    if (path.empty()) return 0;
    std::string bytes;
    if (loadHeaderPicture(ctx, path, bytes) != 1) return -1;
    QPixmap picture;
    // Decoding comes before showing and storing, so a file Qt cannot read changes neither the
    // control nor the stored picture.
    if (!picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size()))) {
        ctx.ui.messageBox("Error", "The file " + path + " is not a picture that can be shown.", rt::Icon::StopSign);
        return -1;
    }
    // Without a control the picture is still stored.
    if (p_1) {
        p_1->setPixmap(picture);
        p_1->show();
    }
    return storeHeaderPicture(ctx, bytes);
}

}  // namespace tavo::analytical
