// WebScores — queue folder, fetches through the page, board requests.
#include "web/src/WebScores.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "OnlineScores.h"
#include "StoredKeys.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "host/HostMethods.h"
#include "host/replay/ReplayRecorder.h"
#include "host/scores/ScoresAnswers.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "server/Wire.h"

namespace {

// Finished games pass from the replay recorder to submit, which saves each as a file and lets
// sendNext post the front one. request_ stores a callback under a number and starts a page fetch;
// the exported answer function brings the result back on a later main-thread turn, where onSent
// drops or keeps the file and plans the next send. Board requests share that numbered path but not
// the one-at-a-time gate. Everything hangs off the webScores object, filled by the beforeLaunch
// hook, driven by the frame hooks and emptied by stopScores, after which late answers are ignored.
constexpr const char* kTag = "scores";
namespace fs = std::filesystem;

// One request through the browser's fetch (CORS, no cookies, never from a cache); the answer
// comes back through zorvane_web_scores_answer with status 0 when there was none (offline, the
// server's origin not allowed, out of time).
// clang-format off
EM_JS(void, pageScoresFetch, (int id, const char* method, const char* url, const char* body, int timeoutMs), {
  var init = { method: UTF8ToString(method), mode: "cors", credentials: "omit", cache: "no-store" };
  if (body) { init.body = UTF8ToString(body); init.headers = { "Content-Type": "application/json" }; }
  var ctrl = typeof AbortController === "function" ? new AbortController() : null;
  if (ctrl) init.signal = ctrl.signal;
  var timer = setTimeout(function () { if (ctrl) ctrl.abort(); }, timeoutMs);
  var done = function (status, text) {
    // The timer is cleared only here, so the limit covers reading the body as well as waiting for
    // the headers. An abort rejects the chain and ends in the catch below as status 0.
    clearTimeout(timer);
    Module.ccall("zorvane_web_scores_answer", null, ["number", "number", "string"], [id, status, text]);
  };
  fetch(UTF8ToString(url), init).then(function (r) {
    // fetch rejects only when no response came, so a 404 or 500 also takes this path with its real
    // status. Text past 65536 characters is cut off before it is copied into the heap.
    return r.text().then(function (t) { done(r.status, t.slice(0, 65536)); });
  }).catch(function () { done(0, ""); });
});
EM_JS(void, pageScoresQueueChanged, (), { if (Module.zorvanePage) Module.zorvanePage.storeChanged(); });
EM_JS(int, pageIsHttps, (), { return location.protocol === "https:" ? 1 : 0; });
// clang-format on

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Used from the main thread only, so it holds no locks. At most one game is being posted at any
// time, while board requests may overlap it and each other.
class WebScoresClient : public OnlineScores::Backend {
public:
    WebScoresClient(const std::string& url, std::string queueDir, std::string name)
        : address_(host::scores::splitServerUrl(url)), queueDir_(std::move(queueDir)), name_(std::move(name)) {
        // A folder that cannot be created does not throw here; the failure shows when writeQueued
        // cannot open its file.
        std::error_code ec;
        fs::create_directories(queueDir_, ec);
        if (pageIsHttps() && address_.base.compare(0, 7, "http://") == 0)
            ZLOG_WARN(kTag, "the score server %s is plain http on an https page: the browser will not reach it",
                      address_.base.c_str());
    }

    std::string playerName() const override { return name_; }

    // An invalid name leaves the last good one in use. If another game is already being posted,
    // sendNext returns at once and this one waits on disk until onSent reaches it.
    void submit(const std::string& replay, int64_t score, const std::string& name) {
        if (::scores::isValidName(name)) name_ = name;
        newest_ = writeQueued(host::scores::submissionBody(name_, score, replay));
        retryAtMs_ = 0;  // a new game is worth a try at once
        sendNext();
    }

