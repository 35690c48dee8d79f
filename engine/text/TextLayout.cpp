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

// The glyph of a letter; a newline has no picture and no advance.
const GlyphInfo& glyphOf(FontAtlas& atlas, char32_t c) {
    static const GlyphInfo kNewline;
    return c == U'\n' ? kNewline : atlas.glyph(c);
}

// Pen positions of letters [from, to) laid after pen x (the glyph before them `prev`); returns the
// pen after them and updates `prev`.
float placeRun(const std::u32string& text, FontAtlas& atlas, size_t from, size_t to, float x, unsigned& prev,
               std::vector<float>& penX) {
    for (size_t j = from; j < to; ++j) {
        const GlyphInfo& g = glyphOf(atlas, text[j]);
        x += atlas.kerning(prev, g.glyphIndex);
        penX[j] = x;
        x += g.advance;
        prev = g.glyphIndex;
    }
    return x;
}

// One paragraph [begin, end) broken into lines of at most `wrap` points (0 = no limit); a word
// wider than the line stays whole on a line of its own. Returns the last line, still open.
Line breakParagraph(const std::u32string& text, FontAtlas& atlas, size_t begin, size_t end, float wrap,
                    std::vector<float>& penX, std::vector<Line>& lines, float& lineEndX) {
    Line line{begin, begin, 0};
    float x = 0;
    bool lineHasWord = false;
    unsigned prevGlyph = 0;
    size_t k = begin;
    while (k < end) {
        // A run of spaces followed by a word.
        const size_t spacesBegin = k;
        while (k < end && isBreakSpace(text[k])) ++k;
        const size_t wordBegin = k;
        while (k < end && !isBreakSpace(text[k])) ++k;
        const size_t wordEnd = k;

        // Measure the run as if it continued this line.
        unsigned runPrev = prevGlyph;
        float runX = placeRun(text, atlas, spacesBegin, wordEnd, x, runPrev, penX);
        const bool hasWord = wordEnd > wordBegin;
        if (hasWord && lineHasWord && wrap > 0 && runX > wrap + kWrapTolerance) {
            // The word starts a new line; the spaces before it stay behind, not measured.
            line.end = wordBegin;
            lines.push_back(line);
            line = Line{wordBegin, wordBegin, 0};
            runPrev = 0;
            runX = placeRun(text, atlas, wordBegin, wordEnd, 0, runPrev, penX);
        }
        x = runX;
        prevGlyph = runPrev;
        lineHasWord = lineHasWord || hasWord;
        line.width = x;  // leading and trailing spaces of a paragraph count
    }
    lineEndX = x;
    return line;
}

// Every line of the text, paragraph by paragraph; a '\n' rides at the end of its paragraph's last line.
std::vector<Line> breakLines(const std::u32string& text, FontAtlas& atlas, float wrap, std::vector<float>& penX) {
    std::vector<Line> lines;
    size_t i = 0;
    while (i <= text.size()) {
        size_t paragraphEnd = i;
        while (paragraphEnd < text.size() && text[paragraphEnd] != U'\n') ++paragraphEnd;
        if (i == text.size() && (text.empty() || text.back() != U'\n')) break;
        float x = 0;
        Line line = breakParagraph(text, atlas, i, paragraphEnd, wrap, penX, lines, x);
        if (paragraphEnd < text.size()) {
            penX[paragraphEnd] = x;  // the newline sits after the line's last letter
            line.end = paragraphEnd + 1;
        } else {
            line.end = paragraphEnd;
        }
        lines.push_back(line);
        i = paragraphEnd + 1;
    }
    return lines;
}

float topOfText(TextVAlignment align, const Size& box, const Size& text) {
    switch (align) {
        case TextVAlignment::Top:
            return box.height;
        case TextVAlignment::Center:
            return (box.height + text.height) / 2;
        default:
            return text.height;
    }
}

float leftOfLine(TextHAlignment align, float boxWidth, float lineWidth) {
    switch (align) {
        case TextHAlignment::Left:
            return 0;
        case TextHAlignment::Center:
            return (boxWidth - lineWidth) / 2;
        default:
            return boxWidth - lineWidth;
    }
}

// Each letter's centre and size from its line, pen position and glyph; blanks get the line's height.
void placeLetters(const std::u32string& text, FontAtlas& atlas, const TextLayoutOptions& options,
                  const std::vector<Line>& lines, const std::vector<float>& penX, TextLayoutResult& out) {
    const float lineHeight = atlas.getLineHeight();
    const float top = topOfText(options.vAlign, out.boxSize, out.textSize);
    const float blankCentreY = (atlas.getAscender() + atlas.getDescender()) / 2;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        const float left = leftOfLine(options.hAlign, out.boxSize.width, l.width);
        const float baseline = top - atlas.getAscender() - lineHeight * static_cast<float>(li);
        for (size_t j = l.begin; j < l.end; ++j) {
            PlacedLetter& p = out.letters[j];
            const GlyphInfo& g = glyphOf(atlas, text[j]);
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

}  // namespace

void layoutText(const std::u32string& text, FontAtlas& atlas, const TextLayoutOptions& options, TextLayoutResult& out) {
    out.letters.assign(text.size(), PlacedLetter());
    std::vector<float> penX(text.size(), 0.0f);  // pen position of each letter on its line
    const std::vector<Line> lines = breakLines(text, atlas, options.wrapWidth, penX);
    float textWidth = 0;
    for (const Line& l : lines) textWidth = std::max(textWidth, l.width);
    out.lineCount = static_cast<int>(lines.size());
    out.textSize = Size(textWidth, atlas.getLineHeight() * out.lineCount);
    out.boxSize = Size(options.dimensions.width > 0 ? options.dimensions.width : out.textSize.width,
                       options.dimensions.height > 0 ? options.dimensions.height : out.textSize.height);
    placeLetters(text, atlas, options, lines, penX, out);
}

}  // namespace zen
