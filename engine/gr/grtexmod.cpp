// The texture modification queue: modifications that cannot be applied at
// once wait as records in the chains of the textures they involve and are
// applied in order, within a per-frame budget, or at once when the back-end
// needs the texture. A record with a source waits until it is first in both chains.
#include <cstring>

#include "base/rtl/log.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grtexturei.h"
#include "engine/gr/img/imgadj.h"
#include "engine/gr/img/imgflip.h"
#include "engine/gr/img/imgmem.h"
#include "engine/gr/img/imgmip.h"
#include "engine/gr/img/imgunpack.h"

// One record's place in one texture's chain. The neighbours may hold that texture in the other
// role, so prev and next name records, and LinkOf picks the right link inside them. A null data
// means the link is in no chain.
struct GrTexModLink {
    CIGrTexture2dData* data = nullptr;
    GrTexMod* prev = nullptr;
    GrTexMod* next = nullptr;
};

// One waiting modification, in the target's chain and, if it has a source, in the source's chain
// too. Being in both keeps the source from changing before it has been read. modType tells which
// member of the union is valid.
struct GrTexMod {
    CIGrTexture2dData* source = nullptr;  // one reference held
    GrTexModLink linkSource;
    GrTexModLink linkTarget;
    EGrTexModKind modType;
    union {
        float adjust[5];   // brightness, contrast, hue, saturation, value
        float channel[4];  // contrast, blue, green, red brightness
        float scale[3];    // red, green, blue
        struct {
            unsigned x, y;
            ImgBltRect rect;
            unsigned level, flags;
        } blit;
        // For MOD_FLIP: bits 0 and 1 are passed to ImgFlip as its two switches, so 3 sets both.
        unsigned switches;
        unsigned notify;
        unsigned key;
        struct {
            EGrFormat format;
            unsigned width, height;
            uint8_t* texels;  // the new level 0, owned by the record
        } level;
    };
};

const unsigned BLIT_BLEND = 1;
const unsigned LARGE_SOURCE_SIDE = 64;

// Textures with waiting records. The list uses m_modLink, which the set-aside list of
// IGrTextureModPass uses too, so a texture is in one of them at a time.
static TList<CIGrTexture2dData> s_modList(&CIGrTexture2dData::m_modLink);
static unsigned s_modLimit = GR_TEXTURE_MOD_LIMIT;
static unsigned s_modCount;

// Zero lifts the limit: the count is then compared with the largest unsigned value.
void GrTextureLimitModifications(unsigned limited) {
    s_modLimit = limited ? GR_TEXTURE_MOD_LIMIT : ~0u;
}

void IGrTextureResetBudget() {
    s_modCount = 0;
}

unsigned IGrTextureModCount() {
    return s_modCount;
}

static bool BudgetLeft() {
    return s_modCount < s_modLimit;
}

// The record's link of the role the texture has in it.
static GrTexModLink* LinkOf(GrTexMod* mod, const CIGrTexture2dData* texture) {
    // Testing the target is enough, because CreateMod asserts that source and target differ: a
    // texture that is not the target must be the source.
    return mod->linkTarget.data == texture ? &mod->linkTarget : &mod->linkSource;
}

static void ChainAppend(GrTexMod* mod, GrTexModLink* link, CIGrTexture2dData* texture) {
    link->data = texture;
    link->prev = texture->m_modTail;
    link->next = nullptr;
    if (texture->m_modTail)
        LinkOf(texture->m_modTail, texture)->next = mod;
    else
        texture->m_modHead = mod;
    texture->m_modTail = mod;
    // Puts the texture where IGrTextureModPass finds it; without this its records would wait until
    // someone applied them directly.
    s_modList.Link(texture);
}

// A link in no chain is accepted, as for a record without a source. With records 1, 2 and 3 in a
// chain, unlinking 2 sets the next of 1 to 3 and the prev of 3 to 1; at either end the texture's
// own head or tail is moved instead.
static void ChainUnlink(GrTexModLink* link) {
    CIGrTexture2dData* texture = link->data;
    if (!texture) {
        ASSERT_TEXT(!link->prev, "!prev");
        ASSERT_TEXT(!link->next, "!next");
        return;
    }
    if (link->prev)
        LinkOf(link->prev, texture)->next = link->next;
    else
        texture->m_modHead = link->next;
    if (link->next)
        LinkOf(link->next, texture)->prev = link->prev;
    else
        texture->m_modTail = link->prev;
    ASSERT_TEXT(!texture->m_modHead || texture->m_modTail, "!data->m_modHead || data->m_modTail");
    *link = GrTexModLink();
}

