// Sprite — a textured quad from an image file, a sprite-sheet frame or a texture rect.
// Anchor (0.5, 0.5). Content size = the frame's original size in points; changing the content size
// later does not stretch the picture (the quad keeps the frame's size, placed in the box).
#pragma once

#include <string>

#include "engine/render/Renderer.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParallaxNode.h"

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
    RefPtr<SpriteFrame> frame_;
    std::string frameName_;
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_;
    Quad local_{};  // corners in node space with their uv; colour filled per draw
};

}  // namespace zen
