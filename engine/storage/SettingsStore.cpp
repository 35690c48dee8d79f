// SettingsStore — the persistent key-value store, one SQLite file in the writable directory.
//
// Table settings(key, type, value): type is "integer", "float" or "string"; value keeps SQLite's own
// type so reads convert the way SQLite does. Each write is its own statement in autocommit mode, so
// it is on disk when the call returns. Every statement binds its parameters; no text is spliced
// into SQL. A file that cannot be opened or fails its check is renamed aside, never emptied.
#include "engine/storage/SettingsStore.h"

#include <sqlite3.h>

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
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

// Only these codes mean the bytes themselves are bad; anything else (busy, locked, read-only, no
// permission, disk full, I/O) says nothing about the file and must never send it aside.
bool isCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// "file:" URI for a path, so a read-only or lock-free view can be asked for.
std::string fileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?" + query;
}

// Copies a whole database into a fresh in-memory one. Null when the copy failed.
sqlite3* copyToMemory(sqlite3* from, int* rcOut) {
    sqlite3* mem = nullptr;
    if (sqlite3_open_v2(":memory:", &mem, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(mem);
        return nullptr;
    }
    sqlite3_backup* backup = sqlite3_backup_init(mem, "main", from, "main");
    int rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(mem);
    if (backup) sqlite3_backup_finish(backup);
    if (rcOut) *rcOut = rc;
    if (rc != SQLITE_DONE) {
        sqlite3_close_v2(mem);
        return nullptr;
    }
    return mem;
}

constexpr int kBusyRetryMs = 1500;

// PRAGMA integrity_check: false when it could not run (rc says why); `findings` empty when healthy.
bool integrityCheck(sqlite3* db, std::vector<std::string>& findings, int& rc) {
    findings.clear();
    Statement check(db, "PRAGMA integrity_check");
    if (!check.ok()) {
        rc = sqlite3_errcode(db);
        return false;
    }
    while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check.get(), 0);
        const std::string line = text ? reinterpret_cast<const char*>(text) : "?";
        if (line != "ok") findings.push_back(line);
    }
    return rc == SQLITE_DONE;
}

}  // namespace

SettingsStore& SettingsStore::instance() {
    static SettingsStore store;
    return store;
}

SettingsStore::~SettingsStore() {
    close();
}

void SettingsStore::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    saving_ = false;
    warnedNotSaved_ = false;
    outOfRangeLogged_.clear();
}

// Opens the file and checks that it is a healthy store of ours; closes it again when not, and says
// whether the bytes were bad (the file may go aside) or only out of reach for now.
SettingsStore::OpenResult SettingsStore::openAt(const std::string& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::string problem;
    int problemCode = SQLITE_OK;
    auto fail = [&](int code, const std::string& why) {
        if (!problem.empty()) return;
        problemCode = code;
        problem = why;
    };
    if (rc != SQLITE_OK) {
        fail(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    } else if (path != ":memory:" && sqlite3_db_readonly(db, "main") == 1) {
        fail(SQLITE_READONLY, "the file is read-only");
    } else {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyRetryMs);
        // Write-ahead log with normal sync: each write is still its own committed transaction and
        // survives the game crashing, but a coin pickup no longer waits on an fsync mid-frame.
        {
            Statement wal(db, "PRAGMA journal_mode=WAL");
            if (!wal.ok()) {
                fail(sqlite3_errcode(db), sqlite3_errmsg(db));
            } else {
                rc = sqlite3_step(wal.get());
                if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(rc, sqlite3_errmsg(db));
            }
        }
        if (problem.empty()) sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        // The full check (the quick one misses an index that lost rows, after which a write could
        // add a second row for a key). Damage to indexes alone is repaired: the rows are intact.
        std::vector<std::string> findings;
        if (problem.empty() && !integrityCheck(db, findings, rc)) fail(rc, sqlite3_errmsg(db));
        if (problem.empty() && !findings.empty()) {
            bool onlyIndexes = true;
            for (const std::string& f : findings) onlyIndexes = onlyIndexes && f.find("index") != std::string::npos;
            std::vector<std::string> after;
            if (onlyIndexes && sqlite3_exec(db, "REINDEX", nullptr, nullptr, nullptr) == SQLITE_OK &&
                integrityCheck(db, after, rc) && after.empty()) {
                ZLOG_WARN(kTag, "%s had a damaged index (%s); rebuilt it, no setting lost", path.c_str(),
                          findings.front().c_str());
            } else {
                fail(SQLITE_CORRUPT, "integrity check: " + findings.front());
            }
        }
        if (problem.empty()) {
            char* err = nullptr;
            rc = sqlite3_exec(db,
                              "CREATE TABLE IF NOT EXISTS settings ("
                              "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)",
                              nullptr, nullptr, &err);
            if (rc != SQLITE_OK) fail(rc, err ? err : "cannot create the table");
            sqlite3_free(err);
        }
        if (problem.empty()) {
            Statement probe(db, "SELECT key, type, value FROM settings LIMIT 1");
            // A table of that name with other columns: a file of someone else's, not ours to use.
            if (!probe.ok()) fail(SQLITE_NOTADB, probe.error());
        }
    }
    if (!problem.empty()) {
        lastProblem_ = problem;
        sqlite3_close_v2(db);
        return isCorruption(problemCode) ? OpenResult::Corrupt : OpenResult::Unavailable;
    }
    db_ = db;
    return OpenResult::Ok;
}

