// Icon image lists, overlays and the four icon texture caches. Each cache
// keeps at most maxCount textures: a miss builds the texture through the
// cache's kind and, when the cache is full, drops the least recently used
// entry; every hit moves its entry to the front of the use list.
#include "qm/ui/uiicon.h"

#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/endian.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/hash.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/services/riff.h"
#include "engine/frame/frame.h"
#include "engine/gr/grimage.h"
#include "engine/model/model.h"
#include "qm/composite/composite.h"
#include "qm/const/constitempvp.h"
#include "qm/const/constskill.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/ui.h"
#include "qm/ui/uiicontest.h"

namespace {

const unsigned OVERLAY_ART_FILE = 104946;
const unsigned SUBSTITUTE_FILE = 122685;
// The copy starts 4 pixels into the skill picture on both axes, so a 56 x 56 icon takes pixels 4
// to 59.
const unsigned SKILL_SOURCE_POS = 4;
const uint32_t ICON_TEXTURE_FLAGS = 0x50;

// These values are image numbers in s_overlaysSkills, so their order must follow the pictures in
// the overlay art. OVERLAYS is the count given when that list is created.
enum : unsigned {
    OVERLAY_FILLED = 0,
    OVERLAY_EMPTY = 1,
    OVERLAY_ELITE = 2,
    OVERLAY_MARKER_3 = 3,
    OVERLAY_MARKER_4 = 4,
    OVERLAYS = 5,
};
// Copy modes of an overlay: bit 1 the second layer, bit 0 blended onto it.
const unsigned COPY_REPLACE = FRAME_IMAGE_LAYER1;
const unsigned COPY_BLEND = FRAME_IMAGE_LAYER1 | FRAME_IMAGE_BLEND;

HFrameImageList s_overlaysSkills;
HGrTexture s_iconSubstitute;

void CloseTexture(HGrTexture texture) {
    HandleCloseSafe(HandleToRec(texture));
}

HGrTexture TextureFromFileId(unsigned fileId) {
    return GrTextureCreateFromFile(UiArtPath(fileId).path, ICON_TEXTURE_FLAGS);
}

// An entry sits in the hash table and in the use list at once, through the two links inside it. It
// must leave both before its memory is freed.
struct CacheEntry {
    THashKeyVal<uint32_t> key;  // first: the table reads the key there
    HGrTexture texture;
    THashLink tableLink;
    TLink useLink;
};

// The cache owns its entries and one texture handle in each. Derived caches supply only
// CreateTexture; lookup, order of use and eviction stay here.
class CUiIconCache {
public:
    explicit CUiIconCache(unsigned maxCount) : m_maxCount(maxCount), m_uses(&CacheEntry::useLink) {
        ASSERT_TEXT(maxCount, "maxCount");
    }
    CUiIconCache(const CUiIconCache&) = delete;
    CUiIconCache& operator=(const CUiIconCache&) = delete;

