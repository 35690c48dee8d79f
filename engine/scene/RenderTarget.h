// RenderTarget — an offscreen RGBA8888 framebuffer that nodes can be visited into; its texture can
// be shown by a sprite or saved to a PNG in the writable directory (finishing in a later frame).
// captureScreen — saves the next rendered frame to a file.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace zen {

class Node;
class Renderer;
class Sprite;
class Texture2D;

void finishPendingRenderTargetWork();

class RenderTarget : public Ref {
public:
    /// W × H in points (pixels = points × content scale). Null on failure (logged).
    static RenderTarget* create(int width, int height);
    ~RenderTarget() override;

    /// Starts drawing into the target: binds it, sets the viewport and the projection
    /// ortho(0, W, 0, H) in points (clears it to `clearColor` when `clear`).
    void begin(bool clear = true, const Color4F& clearColor = {0, 0, 0, 0});
    /// Visits a node's subtree into it now (the node's world transform is taken relative to the
    /// target's origin). Only between begin() and end().
    void visit(Node* node);
    /// Finishes: restores the framebuffer, viewport and projection that were in use before begin().
    void end();
    Texture2D* getTexture() const { return texture_; }
    /// Size in points / pixels.
    const Size& getSize() const { return size_; }
    int getPixelsWide() const { return widthPx_; }
    int getPixelsHigh() const { return heightPx_; }
    /// A sprite showing the texture upright (flipped in y; made once, owned by the target).
    Sprite* getSprite();
    /// Writes the content to a PNG under the writable path (file name only) during the next
    /// frame's render step; then, on the main thread, `done(target, fullPath)` runs. A failed save
    /// logs and passes an empty path.
    void saveToFile(const std::string& fileName, std::function<void(RenderTarget*, const std::string&)> done);

private:
    friend void finishPendingRenderTargetWork();
    RenderTarget() = default;
    unsigned fbo_ = 0;
    uint64_t context_ = 0;  // currentGLContextId() the framebuffer belongs to
    int widthPx_ = 0, heightPx_ = 0;
    Size size_;
    RefPtr<Texture2D> texture_;
    RefPtr<Sprite> sprite_;  // made by the first getSprite()
    int previousFbo_ = 0;
    int previousViewport_[4] = {0, 0, 0, 0};
    Mat4 previousProjection_;
    Renderer* renderer_ = nullptr;  // between begin() and end()
};

/// Captures the whole frame after the next render to `fileName` (under the writable path unless
/// absolute; opaque PNG); `done(succeeded, fullPath)` runs on the main thread afterwards.
void captureScreen(std::function<void(bool, const std::string&)> done, const std::string& fileName);

/// Called by the director after rendering: finishes pending saves and captures.
void finishPendingRenderTargetWork();

}  // namespace zen
