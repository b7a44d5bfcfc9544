// Inside the textures: the texture object, the reference behind a handle,
// the file record and the module's shared state.
#pragma once

#include "base/rtl/exe/file.h"
#include "base/rtl/hash.h"
#include "base/rtl/list.h"
#include "engine/gr/grid.h"
#include "engine/gr/grtexsheet.h"
#include "engine/gr/grtexture.h"

class CIGrTexture;
class CIGrTextureFile;
class CIGrTextureRef;
class CIGrTexture2dData;
struct GrTexMod;

// The interface every texture kind serves.
class CIGrTexture : public CGrIdObject {
public:
    CIGrTexture() : CGrIdObject(DDI_TEXTURE) {}
    virtual void AddOwner(CIGrTextureRef* ref, bool readOnly) = 0;
    virtual void RemoveOwner(CIGrTextureRef* ref) = 0;
    virtual void DiscardBits() = 0;
    virtual CIGrTexture* Clone(uint32_t flags) = 0;
    virtual void ApplyPending() = 0;
    virtual void GetDesc(Coord2u* dims, unsigned* levels, uint32_t* flags) = 0;
    virtual uint32_t GetFlags() const = 0;
    virtual EGrFormat GetFormat() = 0;
    virtual unsigned GetType() const = 0;
    virtual bool IsReady() const = 0;
    virtual bool PrepareModify() = 0;
    virtual unsigned Save(const wchar_t fileName[]) = 0;
    // Texture files: takes the file's texels, or fails with the kind's messages.
    virtual void FileDecode(unsigned bytes, const void* data, CIGrTextureFile* record) = 0;
    // After a failure is logged: invalid, with the placeholder.
    virtual void FileFail() = 0;

    bool IsRenderTarget() const { return (GetFlags() & DDI_TEXTURE_RENDER_TARGET) != 0; }
};

// The object an HGrTexture points to: one owner of its texture.
using FGrTextureRelease = void (*)(CIGrTextureRef* ref, void* data);
class CIGrTextureRef : public CHandleObject {
public:
    ~CIGrTextureRef() override;
    CIGrTexture* m_texture = nullptr;
    FGrTextureRelease m_callback = nullptr;
    void* m_callbackData = nullptr;
};

// Files are shared by name (case-insensitive) and by whether mip levels were asked for.
class CIGrTextureFileKey {
public:
    CIGrTextureFileKey(const wchar_t name[], unsigned keyFlag) : m_name(name), m_keyFlag(keyFlag) {}
    unsigned GetHash() const { return StrHashI(m_name) ^ m_keyFlag; }
    bool operator==(const CIGrTextureFileKey& other) const;

    const wchar_t* m_name;
    unsigned m_keyFlag;
};

struct GrTexFileSet;

class CIGrTextureFile : public CIGrTextureFileKey {
public:
    CIGrTextureFile(GrTexFileSet* set, const wchar_t name[], unsigned keyFlag, CIGrTexture* texture);
    ~CIGrTextureFile();
    bool IsPending() const { return m_pendingLink.IsLinked(); }
    // To the end of the pending-load list.
    void Requeue();

    unsigned m_lastPoll;
    CIGrTexture* m_texture;  // no reference
    HFile m_file = nullptr;
    THashLink m_hashLink;
    TLink m_pendingLink;
    GrTexFileSet* m_set;
};

// The files of one texture kind: shared by name, polled in order.
struct GrTexFileSet {
    THashTable<CIGrTextureFile, CIGrTextureFileKey> table{&CIGrTextureFile::m_hashLink};
    TList<CIGrTextureFile> pending{&CIGrTextureFile::m_pendingLink};
    unsigned loadFrame = 0;
};

class CIGrTexture2dData : public CIGrTexture {
public:
    explicit CIGrTexture2dData(uint32_t flags);
    ~CIGrTexture2dData() override;

    void AddOwner(CIGrTextureRef* ref, bool readOnly) override;
    void RemoveOwner(CIGrTextureRef* ref) override;
    void DiscardBits() override;
    CIGrTexture* Clone(uint32_t flags) override;
    void ApplyPending() override;
    void GetDesc(Coord2u* dims, unsigned* levels, uint32_t* flags) override;
    uint32_t GetFlags() const override { return m_flags; }
    EGrFormat GetFormat() override;
    unsigned GetType() const override { return DDI_TEXTURE_2D; }
    bool IsReady() const override;
    bool PrepareModify() override;
    unsigned Save(const wchar_t fileName[]) override;
    void FileDecode(unsigned bytes, const void* data, CIGrTextureFile* record) override;
    void FileFail() override;