    HGrTexture GetTexture(uint32_t key) { return Get(key, key, 0, false); }
    // The pair is folded into one table key. The two parts travel on beside it, because
    // CreateTexture needs them separately.
    HGrTexture GetTexture(uint32_t first, uint32_t second) {
        return Get(first * ITEM_PVP_ITEM_COUNT + second, first, second, true);
    }
    CacheEntry* Find(uint32_t key) {
        // The table has no slots until the first Get, so a lookup before that answers null without
        // touching it.
        return m_table.SlotCount() ? m_table.Find(THashKeyVal<uint32_t>(key)) : nullptr;
    }
    // The entry must belong to this cache. Destroy leaves m_count alone, since an eviction does
    // not change it, so the count is lowered here.
    void Remove(CacheEntry* entry) {
        Destroy(entry);
        --m_count;
    }
    void Clear() {
        // Destroy unlinks the head, so each pass sees the next entry until the list is empty. The
        // table keeps its slots and the cache can be used again.
        while (CacheEntry* entry = m_uses.Head())
            Destroy(entry);
        m_count = 0;
    }
    UiIconCacheStats Stats() const { return {m_count, m_maxCount, m_built}; }

protected:
    virtual HGrTexture CreateTexture(uint32_t key) = 0;
    // Only a cache with a two-part key overrides this; reaching the base version means that
    // GetTexture was called with the wrong number of arguments.
    virtual HGrTexture CreateTexture(uint32_t first, uint32_t second) {
        (void)first, (void)second;
        ASSERT(!"two-part key");
        return nullptr;
    }
    ~CUiIconCache() = default;

private:
    // The handle returned still belongs to the cache, and a later miss may close it. Use it at
    // once or duplicate it.
    HGrTexture Get(uint32_t key, uint32_t first, uint32_t second, bool twoPart) {
        if (!m_table.SlotCount())
            m_table.Init(&CacheEntry::tableLink, 8);
        CacheEntry* entry = Find(key);
        if (!entry) {
            void* memory = ALLOC(sizeof(CacheEntry));
            entry = new (memory) CacheEntry();
            // A null texture is stored like any other. A key that cannot be built is therefore not
            // tried again until its entry is evicted, removed or cleared.
            entry->texture = twoPart ? CreateTexture(first, second) : CreateTexture(key);
            entry->key.SetValue(key);
            ++m_built;
            m_table.Insert(entry);
            // The new entry is not in the use list yet, so the tail can only be an older one. With
            // 54 of 54 held, a miss destroys the tail and the count stays 54.
            if (m_count < m_maxCount)
                ++m_count;
            else if (CacheEntry* oldest = m_uses.Tail())
                Destroy(oldest);
        }
        // Hits and misses both end here: linking after null puts the entry at the head, which
        // keeps the least recently used one at the tail.
        m_uses.Link(entry, LIST_LINK_AFTER, nullptr);
        return entry->texture;
    }
    // The entry was built with placement new in heap memory, so its destructor is called by hand
    // and the memory is then given back to that heap.
    void Destroy(CacheEntry* entry) {
        CloseTexture(entry->texture);
        m_uses.Unlink(entry);
        m_table.Unlink(entry);
        entry->~CacheEntry();
        ExeHeapFree(entry);
    }

