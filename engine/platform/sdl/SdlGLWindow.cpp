// SdlGLWindow — SDL window, GLES 2.0 context and event translation shared by the backends.
#include "engine/platform/sdl/SdlGLWindow.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "engine/base/Log.h"
#include "engine/input/KeyCode.h"
#include "engine/render/ShaderWarmUp.h"
#include "engine/render/Texture.h"

namespace zen {

namespace {
// Opens an SDL window with a current GLES 2.0 context and turns SDL's event queue into InputSink
// calls. A backend enters through openWith, which starts video, then builds the window, then the
// context; teardown runs the other way. After that, pumpEvents drains the queue and offers an
// event to the backend's hooks, then to the typing step, then to the general translation. The
// pressed-button flag, the finger map and the focus flags persist between events, so that moves
// and releases are matched to a press already reported.
const char* kTag = "Window";

// Has to run before SDL_CreateWindow, because SDL picks the window's pixel format from these
// attributes. openWindow calls it on every attempt, since restarting video resets them. The bit
// sizes are minimums: the driver may give more.
void setContextAttributes(const GLContextAttrs& a) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}
}  // namespace

// Looks at the key symbol, which follows the keyboard layout, not the physical position. Several
// keys can share a code (Return and keypad Enter both give Enter), and an unlisted key still
// yields Other, so its press and release reach the sink too.
int keyCodeFromSdl(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return static_cast<int>(KeyCode::Back);
        case SDLK_BACKSPACE:
            return static_cast<int>(KeyCode::Backspace);
        case SDLK_LEFT:
            return static_cast<int>(KeyCode::Left);
        case SDLK_RIGHT:
            return static_cast<int>(KeyCode::Right);
        case SDLK_UP:
            return static_cast<int>(KeyCode::Up);
        case SDLK_DOWN:
            return static_cast<int>(KeyCode::Down);
        case SDLK_a:
            return static_cast<int>(KeyCode::A);
        case SDLK_d:
            return static_cast<int>(KeyCode::D);
        case SDLK_SPACE:
            return static_cast<int>(KeyCode::Space);
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return static_cast<int>(KeyCode::Enter);
        case SDLK_TAB:
            return static_cast<int>(KeyCode::Tab);
        case SDLK_MENU:
            return static_cast<int>(KeyCode::Menu);
        case SDLK_F11:
            return static_cast<int>(KeyCode::F11);
        default:
            return static_cast<int>(KeyCode::Other);
    }
}

// The window and context go while video is still running. The flag keeps the quit paired with a
// successful start, as SDL counts subsystem starts and another user may hold one.
SdlGLWindow::~SdlGLWindow() {
    closeWindow();
    if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlGLWindow::openWith(const char* driver, const ViewOptions& options, const GLContextAttrs& attrs,
                           Uint32 windowFlags, bool vsync) {
    // On X11 the context comes from EGL rather than GLX: only an EGL context lets the picture loader
    // share it and upload on its own thread (with GLX every sheet waits, decoded whole, for the main
    // thread to send it up in strips). SDL_VIDEO_X11_FORCE_EGL=0 in the environment still wins.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");  // read as video starts and as GL loads
    // The class a dock matches against the desktop entry, read as video starts; one given in the
    // environment wins.
    if (!options.windowClass.empty()) {
        // The final 0 means "do not overwrite", which is how a class already in the environment
        // wins.
        setenv("SDL_VIDEO_X11_WMCLASS", options.windowClass.c_str(), 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.windowClass.c_str(), 0);
    }
    // startVideo has logged its own reason by now, so nothing is added here.
    if (!startVideo(driver)) return false;
    std::string why;
    if (openWindow(options, attrs, windowFlags, vsync, why)) return true;
    // Any openWindow failure on X11 leads to the second attempt, a failed window as well as a
    // failed context. Other drivers, such as offscreen, go straight to the error below.
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
        ZLOG_WARN(kTag, "no EGL context on X11 (%s); trying GLX", why.c_str());
        // SDL keeps to EGL once it has tried it: video starts again for GLX.
        closeWindow();
        // The hint is read as video starts, so it is changed between this quit and the next start.
        // Clearing the flag stops the destructor from quitting a second time if that start fails.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoInitialised_ = false;
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
        if (startVideo(driver) && openWindow(options, attrs, windowFlags, vsync, why)) return true;
    }
    // After a retry that reached openWindow, this is the second attempt's reason; the first one
    // went out in the warning above.
    ZLOG_ERROR(kTag, "%s", why.c_str());
    return false;
}

// Null leaves the choice to SDL. With a name, say "offscreen" while "x11" is running, the running
// video is quit first; if the names match, it is kept and the init below just adds a reference.
bool SdlGLWindow::startVideo(const char* driver) {
    if (driver) {
        // The driver is chosen when video starts; one started with another driver is restarted.
        const char* current = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
        if (current && SDL_strcmp(current, driver) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // SDL lets an environment variable beat an ordinary hint, so the variable is overwritten
        // (the final 1) to make the requested driver win over one set by the user.
        setenv("SDL_VIDEODRIVER", driver, 1);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    }
    // Fingers arrive as finger events; the mouse copies SDL makes of them would double every touch.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The opposite direction: without this a click could arrive both as touch 0 and as a finger
    // with its own id.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        ZLOG_ERROR(kTag, "cannot start SDL video%s%s: %s%s", driver ? " with driver " : "", driver ? driver : "",
                   SDL_GetError(), driver ? "" : " (no display? --headless runs without one)");
        return false;
    }
    videoInitialised_ = true;
    return true;
}

