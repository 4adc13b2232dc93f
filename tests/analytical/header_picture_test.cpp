// The preview picture of the option windows: read in chunks of 32,765 bytes, taken only when it
// is a picture within the size limit, stored as the bound bytes of the row "DistList" on both
// backends (bytes of every value survive), and every refusal said.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analytical/header_picture.h"
#include "tests/support/session.h"

using namespace tavo;
using namespace tavo::analytical;

namespace {

// A length is divided by 32,765 and rounded up, with a minimum of one chunk: 65530 is exactly two
// chunks, 65531 needs a third for its last byte, and length 0 still counts as 1.
TEST(HeaderPicture, ChunkCounts) {
    const std::pair<long long, long long> cases[] = {{0, 1}, {1, 1}, {32765, 1}, {32766, 2},
                                                     {65530, 2}, {65531, 3}, {98295, 3}};
    for (const auto& [length, chunks] : cases) EXPECT_EQ(pictureChunks(length), chunks) << length;
}

// A picture of the kind's first bytes, padded to `size` with every byte value.
std::string picture(const std::string& head, size_t size) {
    std::string b = head;
    // Position k holds k modulo 256, so only a picture longer than 256 bytes is sure to carry
    // every value, zero bytes included. A size shorter than the head leaves the head whole.
    for (size_t k = b.size(); k < size; ++k) b += static_cast<char>(k % 256);
    return b;
}

TEST(HeaderPicture, KindByFirstBytes) {
    const std::pair<std::string, const char*> cases[] = {
        {picture("BM", 40), "BMP"},  {picture("\x89PNG\r\n\x1a\n", 40), "PNG"},
        {picture("\xff\xd8\xff", 40), "JPEG"}, {picture("GIF89a", 40), "GIF"},
        {"BM", ""},  // too short for a bitmap's header
        {"%PDF-1.4", ""}, {std::string(), ""}, {"SELECT 1", ""}};
    for (const auto& [bytes, kind] : cases) EXPECT_EQ(pictureKind(bytes), kind) << bytes.substr(0, 8);
}

class StoredPicture : public test::SessionTest {
protected:
    // The rows are committed here so that the rollback in a test cannot take them away. The name
    // is stored with blanks around it, so storing has to find the row by its trimmed name, and
    // both pictures start as null.
    void SetUp() override {
        const char* type = GetParam() == test::Backend::PostgreSQL ? "BYTEA" : "BLOB";
        exec(std::string("CREATE TABLE B_Report_Preview (Win_Name VARCHAR(30), screen ") + type + ")");
        exec("INSERT INTO B_Report_Preview (Win_Name) VALUES (' DistList '), ('Other')");
        ASSERT_EQ(tran.commit(), 0);
    }
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string p = dir.file(name);
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // A null picture comes back as an empty string.
    std::string stored(const char* name) {
        db::Value v;
        EXPECT_EQ(tran.selectInto("SELECT screen FROM B_Report_Preview WHERE TRIM(Win_Name) = :n", {name}, {&v}), 0)
            << tran.SQLErrText;
        EXPECT_TRUE(v.isNull() || v.isBlob());
        return v.toString();
    }
    test::TempDir dir;
};

TEST_P(StoredPicture, TheBytesOfTheFileGoIntoTheDistListRowAndReplaceTheLastOne) {
    // 40 bytes fit in one chunk and 65531 take three (2 x 32765 + 1); the second round overwrites
    // the picture stored by the first.
    for (size_t size : {size_t(40), size_t(65531)}) {
        const std::string bytes = picture("BM", size);
        std::string read;
        ASSERT_EQ(loadHeaderPicture(ctx, write("p.bmp", bytes), read), 1);
        EXPECT_EQ(read, bytes);
        ASSERT_EQ(storeHeaderPicture(ctx, read), 1);
        ASSERT_EQ(tran.rollback(), 0);  // committed: a rollback takes nothing away
        EXPECT_EQ(stored("DistList"), bytes);
    }
    EXPECT_EQ(stored("Other"), "");
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_P(StoredPicture, RefusalsAreSaidAndStoreNothing) {
    std::string bmp;
    // A good picture is stored first, so that the check after the loop can show the refusals left
    // it unchanged.
    ASSERT_EQ(loadHeaderPicture(ctx, write("a.bmp", picture("BM", 100)), bmp), 1);
    ASSERT_EQ(storeHeaderPicture(ctx, bmp), 1);

    const std::string big = dir.file("big.bmp");
    std::ofstream(big, std::ios::binary) << "BM";
    // Growing the file keeps its leading BM, so it is refused for being one byte over the limit
    // and not for its kind.
    std::filesystem::resize_file(big, kPictureLimit + 1);
    const struct {
        std::string path;
        const char* says;
    } cases[] = {{dir.file("missing.bmp"), "Error in opening file."},
                 {big, "too large"},
                 {write("text.bmp", "SELECT * FROM KARVO_Master"), "is not a picture"},
                 {write("empty.bmp", ""), "is not a picture"}};
    for (const auto& c : cases) {
        // The buffer starts filled to prove that a refused load empties it.
        std::string read = "left over";
        EXPECT_EQ(loadHeaderPicture(ctx, c.path, read), -1) << c.path;
        EXPECT_TRUE(read.empty());
        ASSERT_FALSE(ui.boxes.empty());
        EXPECT_EQ(ui.boxes.back().title, "Error");
        EXPECT_NE(ui.boxes.back().text.find(c.says), std::string::npos) << ui.boxes.back().text;
    }
    EXPECT_EQ(stored("DistList"), bmp);

    // With the row renamed, the update finds nothing to change; with the table dropped below, the
    // statement itself fails. Each has its own message.
    exec("UPDATE B_Report_Preview SET Win_Name = 'Renamed' WHERE TRIM(Win_Name) = 'DistList'");
    EXPECT_EQ(storeHeaderPicture(ctx, bmp), -1);
    EXPECT_NE(ui.boxes.back().text.find("no row \"DistList\""), std::string::npos);
    exec("DROP TABLE B_Report_Preview");
    EXPECT_EQ(storeHeaderPicture(ctx, bmp), -1);
    EXPECT_NE(ui.boxes.back().text.find("could not be stored"), std::string::npos);
    // Four refused loads and two refused stores make six boxes; the successful calls at the start
    // add none.
    EXPECT_EQ(ui.boxes.size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(Backends, StoredPicture, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
