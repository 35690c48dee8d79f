// Settings store: absent keys, types and persistence across reopening, hostile keys, and recovery
// from a file that is not a store (kept aside, never emptied), and a healthy file that is only locked,
// read-only or full (never touched, progress still shown).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <filesystem>
#include <functional>
#include <thread>

#include "ServicesTestSupport.h"
#include "engine/storage/DataFolderLock.h"
#include "engine/storage/SettingsStore.h"

namespace zen::test {
namespace {

namespace fs = std::filesystem;

// The store is one singleton for the whole process, so the open file and the values of one test
// would carry into the next. Tests therefore open it on a path in their own folder, and the
// fixture closes it afterwards. Tests that need a second folder or a second run make their own
// TempDir and reuse the same store.
class SettingsStoreTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT has left the test early, and before `dir` is destroyed, so the
    // store lets go of its file while the folder object still exists.
    void TearDown() override { store().close(); }
    SettingsStore& store() { return SettingsStore::instance(); }
    // The order of a directory iterator is unspecified. Sorting makes comparisons with a whole
    // list, and the use of front(), repeatable.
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
    // "Music" was read two lines earlier, so this also shows that a getter does not create the key
    // it failed to find.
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
    // Six writes but five keys, as the second TotalEarnedCoins replaces the first. It is an ASSERT
    // because the indexes below rely on the size. The order is by key: BestScore, Empty, Music,
    // Negative, TotalEarnedCoins.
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
    // Opened read-only without the create flag, so a store that had written no file would fail
    // here instead of being given an empty one by the check itself.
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
    // A percent sign must stay plain text: the key is stored and found under its literal name, not
    // run through a formatter.
    store().setIntegerForKey("Ball_%d", 1);
    EXPECT_EQ(store().getStringForKey(hostile), "it's \"quoted\"");
    EXPECT_EQ(store().getIntegerForKey("Ball_%d"), 1);
    // Two entries mean the table survived the DROP inside the key, and that each odd key made one
    // row.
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

    // One line covers the whole recovery. The first line is streamed only if there is one, since
    // indexing an empty list would crash instead of reporting the failure.
    ASSERT_EQ(log.countContaining("SettingsStore: "), 1) << (log.lines.empty() ? "" : log.lines[0]);
    EXPECT_EQ(log.countContaining(".corrupt-"), 1);
    // The bad file is kept byte for byte under its new name.
    const std::vector<std::string> names = filesIn(dir.path());
    std::string aside;
    // The name of the file kept aside is not fixed, so it is found by its prefix. Names with
    // "journal" are skipped because a journal kept aside could share that prefix, and the bytes
    // compared below are those of the main file.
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

// The two opens follow each other at once, so a name made only from the time in seconds could come
// out the same twice. Had the second rename replaced the first file, `kept` would be 1.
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
        // Which name holds which file is not part of the rule, so either content is accepted for
        // each.
        EXPECT_TRUE(bytes == "first bad file" || bytes == "second bad file") << bytes;
    }
    EXPECT_EQ(kept, 2);
}

TEST_F(SettingsStoreTest, AStoreThatCannotBeCreatedLivesInMemoryAndSaysSo) {
    // A regular file stands where the path needs a folder. This stops root too, which a folder
    // made read-only by its mode would not.
    dir.write("blocker", "a file where a folder should be");
    LogRecorder log;
    EXPECT_FALSE(store().open(dir.file("blocker/settings.db")));
    EXPECT_EQ(log.countContaining("not saved"), 1);
    // open() returning false speaks of the file only: the store is still open and usable, with its
    // values held in memory.
    ASSERT_TRUE(store().isOpen());
    store().setIntegerForKey("TotalEarnedCoins", 9);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 9);
    EXPECT_EQ(dir.read("blocker"), "a file where a folder should be");
}