    void fetchBoard(const OnlineScores::BoardRequest& request,
                    std::function<void(const OnlineScores::Board&)> done) override {
        // Shared by the callbacks of both requests, so the board outlives this call. The name is
        // copied too, so a submit in between cannot change whose surroundings are asked for.
        auto board = std::make_shared<OnlineScores::Board>();
        const std::string name = name_;
        auto show = [this, board, done] {
            if (!board->online && local_) board->top = local_();
            done(*board);
        };
        request_("GET", host::scores::topPath(request), "", 10000,
                 [this, request, name, board, show](int status, const std::string& body) {
                     if (status != 200) {
                         board->why = status ? "The score server answered " + std::to_string(status) +
                                                   ": showing this browser's scores"
                                             : "The score server cannot be reached: showing this browser's scores";
                         return show();
                     }
                     board->online = true;
                     board->top = host::scores::boardEntries(body);
                     // Without a valid name there are no surroundings to ask for, so the board is
                     // shown with its top rows alone.
                     if (!::scores::isValidName(name)) return show();
                     request_("GET", host::scores::aroundPath(request, name), "", 10000,
                              [board, show](int aroundStatus, const std::string& aroundBody) {
                                  // A failure here only leaves the surrounding rows empty; the
                                  // board still counts as online because its top rows came from
                                  // the server.
                                  if (aroundStatus == 200) board->around = host::scores::boardEntries(aroundBody);
                                  show();
                              });
                 });
    }

    void setLocalBoard(std::function<std::vector<OnlineScores::Entry>()> local) { local_ = std::move(local); }

    /// Every frame: a retry that is due goes out.
    void tick() {
        if (!sending_ && retryAtMs_ > 0 && emscripten_get_now() >= retryAtMs_) sendNext();
    }

    /// Sends what an earlier start left in the queue.
    void start() { sendNext(); }

    size_t queuedGames() const { return queued().size(); }

    void answer(int id, int status, std::string body) {
        auto it = pending_.find(id);
        if (it == pending_.end()) return;
        // Taken out of the map before it runs, because the callback may start another request, and
        // so that a second answer with the same number finds nothing.
        auto done = std::move(it->second);
        pending_.erase(it);
        done(status, body);
    }

private:
    using Answer = std::function<void(int status, const std::string& body)>;

    void request_(const char* method, const std::string& path, const std::string& body, int timeoutMs, Answer done) {
        const int id = ++lastId_;
        // Registered before the fetch starts, so an answer always finds its callback. The page
        // turns the C strings into its own before pageScoresFetch returns, so the local url may go
        // away afterwards.
        pending_[id] = std::move(done);
        const std::string url = address_.base + address_.prefix + path;
        pageScoresFetch(id, method, url.c_str(), body.empty() ? nullptr : body.c_str(), timeoutMs);
    }

    // Named by time so the oldest goes first; written whole and renamed, so a tab closed in the
    // middle leaves the whole game or nothing.
    std::string writeQueued(const std::string& body) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        // A clash gets a "1" appended, which keeps the order: 1700000000000000.json sorts before
        // 17000000000000001.json because '.' comes before '1', and both sort before
        // 1700000000000001.json.
        std::string name = std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
        while (fs::exists(fs::path(queueDir_) / (name + ".json"))) name += "1";
        const fs::path part = fs::path(queueDir_) / (name + ".part"), done = fs::path(queueDir_) / (name + ".json");
        {
            // The flush brings a write error out before the check, and the enclosing block closes
            // the file before it is renamed. A leftover .part file is never sent, since queued()
            // takes only .json.
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out << body;
            out.flush();
            if (!out) {
                ZLOG_ERROR(kTag, "cannot keep the finished game in %s; it is not sent", queueDir_.c_str());
                return "";
            }
        }
        std::error_code ec;
        fs::rename(part, done, ec);
        if (ec) {
            ZLOG_ERROR(kTag, "cannot keep the finished game in %s; it is not sent", queueDir_.c_str());
            return "";
        }
        pageScoresQueueChanged();  // the page copies the folder to IndexedDB soon
        return done.filename().string();
    }

    std::vector<fs::path> queued() const {
        std::vector<fs::path> files;
        std::error_code ec;
        // With the error code, a folder that cannot be opened gives an empty list instead of an
        // exception.
        for (const auto& e : fs::directory_iterator(queueDir_, ec))
            if (e.path().extension() == ".json") files.push_back(e.path());
        // Directory order is unspecified; sorting the time-based names puts the oldest game in
        // front.
        std::sort(files.begin(), files.end());
        return files;
    }

