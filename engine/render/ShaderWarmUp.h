// ShaderWarmUp — has the GL driver build its code for the renderer's pipeline states on a thread of
// its own while the game starts.
//
// A software driver (llvmpipe) compiles the machine code of a program, blend and texture kind at
// the first draw that uses them — 20 to 40 ms each — and keeps it in its shader cache. On a first
// launch that cache is empty, so the first frames stall on those compiles. The warm-up (one
// thread until the first state is built, then up to three, by the cores there are) draws
// nothing-covering quads in the same states from a context of its own (not shared: the driver's
// code goes through the cache, not through the context) while the main thread loads the first
// scene; the main context's first draws then find the code in the cache. A state the main thread
// meets while the warm-up is building it waits for it (it is done sooner than built again); one
// the warm-up has not reached yet the main thread builds itself, and the warm-up leaves it out.
#pragma once

#include <vector>

#include "engine/render/Renderer.h"

namespace zen {

class ShaderWarmUp {
public:
    /// A pipeline state as the driver keys its code: the sprite program or its colourless twin
    /// (`white`), the blend (opaqueBlend(): blending off) and whether the texture's sides are
    /// powers of two; or a clear of part of the target (`partialClear`: the driver draws it as a
    /// quad with shaders of its own).
    struct State {
        bool white;
        BlendFunc blend;
        bool potWidth, potHeight;
        bool partialClear = false;
        bool operator==(const State& o) const {
            return white == o.white && blend == o.blend && potWidth == o.potWidth && potHeight == o.potHeight &&
                   partialClear == o.partialClear;
        }
        static State clearOfAPart() { return {false, BlendFunc{}, false, false, true}; }
    };

    /// The states in the order the renderer meets them: everything the first frame draws (the
    /// sprite program, premultiplied), then the combinations it takes up one a frame after it.
    static const std::vector<State>& defaultStates();

    /// Starts the warm-up of defaultStates() (main thread, the main EGL context current). Once a
    /// process; nothing where it cannot help (no EGL context, the shader cache turned off, the web).
    static void start();
    /// Adds the other workers (any thread; once the first frame is out or the first state is
    /// built): before that, one worker leaves the main thread the cores it needs.
    static void widen();
    /// Stops it after the state being compiled and waits for the thread (before the main context
    /// goes away). Safe when it never started.
    static void stop();
    /// The main thread is about to draw `state` for the first time: waits while the warm-up builds
    /// it, takes it over when the warm-up has not reached it yet. Returns at once when no warm-up
    /// runs.
    static void beforeFirstDraw(const State& state);
    /// Whether a warm-up is building states now.
    static bool running();
    /// Whether sides of `pixels` are a power of two, as State counts them.
    static bool powerOfTwo(int pixels) { return pixels > 0 && (pixels & (pixels - 1)) == 0; }
    /// States the last warm-up drew, once it ended; tests.
    static int statesDone();
    /// Lets the next start() run again in this process (tests).
    static void allowRestart();
};

}  // namespace zen
