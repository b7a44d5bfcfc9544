// Model materials: the textures a geometry's materials use, the material sets
// built from them for each look of an instance, shared by instances that look
// alike and kept 10 s after their last user, and the solid textures and
// built-in materials that stand in for missing data.
#include <cstring>

#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmatprog.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtexcube.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"
#include "engine/model/mdlamet.h"
#include "engine/model/mdlmtlform.h"
#include "engine/model/mdlpriv.h"

namespace {

// One million ticks make those 10 s, so a tick is 10 microseconds. MtlSetExpire compares this with
// the clock time since a set's last release.
const int64_t UNUSED_TICKS = 1000000;  // an unused set is kept 10 s
// The low five bits of a layer's source select a slot, or with value 6 the geometry's shared base
// texture. Bit 0x20 is a separate mark: it asks for the path after the layer's own to be loaded as
// the slot's second texture.
const uint32_t TEX_SOURCE_MASK = 0x1F;
const uint32_t TEX_SOURCE_BASE = 6;
const uint32_t TEX_SOURCE_SECOND = 0x20;
// A path byte holds an index of 0 to 127 in its low seven bits and the cube mark in bit 7: 0x83
// names path 3 as a cube.
const uint32_t TEX_PATH_MASK = 0x7F;
const uint32_t TEX_PATH_CUBE = 0x80;
// A layered material with this sort order is built without effect layers even when the set's key
// names an effect.
const uint32_t SORT_NO_EFFECT = 11;
const uint32_t MTL_FLAG_OVERBRIGHT_OFF = 0x4000;
const uint32_t MIP_VIEW_LAYER_FLAGS = 0x10000;

const uint32_t MISSING_COLOR = 0xFF300000;  // what stands in for a texture that is not there

// Instance flags that feed a set's creation flags.

struct Builtins {
    // Set by the first MakeBuiltins and cleared by ModelTexShutdown, which replaces the whole
    // struct, so the built-ins can be made again after a shutdown.
    bool made = false;
    HGrTexture black = nullptr, missing = nullptr, white = nullptr;
    HGrMaterial error = nullptr, flat = nullptr;
};
Builtins s_builtins;
// Sets whose count has dropped to zero. They stay in their geometry's list too, so a later build
// can take them back. MtlSetExpire stops at the first set that is too young, which relies on this
// list being in release order.
TList<ModelMtlSet> s_unused(&ModelMtlSet::unusedLink);
// Sum of the ticks handed to MtlSetExpire; a set's releaseTime is a reading of it, not of a wall
// clock.
int64_t s_unusedClock;
// Number of pushes not yet popped. While it is above zero, CreationFlags leaves out 0x2, so sets
// built then are not shared with sets built with that flag.
unsigned s_offscreen;
// Read when a binary material is created. It is not part of what Find compares, which is why a
// change flushes the unused sets.
bool s_overbright;
unsigned s_texQuality;

void MakeBuiltins() {
    if (s_builtins.made)
        return;
    s_builtins.made = true;
    s_builtins.black = GrTextureCreateSolid(0x00000000);
    s_builtins.missing = GrTextureCreateSolid(MISSING_COLOR);
    s_builtins.white = GrTextureCreateSolid(0xFFFFFFFF);
    const int load = GR_TEXOP_LOAD, blend = GR_TEXOP_BLEND_ALPHA;
    const uint32_t errorFlags = 0x400062, flatFlags = 0x1A;
    // Both materials are a single layer of the white texture and differ only in operation and
    // flags.
    s_builtins.error = GrMaterialCreate(1, &s_builtins.white, &load, &errorFlags, nullptr, nullptr, 0x80, 0);
    s_builtins.flat = GrMaterialCreate(1, &s_builtins.white, &blend, &flatFlags, nullptr, nullptr, 0, 0);
}

HGrMaterial ErrorMaterial() {
    // Each set gets a handle of its own because Destroy closes every material in a set; handing
    // out the shared handle would close the built-in with the first set.
    return GrMaterialDuplicate(s_builtins.error);
}

void Lower(wchar_t text[]) {
    // Changes A to Z only and works in place, so the result does not depend on the locale.
    for (; *text; ++text) {
        if (*text >= L'A' && *text <= L'Z')
            *text = (wchar_t)(*text - L'A' + L'a');
    }
}

}  // namespace

void ModelResolvePath(const wchar_t modelFileName[], const wchar_t name[], wchar_t out[PATH_MAX_CHARS]) {
    unsigned stream;
    // A model named by an archive file id has no folder to join to, and a name that is not
    // relative needs none. In both cases the name is copied with its case kept; only joined paths
    // are lowered.
    if (ExtractArchiveFileId(modelFileName, &stream) || !PathIsRelative(name)) {
        wcsncpy(out, name, PATH_MAX_CHARS - 1);
        // wcsncpy writes no terminator when the name fills the buffer, so the last character is
        // set by hand.
        out[PATH_MAX_CHARS - 1] = 0;
        return;
    }
    // The name is taken relative to the model's own folder: model Units\Bear\Bear.mdl with name
    // Fur.tga gives units\bear\fur.tga.
    wchar_t folder[PATH_MAX_CHARS];
    PathGetDirectory(folder, modelFileName, PATH_MAX_CHARS);
    PathCombine(out, folder, name, PATH_MAX_CHARS);
    Lower(out);
}

