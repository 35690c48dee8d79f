// WebClimb — the benchmark's long climb, played inside the browser's frame loop.
#pragma once

namespace web {

/// Fewer than 1 step stops it. With `traceMarks`, each frame is marked in the browser's trace at its start and end.
void startClimb(int stepsPerAnimationFrame, bool traceMarks);
/// Game frames per animation frame while the climb runs; 0 when it does not.
int climbSteps();
/// Presses and lets go before frame `frame` runs.
void climbBeforeFrame(long frame);
/// Records the frame's main-thread milliseconds, its theme and (at a theme change) the memory.
void climbAfterFrame(long frame, double ms);

}  // namespace web
