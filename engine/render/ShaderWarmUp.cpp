// ShaderWarmUp — the driver's code for the renderer's states, built behind the first frames (see the header).
#include "engine/render/ShaderWarmUp.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "engine/base/Log.h"
#include "engine/render/GLES2Backend.h"
#include "engine/render/HiddenSurface.h"
#include "engine/render/Program.h"
#include "engine/render/Texture.h"

namespace zen {

namespace {

enum class Progress { Waiting, Building, Built, TakenOver };

std::vector<std::thread> gThreads;
std::atomic<bool> gStop{false};
std::atomic<bool> gRunning{false};
std::atomic<int> gDone{-1};
bool gStarted = false;
std::mutex gMutex;
std::condition_variable gBuilt;
std::vector<Progress> gProgress;  // one a default state, under gMutex

#ifndef __EMSCRIPTEN__
const char* kTag = "ShaderWarmUp";
int gLiveWorkers = 0;  // under gMutex
int gMoreWorkers = 0;  // started by widen()
EGLDisplay gDisplay = EGL_NO_DISPLAY;
EGLConfig gConfig = nullptr;

// The next state no one builds yet, now this worker's; -1 when none is left (or it stops).
int claimNext() {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gStop) return -1;
    for (size_t i = 0; i < gProgress.size(); ++i) {
        if (gProgress[i] != Progress::Waiting) continue;
        gProgress[i] = Progress::Building;
        return int(i);
    }
    return -1;
}

void markBuilt(size_t i) {
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gProgress[i] = Progress::Built;
        first = std::count(gProgress.begin(), gProgress.end(), Progress::Built) == 1;
    }
    gBuilt.notify_all();
    if (first) ShaderWarmUp::widen();
}

// The driver keeps no code when its shader cache is off: a warm-up would only compile twice.
bool cacheOff() {
    const char* off = std::getenv("MESA_SHADER_CACHE_DISABLE");
    return off && (std::strcmp(off, "1") == 0 || std::strcmp(off, "true") == 0 || std::strcmp(off, "yes") == 0);
}

// The cores this process may run on (a process pinned to two has two, whatever the machine has).
int usableCores() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
    return int(std::thread::hardware_concurrency());
}

// Workers: ZEN_SHADER_WARMUP when set (0 turns the warm-up off), else by the cores there are.
int workerCount() {
    if (const char* own = std::getenv("ZEN_SHADER_WARMUP")) return std::clamp(std::atoi(own), 0, 8);
    const int cores = usableCores();
    return cores >= 8 ? 3 : cores >= 4 ? 2 : 1;
}

// A texture of 3 or 4 texels a side for the kind of size, made as every texture is.
GLuint smallTexture(bool potWidth, bool potHeight) {
    const int w = potWidth ? 4 : 3, h = potHeight ? 4 : 3;
    const std::vector<uint8_t> pixels(size_t(w * h * 4), 0);
    return makeTexture(w, h, pixels.data());
}

// A built-in program as Program makes it (the driver must see the same shaders), sampling unit 0.
GLuint link(const std::string& vertex, const std::string& fragment) {
    const GLuint program = Program::linkSources(vertex, fragment, "shader warm-up");
    if (program == 0) return 0;
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    return program;
}

// Draws every state with one quad whose corners all sit on one point: the driver builds the
// state's code, and no pixel is touched. Returns the states drawn.
int drawStates(const std::vector<ShaderWarmUp::State>& states) {
    const GLuint sprite = link(Program::standardVertexShader(), Program::standardFragmentShader());
    const GLuint white = link(Program::textureOnlyVertexShader(), Program::textureOnlyFragmentShader());
    if (!sprite || !white) return 0;
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const bool uintIndices = ext && std::strstr(ext, "GL_OES_element_index_uint");
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    const Quad quad{};
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, &quad, GL_STATIC_DRAW);
    const uint32_t indices32[6] = {0, 1, 2, 1, 3, 2};
    const uint16_t indices16[6] = {0, 1, 2, 1, 3, 2};
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    if (uintIndices) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices32, indices32, GL_STATIC_DRAW);
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices16, indices16, GL_STATIC_DRAW);
    }
    // The backend's pipeline.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glEnableVertexAttribArray(Program::kAttribPosition);
    glEnableVertexAttribArray(Program::kAttribColor);
    glEnableVertexAttribArray(Program::kAttribTexCoord);
    pointQuadAttributes(0);
    GLuint textures[4] = {0, 0, 0, 0};
    int drawn = 0;
    for (int i = claimNext(); i >= 0; i = claimNext()) {
        const ShaderWarmUp::State& s = states[size_t(i)];
        if (s.partialClear) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 1, 1);  // of the 2 × 2 target
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
            glFinish();
            markBuilt(size_t(i));
            ++drawn;
            continue;
        }
        GLuint& texture = textures[(s.potWidth ? 1 : 0) + (s.potHeight ? 2 : 0)];
        if (!texture) texture = smallTexture(s.potWidth, s.potHeight);
        glBindTexture(GL_TEXTURE_2D, texture);
        glUseProgram(s.white ? white : sprite);
        if (s.blend == opaqueBlend()) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            glBlendFunc(s.blend.src, s.blend.dst);
        }
        glDrawElements(GL_TRIANGLES, 6, uintIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
        glFinish();  // the draw's code is built and in the cache
        markBuilt(size_t(i));
        ++drawn;
    }
    glDeleteTextures(4, textures);
    glDeleteBuffers(2, buffers);
    glDeleteProgram(sprite);
    glDeleteProgram(white);
    return drawn;
}

