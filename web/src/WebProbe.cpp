// WebProbe — what the browser test and the benchmark read of the running game, as JSON: the top
// layer, the stored keys, the gameplay state that matters to a route, where named buttons are on
// the page (frame pixels, origin top-left), the memory in use and the last frame's cost.
#include <emscripten.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <sstream>
#include <string>

#include "HelloWorldScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/MessageBoxOverlay.h"
#include "engine/render/Texture.h"
#include "engine/scene/Button.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/SettingsStore.h"
#include "host/SceneDump.h"

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void collect(zen::Node* node, const std::string& name, std::vector<zen::Node*>& out) {
    if (node->getName() == name) out.push_back(node);
    for (zen::Node* child : node->getChildren()) collect(child, name, out);
}

// The button the name stands for, as the in-process driver picks it: one that does something
// before a picture-only item of the same name.
// "parent/name" asks for a button whose parent has that name.
zen::Node* findButton(zen::Scene* scene, const std::string& path) {
    const size_t slash = path.find('/');
    const std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::vector<zen::Node*> found;
    collect(scene, name, found);
    zen::Node* first = nullptr;
    for (zen::Node* node : found) {
        if (!parent.empty() && (!node->getParent() || node->getParent()->getName() != parent)) continue;
        auto* item = dynamic_cast<zen::MenuItem*>(node);
        if (!item && !dynamic_cast<zen::Button*>(node)) continue;
        if (!item || item->hasCallback()) return node;
        if (!first) first = node;
    }
    return first;
}

// A design point to a frame pixel (top-left origin): the inverse of GLView::pixelToPoint.
zen::Vec2 pointToPixel(const zen::GLView& view, zen::Vec2 point) {
    const zen::Rect viewport = view.getViewportRect();
    const zen::Size shown = view.getShownSize();
    const zen::Vec2 origin = view.getVisibleOrigin();
    const float x = viewport.origin.x + (point.x - origin.x) * viewport.size.width / shown.width;
    const float y =
        view.getFrameSize().height - viewport.origin.y - (point.y - origin.y) * viewport.size.height / shown.height;
    return zen::Vec2(x, y);
}

void writeButtons(Writer& w, zen::Scene* scene, const zen::GLView* view, const std::string& names) {
    w.Key("buttons");
    w.StartObject();
    std::istringstream list(names);
    std::string name;
    while (scene && view && std::getline(list, name, '|')) {
        if (name.empty()) continue;
        zen::Node* node = findButton(scene, name);
        if (!node) continue;
        if (auto* item = dynamic_cast<zen::MenuItem*>(node)) item->refreshContentSize();
        const zen::Size size = node->getContentSize();
        const zen::Vec2 centre = node->convertToWorldSpace(zen::Vec2(size.width / 2, size.height / 2));
        const zen::Vec2 px = pointToPixel(*view, centre);
        w.Key(name.c_str());
        w.StartArray();
        w.Double(px.x);
        w.Double(px.y);
        w.EndArray();
    }
    w.EndObject();
}

void writeGame(Writer& w, HelloWorld* g) {
    w.Key("game");
    if (!g) {
        w.Null();
        return;
    }
    w.StartObject();
    w.Key("playable");
    w.Bool(g->world && !g->inputLocked);
    w.Key("tutorial");
    w.Bool(g->tutorialActive);
    w.Key("step");
    w.Int(g->instructionStep);
    w.Key("hand");
    w.Bool(g->instructionHandSprite != nullptr);
    w.Key("lives");
    w.Int(g->lives);
    w.Key("stopped");
    w.Bool(g->gameStopped);
    w.Key("message");
    w.String(g->messageLabel ? g->messageLabel->getString().c_str() : "");
    w.Key("board");
    w.Int(g->selectedBoard);
    w.Key("boardFrame");
    w.String(g->boardSprite ? g->boardSprite->getFrameName().c_str() : "");
    w.Key("magnets");
    w.Int(g->magnetCount);
    w.EndObject();
}

template <typename T>
T* runningLayer(zen::Scene* scene) {
    if (!scene) return nullptr;
    for (zen::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}

}  // namespace

extern "C" {

/// The probe as JSON; `buttonNames` is a '|'-separated list of button names to locate. The text
/// stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* zorvane_web_probe(const char* buttonNames) {
    static std::string text;
    zen::Director* director = zen::Director::getInstance();
    zen::Scene* scene = director->getRunningScene();
    const zen::GLView* view = director->getOpenGLView();
    rapidjson::StringBuffer out;
    Writer w(out);
    w.StartObject();
    w.Key("frame");
    w.Int64(director->getTotalFrames());
    w.Key("layer");
    std::string layer;
    if (scene && !scene->getChildren().empty()) layer = host::nodeTypeName(*scene->getChildren().front());
    w.String(layer.c_str());
    w.Key("animating");
    w.Bool(director->isAnimating());
    w.Key("music");
    w.Bool(zen::AudioEngine::instance().isBackgroundMusicPlaying());
    w.Key("frameSize");
    w.StartArray();
    w.Double(view ? view->getFrameSize().width : 0);
    w.Double(view ? view->getFrameSize().height : 0);
    w.EndArray();
    // Design point to frame pixel: x = m0 + (px - m6) * m2 / m4, y = m8 - m1 - (py - m7) * m3 / m5.
    w.Key("map");
    w.StartArray();
    if (view) {
        const zen::Rect vp = view->getViewportRect();
        const zen::Size shown = view->getShownSize();
        const zen::Vec2 origin = view->getVisibleOrigin();
        for (float v : {vp.origin.x, vp.origin.y, vp.size.width, vp.size.height, shown.width, shown.height, origin.x,
                        origin.y, view->getFrameSize().height})
            w.Double(v);
    }
    w.EndArray();
    w.Key("boxes");
    w.Int(static_cast<int>(zen::getMessageBoxes().size()));
    w.Key("boxShown");
    auto* overlay = dynamic_cast<zen::MessageBoxOverlay*>(director->getOverlayNode());
    const zen::MessageBoxRecord* shown = overlay ? overlay->getShownBox() : nullptr;
    w.String(shown ? shown->title.c_str() : "");
    w.Key("textureBytes");
    w.Uint64(zen::Texture2D::liveBytes());
    w.Key("settings");
    w.StartObject();
    for (const zen::SettingsStore::Entry& e : zen::SettingsStore::instance().allEntries()) {
        w.Key(e.key.c_str());
        if (e.type == zen::SettingsStore::Entry::Type::Integer)
            w.Int64(e.integer);
        else if (e.type == zen::SettingsStore::Entry::Type::Float)
            w.Double(e.real);
        else
            w.String(e.text.c_str());
    }
    w.EndObject();
    writeGame(w, runningLayer<HelloWorld>(scene));
    writeButtons(w, scene, view, buttonNames ? buttonNames : "");
    w.EndObject();
    text = out.GetString();
    return text.c_str();
}

}  // extern "C"
