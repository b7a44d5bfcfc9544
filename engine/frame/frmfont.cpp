// Frame fonts: the registered descriptions per (language, scale step, size),
// the graphics fonts made from them on first use, and the font scale.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/frame/frmtexti.h"

namespace {

// Registration files each font description under language, step and size, with its file names and
// character ranges appended to two shared pools that the record points into by offset. FrFontGet
// picks a record for the current language and step, makes the graphics font on the first request
// and keeps it in a cache indexed by size. The cache holds fonts of one language and step only, so
// changing either flushes it, while the registered records stay until shutdown. Callers receive
// duplicated handles, never the cache's own.
struct FrameFontData {
    unsigned flags;
    unsigned width;
    unsigned height;
    unsigned fileCount;
    unsigned firstName;   // in s_fontFileNames
    unsigned firstRange;  // in s_fontRanges
};

static_assert(sizeof(FrameFontData) == 24);

// A null font marks a size not asked for since the last flush.
struct FrameFontCacheEntry {
    HGrFont font;
    unsigned flags;
    unsigned height;  // pixels
};

using FontSizes = TArray<FrameFontData>;
using FontSteps = TArray<FontSizes>;

const unsigned STEP_GROWTH = 16;
const unsigned SIZE_GROWTH = 10;

TArray<FontSteps> s_fonts;
TArray<wchar_t> s_fontFileNames(256);
TArray<FrameCharRange> s_fontRanges;
unsigned s_fontLanguage;
int s_curScale;
TArray<FrameFontCacheEntry> s_fontCache;

// The sizes of a language and step; null when there are none.
const FontSizes* GetSizes(unsigned language, int step) {
    if (!s_fonts.Count())
        return nullptr;
    // A language with nothing registered borrows the fonts of language 0.
    if (language >= s_fonts.Count() || !s_fonts[language].Count())
        language = 0;
    const FontSteps& steps = s_fonts[language];
    if (!steps.Count())
        return nullptr;
    // Steps past either end use the nearest one: with three steps registered, 5 gives step 2 and
    // -2 gives step 0.
    const unsigned clamped = step < 0 ? 0 : std::min((unsigned)step, steps.Count() - 1);
    return steps[clamped].Count() ? &steps[clamped] : nullptr;
}

HGrFont Duplicate(HGrFont font) {
    return HandleFromRec<HGrFont>(HandleDuplicate(HandleToRec(font)));
}

bool FileIsThere(const wchar_t path[]) {
    unsigned error = 0;
    HFile file = FileOpenPath(path, FILE_OPEN_READ, &error);
    if (!file)
        return false;
    HandleClose(HandleToRec(file));
    return true;
}

// A font from the record's files; the built-in font at the record's height
// when it names none or none of its files is there.
void CreateFont(const FrameFontData& data, FrameFontCacheEntry* entry) {
    entry->flags = data.flags;
    if (data.fileCount) {
        HGrFont font = GrFontCreate(false, GrFontDesc{data.width, data.height});
        unsigned added = 0;
        const wchar_t* name = s_fontFileNames.Ptr() + data.firstName;
        for (unsigned i = 0; i < data.fileCount; ++i) {
            const FrameCharRange& range = s_fontRanges[data.firstRange + i];
            if (*name && FileIsThere(name)) {
                // Registered ranges include their last character, while the call takes the end
                // after it: 0x20 to 0x7E is passed as 0x20 and 0x7F.
                GrFontAddRange(font, range.first, range.last + 1, name);
                ++added;
            }
            // Names lie back to back, each with its terminator. The pointer must advance for a
            // skipped file too, or later names would be paired with the wrong ranges.
            name += wcslen(name) + 1;
        }
        if (added) {
            unsigned width;
            // The cached height is the cell height the font reports, not the one registered.
            GrFontGetCellSize(font, &width, &entry->height);
            entry->font = font;
            return;
        }
        HandleClose(HandleToRec(font));
        LogPrintf(LOG_WARNING, "Frame: No font file of a %u-pixel font is present; using the built-in font",
                  data.height);
    }
    entry->font = GrFontCreateBuiltin();
    entry->height = data.height;
}

}  // namespace

