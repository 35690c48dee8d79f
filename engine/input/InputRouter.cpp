// InputRouter — backend events and injected input to touches and keys.
#include "engine/input/InputRouter.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/input/EventDispatcher.h"
#include "engine/render/ScreenGeometry.h"
#include "engine/scene/EngineServices.h"
#include "engine/scene/Scene.h"

namespace zen {

namespace {

const EngineServices* services() {
    return EngineServices::installed();
}

EventDispatcher* dispatcher() {
    const EngineServices* s = services();
    return s ? s->getEventDispatcher() : nullptr;
}

TouchPhase toDispatch(int phase) {
    switch (phase) {
        case 0:
            return TouchPhase::Began;
        case 1:
            return TouchPhase::Moved;
        case 2:
            return TouchPhase::Ended;
        default:
            return TouchPhase::Cancelled;
    }
}

bool isLeftKey(KeyCode c) {
    return c == KeyCode::Left || c == KeyCode::A;
}
bool isRightKey(KeyCode c) {
    return c == KeyCode::Right || c == KeyCode::D;
}

}  // namespace

InputRouter::~InputRouter() = default;

// Counts nested entries so that only the outermost call of a chain is recorded.
class InputRouter::Entry {
public:
    // The depth is 0 only for the outermost call. With pad A, padButton() is recorded, while the
    // keyFrom() and touchDownAt() it leads to run deeper and are not, so playing the record back
    // makes those touches once, not twice.
    explicit Entry(InputRouter& router) : router_(router), outer_(router.entryDepth_++ == 0) {}
    ~Entry() { --router_.entryDepth_; }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    void note(InputRecord record) const {
        if (outer_ && router_.recorder_) router_.recorder_(record);
    }

private:
    InputRouter& router_;
    bool outer_;
};

namespace {
InputRecord touchRecord(uint8_t phase, const std::vector<int>& ids, const std::vector<Vec2>& points) {
    InputRecord r;
    r.op = InputRecord::Op::Touches;
    r.phase = phase;
    r.ids = ids;
    r.points = points;
    return r;
}
InputRecord plainRecord(InputRecord::Op op) {
    InputRecord r;
    r.op = op;
    return r;
}
}  // namespace

// Feeds a record back through the code that handled it live, so focus, halves and dispatch follow
// the same path. A recorder that is set sees each played call again, once.
void InputRouter::play(const InputRecord& r) {
    switch (r.op) {
        case InputRecord::Op::Touches: {
            // Touches go straight to deliver(): the recorded points are already design points, and
            // touchesBegan() and its siblings would convert them a second time.
            Entry entry(*this);
            entry.note(r);
            // The phase is a plain byte, so a value past the last phase is held to 3.
            deliver(static_cast<Phase>(std::min<int>(r.phase, 3)), r.ids, r.points);
            return;
        }
        case InputRecord::Op::Key:
            keyEvent(static_cast<KeyCode>(r.code), r.pressed);
            return;
        case InputRecord::Op::PadButton:
            padButton(static_cast<PadButton>(r.code), r.pressed);
            return;
        case InputRecord::Op::PadAxis:
            padAxis(static_cast<PadAxis>(r.code), r.value);
            return;
        case InputRecord::Op::FocusLost:
            focusLost();
            return;
        case InputRecord::Op::FocusGained:
            focusGained();
            return;
        case InputRecord::Op::Resized:
            resized(r.width, r.height);
            return;
    }
}

HeldInput InputRouter::heldInput() const {
    HeldInput held;
    for (const auto& [id, touch] : active_)
        held.touches.push_back({id, touch->getStartLocation(), touch->getPreviousLocation(), touch->getLocation()});
    held.leftHolds.assign(leftHolds_.begin(), leftHolds_.end());
    held.rightHolds.assign(rightHolds_.begin(), rightHolds_.end());
    held.stickX = stickX_;
    held.stickY = stickY_;
    return held;
}

// Nothing is dispatched or recorded here. Touches and holds are added to what is held now, while
// the stick values replace the current ones.
void InputRouter::restoreHeldInput(const HeldInput& held) {
    for (const HeldInput::HeldTouch& t : held.touches) {
        RefPtr<Touch> touch = adoptRef(new Touch(t.id, t.start));
        // Two moves in this order leave the touch at its location with the recorded previous point
        // behind it.
        touch->moveTo(t.previous);
        touch->moveTo(t.location);
        active_[t.id] = touch;
    }
    leftHolds_.insert(held.leftHolds.begin(), held.leftHolds.end());
    rightHolds_.insert(held.rightHolds.begin(), held.rightHolds.end());
    stickX_ = held.stickX;
    stickY_ = held.stickY;
}

std::vector<Vec2> InputRouter::toPoints(const std::vector<Vec2>& pixels) const {
    std::vector<Vec2> points;
    points.reserve(pixels.size());
    // Without a view the pixels pass through unchanged. The order is kept, so points still match
    // their ids by index.
    for (const Vec2& p : pixels) points.push_back(view_ ? view_->pixelToPoint(p.x, p.y) : p);
    return points;
}

// Turns one batch of ids and points into a single dispatch, with active_ telling which touches are
// down. Began makes a Touch, the other phases reuse it, and Ended or Cancelled forgets it. Ids
// without a point are ignored, and so are points without an id.
void InputRouter::deliver(Phase phase, const std::vector<int>& ids, const std::vector<Vec2>& points) {
    std::vector<RefPtr<Touch>> batch;
    const size_t n = std::min(ids.size(), points.size());
    for (size_t i = 0; i < n; ++i) {
        const int id = ids[i];
        auto it = active_.find(id);
        if (phase == Phase::Began) {
            if (it != active_.end()) {
                // A new press on an id still held: the old touch is over.
                RefPtr<Touch> stale = it->second;
                // The local reference keeps the old touch alive after the erase. Its cancel goes
                // out on its own, before the new press is dispatched, so the two do not overlap
                // for listeners.
                active_.erase(it);
                if (EventDispatcher* d = dispatcher()) d->dispatchTouches(TouchPhase::Cancelled, {stale.get()});
            }
            RefPtr<Touch> ref = adoptRef(new Touch(id, points[i]));
            active_[id] = ref;
            batch.push_back(ref);
            continue;
        }
        if (it == active_.end()) continue;  // a move or end for a touch that never began
        RefPtr<Touch> touch = it->second;
        if (touch->getLocation() != points[i] || phase == Phase::Moved) touch->moveTo(points[i]);
        // The id is free before the listeners run, so a press they start on the same id gets a new
        // touch; batch keeps this one alive until the dispatch is over.
        if (phase == Phase::Ended || phase == Phase::Cancelled) active_.erase(id);
        batch.push_back(touch);
    }
    if (batch.empty()) return;
    std::vector<Touch*> touches;
    for (const RefPtr<Touch>& t : batch) touches.push_back(t.get());
    if (EventDispatcher* d = dispatcher()) d->dispatchTouches(toDispatch(static_cast<int>(phase)), touches);
}

void InputRouter::touchesBegan(const std::vector<int>& ids, const std::vector<Vec2>& pixels) {
    // Pixels become points before the record is made, so a replay does not depend on the window
    // size at recording time.
    const std::vector<Vec2> points = toPoints(pixels);
    Entry entry(*this);
    entry.note(touchRecord(InputRecord::Began, ids, points));
    deliver(Phase::Began, ids, points);
}
void InputRouter::touchesMoved(const std::vector<int>& ids, const std::vector<Vec2>& pixels) {
    const std::vector<Vec2> points = toPoints(pixels);
    Entry entry(*this);
    entry.note(touchRecord(InputRecord::Moved, ids, points));
    deliver(Phase::Moved, ids, points);
}
void InputRouter::touchesEnded(const std::vector<int>& ids, const std::vector<Vec2>& pixels) {
    const std::vector<Vec2> points = toPoints(pixels);
    Entry entry(*this);
    entry.note(touchRecord(InputRecord::Ended, ids, points));
    deliver(Phase::Ended, ids, points);
}
void InputRouter::touchesCancelled(const std::vector<int>& ids, const std::vector<Vec2>& pixels) {
    const std::vector<Vec2> points = toPoints(pixels);
    Entry entry(*this);
    entry.note(touchRecord(InputRecord::Cancelled, ids, points));
    deliver(Phase::Cancelled, ids, points);
}

// The point is a design point and is not converted. When a key or pad call leads here, this entry
// is nested in that one and goes unrecorded.
void InputRouter::touchDownAt(int id, Vec2 point) {
    Entry entry(*this);
    entry.note(touchRecord(InputRecord::Began, {id}, {point}));
    deliver(Phase::Began, {id}, {point});
}
void InputRouter::touchMoveTo(int id, Vec2 point) {
    Entry entry(*this);
    entry.note(touchRecord(InputRecord::Moved, {id}, {point}));
    deliver(Phase::Moved, {id}, {point});
}
void InputRouter::touchUpAt(int id, Vec2 point) {
    Entry entry(*this);
    entry.note(touchRecord(InputRecord::Ended, {id}, {point}));
    deliver(Phase::Ended, {id}, {point});
}

Vec2 InputRouter::halfTouchPoint(bool right) const {
    if (!view_) return {};
    const Size visible = view_->getShownSize();
    // On a 960 by 640 view the left point is (240, 320) and the right one (720, 320), the middle
    // of each half.
    return {visible.width * (right ? 0.75f : 0.25f), visible.height * 0.5f};
}

void InputRouter::key(int keyCode, bool pressed) {
    keyEvent(static_cast<KeyCode>(keyCode), pressed);
}

// Each half keeps the set of sources holding it, and only a change between none and some makes a
// touch. With Left and A both down, letting go of Left sends nothing; letting go of A then lifts
// the touch. Key repeats change nothing, as a set holds each source once.
void InputRouter::holdHalf(bool right, int source, bool hold) {
    std::set<int>& held = right ? rightHolds_ : leftHolds_;
    const int id = right ? kRightKeyTouch : kLeftKeyTouch;
    // Must be read before the set changes, since the tests below compare before with after.
    const bool wasHeld = !held.empty();
    if (hold)
        held.insert(source);
    else
        held.erase(source);
    if (!wasHeld && !held.empty()) touchDownAt(id, halfTouchPoint(right));
    if (wasHeld && held.empty()) touchUpAt(id, halfTouchPoint(right));
}

bool InputRouter::steering() const {
    const Scene* scene = services() ? services()->getRunningScene() : nullptr;
    // With no scene running, input counts as steering, the same answer FocusNavigator::handleKey()
    // uses.
    return !scene || scene->isKeyboardSteering();
}

void InputRouter::keyEvent(KeyCode code, bool pressed) {
    keyFrom(code, pressed, false);
}

// The order decides who gets a key: first the text field, then the focus, and either one ends the
// matter by using it. What is left reaches the halves and the dispatcher, and a steering key goes
// to both.
void InputRouter::keyFrom(KeyCode code, bool pressed, bool fromPad) {
    // Backspace is the back key unless a field is typing (replays keep recording the back key).
    if (code == KeyCode::Backspace && !textTarget_) code = KeyCode::Back;
    Entry entry(*this);
    InputRecord r = plainRecord(InputRecord::Op::Key);
    r.code = static_cast<int>(code);
    r.pressed = pressed;
    // Noted after the Backspace change but before any stage can return, so the record holds the
    // code acted on and includes keys that the field or the focus uses up.
    entry.note(r);
    // Pad keys skip the field, so A can still press the focused button while a field is attached.
    if (!fromPad && textTarget_ && typingKey(code, pressed)) return;
    // Keys a box on screen is waiting for are the box's; everything else may move the focus first.
    const Node* overlay = services() ? services()->getOverlayNode() : nullptr;
    const bool boxShown = overlay && overlay->isVisible();
    // A release goes to the focus even with a box shown: the press may have started before the box
    // came, and its touch must still be lifted.
    if ((!boxShown || !pressed) && focus_.handleKey(code, pressed)) return;
    // Either key of a side holds that side's touch; it lifts when the last of them is released.
    if (isLeftKey(code) || isRightKey(code)) holdHalf(isRightKey(code), static_cast<int>(code), pressed);
    if (EventDispatcher* d = dispatcher()) d->dispatchKey(code, pressed);
}

// Needs a field attached. True means the key stops here; false lets it go on to the focus and the
// game.
bool InputRouter::typingKey(KeyCode code, bool pressed) {
    switch (code) {
        case KeyCode::Back:  // Escape: the scene's back key closes the field as it always did
        case KeyCode::Tab:
        case KeyCode::Up:
        case KeyCode::Down:
        case KeyCode::Left:
        case KeyCode::Right:
            return false;
        case KeyCode::Backspace:
            // On the press only, so one stroke deletes once; a repeated press deletes again.
            if (pressed) textTarget_->deleteBackward();
            return true;
        case KeyCode::Enter:
            // On release, so the press that opened the field (or a button under the focus ring)
            // is over before the field goes.
            if (!pressed) textTarget_->submit();
            return true;
        default:
            // A key that held a half before the field came still lets go of it.
            if (!pressed && (leftHolds_.count(static_cast<int>(code)) || rightHolds_.count(static_cast<int>(code))))
                return false;
            return true;  // its text arrives as a text event
    }
}

void InputRouter::text(const std::string& utf8) {
    // Text is taken whole or not at all: if it is too long or holds one unprintable character it
    // is dropped, not cut, so no character is split.
    if (!textTarget_ || utf8.empty() || utf8.size() > kMaxTextBytes || !isPrintableUtf8(utf8)) return;
    textTarget_->insertText(utf8);
}

void InputRouter::attachTextInput(TextInputTarget* field) {
    // Moving straight from one field to another keeps typing on, so the handler is not called
    // again. The pointer is not owned: a field must detach before it is destroyed.
    if (!field || field == textTarget_) return;
    const bool wasTyping = textTarget_ != nullptr;
    textTarget_ = field;
    if (!wasTyping && textInputHandler_) textInputHandler_(true);
}

void InputRouter::detachTextInput(TextInputTarget* field) {
    // A field that was already replaced may detach late; that must not end typing in the newer
    // one.
    if (!field || field != textTarget_) return;
    textTarget_ = nullptr;
    if (textInputHandler_) textInputHandler_(false);
}

// Decodes and checks one character at a time; an empty string passes. For the bytes C3 A9 the lead
// gives 3 and the next adds 0x29, making 0xE9, which is not below 0x80 and lies outside the C1
// range, so it is accepted.
bool isPrintableUtf8(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) return false;
            ++p;
            continue;
        }
        int extra = 0;
        uint32_t cp = 0, least = 0;
        if ((c & 0xE0) == 0xC0) {
            // The smallest value that needs this many bytes goes into least. It catches C0 AF,
            // which decodes to 0x2F, below 0x80, and so is an overlong slash.
            extra = 1, cp = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // The character needs extra + 1 bytes, so a string cut in the middle is refused before the
        // loop can read past its end.
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and C1 controls are not text.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0x80 && cp < 0xA0)) return false;
        p += extra + 1;
    }
    return true;
}

