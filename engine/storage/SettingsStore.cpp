// SettingsStore — the persistent key-value store, one SQLite file in the writable directory.
//
// Table settings(key, type, value): type is "integer", "float" or "string"; value keeps SQLite's own
// type so reads convert the way SQLite does. Each write is its own statement in autocommit mode, so
// it is on disk when the call returns. Every statement binds its parameters; no text is spliced
// into SQL. A file that cannot be opened or fails its check is renamed aside, never emptied.
#include "engine/storage/SettingsStore.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace zen {

namespace fs = std::filesystem;

namespace {

const char* kTag = "SettingsStore";

/// One prepared statement, finalised on scope exit.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (db_ && sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    void bindText(int index, const std::string& text) {
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    const char* error() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

const char* typeName(SettingsStore::Entry::Type type) {
    switch (type) {
        case SettingsStore::Entry::Type::Integer:
            return "integer";
        case SettingsStore::Entry::Type::Float:
            return "float";
        case SettingsStore::Entry::Type::String:
            return "string";
    }
    return "string";
}

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// Moves a bad store (and a journal beside it, which SQLite would otherwise replay into the fresh
// file) to "<name>.corrupt-<timestamp>". Returns the new name, empty when the rename failed.
std::string moveAside(const std::string& path) {
    std::string base = path + ".corrupt-" + timestamp();
    std::string target = base;
    for (int n = 1; exists(target); ++n) target = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) return "";
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        if (exists(path + suffix)) fs::rename(path + suffix, target + suffix, ec);
    }
    return target;
}

}  // namespace

SettingsStore& SettingsStore::instance() {
    static SettingsStore store;
    return store;
}

SettingsStore::~SettingsStore() { close(); }

void SettingsStore::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Opens the file and checks that it is a healthy store of ours; closes it again when not.
bool SettingsStore::openAt(const std::string& path) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::string problem;
    if (rc != SQLITE_OK) {
        problem = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    } else if (path != ":memory:" && sqlite3_db_readonly(db, "main") == 1) {
        problem = "the file is read-only";
    } else {
        sqlite3_busy_timeout(db, 2000);
        // Write-ahead log with normal sync: each write is still its own committed transaction and
        // survives the game crashing, but a coin pickup no longer waits on an fsync mid-frame.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
        Statement check(db, "PRAGMA quick_check");
        if (!check.ok()) {
            problem = check.error();
        } else if (sqlite3_step(check.get()) != SQLITE_ROW) {
            problem = sqlite3_errmsg(db);
        } else {
            const unsigned char* verdict = sqlite3_column_text(check.get(), 0);
            if (!verdict || std::string(reinterpret_cast<const char*>(verdict)) != "ok")
                problem = std::string("integrity check: ") + (verdict ? reinterpret_cast<const char*>(verdict) : "?");
        }
        if (problem.empty()) {
            char* err = nullptr;
            if (sqlite3_exec(db,
                             "CREATE TABLE IF NOT EXISTS settings ("
                             "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)",
                             nullptr, nullptr, &err) != SQLITE_OK) {
                problem = err ? err : "cannot create the table";
            }
            sqlite3_free(err);
        }
        if (problem.empty()) {
            Statement probe(db, "SELECT key, type, value FROM settings LIMIT 1");
            if (!probe.ok()) problem = probe.error();
        }
    }
    if (!problem.empty()) {
        lastProblem_ = problem;
        sqlite3_close_v2(db);
        return false;
    }
    db_ = db;
    return true;
}

bool SettingsStore::open(const std::string& path) {
    close();
    path_ = path;
    const fs::path p(path);
    if (p.has_parent_path()) FileUtils::createDirectories(p.parent_path().string());
    if (openAt(path)) return true;

    const std::string why = lastProblem_;
    if (exists(path)) {
        const std::string aside = moveAside(path);
        if (!aside.empty()) {
            ZLOG_ERROR(kTag, "%s could not be used (%s); kept as %s and started a fresh store", path.c_str(),
                       why.c_str(), aside.c_str());
            if (openAt(path)) return true;
        } else {
            ZLOG_ERROR(kTag, "%s could not be used (%s) nor moved aside; progress is not saved this session",
                       path.c_str(), why.c_str());
            openAt(":memory:");
            return false;
        }
    }
    ZLOG_ERROR(kTag, "cannot create %s (%s); progress is not saved this session", path.c_str(),
               lastProblem_.c_str());
    openAt(":memory:");
    return false;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) const {
    Statement q(db_, "SELECT value FROM settings WHERE key = ?1");
    if (!q.ok()) return defaultValue;
    q.bindText(1, key);
    if (sqlite3_step(q.get()) != SQLITE_ROW) return defaultValue;
    return static_cast<int>(sqlite3_column_int64(q.get(), 0));
}

