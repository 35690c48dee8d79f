// EngineState — one call that puts the engine's process-wide services back to a fresh process's
// state, so runs that share a process (the test driver's apps) start alike.
//
// What stays global, and why, is listed in docs/architecture.md ("Process-wide state").
#pragma once

namespace zen {

/// Ends the running scene and every frame service (Director::reset: scenes, actions, timers,
/// listeners, the main-thread queue, sprite frames, textures, the renderer and the view), closes the
/// settings store, puts audio back on the recording backend with an empty call log, clears the
/// message boxes, the host-bridge call log and the asset search path, restores the default view
/// options and GL context attributes, and restarts the engine's random series.
///
/// Left alone, because the process owner holds them: SDL itself, the Application object, methods
/// registered on the host bridge, observers and presenters set by the host, the log level and sink.
/// Call it only while no app is booted (before Application::boot or after shutdown).
void resetEngineState();

}  // namespace zen
