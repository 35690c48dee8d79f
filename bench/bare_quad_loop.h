// bare_quad_loop — the reference every frame benchmark compares with: N moving, rotating, scaled
// 32 × 32 sprites from one 256 × 256 atlas, quads built straight into one array, one upload, one
// draw call, glFinish, drawn with the texture-only program (no vertex colour, like the reference
// kit's bare loop). No scene graph, no sorting, no state cache: the floor for the machine.
//
//   BareQuadLoop loop(1000, frameW, frameH);   // needs a current GLES 2 context
//   double ms = loop.run(300);                 // mean ms per frame over 300 frames
#pragma once

#include <GLES2/gl2.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/Program.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace bench {

/// A linear-filtered, edge-clamped RGBA texture of the current context made from `rgba`.
inline GLuint uploadTexture(int w, int h, const std::vector<uint8_t>& rgba) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return texture;
}

/// The movers' generator: LCG from seed 12345, uniform 24-bit floats in [0, 1).
struct Lcg {
    uint32_t seed = 12345;
    float next() {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    }
};

class BareQuadLoop {
public:
    static constexpr int kAtlas = 256, kCell = 32;  // 8 × 8 cells of 32 × 32 pixels
    static constexpr float kDt = 1.0f / 60.0f;

    /// n sprites moving over a w × h pixel frame (one point per pixel); with fullScreen, n layers
    /// each covering the whole frame with the atlas instead (the fill floor: one layer's cost), or
    /// with `picture`, a frame-sized picture drawn texel for pixel and opaque, as a background is.
    BareQuadLoop(int n, int w, int h, bool fullScreen = false, bool picture = false)
        : n_(n), w_(w), h_(h), fullScreen_(fullScreen), picture_(picture) {
        Lcg lcg;
        const auto next = [&lcg] { return lcg.next(); };
        movers_.resize(size_t(n));
        for (Mover& m : movers_) {
            m = Mover{next() * w,
                      next() * h,
                      (next() - 0.5f) * 400,
                      (next() - 0.5f) * 400,
                      next() * 360,
                      (next() - 0.5f) * 360,
                      next() * 6.28f,
                      int(next() * 64) % 64};
        }
        picture ? makePicture() : makeAtlas();
        vertices_.resize(size_t(n) * 4);
        std::vector<uint32_t> indices(size_t(n) * 6);
        for (uint32_t q = 0; q < uint32_t(n); ++q) {
            const uint32_t b = q * 4, o = q * 6;
            indices[o] = b, indices[o + 1] = b + 1, indices[o + 2] = b + 2;
            indices[o + 3] = b + 1, indices[o + 4] = b + 3, indices[o + 5] = b + 2;
        }
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    }
    ~BareQuadLoop() {
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
        if (atlas_) glDeleteTextures(1, &atlas_);
    }
    BareQuadLoop(const BareQuadLoop&) = delete;
    BareQuadLoop& operator=(const BareQuadLoop&) = delete;

