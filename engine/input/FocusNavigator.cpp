// FocusNavigator — keyboard and pad focus over the running scene's buttons, and the ring that shows it.
#include "engine/input/FocusNavigator.h"

#include <algorithm>
#include <cmath>

#include "engine/input/InputRouter.h"
#include "engine/render/DrawPrimitives.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Button.h"
#include "engine/scene/EngineServices.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace zen {

namespace {

// The scene the installed services run (null without services).
Scene* runningScene() {
    const EngineServices* services = EngineServices::installed();
    return services ? services->getRunningScene() : nullptr;
}

// The whole parent chain counts: a visible node under a hidden parent is not on screen.
bool shown(const Node* node) {
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// A node counts as its own ancestor, since the walk starts at the node itself. The covering test
// in candidates() relies on this to skip a button's own picture and children.
bool isAncestor(const Node* maybeAncestor, const Node* node) {
    for (const Node* n = node; n; n = n->getParent())
        if (n == maybeAncestor) return true;
    return false;
}

// Under rotation any of the four corners can be the extreme one, so all are transformed. A turned
// node gets a larger upright box: a 100 by 100 square at 45 degrees gives one about 141 wide.
Rect worldBox(const Node* node) {
    const Size s = node->getContentSize();
    const AffineTransform t = node->getNodeToWorldTransform();
    const Vec2 corners[4] = {t.apply({0, 0}), t.apply({s.width, 0}), t.apply({0, s.height}),
                             t.apply({s.width, s.height})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vec2 centreOf(const Node* node) {
    const Rect r = worldBox(node);
    return {r.getMidX(), r.getMidY()};
}

bool contains(const Rect& r, Vec2 p) {
    return p.x >= r.getMinX() && p.x <= r.getMaxX() && p.y >= r.getMinY() && p.y <= r.getMaxY();
}

bool isButton(Node* node) {
    if (auto* item = dynamic_cast<MenuItem*>(node)) {
        auto* menu = dynamic_cast<Menu*>(item->getParent());
        // A picture set in a menu without an action is no button to a player.
        return menu && menu->isEnabled() && item->isEnabled() && item->hasCallback();
    }
    if (auto* button = dynamic_cast<Button*>(node)) return button->isTouchEnabled();
    return false;
}

// Nodes in the order they are drawn: global z first, then visit order (children below z 0, the
// node, the rest).
struct Drawn {
    Node* node;  // observer: a node of the running scene, during one walk
    float globalZ;
    size_t order;
};

// Returning on a hidden node drops its whole subtree. The split at z 0 needs the children sorted
// by local z, as the first loop stops at the first child that is not negative.
void collect(Node* node, std::vector<Drawn>& out) {
    if (!node->isVisible()) return;
    const std::vector<RefPtr<Node>>& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collect(children[i], out);
    out.push_back({node, node->getGlobalZOrder(), out.size()});
    for (; i < children.size(); ++i) collect(children[i], out);
}

// A picture drawn over the point hides it from a finger's eye: a sprite or colour layer, mostly opaque.
bool covers(const Node* node) {
    if (node->getDisplayedOpacity() < 128) return false;
    if (dynamic_cast<const ColorLayer*>(node)) return true;
    const auto* sprite = dynamic_cast<const Sprite*>(node);
    return sprite && sprite->getContentSize().width > 0 && sprite->getContentSize().height > 0;
}

// The ring: a thick rounded outline around the focused button, gently pulsing.
class FocusRing : public Node {
public:
    static FocusRing* create(FocusNavigator& navigator) { return autoreleased(new FocusRing(navigator)); }
    // Asks the navigator anew on each visit, so the ring vanishes once its button is unreachable.
    // The box is in world coordinates, so the visit context is not needed.
    void visit(Renderer& renderer, const VisitContext& context) override {
        (void)context;
        Node* target = navigator_.focused();  // gone when covered, hidden or disabled since
        if (!target) return;
        if (const EngineServices* services = getServices()) time_ += services->getDeltaTime();
        Rect box = worldBox(target);
        // Maps the sine from -1..1 to 0..1, so the margin swings between 10 and 14. At full pulse
        // a 100 by 40 button at (50, 50) gets a ring box at (36, 36), 128 by 68.
        const float pulse = 0.5f + 0.5f * std::sin(time_ * 6.0f);
        const float margin = 10 + 4 * pulse;
        const float thick = 8;
        box = {box.origin.x - margin, box.origin.y - margin, box.size.width + 2 * margin, box.size.height + 2 * margin};
        renderer.addCustomCommand(0, [box, thick, pulse] {
            // Dark rim under a bright one, so the ring reads on light and dark screens alike.
            const float a = 0.85f + 0.15f * pulse;
            // Both frames share the outer edge and grow inwards: the dark one is 14 thick and the
            // bright one covers its outer 8, leaving 6 of dark on the inside.
            drawFrame(box, thick + 6, Color4F(0.05f * a, 0.05f * a, 0.12f * a, a));
            drawFrame(box, thick, Color4F(1.0f * a, 0.86f * a, 0.2f * a, a));
        });
    }

private:
    static void drawFrame(const Rect& outer, float thick, const Color4F& color) {
        draw::setColor(color);
        const float x0 = outer.getMinX(), x1 = outer.getMaxX(), y0 = outer.getMinY(), y1 = outer.getMaxY();
        // The side bars stop short of the top and bottom bars by the thickness, so no corner is
        // drawn twice, which would show with a see-through colour.
        const Rect sides[4] = {{x0, y1 - thick, x1 - x0, thick},
                               {x0, y0, x1 - x0, thick},
                               {x0, y0 + thick, thick, y1 - y0 - 2 * thick},
                               {x1 - thick, y0 + thick, thick, y1 - y0 - 2 * thick}};
        for (const Rect& r : sides) {
            const Vec2 quad[4] = {{r.getMinX(), r.getMinY()},
                                  {r.getMaxX(), r.getMinY()},
                                  {r.getMaxX(), r.getMaxY()},
                                  {r.getMinX(), r.getMaxY()}};
            draw::triangleFan(quad, 4);
        }
    }
    explicit FocusRing(FocusNavigator& navigator) : navigator_(navigator) {}
    FocusNavigator& navigator_;
    float time_ = 0;
};

}  // namespace

bool isFocusKey(KeyCode code, bool steering) {
    switch (code) {
        case KeyCode::Tab:
        case KeyCode::Up:
        case KeyCode::Down:
            return true;
        case KeyCode::Left:
        case KeyCode::Right:
            return !steering;
        default:
            return false;
    }
}

FocusNavigator::~FocusNavigator() = default;

std::vector<Node*> FocusNavigator::candidates() const {
    std::vector<Node*> out;
    Scene* scene = runningScene();
    if (!scene) return out;
    std::vector<Drawn> drawn;
    collect(scene, drawn);
    // Stable, so nodes with equal global z keep the visit order from collect().
    std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) { return a.globalZ < b.globalZ; });
    // The topmost open dialog keeps the focus on its own buttons.
    const Node* dialog = nullptr;
    // There is no break on a match: later entries are drawn higher, so the last modal menu found
    // is the topmost.
    for (const Drawn& d : drawn)
        if (const auto* menu = dynamic_cast<const Menu*>(d.node);
            menu && menu->isModal() && menu->isEnabled() && menu->isRunning())
            dialog = menu;
    for (size_t i = 0; i < drawn.size(); ++i) {
        Node* node = drawn[i].node;
        if (!node->isRunning() || !isButton(node) || !shown(node)) continue;
        if (dialog && !isAncestor(dialog, node)) continue;
        const Rect box = worldBox(node);
        if (box.size.width <= 0 || box.size.height <= 0) continue;
        const Vec2 centre{box.getMidX(), box.getMidY()};
        bool hidden = false;
        // Only nodes drawn later can cover this one, and only the centre is tested because press()
        // touches there. A picture over just a corner leaves the button reachable.
        for (size_t j = i + 1; j < drawn.size() && !hidden; ++j) {
            const Node* above = drawn[j].node;
            if (isAncestor(node, above) || !covers(above)) continue;
            // A picture inside the same menu (another button) never hides one.
            if (node->getParent() && isAncestor(node->getParent(), above)) continue;
            hidden = contains(worldBox(above), centre);
        }
        if (!hidden) out.push_back(node);
    }
    // Rows from the top, left to right; a row holds buttons whose centres are close in height.
    const float rowTolerance = visibleSizeFor(*scene).height * 0.06f;
    std::stable_sort(out.begin(), out.end(), [rowTolerance](Node* a, Node* b) {
        const Vec2 pa = centreOf(a), pb = centreOf(b);
        // With a visible height of 640 the tolerance is 38.4, so centres at heights 300 and 330
        // share a row and are ordered by x. The greater y comes first because y grows upwards.
        if (std::fabs(pa.y - pb.y) > rowTolerance) return pa.y > pb.y;
        return pa.x < pb.x;
    });
    return out;
}

// The stored focus is checked when it is read, not when things change: a different running scene,
// or absence from the list, drops it here.
Node* FocusNavigator::focusedAmong(const std::vector<Node*>& reachable) {
    Scene* scene = runningScene();
    if (scene != scene_ ||
        (focused_ && std::find(reachable.begin(), reachable.end(), focused_.get()) == reachable.end())) {
        focused_ = nullptr;
        scene_ = scene;
    }
    return focused_.get();
}

Node* FocusNavigator::focused() {
    // Without a focus the walk over the scene is skipped; the empty list still lets the call note
    // a scene change.
    if (!focused_) return focusedAmong({});
    return focusedAmong(candidates());
}

Node* FocusNavigator::ringNode() {
    // Made on first use and kept. The ring holds a plain reference to this navigator, which must
    // outlive it.
    if (!ring_) ring_ = FocusRing::create(*this);
    return ring_.get();
}

void FocusNavigator::clear() {
    // A press under way is left alone: pressing_ and its point stay, so the key release still
    // lifts the touch.
    focused_ = nullptr;
}

bool FocusNavigator::move(Move move) {
    const std::vector<Node*> all = candidates();
    if (all.empty()) {
        clear();
        return false;
    }
    Node* current = focusedAmong(all);
    Node* next = nullptr;
    if (!current) {
        next = all.front();
    } else if (move == Move::Next || move == Move::Previous) {
        const auto it = std::find(all.begin(), all.end(), current);
        const long i = it - all.begin();
        const long n = static_cast<long>(all.size());
        // Previous adds n - 1 instead of subtracting 1, so the remainder never sees a negative:
        // with 3 buttons, index 0 goes to (0 + 2) % 3 = 2, the last one.
        next = all[static_cast<size_t>((i + (move == Move::Next ? 1 : n - 1)) % n)];
    } else {
        // The nearest button in that direction, preferring ones straight ahead.
        const Vec2 from = centreOf(current);
        const Vec2 dir = move == Move::Up     ? Vec2{0, 1}
                         : move == Move::Down ? Vec2{0, -1}
                         : move == Move::Left ? Vec2{-1, 0}
                                              : Vec2{1, 0};
        float best = 0;
        for (Node* candidate : all) {
            if (candidate == current) continue;
            const Vec2 c = centreOf(candidate);
            const float dx = c.x - from.x, dy = c.y - from.y;
            // For Right, a button 100 across and 30 up has ahead 100 and aside 30, so it scores
            // 160; one 120 straight across scores 120 and wins though it is farther away.
            const float ahead = dx * dir.x + dy * dir.y;
            const float aside = std::fabs(dx * dir.y - dy * dir.x);
            // Drops buttons level with or behind the current one, and those more than about 68
            // degrees off the direction.
            if (ahead <= 1.0f || aside > ahead * 2.5f) continue;
            const float score = ahead + aside * 2.0f;
            if (!next || score < best) {
                next = candidate;
                best = score;
            }
        }
        if (!next) return false;  // nothing that way: the focus stays
    }
    focused_ = next;
    scene_ = runningScene();
    return true;
}

bool FocusNavigator::press(bool down) {
    if (down) {
        Node* target = focused();
        // A repeated down while the touch is held reports success but starts no second touch.
        if (!target || pressing_) return target != nullptr;
        pressing_ = true;
        // Kept so that the release lands where the press did, even if the button or the focus has
        // moved meanwhile.
        pressPoint_ = centreOf(target);
        router_.touchDownAt(kFocusTouch, pressPoint_);
        return true;
    }
    // With no press to end, false lets the key release go on to the game.
    if (!pressing_) return false;
    pressing_ = false;
    router_.touchUpAt(kFocusTouch, pressPoint_);
    return true;
}

bool FocusNavigator::handleKey(KeyCode code, bool pressed) {
    Scene* scene = runningScene();
    const bool steering = !scene || scene->isKeyboardSteering();
    if (isFocusKey(code, steering)) {
        // The release is used up as well, so the game gets no key-up for a press it did not see.
        if (!pressed) return true;
        switch (code) {
            case KeyCode::Tab:
                // The result of move() is dropped: the key counts as used even when nothing could
                // take the focus.
                return move(Move::Next), true;
            case KeyCode::Up:
                return move(Move::Up), true;
            case KeyCode::Down:
                return move(Move::Down), true;
            case KeyCode::Left:
                return move(Move::Left), true;
            case KeyCode::Right:
                return move(Move::Right), true;
            default:
                return true;
        }
    }
    if (code == KeyCode::Enter || code == KeyCode::Space) {
        // The release does not ask for the focus first, so the touch is lifted even if the button
        // became unreachable while the key was down.
        if (!pressed) return press(false);
        if (focused()) return press(true);
        return false;  // nothing focused: the key is the game's
    }
    return false;
}

}  // namespace zen