    void sendNext() {
        if (sending_) return;
        const std::vector<fs::path> files = queued();
        if (files.empty()) return;
        const fs::path file = files.front();
        // Set before the request and cleared only in onSent, so submit, tick and start can all
        // call sendNext without posting the same file twice.
        sending_ = true;
        retryAtMs_ = 0;
        // The server may take a while to play the game back (it allows a check 30 s).
        request_("POST", "/v1/scores", readFile(file), 60000,
                 [this, file](int status, const std::string& body) { onSent(file, status, body); });
    }

    void onSent(const fs::path& file, int status, const std::string& body) {
        sending_ = false;
        // newest_ is the file of the last game submitted in this run. Only that game reports a
        // standing; older ones from the queue are sent silently.
        const bool newest = file.filename().string() == newest_;
        if (!host::scores::isFinalAnswer(status)) {
            if (newest) {
                OnlineScores::Standing queuedStanding;
                queuedStanding.queued = true;
                OnlineScores::deliverStanding(queuedStanding);
            }
            // Warned once per outage; the flag is cleared by the next final answer.
            if (!warnedOffline_)
                ZLOG_WARN(kTag, "the score server %s cannot be reached (%d); finished games wait in %s",
                          address_.base.c_str(), status, queueDir_.c_str());
            warnedOffline_ = true;
            // Later, a little later each time (at most every two minutes).
            backoffSeconds_ = std::min(120.0, std::max(5.0, backoffSeconds_ * 2));
            // From zero the waits run 5, 10, 20, 40, 80 and then 120 seconds, as 160 is capped.
            // tick compares this time with the same clock. A new game clears the retry time but
            // not the backoff, so another failure still waits longer.
            retryAtMs_ = emscripten_get_now() + backoffSeconds_ * 1000;
            return;
        }
        warnedOffline_ = false;
        backoffSeconds_ = 0;
        // A refusal is final too: the file is removed either way, since sending it again would not
        // change the answer.
        const OnlineScores::Standing standing = host::scores::standingFrom(status, body);
        if (standing.accepted)
            ZLOG_INFO(kTag, "game sent: rank %lld, best %lld", static_cast<long long>(standing.rank),
                      static_cast<long long>(standing.best));
        else
            ZLOG_WARN(kTag, "the score server refused a game: %s", standing.reason.c_str());
        std::error_code ec;
        // Must come before the sendNext below, which would otherwise find this same file in front
        // and post it again.
        fs::remove(file, ec);
        pageScoresQueueChanged();
        if (newest) {
            newest_.clear();
            OnlineScores::deliverStanding(standing);
        }
        sendNext();
    }

    host::scores::ServerAddress address_;
    std::string queueDir_, name_, newest_;
    std::function<std::vector<OnlineScores::Entry>()> local_;
    // Callbacks of requests still under way, by request number. They capture the client, and being
    // its member they are destroyed with it.
    std::map<int, Answer> pending_;
    int lastId_ = 0;
    bool sending_ = false, warnedOffline_ = false;
    // retryAtMs_ is in emscripten_get_now milliseconds, with 0 for no retry planned;
    // backoffSeconds_ is the last wait, 0 after a final answer.
    double retryAtMs_ = 0, backoffSeconds_ = 0;
};

struct WebScoresState {
    std::unique_ptr<WebScoresClient> client;
    std::unique_ptr<host::replay::ReplayRecorder> recorder;
    bool stopped = false;
};
WebScoresState webScores;

// With the store open: the server named by --scores-url (kept) or the stored one.
void startScoresClient(const host::Options& options) {
    // An empty option leaves the stored address alone, so a server named once is used at later
    // starts as well.
    if (!options.scoresUrl.empty()) Keys::ScoresUrl.set(options.scoresUrl);
    const std::string url = Keys::ScoresUrl.get();
    if (url.empty()) return;
    if (!host::isScoresUrl(url)) {
        ZLOG_WARN(kTag, "the stored score server '%s' is not an http(s) address; scores stay local", url.c_str());
        return;
    }
    std::string name = Keys::PlayerName.get();
    if (!::scores::isValidName(name)) {
        ZLOG_WARN(kTag, "no usable player name (Settings); scores go as \"Player\"");
        name = "Player";
    }
    webScores.client = std::make_unique<WebScoresClient>(url, options.app.dataDir + "/scores-queue", name);
    webScores.client->setLocalBoard([] {
        std::vector<OnlineScores::Entry> out;
        int64_t rank = 0;
        // Ranks count from 1 in the order the list comes, so its first entry gets 1 and its second
        // 2.
        for (const auto& e : host::localBestScores(10)) out.push_back({++rank, "This browser", e.score});
        return out;
    });
    // The backend is handed over as a bare pointer while webScores keeps ownership, so it has to
    // be unset before the client is destroyed.
    OnlineScores::setBackend(webScores.client.get());
    // The player name is read again for each finished game, so a change made in the settings
    // applies from the next one.
    webScores.recorder = std::make_unique<host::replay::ReplayRecorder>([](const host::replay::Replay& replay) {
        if (webScores.client)
            webScores.client->submit(host::replay::encode(replay), replay.claimedScore, Keys::PlayerName.get());
    });
    webScores.recorder->setDemoAds(options.demoAds);
    webScores.client->start();
}

}  // namespace

