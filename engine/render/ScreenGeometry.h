// ScreenGeometry — where the game's picture lands in the frame and how frame pixels map to design
// points. The platform's view provides it; the renderer, screen captures and the input router read
// it without knowing the view.
#pragma once

#include "engine/base/Math.h"

namespace zen {

class ScreenGeometry {
public:
    /// Where the shown area lands in the frame, in whole pixels, origin bottom-left (GL's viewport).
    virtual Rect getViewportRect() const = 0;
    /// The area the frame shows now, in points.
    virtual Size getShownSize() const = 0;
    virtual Vec2 getVisibleOrigin() const = 0;
    /// Frame pixel (origin top-left) to design point (origin bottom-left).
    virtual Vec2 pixelToPoint(float px, float py) const = 0;

protected:
    ~ScreenGeometry() = default;
};

}  // namespace zen
