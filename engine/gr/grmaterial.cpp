/*
 * Builds materials and texture sets as shared objects, so that equal requests end up with the same
 * one. A maker fills in a candidate, and ShareMaterial either inserts it in a hash table or
 * deletes it in favour of an equal material, then wraps the result in a handle. Texture sets are
 * shared first, through IGrTextureSetGet, which lets material keys compare set pointers instead of
 * textures. File materials have their own table and start unfinalized, so most getters call
 * IGrMaterialFinalize before reading the shader. The Ddi functions at the end look up sets and
 * shaders by id.
 */
#include "engine/gr/grmaterial.h"

#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/grmatpriv.h"
#include "engine/gr/grtexturei.h"

namespace {

// Texture sets are the same when they hold the same objects in the same order.
struct TextureSetKey {
    const CGrIdObject* const* textures;
    unsigned count;
};

// The table links sets through their own m_link and holds no reference; a set takes itself out in
// its destructor.
THashTable<CGrTextureSet, CGrTextureSet>& TextureSets() {
    static THashTable<CGrTextureSet, CGrTextureSet> s_table(&CGrTextureSet::m_link);
    return s_table;
}

// Materials are the same by texture set, shader, flags and (but for file
// materials) sort order; file materials have their own table.
THashTable<CGrMaterial, CGrMaterial>& Materials(bool file) {
    // The flag serves as the index, file materials being entry 1. Both tables link through the
    // same m_link, so a material can be in only one of them.
    static THashTable<CGrMaterial, CGrMaterial> s_tables[2] = {THashTable<CGrMaterial, CGrMaterial>(&CGrMaterial::m_link),
                                                               THashTable<CGrMaterial, CGrMaterial>(&CGrMaterial::m_link)};
    return s_tables[file];
}

// Must cover no field that FindMaterial ignores, or equal materials would hash apart; that is why
// file materials put 0 in place of the sort order. All four elements have pointer width, so no
// padding bytes get into the hash.
unsigned MaterialHash(const CGrMaterial* m) {
    const uintptr_t key[4] = {(uintptr_t)m->m_textureSet, (uintptr_t)m->m_shader, m->m_flags,
                              m->m_fileTable ? 0u : m->m_sortOrder};
    return HashData(key, sizeof(key));
}

CGrMaterial* FindMaterial(const CGrMaterial& candidate) {
    THashTable<CGrMaterial, CGrMaterial>& table = Materials(candidate.m_fileTable);
    return table.FindIf(MaterialHash(&candidate), [&candidate](const CGrMaterial* m) {
        return m->m_textureSet == candidate.m_textureSet && m->m_shader == candidate.m_shader &&
               m->m_flags == candidate.m_flags && (candidate.m_fileTable || m->m_sortOrder == candidate.m_sortOrder);
    });
}

// Makes a new handle each time, so callers that share a material still close their own handles.
HGrMaterial MakeHandle(CGrMaterial* material) {
    ASSERT(PropIsInteractive());
    return HandleFromRec<HGrMaterial>(HandleCreate(material, "HGrMaterial", HANDLE_KEY_GRMATERIAL, nullptr, nullptr));
}

// Shares the candidate (the caller's new object) or an equal existing one.
HGrMaterial ShareMaterial(CGrMaterial* candidate) {
    if (CGrMaterial* existing = FindMaterial(*candidate)) {
        // The candidate owns a reference to its texture set and shader, and its destructor gives
        // them back. The existing material keeps its own.
        delete candidate;
        return MakeHandle(existing);
    }
    Materials(candidate->m_fileTable).Insert(candidate, MaterialHash(candidate));
    return MakeHandle(candidate);
}

// Turns the default into a real order and replaces an unsuitable one, logging an error instead of
// failing. A translucent material asking for 2 gets 11, and an opaque one asking for 11 gets 2.
unsigned ResolveSortOrder(unsigned sortOrder, uint32_t materialFlags, bool translucent) {
    ASSERT(sortOrder < GR_SORTS);
    if (sortOrder == GR_SORT_DEFAULT) {
        // The order of the tests matters when several stencil flags are set: increment wins over
        // decrement, and decrement over test.
        if (materialFlags & GR_MATERIAL_STENCIL_INCREMENT)
            return 12;
        if (materialFlags & GR_MATERIAL_STENCIL_DECREMENT)
            return 13;
        if (materialFlags & GR_MATERIAL_STENCIL_TEST)
            return 14;
        return translucent ? 11 : 2;
    }
    if (translucent && sortOrder >= 1 && sortOrder <= 3) {
        LogPrintf(LOG_ERROR, "Sort order %u not valid for translucent material", sortOrder);
        return 11;
    }
    // Orders 12 to 14 are the ones the stencil flags select above, so an opaque material may also
    // name them outright.
    const bool opaqueOrder = (sortOrder >= 1 && sortOrder <= 3) || (sortOrder >= 12 && sortOrder <= 14);
    if (!translucent && !opaqueOrder) {
        LogPrintf(LOG_ERROR, "Sort order %u not valid for opaque material", sortOrder);
        return 2;
    }
    return sortOrder;
}

// The fallback of a shader that cannot deliver a pass: opaque vertex colour.
const GrStageDef DEFAULT_PASS[2] = {
    {GR_STAGEARG_COLOR1_DIFFUSE, GR_TEXOP_LOAD, GR_TEXOP_KEEP, 0, -1, 0, -1, {-1, -1}},
    {0, GR_TEXOP_LOAD, GR_TEXOPS, 0, -1, 0, -1, {-1, -1}},
};

}  // namespace