void run(EGLDisplay display, EGLConfig config) {
    const auto began = std::chrono::steady_clock::now();
    const EGLint es2[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    const EGLint size[] = {EGL_WIDTH, 2, EGL_HEIGHT, 2, EGL_NONE};
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, es2);
    const EGLSurface surface =
        context == EGL_NO_CONTEXT ? EGL_NO_SURFACE : eglCreatePbufferSurface(display, config, size);
    int drawn = 0;
    if (surface != EGL_NO_SURFACE && eglMakeCurrent(display, surface, surface, context)) {
        drawn = drawStates(ShaderWarmUp::defaultStates());
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    } else {
        ZLOG_DEBUG(kTag, "no context of its own (EGL error 0x%x): no warm-up", eglGetError());
    }
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    eglReleaseThread();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    ZLOG_DEBUG(kTag, "a worker drew %d states in %.1f ms", drawn, ms);
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gDone += drawn;
        if (--gLiveWorkers == 0) gRunning = false;
    }
    gBuilt.notify_all();
}

#endif  // the browser builds its shaders itself: no warm-up there

}  // namespace

const std::vector<ShaderWarmUp::State>& ShaderWarmUp::defaultStates() {
    const BlendFunc premultiplied = BlendFunc::premultiplied(), opaque = opaqueBlend();
    const BlendFunc glow{1 /*GL_ONE*/, 1 /*GL_ONE*/};
    static const std::vector<State> states = {
        // A scene's first frame draws with the sprite program and premultiplied blending (standing in
        // for combinations not yet taken up), on pictures of every kind of size.
        {false, premultiplied, false, false},
        {false, premultiplied, true, false},
        {false, premultiplied, true, true},
        // The frames after it: the glow of particles, clearing only what the pictures leave
        // uncovered, then one combination taken up a frame (opaque fill, quads without the vertex
        // colour).
        {false, glow, true, true},
        State::clearOfAPart(),
        {true, opaque, false, false},
        {true, opaque, true, false},
        {true, premultiplied, false, false},
        {true, premultiplied, true, true},
        {false, premultiplied, false, true},
        {true, premultiplied, true, false},
        {false, BlendFunc::additive(), true, true},
    };
    return states;
}

void ShaderWarmUp::start() {
#ifndef __EMSCRIPTEN__
    const int workers = workerCount();
    if (gStarted || workers == 0 || cacheOff()) return;
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLContext main = eglGetCurrentContext();
    EGLint id = 0, found = 0;
    EGLConfig config = nullptr;
    if (display == EGL_NO_DISPLAY || main == EGL_NO_CONTEXT || !eglQueryContext(display, main, EGL_CONFIG_ID, &id))
        return;
    // The main surface's own configuration: the driver's code depends on the target's format.
    const EGLint byId[] = {EGL_CONFIG_ID, id, EGL_NONE};
    if (!eglChooseConfig(display, byId, &config, 1, &found) || found != 1) return;
    gStarted = true;
    gStop = false;
    gDone = 0;
    gProgress.assign(defaultStates().size(), Progress::Waiting);
    gRunning = true;
    // One worker until the first state is built or the first frame is out: more would take cores
    // the main thread needs for that frame.
    gDisplay = display;
    gConfig = config;
    gMoreWorkers = workers - 1;
    gLiveWorkers = 1;
    gThreads.emplace_back(run, display, config);
#endif
}

void ShaderWarmUp::widen() {
#ifndef __EMSCRIPTEN__
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gRunning || gStop) return;
    // Each state costs the driver tens of milliseconds and the frames after the first meet a
    // new one each: more workers keep ahead of them.
    for (; gMoreWorkers > 0; --gMoreWorkers) {
        ++gLiveWorkers;
        gThreads.emplace_back(run, gDisplay, gConfig);
    }
#endif
}

void ShaderWarmUp::stop() {
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gStop = true;  // widen() adds no worker from here on
    }
    for (std::thread& t : gThreads) t.join();
    gThreads.clear();
}

void ShaderWarmUp::beforeFirstDraw(const State& state) {
    if (!gRunning) return;
    const std::vector<State>& states = defaultStates();
    const auto found = std::find(states.begin(), states.end(), state);
    if (found == states.end()) return;
    const size_t i = size_t(found - states.begin());
    std::unique_lock<std::mutex> lock(gMutex);
    if (gProgress[i] == Progress::Waiting) gProgress[i] = Progress::TakenOver;
    gBuilt.wait(lock, [i] { return gProgress[i] != Progress::Building || !gRunning; });
}

bool ShaderWarmUp::running() {
    return gRunning;
}

int ShaderWarmUp::statesDone() {
    return gDone;
}

void ShaderWarmUp::allowRestart() {
    stop();
    gStarted = false;
}

}  // namespace zen