    unsigned m_maxCount;
    unsigned m_count = 0;
    // Counts every build, including those that gave no texture. Clear does not reset it, so a test
    // can tell a rebuild from a hit.
    unsigned m_built = 0;
    TList<CacheEntry> m_uses;  // most recently used first
    THashTable<CacheEntry, THashKeyVal<uint32_t>> m_table;
};

class CItemCache final : public CUiIconCache {
public:
    CItemCache() : CUiIconCache(54) {}

protected:
    HGrTexture CreateTexture(uint32_t itemId) override { return CompositeLoadItemUiTexture(itemId); }
};

class CPvpItemCache final : public CUiIconCache {
public:
    CPvpItemCache() : CUiIconCache(54) {}

protected:
    // Nothing asks for the one-part form: the key is an archive file id.
    HGrTexture CreateTexture(uint32_t fileId) override { return TextureFromFileId(fileId); }
    // The colour comes from the caller and the rest from the item's constant record, so one item
    // asked for in two colours takes two entries.
    HGrTexture CreateTexture(uint32_t pvpIndex, uint32_t colour) override {
        const uint32_t* item = ConstItemPvpGetItem(pvpIndex).words;
        return CompositeLoadUiTextureTinted(item[CONST_PVP_ITEM_WORD_GEOMETRY], item[CONST_PVP_ITEM_WORD_FLAGS], colour,
                                            item[CONST_PVP_ITEM_WORD_TINT]);
    }
};

class CUnlockCache final : public CUiIconCache {
public:
    CUnlockCache() : CUiIconCache(54) {}

protected:
    HGrTexture CreateTexture(uint32_t unlockIndex) override {
        const uint32_t* unlock = ConstItemPvpGetUnlock(unlockIndex).words;
        return CompositeLoadUiTexture(unlock[CONST_PVP_UNLOCK_WORD_GEOMETRY], unlock[CONST_PVP_UNLOCK_WORD_FLAGS]);
    }
};

class CSkillCache final : public CUiIconCache {
public:
    CSkillCache() : CUiIconCache(64) {}

protected:
    HGrTexture CreateTexture(uint32_t skillId) override {
        const unsigned fileId = UiGetSkillIcon(skillId);
        // A skill without an icon file yields null, which the caller must expect.
        return fileId ? TextureFromFileId(fileId) : nullptr;
    }
};

CItemCache s_iconsItems;
CPvpItemCache s_iconsPvpItems;
CUnlockCache s_iconsUnlocks;
CSkillCache s_iconsSkills;

// The composites' pictures come through the loader below, installed with the caches.
[[maybe_unused]] const bool s_pictureProc = (CompositeSetUiPictureProc(UiLoadTexture), true);

// The order must match the numbers documented in uiicontest.h, and the number of caches must match
// the loop in UiIconShutdown.
CUiIconCache* CacheByIndex(unsigned cache) {
    CUiIconCache* const caches[] = {&s_iconsItems, &s_iconsPvpItems, &s_iconsUnlocks, &s_iconsSkills};
    ASSERT(cache < sizeof(caches) / sizeof(caches[0]));
    return caches[cache];
}

// Gives the caller a handle of its own, so that an eviction, which closes the cache's handle, does
// not take the caller's away. Null stays null.
HGrTexture Duplicate(HGrTexture texture) {
    return texture ? HandleFromRec<HGrTexture>(HandleDuplicate(HandleToRec(texture))) : nullptr;
}

void CopyOverlay(HFrameImageList imgList, unsigned index, unsigned overlay, unsigned mode) {
    FrameImageListCopy(imgList, index, s_overlaysSkills, overlay, 1, mode);
}

// The picture of a model file on disk: chunk 4003 of a chunk container of
// type 2 or 5 holds {version 1, -, image count 1, data offset} and the image.
HGrTexture LoadDiskModelPicture(const wchar_t path[], uint32_t flags) {
    const uint32_t UI_IMAGE_CHUNK = 4003;
    const unsigned HEADER_BYTES = 16;
    unsigned error = 0;
    HFile file = FileOpenPath(path, 1, &error);
    if (!file)
        return nullptr;
    HGrTexture texture = nullptr;
    unsigned bytes = 0;
    const void* data = FileRead(file, &bytes);
    // A file that could not be read counts as type 0, which skips the parsing and goes straight to
    // the clean-up.
    const unsigned type = data ? RiffGetType(bytes, data) : 0;
    if (type == 2 || type == 5) {
        HRiff riff = RiffOpen(3, bytes, data);
        unsigned chunkBytes = 0;
        const uint8_t* chunk = riff ? (const uint8_t*)RiffGetChunk(riff, UI_IMAGE_CHUNK, &chunkBytes) : nullptr;
        if (chunk && chunkBytes >= HEADER_BYTES && LeGet32(chunk) == 1 && LeGet32(chunk + 8) == 1) {
            const uint32_t offset = LeGet32(chunk + 12);
            // The offset is checked before it is subtracted, so the size passed on cannot wrap. In
            // a chunk of 100 bytes, offset 16 leaves 84 bytes for the decoder, and offset 101 is
            // refused.
            if (offset >= HEADER_BYTES && offset <= chunkBytes) {
                void** bits = nullptr;
                EGrFormat format;
                Coord2u dims;
                unsigned levels = 0;
                const bool decoded = GrImageLoadFromMemory(chunkBytes - offset, chunk + offset, &bits, nullptr,
                                                           &format, &dims, &levels);
                if (decoded && GrTextureDimsValid(dims)) {
                    // The texture takes over the decoded bits here, so they are freed by hand only
                    // in the branch where no texture is made from them.
                    texture = GrTextureCreate(bits, format, dims, levels, flags | GR_TEXTURE_TRANSFER_OWNERSHIP);
                } else {
                    if (decoded) {
                        LogPrintf(LOG_WARNING, L"UI: The picture of '%s' is %u x %u, which no texture takes", path,
                                  dims.x, dims.y);
                        GrImageFree(bits);
                    }
                    // An image that does not decode, or has unusable dimensions, becomes the
                    // default texture. A missing file or chunk and a wrong header leave null
                    // instead.
                    texture = MdlTexCreateDefault(GR_TEXTURE_ENABLE_MODIFICATION);
                }
            }
        }
        // Everything is released in the reverse order of opening: the chunk belongs to the
        // container, which was opened on the file's data.
        if (chunk)
            RiffReleaseChunk(riff, UI_IMAGE_CHUNK);
        if (riff)
            RiffClose(riff);
    }
    if (data)
        FileFreeData(file, data);
    HandleClose(HandleToRec(file));
    return texture;
}

}  // namespace

