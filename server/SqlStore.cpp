// SqlStore — the boards on top of either database.
#include <algorithm>
#include <mutex>

#include "server/Sql.h"
#include "server/Store.h"

namespace scores {

namespace {

// Each bucket spans 256 scores: 1000 >> 8 is 3, which covers 768 to 1023. The bucket numbers are
// stored, so changing the shift would mix two widths in bucket_counts.
constexpr int64_t kBucketShift = 8;
constexpr Period kPeriods[] = {Period::All, Period::Week, Period::Day};

// A board in one period: (board kind, period, period key).
struct Partition {
    // 0 holds the best over all boards.
    int board;
    Period period;
    // From periodKey: a day or week number, or 0 for all time. A new day or week has a new key and
    // so starts empty, with nothing to reset; the older rows stay.
    int64_t key;
    // The order is fixed: statements use ?1 to ?3 for these and number their own values from ?4.
    std::vector<SqlValue> params() const { return {int64_t{board}, static_cast<int64_t>(period), key}; }
};

// Runs at each start, hence IF NOT EXISTS. `games` keeps every accepted game and `bests` one row
// per player and partition; the two count tables are derived from `bests` and must change with it.
// Only the self-numbering id differs between the databases.
std::vector<std::string> schema(const std::string& dialect) {
    const std::string id = dialect == "postgresql" ? "id BIGSERIAL PRIMARY KEY" : "id INTEGER PRIMARY KEY";
    const std::string where = "board INTEGER NOT NULL, period INTEGER NOT NULL, pkey BIGINT NOT NULL, ";
    return {
        "CREATE TABLE IF NOT EXISTS games (" + id +
            ", name TEXT NOT NULL, score BIGINT NOT NULL, board INTEGER NOT NULL, ball INTEGER NOT NULL, "
            "frames BIGINT NOT NULL, at BIGINT NOT NULL, replay_hash TEXT NOT NULL UNIQUE, replay TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS bests (" + where +
            "name TEXT NOT NULL, score BIGINT NOT NULL, at BIGINT NOT NULL, PRIMARY KEY (board, period, pkey, name))",
        "CREATE INDEX IF NOT EXISTS bests_order ON bests (board, period, pkey, score DESC, at)",
        "CREATE TABLE IF NOT EXISTS score_counts (" + where +
            "score BIGINT NOT NULL, n BIGINT NOT NULL, PRIMARY KEY (board, period, pkey, score))",
        "CREATE TABLE IF NOT EXISTS bucket_counts (" + where +
            "bucket BIGINT NOT NULL, n BIGINT NOT NULL, PRIMARY KEY (board, period, pkey, bucket))",
    };
}

// Appends after the partition's three values, so the order of `more` must match ?4, ?5 and so on.
std::vector<SqlValue> with(std::vector<SqlValue> a, std::initializer_list<SqlValue> more) {
    a.insert(a.end(), more);
    return a;
}

// One more or one less player holding `score` in the partition.
void count(Sql& sql, const Partition& p, int64_t score, int64_t delta) {
    // The first player at a score inserts the row; later calls add `delta` to it. A row may drop
    // to 0 and stay, which does not affect the sums. The table name before `n` is needed because
    // PostgreSQL finds a bare `n` ambiguous here.
    sql.run(
        "INSERT INTO score_counts (board, period, pkey, score, n) VALUES (?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT (board, period, pkey, score) DO UPDATE SET n = score_counts.n + excluded.n",
        with(p.params(), {score, delta}));
    // Must move by the same delta as score_counts, since playersAbove adds figures from both
    // tables.
    sql.run(
        "INSERT INTO bucket_counts (board, period, pkey, bucket, n) VALUES (?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT (board, period, pkey, bucket) DO UPDATE SET n = bucket_counts.n + excluded.n",
        with(p.params(), {score >> kBucketShift, delta}));
}

// Raises the player's best in one partition when the game beats it.
void raiseBest(Sql& sql, const Partition& p, const Game& g) {
    // The old best is read and then replaced, so the caller must hold the player's lock: two games
    // at once could otherwise both subtract the same old score.
    const auto old = sql.run("SELECT score FROM bests WHERE board = ?1 AND period = ?2 AND pkey = ?3 AND name = ?4",
                             with(p.params(), {g.name}));
    // An equal score changes nothing, so the player keeps the earlier `at` and with it the place
    // among ties.
    if (!old.empty() && asInt(old[0][0]) >= g.score) return;
    sql.run(
        "INSERT INTO bests (board, period, pkey, name, score, at) VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
        "ON CONFLICT (board, period, pkey, name) DO UPDATE SET score = excluded.score, at = excluded.at",
        with(p.params(), {g.name, g.score, g.at}));
    // Moves the player from the old score to the new, so that each is counted once per partition.
    // Going from 300 to 1000 takes one from score 300 and bucket 1 and adds one to score 1000 and
    // bucket 3.
    if (!old.empty()) count(sql, p, asInt(old[0][0]), -1);
    count(sql, p, g.score, +1);
}

// Players with a better best than `score`: whole buckets above, then the scores above in its bucket.
int64_t playersAbove(Sql& sql, const Partition& p, int64_t score) {
    // For 1000 the bucket is 3: the first query sums buckets 4 and up, that is 1024 and more, and
    // the second sums scores 1001 to 1023. The second therefore reads at most 255 rows, however
    // many players there are.
    const int64_t bucket = score >> kBucketShift;
    const auto whole = sql.run(
        "SELECT COALESCE(SUM(n), 0) FROM bucket_counts WHERE board = ?1 AND period = ?2 AND pkey = ?3 AND bucket > ?4",
        with(p.params(), {bucket}));
    const auto near = sql.run(
        "SELECT COALESCE(SUM(n), 0) FROM score_counts WHERE board = ?1 AND period = ?2 AND pkey = ?3 "
        "AND score > ?4 AND score < ?5",
        with(p.params(), {score, (bucket + 1) << kBucketShift}));
    // SUM over no rows is NULL, which COALESCE turns into 0. PostgreSQL hands numbers back as
    // text, and asInt converts them.
    return asInt(whole[0][0]) + asInt(near[0][0]);
}

// Empty when the player has no best in this partition. Players with equal scores get the same
// rank, as only strictly better ones are counted.
std::optional<Entry> bestOf(Sql& sql, const Partition& p, const std::string& name) {
    const auto rows =
        sql.run("SELECT name, score, at FROM bests WHERE board = ?1 AND period = ?2 AND pkey = ?3 AND name = ?4",
                with(p.params(), {name}));
    if (rows.empty()) return std::nullopt;
    Entry e{0, asText(rows[0][0]), asInt(rows[0][1]), asInt(rows[0][2])};
    e.rank = 1 + playersAbove(sql, p, e.score);
    return e;
}

// Rows from the very top: every better player is in the list, so a rank is its place (ties share it).
std::vector<Entry> topEntries(const std::vector<SqlRow>& rows) {
    std::vector<Entry> out;
    for (const SqlRow& r : rows) {
        Entry e{0, asText(r[0]), asInt(r[1]), asInt(r[2])};
        // Scores 900, 700, 700, 500 get ranks 1, 2, 2, 4. This holds only for rows sorted by
        // falling score with none skipped at the start.
        e.rank = !out.empty() && out.back().score == e.score ? out.back().rank : static_cast<int64_t>(out.size()) + 1;
        out.push_back(std::move(e));
    }
    return out;
}

// For rows from the middle of a board, where the place in the list says nothing about the rank, so
// it is counted. Equal scores stand next to each other and reuse the rank, which saves two queries
// each.
std::vector<Entry> entries(Sql& sql, const Partition& p, const std::vector<SqlRow>& rows) {
    std::vector<Entry> out;
    for (const SqlRow& r : rows) {
        Entry e{0, asText(r[0]), asInt(r[1]), asInt(r[2])};
        e.rank = !out.empty() && out.back().score == e.score ? out.back().rank : 1 + playersAbove(sql, p, e.score);
        out.push_back(std::move(e));
    }
    return out;
}

class SqlStore : public Store {
public:
    // Creates missing tables before the store is used; an SqlError leaves the constructor and is
    // turned into an error text by openStore.
    explicit SqlStore(std::unique_ptr<SqlPool> pool) : pool_(std::move(pool)) {
        pool_->use([](Sql& sql) {
            for (const std::string& statement : schema(sql.dialect())) sql.run(statement);
        });
    }

