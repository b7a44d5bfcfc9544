// The request layer's tasks and file records, shared by its public half
// (fcapi.cpp) and its scheduling half (fcsched.cpp). Everything here is
// guarded by the request lock.
#pragma once

#include <cstdint>

#include "base/os/win32/core/critsect.h"
#include "base/rtl/hash.h"
#include "net/filecli/fcint.h"

struct EventContext;
struct ExeTimer;
struct PropContext;

// File record flags.
const unsigned FCREQ_FILE_COUNTED = 1u << 31;  // counted as downloaded
const unsigned FCREQ_FILE_CORRUPT = 1u << 30;  // arrived corrupt: the next request names no older version

// One per file id while a task or the pending list refers to it; a record
// with file id 0 is a cancel marker in the pending list.
struct FcFileRec {
    THashKeyVal<unsigned> key;  // the file id; first member
    THashLink hashLink;
    TLink reqLink;  // in the pending list
    unsigned refs;
    unsigned baseId;
    unsigned heldId;
    unsigned flags;

    unsigned FileId() const { return key.GetValue(); }
};

// Task flags.
const unsigned FCTASK_NO_DEPENDENCIES = 0x1;
const unsigned FCTASK_POST_EVENT = 0x2;
const unsigned FCTASK_ALL_FILES = 0x4;
const unsigned FCTASK_EXPLICIT = 0x8;  // one (file id, base id) pair, not expanded by the table

struct FcTask {
    TLink link;
    unsigned priority;
    unsigned sequence;
    unsigned nextFileIndex;
    EventContext* eventContext;
    PropContext* propContext;
    unsigned flags;
    bool unexpanded;
    FcDepPair pair;  // FCTASK_EXPLICIT
    TArray<uint32_t> baseIds{64};
    TArray<FcFileRec*> files{64};
};

// Status bits.
const unsigned FCREQ_SERVER = 0x1;       // a server is current and its info known
const unsigned FCREQ_INFO_SEEN = 0x2;    // server info was received once
const unsigned FCREQ_REQUESTED = 0x4;    // a request has been made
const unsigned FCREQ_DEP_TIMER = 0x8;    // the dependency-table timer exists
const unsigned FCREQ_DEP_LOADED = 0x10;  // the dependency table is loaded
const unsigned FCREQ_DEP_PARSED = 0x40;  // parsed; set before the stale-file purge

const unsigned FCREQ_PENDING_MAX = 32;
const unsigned FCREQ_BATCH = 16;
const unsigned FCREQ_ALL_INDEXES = ~0u;

struct FcReqState {
    FcReqState();

    CritSect lock;
    LIST_DECLARE(FcTask, link) tasks;
    HASHTABLE_DECLARE(FcFileRec, THashKeyVal<unsigned>, hashLink) files;
    LIST_DECLARE(FcFileRec, reqLink) pendingList;
    unsigned pendingCount = 0;  // markers not counted
    unsigned status = 0;
    unsigned programFileId = 0;
    unsigned depFileId = 0;
    unsigned extra = 0;
    HArchive archive = nullptr;
    PropContext* ownContext = nullptr;
    ExeTimer* depTimer = nullptr;
    unsigned indexTotal = 0;
    unsigned downloadIndex = 0;
    unsigned skippedCount = 0;
    unsigned bloatIndex = 0;
};

FcReqState& FcReq();

// fcsched.cpp, under the lock.
void FcReqSchedule();
void FcReqCheckCompletion(unsigned startIndex);
// A task at the head of the list for one file, at the highest priority; it
// takes a reference on the record when one is given.
FcTask* FcReqAddExplicit(unsigned fileId, unsigned baseId, unsigned sequence, EventContext* eventContext,
                         PropContext* propContext, FcFileRec* rec);
void FcReqDestroyTask(FcTask* task);
void FcReqRelease(FcFileRec* rec);
FcFileRec* FcReqFindOrCreate(unsigned fileId, unsigned baseId, bool* created);
// Every pending record goes (cancel markers too).
void FcReqReleasePending();
void FcReqCreateDepTimer();
