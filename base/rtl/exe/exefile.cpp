#include "base/rtl/exe/exefile.h"

#include <cstring>
#include <new>

#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/core/osansi.h"
#include "base/os/win32/exe/exeapi.h"
#include "base/rtl/exe/exefileint.h"
#include "base/rtl/exe/exefiletest.h"
#include "base/rtl/lasting.h"
#include "base/rtl/str.h"

std::atomic<unsigned> g_fileMgrDecodeCount;
std::atomic<unsigned> g_fileMgrReadCount;

namespace {

const uint16_t BYTE_ORDER_MARK = 0xFEFF;
const uint16_t BYTE_ORDER_SWAPPED = 0xFFFE;
const unsigned WAIT_FOREVER = 0xFFFFFFFF;

// Built on first use: files may be opened while other globals are made.
struct FileMgrState {
    CritSect lock;
    HASHTABLE_DECLARE(ArchiveMgr, THashKeyStr, m_link) managers;
    uint64_t inFlight = 0;  // bytes of reads and writes not yet completed
    unsigned throttle = 0;
    unsigned copyThrottle = FILE_MGR_COPY_THROTTLE;
    FileMgrTestHooks hooks = {};
    std::atomic<void (*)(unsigned, unsigned*)> completeHook{nullptr};  // read before the lock
    FileMgrState() { CritSectInit(&lock, CRITSECT_RANK_FILE_MGR); }
};

FileMgrState& State() {
    return Lasting<FileMgrState>();
}

// Freed buffers of stream size, kept for the next ones: a fresh block costs
// far more than its copy (the pages are mapped when first touched, and a
// large block goes back to the system when freed). Bounded, so a burst of
// large reads does not stay in memory; the blocks freed last are kept, as the
// next reads are most like the last ones. The bound holds a loader's worth of
// streams opened ahead.
const size_t POOL_MIN_BYTES = 64 * 1024;
const size_t POOL_MAX_BYTES = 16 * 1024 * 1024;
const unsigned POOL_BLOCKS = 64;

struct BufferPool {
    CritSect lock;
    void* blocks[POOL_BLOCKS];  // the oldest first
    size_t sizes[POOL_BLOCKS];
    unsigned count = 0;
    size_t bytes = 0;
    BufferPool() { CritSectInit(&lock, CRITSECT_RANK_FILE_BUFFERS); }

    void Remove(unsigned i) {
        bytes -= sizes[i];
        --count;
        memmove(blocks + i, blocks + i + 1, (count - i) * sizeof(blocks[0]));
        memmove(sizes + i, sizes + i + 1, (count - i) * sizeof(sizes[0]));
    }
};

BufferPool& Pool() {
    return Lasting<BufferPool>();
}

// A kept block of at least need bytes and at most a quarter more, or a new
// one. Of equal fits the one freed last: its bytes may still be in the cache.
void* BufferAlloc(size_t need) {
    if (need >= POOL_MIN_BYTES) {
        BufferPool& pool = Pool();
        CCritSectLock lock(&pool.lock);
        unsigned best = pool.count;
        for (unsigned i = pool.count; i--;) {
            if (pool.sizes[i] >= need && pool.sizes[i] - need <= need / 4 &&
                (best == pool.count || pool.sizes[i] < pool.sizes[best]))
                best = i;
        }
        if (best < pool.count) {
            void* block = pool.blocks[best];
            pool.Remove(best);
            return block;
        }
    }
    return ALLOC(need);
}

void BufferFree(void* block) {
    size_t size = ExeHeapSize(block);
    if (size < POOL_MIN_BYTES || size > POOL_MAX_BYTES) {
        FREE(block);
        return;
    }
    // The oldest make room, freed outside the lock.
    void* evicted[POOL_BLOCKS];
    unsigned evictions = 0;
    {
        BufferPool& pool = Pool();
        CCritSectLock lock(&pool.lock);
        while (pool.count == POOL_BLOCKS || pool.bytes + size > POOL_MAX_BYTES) {
            evicted[evictions++] = pool.blocks[0];
            pool.Remove(0);
        }
        pool.blocks[pool.count] = block;
        pool.sizes[pool.count] = size;
        ++pool.count;
        pool.bytes += size;
    }
    for (unsigned i = 0; i < evictions; ++i)
        FREE(evicted[i]);
}

}  // namespace

//============================================================================
// Data buffers
//============================================================================

