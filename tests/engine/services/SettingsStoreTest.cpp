// Settings store: absent keys, types and persistence across reopening, hostile keys, and recovery
// from a file that is not a store (kept aside, never emptied).
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include "ServicesTestSupport.h"
#include "engine/storage/SettingsStore.h"

namespace zen::test {
namespace {

namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
protected:
    void TearDown() override { store().close(); }
    SettingsStore& store() { return SettingsStore::instance(); }
    std::vector<std::string> filesIn(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    TempDir dir;
};

TEST_F(SettingsStoreTest, AbsentKeysReadZeroEmptyOrTheGivenDefault) {
    ASSERT_TRUE(store().open(dir.file("settings.db")));
    EXPECT_EQ(store().getIntegerForKey("FirstLaunch"), 0);
    EXPECT_EQ(store().getFloatForKey("BestScore"), 0.0f);
    EXPECT_EQ(store().getStringForKey("Music"), "");
    EXPECT_EQ(store().getIntegerForKey("FirstLaunch", 7), 7);
    EXPECT_FALSE(store().hasKey("Music"));
}

TEST_F(SettingsStoreTest, ValuesKeepTheirTypesAcrossReopening) {
    ASSERT_TRUE(store().open(dir.file("settings.db")));
    store().setIntegerForKey("TotalEarnedCoins", 105000);
    store().setIntegerForKey("Negative", -3);
    store().setFloatForKey("BestScore", 1234.5f);
    store().setStringForKey("Music", "Music_Off");
    store().setStringForKey("Empty", "");
    store().setIntegerForKey("TotalEarnedCoins", 104000);  // overwrite
    store().close();

    ASSERT_TRUE(store().open(dir.file("settings.db")));
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 104000);
    EXPECT_EQ(store().getIntegerForKey("Negative"), -3);
    EXPECT_FLOAT_EQ(store().getFloatForKey("BestScore"), 1234.5f);
    EXPECT_EQ(store().getStringForKey("Music"), "Music_Off");
    EXPECT_TRUE(store().hasKey("Empty"));
    const std::vector<SettingsStore::Entry> entries = store().allEntries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].key, "BestScore");
    EXPECT_EQ(entries[0].type, SettingsStore::Entry::Type::Float);
    EXPECT_EQ(entries[4].key, "TotalEarnedCoins");
    EXPECT_EQ(entries[4].type, SettingsStore::Entry::Type::Integer);
    EXPECT_EQ(entries[4].integer, 104000);
}

TEST_F(SettingsStoreTest, EveryWriteIsCommittedBeforeTheCallReturns) {
    ASSERT_TRUE(store().open(dir.file("settings.db")));
    store().setIntegerForKey("TotalEarnedCoins", 321);
    // Another connection sees the value while the store stays open: nothing waits in a transaction.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dir.file("settings.db").c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT value FROM settings WHERE key = 'TotalEarnedCoins'", -1, &q, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(q, 0), 321);
    sqlite3_finalize(q);
    sqlite3_close(other);
}

TEST_F(SettingsStoreTest, KeysAndValuesAreDataNotSql) {
    ASSERT_TRUE(store().open(dir.file("settings.db")));
    const std::string hostile = "x'); DROP TABLE settings; --";
    store().setStringForKey(hostile, "it's \"quoted\"");
    store().setIntegerForKey("Ball_%d", 1);
    EXPECT_EQ(store().getStringForKey(hostile), "it's \"quoted\"");
    EXPECT_EQ(store().getIntegerForKey("Ball_%d"), 1);
    EXPECT_EQ(store().allEntries().size(), 2u);
}

TEST_F(SettingsStoreTest, AGarbageFileIsKeptAsideAndAFreshStoreStarts) {
    const std::string garbage = "this is not a database, just bytes \x01\x02\x03 and more bytes";
    dir.write("settings.db", garbage + std::string(4096, 'z'));
    dir.write("settings.db-journal", "stale journal");
    LogRecorder log;
    ASSERT_TRUE(store().open(dir.file("settings.db")));
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 0);
    store().setIntegerForKey("TotalEarnedCoins", 5000);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 5000);

    ASSERT_EQ(log.countContaining("SettingsStore: "), 1) << (log.lines.empty() ? "" : log.lines[0]);
    EXPECT_EQ(log.countContaining(".corrupt-"), 1);
    // The bad file is kept byte for byte under its new name.
    const std::vector<std::string> names = filesIn(dir.path());
    std::string aside;
    for (const std::string& n : names)
        if (n.rfind("settings.db.corrupt-", 0) == 0 && n.find("journal") == std::string::npos) aside = n;
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(dir.read(aside), garbage + std::string(4096, 'z'));
    // A stale journal must not be replayed into the fresh store (SQLite drops one that is not hot).
    EXPECT_FALSE(fs::exists(dir.file("settings.db-journal")));

    // The fresh store persists as any other.
    store().close();
    ASSERT_TRUE(store().open(dir.file("settings.db")));
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 5000);
}

TEST_F(SettingsStoreTest, ASecondBadFileInTheSameSecondDoesNotOverwriteTheFirst) {
    dir.write("settings.db", "first bad file");
    ASSERT_TRUE(store().open(dir.file("settings.db")));
    store().close();
    dir.write("settings.db", "second bad file");
    ASSERT_TRUE(store().open(dir.file("settings.db")));
    int kept = 0;
    for (const std::string& n : filesIn(dir.path())) {
        if (n.rfind("settings.db.corrupt-", 0) != 0) continue;
        ++kept;
        const std::string bytes = dir.read(n);
        EXPECT_TRUE(bytes == "first bad file" || bytes == "second bad file") << bytes;
    }
    EXPECT_EQ(kept, 2);
}

TEST_F(SettingsStoreTest, AStoreThatCannotBeCreatedLivesInMemoryAndSaysSo) {
    dir.write("blocker", "a file where a folder should be");
    LogRecorder log;
    EXPECT_FALSE(store().open(dir.file("blocker/settings.db")));
    EXPECT_EQ(log.countContaining("not saved"), 1);
    ASSERT_TRUE(store().isOpen());
    store().setIntegerForKey("TotalEarnedCoins", 9);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 9);
    EXPECT_EQ(dir.read("blocker"), "a file where a folder should be");
}

}  // namespace
}  // namespace zen::test
