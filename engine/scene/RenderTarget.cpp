// RenderTarget, captureScreen and the end-of-frame file work — offscreen framebuffers, and PNGs of
// them or of the screen written after a render, with completions on the main-thread queue.
#include "engine/scene/RenderTarget.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenGeometry.h"
#include "engine/render/Texture.h"
#include "engine/scene/EngineServices.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/FileUtils.h"

namespace zen {

namespace {

// A save waiting for finishPendingRenderTargetWork(). The pixels are not read until then.
struct PendingSave {
    RefPtr<RenderTarget> target;  // kept alive until the callback has run
    std::string fileName;
    std::function<void(RenderTarget*, const std::string&)> done;
};

// A screen capture waiting for the same step. It holds no target, because it reads the window's
// framebuffer.
struct PendingCapture {
    std::string fileName;
    std::function<void(bool, const std::string&)> done;
};

std::vector<PendingSave> gSaves;
std::vector<PendingCapture> gCaptures;

// Reads a rectangle of the bound framebuffer (origin bottom-left) into a top-to-bottom image.
Image readPixels(int x, int y0, int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(size_t(width) * height * 4);
    // The row flip below counts on rows of exactly width × 4 bytes. With an alignment of 8, a row
    // 3 pixels wide would take 16 bytes instead of 12 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    ZEN_CHECK_GL();
    // GL rows start at the bottom; pictures start at the top.
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from both ends towards the middle. With height 5, rows 0 and 4 then 1 and 3
    // change places, and row 2 stays where it is.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = image.rgba.data() + size_t(y) * row;
        uint8_t* b = image.rgba.data() + size_t(height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return image;
}

// A leading slash marks an absolute path, which is used as it stands. An empty name yields the
// writable directory itself, so callers have to reject empty names themselves.
std::string writablePathFor(const std::string& fileName) {
    if (!fileName.empty() && fileName[0] == '/') return fileName;
    return FileUtils::instance().getWritablePath() + fileName;
}

// Without installed services, frames count as drawn.
bool framesAreDrawn() {
    const EngineServices* services = EngineServices::installed();
    return !services || services->isRenderingEnabled();
}

}  // namespace

RenderTarget* RenderTarget::create(int width, int height) {
    if (width <= 0 || height <= 0) {
        ZLOG_ERROR("RenderTarget", "cannot make a %dx%d render target", width, height);
        return nullptr;
    }
    const EngineServices* services = EngineServices::installed();
    float scale = services ? services->getContentScaleFactor() : 1.0f;
    if (scale <= 0) scale = 1;
    // Points become whole pixels, rounded to nearest and never below 1: 101 points at scale 1.5 is
    // 151.5, so 152 pixels, while 1 point at scale 0.25 still gets 1 pixel.
    const int wpx = std::max(1, static_cast<int>(std::lround(width * scale)));
    const int hpx = std::max(1, static_cast<int>(std::lround(height * scale)));
    Texture2D* texture = Texture2D::createEmpty(wpx, hpx, scale);
    if (!texture) return nullptr;  // logged

    // The caller may be drawing into another framebuffer, so its binding is remembered and put
    // back below.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);  // start transparent, not with whatever memory held
    }
    // Restored before the status is acted on, so the failure path leaves the caller's binding
    // intact too.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        ZLOG_ERROR("RenderTarget", "framebuffer of %dx%d pixels incomplete (0x%04X)", wpx, hpx, status);
        glDeleteFramebuffers(1, &fbo);
        return nullptr;
    }
    auto* target = new RenderTarget();
    target->fbo_ = fbo;
    // Framebuffer names mean something only in the context that made them, so the destructor
    // compares this id before deleting.
    target->context_ = currentGLContextId();
    target->widthPx_ = wpx;
    target->heightPx_ = hpx;
    target->size_ = Size(float(width), float(height));
    target->texture_ = texture;
    return autoreleased(target);
}

RenderTarget::~RenderTarget() {
    // Destroyed between begin() and end(): the caller's framebuffer, viewport and projection are
    // still put back before the framebuffer goes.
    if (renderer_) end();
    sprite_.reset();  // the picture goes before the framebuffer it was drawn through
    texture_.reset();
    // In a different context the same number could belong to an unrelated framebuffer, so the name
    // is simply dropped there.
    if (fbo_ != 0 && context_ == currentGLContextId()) glDeleteFramebuffers(1, &fbo_);
}

void RenderTarget::begin(bool clear, const Color4F& clearColor) {
    if (renderer_) {
        ZLOG_ERROR("RenderTarget", "begin() twice without end()");
        return;
    }
    // A non-null renderer_ is what marks the target as open. If none is current it stays null, and
    // a following visit() or end() logs and does nothing.
    renderer_ = Renderer::current();
    if (!renderer_) {
        ZLOG_ERROR("RenderTarget", "begin() without a renderer");
        return;
    }
    // The previous state is kept per target, so begin() on a second target inside this one works
    // as long as the end() calls come in reverse order.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo_);
    glGetIntegerv(GL_VIEWPORT, previousViewport_);
    previousProjection_ = renderer_->getProjection();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, widthPx_, heightPx_);
    // The viewport is in pixels but the projection is in points, which is how the content scale
    // gets applied: a 100-point target at scale 2 maps 100 units onto 200 pixels.
    renderer_->setProjection(Mat4::orthographic(0, size_.width, 0, size_.height, -1024, 1024));
    renderer_->beginOffscreen();
    if (clear) renderer_->clear(clearColor);
}

