// Sql — the little the stores need from a database connection: run one statement with bound
// parameters (written ?1, ?2, ...) and get its rows back; transactions. SQLite and PostgreSQL
// each implement it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace scores {

using SqlValue = std::variant<std::nullptr_t, int64_t, std::string>;
using SqlRow = std::vector<SqlValue>;

struct SqlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Sql {
public:
    virtual ~Sql() = default;
    /// Runs one statement; throws SqlError.
    virtual std::vector<SqlRow> run(const std::string& statement, const std::vector<SqlValue>& params = {}) = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    /// Serialises the writes of one player within the open transaction (no-op where writes are
    /// already serialised).
    virtual void lockPlayer(const std::string& name) = 0;
    /// "sqlite" or "postgresql".
    virtual std::string dialect() const = 0;
};

/// Connections to one database; `use` lends one for the length of a call.
class SqlPool {
public:
    virtual ~SqlPool() = default;
    virtual void use(const std::function<void(Sql&)>& work) = 0;
    virtual std::string dialect() const = 0;
};

std::unique_ptr<SqlPool> openSqlite(const std::string& path, std::string& error);
/// Null with `error` when PostgreSQL cannot be reached (or this build has no PostgreSQL).
std::unique_ptr<SqlPool> openPostgres(const std::string& connection, int connections, std::string& error);

inline int64_t asInt(const SqlValue& v) {
    if (const int64_t* i = std::get_if<int64_t>(&v)) return *i;
    if (const std::string* s = std::get_if<std::string>(&v)) return std::stoll(*s);
    return 0;
}
inline std::string asText(const SqlValue& v) {
    if (const std::string* s = std::get_if<std::string>(&v)) return *s;
    if (const int64_t* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    return {};
}

}  // namespace scores
