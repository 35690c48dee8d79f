#include "MoveDown.h"

#include <box2d/box2d.h>

#include "HelloWorldScene.h"

using namespace zen;

MoveDown::MoveDown(float screenHeight) : Component("MoveDown") { (void)screenHeight; }

MoveDown* MoveDown::create(float screenHeight) { return autoreleased(new MoveDown(screenHeight)); }

void MoveDown::update(float) {
    Node* layer = getOwner();
    if (!layer) return;
    const std::vector<Node*> children = layer->getChildren();
    for (Node* child : children) {
        const Vec2 world = layer->convertToWorldSpace(child->getPosition());
        if (world.y < -child->getBoundingBox().size.height) {
            // A removed item's body would otherwise stay in the world, linked to a dead sprite.
            auto* body = static_cast<b2Body*>(child->getUserData());
            child->retain();
            layer->removeChild(child, true);
            if (body && scene_) scene_->destroyBody(body);
            child->release();
        }
    }
}