// A record of the parameters' kind, linked at the end of both textures' chains.
static GrTexMod* CreateMod(const GrTexMod& params, CIGrTexture2dData* target, CIGrTexture2dData* source) {
    ASSERT_TEXT(target, "target");
    ASSERT_TEXT(target != source, "target != source");
    ASSERT_TEXT(!target->IsRenderTarget(), "!target->IsRenderTarget()");
    ASSERT_TEXT(!source || !source->IsRenderTarget(), "!source || !source->IsRenderTarget()");
    GrTexMod* mod = new GrTexMod(params);
    // The copy brings the parameters along; source and links start empty, so that FreeMod releases
    // only a reference taken here.
    mod->source = nullptr;
    mod->linkSource = mod->linkTarget = GrTexModLink();
    if (source) {
        source->AddRef();
        mod->source = source;
        ChainAppend(mod, &mod->linkSource, source);
    }
    // The target gets no reference, so its records must be freed before it goes, or their links
    // would point to a dead texture.
    ChainAppend(mod, &mod->linkTarget, target);
    return mod;
}

static void FreeMod(GrTexMod* mod) {
    if (mod->modType == MOD_ADD_LEVEL)
        delete[] mod->level.texels;
    // Both links must go before the source is released: that may destroy the source, and its chain
    // must not lead to this record any more.
    ChainUnlink(&mod->linkSource);
    ChainUnlink(&mod->linkTarget);
    if (mod->source)
        mod->source->Release();
    delete mod;
}

// Queued work replaces the device's copy wholesale.
static void Queue(GrTexMod* mod) {
    mod->linkTarget.data->MarkChanged();
}

static void WholeDirty(CIGrTexture2dData* texture) {
    const uint32_t rect[4] = {0, 0, texture->m_dims.x, texture->m_dims.y};
    texture->AddDirtyRect(rect);
}

// The dirty area is noted even when there are no texels in memory to change.
static void ApplyMatrix(CIGrTexture2dData* texture, const ImgAdjMatrix& matrix) {
    if (texture->m_bits)
        ImgAdjApply(texture->m_bits, texture->m_format, texture->m_dims, texture->m_levels, &matrix);
    WholeDirty(texture);
}

