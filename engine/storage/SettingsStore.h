// SettingsStore — the persistent key-value store (SQLite in the writable directory).
// Integers, floats and strings per key; an absent key reads 0, 0.0 or "". Every write is committed
// at once. A file SQLite reports as corrupt (or not a database) is moved aside (kept), logged, and
// replaced. A file that is only locked, read-only or out of reach is never touched: the session runs
// on a copy in memory of what it holds, and says once that progress is not saved.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

struct sqlite3;

namespace zen {

class SettingsStore {
public:
    static SettingsStore& instance();
    ~SettingsStore();

    /// Opens (or creates) the store file. Recovers from a corrupt file as described above. False when
    /// no file could be used at all; the store then lives in memory for this session (logged).
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    /// True while writes reach the file; false on a read-only view or after the file refused a write.
    bool isSaving() const { return saving_; }
    const std::string& getPath() const { return path_; }

    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);
    bool hasKey(const std::string& key) const;

    /// One stored entry, for dumps and tests.
    struct Entry {
        std::string key;
        enum class Type { Integer, Float, String } type;
        long long integer = 0;
        double real = 0;
        std::string text;
    };
    std::vector<Entry> allEntries() const;

    /// Told of every write once it is committed to the file (not of writes a memory-only session
    /// keeps), so a record of them never shows a value the file may not hold.
    void setCommitObserver(std::function<void(const Entry&)> observer) { commitObserver_ = std::move(observer); }

    /// The raw database, for game tables that live beside the keys (the local leaderboard).
    sqlite3* database() const { return db_; }

private:
    SettingsStore() = default;
    enum class OpenResult { Ok, Corrupt, Unavailable };
    OpenResult openAt(const std::string& path);
    bool openReadOnlyCopy(const std::string& path);
    void useEmptyMemoryStore();
    bool execWrite(const Entry& entry);
    void writeFailed(const std::string& key, int rc);
    sqlite3* db_ = nullptr;
    bool saving_ = false;
    bool warnedNotSaved_ = false;
    std::function<void(const Entry&)> commitObserver_;
    mutable std::set<std::string> outOfRangeLogged_;  // keys whose stored value was clamped (logged once)
    std::string path_;
    std::string lastProblem_;  // why the last openAt() refused the file
};

}  // namespace zen