namespace {
// Pad controls that hold a half, kept apart from key codes.
constexpr int kPadShoulder = 1000, kPadTrigger = 1001, kPadDpad = 1002, kPadStick = 1003;
// Compared strictly, so exactly 0.5 still counts as at rest, for sticks and triggers alike.
constexpr float kStickThreshold = 0.5f;
}  // namespace

void InputRouter::padButton(PadButton button, bool pressed) {
    Entry entry(*this);
    InputRecord r = plainRecord(InputRecord::Op::PadButton);
    r.code = static_cast<int>(button);
    r.pressed = pressed;
    entry.note(r);
    const bool steers = steering();
    switch (button) {
        case PadButton::LeftShoulder:
        case PadButton::RightShoulder:
            // Shoulders hold the halves in any scene, steering or not. Both use one source number,
            // which works because each side has its own set.
            holdHalf(button == PadButton::RightShoulder, kPadShoulder, pressed);
            return;
        case PadButton::DpadLeft:
        case PadButton::DpadRight:
            if (steers) {
                holdHalf(button == PadButton::DpadRight, kPadDpad, pressed);
                return;
            }
            if (pressed)
                focus_.move(button == PadButton::DpadLeft ? FocusNavigator::Move::Left : FocusNavigator::Move::Right);
            return;
        case PadButton::DpadUp:
        case PadButton::DpadDown:
            if (pressed)
                focus_.move(button == PadButton::DpadUp ? FocusNavigator::Move::Up : FocusNavigator::Move::Down);
            return;
        case PadButton::A:
            // Goes on as Enter, so the pad gets the same focus press and dispatch as the keyboard.
            // The last argument marks it as a pad key, which keeps it from a text field.
            keyFrom(KeyCode::Enter, pressed, true);
            return;
        case PadButton::B:
            keyFrom(KeyCode::Back, pressed, true);
            return;
        case PadButton::Start:
            keyFrom(steers ? KeyCode::Back : KeyCode::Enter, pressed, true);
            return;
        default:
            return;
    }
}

