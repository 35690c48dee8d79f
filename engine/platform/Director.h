// Director — runs the frame: scene changes, scheduler tick (actions, per-frame updates, timers),
// main-thread queue, render, autorelease. One process-wide instance.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/scene/EngineServices.h"

namespace zen {

class ActionManager;
class EventDispatcher;
class GLView;
class Node;
class Renderer;
class Scene;
class Scheduler;

class Director : public EngineServices {
public:
    static Director* getInstance();

    GLView* getOpenGLView() const { return view_.get(); }
    bool hasScreen() const override { return view_ != nullptr; }
    /// Takes the view (held until reset) and sets up the renderer for it.
    void setOpenGLView(GLView* view);

    /// Target seconds per frame for the real clock (default 1/60).
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    /// Pixels of the chosen picture bucket per design point.
    /// Also what the texture cache loads pictures for.
    void setContentScaleFactor(float scale);
    float getContentScaleFactor() const override { return contentScale_; }
    /// Visible design size and its origin, in points.
    Size getVisibleSize() const override;
    Vec2 getVisibleOrigin() const;

    /// Starts the first scene.
    void runWithScene(Scene* scene);
    /// Replaces the running scene at the start of the next frame; the old one is destroyed then.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const override { return running_; }
    /// True when a replacement waits for the next frame.
    bool hasPendingScene() const { return next_ != nullptr; }

    /// A node drawn after the running scene every frame, in a pass of its own so nothing of the
    /// scene covers it (the message-box overlay). It is not part of any scene: it runs (actions,
    /// schedules) from now on and stays across scene changes until replaced or reset. Retained;
    /// null removes it.
    void setOverlayNode(Node* node);
    Node* getOverlayNode() const override { return overlay_; }

    /// Stops and restarts the frame loop (the app keeps pumping events while stopped).
    void stopAnimation() { animating_ = false; }
    void startAnimation();
    bool isAnimating() const { return animating_; }

    Scheduler* getScheduler() const override { return scheduler_.get(); }
    ActionManager* getActionManager() const override { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const override { return dispatcher_.get(); }
    Renderer* getRenderer() const { return renderer_.get(); }

    /// One frame with the given dt (seconds): pending scene, actions, scheduler tick (per-frame
    /// updates, then timers), main-thread queue, render (when enabled and a view exists: the
    /// scene, then the overlay node), autorelease pool. Does nothing while the loop is stopped.
    /// The caller presents the frame.
    void drawFrame(float dt);
    /// Skips visiting and drawing in drawFrame (fast simulation); on by default.
    void setRenderingEnabled(bool enabled) { renderingEnabled_ = enabled; }
    bool isRenderingEnabled() const override { return renderingEnabled_; }
    /// Frames run since start.
    uint64_t getTotalFrames() const { return frames_; }
    /// dt of the frame being run.
    float getDeltaTime() const override { return dt_; }
    /// Asks the application loop to end after this frame.
    void end() { quitRequested_ = true; }
    bool isQuitRequested() const { return quitRequested_; }
    /// Destroys the overlay node, the running and pending scenes, every action, schedule and
    /// listener, the waiting main-thread work, the sprite-frame and texture caches, the renderer
    /// and the view, and resets the frame count; a later boot starts clean (tests boot many apps
    /// in one process).
    void reset();

private:
    Director();
    ~Director();
    void setNextScene();

    RefPtr<GLView> view_;
    double interval_ = 1.0 / 60.0;
    float contentScale_ = 1.0f;
    RefPtr<Scene> running_;
    RefPtr<Scene> next_;
    RefPtr<Node> overlay_;
    bool animating_ = true;
    bool renderingEnabled_ = true;
    bool quitRequested_ = false;
    uint64_t frames_ = 0;
    float dt_ = 0;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace zen
