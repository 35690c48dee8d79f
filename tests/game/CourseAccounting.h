// What the gameplay scene's world must hold, for checks that run the game for a long time.
#pragma once

#include <box2d/box2d.h>

#include "HelloWorldScene.h"

namespace gameplay {

/// Bodies the world should hold: one per course item on the layer, the board, the ball, the booster
/// of boards 10 and 11 and the static side walls.
inline int expectedBodies(const HelloWorld* g) {
    int items = 0;
    for (zen::Node* child : g->scrollLayer->getChildren())
        if (child->getUserData()) ++items;
    return items + 2 + (g->gearBody ? 1 : 0) + 1;
}

/// Every course item's body points back at the item.
inline bool pairedBothWays(const HelloWorld* g) {
    for (zen::Node* child : g->scrollLayer->getChildren()) {
        auto* body = static_cast<b2Body*>(child->getUserData());
        if (body && reinterpret_cast<zen::Node*>(body->GetUserData().pointer) != child) return false;
    }
    return true;
}

}  // namespace gameplay
