// The vertex-shader cache of a device context: compiled shader data shared by
// content and handed out by id, and Direct3D vertex shaders by key, generated
// or made from compiled data, each with its constant map.
#include <windows.h>

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/hash.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9context.h"
#include "engine/gr/dx9/dx9vshader.h"

namespace {

// Version tokens carry the shader kind in their high word and the model in the low one, so
// AddShader masks off the low half before comparing: 0xFFFF0101 (ps_1_1) matches, 0xFFFE0101
// (vs_1_1) does not.
const uint32_t PIXEL_VERSION = 0xFFFF0000;

// What compiled data holds, in the form the cache compares and keeps.
struct ShaderContent {
    TArray<uint32_t> tokens;
    TArray<uint32_t> constants;  // first register | count << 16
    // The names stand end to end in the same order as constants, so a reader must walk both arrays
    // in step, as BuildMap does.
    TArray<char> names;          // each with its terminator
    unsigned GetHash() const;
    bool operator==(const ShaderContent& other) const {
        // The counts are compared first, so that memcmp does not read past the end of the shorter
        // array.
        return tokens.Count() == other.tokens.Count() && constants.Count() == other.constants.Count() &&
               names.Count() == other.names.Count() && !memcmp(tokens.Ptr(), other.tokens.Ptr(), tokens.Bytes()) &&
               !memcmp(constants.Ptr(), other.constants.Ptr(), constants.Bytes()) &&
               !memcmp(names.Ptr(), other.names.Ptr(), names.Bytes());
    }
};

// The hash covers tokens, constants and the letters of the names, but not the boundaries between
// names. The names "ab", "c" and "a", "bc" therefore hash alike, and operator==, which does see
// the terminators, tells them apart.
unsigned ShaderContent::GetHash() const {
    TArray<uint8_t> bytes;
    bytes.Append((const uint8_t*)tokens.Ptr(), tokens.Bytes());
    for (uint32_t c : constants) {
        uint8_t le[4];
        LePut32(le, c);
        bytes.Append(le, 4);
    }
    for (char c : names) {
        if (c)
            bytes.Add((uint8_t)c);
    }
    return HashData(bytes.Ptr(), bytes.Count());
}

// Offsets in compiled data count from their own field.
bool ReadOffset(const uint8_t* data, unsigned limit, unsigned at, uint64_t entries, unsigned entryBytes,
                unsigned* out) {
    // The sum is formed in 64 bits, so a huge stored offset cannot wrap back into range. A field
    // at byte 12 that holds 16 leads to byte 28. The caller must know that the four bytes at the
    // field itself can be read.
    const uint64_t target = (uint64_t)at + LeGet32(data + at);
    // Testing target against limit first keeps the subtraction from wrapping. With no entries, a
    // target equal to limit still passes.
    if (target > limit || entries * entryBytes > limit - target)
        return false;
    *out = (unsigned)target;
    return true;
}

// Where the parts of sound compiled data lie.
struct ShaderLayout {
    unsigned tokensAt, tokenCount, tableAt, namesAt, constCount;
};

bool Locate(const uint8_t* data, unsigned bytes, ShaderLayout* l) {
    // The field at byte 4 counts the bytes after the first eight: a value of 92 means 100 bytes in
    // all. Surplus bytes at the end of the buffer are tolerated, but the later checks stop at the
    // stated length.
    if (!data || bytes < DX9_SHADER_DATA_HEADER || LeGet32(data + 4) > bytes - 8)
        return false;
    const unsigned limit = LeGet32(data + 4) + 8;
    if (limit < DX9_SHADER_DATA_HEADER)
        return false;
    // An empty token list is refused because AddShader reads tokens[0] without a test. A constant
    // count of zero is accepted.
    l->tokenCount = LeGet32(data + 8);
    l->constCount = LeGet32(data + 16);
    if (!l->tokenCount || !ReadOffset(data, limit, 12, l->tokenCount, 4, &l->tokensAt) ||
        !ReadOffset(data, limit, 20, l->constCount, 4, &l->tableAt) ||
        !ReadOffset(data, limit, 24, l->constCount, 4, &l->namesAt) ||
        !Dx9ShaderTokensEnd(data + l->tokensAt, l->tokenCount))
        return false;
    // ParseShaderData later runs a plain strlen on these names, so each must have its terminator
    // before limit. A name that starts exactly at limit fails here, since memchr then searches
    // zero bytes.
    for (unsigned i = 0; i < l->constCount; ++i) {
        unsigned nameAt;
        if (!ReadOffset(data, limit, l->namesAt + 4 * i, 0, 1, &nameAt) || !memchr(data + nameAt, 0, limit - nameAt))
            return false;
    }
    return true;
}

// The constants and names are appended, so content must come in empty. On a refusal it is left
// untouched.
bool ParseShaderData(const uint8_t* data, unsigned bytes, ShaderContent* content) {
    ShaderLayout l;
    if (!Locate(data, bytes, &l))
        return false;
    content->tokens.SetCount(l.tokenCount);
    for (unsigned i = 0; i < l.tokenCount; ++i)
        content->tokens[i] = LeGet32(data + l.tokensAt + 4 * i);
    for (unsigned i = 0; i < l.constCount; ++i) {
        content->constants.Add(LeGet32(data + l.tableAt + 4 * i));
        const unsigned field = l.namesAt + 4 * i;
        const char* name = (const char*)data + field + LeGet32(data + field);
        content->names.Append(name, (unsigned)strlen(name) + 1);
    }
    return true;
}

// Two kinds of key share the table. One for compiled data sets only vertexShaderId and leaves the
// rest zero; one for a generated shader has 0xFFFFFFFF there, so the two kinds cannot match each
// other.
struct VsKey {
    uint32_t keyBits, fvf, vertexShaderId, texGenCount, texGen[DX9_VS_TEXGEN_WORDS];
    unsigned GetHash() const {
        // XOR ignores the order of the texGen words, so 1, 2 and 2, 1 land on the same hash.
        // Equality compares them in order.
        uint32_t hash = vertexShaderId ^ fvf ^ keyBits;
        for (unsigned i = 0; i < texGenCount; ++i)
            hash ^= texGen[i];
        return hash;
    }
    bool operator==(const VsKey& o) const {
        return keyBits == o.keyBits && fvf == o.fvf && vertexShaderId == o.vertexShaderId &&
               texGenCount == o.texGenCount && !memcmp(texGen, o.texGen, texGenCount * sizeof(uint32_t));
    }
};

struct VsEntry {
    VsKey key;
    // Callers receive a pointer to this map, which holds until the entry is destroyed.
    Dx9ConstMap map;
    IDirect3DVertexShader9* shader = nullptr;
    TLink userLink;
    THashLink link;
};

struct ShaderData {
    ShaderContent content;
    // Counts the AddShader calls that returned this id and are not yet matched by a release.
    LONG refCount = 0;
    // The index of this object in the cache's shaderData.
    int id = -1;
    uint32_t isPixelShader = 0;
    THashLink link;
    TList<VsEntry> users{&VsEntry::userLink};  // vertex shaders made from it
    Dx9ConstMap map;                           // a pixel shader's, with its shader
    IDirect3DPixelShader9* pixelShader = nullptr;
    // Remembers a refused creation. Without it each request would try again, and BuildMap would
    // append the same pairs to map once more.
    bool pixelFailed = false;
};

}  // namespace