// Runs `body` in a child process without root's power to write anything, so file modes bite as
// they do on a player's machine. Returns the child's exit code (0 = every check held).
int asNormalUser(const std::function<int()>& body) {
    // The child works on its own copy of the process, singleton included, so what the body does to
    // the store does not reach the parent. A failed EXPECT in there would be lost to the parent as
    // well, which is why bodies report through their return value.
    const pid_t pid = fork();
    if (pid == 0) {
        // The group goes first: once the user id is given up, the process may no longer change its
        // group. Failure gives 90, apart from the small codes the bodies return.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
        // _exit skips the destructors and exit handlers the child inherited, so it does not tear
        // down test objects the parent still uses.
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit code. 99 stands in for it, so a crash fails the
    // caller's comparison with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// A failed ASSERT returns from this helper alone, not from the test that called it. The store is
// left closed, so callers can take the file's bytes straight afterwards and open the store anew.
void storeCoins(const std::string& path, int coins) {
    SettingsStore& s = SettingsStore::instance();
    ASSERT_TRUE(s.open(path));
    s.setIntegerForKey("TotalEarnedCoins", coins);
    s.close();
}

TEST_F(SettingsStoreTest, ALockedStoreIsReadButNeverMovedAsideNorWritten) {
    storeCoins(dir.file("settings.db"), 123456);
    const std::string before = dir.read("settings.db");
    // Another process holding the file in exclusive locking mode: nobody else may read or write it.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("settings.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);

    LogRecorder log;
    // True although nothing can be saved: the stored values could be shown. Whether changes reach
    // the file is told by isSaving() alone.
    EXPECT_TRUE(store().open(dir.file("settings.db")));
    EXPECT_FALSE(store().isSaving());
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 123456);
    store().setIntegerForKey("TotalEarnedCoins", 123457);  // this session sees it ...
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 123457);
    store().close();
    // One message for the whole session, although both the open and the write met the lock.
    EXPECT_EQ(log.countContaining("not saved"), 1);
    EXPECT_EQ(log.countContaining("corrupt"), 0);

    // The lock holder is closed before the file is listed or read raw. On POSIX systems, closing
    // any descriptor of a file drops the process's locks on it, so a raw read made earlier could
    // release the lock this test depends on.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"settings.db"});
    EXPECT_EQ(dir.read("settings.db"), before);  // ... and the file is exactly as it was
    ASSERT_TRUE(store().open(dir.file("settings.db")));
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 123456);
}

TEST_F(SettingsStoreTest, AReadOnlyOrUnreadableStoreIsNeverMovedAside) {
    struct Case {
        const char* name;
        mode_t fileMode, folderMode;
        int expectCoins;  // what the session shows
    };
    // The folder's mode counts as much as the file's, because SQLite creates its journal beside
    // the database: a writable file in a 0555 folder still cannot be written. With mode 0000 the
    // old value cannot be read either, so the session shows 0, as for an absent key.
    const Case cases[] = {
        {"read-only file", 0444, 0777, 123456},
        {"read-only folder", 0666, 0555, 123456},
        {"read-only file and folder", 0444, 0555, 123456},
        {"unreadable file", 0000, 0777, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so that modes and leftovers of one do not affect the next.
        TempDir d;
        storeCoins(d.file("settings.db"), 123456);
        const std::string before = d.read("settings.db");
        chmod(d.file("settings.db").c_str(), c.fileMode);
        chmod(d.path().c_str(), c.folderMode);
        // The exit code names the check that failed: 1 for the value shown at opening, 2 for the
        // value after the session's own writes, 3 for the log.
        const int rc = asNormalUser([&] {
            LogRecorder log;
            SettingsStore& s = SettingsStore::instance();
            s.open(d.file("settings.db"));
            if (s.getIntegerForKey("TotalEarnedCoins") != c.expectCoins) return 1;
            s.setIntegerForKey("TotalEarnedCoins", 7);
            // A second write, so that a message for each failed write would show up as more than
            // one line.
            s.setIntegerForKey("TotalEarnedCoins", 8);
            if (s.getIntegerForKey("TotalEarnedCoins") != 8) return 2;
            s.close();
            if (log.countContaining("not saved") != 1 || log.lines.size() != 1) return 3;
            return 0;
        });
        EXPECT_EQ(rc, 0);
        // The modes are restored before the checks: the parent needs to read the 0000 file again,
        // and entries of a 0555 folder cannot be removed by a normal user.
        chmod(d.path().c_str(), 0700);
        chmod(d.file("settings.db").c_str(), 0600);
        EXPECT_EQ(filesIn(d.path()), std::vector<std::string>{"settings.db"});
        EXPECT_EQ(d.read("settings.db"), before);
    }
}

TEST_F(SettingsStoreTest, AFullDiskKeepsWhatIsStoredAndTheSessionGoesOnInMemory) {
    ASSERT_TRUE(store().open(dir.file("settings.db")));
    store().setIntegerForKey("TotalEarnedCoins", 123456);
    // No page may be added any more: the next write that needs one fails as on a full disk.
    sqlite3_exec(store().database(), "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);
    LogRecorder log;
    store().setStringForKey("Big", std::string(64 * 1024, 'x'));
    store().setStringForKey("Big2", std::string(64 * 1024, 'y'));
    // This small value would fit in the pages the file has, yet it stays in memory like the two
    // before it. After reopening the file still says 123456, not 123999.
    store().setIntegerForKey("TotalEarnedCoins", 123999);
    EXPECT_FALSE(store().isSaving());
    EXPECT_EQ(store().getStringForKey("Big").size(), 64u * 1024u);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 123999);
    EXPECT_EQ(log.countContaining("not saved"), 1);
    EXPECT_EQ(log.lines.size(), 1u);
    store().close();

    // The page limit belonged to the old connection, and so did the values in memory. What is read
    // now comes from the file alone.
    ASSERT_TRUE(store().open(dir.file("settings.db")));
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 123456);
    EXPECT_FALSE(store().hasKey("Big"));
}