namespace {

void Resolve(const ModelGeometry* g, const wchar_t name[], wchar_t out[PATH_MAX_CHARS]) {
    ModelResolvePath(g->Name(), name, out);
}

HGrTexture LoadTexture(const ModelGeometry* g, unsigned pathIndex, bool cube, uint32_t flags) {
    wchar_t path[PATH_MAX_CHARS];
    Resolve(g, g->m_texturePaths.Get(pathIndex), path);
    if (!cube)
        return GrTextureCreateFromFile(path, flags);
    // The cube is handed back under the plain texture handle type, so that flat and cube textures
    // can sit in the same arrays.
    const HGrTextureCube texture = GrTextureCubeCreateFromFile(path, flags);
    return GrTextureCubeAsTexture(texture);
}

// Where a path byte's base texture is kept: one path may be named as a flat
// texture in one layer and as a cube in another, and each gets its own kind.
unsigned BaseIndex(uint32_t pathByte) {
    // Even entries hold flat textures and odd ones cubes: path byte 0x03 gives 6 and 0x83 gives 7.
    // This is why m_baseTexs has two entries per path.
    return 2 * (pathByte & TEX_PATH_MASK) + (pathByte & TEX_PATH_CUBE ? 1 : 0);
}

// The texture a layer shows. A base texture that was never loaded (a slot
// layer of an instance that brings its own slot textures but left this one
// empty) shows the missing-texture colour.
HGrTexture LayerTexture(const ModelGeometry* g, uint32_t source, uint32_t pathByte,
                        const HGrTexture slotTexs[MODEL_NUM_TEX_BLITIDS]) {
    // The choice goes in order: a path index out of range gives the missing colour even if the
    // slot is filled, then comes the instance's slot texture, then the geometry's base texture.
    // The handle stays with its holder, and the caller must not close it.
    const unsigned index = pathByte & TEX_PATH_MASK;
    if (index >= g->m_texturePaths.Count())
        return s_builtins.missing;
    const uint32_t slot = source & TEX_SOURCE_MASK;
    if (slot < MODEL_NUM_TEX_BLITIDS && slotTexs[slot])
        return slotTexs[slot];
    const unsigned base = BaseIndex(pathByte);
    if (base < g->m_baseTexs.Count() && g->m_baseTexs[base])
        return g->m_baseTexs[base];
    LogPrintf(LOG_WARNING, L"Model '%s': texture %u was not loaded", g->Name(), index);
    return s_builtins.missing;
}

uint32_t CreationFlags(uint32_t instanceFlags) {
    // The result is part of what Find compares, so instances share sets only if these bits agree;
    // other instance flags do not keep them apart. With an offscreen push active, instance flags
    // 0x140 give 0x1000 | 0x800 = 0x1800.
    uint32_t flags = !(instanceFlags & MODEL_FLAG_SHOWN_AT_ONCE) && !s_offscreen ? 0x2 : 0;
    if (instanceFlags & 0x40)
        flags |= 0x1000;
    if (instanceFlags & 0x80)
        flags |= 0x100;
    if (instanceFlags & 0x100)
        flags |= 0x800;
    return flags;
}

// The mip view's texture of a layer's texture path.
HGrTexture MipViewTexture(const ModelGeometry* g, uint32_t pathByte) {
    // The cube bit is dropped here, as the mip view has one texture per path whatever its kind.
    // MakeMipViewTextures must have run before; Create sees to that.
    const unsigned index = pathByte & TEX_PATH_MASK;
    return index < g->m_mipViewTexs.Count() ? g->m_mipViewTexs[index] : s_builtins.missing;
}

void MakeMipViewTextures(ModelGeometry* g) {
    // Equal counts mean the textures were made already. They are made when the first mip view set
    // is created and kept until ModelMtlSetsClear.
    if (g->m_mipViewTexs.Count() == g->m_texturePaths.Count())
        return;
    // One entry is added per path in path order, so MipViewTexture can use the path index
    // directly.
    for (unsigned i = 0; i < g->m_texturePaths.Count(); ++i)
        g->m_mipViewTexs.Add(MdlTex(g->Name(), g->m_texturePaths.Get(i)));
}

// A layered material's layers, each with texture(layer index).
template <class TEXTURE>
void GatherLayers(const ModelGeometry* g, const MdlLayeredMtl& m, TEXTURE texture, MdlLayerList* a) {
    // The layers of all layered materials lie in shared parallel arrays, and a material owns a run
    // of them: firstLayer 5 with layerCount 3 copies entries 5, 6 and 7 to places 0, 1 and 2.
    const MdlLayeredMtls& l = g->m_layeredMtls;
    a->n = m.layerCount;
    for (unsigned i = 0; i < m.layerCount; ++i) {
        const unsigned k = m.firstLayer + i;
        a->textures[i] = texture(k);
        a->ops[i] = (int)l.texOp[k];
        a->flags[i] = l.drawFlags[k];
        a->coords[i] = l.texCoordSource[k];
        a->transforms[i] = (int)l.texTransformIndex[k];
    }
}

// The shadow look: the layers with one more that clears the colour, as a
// program where the material has one, else as layers.
HGrMaterial ShadowMaterial(MdlLayerList* a, bool program, uint32_t flags, unsigned sort) {
    auto addClear = [](MdlLayerList* list) {
        list->textures[list->n] = s_builtins.black;
        list->ops[list->n] = GR_TEXOP_LOAD_ALPHA_TEST;
        list->flags[list->n] = 0;
        list->coords[list->n] = -1;
        list->transforms[list->n] = 0;
        ++list->n;
    };
    if (program) {
        // The program is tried on a copy, so that when it is refused the list below is still
        // without the clearing layer and does not get it twice.
        MdlLayerList all = *a;
        addClear(&all);
        if (HGrMaterial material = MtlCreateProgram(all, flags, sort, false, MTL_KIND_NORMAL))
            return material;
    }
    // Over a first layer that loads, only its white stand-in keeps the layer's settings.
    if (!a->n || a->ops[0] == GR_TEXOP_LOAD) {
        // Three layers whose first one loads shrink to that one, now white but with its operation,
        // flags and coordinates kept, plus the clear: two in all. With no layers n stays 0, and
        // the clearing layer takes place 0 over the white texture.
        a->n = a->n ? 1 : 0;
        a->textures[0] = s_builtins.white;
    }
    addClear(a);
    // The layered fallback is given sort order 0, where the program above takes the material's
    // own.
    HGrMaterial material = MtlCreateLayers(*a, flags, 0);
    return material ? material : ErrorMaterial();
}

// A layered material of the look; a refusal gives the error material.
HGrMaterial LayeredMaterial(const ModelGeometry* g, const MdlLayeredMtl& m, uint32_t key,
                            const HGrTexture slotTexs[], unsigned texAnimCount, uint32_t creationFlags,
                            uint32_t* resultFlags) {
    MdlLayerList a;
    const MdlLayeredMtls& l = g->m_layeredMtls;
    GatherLayers(g, m, [&](unsigned k) { return LayerTexture(g, l.texSource[k], l.texPathIndex[k], slotTexs); }, &a);
    // Id 0 means plain layers, 1 and 2 are built as programs, and a higher one is refused before
    // any key is looked at.
    if (m.pixelShaderId > 2) {
        LogPrintf(LOG_WARNING, L"Model '%s': pixel shader %u refused", g->Name(), m.pixelShaderId);
        return ErrorMaterial();
    }
    const bool program = m.pixelShaderId != 0;
    // The shadow look takes the creation flags and 0x10 but leaves the material's own flags out.
    if (key == MODEL_MTL_KEY_SHADOW)
        return ShadowMaterial(&a, program, creationFlags | 0x10, m.sortOrder);
    if (key == MODEL_MTL_KEY_ALTERNATE) {
        // A null result is no error here: the key is set to 0, so the effect step below is skipped
        // and the material is built as in the plain look.
        if (HGrMaterial material = MtlCreateAlternate(a, m.pixelShaderId, m.flags | creationFlags, m.sortOrder))
            return material;
        key = 0;  // the layered material without effects
    }
    bool effectTint = false;
    // Without layers of its own, or with a first layer that adds, a material gets no effect
    // layers; it is then built plain even though the set's key names an effect.
    if (key && m.sortOrder != SORT_NO_EFFECT && a.n && a.ops[0] != GR_TEXOP_ADD) {
        const MdlEffectTable* table = ModelEffectTable(g->m_geometryFlags & MODEL_GEOMETRY_FLAG_DISK_FILE);
        // Layers from this place on came from the effect, and only those are checked for a missing
        // texture below.
        const unsigned own = a.n;
        uint32_t effectFlags = 0;
        if (!MdlEffectAppendLayers(table, key, texAnimCount, MDL_MAX_LAYERS, &a, &effectFlags)) {
            LogPrintf(LOG_WARNING, "no effect found for 0x%x", key);
            return ErrorMaterial();
        }
        *resultFlags |= effectFlags;
        effectTint = effectFlags & MODEL_FLAG_TINT;
        // A layer without a texture still names one; its flags leave it unread.
        for (unsigned i = own; i < a.n; ++i) {
            if (!a.textures[i])
                a.textures[i] = s_builtins.white;
        }
    }
    const uint32_t flags = m.flags | creationFlags;
    // A refused program falls back to plain layers, and the error material is used only if those
    // fail too. The effect's tint is passed to the program alone.
    HGrMaterial material = program ? MtlCreateProgram(a, flags, m.sortOrder, effectTint, MTL_KIND_NORMAL) : nullptr;
    if (!material)
        material = MtlCreateLayers(a, flags, m.sortOrder);
    return material ? material : ErrorMaterial();
}

// The constants a binary material's entry in a set binds.
struct Bindings {
    TArray<uint32_t> animated;  // indices into the geometry's binary-material constants
    TArray<MdlSetConstant> fixed;
};

void AllConstants(const ModelGeometry* g, const MdlBinaryMtl& m, Bindings* out) {
    // endConst is one past the last constant. The second test stops at the geometry's constants if
    // the material's range runs beyond them.
    for (uint32_t k = m.firstConst; k < m.endConst && k < g->m_binaryMtls.constCount; ++k)
        out->animated.Add(k);
}

// An effect entry's bindings: animated constants counted from the material's
// first, and the table's values by constant name. keepValid: constants past
// the geometry's are dropped rather than taken as its first.
void EntryBindings(const ModelGeometry* g, const MdlEffectTable* table, const MdlEffectEntry& entry,
                   const MdlBinaryMtl& m, bool keepValid, Bindings* out) {
    const unsigned constCount = g->m_binaryMtls.constCount;
    for (uint32_t i = 0; i < entry.bindingCount; ++i) {
        const uint32_t kind = LeGet32(entry.bindingKinds + 4 * i), index = LeGet32(entry.bindingIndices + 4 * i);
        if (kind == MDL_EFFECT_BINDING_ANIMATED) {
            // The sum is taken in 64 bits so that a large index cannot wrap to a small valid one:
            // 4 + 0xFFFFFFFE would be 2 in 32 bits. BinaryMaterial asks for keepValid only under
            // the alternate key.
            const uint64_t k = (uint64_t)m.firstConst + index;
            if (k < constCount)
                out->animated.Add((uint32_t)k);
            else if (!keepValid && constCount)
                out->animated.Add(0);
        } else if (kind == MDL_EFFECT_BINDING_VALUE) {
            MdlSetConstant c;
            // A value the table cannot supply is left out, and the other bindings still go in.
            if (MdlEffectBindingValue(table, LeGet32(entry.bindingNames + 4 * i), index, &c.id, c.value))
                out->fixed.Add(c);
        }
    }
}

// A binary material of the look: its material file with its own textures, or
// under a key of the effect table the effect's replacement; a refusal gives
// the error material.
HGrMaterial BinaryMaterial(const ModelGeometry* g, unsigned b, uint32_t key, const HGrTexture slotTexs[],
                           uint32_t creationFlags, Bindings* bindings, uint32_t* resultFlags) {
    const MdlBinaryMtls& bm = g->m_binaryMtls;
    const MdlBinaryMtl& m = bm.mtls[b];
    TArray<HGrTexture> own;
    // The material's own textures are gathered first because an effect entry may refer to them by
    // their place in this list.
    for (unsigned i = 0; i < m.layerCount; ++i) {
        const MdlBinaryLayer& layer = bm.layers[m.firstLayer + i];
        own.Add(key == MODEL_MTL_KEY_MIP_VIEW ? MipViewTexture(g, layer.texPathIndex)
                                              : LayerTexture(g, layer.texSource, layer.texPathIndex, slotTexs));
    }
    TArray<int> transforms;
    for (unsigned i = 0; i < m.transformCount; ++i)
        transforms.Add((int)bm.transforms[m.firstTransform + i].index);
    wchar_t path[PATH_MAX_CHARS];
    Resolve(g, g->m_materialNames.Get(m.nameIndex), path);
    const MdlEffectTable* table = ModelEffectTable(g->m_geometryFlags & MODEL_GEOMETRY_FLAG_DISK_FILE);
    TArray<HGrTexture> textures;
    // In the usual looks the overbright setting is fixed into the material here, so a later change
    // does not reach materials already made.
    uint32_t flags = m.flags | creationFlags | (s_overbright ? 0 : MTL_FLAG_OVERBRIGHT_OFF);
    if (key == MODEL_MTL_KEY_MIP_VIEW) {
        textures = own;
        // The mip view puts back the material's bare flags, dropping the creation flags and the
        // overbright bit set above.
        flags = m.flags;
        AllConstants(g, m, bindings);
    } else if (key && table->header) {
        // The effect's replacement material file and its textures.
        unsigned stream;
        wchar_t relative[PATH_MAX_CHARS] = {};
        // A table that does not go by file ids finds its materials by relative path, so a path
        // from which no such key can be made ends in the error material.
        if (!(table->flags & MDL_EFFECT_FLAG_FILE_IDS) && !MdlEffectPathKey(path, relative, PATH_MAX_CHARS)) {
            wchar_t name[PATH_MAX_CHARS];
            ModelFileNameKey(g->Name(), name, PATH_MAX_CHARS);
            LogPrintf(LOG_WARNING, L"unable to create effect key for model %s", name);
            return ErrorMaterial();
        }
        MdlEffectEntry entry;
        if (!MdlEffectMaterialEntry(table, key, ExtractArchiveFileId(path, &stream), relative, &entry)) {
            // The second lookup only picks the message: either the table does not know the key at
            // all, or it knows it but has no entry for this material.
            if (MdlEffectFind(table, key) == UINT32_MAX)
                LogPrintf(LOG_ERROR, "no effect found for 0x%x", key);
            else
                LogPrintf(LOG_WARNING, L"binary material '%s' lacks effect entry for 0x%x", relative, key);
            return ErrorMaterial();
        }
        for (unsigned i = 0; i < entry.textureCount; ++i) {
            // Kind 1 takes a texture of the effect table and kind 2 one of the material's own,
            // each by index. Any other kind or an index out of range refuses the whole material,
            // as skipping one would shift the textures after it.
            const uint32_t kind = LeGet32(entry.kinds + 4 * i), index = LeGet32(entry.indices + 4 * i);
            if (kind == 1 && index < table->textures.Count()) {
                textures.Add(table->textures[index]);
            } else if (kind == 2 && index < own.Count()) {
                textures.Add(own[index]);
            } else {
                LogPrintf(LOG_WARNING, L"binary material '%s': texture %u of effect 0x%x refused", relative, i, key);
                return ErrorMaterial();
            }
        }
        wcscpy(path, entry.path);
        // The shadow look binds no constants, here and in the branch without an effect.
        if (key != MODEL_MTL_KEY_SHADOW)
            EntryBindings(g, table, entry, m, key == MODEL_MTL_KEY_ALTERNATE, bindings);
        // Only the tint bit is passed on, and only for keys above the shadow key. The flags are
        // added to, since all materials of a set share one result.
        if (key > MODEL_MTL_KEY_SHADOW)
            *resultFlags |= MdlEffectResultFlags(table, key) & MODEL_FLAG_TINT;
    } else {
        textures = own;
        if (key != MODEL_MTL_KEY_SHADOW)
            AllConstants(g, m, bindings);
    }
    HGrMaterial material = GrMaterialCreateFromFile(path, textures.Count(), textures.Ptr(), transforms.Count(),
                                                    transforms.Ptr(), flags);
    return material ? material : ErrorMaterial();
}

// The mip view shows each layer's texture with its levels coloured.
HGrMaterial MipViewLayered(const ModelGeometry* g, const MdlLayeredMtl& m) {
    // Slot textures play no part here: even a layer that shows an instance's slot gets the
    // coloured texture of its path.
    const MdlLayeredMtls& l = g->m_layeredMtls;
    MdlLayerList a;
    GatherLayers(g, m, [&](unsigned k) { return MipViewTexture(g, l.texPathIndex[k]); }, &a);
    for (unsigned i = 0; i < a.n; ++i)
        a.flags[i] |= MIP_VIEW_LAYER_FLAGS;
    HGrMaterial material = MtlCreateLayers(a, m.flags, m.sortOrder);
    return material ? material : ErrorMaterial();
}

void AddRanges(ModelMtlSet* set, const Bindings& b) {
    // Ranges are half open and must be taken before the append: with 5 constants present and 3 to
    // add, the range is {5, 8}. A material without bindings still gets an empty range, which keeps
    // range index and material index the same.
    set->animatedRanges.Add({set->animated.Count(), set->animated.Count() + b.animated.Count()});
    set->animated.AppendArray(b.animated);
    set->fixedRanges.Add({set->fixed.Count(), set->fixed.Count() + b.fixed.Count()});
    set->fixed.AppendArray(b.fixed);
}

void Destroy(ModelMtlSet* set) {
    // Only a set without users may go, because instances hold bare pointers to their sets.
    ASSERT_TEXT(!set->refCount, "!refCount");
    for (HGrMaterial material : set->mtls)
        GrMaterialClose(material);
    delete set;  // its links leave both lists
}

ModelMtlSet* Find(ModelGeometry* g, uint32_t key, const HGrTexture slotTexs[], uint32_t creationFlags) {
    // Slot textures are compared as handles, not by content. Unused sets are found as well, since
    // they stay in the geometry's list until destroyed.
    for (ModelMtlSet* set = g->m_lMtls.Head(); set; set = g->m_lMtls.Next(set)) {
        if (set->key == key && set->creationFlags == creationFlags &&
            !memcmp(set->slotTexs, slotTexs, sizeof(set->slotTexs)))
            return set;
    }
    return nullptr;
}

ModelMtlSet* Create(ModelGeometry* g, uint32_t key, const HGrTexture slotTexs[], unsigned texAnimCount,
                    uint32_t creationFlags) {
    ModelMtlSet* set = new ModelMtlSet;
    set->key = key;
    memcpy(set->slotTexs, slotTexs, sizeof(set->slotTexs));
    set->creationFlags = creationFlags;
    // This must come before the loops, because the mip view's materials read these textures while
    // they are built.
    if (key == MODEL_MTL_KEY_MIP_VIEW)
        MakeMipViewTextures(g);
    const MdlLayeredMtls& l = g->m_layeredMtls;
    // Layered materials come first and binary ones after them, and users of a material index rely
    // on it: with 3 layered materials, binary material 0 is entry 3.
    for (unsigned i = 0; i < l.mtlCount; ++i) {
        set->mtls.Add(key == MODEL_MTL_KEY_COMPLEXITY ? GrMaterialDuplicate(s_builtins.flat)
                      : key == MODEL_MTL_KEY_MIP_VIEW
                          ? MipViewLayered(g, l.mtls[i])
                          : LayeredMaterial(g, l.mtls[i], key, slotTexs, texAnimCount, creationFlags,
                                            &set->resultFlags));
        AddRanges(set, Bindings());
    }
    for (unsigned i = 0; i < g->m_binaryMtls.mtlCount; ++i) {
        Bindings bindings;
        set->mtls.Add(key == MODEL_MTL_KEY_COMPLEXITY
                          ? GrMaterialDuplicate(s_builtins.flat)
                          : BinaryMaterial(g, i, key, slotTexs, creationFlags, &bindings, &set->resultFlags));
        AddRanges(set, bindings);
    }
    // MtlSetBuild raises a set's result flags in the flags word its caller passes, so whoever
    // takes an alternate set there is told to reapply.
    if (key == MODEL_MTL_KEY_ALTERNATE)
        set->resultFlags |= MODEL_FLAG_REAPPLY;
    return set;
}

}  // namespace

