// Texture files: one record per texture named by a file, shared through a
// table by name and mip setting, read asynchronously through the file layer
// and finished by the per-frame poll or at once when the texels are needed.
// 2D and cube textures keep a set each; their kinds decode the data.
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grtexturei.h"

// Counted in polls, not time: a record last tried at poll 100 is left alone until poll 110.
const unsigned POLL_INTERVAL_FRAMES = 10;
// Checked after a file is read, so the file that crosses 64 KiB is still finished and only the
// next one waits.
const unsigned POLL_BYTES_PER_FRAME = 0x10000;

static GrTexFileSet s_files;

// The mip setting is part of the key, so one file asked for with and without mipmaps gives two
// records and two textures. Names compare without regard to case.
bool CIGrTextureFileKey::operator==(const CIGrTextureFileKey& other) const {
    return m_keyFlag == other.m_keyFlag && !StrCmpI(m_name, other.m_name);
}

static wchar_t* CopyName(const wchar_t name[]) {
    const unsigned chars = StrLen(name) + 1;
    wchar_t* copy = new wchar_t[chars];
    StrCopy(copy, name, chars);
    return copy;
}

// The key owns a copy of the name, since the caller's string need not outlive the call; the
// destructor frees it. m_lastPoll starts at the current count, so the first retry by the poll
// comes ten polls later.
CIGrTextureFile::CIGrTextureFile(GrTexFileSet* set, const wchar_t name[], unsigned keyFlag, CIGrTexture* texture)
    : CIGrTextureFileKey(CopyName(name), keyFlag), m_lastPoll(set->loadFrame), m_texture(texture), m_set(set) {}

CIGrTextureFile::~CIGrTextureFile() {
    if (m_file)
        HandleClose(HandleToRec(m_file));
    delete[] m_name;
}

void CIGrTextureFile::Requeue() {
    m_set->pending.Link(this);
}

// The message must hold one %s and fit 64 characters with its terminator: it is first widened into
// a format string, which LogPrintf then fills with the name. A name that stands for an archive
// file is logged as its id in hex.
void IGrTextureLoadFailed(const char message[], CIGrTextureFile* record) {
    wchar_t shown[16];
    const wchar_t* name = record->m_name;
    if (const unsigned fileId = ExtractArchiveFileId(name, nullptr)) {
        StrPrintf(shown, 16, L"%#08x", fileId);
        name = shown;
    }
    wchar_t format[64];
    StrPrintf(format, 64, L"%S", message);
    LogPrintf(LOG_ERROR, format, name);
    record->m_texture->FileFail();
}

// Clearing m_valid makes queued modifications of this texture drop without effect and blits from
// it do nothing, while the 4x4 placeholder gives it something to draw.
void CIGrTexture2dData::FileFail() {
    m_valid = false;
    const void* placeholder[1] = {GR_TEXTURE_PLACEHOLDER};
    bool rejected = false;
    SetBits((void**)placeholder, GR_FORMAT_DXT1, Coord2u(4, 4), 1, 1, false, &rejected);
    ASSERT_TEXT(!rejected, "!transferRejected");
}

// Each branch settles who frees the decoded block: the failures free it here, while SetBits takes
// it over on success. A 32x2 image is reported as too small, because the size test comes before
// the power of two test.
void CIGrTexture2dData::FileDecode(unsigned bytes, const void* data, CIGrTextureFile* record) {
    void** bits = nullptr;
    EGrFormat format;
    Coord2u dims;
    unsigned levels;
    const unsigned result = GrImageLoadFromMemory(bytes, data, &bits, nullptr, &format, &dims, &levels);
    ASSERT_TEXT(result == (bits != nullptr), "result == (bits != NULL)");
    if (!bits) {
        IGrTextureLoadFailed("Texture '%s' format unrecognized", record);
    } else if (dims.x < 4 || dims.y < 4) {
        IGrTextureLoadFailed("Texture '%s' dimensions too small", record);
        GrImageFree(bits);
    } else if (CheckDimsError(dims)) {
        IGrTextureLoadFailed("Texture '%s' dimensions not a power of two", record);
        GrImageFree(bits);
    } else {
        bool rejected = false;
        SetBits(bits, format, dims, levels, levels, true, &rejected);
        ASSERT_TEXT(!rejected, "!transferRejected");
    }
}

// Returns 0 only when the file cannot be opened and is not an archive file still to arrive. Done,
// still waiting and failed to decode all return 1, so the result does not tell whether texels are
// there.
unsigned IGrTextureLoad(CIGrTextureFile* record, bool block, unsigned* bytesCounter) {
    if (!record->IsPending())
        return 1;
    if (!record->m_file) {
        unsigned error = 0;
        record->m_file = FileOpenPath(record->m_name, FILE_OPEN_READ, &error);
        if (record->m_file)
            record->Requeue();
        else if (ExtractArchiveFileId(record->m_name, nullptr))
            return 1;  // not local yet: retried by the poll
    }
    // With block set this test is skipped and FileRead is called whether or not the data has
    // arrived.
    if (record->m_file && !block && !FileIsLoaded(record->m_file))
        return 1;

    // The texels or the placeholder may let waiting blits run, and a blit can
    // hold the texture's last reference: the texture, its record and the file
    // stay until this ends. After it the record may be gone with its texture.
    CIGrTexture* texture = record->m_texture;
    texture->AddRef();
    // Out of the list first: the result must not wait for this file, and a
    // file that is gone has failed once and shows the placeholder.
    record->m_pendingLink.Unlink();
    unsigned result = 1;
    if (!record->m_file) {
        IGrTextureLoadFailed(texture->GetType() == DDI_TEXTURE_CUBE ? "Cube texture '%s' file not found"
                                                                    : "Texture '%s' file not found",
                             record);
        result = 0;
    } else {
        unsigned bytes = 0;
        const void* data = FileRead(record->m_file, &bytes);
        if (bytesCounter)
            *bytesCounter += bytes;
        texture->FileDecode(bytes, data, record);
        FileFreeData(record->m_file, data);
        // The handle is cleared as well as closed: the destructor closes a handle that is not
        // null, and a reload opens the file again only when it is null.
        HandleClose(HandleToRec(record->m_file));
        record->m_file = nullptr;
    }
    // May destroy the texture and its record, so nothing after this line touches either.
    texture->Release();
    return result;
}