// The stored progress as it stands, copied into memory without writing to the file. Without a
// write-ahead log beside it the file alone is complete and is read as immutable (no lock, nothing
// created beside it); with one, an ordinary read-only connection sees the log's commits too.
bool SettingsStore::openReadOnlyCopy(const std::string& path) {
    std::error_code ec;
    const bool walHoldsData = fs::file_size(path + "-wal", ec) > 0 && !ec;
    const char* const withLog[] = {"mode=ro", "immutable=1"};
    const char* const fileAlone[] = {"immutable=1", "mode=ro"};
    for (const char* query : walHoldsData ? withLog : fileAlone) {
        sqlite3* ro = nullptr;
        const std::string uri = fileUri(path, query);
        if (sqlite3_open_v2(uri.c_str(), &ro, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(ro);
            continue;
        }
        sqlite3_busy_timeout(ro, kBusyRetryMs / 3);
        sqlite3* mem = copyToMemory(ro, nullptr);
        sqlite3_close_v2(ro);
        if (!mem) continue;
        Statement probe(mem, "SELECT key, type, value FROM settings LIMIT 1");
        if (!probe.ok()) {
            sqlite3_close_v2(mem);
            continue;
        }
        db_ = mem;
        return true;
    }
    return false;
}

void SettingsStore::useEmptyMemoryStore() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    openAt(":memory:");
}

bool SettingsStore::open(const std::string& path) {
    close();
    path_ = path;
    const fs::path p(path);
    if (p.has_parent_path()) FileUtils::createDirectories(p.parent_path().string());
    OpenResult result = openAt(path);
    if (result == OpenResult::Ok) {
        saving_ = true;
        return true;
    }

    const std::string why = lastProblem_;
    if (result == OpenResult::Unavailable) {
        // Locked by someone else, read-only, or unreachable: the file is left exactly as it is.
        warnedNotSaved_ = true;
        if (exists(path) && openReadOnlyCopy(path)) {
            ZLOG_ERROR(kTag,
                       "%s cannot be written (%s); showing the stored progress, but progress is not saved "
                       "this session",
                       path.c_str(), why.c_str());
            return true;
        }
        if (exists(path)) {
            ZLOG_ERROR(kTag,
                       "%s cannot be read (%s); the file is left untouched and progress is not saved this "
                       "session",
                       path.c_str(), why.c_str());
        } else {
            ZLOG_ERROR(kTag, "cannot create %s (%s); progress is not saved this session", path.c_str(), why.c_str());
        }
        useEmptyMemoryStore();
        return false;
    }

    const std::string aside = moveAside(path);
    if (aside.empty()) {
        ZLOG_ERROR(kTag, "%s could not be used (%s) nor moved aside; progress is not saved this session", path.c_str(),
                   why.c_str());
        warnedNotSaved_ = true;
        useEmptyMemoryStore();
        return false;
    }
    ZLOG_ERROR(kTag, "%s could not be used (%s); kept as %s and started a fresh store", path.c_str(), why.c_str(),
               aside.c_str());
    if (openAt(path) == OpenResult::Ok) {
        saving_ = true;
        return true;
    }
    ZLOG_ERROR(kTag, "cannot create %s (%s); progress is not saved this session", path.c_str(), lastProblem_.c_str());
    warnedNotSaved_ = true;
    useEmptyMemoryStore();
    return false;
}

