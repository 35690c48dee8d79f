// Test runner: the suite runs headless whether started by ctest or by hand.
#include <gtest/gtest.h>

#include <cstdlib>

#ifdef ZORVANE_KEEP_GL_DRIVERS
#include <dlfcn.h>
#endif

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
#ifdef ZORVANE_KEEP_GL_DRIVERS
    // Sanitizer builds: keep Mesa's drivers mapped after EGL lets go of them, so leak reports inside
    // them carry a module name that tests/sanitizers/lsan.supp can match.
    for (const char* lib : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                            "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"})
        dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
