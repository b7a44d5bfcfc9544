/*
 * Shares loaded textures by file id, with one record and a reference count for each. AddRef loads
 * on first use, Get needs a reference still held, and both hand out duplicate handles while the
 * record keeps its own. Handing one out moves its record to the end of the array, so Trim, working
 * from the front, drops the longest unused first.
 */
#include "qm/ui/game/controls/gmctltexturecache.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/frame/frmdraw.h"

namespace {

const uint32_t TEXTURE_FLAGS = 48;

HGrTexture Load(uint32_t fileId) {
    // Files the archive cannot name, and any file without the device, load nothing.
    if (!FrameIsInitialized() || !fileId || fileId - 1 >= FILE_PSEUDO_PATH_IDS)
        return nullptr;
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(fileId, 0, path, FILE_PSEUDO_PATH_CHARS);
    return GrTextureCreateFromFile(path, TEXTURE_FLAGS);
}

HGrTexture Duplicate(HGrTexture texture) {
    return texture ? HandleFromRec<HGrTexture>(HandleDuplicate(HandleToRec(texture))) : nullptr;
}

}  // namespace

void CGmCtlTextureCache::Destroy() {
    for (const Record& r : m_records) {
        ASSERT_TEXT(!r.references, "!record->m_referenceCount");
        HandleCloseSafe(HandleToRec(r.texture));
    }
    m_records.Clear();
}

unsigned CGmCtlTextureCache::Find(uint32_t fileId) const {
    for (unsigned i = 0; i < m_records.Count(); ++i)
        if (m_records[i].fileId == fileId)
            return i;
    return m_records.Count();
}

unsigned CGmCtlTextureCache::FindOrMake(uint32_t fileId) {
    const unsigned index = Find(fileId);
    if (index < m_records.Count())
        return index;
    // A failed load is recorded too, with a null texture, so the file is not tried again while its
    // record stays.
    m_records.Add(Record{fileId, Load(fileId), 0});
    return m_records.Count() - 1;
}

// Moves the record to the end and closes the gap, so indexes from here on shift and callers must
// go on with the returned one. The index must be valid.
unsigned CGmCtlTextureCache::Touch(unsigned index) {
    const Record r = m_records[index];
    for (unsigned i = index; i + 1 < m_records.Count(); ++i)
        m_records[i] = m_records[i + 1];
    m_records[m_records.Count() - 1] = r;
    return m_records.Count() - 1;
}

unsigned CGmCtlTextureCache::References(uint32_t fileId) const {
    const unsigned index = Find(fileId);
    return index < m_records.Count() ? m_records[index].references : 0;
}

void CGmCtlTextureCache::AddRef(uint32_t fileId, HGrTexture* outTexture) {
    unsigned index = FindOrMake(fileId);
    ++m_records[index].references;
    if (outTexture) {
        index = Touch(index);
        *outTexture = Duplicate(m_records[index].texture);
    }
}

HGrTexture CGmCtlTextureCache::Get(uint32_t fileId) {
    unsigned index = Find(fileId);
    ASSERT_TEXT(index < m_records.Count() && m_records[index].references, "record && record->m_referenceCount");
    index = Touch(index);
    return Duplicate(m_records[index].texture);
}

// The texture stays loaded at a count of 0, until Trim or Destroy closes it.
void CGmCtlTextureCache::Release(uint32_t fileId) {
    const unsigned index = Find(fileId);
    ASSERT_TEXT(index < m_records.Count() && m_records[index].references, "record->m_referenceCount");
    --m_records[index].references;
}

void CGmCtlTextureCache::Preload(uint32_t fileId) {
    FindOrMake(fileId);
}

// Referenced records are passed over, so more than count may remain. With count 2 and A, B, C, D,
// where only B is referenced, A and C go and B and D stay.
void CGmCtlTextureCache::Trim(unsigned count) {
    for (unsigned i = 0; i < m_records.Count() && m_records.Count() > count;) {
        if (m_records[i].references) {
            ++i;
            continue;
        }
        HandleCloseSafe(HandleToRec(m_records[i].texture));
        for (unsigned j = i; j + 1 < m_records.Count(); ++j)
            m_records[j] = m_records[j + 1];
        // The next record has slid into place i, so i does not advance.
        m_records.SetCount(m_records.Count() - 1);
    }
}
