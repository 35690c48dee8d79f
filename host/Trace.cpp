// Trace — observers that write one JSON line per platform call.
#include "host/Trace.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/MessageBox.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "host/SceneDump.h"

namespace host {

namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// The size is passed along, so text with a zero byte inside is written whole. The writer escapes
// quotes and line breaks, which keeps a record on one line.
void writeString(Writer& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

// The frame and type every line starts with.
void beginRecord(Writer& w, const char* type, long frame) {
    // Leaves the object open: the caller adds its own fields and must call EndObject() before it
    // takes the buffer's text.
    w.StartObject();
    w.Key("frame");
    w.Int64(frame);
    w.Key("type");
    w.String(type);
}

// The JSON type follows the alternative the variant holds. One that is none of these four becomes
// null, so it still takes its place in the argument list.
void writeHostValue(Writer& w, const zen::HostValue& v) {
    if (std::holds_alternative<bool>(v))
        w.Bool(std::get<bool>(v));
    else if (std::holds_alternative<int>(v))
        w.Int(std::get<int>(v));
    else if (std::holds_alternative<float>(v))
        w.Double(std::get<float>(v));
    else if (std::holds_alternative<std::string>(v))
        w.String(std::get<std::string>(v).c_str());
    else
        w.Null();
}
}  // namespace

// The observers hold a bare `this`, so they must be gone before the object is.
Trace::~Trace() {
    close();
}

bool Trace::open(const std::string& path, std::function<long()> frame) {
    // Ends an earlier trace first, which also removes its observers; if the new file cannot be
    // opened, nothing is left observing. It has to come before failed_ is cleared, since close()
    // may set it.
    close();
    path_ = path;
    failed_ = false;
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        ZLOG_ERROR("host", "cannot write the trace %s", path.c_str());
        return false;
    }
    // Set before the observers go in, because their records ask it for the frame number.
    frame_ = std::move(frame);
    observeStore();
    observeAudio();
    observeMessageBoxes();
    observeHostCalls();
    return true;
}

// Each committed store write, after it is on disk: a crash record never claims more than the file has.
void Trace::observeStore() {
    zen::SettingsStore::instance().setCommitObserver([this](const zen::SettingsStore::Entry& e) {
        rapidjson::StringBuffer b;
        Writer w(b);
        beginRecord(w, "store", frameNow());
        writeString(w, "key", e.key);
        w.Key("value");
        // JSON has no infinity or NaN. A Float entry holding infinity fails the isfinite test, is
        // not a String either, and so ends as null instead of leaving the key without a value.
        if (e.type == zen::SettingsStore::Entry::Type::Integer)
            w.Int64(e.integer);
        else if (e.type == zen::SettingsStore::Entry::Type::Float && std::isfinite(e.real))
            w.Double(e.real);
        else if (e.type == zen::SettingsStore::Entry::Type::String)
            w.String(e.text.data(), static_cast<rapidjson::SizeType>(e.text.size()));
        else
            w.Null();
        w.EndObject();
        writeLine(b.GetString());
    });
}

void Trace::observeAudio() {
    zen::AudioEngine::instance().setCallObserver([this](const zen::AudioCall& c) {
        rapidjson::StringBuffer b;
        Writer w(b);
        beginRecord(w, "audio", frameNow());
        writeString(w, "op", c.op);
        // Fields depend on the operation: playMusic gets file and loop, playEffect adds gain,
        // pitch, pan and id, stopEffect has only the id, and an operation named in none of these
        // tests is written with just its op.
        if (c.op == "playMusic" || c.op == "playEffect") {
            writeString(w, "file", c.file);
            w.Key("loop");
            w.Bool(c.loop);
        }
        if (c.op == "playEffect") {
            w.Key("gain");
            w.Double(c.gain);
            w.Key("pitch");
            w.Double(c.pitch);
            w.Key("pan");
            w.Double(c.pan);
        }
        if (c.op == "musicVolume" || c.op == "effectsVolume") {
            w.Key("volume");
            w.Double(c.volume);
        }
        if (c.op == "playEffect" || c.op == "stopEffect") {
            w.Key("id");
            w.Uint(c.id);
        }
        w.EndObject();
        writeLine(b.GetString());
    });
}

void Trace::observeMessageBoxes() {
    zen::setMessageBoxObserver([this](const zen::MessageBoxRecord& box) {
        rapidjson::StringBuffer b;
        Writer w(b);
        beginRecord(w, "messageBox", frameNow());
        writeString(w, "title", box.title);
        writeString(w, "text", box.text);
        w.EndObject();
        writeLine(b.GetString());
    });
}

void Trace::observeHostCalls() {
    zen::HostBridge::instance().setCallObserver([this](const zen::HostBridge::Call& call) {
        rapidjson::StringBuffer b;
        Writer w(b);
        beginRecord(w, "host", frameNow());
        writeString(w, "class", call.cls);
        writeString(w, "method", call.method);
        writeString(w, "signature", call.signature);
        w.Key("args");
        w.StartArray();
        for (const zen::HostValue& v : call.args) writeHostValue(w, v);
        w.EndArray();
        w.Key("handled");
        w.Bool(call.handled);
        w.EndObject();
        writeLine(b.GetString());
    });
}

bool Trace::close() {
    // With no file open this only repeats the last outcome, so calling it again, as the destructor
    // does, is harmless.
    if (!file_) return !failed_;
    zen::SettingsStore::instance().setCommitObserver(nullptr);
    zen::AudioEngine::instance().setCallObserver(nullptr);
    zen::setMessageBoxObserver(nullptr);
    zen::HostBridge::instance().setCallObserver(nullptr);
    // fclose can still report a failed write, so its result counts towards the outcome.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed && !failed_) ZLOG_ERROR("host", "the trace %s could not be written", path_.c_str());
    failed_ = failed_ || !closed;
    return !failed_;
}

void Trace::checkScene(bool force) {
    const zen::Scene* scene = zen::Director::getInstance()->getRunningScene();
    // The old pointer is only compared, never followed, so it may outlive its scene. It starts
    // null: no line appears before the first scene unless forced, while going from a scene to none
    // writes one with empty layer and name.
    if (!file_ || (!force && scene == lastScene_)) return;
    lastScene_ = scene;
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    w.Key("frame");
    w.Int64(frame_ ? frame_() : 0);
    w.Key("type");
    w.String("scene");
    // A scene is known by the layer it was made for (its first child).
    std::string layer;
    if (scene && !scene->getChildren().empty()) layer = nodeTypeName(*scene->getChildren().front());
    writeString(w, "layer", layer);
    writeString(w, "name", scene ? scene->getName() : "");
    w.EndObject();
    writeLine(b.GetString());
}

void Trace::writeLine(const std::string& json) {
    if (!file_) return;
    std::fputs(json.c_str(), file_);
    std::fputc('\n', file_);
    // Flushed at once, so a crash still leaves everything before it; a refusal fails the run.
    if ((std::fflush(file_) != 0 || std::ferror(file_)) && !failed_) {
        // Stays set until the next open(), so close() returns false even if later lines get
        // through, and the error is logged once.
        failed_ = true;
        ZLOG_ERROR("host", "the trace %s could not be written (%s)", path_.c_str(), std::strerror(errno));
    }
}

}  // namespace host
