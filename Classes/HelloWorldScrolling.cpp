// HelloWorld: the scroll layer — backgrounds stacked with a 5-point overlap and a column of bushes
// on each side; the thrust moves the whole layer down, which is the climb.
#include "GameConstants.h"
#include "HelloWorldScene.h"
#include "MoveDown.h"
#include "engine/base/Log.h"

using namespace zen;

// Callers think in screen positions, while the layer has moved down; the conversion bridges the
// two. With an unscaled layer at y = -300, screen y 500 becomes local y 800. The ratio (0, 1) is
// for a layer that scrolls vertically only.
void HelloWorld::addToScrollLayer(Node* child, int z, Vec2 screenPosition) {
    const Vec2 local = scrollLayer->convertToNodeSpace(screenPosition);
    child->setPosition(local);
    scrollLayer->addChild(child, z, Vec2(0, 1), local);
}

// Lays the bottom row by hand, then stacks one more row on it. The hand-made row is required:
// addBush adds nothing unless a bush of the same name is already there.
void HelloWorld::addLayerMoveDown() {
    const float w = screenSize.width;
    scrollLayer = ParallaxNode::create();
    scrollLayer->setName("scrollLayer");
    MoveDown* moveDown = MoveDown::create(screenSize.height);
    moveDown->setScene(this);
    scrollLayer->addComponent(moveDown);
    addChild(scrollLayer, Game::Z::ScrollLayer);

    Sprite* left = MenuHelpers::frameSprite("Bush_1.png");
    left->setFlippedX(true);
    // addBush looks the previous bush up by this name, so the two must match.
    left->setName("bushLeft");
    const Size leftSize = left->getBoundingBox().size;
    addToScrollLayer(left, Game::ScrollZ::Bush, Vec2(leftSize.width / 2, leftSize.height / 2));

    Sprite* right = MenuHelpers::frameSprite("Bush_1.png");
    right->setName("bushRight");
    const Size rightSize = right->getBoundingBox().size;
    addToScrollLayer(right, Game::ScrollZ::Bush, Vec2(w - rightSize.width / 2, rightSize.height / 2));

    Sprite* first = MenuHelpers::frameSprite(backgroundNames[backgroundIndex]);
    first->setName("background");
    addToScrollLayer(first, Game::ScrollZ::Background, Vec2(w / 2, first->getBoundingBox().size.height / 2));
    addHurdle(true);
    // addBackground reads the name at this index, so without the step it would repeat the first
    // frame.
    ++backgroundIndex;

    addLeftBush();
    addRightBush();
    addBackground(false);
}

void HelloWorld::addBackground(bool playSound) {
    // An index outside the plan restarts it at slot 0 instead of reading past the list.
    if (backgroundIndex < 0 || backgroundIndex >= static_cast<int>(backgroundNames.size())) {
        ZLOG_ERROR("HelloWorld", "background slot %d out of the plan; starting the pass again", backgroundIndex);
        backgroundIndex = 0;
    }
    const std::string& frame = backgroundNames[backgroundIndex];
    if (scrollLayer->getChildrenCount() == 0) return;
    Node* highest = nullptr;
    // Heights are not compared: the last match wins, which relies on the children being listed in
    // the order they were added.
    for (Node* child : scrollLayer->getChildren())
        if (child->getName() == "background") highest = child;
    float y0 = 0, h0 = 0;
    if (highest) {
        // Converted to world space because addToScrollLayer expects a screen position. A centre at
        // 400 and a height of 800 put the next centre at 1195, so its lower edge, 795, lies 5
        // under the old top.
        y0 = scrollLayer->convertToWorldSpace(highest->getPosition()).y;
        h0 = highest->getBoundingBox().size.height;
    }
    Sprite* background = MenuHelpers::frameSprite(frame);
    background->setName("background");
    if (backgroundIndex == 9) background->setFlippedY(true);
    // Backgrounds share one height, so the next centre is one height up, less the overlap.
    addToScrollLayer(background, Game::ScrollZ::Background, Vec2(screenSize.width / 2, y0 + h0 - 5));
    addHurdle(false);
    levelUpBookkeeping(playSound);
}

// Places one bush above the existing one on that side, choosing its frame by theme and by position
// in the pass.
void HelloWorld::addBush(bool left) {
    const char* name = left ? "bushLeft" : "bushRight";
    if (scrollLayer->getChildrenCount() == 0) return;
    Node* existing = scrollLayer->getChildByName(name);
    if (!existing) return;
    const float y0 = scrollLayer->convertToWorldSpace(existing->getPosition()).y;
    const float h0 = existing->getBoundingBox().size.height;

    const int t = theme;
    const Game::ThemeStyle& style = Game::themeStyle(t);
    std::string frame;
    bool flip = false;
    // Only the first slot of a pass can take a joining frame, which carries two theme numbers.
    if (backgroundIndex == 0 && style.joinBushes) {
        // With a board the pair ending in this theme, during the speed boost the pair starting in it.
        const bool board = boardSprite->getName() == "board";
        // For theme 3 on the left this gives Bush_23_Left.png with a board and Bush_34_Left.png
        // without.
        const int a = board ? t - 1 : t, b = board ? t : t + 1;
        frame = formatString(left ? "Bush_%d%d_Left.png" : "Bush_%d%d_Right.png", a, b);
    } else if (style.mirroredBush) {
        // One picture serves both sides, so the left one is flipped.
        frame = formatString("Bush_%d.png", t);
        flip = left;
    } else {
        frame = formatString(left ? "Bush_%d_Left.png" : "Bush_%d_Right.png", t);
    }
    Sprite* bush = MenuHelpers::frameSprite(frame);
    bush->setFlippedX(flip);
    bush->setName(name);
    const Size size = bush->getBoundingBox().size;
    // Uses the new bush's own width, so frames of different widths still sit flush with the screen
    // edge.
    const float x = left ? size.width / 2 : screenSize.width - size.width / 2;
    addToScrollLayer(bush, Game::ScrollZ::Bush, Vec2(x, y0 + h0 - 5));
}

void HelloWorld::addLeftBush() {
    addBush(true);
}
void HelloWorld::addRightBush() {
    addBush(false);
}
