// ScoreServerSupport — the real zorvane-scores binary started by a test (in a temporary folder, as
// `nobody` when the test runs as root), and a throw-away PostgreSQL cluster made with initdb/pg_ctl.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/ServicesTestSupport.h"

namespace zen::test {

inline bool runningAsRoot() {
    return geteuid() == 0;
}

/// A folder the server's user may write: the test's own, handed to `nobody` when run as root.
inline void handToServerUser(const std::string& path) {
    if (runningAsRoot()) std::filesystem::permissions(path, std::filesystem::perms::all);
}

class ScoreServerProcess {
public:
    /// `store`: "sqlite:PATH" or a PostgreSQL connection string; `extra`: more options.
    explicit ScoreServerProcess(std::string store, std::vector<std::string> extra = {})
        : store_(std::move(store)), extra_(std::move(extra)) {}
    ~ScoreServerProcess() { kill(SIGKILL); }

    /// Starts it and waits for its "listening on" line; false when it did not come.
    bool start() {
        kill(SIGKILL);
        const std::string out = log_.file("out.txt");
        std::vector<std::string> args = {ZORVANE_SCORES_BINARY,
                                         "--listen",
                                         "127.0.0.1:" + std::to_string(port_),
                                         "--store",
                                         store_,
                                         "--checker",
                                         ZORVANE_REPLAY_CHECK_BINARY,
                                         "--assets",
                                         ZORVANE_ASSET_DIR};
        if (runningAsRoot()) args.insert(args.end(), {"--user", "nobody"});
        args.insert(args.end(), extra_.begin(), extra_.end());
        pid_ = fork();
        if (pid_ == 0) {
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        for (int i = 0; i < 200; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const std::string text = log_.read("out.txt");
            const size_t at = text.find("listening on 127.0.0.1:");
            if (at != std::string::npos) {
                port_ = std::atoi(text.c_str() + at + 23);
                return port_ > 0;
            }
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
        }
        return false;
    }
    void kill(int signal) {
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        exitStatus_ = status;
        pid_ = -1;
    }
    int port() const { return port_; }
    int exitStatus() const { return exitStatus_; }
    std::string output() const { return log_.read("out.txt"); }

private:
    std::string store_;
    std::vector<std::string> extra_;
    TempDir log_;
    pid_t pid_ = -1;
    int port_ = 0;  // 0 until the first start picks one; a restart keeps it
    int exitStatus_ = 0;
};

/// A PostgreSQL cluster of its own in a temporary folder (owned by `nobody` when run as root, as
/// PostgreSQL refuses root), listening only on a socket in that folder.
class PostgresCluster {
public:
    static constexpr const char* kBin = "/usr/lib/postgresql/15/bin";
    static bool installed() { return std::filesystem::exists(std::string(kBin) + "/initdb"); }

    PostgresCluster() {
        if (!installed()) return;
        handToServerUser(dir_.path());
        const std::string as = runningAsRoot() ? "runuser -u nobody -- " : "";
        const std::string data = dir_.file("data");
        const std::string port = std::to_string(20000 + getpid() % 20000);
        const std::string init =
            as + kBin + "/initdb -D '" + data + "' -U scores -A trust > '" + dir_.file("initdb.log") + "' 2>&1";
        const std::string start = as + kBin + "/pg_ctl -D '" + data + "' -w -l '" + dir_.file("pg.log") +
                                  "' -o \"-k '" + dir_.path() + "' -p " + port +
                                  " -c listen_addresses=''\" start > /dev/null 2>&1";
        if (std::system(init.c_str()) != 0 || std::system(start.c_str()) != 0) return;
        connection_ = "host=" + dir_.path() + " port=" + port + " user=scores dbname=postgres";
        stopCommand_ = as + kBin + "/pg_ctl -D '" + data + "' -m fast stop > /dev/null 2>&1";
    }
    ~PostgresCluster() {
        if (!stopCommand_.empty()) [[maybe_unused]]
            int rc = std::system(stopCommand_.c_str());
    }
    bool running() const { return !connection_.empty(); }
    const std::string& connection() const { return connection_; }
    std::string log() const { return dir_.read("initdb.log") + dir_.read("pg.log"); }

private:
    TempDir dir_;
    std::string connection_, stopCommand_;
};

}  // namespace zen::test
