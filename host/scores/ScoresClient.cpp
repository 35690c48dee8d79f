// ScoresClient — queue folder, sender thread, board fetches.
#include "host/scores/ScoresClient.h"

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "host/scores/ScoresAnswers.h"
#include "server/Wire.h"

namespace host::scores {

namespace {

constexpr const char* kTag = "scores";
namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

ScoresClient::ScoresClient(std::string url, std::string queueDir, std::string playerName)
    : queueDir_(std::move(queueDir)), name_(std::move(playerName)) {
    const ServerAddress address = splitServerUrl(url);
    base_ = address.base;
    prefix_ = address.prefix;
    std::error_code ec;
    // A failure is not reported here. It shows when writeQueued cannot create its file and logs
    // that.
    fs::create_directories(queueDir_, ec);
    // Started last, because run() uses the address and the queue folder without a lock and may do
    // so immediately.
    thread_ = std::thread([this] { run(); });
}

ScoresClient::~ScoresClient() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // Breaks off a submission that could otherwise wait up to 60 seconds for its answer. The
        // pointer is valid here because sendQueue sets and clears it under this same mutex, before
        // its client is destroyed.
        if (inFlight_) inFlight_->stop();
    }
    wake_.notify_all();
    // run() writes the games still in memory to disk before it returns, so the join also waits for
    // them to be saved.
    if (thread_.joinable()) thread_.join();
}

std::string ScoresClient::playerName() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return name_;
}

void ScoresClient::submit(std::string replay, int64_t score, const std::string& playerName) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // An invalid name leaves the previous one in place, and the game is queued under that. The
        // file on disk keeps this name even if the player changes it before the game is sent.
        if (::scores::isValidName(playerName)) name_ = playerName;
        games_.push_back({std::move(replay), score, name_});
    }
    wake_.notify_all();
}

void ScoresClient::fetchBoard(const OnlineScores::BoardRequest& request,
                              std::function<void(const OnlineScores::Board&)> done) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The sender thread does the fetch, and the callback later runs on the main thread.
        fetches_.push_back({request, std::move(done)});
    }
    wake_.notify_all();
}

size_t ScoresClient::queuedGames() const {
    std::error_code ec;
    size_t n = 0;
    // Counts finished files only: a game still in memory or being written as .part is not
    // included. A folder that cannot be read gives 0.
    for (const auto& e : fs::directory_iterator(queueDir_, ec))
        if (e.path().extension() == ".json") ++n;
    return n;
}

void ScoresClient::writeQueued(const Finished& game) {
    // Named by time so the oldest goes first; written whole and renamed, so a crash leaves either
    // the whole game or nothing.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::string name = std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
    const fs::path part = fs::path(queueDir_) / (name + ".part"), done = fs::path(queueDir_) / (name + ".json");
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << submissionBody(game.name, game.score, game.replay);
        // Flushing before the test brings a full disk or a similar write error to light here,
        // while the file is still a .part that sendQueue ignores. The enclosing block then closes
        // the file before it is renamed.
        out.flush();
        if (!out) {
            ZLOG_ERROR(kTag, "cannot keep the finished game in %s; it is not sent", queueDir_.c_str());
            return;
        }
    }
    std::error_code ec;
    fs::rename(part, done, ec);
    if (ec) {
        ZLOG_ERROR(kTag, "cannot keep the finished game in %s; it is not sent", queueDir_.c_str());
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Marks the game whose result the player is waiting for. Each later game takes its place, so
    // older ones from the queue are sent without a message to the screen.
    newest_ = done.filename().string();
}