void FrameFontRegister(unsigned language, unsigned step, unsigned size, unsigned flags, FrameFontExtents extents,
                       unsigned fileCount, const wchar_t* const fileNames[], const FrameCharRange charRanges[]) {
    ASSERT_TEXT(extents.height, "extents.y");
    ASSERT_TEXT(!fileCount || fileNames, "!fileCount || filenames");
    ASSERT_TEXT(!fileCount || charRanges, "!fileCount || charRange");
    for (unsigned i = 0; i < fileCount; ++i)
        ASSERT(charRanges[i].first && charRanges[i].first <= charRanges[i].last && charRanges[i].last <= 0xFFFF);

    s_fonts.EnsureIndex(language);
    FontSteps& steps = s_fonts[language];
    // Only an empty array is replaced to set its growth; doing it later would drop the steps
    // already registered.
    if (!steps.Count())
        steps = FontSteps(STEP_GROWTH);
    steps.EnsureIndex(step);
    FontSizes& sizes = steps[step];
    if (!sizes.Count())
        sizes = FontSizes(SIZE_GROWTH);
    sizes.EnsureIndex(size, true);
    FrameFontData* data = &sizes[size];
    ASSERT_TEXT(data->fileCount == 0, "data->fileCount == 0");
    // Since a registered height is never 0, a zero height marks a free slot, which FrFontGet also
    // relies on.
    ASSERT(data->height == 0);  // a record without files is registered once too

    *data = {flags, extents.width, extents.height, fileCount, s_fontFileNames.Count(), s_fontRanges.Count()};
    for (unsigned i = 0; i < fileCount; ++i) {
        // A null name is stored as an empty string, so each range still has a name to step over;
        // CreateFont skips it.
        const wchar_t* name = fileNames[i] ? fileNames[i] : L"";
        const unsigned chars = (unsigned)wcslen(name) + 1;
        s_fontFileNames.Append(name, chars);
        s_fontRanges.Add(charRanges[i]);
    }
}

void FrFontSetLanguage(unsigned language) {
    s_fontLanguage = language;
    FrFontFlush();
}

void FrFontSetScale(int step) {
    s_curScale = step;
    FrFontFlush();
}

void FrFontFlush() {
    for (FrameFontCacheEntry& entry : s_fontCache)
        HandleCloseSafe(HandleToRec(entry.font));
    s_fontCache.Clear();
}

void FrFontShutdown() {
    FrFontFlush();
    // The records hold offsets into the two pools, so all three are emptied together.
    s_fonts.Clear();
    s_fontFileNames.Clear();
    s_fontRanges.Clear();
    s_fontLanguage = 0;
    s_curScale = 0;
}

void FrFontGet(unsigned size, HGrFont* outFont, float* outHeight, unsigned* outFlags) {
    s_fontCache.EnsureIndex(size, true);
    if (!s_fontCache[size].font) {
        const FontSizes* sizes = GetSizes(s_fontLanguage, s_curScale);
        unsigned picked = 0;
        if (!sizes) {
            if (!s_fontCache[0].font)
                s_fontCache[0] = {GrFontCreateBuiltin(), 0, (unsigned)FRAME_BUILTIN_FONT_HEIGHT};
        } else {
            picked = std::min(size, sizes->Count() - 1);
            // Gaps fall back to the next smaller registered size: with only 0 and 2 registered,
            // size 1 gives 0 and size 7 gives 2. Size 0 must therefore exist if nothing else at or
            // below the request does.
            while (picked && !(*sizes)[picked].height)
                --picked;
            ASSERT_TEXT((*sizes)[picked].height != 0, "(*fontDataArray)[fontDataIndex].height != 0");
            if (!s_fontCache[picked].font)
                CreateFont((*sizes)[picked], &s_fontCache[picked]);
        }
        // The fallback font is made in its own slot, which exists because picked is never above
        // size. The requested slot then holds a second reference, so the flush can close every
        // entry alike.
        if (picked != size) {
            const FrameFontCacheEntry& source = s_fontCache[picked];
            s_fontCache[size] = {Duplicate(source.font), 0, source.height};
        }
    }
    const FrameFontCacheEntry& entry = s_fontCache[size];
    if (outFont)
        *outFont = Duplicate(entry.font);
    // Cached heights are in pixels; the caller gets them multiplied by the frame pixel size.
    if (outHeight)
        *outHeight = (float)entry.height * FrameGetPixelSize();
    if (outFlags)
        *outFlags = entry.flags;
}

int FrFontGetScale() {
    return s_curScale;
}

float FrameGetFontScale() {
    ASSERT_TEXT(s_curScale > -10, "s_curScale > -10");
    // Negative steps have no fonts of their own and shrink by a tenth each: -3 gives 0.7. At -10
    // the factor would reach 0, hence the assertion.
    if (s_curScale < 0)
        return 1 + 0.1f * (float)s_curScale;
    const FontSizes* base = GetSizes(0, 0);
    const FontSizes* current = GetSizes(s_fontLanguage, s_curScale);
    // A current size 0 without a height would make the UI vanish: no scale then.
    if (!base || !current || base == current || !(*base)[0].height || !(*current)[0].height)
        return 1;
    // Size 0 stands for the whole step: 20 pixels against a base of 16 gives 1.25.
    return (float)(*current)[0].height / (float)(*base)[0].height;
}
