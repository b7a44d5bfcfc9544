// Text layout: lines broken to a rectangle's width at the break opportunities
// of Western and East Asian text, aligned, snapped to pixels and measured.
#include <algorithm>
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "engine/frame/frmtexti.h"

namespace {

// Characters that never start a line, and that never end one.
const uint16_t NO_BREAK_BEFORE[] = {
    0x0021, 0x0022, 0x0025, 0x0027, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D,
    0x00B0, 0x00B7, 0x2013, 0x2014, 0x2019, 0x201D, 0x2022, 0x2025, 0x2026, 0x2027, 0x2032, 0x2033,
    0x3001, 0x3002, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x301E, 0x3041, 0x3043, 0x3045,
    0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30FB, 0x30FC, 0xFF01, 0xFF05, 0xFF09, 0xFF0C, 0xFF0E,
    0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF61, 0xFF64, 0xFF70, 0xFF9E, 0xFF9F, 0xFFE0,
};
const uint16_t NO_BREAK_AFTER[] = {
    0x0028, 0x005B, 0x005C, 0x007B, 0x00A5, 0x2018, 0x2019, 0x201C, 0x2035, 0x3008, 0x300A, 0x300C,
    0x300E, 0x3010, 0x3014, 0x301D, 0xFF04, 0xFF08, 0xFF3B, 0xFF5B, 0xFFE1, 0xFFE5, 0xFFE6,
};
static_assert(std::size(NO_BREAK_BEFORE) == 71);
static_assert(std::size(NO_BREAK_AFTER) == 23);

// Of these effects at most one survives, in this order of preference.
const unsigned EXCLUSIVE_EFFECTS[] = {GR_FONT_BOLD, GR_FONT_HALO3, GR_FONT_HALO5, GR_FONT_SHADOW_DOWN};
const unsigned EXCLUSIVE_MASK = GR_FONT_BOLD | GR_FONT_HALO3 | GR_FONT_HALO5 | GR_FONT_SHADOW_DOWN;

const float TALL_RECT = 4194303;
const unsigned TALL_RECT_LINES = 1000;
const float LINE_GAP = 2;  // root units in the line count, pixels in the placement
const float UNLIMITED = 1e12f;

FrameTextModelBuilder s_modelBuilder;

// Binary search, so both tables must stay in ascending order; the asserts above check only their
// counts.
template <size_t N>
bool InTable(const uint16_t (&table)[N], unsigned ch) {
    return std::binary_search(table, table + N, (uint16_t)ch);
}

// East Asian characters break between any two.
bool IsCjk(unsigned ch) {
    return (ch > 0x3000 && ch < 0x9FB0) || (ch > 0xABFF && ch < 0xD7A4) || (ch > 0xF8FF && ch < 0xFB00) ||
           (ch >= 0xFF00 && ch <= 0xFFDC);
}

// Takes in the space, the tab, the line feed and the terminating null. A no-break space (0xA0) is
// not blank and holds its neighbours together.
bool IsBlank(unsigned ch) {
    return ch < 0x21;
}

unsigned KeepOneExclusiveEffect(unsigned effect) {
    const unsigned set = effect & EXCLUSIVE_MASK;
    // Zero when at most one bit is set, so there is nothing to choose. With GR_FONT_HALO3 and
    // GR_FONT_SHADOW_DOWN both set, the loop below keeps the halo and clears the shadow.
    if (!(set & (set - 1)))
        return effect;
    for (unsigned keep : EXCLUSIVE_EFFECTS) {
        if (set & keep)
            return (effect & ~EXCLUSIVE_MASK) | keep;
    }
    return effect;
}

unsigned LineLimit(unsigned layoutFlags, float height, float fontHeight) {
    if (layoutFlags & FRAME_TEXT_ONE_LINE)
        return 1;
    if (height > TALL_RECT)
        return TALL_RECT_LINES;
    // The last line needs no gap below it, hence the gap added to the height. At font height 14 a
    // height of 46 gives 48 / 16 = 3 lines; 40 gives about 2.6, rounded to 3, so the last line may
    // hang over the edge.
    const double lines = std::nearbyint(((double)height + LINE_GAP) / ((double)fontHeight + LINE_GAP));
    return lines < 1 ? 1 : (unsigned)lines;
}

float SnapToPixel(float value, float pixel) {
    return std::nearbyint(value / pixel) * pixel;
}

void Measure(HGrFont font, const wchar_t text[], unsigned chars, float width, float height, unsigned effect,
             unsigned* fit, float* fitWidth) {
    if (!chars) {
        *fit = 0;
        *fitWidth = 0;
        return;
    }
    GrFontMeasureText(font, text, chars, width, height, effect, fit, fitWidth);
}

}  // namespace