void InputRouter::padAxis(PadAxis axis, float value) {
    Entry entry(*this);
    InputRecord r = plainRecord(InputRecord::Op::PadAxis);
    r.code = static_cast<int>(axis);
    r.value = value;
    entry.note(r);
    switch (axis) {
        case PadAxis::LeftTrigger:
        case PadAxis::RightTrigger:
            holdHalf(axis == PadAxis::RightTrigger, kPadTrigger, value > kStickThreshold);
            return;
        case PadAxis::LeftX: {
            const float before = stickX_;
            stickX_ = value;
            if (steering()) {
                // Both sides are updated each time, so a jump from -0.8 to 0.8 lifts the left
                // touch and then starts the right one, with no centre reading needed between.
                holdHalf(false, kPadStick, value < -kStickThreshold);
                holdHalf(true, kPadStick, value > kStickThreshold);
            } else if (std::fabs(before) <= kStickThreshold && std::fabs(value) > kStickThreshold) {
                // One push gives one move: for readings 0.3, 0.7, 0.9 the focus moves at 0.7, and
                // not again until the stick has come back to within 0.5 of the centre.
                focus_.move(value < 0 ? FocusNavigator::Move::Left : FocusNavigator::Move::Right);
            }
            return;
        }
        case PadAxis::LeftY: {
            const float before = stickY_;
            // Up and down do not hold a half, so this axis moves the focus in steering scenes too.
            stickY_ = value;
            if (std::fabs(before) <= kStickThreshold && std::fabs(value) > kStickThreshold)
                focus_.move(value < 0 ? FocusNavigator::Move::Up : FocusNavigator::Move::Down);
            return;
        }
        default:
            return;
    }
}

