// Test runner: the suite runs headless whether started by ctest or by hand, and sanitizer builds
// carry their own options, so no environment has to be set up for them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#ifdef ZORVANE_SANITIZE_BUILD
#include <dlfcn.h>

extern "C" {
const char* __asan_default_options() { return "detect_leaks=1"; }
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
// Leaks inside system libraries the suite cannot free: Mesa's GL drivers and SDL's bookkeeping.
const char* __lsan_default_suppressions() {
    return "leak:libSDL2-2.0.so\n"
           "leak:libEGL_mesa\n"
           "leak:libGLX_mesa\n"
           "leak:swrast_dri\n"
           "leak:libgallium\n"
           "leak:libLLVM\n";
}
}
#endif

#ifdef ZORVANE_TSAN_BUILD
extern "C" {
const char* __tsan_default_options() { return "halt_on_error=1:second_deadlock_stack=1"; }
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
    // Keep Mesa's drivers mapped after EGL lets go of them, so a leak inside them is reported with
    // a module name that the suppressions above can match.
    for (const char* lib : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                            "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"})
        dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    // The runner owns SDL for the whole process: apps and fixtures booted by the tests only start
    // and stop their own subsystems, so tests can run in any order in one process.
    SDL_Quit();
    return rc;
}