TEST_F(SettingsStoreTest, AStoredValueBeyondWhatTheGameCountsWithIsClampedAndSaidOnce) {
    ASSERT_TRUE(store().open(dir.file("settings.db")));
    // Values another tool (or a hand edit) left in the file.
    ASSERT_EQ(sqlite3_exec(store().database(),
                           "INSERT INTO settings VALUES ('TotalEarnedCoins', 'integer', 99999999999);"
                           "INSERT INTO settings VALUES ('Debt', 'integer', -99999999999);"
                           "INSERT INTO settings VALUES ('PreviousBest', 'float', 1.0e39);"
                           "INSERT INTO settings VALUES ('TotalEarnedTezz', 'float', 1.0e30);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    store().close();
    // Reopened so that the values come from the file. The recorder starts only after this, so the
    // lines counted are those caused by reading.
    ASSERT_TRUE(store().open(dir.file("settings.db")));
    LogRecorder log;
    for (int read = 0; read < 3; ++read) {
        EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), INT_MAX);
        EXPECT_EQ(store().getIntegerForKey("Debt"), INT_MIN);
        EXPECT_EQ(store().getFloatForKey("PreviousBest"), FLT_MAX);
        EXPECT_EQ(store().getIntegerForKey("TotalEarnedTezz"), INT_MAX);
    }
    // Twelve reads, four keys, four lines: each key is reported at its first read and not again.
    EXPECT_EQ(log.lines.size(), 4u);
    EXPECT_EQ(log.countContaining("TotalEarnedCoins = 99999999999 is out of range"), 1);
    // The value as stored, not as a 64-bit integer would hold it.
    EXPECT_EQ(log.countContaining("TotalEarnedTezz = 1.0e+30 is out of range"), 1) << log.lines.back();
}

