// WebScores — the browser's side of the score server, as the desktop's ScoresClient but without
// a thread: a finished game is written whole to the queue folder in the persistent data folder
// (IndexedDB), then sent by the browser's fetch from the main thread, oldest first, one at a time;
// a game leaves the queue only when the server answered it for good, so a game played offline or
// in a tab closed mid-request is sent at a later start, and the server counts it once. Answers
// reach the game through the main-thread queue, inside a frame.
#pragma once

#include "engine/platform/Application.h"
#include "host/CommandLine.h"

namespace web {

/// Adds the score client to the app's hooks: with a server set (--scores-url, kept as the stored
/// "ScoresUrl") finished games are recorded and sent. Without one nothing changes.
void addScoreHooks(zen::Application::Hooks& hooks, const host::Options& options);
/// Before the app shuts down: answers still on their way are dropped (their games stay queued).
void stopScores();

}  // namespace web
