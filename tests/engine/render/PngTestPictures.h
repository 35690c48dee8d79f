// Small PNG pictures made in memory for the decoder tests.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <vector>

namespace zen::test {

/// `pixels` (rows of w * channels bytes in `format`) as a PNG file's bytes.
inline std::vector<uint8_t> encodePng(int w, int h, png_uint_32 format, const std::vector<uint8_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = format;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::vector<uint8_t> bytes(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr));
    bytes.resize(size);
    return bytes;
}

/// Odd colours with, where there is alpha, clear rows up to `clearUntil`, solid ones up to
/// `solidUntil` and soft ones below.
inline std::vector<uint8_t> bandedPixels(int w, int h, int channels, int clearUntil, int solidUntil) {
    std::vector<uint8_t> px(size_t(w) * h * channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * channels];
            p[0] = uint8_t(x * 7 + y);
            p[1] = uint8_t(y * 3);
            p[2] = uint8_t(255 - x);
            if (channels == 4) p[3] = y < clearUntil ? 0 : y < solidUntil ? 255 : uint8_t((x * 13 + y * 5) % 256);
        }
    return px;
}

}  // namespace zen::test