TEST_F(SettingsStoreTest, AnIndexThatLostARowIsRebuiltAndNothingIsLost) {
    // A store whose key index lost a row: the quick check passes it, a write could then add a
    // second row for the same key. The rows themselves are intact.
    fs::copy_file(std::string(ZORVANE_FIXTURE_DIR) + "/store/damaged-index.db", dir.file("settings.db"));
    std::vector<SettingsStore::Entry> before;
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file("settings.db").c_str(), &raw), SQLITE_OK);
        sqlite3_stmt* q = nullptr;
        // NOT INDEXED makes SQLite count the rows in the table itself. A count through the index
        // could miss the very row the index lost.
        ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT count(*) FROM settings NOT INDEXED", -1, &q, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
        EXPECT_GT(sqlite3_column_int(q, 0), 5);
        sqlite3_finalize(q);
        sqlite3_close(raw);
    }
    LogRecorder log;
    ASSERT_TRUE(store().open(dir.file("settings.db")));
    EXPECT_TRUE(store().isSaving());
    EXPECT_EQ(log.countContaining("rebuilt"), 1);
    EXPECT_EQ(log.countContaining("corrupt"), 0);
    const size_t rows = store().allEntries().size();
    // Every key is written once. If the index still missed a row, writing that key would insert a
    // second one and the count below would grow.
    for (const auto& e : store().allEntries()) store().setStringForKey(e.key, "rewritten");
    EXPECT_EQ(store().allEntries().size(), rows);  // one row per key, as before
    // "settings.db" is a prefix of the names SQLite gives its side files, so it sorts first even
    // if one of them is present.
    EXPECT_EQ(filesIn(dir.path()).front(), "settings.db");
    for (const std::string& n : filesIn(dir.path())) EXPECT_EQ(n.find("corrupt"), std::string::npos) << n;
}

// What another connection (another tool, or the file after a crash) sees of a key; nullopt: absent.
std::optional<long long> inFile(const std::string& path, const char* key) {
    sqlite3* db = nullptr;
    // An optional keeps a missing key apart from a stored 0, which tests compare against. A file
    // that cannot be opened or queried also gives nullopt.
    std::optional<long long> value;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &q, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(q, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(q) == SQLITE_ROW) value = sqlite3_column_int64(q, 0);
        }
        // SQLite accepts a null statement here, so this also holds when the prepare failed. It
        // must come before the close, as a connection with a live statement does not close.
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return value;
}

// Past the store's retry interval, then one retry (as a frame makes it).
void retryLater(SettingsStore& s) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    s.retryPendingWrites();
}

TEST_F(SettingsStoreTest, AGroupOfWritesLandsWholeOrNotAtAll) {
    ASSERT_TRUE(store().open(dir.file("settings.db")));
    store().setIntegerForKey("TotalEarnedCoins", 5000);
    store().setIntegerForKey("Board_2", 0);
    // The order matters: the board is written first, the large receipt then asks for new pages,
    // and the payment comes last. A failure thus falls after one write and before another, where a
    // group that is not whole would show.
    auto buy = [&](bool pay) {
        return store().transact([&] {
            store().setIntegerForKey("Board_2", 1);
            store().setStringForKey("Receipt", std::string(64 * 1024, 'r'));  // needs new pages
            if (!pay) return false;
            // The read inside the group sees the session's value: 5000 - 2000 = 3000.
            store().setIntegerForKey("TotalEarnedCoins", store().getIntegerForKey("TotalEarnedCoins") - 2000);
            return true;
        });
    };
    // Declined: nothing of it, in the session or the file.
    EXPECT_EQ(buy(false), SettingsStore::Outcome::Declined);
    // Back to the earlier 0, not removed, while Receipt, which did not exist before, is absent
    // again.
    EXPECT_EQ(store().getIntegerForKey("Board_2"), 0);
    EXPECT_FALSE(store().hasKey("Receipt"));

    // The file refuses the group part-way (no page may be added): none of it is in the file, all of
    // it in the session, and all of it lands together once the file takes writes again.
    sqlite3_exec(store().database(), "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);
    LogRecorder log;
    EXPECT_EQ(buy(true), SettingsStore::Outcome::KeptInMemory);
    EXPECT_FALSE(store().isSaving());
    EXPECT_EQ(store().getIntegerForKey("Board_2"), 1);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 3000);
    EXPECT_EQ(inFile(dir.file("settings.db"), "Board_2"), 0);
    EXPECT_EQ(inFile(dir.file("settings.db"), "TotalEarnedCoins"), 5000);
    // A retry with the limit still in place must fail as a whole too: the board alone would fit in
    // the file, but it must not land without the rest.
    retryLater(store());
    EXPECT_FALSE(store().isSaving());
    EXPECT_EQ(inFile(dir.file("settings.db"), "Board_2"), 0);

    sqlite3_exec(store().database(), "PRAGMA max_page_count = 1000000", nullptr, nullptr, nullptr);
    retryLater(store());
    EXPECT_TRUE(store().isSaving());
    EXPECT_EQ(inFile(dir.file("settings.db"), "Board_2"), 1);
    EXPECT_EQ(inFile(dir.file("settings.db"), "TotalEarnedCoins"), 3000);
    EXPECT_EQ(log.countContaining("not saved"), 1);
}