HFrameImageList UiIconImageListCreate(unsigned countHint, unsigned flags) {
    (void)countHint;  // the list grows page by page as images are placed
    // Bit 0 of the flags selects the compressed picture format and, with it, the last value of the
    // overlay layer.
    const bool compressed = flags & 1;
    const FrameImageLayer picture = compressed ? FrameImageLayer{GR_FORMAT_DXT1, 7, 18}
                                               : FrameImageLayer{GR_FORMAT_DXTL, 0, 0x100000};
    const FrameImageLayer overlay = {GR_FORMAT_ARGB8888, 7, compressed ? 18u : 0u};
    HFrameImageList list = FrameImageListCreateEmpty(picture, {UI_ICON_SIZE, UI_ICON_SIZE});
    // The overlay must be appended after the picture: the copy modes address it as the second
    // layer.
    FrameImageListAppend(list, overlay);
    FrameImageListSetMaterialParams(list, 2, 0);
    return list;
}

HFrameImageList UiIconOverlaysCreate() {
    // The overlays may be created once only until UiIconShutdown clears the handle. The caller
    // gets that same handle, not a duplicate, and the shutdown closes it.
    ASSERT_TEXT(!s_overlaysSkills, "!s_overlaysSkills");
    s_overlaysSkills = FrameImageListCreate({GR_FORMAT_ARGB8888, 7, 18}, {UI_ICON_SIZE, UI_ICON_SIZE}, {256, 128},
                                            UiArtPath(OVERLAY_ART_FILE).path, OVERLAYS);
    return s_overlaysSkills;
}

// Composes one icon from the bottom up: picture, base overlay, markers, then greying. The
// substitute flag wins over skillId, and skillId 0 means an empty slot. For example, skill 0 with
// flags 0x11 gets the empty overlay, then marker 4, and is greyed last.
void UiIconDrawOverlay(HFrameImageList imgList, unsigned index, unsigned skillId, unsigned flags) {
    ASSERT_TEXT(s_overlaysSkills, "s_overlaysSkills");
    if (flags & UI_ICON_SUBSTITUTE) {
        // Loaded at first use and kept until UiIconShutdown; it is in none of the caches.
        if (!s_iconSubstitute)
            s_iconSubstitute = GrTextureCreateFromFile(UiArtPath(SUBSTITUTE_FILE).path, 0);
        FrameImageListSetImage(imgList, index, s_iconSubstitute, {0, 0}, 0);
        CopyOverlay(imgList, index, OVERLAY_FILLED, COPY_REPLACE);
    } else if (skillId) {
        HGrTexture picture = s_iconsSkills.GetTexture(skillId);
        // Without a picture the first layer keeps what it held, and the overlay is still drawn.
        if (picture)
            FrameImageListSetImage(imgList, index, picture, {SKILL_SOURCE_POS, SKILL_SOURCE_POS}, 0);
        // The replacing copy comes first because it discards the overlay of an earlier call; the
        // elite overlay and the markers are then blended onto it.
        CopyOverlay(imgList, index, OVERLAY_FILLED, COPY_REPLACE);
        if (ConstSkillGetData(skillId).flags & SKILLFLAG_ELITE)
            CopyOverlay(imgList, index, OVERLAY_ELITE, COPY_BLEND);
    } else {
        CopyOverlay(imgList, index, OVERLAY_EMPTY, COPY_REPLACE);
    }
    if (flags & UI_ICON_MARKER_4)
        CopyOverlay(imgList, index, OVERLAY_MARKER_4, COPY_BLEND);
    if (flags & UI_ICON_MARKER_3)
        CopyOverlay(imgList, index, OVERLAY_MARKER_3, COPY_BLEND);
    // Greying comes last so that it also covers the overlays and markers. The adjusted texture is
    // put back as the picture, and the handle obtained here is closed.
    if (flags & UI_ICON_GREYED) {
        HGrTexture composed = FrameImageListGetTexture(imgList, index, nullptr, nullptr);
        if (composed) {
            GrTextureAdjustColor(composed, 0, 1, 0, 0.25f, 1);
            FrameImageListSetImage(imgList, index, composed, {0, 0}, 0);
            CloseTexture(composed);
        }
    }
}

void UiIconSetImageFile(HFrameImageList imgList, unsigned index, const wchar_t filename[]) {
    ASSERT_TEXT(filename && filename[0], "filename && filename[0]");
    // This goes round the caches: the file is loaded on every call, and the handle is closed once
    // the image is set.
    HGrTexture texture = GrTextureCreateFromFile(filename, ICON_TEXTURE_FLAGS);
    FrameImageListSetImage(imgList, index, texture, {0, 0}, 0);
    CloseTexture(texture);
    CopyOverlay(imgList, index, OVERLAY_FILLED, COPY_REPLACE);
}