PadButton padButtonFromName(const std::string& name) {
    // Built once, on the first call. Names must match exactly, case included.
    static const std::map<std::string, PadButton> kNames = {
        {"a", PadButton::A},
        {"b", PadButton::B},
        {"x", PadButton::X},
        {"y", PadButton::Y},
        {"back", PadButton::Back},
        {"start", PadButton::Start},
        {"leftshoulder", PadButton::LeftShoulder},
        {"lb", PadButton::LeftShoulder},
        {"rightshoulder", PadButton::RightShoulder},
        {"rb", PadButton::RightShoulder},
        {"dpup", PadButton::DpadUp},
        {"dpdown", PadButton::DpadDown},
        {"dpleft", PadButton::DpadLeft},
        {"dpright", PadButton::DpadRight},
    };
    auto it = kNames.find(name);
    return it == kNames.end() ? PadButton::Other : it->second;
}

PadAxis padAxisFromName(const std::string& name) {
    static const std::map<std::string, PadAxis> kNames = {
        {"leftx", PadAxis::LeftX},
        {"lefty", PadAxis::LeftY},
        {"rightx", PadAxis::RightX},
        {"righty", PadAxis::RightY},
        {"lefttrigger", PadAxis::LeftTrigger},
        {"lt", PadAxis::LeftTrigger},
        {"righttrigger", PadAxis::RightTrigger},
        {"rt", PadAxis::RightTrigger},
    };
    auto it = kNames.find(name);
    return it == kNames.end() ? PadAxis::Other : it->second;
}

