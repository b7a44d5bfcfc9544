/*
 * Takes each cached sound from an opened file to a decoded master, a stream source or a compiled
 * script, and starts the instances that wait for it. SndCacheCreateSound finds or makes the entry,
 * attaches an instance and calls Update. An entry whose data is not ready stays on the pending
 * list, and SndCacheUpdatePending calls Update again until it is. When the last instance leaves,
 * the entry goes on the lru list, from which SndCacheTrim destroys entries until the byte count is
 * below the budget. The lists, the table and the byte count live in s_cache, and an entry's
 * destructor takes it out of all of them.
 */
#include "engine/sound/sndcacheint.h"

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/hash.h"
#include "base/rtl/log.h"
#include "base/rtl/pool.h"
#include "base/rtl/str.h"
#include "base/services/riff.h"
#include "engine/sound/sndcachetest.h"
#include "engine/sound/snddecodeint.h"
#include "engine/sound/sndfilter.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sndscriptint.h"
#include "engine/sound/sndutility.h"

namespace {

const unsigned NAME_CHARS = 260;
// The flags that tell two entries of one name apart. An entry's other flags come from the play
// that created it, whatever later plays ask for.
const uint32_t VARIANT_FLAGS = SND_FLAG_PAN | SND_FLAG_PITCH | SND_FLAG_3D;
const unsigned MB = 1u << 20;

// Borrows the name, so a key must not outlive the string it was made from.
struct CacheKey {
    unsigned hash;
    uint32_t variant;
    const wchar_t* name;
};

// One cached sound. It lives in pool memory, so it is destroyed through DestroyEntry and never
// with delete.
class CSndCacheImp : public CSndEntry {
public:
    CSndCacheImp(const wchar_t name[], uint32_t flags);
    ~CSndCacheImp();

    // CSndEntry
    const SndWaveFormat& GetFormat() const override { return m_format; }
    unsigned GetBytes() const override { return m_bufferSize; }
    SndDeviceSound* CopyBuffer() override;
    void AdvanceFilter(unsigned ms) override;
    float GetLevel() const override { return m_level; }
    HDecodeTask NewDecodeTask() override;
    bool PollDecodeTask(HDecodeTask* task, SndDeviceSound** sound) override;
    void MarkInvalid() override { m_valid = false; }
    void AddStreamBuffers(int count) override;
    bool GetStreamPlace(HDecodeTask task, uint64_t* played, uint64_t* length) const override {
        return SndDecodeGetPlace(task, played, length);
    }
    void InstanceLeft() override;

    void Open();
    void Update();
    // The hash rejects most entries before the names are compared. Both ignore case, so names that
    // differ only in case share an entry.
    bool Matches(const CacheKey& key) const {
        return m_hashKey == key.hash && (m_flags & VARIANT_FLAGS) == key.variant && !StrCmpI(m_name, key.name);
    }
    bool IsDropped() const { return m_dropped; }
    bool IsScript() const { return m_scriptCode != nullptr; }
    unsigned GetCacheBytes() const { return m_cacheBytes; }
    // Stays true while the one-shot decode runs, since m_buffer is still null then. Scripts and
    // streamed entries never get a master buffer and are excluded by their own tests.
    bool NeedsLoad() const {
        return !m_buffer && !m_scriptCode && !(m_flags & SND_FLAG_STREAMING) && m_valid && !m_dropped;
    }

    TLink m_pendingLink;
    TLink m_lruLink;
    THashLink m_tableLink;

private:
    void Load();
    void Compile();
    bool PollOneShot();
    void StartInstances(bool* waiting);
    void GiveBackData();
    void AddBytes(unsigned bytes);
    void SubtractBytes(unsigned bytes);

    unsigned m_hashKey = 0;
    HFile m_file = nullptr;
    // Once false, it stays so until Open runs again, which happens only for new and dropped
    // entries. Later plays of a broken file thus end at once without another read.
    bool m_valid = true;
    bool m_dropped = false;  // skipped for now, loaded again by the next play
    SndWaveFormat m_format = {};
    uint32_t m_flags;
    SndDeviceSound* m_buffer = nullptr;
    // This entry's share of s_cache.bytes. Both change only in AddBytes and SubtractBytes, which
    // keeps them in step.
    unsigned m_cacheBytes = 0;
    // Obtained from m_file and freed through it, so the handle must stay open as long as this is
    // set. Streamed entries keep it for the decode tasks of their instances.
    const void* m_fileData = nullptr;
    unsigned m_fileBytes = 0;
    unsigned m_bufferSize = 0;
    HDecodeTask m_decodeTask = nullptr;
    HSndScriptCode m_scriptCode = nullptr;
    CSndFilter* m_filter = nullptr;
    float m_level = 0;
    wchar_t m_name[NAME_CHARS];
};

struct Cache {
    TList<CSndCacheImp> pending{&CSndCacheImp::m_pendingLink};
    TList<CSndCacheImp> lru{&CSndCacheImp::m_lruLink};
    THashTable<CSndCacheImp, CacheKey> table{&CSndCacheImp::m_tableLink};
    CFixedPool pool;
    unsigned bytes = 0;
    unsigned budget = 0;
    unsigned testBudget = 0;
} s_cache;

bool IsDroppable(uint32_t flags) {
    return CSoundImp::IsShort(flags);
}

CSndCacheImp* Find(const CacheKey& key) {
    return s_cache.table.FindIf(key.hash, [&](const CSndCacheImp* entry) { return entry->Matches(key); });
}

void DestroyEntry(CSndCacheImp* entry) {
    entry->~CSndCacheImp();
    s_cache.pool.Free(entry);
}

}  // namespace

