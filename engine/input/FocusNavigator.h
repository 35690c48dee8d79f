// FocusNavigator — plays every on-screen button without a pointer. Tab and the arrow keys (or a pad's
// D-pad) move a focus ring between the buttons a touch could reach; Enter or Space (the pad's A)
// presses the focused one by holding a touch on its centre while the key is down, so the button
// shows its pressed look and fires exactly as it would for a finger.
//
// Reachable buttons: enabled menu items with an action in enabled, shown menus and touch-enabled
// push buttons that are not covered by a picture drawn above them (an alert, a pause page); while a
// modal menu (Menu::setModal) is shown, only the topmost one's items. In a scene that steers
// with Left/Right (see Scene::setKeyboardSteering) those two keys stay with the game and only Tab,
// Up and Down move the focus. Natural order: rows from the top, left to right within a row.
#pragma once

#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/Node.h"

namespace zen {

class InputRouter;
class Scene;

class FocusNavigator {
public:
    /// Touch id the navigator presses buttons with.
    static constexpr int kFocusTouch = 102;
    enum class Move { Next, Previous, Up, Down, Left, Right };

    explicit FocusNavigator(InputRouter& router) : router_(router) {}
    ~FocusNavigator();

    /// Handles one key; true when the key was used for the focus (the game does not see it).
    bool handleKey(KeyCode code, bool pressed);
    /// Moves the focus (the first move shows the ring on the first button); false when nothing can
    /// take it.
    bool move(Move move);
    /// Holds (true) or lets go (false) of the touch on the focused button; false with no focus.
    bool press(bool down);
    /// Forgets a press under way without releasing it (its touch is being cancelled).
    void dropPress() { pressing_ = false; }

    /// The focused button while it is still reachable, else null.
    Node* focused();
    /// The buttons that can take the focus now, in natural order.
    std::vector<Node*> candidates() const;
    /// The node drawing the ring (the director draws it over the scene).
    Node* ringNode();
    /// Forgets the focus (a new scene starts without a ring).
    void clear();

private:
    /// The focus, forgotten when it is not among `reachable` (or the scene changed).
    Node* focusedAmong(const std::vector<Node*>& reachable);
    InputRouter& router_;
    RefPtr<Node> focused_;
    RefPtr<Node> ring_;
    Scene* scene_ = nullptr;  // observer: the scene the focus belongs to; compared only
    bool pressing_ = false;
    Vec2 pressPoint_;
};

/// True when the key moves the focus in a scene that does (steering) or does not steer with keys.
bool isFocusKey(KeyCode code, bool steering);

}  // namespace zen
