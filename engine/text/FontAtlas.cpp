// FontAtlas — FreeType rasterisation into shelf-packed atlas pages (see FontAtlas.h).
#include "engine/text/FontAtlas.h"

#include <GLES2/gl2.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/storage/FileUtils.h"

namespace zen {

namespace {

constexpr int kPadding = 2;  // empty pixels around each glyph so linear filtering never bleeds
constexpr int kMinPageSide = 128;
constexpr int kMaxPageSide = 2048;

FT_Library freeTypeLibrary() {
    // One library for the process, main thread only; lives until exit.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) {
            ZLOG_ERROR("FontAtlas", "FreeType failed to initialise");
            lib = nullptr;
        }
        return lib;
    }();
    return library;
}

struct AtlasKey {
    std::string path;
    long pixelSize26_6;
    bool operator<(const AtlasKey& o) const {
        return pixelSize26_6 != o.pixelSize26_6 ? pixelSize26_6 < o.pixelSize26_6 : path < o.path;
    }
};

std::map<AtlasKey, std::weak_ptr<FontAtlas>>& atlasCache() {
    static std::map<AtlasKey, std::weak_ptr<FontAtlas>> cache;
    return cache;
}

// A font file's bytes, read once for all the atlases (sizes) of that file alive at a time.
std::shared_ptr<const std::vector<uint8_t>> fontFileBytes(const std::string& fullPath) {
    static auto* files = new std::map<std::string, std::weak_ptr<const std::vector<uint8_t>>>();
    if (auto it = files->find(fullPath); it != files->end()) {
        if (auto shared = it->second.lock()) return shared;
    }
    auto bytes = std::make_shared<const std::vector<uint8_t>>(FileUtils::instance().getDataFromFile(fullPath));
    if (!bytes->empty()) (*files)[fullPath] = bytes;
    return bytes;
}

}  // namespace

