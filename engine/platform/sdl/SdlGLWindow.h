// SdlGLWindow — what the sdl and offscreen backends share: an SDL window with a GLES 2.0 context
// made from the GLContextAttrs, and the translation of SDL events into InputSink calls.
//
// Mouse: touch 0 while the left button is held (touch-synthesised mouse events are ignored, the
// fingers arrive themselves). Fingers: touch ids from 1, the lowest free id per new finger.
// Keys: Escape and the Android back key send KeyCode::Back, Backspace KeyCode::Backspace (the
// router makes it the back key unless a field types); key repeats are dropped, but for Backspace
// while text input is on. Text input (SDL_TEXTINPUT) is off but while a field types.
#pragma once

#include <SDL.h>

#include <map>
#include <string>

#include "engine/platform/PlatformWindow.h"

namespace zen {

class SdlGLWindow : public PlatformWindow {
public:
    ~SdlGLWindow() override;
    int frameWidth() const override;
    int frameHeight() const override;
    void pumpEvents(InputSink& sink) override;
    void swap() override;
    void setFullscreen(bool fullscreen) override;
    bool isFullscreen() const override;
    void setTextInput(bool on) override;
    void setIcon(const std::string& path);

protected:
    /// Initialises SDL video with `driver` (null = SDL's choice), then opens the window and context.
    bool openWith(const char* driver, const ViewOptions& options, const GLContextAttrs& attrs, Uint32 windowFlags,
                  bool vsync);
    /// A backend's own handling before translation (the sdl window's fullscreen keys); true = consumed.
    virtual bool handleOwnEvent(const SDL_Event& event) {
        (void)event;
        return false;
    }
    /// A backend's game controllers (the desktop window's); true = the event was a pad's.
    virtual bool handlePadEvent(const SDL_Event& event, InputSink& sink) {
        (void)event, (void)sink;
        return false;
    }
    SDL_Window* window_ = nullptr;

private:
    bool startVideo(const char* driver);
    /// The window and its context on started video; false with `why` said when either fails.
    bool openWindow(const ViewOptions& options, const GLContextAttrs& attrs, Uint32 windowFlags, bool vsync,
                    std::string& why);
    void closeWindow();
    void translate(const SDL_Event& event, InputSink& sink);
    /// Composed text, and Backspace's repeats, while text input is on; true = consumed.
    bool translateTyping(const SDL_Event& event, InputSink& sink);
    void translateWindowEvent(const SDL_WindowEvent& window, InputSink& sink);
    void translateMouse(const SDL_Event& event, InputSink& sink);
    void translateFinger(Uint32 type, const SDL_TouchFingerEvent& finger, InputSink& sink);
    Vec2 mousePixels(int x, int y) const;
    SDL_GLContext context_ = nullptr;
    bool videoInitialised_ = false;
    bool mouseDown_ = false;
    bool focused_ = true, minimised_ = false;
    bool typing_ = false;
    std::map<SDL_FingerID, int> fingers_;
};

/// Engine key code of an SDL key.
int keyCodeFromSdl(SDL_Keycode key);

}  // namespace zen