HGrMaterial ModelMaterialCreateSolid(uint32_t colour, uint32_t materialFlags, int op) {
    HGrTexture texture = GrTextureCreateSolid(colour);
    const uint32_t flags = GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_DIFFUSE;
    HGrMaterial material =
        GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, materialFlags, GR_SORT_DEFAULT);
    // The handle from GrTextureCreateSolid is given up here, so the caller has only the material
    // to close.
    HandleClose(HandleToRec(texture));
    return material;
}

void MtlSetLoadTextures(ModelGeometry* g, bool highDetail, HGrTexture slotTexs[MODEL_NUM_TEX_BLITIDS],
                        uint32_t instanceFlags) {
    // Must run before MtlSetBuild for the same slots, since LayerTexture only reads what is loaded
    // here. Base textures go to the geometry and are shared, while slot textures are also cloned
    // into the caller's array.
    const unsigned paths = g->m_texturePaths.Count();
    // Null marks a texture not loaded yet, so the entries are cleared once when the array gets its
    // size and kept on later calls.
    if (g->m_baseTexs.Count() != 2 * paths) {
        g->m_baseTexs.SetCountExact(2 * paths);
        for (HGrTexture& texture : g->m_baseTexs)
            texture = nullptr;
    }
    const MdlLayeredMtls& l = g->m_layeredMtls;
    auto load = [&](uint32_t source, uint32_t pathByte, uint32_t texFlags) {
        const unsigned index = pathByte & TEX_PATH_MASK;
        if (index >= paths)
            return;
        const uint32_t slot = source & TEX_SOURCE_MASK;
        if (slot == TEX_SOURCE_BASE) {
            HGrTexture& base = g->m_baseTexs[BaseIndex(pathByte)];
            // The first layer that names a path loads it, and its flags count; later layers with
            // the same path byte reuse that texture.
            if (!base)
                base = LoadTexture(g, index, pathByte & TEX_PATH_CUBE, texFlags);
            return;
        }
        // A slot the instance has already filled is kept, and MODEL_FLAG_NO_SLOT_LOAD leaves empty
        // slots empty, which LayerTexture then covers.
        if (slot >= MODEL_NUM_TEX_BLITIDS || slotTexs[slot] || (instanceFlags & MODEL_FLAG_NO_SLOT_LOAD))
            return;
        // The file is read once per geometry and slot. The first instance to need it decides the
        // detail flag for those that follow.
        if (!g->m_slotTexs[slot]) {
            uint32_t flags = texFlags | (highDetail ? 0x80 : 0);
            if (!(pathByte & TEX_PATH_CUBE))
                flags |= GR_TEXTURE_ENABLE_MODIFICATION;
            g->m_slotTexs[slot] = LoadTexture(g, index, pathByte & TEX_PATH_CUBE, flags);
            // The second texture is the next path in the list: a layer with path 4 and bit 0x20
            // also loads path 5, as a flat texture, if there is one.
            if ((source & TEX_SOURCE_SECOND) && index + 1 < paths && !g->m_slotTexs2[slot])
                g->m_slotTexs2[slot] = LoadTexture(g, index + 1, false, 0);
        }
        slotTexs[slot] = GrTextureClone(g->m_slotTexs[slot]);
    };
    for (const MdlLayeredMtl& m : l.mtls) {
        // Bit 0x8 of flags2 turns mipmaps off for all layers of the material.
        const uint32_t flags = (m.flags2 & 0x8) ? GR_TEXTURE_NO_MIPMAPS : 0;
        for (unsigned i = m.firstLayer; i < m.firstLayer + m.layerCount; ++i)
            load(l.texSource[i], l.texPathIndex[i], flags);
    }
    for (const MdlBinaryLayer& layer : g->m_binaryMtls.layers)
        load(layer.texSource, layer.texPathIndex, 0);
}

