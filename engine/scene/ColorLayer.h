// ColorLayer — a plain colour rectangle that batches like a sprite.
#pragma once

#include "engine/scene/Node.h"

namespace zen {

/// A plain colour rectangle (colour and opacity of the node). Anchor (0, 0); default size = the
/// visible size. Drawn with the renderer's white texture, so it batches like a sprite.
class ColorLayer : public Node {
public:
    static ColorLayer* create(const Color4& color);
    static ColorLayer* create(const Color4& color, float width, float height);
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    ColorLayer() = default;
};

}  // namespace zen