CSndCacheImp::CSndCacheImp(const wchar_t name[], uint32_t flags) : m_flags(flags) {
    // A longer name is cut to fit. The hash is taken from the cut copy, as SndCacheCreateSound
    // does for its key, so the two agree.
    StrCopy(m_name, name, NAME_CHARS);
    m_hashKey = StrHashI(m_name);
}

// The instances must be gone first, as they refer to this entry. The file data goes before the
// file handle that is needed to free it.
CSndCacheImp::~CSndCacheImp() {
    ASSERT_TEXT(!m_instances.Head(), "!m_sounds.Head()");
    if (m_buffer)
        SndGetDevice()->ReleaseSound(m_buffer);
    SubtractBytes(m_cacheBytes);
    if (m_fileData) {
        ASSERT(m_file);
        FileFreeData(m_file, m_fileData);
    }
    HandleCloseSafe(HandleToRec(m_file));
    HandleCloseSafe(HandleToRec(m_decodeTask));
    HandleCloseSafe(HandleToRec(m_scriptCode));
    if (m_filter)
        m_filter->Release();
    m_pendingLink.Unlink();
    m_lruLink.Unlink();
    m_tableLink.Unlink();
}

void CSndCacheImp::AddBytes(unsigned bytes) {
    m_cacheBytes += bytes;
    s_cache.bytes += bytes;
}

void CSndCacheImp::SubtractBytes(unsigned bytes) {
    // Both counts are unsigned: taking off more than was added would wrap to a huge value and make
    // SndCacheTrim evict every idle entry.
    ASSERT_TEXT(s_cache.bytes >= bytes, "s_cacheBytes >= m_cacheBytes");
    ASSERT_TEXT(m_cacheBytes >= bytes, "m_cacheBytes >= m_bufferSize");
    s_cache.bytes -= bytes;
    m_cacheBytes -= bytes;
}

void CSndCacheImp::Open() {
    m_valid = true;
    m_dropped = false;
    unsigned error = 0;
    m_file = FileOpenPath(m_name, FILE_OPEN_READ, &error);
    if (!m_file) {
        unsigned stream;
        if (const unsigned id = ExtractArchiveFileId(m_name, &stream))
            LogPrintf(LOG_ERROR, "Sound '%#08x' not found", id);
        else
            LogPrintf(LOG_ERROR, "Sound '%S' not found", m_name);
        m_valid = false;
    }
    // Linked even if the file failed to open, and Update then deletes the waiting instances.
    s_cache.pending.Link(this);
}

void CSndCacheImp::GiveBackData() {
    if (m_fileData)
        FileFreeData(m_file, m_fileData);
    m_fileData = nullptr;
    m_fileBytes = 0;
    HandleCloseSafe(HandleToRec(m_file));
    m_file = nullptr;
}

// Returns null when there is nothing to play or the device has no copy to give. In the second case
// the entry loses its master and is marked dropped.
SndDeviceSound* CSndCacheImp::CopyBuffer() {
    if (!m_valid || !m_buffer)
        return nullptr;
    ASSERT(!(m_flags & SND_FLAG_STREAMING));
    if (SndDeviceSound* copy = SndGetDevice()->DuplicateSound(m_buffer))
        return copy;
    // No copy to be had: give the master up; the next play decodes it again.
    SndGetDevice()->ReleaseSound(m_buffer);
    m_buffer = nullptr;
    SubtractBytes(m_cacheBytes);
    m_dropped = true;
    return nullptr;
}

void CSndCacheImp::AdvanceFilter(unsigned ms) {
    if (!m_filter)
        return;
    m_filter->SetAdvance(ms);
    m_level = m_filter->ReadLevel();
}

// For streaming, where each instance decodes the same file data with a task of its own. One-shot
// entries have given their data back once decoded.
HDecodeTask CSndCacheImp::NewDecodeTask() {
    if (!m_valid || !m_fileData)
        return nullptr;
    return SndDecodeCreateTask(m_fileData, m_fileBytes, m_flags, m_filter);
}