CGrTextureSet::~CGrTextureSet() {
    // Unlinks before the textures go, so the table cannot find a set that is half destroyed.
    m_link.Unlink();
    for (CGrIdObject* texture : m_textures)
        texture->Release();
}

// Ids are cached and fetched again only when the global generation has moved on. The result refers
// to the set's own array, which a later refresh overwrites in place.
const TArray<int>& CGrTextureSet::GetIds() {
    const unsigned generation = IGrTextureGetIdGeneration();
    if (generation != m_generation) {
        m_generation = generation;
        for (unsigned i = 0; i < m_textures.Count(); ++i)
            m_ids[i] = m_textures[i]->GetId();
    }
    return m_ids;
}

bool CGrTextureSet::AllLoaded() {
    // Once true, the answer is kept and the textures are not asked again. An empty set counts as
    // loaded, and after the first texture that is not ready the others are not queried.
    if (!m_allLoaded) {
        m_allLoaded = true;
        for (CGrIdObject* texture : m_textures)
            m_allLoaded = m_allLoaded && static_cast<CIGrTexture*>(texture)->IsReady();
    }
    return m_allLoaded;
}

CGrTextureSet* IGrTextureSetGet(unsigned count, CGrIdObject* const textures[]) {
    THashTable<CGrTextureSet, CGrTextureSet>& table = TextureSets();
    // Hashes the pointers themselves, so the same textures in another order make a different set.
    const unsigned hash = HashData(textures, count * (unsigned)sizeof(textures[0]));
    if (CGrTextureSet* set = table.FindIf(hash, [count, textures](const CGrTextureSet* s) {
            // The count is compared first, which keeps memcmp from reading past a shorter array.
            return s->m_textures.Count() == count && !memcmp(s->m_textures.Ptr(), textures, count * sizeof(textures[0]));
        })) {
        set->AddRef();
        return set;
    }
    CGrTextureSet* set = new CGrTextureSet;
    set->m_textures.SetCountExact(count);
    set->m_ids.SetCountExact(count);
    for (unsigned i = 0; i < count; ++i) {
        // This reference belongs to the set and is released in its destructor.
        textures[i]->AddRef();
        set->m_textures[i] = textures[i];
        set->m_ids[i] = textures[i]->GetId();
        // The bit number wraps at 32 to keep the shift in range, so texture 33 shares bit 1 with
        // texture 1.
        if (static_cast<CIGrTexture*>(textures[i])->GetType() == DDI_TEXTURE_CUBE)
            set->m_cubeMask |= 1u << (i % 32);
    }
    // Stored along with the ids just read, so the first GetIds need not fetch them again.
    set->m_generation = IGrTextureGetIdGeneration();
    set->Register(DDI_TEXTURE_SET);
    table.Insert(set, hash);
    // Matches the AddRef for a set that was found, so the caller owes one Release either way.
    set->AddRef();
    return set;
}

uint32_t IGrMaterialMapFlags(uint32_t materialFlags, unsigned sortOrder) {
    struct Mapping {
        uint32_t material;
        uint32_t shader;
    };
    // A material flag may appear in two rows and then adds both shader bits: 0x400 gives 0x800 and
    // 0x20000000. The creation mask at the end decides which of the gathered bits remain.
    static const Mapping MAP[] = {
        {0x1, 0x2},          {0x200000, GR_SHADER_CULL_CW}, {0x8, 0x20},          {0x10, 0x40},
        {0x20, 0x80},        {0x40, 0x100},                 {0x400, 0x800},       {0x4000, 0x1000},
        {0x8000, 0x8000},    {0x100000, 0x800000},          {0x200000, 0x1000000}, {0x400000, 0x2000000},
        {0x8000, 0x20000000}, {0x400, 0x20000000},
    };
    uint32_t flags = 0;
    for (const Mapping& m : MAP)
        if (materialFlags & m.material)
            flags |= m.shader;
    const uint32_t stencil = GR_MATERIAL_STENCIL_INCREMENT | GR_MATERIAL_STENCIL_DECREMENT | GR_MATERIAL_STENCIL_TEST;
    // This bit is passed on only when none of the three stencil flags is set.
    if ((materialFlags & 0x10000) && !(materialFlags & stencil))
        flags |= 0x10000;
    // Leaves exactly one culling mode before the final mask. Disabling wins over the clockwise bit
    // from the table, and counter-clockwise is the default.
    if (materialFlags & GR_MATERIAL_DISABLE_CULLING)
        flags = (flags & ~GR_SHADER_CULL_CW) | GR_SHADER_CULL_NONE;
    else if (!(flags & GR_SHADER_CULL_CW))
        flags |= GR_SHADER_CULL_CCW;
    if (sortOrder == 1)
        flags |= GR_SHADER_SORT_ONE;
    return flags & GR_SHADER_CREATION_MASK;
}

