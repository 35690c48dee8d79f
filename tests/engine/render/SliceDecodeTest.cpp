// A picture decoded a few rows per call (the browser build's main-thread loader) must come out as
// the whole decode makes it: the same premultiplied pixels and alpha summary (finished a block row
// at a time as the rows come), whatever the slice size; a damaged file fails once, with nothing
// half-made left, and what the row reader cannot stream (a palette) is decoded whole.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PngTestPictures.h"
#include "engine/render/Texture.h"

namespace zen {
namespace {

// Clear, solid and soft areas over odd colours.
std::vector<uint8_t> testPixels(int w, int h, int channels) {
    return test::bandedPixels(w, h, channels, 20, 40);
}

Image wholeDecode(const std::vector<uint8_t>& bytes) {
    Image image;
    EXPECT_TRUE(image.decodePNG(bytes, "whole"));
    image.premultiply();
    image.classifyAlpha();
    return image;
}

// Calls until done; returns how many calls it took.
int sliceAll(PngSliceDecoder& decoder, int rows) {
    int calls = 0;
    while (!decoder.finished() && !decoder.failed() && calls < 100000) {
        decoder.step(rows);
        ++calls;
    }
    return calls;
}

struct Case {
    const char* name;
    png_uint_32 format;
    int channels;
    int rowsPerStep;
};

TEST(SliceDecodeTest, SameAsTheWholeDecodeForEverySliceSize) {
    const int w = 37, h = 75;
    for (const Case& c :
         {Case{"RGBA, one row a step", PNG_FORMAT_RGBA, 4, 1}, Case{"RGBA, 7 rows", PNG_FORMAT_RGBA, 4, 7},
          Case{"RGBA, a block row a step", PNG_FORMAT_RGBA, 4, kAlphaBlock},
          Case{"RGBA, all at once", PNG_FORMAT_RGBA, 4, 1000}, Case{"RGB, 5 rows", PNG_FORMAT_RGB, 3, 5}}) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = test::encodePng(w, h, c.format, testPixels(w, h, c.channels));
        const Image expected = wholeDecode(bytes);
        PngSliceDecoder decoder(bytes, c.name);
        const int calls = sliceAll(decoder, c.rowsPerStep);
        ASSERT_TRUE(decoder.finished());
        EXPECT_FALSE(decoder.failed());
        // One call reads the header, then one per slice of rows.
        EXPECT_EQ(calls, 1 + (h + c.rowsPerStep - 1) / c.rowsPerStep);
        const Image& got = decoder.image();
        EXPECT_EQ(got.width, w);
        EXPECT_EQ(got.height, h);
        EXPECT_TRUE(got.premultiplied);
        EXPECT_EQ(got.rgba, expected.rgba);
        EXPECT_EQ(got.alphaBlocks, expected.alphaBlocks);
    }
}

TEST(SliceDecodeTest, APaletteIsDecodedWholeInTheFirstCall) {
    const int w = 16, h = 12;
    std::vector<uint8_t> grey(size_t(w) * h);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i * 3);
    // Grey-scale is not what the row reader streams: it goes through the whole decode.
    const std::vector<uint8_t> bytes = test::encodePng(w, h, PNG_FORMAT_GRAY, grey);
    PngSliceDecoder decoder(bytes, "grey");
    EXPECT_TRUE(decoder.step(1));
    EXPECT_TRUE(decoder.finished());
    EXPECT_EQ(decoder.image().rgba, wholeDecode(bytes).rgba);
}

TEST(SliceDecodeTest, ADamagedPictureFailsWithNothingLeft) {
    const int w = 64, h = 64;
    std::vector<uint8_t> bytes = test::encodePng(w, h, PNG_FORMAT_RGBA, testPixels(w, h, 4));
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2));
    for (const auto& [name, data] : {std::pair<const char*, std::vector<uint8_t>>{"cut in half", cut},
                                     {"not a picture", std::vector<uint8_t>{'n', 'o', 'p', 'e'}},
                                     {"empty", {}}}) {
        SCOPED_TRACE(name);
        PngSliceDecoder decoder(data, name);
        sliceAll(decoder, 4);
        EXPECT_TRUE(decoder.failed());
        EXPECT_FALSE(decoder.finished());
        EXPECT_TRUE(decoder.image().rgba.empty());
        EXPECT_FALSE(decoder.step(4));  // stays failed
    }
}

}  // namespace
}  // namespace zen
