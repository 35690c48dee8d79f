// SettingsStore — the persistent key-value store, one SQLite file in the writable directory.
//
// Table settings(key PRIMARY KEY, type, value): type is "integer", "float" or "string"; value keeps
// SQLite's own type, and reads convert it the way SQLite does. The session reads from the values
// it holds; each group of writes is one BEGIN IMMEDIATE ... COMMIT, with no busy wait: a refused one
// stays pending and is tried again, all pending changes together. Every statement binds its
// parameters; no text is spliced into SQL. A file that cannot be opened or fails its check is
// renamed aside, never emptied.
#include "engine/storage/SettingsStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>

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

// At open a lock may be waited on briefly (launch, not a frame); later writes never wait.
constexpr int kOpenBusyMs = 200;
constexpr auto kRetryEvery = std::chrono::milliseconds(250);
constexpr auto kReopenEvery = std::chrono::seconds(1);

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

bool execOk(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// "%!.15g" as SQLite renders a REAL: always with a point or an exponent.
std::string realText(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    std::string text = buf;
    if (std::isfinite(v) && text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

// SQLite's conversion of a REAL to an integer: towards zero, held within 64 bits.
long long realToInteger(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2233720368547758e18) return LLONG_MAX;
    if (v <= -9.2233720368547758e18) return LLONG_MIN;
    return static_cast<long long>(v);
}

bool sameValue(const SettingsStore::Entry& a, const SettingsStore::Entry& b) {
    return a.type == b.type && a.integer == b.integer && a.text == b.text &&
           (a.real == b.real || (std::isnan(a.real) && std::isnan(b.real)));
}

// A private folder under $TMPDIR (or /tmp); empty when none could be made.
std::string makeTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/zen-store-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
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
    if (open_ && depth_ == 0) {
        // One last attempt; a refusal now is not news for anyone watching.
        savingObserver_ = nullptr;
        flushPending();
    }
    savingObserver_ = nullptr;  // the session it watched is over (the game sets it at each launch)
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    open_ = false;
    fileBacked_ = false;
    mayReopen_ = false;
    reportedNotSaved_ = false;
    lastSaving_ = false;
    values_.clear();
    pending_.clear();
    loadedFromCopy_.clear();
    undo_.clear();
    touched_.clear();
    depth_ = 0;
    nextRetry_ = {};
    outOfRangeLogged_.clear();
}

// A table made or edited by another tool may have lost the key's uniqueness: every write would then
// add a row and reads find the oldest. Rebuilt with the newest row of each key; false when that failed.
bool SettingsStore::checkKeyConstraint(sqlite3* db, const std::string& path, std::string& problem) {
    Statement unique(db,
                     "SELECT count(*) FROM pragma_index_list('settings') AS il WHERE il.\"unique\" = 1 "
                     "AND (SELECT count(*) FROM pragma_index_info(il.name)) = 1 "
                     "AND (SELECT name FROM pragma_index_info(il.name)) = 'key'");
    if (!unique.ok() || sqlite3_step(unique.get()) != SQLITE_ROW) {
        problem = unique.error();
        return false;
    }
    const bool keyed = sqlite3_column_int(unique.get(), 0) > 0;
    sqlite3_reset(unique.get());  // a statement still running would lock the table it reads
    if (keyed) return true;
    const bool rebuilt =
        execOk(db, "BEGIN IMMEDIATE") &&
        execOk(db,
               "CREATE TABLE settings_rebuilt (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
               "INSERT INTO settings_rebuilt SELECT key, coalesce(type, 'string'), value FROM settings "
               "WHERE rowid IN (SELECT max(rowid) FROM settings WHERE key IS NOT NULL GROUP BY key);"
               "DROP TABLE settings; ALTER TABLE settings_rebuilt RENAME TO settings;") &&
        execOk(db, "COMMIT");
    if (!rebuilt) {
        problem = std::string("the settings table has no unique key and could not be rebuilt: ") + sqlite3_errmsg(db);
        execOk(db, "ROLLBACK");
        return false;
    }
    ZLOG_WARN(kTag,
              "%s had no unique key (made or edited by another tool); rebuilt it, keeping the newest value "
              "of each key",
              path.c_str());
    return true;
}

// Opens the file and checks that it is a healthy store of ours; closes it again when not, and says
// whether the bytes were bad (the file may go aside) or only out of reach for now.
SettingsStore::OpenResult SettingsStore::openAt(const std::string& path, int busyMs) {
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
        sqlite3_busy_timeout(db, busyMs);
        // Write-ahead log with normal sync: each commit survives the game crashing, and a coin
        // pickup does not wait on an fsync mid-frame.
        {
            Statement wal(db, "PRAGMA journal_mode=WAL");
            if (!wal.ok()) {
                fail(sqlite3_errcode(db), sqlite3_errmsg(db));
            } else {
                rc = sqlite3_step(wal.get());
                if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(rc, sqlite3_errmsg(db));
            }
        }
        if (problem.empty()) execOk(db, "PRAGMA synchronous=NORMAL");
        // The full check (the quick one misses an index that lost rows, after which a write could
        // add a second row for a key). Damage to indexes alone is repaired: the rows are intact.
        std::vector<std::string> findings;
        if (problem.empty() && !integrityCheck(db, findings, rc)) fail(rc, sqlite3_errmsg(db));
        if (problem.empty() && !findings.empty()) {
            bool onlyIndexes = true;
            for (const std::string& f : findings) onlyIndexes = onlyIndexes && f.find("index") != std::string::npos;
            std::vector<std::string> after;
            if (onlyIndexes && execOk(db, "REINDEX") && integrityCheck(db, after, rc) && after.empty()) {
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
        std::string keyProblem;
        if (problem.empty() && !checkKeyConstraint(db, path, keyProblem)) fail(SQLITE_NOTADB, keyProblem);
        sqlite3_busy_timeout(db, 0);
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
// created beside it). With one, a read-only connection sees the log's commits too; where that
// cannot work (no -shm beside the log, and a folder that takes no new file) the two files are read
// from a private copy. Only when both fail is the file read alone, and that is said.
bool SettingsStore::openReadOnlyCopy(const std::string& path) {
    std::error_code ec;
    const bool walHoldsData = fs::file_size(path + "-wal", ec) > 0 && !ec;
    auto usable = [](sqlite3* mem) {
        Statement probe(mem, "SELECT key, type, value FROM settings LIMIT 1");
        return probe.ok();
    };
    auto copyOf = [&](const std::string& file, const char* query) -> sqlite3* {
        sqlite3* ro = nullptr;
        const std::string uri = query ? fileUri(file, query) : file;
        const int flags = query ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE;
        if (sqlite3_open_v2(uri.c_str(), &ro, flags, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(ro);
            return nullptr;
        }
        sqlite3_busy_timeout(ro, kOpenBusyMs);
        sqlite3* mem = copyToMemory(ro, nullptr);
        sqlite3_close_v2(ro);
        if (mem && !usable(mem)) {
            sqlite3_close_v2(mem);
            mem = nullptr;
        }
        return mem;
    };
    sqlite3* mem = copyOf(path, walHoldsData ? "mode=ro" : "immutable=1");
    if (!mem && walHoldsData) {
        const std::string folder = makeTempFolder();
        if (!folder.empty()) {
            const std::string copy = folder + "/settings.db";
            fs::copy_file(path, copy, ec);
            if (!ec) fs::copy_file(path + "-wal", copy + "-wal", ec);
            if (!ec) mem = copyOf(copy, nullptr);
            fs::remove_all(folder, ec);
        }
        if (!mem) {
            mem = copyOf(path, "immutable=1");
            if (mem)
                ZLOG_ERROR(kTag, "the newest progress in %s-wal cannot be read; showing what %s alone holds",
                           path.c_str(), path.c_str());
        }
    }
    if (!mem) mem = copyOf(path, walHoldsData ? "immutable=1" : "mode=ro");
    if (!mem) return false;
    db_ = mem;
    return true;
}

void SettingsStore::useEmptyMemoryStore() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    openAt(":memory:", 0);
}

SettingsStore::Values SettingsStore::load(sqlite3* db) {
    Values values;
    Statement q(db, "SELECT key, type, value FROM settings ORDER BY key");
    if (!q.ok()) return values;
    while (sqlite3_step(q.get()) == SQLITE_ROW) {
        Stored s;
        const unsigned char* key = sqlite3_column_text(q.get(), 0);
        const unsigned char* type = sqlite3_column_text(q.get(), 1);
        s.entry.key = key ? reinterpret_cast<const char*>(key) : "";
        const std::string t = type ? reinterpret_cast<const char*>(type) : "";
        s.isReal = sqlite3_column_type(q.get(), 2) == SQLITE_FLOAT;
        s.asInteger = sqlite3_column_int64(q.get(), 2);
        s.asReal = sqlite3_column_double(q.get(), 2);
        const unsigned char* text = sqlite3_column_text(q.get(), 2);
        s.asText = text ? std::string(reinterpret_cast<const char*>(text),
                                      static_cast<size_t>(sqlite3_column_bytes(q.get(), 2)))
                        : "";
        if (t == "integer") {
            s.entry.type = Entry::Type::Integer;
            s.entry.integer = s.asInteger;
        } else if (t == "float") {
            s.entry.type = Entry::Type::Float;
            s.entry.real = s.asReal;
        } else {
            s.entry.type = Entry::Type::String;
            s.entry.text = s.asText;
        }
        values[s.entry.key] = std::move(s);
    }
    return values;
}

bool SettingsStore::open(const std::string& path) {
    close();
    path_ = path;
    open_ = true;
    const fs::path p(path);
    if (p.has_parent_path()) FileUtils::createDirectories(p.parent_path().string());
    std::error_code ec;
    const bool hadFile = fs::file_size(path, ec) > 0 && !ec;
    OpenResult result = openAt(path, kOpenBusyMs);
    if (result == OpenResult::Ok) {
        fileBacked_ = lastSaving_ = true;
        values_ = load(db_);
        return true;
    }

    const std::string why = lastProblem_;
    if (result == OpenResult::Unavailable) {
        // Locked by someone else, read-only, full or unreachable: the file is left exactly as it is,
        // and tried again now and then.
        reportedNotSaved_ = true;
        if (hadFile && openReadOnlyCopy(path)) {
            ZLOG_ERROR(kTag,
                       "%s cannot be written (%s); showing the stored progress, but progress is not saved "
                       "until it can be written",
                       path.c_str(), why.c_str());
            values_ = loadedFromCopy_ = load(db_);
            mayReopen_ = true;
            return true;
        }
        if (hadFile) {
            ZLOG_ERROR(kTag,
                       "%s cannot be read (%s); the file is left untouched and progress is not saved this "
                       "session",
                       path.c_str(), why.c_str());
        } else {
            // Nothing stored yet: what this session makes is all there is, and may be written later.
            if (fs::exists(path, ec) && fs::file_size(path, ec) == 0) fs::remove(path, ec);
            ZLOG_ERROR(kTag, "cannot create %s (%s); progress is not saved until it can be", path.c_str(), why.c_str());
            mayReopen_ = true;
        }
        useEmptyMemoryStore();
        return false;
    }

    const std::string aside = moveAside(path);
    if (aside.empty()) {
        ZLOG_ERROR(kTag, "%s could not be used (%s) nor moved aside; progress is not saved this session", path.c_str(),
                   why.c_str());
        reportedNotSaved_ = true;
        useEmptyMemoryStore();
        return false;
    }
    ZLOG_ERROR(kTag, "%s could not be used (%s); kept as %s and started a fresh store", path.c_str(), why.c_str(),
               aside.c_str());
    if (openAt(path, kOpenBusyMs) == OpenResult::Ok) {
        fileBacked_ = lastSaving_ = true;
        values_ = load(db_);
        return true;
    }
    ZLOG_ERROR(kTag, "cannot create %s (%s); progress is not saved this session", path.c_str(), lastProblem_.c_str());
    reportedNotSaved_ = true;
    useEmptyMemoryStore();
    return false;
}

// One transaction of every given value; SQLITE_OK when it is committed, else nothing of it is.
int SettingsStore::writeToFile(const Values& values) {
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    for (const auto& [key, stored] : values) {
        const Entry& e = stored.entry;
        Statement q(db_, "INSERT OR REPLACE INTO settings (key, type, value) VALUES (?1, ?2, ?3)");
        if (!q.ok()) {
            rc = sqlite3_errcode(db_);
            break;
        }
        q.bindText(1, key);
        sqlite3_bind_text(q.get(), 2, typeName(e.type), -1, SQLITE_STATIC);
        if (e.type == Entry::Type::Integer)
            sqlite3_bind_int64(q.get(), 3, e.integer);
        else if (e.type == Entry::Type::Float)
            sqlite3_bind_double(q.get(), 3, e.real);
        else
            q.bindText(3, e.text);
        rc = sqlite3_step(q.get());
        if (rc != SQLITE_DONE) break;
        rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_)) execOk(db_, "ROLLBACK");
    return rc == SQLITE_OK ? SQLITE_OK : (rc == SQLITE_DONE ? SQLITE_ERROR : rc);
}

void SettingsStore::setSaving(bool saving, const std::string& why) {
    if (!saving && !reportedNotSaved_) {
        reportedNotSaved_ = true;
        ZLOG_ERROR(kTag, "cannot store progress in %s (%s); progress is not saved until the file takes it again",
                   path_.c_str(), why.c_str());
    }
    if (saving && !lastSaving_) ZLOG_INFO(kTag, "%s takes writes again; progress is saved", path_.c_str());
    if (saving == lastSaving_) return;
    lastSaving_ = saving;
    if (savingObserver_) savingObserver_(saving);
}

// Writes every pending change in one transaction. True when nothing is left pending.
bool SettingsStore::flushPending() {
    if (pending_.empty()) return true;
    if (!fileBacked_) {
        setSaving(false, lastProblem_);
        return false;
    }
    const int rc = writeToFile(pending_);
    if (rc != SQLITE_OK) {
        nextRetry_ = std::chrono::steady_clock::now() + kRetryEvery;
        setSaving(false, sqlite3_errstr(rc));
        return false;
    }
    Values written;
    written.swap(pending_);
    if (commitObserver_)
        for (const auto& [key, stored] : written) commitObserver_(stored.entry);
    if (afterCommit_) afterCommit_();
    setSaving(true, "");
    return true;
}

// The file could not be written at open: try it again, and use it only when it still holds what
// the session was shown (else the session's changes would overwrite someone else's).
bool SettingsStore::tryReopen() {
    sqlite3* copy = db_;
    db_ = nullptr;
    if (openAt(path_, 0) != OpenResult::Ok) {
        db_ = copy;
        std::error_code ec;  // an empty file the attempt made (a full disk) is not left behind
        if (loadedFromCopy_.empty() && fs::exists(path_, ec) && fs::file_size(path_, ec) == 0) fs::remove(path_, ec);
        return false;
    }
    const Values now = load(db_);
    bool same = now.size() == loadedFromCopy_.size();
    for (auto a = now.begin(), b = std::as_const(loadedFromCopy_).begin(); same && a != now.end(); ++a, ++b)
        same = a->first == b->first && sameValue(a->second.entry, b->second.entry);
    if (!same) {
        sqlite3_close_v2(db_);
        db_ = copy;
        mayReopen_ = false;
        ZLOG_WARN(kTag,
                  "%s changed while it could not be written; it is left as it is and this session's "
                  "changes stay in memory",
                  path_.c_str());
        return false;
    }
    if (copy) sqlite3_close_v2(copy);
    fileBacked_ = true;
    mayReopen_ = false;
    loadedFromCopy_.clear();
    return true;
}

void SettingsStore::retryPendingWrites() {
    if (!open_ || depth_ > 0) return;
    const bool reopen = !fileBacked_ && mayReopen_;
    if (pending_.empty() && !reopen) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < nextRetry_) return;
    nextRetry_ = now + (reopen ? kReopenEvery : kRetryEvery);
    if (reopen && !tryReopen()) return;
    if (!flushPending()) return;
    setSaving(true, "");
}

const SettingsStore::Stored* SettingsStore::find(const std::string& key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool SettingsStore::write(Stored value) {
    if (!open_) {
        ZLOG_ERROR(kTag, "cannot store %s: the store is not open", value.entry.key.c_str());
        return false;
    }
    const std::string key = value.entry.key;
    if (depth_ > 0) {
        if (std::find(touched_.begin(), touched_.end(), key) == touched_.end()) {
            const Stored* before = find(key);
            undo_.emplace_back(key, before ? std::optional<Stored>(*before) : std::nullopt);
            touched_.push_back(key);
        }
        values_[key] = std::move(value);
        return true;
    }
    values_[key] = value;
    pending_[key] = std::move(value);
    return flushPending();
}

SettingsStore::Outcome SettingsStore::transact(const std::function<bool()>& body) {
    if (!open_) {
        ZLOG_ERROR(kTag, "cannot store anything: the store is not open");
        return Outcome::Declined;
    }
    const size_t mark = undo_.size();
    ++depth_;
    const bool keep = body();
    --depth_;
    if (!keep) {
        while (undo_.size() > mark) {
            auto& [key, before] = undo_.back();
            if (before)
                values_[key] = *before;
            else
                values_.erase(key);
            undo_.pop_back();
            touched_.pop_back();
        }
        return Outcome::Declined;
    }
    if (depth_ > 0) return Outcome::Saved;  // the outermost transaction decides
    for (const std::string& key : touched_) pending_[key] = values_[key];
    const bool wrote = !touched_.empty();
    undo_.clear();
    touched_.clear();
    if (!wrote) return Outcome::Saved;
    return flushPending() ? Outcome::Saved : Outcome::KeptInMemory;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) const {
    const Stored* s = find(key);
    if (!s) return defaultValue;
    if (s->isReal ? (s->asReal >= INT_MIN && s->asReal <= INT_MAX)
                  : (s->asInteger >= INT_MIN && s->asInteger <= INT_MAX))
        return s->isReal ? static_cast<int>(s->asReal) : static_cast<int>(s->asInteger);
    // Written by something else (or by hand): the nearest value the game can count with.
    const bool positive = s->isReal ? s->asReal > 0 : s->asInteger > 0;
    const int clamped = s->isReal && std::isnan(s->asReal) ? 0 : (positive ? INT_MAX : INT_MIN);
    if (outOfRangeLogged_.insert(key).second)
        ZLOG_ERROR(kTag, "stored %s = %s is out of range; reading it as %d", key.c_str(), s->asText.c_str(), clamped);
    return clamped;
}

float SettingsStore::getFloatForKey(const std::string& key, float defaultValue) const {
    const Stored* s = find(key);
    if (!s) return defaultValue;
    const double stored = s->asReal;
    if (std::fabs(stored) <= FLT_MAX) return static_cast<float>(stored);
    const float clamped = std::isnan(stored) ? defaultValue : (stored > 0 ? FLT_MAX : -FLT_MAX);
    if (outOfRangeLogged_.insert(key).second)
        ZLOG_ERROR(kTag, "stored %s = %s is out of range; reading it as %g", key.c_str(), s->asText.c_str(),
                   static_cast<double>(clamped));
    return clamped;
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    const Stored* s = find(key);
    return s ? s->asText : defaultValue;
}

bool SettingsStore::hasKey(const std::string& key) const {
    return find(key) != nullptr;
}

bool SettingsStore::setIntegerForKey(const std::string& key, int value) {
    Stored s;
    s.entry = Entry{key, Entry::Type::Integer, value, 0, {}};
    s.asInteger = value;
    s.asReal = value;
    s.asText = std::to_string(value);
    return write(std::move(s));
}

bool SettingsStore::setFloatForKey(const std::string& key, float value) {
    Stored s;
    s.entry = Entry{key, Entry::Type::Float, 0, value, {}};
    s.isReal = true;
    s.asReal = value;
    s.asInteger = realToInteger(value);
    s.asText = realText(value);
    return write(std::move(s));
}

bool SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    Stored s;
    s.entry = Entry{key, Entry::Type::String, 0, 0, value};
    s.asText = value;
    // As SQLite reads a text as a number: its leading numeric part, else 0.
    const char* begin = value.c_str();
    char* end = nullptr;
    s.asReal = std::strtod(begin, &end);
    if (end == begin) s.asReal = 0;
    const long long whole = std::strtoll(begin, &end, 10);
    s.asInteger = (end != begin && *end != '.' && *end != 'e' && *end != 'E') ? whole : realToInteger(s.asReal);
    return write(std::move(s));
}

int SettingsStore::addToInteger(const std::string& key, int delta) {
    int result = 0;
    transact([&] {
        const long long now = getIntegerForKey(key);
        const long long sum = now + delta;
        result = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
        setIntegerForKey(key, result);
        return true;
    });
    return result;
}

std::vector<SettingsStore::Entry> SettingsStore::allEntries() const {
    std::vector<Entry> entries;
    entries.reserve(values_.size());
    for (const auto& [key, stored] : values_) entries.push_back(stored.entry);
    return entries;
}

}  // namespace zen