struct FontAtlas::Face {
    std::shared_ptr<const std::vector<uint8_t>> bytes;  // FreeType reads the font from memory for the face's whole life
    FT_Face face = nullptr;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

std::shared_ptr<FontAtlas> FontAtlas::get(const std::string& fontFile, float pointSize, float contentScale,
                                          const char* tag) {
    if (fontFile.empty()) {
        ZLOG_ERROR(tag, "no font file given");
        return nullptr;
    }
    if (!(pointSize > 0) || !(contentScale > 0)) {
        ZLOG_ERROR(tag, "font '%s': size %g is not positive", fontFile.c_str(), pointSize * contentScale);
        return nullptr;
    }
    std::string fullPath = FileUtils::instance().fullPathForFilename(fontFile);
    if (fullPath.empty()) {
        // Looked for again each time (it may yet appear), but said once: a screen of labels would
        // otherwise repeat it for every one.
        // Once per name and set of folders it was looked for in (a new search path looks anew).
        static std::set<std::string>* saidMissing = new std::set<std::string>();
        std::string where = fontFile;
        for (const std::string& folder : FileUtils::instance().getSearchPaths()) where += "\n" + folder;
        if (saidMissing->insert(where).second)
            ZLOG_ERROR(tag, "font file '%s' not found; its labels show no text", fontFile.c_str());
        return nullptr;
    }
    float pixelSize = pointSize * contentScale;
    AtlasKey key{fullPath, std::lround(pixelSize * 64)};
    auto& cache = atlasCache();
    auto it = cache.find(key);
    if (it != cache.end()) {
        if (auto shared = it->second.lock()) return shared;
        cache.erase(it);
    }
    // A file found unusable once is not read (nor reported) again for every label that asks.
    static std::set<std::string>* unusable = new std::set<std::string>();
    if (unusable->count(fullPath)) return nullptr;
    std::shared_ptr<FontAtlas> atlas(new FontAtlas());
    if (!atlas->init(fullPath, pixelSize, contentScale, tag)) {
        // Only the file's own faults stick; a texture that could not be made now may be made later.
        if (!atlas->textureFault_) unusable->insert(fullPath);
        return nullptr;
    }
    cache[key] = atlas;
    return atlas;
}

size_t FontAtlas::liveCount() {
    size_t n = 0;
    for (auto& [key, weak] : atlasCache())
        if (!weak.expired()) ++n;
    return n;
}

FontAtlas::~FontAtlas() = default;

bool FontAtlas::init(const std::string& fullPath, float pixelSize, float contentScale, const char* tag) {
    fullPath_ = fullPath;
    pixelSize_ = pixelSize;
    scale_ = contentScale;
    FT_Library lib = freeTypeLibrary();
    if (!lib) {
        ZLOG_ERROR(tag, "font '%s' unusable: FreeType is not available", fullPath.c_str());
        return false;
    }
    face_ = std::make_unique<Face>();
    face_->bytes = fontFileBytes(fullPath);
    if (face_->bytes->empty()) {
        ZLOG_ERROR(tag, "font file '%s' is empty or unreadable", fullPath.c_str());
        return false;
    }
    FT_Error err =
        FT_New_Memory_Face(lib, face_->bytes->data(), static_cast<FT_Long>(face_->bytes->size()), 0, &face_->face);
    if (err != 0) {
        face_->face = nullptr;
        ZLOG_ERROR(tag, "font file '%s' is not a usable font (FreeType error %d)", fullPath.c_str(), err);
        return false;
    }
    // A cut-off or damaged file often still has a readable header: without a character map or with
    // glyphs that do not load, every label would come out blank with no word of why.
    if (FT_Select_Charmap(face_->face, FT_ENCODING_UNICODE) != 0) {
        ZLOG_ERROR(tag, "font file '%s' has no Unicode character map (damaged or cut short?)", fullPath.c_str());
        return false;
    }
    err = FT_Set_Char_Size(face_->face, 0, std::lround(pixelSize * 64), 72, 72);
    if (err != 0) {
        ZLOG_ERROR(tag, "font '%s' cannot be sized to %g pixels (FreeType error %d)", fullPath.c_str(), pixelSize, err);
        return false;
    }
    FT_UInt probe = 0;
    for (char32_t c : {U'A', U'a', U'0', U'?'})
        if ((probe = FT_Get_Char_Index(face_->face, c)) != 0) break;
    if (probe == 0) {
        ZLOG_ERROR(tag, "font file '%s' has no letters or digits (damaged or cut short?)", fullPath.c_str());
        return false;
    }
    // FreeType reads a glyph whose outline lies past the end of the file as an empty one.
    err = FT_Load_Glyph(face_->face, probe, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL);
    if (err != 0 || face_->face->glyph->bitmap.width == 0 || face_->face->glyph->bitmap.rows == 0) {
        ZLOG_ERROR(tag, "font file '%s' cannot draw its letters (FreeType error %d; damaged or cut short?)",
                   fullPath.c_str(), err);
        return false;
    }
    const FT_Size_Metrics& m = face_->face->size->metrics;
    ascender_ = m.ascender / 64.0f / scale_;
    descender_ = m.descender / 64.0f / scale_;
    lineHeight_ = m.height / 64.0f / scale_;
    if (lineHeight_ <= 0) lineHeight_ = ascender_ - descender_;

    // A page for about 64 glyphs keeps a label's letters on one texture (one draw call); a game
    // screen uses a few dozen of a font size at most, and a further page comes when one fills up.
    // Not rounded up to a power of two (clamped, unmipmapped textures need none): for a big font
    // that would make the page up to four times the size asked for.
    const int cell = static_cast<int>(std::ceil(m.height / 64.0f)) + kPadding;
    pageSide_ = std::clamp((8 * cell + 63) / 64 * 64, kMinPageSide, kMaxPageSide);
    if (!addPage()) {
        ZLOG_ERROR(tag, "font '%s': cannot create the glyph atlas texture", fullPath.c_str());
        textureFault_ = true;
        return false;
    }
    return true;
}

bool FontAtlas::addPage() {
    Texture2D* texture = nullptr;
    {
        // Starts clear: the padding between glyphs must read as empty.
        Image image;
        image.width = pageSide_;
        image.height = pageSide_;
        image.rgba.assign(static_cast<size_t>(pageSide_) * pageSide_ * 4, 0);
        image.premultiplied = true;
        texture = Texture2D::createWithImage(image, scale_);
    }
    if (!texture) return false;
    texture->setAntiAlias(true);
    Page page;
    page.texture = texture;
    page.penX = kPadding;
    page.penY = kPadding;
    pages_.push_back(std::move(page));
    return true;
}

bool FontAtlas::allocate(int w, int h, size_t& pageIndex, int& x, int& y) {
    if (w + 2 * kPadding > pageSide_ || h + 2 * kPadding > pageSide_) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        Page& p = pages_.back();
        if (p.penX + w + kPadding > pageSide_) {  // next shelf
            p.penX = kPadding;
            p.penY += p.shelfHeight + kPadding;
            p.shelfHeight = 0;
        }
        if (p.penY + h + kPadding <= pageSide_) {
            pageIndex = pages_.size() - 1;
            x = p.penX;
            y = p.penY;
            p.penX += w + kPadding;
            p.shelfHeight = std::max(p.shelfHeight, h);
            return true;
        }
        if (attempt == 0 && !addPage()) return false;
    }
    return false;
}

