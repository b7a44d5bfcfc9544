// Zone definitions: reusable recipes of layers, each placing a set of models
// at one ground-cover level. Definitions are shared by id; ids start at 1
// and freed ones are taken again first.
#include <cstring>
#include <new>

#include "base/os/win32/core/exeheap.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/map/zones/znint.h"

namespace {

// Keeps each definition in a single heap block and finds it through a table indexed by id.
// ZnDefCreate measures the texts, has Lay work out the offsets, takes an id and then points every
// layer at its share of the common per-model arrays. Reference counts only mark use: a definition
// whose count falls to zero stays in the table until ZnDefPurge frees it and puts its id on the
// free list. ZnDefTableInit has to run first, because it reserves entry 0.
const float FADE_LENGTHS[] = {500, 1000, 2000};
const float FADE_LENGTH_OTHER = 1000;
const float SPACING_PER_CELL = 0.1f;  // a layer belongs to the first level whose cell is ten times its spacing

// The block's parts in order of alignment: header, layers, pointer arrays,
// 32-bit arrays, then the texts.
struct Layout {
    size_t layers, names, textures, infos, weights, flags, distances, name, text, total;
};

// Rounds up by division, so the alignment need not be a power of two: 50 aligned to 8 gives 56.
size_t Align(size_t at, size_t alignment) {
    return (at + alignment - 1) / alignment * alignment;
}

// Only the first two parts need aligning. After them come whole pointers, then 4-byte values, then
// characters, so each array ends where the next may start; a part added out of that order needs
// its own Align. Both character counts include the terminators.
Layout Lay(unsigned layerCount, unsigned modelCount, size_t nameChars, size_t textChars) {
    Layout l;
    l.layers = Align(sizeof(ZoneDef), alignof(ZoneLayer));
    l.names = Align(l.layers + layerCount * sizeof(ZoneLayer), alignof(void*));
    l.textures = l.names + modelCount * sizeof(void*);
    l.infos = l.textures + modelCount * sizeof(void*);
    l.weights = l.infos + modelCount * sizeof(void*);
    l.flags = l.weights + modelCount * sizeof(float);
    l.distances = l.flags + modelCount * sizeof(uint32_t);
    l.name = l.distances + modelCount * sizeof(float);
    l.text = l.name + nameChars * sizeof(wchar_t);
    l.total = l.text + textChars * sizeof(wchar_t);
    return l;
}

// Reuses the id freed last, passing over any whose entry is taken again. With none left it returns
// the table's size, which the caller must then grow by one.
unsigned TakeId(ZoneDefTable* table, unsigned id) {
    if (!id) {
        while (table->freeIds.Count()) {
            const unsigned freed = table->freeIds.Pop();
            if (freed < table->defs.Count() && !table->defs[freed])
                return freed;
        }
        return table->defs.Count();
    }
    // An id asked for by number is no longer free.
    for (unsigned i = 0; i < table->freeIds.Count(); ++i) {
        if (table->freeIds[i] == id) {
            table->freeIds.RemoveUnordered(i);
            break;
        }
    }
    return id;
}

// One FREE releases the layers, arrays and texts too, so pointers to the definition's names end
// here.
void Free(ZoneDefTable* table, ZoneDef* def) {
    ASSERT(!def->refCount);
    table->defs[def->id] = nullptr;
    table->freeIds.Add(def->id);
    ++table->changes;
    FREE(def);
}

}  // namespace

// Level 0 has cells of 96 and takes spacings below 9.6, level 1 those below 19.2, so a spacing of
// 10 gives level 1. Spacings too wide for every level get the last one.
unsigned ZnLayerLevel(float spacing) {
    for (unsigned level = 0; level < ZONE_LEVEL_COUNT; ++level) {
        if (spacing < ZnCellSize(level) * SPACING_PER_CELL)
            return level;
    }
    return ZONE_LEVEL_COUNT - 1;
}

float ZnFadeLength(uint32_t fadeClass) {
    return fadeClass < sizeof(FADE_LENGTHS) / sizeof(FADE_LENGTHS[0]) ? FADE_LENGTHS[fadeClass] : FADE_LENGTH_OTHER;
}

void ZnDefTableInit(ZoneDefTable* table, unsigned detail) {
    table->defs.SetCountExact(1);
    table->defs[0] = nullptr;
    table->detail = detail;
}

