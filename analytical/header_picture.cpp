/*
 * Moves a picture from a file into one database row, in two separate steps. The load reads the
 * file by chunks into a string and tests its size and first bytes; the store writes such a string
 * to the row and commits. The store does not test the bytes again, so it relies on getting what a
 * load that returned 1 has filled in. Both steps show their own box on failure and return -1.
 */
#include "analytical/header_picture.h"

#include <fstream>

namespace tavo::analytical {

long long pictureChunks(long long length) {
    // An empty file also counts as one chunk; the read then brings nothing and the kind test
    // refuses the file.
    if (length <= kPictureChunk) return 1;
    // Adding one less than a chunk before dividing rounds up: 32,766 bytes give 65,530 / 32,765 =
    // 2.
    return (length + kPictureChunk - 1) / kPictureChunk;
}

std::string pictureKind(std::string_view b) {
    // substr stops at the end of the data, so a file shorter than a signature compares unequal.
    auto starts = [&](std::string_view p) { return b.substr(0, p.size()) == p; };
    // Two letters are a weak mark, so a length is asked for as well: a 25-byte file beginning with
    // BM gets the empty kind.
    if (starts("BM") && b.size() >= 26) return "BMP";
    if (starts("\x89PNG\r\n\x1a\n")) return "PNG";
    if (starts("\xff\xd8\xff")) return "JPEG";
    if (starts("GIF87a") || starts("GIF89a")) return "GIF";
    return {};
}

int loadHeaderPicture(rt::Context& ctx, const std::string& path, std::string& bytes) {
    bytes.clear();
    // Opened at its end, so that the position read below is the file's length.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        ctx.ui.messageBox("Error", "Error in opening file.", rt::Icon::StopSign);
        return -1;
    }
    const long long length = static_cast<long long>(in.tellg());
    if (length < 0) {
        ctx.ui.messageBox("Error", "Error in opening file.", rt::Icon::StopSign);
        return -1;
    }
    if (length > kPictureLimit) {
        ctx.ui.messageBox("Error",
                          "The file " + path + " is too large for a preview picture (" + std::to_string(length) +
                              " bytes; at most " + std::to_string(kPictureLimit / (1024 * 1024)) + " MB).",
                          rt::Icon::StopSign);
        return -1;
    }
    in.seekg(0);
    const long long chunks = pictureChunks(length);
    std::string chunk(static_cast<size_t>(kPictureChunk), '\0');
    for (long long k = 0; k < chunks && in; ++k) {
        in.read(chunk.data(), kPictureChunk);
        // The last read usually comes up short and puts the stream into a failed state, yet gcount
        // still tells how much arrived. A file of 40,000 bytes comes as 32,765 and 7,235.
        bytes.append(chunk.data(), static_cast<size_t>(in.gcount()));
    }
    // Catches a read that broke off or a file whose length changed meanwhile; no partial picture
    // is left in the caller's string.
    if (static_cast<long long>(bytes.size()) != length) {
        bytes.clear();
        ctx.ui.messageBox("Error", "The file " + path + " could not be read whole.", rt::Icon::StopSign);
        return -1;
    }
    if (pictureKind(bytes).empty()) {
        bytes.clear();
        ctx.ui.messageBox("Error", "The file " + path + " is not a picture (BMP, PNG, JPEG or GIF).",
                          rt::Icon::StopSign);
        return -1;
    }
    return 1;
}

int storeHeaderPicture(rt::Context& ctx, const std::string& bytes) {
    db::Transaction& t = ctx.tran_orcl;
    if (t.execute("UPDATE B_Report_Preview SET screen = :p WHERE TRIM(Win_Name) = 'DistList'",
                  {db::Value::blob(bytes)}) != 0) {
        // The failed statement has undone itself; other pending work of tran_orcl stays.
        ctx.ui.messageBox("Error", "The picture could not be stored: " + t.SQLErrText, rt::Icon::StopSign);
        return -1;
    }
    // An update that matches no row is not an SQL error, so the row count has to be tested
    // separately.
    if (t.SQLNRows == 0) {
        ctx.ui.messageBox("Error", "The picture was not stored: B_Report_Preview has no row \"DistList\".",
                          rt::Icon::StopSign);
        return -1;
    }
    if (t.commit() != 0) {
        // Copied first, because the rollback runs on the same transaction object and could replace
        // the text.
        const std::string why = t.SQLErrText;
        (void)t.rollback();
        ctx.ui.messageBox("Error", "The picture could not be stored: " + why, rt::Icon::StopSign);
        return -1;
    }
    return 1;
}

}  // namespace tavo::analytical