FileData* FileDataCreate(unsigned bytes, unsigned extraBytes) {
    ASSERT(extraBytes <= bytes);
    ASSERT(bytes < MAX_ALLOC / 2);
    FileData* data = (FileData*)BufferAlloc(offsetof(FileData, m_bytes) + bytes + FILE_DATA_ZEROS);
    new (&data->m_refCount) std::atomic<int32_t>(1);
    data->m_lockCount = 0;
    data->m_error = false;
    data->m_reported = false;
    data->m_op = OP_READY;
    data->m_crc = 0;
    data->m_extraBytes = extraBytes;
    data->m_conn = nullptr;
    data->m_ioId = 0;
    data->m_ioToken = 0;
    data->m_totalBytes = bytes;
    memset(data->m_bytes + bytes, 0, FILE_DATA_ZEROS);
    return data;
}

void FileDataSetSize(FileData* data, unsigned bytes, unsigned extraBytes) {
    ASSERT(bytes <= data->m_totalBytes && extraBytes <= bytes);
    data->m_totalBytes = bytes;
    data->m_extraBytes = extraBytes;
    memset(data->m_bytes + bytes, 0, FILE_DATA_ZEROS);
}

void FileDataAddRef(FileData* data) {
    data->m_refCount.fetch_add(1, std::memory_order_relaxed);
}

void FileDataRelease(FileData* data) {
    int32_t left = data->m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    ASSERT(left >= 0);
    if (!left) {
        ASSERT(data->m_op == OP_READY);
        BufferFree(data);
    }
}

FileData* FileDataFromBytes(const void* bytes) {
    ASSERT(bytes);
    return (FileData*)((uint8_t*)bytes - offsetof(FileData, m_bytes));
}

const void* FileDataLock(FileData* data, unsigned* bytes) {
    FileDataAddRef(data);
    ++data->m_lockCount;
    *bytes = data->m_totalBytes - data->m_extraBytes;
    return data->m_bytes;
}

void FileDataWait(FileData* data) {
    ASSERT(CritSectHeld(FileMgrLock()));
    while (data->m_op != OP_READY) {
        IoFile* conn = data->m_conn;
        unsigned ioId = data->m_ioId;
        bool reading = data->m_op == OP_READING;
        FileDataAddRef(data);
        CritSectLeave(FileMgrLock());
        // A read no worker has started yet is carried out here, check and all:
        // handing it to a worker and waking this thread again costs more than
        // the read. The notification takes only the lock just left.
        if (!reading || !IoFileRunOp(conn, ioId, FileMgrIoNotify))
            IoFileWaitOp(conn, ioId, WAIT_FOREVER);
        CritSectEnter(FileMgrLock());
        FileDataRelease(data);
    }
}

bool FileDataStartRead(FileData* data) {
    ASSERT(CritSectHeld(FileMgrLock()));
    if (data->m_op != OP_READING)
        return true;
    IoFileStartOp(data->m_conn, data->m_ioId);
    return false;
}

void ArchiveMgrFreeData(const void* bytes) {
    FileData* data = FileDataFromBytes(bytes);
    {
        CCritSectLock lock(FileMgrLock());
        ASSERT(data->m_lockCount > 0);
        --data->m_lockCount;
    }
    FileDataRelease(data);
}

const wchar_t* ArchiveMgrDataToWide(const void* bytes, unsigned count, unsigned* bytesOut) {
    const uint8_t* in = (const uint8_t*)bytes;
    uint16_t mark = count >= 2 ? (uint16_t)(in[0] | in[1] << 8) : 0;
    if (mark == BYTE_ORDER_MARK) {
        if (bytesOut)
            *bytesOut = count;
        return (const wchar_t*)bytes;
    }
    FileData* wide;
    if (mark == BYTE_ORDER_SWAPPED) {
        wide = FileDataCreate(count, 0);
        for (unsigned i = 0; i + 1 < count; i += 2) {
            wide->m_bytes[i] = in[i + 1];
            wide->m_bytes[i + 1] = in[i];
        }
        if (count & 1)
            wide->m_bytes[count - 1] = in[count - 1];
    } else {
        unsigned chars = count + 1;
        wide = FileDataCreate(2 * chars, 0);
        wchar_t* text = (wchar_t*)wide->m_bytes;
        text[0] = (wchar_t)BYTE_ORDER_MARK;
        // The data is followed by zero bytes, so the conversion stops in it.
        OsStrFromAnsi(text + 1, (const char*)in, count + 1);
    }
    ArchiveMgrFreeData(bytes);
    unsigned size;
    const void* result;
    {
        CCritSectLock lock(FileMgrLock());
        result = FileDataLock(wide, &size);
    }
    FileDataRelease(wide);
    if (bytesOut)
        *bytesOut = size;
    return (const wchar_t*)result;
}

//============================================================================
// Managers
//============================================================================

