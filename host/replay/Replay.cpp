// Replay — the binary replay format and its strict reader.
#include "host/replay/Replay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "GameTables.h"
#include "engine/base/Log.h"

#ifndef ZORVANE_VERSION_TEXT
// Turns a Replay into bytes and back, and writes those bytes to a file. encode puts the header,
// time steps, input events and takeover data through Writer in a fixed order, and decode takes
// them through Reader in the same order, so a change on one side needs its match on the other. The
// read helpers give a reason when they refuse a value and leave it empty when bytes run out, which
// decode reports as cut short. Steps are read before events and rewards, because those check their
// frame numbers against r.dts.
#define ZORVANE_VERSION_TEXT "dev"
#endif

namespace host::replay {

namespace {

constexpr char kMagic[4] = {'Z', 'R', 'P', 'L'};
// Each flag is one bit of a single byte: music with demo ads is 2 + 8 = 10. All four together make
// 15, the highest value readHeader takes, so a new flag needs that limit raised too.
enum Flags : uint8_t { kTutorial = 1, kMusic = 2, kBallSound = 4, kDemoAds = 8 };

// Appends raw bytes with no padding or tags between values, so the order and the types of the put
// calls are the format.
class Writer {
public:
    void bytes(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
    template <class T>
    void put(T v) {
        unsigned char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));  // little-endian hosts only (x86-64, aarch64, wasm)
        bytes(b, sizeof(T));
    }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// A cursor over the bytes that checks what is left before each read. pos_ does not pass the end,
// so the unsigned subtraction cannot wrap, and a failed read moves nothing. It keeps a reference,
// so the string must outlive the reader.
class Reader {
public:
    explicit Reader(const std::string& in) : in_(in) {}
    template <class T>
    bool get(T& v) {
        if (in_.size() - pos_ < sizeof(T)) return false;
        std::memcpy(&v, in_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return true;
    }
    bool text(std::string& s, size_t n) {
        if (in_.size() - pos_ < n) return false;
        s.assign(in_, pos_, n);
        pos_ += n;
        return true;
    }
    size_t left() const { return in_.size() - pos_; }

private:
    const std::string& in_;
    size_t pos_ = 0;
};

// Refuses NaN and infinities and bounds both signs, the limit included: with a limit of 1, -1
// passes and 1.5 does not.
bool finite(float v, float limit) {
    return std::isfinite(v) && std::fabs(v) <= limit;
}

// Frame and op take 5 bytes and the op decides what follows. A focus event stops there, which is
// the minimum decode counts with; a touch event with one finger takes 5 + 2 + 12 = 19. readEvent
// must read the same fields in the same order.
void writeEvent(Writer& w, const Replay::Event& e) {
    const zen::InputRecord& r = e.input;
    w.put<uint32_t>(e.frame);
    w.put<uint8_t>(static_cast<uint8_t>(r.op));
    switch (r.op) {
        case zen::InputRecord::Op::Touches:
            w.put<uint8_t>(r.phase);
            w.put<uint8_t>(static_cast<uint8_t>(r.ids.size()));
            for (size_t i = 0; i < r.ids.size(); ++i) {
                w.put<int32_t>(r.ids[i]);
                w.put<float>(r.points[i].x);
                w.put<float>(r.points[i].y);
            }
            break;
        case zen::InputRecord::Op::Key:
        case zen::InputRecord::Op::PadButton:
            w.put<int32_t>(r.code);
            w.put<uint8_t>(r.pressed ? 1 : 0);
            break;
        case zen::InputRecord::Op::PadAxis:
            w.put<int32_t>(r.code);
            w.put<float>(r.value);
            break;
        case zen::InputRecord::Op::Resized:
            w.put<int32_t>(r.width);
            w.put<int32_t>(r.height);
            break;
        case zen::InputRecord::Op::FocusLost:
        case zen::InputRecord::Op::FocusGained:
            break;
    }
}

bool readTouches(Reader& in, zen::InputRecord& r, std::string& error) {
    uint8_t count = 0;
    if (!in.get(r.phase) || !in.get(count)) return false;
    // The comparison relies on Cancelled being the highest phase value; one added after it would
    // be refused here.
    if (r.phase > zen::InputRecord::Cancelled) return error = "unknown touch phase", false;
    if (count == 0 || count > kMaxTouchesPerEvent) return error = "bad touch count", false;
    for (uint8_t i = 0; i < count; ++i) {
        int32_t id = 0;
        float x = 0, y = 0;
        if (!in.get(id) || !in.get(x) || !in.get(y)) return false;
        if (!finite(x, 1e5f) || !finite(y, 1e5f)) return error = "touch point out of range", false;
        r.ids.push_back(id);
        r.points.push_back({x, y});
    }
    return true;
}

// False with `error` empty when the bytes ran out.
bool readEvent(Reader& in, Replay::Event& e, std::string& error) {
    uint8_t op = 0;
    if (!in.get(e.frame) || !in.get(op)) return false;
    zen::InputRecord& r = e.input;
    // The cast is made before the value is known to be an op. One that matches no case leaves the
    // switch and is refused below it.
    r.op = static_cast<zen::InputRecord::Op>(op);
    switch (r.op) {
        case zen::InputRecord::Op::Touches:
            return readTouches(in, r, error);
        case zen::InputRecord::Op::Key:
        case zen::InputRecord::Op::PadButton: {
            uint8_t pressed = 0;
            if (!in.get(r.code) || !in.get(pressed)) return false;
            if (pressed > 1 || r.code < 0 || r.code > 1024) return error = "bad key or button", false;
            r.pressed = pressed == 1;
            return true;
        }
        case zen::InputRecord::Op::PadAxis:
            if (!in.get(r.code) || !in.get(r.value)) return false;
            if (r.code < 0 || r.code > 64 || !finite(r.value, 1.0f)) return error = "bad pad axis", false;
            return true;
        case zen::InputRecord::Op::Resized:
            if (!in.get(r.width) || !in.get(r.height)) return false;
            if (r.width < 16 || r.height < 16 || r.width > 8192 || r.height > 8192)
                return error = "bad window size", false;
            return true;
        case zen::InputRecord::Op::FocusLost:
        case zen::InputRecord::Op::FocusGained:
            return true;
    }
    error = "unknown input op " + std::to_string(op);
    return false;
}

// The magic comes first, so a file of another kind is named as such, and the version next, before
// any field is trusted to follow this layout. The numbers are read first and range-checked
// afterwards, so a short file is reported as short even when an earlier field is out of range.
bool readHeader(Reader& in, Replay& r, uint16_t& version, std::string& error) {
    char magic[4];
    uint8_t buildLength = 0, flags = 0;
    for (char& c : magic)
        if (!in.get(c)) return false;
    if (std::memcmp(magic, kMagic, 4) != 0) return error = "not a replay", false;
    if (!in.get(version)) return false;
    if (version != 1 && version != kVersion)
        return error = "replay version " + std::to_string(version) + " is not known", false;
    if (!in.get(buildLength) || buildLength > kMaxBuildLength || !in.text(r.build, buildLength)) return false;
    for (uint16_t& s : r.randomState)
        if (!in.get(s)) return false;
    if (!in.get(r.frameWidth) || !in.get(r.frameHeight) || !in.get(r.board) || !in.get(r.ball)) return false;
    if (!in.get(r.magnets) || !in.get(r.tezz) || !in.get(r.revivals) || !in.get(r.coins) || !in.get(flags))
        return false;
    if (!in.get(r.claimedScore)) return false;
    if (r.frameWidth < 16 || r.frameHeight < 16 || r.frameWidth > 8192 || r.frameHeight > 8192)
        return error = "bad window size", false;
    // Boards and balls count from 1, and the upper ends come from this build's own tables, so a
    // replay naming one they lack is refused before play.
    if (r.board < 1 || r.board > Game::boardCount() || r.ball < 1 || r.ball > Game::ballCount())
        return error = "no such board or ball", false;
    if (r.magnets < 0 || r.tezz < 0 || r.revivals < 0 || r.coins < 0) return error = "negative stock", false;
    if (flags > 15) return error = "unknown flags", false;
    r.tutorial = flags & kTutorial;
    r.music = flags & kMusic;
    r.ballSound = flags & kBallSound;
    r.demoAds = flags & kDemoAds;
    return true;
}

void writeTakeover(Writer& w, const Replay& r) {
    const zen::HeldInput& h = r.held;
    // Each count is capped by the same limit as the loop after it, so the two agree: 20 held
    // touches write the count 16 and then the first 16 touches. A higher count would make the
    // reader refuse the whole replay.
    w.put<uint8_t>(static_cast<uint8_t>(std::min(h.touches.size(), kMaxHeld)));
    for (size_t i = 0; i < h.touches.size() && i < kMaxHeld; ++i) {
        const zen::HeldInput::HeldTouch& t = h.touches[i];
        w.put<int32_t>(t.id);
        for (const zen::Vec2& p : {t.start, t.previous, t.location}) {
            w.put<float>(p.x);
            w.put<float>(p.y);
        }
    }
    for (const std::vector<int>* holds : {&h.leftHolds, &h.rightHolds}) {
        w.put<uint8_t>(static_cast<uint8_t>(std::min(holds->size(), kMaxHeld)));
        for (size_t i = 0; i < holds->size() && i < kMaxHeld; ++i) w.put<int32_t>((*holds)[i]);
    }
    w.put<float>(h.stickX);
    w.put<float>(h.stickY);
    w.put<uint8_t>(static_cast<uint8_t>(std::min(r.boxes.size(), kMaxBoxes)));
    for (size_t i = 0; i < r.boxes.size() && i < kMaxBoxes; ++i) {
        const std::string text = r.boxes[i].text.substr(0, kMaxBoxText),
                          title = r.boxes[i].title.substr(0, kMaxBoxTitle);
        w.put<uint16_t>(static_cast<uint16_t>(text.size()));
        w.bytes(text.data(), text.size());
        w.put<uint8_t>(static_cast<uint8_t>(title.size()));
        w.bytes(title.data(), title.size());
    }
    const size_t rewards = std::min(r.rewardFrames.size(), kMaxRewards);
    w.put<uint16_t>(static_cast<uint16_t>(rewards));
    for (size_t i = 0; i < rewards; ++i) w.put<uint32_t>(r.rewardFrames[i]);
}

// False with `error` empty when the bytes ran out.
bool readTakeover(Reader& in, Replay& r, std::string& error) {
    uint8_t count = 0;
    if (!in.get(count)) return false;
    if (count > kMaxHeld) return error = "too many held touches", false;
    for (uint8_t i = 0; i < count; ++i) {
        zen::HeldInput::HeldTouch t;
        if (!in.get(t.id)) return false;
        for (zen::Vec2* p : {&t.start, &t.previous, &t.location}) {
            if (!in.get(p->x) || !in.get(p->y)) return false;
            if (!finite(p->x, 1e5f) || !finite(p->y, 1e5f)) return error = "held touch out of range", false;
        }
        r.held.touches.push_back(t);
    }
    for (std::vector<int>* holds : {&r.held.leftHolds, &r.held.rightHolds}) {
        if (!in.get(count)) return false;
        if (count > kMaxHeld) return error = "too many holds", false;
        for (uint8_t i = 0; i < count; ++i) {
            int32_t source = 0;
            if (!in.get(source)) return false;
            if (source < 0 || source > 2048) return error = "bad hold", false;
            holds->push_back(source);
        }
    }
    if (!in.get(r.held.stickX) || !in.get(r.held.stickY)) return false;
    if (!finite(r.held.stickX, 1.0f) || !finite(r.held.stickY, 1.0f)) return error = "bad stick", false;
    if (!in.get(count)) return false;
    if (count > kMaxBoxes) return error = "too many message boxes", false;
    for (uint8_t i = 0; i < count; ++i) {
        uint16_t textLength = 0;
        uint8_t titleLength = 0;
        Replay::Box box;
        if (!in.get(textLength)) return false;
        if (textLength > kMaxBoxText) return error = "message box too long", false;
        if (!in.text(box.text, textLength) || !in.get(titleLength)) return false;
        if (titleLength > kMaxBoxTitle) return error = "message box too long", false;
        if (!in.text(box.title, titleLength)) return false;
        r.boxes.push_back(std::move(box));
    }
    uint16_t rewards = 0;
    if (!in.get(rewards)) return false;
    if (rewards > kMaxRewards) return error = "too many ad rewards", false;
    // Starting at 1 refuses frame 0. Equal frames pass, since several rewards may arrive in one
    // frame: in a replay of 100 frames, 40, 40, 90 is read, while 40, 39 or a frame 101 is
    // refused.
    uint32_t last = 1;
    for (uint16_t i = 0; i < rewards; ++i) {
        uint32_t frame = 0;
        if (!in.get(frame)) return false;
        if (frame < last || frame > r.dts.size()) return error = "ad reward out of order", false;
        last = frame;
        r.rewardFrames.push_back(frame);
    }
    return true;
}

// Expands the runs back into one step per frame. r.dts must be empty on entry, which decode sees
// to by resetting the replay, because its size serves as the count of frames filled so far.
bool readSteps(Reader& in, Replay& r, std::string& error) {
    uint32_t frames = 0, runs = 0;
    if (!in.get(frames) || !in.get(runs)) return false;
    if (frames == 0 || frames > kMaxFrames) return error = "too many frames", false;
    if (runs > frames) return error = "bad time steps", false;
    double seconds = 0;
    r.dts.reserve(frames);
    for (uint32_t i = 0; i < runs; ++i) {
        uint32_t count = 0;
        float dt = 0;
        if (!in.get(count) || !in.get(dt)) return false;
        // Compares with the room left instead of adding, so a huge count cannot wrap around. With
        // 10 frames declared and 8 filled, a run of 3 is refused, and dts stays within what was
        // reserved.
        if (count == 0 || count > frames - r.dts.size()) return error = "bad time steps", false;
        if (!std::isfinite(dt) || dt < 0 || dt > kMaxDt) return error = "time step out of range", false;
        // The whole run is added at once and checked before its steps are stored.
        seconds += static_cast<double>(dt) * count;
        if (seconds > kMaxSeconds) return error = "replay too long", false;
        r.dts.insert(r.dts.end(), count, dt);
    }
    // Runs that end early are refused as well, so the declared frame count and dts agree exactly.
    if (r.dts.size() != frames) return error = "bad time steps", false;
    return true;
}

}  // namespace

// Joins platform, version text, processor and compiler major version, so builds that differ in one
// of these get different names. With the default version text an x86-64 desktop build starts with
// desktop-dev-x86_64-gcc.
std::string currentBuild() {
#if defined(__EMSCRIPTEN__)
    // The browser's wasm simulation: another compiler, libm and float code than any desktop build.
    return std::string("web-") + ZORVANE_VERSION_TEXT + "-wasm32-emscripten" + std::to_string(__EMSCRIPTEN_major__) +
           "." + std::to_string(__EMSCRIPTEN_minor__) + "." + std::to_string(__EMSCRIPTEN_tiny__);
#else
    return std::string("desktop-") + ZORVANE_VERSION_TEXT +
#if defined(__x86_64__)
           "-x86_64"
#elif defined(__aarch64__)
           "-aarch64"
#else
           "-other"
#endif
           "-gcc" +
           std::to_string(__GNUC__);
#endif
}

double Replay::seconds() const {
    // Summed in double, so that adding many small steps to a large total loses little. No frames
    // give 0.
    double s = 0;
    for (float dt : dts) s += dt;
    return s;
}

std::string encode(const Replay& r) {
    Writer w;
    w.bytes(kMagic, 4);
    w.put<uint16_t>(kVersion);
    // Cut to the length readHeader accepts, which also fits the one-byte count before the text.
    const std::string build = r.build.substr(0, kMaxBuildLength);
    w.put<uint8_t>(static_cast<uint8_t>(build.size()));
    w.bytes(build.data(), build.size());
    for (uint16_t s : r.randomState) w.put<uint16_t>(s);
    w.put<uint16_t>(r.frameWidth);
    w.put<uint16_t>(r.frameHeight);
    w.put<uint8_t>(r.board);
    w.put<uint8_t>(r.ball);
    for (int32_t v : {r.magnets, r.tezz, r.revivals, r.coins}) w.put<int32_t>(v);
    w.put<uint8_t>(static_cast<uint8_t>((r.tutorial ? kTutorial : 0) | (r.music ? kMusic : 0) |
                                        (r.ballSound ? kBallSound : 0) | (r.demoAds ? kDemoAds : 0)));
    w.put<int64_t>(r.claimedScore);
    w.put<uint32_t>(static_cast<uint32_t>(r.dts.size()));
    // Runs of equal steps: a fixed-step game is a few bytes, a real one a few per frame.
    std::vector<std::pair<uint32_t, float>> runs;
    for (float dt : r.dts) {
        // Steps are compared by their bits, not by value, so decoding gives back exactly the same
        // floats; 0 and -0 form separate runs. A run takes 8 bytes: 600 equal steps cost 8 instead
        // of 2400.
        if (!runs.empty() && std::memcmp(&runs.back().second, &dt, sizeof dt) == 0)
            ++runs.back().first;
        else
            runs.push_back({1, dt});
    }
    w.put<uint32_t>(static_cast<uint32_t>(runs.size()));
    for (const auto& [count, dt] : runs) {
        w.put<uint32_t>(count);
        w.put<float>(dt);
    }
    w.put<uint32_t>(static_cast<uint32_t>(r.events.size()));
    for (const Replay::Event& e : r.events) writeEvent(w, e);
    // The takeover data goes last, so the part before it keeps the layout that version 1 shares.
    writeTakeover(w, r);
    return w.take();
}

// r is reset first and filled while reading, so after a refusal it may hold part of a replay; use
// it only when this returns true.
bool decode(const std::string& bytes, Replay& r, std::string& error) {
    r = Replay{};
    error.clear();
    if (bytes.size() > kMaxBytes) return error = "replay too big", false;
    Reader in(bytes);
    uint32_t events = 0;
    uint16_t version = 0;
    const bool ok = readHeader(in, r, version, error) && readSteps(in, r, error) && in.get(events);
    // A helper that failed without a reason ran out of bytes, so the general message is filled in;
    // a specific reason is kept.
    if (!ok) return error.empty() ? (error = "replay cut short", false) : false;
    if (events > kMaxEvents) return error = "too many input events", false;
    // Each event takes at least 5 bytes: a count beyond what is left is refused before reserving.
    if (events > in.left() / 5) return error = "replay cut short", false;
    r.events.reserve(events);
    uint32_t lastFrame = 1;
    for (uint32_t i = 0; i < events; ++i) {
        Replay::Event e;
        if (!readEvent(in, e, error)) return error.empty() ? (error = "replay cut short", false) : false;
        // Several events may share a frame, but the order must not go back, and the frame must be
        // one that has a time step. Frame 0 fails against the starting value 1.
        if (e.frame < lastFrame || e.frame > r.dts.size()) return error = "input event out of order", false;
        lastFrame = e.frame;
        r.events.push_back(std::move(e));
    }
    // A version 1 replay ends after its events, so held input, boxes and rewards keep their empty
    // defaults.
    if (version >= 2 && !readTakeover(in, r, error)) return error.empty() ? (error = "replay cut short", false) : false;
    if (in.left() != 0) return error = "bytes after the replay", false;
    return true;
}

// The bytes go to a .part file beside the target first, so a write that fails midway leaves an
// earlier replay under the name untouched.
bool writeFile(const std::string& path, const Replay& replay) {
    const std::string bytes = encode(replay);
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing before the test brings out errors of buffered data. A file that could not be
        // opened is caught by the same test, as writes to a failed stream do nothing. The block
        // then closes the stream before the rename.
        out.flush();
        if (!out) {
            ZLOG_ERROR("replay", "cannot write the replay %s", path.c_str());
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        ZLOG_ERROR("replay", "cannot write the replay %s", path.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace host::replay