// The order matters: shader warm-up stops and the engine forgets the context while it still
// exists, then the context is deleted, and the window it was made for goes last. Both pointers end
// up null, so a second call, such as the destructor's after a failed retry, does nothing.
void SdlGLWindow::closeWindow() {
    if (context_) {
        ShaderWarmUp::stop();
        forgetGLContext(context_);
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
}

// On failure the window or context made so far stays in the members; closeWindow, called by the
// retry or the destructor, releases them. `why` is filled at once, before another SDL call can
// replace SDL_GetError's text.
bool SdlGLWindow::openWindow(const ViewOptions& options, const GLContextAttrs& attrs, Uint32 windowFlags, bool vsync,
                             std::string& why) {
    setContextAttributes(attrs);
    // Width and height fall back separately: 1280 by 0 opens as 1280 by 768.
    const int w = options.frameWidth > 0 ? options.frameWidth : 1024;
    const int h = options.frameHeight > 0 ? options.frameHeight : 768;
    Uint32 flags = SDL_WINDOW_OPENGL | windowFlags;
    // Desktop fullscreen keeps the desktop's resolution, so the real frame may differ from w and
    // h; frameWidth and frameHeight give the actual size.
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
        why = std::string("cannot create the window: ") + SDL_GetError();
        return false;
    }
    // A bad icon is logged inside setIcon and does not stop the window from opening.
    if (!options.iconPath.empty()) setIcon(options.iconPath);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        why = formatString("cannot create a GLES 2.0 context (RGBA %d%d%d%d, depth %d, stencil %d): %s", attrs.redBits,
                           attrs.greenBits, attrs.blueBits, attrs.alphaBits, attrs.depthBits, attrs.stencilBits,
                           SDL_GetError());
        return false;
    }
    if (SDL_GL_MakeCurrent(window_, context_) != 0) {
        why = std::string("cannot make the GL context current: ") + SDL_GetError();
        return false;
    }
    // A refused swap interval is not an error. It is mentioned just when vsync was asked for.
    if (SDL_GL_SetSwapInterval(vsync ? 1 : 0) != 0 && vsync)
        ZLOG_INFO(kTag, "vsync unavailable (%s); frames are paced by the clock", SDL_GetError());
    // SDL starts text input with video; an input method must not take the game's keys.
    SDL_StopTextInput();
    // Comes after the context has been made current; closeWindow makes the matching stop.
    ShaderWarmUp::start();
    return true;
}

// Drawable pixels, which can outnumber window units on high-density screens; 0 while there is no
// window.
int SdlGLWindow::frameWidth() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int SdlGLWindow::frameHeight() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

void SdlGLWindow::swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

// The window's own icon (_NET_WM_ICON on X11), from a PNG read whole through libpng.
void SdlGLWindow::setIcon(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ZLOG_WARN(kTag, "no window icon: cannot read %s (%s)", path.c_str(), image.message);
        return;
    }
    image.format = PNG_FORMAT_RGBA;
    // The header has been read but no pixels decoded, so the size is checked before the buffer is
    // allocated. Leaving here needs png_image_free; libpng releases the image itself when a begin
    // or finish call fails, and after a successful finish.
    if (image.width == 0 || image.height == 0 || image.width > 1024 || image.height > 1024) {
        ZLOG_WARN(kTag, "no window icon: %s is %ux%u", path.c_str(), image.width, image.height);
        png_image_free(&image);
        return;
    }
    std::vector<Uint8> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        ZLOG_WARN(kTag, "no window icon: cannot decode %s (%s)", path.c_str(), image.message);
        return;
    }
    // The surface borrows the buffer instead of copying it, so `pixels` must outlive it. RGBA32
    // means the byte order R, G, B, A on any machine, matching PNG_FORMAT_RGBA, and a row is 4
    // bytes per pixel: 256 for a 64 pixel wide icon.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                                           32, static_cast<int>(4 * image.width), SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window_, surface);  // copies the pixels
    SDL_FreeSurface(surface);
}

