// Checker — fork/exec of the replay checker with pipes, a deadline and a bounded answer.
#include "server/Checker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "rapidjson/document.h"

// Turns a replay into a Verdict by feeding it to a separate program's standard input and reading
// one line of JSON from its standard output. check() takes a slot, so that only a set number of
// children run at once, and calls run(), which starts the child, moves bytes both ways in one poll
// loop and reaps it. The exit status then decides whether the answer is parsed at all. Failed
// means the check itself gave no usable result; Refused is a judgement on the replay.
extern char** environ;

namespace scores {

namespace {

constexpr size_t kMaxAnswer = 4096;

Verdict failed(std::string reason) {
    Verdict v;
    v.kind = Verdict::Kind::Failed;
    v.reason = std::move(reason);
    return v;
}

// Any verdict string other than "accepted" becomes Refused. Optional fields that are absent or of
// the wrong type keep the Verdict's defaults, and only an accepted answer has its ranges checked.
Verdict parseAnswer(const std::string& line) {
    rapidjson::Document doc;
    doc.Parse(line.c_str());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("verdict") || !doc["verdict"].IsString())
        return failed("the replay check gave no answer");
    Verdict v;
    const std::string verdict = doc["verdict"].GetString();
    v.kind = verdict == "accepted" ? Verdict::Kind::Accepted : Verdict::Kind::Refused;
    if (doc.HasMember("reason") && doc["reason"].IsString()) v.reason = doc["reason"].GetString();
    if (doc.HasMember("score") && doc["score"].IsInt64()) v.score = doc["score"].GetInt64();
    if (doc.HasMember("board") && doc["board"].IsInt()) v.board = doc["board"].GetInt();
    if (doc.HasMember("ball") && doc["ball"].IsInt()) v.ball = doc["ball"].GetInt();
    if (doc.HasMember("frames") && doc["frames"].IsUint()) v.frames = doc["frames"].GetUint();
    if (v.kind == Verdict::Kind::Accepted && (v.board < 1 || v.board > 11 || v.score < 0))
        return failed("the replay check answered out of range");
    return v;
}

}  // namespace

// The lock covers only the counter, not the run, so checks overlap: with parallel at 2, a third
// caller waits here until one of the two finishes.
Verdict Checker::check(const std::string& replay) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        free_.wait(lock, [this] { return running_ < options_.parallel; });
        ++running_;
    }
    Verdict v = run(replay);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --running_;
    }
    free_.notify_one();
    return v;
}

Verdict Checker::run(const std::string& replay) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return failed("no pipe for the replay check");
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return failed("no pipe for the replay check");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Nothing else of the server's: no client sockets, no listening socket, no database file.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::vector<std::string> args = {options_.program};
    if (!options_.assets.empty()) args.insert(args.end(), {"--assets", options_.assets});
    std::vector<char*> argv;
    // These pointers refer into args, which must not change from here until the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Only what a headless game needs from the environment: never the store's connection string or
    // the submission key.
    std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        // Entries ending in "=" match one exact name, the others a whole family: LANG=C passes,
        // LANGUAGE=en does not.
        for (const char* keep : {"PATH=", "TMPDIR=", "LANG=", "LC_ALL=", "MESA_", "LIBGL_", "GALLIUM_", "LP_"})
            if (v.rfind(keep, 0) == 0) env.push_back(v);
    }
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, options_.program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copies of the child's ends: with out[1] still open here, read would
    // never report end of file.
    close(in[0]);
    close(out[1]);
    if (spawned != 0) {
        close(in[1]);
        close(out[0]);
        return failed("the replay check could not start");
    }
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    // One deadline spans the whole exchange: with a 10 second limit and 4 seconds gone, poll waits
    // at most 6000 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options_.seconds);
    size_t written = 0;
    std::string answer;
    bool timedOut = false, reading = true;
    int writeFd = in[1];
    while (reading) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd fds[2] = {{out[0], POLLIN, 0}, {writeFd, POLLOUT, 0}};
        if (poll(fds, writeFd >= 0 ? 2 : 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        if (writeFd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = write(writeFd, replay.data() + written, replay.size() - written);
            if (n > 0) written += static_cast<size_t>(n);
            // Any error but a full pipe counts as everything sent, so the pipe is closed and the
            // loop goes on to collect the answer.
            if (n < 0 && errno != EAGAIN) written = replay.size();
            if (written == replay.size()) {
                // Closing gives the child its end of input; an empty replay gets here on the first
                // writable round.
                close(writeFd);
                writeFd = -1;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[1024];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            // Past the limit, bytes are still read but dropped, so a talkative child does not
            // block on a full pipe. The size is tested before appending, so answer can reach 4095
            // + 1024 = 5119 bytes.
            if (n > 0 && answer.size() < kMaxAnswer) answer.append(buffer, static_cast<size_t>(n));
            if (n == 0 || (n < 0 && errno != EAGAIN)) reading = false;
        }
    }
    if (writeFd >= 0) close(writeFd);
    close(out[0]);
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Tested before the status, since a child killed above would otherwise count as a crash and be
    // refused.
    if (timedOut) return failed("the replay check took too long");
    // A playback that crashes does so every time: refused (sending it again would not help), while
    // a check out of time may only have met a busy machine.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        Verdict v;
        v.kind = Verdict::Kind::Refused;
        v.reason = "the replay could not be played to its end";
        return v;
    }
    return parseAnswer(answer.substr(0, answer.find('\n')));
}

}  // namespace scores
