// Any bytes as the progress file: the store opens it (or keeps it aside and starts fresh), reads
// and writes the game's keys, and the file it leaves behind passes SQLite's own check.
#include <sqlite3.h>

#include <filesystem>

#include "FuzzSupport.h"
#include "engine/storage/SettingsStore.h"

ZORVANE_FUZZ_TARGET(false)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const std::string dir = fuzz::scratch() + "/store";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    const std::string path = dir + "/settings.db";
    fuzz::writeScratch("store/settings.db", data, size);

    zen::SettingsStore& store = zen::SettingsStore::instance();
    store.open(path);
    long long sink = 0;
    for (const char* key : {"TotalEarnedCoins", "SelectedBall", "SelectedBoard", "FirstLaunch", "LastYear"})
        sink += store.getIntegerForKey(key);
    sink += store.getFloatForKey("PreviousBest") > 0;
    sink += static_cast<long long>(store.getStringForKey("Music").size());
    for (const auto& e : store.allEntries()) sink += static_cast<long long>(e.key.size());
    store.setIntegerForKey("TotalEarnedCoins", 5000);
    store.setStringForKey("Music", "Music_On");
    const bool saving = store.isSaving();
    store.close();

    if (saving) {
        // What the store wrote to must be a healthy database holding what it was told.
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::abort();
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr) != SQLITE_OK) std::abort();
        if (sqlite3_step(q) != SQLITE_ROW ||
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 0))) != "ok")
            std::abort();
        sqlite3_finalize(q);
        if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = 'TotalEarnedCoins'", -1, &q, nullptr) !=
                SQLITE_OK ||
            sqlite3_step(q) != SQLITE_ROW || sqlite3_column_int(q, 0) != 5000)
            std::abort();
        sqlite3_finalize(q);
        sqlite3_close(db);
    }
    return sink == 42 ? 0 : 0;
}