    /// Runs `frames` frames; mean wall-clock ms per frame.
    double run(int frames) {
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < frames; ++f) frame();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
    }

    /// One frame: move, build, upload, draw, glFinish.
    void frame() {
        zen::Program* program = zen::Program::positionTexture();
        const zen::Mat4 mvp = zen::Mat4::orthographic(0, float(w_), 0, float(h_), -1024, 1024);
        const float cellUV = float(kCell) / kAtlas, half = kCell / 2.0f;
        glViewport(0, 0, w_, h_);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        for (int i = 0; i < n_ && fullScreen_; ++i) {
            const float fw = float(w_), fh = float(h_);
            zen::QuadVertex* v = &vertices_[size_t(i) * 4];
            v[0] = zen::QuadVertex{0, 0, 255, 255, 255, 255, 0, 1};
            v[1] = zen::QuadVertex{fw, 0, 255, 255, 255, 255, 1, 1};
            v[2] = zen::QuadVertex{0, fh, 255, 255, 255, 255, 0, 0};
            v[3] = zen::QuadVertex{fw, fh, 255, 255, 255, 255, 1, 0};
        }
        for (int i = 0; i < n_ && !fullScreen_; ++i) {
            Mover& m = movers_[size_t(i)];
            m.x += m.vx * kDt;
            m.y += m.vy * kDt;
            if (m.x < 0 || m.x > w_) m.vx = -m.vx;
            if (m.y < 0 || m.y > h_) m.vy = -m.vy;
            m.angle += m.spin * kDt;
            m.phase += 2 * kDt;
            const float s = 0.75f + 0.25f * std::sin(m.phase), r = -m.angle * zen::kPi / 180;
            const float ca = std::cos(r) * s, sa = std::sin(r) * s;
            const float u0 = float(m.frame % 8) * cellUV, v0 = float(m.frame / 8) * cellUV;
            const float cx[4] = {-half, half, -half, half}, cy[4] = {-half, -half, half, half};
            const float us[4] = {u0, u0 + cellUV, u0, u0 + cellUV}, vs[4] = {v0 + cellUV, v0 + cellUV, v0, v0};
            zen::QuadVertex* v = &vertices_[size_t(i) * 4];
            for (int k = 0; k < 4; ++k) {
                v[k] = zen::QuadVertex{
                    m.x + ca * cx[k] - sa * cy[k], m.y + sa * cx[k] + ca * cy[k], 255, 255, 255, 255, us[k], vs[k]};
            }
        }
        glUseProgram(program->getHandle());
        glUniformMatrix4fv(program->getUniformLocation("u_MVPMatrix"), 1, GL_FALSE, mvp.m);
        glDisable(GL_DEPTH_TEST);
        picture_ ? glDisable(GL_BLEND) : glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlas_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(zen::QuadVertex)), vertices_.data(),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        const GLsizei stride = sizeof(zen::QuadVertex);
        glEnableVertexAttribArray(zen::Program::kAttribPosition);
        glEnableVertexAttribArray(zen::Program::kAttribColor);
        glEnableVertexAttribArray(zen::Program::kAttribTexCoord);
        glVertexAttribPointer(zen::Program::kAttribPosition, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(zen::QuadVertex, x)));
        glVertexAttribPointer(zen::Program::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(zen::QuadVertex, r)));
        glVertexAttribPointer(zen::Program::kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(zen::QuadVertex, u)));
        glDrawElements(GL_TRIANGLES, GLsizei(n_ * 6), GL_UNSIGNED_INT, nullptr);
        glFinish();
    }

private:
    struct Mover {
        float x, y, vx, vy, angle, spin, phase;
        int frame;
    };

    void makeAtlas() {
        std::vector<uint8_t> rgba(size_t(kAtlas) * kAtlas * 4);
        for (int y = 0; y < kAtlas; ++y) {
            for (int x = 0; x < kAtlas; ++x) {
                uint8_t* p = &rgba[(size_t(y) * kAtlas + x) * 4];
                const int cx = x % kCell - kCell / 2, cy = y % kCell - kCell / 2;
                const bool inside = cx * cx + cy * cy < (kCell / 2 - 1) * (kCell / 2 - 1);
                p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(255 - x), p[3] = inside ? 255 : 0;
            }
        }
        atlas_ = uploadTexture(kAtlas, kAtlas, rgba);
    }

    // No two texels alike, as big as the frame: each layer reads its texels from memory, where the
    // atlas's stay in the cache.
    void makePicture() {
        std::vector<uint8_t> rgba(size_t(w_) * h_ * 4);
        Lcg lcg;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = uint8_t(lcg.next() * 256), rgba[i + 1] = uint8_t(i >> 10), rgba[i + 2] = uint8_t(i >> 4);
            rgba[i + 3] = 255;
        }
        atlas_ = uploadTexture(w_, h_, rgba);
    }

    int n_, w_, h_;
    bool fullScreen_, picture_;
    std::vector<Mover> movers_;
    std::vector<zen::QuadVertex> vertices_;
    GLuint vbo_ = 0, ibo_ = 0, atlas_ = 0;
};

}  // namespace bench
