// The marked-up text language: tags, parameters, values, the text state and
// the walk that lays a text out through its two callbacks.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/tokentable.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frmtext.h"
#include "engine/gr/grmaterial.h"

namespace CtlTextMl {
namespace {

// Turns marked-up text into placement calls while keeping track of the free area and a pen. Markup
// takes one tag or one run of plain text per pass: a tag is looked up, its parameters are parsed
// into a TagParams, and it then moves the area, opens or closes a stack entry or places an image.
// Opening and closing tags just mark the state as changed, and the next pass rebuilds it from the
// stack. Tag stack, text state and bullet are shared between walks, so a callback must not start a
// walk of its own.
const uint32_t PAIRED = 0x40000000;
const uint32_t CLOSING = 0x80000000;
// The two top bits are flags, the rest is the tag's number: the closing bold tag is 0x80000000 |
// 0x40000000 | 6 = 0xC0000006. Markup tests the flags, and the stack keeps the number alone.
const uint32_t TAG_NUMBER = 0x3FFFFFFF;
const uint32_t NO_TAG = 0xFFFFFFFF;

enum : uint32_t {
    TAG_BRX = 1,
    TAG_BR = 0,
    TAG_IMG = 2,
    TAG_P = 3,
    TAG_QUOTE = 4,
    TAG_A = 5,
    TAG_B = 6,
    TAG_C = 7,
    TAG_FONT = 8,
    TAG_INDENT = 9,
    TAG_LI = 10,
    TAG_U = 11,
    TAG_S = 12,
};

// Tried in this order: the first name the text starts with wins.
const TokenPair TAGS[] = {
    {L"<brx", TAG_BRX},
    {L"<br", TAG_BR},
    {L"<img", TAG_IMG},
    {L"<p", TAG_P},
    {L"<quote", TAG_QUOTE},
    {L"<a", (int)(PAIRED | TAG_A)},
    {L"</a", (int)(CLOSING | PAIRED | TAG_A)},
    {L"<b", (int)(PAIRED | TAG_B)},
    {L"</b", (int)(CLOSING | PAIRED | TAG_B)},
    {L"<c", (int)(PAIRED | TAG_C)},
    {L"</c", (int)(CLOSING | PAIRED | TAG_C)},
    {L"<font", (int)(PAIRED | TAG_FONT)},
    {L"</font", (int)(CLOSING | PAIRED | TAG_FONT)},
    {L"<indent", (int)(PAIRED | TAG_INDENT)},
    {L"</indent", (int)(CLOSING | PAIRED | TAG_INDENT)},
    {L"<li", (int)(PAIRED | TAG_LI)},
    {L"</li", (int)(CLOSING | PAIRED | TAG_LI)},
    {L"<u", (int)(PAIRED | TAG_U)},
    {L"</u", (int)(CLOSING | PAIRED | TAG_U)},
    {L"<s", (int)(PAIRED | TAG_S)},
    {L"</s", (int)(CLOSING | PAIRED | TAG_S)},
};

// Each name includes its "=". The bare "=" is the value right behind the tag name, as in img=3.
const TokenPair PARAMS[] = {
    {L"halign=", PARAM_HALIGN},       {L"artSize=", PARAM_ART_SIZE}, {L"consumeV=", PARAM_CONSUME_V},
    {L"fileId=", PARAM_FILE_ID},      {L"color=", PARAM_COLOR},      {L"size=", PARAM_SIZE},
    {L"hoverColor=", PARAM_HOVER_COLOR}, {L"textFlow=", PARAM_TEXT_FLOW}, {L"viewPos=", PARAM_VIEW_POS},
    {L"viewSize=", PARAM_VIEW_SIZE},  {L"=", PARAM_VALUE},           {L"text=", PARAM_TEXT},
};
static_assert(std::size(PARAMS) == TAG_PARAMS);

enum ParamType { TYPE_ALIGNMENT, TYPE_COORDINATE, TYPE_UNSIGNED, TYPE_COLOUR, TYPE_TEXT };
// Indexed by parameter number, so a new parameter needs its type at the same place as in the
// PARAM_ list.
const ParamType PARAM_TYPES[TAG_PARAMS] = {TYPE_ALIGNMENT, TYPE_COORDINATE, TYPE_UNSIGNED, TYPE_UNSIGNED,
                                           TYPE_COLOUR,    TYPE_COORDINATE, TYPE_COLOUR,   TYPE_UNSIGNED,
                                           TYPE_COORDINATE, TYPE_COORDINATE, TYPE_UNSIGNED, TYPE_TEXT};

const TokenPair ALIGNMENTS[] = {{L"center", HALIGN_CENTER}, {L"left", HALIGN_LEFT}, {L"right", HALIGN_RIGHT}};

// Colours a text can name after "@": color=@Warning gives 0xFFED0002. The token table yields the
// index into this list, not the colour.
const struct {
    const wchar_t* name;
    uint32_t colour;
} COLOURS[] = {
    {L"CinName", 0xFFFFD373},     {L"ItemCommon", 0xFFFFFFFF},    {L"ItemEnhance", 0xFFA0F5F8},
    {L"ItemUncommon", 0xFFB38AEC}, {L"ItemRare", 0xFFFFD24F},     {L"ItemUnique", 0xFF00FF00},
    {L"ItemUniquePvp", 0xFFED1C24}, {L"ItemDull", 0xFFA0A0A0},     {L"ItemBasic", 0xFFFFFFFF},
    {L"ItemBonus", 0xFFA0F5F8},   {L"ItemAssign", 0xFF6CC16D},    {L"ItemCustom", 0xFFA0A0A0},
    {L"ItemRestrict", 0xFFF67D4D}, {L"ItemSell", 0xFFFFFF00},     {L"Label", 0xFFFFEAB8},
    {L"Quest", 0xFF00FF00},       {L"SkillDull", 0xFFA0A0A0},     {L"Warning", 0xFFED0002},
};

// Fills the table at the first call and hands out the same one after that; made is the caller's
// static flag.
const CTokenTable& Table(const TokenPair* pairs, unsigned count, CTokenTable* table, bool* made) {
    if (!*made) {
        table->Init(count, pairs);
        *made = true;
    }
    return *table;
}

#define TOKEN_TABLE(name, pairs)                                              \
    const CTokenTable& name() {                                              \
        static CTokenTable s_table;                                          \
        static bool s_made;                                                  \
        return Table(pairs, (unsigned)std::size(pairs), &s_table, &s_made); \
    }
TOKEN_TABLE(TagTable, TAGS)
TOKEN_TABLE(ParamTable, PARAMS)
TOKEN_TABLE(AlignTable, ALIGNMENTS)
#undef TOKEN_TABLE

const CTokenTable& ColourTable() {
    static CTokenTable s_table;
    static bool s_made;
    if (!s_made) {
        TokenPair pairs[std::size(COLOURS)];
        // A colour added to the list has to be counted here too.
        static_assert(std::size(COLOURS) == 18);
        for (unsigned i = 0; i < std::size(COLOURS); ++i)
            pairs[i] = {COLOURS[i].name, (int)i};
        s_table.Init((unsigned)std::size(COLOURS), pairs);
        s_made = true;
    }
    return s_table;
}

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// Stops at the terminator as well, since zero is no blank.
const wchar_t* SkipBlanks(const wchar_t* p) {
    while (IsBlank(*p))
        ++p;
    return p;
}

// One report: the context is the text from the point named on, but never
// more of it than a log line holds (a long text costs no more than a short
// one), and the line ends after the offending tag's ">".
void Report(const wchar_t format[], ...) {
    ASSERT_TEXT(format, "format");
    wchar_t line[LOG_TEXT_CHARS];
    va_list args;
    va_start(args, format);
    vswprintf(line, LOG_TEXT_CHARS, format, args);
    va_end(args);
    // Keeps the line terminated when the message fills the buffer.
    line[LOG_TEXT_CHARS - 1] = 0;
    // Cuts at the first ">" in the whole line, so a format must not hold one ahead of its context.
    if (wchar_t* close = wcschr(line, L'>'))
        close[1] = 0;
    // The line goes in as an argument, so a percent sign in the text is not taken for a format.
    LogPrintf(LOG_ERROR, L"%s", line);
}

// The first characters of a context, bounded.
struct Context {
    explicit Context(const wchar_t* text) {
        unsigned n = 0;
        // One place is kept back for the terminator.
        while (n + 1 < LOG_TEXT_CHARS && text[n]) {
            chars[n] = text[n];
            ++n;
        }
        chars[n] = 0;
    }
    wchar_t chars[LOG_TEXT_CHARS];
};

// The name after "@" or "$", up to a blank or ">", at most 79 characters.
const wchar_t* ReadName(const wchar_t* p, wchar_t name[80]) {
    unsigned n = 0;
    // The cursor stops on the character that ended the name, or after 79 characters, and the
    // caller goes on from there.
    while (*p && !IsBlank(*p) && *p != L'>' && n < 79)
        name[n++] = *p++;
    name[n] = 0;
    return p;
}

}  // namespace

// Chooses the form by the first characters: "#" and six hex digits, "@" and a colour name, "$" and
// a text style name, "0x" and hex digits, else decimal. Null means no value, with *out left at
// 0xFFFFFFFF. Apart from a bad "#" number, failures are not logged here, so the caller reports
// them.
const wchar_t* ConvertParamUnsigned(const wchar_t* text, uint32_t* out, bool warnSeparators) {
    ASSERT_TEXT(out, "value");
    *out = 0xFFFFFFFF;
    const wchar_t* p = text;
    if (*p == L'#') {
        uint32_t rgb = 0;
        // These colours have no alpha digits, so alpha is set to full: #32F00d gives 0xFF32F00D. A
        // text that ends early fails on its terminator, before anything behind it is read.
        for (unsigned i = 1; i <= 6; ++i) {
            const int d = StrHexValue(p[i]);
            if (d < 0) {
                Report(L"CtlTextMl::ConvertParamUnsigned() ERROR: A non-hex character was found in some text that "
                       L"should be a set of six hex digits. Both upper and lower case letters are accepted. Example "
                       L"of a correct number: \"#32F00d\". Context: \"%ls\".",
                       Context(text).chars);
                return nullptr;
            }
            rgb = rgb << 4 | (uint32_t)d;
        }
        *out = 0xFF000000 | rgb;
        return p + 7;
    }
    if (*p == L'@' || *p == L'$') {
        wchar_t name[80];
        const wchar_t* end = ReadName(p + 1, name);
        int value = -1;
        if (*p == L'@') {
            if (!ColourTable().Find(name, &value))
                return nullptr;
            *out = COLOURS[value].colour;
        } else {
            value = FrameFindTextStyle(name);
            if (value < 0)
                return nullptr;
            *out = (uint32_t)value;
        }
        return end;
    }
    if (p[0] == L'0' && p[1] == L'x') {
        p += 2;
        uint32_t value = 0;
        // At most eight digits, so the value fits 32 bits: of 0xFF64BEEB12 the "12" is left at the
        // cursor. "0x" with no digit behind it gives 0.
        for (unsigned i = 0; i < 8 && StrHexValue(*p) >= 0; ++i)
            value = value << 4 | (uint32_t)StrHexValue(*p++);
        *out = value;
        return p;
    }
    if (*p >= L'0' && *p <= L'9') {
        // Unsigned arithmetic wraps: 4294967297 comes out as 1.
        uint32_t value = 0;
        while (*p >= L'0' && *p <= L'9')
            value = value * 10 + (uint32_t)(*p++ - L'0');
        // The number ends at the separator. For 1,000 the value is 1 and the cursor stays on
        // ",000", which ConvertParamSeries then reports as an invalid name and skips.
        if (warnSeparators && (*p == L',' || *p == L'.'))
            Report(L"CtlTextMl::ConvertParamUnsigned() WARNING: An unexpected digit separator was found inside of "
                   L"text for an unsigned integer. If this is because of a numerical substitution being made during "
                   L"text decoding, please use \"[nosep]\" to remove these digit serperators. Context: \"%ls\".",
                   Context(text).chars);
        *out = value;
        return p;
    }
    return nullptr;
}

const wchar_t* ConvertParamCoordinateFloat(const wchar_t* text, unsigned dimensions, float out[]) {
    ASSERT_TEXT(text, "coordinateStart");
    if (*text != L'(') {
        Report(L"CtlTextMl::ConvertParamCoordinateFloat() ERROR: Coordinates must begin with a left parenthesis. "
               L"Example: \"(200, 100)\" Context: \"%ls\".",
               Context(text).chars);
        return nullptr;
    }
    const wchar_t* p = text;
    unsigned read = 0;
    // Used where the loop below gives up: after "(32," the result is 32 and 0.
    auto zeroRest = [&] {
        for (unsigned i = read; i < dimensions; ++i)
            out[i] = 0;
    };
    while (read < dimensions) {
        // This one step goes over the "(" in the first round and over the comma later. "(200,
        // 100)" reads 200, stops on the comma, reads 100 and ends behind the ")".
        p = SkipBlanks(p + 1);
        if (!*p || *p == L')' || *p == L'>') {
            Report(L"CtlTextMl::ConvertParamCoordinateFloat() ERROR: %u dimensions were expected, but only %u "
                   L"dimension(s) could be parsed out. Context: \"%ls\".",
                   dimensions, read, Context(text).chars);
            zeroRest();
            return nullptr;
        }
        uint32_t value;
        // No separator warning, as the comma is the delimiter here. Dimensions are whole and
        // unsigned: of "(1.5, 2)" the 1 is read, and the point where a comma should be makes it
        // fail.
        p = ConvertParamUnsigned(p, &value, false);
        if (!p) {
            zeroRest();
            return nullptr;
        }
        out[read++] = (float)value;
        p = SkipBlanks(p);
        if (read < dimensions && *p != L',') {
            Report(L"CtlTextMl::ConvertParamCoordinateFloat() ERROR: A dimension delimeter was expected, but could "
                   L"not be found. Context: \"%ls\".",
                   Context(text).chars);
            zeroRest();
            return nullptr;
        }
    }
    if (*p == L')')
        return p + 1;
    // A missing ")" is accepted when the tag or the text ends here; the ">" is left for the
    // caller.
    if (*p == L'>' || !*p)
        return p;
    Report(L"CtlTextMl::ConvertParamCoordinateFloat() ERROR: %u dimensions were expected, but the coordinate's end "
           L"was not found after %u dimensions were parsed out. Context: \"%ls\".",
           dimensions, dimensions, Context(text).chars);
    return nullptr;
}

const wchar_t* ConvertParamSeries(const wchar_t* cursor, TagParams* params) {
    ASSERT_TEXT(params, "paramSeries");
    // Clears just the bits. A field means nothing until its bit is set, so readers must ask Has()
    // first.
    params->specifiedParams = 0;
    const wchar_t* series = cursor;
    const wchar_t* p = cursor;
    for (;;) {
        p = SkipBlanks(p);
        if (!*p || *p == L'>')
            return p;
        const wchar_t* name = p;
        int number = -1;
        bool ok = false;
        // A match moves p behind the name, and a mismatch is skipped below by at least one
        // character, so each round makes progress and the loop ends.
        const bool named = ParamTable().Parse(&p, &number);
        ASSERT_TEXT(!named || (unsigned)number < TAG_PARAMS, "tagParam < TAG_PARAMS");
        if (!named) {
            Report(L"CtlTextMl::ConvertParamSeries() ERROR: Invalid parameter name detected. Context: \"%ls\".",
                   Context(name).chars);
        } else if (params->Has((unsigned)number)) {
            // The first value stays. With color=#ff0000 color=#00ff00 the second value is then
            // reported as an invalid name and skipped.
            Report(L"CtlTextMl::ConvertParamSeries() WARNING: Redundant tag parameter found and ignored. Full "
                   L"Context: \"%ls\".",
                   Context(series).chars);
            continue;  // the value is read as the next name
        } else {
            const wchar_t* end = nullptr;
            switch (PARAM_TYPES[number]) {
            case TYPE_ALIGNMENT: {
                int align = -1;
                // Parsed on a copy, so p still stands on the word when it is unknown and the skip
                // below drops it.
                const wchar_t* q = p;
                if (AlignTable().Parse(&q, &align)) {
                    params->halign = (uint32_t)align;
                    end = q;
                } else {
                    Report(L"CtlTextMl::ConvertParamSeries() ERROR: Unknown alignment name detected. Context: \"%ls\".",
                           Context(name).chars);
                }
                break;
            }
            case TYPE_COORDINATE: {
                FrameVec2* field = number == PARAM_ART_SIZE   ? &params->artSize
                                   : number == PARAM_SIZE     ? &params->size
                                   : number == PARAM_VIEW_POS ? &params->viewPos
                                                              : &params->viewSize;
                float xy[2];
                end = ConvertParamCoordinateFloat(p, 2, xy);
                *field = {xy[0], xy[1]};
                if (!end)
                    Report(L"CtlTextMl::ConvertParamSeries() ERROR: Invalid coordinate format detected. Context: "
                           L"\"%s\".",
                           Context(name).chars);
                break;
            }
            case TYPE_COLOUR:
            case TYPE_UNSIGNED: {
                uint32_t* field = number == PARAM_CONSUME_V     ? &params->consumeV
                                  : number == PARAM_FILE_ID     ? &params->fileId
                                  : number == PARAM_COLOR       ? &params->color
                                  : number == PARAM_HOVER_COLOR ? &params->hoverColor
                                  : number == PARAM_TEXT_FLOW   ? &params->textFlow
                                                                : &params->value;
                end = ConvertParamUnsigned(p, field, true);
                if (!end && PARAM_TYPES[number] == TYPE_COLOUR)
                    Report(L"CtlTextMl::ConvertParamSeries() ERROR: Invalid color detected. Context: \"%ls\".",
                           Context(name).chars);
                else if (!end)
                    Report(L"CtlTextMl::ConvertParamSeries() ERROR: Invalid unsigned integer detected. Context: "
                           L"\"%s\".",
                           Context(name).chars);
                break;
            }
            case TYPE_TEXT: {
                unsigned n = 0;
                const wchar_t* q = p;
                // Blanks belong to the text, so it runs to the ">" and has to be the tag's last
                // parameter: text=my note gives "my note". 127 characters fit.
                while (*q && *q != L'>' && n < TEXT_PARAM_CHARS - 1)
                    params->text[n++] = *q++;
                params->text[n] = 0;
                if (*q && *q != L'>') {
                    // Longer than the field: cut, and the rest skipped as a failed value.
                    Report(L"CtlTextMl::ConvertParamSeries() ERROR: Invalid text param. Context: \"%ls\".",
                           Context(name).chars);
                    params->specifiedParams |= 1u << PARAM_TEXT;
                    while (*q && *q != L'>')
                        ++q;
                }
                end = q;
                break;
            }
            }
            // A failed value leaves its bit unset, and the tag then acts as if the parameter had
            // not been given.
            if (end) {
                params->specifiedParams |= 1u << number;
                p = end;
                ok = true;
            }
        }
        // Drops the rest of the bad word and resumes at the next blank, so one wrong parameter
        // does not cost the ones after it.
        if (!ok) {
            while (*p && !IsBlank(*p) && *p != L'>')
                ++p;
        }
    }
}

// --- the walk

namespace {

// An open tag: its number without the flags, and the parameters Recompute needs to apply it again.
struct StackEntry {
    uint32_t tag;
    TagParams params;
};

// An image with text beside it. With a flow of zero the text keeps its column after the image
// ends; otherwise ReleaseFloats gives the width back.
struct ImageFloat {
    uint32_t flow;
    FrameRect rect;
};

struct BulletArt {
    HGrTexture image = nullptr;
    FrameVec2 artSize = {0, 0};
    FrameVec2 viewPos = {0, 0};
    FrameVec2 viewSize = {0, 0};
    FrameVec2 offset = {0, 0};
};

// Stack and state are reset at the start of each walk. Callbacks get a pointer to s_state, whose
// content changes as the walk goes on, so they must copy what they want to keep.
TArray<StackEntry> s_stack(16);
TextState s_state;
BulletArt s_bullet;

// Adds 30 to red, green and blue, capped at 255, and keeps alpha: 0xFF64BEEB becomes 0xFF82DCFF,
// where the last byte, 235 + 30 = 265, is cut to 255.
uint32_t Brighten(uint32_t colour) {
    uint32_t out = colour & 0xFF000000;
    for (unsigned shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (colour >> shift & 0xFF) + 30;
        out |= std::min(c, 255u) << shift;
    }
    return out;
}

// Starts from the base and applies the open tags from the outermost in, so the inner one wins and
// tags may close in any order: with bold and underline open, closing bold leaves underline
// standing.
void Recompute(const TextState& base) {
    s_state = base;
    for (const StackEntry& e : s_stack) {
        const TagParams& p = e.params;
        switch (e.tag & TAG_NUMBER) {
        case TAG_A:
            s_state.anchorActive = 1;
            s_state.anchorId = p.Has(PARAM_VALUE) ? (int32_t)p.value : -1;
            // The hover colour follows from the anchor's colour, so an explicit one must be
            // applied after it. With neither given, the colours set so far stay.
            if (p.Has(PARAM_COLOR)) {
                s_state.anchorColor = p.color;
                s_state.anchorHoverColor = Brighten(p.color);
            }
            if (p.Has(PARAM_HOVER_COLOR))
                s_state.anchorHoverColor = p.hoverColor;
            // Cleared when absent, or an inner anchor would carry the outer one's text.
            if (p.Has(PARAM_TEXT))
                StrCopy(s_state.anchorText, p.text, TEXT_PARAM_CHARS);
            else
                s_state.anchorText[0] = 0;
            break;
        case TAG_B: s_state.effectFlags |= 0x1; break;
        case TAG_U: s_state.effectFlags |= 0x100; break;
        case TAG_S: s_state.effectFlags |= 0x80; break;
        // Without a usable value the colour tag means opaque white and the font tag the frame's
        // own style.
        case TAG_C: s_state.textColor = p.Has(PARAM_VALUE) ? p.value : 0xFFFFFFFF; break;
        case TAG_FONT: s_state.textStyle = p.Has(PARAM_VALUE) ? (int32_t)p.value : -1; break;
        case TAG_INDENT:
        case TAG_LI: ++s_state.indentLevel; break;
        default: break;
        }
    }
}

float StyleFontHeight(int32_t style, float fontHeight) {
    return style == -1 ? fontHeight : FrameGetStyleFontHeight((unsigned)style);
}

// An image tag on a copy r of the area; false when nothing was placed.
bool MarkupTagImage(const TagParams& params, float fontHeight, FrameRect* r, FrameRect* bounds,
                    const HGrTexture images[], unsigned imageCount, const wchar_t* tagText, ImageCallback callback,
                    void* user) {
    (void)fontHeight;
    const Context context(tagText);
    if (params.Has(PARAM_VIEW_SIZE) && !params.Has(PARAM_ART_SIZE))
        Report(L"CtlTextMl::MarkupTagImage() WARNING: It does not make sense to specify a view size without also "
               L"specifying the artwork size. Context: \"%ls\".",
               context.chars);
    if (params.Has(PARAM_FILE_ID) && params.Has(PARAM_VALUE))
        Report(L"CtlTextMl::MarkupTagImage() WARNING: It does not make sense to specify both an image index and a "
               L"file ID. Only one will be used. Context: \"%ls\".",
               context.chars);
    HGrTexture image = nullptr;
    // Tested first, so the index wins when a file ID is given too. With three images the highest
    // index is 2.
    if (params.Has(PARAM_VALUE)) {
        if (params.value >= imageCount) {
            Report(L"CtlTextMl::MarkupTagImage() ERROR: The image index of an image tag is %u, but only %u image "
                   L"filenames have been specified (max image index = %u). Context: \"%ls\".",
                   params.value, imageCount, imageCount ? imageCount - 1 : 0, context.chars);
            return false;
        }
        // Takes a reference of its own, just as the file branch gets one, so the code below can
        // close the image on each way out, placed or not.
        image = HandleFromRec<HGrTexture>(HandleDuplicate(HandleToRec(images[params.value])));
    } else if (params.Has(PARAM_FILE_ID)) {
        // An id no pseudo path can name is in no archive either.
        if (!params.fileId || params.fileId - 1 >= FILE_PSEUDO_PATH_IDS || !FileExists(nullptr, params.fileId)) {
            Report(L"CtlTextMl::MarkupTagImage() ERROR: The image file specified using file ID %u does not exist in "
                   L"this client's archive. Context: \"%ls\".",
                   params.fileId, context.chars);
            return false;
        }
        wchar_t path[FILE_PSEUDO_PATH_CHARS];
        ArchiveFileIdToPath(params.fileId, path, FILE_PSEUDO_PATH_CHARS);
        image = CtlTextMlImageMaterial(path);
    } else {
        Report(L"CtlTextMl::MarkupTagImage() ERROR: Either the image index or file ID of an image tag must be "
               L"specified. Examples: \"img=3\" or \"img fileId=1337\". Context: \"%ls\".",
               context.chars);
        return false;
    }
    if (!params.Has(PARAM_SIZE)) {
        Report(L"CtlTextMl::MarkupTagImage() ERROR: The placement size of an image tag must be specified. Example: "
               L"\"size=(32,32)\" Context: \"%ls\".",
               context.chars);
        HandleCloseSafe(HandleToRec(image));
        return false;
    }
    // Defaults go into a copy. The view size defaults to the placed size, not the art size:
    // size=(32,32) with artSize=(64,64) shows a 32 by 32 part of the art unscaled.
    TagParams x = params;
    if (!x.Has(PARAM_HALIGN))
        x.halign = HALIGN_LEFT;
    if (!x.Has(PARAM_ART_SIZE))
        x.artSize = x.size;
    if (!x.Has(PARAM_VIEW_POS))
        x.viewPos = {0, 0};
    if (!x.Has(PARAM_VIEW_SIZE))
        x.viewSize = x.size;
    if (!x.Has(PARAM_CONSUME_V))
        x.consumeV = 0;
    const unsigned required = 1u << PARAM_HALIGN | 1u << PARAM_ART_SIZE | 1u << PARAM_VIEW_POS | 1u << PARAM_VIEW_SIZE;
    x.specifiedParams |= required;
    ASSERT_TEXT(required == (x.specifiedParams & required),
                "REQUIRED_TAG_PARAMS == (expandedParams.specifiedParams & REQUIRED_TAG_PARAMS)");
    // ChildImage divides by the art size, so a zero must not get through; a size of (0,32) drops
    // the image.
    for (const FrameVec2& v : {x.size, x.artSize, x.viewSize}) {
        if (!(v.x > 0) || !(v.y > 0)) {
            Report(L"CtlTextMl::MarkupTagImage() ERROR: All size parameters must have dimensions greater than zero. "
                   L"Context: \"%ls\".",
                   context.chars);
            HandleCloseSafe(HandleToRec(image));
            return false;
        }
    }
    // y grows upwards: the image hangs from the area's top edge and position is its lower-left
    // corner. In an area from 0 to 200 an image 32 wide starts at 0, 84 or 168 for left, center
    // and right.
    FrameVec2 position = {r->x0, r->y1 - x.size.y};
    if (x.halign == HALIGN_CENTER)
        position.x = (r->x0 + r->x1) / 2 - x.size.x / 2;
    else if (x.halign == HALIGN_RIGHT)
        position.x = r->x1 - x.size.x;
    callback(&s_state, image, position, x.size, x.artSize, x.viewPos, x.viewSize, user);
    *bounds = {position.x, position.y, position.x + x.size.x, position.y + x.size.y};
    // A centred image takes the whole width, so the area merely starts lower. x0 = x1 = 0 tells
    // Markup to take over y1 alone.
    if (x.halign == HALIGN_CENTER) {
        r->y1 -= x.size.y;
        r->x0 = r->x1 = 0;
    } else {
        if (x.halign == HALIGN_RIGHT)
            r->x1 -= x.size.x;
        else
            r->x0 += x.size.x;
        // The area beside the image ends at its lower edge. From x 0 to 200 and y1 = 300, a left
        // image of 32 by 32 leaves x 32 to 200 and y 268 to 300. consumeV also lowers the top to
        // 268, so no height is left beside the image.
        r->y0 = r->y1 - x.size.y;
        if (x.consumeV)
            r->y1 -= x.size.y;
    }
    HandleCloseSafe(HandleToRec(image));
    return true;
}

// Where the next thing goes. rect is the whole space and stays as given; area is the part free
// now, narrowed by images and indents, its top y1 sinking as lines are used up. pen is relative to
// the area's upper-left corner.
struct Walk {
    FrameRect rect;
    FrameRect area;
    FrameVec2 pen = {0, 0};
    TArray<ImageFloat> floats{8};
    float fontH = 0;