void SdlGLWindow::setFullscreen(bool fullscreen) {
    if (window_) SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool SdlGLWindow::isFullscreen() const {
    // The desktop flag contains the bit of plain SDL_WINDOW_FULLSCREEN, so the whole mask is
    // compared; a non-zero test would also accept the other fullscreen mode.
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

Vec2 SdlGLWindow::mousePixels(int x, int y) const {
    // Window coordinates to drawable pixels (they differ on high-density screens).
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // With an 800 unit window and a 1600 pixel drawable the scale is 2, so x = 100 becomes 200. A
    // zero window size falls back to 1 and avoids dividing by zero.
    const float sx = ww > 0 ? static_cast<float>(frameWidth()) / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(frameHeight()) / static_cast<float>(wh) : 1.0f;
    return Vec2(static_cast<float>(x) * sx, static_cast<float>(y) * sy);
}

void SdlGLWindow::pumpEvents(InputSink& sink) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // The order counts: the first handler returning true ends the chain. Typing comes before
        // translate because translate drops key repeats, including those of Backspace.
        if (handleOwnEvent(event) || handlePadEvent(event, sink) || translateTyping(event, sink)) continue;
        translate(event, sink);
    }
}

void SdlGLWindow::setTextInput(bool on) {
    typing_ = on;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

// Text events are consumed even while typing is off, they just go nowhere. The first press of
// Backspace and its release fall through to translate, so a held key gives one press, further
// presses for the repeats, then one release.
bool SdlGLWindow::translateTyping(const SDL_Event& event, InputSink& sink) {
    if (event.type == SDL_TEXTINPUT) {
        if (typing_) sink.text(event.text.text);
        return true;
    }
    if (typing_ && event.type == SDL_KEYDOWN && event.key.repeat && event.key.keysym.sym == SDLK_BACKSPACE) {
        sink.key(static_cast<int>(KeyCode::Backspace), true);  // held Backspace keeps deleting
        return true;
    }
    return false;
}

void SdlGLWindow::translate(const SDL_Event& event, InputSink& sink) {
    switch (event.type) {
        case SDL_QUIT:
            sink.quitRequested();
            break;
        case SDL_WINDOWEVENT:
            translateWindowEvent(event.window, sink);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONUP:
            translateMouse(event, sink);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            translateFinger(event.type, event.tfinger, sink);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A held key therefore reports a single press until it is released.
            if (event.key.repeat) break;
            sink.key(keyCodeFromSdl(event.key.keysym.sym), event.type == SDL_KEYDOWN);
            break;
        default:
            break;
    }
}

// Closing, resizing, and going to the background (focus lost or minimised) and back.
void SdlGLWindow::translateWindowEvent(const SDL_WindowEvent& window, InputSink& sink) {
    // Background is the combination of two flags, compared before and after the event, so the sink
    // hears of changes alone. Focus lost followed by minimised sends one focusLost; restored
    // followed by focus gained sends one focusGained, on the second event.
    const bool wasBackground = !focused_ || minimised_;
    switch (window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            sink.quitRequested();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            sink.resized(frameWidth(), frameHeight());
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            minimised_ = false;
            break;
        default:
            break;
    }
    const bool isBackground = !focused_ || minimised_;
    if (isBackground && !wasBackground) {
        // Gestures in progress are forgotten without touchesEnded calls. Later moves and releases
        // of that button or those fingers find no press on record and are dropped until a new
        // press.
        mouseDown_ = false;
        fingers_.clear();
        sink.focusLost();
    } else if (!isBackground && wasBackground) {
        sink.focusGained();
    }
}

// The left button is touch 0; mouse events SDL makes from touches are left to the finger events.
void SdlGLWindow::translateMouse(const SDL_Event& event, InputSink& sink) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            sink.touchesBegan({0}, {mousePixels(event.button.x, event.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            sink.touchesMoved({0}, {mousePixels(event.motion.x, event.motion.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            // The mouseDown_ test keeps ends paired with begins: a release whose press was never
            // reported, or was forgotten on going to the background, is ignored.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            sink.touchesEnded({0}, {mousePixels(event.button.x, event.button.y)});
            break;
        default:
            break;
    }
}

// Each finger down takes the smallest touch id not in use; it keeps that id until it lifts.
void SdlGLWindow::translateFinger(Uint32 type, const SDL_TouchFingerEvent& finger, InputSink& sink) {
    // SDL gives finger positions as fractions of the window, so 0.5 across a 1280 pixel frame is
    // 640.
    const Vec2 px(finger.x * static_cast<float>(frameWidth()), finger.y * static_cast<float>(frameHeight()));
    auto it = fingers_.find(finger.fingerId);
    if (type == SDL_FINGERDOWN) {
        // A second down for a finger already tracked is ignored, so its touch does not begin
        // twice.
        if (it != fingers_.end()) return;
        std::set<int> used;
        for (const auto& [known, id] : fingers_) used.insert(id);
        // Counting starts at 1 because 0 belongs to the mouse. With ids 1, 2 and 3 down and 2
        // lifted, the next finger gets 2.
        int id = 1;
        while (used.count(id)) ++id;
        fingers_[finger.fingerId] = id;
        sink.touchesBegan({id}, {px});
    } else if (it != fingers_.end()) {
        // Copied out because the erase below invalidates the iterator. A finger not in the map
        // never gets here, so its moves and lifts are dropped.
        const int id = it->second;
        if (type == SDL_FINGERMOTION) {
            sink.touchesMoved({id}, {px});
        } else {
            fingers_.erase(it);
            sink.touchesEnded({id}, {px});
        }
    }
}

}  // namespace zen
