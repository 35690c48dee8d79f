// Test runner: the suite runs headless whether started by ctest or by hand, and sanitizer builds
// carry their own options, so no environment has to be set up for them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/SanitizerSupport.h"

#ifdef ZORVANE_SANITIZE_BUILD
ZORVANE_SANITIZER_DEFAULTS
#endif

#ifdef ZORVANE_TSAN_BUILD
extern "C" {
const char* __tsan_default_options() {
    return "halt_on_error=1:second_deadlock_stack=1";
}
// Mesa's software rasteriser runs its own uninstrumented worker threads; what they share with the
// GL calls of the main thread is Mesa's business, not the game's.
const char* __tsan_default_suppressions() {
    return "race:swrast_dri.so\n"
           "race:libgallium\n"
           "race:libLLVM\n";
}
}
#endif

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
#ifdef ZORVANE_SANITIZE_BUILD
    host::sanitizer::pinGLDrivers();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    // The runner owns SDL for the whole process: apps and fixtures booted by the tests only start
    // and stop their own subsystems, so tests can run in any order in one process.
    SDL_Quit();
    return rc;
}