void RenderTarget::visit(Node* node) {
    if (!node) return;
    if (!renderer_) {
        ZLOG_ERROR("RenderTarget", "visit() outside begin()/end()");
        return;
    }
    // Undrawn frames draw no snapshots either (a replay checked headless): the picture is blank,
    // its size and everything that follows from it are the same.
    if (!framesAreDrawn()) return;
    Renderer& renderer = *renderer_;
    renderer.withNestedQueue([&] {
        VisitContext context;
        // The node is visited here outside its usual parent's traversal, so transforms worked out
        // under that parent must not be taken as current.
        context.parentTransformDirty = true;
        node->visit(renderer, context);
        // Rendered before returning, while this target's framebuffer is still bound. After end()
        // the same draws would land in the previous one.
        renderer.render();
    });
}

void RenderTarget::end() {
    if (!renderer_) {
        ZLOG_ERROR("RenderTarget", "end() without begin()");
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFbo_));
    glViewport(previousViewport_[0], previousViewport_[1], previousViewport_[2], previousViewport_[3]);
    renderer_->setProjection(previousProjection_);
    renderer_->endOffscreen();
    // Closes the target, so begin() is accepted again.
    renderer_ = nullptr;
}

Sprite* RenderTarget::getSprite() {
    // Made on first use and then shared: each call returns the same sprite, so a change made to it
    // shows for other holders.
    if (!sprite_ && texture_) {
        sprite_ = Sprite::createWithTexture(texture_);
        if (sprite_) sprite_->setFlippedY(true);  // framebuffer rows run bottom-up
    }
    return sprite_;
}

void RenderTarget::saveToFile(const std::string& fileName,
                              std::function<void(RenderTarget*, const std::string&)> done) {
    if (fileName.empty()) {
        ZLOG_ERROR("RenderTarget", "saveToFile needs a file name");
        // The failure is reported through the main-thread queue like any finished save, with an
        // empty path.
        if (done) runOnMainThread([self = RefPtr<RenderTarget>(this), done] { done(self.get(), ""); });
        return;
    }
    // Only queued here. Whatever is drawn into the target before the pending work runs also ends
    // up in the file.
    gSaves.push_back(PendingSave{RefPtr<RenderTarget>(this), fileName, std::move(done)});
}

void captureScreen(std::function<void(bool, const std::string&)> done, const std::string& fileName) {
    // The name is not checked here. An empty one fails later, and `done` then gets false.
    gCaptures.push_back(PendingCapture{fileName, std::move(done)});
}

void finishPendingRenderTargetWork() {
    if (gSaves.empty() && gCaptures.empty()) return;
    // Both lists are taken out first, so requests added from now on wait for the next call. The
    // clear() calls matter because a moved-from vector is not guaranteed to be empty.
    auto saves = std::move(gSaves);
    auto captures = std::move(gCaptures);
    gSaves.clear();
    gCaptures.clear();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);

    for (PendingSave& job : saves) {
        RenderTarget* target = job.target.get();
        Image image;
        if (framesAreDrawn()) {
            glBindFramebuffer(GL_FRAMEBUFFER, target->fbo_);
            image = readPixels(0, 0, target->widthPx_, target->heightPx_);
        } else {
            // With drawing off, a fully transparent image of the same size is saved, so the file
            // and the callback still come.
            image.width = target->widthPx_;
            image.height = target->heightPx_;
            image.rgba.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
        }
        image.premultiplied = true;  // what blending left in the target
        std::string path = writablePathFor(job.fileName);
        // An empty path is how the callback learns that the save failed.
        if (!image.savePNG(path)) path.clear();  // logged
        if (job.done) {
            runOnMainThread([hold = job.target, done = std::move(job.done), path] { done(hold.get(), path); });
        }
    }

    if (!captures.empty()) {
        // The game's picture only: the viewport rectangle, without the bars around it.
        int x = 0, y = 0, width = 0, height = 0;
        if (const ScreenGeometry* view = Renderer::getScreen()) {
            const Rect viewport = view->getViewportRect();
            x = static_cast<int>(viewport.origin.x);
            y = static_cast<int>(viewport.origin.y);
            width = static_cast<int>(viewport.size.width);
            height = static_cast<int>(viewport.size.height);
        } else {
            GLint viewport[4] = {0, 0, 0, 0};
            glGetIntegerv(GL_VIEWPORT, viewport);
            x = viewport[0];
            y = viewport[1];
            width = viewport[2];
            height = viewport[3];
        }
        // The save loop may have left a target bound, so the window's framebuffer is selected
        // before reading.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Read once and written out for each queued capture. It stays empty if the rectangle has
        // no area, and then all captures fail.
        Image image;
        if (width > 0 && height > 0) {
            image = readPixels(x, y, width, height);
            // The screen is opaque whatever alpha blending left behind.
            for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
        }
        for (PendingCapture& job : captures) {
            std::string path = writablePathFor(job.fileName);
            // The name is tested before savePNG() so that the bare directory is never written to.
            // Unlike a save, a failed capture still passes its path, so `done` must go by the
            // flag.
            const bool ok = !job.fileName.empty() && width > 0 && height > 0 && image.savePNG(path);
            if (!ok) ZLOG_ERROR("RenderTarget", "screen capture to '%s' failed", job.fileName.c_str());
            if (job.done) runOnMainThread([done = std::move(job.done), ok, path] { done(ok, path); });
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

}  // namespace zen
