/*
 * Keeps reference-counted objects behind records carved from linked chunks, where a record's
 * address is the handle. Creating and duplicating both go through NewRecord, which takes a
 * reference and then a record; closing drops the reference, marks the record free and gives it
 * back. The free lists, counts and chunk chain change only under one lock, which is not held here
 * while callbacks or object destructors run.
 */
#include "base/rtl/handle.h"

#include "base/os/win32/core/critsect.h"
#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/handletest.h"
#include "base/rtl/str.h"

const unsigned HANDLE_CHUNK_RECS = 256;

// Handles point into rec, so the table grows by linking another chunk and never moves an existing
// one.
struct HandleChunk {
    HandleChunk* next;
    HandleRec rec[HANDLE_CHUNK_RECS];
};

// Closed records go onto the list the selector points to and new ones come
// from the other, so a record is not handed out again until the allocation
// list runs dry; a stale handle meanwhile fails its checks.
static HandleRec* s_freeList[2];
static unsigned s_selector;
static unsigned s_allocCount;
static unsigned s_chunkCount;
static HandleChunk* s_chunkHead;
static HandleChunk* s_chunkTail;

// Made on first use and never destroyed: handles may be made by static constructors.
static CritSect* Lock() {
    static CritSect s_lock;
    static CritSect* s_init = CritSectInit(&s_lock, CRITSECT_RANK_HANDLES);
    return s_init;
}

CHandleObject::~CHandleObject() {
    ASSERT(!m_refCount);
}

void CHandleObject::Release() {
    // fetch_sub returns the count before the drop, so 1 means this was the last reference. The
    // acquire-release order makes what other threads wrote before their own releases visible to
    // the destructor.
    int32_t prevCount = m_refCount.fetch_sub(1, std::memory_order_acq_rel);
    ASSERT(prevCount);
    if (prevCount == 1)
        delete this;
}

static HandleRec* TakeRecord() {
    CCritSectLock lock(Lock());
    unsigned alloc = s_selector ^ 1;
    // With s_selector 0, closes fill list 0 and this takes from list 1; once list 1 is empty the
    // selector becomes 1 and the lists swap roles.
    if (!s_freeList[alloc]) {
        s_selector ^= 1;
        alloc = s_selector ^ 1;
    }
    HandleRec* rec = s_freeList[alloc];
    if (rec) {
        s_freeList[alloc] = rec->nextFree;
    } else {
        // Both lists are empty here, so every record must be in use: with two chunks the count has
        // to be 512.
        ASSERT_TEXT(s_allocCount == s_chunkCount * HANDLE_CHUNK_RECS,
                    "s_allocCount == s_chunkCount * marrsize(HandleChunk, rec)");
        ++s_chunkCount;
        HandleChunk* chunk = (HandleChunk*)ALLOC(sizeof(HandleChunk));
        chunk->next = nullptr;
        if (s_chunkTail)
            s_chunkTail->next = chunk;
        else
            s_chunkHead = chunk;
        s_chunkTail = chunk;
        // Record 0 goes straight to the caller; the other 255 are pushed in rising order, so
        // record 255 leaves the list first.
        for (unsigned i = 1; i < HANDLE_CHUNK_RECS; ++i) {
            HandleRec* free = &chunk->rec[i];
            free->object = nullptr;
            free->accessKey = HANDLE_KEY_FREE;
            free->nextFree = s_freeList[alloc];
            s_freeList[alloc] = free;
        }
        rec = &chunk->rec[0];
    }
    ++s_allocCount;
    ASSERT(s_allocCount);
    return rec;
}

static void GiveBackRecord(HandleRec* rec) {
    CCritSectLock lock(Lock());
    rec->nextFree = s_freeList[s_selector];
    s_freeList[s_selector] = rec;
    ASSERT(s_allocCount);
    if (--s_allocCount)
        return;
    // No handle exists: the table holds no memory.
    while (HandleChunk* chunk = s_chunkHead) {
        s_chunkHead = chunk->next;
        FREE(chunk);
    }
    s_chunkTail = nullptr;
    s_chunkCount = 0;
    // Both lists pointed into the chunks just freed; left set, the next TakeRecord would hand out
    // freed memory.
    s_freeList[0] = s_freeList[1] = nullptr;
}

static HandleRec* NewRecord(CHandleObject* object, const char typeName[], uint32_t accessKey,
                            FHandleClose onClose, FHandleDuplicate onDuplicate) {
    object->AddRef();
    HandleRec* rec = TakeRecord();
    rec->object = object;
    rec->typeName = typeName;
    rec->accessKey = accessKey;
    rec->onClose = onClose;
    rec->onDuplicate = onDuplicate;
    return rec;
}

HandleRec* HandleCreate(CHandleObject* object, const char typeName[], uint32_t accessKey,
                        FHandleClose onClose, FHandleDuplicate onDuplicate) {
    ASSERT(object);
    return NewRecord(object, typeName, accessKey, onClose, onDuplicate);
}

static void CheckOpen(const HandleRec* rec) {
    ASSERT_TEXT(rec, "handle");
    ASSERT(rec->object);
}

CHandleObject* HandleGetObject(HandleRec* handle, uint32_t accessKey) {
    if (!handle)
        return nullptr;
    HandleRec* rec = handle;
    ASSERT(rec->object);
    // A zero key in the record skips the check; a zero accessKey argument does not.
    if (rec->accessKey && rec->accessKey != accessKey) {
        char text[80];
        StrPrintf(text, sizeof(text), "accessKey (0x%x) != rec->accessKey (0x%x),  recObject (0x%x)", accessKey,
                  rec->accessKey, (unsigned)(uintptr_t)rec->object);
        ErrAssert(text, __FILE__, __LINE__);
    }
    return rec->object;
}

HandleRec* HandleDuplicate(HandleRec* handle) {
    CheckOpen(handle);
    HandleRec* rec = NewRecord(handle->object, handle->typeName, handle->accessKey, handle->onClose,
                               handle->onDuplicate);
    if (rec->onDuplicate)
        rec->onDuplicate(handle, rec);
    return rec;
}

void HandleClose(HandleRec* handle) {
    CheckOpen(handle);
    handle->object->Release();
    handle->object = nullptr;
    handle->accessKey = HANDLE_KEY_FREE;
    // The callback sees no object and the free key, but typeName is still readable. It must run
    // before GiveBackRecord, which overwrites typeName with the list link and may free the chunk.
    if (handle->onClose)
        handle->onClose(handle);
    GiveBackRecord(handle);
}

void HandleCloseSafe(HandleRec* handle) {
    if (handle)
        HandleClose(handle);
}

unsigned HandleTestAllocCount() {
    CCritSectLock lock(Lock());
    return s_allocCount;
}

unsigned HandleTestChunkCount() {
    CCritSectLock lock(Lock());
    return s_chunkCount;
}