TEST_F(SettingsStoreTest, AWriteUnderAnotherLockDoesNotWaitAndIsWrittenOnceTheLockGoes) {
    ASSERT_TRUE(store().open(dir.file("settings.db")));
    store().setIntegerForKey("TotalEarnedCoins", 100);
    std::vector<bool> told;
    store().setSavingObserver([&](bool saving) { told.push_back(saving); });
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("settings.db").c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock but still lets others read, unlike the EXCLUSIVE lock of the
    // other tests.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    LogRecorder log;
    // A busy wait would sit out its whole timeout here, twice, on the game's one thread.
    sqlite3_stmt* pragma = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(store().database(), "PRAGMA busy_timeout", -1, &pragma, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(pragma), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(pragma, 0), 0);
    sqlite3_finalize(pragma);
    // Sums are made on the session's value, not the file's: 100 + 200 = 300, then 500, while the
    // file still holds 100.
    EXPECT_EQ(store().addToInteger("TotalEarnedCoins", 200), 300);
    store().addToInteger("TotalEarnedCoins", 200);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 500);
    EXPECT_FALSE(store().isSaving());
    retryLater(store());  // still locked: still kept
    // Two refused writes and a refused retry give one call: the observer hears of changes of
    // state, not of each failure.
    EXPECT_EQ(told, std::vector<bool>{false});

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    retryLater(store());
    EXPECT_TRUE(store().isSaving());
    EXPECT_EQ(inFile(dir.file("settings.db"), "TotalEarnedCoins"), 500);
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
    EXPECT_EQ(log.countContaining("not saved"), 1);
    // The store outlives this test and the observer refers to the local `told`, so it must be
    // removed before the test returns.
    store().setSavingObserver(nullptr);
}

TEST_F(SettingsStoreTest, ATableWithoutItsKeyConstraintIsRebuiltKeepingTheNewestValues) {
    {
        // As another tool might leave it: every write added a row.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file("settings.db").c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw,
                               "CREATE TABLE settings (key TEXT, type TEXT, value);"
                               "INSERT INTO settings VALUES ('TotalEarnedCoins', 'integer', 100);"
                               "INSERT INTO settings VALUES ('Music', 'string', 'Music_On');"
                               "INSERT INTO settings VALUES ('TotalEarnedCoins', 'integer', 900);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    LogRecorder log;
    ASSERT_TRUE(store().open(dir.file("settings.db")));
    EXPECT_EQ(log.countContaining("no unique key"), 1);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 900);
    EXPECT_EQ(store().getStringForKey("Music"), "Music_On");
    store().setIntegerForKey("TotalEarnedCoins", 950);
    store().close();
    // inFile takes the first row it meets for a key. Had the old rows stayed, it could return 100
    // here.
    EXPECT_EQ(inFile(dir.file("settings.db"), "TotalEarnedCoins"), 950);
    ASSERT_TRUE(store().open(dir.file("settings.db")));
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 950);
    EXPECT_EQ(store().allEntries().size(), 2u);
}