float SettingsStore::getFloatForKey(const std::string& key, float defaultValue) const {
    Statement q(db_, "SELECT value FROM settings WHERE key = ?1");
    if (!q.ok()) return defaultValue;
    q.bindText(1, key);
    if (sqlite3_step(q.get()) != SQLITE_ROW) return defaultValue;
    return static_cast<float>(sqlite3_column_double(q.get(), 0));
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    Statement q(db_, "SELECT value FROM settings WHERE key = ?1");
    if (!q.ok()) return defaultValue;
    q.bindText(1, key);
    if (sqlite3_step(q.get()) != SQLITE_ROW) return defaultValue;
    const unsigned char* text = sqlite3_column_text(q.get(), 0);
    if (!text) return "";
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(q.get(), 0)));
}

bool SettingsStore::hasKey(const std::string& key) const {
    Statement q(db_, "SELECT 1 FROM settings WHERE key = ?1");
    if (!q.ok()) return false;
    q.bindText(1, key);
    return sqlite3_step(q.get()) == SQLITE_ROW;
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    Statement q(db_, "INSERT OR REPLACE INTO settings (key, type, value) VALUES (?1, ?2, ?3)");
    if (!q.ok()) {
        ZLOG_ERROR(kTag, "cannot store %s: %s", key.c_str(), q.error());
        return;
    }
    q.bindText(1, key);
    q.bindText(2, typeName(Entry::Type::Integer));
    sqlite3_bind_int64(q.get(), 3, value);
    if (sqlite3_step(q.get()) != SQLITE_DONE) ZLOG_ERROR(kTag, "cannot store %s: %s", key.c_str(), q.error());
}

void SettingsStore::setFloatForKey(const std::string& key, float value) {
    Statement q(db_, "INSERT OR REPLACE INTO settings (key, type, value) VALUES (?1, ?2, ?3)");
    if (!q.ok()) {
        ZLOG_ERROR(kTag, "cannot store %s: %s", key.c_str(), q.error());
        return;
    }
    q.bindText(1, key);
    q.bindText(2, typeName(Entry::Type::Float));
    sqlite3_bind_double(q.get(), 3, value);
    if (sqlite3_step(q.get()) != SQLITE_DONE) ZLOG_ERROR(kTag, "cannot store %s: %s", key.c_str(), q.error());
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    Statement q(db_, "INSERT OR REPLACE INTO settings (key, type, value) VALUES (?1, ?2, ?3)");
    if (!q.ok()) {
        ZLOG_ERROR(kTag, "cannot store %s: %s", key.c_str(), q.error());
        return;
    }
    q.bindText(1, key);
    q.bindText(2, typeName(Entry::Type::String));
    q.bindText(3, value);
    if (sqlite3_step(q.get()) != SQLITE_DONE) ZLOG_ERROR(kTag, "cannot store %s: %s", key.c_str(), q.error());
}

std::vector<SettingsStore::Entry> SettingsStore::allEntries() const {
    std::vector<Entry> entries;
    Statement q(db_, "SELECT key, type, value FROM settings ORDER BY key");
    if (!q.ok()) return entries;
    while (sqlite3_step(q.get()) == SQLITE_ROW) {
        Entry e;
        const unsigned char* key = sqlite3_column_text(q.get(), 0);
        const unsigned char* type = sqlite3_column_text(q.get(), 1);
        e.key = key ? reinterpret_cast<const char*>(key) : "";
        const std::string t = type ? reinterpret_cast<const char*>(type) : "";
        if (t == "integer") {
            e.type = Entry::Type::Integer;
            e.integer = sqlite3_column_int64(q.get(), 2);
        } else if (t == "float") {
            e.type = Entry::Type::Float;
            e.real = sqlite3_column_double(q.get(), 2);
        } else {
            e.type = Entry::Type::String;
            const unsigned char* text = sqlite3_column_text(q.get(), 2);
            e.text = text ? reinterpret_cast<const char*>(text) : "";
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace zen
