// Scene — the root of what the director runs. Layer (a full-screen node game scenes derive from)
// and Component (per-frame behaviour on a node) come with it.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"

namespace zen {

/// The visible size a screen built now lays itself out for, from the node's services (the default
/// design size, 2048 × 1536, while none are installed).
Size visibleSizeFor(const Node& node);

/// The root of a running graph. Content size = the visible size; anchor (0, 0).
class Scene : public Node {
public:
    static Scene* create();
    /// Whether Left/Right (and a pad's shoulders, stick and D-pad sides) hold the screen halves, as
    /// in play (on by default). Scenes made only of buttons turn it off: those keys then move the
    /// focus ring between the buttons.
    void setKeyboardSteering(bool on) { keyboardSteering_ = on; }
    bool isKeyboardSteering() const { return keyboardSteering_; }

    /// The colour of the whole frame before the scene draws: it shows on the bars around the
    /// visible area when the window's shape is outside the allowed range. Black by default.
    void setBarColor(const Color4F& color) { barColor_ = color; }
    const Color4F& getBarColor() const { return barColor_; }

protected:
    Scene();
    bool keyboardSteering_ = true;

private:
    Color4F barColor_{0, 0, 0, 1};
};

}  // namespace zen