CritSect* FileMgrLock() {
    return &State().lock;
}

uint64_t OpenStreamKey(unsigned fileId, unsigned stream) {
    return (uint64_t)fileId << 8 | (stream & 0xFF);
}

ArchiveMgr* FileMgrFind(const wchar_t fullPath[]) {
    return State().managers.Find(THashKeyStr(fullPath));
}

ArchiveMgr* FileMgrCreate(const wchar_t fullPath[], EMgrKind kind) {
    ArchiveMgr* mgr = new ArchiveMgr;
    mgr->m_path.SetStringCopy(fullPath);
    mgr->m_refCount = 1;
    mgr->m_kind = kind;
    mgr->m_conn = nullptr;
    mgr->m_openError = 0;
    mgr->m_lastWriteTime = 0;
    mgr->m_fileSize = 0;
    mgr->m_ioCount = 0;
    mgr->m_archiveMgr = nullptr;
    mgr->m_activeFile = nullptr;
    mgr->m_activeData = nullptr;
    mgr->m_writable = false;
    mgr->m_modified = false;
    mgr->m_poisonLogged = false;
    mgr->m_progress = nullptr;
    mgr->m_buffer = nullptr;
    CritSectInit(&mgr->m_writeLock, CRITSECT_RANK_FILE_WRITE);
    State().managers.Insert(mgr);
    return mgr;
}

void FileMgrAddRef(ArchiveMgr* mgr) {
    mgr->m_refCount.fetch_add(1, std::memory_order_relaxed);
}

void FileMgrRelease(ArchiveMgr* mgr) {
    ASSERT(CritSectHeld(FileMgrLock()));
    int32_t left = mgr->m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    ASSERT(left >= 0);
    if (left)
        return;
    ASSERT(!mgr->m_ioCount);
    if (mgr->m_kind == MGR_ARCHIVE && ArchiveMgrCommitOnClose(mgr))
        return;
    if (mgr->m_kind == MGR_ARCHIVE)
        ArchiveMgrClose(mgr);
    else
        DiskFileClose(mgr);
    State().managers.Unlink(mgr);
    CritSectDestroy(&mgr->m_writeLock);
    delete mgr;
}

uint64_t ArchiveMgrGetTime(ArchiveMgr* mgr) {
    ASSERT(mgr);
    return mgr->m_lastWriteTime;
}

unsigned ArchiveMgrTestOpenCount() {
    CCritSectLock lock(FileMgrLock());
    unsigned count = 0;
    for (ArchiveMgr* mgr = State().managers.Head(); mgr; mgr = State().managers.Next(mgr))
        ++count;
    return count;
}

unsigned ArchiveMgrTestDecodeCount() {
    return g_fileMgrDecodeCount;
}

unsigned ArchiveMgrTestReadCount() {
    return g_fileMgrReadCount;
}

//============================================================================
// I/O
//============================================================================

IoFile* FileMgrIoOpen(ArchiveMgr* mgr, const wchar_t path[], unsigned ioFlags, unsigned* error) {
    ASSERT(CritSectHeld(FileMgrLock()));
    // A file this process just closed is held until the worker that carried
    // out its last operation lets go of it, a moment after the notification.
    const unsigned SHARING_RETRIES = 50;
    for (unsigned retry = 0;; ++retry) {
        IoFile* conn = IoFileOpen(path, FileMgrIoNotify, error, ioFlags, (uintptr_t)mgr, &mgr->m_fileSize,
                                  &mgr->m_lastWriteTime);
        if (conn || *error != FILE_ERROR_SHARING || retry == SHARING_RETRIES)
            return conn;
        ExeSleep(1);
    }
}

void FileMgrIoIssued(ArchiveMgr* mgr) {
    ASSERT(CritSectHeld(FileMgrLock()));
    if (!mgr->m_ioCount++)
        FileMgrAddRef(mgr);
}

void FileMgrStartRead(ArchiveMgr* mgr, FileData* data, uint64_t offset, unsigned bytes, bool lazy) {
    ASSERT(CritSectHeld(FileMgrLock()));
    ASSERT(data->m_op == OP_READY);
    ASSERT(bytes && bytes <= data->m_totalBytes);
    FileDataAddRef(data);
    data->m_op = OP_READING;
    data->m_conn = mgr->m_conn;
    if (State().hooks.issue)
        State().hooks.issue(State().inFlight, bytes, State().throttle);
    State().inFlight += bytes;
    FileMgrIoIssued(mgr);
    ++g_fileMgrReadCount;
    data->m_ioId = IoFileRead(mgr->m_conn, offset, data->m_bytes, bytes, IO_FILE_NOTIFY | (lazy ? IO_FILE_LAZY : 0),
                              (uintptr_t)data);
}

