// ChildIteration — visiting a node's children while the visit may remove any of them.
#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace Game {

/// What a visit asks of the walk.
enum class Walk { Continue, Stop };

/// Calls `visit(child)` for each child `parent` has when the walk starts. Every child is held for
/// the whole walk, and one no longer under `parent` when its turn comes (an earlier visit removed
/// it) is skipped: a visit may remove itself or any other child, and may add new ones (not visited).
template <typename Visit>
void forEachChildHeld(zen::Node* parent, Visit visit) {
    if (!parent) return;
    const std::vector<zen::RefPtr<zen::Node>> held(parent->getChildren().begin(), parent->getChildren().end());
    for (const zen::RefPtr<zen::Node>& child : held) {
        if (child->getParent() != parent) continue;
        if (visit(child.get()) == Walk::Stop) return;
    }
}

}  // namespace Game
