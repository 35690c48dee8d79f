// InputRouter — turns what a platform backend reports (frame pixels) and what tests or input
// scripts inject (design points) into touches and keys for the event dispatcher.
//
// Mouse: touch 0 while the left button is held. Touchscreen fingers: touches from 1 up.
// Keys Left / A hold a touch on the left half (25% of the width, mid height), Right / D one on
// the right half (75%), with touch ids kLeftKeyTouch and kRightKeyTouch, so both keys give two
// touches at once. Touch objects live from began to ended, so previous and start locations hold.
//
// Keyboard and pad without a pointer (FocusNavigator): Tab and the arrows move a focus ring over the
// buttons, Enter/Space press the focused one; in a scene that steers (Scene::isKeyboardSteering)
// Left/Right keep holding the halves and only Tab/Up/Down move the focus.
// Pad: shoulders or triggers hold the left and right halves, and in a steering scene so do the
// left stick and the D-pad's sides; elsewhere the D-pad and stick move the focus. A presses (Enter),
// B is the back key, Start is the back key while steering (pause / resume) and Enter elsewhere.
//
// Typing: while a text field is attached (attachTextInput), the platform composes text from the
// keyboard and text events go to the field; Backspace deletes and Enter finishes there, the focus
// keys (Tab, arrows) and Escape (the back key) work as always, and every other key is the field's:
// it neither steers nor reaches a listener. Without a field Backspace is the back key, as before.
// A pad still plays the on-screen keys through the focus ring while a field types.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/input/FocusNavigator.h"
#include "engine/input/Gamepad.h"
#include "engine/input/InputRecord.h"
#include "engine/input/InputSink.h"
#include "engine/input/KeyCode.h"
#include "engine/input/TextInput.h"
#include "engine/input/Touch.h"

namespace zen {

class ScreenGeometry;

class InputRouter : public InputSink {
public:
    static constexpr int kMouseTouch = 0;
    static constexpr int kLeftKeyTouch = 100;
    static constexpr int kRightKeyTouch = 101;

    /// The screen (the view) converts pixels to points; not owned.
    explicit InputRouter(const ScreenGeometry* view) : view_(view), focus_(*this) {}
    ~InputRouter() override;

    // --- from the backend, in frame pixels (origin top-left) ---------------------------------
    void touchesBegan(const std::vector<int>& ids, const std::vector<Vec2>& pixels) override;
    void touchesMoved(const std::vector<int>& ids, const std::vector<Vec2>& pixels) override;
    void touchesEnded(const std::vector<int>& ids, const std::vector<Vec2>& pixels) override;
    void touchesCancelled(const std::vector<int>& ids, const std::vector<Vec2>& pixels) override;
    void key(int keyCode, bool pressed) override;
    void focusLost() override;
    void focusGained() override;
    void resized(int widthPixels, int heightPixels) override;
    void quitRequested() override { quit_ = true; }
    void padButton(PadButton button, bool pressed) override;
    void padAxis(PadAxis axis, float value) override;
    /// Typed text (UTF-8) for the attached field; dropped without one, or when malformed or longer
    /// than kMaxTextBytes.
    void text(const std::string& utf8) override;

    // --- injected, in design points (origin bottom-left) -------------------------------------
    void touchDownAt(int id, Vec2 point);
    void touchMoveTo(int id, Vec2 point);
    void touchUpAt(int id, Vec2 point);
    /// A key press or release, with the Left/A/Right/D touch mapping.
    void keyEvent(KeyCode code, bool pressed);
    /// Cancels every active touch and forgets held keys (focus loss: key-ups would never come).
    void cancelAll();
    /// The field typing goes to from now on (not owned); the platform starts composing text.
    void attachTextInput(TextInputTarget* field);
    /// The field stops taking typing (a field that is not attached changes nothing).
    void detachTextInput(TextInputTarget* field);
    TextInputTarget* textInputTarget() const { return textTarget_; }
    /// Runs with true when the platform should compose text from keys, false when it should stop.
    void setTextInputHandler(std::function<void(bool)> handler) { textInputHandler_ = std::move(handler); }
    static constexpr size_t kMaxTextBytes = 256;
    /// The keyboard / pad focus over the running scene's buttons.
    FocusNavigator& focus() { return focus_; }

    /// Touches currently down, by id.
    const std::map<int, RefPtr<Touch>>& activeTouches() const { return active_; }
    bool isQuitRequested() const { return quit_; }
    /// False between focus loss (or minimising) and the return of focus.
    bool isInForeground() const { return foreground_; }
    /// Runs with false when the app goes to the background, true when it comes back.
    void setFocusHandler(std::function<void(bool foreground)> handler) { focusHandler_ = std::move(handler); }
    void setResizeHandler(std::function<void(int, int)> handler) { resizeHandler_ = std::move(handler); }

    /// Sees every call that reaches the router from outside, once (a key that a pad button stands
    /// for is not seen again), before it acts. Empty stops recording.
    void setRecorder(std::function<void(const InputRecord&)> recorder) { recorder_ = std::move(recorder); }
    /// Makes a recorded call again.
    void play(const InputRecord& record);
    /// The touches and holds down now.
    HeldInput heldInput() const;
    /// Puts held touches and holds back as they were, telling no listener (they began before).
    void restoreHeldInput(const HeldInput& held);

private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    void deliver(Phase phase, const std::vector<int>& ids, const std::vector<Vec2>& points);
    std::vector<Vec2> toPoints(const std::vector<Vec2>& pixels) const;
    Vec2 halfTouchPoint(bool right) const;
    /// One source (a key or a pad control) holds or lets go of a half; the half's touch lifts when
    /// its last source lets go.
    void holdHalf(bool right, int source, bool held);
    bool steering() const;
    /// A key while a field types: true when the field took it.
    bool typingKey(KeyCode code, bool pressed);
    void keyFrom(KeyCode code, bool pressed, bool fromPad);
    /// Entry of an outside call: hands it to the recorder unless an outer call is already running.
    class Entry;

    const ScreenGeometry* view_;  // observer: the view owns this router
    std::map<int, RefPtr<Touch>> active_;
    std::set<int> leftHolds_, rightHolds_;  // what holds each half: key codes, pad sources
    FocusNavigator focus_;
    float stickX_ = 0, stickY_ = 0;
    bool quit_ = false;
    bool foreground_ = true;
    std::function<void(bool)> focusHandler_;
    std::function<void(int, int)> resizeHandler_;
    std::function<void(const InputRecord&)> recorder_;
    std::function<void(bool)> textInputHandler_;
    TextInputTarget* textTarget_ = nullptr;
    int entryDepth_ = 0;
};

/// Engine key code for a script or command-line name ("left", "a", "back", "escape", "space"...);
/// KeyCode::None for an unknown name.
KeyCode keyCodeFromName(const std::string& name);

}  // namespace zen