// Clips the rectangle, given in texels of the source level, to both textures, copies it into the
// target's levels and notes what the device must fetch. A rectangle that is empty after clipping
// is logged and copies nothing.
static void ProcessBlt(CIGrTexture2dData* target, CIGrTexture2dData* source, unsigned x, unsigned y,
                       ImgBltRect rect, unsigned level, unsigned flags) {
    ASSERT_TEXT(target->m_ready, "m_ready");
    bool released = false;
    if (!target->m_bits) {
        target->m_bits = GrImageAlloc(target->m_format, target->m_dims, target->m_levels, nullptr);
        const bool whole = rect.x1 - rect.x0 == target->m_dims.x && rect.y1 - rect.y0 == target->m_dims.y;
        // A rectangle of another size than the target may leave texels unwritten, so the new block
        // is cleared first. The open rectangle of GrTextureCopy is not clipped yet at this point
        // and counts as such.
        if (!whole) {
            for (unsigned n = 0; n < target->m_levels; ++n)
                memset(target->m_bits[n], 0, ImgCalcFormatLevelSize(target->m_format, target->m_dims, n));
        }
        released = true;
    }
    ASSERT_TEXT(source->m_bits, "source.m_bits");
    ASSERT_TEXT(source->m_ready, "source.m_ready");
    if (!source->m_valid)
        return;
    if (!target->m_levels || level >= source->m_levels) {
        LogPrintf(LOG_ERROR, "ProcessBlt(): Level offset beyond available level data");
        return;
    }
    // A side of 0 counts as 1, so the clipping always has at least one texel to work with.
    const Coord2u t(target->m_dims.x ? target->m_dims.x : 1, target->m_dims.y ? target->m_dims.y : 1);
    const Coord2u s = ImgCalcLevelDims(source->m_dims, level);
    x = x < t.x ? x : t.x;
    y = y < t.y ? y : t.y;
    rect.x1 = rect.x1 < s.x ? rect.x1 : s.x;
    rect.y1 = rect.y1 < s.y ? rect.y1 : s.y;
    // Written without overflow: x1 at most T.w - x + x0.
    if (rect.x1 - rect.x0 > t.x - x && rect.x1 > rect.x0)
        rect.x1 = t.x - x + rect.x0;
    if (rect.y1 - rect.y0 > t.y - y && rect.y1 > rect.y0)
        rect.y1 = t.y - y + rect.y0;
    if (rect.x0 >= rect.x1 || rect.y0 >= rect.y1) {
        LogPrintf(LOG_ERROR, "ProcessBlt(): Rectangle entirely outside bounds");
        return;
    }
    // Levels both sides can supply: a source of 8 levels read from level 2 has 6, so a target of 7
    // gets 6 copied and its last one generated.
    unsigned n = source->m_levels - level;
    if (n > target->m_levels)
        n = target->m_levels;
    unsigned passes = 0;
    // Same size and the whole rectangle: the levels can be copied as they are. x and y need no
    // test, since a position other than 0 would have clipped the rectangle below the full size.
    if (t.x == s.x && t.y == s.y && rect.x0 == 0 && rect.y0 == 0 && rect.x1 == s.x && rect.y1 == s.y) {
        ImgBltLevels(target->m_bits, nullptr, target->m_format, nullptr, source->m_bits + level, nullptr,
                     source->m_format, nullptr, s, n, flags, &passes);
        if (n < target->m_levels)
            ImgMipGenerate(target->m_bits, target->m_format, target->m_dims, nullptr, n, target->m_levels);
    } else {
        ImgBlt(target->m_bits, nullptr, target->m_format, Coord2u(x, y), target->m_dims, nullptr, source->m_bits + level,
               nullptr, source->m_format, rect, s, nullptr, target->m_levels, flags, &passes);
    }
    if (passes > 1)
        GrPerfWarnSlowBlt(__FILE__, __LINE__, "ProcessBlt()", target->m_format, source->m_format, flags);
    // A target that had no texels in memory is replaced as a whole. Otherwise a blit from level 0
    // marks just the area written, such as x from 200 to 256 in the example above, and one from a
    // smaller level marks everything.
    if (released) {
        target->MarkChanged();
    } else if (level) {
        WholeDirty(target);
    } else {
        const uint32_t dirty[4] = {x, y, x + rect.x1 - rect.x0, y + rect.y1 - rect.y0};
        target->AddDirtyRect(dirty);
    }
}

// Drops the largest level, so level 1 becomes level 0: 256x256 with 9 levels turns into 128x128
// with 8. Refused when one level is left or either side is already down to one block. With notify
// 0 the device's copy is not marked as changed.
static void ProcessRemoveLevel(CIGrTexture2dData* texture, unsigned notify) {
    const Coord2u block = ImgCalcBlockSize(texture->m_format);
    if (texture->m_levels > 1 && texture->m_dims.x != block.x && texture->m_dims.y != block.y) {
        const Coord2u dims = ImgCalcLevelDims(texture->m_dims, 1);
        if (texture->m_bits)
            texture->m_bits = ImgMemSetLevelCount(texture->m_bits, texture->m_format, dims, texture->m_levels - 1);
        --texture->m_levels;
        texture->m_dims = dims;
        if (notify)
            texture->MarkChanged();
        return;
    }
    LogPrintf(LOG_ERROR, "ProcessRemoveLevel(): Attempted to remove last level");
}

// The reverse of removing a level: the new level 0 must have the texture's format and halve to its
// present size, so a 128x128 texture takes only a level that halves to 128x128, such as 256x256.
// On a mismatch the texture stays as it was.
static void ProcessAddLevel(CIGrTexture2dData* texture, EGrFormat format, Coord2u dims, const uint8_t* texels) {
    if (format != texture->m_format) {
        LogPrintf(LOG_ERROR, "ProcessAddLevel(): Format mismatch");
        return;
    }
    const Coord2u half = ImgCalcLevelDims(dims, 1);
    if (half.x != texture->m_dims.x || half.y != texture->m_dims.y) {
        LogPrintf(LOG_ERROR, "ProcessAddLevel(): Dimensions mismatch");
        return;
    }
    ++texture->m_levels;
    texture->m_dims = dims;
    if (texture->m_bits) {
        // Makes room for the enlarged chain; the new level 0 is then filled from the caller's
        // texels.
        texture->m_bits = ImgMemSetLevelCount(texture->m_bits, format, dims, texture->m_levels);
        memcpy(texture->m_bits[0], texels, ImgCalcFormatLevelSize(format, dims, 0));
    }
    texture->MarkChanged();
}

