// The objects behind materials, shared by the material modules of the
// graphics layer: texture sets, material shaders of four kinds, materials.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/hash.h"
#include "engine/gr/grid.h"
#include "engine/gr/grmaterial.h"

// The textures a material samples, in order (DDI kind 0, shared).
class CGrTextureSet : public CGrIdObject {
public:
    ~CGrTextureSet() override;
    // The texture ids, refreshed when a texture was rebuilt since the last look.
    const TArray<int>& GetIds();
    bool AllLoaded();

    TArray<CGrIdObject*> m_textures;  // referenced
    TArray<int> m_ids;
    uint32_t m_cubeMask = 0;
    unsigned m_generation = 0;
    bool m_allLoaded = false;
    THashLink m_link;
};

// Shared texture set of these textures (one more reference on it).
CGrTextureSet* IGrTextureSetGet(unsigned count, CGrIdObject* const textures[]);

enum EGrShaderKind : unsigned {
    GR_SHADER_KIND_STAGED,
    GR_SHADER_KIND_LAYERED,
    GR_SHADER_KIND_PROGRAM,
    GR_SHADER_KIND_FILE,
};

// The description of a material as passes of stages (DDI kind 7, shared).
class CGrMaterialShader : public CGrIdObject {
public:
    explicit CGrMaterialShader(EGrShaderKind kind) : m_kind(kind) {}
    // Writes pass `pass` into stages (terminator included); stageCount[pass]
    // holds the capacity on entry. False when the pass needs more.
    virtual bool GetPass(unsigned pass, unsigned stageCount[], GrStageDef stages[], bool* isLast) = 0;
    virtual uint32_t GetDetailMask(unsigned level) {
        (void)level;
        return 0xFFFFFFFF;
    }
    virtual bool IsBinary() const { return false; }

    const EGrShaderKind m_kind;
    uint32_t m_flags = 0;
    unsigned m_texArrayRange = 0;
    unsigned m_texTransformRange = 0;
    THashLink m_link;
};

// The shared shader equal to the candidate (which is then deleted), or the
// candidate itself, registered by registerNew. One reference for the caller
// either way. T offers Hash() and Equals().
template <class T, class FRegister>
T* IGrShaderShare(THashTable<T, T>& table, T* candidate, FRegister registerNew) {
    const unsigned hash = candidate->Hash();
    if (T* shader = table.FindIf(hash, [candidate](const T* s) { return s->Equals(*candidate); })) {
        delete candidate;
        shader->AddRef();
        return shader;
    }
    table.Insert(candidate, hash);
    registerNew(candidate);
    candidate->AddRef();
    return candidate;
}

// The shader flags that material flags map to.
uint32_t IGrMaterialMapFlags(uint32_t materialFlags, unsigned sortOrder);
// Derives the ranges and flags of a shader made from a full description of
// passes (the staged and program kinds) and gives it its DDI id.
void IGrShaderRegisterPasses(CGrMaterialShader* shader, const TArray<unsigned>& stageCount,
                             const TArray<GrStageDef>& stages);

// The object behind HGrMaterial.
class CGrMaterial : public CHandleObject {
public:
    ~CGrMaterial() override;

    CGrTextureSet* m_textureSet = nullptr;  // referenced
    CGrMaterialShader* m_shader = nullptr;  // referenced
    uint32_t m_flags = 0;
    unsigned m_sortOrder = 0;
    bool m_finalized = true;
    bool m_valid = true;
    bool m_fileTable = false;
    THashLink m_link;
};

// Resolves the sort order against the shader, shares the material and makes
// its handle. Takes over the caller's references on set and shader.
HGrMaterial IGrMaterialMake(CGrTextureSet* set, CGrMaterialShader* shader, uint32_t materialFlags,
                            unsigned sortOrder);
// The file kind's: the material table of file materials, sort order as given.
HGrMaterial IGrMaterialMakeFile(CGrTextureSet* set, CGrMaterialShader* shader, uint32_t materialFlags);
CGrMaterial* IGrMaterialFromHandle(HGrMaterial material);
// What the handle calls do, for holders of the object (models).
void IGrMaterialGetRenderInfo(CGrMaterial* material, GrMaterialRenderInfo* info);
bool IGrMaterialIsReady(const CGrMaterial* material);
unsigned IGrMaterialGetTexArrayRange(CGrMaterial* material);
unsigned IGrMaterialGetTexTransformRange(CGrMaterial* material);
void IGrMaterialPreloadTextures(CGrMaterial* material, int deviceIndex, unsigned detailLevel, float depth);
// Looks up the texture handles; a missing one is fatal.
void IGrMaterialGetTextures(unsigned count, const HGrTexture textures[], TArray<CGrIdObject*>* out,
                            const char* text);
// Makes a file material ready to use (the file kind's; nothing for others).
void IGrMaterialFinalize(CGrMaterial* material);
// Moves a material to another shader (the material's table entry follows).
void IGrMaterialSetShader(CGrMaterial* material, CGrMaterialShader* shader);
