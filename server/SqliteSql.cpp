// SqliteSql — one SQLite connection in WAL mode with full syncs: a game is answered only after its
// transaction is on disk, so a killed server keeps every score it accepted.
#include "server/Sql.h"

#include <sqlite3.h>

#include <mutex>

namespace scores {

namespace {

// Runs SQL text with bound parameters on a single SQLite connection and returns rows of typed
// values. openSqlite opens and configures the connection and hands it to SqlitePool, whose mutex
// lends it to one caller at a time. Within such a turn the caller frames its statements with begin
// and commit or rollback, all on the same handle. A failed prepare or step leaves run as SqlError,
// which openSqlite turns into an error text and a null result.
class SqliteSql : public Sql {
public:
    explicit SqliteSql(sqlite3* db) : db_(db) {}
    ~SqliteSql() override { sqlite3_close(db_); }

    std::vector<SqlRow> run(const std::string& statement, const std::vector<SqlValue>& params) override {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, statement.c_str(), -1, &st, nullptr) != SQLITE_OK) fail();
        // Finalizes the statement on every way out, also when fail() throws; fail() reads the
        // message before this runs.
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> hold(st, sqlite3_finalize);
        for (size_t i = 0; i < params.size(); ++i) {
            const int at = static_cast<int>(i + 1);
            if (const int64_t* v = std::get_if<int64_t>(&params[i]))
                sqlite3_bind_int64(st, at, *v);
            else if (const std::string* s = std::get_if<std::string>(&params[i]))
                sqlite3_bind_text(st, at, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(st, at);
        }
        std::vector<SqlRow> rows;
        for (;;) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) fail();
            SqlRow row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER:
                        row.emplace_back(static_cast<int64_t>(sqlite3_column_int64(st, c)));
                        break;
                    case SQLITE_NULL:
                        row.emplace_back(nullptr);
                        break;
                    // Text, floats and blobs all come back as strings.
                    default:
                        row.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                     static_cast<size_t>(sqlite3_column_bytes(st, c))));
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }
    // Takes the write lock at once, so waiting for another writer happens here and not halfway
    // through the transaction.
    void begin() override { run("BEGIN IMMEDIATE", {}); }
    void commit() override { run("COMMIT", {}); }
    void rollback() override {
        // SQLite ends the transaction itself on some errors, which turns autocommit back on;
        // another ROLLBACK would then be an error.
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void lockPlayer(const std::string&) override {}  // BEGIN IMMEDIATE already holds the write lock
    std::string dialect() const override { return "sqlite"; }

private:
    [[noreturn]] void fail() { throw SqlError(sqlite3_errmsg(db_)); }
    sqlite3* db_;
};

// One connection; calls take turns.
class SqlitePool : public SqlPool {
public:
    explicit SqlitePool(std::unique_ptr<SqliteSql> sql) : sql_(std::move(sql)) {}
    void use(const std::function<void(Sql&)>& work) override {
        // Held for the whole callback, so transactions can't interleave on the shared connection.
        // The mutex is not recursive: work must not call use() on the same pool.
        std::lock_guard<std::mutex> lock(mutex_);
        work(*sql_);
    }
    std::string dialect() const override { return "sqlite"; }

private:
    std::mutex mutex_;
    std::unique_ptr<SqliteSql> sql_;
};

}  // namespace

std::unique_ptr<SqlPool> openSqlite(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "out of memory";
        // A failed open usually still yields a handle, which holds the message and must be closed;
        // closing null does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    // From here the object owns db, so the error return below closes it too.
    auto sql = std::make_unique<SqliteSql>(db);
    try {
        sqlite3_busy_timeout(db, 5000);
        sql->run("PRAGMA journal_mode=WAL", {});
        // In WAL mode FULL syncs the log at each commit; NORMAL may lose the latest commits on a
        // power cut.
        sql->run("PRAGMA synchronous=FULL", {});
    } catch (const SqlError& e) {
        error = e.what();
        return nullptr;
    }
    return std::make_unique<SqlitePool>(std::move(sql));
}

}  // namespace scores
