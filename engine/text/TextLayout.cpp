// TextLayout — line breaking and alignment of letters (see TextLayout.h).
#include "engine/text/TextLayout.h"

#include <algorithm>

#include "engine/text/FontAtlas.h"

namespace zen {

std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size(), i = 0;
    while (i < n) {
        unsigned char c = s[i];
        int extra;
        char32_t cp, min;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (i + extra >= n) {  // truncated sequence at the end
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

namespace {

constexpr float kWrapTolerance = 0.01f;  // points; rounding must not push a fitting word down

bool isBreakSpace(char32_t c) {
    return c == U' ' || c == U'\t';
}

struct Line {
    size_t begin, end;  // letters [begin, end) laid on this line (wrap-point spaces included at the end)
    float width;        // up to the end of its last word (wrap-point spaces excluded)
};

}  // namespace

void layoutText(const std::u32string& text, FontAtlas& atlas, const TextLayoutOptions& options, TextLayoutResult& out) {
    out.letters.assign(text.size(), PlacedLetter());
    out.lineCount = 0;
    std::vector<float> penX(text.size(), 0.0f);  // pen position of each letter on its line
    std::vector<Line> lines;
    const float wrap = options.wrapWidth;
    static const GlyphInfo kNewline;  // no picture, no advance
    auto glyphFor = [&](char32_t c) -> const GlyphInfo& { return c == U'\n' ? kNewline : atlas.glyph(c); };

    size_t i = 0;
    while (i <= text.size()) {
        // One paragraph: [i, paragraphEnd), the '\n' (if any) rides at the end of its last line.
        size_t paragraphEnd = i;
        while (paragraphEnd < text.size() && text[paragraphEnd] != U'\n') ++paragraphEnd;
        if (i == text.size() && (text.empty() || text.back() != U'\n')) break;

        Line line{i, i, 0};
        float x = 0;
        bool lineHasWord = false;
        unsigned prevGlyph = 0;
        size_t k = i;
        while (k < paragraphEnd) {
            // A run of spaces followed by a word.
            size_t spacesBegin = k;
            while (k < paragraphEnd && isBreakSpace(text[k])) ++k;
            size_t wordBegin = k;
            while (k < paragraphEnd && !isBreakSpace(text[k])) ++k;
            size_t wordEnd = k;

            // Measure the run as if it continued this line.
            float runX = x;
            unsigned runPrev = prevGlyph;
            for (size_t j = spacesBegin; j < wordEnd; ++j) {
                const GlyphInfo& g = glyphFor(text[j]);
                runX += atlas.kerning(runPrev, g.glyphIndex);
                penX[j] = runX;
                runX += g.advance;
                runPrev = g.glyphIndex;
            }
            bool hasWord = wordEnd > wordBegin;
            if (hasWord && lineHasWord && wrap > 0 && runX > wrap + kWrapTolerance) {
                // The word starts a new line; the spaces before it stay behind, not measured.
                line.end = wordBegin;
                lines.push_back(line);
                line = Line{wordBegin, wordBegin, 0};
                runX = 0;
                runPrev = 0;
                for (size_t j = wordBegin; j < wordEnd; ++j) {
                    const GlyphInfo& g = glyphFor(text[j]);
                    runX += atlas.kerning(runPrev, g.glyphIndex);
                    penX[j] = runX;
                    runX += g.advance;
                    runPrev = g.glyphIndex;
                }
            }
            x = runX;
            prevGlyph = runPrev;
            lineHasWord = lineHasWord || hasWord;
            line.width = x;  // leading and trailing spaces of a paragraph count
        }
        if (paragraphEnd < text.size()) {
            penX[paragraphEnd] = x;  // the newline sits after the line's last letter
            line.end = paragraphEnd + 1;
        } else {
            line.end = paragraphEnd;
        }
        lines.push_back(line);
        i = paragraphEnd + 1;
    }

    const float lineHeight = atlas.getLineHeight();
    float textWidth = 0;
    for (const Line& l : lines) textWidth = std::max(textWidth, l.width);
    out.lineCount = static_cast<int>(lines.size());
    out.textSize = Size(textWidth, lineHeight * out.lineCount);
    out.boxSize = Size(options.dimensions.width > 0 ? options.dimensions.width : out.textSize.width,
                       options.dimensions.height > 0 ? options.dimensions.height : out.textSize.height);

    float top;
    switch (options.vAlign) {
        case TextVAlignment::Top:
            top = out.boxSize.height;
            break;
        case TextVAlignment::Center:
            top = (out.boxSize.height + out.textSize.height) / 2;
            break;
        default:
            top = out.textSize.height;
            break;
    }
    const float blankCentreY = (atlas.getAscender() + atlas.getDescender()) / 2;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        float left;
        switch (options.hAlign) {
            case TextHAlignment::Left:
                left = 0;
                break;
            case TextHAlignment::Center:
                left = (out.boxSize.width - l.width) / 2;
                break;
            default:
                left = out.boxSize.width - l.width;
                break;
        }
        float baseline = top - atlas.getAscender() - lineHeight * static_cast<float>(li);
        for (size_t j = l.begin; j < l.end; ++j) {
            PlacedLetter& p = out.letters[j];
            const GlyphInfo& g = glyphFor(text[j]);
            p.glyph = &g;
            p.line = static_cast<int>(li);
            if (g.frame) {
                p.size = Size(g.width, g.height);
                p.centre = Vec2(left + penX[j] + g.bearingX + g.width / 2, baseline + g.bearingY - g.height / 2);
            } else {
                p.size = Size(g.advance, lineHeight);
                p.centre = Vec2(left + penX[j] + g.advance / 2, baseline + blankCentreY);
            }
        }
    }
}

}  // namespace zen
