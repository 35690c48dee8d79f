// zorvane-scores — the score server. SQLite by default (one file), PostgreSQL when given a
// connection string. Started as root it binds its port, then runs as the --user it is given (or
// refuses). SIGTERM or SIGINT: no new requests, the ones in progress finish, the store closes.
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "server/Checker.h"
#include "server/Server.h"
#include "server/Store.h"

#ifndef ZORVANE_SCORES_CHECKER
// Reads the options, binds the port, gives up root, opens the store and serves until told to stop.
// parse fills Settings, which configures the Checker and the Server; the Server gets a forwarding
// store, since the real one opens only after dropRoot. A signal travels from the handler through
// stopPipe to the waiter thread, which calls server.stop() so that serve() returns in main. Then
// main wakes and joins the waiter and closes the store, in that order.
#define ZORVANE_SCORES_CHECKER "zorvane-replay-check"
#endif

namespace {

// Read end, then write end. Global because the signal handler captures nothing and can reach only
// static data.
int stopPipe[2] = {-1, -1};

struct Settings {
    scores::ServerOptions server;
    scores::Checker::Options checker;
    std::string store = "sqlite:zorvane-scores.db";
    std::string user;
};

const char* kUsage =
    "Usage: zorvane-scores [options]\n"
    "  --listen HOST:PORT     where to listen (default 127.0.0.1:8787; port 0 = any free port)\n"
    "  --store WHERE          sqlite:PATH (default sqlite:zorvane-scores.db) or a PostgreSQL\n"
    "                         connection string; $ZORVANE_SCORES_STORE is read when not given\n"
    "                         (keeps a password out of the process list)\n"
    "  --user NAME            the user to run as when started as root (required then)\n"
    "  --checker PATH         the replay checker (default: zorvane-replay-check beside this program)\n"
    "  --assets DIR           the game's assets for the checker\n"
    "  --checks N             replay checks at once (default 2)\n"
    "  --check-seconds S      time one check may take (default 30)\n"
    "  --threads N            connections served at once (default 8)\n"
    "  --max-body BYTES       largest request body (default 2097152)\n"
    "  --submits-per-minute N per address (default 10; per player 6)\n"
    "  --key-file FILE        submissions must carry this key in X-Zorvane-Key ($ZORVANE_SCORES_KEY\n"
    "                         also works); none by default\n"
    "  --allow-origin ORIGIN  a web page's origin (https://game.example) whose scripts may call the\n"
    "                         server (the browser build); repeat for more; none by default\n";

// Accepts text only when strtol consumes all of it: "12x" stops at the x, and an empty text leaves
// end at the start. errno is cleared first because strtol sets it on overflow but doesn't reset it
// on success. out is written even when the answer is false.
bool number(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtol(text, &end, 10);
    return errno == 0 && end && *end == 0 && end != text && out >= low && out <= high;
}

// Swaps the last part of the running executable's path: /opt/a/zorvane-scores gives /opt/a/ plus
// program. If the link can't be read, the bare name is returned.
std::string besideMe(const std::string& program) {
    char exe[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return program;
    std::string dir(exe, static_cast<size_t>(n));
    return dir.substr(0, dir.rfind('/') + 1) + program;
}

// Only the first line counts. An empty key is refused, so a blank file is an error and not the
// same as giving no key.
bool readKey(const std::string& file, std::string& key) {
    std::ifstream in(file);
    if (!in || !std::getline(in, key)) return false;
    while (!key.empty() && (key.back() == '\r' || key.back() == ' ')) key.pop_back();
    return !key.empty();
}

// False with a message on a bad option.
bool parse(int argc, char** argv, Settings& s, std::string& error) {
    // Settings has a default store, so its text can't tell whether --store was given; the
    // environment is read only when it wasn't.
    bool storeGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        long n = 0;
        if (arg == "--help") {
            std::cout << kUsage;
            std::exit(0);
        }
        static const char* const kOptions[] = {
            "--listen",   "--store",         "--user",    "--checker",  "--assets",
            "--checks",   "--check-seconds", "--threads", "--max-body", "--submits-per-minute",
            "--key-file", "--allow-origin"};
        // Checked before the value, so a misspelt last option is reported as unknown. A new option
        // needs an entry in this table as well as a branch below.
        if (std::find(std::begin(kOptions), std::end(kOptions), arg) == std::end(kOptions))
            return error = "unknown option " + arg, false;
        if (!v) return error = arg + " needs a value", false;
        ++i;
        if (arg == "--listen") {
            const std::string a = v;
            // The last colon splits, so a host may contain colons itself: [::1]:8787 gives [::1]
            // and 8787.
            const size_t colon = a.rfind(':');
            if (colon == std::string::npos || !number(a.c_str() + colon + 1, 0, 65535, n))
                return error = "--listen needs HOST:PORT", false;
            s.server.host = a.substr(0, colon);
            s.server.port = static_cast<int>(n);
        } else if (arg == "--store") {
            s.store = v;
            storeGiven = true;
        } else if (arg == "--user") {
            s.user = v;
        } else if (arg == "--checker") {
            s.checker.program = v;
        } else if (arg == "--assets") {
            s.checker.assets = v;
        } else if (arg == "--checks" && number(v, 1, 64, n)) {
            s.checker.parallel = static_cast<int>(n);
        } else if (arg == "--check-seconds" && number(v, 1, 600, n)) {
            s.checker.seconds = static_cast<int>(n);
        } else if (arg == "--threads" && number(v, 1, 256, n)) {
            s.server.threads = static_cast<int>(n);
        } else if (arg == "--max-body" && number(v, 1024, 64L << 20, n)) {
            s.server.maxBody = static_cast<size_t>(n);
        } else if (arg == "--submits-per-minute" && number(v, 1, 100000, n)) {
            s.server.submitsPerMinuteByAddress = s.server.submitBurstByAddress = static_cast<double>(n);
        } else if (arg == "--allow-origin") {
            if (!scores::isWebOrigin(v))
                return error = std::string(
                                   "--allow-origin needs a page's origin such as https://game.example "
                                   "(scheme, host, optional port; no path, no '*'), not ") +
                               v,
                       false;
            s.server.allowedOrigins.push_back(v);
        } else if (arg == "--key-file") {
            if (!readKey(v, s.server.submissionKey)) return error = std::string("cannot read a key from ") + v, false;
        } else {
            // Numbers out of range land here, since their branch conditions fail: --checks 65 is
            // over 64 and matches nothing else.
            return error = "unknown option or bad value: " + arg + " " + v, false;
        }
    }
    if (!storeGiven)
        if (const char* env = std::getenv("ZORVANE_SCORES_STORE"); env && *env) s.store = env;
    if (s.server.submissionKey.empty())
        if (const char* env = std::getenv("ZORVANE_SCORES_KEY"); env && *env) s.server.submissionKey = env;
    if (s.checker.program.empty()) s.checker.program = besideMe(ZORVANE_SCORES_CHECKER);
    return true;
}

// Started as root: become `user` for good (groups, group, user), or refuse.
bool dropRoot(const std::string& user, std::string& error) {
    // Without root there is nothing to drop, and --user has no effect.
    if (geteuid() != 0) return true;
    if (user.empty()) return error = "started as root: give --user NAME to run as (it never runs as root)", false;
    const passwd* pw = getpwnam(user.c_str());
    if (!pw) return error = "no user " + user, false;
    // Compares the id, not the name, so another account with uid 0 is refused too.
    if (pw->pw_uid == 0) return error = "--user must not be root", false;
    // setuid comes last, because after it the process may no longer change its groups. setgroups
    // clears the supplementary groups inherited from root, which would otherwise stay.
    if (setgroups(0, nullptr) != 0 || setgid(pw->pw_gid) != 0 || setuid(pw->pw_uid) != 0)
        return error = "cannot become " + user, false;
    // Tries to get root back; success would mean the drop was not final.
    if (setuid(0) == 0 || geteuid() == 0) return error = "still root after dropping to " + user, false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    std::string error;
    if (!parse(argc, argv, settings, error)) {
        std::cerr << "zorvane-scores: " << error << "\n" << kUsage;
        return 2;
    }
    // A stop signal only writes its number to a pipe (whichever thread it lands on); a thread
    // reading the pipe does the stopping.
    if (pipe(stopPipe) != 0) {
        std::cerr << "zorvane-scores: no pipe for signals\n";
        return 1;
    }
    struct sigaction onStop {};
    // Runs in signal context, where only async-signal-safe calls such as write are allowed: no
    // streams, locks or allocation.
    onStop.sa_handler = [](int signal) {
        const char c = static_cast<char>(signal);
        [[maybe_unused]] const ssize_t n = write(stopPipe[1], &c, 1);
    };
    sigemptyset(&onStop.sa_mask);
    sigaction(SIGTERM, &onStop, nullptr);
    sigaction(SIGINT, &onStop, nullptr);
    // Writing to a connection the client has closed then returns an error instead of killing the
    // process.
    signal(SIGPIPE, SIG_IGN);

    scores::Checker checker(settings.checker);
    // The store opens after the port is bound and root is dropped, so its file belongs to the user.
    std::unique_ptr<scores::Store> store;
    // Lets the Server hold a Store before one exists. It points at the unique_ptr, not at the
    // store, which is still null here; a call is valid only between a successful openStore and
    // store.reset().
    struct LateStore : scores::Store {
        std::unique_ptr<scores::Store>* real;
        scores::Standing add(const scores::Game& g) override { return (*real)->add(g); }
        std::vector<scores::Entry> top(int b, scores::Period p, int n, int64_t now) override {
            return (*real)->top(b, p, n, now);
        }
        std::vector<scores::Entry> around(const std::string& name, int b, scores::Period p, int n,
                                          int64_t now) override {
            return (*real)->around(name, b, p, n, now);
        }
        std::optional<int64_t> rankOf(const std::string& name, int b, scores::Period p, int64_t now) override {
            return (*real)->rankOf(name, b, p, now);
        }
        int64_t scoreCount() override { return (*real)->scoreCount(); }
        std::string kind() const override { return (*real)->kind(); }
    } late;
    late.real = &store;
    scores::Server server(settings.server, late, checker);
    // Binding comes first, since ports below 1024 usually need root; if it fails, dropRoot is
    // skipped and error keeps the bind's reason.
    if (!server.bind(error) || !dropRoot(settings.user, error)) {
        std::cerr << "zorvane-scores: " << error << "\n";
        return 1;
    }
    store = scores::openStore(settings.store, error);
    if (!store) {
        std::cerr << "zorvane-scores: cannot open the store: " << error << "\n";
        return 1;
    }
    // Started after the last early return, because destroying a thread that isn't joined ends the
    // process. A signal that came earlier is already waiting in the pipe.
    std::thread waiter([&] {
        char signal = 0;
        if (read(stopPipe[0], &signal, 1) == 1 && signal != 0)
            std::cerr << "zorvane-scores: stopping (" << (signal == SIGTERM ? "SIGTERM" : "SIGINT") << ")\n";
        server.stop();
    });
    std::cout << "zorvane-scores: listening on " << settings.server.host << ":" << server.port() << " with "
              << store->kind() << std::endl;
    server.serve();
    // serve() returns after stop(): its workers have finished their requests.
    const char none = 0;
    // Wakes a waiter still blocked in read; without this byte the join below could hang. Zero
    // tells it that no signal came.
    [[maybe_unused]] const ssize_t n = write(stopPipe[1], &none, 1);  // serve() may also end by itself
    waiter.join();
    // No worker is left to call late, so the store can close; nothing may use it after this.
    store.reset();
    std::cout << "zorvane-scores: stopped" << std::endl;
    return 0;
}
