// A reference-counted cache of textures by archive file id: a texture is
// loaded once however many holders show it. Records stay cached at no
// references until a trim frees the least recently used of them.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grtexture.h"

class CGmCtlTextureCache {
public:
    CGmCtlTextureCache() = default;
    ~CGmCtlTextureCache() { Destroy(); }
    CGmCtlTextureCache(const CGmCtlTextureCache&) = delete;
    CGmCtlTextureCache& operator=(const CGmCtlTextureCache&) = delete;

    // Every record must be unreferenced (asserted).
    void Destroy();
    // Finds or makes the record and counts a reference; with an out pointer,
    // a new handle of the texture (null while it cannot be loaded).
    void AddRef(uint32_t fileId, HGrTexture* outTexture);
    // A referenced record's texture, a new handle (asserted referenced).
    HGrTexture Get(uint32_t fileId);
    void Release(uint32_t fileId);
    // Finds or makes the record without a reference.
    void Preload(uint32_t fileId);
    // Frees unreferenced records, oldest use first, until count are left.
    void Trim(unsigned count);
    unsigned Count() const { return m_records.Count(); }
    unsigned References(uint32_t fileId) const;
    bool Holds(uint32_t fileId) const { return Find(fileId) < Count(); }

private:
    struct Record {
        uint32_t fileId;
        HGrTexture texture;
        unsigned references;
    };
    unsigned Find(uint32_t fileId) const;  // Count() when none
    unsigned FindOrMake(uint32_t fileId);
    unsigned Touch(unsigned index);  // to the most recently used end; the new index

    TArray<Record> m_records;  // least recently used first
};