// Only blending blits count against the budget. The size is that of source level 0, whichever
// level is read: 64x64 costs 1, 128x16 costs 10.
static unsigned BlitCost(const CIGrTexture2dData* source, unsigned flags) {
    if (!(flags & BLIT_BLEND))
        return 0;
    return source->m_dims.x > LARGE_SOURCE_SIDE || source->m_dims.y > LARGE_SOURCE_SIDE ? 10 : 1;
}

// Applies a modification to its target and counts its cost.
static void Process(const GrTexMod& mod, CIGrTexture2dData* target) {
    // A texture that failed to load shows the placeholder, which must not be modified. The record
    // is still used up by the caller, and nothing is counted.
    if (!target->m_valid)
        return;
    ASSERT_TEXT(target->m_flags & GR_TEXTURE_ENABLE_MODIFICATION, "m_flags & GR_TEXTURE_ENABLE_MODIFICATION");
    ASSERT_TEXT(!(target->m_flags & DDI_TEXTURE_RENDER_TARGET), "!(m_flags & DDI_TEXTURE_RENDER_TARGET)");
    ImgAdjMatrix matrix;
    ImgAdjIdentity(&matrix);
    switch (mod.modType) {
    case MOD_ADJUST: {
        // Each step is applied after the ones before it.
        const float* a = mod.adjust;
        // 0 and 1 are the neutral values here, and a step with only neutral ones is skipped. With
        // {0, 1, 0, 0.5, 1} only the second step enters the matrix.
        if (a[0] != 0 || a[1] != 1)
            ImgAdjBrightnessContrast(a[0], a[1], &matrix);
        if (a[2] != 0 || a[3] != 1 || a[4] != 1)
            ImgAdjHueSaturation(a[2], a[3], a[4], &matrix);
        ApplyMatrix(target, matrix);
        ++s_modCount;
        break;
    }
    case MOD_CHANNEL_ADJUST:
        // The record keeps contrast first, while the call takes it last, after blue, green and
        // red.
        ImgAdjBrightnessContrastRgb(mod.channel[1], mod.channel[2], mod.channel[3], mod.channel[0], &matrix);
        ApplyMatrix(target, matrix);
        ++s_modCount;
        break;
    case MOD_SCALE_RGB:
        // Stored as red, green, blue and passed in reverse, because the matrix functions take blue
        // first.
        ImgAdjScaleRgb(mod.scale[2], mod.scale[1], mod.scale[0], &matrix);
        ApplyMatrix(target, matrix);
        ++s_modCount;
        break;
    case MOD_BLIT:
        ProcessBlt(target, mod.source, mod.blit.x, mod.blit.y, mod.blit.rect, mod.blit.level, mod.blit.flags);
        s_modCount += BlitCost(mod.source, mod.blit.flags);
        break;
    case MOD_COPY:
        target->CopyFrom(mod.source);
        break;
    case MOD_ADD_LEVEL:
        ProcessAddLevel(target, mod.level.format, Coord2u(mod.level.width, mod.level.height), mod.level.texels);
        break;
    case MOD_FLIP:
        if (target->m_bits)
            ImgFlip(target->m_bits, target->m_format, target->m_dims.x, target->m_dims.y, target->m_levels,
                    mod.switches & 1, (mod.switches >> 1) & 1);
        WholeDirty(target);
        break;
    case MOD_REMOVE_LEVEL:
        ProcessRemoveLevel(target, mod.notify);
        break;
    case MOD_UNPACK:
        if (target->m_bits)
            ImgUnpack(target->m_bits, target->m_format, target->m_dims, target->m_levels, mod.key);
        WholeDirty(target);
        ++s_modCount;
        break;
    default:
        ASSERT_TEXT(false, "No valid case for switch variable 'm_modType'");
    }
}