void MtlSetBuild(ModelGeometry* g, uint32_t key, const HGrTexture slotTexs[MODEL_NUM_TEX_BLITIDS],
                 unsigned texAnimCount, ModelMtlSet** set, uint32_t* instanceFlags) {
    ASSERT_TEXT(slotTexs, "blitTexs");
    MakeBuiltins();
    const uint32_t creation = CreationFlags(*instanceFlags);
    ModelMtlSet* found = Find(g, key, slotTexs, creation);
    if (found) {
        // A set with count zero is on the unused list and must leave it before it gains a user, or
        // MtlSetExpire would destroy it in use. The count is raised only for a set that was found,
        // so a new one has to start out counting its first user.
        if (!found->refCount)
            found->unusedLink.Unlink();
        ++found->refCount;
    } else {
        found = Create(g, key, slotTexs, texAnimCount, creation);
        g->m_lMtls.Link(found);
    }
    // The old set is released only after the new one is held. If both are the same set, its count
    // goes 1, 2, 1 and never touches the unused list. The old flags are cleared before the new
    // ones are raised, so a flag both sets want stays on.
    if (*set) {
        *instanceFlags &= ~(*set)->resultFlags;
        MtlSetRelease(g, *set);
    }
    *instanceFlags |= found->resultFlags;
    *set = found;
}

