// Texture2D and Image — PNG decode/encode through libpng's simplified API, premultiplied alpha,
// and GL texture upload (RGBA8888, clamp-to-edge, linear, no mipmaps so any size works).
#include "engine/render/Texture.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

#include "engine/base/FramePhases.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/storage/FileUtils.h"

namespace zen {

bool Image::decodePNG(const std::vector<uint8_t>& bytes, const std::string& sourceName) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        ZLOG_ERROR("Image", "cannot decode '%s' as PNG: %s", sourceName.c_str(),
                   bytes.empty() ? "empty file" : image.message);
        png_image_free(&image);
        return false;
    }
    if (image.width > kMaxPictureSide || image.height > kMaxPictureSide || bytes.size() > kMaxPictureFileBytes) {
        // A few compressed bytes can claim a picture of gigabytes: judged by its header, not decoded.
        ZLOG_ERROR("Image", "'%s' is %u x %u pixels in %zu bytes; pictures may be at most %u on a side and %zu MB",
                   sourceName.c_str(), image.width, image.height, bytes.size(), kMaxPictureSide,
                   kMaxPictureFileBytes >> 20);
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        ZLOG_ERROR("Image", "cannot decode '%s' as PNG: %s", sourceName.c_str(), image.message);
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    rgba = std::move(pixels);
    premultiplied = false;
    return true;
}

namespace {
// Colour times alpha, in place, for `bytes` bytes of RGBA pixels.
void premultiplyPixels(uint8_t* px, size_t bytes) {
    for (size_t i = 0; i + 3 < bytes; i += 4) {
        const unsigned a = px[i + 3];
        if (a == 255) continue;
        // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 =
        // 100.
        px[i] = static_cast<uint8_t>((px[i] * a + 127) / 255);
        px[i + 1] = static_cast<uint8_t>((px[i + 1] * a + 127) / 255);
        px[i + 2] = static_cast<uint8_t>((px[i + 2] * a + 127) / 255);
    }
}
}  // namespace

void Image::premultiply() {
    if (premultiplied) return;
    premultiplyPixels(rgba.data(), rgba.size());
    premultiplied = true;
}

namespace {

// What the rows [y0, y1) of a picture add to its blocks' "any texel not clear / not solid" flags
// (alpha values `stride` bytes apart, rows one after another, the flags cols × rows blocks).
void accumulateAlphaRows(const uint8_t* alpha, size_t stride, int width, int y0, int y1,
                         std::vector<uint8_t>& anyNotClear, std::vector<uint8_t>& anyNotSolid) {
    const int cols = (width + kAlphaBlock - 1) / kAlphaBlock;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* px = alpha + size_t(y) * width * stride;
        uint8_t* notClear = &anyNotClear[size_t(y / kAlphaBlock) * cols];
        uint8_t* notSolid = &anyNotSolid[size_t(y / kAlphaBlock) * cols];
        for (int c = 0; c < cols; ++c) {
            const int end = std::min(width, (c + 1) * kAlphaBlock);
            unsigned orAll = 0, andAll = 255;
            for (int x = c * kAlphaBlock; x < end; ++x, px += stride) orAll |= *px, andAll &= *px;
            notClear[c] |= orAll != 0;
            notSolid[c] |= andAll != 255;
        }
    }
}

// The summary from the flags of every row.
// Finishes the block rows [firstRow, endRow) of `blocks` (kBlockMixed so far): their flags and the
// texel rows around them (one beyond each side) must be in.
void finishAlphaBlockRows(const uint8_t* alpha, size_t stride, int width, int height,
                          const std::vector<uint8_t>& anyNotClear, const std::vector<uint8_t>& anyNotSolid,
                          std::vector<uint8_t>& blocks, int firstRow, int endRow) {
    const int cols = (width + kAlphaBlock - 1) / kAlphaBlock;
    // A block is clear (solid) when the texels around it are too: filtering near its edges reads
    // one texel beyond it. Texels off the picture do not count (the edge clamps).
    const auto alphaAt = [&](int x, int y) { return alpha[(size_t(y) * width + x) * stride]; };
    for (int r = firstRow; r < endRow; ++r) {
        for (int c = 0; c < cols; ++c) {
            const size_t i = size_t(r) * cols + c;
            bool clear = !anyNotClear[i], solid = !anyNotSolid[i];
            if (!clear && !solid) continue;
            const int x0 = std::max(0, c * kAlphaBlock - 1), x1 = std::min(width - 1, (c + 1) * kAlphaBlock);
            const int y0 = std::max(0, r * kAlphaBlock - 1), y1 = std::min(height - 1, (r + 1) * kAlphaBlock);
            const unsigned want = solid ? 255 : 0;
            bool same = true;
            for (int x = x0; x <= x1 && same; ++x) same = alphaAt(x, y0) == want && alphaAt(x, y1) == want;
            for (int y = y0; y <= y1 && same; ++y) same = alphaAt(x0, y) == want && alphaAt(x1, y) == want;
            if (same) blocks[i] = solid ? kBlockSolid : kBlockClear;
        }
    }
}