// True means that the task has ended, not that it succeeded: a null sound is a failure. The result
// goes through locals so that a failure leaves the format and size of the entry as they were.
bool CSndCacheImp::PollDecodeTask(HDecodeTask* task, SndDeviceSound** sound) {
    SndWaveFormat format;
    unsigned bytes;
    if (!SndDecodePoll(task, sound, &bytes, &format))
        return false;
    if (*sound) {
        m_bufferSize = bytes;
        m_format = format;
    }
    return true;
}

// A negative count gives buffers back. With m_bufferSize at 65536, a count of 2 adds 131072 bytes
// and -2 takes them off again.
void CSndCacheImp::AddStreamBuffers(int count) {
    if (count > 0)
        AddBytes(m_bufferSize * (unsigned)count);
    else
        SubtractBytes(m_bufferSize * (unsigned)-count);
}

// Expects the instance to have left m_instances already, or the last one would keep the entry off
// the lru list.
void CSndCacheImp::InstanceLeft() {
    if (!m_instances.Head())
        s_cache.lru.Link(this);
}

void CSndCacheImp::Load() {
    if (!m_file) {
        m_valid = false;
        return;
    }
    if (!FileIsLoaded(m_file))
        return;  // still downloading: tried again next update
    m_fileData = FileRead(m_file, &m_fileBytes);
    if (!m_fileData || !m_fileBytes) {
        GiveBackData();
        m_valid = false;
        return;
    }
    // Tested before the drop rule below, so scripts are compiled however quiet their type or busy
    // the decoder.
    if (RiffGetType(m_fileBytes, m_fileData) == SND_SCRIPT_RIFF_TYPE)
        return Compile();
    // A short sound that would be all but silent, or that finds the decode tasks at the preset's
    // limit, is dropped instead of queued. It is not marked invalid, so a later play opens the
    // file again.
    if (IsDroppable(m_flags) && (SndGetTypeVolume(m_flags & SND_FLAG_TYPE_MASK) < 0.01f ||
                                 SndDecodeCount() >= SndGetPresetDecodeTasks())) {
        GiveBackData();
        m_dropped = true;
        return;
    }
    if ((m_flags & SND_FLAG_FILTER) && !m_filter)
        m_filter = CSndFilter::Create(0);
    // The flag alone makes NeedsLoad false, and from then on StartInstances polls a stream for
    // each instance.
    if (SndDecodeShouldStream(m_fileData, m_fileBytes, m_flags))
        m_flags |= SND_FLAG_STREAMING;
    else
        m_decodeTask = SndDecodeCreateTask(m_fileData, m_fileBytes, m_flags, m_filter);
}

// A sound script: compiled once, its instances run it.
void CSndCacheImp::Compile() {
    // The riff reads the file data in place, so it must be closed before GiveBackData frees that
    // data. The file's size stands for the cost of the compiled script.
    if (HRiff riff = RiffOpen(RIFF_OPEN_NOCOPY, m_fileBytes, m_fileData)) {
        m_scriptCode = SndScriptLoad(m_name, riff);
        RiffClose(riff);
        AddBytes(m_fileBytes);
    } else {
        m_valid = false;
    }
    GiveBackData();
}

// True once the one-shot decode has ended.
bool CSndCacheImp::PollOneShot() {
    unsigned bytes;
    if (!SndDecodePoll(&m_decodeTask, &m_buffer, &bytes, &m_format))
        return false;
    m_valid = m_buffer != nullptr;
    m_bufferSize = bytes;
    AddBytes(bytes);
    GiveBackData();
    return true;
}

// Starting one instance may delete others (the cap steals from the lowest),
// so the next one is taken again after each start.
void CSndCacheImp::StartInstances(bool* waiting) {
    CSoundImp* next;
    for (CSoundImp* sound = m_instances.Head(); sound; sound = next) {
        next = m_instances.Next(sound);
        if (sound->GetBuffer() || sound->IsCulled() || sound->GetScriptContext())
            continue;
        if (m_scriptCode) {
            if (!sound->StartScript(m_scriptCode))
                sound->Delete();
            continue;
        }
        if ((m_flags & SND_FLAG_STREAMING) && !sound->PollStream()) {
            *waiting = true;
            continue;
        }
        const bool started = sound->Start();
        // Read again before Delete, while the sound is still linked.
        next = m_instances.Next(sound);
        if (!started)
            sound->Delete();
    }
}

