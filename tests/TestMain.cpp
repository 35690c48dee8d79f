// Test runner: the suite runs headless whether started by ctest or by hand, and sanitizer builds
// carry their own options, so no environment has to be set up for them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// A test that finds no offscreen GL context skips itself, so a laptop without Mesa still runs the
// rest. CI must have the real thing: there such a skip fails the run.
static int glSkipsInCI() {
    const char* ci = std::getenv("CI");
    if (!ci || std::strcmp(ci, "true") != 0) return 0;
    int skips = 0;
    const auto* unit = ::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit->total_test_suite_count(); ++s) {
        const auto* suite = unit->GetTestSuite(s);
        for (int t = 0; t < suite->total_test_count(); ++t) {
            const auto* info = suite->GetTestInfo(t);
            const auto* result = info->result();
            if (!result->Skipped()) continue;
            for (int p = 0; p < result->total_part_count(); ++p) {
                const std::string message = result->GetTestPartResult(p).message();
                if (message.find("no offscreen GL context") == std::string::npos) continue;
                std::fprintf(stderr, "CI: %s.%s skipped for want of a GL context (install Mesa)\n", suite->name(),
                             info->name());
                ++skips;
                break;
            }
        }
    }
    return skips;
}

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
#ifdef ZORVANE_SANITIZE_BUILD
    host::sanitizer::pinGLDrivers();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    if (glSkipsInCI() > 0) rc = 1;
    // The runner owns SDL for the whole process: apps and fixtures booted by the tests only start
    // and stop their own subsystems, so tests can run in any order in one process.
    SDL_Quit();
    return rc;
}