    Standing add(const Game& g) override {
        Standing standing;
        pool_->use([&](Sql& sql) {
            sql.begin();
            try {
                // Taken before the first read, so another game of this player waits until this
                // transaction ends.
                sql.lockPlayer(g.name);
                // The lock covers one player only. Should two players send the same replay at
                // once, both may find nothing here; the UNIQUE replay_hash then makes one insert
                // fail.
                const auto seen = sql.run("SELECT name FROM games WHERE replay_hash = ?1", {g.replayHash});
                if (!seen.empty()) {
                    // Nothing has been written yet; this ends the transaction and releases the
                    // lock. The return leaves only the lambda, so a duplicate still gets its ranks
                    // below.
                    sql.rollback();
                    (asText(seen[0][0]) == g.name ? standing.duplicate : standing.stolen) = true;
                    return;
                }
                sql.run(
                    "INSERT INTO games (name, score, board, ball, frames, at, replay_hash, replay) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                    {g.name, g.score, int64_t{g.board}, int64_t{g.ball}, int64_t{g.frames}, g.at, g.replayHash,
                     g.replay});
                // One game can raise six bests: all boards and its own, each for all time, the
                // week and the day. The keys come from the game's time, `g.at`.
                for (int kind : {0, g.board})
                    for (Period period : kPeriods) raiseBest(sql, {kind, period, periodKey(period, g.at)}, g);
                sql.commit();
            } catch (...) {
                // The connection goes back to the pool, so it must not keep a half-done
                // transaction; the error is then passed on.
                sql.rollback();
                throw;
            }
        });
        if (standing.stolen) return standing;
        // Reads the ranks after the commit, without holding the player's lock. Games stored in
        // between are counted, so a rank can already include them.
        pool_->use([&](Sql& sql) {
            for (int k = 0; k < 2; ++k)
                for (Period period : kPeriods) {
                    const Partition p{k == 0 ? 0 : g.board, period, periodKey(period, g.at)};
                    // A duplicate may be sent on a later day or week, when the player has no best
                    // there yet; those ranks keep their default.
                    if (auto e = bestOf(sql, p, g.name)) {
                        standing.rank[k][static_cast<int>(period)] = e->rank;
                        if (k == 0 && period == Period::All) standing.best = e->score;
                    }
                }
        });
        return standing;
    }

