// A picture decoded straight into its texture a strip at a time must come out as the whole decode
// would make it: the same premultiplied pixels and the same alpha summary. What it cannot stream,
// or cannot read, it leaves to the whole decode without a trace.
#include <GLES2/gl2.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GLFixture.h"
#include "PngTestPictures.h"
#include "engine/render/Texture.h"
#include "engine/services/ServicesTestSupport.h"

namespace zen::rendertest {
namespace {

class StreamedDecodeTest : public GLFixture {};

// Pixels of texture `name` through a framebuffer, rows as uploaded.
std::vector<uint8_t> readBack(unsigned name, int w, int h) {
    GLuint fbo = 0;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    std::vector<uint8_t> out(size_t(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &fbo);
    return out;
}

// Clear and solid runs, soft edges and odd colours, tall enough for several strips.
std::vector<uint8_t> testPixels(int w, int h, int channels) {
    return test::bandedPixels(w, h, channels, 500, 900);
}

TEST_F(StreamedDecodeTest, GivesTheWholeDecodesPixelsAndAlphaSummary) {
    constexpr int w = 60, h = 2500;  // 240-byte rows: the picture spans several strips
    struct Case {
        const char* what;
        png_uint_32 format;
        int channels;
    };
    for (const Case& c : {Case{"rgba", PNG_FORMAT_RGBA, 4}, Case{"rgb", PNG_FORMAT_RGB, 3}}) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> png = test::encodePng(w, h, c.format, testPixels(w, h, c.channels));
        Image whole;
        ASSERT_TRUE(whole.decodePNG(png, c.what));
        whole.premultiply();
        whole.classifyAlpha();

        Image summary;
        const unsigned name = Texture2D::uploadNameFromPNG(png, summary);
        ASSERT_NE(name, 0u);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_EQ(summary.width, w);
        EXPECT_EQ(summary.height, h);
        EXPECT_TRUE(summary.premultiplied);
        EXPECT_TRUE(summary.rgba.empty()) << "the pixels went to the texture only";
        EXPECT_EQ(summary.alphaBlocks, whole.alphaBlocks);
        EXPECT_TRUE(readBack(name, w, h) == whole.rgba);
        GLuint n = name;
        glDeleteTextures(1, &n);
    }
}

TEST_F(StreamedDecodeTest, WhatItCannotStreamOrReadIsLeftToTheWholeDecode) {
    const std::vector<uint8_t> rgba = test::encodePng(8, 8, PNG_FORMAT_RGBA, testPixels(8, 8, 4));
    std::vector<uint8_t> gray(64, 128);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"grey", test::encodePng(8, 8, PNG_FORMAT_GRAY, gray)},
        {"cut short", std::vector<uint8_t>(rgba.begin(), rgba.begin() + long(rgba.size() / 2))},
        {"not a PNG", std::vector<uint8_t>(100, 7)},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image summary;
        summary.width = 3;
        EXPECT_EQ(Texture2D::uploadNameFromPNG(c.bytes, summary), 0u);
        EXPECT_EQ(summary.width, 0);
        EXPECT_TRUE(summary.alphaBlocks.empty());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    EXPECT_TRUE(logs.empty()) << logs.front();
}

// A small file whose header claims a huge picture (a few bytes of zlib can claim gigabytes) is
// judged by its header: refused with one line naming it, nothing allocated for its pixels.
uint32_t pngCrc(const uint8_t* data, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

TEST(PictureLimits, AHeaderBeyondTheLimitIsRefusedBeforeDecoding) {
    const std::vector<uint8_t> pixels(8 * 8 * 4, 200);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = 8;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::vector<uint8_t> bytes(size);
    ASSERT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr));
    for (const uint32_t side : {kMaxPictureSide, kMaxPictureSide + 1, 16384u}) {
        SCOPED_TRACE(side);
        // IHDR: length at 8, "IHDR" at 12, width at 16, height at 20, CRC over type and data at 29.
        for (int i = 0; i < 4; ++i) bytes[16 + i] = bytes[20 + i] = uint8_t(side >> (24 - 8 * i));
        const uint32_t crc = pngCrc(bytes.data() + 12, 17);
        for (int i = 0; i < 4; ++i) bytes[29 + i] = uint8_t(crc >> (24 - 8 * i));
        Image decoded;
        zen::test::LogRecorder log;
        EXPECT_FALSE(decoded.decodePNG(bytes, "bomb.png"));  // within bounds, the data simply runs out
        EXPECT_EQ(log.lines.size(), 1u);
        const bool refused = log.countContaining("'bomb.png' is") == 1 && log.countContaining("at most 8192") == 1;
        EXPECT_EQ(refused, side > kMaxPictureSide) << (log.lines.empty() ? "" : log.lines[0]);
        EXPECT_TRUE(decoded.rgba.empty());
    }
}

}  // namespace
}  // namespace zen::rendertest