void FrameTextSetModelBuilder(FrameTextModelBuilder builder) {
    s_modelBuilder = builder;
}

// Only a position next to a blank or an East Asian character can break, and even there the tables
// have the last word. At the line start only a blank counts: p[-1] is not part of this line, and a
// break before a letter there would consume nothing.
bool FrTextIsBreakBefore(const wchar_t* p, const wchar_t* lineStart) {
    const unsigned ch = (uint16_t)*p;
    if (p == lineStart)
        return IsBlank(ch);
    const unsigned before = (uint16_t)p[-1];
    if (!IsBlank(ch) && !IsBlank(before) && !IsCjk(ch) && !IsCjk(before))
        return false;
    return !InTable(NO_BREAK_BEFORE, ch) && !InTable(NO_BREAK_AFTER, before);
}

// Measures how much fits, then walks back from the first character that did not, looking for a
// break. If 8 characters of "hello world" fit, the walk stops before the w: drawn is 5 and
// consumed 6, so the space is skipped and the next line starts at the w.
FrameTextBreak FrTextBreakLine(const wchar_t text[], unsigned remaining, float width, float indent,
                               unsigned layoutFlags, HGrFont font, float height, unsigned effect) {
    unsigned fit;
    float fitWidth;
    Measure(font, text, remaining, width - indent, height, effect, &fit, &fitWidth);
    if (layoutFlags & FRAME_TEXT_ONE_LINE)
        return {fit, fit, fitWidth};

    unsigned end = 0;
    while (end < fit && text[end] != L'\n')
        ++end;
    FrameTextBreak line;
    if (end == remaining || !text[end]) {
        line = {end, end, 0};
    } else {
        // A line feed always ends the line, even after a character that
        // never ends one: else an opening bracket before it adds a blank line.
        unsigned q = end + 1;
        bool found = text[end] == L'\n';
        if (found)
            q = end;
        while (!found && q-- > 0) {
            if (FrTextIsBreakBefore(text + q, text)) {
                found = true;
                break;
            }
        }
        if (found) {
            unsigned drawn = q;
            while (drawn && IsBlank((uint16_t)text[drawn - 1]))
                --drawn;
            // One blank at the break itself is swallowed, the line feed included; otherwise the
            // next line would begin with it.
            line = {drawn, IsBlank((uint16_t)text[q]) ? q + 1 : q, 0};
        } else if (indent > 0) {
            line = {0, 0, 0};  // the word moves whole to the next line
        } else {
            // A word wider than the full line is cut where it stops fitting; end is 0 if not even
            // one character fits.
            line = {end, end, 0};
        }
    }
    // The first measurement still holds if nothing was trimmed; otherwise the shorter run is
    // measured again without a width limit.
    if (line.drawn == fit)
        line.width = fitWidth;
    else
        Measure(font, text, line.drawn, UNLIMITED, height, effect, &line.drawn, &line.width);
    return line;
}

