// Shared by the fuzz targets: a quiet log, a scratch folder on the search path, and (for readers
// that end in a texture) an offscreen GL context made once.
#pragma once

#include <SDL.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace fuzz {

// Leaks inside the GL driver and SDL that a run cannot free (the same as the test runner's).
inline const char* kLeakSuppressions =
    "leak:libSDL2-2.0.so\n"
    "leak:libEGL_mesa\n"
    "leak:libGLX_mesa\n"
    "leak:swrast_dri\n"
    "leak:libgallium\n"
    "leak:libLLVM\n"
    "leak:libdbus\n";

/// A folder of this process's own (on tmpfs when there is one), first on the search path.
inline const std::string& scratch() {
    static const std::string dir = [] {
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/zorvane-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        zen::FileUtils::instance().addSearchPath(pattern, true);
        return pattern;
    }();
    static const bool cleanedAtExit = [] {
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratch(), ec);
        });
        return true;
    }();
    (void)cleanedAtExit;
    return dir;
}

inline std::string writeScratch(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = scratch() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

/// Log lines are counted, not printed: a reader may complain about every input.
inline void quietLog() {
    zen::setLogSink([](zen::LogLevel, const std::string&, const std::string&) {});
}

/// An offscreen GLES 2 context, current from now on; aborts when there is none (nothing to test).
inline void makeGLContext() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) std::abort();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window = SDL_CreateWindow("fuzz", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) std::abort();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context || SDL_GL_MakeCurrent(window, context) != 0) std::abort();
}

/// Quiet log, scratch folder and (when `gl`) a GL context, once before the first input.
inline void setUp(bool gl) {
    quietLog();
    if (gl) makeGLContext();
    scratch();
}

}  // namespace fuzz

// The leak suppressions and the one-time set-up every target starts with.
#define ZORVANE_FUZZ_TARGET(needsGL)                       \
    extern "C" const char* __lsan_default_suppressions() { \
        return fuzz::kLeakSuppressions;                    \
    }                                                      \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {   \
        fuzz::setUp(needsGL);                              \
        return 0;                                          \
    }