extern "C" {

/// The page's answer to request `id` (status 0: none came).
EMSCRIPTEN_KEEPALIVE void zorvane_web_scores_answer(int id, int status, const char* body) {
    if (webScores.stopped || !webScores.client) return;
    // Into the next frame, where the desktop's answers arrive too.
    zen::runOnMainThread([id, status, text = std::string(body ? body : "")] {
        // Checked again because stopScores may have run between queuing and this call. The text
        // was copied because the body pointer is valid only during the page's call.
        if (!webScores.stopped && webScores.client) webScores.client->answer(id, status, text);
    });
}

/// What the browser test reads: games waiting, and the texts the game shows from the server's
/// answers (game over's standing line, the leaderboard's columns and status). Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* zorvane_web_scores_probe() {
    static std::string text;
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    w.Key("server");
    w.Bool(webScores.client != nullptr);
    w.Key("queued");
    // Counts the files on disk, so a game being posted right now is still included.
    w.Int64(webScores.client ? static_cast<int64_t>(webScores.client->queuedGames()) : 0);
    // Depth first. A node with the right name that is not a label does not end the search; its
    // children are still looked at.
    std::function<zen::Label*(zen::Node*, const std::string&)> find = [&](zen::Node* node, const std::string& name) {
        if (node->getName() == name)
            if (auto* label = dynamic_cast<zen::Label*>(node)) return label;
        for (zen::Node* child : node->getChildren())
            if (zen::Label* found = find(child, name)) return found;
        return static_cast<zen::Label*>(nullptr);
    };
    zen::Scene* scene = zen::Director::getInstance()->getRunningScene();
    for (const char* name : {"onlineStanding", "topRows", "aroundRows", "status"}) {
        zen::Label* label = scene ? find(scene, name) : nullptr;
        w.Key(name);
        if (label)
            w.String(label->getString().c_str());
        else
            w.Null();
    }
    w.EndObject();
    text = out.GetString();
    return text.c_str();
}

}  // extern "C"

namespace web {

void addScoreHooks(zen::Application::Hooks& hooks, const host::Options& options) {
    // Each hook keeps the one already installed and runs it first, so adding scores does not
    // displace other users of the hooks.
    auto beforeLaunch = hooks.beforeLaunch;
    hooks.beforeLaunch = [beforeLaunch, options] {
        if (beforeLaunch) beforeLaunch();
        startScoresClient(options);
    };
    auto beforeFrame = hooks.beforeFrame;
    hooks.beforeFrame = [beforeFrame](long frame) {
        if (beforeFrame) beforeFrame(frame);
        if (!webScores.recorder) return;
        zen::GLView* view = zen::Director::getInstance()->getOpenGLView();
        // The view or its router may not exist yet, so this is tried on every frame.
        if (view && view->getInputRouter()) webScores.recorder->attach(*view->getInputRouter());
    };
    auto afterDraw = hooks.afterDraw;
    hooks.afterDraw = [afterDraw](long frame) {
        if (afterDraw) afterDraw(frame);
        if (webScores.recorder) webScores.recorder->afterDraw(zen::Director::getInstance()->getDeltaTime());
        if (webScores.client) webScores.client->tick();
    };
}

void stopScores() {
    // The order matters: the flag stops late answers, the game loses its pointer before the client
    // goes, and the recorder goes before the client its callback submits to. Callbacks still
    // pending are destroyed without being called.
    webScores.stopped = true;
    OnlineScores::setBackend(nullptr);
    webScores.recorder.reset();
    webScores.client.reset();
}

}  // namespace web