// Works in two passes: the first breaks the text into lines, the second places them, because
// centring or bottom alignment needs the line count to find the first y. The y axis points up, so
// lines step down from r.y1 and a box's y0 is its lower edge.
unsigned FrTextLayout(FrameId frameId, const wchar_t text[], unsigned length, const FrameRect& rect,
                      unsigned layoutFlags, unsigned style, unsigned effectFlags, uint32_t colour,
                      FrameTextParams* params, TArray<HGrModel>* models) {
    ASSERT(text);
    ASSERT(params || models);
    static const FrameTextParams NO_PARAMS = {};
    const FrameTextParams& out = params ? *params : NO_PARAMS;
    FrameVec2* pen = (out.flags & FRAME_TEXT_PARAM_PEN) ? out.pen : nullptr;

    if (style == FRAME_TEXT_STYLE_DEFAULT)
        style = FrameGetTextStyle(frameId);
    const FrameTextStyleData& styleData = FrTextGetStyle(style);
    HGrFont font = nullptr;
    float h = 0;
    unsigned fontFlags = 0;
    FrFontGet(styleData.font, &font, &h, &fontFlags);
    ASSERT_TEXT(h, "fontHeight");

    unsigned effect = KeepOneExclusiveEffect(effectFlags | styleData.flags | fontFlags);
    if (!(colour >> 24))
        colour = styleData.colour;
    ASSERT_TEXT(colour >> 24, "color.a");

    FrameRect r = rect;
    float indent = 0;
    // A continued text starts at the pen: its y, which the layout only ever lowers, brings the top
    // down to the line where the earlier text stopped, and its x indents the first line alone.
    if (pen) {
        r.y1 = std::max(r.y0, r.y1 + pen->y);
        indent = pen->x;
    }
    float width = r.x1 - r.x0, height = r.y1 - r.y0;
    if (width < 0 || height < 0)
        width = height = 0;
    const unsigned limit = LineLimit(layoutFlags, height, h);

    TArray<FrameTextLineData> lines;
    TArray<float> widths;
    const wchar_t* p = text;
    unsigned remaining = length, consumed = 0;
    while (remaining && *p && lines.Count() < limit) {
        // Once the first line is in, the indent is 0. A word that did not fit beside the earlier
        // text therefore leaves an empty first line and is tried again at full width.
        const float lineIndent = lines.Count() ? 0 : indent;
        FrameTextBreak line = FrTextBreakLine(p, remaining, width, lineIndent, layoutFlags, font, h, effect);
        lines.Add({p, line.drawn, line.consumed, {}});
        widths.Add(line.width);
        // A line too narrow for one character would repeat to the line limit.
        if (!line.consumed && !lineIndent)
            break;
        p += line.consumed;
        remaining -= line.consumed;
        consumed += line.consumed;
    }

    if (out.flags & FRAME_TEXT_PARAM_LINE_DATA)
        out.lineData->Reserve(out.lineData->Count() + lines.Count(), out.lineData->Count());
    if (out.flags & FRAME_TEXT_PARAM_CHARS)
        *out.chars = consumed;
    FrameRect bounds = {r.x1, r.y1, r.x0, r.y0};

    const float pixel = FrameGetPixelSize();
    const float n = (float)lines.Count();
    // y is the lower edge of the first line. For a rectangle from 0 to 100 and two lines of height
    // 14, vertical centring gives 50 + 30 / 2 - 14 = 51, so at a pixel size of 1 the lines cover
    // 35 to 65.
    float y;
    if (layoutFlags & FRAME_TEXT_BOTTOM)
        y = r.y0 + (n - 1) * (h + LINE_GAP);
    else if (layoutFlags & FRAME_TEXT_VCENTRE)
        y = (r.y0 + r.y1) / 2 + (n * (h + LINE_GAP) - LINE_GAP) / 2 - h;
    else
        y = r.y1 - h;
    y = std::min(y, r.y1);

    for (unsigned i = 0; i < lines.Count(); ++i) {
        FrameTextLineData& line = lines[i];
        const float lineWidth = widths[i];
        float x;
        if (layoutFlags & FRAME_TEXT_RIGHT)
            x = r.x1 - lineWidth;
        else if (layoutFlags & FRAME_TEXT_CENTRE)
            x = (r.x0 + r.x1) / 2 - lineWidth / 2;
        else
            x = r.x0;
        if (pen) {
            if (!i) {
                bounds.x0 = x;
                // Halving the pen's x centres old and new text as one run. In a rectangle from 0
                // to 100, with the pen at 20 and a new width of 30, x becomes 35 + 10 = 45, and
                // the 20 before it start at 25.
                x += (layoutFlags & FRAME_TEXT_CENTRE) ? pen->x / 2 : pen->x;
            } else {
                pen->y -= h + LINE_GAP * pixel;
            }
            pen->x = x + lineWidth - r.x0;
        }
        // Only the box is snapped; y itself stays unrounded, so that rounding does not add up from
        // line to line.
        const float sx = SnapToPixel(x, pixel), sy = SnapToPixel(y, pixel);
        line.box = {sx, sy, sx + lineWidth, sy + h};
        bounds = {std::min(bounds.x0, line.box.x0), std::min(bounds.y0, line.box.y0), std::max(bounds.x1, line.box.x1),
                  std::max(bounds.y1, line.box.y1)};
        if (out.flags & FRAME_TEXT_PARAM_LINE_DATA)
            out.lineData->Add(line);
        if (models && s_modelBuilder) {
            const float origin[3] = {sx, sy, 0};
            if (HGrModel model = s_modelBuilder(font, line.first, line.drawn, h, origin, line.box, colour, effect))
                models->Add(model);
        }
        y -= h + LINE_GAP * pixel;
    }
    if (out.flags & FRAME_TEXT_PARAM_BOUNDS)
        *out.bounds = bounds;
    // FrFontGet handed out a new reference, so an early return above this point would leak it.
    HandleClose(HandleToRec(font));
    return lines.Count();
}