    // Fails (without checking dimensions) when a side is below 4 or not a power of two.
    static bool CheckDimsError(Coord2u dims);
    void SetBits(void** bits, EGrFormat format, Coord2u dims, unsigned levelsProvided, unsigned levelsWanted,
                 bool transfer, bool* rejected);
    void CopyFrom(CIGrTexture2dData* source);
    void GetLevel(unsigned level, void** bits, EGrFormat* format, Coord2u* dims);
    void MarkChanged();
    void AddDirtyRect(const uint32_t rect[4]);
    // Texels again after they were discarded, when the file can give them.
    void EnsureTexels();
    // Texture files.
    void Reload(bool block);
    void MergeFlags(uint32_t flags);
    void FinishLoad();

    void** m_bits = nullptr;
    Coord2u m_dims{0, 0};
    uint32_t m_dirty[4] = {};
    CIGrTextureFile* m_file = nullptr;
    uint32_t m_flags;
    EGrFormat m_format = GR_FORMATS;
    unsigned m_levels = 0;
    unsigned m_ownerCount = 0;
    CIGrTextureRef* m_readOnlyTexture = nullptr;
    bool m_ready = false;
    bool m_released = false;
    bool m_valid = true;
    GrTexMod* m_modHead = nullptr;  // records this texture takes part in, as target or source
    GrTexMod* m_modTail = nullptr;
    TLink m_modLink;
    TLink m_dirtyLink;
};

// The placeholder: one DXT1 block that decodes to transparent black.
extern const uint8_t GR_TEXTURE_PLACEHOLDER[8];

// The flag word as a texture stores it.
uint32_t IGrTextureNormaliseFlags(uint32_t flags);
// Levels given the flags: the wanted count when forced, 1 without mipmaps, else the full chain.
unsigned IGrTextureLevelCount(uint32_t flags, Coord2u dims, unsigned levelsWanted);

// Shared references and handles.
// As GrTextureCreate, giving the reference with one reference for the caller.
CIGrTextureRef* IGrTextureCreate(const void* const bits[], EGrFormat format, Coord2u dims, unsigned levels,
                                 uint32_t flags);
CIGrTextureRef* IGrTextureRefCreate(CIGrTexture* texture, bool readOnly);
CIGrTextureRef* IGrTextureRefFromHandle(HGrTexture texture);
CIGrTexture2dData* IGrTexture2dFromHandle(HGrTexture texture);
void IGrTextureSetReleaseCallback(CIGrTextureRef* ref, FGrTextureRelease callback, void* data);
unsigned IGrTextureGetSplitCount();
void IGrTextureMakeWritable(CIGrTextureRef* ref);
unsigned IGrTextureGetType(CIGrTextureRef* ref);
int IGrTextureGetId(CIGrTextureRef* ref);
bool IGrTextureIsReady(CIGrTextureRef* ref);
unsigned IGrTextureLiveCount();

// The modification queue (grtexmod.cpp).
const unsigned GR_TEXTURE_MOD_LIMIT = 60;
enum EGrTexModKind { MOD_ADD_LEVEL, MOD_ADJUST, MOD_CHANNEL_ADJUST, MOD_BLIT, MOD_COPY, MOD_FLIP, MOD_SCALE_RGB,
                     MOD_REMOVE_LEVEL, MOD_UNPACK };
// Applies the texture's records in order; without unlimited, within the frame's budget.
void IGrTextureApplyMods(CIGrTexture2dData* texture, bool unlimited);
// Queues a copy of source into a new texture (a clone of a texture that is not ready).
void IGrTextureQueueCopy(CIGrTexture2dData* target, CIGrTexture2dData* source);
// A texture without owners drops the records at its chain's tail that no one waits for.
void IGrTextureDropUnowned(CIGrTexture2dData* texture);
void IGrTextureDropAll(CIGrTexture2dData* texture);
unsigned IGrTextureModCount();
// A new level 0 of twice the size above the texture's levels (the queue's add-level kind).
void IGrTextureAddLevel(HGrTexture texture, EGrFormat format, Coord2u dims, const void* texels);
void IGrTextureModPass();

// Texture files.
// 1 when the record is finished or has to wait, 0 when the file does not exist.
// Either way the record may be gone with its texture, when a blit that waited
// for it held the texture's last reference.
unsigned IGrTextureLoad(CIGrTextureFile* record, bool block, unsigned* bytesCounter = nullptr);
// Logs the message with the file's name (an archive file by its id) and fails the texture.
void IGrTextureLoadFailed(const char message[], CIGrTextureFile* record);
// The record of a name in a set, or a new pending one for the texture (created by make when missing).
CIGrTextureFile* IGrTextureFileFind(GrTexFileSet* set, const wchar_t fileName[], uint32_t flags);
CIGrTextureFile* IGrTextureFileAdd(GrTexFileSet* set, const wchar_t fileName[], uint32_t flags, CIGrTexture* texture);
// The first attempt without blocking: the record, or null (and destroyed) when the file does not exist.
CIGrTextureFile* IGrTextureFileFirstLoad(CIGrTextureFile* record);
// The per-frame poll of a set.
void IGrTextureFilePoll(GrTexFileSet* set);
// A texture that is modified loses its name.
void IGrTextureFileDetach(CIGrTexture2dData* texture);