std::vector<uint8_t> finishAlphaSummary(const uint8_t* alpha, size_t stride, int width, int height,
                                        const std::vector<uint8_t>& anyNotClear,
                                        const std::vector<uint8_t>& anyNotSolid) {
    const int cols = (width + kAlphaBlock - 1) / kAlphaBlock, rows = (height + kAlphaBlock - 1) / kAlphaBlock;
    std::vector<uint8_t> blocks(size_t(cols) * rows, kBlockMixed);
    finishAlphaBlockRows(alpha, stride, width, height, anyNotClear, anyNotSolid, blocks, 0, rows);
    return blocks;
}

size_t alphaBlockCount(int width, int height) {
    return size_t((width + kAlphaBlock - 1) / kAlphaBlock) * size_t((height + kAlphaBlock - 1) / kAlphaBlock);
}

// The alpha summary of a picture whose alpha values lie `stride` bytes apart, rows one after another.
std::vector<uint8_t> alphaSummary(const uint8_t* alpha, size_t stride, int width, int height) {
    std::vector<uint8_t> anyNotClear(alphaBlockCount(width, height), 0), anyNotSolid(anyNotClear.size(), 0);
    accumulateAlphaRows(alpha, stride, width, 0, height, anyNotClear, anyNotSolid);
    return finishAlphaSummary(alpha, stride, width, height, anyNotClear, anyNotSolid);
}

}  // namespace

// The summary is dropped first, so unusable pixels leave it empty rather than stale.
// Premultiplying leaves alpha alone, so the two may run in either order.
void Image::classifyAlpha() {
    alphaBlocks.clear();
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * height * 4) return;
    alphaBlocks = alphaSummary(rgba.data() + 3, 4, width, height);
}

bool Image::savePNG(const std::string& fullPath) const {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * height * 4) {
        ZLOG_ERROR("Image", "cannot save '%s': no pixels", fullPath.c_str());
        return false;
    }
    const std::vector<uint8_t>* pixels = &rgba;
    std::vector<uint8_t> straight;
    if (premultiplied) {
        straight = rgba;
        for (size_t i = 0; i + 3 < straight.size(); i += 4) {
            const unsigned a = straight[i + 3];
            if (a == 255) continue;
            for (int c = 0; c < 3; ++c) {
                // Undoes the multiplication with rounding, which cannot restore every value: 200
                // stored as 100 at alpha 128 comes back as (25500 + 64) / 128 = 199. Alpha 0 is
                // handled apart to avoid dividing by zero, and the cap holds colours brighter than
                // their alpha to 255.
                straight[i + c] =
                    a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (straight[i + c] * 255u + a / 2) / a));
            }
        }
        pixels = &straight;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer libpng only reports the size needed; the second call does the writing and
    // sets size to the bytes used.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels->data(), 0, nullptr)) {
        ZLOG_ERROR("Image", "cannot encode '%s': %s", fullPath.c_str(), image.message);
        return false;
    }
    std::vector<uint8_t> encoded(size);
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, pixels->data(), 0, nullptr)) {
        ZLOG_ERROR("Image", "cannot encode '%s': %s", fullPath.c_str(), image.message);
        return false;
    }
    encoded.resize(size);
    // Written beside the target and renamed, so a failed save never leaves half a picture.
    return FileUtils::instance().writeDataToFile(encoded, fullPath);  // logs a failure
}

namespace {
size_t gLiveBytes = 0;  // textures are made and dropped on the main thread
}

uint64_t Texture2D::nextSerial() {
    static std::atomic<uint64_t> serial{0};
    return ++serial;
}

// Pixels at four bytes each, added when a Texture2D is created and taken off when it is destroyed.
// A bare name from uploadName or uploadNameFromPNG counts only once createWithName wraps it.
size_t Texture2D::liveBytes() {
    return gLiveBytes;
}