void MtlSetRelease(ModelGeometry* g, ModelMtlSet* set) {
    ASSERT_TEXT(set->refCount, "mtl->refCount");
    ASSERT_TEXT(set->geometryLink.IsLinked(), "m_lMtls.IsLinked(mtl)");
    (void)g;
    // The set keeps its place in the geometry's list, so the same look asked for again within the
    // waiting time costs no rebuild.
    if (--set->refCount)
        return;
    set->releaseTime = s_unusedClock;
    s_unused.Link(set);
}

void MtlSetExpire(int32_t ticks) {
    // Zero or negative ticks do not move the clock, but the loop below still runs. A set released
    // at 500000 goes once the clock reaches 1500000.
    if (ticks > 0)
        s_unusedClock += ticks;  // 64-bit: it never wraps
    while (ModelMtlSet* set = s_unused.Head()) {
        if (s_unusedClock - set->releaseTime < UNUSED_TICKS)
            break;
        Destroy(set);
    }
}

void MtlSetFlushUnused() {
    // Age is ignored here, and sets still in use are not on this list and stay.
    while (ModelMtlSet* set = s_unused.Head())
        Destroy(set);
}

void ModelMtlSetsClear(ModelGeometry* g) {
    // Destroy asserts that a set has no users, so all instances of the geometry must have released
    // theirs before this. The loop ends because a deleted set leaves the list. Sets go before the
    // textures their materials were built with.
    while (ModelMtlSet* set = g->m_lMtls.Head())
        Destroy(set);
    for (HGrTexture& texture : g->m_baseTexs)
        HandleCloseSafe(HandleToRec(texture));
    g->m_baseTexs.Clear();
    for (HGrTexture& texture : g->m_mipViewTexs)
        HandleCloseSafe(HandleToRec(texture));
    g->m_mipViewTexs.Clear();
    for (unsigned i = 0; i < MODEL_NUM_TEX_BLITIDS; ++i) {
        HandleCloseSafe(HandleToRec(g->m_slotTexs[i]));
        HandleCloseSafe(HandleToRec(g->m_slotTexs2[i]));
        // Cleared to null so that a later MtlSetLoadTextures would load the slots again.
        g->m_slotTexs[i] = g->m_slotTexs2[i] = nullptr;
    }
}

