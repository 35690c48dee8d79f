// ColorLayer — a colour rectangle drawn with the renderer's white texture.
#include "engine/scene/ColorLayer.h"

#include <utility>

#include "engine/render/Renderer.h"
#include "engine/scene/QuadFill.h"
#include "engine/scene/Scene.h"

namespace zen {

using quadfill::fillColor;
using quadfill::transformCorner;

ColorLayer* ColorLayer::create(const Color4& color) {
    ColorLayer* layer = create(color, 0, 0);
    // The size is looked up for a given layer, so the layer is first made 0 by 0 and then resized.
    layer->setContentSize(visibleSizeFor(*layer));
    return layer;
}

ColorLayer* ColorLayer::create(const Color4& color, float width, float height) {
    auto* layer = new ColorLayer();
    layer->setAnchorPoint(Vec2(0, 0));
    layer->setContentSize(Size(width, height));
    // The colour is split between two node properties: (255, 0, 0, 128) gives a red layer with
    // opacity 128.
    layer->setColor(Color3(color.r, color.g, color.b));
    layer->setOpacity(color.a);
    return autoreleased(layer);
}

void ColorLayer::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    // An empty or negative size draws nothing and adds no quad.
    if (contentSize_.width <= 0 || contentSize_.height <= 0) return;
    Texture2D* white = renderer.getWhiteTexture();
    if (!white) return;
    Quad local{};
    local.bl.x = 0, local.bl.y = 0;
    local.br.x = contentSize_.width, local.br.y = 0;
    local.tl.x = 0, local.tl.y = contentSize_.height;
    local.tr.x = contentSize_.width, local.tr.y = contentSize_.height;
    Quad q;
    // Each corner is transformed on its own from node space, so a rotated or skewed layer keeps
    // its true shape.
    for (auto [in, out] : {std::pair{&local.bl, &q.bl}, {&local.br, &q.br}, {&local.tl, &q.tl}, {&local.tr, &q.tr}}) {
        in->u = in->v = 0.5f;  // the one texel's centre
        transformCorner(nodeToWorld, *in, *out);
    }
    fillColor(q, color_, displayedOpacity_);
    // The corners are already in world space, so no transform goes along with the quad.
    renderer.addQuads(globalZ_, white, programState_, BlendFunc::premultiplied(), &q, 1);
}

}  // namespace zen