CGrMaterial::~CGrMaterial() {
    m_link.Unlink();
    if (m_textureSet)
        m_textureSet->Release();
    if (m_shader)
        m_shader->Release();
}

// Takes over the caller's references to the set and the shader; none are added here, and the
// material's destructor releases them.
HGrMaterial IGrMaterialMake(CGrTextureSet* set, CGrMaterialShader* shader, uint32_t materialFlags,
                            unsigned sortOrder) {
    const bool translucent = shader->m_flags & GR_SHADER_TRANSLUCENT;
    CGrMaterial* material = new CGrMaterial;
    material->m_textureSet = set;
    material->m_shader = shader;
    // Resolved before the lookup, so an opaque material without stencil flags that asks for the
    // default shares the object of one that asks for 2.
    material->m_sortOrder = ResolveSortOrder(sortOrder, materialFlags, translucent);
    // Cleared before the flags become part of the key, so with such a shader, materials that
    // differ only in these bits are shared.
    if (!(shader->m_flags & GR_SHADER_ORDER_DEPENDENT))
        materialFlags &= ~(0x20000u | 0x40000u | 0x80000u);
    material->m_flags = materialFlags;
    return ShareMaterial(material);
}

HGrMaterial IGrMaterialMakeFile(CGrTextureSet* set, CGrMaterialShader* shader, uint32_t materialFlags) {
    CGrMaterial* material = new CGrMaterial;
    material->m_textureSet = set;
    material->m_shader = shader;
    material->m_sortOrder = 2;
    material->m_flags = materialFlags;
    // Has to be set before ShareMaterial, which chooses both the table and the form of the key by
    // it.
    material->m_fileTable = true;
    material->m_finalized = false;
    return ShareMaterial(material);
}

// Takes over the caller's reference to the new shader. The shader is part of the hash, so the
// material must be inserted again or later lookups would miss it. No equal material is searched
// for, because existing handles already refer to this object.
void IGrMaterialSetShader(CGrMaterial* material, CGrMaterialShader* shader) {
    material->m_shader->Release();
    material->m_shader = shader;
    THashTable<CGrMaterial, CGrMaterial>& table = Materials(material->m_fileTable);
    table.Insert(material, MaterialHash(material));
}

CGrMaterial* IGrMaterialFromHandle(HGrMaterial material) {
    CGrMaterial* ptr = static_cast<CGrMaterial*>(HandleGetObject(HandleToRec(material), HANDLE_KEY_GRMATERIAL));
    ASSERT(ptr);
    return ptr;
}

// Replaces the contents of out with unreferenced pointers, in the given order; IGrTextureSetGet
// adds references of its own. The text is the message shown when a handle yields no texture.
void IGrMaterialGetTextures(unsigned count, const HGrTexture textures[], TArray<CGrIdObject*>* out,
                            const char* text) {
    out->SetCount(0);
    for (unsigned i = 0; i < count; ++i) {
        CGrIdObject* texture = IGrTextureFromHandle(textures[i]);
        ASSERT_TEXT(texture, text);
        out->Add(texture);
    }
}

HGrMaterial GrMaterialDuplicate(HGrMaterial material) {
    // Called only for its check of the handle; the result is dropped.
    IGrMaterialFromHandle(material);
    return HandleFromRec<HGrMaterial>(HandleDuplicate(HandleToRec(material)));
}

void GrMaterialClose(HGrMaterial material) {
    HandleClose(HandleToRec(material));
}