// Applies the texture's records from the head on until the chain is empty, the budget is spent or
// a record has to wait for its other texture. With unlimited set the budget is ignored and a file
// that is already open is read at once.
void IGrTextureApplyMods(CIGrTexture2dData* texture, bool unlimited) {
    GrTexMod* first = texture->m_modHead;
    if (!first)
        return;
    // Without texels nothing can be modified, except that a copy into this texture brings the
    // texels itself.
    if (!texture->m_ready && !(first->modType == MOD_COPY && first->linkTarget.data == texture))
        return;
    if (!unlimited && !BudgetLeft())
        return;
    // Freeing a record releases its source, which may be this very texture, so it is held until
    // the loop is over.
    texture->AddRef();
    while (GrTexMod* mod = texture->m_modHead) {
        if (!unlimited && !BudgetLeft())
            break;
        // The texture at the other end of the record, in whichever role; null when the record has
        // no source.
        CIGrTexture2dData* other = mod->linkTarget.data != texture ? mod->linkTarget.data : mod->source;
        if (other) {
            const bool copyInto = mod->modType == MOD_COPY && mod->linkTarget.data == other;
            if (other->m_modHead != mod || !(other->m_ready || copyInto)) {
                if (unlimited && other->m_file && other->m_file->m_file && !other->m_ready) {
                    // The load may itself run records of either chain, so the head is read afresh
                    // instead of going on with mod. Loading closes the file, so this branch is not
                    // taken for it a second time.
                    IGrTextureLoad(other->m_file, true);
                    continue;
                }
                break;
            }
            // Held past FreeMod, which gives up the record's own reference to the source.
            other->AddRef();
        }
        ASSERT_TEXT(mod->linkTarget.data->m_modHead == mod, "m_linkTarget.data->m_modHead == this");
        ASSERT_TEXT(!mod->linkSource.data || mod->linkSource.data->m_modHead == mod,
                    "!m_linkSource.data || (m_linkSource.data->m_modHead == this)");
        Process(*mod, mod->linkTarget.data);
        FreeMod(mod);
        if (other) {
            // The other texture may have waited for just this record. If B is blitted into A and
            // then adjusted, applying A's chain runs the blit, and this call goes on with B's
            // adjustment.
            IGrTextureApplyMods(other, unlimited);
            other->Release();
        }
    }
    if (!texture->m_modHead)
        s_modList.Unlink(texture);
    texture->Release();
}

// One pass over the textures with waiting records while the budget lasts. A texture still at the
// head after its turn is blocked, and is set aside so that the loop gets on to the next one.
void IGrTextureModPass() {
    TList<CIGrTexture2dData> setAside(&CIGrTexture2dData::m_modLink);
    while (CIGrTexture2dData* texture = s_modList.Head()) {
        if (!BudgetLeft())
            break;
        IGrTextureApplyMods(texture, false);
        if (s_modList.Head() == texture)
            setAside.Link(texture);
    }
    // Blocked textures go back in front, last one first, which keeps their order: with 1 and 2 set
    // aside, 2 is put at the head and then 1 before it.
    while (CIGrTexture2dData* texture = setAside.Tail())
        s_modList.Link(texture, LIST_LINK_AFTER, nullptr);
}

// Always queued, even if it could run now. The target need not be ready, since the copy makes up
// its contents.
void IGrTextureQueueCopy(CIGrTexture2dData* target, CIGrTexture2dData* source) {
    GrTexMod copy;
    copy.modType = MOD_COPY;
    Queue(CreateMod(copy, target, source));
}

// Discards the records without applying them, including those in which the texture is only the
// source; their targets lose that blit or copy.
void IGrTextureDropAll(CIGrTexture2dData* texture) {
    while (GrTexMod* mod = texture->m_modHead)
        FreeMod(mod);
    texture->m_modLink.Unlink();
}

// Walks back from the newest record and drops those whose result nobody will see: they change this
// texture, or they come last for a target without owners. It stops at the first one still wanted,
// because that one depends on the records before it.
void IGrTextureDropUnowned(CIGrTexture2dData* texture) {
    while (GrTexMod* mod = texture->m_modTail) {
        CIGrTexture2dData* target = mod->linkTarget.data;
        if (target != texture && !(target->m_modTail == mod && !target->m_ownerCount))
            break;
        FreeMod(mod);
    }
    if (!texture->m_modHead)
        texture->m_modLink.Unlink();
}

// The modifying operations.

