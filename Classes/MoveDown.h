// MoveDown — component of the scroll layer: removes any child that fell more than its own
// height below the screen (a backstop; course upkeep normally removes items earlier).
#pragma once

#include "engine/scene/Scene.h"

class HelloWorld;

class MoveDown : public zen::Component {
public:
    /// `screenHeight` is kept for callers' symmetry; the removal test does not need it.
    explicit MoveDown(float screenHeight);
    static MoveDown* create(float screenHeight);
    /// The scene whose course rides on the layer: removed items lose their bodies, and a removed
    /// background or bush gets its successor. Without a scene, children are only removed.
    void setScene(HelloWorld* scene) { scene_ = scene; }
    void update(float dt) override;

private:
    HelloWorld* scene_ = nullptr;  // not retained: the scene owns the layer
};