const GlyphInfo& FontAtlas::glyph(char32_t codePoint) {
    auto it = glyphs_.find(codePoint);
    if (it != glyphs_.end()) return it->second;
    if (codePoint == U'\t') {
        float spaceAdvance = glyph(U' ').advance;
        GlyphInfo& tab = glyphs_[codePoint];
        tab.advance = 4 * spaceAdvance;
        return tab;
    }
    GlyphInfo& info = glyphs_[codePoint];
    if (codePoint < 0x20 || codePoint == 0x7F) return info;  // control characters take no room
    FT_Face face = face_->face;
    info.glyphIndex = FT_Get_Char_Index(face, codePoint);
    if (FT_Load_Glyph(face, info.glyphIndex, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) {
        ZLOG_WARN("FontAtlas", "font '%s': glyph U+%04X cannot be rendered", fullPath_.c_str(),
                  static_cast<unsigned>(codePoint));
        return info;
    }
    FT_GlyphSlot slot = face->glyph;
    info.advance = slot->advance.x / 64.0f / scale_;
    const FT_Bitmap& bm = slot->bitmap;
    int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    if (w == 0 || h == 0) return info;  // a space: metrics only
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) {
        ZLOG_WARN("FontAtlas", "font '%s': glyph U+%04X has an unsupported bitmap format", fullPath_.c_str(),
                  static_cast<unsigned>(codePoint));
        return info;
    }
    size_t pageIndex;
    int x, y;
    if (!allocate(w, h, pageIndex, x, y)) {
        ZLOG_WARN("FontAtlas", "font '%s': no atlas room for glyph U+%04X (%dx%d px)", fullPath_.c_str(),
                  static_cast<unsigned>(codePoint), w, h);
        return info;
    }
    PendingGlyph& pending = pending_.emplace_back();
    pending.page = pageIndex;
    pending.x = x;
    pending.y = y;
    pending.w = w;
    pending.h = h;
    pending.rgba.resize(static_cast<size_t>(w) * h * 4);
    uint8_t* dst = pending.rgba.data();
    for (int row = 0; row < h; ++row) {
        const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
        for (int col = 0; col < w; ++col, dst += 4)
            dst[0] = dst[1] = dst[2] = dst[3] = src[col];  // white, premultiplied
    }
    const Page& page = pages_[pageIndex];
    info.bearingX = slot->bitmap_left / scale_;
    info.bearingY = slot->bitmap_top / scale_;
    info.width = w / scale_;
    info.height = h / scale_;
    info.frame = SpriteFrame::create(
        page.texture, Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)),
        false, Vec2(), Size(static_cast<float>(w), static_cast<float>(h)));
    return info;
}

float FontAtlas::kerning(unsigned leftGlyph, unsigned rightGlyph) const {
    FT_Face face = face_->face;
    if (!FT_HAS_KERNING(face) || leftGlyph == 0 || rightGlyph == 0) return 0;
    FT_Vector k;
    if (FT_Get_Kerning(face, leftGlyph, rightGlyph, FT_KERNING_DEFAULT, &k) != 0) return 0;
    return k.x / 64.0f / scale_;
}

void FontAtlas::flush() {
    if (pending_.empty()) return;
    GLint previous = 0, alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // rows of whole RGBA pixels
    for (const PendingGlyph& g : pending_) {
        glBindTexture(GL_TEXTURE_2D, pages_[g.page].texture->getName());
        glTexSubImage2D(GL_TEXTURE_2D, 0, g.x, g.y, g.w, g.h, GL_RGBA, GL_UNSIGNED_BYTE, g.rgba.data());
    }
    std::vector<PendingGlyph>().swap(pending_);
    // Leave GL as found: the renderer tracks its bindings.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

}  // namespace zen