// Must be called without mutex_ held, since it takes the lock itself. It returns false as soon as
// a game has to wait, and true when the queue is done or the client is stopping. A refused game
// counts as done.
bool ScoresClient::sendQueue() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(queueDir_, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // Text order equals time order only while the names have the same number of digits, as
    // microsecond counts do; "10" would otherwise sort before "9".
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        httplib::Client client(base_);
        client.set_connection_timeout(3, 0);
        client.set_read_timeout(60, 0);
        client.set_write_timeout(10, 0);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Testing stopping_ and publishing the client under one lock leaves no gap: either the
            // destructor finds the client and stops it, or this test sees the flag.
            if (stopping_) return true;
            inFlight_ = &client;
        }
        // The request runs without the lock, so submit() and playerName() do not have to wait for
        // the network.
        const auto res = client.Post(path("/v1/scores").c_str(), readFile(file), "application/json");
        {
            std::lock_guard<std::mutex> lock(mutex_);
            inFlight_ = nullptr;
        }
        // No answer, a busy server or a limit: the game waits for the next try.
        if (!res || !isFinalAnswer(res->status)) {
            bool newest;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stopping_) return true;  // the game is closing: it goes next time
                newest = file.filename() == newest_;
            }
            // newest_ stays set here, so the final standing is still delivered when a later try
            // succeeds.
            if (newest) {
                OnlineScores::Standing queued;
                queued.queued = true;
                zen::runOnMainThread([queued] { OnlineScores::deliverStanding(queued); });
            }
            if (!warnedOffline_)
                ZLOG_WARN(kTag, "the score server %s cannot be reached; finished games wait in %s", base_.c_str(),
                          queueDir_.c_str());
            // Limits the warning to one per outage; the next final answer resets it.
            warnedOffline_ = true;
            return false;
        }
        warnedOffline_ = false;
        const OnlineScores::Standing standing = standingFrom(res->status, res->body);
        if (standing.accepted)
            ZLOG_INFO(kTag, "game sent: rank %lld, best %lld", static_cast<long long>(standing.rank),
                      static_cast<long long>(standing.best));
        else
            ZLOG_WARN(kTag, "the score server refused a game: %s", standing.reason.c_str());
        // The file goes only after a final answer, accepted or refused. Until then it stays on
        // disk and survives a restart.
        fs::remove(file, ec);
        std::lock_guard<std::mutex> lock(mutex_);
        if (file.filename() == newest_) {
            // Cleared so that the standing of this game is delivered once.
            newest_.clear();
            zen::runOnMainThread([standing] { OnlineScores::deliverStanding(standing); });
        }
    }
    return true;
}

OnlineScores::Board ScoresClient::fetch(const OnlineScores::BoardRequest& request) {
    OnlineScores::Board board;
    httplib::Client client(base_);
    client.set_connection_timeout(3, 0);
    client.set_read_timeout(10, 0);
    const auto top = client.Get(path(topPath(request)).c_str());
    // On failure online stays false and top stays empty, which tells run() to put the local scores
    // in.
    if (!top || top->status != 200) {
        board.why =
            top ? "The score server answered " + std::to_string(top->status) + ": showing this computer's scores"
                : "The score server cannot be reached: showing this computer's scores";
        return board;
    }
    board.top = boardEntries(top->body);
    board.online = true;
    const std::string name = playerName();
    // The page around the player is an extra: without a valid name or a good answer it stays
    // empty, and the board still counts as online.
    if (::scores::isValidName(name)) {
        const auto around = client.Get(path(aroundPath(request, name)).c_str());
        if (around && around->status == 200) board.around = boardEntries(around->body);
    }
    return board;
}

// One round saves finished games, answers board requests, sends the queue and then sleeps. The
// lock is held except during disk and network work, so other threads can add work meanwhile.
void ScoresClient::run() {
    using std::chrono::seconds;
    seconds retryIn(0);
    bool sendDue = true;  // games left from an earlier run go first
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Finished games reach the disk even when stopping.
        while (!games_.empty()) {
            // Moved out and removed before unlocking, because submit() may change the queue while
            // the file is being written.
            Finished game = std::move(games_.front());
            games_.pop_front();
            lock.unlock();
            writeQueued(game);
            lock.lock();
            sendDue = true;
        }
        // Tested after the loop above, not before, so that stopping does not lose a game that is
        // only in memory.
        if (stopping_) return;
        while (!fetches_.empty()) {
            Fetch f = std::move(fetches_.front());
            fetches_.pop_front();
            lock.unlock();
            OnlineScores::Board board = fetch(f.request);
            // The lambda carries copies and not this object, as it may run on the main thread
            // after the client is gone. The local scores are also read there, and only when the
            // server gave none.
            zen::runOnMainThread([board, done = std::move(f.done), local = local_] {
                OnlineScores::Board shown = board;
                if (!shown.online && local) shown.top = local();
                done(shown);
            });
            lock.lock();
            if (stopping_) return;
        }
        if (sendDue) {
            lock.unlock();
            // Failures in a row wait 5, 10, 20, 40, 80 and then 120 seconds; a success sets the
            // wait back to 0. A newly finished game is tried without waiting.
            const bool reached = sendQueue();
            lock.lock();
            // Offline: try again later, a little later each time (at most every two minutes).
            retryIn = reached ? seconds(0) : std::min(seconds(120), std::max(retryIn * 2, seconds(5)));
            sendDue = false;
        }
        // The condition is tested before sleeping as well, so work that arrived while the lock was
        // released is picked up even though its notification has passed.
        const auto wanted = [this] { return stopping_ || !games_.empty() || !fetches_.empty(); };
        // With nothing to retry the thread sleeps until it is woken. Otherwise only a timeout
        // without new work makes the queue due again.
        if (retryIn.count() == 0)
            wake_.wait(lock, wanted);
        else if (!wake_.wait_for(lock, retryIn, wanted))
            sendDue = true;
    }
}

}  // namespace host::scores
