// FileUtils: search order, absolute names, missing files, and writes that create their folders.
#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "engine/storage/FileUtils.h"

namespace zen::test {
namespace {

// Checks how FileUtils finds, reads and writes files, working in a temporary folder of its own.
// Plain names are looked up along the search paths in order, while writes here go to absolute
// paths. The search paths belong to a process-wide instance, so the fixture saves them before each
// test and restores them afterwards.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = files().getSearchPaths(); }
    void TearDown() override { files().setSearchPaths(saved_); }
    FileUtils& files() { return FileUtils::instance(); }
    TempDir dir;

private:
    std::vector<std::string> saved_;
};

TEST_F(FileUtilsTest, EarlierSearchFoldersWinAndLaterOnesFillGaps) {
    dir.write("packaged/a.txt", "packaged a");
    dir.write("external/a.txt", "external a");
    dir.write("external/b.txt", "external b");
    files().setSearchPaths({dir.file("packaged")});
    files().addSearchPath(dir.file("external"));
    EXPECT_EQ(files().getStringFromFile("a.txt"), "packaged a");
    EXPECT_EQ(files().getStringFromFile("b.txt"), "external b");
    files().addSearchPath(dir.file("external"), true);  // already present: order unchanged
    EXPECT_EQ(files().getSearchPaths().size(), 2u);
    EXPECT_EQ(files().getStringFromFile("a.txt"), "packaged a");
    // An absolute name comes back unchanged, without going through the search folders.
    EXPECT_EQ(files().fullPathForFilename(dir.file("external/b.txt")), dir.file("external/b.txt"));
}

TEST_F(FileUtilsTest, MissingFilesAreEmptyWithOneLogLine) {
    files().setSearchPaths({dir.path()});
    LogRecorder log;
    EXPECT_FALSE(files().isFileExist("nope.json"));
    EXPECT_EQ(files().fullPathForFilename("nope.json"), "");
    EXPECT_TRUE(log.lines.empty());  // asking is not an error
    EXPECT_EQ(files().getStringFromFile("nope.json"), "");
    EXPECT_TRUE(files().getDataFromFile("nope.json").empty());
    // One line for each of the two reads, text and data; the two lookups before them logged
    // nothing.
    EXPECT_EQ(log.countContaining("nope.json"), 2);
    // A folder is not a file.
    dir.write("folder/inner.txt", "x");
    EXPECT_FALSE(files().isFileExist("folder"));
}

TEST_F(FileUtilsTest, WritesCreateFoldersAndReplaceWholeFiles) {
    const std::string target = dir.file("deep/er/screen.png");
    // The zero byte in the middle checks that the data is written by length and not cut off like a
    // C string.
    ASSERT_TRUE(files().writeDataToFile({1, 2, 3, 0, 4}, target));
    // Shorter than the first write, so any bytes left over from the old five would show in the
    // read below.
    ASSERT_TRUE(files().writeDataToFile({9}, target));
    EXPECT_EQ(dir.read("deep/er/screen.png"), std::string("\x09", 1));
    // A plain file now stands where the next write needs a folder, so the folder cannot be made
    // and the write must fail with one log line.
    dir.write("blocker", "file");
    LogRecorder log;
    EXPECT_FALSE(files().writeDataToFile({1}, dir.file("blocker/x.bin")));
    EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
}  // namespace zen::test
