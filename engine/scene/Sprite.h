// Sprite — a textured quad from an image file, a sprite-sheet frame or a texture rect.
// Anchor (0.5, 0.5). Content size = the frame's original size in points; changing the content size
// later does not stretch the picture (the quad keeps the frame's size, placed in the box).
#pragma once

#include <string>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace zen {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    /// An empty sprite (no texture): draws nothing.
    static Sprite* create();
    /// From an image file through the texture cache; null and a log line when missing.
    static Sprite* create(const std::string& imageFile);
    /// From a frame registered in the sprite-frame cache; null and a log line when unknown.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    /// From a texture, whole or a rect in points (origin at the texture's top-left corner, y down).
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rectPoints);
    ~Sprite() override;

    /// Shows another frame (its texture and rect); content size becomes the frame's.
    void setSpriteFrame(SpriteFrame* frame);
    /// By name; an unknown name logs and keeps the current frame.
    void setSpriteFrame(const std::string& frameName);
    /// The displayed frame (a sprite made from a file has a frame of the whole texture).
    SpriteFrame* getSpriteFrame() const { return frame_; }
    /// Name the frame was registered under, or the image file name; for dumps.
    const std::string& getFrameName() const { return frameName_; }
    Texture2D* getTexture() const;
    void setTexture(Texture2D* texture);

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    Sprite();
    bool initWithFrame(SpriteFrame* frame);
    /// Recomputes the untransformed quad (node space, uv) from the frame and flips.
    void updateLocalQuad();
    SpriteFrame* frame_ = nullptr;  // retained
    std::string frameName_;
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_;
    Quad local_{};  // corners in node space with their uv; colour filled per draw
};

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

/// Keeps each child at offset + ratio × the parallax node's own position, as seen from the
/// parallax node's parent (recomputed whenever the node moves, so positions read between two
/// visits are current): ratio (1, 1) moves a child with the node, ratio (0, 0) pins it. Children
/// added without a ratio are left alone.
class ParallaxNode : public Node {
public:
    static ParallaxNode* create();
    void addChild(Node* child, int localZ, const Vec2& ratio, const Vec2& offset);
    using Node::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren(bool cleanup = true) override;
    void setPosition(const Vec2& p) override;
    using Node::setPosition;
    void visit(Renderer& renderer, const VisitContext& context) override;

protected:
    ParallaxNode() = default;
    struct Entry {
        Node* child;
        Vec2 ratio, offset;
    };
    std::vector<Entry> entries_;
    /// Positions children for the current own position (also done in visit).
    void updateChildren();
    Vec2 lastPosition_{-1e30f, -1e30f};
};

}  // namespace zen