void ModelTexShutdown() {
    ModelEffectsShutdown();
    // Unused sets are destroyed while the built-ins still exist, as their materials may be
    // duplicates of them.
    MtlSetFlushUnused();
    MtlFormsShutdown();
    if (!s_builtins.made)
        return;
    for (HGrTexture texture : {s_builtins.black, s_builtins.missing, s_builtins.white})
        HandleCloseSafe(HandleToRec(texture));
    for (HGrMaterial material : {s_builtins.error, s_builtins.flat})
        HandleCloseSafe(HandleToRec(material));
    s_builtins = Builtins();
}

HGrTexture ModelTexWhite() {
    MakeBuiltins();
    // The caller gets a handle of its own to close, and the built-in stays open.
    return HandleFromRec<HGrTexture>(HandleDuplicate(HandleToRec(s_builtins.white)));
}

HGrTexture ModelTexCreateWhite(uint32_t textureFlags) {
    // The levels are 4x4, 2x2 and 1x1. DXT1 stores blocks of 4x4 texels in 8 bytes, so each level
    // is a single block.
    const unsigned LEVELS = 3;
    void** bits = GrImageAlloc(GR_FORMAT_DXT1, {4, 4}, LEVELS, nullptr);
    for (unsigned level = 0; level < LEVELS; ++level) {
        uint8_t* block = (uint8_t*)bits[level];
        LePut16(block, 0xFFFF);
        LePut16(block + 2, 0xFFFF);
        // With two equal end colours DXT1 is in its three-colour mode, where index 3 means
        // transparent black. These bits give all 16 texels index 2, the average of two whites, so
        // the block is opaque white.
        LePut32(block + 4, 0xAAAAAAAA);
    }
    // The ownership flag hands the image memory to the texture, so it is not freed here.
    return GrTextureCreate(bits, GR_FORMAT_DXT1, {4, 4}, LEVELS, textureFlags | GR_TEXTURE_TRANSFER_OWNERSHIP);
}

// The constant each slot's rectangle goes to: the glow's slot feeds the glow
// program's colour.
static const char* const TEXTURE_RECT_CONSTANTS[MODEL_NUM_TEX_BLITIDS] = {
    "mdlTexRect0", "mdlTexRect1", "mdlTexRect2", "mdlTexRect3", "mdlTexRect4", "mdlGlowColor"};

static void ApplyTextureRects(ModelInstance* inst, uint32_t slots) {
    // Bit n stands for slot n. Slots that were never given a rectangle drop out, so their
    // constants keep what the material gave them.
    slots &= inst->m_texRectsSet;
    if (!slots || !inst->m_grModel)
        return;
    ModelForEachSubmodel(inst->m_geom, [&](unsigned submodel, EMdlPart, uint32_t, unsigned) {
        for (unsigned slot = 0; slot < MODEL_NUM_TEX_BLITIDS; ++slot)
            if (slots & 1u << slot)
                GrModelSetSubmodelConstant(inst->m_grModel, submodel, GrMatConstGet(TEXTURE_RECT_CONSTANTS[slot]),
                                           inst->m_texRects[slot]);
    });
}

void MtlSetApplyConstants(ModelInstance* inst, const ModelMtlSet* set) {
    ASSERT_TEXT(set && set == inst->m_mainMtls, "iMtls&&m_iOpaqueMtls");
    ModelForEachSubmodel(inst->m_geom, [&](unsigned submodel, EMdlPart, uint32_t mtl, unsigned) {
        // The submodel's material index picks the range, which works because AddRanges added one
        // range per material in the same order. Animated constants are not set here.
        const MdlConstRange& range = set->fixedRanges[mtl];
        for (uint32_t i = range.first; i < range.end; ++i)
            GrModelSetSubmodelConstant(inst->m_grModel, submodel, set->fixed[i].id, set->fixed[i].value);
    });
    // All slots are offered and the mask of set rectangles narrows them. They come after the
    // effect's values, so a rectangle wins where both name the same constant.
    ApplyTextureRects(inst, ~0u);
}

uint32_t ModelMainKey(const ModelInstance* inst) {
    // A debug mode outranks the effects: while one is on, the effect ids are kept but do not shape
    // the key.
    return inst->m_materialMode == MODEL_MODE_MIP_VIEW     ? MODEL_MTL_KEY_MIP_VIEW
           : inst->m_materialMode == MODEL_MODE_COMPLEXITY ? MODEL_MTL_KEY_COMPLEXITY
                                                           : ModelEffectKey(inst);
}

uint32_t ModelEffectKey(const ModelInstance* inst) {
    // The first id takes the lowest byte: ids 7, 3, 0, 0 give 0x0307, and no effects give 0, the
    // plain look. ModelAddEffect keeps the ids sorted, so the same effects added in another order
    // give the same key and can share a set.
    return (uint32_t)inst->m_effectIds[0] | (uint32_t)inst->m_effectIds[1] << 8 |
           (uint32_t)inst->m_effectIds[2] << 16 | (uint32_t)inst->m_effectIds[3] << 24;
}

