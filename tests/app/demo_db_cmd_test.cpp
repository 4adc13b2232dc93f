// tavo demo-db: an existing census is left as it is and the command succeeds; a disk that fills up
// is named, and leaves neither the file nor its log behind.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <filesystem>
#include <string>

#include "tests/support/run_tavo.h"
#include "tests/support/testdb.h"

using namespace tavo;
namespace fs = std::filesystem;

TEST(DemoDbCommand, AnExistingCensusIsLeftAsItIs) {
    test::TempDir dir;
    const std::string db = dir.file("demo.db");
    ASSERT_EQ(test::runTavo({"demo-db", db, "--schools", "20"}).code, 0);
    const auto size = fs::file_size(db);
    const test::TavoResult again = test::runTavo({"demo-db", db, "--schools", "40"});
    EXPECT_EQ(again.code, 0) << again.output;
    EXPECT_NE(again.output.find("exists already and is left as it is (--force replaces it)"), std::string::npos)
        << again.output;
    EXPECT_EQ(fs::file_size(db), size);
}

TEST(DemoDbCommand, AFullDiskIsNamedAndLeavesNothingBehind) {
    test::TempDir dir;
    const std::string small = dir.file("small");
    fs::create_directory(small);
    if (::mount("tavo-test", small.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string db = small + "/demo.db";
    const test::TavoResult r = test::runTavo({"demo-db", db, "--schools", "3000"});
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(small)) left.push_back(e.path().filename().string());
    ::umount(small.c_str());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("writing the demo census failed: the disk is full (no space left beside " + db + ")"),
              std::string::npos)
        << r.output;
    EXPECT_TRUE(left.empty()) << left.front();
}