HGrTexture UiIconGetItemTexture(unsigned itemId) {
    ASSERT_TEXT(itemId, "itemId");
    return Duplicate(s_iconsItems.GetTexture(itemId));
}

HGrTexture UiIconGetPvpItemTexture(unsigned pvpIndex, unsigned colour) {
    ASSERT_TEXT(pvpIndex, "pvpIndex");
    return Duplicate(s_iconsPvpItems.GetTexture(pvpIndex, colour));
}

HGrTexture UiIconGetUnlockTexture(unsigned unlockIndex) {
    ASSERT_TEXT(unlockIndex, "unlockIndex");
    return Duplicate(s_iconsUnlocks.GetTexture(unlockIndex));
}

void UiIconCacheRemove(unsigned itemId) {
    // An item that is not cached needs nothing. Handles given out earlier are duplicates and
    // remain their holders' to close.
    if (CacheEntry* entry = s_iconsItems.Find(itemId))
        s_iconsItems.Remove(entry);
}

void UiIconItemChanged(unsigned itemId) {
    // The entry must go before the broadcast, or a listener asking for the icon while handling the
    // message would get the old texture.
    UiIconCacheRemove(itemId);
    FrameBroadcast(UI_MSG_ITEM_ICON_CHANGED, (void*)(uintptr_t)itemId, 0);
}

void UiIconShutdown() {
    HandleCloseSafe(HandleToRec(s_overlaysSkills));
    // Clearing the handles lets UiIconOverlaysCreate run again and makes the substitute load anew
    // when next needed.
    s_overlaysSkills = nullptr;
    CloseTexture(s_iconSubstitute);
    s_iconSubstitute = nullptr;
    for (unsigned cache = 0; cache < 4; ++cache)
        CacheByIndex(cache)->Clear();
}

void UiLoadTexture(const wchar_t path[], HGrTexture* outTexture, uint32_t textureFlags, HGrTexture* outMask,
                   uint32_t maskFlags) {
    const unsigned PICTURE_STREAM = 1;
    const unsigned MASK_STREAM = 12;
    // The outputs are cleared before anything can return early, so a caller finds null for
    // whatever was not loaded.
    if (outTexture)
        *outTexture = nullptr;
    if (outMask)
        *outMask = nullptr;
    unsigned stream = 0;
    // Only the file id counts, whatever stream the path names. Id 0 means a path outside the
    // archive, for which only the picture is loaded.
    const unsigned fileId = ExtractArchiveFileId(path, &stream);
    if (!fileId) {
        if (outTexture)
            *outTexture = LoadDiskModelPicture(path, textureFlags);
        return;
    }
    // The impostor is unpacked only when the picture stream is missing. If that fails too, both
    // outputs stay null, even when only the mask was asked for.
    if (!FileExists(nullptr, fileId, PICTURE_STREAM) &&
        !IMdlDecompUnpackUiImpostor(fileId))
        return;
    wchar_t streamPath[FILE_PSEUDO_PATH_CHARS + 4];
    if (outTexture) {
        ArchiveFileIdToPath(fileId, PICTURE_STREAM, streamPath, sizeof(streamPath) / sizeof(streamPath[0]));
        // Each stream is tested on its own, since the check above does not prove that the
        // unpacking produced it or that a mask exists.
        if (FileExists(nullptr, streamPath))
            *outTexture = GrTextureCreateFromFile(streamPath, textureFlags);
    }
    if (outMask) {
        ArchiveFileIdToPath(fileId, MASK_STREAM, streamPath, sizeof(streamPath) / sizeof(streamPath[0]));
        if (FileExists(nullptr, streamPath))
            *outMask = GrTextureCreateFromFile(streamPath, maskFlags);
    }
}

UiIconCacheStats UiIconCacheGetStats(unsigned cache) {
    return CacheByIndex(cache)->Stats();
}

bool UiIconCacheHolds(unsigned cache, unsigned key) {
    // Find leaves the order of use alone, so asking does not protect an entry from eviction. For
    // the PvP cache the key is the folded pair.
    return CacheByIndex(cache)->Find(key) != nullptr;
}