bool Texture2D::hasCurrentContext() {
    return SDL_GL_GetCurrentContext() != nullptr;
}

namespace {
std::map<void*, uint64_t>& contextIds() {
    static auto* ids = new std::map<void*, uint64_t>();
    return *ids;
}
uint64_t gNextContextId = 1;
}  // namespace

// Numbers contexts from 1 as they are first seen, with 0 for none. An id is not reused, unlike a
// context's address, which a later context may get.
uint64_t currentGLContextId() {
    void* context = SDL_GL_GetCurrentContext();
    if (!context) return 0;
    auto [it, added] = contextIds().emplace(context, 0);
    if (added) it->second = gNextContextId++;
    return it->second;
}

// Must be called when a context goes away. Otherwise a new one at the same address would take over
// the old id, and the destructor could delete a name that now belongs to another texture.
void forgetGLContext(void* context) {
    contextIds().erase(context);
}

// Leaves the new texture bound to unit 0, which streamRows relies on. Null pixels reserve storage
// with undefined contents.
GLuint makeTexture(int w, int h, const void* pixels) {
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) return 0;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL's default minifying filter needs mipmaps, and without them the texture would count as
    // incomplete; ES 2.0 also demands edge clamping for sizes that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The renderer caches the bound texture; it re-reads state at the start of each render.
    ZEN_CHECK_GL();
    return name;
}

Texture2D* Texture2D::createWithImage(const Image& image, float contentScale) {
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < size_t(image.width) * image.height * 4) {
        ZLOG_ERROR("Texture", "cannot upload an empty image");
        return nullptr;
    }
    if (!hasCurrentContext()) {
        ZLOG_ERROR("Texture", "cannot upload a %dx%d picture: no GL context", image.width, image.height);
        return nullptr;
    }
    const Image* source = &image;
    Image copy;
    if (!image.premultiplied) {
        copy = image;
        copy.premultiply();
        source = &copy;
    }
    const GLuint name = makeTexture(source->width, source->height, source->rgba.data());
    if (name == 0) {
        ZLOG_ERROR("Texture", "glGenTextures failed for a %dx%d picture", image.width, image.height);
        return nullptr;
    }
    auto* t = new Texture2D();
    t->name_ = name;
    t->context_ = currentGLContextId();
    t->width_ = image.width;
    t->height_ = image.height;
    gLiveBytes += size_t(t->width_) * size_t(t->height_) * 4;
    t->copyAlphaBlocks(image);
    t->scale_ = contentScale > 0 ? contentScale : 1.0f;
    t->premultiplied_ = true;
    return autoreleased(t);
}

Texture2D* Texture2D::createEmpty(int widthPixels, int heightPixels, float contentScale) {
    if (widthPixels <= 0 || heightPixels <= 0) {
        ZLOG_ERROR("Texture", "cannot make a %dx%d texture", widthPixels, heightPixels);
        return nullptr;
    }
    if (!hasCurrentContext()) {
        ZLOG_ERROR("Texture", "cannot make a %dx%d texture: no GL context", widthPixels, heightPixels);
        return nullptr;
    }
    const GLuint name = makeTexture(widthPixels, heightPixels, nullptr);
    if (name == 0) {
        ZLOG_ERROR("Texture", "glGenTextures failed for a %dx%d texture", widthPixels, heightPixels);
        return nullptr;
    }
    auto* t = new Texture2D();
    t->name_ = name;
    t->context_ = currentGLContextId();
    t->width_ = widthPixels;
    t->height_ = heightPixels;
    gLiveBytes += size_t(t->width_) * size_t(t->height_) * 4;
    t->scale_ = contentScale > 0 ? contentScale : 1.0f;
    t->premultiplied_ = true;
    return autoreleased(t);
}

void Texture2D::copyAlphaBlocks(const Image& image) {
    const int columns = (image.width + kAlphaBlock - 1) / kAlphaBlock;
    if (image.width != width_ || image.height != height_ ||
        image.alphaBlocks.size() != size_t(columns) * size_t((image.height + kAlphaBlock - 1) / kAlphaBlock))
        return;
    alphaBlocks_ = image.alphaBlocks;
    blockColumns_ = columns;
}