HGrMaterial ModelMainMaterial(const ModelInstance* inst, unsigned mtlIndex) {
    ASSERT_TEXT(inst->m_mainMtls && mtlIndex < inst->m_mainMtls->mtls.Count(), "mtls[mtlIndex]");
    // The handle still belongs to the set and may be closed with it, so a caller that keeps it
    // longer needs a duplicate.
    return inst->m_mainMtls->mtls[mtlIndex];
}

unsigned ModelOffscreenCount() {
    return s_offscreen;
}

void ModelPushOffscreen(bool on) {
    // Adding (unsigned)-1 wraps round to a subtraction of 1. Calls must be paired, since an off
    // without an on would turn 0 into the largest count.
    s_offscreen += on ? 1 : (unsigned)-1;
}

void ModelSetOverbright(bool on) {
    if (on == s_overbright)
        return;
    // Unused sets hold binary materials made under the old setting and would otherwise be taken
    // back by Find. Sets in use are left as they are.
    MtlSetFlushUnused();
    s_overbright = on;
}

bool ModelGetOverbright() {
    return s_overbright;
}

void ModelSetTexQuality(unsigned quality) {
    s_texQuality = quality;
}

unsigned ModelGetTexQuality() {
    return s_texQuality;
}

HGrTexture MdlTexCreateDefault(uint32_t flags) {
    return GrTextureCreateSolidEx(MISSING_COLOR, flags);
}

namespace {

// Geosets and cloths take parameter 0 as their colour while the set asks for a tint.
void ApplyTint(ModelInstance* inst) {
    // The flag comes from the main set's result flags, so this has to follow MtlSetBuild when the
    // set changes.
    if (inst->m_flags & MODEL_FLAG_TINT)
        ModelApplyColours(inst);
}

// The instance's main set rebuilt for its effect key, the graphics model refreshed;
// with `extras` the tint and the effect's texture transform follow the new set.
void Rebuild(ModelInstance* inst, bool extras) {
    MtlSetBuild(inst->m_geom, ModelMainKey(inst), inst->m_slotTextures, inst->m_skel->m_texAnims.Count(),
                &inst->m_mainMtls, &inst->m_flags);
    // In the mip view and complexity modes the set is not built from the effects, so neither tint
    // nor transform is applied.
    if (extras && !inst->m_materialMode) {
        ApplyTint(inst);
        const uint32_t geometryFlags = inst->m_geom->m_geometryFlags;
        if ((inst->m_flags & MODEL_FLAG_EFFECT_TRANSFORM) &&
            !(geometryFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM)) {
            // The transform takes coordinates from -1..1 to 0..1 with y turned over: x -1 becomes
            // 0 and x 1 stays 1, while y 1 becomes 0.
            GrTransformIdentity(GR_TRANSFORM_TEXTURE);
            GrTransformTranslate(GR_TRANSFORM_TEXTURE, {0.5f, 0.5f, 0});
            GrTransformScale(GR_TRANSFORM_TEXTURE, {0.5f, -0.5f, 1});
            // The effect's transform sits behind the animated ones and a reserved identity: with 3
            // animations it is index 3, or 4 if the geometry reserves the identity.
            const unsigned index = inst->m_skel->m_texAnims.Count() +
                                   (geometryFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM ? 1 : 0);
            GrModelSetTextureTransform(inst->m_grModel, index);
        }
    }
    ModelApplyMaterials(inst);
    // The constants are read from the set that was just built; MtlSetApplyConstants asserts that
    // it is the instance's main one.
    MtlSetApplyConstants(inst, inst->m_mainMtls);
    inst->m_flags |= MODEL_FLAG_CHANGED;
}

// The instance whose effect ids change: only a built one has any.
ModelInstance* EffectTarget(HModel model, unsigned id) {
    // An id has to fit one byte of the key. For an instance that is not built the result is null,
    // and the callers then do nothing.
    ASSERT_TEXT(id <= 255, "id<=255");
    ModelInstance* inst = ModelFromHandle(model);
    return inst->m_flags & MODEL_FLAG_BUILT ? inst : nullptr;
}

}  // namespace

void ModelAddEffect(HModel model, unsigned id) {
    ModelInstance* inst = EffectTarget(model, id);
    if (!inst)
        return;
    uint8_t* ids = inst->m_effectIds;
    unsigned at = 0;
    // The ids are kept in falling order with zeros at the end. The search stops at the first id
    // that is not greater, which is either the same id or the place to insert.
    while (at < 4 && ids[at] > id)
        ++at;
    // Nothing changes if four greater ids fill the list or the id is there already. Id 0 ends here
    // too, as it equals the first empty place or finds none.
    if (at == 4 || ids[at] == id)
        return;
    // The last id falls out when the list is full: adding 6 to 9, 7, 5, 2 moves one byte and
    // leaves 9, 7, 6, 5.
    memmove(ids + at + 1, ids + at, 3 - at);
    ids[at] = (uint8_t)id;
    Rebuild(inst, true);
}

void ModelRemoveEffect(HModel model, unsigned id) {
    ModelInstance* inst = EffectTarget(model, id);
    if (!inst)
        return;
    uint8_t* ids = inst->m_effectIds;
    unsigned at = 0;
    while (at < 4 && ids[at] != id)
        ++at;
    // Id 0 would match an empty place, so it is turned away here.
    if (at == 4 || !id)
        return;
    // Closing the gap keeps the order: removing 7 from 9, 7, 5, 0 gives 9, 5, 0, 0. The last place
    // is then cleared, as the move leaves its old value there.
    memmove(ids + at, ids + at + 1, 3 - at);
    ids[3] = 0;
    Rebuild(inst, false);
}

