// MessageBoxOverlay — the desktop presenter of message boxes: a dimmed screen and a rounded card
// with the title, the wrapped text and a hint, drawn by the director after the running scene.
//
// Boxes queue and show one at a time. A click, a touch or any key closes the one shown as soon as
// it has been drawn once (so a double tap cannot close the next box before it was ever seen). While a
// box is up, new touches and key presses are taken from the game, and so are the rest of those
// gestures (moves, releases) even after the box has gone; touches and keys held from before the
// box still reach the game, so nothing stays stuck. The game keeps running underneath.
#pragma once

#include <deque>
#include <set>

#include "engine/input/EventDispatcher.h"
#include "engine/platform/MessageBox.h"
#include "engine/scene/Node.h"

namespace zen {

class MessageBoxOverlay : public Node, public InputFilter {
public:
    /// Node names, for tests and dumps.
    static constexpr const char* kName = "MessageBoxOverlay";
    static constexpr const char* kDialogName = "MessageBox";
    static constexpr const char* kTitleName = "MessageBoxTitle";
    static constexpr const char* kTextName = "MessageBoxText";

    /// An idle overlay (invisible until a box comes); autoreleased.
    static MessageBoxOverlay* create();
    ~MessageBoxOverlay() override;

    /// Queues a box; it shows at once when none is up.
    void enqueue(const MessageBoxRecord& box);
    /// Closes the box shown; the next waiting one comes up.
    void dismiss();
    bool isShowing() const { return !queue_.empty(); }
    /// The box shown, or null.
    const MessageBoxRecord* getShownBox() const { return queue_.empty() ? nullptr : &queue_.front(); }
    /// The box shown first, then those waiting.
    const std::deque<MessageBoxRecord>& getBoxes() const { return queue_; }
    /// Boxes waiting behind the one shown.
    size_t getWaitingCount() const { return queue_.empty() ? 0 : queue_.size() - 1; }
    /// Seconds the box shown has been up.
    float getShownSeconds() const { return shownFor_; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void filterTouches(TouchPhase phase, std::vector<Touch*>& touches) override;
    bool filterKey(KeyCode code, bool pressed) override;

private:
    MessageBoxOverlay() = default;
    /// Builds the dialog of the front box (needs a view for the visible size); false when it cannot yet.
    bool buildDialog();
    void closeDialog();
    /// Keeps the dim covering the screen and the card centred when the visible area changes.
    void fitToScreen();
    /// Input closes the box once it has been drawn.
    void dismissByInput();
    /// A box is up, or one was closed by input this frame (the rest of that gesture is taken too).
    bool takesNewInput() const { return isShowing() || closedThisFrame_; }

    std::deque<MessageBoxRecord> queue_;
    Node* dialog_ = nullptr;  // observer: a child while a box is drawn
    Node* dim_ = nullptr;     // observer: in dialog_
    Node* card_ = nullptr;    // observer: in dialog_
    Rect fittedTo_;           // visible area (points) the dialog was laid out for
    float shownFor_ = 0;
    bool drawn_ = false;  // the front box's dialog has been on screen for a frame
    bool closedThisFrame_ = false;
    std::set<int> takenTouches_;
    std::set<KeyCode> takenKeys_;
};

/// Presents every message box on the director's overlay (made on the first box, again after a
/// director reset). Boxes are still recorded and logged.
void installMessageBoxOverlay();
/// Back to record-and-log only; the overlay is removed.
void uninstallMessageBoxOverlay();
/// The overlay the presenter draws on, or null when none exists yet.
MessageBoxOverlay* getMessageBoxOverlay();

}  // namespace zen
