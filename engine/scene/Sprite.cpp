// Sprite, ColorLayer and ParallaxNode — the nodes that put textured quads into the renderer.
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

namespace zen {

namespace {

// Vertex colour premultiplied by the displayed opacity (textures are premultiplied too).
inline void fillColor(Quad& q, const Color3& c, uint8_t opacity) {
    const unsigned a = opacity;
    const uint8_t rgba[4] = {static_cast<uint8_t>((c.r * a + 127) / 255), static_cast<uint8_t>((c.g * a + 127) / 255),
                             static_cast<uint8_t>((c.b * a + 127) / 255), opacity};
    std::memcpy(&q.bl.r, rgba, 4);
    std::memcpy(&q.br.r, rgba, 4);
    std::memcpy(&q.tl.r, rgba, 4);
    std::memcpy(&q.tr.r, rgba, 4);
}

inline void transformCorner(const AffineTransform& t, const QuadVertex& in, QuadVertex& out) {
    out.x = t.a * in.x + t.c * in.y + t.tx;
    out.y = t.b * in.x + t.d * in.y + t.ty;
    out.u = in.u;
    out.v = in.v;
}

}  // namespace

// --- Sprite ---------------------------------------------------------------------------------

Sprite::Sprite() {
    anchor_ = Vec2(0.5f, 0.5f);
}

Sprite::~Sprite() {
    if (frame_) frame_->release();
}

Sprite* Sprite::create() {
    return autoreleased(new Sprite());
}

Sprite* Sprite::create(const std::string& imageFile) {
    Texture2D* texture = TextureCache::instance().addImage(imageFile);
    if (!texture) return nullptr;  // the cache logged it
    Sprite* sprite = createWithTexture(texture);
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
    const float s = texture->getContentScale();
    const Rect px(rectPoints.origin * s, rectPoints.size * s);
    return createWithSpriteFrame(SpriteFrame::create(texture, px, false, Vec2(), px.size));
}

bool Sprite::initWithFrame(SpriteFrame* frame) {
    setSpriteFrame(frame);
    return frame_ != nullptr;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame->retain();
    if (frame_) frame_->release();
    frame_ = frame;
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
        const float top = px.origin.y / th, bottom = (px.origin.y + px.size.width) / th;
        tl = {right, top};
        tr = {right, bottom};
        bl = {left, top};
        br = {left, bottom};
    } else {
        const float left = px.origin.x / tw, right = (px.origin.x + px.size.width) / tw;
        const float top = px.origin.y / th, bottom = (px.origin.y + px.size.height) / th;
        tl = {left, top};
        tr = {right, top};
        bl = {left, bottom};
        br = {right, bottom};
    }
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

// --- ColorLayer -----------------------------------------------------------------------------

ColorLayer* ColorLayer::create(const Color4& color) {
    ColorLayer* layer = create(color, 0, 0);
    layer->setContentSize(visibleSizeFor(*layer));
    return layer;
}

ColorLayer* ColorLayer::create(const Color4& color, float width, float height) {
    auto* layer = new ColorLayer();
    layer->setAnchorPoint(Vec2(0, 0));
    layer->setContentSize(Size(width, height));
    layer->setColor(Color3(color.r, color.g, color.b));
    layer->setOpacity(color.a);
    return autoreleased(layer);
}

void ColorLayer::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (contentSize_.width <= 0 || contentSize_.height <= 0) return;
    Texture2D* white = renderer.getWhiteTexture();
    if (!white) return;
    Quad local{};
    local.bl.x = 0, local.bl.y = 0;
    local.br.x = contentSize_.width, local.br.y = 0;
    local.tl.x = 0, local.tl.y = contentSize_.height;
    local.tr.x = contentSize_.width, local.tr.y = contentSize_.height;
    Quad q;
    for (auto [in, out] : {std::pair{&local.bl, &q.bl}, {&local.br, &q.br}, {&local.tl, &q.tl}, {&local.tr, &q.tr}}) {
        in->u = in->v = 0.5f;  // the one texel's centre
        transformCorner(nodeToWorld, *in, *out);
    }
    fillColor(q, color_, displayedOpacity_);
    renderer.addQuads(globalZ_, white, programState_, BlendFunc::premultiplied(), &q, 1);
}

// --- ParallaxNode ---------------------------------------------------------------------------

ParallaxNode* ParallaxNode::create() {
    return autoreleased(new ParallaxNode());
}

namespace {
inline Vec2 parallaxPosition(const Vec2& own, const Vec2& ratio, const Vec2& offset) {
    // Child positions are local to this node, which has already moved by `own`.
    return Vec2(offset.x + own.x * ratio.x - own.x, offset.y + own.y * ratio.y - own.y);
}
}  // namespace

void ParallaxNode::addChild(Node* child, int localZ, const Vec2& ratio, const Vec2& offset) {
    if (!child) return;
    Node::addChild(child, localZ);
    if (child->getParent() != this) return;
    entries_.push_back(Entry{child, ratio, offset});
    child->setPosition(parallaxPosition(position_, ratio, offset));
}

void ParallaxNode::removeChild(Node* child, bool cleanup) {
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [child](const Entry& e) { return e.child == child; }),
        entries_.end());
    Node::removeChild(child, cleanup);
}

void ParallaxNode::removeAllChildren(bool cleanup) {
    entries_.clear();
    Node::removeAllChildren(cleanup);
}

void ParallaxNode::setPosition(const Vec2& p) {
    const Vec2 old = position_;
    Node::setPosition(p);
    // Actions move the node between visits, and game code reads its children's places right away.
    // A child with ratio 1 on an axis keeps its place on that axis (the node carries it), so a move
    // along such axes only needs the children touched when some ratio there differs from 1.
    bool affected = false;
    for (const Entry& e : entries_) {
        if ((p.x != old.x && e.ratio.x != 1) || (p.y != old.y && e.ratio.y != 1)) {
            affected = true;
            break;
        }
    }
    if (affected || lastPosition_ != old)
        updateChildren();
    else
        lastPosition_ = position_;
}

void ParallaxNode::updateChildren() {
    for (const Entry& e : entries_) e.child->setPosition(parallaxPosition(position_, e.ratio, e.offset));
    lastPosition_ = position_;
}

void ParallaxNode::visit(Renderer& renderer, const VisitContext& context) {
    if (position_ != lastPosition_) updateChildren();
    Node::visit(renderer, context);
}

}  // namespace zen