void InputRouter::cancelAll() {
    focus_.dropPress();  // its touch is cancelled below, never released onto the button
    // With the sets empty, a key release that comes later makes holdHalf() do nothing, so no end
    // is sent for a touch already cancelled.
    leftHolds_.clear();
    rightHolds_.clear();
    stickX_ = stickY_ = 0;
    if (active_.empty()) return;
    // Copied out first because deliver() erases from active_, which would break a loop over it.
    std::vector<int> ids;
    std::vector<Vec2> points;
    for (const auto& [id, touch] : active_) {
        ids.push_back(id);
        points.push_back(touch->getLocation());
    }
    deliver(Phase::Cancelled, ids, points);
}

void InputRouter::focusLost() {
    Entry entry(*this);
    entry.note(plainRecord(InputRecord::Op::FocusLost));
    if (!foreground_) return;
    foreground_ = false;
    // Touches and holds are ended before the handler hears of the loss.
    cancelAll();
    if (focusHandler_) focusHandler_(false);
}

void InputRouter::focusGained() {
    Entry entry(*this);
    entry.note(plainRecord(InputRecord::Op::FocusGained));
    // Touches cancelled on the loss stay over; deliver() ignores later moves and ends for their
    // ids.
    if (foreground_) return;
    foreground_ = true;
    if (focusHandler_) focusHandler_(true);
}