// A return before the end leaves the entry pending for the next update. Otherwise the waiting
// instances are started, or deleted if the entry is invalid or dropped, and it stays pending only
// for streams that are not ready.
void CSndCacheImp::Update() {
    if (NeedsLoad()) {
        if (!m_decodeTask)
            Load();
        if (m_decodeTask) {
            if (!PollOneShot())
                return;
        } else if (NeedsLoad()) {
            return;  // the file is still downloading
        }
    }
    bool waiting = false;
    if (m_valid && !m_dropped)
        StartInstances(&waiting);
    else
        while (CSoundImp* sound = m_instances.Head())
            sound->Delete();  // nothing to play: the sounds end at once
    if (waiting)
        s_cache.pending.Link(this);
    else
        m_pendingLink.Unlink();
}

// ---------------------------------------------------------------------------

void SndCacheInit() {
    OsMemoryStatus status;
    OsGetMemoryStatus(&status);
    // For example, 256 MB of memory gives a budget of 16 MB, 384 MB gives 32 and 512 MB gives 64.
    s_cache.budget = status.totalPhysMb < 272 ? 16 * MB : status.totalPhysMb < 400 ? 32 * MB : 64 * MB;
}

void SndCacheCreateSound(const wchar_t name[], CSoundHandle* handle, SndInfo&& info) {
    wchar_t copy[NAME_CHARS];
    StrCopy(copy, name, NAME_CHARS);
    // Read before info is moved into the instance below.
    const uint32_t flags = info.flags;
    const CacheKey key = {StrHashI(copy), flags & VARIANT_FLAGS, copy};
    CSndCacheImp* entry = Find(key);
    // A unique sound that still has an instance is not started a second time, and the handle is
    // left untouched.
    if (entry && (flags & SND_FLAG_UNIQUE) && entry->m_instances.Head())
        return;
    if (!entry) {
        entry = new (s_cache.pool.Alloc(sizeof(CSndCacheImp), "CSndCacheImp")) CSndCacheImp(copy, flags);
        s_cache.table.Insert(entry, key.hash);
        entry->Open();
    } else if (entry->IsDropped() && !entry->m_instances.Head()) {
        entry->Open();
    }
    CSoundImp::Create(entry, handle, static_cast<SndInfo&&>(info), flags);
    // An entry in use must not be on the lru list, where SndCacheTrim could destroy it under its
    // instance.
    entry->m_lruLink.Unlink();
    entry->Update();
}

void SndCacheUpdatePending() {
    CSndCacheImp* next;
    for (CSndCacheImp* entry = s_cache.pending.Head(); entry; entry = next) {
        // Read first, because Update may unlink the entry or link it anew.
        next = s_cache.pending.Next(entry);
        entry->Update();
    }
}

// Only idle entries can go, so the cache may stay over budget while the rest is playing. Before
// SndCacheInit the budget is 0 and every idle entry is evicted.
void SndCacheTrim() {
    const unsigned budget = s_cache.testBudget ? s_cache.testBudget : s_cache.budget;
    while (s_cache.bytes >= budget) {
        CSndCacheImp* oldest = s_cache.lru.Head();
        if (!oldest)
            break;
        DestroyEntry(oldest);
    }
}

// The sounds must have been deleted beforehand, as the destructor asserts that no instance is
// left. It also needs the old device still in place to release the masters.
void SndCacheFlushDevice() {
    CSndCacheImp* next;
    for (CSndCacheImp* entry = s_cache.table.Head(); entry; entry = next) {
        next = s_cache.table.Next(entry);
        if (!entry->IsScript())
            DestroyEntry(entry);
    }
}

unsigned SndCacheGetScriptBytes() {
    unsigned bytes = 0;
    for (CSndCacheImp* entry = s_cache.table.Head(); entry; entry = s_cache.table.Next(entry))
        if (entry->IsScript())
            bytes += entry->GetCacheBytes();
    return bytes;
}

// Entries go before the pool that holds their memory. Their destructors unlink them, so both lists
// must be empty afterwards.
void SndCacheShutdown() {
    while (CSndCacheImp* entry = s_cache.table.Head())
        DestroyEntry(entry);
    s_cache.pool.Destroy();
    ASSERT_TEXT(!s_cache.pending.Head(), "!s_pending.Head()");
    ASSERT_TEXT(!s_cache.lru.Head(), "!s_lru.Head()");
}

unsigned SndCacheGetBytes() {
    return s_cache.bytes;
}

unsigned SndCacheGetBudget() {
    return s_cache.testBudget ? s_cache.testBudget : s_cache.budget;
}

unsigned SndCacheTestEntryCount() {
    unsigned count = 0;
    for (CSndCacheImp* entry = s_cache.table.Head(); entry; entry = s_cache.table.Next(entry))
        ++count;
    return count;
}

// Takes effect at the next SndCacheTrim; nothing is evicted here.
void SndCacheTestSetBudget(unsigned bytes) {
    s_cache.testBudget = bytes;
}
