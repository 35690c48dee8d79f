// Texture2D — a GL texture with premultiplied alpha; sizes in pixels and in points (pixels divided
// by the content scale factor at load time).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace zen {

/// An id of the GL context current on this thread (0 when none) that is never given to another
/// context. A context's address is not such an id: a new context may get the address of one that
/// was destroyed, and GL names made in the old one would then pass for names of the new one.
uint64_t currentGLContextId();
/// Called just before a context is destroyed: a later context at the same address gets a new id.
void forgetGLContext(void* context);
/// A new RGBA texture name holding `pixels` (w × h, or nothing when null), with the sampling every
/// texture here uses (linear, clamped at the edges) and bound to unit 0; 0 when GL gives no name.
unsigned makeTexture(int w, int h, const void* pixels);

/// Side in pixels of the blocks a picture's alpha is summed up in (see Image::classifyAlpha).
constexpr int kAlphaBlock = 8;
/// What every pixel a block's drawing can sample has: alpha 0, alpha 255, or anything else.
enum AlphaBlock : uint8_t { kBlockClear = 0, kBlockSolid = 1, kBlockMixed = 2 };

/// Pictures beyond these are refused before decoding (one line naming the file): the largest
/// window is 8192 pixels wide, and no asset comes near either bound.
constexpr unsigned kMaxPictureSide = 8192;
constexpr size_t kMaxPictureFileBytes = size_t(64) << 20;

/// Decoded RGBA8 pixels, rows top to bottom.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool premultiplied = false;
    /// Decodes PNG bytes (libpng); false and a log line naming `sourceName` on failure.
    bool decodePNG(const std::vector<uint8_t>& bytes, const std::string& sourceName);
    /// Multiplies colour by alpha in place (once).
    void premultiply();
    /// Writes a PNG (straight alpha is restored from premultiplied when flagged). False on failure.
    bool savePNG(const std::string& fullPath) const;
    /// Sums the alpha up per block into alphaBlocks (rows from the top). A block counts as clear or
    /// solid only when the texels around it are too, so filtered samples at its edges stay so.
    /// Only for pictures whose pixels never change after upload: the renderer skips clear blocks
    /// and draws solid ones without blending.
    void classifyAlpha();
    std::vector<uint8_t> alphaBlocks;  ///< empty: unknown (everything counts as mixed)
};

/// Decodes a PNG a few rows per call into a whole premultiplied Image, for a main thread that may
/// spend only a slice of each frame on it (a build without threads). The picture is the same as
/// decodePNG + premultiply + classifyAlpha give; what the row reader cannot stream (palette,
/// interlaced, a colour space to convert) is decoded whole in the first call.
class PngSliceDecoder {
public:
    PngSliceDecoder(std::vector<uint8_t> bytes, std::string sourceName);
    ~PngSliceDecoder();
    PngSliceDecoder(const PngSliceDecoder&) = delete;
    PngSliceDecoder& operator=(const PngSliceDecoder&) = delete;
    /// Decodes up to `maxRows` more rows (at least one). False once the picture failed (logged).
    bool step(int maxRows);
    bool failed() const { return failed_; }
    /// Every row is in and the alpha summary made.
    bool finished() const { return finished_; }
    int rowsDone() const { return rowsDone_; }
    int width() const { return image_.width; }
    /// The picture (complete once finished()).
    Image& image() { return image_; }

private:
    struct Reader;
    bool start();
    std::unique_ptr<Reader> reader_;
    Image image_;
    std::string name_;
    std::vector<uint8_t> notClear_, notSolid_;  // the alpha summary's flags so far, per block
    std::vector<uint8_t> blocks_;               // the alpha summary, finished for blockRowsDone_ rows
    int blockRowsDone_ = 0;
    int rowsDone_ = 0;
    bool started_ = false, failed_ = false, finished_ = false;
};

class Texture2D : public Ref {
public:
    /// Uploads pixels (premultiplying a copy when the image is straight); autoreleased; null and a
    /// log line on failure (e.g. no GL context).
    static Texture2D* createWithImage(const Image& image, float contentScale);
    /// An RGBA8888 texture of that size with undefined content (render targets); autoreleased.
    static Texture2D* createEmpty(int widthPixels, int heightPixels, float contentScale);
    /// Takes over a texture name filled on another context that shares this thread's (the picture
    /// loader's); autoreleased. It belongs to the current context from then on.
    static Texture2D* createWithName(unsigned name, int widthPixels, int heightPixels, float contentScale);
    /// Makes a texture name on the current context from premultiplied pixels (any thread with a
    /// context); 0 on failure.
    static unsigned uploadName(const Image& image);
    /// Decodes PNG bytes straight into a new texture name on the current context, premultiplied, a
    /// strip of rows at a time: the whole picture is never held beside its texture. `summary` gets
    /// the size and the alpha summary, no pixels. 0 for what it does not stream (other than 8-bit
    /// RGB(A), interlaced, a colour space to convert) and on any failure: decode those whole.
    static unsigned uploadNameFromPNG(const std::vector<uint8_t>& bytes, Image& summary);
    ~Texture2D() override;

    unsigned getName() const { return name_; }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    /// Size in points.
    Size getContentSize() const { return {width_ / scale_, height_ / scale_}; }
    /// Pixels per point; a sheet with its own point scale sets it after loading.
    float getContentScale() const { return scale_; }
    void setContentScale(float pixelsPerPoint) {
        if (pixelsPerPoint > 0) scale_ = pixelsPerPoint;
    }
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    /// File the texture came from (cache key), or empty.
    const std::string& getPath() const { return path_; }
    void setPath(const std::string& path) { path_ = path; }
    /// Linear (default) or nearest filtering.
    void setAntiAlias(bool linear);
    /// True when a GL context is current on this thread (uploads need one).
    static bool hasCurrentContext();
    /// Bytes of pixels held by all textures alive now (4 per pixel).
    static size_t liveBytes();
    /// The alpha summary of the picture uploaded (Image::classifyAlpha); kBlockMixed when unknown.
    AlphaBlock alphaBlock(int column, int row) const {
        if (alphaBlocks_.empty() || column < 0 || row < 0 || column >= blockColumns_) return kBlockMixed;
        const size_t i = size_t(row) * size_t(blockColumns_) + size_t(column);
        return i < alphaBlocks_.size() ? AlphaBlock(alphaBlocks_[i]) : kBlockMixed;
    }
    bool hasAlphaBlocks() const { return !alphaBlocks_.empty(); }
    /// Who deletes the GL names of textures that go: `retire(name)` returning true takes it over
    /// (the picture loader frees big storage on its own thread); empty, the default, deletes here.
    static void setNameRetirer(std::function<bool(unsigned)> retire);
    /// Distinct for every texture made in this run (an address or GL name may be reused).
    uint64_t getSerial() const { return serial_; }
    /// Writes rows [firstRow, firstRow + rows) of `image` (same size as the texture) into it: a big
    /// picture goes up a strip per frame instead of all at once.
    void uploadRows(const Image& image, int firstRow, int rows);
    /// Keeps the image's alpha summary when it has one for this size.
    void copyAlphaBlocks(const Image& image);

private:
    Texture2D() = default;
    unsigned name_ = 0;
    uint64_t context_ = 0;  // currentGLContextId() the name belongs to
    int width_ = 0, height_ = 0;
    float scale_ = 1;
    bool premultiplied_ = true;
    std::string path_;
    std::vector<uint8_t> alphaBlocks_;
    int blockColumns_ = 0;
    uint64_t serial_ = nextSerial();
    static uint64_t nextSerial();
};

}  // namespace zen