// A write the file refused (disk full, folder made read-only, I/O error): the session goes on in a
// copy in memory, so the game sees its own changes, and the file keeps what it already holds.
void SettingsStore::writeFailed(const std::string& key, int rc) {
    const std::string why = sqlite3_errstr(rc);
    if (saving_) {
        int copyRc = SQLITE_OK;
        sqlite3* mem = copyToMemory(db_, &copyRc);
        if (mem) {
            sqlite3_close_v2(db_);
            db_ = mem;
        }
        saving_ = false;
    }
    if (!warnedNotSaved_) {
        warnedNotSaved_ = true;
        ZLOG_ERROR(kTag, "cannot store %s (%s); progress is not saved this session", key.c_str(), why.c_str());
    }
}

bool SettingsStore::execWrite(const Entry& entry) {
    const std::string& key = entry.key;
    const char* type = typeName(entry.type);
    for (int attempt = 0; attempt < 2; ++attempt) {
        Statement q(db_, "INSERT OR REPLACE INTO settings (key, type, value) VALUES (?1, ?2, ?3)");
        int rc = SQLITE_ERROR;
        if (q.ok()) {
            q.bindText(1, key);
            sqlite3_bind_text(q.get(), 2, type, -1, SQLITE_STATIC);
            if (entry.type == Entry::Type::Integer)
                sqlite3_bind_int64(q.get(), 3, entry.integer);
            else if (entry.type == Entry::Type::Float)
                sqlite3_bind_double(q.get(), 3, entry.real);
            else
                q.bindText(3, entry.text);
            rc = sqlite3_step(q.get());
            if (rc == SQLITE_DONE) {
                if (saving_ && commitObserver_) commitObserver_(entry);
                return true;
            }
        } else {
            rc = sqlite3_errcode(db_);
        }
        if (!db_ || !saving_) {
            if (!warnedNotSaved_) {
                warnedNotSaved_ = true;
                ZLOG_ERROR(kTag, "cannot store %s: %s", key.c_str(), db_ ? sqlite3_errmsg(db_) : "no store");
            }
            return false;
        }
        writeFailed(key, rc);  // then once more, in memory
    }
    return false;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) const {
    Statement q(db_, "SELECT value FROM settings WHERE key = ?1");
    if (!q.ok()) return defaultValue;
    q.bindText(1, key);
    if (sqlite3_step(q.get()) != SQLITE_ROW) return defaultValue;
    const long long stored = sqlite3_column_int64(q.get(), 0);
    if (stored >= INT_MIN && stored <= INT_MAX) return static_cast<int>(stored);
    // Written by something else (or by hand): the nearest value the game can count with.
    const int clamped = stored > 0 ? INT_MAX : INT_MIN;
    if (outOfRangeLogged_.insert(key).second)
        ZLOG_ERROR(kTag, "stored %s = %lld is out of range; reading it as %d", key.c_str(), stored, clamped);
    return clamped;
}

float SettingsStore::getFloatForKey(const std::string& key, float defaultValue) const {
    Statement q(db_, "SELECT value FROM settings WHERE key = ?1");
    if (!q.ok()) return defaultValue;
    q.bindText(1, key);
    if (sqlite3_step(q.get()) != SQLITE_ROW) return defaultValue;
    const double stored = sqlite3_column_double(q.get(), 0);
    if (std::fabs(stored) <= FLT_MAX) return static_cast<float>(stored);
    const float clamped = std::isnan(stored) ? defaultValue : (stored > 0 ? FLT_MAX : -FLT_MAX);
    if (outOfRangeLogged_.insert(key).second)
        ZLOG_ERROR(kTag, "stored %s = %g is out of range; reading it as %g", key.c_str(), stored,
                   static_cast<double>(clamped));
    return clamped;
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
    Entry e{key, Entry::Type::Integer, value, 0, {}};
    execWrite(e);
}

void SettingsStore::setFloatForKey(const std::string& key, float value) {
    Entry e{key, Entry::Type::Float, 0, value, {}};
    execWrite(e);
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    Entry e{key, Entry::Type::String, 0, 0, value};
    execWrite(e);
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