// weights, flags and names run through all layers in order, one entry per model. The new
// definition has no references, so a purge before ZnDefAddRef frees it.
ZoneDef* ZnDefCreate(ZoneDefTable* table, unsigned id, const wchar_t* name, unsigned layerCount,
                     const ZoneLayerDesc layers[], const float weights[], const uint32_t flags[],
                     const wchar_t* const names[]) {
    ASSERT(layers || !layerCount);
    unsigned modelCount = 0;
    for (unsigned i = 0; i < layerCount; ++i)
        modelCount += layers[i].modelCount;
    if (!modelCount) {
        if (name)
            LogPrintf(LOG_WARNING, L"Zones: Zone definition %s has zero models", name);
        else
            LogPrintf(LOG_WARNING, "Zones: Zone id #%d has zero models", (int)id);
    }
    size_t textChars = 0;
    for (unsigned i = 0; i < modelCount; ++i)
        textChars += StrLen(names[i]) + 1;
    const size_t nameChars = name ? StrLen(name) + 1 : 0;
    const Layout l = Lay(layerCount, modelCount, nameChars, textChars);
    // The zero fill leaves textures, infos and distances empty until their first use.
    uint8_t* block = (uint8_t*)ALLOCZERO(l.total);
    ZoneDef* def = new (block) ZoneDef{};

    id = TakeId(table, id);
    ASSERT(id <= ZONE_MAX_DEF_ID);
    // The assertion below relies on the entries added here being null.
    if (id >= table->defs.Count())
        table->defs.EnsureIndex(id, true);
    ASSERT_TEXT(!table->defs[id], "!m_defArray[id]");
    table->defs[id] = def;
    ++table->changes;
    def->id = id;
    def->layerCount = layerCount;
    def->layers = (ZoneLayer*)(block + l.layers);
    if (name) {
        wchar_t* copy = (wchar_t*)(block + l.name);
        memcpy(copy, name, nameChars * sizeof(wchar_t));
        def->name = copy;
    }

    const wchar_t** nameArray = (const wchar_t**)(block + l.names);
    wchar_t* text = (wchar_t*)(block + l.text);
    for (unsigned i = 0; i < modelCount; ++i) {
        const size_t chars = StrLen(names[i]) + 1;
        memcpy(text, names[i], chars * sizeof(wchar_t));
        nameArray[i] = text;
        text += chars;
    }
    float* weightArray = (float*)(block + l.weights);
    uint32_t* flagArray = (uint32_t*)(block + l.flags);
    // Without models weights and flags may be null, which memcpy doesn't allow even for zero
    // bytes.
    if (modelCount) {
        memcpy(weightArray, weights, modelCount * sizeof(float));
        memcpy(flagArray, flags, modelCount * sizeof(uint32_t));
    }
    // The index of the layer's first model in the shared arrays: layers of 2 and 3 models start at
    // 0 and 2.
    unsigned first = 0;
    for (unsigned i = 0; i < layerCount; ++i) {
        const ZoneLayerDesc& in = layers[i];
        ASSERT_TEXT(in.scale >= 0 && in.scale <= ZONE_MAX_SCALE_VARIATION, "curr->scale >= 0 && curr->scale <= 0.5f");
        ZoneLayer& out = def->layers[i];
        static_cast<ZoneLayerDesc&>(out) = in;
        out.level = ZnLayerLevel(in.spacing);
        const float range = ZnLevelRange(out.level, table->detail);
        const float faded = range - ZnFadeLength(in.fadeClass);
        // Fading never starts before half the range. For a range of 3000, a fade length of 500
        // starts it at 2500, but one of 2000 at 1500 instead of 1000.
        out.fadeStart = faded > range / 2 ? faded : range / 2;
        out.weights = weightArray + first;
        out.flags = flagArray + first;
        out.names = nameArray + first;
        out.textures = (const ZoneTexture**)(block + l.textures) + first;
        out.infos = (const ZoneModelInfo**)(block + l.infos) + first;
        out.distances = (float*)(block + l.distances) + first;
        first += in.modelCount;
    }
    return def;
}

ZoneDef* ZnDefGet(const ZoneDefTable* table, unsigned id) {
    return id < table->defs.Count() ? table->defs[id] : nullptr;
}

void ZnDefAddRef(ZoneDef* def) {
    ++def->refCount;
}

void ZnDefRelease(ZoneDef* def) {
    ASSERT_TEXT(def->refCount, "def->refCount");
    --def->refCount;
}

// Free clears entries without shrinking the table, so the loop stays valid and the other ids keep
// their places.
void ZnDefPurge(ZoneDefTable* table) {
    ASSERT_TEXT(table->defs.Count(), "m_defArray.Count()");
    for (ZoneDef* def : table->defs) {
        if (def && !def->refCount)
            Free(table, def);
    }
}

// Zones must have released their definitions before this. The table needs ZnDefTableInit again
// before further use.
void ZnDefTableDestroy(ZoneDefTable* table) {
    if (table->defs.Count())
        ZnDefPurge(table);
    for (ZoneDef* def : table->defs)
        ASSERT_TEXT(!def, "!*ptr");
    table->defs.Clear();
    table->freeIds.Clear();
}

void ZnCollectClusterModelNames(const ZoneDefTable* table, bool referencedOnly, TArray<const wchar_t*>* names) {
    // Only names added by this call are compared, so those already in the array may appear again.
    const unsigned start = names->Count();
    for (const ZoneDef* def : table->defs) {
        if (!def || (referencedOnly && !def->refCount))
            continue;
        for (unsigned i = 0; i < def->layerCount; ++i) {
            const ZoneLayer& layer = def->layers[i];
            if (layer.level)
                continue;
            for (unsigned m = 0; m < layer.modelCount; ++m) {
                bool seen = false;
                for (unsigned k = start; k < names->Count() && !seen; ++k)
                    seen = !StrCmpI((*names)[k], layer.names[m]);
                if (!seen)
                    names->Add(layer.names[m]);
            }
        }
    }
}