// The image must be the whole picture, not just the rows wanted: the source pointer is moved to
// firstRow. Pixels go up unchanged, so they must be premultiplied already. A mismatch in size or
// range returns without a word.
void Texture2D::uploadRows(const Image& image, int firstRow, int rows) {
    if (name_ == 0 || image.width != width_ || image.height != height_ || firstRow < 0 || rows <= 0 ||
        firstRow + rows > height_ || image.rgba.size() < size_t(width_) * height_ * 4)
        return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, width_, rows, GL_RGBA, GL_UNSIGNED_BYTE,
                    image.rgba.data() + size_t(firstRow) * width_ * 4);
    ZEN_CHECK_GL();
}

namespace {

// Reads a PNG from memory row by row (libpng's own API: the simplified one wants the whole picture).
struct PngRowReader {
    const std::vector<uint8_t>& bytes;
    size_t at = 8;  // past the signature, checked before reading
    png_structp png = nullptr;
    png_infop info = nullptr;

    explicit PngRowReader(const std::vector<uint8_t>& b) : bytes(b) {}
    // Runs on every way out of uploadNameFromPNG, a failed read included, because a jump lands in
    // streamRows and the reader belongs to its caller.
    ~PngRowReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }

    static void read(png_structp png, png_bytep out, png_size_t n) {
        auto* self = static_cast<PngRowReader*>(png_get_io_ptr(png));
        if (n > self->bytes.size() - self->at) png_error(png, "file cut short");
        std::memcpy(out, self->bytes.data() + self->at, n);
        self->at += n;
    }
    static void fail(png_structp png, png_const_charp) {
        // libpng does not allow an error handler to return, so this jumps to the setjmp in
        // streamRows.
        png_longjmp(png, 1);
    }  // the caller decodes whole, and says why
    static void warn(png_structp, png_const_charp) {}
};

constexpr size_t kStripBytes = size_t(256) << 10;  // rows decoded and uploaded at a time

// The strip-by-strip part of uploadNameFromPNG: between setjmp and the end, only objects made
// before it (the reader's, the caller's) are touched.
unsigned streamRows(PngRowReader& r, Image& summary, std::vector<uint8_t>& strip, std::vector<uint8_t>& alpha) {
    volatile GLuint name = 0;
    if (setjmp(png_jmpbuf(r.png))) {
        GLuint made = name;
        if (made != 0) glDeleteTextures(1, &made);
        return 0;
    }
    png_set_read_fn(r.png, &r, &PngRowReader::read);
    png_set_sig_bytes(r.png, 8);
    png_read_info(r.png, r.info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(r.png, r.info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    // Only what reads the same as a whole decode: 8-bit RGB(A), not interlaced, no transparent
    // colour, and sRGB (or unmarked) so there is no gamma to convert from. Anything else (none of the
    // game's pictures) is decoded whole by the caller.
    constexpr png_fixed_point kSrgbGamma = 45455;  // 1 / 2.2 in libpng's fixed point
    png_fixed_point gamma = kSrgbGamma;
    png_get_gAMA_fixed(r.png, r.info, &gamma);
    const bool plain = depth == 8 && (colour == PNG_COLOR_TYPE_RGBA || colour == PNG_COLOR_TYPE_RGB) &&
                       interlace == PNG_INTERLACE_NONE && std::abs(gamma - kSrgbGamma) < 2000 &&
                       !png_get_valid(r.png, r.info, PNG_INFO_iCCP) && !png_get_valid(r.png, r.info, PNG_INFO_tRNS);
    if (!plain || w == 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide) return 0;  // whole: it says why
    if (colour == PNG_COLOR_TYPE_RGB) png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(r.png, r.info);
    const size_t rowBytes = size_t(w) * 4;
    if (png_get_rowbytes(r.png, r.info) != rowBytes) return 0;
    const int width = int(w), height = int(h);
    const int stripRows = int(std::max<size_t>(1, kStripBytes / rowBytes));
    strip.resize(rowBytes * size_t(std::min(stripRows, height)));
    alpha.resize(size_t(width) * height);
    name = makeTexture(width, height, nullptr);
    if (name == 0) return 0;
    for (int y = 0; y < height; y += stripRows) {
        const int n = std::min(stripRows, height - y);
        for (int i = 0; i < n; ++i) png_read_row(r.png, strip.data() + size_t(i) * rowBytes, nullptr);
        const size_t bytes = size_t(n) * rowBytes;
        premultiplyPixels(strip.data(), bytes);
        for (size_t i = 3, p = size_t(y) * width; i < bytes; i += 4, ++p) alpha[p] = strip[i];
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, n, GL_RGBA, GL_UNSIGNED_BYTE, strip.data());
    }
    png_read_end(r.png, nullptr);
    ZEN_CHECK_GL();
    summary.width = width;
    summary.height = height;
    summary.premultiplied = true;
    return name;
}

}  // namespace