    void ReleaseFloats() {
        bool removed = false, lineBreak = false;
        for (unsigned i = 0; i < floats.Count();) {
            const ImageFloat f = floats[i];
            // area.y0 is the highest lower edge among the images beside the text, so those that
            // reach further down stay.
            if (f.rect.y0 < area.y0) {
                ++i;
                continue;
            }
            // Another entry takes the freed place, so i is not moved on.
            floats.RemoveUnordered(i);
            removed = true;
            // With a flow of zero the column and the pen stay as they are, and the text runs on
            // under the image's end at the same left edge.
            if (f.flow) {
                pen.x = 0;
                if (area.x0 > f.rect.x0)
                    area.x0 = rect.x0;
                if (area.x1 < f.rect.x1)
                    area.x1 = rect.x1;
                lineBreak = true;
            }
        }
        if (!removed)
            return;
        // Starts again from the full depth; the loop below raises the bottom to the highest lower
        // edge of the images that stay.
        area.y0 = rect.y0;
        if (lineBreak) {
            // Text goes on one line below the pen: pen.y = -28 and font height 12 lower the top by
            // 28 + 14 = 42.
            area.y1 += pen.y - (fontH + 2);
            pen.y = 0;
        }
        for (const ImageFloat& f : floats)
            area.y0 = std::max(area.y0, f.rect.y0);
    }

