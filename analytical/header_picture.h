#pragma once
// The preview picture of the report option windows ("Insert Picture"): a picture file read in
// chunks of 32,765 bytes and stored as the bytes of the column `screen` of the row "DistList" of
// B_Report_Preview (a table the system does not create). Only a picture file is taken (BMP, PNG,
// JPEG or GIF, by its first bytes), up to a size limit; every refusal is said in a box.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/runtime/context.h"

namespace tavo::analytical {

constexpr long long kPictureChunk = 32765;
constexpr long long kPictureLimit = 4LL * 1024 * 1024;  // bytes

// How many chunks a file of `length` bytes is read in: 1 up to one chunk, else rounded up.
long long pictureChunks(long long length);
// "BMP", "PNG", "JPEG" or "GIF" by the file's first bytes; "" when it is none of them.
std::string pictureKind(std::string_view bytes);

// Reads the picture file into `bytes`: 1, or -1 after a box titled "Error" that says why (the
// file cannot be opened, is larger than the limit or is not a picture).
[[nodiscard]] int loadHeaderPicture(rt::Context& ctx, const std::string& path, std::string& bytes);
// Stores the bytes into the row "DistList" of B_Report_Preview on tran_orcl and commits: 1, or
// -1 after a box (no such table or row, or the database refused; the update is undone).
[[nodiscard]] int storeHeaderPicture(rt::Context& ctx, const std::string& bytes);

}  // namespace tavo::analytical
