// Server — routes, limits and answers.
#include "server/Server.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <algorithm>
#include <ctime>

#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "server/Submission.h"

namespace scores {

namespace {

using Json = rapidjson::Writer<rapidjson::StringBuffer>;

// Writes the high four bits of each byte first: 0x3f gives 3 and then 15, so "3f". A SHA-256
// digest is 32 bytes, so the result is 64 lower-case characters. The store compares this text to
// recognise a replay it has seen, so another spelling would make old replays look new.
std::string sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

// Opens and closes the outer object itself, so `body` writes only keys and their values.
void answer(httplib::Response& res, int status, const std::function<void(Json&)>& body) {
    rapidjson::StringBuffer buffer;
    Json w(buffer);
    w.StartObject();
    body(w);
    w.EndObject();
    res.status = status;
    res.set_content(buffer.GetString(), "application/json");
}

// Returns void like the route handlers, which lets them leave with `return error(...)`; slowDown
// and `refuse` are used the same way.
void error(httplib::Response& res, int status, const std::string& message) {
    answer(res, status, [&](Json& w) {
        w.Key("error");
        w.String(message.c_str());
    });
}

// `seconds` is the non-zero wait from RateLimiter::take. It goes out twice, as the standard header
// and in the body.
void slowDown(httplib::Response& res, int seconds) {
    res.set_header("Retry-After", std::to_string(seconds));
    answer(res, 429, [&](Json& w) {
        w.Key("error");
        w.String("too many requests; slow down");
        w.Key("retryAfter");
        w.Int(seconds);
    });
}

// Constant time, so a wrong key says nothing about how much of it was right.
bool sameKey(const std::string& given, const std::string& key) {
    // An empty `key` matches nothing, not even an empty `given`; the caller skips the check when
    // no key is configured. Equal sizes also keep given[i] in range below.
    if (given.size() != key.size() || key.empty()) return false;
    unsigned char diff = 0;
    // Differences are collected with OR, so one unequal byte leaves `diff` non-zero whatever
    // follows: 'a' ^ 'c' is 2, and later equal bytes cannot clear it.
    for (size_t i = 0; i < key.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ key[i]);
    return diff == 0;
}

// Board 0 stands for all boards and can be asked for only as "all" or by leaving the parameter
// out; a literal "0" fails the range check at the end.
bool parseBoard(const httplib::Request& req, int& board) {
    const std::string v = req.has_param("board") ? req.get_param_value("board") : "all";
    if (v == "all") return board = 0, true;
    // At most two characters, all digits, so std::stoi can neither throw nor overflow. A leading
    // zero passes: "07" is board 7.
    if (v.empty() || v.size() > 2 || v.find_first_not_of("0123456789") != std::string::npos) return false;
    board = std::stoi(v);
    return board >= 1 && board <= kBoards;
}

// The query word for Period::Day is "today"; the match is exact, so "Today" is refused.
bool parsePeriod(const httplib::Request& req, Period& period) {
    const std::string v = req.has_param("period") ? req.get_param_value("period") : "all";
    if (v == "all") return period = Period::All, true;
    if (v == "week") return period = Period::Week, true;
    if (v == "today") return period = Period::Day, true;
    return false;
}

// `fallback` is used as it is, without a check against `most`. On a refusal `n` may already hold
// the out-of-range number, so callers must not use it after false.
bool parseCount(const httplib::Request& req, int fallback, int most, int& n) {
    if (!req.has_param("n")) return n = fallback, true;
    const std::string v = req.get_param_value("n");
    if (v.empty() || v.size() > 3 || v.find_first_not_of("0123456789") != std::string::npos) return false;
    n = std::stoi(v);
    return n >= 1 && n <= most;
}

// Gives back the words parsePeriod accepts, so the period named in an answer can be sent again as
// a query. Keep the two in step.
const char* periodName(Period p) {
    return p == Period::All ? "all" : p == Period::Week ? "week" : "today";
}

// Adds a key to an object that is already open, so it has to be called from inside an `answer`
// body.
void writeEntries(Json& w, const std::vector<Entry>& entries) {
    w.Key("entries");
    w.StartArray();
    for (const Entry& e : entries) {
        w.StartObject();
        w.Key("rank");
        w.Int64(e.rank);
        w.Key("name");
        w.String(e.name.c_str());
        w.Key("score");
        w.Int64(e.score);
        w.Key("at");
        w.Int64(e.at);
        w.EndObject();
    }
    w.EndArray();
}

// Writes a value only; the caller writes the key first. Period's numeric values index the array,
// with the same cast that SqlStore::add fills it by, so they must stay within 0 to 2.
void writeRanks(Json& w, const int64_t (&ranks)[3]) {
    w.StartObject();
    for (Period p : {Period::All, Period::Week, Period::Day}) {
        w.Key(periodName(p));
        w.Int64(ranks[static_cast<int>(p)]);
    }
    w.EndObject();
}

}  // namespace

bool isWebOrigin(const std::string& origin) {
    size_t at = 0;
    if (origin.compare(0, 7, "http://") == 0)
        at = 7;
    else if (origin.compare(0, 8, "https://") == 0)
        at = 8;
    else
        return false;
    if (origin.size() > 253 + 8 + 6) return false;
    std::string host = origin.substr(at), port;
    if (!host.empty() && host[0] == '[') {  // an IPv6 address
        const size_t close = host.find(']');
        // At least two characters must stand between the brackets, as in "[::]", where the closing
        // one is at index 3.
        if (close == std::string::npos || close < 3) return false;
        // The first character outside the address alphabet must be the closing bracket itself;
        // anything foreign before it is found first and refused.
        if (host.find_first_not_of("0123456789abcdefABCDEF:.", 1) != close) return false;
        port = host.substr(close + 1);
    } else {
        const size_t colon = host.find(':');
        // `port` keeps its colon in both branches, so an empty `port` means none was given, while
        // a bare ":" is refused below.
        port = colon == std::string::npos ? "" : host.substr(colon);
        host = host.substr(0, colon);
        if (host.empty() ||
            host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") !=
                std::string::npos)
            return false;
    }
    if (port.empty()) return true;
    if (port[0] != ':' || port.size() < 2 || port.size() > 6 ||
        port.find_first_not_of("0123456789", 1) != std::string::npos)
        return false;
    // No more than five digits get here, so the conversion cannot overflow; ":65536" has a valid
    // length and is refused only by the range.
    const long number = std::stol(port.substr(1));
    return number >= 1 && number <= 65535;
}

// options_ is declared before the limiters and so is initialised first; they read options_ because
// the argument has been moved from. The store and the checker are kept by reference and must
// outlive the server.
Server::Server(ServerOptions options, Store& store, Checker& checker)
    : options_(std::move(options)),
      store_(store),
      checker_(checker),
      http_(std::make_unique<httplib::Server>()),
      submitByAddress_(options_.submitsPerMinuteByAddress, options_.submitBurstByAddress),
      submitByPlayer_(options_.submitsPerMinuteByPlayer, options_.submitBurstByPlayer),
      readByAddress_(options_.readsPerMinuteByAddress, options_.readBurstByAddress) {
    const int threads = std::max(1, options_.threads);
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    http_->set_payload_max_length(options_.maxBody);
    http_->set_read_timeout(options_.timeoutSeconds, 0);
    http_->set_write_timeout(options_.timeoutSeconds, 0);
    // A kept-alive connection holds a worker thread, so a short idle time and a cap on requests
    // per connection free the thread for waiting clients.
    http_->set_keep_alive_timeout(2);
    http_->set_keep_alive_max_count(20);
    routes();
}

// Defined here because the header only declares httplib::Server, and unique_ptr needs the complete
// type to delete it.
Server::~Server() = default;

bool Server::bind(std::string& why) {
    // Port 0 takes any free port (tests); port() says which.
    port_ = options_.port == 0 ? http_->bind_to_any_port(options_.host.c_str())
                               : (http_->bind_to_port(options_.host.c_str(), options_.port) ? options_.port : -1);
    if (port_ <= 0) why = "cannot listen on " + options_.host + ":" + std::to_string(options_.port);
    return port_ > 0;
}

// Uses the socket that bind() opened, so bind() must have returned true first. The call blocks
// until stop().
void Server::serve() {
    http_->listen_after_bind();
}

void Server::stop() {
    http_->stop();
}

// An exact text comparison: entries must be written as browsers send them, in lower case, without
// a trailing slash or a default port such as :443.
bool Server::originAllowed(const std::string& origin) const {
    return std::find(options_.allowedOrigins.begin(), options_.allowedOrigins.end(), origin) !=
           options_.allowedOrigins.end();
}

void Server::allowOrigin(const httplib::Request& req, httplib::Response& res) const {
    // Caches must keep answers for different pages apart.
    if (!options_.allowedOrigins.empty()) res.set_header("Vary", "Origin");
    const std::string origin = req.get_header_value("Origin");
    // A page of another origin still gets its answer, only without the header; its browser then
    // keeps the answer from the script.
    if (origin.empty() || !originAllowed(origin)) return;
    res.set_header("Access-Control-Allow-Origin", origin);
    // Browsers hide Retry-After from cross-origin scripts unless it is listed here.
    res.set_header("Access-Control-Expose-Headers", "Retry-After");
}

void Server::routes() {
    // Runs after the handlers, so errors carry the CORS headers as well and a page can read why it
    // was turned down.
    http_->set_post_routing_handler(
        [this](const httplib::Request& req, httplib::Response& res) { allowOrigin(req, res); });
    // A page's question before it sends JSON: only the allowed origins get a yes.
    http_->Options(R"(/v1/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        if (!originAllowed(req.get_header_value("Origin")))
            return error(res, 403, "this page's origin may not use the score server");
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", "GET, POST");
        res.set_header("Access-Control-Allow-Headers", "Content-Type");
        // Browsers may reuse this permission for 600 seconds before asking again.
        res.set_header("Access-Control-Max-Age", "600");
    });
    // An SqlError from the store ends up here. Its text is left out, so the client sees only this
    // fixed sentence.
    http_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        error(res, 503, "the score store is not available; try again later");
    });
    http_->Get("/v1/health", [this](const httplib::Request&, httplib::Response& res) {
        // Queried before the answer is begun: if the store throws, the exception handler answers
        // 503, so "ok" means that the database has just replied.
        const int64_t count = store_.scoreCount();
        answer(res, 200, [&](Json& w) {
            w.Key("status");
            w.String("ok");
            w.Key("store");
            w.String(store_.kind().c_str());
            w.Key("scores");
            w.Int64(count);
        });
    });
    http_->Get("/v1/top", [this](const httplib::Request& req, httplib::Response& res) {
        // take() returns 0 when the request may go on, so the branch is entered only with a wait.
        // The token is spent before parsing, so malformed requests count too; /v1/top and
        // /v1/around draw on the same bucket.
        if (int wait = readByAddress_.take(req.remote_addr)) return slowDown(res, wait);
        int board = 0, n = 0;
        Period period{};
        if (!parseBoard(req, board) || !parsePeriod(req, period) || !parseCount(req, 10, 100, n))
            return error(res, 400, "board is all or 1-11, period all, week or today, n 1-100");
        const auto entries = store_.top(board, period, n, std::time(nullptr));
        answer(res, 200, [&](Json& w) {
            w.Key("board");
            board == 0 ? w.String("all") : w.Int(board);
            w.Key("period");
            w.String(periodName(period));
            writeEntries(w, entries);
        });
    });
    http_->Get("/v1/around", [this](const httplib::Request& req, httplib::Response& res) {
        if (int wait = readByAddress_.take(req.remote_addr)) return slowDown(res, wait);
        int board = 0, n = 0;
        Period period{};
        const std::string name = req.has_param("name") ? req.get_param_value("name") : "";
        if (!isValidName(name)) return error(res, 400, "name must be 1 to 16 letters, digits, spaces, '_', '-' or '.'");
        if (!parseBoard(req, board) || !parsePeriod(req, period) || !parseCount(req, 5, 25, n))
            return error(res, 400, "board is all or 1-11, period all, week or today, n 1-25");
        // `n` counts the players on each side, so n=5 gives up to 11 entries with the player. One
        // without a best in this period gets an empty list and still a 200.
        const auto entries = store_.around(name, board, period, n, std::time(nullptr));
        answer(res, 200, [&](Json& w) {
            w.Key("board");
            board == 0 ? w.String("all") : w.Int(board);
            w.Key("period");
            w.String(periodName(period));
            w.Key("name");
            w.String(name.c_str());
            writeEntries(w, entries);
        });
    });
    http_->Post("/v1/scores", [this](const httplib::Request& req, httplib::Response& res) {
        if (!options_.submissionKey.empty() && !sameKey(req.get_header_value("X-Zorvane-Key"), options_.submissionKey))
            return error(res, 401, "a submission key is needed");
        if (int wait = submitByAddress_.take(req.remote_addr)) return slowDown(res, wait);
        Submission s;
        std::string why;
        if (!parseSubmission(req.body, options_.maxBody, s, why)) return error(res, 400, why);
        // The player's bucket can be asked only now that the body has been parsed, but still
        // before the replay is run, the costly step.
        if (int wait = submitByPlayer_.take(s.name)) return slowDown(res, wait);
        const Verdict v = checker_.check(s.replay);
        // Failed says nothing about the replay itself, so it is a 503 the client may retry;
        // Refused is a verdict and becomes a 422.
        if (v.kind == Verdict::Kind::Failed) return error(res, 503, v.reason + "; try again later");
        auto refuse = [&](const std::string& reason) {
            answer(res, 422, [&](Json& w) {
                w.Key("accepted");
                w.Bool(false);
                w.Key("reason");
                w.String(reason.c_str());
            });
        };
        if (v.kind == Verdict::Kind::Refused) return refuse(v.reason);
        if (v.score != s.score)
            return refuse("the claimed score " + std::to_string(s.score) + " is not the replay's " +
                          std::to_string(v.score));
        // Board, ball and frames come from the verdict, and the score was just found equal to it.
        // The hash is taken over the replay's bytes, while the stored copy is base64 because its
        // column is TEXT.
        Game g{s.name,
               s.score,
               v.board,
               v.ball,
               v.frames,
               sha256Hex(s.replay),
               encodeBase64(s.replay),
               static_cast<int64_t>(std::time(nullptr))};
        const Standing st = store_.add(g);
        // The same player sending a replay again gets a 200 with "duplicate" true, so repeating a
        // request whose answer was lost does no harm.
        if (st.stolen) return error(res, 409, "this replay was already submitted by another player");
        answer(res, 200, [&](Json& w) {
            w.Key("accepted");
            w.Bool(true);
            w.Key("duplicate");
            w.Bool(st.duplicate);
            w.Key("score");
            w.Int64(s.score);
            w.Key("best");
            w.Int64(st.best);
            w.Key("rank");
            w.Int64(st.rank[0][0]);
            w.Key("board");
            w.Int(v.board);
            // The first index is 0 for all boards together and 1 for the game's own board. "board"
            // is a number at the top level but an object of ranks in here.
            w.Key("ranks");
            w.StartObject();
            w.Key("all");
            writeRanks(w, st.rank[0]);
            w.Key("board");
            writeRanks(w, st.rank[1]);
            w.EndObject();
        });
    });
}

}  // namespace scores
