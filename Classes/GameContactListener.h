// GameContactListener — hands every contact the physics world reports to the gameplay scene.
#pragma once

#include <box2d/box2d.h>

class HelloWorld;

/// Box2D contact listener of a game's world. Begin and end events go to the scene unchanged;
/// pre- and post-solve do nothing. The scene is not owned.
class GameContactListener : public b2ContactListener {
public:
    /// The scene that receives the events (may be null: events are then dropped).
    void setParent(HelloWorld* scene) { scene_ = scene; }
    HelloWorld* getParent() const { return scene_; }

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* /*contact*/, const b2Manifold* /*oldManifold*/) override {}
    void PostSolve(b2Contact* /*contact*/, const b2ContactImpulse* /*impulse*/) override {}

private:
    HelloWorld* scene_ = nullptr;
};