// Returns 0 when the picture cannot be streamed, with summary reset, and the caller then decodes
// it whole. On success the caller owns the name, and summary has size and alpha blocks but no
// pixels.
unsigned Texture2D::uploadNameFromPNG(const std::vector<uint8_t>& bytes, Image& summary) {
    summary = Image();
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return 0;
    PngRowReader reader(bytes);
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngRowReader::fail, &PngRowReader::warn);
    if (!reader.png) return 0;
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info) return 0;
    // Kept here rather than in streamRows, because a jump would skip destructors of vectors made
    // after setjmp.
    std::vector<uint8_t> strip, alpha;
    const unsigned name = streamRows(reader, summary, strip, alpha);
    if (name == 0) {
        summary = Image();
        return 0;
    }
    summary.alphaBlocks = alphaSummary(alpha.data(), 1, summary.width, summary.height);
    return name;
}

// --- sliced decoding ----------------------------------------------------------------------

struct PngSliceDecoder::Reader {
    explicit Reader(std::vector<uint8_t> b) : bytes(std::move(b)), rows(bytes) {}
    std::vector<uint8_t> bytes;
    PngRowReader rows;
};

PngSliceDecoder::PngSliceDecoder(std::vector<uint8_t> bytes, std::string sourceName)
    : reader_(std::make_unique<Reader>(std::move(bytes))), name_(std::move(sourceName)) {}

PngSliceDecoder::~PngSliceDecoder() = default;

namespace {

// libpng's part of a slice: between setjmp and the end only objects made before it are touched.
// Returns false when libpng gave up.
bool headerRows(PngRowReader& r, png_uint_32& w, png_uint_32& h, bool& plain) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_read_fn(r.png, &r, &PngRowReader::read);
    png_set_sig_bytes(r.png, 8);
    png_read_info(r.png, r.info);
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(r.png, r.info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    constexpr png_fixed_point kSrgbGamma = 45455;
    png_fixed_point gamma = kSrgbGamma;
    png_get_gAMA_fixed(r.png, r.info, &gamma);
    plain = depth == 8 && (colour == PNG_COLOR_TYPE_RGBA || colour == PNG_COLOR_TYPE_RGB) &&
            interlace == PNG_INTERLACE_NONE && std::abs(gamma - kSrgbGamma) < 2000 &&
            !png_get_valid(r.png, r.info, PNG_INFO_iCCP) && !png_get_valid(r.png, r.info, PNG_INFO_tRNS) && w > 0 &&
            h > 0 && w <= 16384 && h <= 16384;
    if (!plain) return true;
    if (colour == PNG_COLOR_TYPE_RGB) png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(r.png, r.info);
    plain = png_get_rowbytes(r.png, r.info) == size_t(w) * 4;
    return true;
}

bool readRows(PngRowReader& r, uint8_t* out, size_t rowBytes, int rows, bool last) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    for (int i = 0; i < rows; ++i) png_read_row(r.png, out + size_t(i) * rowBytes, nullptr);
    if (last) png_read_end(r.png, nullptr);
    return true;
}

}  // namespace

bool PngSliceDecoder::start() {
    started_ = true;
    PngRowReader& r = reader_->rows;
    const std::vector<uint8_t>& bytes = reader_->bytes;
    bool plain = false;
    png_uint_32 w = 0, h = 0;
    if (bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0) {
        r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngRowReader::fail, &PngRowReader::warn);
        r.info = r.png ? png_create_info_struct(r.png) : nullptr;
        if (r.info && !headerRows(r, w, h, plain)) plain = false;
    }
    if (!plain) {  // decoded whole, with the decoder's own error message
        if (!image_.decodePNG(bytes, name_)) return false;
        image_.premultiply();
        image_.classifyAlpha();
        rowsDone_ = image_.height;
        finished_ = true;
        reader_.reset();
        return true;
    }
    image_.width = int(w);
    image_.height = int(h);
    // Grown as the rows come: zeroing a whole big sheet at once is a long slice.
    image_.rgba.reserve(size_t(w) * h * 4);
    image_.premultiplied = true;
    notClear_.assign(alphaBlockCount(image_.width, image_.height), 0);
    notSolid_.assign(notClear_.size(), 0);
    blocks_.assign(notClear_.size(), kBlockMixed);
    return true;
}

