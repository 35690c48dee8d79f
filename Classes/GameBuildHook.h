// GameBuildHook — lets the host see the moment a game is built, before its first random draw (a
// replay records the random state there, and playing one back sets it there).
#pragma once

#include <functional>

namespace Game {

/// Runs at the start of every game's build; empty removes it.
void setBuildHook(std::function<void()> hook);
void runBuildHook();

}  // namespace Game
