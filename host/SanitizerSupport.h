// Sanitizer builds: leak suppressions for system libraries the game cannot free, shared by the game
// binary and the test runner, and the pinning that lets them match.
#pragma once

#ifdef ZORVANE_SANITIZE_BUILD
#include <dlfcn.h>

namespace host::sanitizer {

// Each names the module the leak is in, so a leak in the game's own code still fails the run.
inline const char* leakSuppressions() {
    return "leak:libSDL2-2.0.so\n"
           "leak:libdbus-1.so\n"  // SDL's session-bus connection of a windowed run
           "leak:libEGL_mesa\n"
           "leak:libGLX_mesa\n"
           "leak:swrast_dri\n"
           "leak:libgallium\n"
           "leak:libLLVM\n";
}

// Keeps Mesa's drivers mapped after EGL lets go of them: a leak inside one is then reported with
// its module name (not "<unknown module>"), which the suppressions above match.
inline void pinGLDrivers() {
    for (const char* lib : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                            "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"})
        dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
}

}  // namespace host::sanitizer

#define ZORVANE_SANITIZER_DEFAULTS                   \
    extern "C" {                                     \
    const char* __asan_default_options() {           \
        return "detect_leaks=1";                     \
    }                                                \
    const char* __ubsan_default_options() {          \
        return "print_stacktrace=1:halt_on_error=1"; \
    }                                                \
    const char* __lsan_default_suppressions() {      \
        return host::sanitizer::leakSuppressions();  \
    }                                                \
    }
#endif