void InputRouter::resized(int widthPixels, int heightPixels) {
    Entry entry(*this);
    InputRecord r = plainRecord(InputRecord::Op::Resized);
    r.width = widthPixels;
    r.height = heightPixels;
    entry.note(r);
    if (resizeHandler_) resizeHandler_(widthPixels, heightPixels);
}

KeyCode keyCodeFromName(const std::string& name) {
    std::string n;
    // The cast is needed because passing a negative char to tolower is undefined. Names match in
    // any case here, unlike the pad names.
    for (char c : name) n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    static const std::map<std::string, KeyCode> kNames = {
        {"left", KeyCode::Left},   {"right", KeyCode::Right}, {"up", KeyCode::Up},
        {"down", KeyCode::Down},   {"a", KeyCode::A},         {"d", KeyCode::D},
        {"back", KeyCode::Back},   {"escape", KeyCode::Back}, {"backspace", KeyCode::Backspace},
        {"space", KeyCode::Space}, {"enter", KeyCode::Enter}, {"return", KeyCode::Enter},
        {"menu", KeyCode::Menu},   {"f11", KeyCode::F11},     {"tab", KeyCode::Tab},
    };
    auto it = kNames.find(n);
    return it == kNames.end() ? KeyCode::None : it->second;
}

}  // namespace zen