static CIGrTexture2dData* Writable(HGrTexture texture, const char text[]) {
    CIGrTextureRef* ref = IGrTextureRefFromHandle(texture);
    ASSERT_TEXT(ref->m_texture->GetType() == DDI_TEXTURE_2D, "IGrTextureGetType(texturePtr) == DDI_TEXTURE_2D");
    IGrTextureMakeWritable(ref);
    // Read from the reference again after IGrTextureMakeWritable, which may have given it another
    // texture.
    CIGrTexture2dData* data = static_cast<CIGrTexture2dData*>(ref->m_texture);
    ASSERT_TEXT(data->GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION, text);
    return data;
}

// Applied now when nothing waits and the budget allows; queued otherwise.
static void Submit(GrTexMod& mod, CIGrTexture2dData* target, CIGrTexture2dData* source, bool budgeted) {
    // Running at once is right only if nothing waits in either chain; otherwise the new
    // modification would overtake older ones. Work that is not budgeted needs just this condition.
    const bool free = !target->m_modHead && target->m_ready && (!source || (!source->m_modHead && source->m_ready));
    if (free && (!budgeted || BudgetLeft())) {
        // Borrowed without a reference: this record lives on the caller's stack and never reaches
        // FreeMod.
        mod.source = source;
        Process(mod, target);
        return;
    }
    Queue(CreateMod(mod, target, source));
}

void GrTextureAdjustColor(HGrTexture texture, float brightness, float contrast, float hue, float saturation,
                          float value) {
    CIGrTexture2dData* data = Writable(texture, "data.GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION");
    GrTexMod mod;
    mod.modType = MOD_ADJUST;
    const float values[5] = {brightness, contrast, hue, saturation, value};
    for (unsigned i = 0; i < 5; ++i)
        mod.adjust[i] = values[i];
    Submit(mod, data, nullptr, true);
}

void GrTextureBlt(HGrTexture dest, Coord2u destPos, HGrTexture source, const ImgBltRect& sourceRect,
                  unsigned sourceLevel, unsigned flags) {
    ASSERT_TEXT(IGrTextureRefFromHandle(source), "sourcePtr");
    CIGrTexture2dData* sourceData = IGrTexture2dFromHandle(source);
    CIGrTexture2dData* destData = Writable(dest, "destData.GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION");
    GrTexMod mod;
    mod.modType = MOD_BLIT;
    mod.blit.x = destPos.x;
    mod.blit.y = destPos.y;
    mod.blit.rect = sourceRect;
    mod.blit.level = sourceLevel;
    mod.blit.flags = flags;
    Submit(mod, destData, sourceData, true);
}

void GrTextureCopy(HGrTexture dest, Coord2u destPos, HGrTexture source, unsigned flags) {
    // The open corners are clipped to the source when the blit runs, so a source whose size is not
    // known until its file arrives is still copied whole.
    GrTextureBlt(dest, destPos, source, ImgBltRect{0, 0, 0xFFFFFFFF, 0xFFFFFFFF}, 0, flags);
}

void GrTextureRemoveLevel(HGrTexture texture, unsigned notify) {
    CIGrTexture2dData* data = Writable(texture, "data.GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION");
    GrTexMod mod;
    mod.modType = MOD_REMOVE_LEVEL;
    mod.notify = notify;
    Submit(mod, data, nullptr, false);
}

void GrTextureUnpack(HGrTexture texture, unsigned key) {
    CIGrTexture2dData* data = Writable(texture, "data.GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION");
    GrTexMod mod;
    mod.modType = MOD_UNPACK;
    // Reduced to 0 or 1 before it is stored.
    mod.key = key ? 1 : 0;
    Submit(mod, data, nullptr, true);
}

void IGrTextureAddLevel(HGrTexture texture, EGrFormat format, Coord2u dims, const void* texels) {
    CIGrTexture2dData* data = Writable(texture, "data.GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION");
    GrTexMod mod;
    mod.modType = MOD_ADD_LEVEL;
    mod.level.format = format;
    mod.level.width = dims.x;
    mod.level.height = dims.y;
    const unsigned bytes = ImgCalcFormatLevelSize(format, dims, 0);
    if (!data->m_modHead && data->m_ready) {
        // Process copies the texels before it returns, so the caller's memory can be used
        // directly, and FreeMod never sees this record.
        mod.level.texels = (uint8_t*)texels;
        Process(mod, data);
        return;
    }
    // A queued record may run after the caller has freed its texels, so it takes a copy, which
    // FreeMod deletes.
    mod.level.texels = new uint8_t[bytes];
    memcpy(mod.level.texels, texels, bytes);
    Queue(CreateMod(mod, data, nullptr));
}