void ModelSetBlitTexture(HModel model, unsigned slot, HGrTexture texture) {
    ASSERT_TEXT(slot < MODEL_NUM_TEX_BLITIDS, "blitTexId<MODEL_NUM_TEX_BLITIDS");
    ModelInstance* inst = ModelFromHandle(model);
    if (!(inst->m_flags & MODEL_FLAG_BUILT))
        return;
    ModelGeometry* g = inst->m_geom;
    for (ModelMtlSet** set : {&inst->m_mainMtls, &inst->m_altMtls}) {
        // The flags are cleared by hand because the pointers become null, and MtlSetBuild clears
        // old flags only when it is given an old set.
        inst->m_flags &= ~(*set)->resultFlags;
        MtlSetRelease(g, *set);
        *set = nullptr;
    }
    HandleCloseSafe(HandleToRec(inst->m_slotTextures[slot]));
    // The instance keeps a handle of its own and the caller still has to close the one passed in.
    // Null empties the slot, which the next call fills again from the model's file unless slot
    // loading is off.
    inst->m_slotTextures[slot] = texture ? HandleFromRec<HGrTexture>(HandleDuplicate(HandleToRec(texture))) : nullptr;
    MtlSetLoadTextures(g, inst->m_flags & MODEL_CREATE_HIGH_DETAIL_TEXTURES, inst->m_slotTextures, inst->m_flags);
    // The alternate set's result flags go to this scratch word and do not reach the instance.
    uint32_t scratch = 0;
    MtlSetBuild(g, MODEL_MTL_KEY_ALTERNATE, inst->m_slotTextures, inst->m_skel->m_texAnims.Count(), &inst->m_altMtls,
                &scratch);
    Rebuild(inst, false);
}

namespace {

// Whether the slot's textures can be drawn into. A model file may name a cube
// texture for a slot, which nothing modifies: the slot is passed over, logged
// once for the model file.
bool SlotModifiable(const ModelInstance* inst, unsigned slot, HGrTexture texture) {
    if (GrTextureIsModifiable(texture))
        return true;
    ModelGeometry* g = inst->m_geom;
    // One bit per slot, kept on the geometry, so the warning is not repeated for its other
    // instances.
    if (!(g->m_fixedSlotsLogged & (1u << slot))) {
        g->m_fixedSlotsLogged |= (uint8_t)(1u << slot);
        LogPrintf(LOG_WARNING, L"Model '%s': the texture of slot %u cannot be modified", g->Name(), slot);
    }
    return false;
}

}  // namespace

void ModelGetTexture(HModel model, unsigned slot, HGrTexture* texture, HGrTexture* source) {
    ASSERT_TEXT(slot < MODEL_NUM_TEX_BLITIDS, "blitTexId < MODEL_NUM_TEX_BLITIDS");
    const ModelInstance* inst = ModelFromHandle(model);
    auto duplicate = [](HGrTexture t) {
        return t ? HandleFromRec<HGrTexture>(HandleDuplicate(HandleToRec(t))) : nullptr;
    };
    // Either output may be null if it is not wanted. Handles given out are duplicates for the
    // caller to close; the result is null for an empty slot or one that cannot be modified.
    if (texture) {
        HGrTexture own = inst->m_slotTextures[slot];
        const HGrTexture file = inst->m_geom->m_slotTexs[slot];
        // A clone shares the file's texels until it is written, and a write
        // parts it from them and from the materials built with them: drawn
        // into, the slot gets texels of its own, which the materials take.
        if (own && file && (inst->m_flags & MODEL_FLAG_BUILT) && SlotModifiable(inst, slot, own) &&
            IGrTextureFromHandle(own) == IGrTextureFromHandle(file)) {
            HGrTexture copy = GrTextureClone(file);
            GrTextureCopy(copy, {0, 0}, file, 0);
            ModelSetBlitTexture(model, slot, copy);
            // ModelSetBlitTexture took a duplicate, so this handle is done with. The slot is read
            // again because its old handle was closed in that call.
            HandleClose(HandleToRec(copy));
            own = inst->m_slotTextures[slot];
        }
        *texture = own && SlotModifiable(inst, slot, own) ? duplicate(own) : nullptr;
    }
    // This is the slot's second texture, loaded from the path after the slot's own; it is null if
    // the model asked for none.
    if (source)
        *source = duplicate(inst->m_geom->m_slotTexs2[slot]);
}

void ModelRefreshTexture(HModel model, unsigned slot) {
    ASSERT_TEXT(slot < MODEL_NUM_TEX_BLITIDS, "blitTexId < MODEL_NUM_TEX_BLITIDS");
    const ModelInstance* inst = ModelFromHandle(model);
    const HGrTexture own = inst->m_slotTextures[slot];
    const HGrTexture file = inst->m_geom->m_slotTexs[slot];
    // Copies the file's texels back over whatever was drawn into the slot. If either texture
    // cannot be modified, nothing is copied.
    if (own && file && SlotModifiable(inst, slot, own) && SlotModifiable(inst, slot, file))
        GrTextureCopy(own, {0, 0}, file, 0);
}

void ModelSetTextureRect(HModel model, unsigned slot, const float rect[4]) {
    ASSERT(slot < MODEL_NUM_TEX_BLITIDS && rect);
    ModelInstance* inst = ModelFromHandle(model);
    memcpy(inst->m_texRects[slot], rect, sizeof(inst->m_texRects[slot]));
    // The rectangle is stored even before the instance is built; MtlSetApplyConstants then applies
    // it with the first main set it is called for.
    inst->m_texRectsSet |= (uint8_t)(1u << slot);
    if (inst->m_flags & MODEL_FLAG_BUILT)
        ApplyTextureRects(inst, 1u << slot);
}

bool ModelGetTextureRect(HModel model, unsigned slot, float rect[4]) {
    ASSERT(slot < MODEL_NUM_TEX_BLITIDS && rect);
    const ModelInstance* inst = ModelFromHandle(model);
    // The output is filled in any case, and the return value tells whether a rectangle was ever
    // set for the slot.
    memcpy(rect, inst->m_texRects[slot], sizeof(inst->m_texRects[slot]));
    return (inst->m_texRectsSet & 1u << slot) != 0;
}

void ModelSetParam(HModel model, unsigned index, const float value[4]) {
    ModelInstance* inst = ModelFromHandle(model);
    ASSERT_TEXT(index < 4, "No valid case for switch variable 'param'");
    memcpy(inst->m_params[index], value, sizeof(inst->m_params[index]));
    // Before the build the value is only stored.
    if (!(inst->m_flags & MODEL_FLAG_BUILT))
        return;
    // Parameter 0 takes effect at once if the look is tinted, and parameter 3 asks for the
    // materials to be reapplied. Parameters 1 and 2 are just stored here.
    if (index == 0)
        ApplyTint(inst);
    else if (index == 3)
        inst->m_flags |= MODEL_FLAG_REAPPLY;
}