struct Dx9ShaderCache {
    // Scratch space for generated programs, emptied before each attempt and reused between calls.
    TArray<uint32_t> tokens{64};
    IDirect3DDevice9* device = nullptr;
    THashTable<VsEntry, VsKey> entries{&VsEntry::link};
    // Indexed by id. A slot is null while its id waits in freeIds.
    TArray<ShaderData*> shaderData{64};
    TArray<int> freeIds{64};
    THashTable<ShaderData, ShaderContent> vertexData{&ShaderData::link};
    THashTable<ShaderData, ShaderContent> pixelData{&ShaderData::link};
};

namespace {

void DestroyEntry(Dx9ShaderCache* cache, VsEntry* entry) {
    cache->entries.Unlink(entry);
    Dx9Release(entry->shader);
    delete entry;
}

// The caller must already have unlinked data from its hash table.
void FreeData(ShaderData* data) {
    Dx9Release(data->pixelShader);
    delete data;
}

// Pairs (id, register | count << 16) by id ascending.
void BuildMap(const ShaderContent& content, Dx9ConstMap* map) {
    const char* name = content.names.Ptr();
    for (unsigned i = 0; i < content.constants.Count(); ++i) {
        const uint32_t entry = content.constants[i];
        // Built-in names keep their fixed ids, all below DX9_VSC_COUNT. Other names get that count
        // plus their material register, so the two ranges do not overlap and the built-in ones
        // sort first.
        const int builtin = Dx9BuiltinConstantId(name);
        const unsigned id =
            builtin >= 0 ? (unsigned)builtin : DX9_VSC_COUNT + g_dx9Services.matConstRegister(name, entry >> 16);
        unsigned at = map->Count();
        // Insertion by pairs: room is made at the end, then larger ids move up by two places. With
        // ids 2 and 53 present, a new 5 starts at index 4, moves 53 there and settles at index 2.
        map->SetCount(at + 2);
        while (at && (*map)[at - 2] > id) {
            (*map)[at] = (*map)[at - 2];
            (*map)[at + 1] = (*map)[at - 1];
            at -= 2;
        }
        (*map)[at] = id;
        (*map)[at + 1] = entry;
        // Steps over the terminator to the name of the next constant.
        name += strlen(name) + 1;
    }
}

// One step down: an omni light, else a directional light, else lights and haze.
bool Reduce(uint32_t* keyBits) {
    // A key with two directional lights, one omni light and haze goes to 2+0, 1+0, 0+0 and then to
    // no haze; the next call returns false. The flag bits of the key are left alone.
    if (Dx9VsKeyOmniLights(*keyBits)) {
        *keyBits -= 1 << DX9_VSKEY_OMNI_SHIFT;
    } else if (Dx9VsKeyDirLights(*keyBits)) {
        *keyBits -= 1 << DX9_VSKEY_DIR_SHIFT;
    } else {
        if (Dx9VsKeyHaze(*keyBits) == DX9_HAZE_NONE)
            return false;
        *keyBits = (*keyBits & ~(DX9_VSKEY_DIR_MASK | DX9_VSKEY_OMNI_MASK | DX9_VSKEY_HAZE_MASK)) |
                   DX9_HAZE_NONE << DX9_VSKEY_HAZE_SHIFT;
    }
    return true;
}

}  // namespace

