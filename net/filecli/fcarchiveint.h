// The archive writer's records and state, shared by its bookkeeping half
// (fcarchive.cpp) and its work half (fcarchivework.cpp).
#pragma once

#include <atomic>
#include <cstdint>

#include "base/os/win32/core/critsect.h"
#include "base/rtl/exe/exefile.h"
#include "base/rtl/hash.h"
#include "net/filecli/fcint.h"

struct EventContext;
struct ExeTimer;

// The two work lists.
const unsigned FCARC_THREAD_CLIENT = 0;
const unsigned FCARC_THREAD_BG = 1;
const unsigned FCARC_THREADS = 2;

// Beyond the FILECLI_BLOAT_* flags: the file has not been classified yet.
const unsigned FCARC_UNCLASSIFIED = 0x80000000u;
// A parked download is its bytes, zero fill to a multiple of 4, then the
// CRC-32, the file size and the compressed size (0: the bytes are plain).
const unsigned FCARC_PARKED_STREAM = 255;
const unsigned FCARC_TRAILER_BYTES = 12;

// One per wanted file id; the markers of the work lists have file id 0.
struct FcWriteRec {
    THashKeyVal<unsigned> key;  // the file id; first member
    THashLink pendingLink;
    TLink workLink;
    unsigned priority;
    unsigned thread;  // the list it is in
    unsigned baseId;
    unsigned heldId;  // saved-form id of the delta source, 0 = none
    bool deltaFileOpened;
    bool savedFileOpened;
    bool savedDataOnDisk;
    bool busy;  // processed with the lock left
    unsigned crc;
    unsigned outputBytes;
    unsigned compressedBytes;  // 0 once the data is plain
    void* incrementalBloat;
    uint8_t* data;  // ALLOC'd
    // The server's compressed bytes of the data when no delta made them
    // (ALLOC'd): the archive keeps them rather than compress the data again.
    uint8_t* packed;
    unsigned packedBytes;
    unsigned expansionFlags;

    unsigned FileId() const { return key.GetValue(); }
};

struct FcArcState {
    FcArcState();

    CritSect lock;
    HArchive archive = nullptr;
    ArchiveMgr* mgr = nullptr;
    TList<FcWriteRec> lists[FCARC_THREADS];
    FcWriteRec markers[FCARC_THREADS][FILECLI_NUM_PRIORITY];
    HASHTABLE_DECLARE(FcWriteRec, THashKeyVal<unsigned>, pendingLink) pending;
    unsigned threshold = 0;
    bool defer = false;
    ExeTimer* timer = nullptr;
    EventContext* clientContext = nullptr;
    FcSortSet* raiseSet = nullptr;
    const FileCliBloatProcs* bloat = nullptr;
    std::atomic<bool> passRunning{false};  // one pass at a time, taken without the lock
};

FcArcState& FcArc();

// What processing a record leaves for its caller to tell the request layer,
// once the record is no longer busy and the writer lock is left.
struct FcArcReport {
    bool corrupt = false;
};

// Processing results.
enum : unsigned {
    FCARC_NOTHING = 0,
    FCARC_FINISHED = 1,
    FCARC_LATER = 2,
    FCARC_NEEDS_CLIENT = 3,
};

// fcarchivework.cpp, without the lock, on a busy record.
unsigned FcArcProcess(FcWriteRec* rec, bool allowDefer, bool final, FcArcReport* report);
void FcArcCloseFiles(FcWriteRec* rec);
// The record's bytes in memory go (the plain data and the server's form).
void FcArcFreeData(FcWriteRec* rec);
// Stream 255 takes the record's data, which is freed.
void FcArcPark(FcWriteRec* rec);
// Archive edits, under the lock or on a busy record.
void FcArcTidy(ArchiveMgr* mgr, unsigned fileId, unsigned baseId, unsigned* heldId);
void FcArcMoveToSaved(ArchiveMgr* mgr, unsigned baseId, unsigned versionId);
// A valid parked download, as its sizes and where its bytes end.
bool FcArcParseTrailer(const uint8_t* stored, unsigned bytes, unsigned* crc, unsigned* outputBytes,
                       unsigned* compressedBytes);