void IGrMaterialGetRenderInfo(CGrMaterial* ptr, GrMaterialRenderInfo* info) {
    // Must come first, since a file material starts with a provisional sort order and is not yet
    // finalized.
    IGrMaterialFinalize(ptr);
    ASSERT_TEXT(ptr->m_sortOrder != GR_SORT_DEFAULT, "m_sortOrder != GR_SORT_DEFAULT");
    ASSERT_TEXT(ptr->m_shader, "m_shader");
    info->shaderId = ptr->m_shader->GetId();
    info->shaderFlags = ptr->m_shader->m_flags;
    info->textureSetId = ptr->m_textureSet->GetId();
    info->materialFlags = ptr->m_flags;
    info->sortOrder = ptr->m_sortOrder;
}

void GrMaterialGetRenderInfo(HGrMaterial material, GrMaterialRenderInfo* info) {
    IGrMaterialGetRenderInfo(IGrMaterialFromHandle(material), info);
}

// Never finalizes, so it is cheap to ask repeatedly. Without the wait flag a valid material is
// ready at once, even if its textures are still loading; with the flag it must be finalized and
// have all of them loaded.
bool IGrMaterialIsReady(const CGrMaterial* ptr) {
    if (!ptr->m_valid)
        return false;
    if (!(ptr->m_flags & GR_MATERIAL_WAIT_FOR_TEXTURES))
        return true;
    if (!ptr->m_finalized)
        return false;
    return ptr->m_textureSet->AllLoaded();
}

bool GrMaterialIsReady(HGrMaterial material) {
    return IGrMaterialIsReady(IGrMaterialFromHandle(material));
}

bool GrMaterialIsValid(HGrMaterial material) {
    CGrMaterial* ptr = IGrMaterialFromHandle(material);
    // Unlike the ready test, this finalizes the material before reading the flag.
    IGrMaterialFinalize(ptr);
    return ptr->m_valid;
}

unsigned IGrMaterialGetTexArrayRange(CGrMaterial* ptr) {
    IGrMaterialFinalize(ptr);
    return ptr->m_shader->m_texArrayRange;
}

unsigned GrMaterialGetTexArrayRange(HGrMaterial material) {
    return IGrMaterialGetTexArrayRange(IGrMaterialFromHandle(material));
}

unsigned IGrMaterialGetTexTransformRange(CGrMaterial* ptr) {
    IGrMaterialFinalize(ptr);
    return ptr->m_shader->m_texTransformRange;
}

unsigned GrMaterialGetTexTransformRange(HGrMaterial material) {
    return IGrMaterialGetTexTransformRange(IGrMaterialFromHandle(material));
}

void IGrMaterialPreloadTextures(CGrMaterial* ptr, int deviceIndex, unsigned detailLevel, float depth) {
    ASSERT(detailLevel < 4);
    // Goes through GetIds rather than the stored array so that stale ids are refreshed before the
    // preload. The shader's mask for the detail level, 0 to 3, is passed along with them.
    const TArray<int>& ids = ptr->m_textureSet->GetIds();
    IGrIdPreload(deviceIndex, ids.Count(), ids.Ptr(), ptr->m_shader->GetDetailMask(detailLevel), depth);
}

void GrMaterialPreloadTextures(HGrMaterial material, int deviceIndex, unsigned detailLevel, float depth) {
    IGrMaterialPreloadTextures(IGrMaterialFromHandle(material), deviceIndex, detailLevel, depth);
}

void IGrMaterialEndFrame() {
    IGrMatFilePoll();
}

// The pointer handed out leads into the set's own array, so it must not outlive the set, and a
// later id refresh changes its contents.
void DdiMaterialGetInfo(int textureSetId, unsigned* count, const int** textureIds) {
    CGrTextureSet* set = GrIdGet<CGrTextureSet>(DDI_TEXTURE_SET, textureSetId);
    const TArray<int>& ids = set->GetIds();
    *count = ids.Count();
    *textureIds = ids.Ptr();
}

// stageCount[pass] holds the room in stages on entry and the number of stages on return. Returns 1
// for a pass delivered by the shader and 0 for the default pass, which is marked as the last so
// that the caller asks for no more.
unsigned DdiProgramGetPass(int shaderId, unsigned pass, uint32_t* shaderFlags, unsigned stageCount[],
                           GrStageDef stages[], bool* isLast) {
    CGrMaterialShader* shader = GrIdGet<CGrMaterialShader>(DDI_MATERIAL_SHADER, shaderId);
    ASSERT(stageCount[pass] >= 2);  // room for the default pass
    *shaderFlags = shader->m_flags;
    if (shader->GetPass(pass, stageCount, stages, isLast))
        return 1;
    stageCount[pass] = 2;
    stages[0] = DEFAULT_PASS[0];
    stages[1] = DEFAULT_PASS[1];
    *isLast = true;
    return 0;
}

unsigned DdiProgramIsBinary(int shaderId) {
    return GrIdGet<CGrMaterialShader>(DDI_MATERIAL_SHADER, shaderId)->IsBinary();
}