    std::vector<Entry> top(int board, Period period, int limit, int64_t now) override {
        std::vector<Entry> out;
        const Partition p{board, period, periodKey(period, now)};
        pool_->use([&](Sql& sql) {
            // Among equal scores the earlier one comes first, and the name settles equal times, so
            // the order is the same on each call.
            out =
                topEntries(sql.run("SELECT name, score, at FROM bests WHERE board = ?1 AND period = ?2 AND pkey = ?3 "
                                   "ORDER BY score DESC, at ASC, name ASC LIMIT ?4",
                                   with(p.params(), {int64_t{limit}})));
        });
        return out;
    }

    std::vector<Entry> around(const std::string& name, int board, Period period, int span, int64_t now) override {
        std::vector<Entry> out;
        const Partition p{board, period, periodKey(period, now)};
        pool_->use([&](Sql& sql) {
            const std::optional<Entry> me = bestOf(sql, p, name);
            if (!me) return;
            // Sorted upwards so that LIMIT keeps the nearest better players and not the leaders;
            // the reverse below restores falling order, earlier first among ties.
            auto above = entries(sql, p,
                                 sql.run("SELECT name, score, at FROM bests WHERE board = ?1 AND period = ?2 AND "
                                         "pkey = ?3 AND score > ?4 ORDER BY score ASC, at DESC LIMIT ?5",
                                         with(p.params(), {me->score, int64_t{span}})));
            std::reverse(above.begin(), above.end());
            // Players tied with `me` belong here, so they are listed after the player but with the
            // same rank. With span 2 and scores 900, 800, 700 (me), 700, 600 the ranks come out as
            // 1, 2, 3, 3, 5.
            auto below = entries(sql, p,
                                 sql.run("SELECT name, score, at FROM bests WHERE board = ?1 AND period = ?2 AND "
                                         "pkey = ?3 AND score <= ?4 AND name <> ?5 ORDER BY score DESC, at ASC, "
                                         "name ASC LIMIT ?6",
                                         with(p.params(), {me->score, name, int64_t{span}})));
            out = std::move(above);
            out.push_back(*me);
            out.insert(out.end(), below.begin(), below.end());
        });
        return out;
    }

    // Empty when the player has no best in the day or week that `now` falls in.
    std::optional<int64_t> rankOf(const std::string& name, int board, Period period, int64_t now) override {
        std::optional<int64_t> rank;
        pool_->use([&](Sql& sql) {
            if (auto e = bestOf(sql, {board, period, periodKey(period, now)}, name)) rank = e->rank;
        });
        return rank;
    }

    // Counts stored games, not players.
    int64_t scoreCount() override {
        int64_t n = 0;
        pool_->use([&](Sql& sql) { n = asInt(sql.run("SELECT COUNT(*) FROM games")[0][0]); });
        return n;
    }

    std::string kind() const override { return pool_->dialect(); }

private:
    std::unique_ptr<SqlPool> pool_;
};

}  // namespace

int64_t periodKey(Period period, int64_t unixSeconds) {
    // Days are counted in UTC. Integer division rounds towards zero, so negative times are shifted
    // first to round down: -1 gives -86400 / 86400, which is day -1.
    const int64_t day = unixSeconds >= 0 ? unixSeconds / 86400 : (unixSeconds - 86399) / 86400;
    switch (period) {
        case Period::All:
            return 0;
        case Period::Day:
            return day;
        case Period::Week:
            // Day 3, Sunday 4 January 1970, gives 6 / 7 = 0; day 4, the Monday, gives 7 / 7 = 1.
            return (day + 3) / 7;  // 1970-01-01 was a Thursday: weeks start on Mondays
    }
    return 0;
}

// PostgreSQL is chosen by its URI schemes or by "dbname=" or "host=" anywhere in the text. All
// else is an SQLite path, with an optional "sqlite:" prefix of seven characters cut off.
std::unique_ptr<Store> openStore(const std::string& where, std::string& error) {
    std::unique_ptr<SqlPool> pool;
    const bool postgres = where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0 ||
                          where.find("dbname=") != std::string::npos || where.find("host=") != std::string::npos;
    if (postgres)
        pool = openPostgres(where, 4, error);
    else
        pool = openSqlite(where.rfind("sqlite:", 0) == 0 ? where.substr(7) : where, error);
    // The open function has already filled in `error`.
    if (!pool) return nullptr;
    try {
        return std::make_unique<SqlStore>(std::move(pool));
    } catch (const SqlError& e) {
        error = e.what();
        return nullptr;
    }
}

}  // namespace scores
