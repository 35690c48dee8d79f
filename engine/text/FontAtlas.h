// FontAtlas — FreeType glyphs of one font file at one pixel size, rasterised on demand into shared
// atlas pages (RGBA textures holding premultiplied white glyphs; letters are tinted by vertex colour).
// One atlas per (font file, pixel size) lives while any label holds it (weak cache).
//
// Depends on: FreeType, Texture2D (pages), SpriteFrame (one frame per visible glyph), FileUtils.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"

namespace zen {

class Texture2D;
class SpriteFrame;

/// Metrics of one glyph, in points (pixels / content scale).
struct GlyphInfo {
    RefPtr<SpriteFrame> frame;    ///< region on an atlas page; null when the glyph has no pixels (space)
    unsigned glyphIndex = 0;      ///< FreeType glyph index (for kerning)
    float advance = 0;            ///< pen advance
    float bearingX = 0;           ///< left edge of the picture right of the pen
    float bearingY = 0;           ///< top edge of the picture above the baseline
    float width = 0, height = 0;  ///< picture size
};

class FontAtlas {
public:
    /// The shared atlas of a font at `pointSize` × `contentScale` pixels. `fontFile` goes through
    /// FileUtils; null and one log line (tag `tag`) when missing or not a usable font.
    static std::shared_ptr<FontAtlas> get(const std::string& fontFile, float pointSize, float contentScale,
                                          const char* tag = "FontAtlas");
    /// Number of atlases alive (shared ones count once).
    static size_t liveCount();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    /// Glyph of a code point, rasterised on first use. Never null (missing code points give the
    /// font's missing-glyph box). The pointer stays valid while the atlas lives.
    const GlyphInfo& glyph(char32_t codePoint);
    /// Kerning between two glyph indices, points (0 for fonts without a kerning table).
    float kerning(unsigned leftGlyph, unsigned rightGlyph) const;
    /// Distance between baselines, points.
    float getLineHeight() const { return lineHeight_; }
    /// Height above (ascender, positive) and below (descender, negative) the baseline, points.
    float getAscender() const { return ascender_; }
    float getDescender() const { return descender_; }
    /// Uploads glyphs rasterised since the last call to their pages. Labels call it after layout.
    void flush();
    size_t getPageCount() const { return pages_.size(); }
    Texture2D* getPage(size_t i) const { return pages_[i].texture.get(); }
    const std::string& getFullPath() const { return fullPath_; }
    /// Pixel size the glyphs are rendered at.
    float getPixelSize() const { return pixelSize_; }

private:
    FontAtlas() = default;
    struct Face;
    struct Page {
        RefPtr<Texture2D> texture;
        int penX = 0, penY = 0, shelfHeight = 0;
    };
    // A glyph rasterised but not yet on its page. The pages keep no copy of their pixels: only
    // the glyphs waiting for the next flush are held here.
    struct PendingGlyph {
        size_t page = 0;
        int x = 0, y = 0, w = 0, h = 0;
        std::vector<uint8_t> rgba;  // w × h, rows top to bottom
    };
    bool init(const std::string& fullPath, float pixelSize, float contentScale, const char* tag);
    bool addPage();
    /// Finds room for a w × h picture; false when even a fresh page cannot hold it.
    bool allocate(int w, int h, size_t& page, int& x, int& y);

    std::unique_ptr<Face> face_;
    std::string fullPath_;
    bool textureFault_ = false;  // init failed for want of a texture, not for the file
    float pixelSize_ = 0, scale_ = 1;
    float lineHeight_ = 0, ascender_ = 0, descender_ = 0;
    int pageSide_ = 256;
    std::vector<Page> pages_;
    std::vector<PendingGlyph> pending_;
    std::unordered_map<char32_t, GlyphInfo> glyphs_;
};

}  // namespace zen
