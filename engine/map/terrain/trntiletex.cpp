// The tile texture entries of a terrain and the texturing's work state.
#include <cwchar>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/map/terrain/trntexfile.h"
#include "engine/gr/grimage.h"
#include "engine/map/terrain/trnint.h"

namespace ITerrain {

namespace {

const uint16_t WHITE = 0xFFFF;

// Every DXT3 block opaque white: alpha all ones, colours 0xFFFF and 0, indices 0.
void** SolidWhite(unsigned side, unsigned levels) {
    void** bits = GrImageAlloc(GR_FORMAT_DXT3, {side, side}, levels, nullptr);
    static const uint8_t BLOCK[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    for (unsigned level = 0; level < levels; ++level) {
        // A level's size is whole blocks, so the 2 and 1 texel mips also take one full copy of
        // BLOCK.
        const unsigned bytes = ImgCalcFormatLevelSize(GR_FORMAT_DXT3, {side, side}, level);
        for (unsigned at = 0; at < bytes; at += sizeof BLOCK)
            memcpy((uint8_t*)bits[level] + at, BLOCK, sizeof BLOCK);
    }
    return bits;
}

const wchar_t SOLID_WHITE_NAME[] = L"SolidWhite";

// Takes the address of the pointer and leaves null, so it may be called again on the same image:
// TexFreeWork runs on dropped tasks and once more from the destructor.
void FreeImage(void*** bits) {
    if (*bits)
        GrImageFree(*bits);
    *bits = nullptr;
}

// An entry may stand at several places of the list: each is freed once.
void FreeEntries(TexWork* work) {
    TArray<TileTexture*>& entries = work->entries;
    for (unsigned i = 0; i < entries.Count(); ++i) {
        bool seen = false;
        for (unsigned j = 0; j < i && !seen; ++j)
            seen = entries[j] == entries[i];
        if (!seen)
            delete entries[i];
    }
    entries.Clear();
}

// Opens for reading first and then tries for write access as well; only when that works is the
// first handle closed and replaced. A failed load is logged and the entry stays in the list.
void Load(TileTexture* entry) {
    unsigned error = 0;
    HFile file = FileOpenPath(entry->name.Ptr(), FILE_OPEN_READ, &error);
    if (file) {
        // Opened again to write the stored form back; reading alone still loads.
        if (HFile writable = FileOpenPath(entry->name.Ptr(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error)) {
            HandleClose(HandleToRec(file));
            file = writable;
        }
    }
    const bool loaded = TexLoadEntry(entry, file);
    if (file)
        HandleClose(HandleToRec(file));
    if (!loaded) {
        char label[TRN_TEXFILE_LABEL_CHARS];
        TexFileLabel(entry, label, sizeof label);
        LogPrintf(LOG_ERROR, "Terrain texture '%s' failed to load.Solid texture substituted.", label);
    }
}

}  // namespace

// A new entry starts with complete white images and a white average, so it can be drawn before or
// without a load.
TileTexture::TileTexture()
    : loRes(SolidWhite(LTILE_TEXEL_CX, LTILE_LEVELS)),
      hiRes(SolidWhite(HTILE_TEXEL_CX, HTILE_LEVELS)),
      atlasOrigin{0, 0},
      averageColour(WHITE) {}

TileTexture::~TileTexture() {
    FreeImage(&loRes);
    FreeImage(&hiRes);
}

TexWork::TexWork()
    : blendKey{-1, -1}, blendOrder{}, random(0), shadowBuffer{}, lightMap(nullptr), loResBuffer(nullptr),
      displayMode(0), overlay(nullptr) {}

TexWork::~TexWork() {
    TexFreeWork(this);
    HandleCloseSafe(overlay);
    FreeEntries(this);
}

// Replaces all entries. The names "a", "A", "b" with count 3 give the entries a, a, b: two loads
// and two atlas places, but three colours, because entries and texColors are indexed by list
// position.
void TexSetEntries(TexWork* work, unsigned count, const wchar_t* names) {
    ASSERT_TEXT(count <= MAP_TILE_MAX_COUNT, "count <= MAP_TILE_MAX_COUNT");
    FreeEntries(work);
    work->texColors.Clear();
    // Sized for the case that all names differ, with at least one place for the white entry.
    AtlasCreate(&work->atlas, count ? count : 1);
    if (!count) {
        TileTexture* entry = new TileTexture;
        entry->name.Append(SOLID_WHITE_NAME, (unsigned)wcslen(SOLID_WHITE_NAME) + 1);
        work->entries.Add(entry);
        AtlasAdd(&work->atlas, entry);
        // No colour is added, so the colour count stays 0 like the list's.
        return;
    }
    for (unsigned i = 0; i < count; ++i, names += wcslen(names) + 1) {
        TileTexture* entry = nullptr;
        // Every pass adds exactly one entry, so the i entries before this name are all there to
        // compare with.
        for (unsigned j = 0; j < i && !entry; ++j) {
            if (!StrCmpI(work->entries[j]->name.Ptr(), names))
                entry = work->entries[j];
        }
        if (!entry) {
            entry = new TileTexture;
            entry->name.Append(names, (unsigned)wcslen(names) + 1);
            Load(entry);
            AtlasAdd(&work->atlas, entry);
        }
        work->entries.Add(entry);
        work->texColors.Add(entry->averageColour);
    }
}

// Leaves both pointers null, which the asserts of the next task rely on.
void TexFreeWork(TexWork* work) {
    FreeImage(&work->lightMap);
    FreeImage(&work->loResBuffer);
}

}  // namespace ITerrain
