// MoveDown — the scroll layer's backstop removal of children far below the screen.
#include "MoveDown.h"

#include <box2d/box2d.h>

#include "ChildIteration.h"
#include "HelloWorldScene.h"

using namespace zen;

MoveDown::MoveDown(float screenHeight) : Component("MoveDown") {
    (void)screenHeight;
}

MoveDown* MoveDown::create(float screenHeight) {
    return autoreleased(new MoveDown(screenHeight));
}

void MoveDown::update(float) {
    Node* layer = getOwner();
    if (!layer) return;
    Game::forEachChildHeld(layer, [this, layer](Node* child) {
        const Vec2 world = layer->convertToWorldSpace(child->getPosition());
        if (world.y >= -child->getBoundingBox().size.height) return Game::Walk::Continue;
        const std::string name = child->getName();
        // A removed item's body would otherwise stay in the world, linked to a dead sprite.
        if (!scene_) {
            layer->removeChild(child, true);
            return Game::Walk::Continue;
        }
        scene_->removeNodeWithBody(child);
        // The course keeps two backgrounds and two bushes a side; one that slipped past the upkeep
        // (a long stalled frame at speed) still gets its successor, or the column would stay short.
        if (name == "background") {
            scene_->addBackground(true);
        } else if (name == "bushLeft") {
            scene_->addLeftBush();
        } else if (name == "bushRight") {
            scene_->addRightBush();
        } else if (name == "ring" && scene_->ringForwardSprite) {
            scene_->ringForwardSprite->setVisible(false);
        }
        return Game::Walk::Continue;
    });
}