void FileMgrStartWrite(ArchiveMgr* mgr, FileData* data, const void* bytes, uint64_t offset, unsigned count,
                       unsigned token) {
    ASSERT(CritSectHeld(FileMgrLock()));
    ASSERT(data->m_op == OP_READY);
    FileDataAddRef(data);
    data->m_op = OP_WRITING;
    data->m_ioToken = token;
    data->m_conn = mgr->m_conn;
    if (State().hooks.issue)
        State().hooks.issue(State().inFlight, count, State().throttle);
    State().inFlight += count;
    FileMgrIoIssued(mgr);
    data->m_ioId = IoFileWrite(mgr->m_conn, offset, bytes, count, IO_FILE_NOTIFY, (uintptr_t)data);
}

namespace {
thread_local bool t_inIoNotify;
}

bool FileMgrInIoNotify() {
    return t_inIoNotify;
}

void FileMgrIoNotify(IoFile*, unsigned kind, IoFileOpInfo* info, uintptr_t* fileUser) {
    struct InNotify {
        InNotify() { t_inIoNotify = true; }
        ~InNotify() { t_inIoNotify = false; }
    } inNotify;
    if (void (*hook)(unsigned, unsigned*) = State().completeHook.load())
        hook(kind, &info->result);
    // Reads and writes carry their buffer; flushes and markers the engine's token.
    bool transfer = kind == NOTIFY_FILE_READ || kind == NOTIFY_FILE_WRITE;
    FileData* data = transfer ? (FileData*)info->user : nullptr;
    // The sum runs before the lock (nobody touches a buffer under way); the
    // expected value is set under the lock after the read was issued.
    unsigned crc = 0;
    if (kind == NOTIFY_FILE_READ && data && info->result == FILE_SUCCESS)
        crc = Crc32(0, info->buffer, info->bytes);

    CCritSectLock lock(FileMgrLock());
    ArchiveMgr* mgr = (ArchiveMgr*)*fileUser;
    if (mgr->m_kind == MGR_ARCHIVE && mgr->m_archiveMgr && kind != NOTIFY_FILE_READ) {
        unsigned token = data ? data->m_ioToken : (unsigned)info->user;
        ArchiveOnIoComplete(mgr->m_archiveMgr, kind, info->result, token);
        ArchiveMgrCheckPoisoned(mgr);
    }
    if (data) {
        ASSERT(data->m_op == (kind == NOTIFY_FILE_READ ? OP_READING : OP_WRITING));
        if (kind == NOTIFY_FILE_READ && (info->result != FILE_SUCCESS || (data->m_crc && crc != data->m_crc))) {
            FileDataSetSize(data, 0, 0);
            data->m_error = true;
        }
        data->m_crc = 0;
        ASSERT(State().inFlight >= info->bytes);
        State().inFlight -= info->bytes;
        data->m_op = OP_READY;
        FileDataRelease(data);
    }
    ASSERT(mgr->m_ioCount);
    if (!--mgr->m_ioCount)
        FileMgrRelease(mgr);
}

void FileMgrThrottle() {
    ASSERT(CritSectHeld(FileMgrLock()));
    FileMgrState& state = State();
    for (unsigned ms = 0; state.throttle && state.inFlight >= state.throttle; ms = 1) {
        void (*wait)() = state.hooks.wait;
        CritSectLeave(&state.lock);
        // A read queued lazily counts too: a worker, not its opener, may have to carry it out.
        s_api.wake();
        if (wait)
            wait();
        ExeSleep(ms);
        CritSectEnter(&state.lock);
    }
}

void FileMgrSetThrottle(unsigned limit) {
    State().throttle = limit;
}

unsigned FileMgrGetThrottle() {
    return State().throttle;
}

unsigned FileMgrCopyThrottle() {
    return State().copyThrottle;
}

void FileMgrTestSetHooks(const FileMgrTestHooks* hooks) {
    CCritSectLock lock(FileMgrLock());
    State().hooks = hooks ? *hooks : FileMgrTestHooks{};
    State().completeHook = State().hooks.complete;
}

void FileMgrTestAddInFlight(int64_t bytes) {
    ASSERT(CritSectHeld(FileMgrLock()));
    ASSERT(bytes >= 0 || State().inFlight >= (uint64_t)-bytes);
    State().inFlight += bytes;
}

void FileMgrTestSetCopyThrottle(unsigned limit) {
    CCritSectLock lock(FileMgrLock());
    State().copyThrottle = limit ? limit : FILE_MGR_COPY_THROTTLE;
}