bool PngSliceDecoder::step(int maxRows) {
    if (failed_ || finished_) return !failed_;
    if (!started_) {
        if (!start()) failed_ = true;
        return !failed_;
    }
    const size_t rowBytes = size_t(image_.width) * 4;
    const int rows = std::max(1, std::min(maxRows, image_.height - rowsDone_));
    image_.rgba.resize(size_t(rowsDone_ + rows) * rowBytes);
    uint8_t* out = image_.rgba.data() + size_t(rowsDone_) * rowBytes;
    if (!readRows(reader_->rows, out, rowBytes, rows, rowsDone_ + rows == image_.height)) {
        ZLOG_ERROR("Image", "cannot decode '%s' as PNG: damaged at row %d", name_.c_str(), rowsDone_);
        failed_ = true;
        image_ = Image();
        reader_.reset();
        return false;
    }
    premultiplyPixels(out, size_t(rows) * rowBytes);
    // The alpha summary grows with the rows (one pass over a big sheet at the end is a long frame).
    accumulateAlphaRows(image_.rgba.data() + 3, 4, image_.width, rowsDone_, rowsDone_ + rows, notClear_, notSolid_);
    rowsDone_ += rows;
    // Block rows whose texels are all in (the row below them too) are finished now: all of a big
    // sheet's at the end is a long step.
    const int blockRows = (image_.height + kAlphaBlock - 1) / kAlphaBlock;
    const int finishable = rowsDone_ == image_.height ? blockRows : (rowsDone_ - 1) / kAlphaBlock;
    if (finishable > blockRowsDone_) {
        finishAlphaBlockRows(image_.rgba.data() + 3, 4, image_.width, image_.height, notClear_, notSolid_, blocks_,
                             blockRowsDone_, finishable);
        blockRowsDone_ = finishable;
    }
    if (rowsDone_ == image_.height) {
        image_.alphaBlocks = std::move(blocks_);
        std::vector<uint8_t>().swap(notClear_);
        std::vector<uint8_t>().swap(notSolid_);
        finished_ = true;
        reader_.reset();
    }
    return true;
}

// Unlike createWithImage this does not premultiply, and createWithName marks its textures as
// premultiplied, so the image must be so already.
unsigned Texture2D::uploadName(const Image& image) {
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < size_t(image.width) * image.height * 4) return 0;
    return makeTexture(image.width, image.height, image.rgba.data());
}

// On success the texture takes over the name and deletes or retires it later; on null the name
// stays with the caller.
Texture2D* Texture2D::createWithName(unsigned name, int widthPixels, int heightPixels, float contentScale) {
    if (name == 0 || widthPixels <= 0 || heightPixels <= 0 || !hasCurrentContext()) return nullptr;
    auto* t = new Texture2D();
    t->name_ = name;
    t->context_ = currentGLContextId();
    t->width_ = widthPixels;
    t->height_ = heightPixels;
    t->scale_ = contentScale > 0 ? contentScale : 1.0f;
    t->premultiplied_ = true;
    gLiveBytes += size_t(t->width_) * size_t(t->height_) * 4;
    return autoreleased(t);
}

namespace {
std::function<bool(unsigned)>& nameRetirer() {
    static auto* retire = new std::function<bool(unsigned)>();  // textures may go after statics
    return *retire;
}
}  // namespace

void Texture2D::setNameRetirer(std::function<bool(unsigned)> retire) {
    nameRetirer() = std::move(retire);
}

Texture2D::~Texture2D() {
    gLiveBytes -= size_t(width_) * size_t(height_) * 4;
    // Only in its own context: once that is gone the name died with it (or names another texture).
    if (name_ == 0 || context_ != currentGLContextId()) return;
    if (const auto& retire = nameRetirer(); retire && retire(name_)) return;
    const phases::Scope timed(phases::Phase::TextureDelete);
    glDeleteTextures(1, &name_);
}

// Leaves this texture bound to unit 0. Nearest keeps hard pixel edges when scaled; neither choice
// needs mipmaps.
void Texture2D::setAntiAlias(bool linear) {
    if (name_ == 0) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name_);
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

}  // namespace zen
