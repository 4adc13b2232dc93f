// Saves whole or not at all, beside the target: what a killed save left is removed by the next
// save into the folder, and a save through a link writes the file the link names.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/layout/safefile.h"
#include "tests/support/testdb.h"

using tavo::layout::SafeFile;
namespace fs = std::filesystem;

namespace {

void save(const std::string& path, const std::string& bytes) {
    SafeFile out(path);
    ASSERT_EQ(out.open().error(), "");
    ASSERT_TRUE(out.write(bytes));
    ASSERT_EQ(out.commit().error(), "");
}

}  // namespace

TEST(SafeFile, RemovesTheTemporaryFilesOfKilledSaves) {
    tavo::test::TempDir dir;
    // The process id of a program that has ended.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string stale = dir.file(".big.pdf.tmp-" + std::to_string(gone) + "-30-afa1a11f-0");
    const std::string running = dir.file(".big.pdf.tmp-" + std::to_string(::getpid()) + "-2-53f6fcfd-0");
    const std::string others = dir.file(".notes.tmp-" + std::to_string(gone) + "-x");
    for (const auto& f : {stale, running, others}) std::ofstream(f) << "half";
    save(dir.file("report.csv"), "a,b\n");
    EXPECT_FALSE(fs::exists(stale)) << "a killed save's file stays";
    EXPECT_TRUE(fs::exists(running)) << "the file of a save under way is taken";
    EXPECT_TRUE(fs::exists(others)) << "a file of another name is taken";
    EXPECT_EQ(tavo::test::readFile(dir.file("report.csv")), "a,b\n");
}

TEST(SafeFile, ThroughALinkTheFileItNamesIsWrittenAndTheLinkStays) {
    tavo::test::TempDir dir;
    fs::create_symlink("nothere.csv", dir.file("dangling.csv"));
    save(dir.file("dangling.csv"), "new\n");
    EXPECT_TRUE(fs::is_symlink(dir.file("dangling.csv")));
    EXPECT_EQ(tavo::test::readFile(dir.file("nothere.csv")), "new\n");
    // A link to a file that is there: that file replaced, the link kept.
    save(dir.file("dangling.csv"), "again\n");
    EXPECT_TRUE(fs::is_symlink(dir.file("dangling.csv")));
    EXPECT_EQ(tavo::test::readFile(dir.file("nothere.csv")), "again\n");
    // No temporary file left beside either.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}