TEST_F(SettingsStoreTest, AReadOnlyFolderWithALogButNoSharedMemoryFileShowsTheNewestProgress) {
    // A snapshot taken while a writer had commits in its log only: the file holds 100, the log 777.
    TempDir live;
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(live.file("settings.db").c_str(), &writer), SQLITE_OK);
    // The order of statements makes the two states. The TRUNCATE checkpoint moves the table and
    // the 100 into the file and empties the log. With automatic checkpoints off, the UPDATE to 777
    // then stays in the log.
    ASSERT_EQ(sqlite3_exec(writer,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                           "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
                           "INSERT INTO settings VALUES ('TotalEarnedCoins', 'integer', 100);"
                           "PRAGMA wal_checkpoint(TRUNCATE);"
                           "UPDATE settings SET value = 777 WHERE key = 'TotalEarnedCoins';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Copied while the writer is open: closing the last connection would move the log into the
    // file and delete it. The "-shm" file is left out on purpose, and the 0555 folder keeps the
    // store from creating one.
    fs::copy_file(live.file("settings.db"), dir.file("settings.db"));
    fs::copy_file(live.file("settings.db-wal"), dir.file("settings.db-wal"));
    sqlite3_close(writer);
    ASSERT_GT(fs::file_size(dir.file("settings.db-wal")), 0u);
    const std::string db = dir.read("settings.db"), wal = dir.read("settings.db-wal");
    chmod(dir.path().c_str(), 0555);
    const int rc = asNormalUser([&] {
        SettingsStore& s = SettingsStore::instance();
        s.open(dir.file("settings.db"));
        return s.getIntegerForKey("TotalEarnedCoins") == 777 ? 0 : 1;
    });
    chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(rc, 0);
    // Neither a shared memory file nor a copy kept aside has appeared, and the two files are
    // unchanged byte for byte.
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"settings.db", "settings.db-wal"}));
    EXPECT_EQ(dir.read("settings.db"), db);
    EXPECT_EQ(dir.read("settings.db-wal"), wal);
}

// Locked by another process already at launch: once the lock goes, the store opens the file for
// writing and the session's changes land; a file someone changed meanwhile is left alone.
TEST_F(SettingsStoreTest, AStoreLockedAtOpenIsWrittenOnceTheLockGoesUnlessItChangedMeanwhile) {
    for (const bool changedMeanwhile : {false, true}) {
        SCOPED_TRACE(changedMeanwhile ? "changed meanwhile" : "unchanged");
        TempDir d;
        storeCoins(d.file("settings.db"), 100);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(d.file("settings.db").c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_TRUE(store().open(d.file("settings.db")));
        EXPECT_FALSE(store().isSaving());
        store().addToInteger("TotalEarnedCoins", 50);
        // The lock holder makes the change itself, inside its open transaction, as no other
        // connection could write now.
        if (changedMeanwhile)
            sqlite3_exec(other, "UPDATE settings SET value = 999 WHERE key = 'TotalEarnedCoins'", nullptr, nullptr,
                         nullptr);
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        // In exclusive locking mode COMMIT alone does not give up the lock. Closing the connection
        // does.
        sqlite3_close(other);
        // Longer than the 300 ms of retryLater: here the store has yet to open the file for
        // writing, not just repeat a write.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        store().retryPendingWrites();
        EXPECT_EQ(store().isSaving(), !changedMeanwhile);
        store().close();
        // Unchanged, the session's 100 + 50 = 150 lands. Changed, the other's 999 stays: it is
        // neither overwritten with 150 nor added to.
        EXPECT_EQ(inFile(d.file("settings.db"), "TotalEarnedCoins"), changedMeanwhile ? 999 : 150);
    }
}

TEST(DataFolderLock, OneOwnerAtATime) {
    TempDir dir;
    // Two objects in one process must exclude each other as well, so the lock belongs to the
    // object and not to the process.
    DataFolderLock first, second;
    EXPECT_EQ(first.acquire(dir.path()), DataFolderLock::Result::Acquired);
    EXPECT_EQ(second.acquire(dir.path()), DataFolderLock::Result::HeldByAnother);
    first.release();
    EXPECT_EQ(second.acquire(dir.path()), DataFolderLock::Result::Acquired);
    // A folder that does not exist gives a result of its own, so callers can tell it from one in
    // use. `first` was released above and can be asked again.
    EXPECT_EQ(first.acquire(dir.file("missing")), DataFolderLock::Result::Unavailable);
}

}  // namespace
}  // namespace zen::test
