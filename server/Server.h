// Server — the score server's HTTP side:
//
//   POST /v1/scores   {"name","score","replay"} -> 200 {"accepted":true,"score","best","rank","board",
//                     "ranks":{"all":{"all","week","today"},"board":{...}},"duplicate"}; 422 refused
//                     with "reason"; 400 malformed; 401 wrong key; 413 too big; 429 slow down
//   GET  /v1/top?board=all|1..11&period=all|week|today&n=1..100
//   GET  /v1/around?name=NAME&board=..&period=..&n=1..25
//   GET  /v1/health
//
// Every answer is JSON. A score is stored only after the replay check reached it.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "server/Checker.h"
#include "server/RateLimiter.h"
#include "server/Store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace scores {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8787;
    int threads = 8;            ///< connections served at once (more wait, then are refused)
    size_t maxBody = 2u << 20;  ///< request body limit
    int timeoutSeconds = 10;    ///< read / write time per request
    double submitsPerMinuteByAddress = 10, submitBurstByAddress = 10;
    double submitsPerMinuteByPlayer = 6, submitBurstByPlayer = 6;
    double readsPerMinuteByAddress = 600, readBurstByAddress = 120;
    std::string submissionKey;  ///< when set, submissions carry it in X-Zorvane-Key
    /// Web pages (scheme://host[:port]) whose scripts may call the server: they are answered with
    /// Access-Control-Allow-Origin naming that origin (never "*", never with credentials). Empty:
    /// no page of another origin can read an answer.
    std::vector<std::string> allowedOrigins;
};

/// An origin a page is served from: http or https, a host name or address, an optional port, no
/// path ("https://zorvane.example", "http://127.0.0.1:8080").
bool isWebOrigin(const std::string& origin);

class Server {
public:
    Server(ServerOptions options, Store& store, Checker& checker);
    ~Server();
    /// Binds the address (before privileges are dropped); false with `error`.
    bool bind(std::string& error);
    /// The port bound (useful with port 0).
    int port() const { return port_; }
    /// Serves until stop(); requests in progress finish first.
    void serve();
    void stop();

private:
    void routes();
    /// The CORS headers of an answer to a page of an allowed origin.
    void allowOrigin(const httplib::Request& req, httplib::Response& res) const;
    bool originAllowed(const std::string& origin) const;
    ServerOptions options_;
    Store& store_;
    Checker& checker_;
    std::unique_ptr<httplib::Server> http_;
    RateLimiter submitByAddress_, submitByPlayer_, readByAddress_;
    std::atomic<int> active_{0};
    int port_ = 0;
};

}  // namespace scores