// The temporary key borrows the caller's name without copying it. Flag 1 means with mipmaps, 0
// without, as in IGrTextureFileAdd.
CIGrTextureFile* IGrTextureFileFind(GrTexFileSet* set, const wchar_t fileName[], uint32_t flags) {
    return set->table.Find(CIGrTextureFileKey(fileName, (flags & GR_TEXTURE_NO_MIPMAPS) ? 0 : 1));
}

CIGrTextureFile* IGrTextureFileAdd(GrTexFileSet* set, const wchar_t fileName[], uint32_t flags,
                                   CIGrTexture* texture) {
    CIGrTextureFile* record =
        new CIGrTextureFile(set, fileName, (flags & GR_TEXTURE_NO_MIPMAPS) ? 0 : 1, texture);
    set->table.Insert(record);
    set->pending.Link(record);
    return record;
}

// A record whose file is not there is deleted, and the null returned becomes the texture's m_file.
// The texture keeps the placeholder and has nothing to reload from.
CIGrTextureFile* IGrTextureFileFirstLoad(CIGrTextureFile* record) {
    if (IGrTextureLoad(record, false))
        return record;
    delete record;
    return nullptr;
}

void IGrTextureFilePoll(GrTexFileSet* set) {
    ++set->loadFrame;
    unsigned bytes = 0;
    while (CIGrTextureFile* record = set->pending.Head()) {
        if (set->loadFrame - record->m_lastPoll < POLL_INTERVAL_FRAMES)
            break;
        record->m_lastPoll = set->loadFrame;
        // The record is moved back and stamped before the load, because the load may take it out
        // of the list or destroy it. When a record that is still waiting comes to the head again,
        // its fresh stamp ends the loop.
        record->Requeue();
        IGrTextureLoad(record, false, &bytes);
        if (bytes >= POLL_BYTES_PER_FRAME)
            break;
    }
}

HGrTexture GrTextureCreateFromFile(const wchar_t fileName[], uint32_t flags) {
    ASSERT_TEXT(fileName, "filename");
    ASSERT_TEXT(!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP), "!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP)");
    CIGrTextureFile* record = IGrTextureFileFind(&s_files, fileName, flags);
    CIGrTexture2dData* texture;
    if (record) {
        texture = static_cast<CIGrTexture2dData*>(record->m_texture);
        texture->MergeFlags(flags);
    } else {
        texture = new CIGrTexture2dData(flags);
    }
    CIGrTextureRef* ref = texture->m_readOnlyTexture;
    // Users who don't modify share one read-only reference; once any user has asked for
    // modification, each call gets a reference of its own.
    if ((texture->GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION) || !ref)
        ref = IGrTextureRefCreate(texture, !(flags & GR_TEXTURE_ENABLE_MODIFICATION));
    // The handle comes before the first load, which ends by releasing the texture and could
    // otherwise destroy it while nobody else holds it.
    const HGrTexture handle = IGrTextureMakeHandle(ref);
    if (!record) {
        record = IGrTextureFileFirstLoad(IGrTextureFileAdd(&s_files, fileName, flags, texture));
        ASSERT(!texture->m_file);
        texture->m_file = record;
    }
    return handle;
}

void CIGrTexture2dData::Reload(bool block) {
    ASSERT_TEXT(m_file, "m_file");
    // Holds back queued modifications until new texels have arrived.
    m_ready = false;
    m_file->Requeue();
    if (block && m_file->m_file && !m_ready)
        IGrTextureLoad(m_file, true);
}

void CIGrTexture2dData::MergeFlags(uint32_t flags) {
    // The texture may have given up its texels in memory after handing them to the device. A blit
    // source or a modifiable texture needs them, so they are read from the file again, and the
    // flag is cleared so that they stay this time.
    if ((m_flags & DDI_TEXTURE_TRANSFER_DEVICE) && (flags & (GR_TEXTURE_BLIT_SOURCE | GR_TEXTURE_ENABLE_MODIFICATION))) {
        if (m_valid && !m_bits) {
            ASSERT_TEXT(m_file, "m_file");
            m_ready = false;
            m_file->Requeue();
        }
        m_flags &= ~DDI_TEXTURE_TRANSFER_DEVICE;
    }
    m_flags |= flags & ~GR_TEXTURE_TRANSFER_OWNERSHIP;
}

void IGrTextureFileDetach(CIGrTexture2dData* texture) {
    CIGrTextureFile* record = texture->m_file;
    if (!record)
        return;
    if (!record->IsPending()) {
        delete record;
        texture->m_file = nullptr;
    } else {
        // The load goes on, but a new request for the name no longer finds this record.
        record->m_set->table.Unlink(record);
    }
}

void IGrTextureUpdate() {
    // Files first, so that modifications waiting for a texture that arrives now can run in the
    // same update.
    IGrTextureFilePoll(&s_files);
    IGrTextureModPass();
}
