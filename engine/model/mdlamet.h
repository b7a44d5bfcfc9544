// Inside the model system: the effect tables read from effect files and the
// lookups the material sets make in them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/ospath.h"
#include "engine/model/model.h"

// Bounds-checked reads of an effect file's bytes: positions are offsets from
// the file's start, references self-relative 32-bit offsets.
class CAmetView {
public:
    CAmetView(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool U32(size_t at, uint32_t* value) const;
    // The position the reference at `at` leads to, with `bytes` there in the file.
    bool Ref(size_t at, size_t bytes, size_t* target) const;
    bool Array(size_t at, uint32_t count, unsigned size, size_t* target) const;
    // A zero-terminated UTF-16 text the reference leads to, inside the file.
    bool String(size_t at, const wchar_t** text) const;
    // And an 8-bit one.
    bool String8(size_t at, const char** text) const;

private:
    const uint8_t* m_data;
    size_t m_size;
};

// Header flag: references are archive file ids (clear: paths under the art root).
const uint32_t MDL_EFFECT_FLAG_FILE_IDS = 0x1;

struct MdlEffectTable {
    TArray<uint8_t> bytes;  // the whole file, its records converted in place
    const uint8_t* header = nullptr;  // null while no file is loaded
    uint32_t flags = 0, effectCount = 0, materialKeyCount = 0;
    size_t keys = 0, records = 0, materialKeys = 0, materialTables = 0;
    TArray<uint8_t> effectOk;  // per effect: its record is whole
    TArray<HGrTexture> textures, colors;

    CAmetView View() const { return CAmetView(bytes.Ptr(), bytes.Count()); }
};

// One layered material's layers while it is built: its own, then an effect's.
const unsigned MDL_MAX_LAYERS = 16;
struct MdlLayerList {
    unsigned n = 0;
    HGrTexture textures[MDL_MAX_LAYERS + 1];
    int ops[MDL_MAX_LAYERS + 1];
    uint32_t flags[MDL_MAX_LAYERS + 1];
    int coords[MDL_MAX_LAYERS + 1];
    int transforms[MDL_MAX_LAYERS + 1];
};

// A binary material's replacement under an effect.
struct MdlEffectEntry {
    wchar_t path[PATH_MAX_CHARS];
    uint32_t textureCount;
    const uint8_t* kinds;    // 1 a shared texture, 2 a layer of the binary material
    const uint8_t* indices;
    // Constants bound by name: kind 3 a value of the table (indices into its
    // vectors), kind 4 an animated constant of the model (indices from the
    // binary material's first constant).
    uint32_t bindingCount;
    const uint8_t* bindingNames;  // into the table's constant names
    const uint8_t* bindingKinds;
    const uint8_t* bindingIndices;
};
const uint32_t MDL_EFFECT_BINDING_VALUE = 3;
const uint32_t MDL_EFFECT_BINDING_ANIMATED = 4;

// Appends the whole file to bytes; the header when it is an effect file.
bool AmetLoad(const wchar_t path[], TArray<uint8_t>* bytes, const uint8_t** header);
void ModelEffectsInitialize(MdlEffectTable* table, const wchar_t path[]);
void ModelEffectsDestroy(MdlEffectTable* table);
void ModelEffectsShutdown();
// Table B serves models loaded from disk paths, table A the archive's.
const MdlEffectTable* ModelEffectTable(bool diskFile);
const wchar_t* ModelArtRoot();
// The lower-case path of a material file relative to the art root, the form
// tables of paths key their materials by; false when no relative path exists.
bool MdlEffectPathKey(const wchar_t materialPath[], wchar_t key[], unsigned chars);
// The effect's index, UINT32_MAX when the table lacks it (or its record is broken).
unsigned MdlEffectFind(const MdlEffectTable* table, uint32_t key);
// The result flags a set built with the effect gains (0x1000 tint, 0x800 the
// effect's texture transform); 0 for an effect the table lacks.
uint32_t MdlEffectResultFlags(const MdlEffectTable* table, uint32_t key);
// Appends the effect's layers while fewer than maxLayers are present; the
// set's result flags gain the effect's. False when the effect is missing.
bool MdlEffectAppendLayers(const MdlEffectTable* table, uint32_t key, unsigned texAnimCount, unsigned maxLayers,
                           MdlLayerList* layers, uint32_t* resultFlags);
// materialKey: the archive file id of the material file, or materialPath
// relative to the art root (for tables of paths).
bool MdlEffectMaterialEntry(const MdlEffectTable* table, uint32_t key, uint32_t materialKey,
                            const wchar_t materialPath[], MdlEffectEntry* entry);
// A kind-3 binding's constant: its name's shader-constant id and the table's
// value; false when either lies outside the file.
bool MdlEffectBindingValue(const MdlEffectTable* table, uint32_t nameIndex, uint32_t valueIndex, uint32_t* id,
                           float value[4]);
