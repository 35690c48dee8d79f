// Test runner: the suite runs headless whether started by ctest or by hand, and sanitizer builds
// carry their own options, so no environment has to be set up for them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/SanitizerSupport.h"

#ifdef ZORVANE_SANITIZE_BUILD
ZORVANE_SANITIZER_DEFAULTS
#endif

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
#ifdef ZORVANE_SANITIZE_BUILD
    host::sanitizer::pinGLDrivers();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
