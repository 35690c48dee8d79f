// AppDriver — in-process app runs for tests.
#include "driver/AppDriver.h"

#include <stdlib.h>

#include <filesystem>

#include "engine/input/InputRouter.h"
#include "engine/platform/Director.h"
#include "engine/platform/EngineState.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Button.h"
#include "engine/scene/Menu.h"

#ifndef ZORVANE_ASSET_DIR
// Runs the whole application inside a test process without a window and lets the test act as its
// user. Construction captures the log, resets engine state, settles a data directory and boots the
// app; destruction shuts it down and undoes the logging and hook changes. In between, tests step
// frames, send touches and keys through the view's input router, and look nodes up by name in the
// running scene. This value is the fallback asset directory when the build doesn't define one.
#define ZORVANE_ASSET_DIR ""
#endif

namespace zen::test {

namespace {

// Looked up on each call instead of being stored, and null when there is no view. The touch and
// key methods then do nothing.
InputRouter* router() {
    GLView* view = Director::getInstance()->getOpenGLView();
    return view ? view->getInputRouter() : nullptr;
}

// Depth first, with a parent ahead of its children. With firstOnly set, the check after each
// recursive call stops the remaining siblings at every level once a match is in.
void collect(Node* node, const std::string& name, std::vector<Node*>& out, bool firstOnly) {
    if (node->getName() == name) {
        out.push_back(node);
        if (firstOnly) return;
    }
    for (Node* child : node->getChildren()) {
        collect(child, name, out, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

}  // namespace

AppDriver::AppDriver(Application& app, DriverOptions options) : app_(app), previousLevel_(getLogLevel()) {
    setLogLevel(LogLevel::Debug);
    // The sink captures this, so the destructor has to remove it before logs_ goes away. It is
    // installed before boot so that start-up messages are recorded too.
    setLogSink([this](LogLevel level, const std::string& tag, const std::string& message) {
        logs_.push_back({level, tag, message});
    });
    resetEngineState();  // every run starts as in a fresh process

    dataDir_ = options.dataDir;
    if (dataDir_.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zorvane-driver-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern then holds the real path. Only a
        // directory made here is marked as owned; one supplied by the caller is left on disk.
        if (mkdtemp(pattern.data())) {
            dataDir_ = pattern;
            ownsDataDir_ = true;
        }
    }
    if (dataDir_.back() != '/') dataDir_ += '/';

    AppOptions o;
    o.view.backend = "offscreen";
    o.view.frameWidth = options.frameWidth;
    o.view.frameHeight = options.frameHeight;
    o.dataDir = dataDir_;
    o.assetDir = options.assetDir.empty() ? ZORVANE_ASSET_DIR : options.assetDir;
    o.render = options.render;
    o.recordAudio = true;
    Application::Hooks hooks;
    hooks.beforeLaunch = options.beforeLaunch;
    app_.setHooks(hooks);
    // A failed boot doesn't throw; the result is kept in booted_.
    booted_ = app_.boot(o);
}

AppDriver::~AppDriver() {
    // Shutdown comes first, while the sink is still attached and the data directory still exists.
    app_.shutdown();
    app_.setHooks({});
    setLogSink(nullptr);
    setLogLevel(previousLevel_);
    if (ownsDataDir_) {
        // The error_code overload reports failure without throwing, since an exception leaving a
        // destructor would end the process.
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
}

void AppDriver::advance(float dt) {
    app_.stepFrame(dt);
}

void AppDriver::advanceFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) app_.stepFrame(dt);
}

void AppDriver::touchDown(int id, Vec2 point) {
    if (InputRouter* r = router()) r->touchDownAt(id, point);
}
void AppDriver::touchMove(int id, Vec2 point) {
    if (InputRouter* r = router()) r->touchMoveTo(id, point);
}
void AppDriver::touchUp(int id, Vec2 point) {
    if (InputRouter* r = router()) r->touchUpAt(id, point);
}
// Press and release arrive back to back with no frame stepped between them; call touchDown,
// advance and touchUp separately to hold a touch.
void AppDriver::tap(Vec2 point, int id) {
    touchDown(id, point);
    touchUp(id, point);
}
void AppDriver::keyDown(KeyCode key) {
    if (InputRouter* r = router()) r->keyEvent(key, true);
}
void AppDriver::keyUp(KeyCode key) {
    if (InputRouter* r = router()) r->keyEvent(key, false);
}
void AppDriver::pressKey(KeyCode key) {
    keyDown(key);
    keyUp(key);
}

// Takes the middle of the content rectangle in the node's own space, (50,20) for a 100 by 40 node,
// and converts it to world space.
Vec2 AppDriver::worldCentre(const Node& node) {
    const Size size = node.getContentSize();
    return node.convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

// Several nodes may share a name. A Button or a MenuItem with a callback wins at once; a MenuItem
// without one is only the fallback, and other node types are passed over.
Node* AppDriver::findButton(const std::string& name) const {
    Node* first = nullptr;
    for (Node* node : findNodes(name)) {
        auto* item = dynamic_cast<MenuItem*>(node);
        if (!item && !dynamic_cast<Button*>(node)) continue;
        if (!item || item->hasCallback()) return node;
        if (!first) first = node;
    }
    return first;
}

// True means that a button was found and tapped, not that its callback ran.
bool AppDriver::pressButton(const std::string& name) {
    Node* node = findButton(name);
    if (!node) return false;
    // Must precede worldCentre, which computes the tap point from the content size.
    if (auto* item = dynamic_cast<MenuItem*>(node)) item->refreshContentSize();  // label items size themselves lazily
    tap(worldCentre(*node), 901);
    return true;
}

Scene* AppDriver::scene() const {
    return Director::getInstance()->getRunningScene();
}

Node* AppDriver::findNode(const std::string& name) const {
    std::vector<Node*> found;
    if (Scene* s = scene()) collect(s, name, found, true);
    return found.empty() ? nullptr : found.front();
}

std::vector<Node*> AppDriver::findNodes(const std::string& name) const {
    std::vector<Node*> found;
    if (Scene* s = scene()) collect(s, name, found, false);
    return found;
}

// Matches op exactly and keeps the calls in their recorded order, unlike logged(), which accepts a
// fragment anywhere in a line.
std::vector<AudioCall> AppDriver::audioCalls(const std::string& op) const {
    std::vector<AudioCall> out;
    for (const AudioCall& c : audioCalls())
        if (c.op == op) out.push_back(c);
    return out;
}

bool AppDriver::logged(const std::string& fragment) const {
    for (const LogLine& l : logs_)
        if (l.text().find(fragment) != std::string::npos) return true;
    return false;
}

// Also empties the records kept by shared engine objects, so later checks see only what happens
// from here on. The app and its scene keep running untouched.
void AppDriver::clearRecords() {
    AudioEngine::instance().clearCalls();
    clearMessageBoxes();
    HostBridge::instance().clearCalls();
    logs_.clear();
}

}  // namespace zen::test