Dx9ShaderCache* Dx9ShaderCacheCreate(IDirect3DDevice9* device) {
    Dx9ShaderCache* cache = new Dx9ShaderCache;
    cache->device = device;
    return cache;
}

// Outstanding references are not considered: shaders, maps and ids handed out earlier are invalid
// afterwards.
void Dx9ShaderCacheDestroy(Dx9ShaderCache* cache) {
    if (!cache)
        return;
    // Entries go before the shader data, because those made from compiled data are linked into its
    // users list.
    while (VsEntry* entry = cache->entries.Head())
        DestroyEntry(cache, entry);
    for (THashTable<ShaderData, ShaderContent>* table : {&cache->vertexData, &cache->pixelData}) {
        while (ShaderData* data = table->Head()) {
            table->Unlink(data);
            FreeData(data);
        }
    }
    delete cache;
}

// Reads the version token and the constant table without a cache or a device. The constants are
// appended to what the array already holds, and neither output is touched when the data is
// refused.
bool Dx9ShaderDataRead(const void* data, unsigned bytes, uint32_t* version, TArray<uint32_t>* constants) {
    const uint8_t* p = (const uint8_t*)data;
    ShaderLayout l;
    if (!Locate(p, bytes, &l))
        return false;
    *version = LeGet32(p + l.tokensAt);
    for (unsigned i = 0; i < l.constCount; ++i)
        constants->Add(LeGet32(p + l.tableAt + 4 * i));
    return true;
}

// Equal content yields the same id again with one more reference, so each successful call needs
// its own ReleaseShader. Malformed data yields -1 and takes no reference.
int Dx9ShaderCacheAddShader(Dx9ShaderCache* cache, const void* data, unsigned bytes) {
    ShaderContent content;
    if (!ParseShaderData((const uint8_t*)data, bytes, &content)) {
        LogPrintf(LOG_ERROR, "Compiled shader data is malformed.\n");
        return -1;
    }
    const bool pixel = (content.tokens[0] & 0xFFFF0000) == PIXEL_VERSION;
    THashTable<ShaderData, ShaderContent>& table = pixel ? cache->pixelData : cache->vertexData;
    // The hash is taken before the swaps below empty content, and Insert uses the same value.
    const unsigned hash = content.GetHash();
    ShaderData* found = table.Find(content, hash);
    if (!found) {
        found = new ShaderData;
        found->content.tokens.Swap(content.tokens);
        found->content.constants.Swap(content.constants);
        found->content.names.Swap(content.names);
        found->isPixelShader = pixel;
        // The id released last is reused first; the array grows only when none is free.
        if (cache->freeIds.Count()) {
            found->id = cache->freeIds.Pop();
        } else {
            found->id = (int)cache->shaderData.Count();
            cache->shaderData.Add(nullptr);
        }
        cache->shaderData[found->id] = found;
        table.Insert(found, hash);
    }
    // A new object starts at zero, so its first caller brings the count to one.
    InterlockedIncrement(&found->refCount);
    return found->id;
}

// The id must be live. Releasing the last reference also destroys the vertex shaders made from the
// data, so pointers to them and to their maps end here.
void Dx9ShaderCacheReleaseShader(Dx9ShaderCache* cache, int id) {
    ShaderData* ptr = cache->shaderData[(unsigned)id];
    ASSERT(ptr);
    if (ptr->refCount == 1) {
        cache->shaderData[id] = nullptr;
        cache->freeIds.Add(id);
        // The users must go while ptr still exists, since their links belong to its list.
        while (VsEntry* entry = ptr->users.Head())
            DestroyEntry(cache, entry);
        (ptr->isPixelShader ? cache->pixelData : cache->vertexData).Unlink(ptr);
    }
    if (!InterlockedDecrement(&ptr->refCount))
        FreeData(ptr);
}

