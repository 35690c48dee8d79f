// PostgresSql — a small pool of libpqxx connections; statements are sent with their parameters
// apart ($1, $2, ...), never pasted into the text.
#include <condition_variable>
#include <mutex>
#include <pqxx/pqxx>

#include "server/Sql.h"

namespace scores {

namespace {

// ?1 ?2 ... -> $1 $2 ... (statements are the server's own text; no quoted '?' appears in them).
std::string dollarParams(const std::string& statement) {
    std::string out = statement;
    for (char& c : out)
        if (c == '?') c = '$';
    return out;
}

class PostgresSql : public Sql {
public:
    explicit PostgresSql(const std::string& connection) : conn_(connection) {}

    std::vector<SqlRow> run(const std::string& statement, const std::vector<SqlValue>& params) override {
        try {
            // Every value goes as text beside the statement; the server binds no null.
            std::vector<std::string> bound;
            for (const SqlValue& v : params) bound.push_back(asText(v));
            pqxx::result result =
                work().exec_params(dollarParams(statement), pqxx::prepare::make_dynamic_params(bound));
            std::vector<SqlRow> rows;
            for (const auto& r : result) {
                SqlRow row;
                for (const auto& field : r) {
                    if (field.is_null())
                        row.emplace_back(nullptr);
                    else
                        row.emplace_back(std::string(field.c_str(), field.size()));
                }
                rows.push_back(std::move(row));
            }
            if (!inTransaction_) finish(true);
            return rows;
        } catch (const pqxx::failure& e) {
            finish(false);
            throw SqlError(e.what());
        }
    }
    void begin() override {
        finish(false);
        inTransaction_ = true;
        work();
    }
    void commit() override {
        inTransaction_ = false;
        try {
            finish(true);
        } catch (const pqxx::failure& e) {
            throw SqlError(e.what());
        }
    }
    void rollback() override {
        inTransaction_ = false;
        finish(false);
    }
    void lockPlayer(const std::string& name) override { run("SELECT pg_advisory_xact_lock(hashtext(?1))", {name}); }
    std::string dialect() const override { return "postgresql"; }
    bool healthy() const { return conn_.is_open(); }

private:
    pqxx::work& work() {
        if (!work_) work_ = std::make_unique<pqxx::work>(conn_);
        return *work_;
    }
    void finish(bool keep) {
        if (!work_) return;
        std::unique_ptr<pqxx::work> w = std::move(work_);
        if (keep)
            w->commit();
        else
            w->abort();
    }
    pqxx::connection conn_;
    std::unique_ptr<pqxx::work> work_;
    bool inTransaction_ = false;
};

class PostgresPool : public SqlPool {
public:
    PostgresPool(std::string connection, std::vector<std::unique_ptr<PostgresSql>> idle)
        : connection_(std::move(connection)), idle_(std::move(idle)) {}
    void use(const std::function<void(Sql&)>& work) override {
        std::unique_ptr<PostgresSql> sql;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ready_.wait(lock, [this] { return !idle_.empty(); });
            sql = std::move(idle_.back());
            idle_.pop_back();
        }
        struct Return {
            PostgresPool& pool;
            std::unique_ptr<PostgresSql>& sql;
            ~Return() { pool.giveBack(std::move(sql)); }
        } giveBack{*this, sql};
        work(*sql);
    }
    std::string dialect() const override { return "postgresql"; }

private:
    void giveBack(std::unique_ptr<PostgresSql> sql) {
        if (!sql->healthy()) {
            // A dropped connection is replaced (the next call reconnects or fails by itself).
            try {
                sql = std::make_unique<PostgresSql>(connection_);
            } catch (const std::exception&) {
                // Still down: the old one goes back and its next call fails with a clear error.
            }
        }
        std::lock_guard<std::mutex> lock(mutex_);
        idle_.push_back(std::move(sql));
        ready_.notify_one();
    }
    std::string connection_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<std::unique_ptr<PostgresSql>> idle_;
};

}  // namespace

std::unique_ptr<SqlPool> openPostgres(const std::string& connection, int connections, std::string& error) {
    std::vector<std::unique_ptr<PostgresSql>> idle;
    try {
        for (int i = 0; i < std::max(1, connections); ++i) idle.push_back(std::make_unique<PostgresSql>(connection));
    } catch (const std::exception& e) {
        // The message may name the host and user, never the password (libpq leaves it out).
        error = e.what();
        return nullptr;
    }
    return std::make_unique<PostgresPool>(connection, std::move(idle));
}

}  // namespace scores
