// GLView — the drawing surface: a window (sdl backend) or an offscreen GLES context (offscreen
// backend), plus the design-resolution policy that maps design points to frame pixels.
//
// Fixed-width policy: the visible area is always the design width wide; its height follows the
// frame's aspect ratio (frame height × design width / frame width), kept inside an allowed range of
// heights when one is set. A frame whose shape falls outside the range shows the nearest allowed
// area at the largest scale that fits, centred, with bars around it (the viewport rectangle).
#pragma once

#include <memory>
#include <string>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/render/ScreenGeometry.h"

namespace zen {

/// GL context attributes asked for before the surface exists.
struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

/// Which platform backend a new view uses and how it starts.
struct ViewOptions {
    std::string backend = "sdl";  ///< "sdl" (window) or "offscreen" (no display)
    int frameWidth = 1024;        ///< pixels
    int frameHeight = 768;        ///< pixels
    bool fullscreen = false;
    std::string title;        ///< window title; the application fills an empty one from its description
    std::string windowClass;  ///< X11 / Wayland class of the window (empty: SDL's own)
    std::string iconPath;     ///< PNG file shown as the window's icon (empty: none)
};

class PlatformWindow;  // backend seam, see engine/platform/PlatformWindow.h
class InputRouter;     // engine/input/InputRouter.h

class GLView : public Ref, public ScreenGeometry {
public:
    /// Attributes used by every view created afterwards.
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();
    /// Options used by every view created afterwards (the host sets them from the command line).
    static void setDefaultOptions(const ViewOptions& options);
    static const ViewOptions& getDefaultOptions();

    /// Opens the surface with the default options. Null (and a log line) when it cannot.
    static GLView* create(const std::string& viewName);
    ~GLView() override;

    const std::string& getViewName() const { return name_; }
    /// Frame size in pixels.
    Size getFrameSize() const;
    /// Applies the fixed-width policy for a design size in points.
    void setDesignResolutionSize(float width, float height);
    Size getDesignResolutionSize() const { return design_; }
    /// Visible heights allowed, in points (0 = no bound on that side). A frame taller or wider than
    /// the range allows shows the nearest allowed area, centred, with bars.
    void setVisibleHeightRange(float minHeight, float maxHeight);
    /// Visible part of the design space, in points (fixed width: width = design width): what a
    /// screen built now lays itself out for.
    Size getVisibleSize() const;
    /// The height the running scene was laid out for (the director sets it when a scene starts;
    /// 0 = follow the window). A window resized while a scene runs shows that scene's area, fitted
    /// and centred with bars, until the next scene is built for the new shape.
    void setSceneVisibleHeight(float height) { sceneHeight_ = height > 0 ? height : 0; }
    /// The area the frame shows now, in points: the running scene's, else the visible size.
    Size getShownSize() const override;
    Vec2 getVisibleOrigin() const override;
    /// Pixels per design point.
    float getScale() const;
    /// Where the shown area lands in the frame, in whole pixels, origin bottom-left (GL's
    /// viewport). The whole frame when the frame's shape is inside the range.
    Rect getViewportRect() const override;
    /// Frame pixel (origin top-left, as windows report) to design point (origin bottom-left),
    /// through the viewport. A pixel on a bar is clamped to the nearest edge of the shown area,
    /// so a finger that slides onto a bar keeps its side and a touch never lands off screen.
    Vec2 pixelToPoint(float px, float py) const override;
    /// Handles window events, turning them into touches and keys; false once the window closed.
    bool pollEvents();
    void swapBuffers();
    void setFullscreen(bool fullscreen);
    bool isFullscreen() const;
    bool isOffscreen() const;
    PlatformWindow* getPlatformWindow() const { return window_.get(); }
    /// Where this view's input goes; tests and input scripts inject through it. Owned by the view.
    InputRouter* getInputRouter() const { return router_.get(); }

private:
    GLView() = default;
    void onFrameResized(int width, int height);
    std::string name_;
    Size design_{2048, 1536};
    float minVisibleHeight_ = 0, maxVisibleHeight_ = 0;
    float sceneHeight_ = 0;
    std::unique_ptr<PlatformWindow> window_;
    std::unique_ptr<InputRouter> router_;
};

}  // namespace zen
