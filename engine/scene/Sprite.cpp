// Sprite — a textured quad from a frame of a texture.
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/QuadFill.h"

namespace zen {

using quadfill::fillColor;
using quadfill::transformCorner;

// --- Sprite ---------------------------------------------------------------------------------

Sprite::Sprite() {
    // Sprites are positioned by the centre of their content box.
    anchor_ = Vec2(0.5f, 0.5f);
}

Sprite* Sprite::create() {
    return autoreleased(new Sprite());
}

Sprite* Sprite::create(const std::string& imageFile) {
    Texture2D* texture = TextureCache::instance().addImage(imageFile);
    if (!texture) return nullptr;  // the cache logged it
    Sprite* sprite = createWithTexture(texture);
    // Replaces the name taken from the frame, so the sprite reports the file name it was asked
    // for.
    if (sprite) sprite->frameName_ = imageFile;
    return sprite;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(frameName);
    if (!frame) {
        ZLOG_ERROR("Sprite", "unknown sprite frame '%s'", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        ZLOG_ERROR("Sprite", "null sprite frame");
        return nullptr;
    }
    auto* sprite = new Sprite();
    sprite->initWithFrame(frame);
    return autoreleased(sprite);
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) {
        ZLOG_ERROR("Sprite", "null texture");
        return nullptr;
    }
    return createWithSpriteFrame(SpriteFrame::createWithTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rectPoints) {
    if (!texture) {
        ZLOG_ERROR("Sprite", "null texture");
        return nullptr;
    }
    // The rectangle comes in points but frames are cut in pixels: at content scale 2, a 20 × 30
    // rectangle at (10, 5) becomes 40 × 60 at (20, 10).
    const float s = texture->getContentScale();
    const Rect px(rectPoints.origin * s, rectPoints.size * s);
    return createWithSpriteFrame(SpriteFrame::create(texture, px, false, Vec2(), px.size));
}

bool Sprite::initWithFrame(SpriteFrame* frame) {
    setSpriteFrame(frame);
    return frame_ != nullptr;
}

// A null frame is ignored and the current picture stays. Otherwise the content size is reset to
// the frame's untrimmed size, overriding any size set earlier, while the flips are kept and
// applied to the new frame.
void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame_ = frame;
    // A frame without a name is known by its texture's path.
    frameName_ = frame->getName().empty() ? frame->getTexture()->getPath() : frame->getName();
    setContentSize(frame->getOriginalSize());
    updateLocalQuad();
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(frameName);
    if (!frame) {
        ZLOG_ERROR("Sprite", "unknown sprite frame '%s'", frameName.c_str());
        return;
    }
    setSpriteFrame(frame);
}

Texture2D* Sprite::getTexture() const {
    return frame_ ? frame_->getTexture() : nullptr;
}

void Sprite::setTexture(Texture2D* texture) {
    if (!texture) return;
    // setSpriteFrame() overwrites the name, and a texture without a path has none to offer, so the
    // old name is put back in that case.
    const std::string keepName = frameName_;
    setSpriteFrame(SpriteFrame::createWithTexture(texture));
    if (texture->getPath().empty()) frameName_ = keepName;
}

void Sprite::setFlippedX(bool flipped) {
    if (flipX_ == flipped) return;
    flipX_ = flipped;
    updateLocalQuad();
}

void Sprite::setFlippedY(bool flipped) {
    if (flipY_ == flipped) return;
    flipY_ = flipped;
    updateLocalQuad();
}

// Rebuilds the cached corners and texture coordinates in node space. It must run after a change of
// frame or flip, since draw() uses the cache as it finds it.
void Sprite::updateLocalQuad() {
    if (!frame_) return;
    Texture2D* texture = frame_->getTexture();
    const float scale = texture->getContentScale();
    const Rect& px = frame_->getRectInPixels();
    const Size trimmed = px.size / scale;
    const Size original = frame_->getOriginalSize();
    Vec2 offset = frame_->getOffset();
    // A flip mirrors the picture inside its original box, so the trimmed part moves across too.
    if (flipX_) offset.x = -offset.x;
    if (flipY_) offset.y = -offset.y;

    // Placed from the box's lower-left corner: a later content size change does not stretch it.
    const float x0 = (original.width - trimmed.width) / 2 + offset.x;
    // Example: a 60 × 40 part of a 100 × 80 original with offset (5, -10) starts at (20 + 5, 20 -
    // 10) = (25, 10) and ends at (85, 50). Flipped in x the offset is -5, so it spans 15 to 75,
    // the mirror image of 25 to 85.
    const float y0 = (original.height - trimmed.height) / 2 + offset.y;
    const float x1 = x0 + trimmed.width, y1 = y0 + trimmed.height;
    local_.bl.x = x0, local_.bl.y = y0;
    local_.br.x = x1, local_.br.y = y0;
    local_.tl.x = x0, local_.tl.y = y1;
    local_.tr.x = x1, local_.tr.y = y1;

    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    struct UV {
        float u, v;
    } bl, br, tl, tr;
    if (frame_->isRotated()) {
        // Stored turned 90° clockwise in a height × width region: the picture's top-left corner
        // is the region's top-right, its bottom-left the region's top-left.
        const float left = px.origin.x / tw, right = (px.origin.x + px.size.height) / tw;
        // px.size is the upright size, so width and height trade places here. A 40 × 20 picture at
        // the origin of a 100 × 100 texture fills u 0 to 0.2 and v 0 to 0.4, its top-left corner
        // at (0.2, 0) and its bottom-right at (0, 0.4).
        const float top = px.origin.y / th, bottom = (px.origin.y + px.size.width) / th;
        tl = {right, top};
        tr = {right, bottom};
        bl = {left, top};
        br = {left, bottom};
    } else {
        const float left = px.origin.x / tw, right = (px.origin.x + px.size.width) / tw;
        // Here v grows downwards from the picture's top row while node y grows upwards, so the top
        // corners take the smaller v.
        const float top = px.origin.y / th, bottom = (px.origin.y + px.size.height) / th;
        tl = {left, top};
        tr = {right, top};
        bl = {left, bottom};
        br = {right, bottom};
    }
    // Flips exchange texture coordinates between corners and leave the positions alone. The
    // corners are named by the upright picture, so this holds for rotated frames too, and both
    // flips together give a half turn.
    if (flipX_) {
        std::swap(tl, tr);
        std::swap(bl, br);
    }
    if (flipY_) {
        std::swap(tl, bl);
        std::swap(tr, br);
    }
    local_.bl.u = bl.u, local_.bl.v = bl.v;
    local_.br.u = br.u, local_.br.v = br.v;
    local_.tl.u = tl.u, local_.tl.v = tl.v;
    local_.tr.u = tr.u, local_.tr.v = tr.v;
}

// Without a frame nothing is drawn. Transform, colour and opacity are applied afresh on each call,
// so changing them does not require rebuilding the local quad.
void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!frame_) return;
    Quad q;
    transformCorner(nodeToWorld, local_.bl, q.bl);
    transformCorner(nodeToWorld, local_.br, q.br);
    transformCorner(nodeToWorld, local_.tl, q.tl);
    transformCorner(nodeToWorld, local_.tr, q.tr);
    fillColor(q, color_, displayedOpacity_);
    renderer.addQuads(globalZ_, frame_->getTexture(), programState_, blend_, &q, 1);
}

}  // namespace zen