    // Moves the area's top below the pen and starts the pen over at the new corner: pen.y = -28
    // and by = 12 lower the top by 40.
    void NewLine(float by) {
        area.y1 += pen.y - by;
        pen = {0, 0};
    }
};

}  // namespace

void Markup(const TextState& baseState, float fontHeight, const FrameRect& rect, FrameRect* boundsOut,
            const wchar_t text[], const HGrTexture images[], unsigned imageCount, ImageCallback imageCallback,
            SnippetCallback snippetCallback, void* user) {
    if (boundsOut)
        *boundsOut = {0, 0, 0, 0};
    if (!text)
        return;
    ASSERT(snippetCallback);
    // Tags left open by an earlier text must not reach into this one.
    s_stack.SetCount(0);
    s_state = baseState;
    Walk w;
    w.rect = rect;
    w.area = rect;
    // Counts the characters still to be taken literally, "<" included. A quote tag without a value
    // sets the largest number, which lasts to the text's end.
    uint32_t quote = 0;
    bool textSeen = false, changed = false, stop = false;
    const wchar_t* p = text;
    while (*p && !stop) {
        w.fontH = StyleFontHeight(s_state.textStyle, fontHeight);
        float lineH = w.fontH + 2;
        // Done one pass after the tag, so w.fontH still belongs to the old style and can be
        // compared with the new one; a change of height starts a new line.
        if (changed) {
            changed = false;
            const uint32_t oldIndent = s_state.indentLevel;
            Recompute(baseState);
            const float fontH2 = StyleFontHeight(s_state.textStyle, fontHeight);
            if (fontH2 != w.fontH) {
                w.NewLine(w.fontH);
                w.fontH = fontH2;
                lineH = fontH2 + 2;
            }
            // Three base font heights per level, so 36 at font height 12. The casts to float let
            // the difference go negative when a level closes, where unsigned numbers would wrap.
            w.area.x0 += ((float)s_state.indentLevel - (float)oldIndent) * 3 * fontHeight;
        }
        FrameRect bounds = {0, 0, 0, 0};
        if (*p == L'<' && !quote) {
            const wchar_t* tagText = p;
            int value = -1;
            uint32_t tag = NO_TAG;
            // A match moves p behind the name. An unknown tag is skipped up to its ">", so it
            // vanishes with its parameters while the text after it stays.
            if (TagTable().Parse(&p, &value)) {
                tag = (uint32_t)value;
            } else {
                Report(L"CtlTextMl::Markup() ERROR: Invalid tag name detected. Context: \"%ls\".",
                       Context(tagText).chars);
                while (*p && *p != L'>')
                    ++p;
            }
            TagParams params;
            p = ConvertParamSeries(p, &params);
            ASSERT_TEXT(L'>' == *p || !*p, "L'>' == *text");
            // An unclosed tag ends on the terminator, which must not be stepped over.
            if (*p)
                ++p;
            if (tag == NO_TAG) {
                // Nothing more: an unknown tag is dropped.
            } else if (!(tag & PAIRED)) {
                switch (tag) {
                // With font height 12 and pen.y = 0 these three lower the top by 12, 18 and 24.
                case TAG_BR: w.NewLine(w.fontH); break;
                case TAG_BRX: w.NewLine(FrameSnapToPixel(1.5f * w.fontH)); break;
                case TAG_P: w.NewLine(2 * w.fontH); break;
                case TAG_QUOTE: quote = params.Has(PARAM_VALUE) ? params.value : 0xFFFFFFFF; break;
                case TAG_IMG:
                    if (imageCallback) {
                        // Once text has been placed, an image starts below the current line.
                        // textSeen is not reset, so this holds for later images too.
                        if (textSeen)
                            w.NewLine(lineH);
                        w.pen = {0, 0};
                        // A copy, so that a rejected image leaves the area as it was.
                        FrameRect r = w.area;
                        if (w.floats.Count() >= MAX_IMAGE_FLOATS) {
                            Report(L"CtlTextMl::Markup() ERROR: Too many images beside the text. Context: \"%ls\".",
                                   Context(tagText).chars);
                        } else if (MarkupTagImage(params, fontHeight, &r, &bounds, images, imageCount, tagText,
                                                  imageCallback, user)) {
                            // The mark of a centred image, which has no text beside it and so does
                            // not become a float.
                            if (r.x0 == r.x1 && r.x0 == 0) {
                                w.area.y1 = r.y1;
                            } else {
                                // Beside several images the room ends where the first of them
                                // ends: lower edges at 268 and 250 give 268.
                                const float y0 = std::max(w.area.y0, r.y0);
                                w.area = r;
                                w.area.y0 = y0;
                                const uint32_t flow = params.Has(PARAM_TEXT_FLOW) ? params.textFlow : 1;
                                w.floats.Add({flow, bounds});
                            }
                        }
                    }
                    break;
                default: break;
                }
            } else if (!(tag & CLOSING)) {
                if (s_stack.Count() >= MAX_TAG_DEPTH) {
                    Report(L"CtlTextMl::Markup() ERROR: Tags are nested too deep. Context: \"%ls\".",
                           Context(tagText).chars);
                } else {
                    // Stored without the flags, so that a closing tag can be matched by number.
                    s_stack.Add({tag & ~(PAIRED | CLOSING), params});
                    changed = true;
                    if ((tag & TAG_NUMBER) == TAG_LI) {
                        w.NewLine(w.fontH);
                        if (imageCallback && s_bullet.image) {
                            const FrameVec2 size = params.Has(PARAM_SIZE) ? params.size : s_bullet.viewSize;
                            // The item's own indent is not in area.x0 yet, hence the three font
                            // heights added here. At font height 12 and offset 0, a bullet 8 wide
                            // starts at x0 - 8 - 6 + 36 = x0 + 22 and ends 6 short of the item's
                            // text at x0 + 36.
                            const FrameVec2 at = {w.area.x0 - size.x - 0.5f * fontHeight + 3 * fontHeight +
                                                      s_bullet.offset.x,
                                                  w.area.y1 - size.y + s_bullet.offset.y};
                            imageCallback(&s_state, s_bullet.image, at, size, s_bullet.artSize, s_bullet.viewPos,
                                          s_bullet.viewSize, user);
                        }
                    }
                }
            } else {
                const uint32_t number = tag & TAG_NUMBER;
                // Closes the innermost open tag of this kind, even under others that stay open. A
                // closing tag without a partner finds nothing and is passed over without a report.
                for (unsigned i = s_stack.Count(); i--;) {
                    if (s_stack[i].tag == number) {
                        s_stack.RemoveAt(i);
                        break;
                    }
                }
                changed = true;
            }
        } else {
            unsigned runLength = 0;
            // A quoted run ends after the characters still due, a plain one before the next "<";
            // both end at the terminator.
            if (quote) {
                while (p[runLength] && runLength < quote)
                    ++runLength;
                quote -= runLength;
            } else {
                while (p[runLength] && p[runLength] != L'<')
                    ++runLength;
            }
            // Lowers the box's bottom so that it holds whole lines, one more than fit. Area height
            // 100 and line height 14 give q = 7.14 and n = 7; the bottom drops by 0.857 * 14 = 12,
            // for 112 or 8 lines. The extra line lets the test below see that the text has run
            // past the area.
            const float q = (w.area.y1 - w.area.y0) / lineH;
            const float n = std::trunc(q);
            const FrameRect box = {w.area.x0, w.area.y0 - (1 - (q - n)) * lineH, w.area.x1, w.area.y1};
            unsigned count = runLength;
            snippetCallback(&s_state, box, &w.pen, &bounds, &count, p, user);
            ASSERT_TEXT(count <= runLength, "outputSnippetCharCount <= idealSnippetCharCount");
            // Either the last line lies wholly below the area or part of the run found no room, so
            // the images that bound the area are done with.
            if (bounds.y0 + w.fontH <= w.area.y0 || count < runLength)
                w.ReleaseFloats();
            if (count > 0) {
                textSeen = true;
                // After a newline the pen returns to the left and the top sinks by a line. bounds
                // grows by that line too, so it counts in the covered height.
                if (p[count - 1] == L'\n') {
                    w.pen.x = 0;
                    w.area.y1 -= lineH;
                    bounds.y0 -= lineH;
                }
            }
            p += count;
            // What is left comes round again in the next pass. The walk ends when the box already
            // reached the bottom of the whole rect, or when nothing was consumed, as the loop
            // would then stay on the same character.
            if (count < runLength && (box.y0 <= rect.y0 || count == 0))
                stop = true;
        }
        // Empty rectangles are left out, as a zero one would pull the union to the origin. The
        // first real one replaces the starting zeros.
        if (boundsOut && bounds.x0 < bounds.x1 && bounds.y0 < bounds.y1) {
            FrameRect& b = *boundsOut;
            if (!(b.x0 < b.x1 && b.y0 < b.y1))
                b = bounds;
            else
                b = {std::min(b.x0, bounds.x0), std::min(b.y0, bounds.y0), std::max(b.x1, bounds.x1),
                     std::max(b.y1, bounds.y1)};
        }
    }
}

}  // namespace CtlTextMl

// The caller has to close the returned reference: the control does so in CloseImages,
// MarkupTagImage before it returns.
HGrTexture CtlTextMlImageMaterial(const wchar_t fileName[]) {
    ASSERT_TEXT(fileName, "filename");
    HGrTexture texture = GrTextureCreateFromFile(fileName, 48);
    ASSERT_TEXT(texture, "texture");
    return texture;
}

void CtlTextMlSetBulletArt(const wchar_t fileName[], FrameVec2 artSize, FrameVec2 viewPos, FrameVec2 viewSize,
                           FrameVec2 offset) {
    using CtlTextMl::s_bullet;
    // The old image is let go in any case. After a null name the image stays null, which Markup
    // tests, and list items are laid out without a bullet.
    HandleCloseSafe(HandleToRec(s_bullet.image));
    s_bullet.image = nullptr;
    if (!fileName)
        return;
    s_bullet.image = GrTextureCreateFromFile(fileName, 48);
    s_bullet.artSize = artSize;
    s_bullet.viewPos = viewPos;
    // Doubles as the bullet's placed size when the list tag gives none.
    s_bullet.viewSize = viewSize;
    // No frame is invalidated here, so a control shows the new bullet after its next layout.
    s_bullet.offset = offset;
}
