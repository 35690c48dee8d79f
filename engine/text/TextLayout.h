// TextLayout — UTF-8 decoding and the placement of letters: lines split at '\n', word wrap at spaces
// (never inside a word), horizontal and vertical alignment inside a box.
//
// Every code point of the text gets one placed letter, spaces and newlines included, so letter i is
// code point i. Positions are the centres of the letters' pictures, in points, origin at the box's
// lower-left corner.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Math.h"

namespace zen {

class FontAtlas;
struct GlyphInfo;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

/// Code points of UTF-8 text; each malformed byte becomes U+FFFD.
std::u32string decodeUtf8(const std::string& text);

/// One letter's place.
struct PlacedLetter {
    const GlyphInfo* glyph = nullptr;  ///< owned by the atlas
    Vec2 centre;                       ///< points, box space
    Size size;                         ///< picture size (for letters without pixels: advance × line height)
    int line = 0;
};

struct TextLayoutResult {
    std::vector<PlacedLetter> letters;  ///< one per code point
    Size textSize;                      ///< widest line × (lines × line height), points
    Size boxSize;                       ///< the box (dimensions, or textSize where a dimension is 0)
    int lineCount = 0;
};

struct TextLayoutOptions {
    Size dimensions;      ///< 0 in a component: that side follows the text
    float wrapWidth = 0;  ///< points; 0 = no wrapping
    TextHAlignment hAlign = TextHAlignment::Left;
    TextVAlignment vAlign = TextVAlignment::Top;
};

/// Lays `text` out with the atlas's metrics (rasterising glyphs it has not seen yet).
void layoutText(const std::u32string& text, FontAtlas& atlas, const TextLayoutOptions& options, TextLayoutResult& out);

}  // namespace zen
