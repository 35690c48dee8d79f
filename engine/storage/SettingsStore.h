// SettingsStore — the persistent key-value store (SQLite in the writable directory).
// Integers, floats and strings per key; an absent key reads 0, 0.0 or "". The store is the one
// truth of the session: reads come from what it holds, writes land in the file at once, and a group
// of writes made in one `transact` lands together or not at all. A counter changes by `addToInteger`,
// which reads the value the store holds now, never a copy kept elsewhere.
//
// A file SQLite reports as corrupt (or not a database) is moved aside (kept), logged, and replaced.
// A file that is only locked, read-only, full or out of reach is never touched: the session keeps
// its changes in memory, says once that progress is not saved, and `retryPendingWrites` (called
// once a frame, never waiting on a lock) writes them back as soon as the file takes them.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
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
    /// Makes one last attempt to write what the file has not taken yet, then closes.
    void close();
    bool isOpen() const { return open_; }
    /// True while every change of the session is in the file.
    bool isSaving() const { return fileBacked_ && pending_.empty(); }
    const std::string& getPath() const { return path_; }

    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;
    /// Each write is a transaction of its own (or part of the enclosing `transact`). True when the
    /// file holds it (inside a transaction: true, the transaction decides).
    bool setIntegerForKey(const std::string& key, int value);
    bool setFloatForKey(const std::string& key, float value);
    bool setStringForKey(const std::string& key, const std::string& value);
    bool hasKey(const std::string& key) const;

    /// Adds `delta` to the integer the store holds now (stopping at the int limits) as one write;
    /// returns the new value.
    int addToInteger(const std::string& key, int delta);

    enum class Outcome {
        Saved,         ///< every write of the body is in the file
        KeptInMemory,  ///< applied for this session; the file takes it when it can
        Declined,      ///< the body returned false: nothing changed
    };
    /// Runs `body`; the writes it makes are one transaction: all of them or none reach the file,
    /// and none stay when the body returns false. Reads inside see the body's own writes.
    Outcome transact(const std::function<bool()>& body);

    /// Writes what the file refused earlier, when it takes it now. Never waits on a lock; tries at
    /// most a few times a second.
    void retryPendingWrites();

    /// One stored entry, for dumps and tests.
    struct Entry {
        std::string key;
        enum class Type { Integer, Float, String } type;
        long long integer = 0;
        double real = 0;
        std::string text;
    };
    std::vector<Entry> allEntries() const;

    /// Told of every write once it is committed to the file (not of writes kept in memory until
    /// then), so a record of them never shows a value the file may not hold.
    void setCommitObserver(std::function<void(const Entry&)> observer) { commitObserver_ = std::move(observer); }
    /// Called once after every commit that reached the file (a place to sync the file elsewhere).
    void setAfterCommitHook(std::function<void()> hook) { afterCommit_ = std::move(hook); }
    /// Told when saving stops (false) and when it works again (true); cleared by close().
    void setSavingObserver(std::function<void(bool saving)> observer) { savingObserver_ = std::move(observer); }

    /// The raw database, for game tables that live beside the keys (the local leaderboard).
    sqlite3* database() const { return db_; }

private:
    SettingsStore() = default;
    /// A value as SQLite holds it, with the three ways it reads back.
    struct Stored {
        Entry entry;
        long long asInteger = 0;
        double asReal = 0;
        std::string asText;
        bool isReal = false;  ///< SQLite holds a floating-point value
    };
    using Values = std::map<std::string, Stored>;
    enum class OpenResult { Ok, Corrupt, Unavailable };
    OpenResult openAt(const std::string& path, int busyMs);
    bool checkKeyConstraint(sqlite3* db, const std::string& path, std::string& problem);
    bool openReadOnlyCopy(const std::string& path);
    void useEmptyMemoryStore();
    static Values load(sqlite3* db);
    bool write(Stored value);
    void commitGroup(const std::vector<std::string>& keys);
    int writeToFile(const Values& values);
    bool flushPending();
    void setSaving(bool saving, const std::string& why);
    bool tryReopen();
    const Stored* find(const std::string& key) const;

    sqlite3* db_ = nullptr;
    bool open_ = false;
    bool fileBacked_ = false;        // db_ is the file (not a copy in memory)
    bool mayReopen_ = false;         // opened on a copy of the file, which may become writable
    bool reportedNotSaved_ = false;  // the one line of the session that says so
    bool lastSaving_ = false;        // what the saving observer was last told
    Values values_;                  // what the session sees
    Values pending_;                 // changes the file has not taken yet
    Values loadedFromCopy_;          // the file as read when it could not be opened for writing
    int depth_ = 0;                  // open transact() calls
    std::vector<std::pair<std::string, std::optional<Stored>>> undo_;  // before the open transaction
    std::vector<std::string> touched_;
    std::chrono::steady_clock::time_point nextRetry_{};
    std::function<void(const Entry&)> commitObserver_;
    std::function<void()> afterCommit_;
    std::function<void(bool)> savingObserver_;
    mutable std::set<std::string> outOfRangeLogged_;  // keys whose stored value was clamped (logged once)
    std::string path_;
    std::string lastProblem_;  // why the last openAt() refused the file
};

}  // namespace zen