IDirect3DVertexShader9* Dx9ShaderCacheGetVertexShader(Dx9ShaderCache* cache, const Dx9ConstMap** map,
                                                      int vertexShaderId, uint32_t keyBits, uint32_t fvf,
                                                      unsigned texGenCount, const uint32_t texGen[],
                                                      unsigned boneMatrices) {
    // Zeroing matters for compiled shaders: keyBits, fvf and the texture words passed in are
    // ignored, so one id has one entry whatever the caller sends.
    VsKey key = {};
    key.vertexShaderId = (uint32_t)vertexShaderId;
    if (vertexShaderId == -1) {
        ASSERT_TEXT(texGenCount < DX9_VS_TEXGEN_WORDS, "texGenCount < arrsize(key.texGen)");
        key.keyBits = keyBits;
        key.fvf = fvf;
        key.texGenCount = texGenCount;
        if (texGenCount)
            memcpy(key.texGen, texGen, texGenCount * sizeof(uint32_t));
    }
    const unsigned hash = key.GetHash();
    VsEntry* entry = cache->entries.Find(key, hash);
    if (entry) {
        *map = &entry->map;
        // This can be null. A failed creation stays in the table, so it is neither repeated nor
        // logged again.
        return entry->shader;
    }
    entry = new VsEntry;
    entry->key = key;
    cache->entries.Insert(entry, hash);
    *map = &entry->map;

    if (vertexShaderId != -1) {
        ShaderData* data = cache->shaderData[(unsigned)vertexShaderId];
        ASSERT_TEXT(data, "data");
        ASSERT_TEXT(!data->isPixelShader, "!vsData->isPixelShader");
        ASSERT_TEXT(data->id == vertexShaderId, "data->id == vertexShaderId");
        // Lets ReleaseShader find and destroy this entry together with its data.
        data->users.Link(entry);
        BuildMap(data->content, &entry->map);
        // The tokens come from material files: a refusal is theirs to answer.
        if (FAILED(cache->device->CreateVertexShader((const DWORD*)data->content.tokens.Ptr(), &entry->shader))) {
            LogPrintf(LOG_ERROR, "Failed to create vertex shader %d.\n", vertexShaderId);
            entry->shader = nullptr;
        }
        return entry->shader;
    }

    // Only this copy is reduced. The entry keeps the full key, so a simpler program is found at
    // once when the same key is asked for again.
    uint32_t bits = keyBits;
    for (;;) {
        cache->tokens.SetCount(0);
        // The generator appends to the map, so pairs from a failed attempt would otherwise remain.
        entry->map.SetCount(0);
        if (Dx9ShaderGenerate(&cache->tokens, &entry->map, bits, fvf, texGenCount, texGen, boneMatrices) &&
            SUCCEEDED(cache->device->CreateVertexShader((const DWORD*)cache->tokens.Ptr(), &entry->shader)))
            return entry->shader;
        entry->shader = nullptr;
        LogPrintf(LOG_ERROR, "Failed to create vertex shader, reducing complexity.\n");
        if (!Reduce(&bits)) {
            entry->map.SetCount(0);
            return nullptr;
        }
    }
}

IDirect3DPixelShader9* Dx9ShaderCacheGetPixelShader(Dx9ShaderCache* cache, const Dx9ConstMap** map,
                                                    int pixelShaderId) {
    // The cast also catches -1, which becomes the largest unsigned value.
    ASSERT_TEXT((unsigned)pixelShaderId < cache->shaderData.Count(), "pixelShaderId < m_shaderData.Count()");
    ShaderData* ptr = cache->shaderData[pixelShaderId];
    ASSERT_TEXT(ptr && ptr->id == pixelShaderId, "ptr->id == pixelShaderId");
    ASSERT_TEXT(ptr->isPixelShader, "ptr->isPixelShader");
    // The Direct3D shader and its map are made on the first request, not when the data is added.
    if (!ptr->pixelShader && !ptr->pixelFailed) {
        BuildMap(ptr->content, &ptr->map);
        if (FAILED(cache->device->CreatePixelShader((const DWORD*)ptr->content.tokens.Ptr(), &ptr->pixelShader))) {
            LogPrintf(LOG_ERROR, "Failed to create pixel shader %d.\n", pixelShaderId);
            ptr->pixelShader = nullptr;
            ptr->pixelFailed = true;
        }
    }
    *map = &ptr->map;
    return ptr->pixelShader;
}

// The cache is made on first use, so the context must have its device by then. Later calls return
// the same cache.
Dx9ShaderCache* Dx9ShaderCacheOf(Dx9Context* context) {
    ASSERT(context->device);
    if (!context->shaderCache)
        context->shaderCache = Dx9ShaderCacheCreate(context->device);
    return context->shaderCache;
}
