// What the file client's parts offer each other: the request layer, the
// server side, the archive writer and the dependency table.
//
// Lock order: the request lock, then the server lock, then the writer lock,
// then the dependency lock (their ranks in critsectrank.h), none re-entered:
// test builds check both. The server side and the writer call up into the
// request layer only with their own lock left.
#pragma once

#include <cstdint>

#include "base/os/win32/exe/exeaddr.h"
#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "net/filecli/filecli.h"

struct PropContext;

// The saved form of an id: an older version kept as the source of a delta.
const unsigned FC_SAVED_BIT = 0x80000000u;

struct FcDepPair {
    uint32_t fileId;
    uint32_t baseId;
};

//============================================================================
// Dependency table (fcdep.cpp)
//============================================================================

// Parse results.
enum : unsigned {
    FCDEP_OK = 0,
    FCDEP_ERROR_SHORT = 1,          // the data ends inside an entry
    FCDEP_ERROR_FIRST_WORD = 2,     // the leading word is not 0
    FCDEP_ERROR_FILE_ID = 3,        // an entry's file id is 0 or a saved form's
    FCDEP_ERROR_BASE_ID = 4,        // an entry's base id is 0 or a saved form's
    FCDEP_ERROR_NO_TERMINATOR = 5,  // a dependency list runs to the end
    FCDEP_ERROR_DUPLICATE = 6,      // a base id the table holds already
};

// Records parsed before an error stay in the table.
unsigned FcDepParse(unsigned bytes, const void* data);
// Replaces the list of (file id or 0, base id) pairs with the files of the
// table they name, each after those it depends on, each once; base ids the
// table lacks are dropped. The set is made on first use and may be kept for
// later sorts (FcDepFreeSortSet).
struct FcSortSet;
void FcDepSort(TArray<FcDepPair>* list, FcSortSet** set, bool noDependencies);
void FcDepFreeSortSet(FcSortSet* set);
// Appends every (file id, base id) of the table.
void FcDepListAll(TArray<FcDepPair>* list);
// A table file as pairs, without touching the table; false when malformed.
bool FcDepReadPairs(unsigned bytes, const void* data, TArray<FcDepPair>* list);
void FcDepFreeAll();
unsigned FcDepCount();

//============================================================================
// Server side (fcsrv*.cpp)
//============================================================================

struct FcRequestEntry {
    uint32_t fileId;
    uint32_t heldId;  // older version held locally, 0 = none
};
const unsigned FCSRV_MAX_REQUEST_ENTRIES = 16;

void FcSrvStart(unsigned hostNameFlags, HArchive settings, PropContext* context);
void FcSrvStop();
EFileCliState FcSrvGetState();
void FcSrvGetProgress(unsigned* fileBytes, unsigned* fileCompressedBytes, unsigned* totalBytes);
void FcSrvSetFilesPending(bool pending);
// Drops the current server; true when there was one. The request layer asks
// under its lock and forgets the server itself: nothing calls back into it.
bool FcSrvDropCurrent();
void FcSrvSendRequest(const FcRequestEntry entries[], unsigned count);
void FcSrvSendCancelAll();
void FcSrvSetWindowIndex(unsigned index);
unsigned FcSrvGetPort();

//============================================================================
// Archive writer (fcarchive*.cpp)
//============================================================================

void FcArcStart(HArchive archive, PropContext* context);
// Remembers the active event context as the client context.
void FcArcSetClientContext();
void FcArcStop();
// 1 when the file is present in its current version. Otherwise a write record
// exists afterwards; *heldId names the older version the server may send a
// delta against and *local tells whether the data is here already.
bool FcArcQuery(unsigned priority, unsigned fileId, unsigned baseId, unsigned* heldId, bool* local);
// Present and not being written; changes nothing.
bool FcArcIsPresent(unsigned fileId, unsigned baseId);
// Takes the data (ALLOC'd); false, with the data freed, when no idle write
// record waits for the file.
bool FcArcFileArrived(unsigned fileId, unsigned heldId, unsigned crc, unsigned outputBytes,
                      unsigned compressedBytes, void* data);
void FcArcSetMode(unsigned threshold, bool defer);
void FcArcLowerAll();
void FcArcPurgeStale();
unsigned FcArcClientStep();
// The CRC-32 a server sends: of the file's bytes, then its id as 4 bytes.
unsigned FcFileCrc(unsigned fileId, const void* data, unsigned bytes);

//============================================================================
// Request layer entry points (fcapi*.cpp)
//============================================================================

// A program file id of 0: the current server is gone.
void FcReqServerInfo(unsigned programFileId, unsigned depFileId, unsigned extra);
// Takes the data; false when no pending record of the file waits for it.
bool FcReqFileComplete(unsigned fileId, unsigned crc, unsigned outputBytes, unsigned compressedBytes,
                       void* data);
void FcReqCancelReply(unsigned fileId);
void FcReqFileCorrupt(unsigned fileId, unsigned baseId);
void FcReqDepTableArrived(unsigned baseId, unsigned bytes, const void* data);
void FcReqWriteProgress(bool finished);

//============================================================================
// Shared settings (fcapi.cpp)
//============================================================================

unsigned FcNowMs();
unsigned FcMaxFileBytes();
// Host-name lookups: the executive's, or the test's (fcapitest.h).
void FcResolve(unsigned* cancelId, FAddrLookup proc, const wchar_t name[], unsigned defaultPort, uintptr_t user);
void FcResolveCancel(FAddrLookup proc);
