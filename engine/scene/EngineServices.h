// EngineServices — what engine code asks of the loop that runs it: the scheduler, the action
// manager and the event dispatcher, and the state of the frame (running scene, overlay, visible
// size, content scale, dt, whether frames are drawn). The platform layer's Director provides them and installs itself
// when it is made; nothing below the platform layer names the Director.
//
// A node keeps the services installed when it was made (as a physics body keeps its world), so
// what it schedules or runs before it joins a scene waits, paused, in the same scheduler and action
// manager that run it once it enters. Engine objects that are not nodes (the event dispatcher's
// ordering, the input router, the focus ring) ask the installed services.
#pragma once

#include "engine/base/Math.h"

namespace zen {

class ActionManager;
class EventDispatcher;
class Node;
class Scene;
class Scheduler;

class EngineServices {
public:
    virtual Scheduler* getScheduler() const = 0;
    virtual ActionManager* getActionManager() const = 0;
    virtual EventDispatcher* getEventDispatcher() const = 0;
    virtual Scene* getRunningScene() const = 0;
    /// The node drawn over the running scene (message boxes), or null.
    virtual Node* getOverlayNode() const = 0;
    /// The visible design area in points: what a screen built now lays itself out for.
    virtual Size getVisibleSize() const = 0;
    /// Pixels of the chosen picture bucket per design point.
    virtual float getContentScaleFactor() const = 0;
    /// dt of the frame being run.
    virtual float getDeltaTime() const = 0;
    /// Whether a screen (the platform's view) exists to show frames on.
    virtual bool hasScreen() const = 0;
    /// False while frames are run without drawing (render targets then draw nothing either).
    virtual bool isRenderingEnabled() const = 0;

    /// The services nodes made from now on use (not owned; null uninstalls). Returns the ones it
    /// replaces, so a test can put them back.
    static EngineServices* install(EngineServices* services);
    /// The installed services, or null before any were installed.
    static EngineServices* installed();

protected:
    ~EngineServices() = default;
};

}  // namespace zen
