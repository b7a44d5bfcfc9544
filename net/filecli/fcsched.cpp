// The request layer's scheduling: tasks expanded through the dependency
// table, files asked of the server in batches, completion, and what the
// server side and the archive writer report.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/exe/exetimer.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "net/filecli/fcreqint.h"

namespace {

// A file already present in its current version adds nothing to the task. Otherwise the task takes
// a counted reference on the record the file id shares with other tasks.
void AddFile(FcReqState& st, FcTask* task, unsigned fileId, unsigned baseId) {
    unsigned heldId;
    bool local;
    if (FcArcQuery(task->priority, fileId, baseId, &heldId, &local))
        return;
    bool created;
    FcFileRec* rec = FcReqFindOrCreate(fileId, baseId, &created);
    // The data is here and only waits to be written, so a new record counts as downloaded at once.
    // The flag stops FcReqRelease from counting it a second time.
    if (created && local) {
        rec->flags |= FCREQ_FILE_COUNTED;
        ++st.downloadIndex;
        ++st.skippedCount;
    }
    ++rec->refs;
    task->files.Add(rec);
}

// False without the dependency table: no task behind this one is expanded either.
bool Expand(FcReqState& st, FcTask* task, FcSortSet** set) {
    // An explicit pair skips the check for the table below, which is what lets the dependency
    // table itself be fetched before it is loaded.
    if (task->flags & FCTASK_EXPLICIT) {
        AddFile(st, task, task->pair.fileId, task->pair.baseId);
        task->unexpanded = false;
        return true;
    }
    if (!(st.status & FCREQ_DEP_LOADED))
        return false;
    TArray<FcDepPair> pairs;
    if (task->flags & FCTASK_ALL_FILES)
        FcDepListAll(&pairs);
    else
        for (uint32_t baseId : task->baseIds)
            pairs.Add({0, baseId});
    // The pairs go in with file id 0 and come back with the table's file ids, dependencies first.
    // The set is shared by the tasks of one scheduling pass.
    FcDepSort(&pairs, set, (task->flags & FCTASK_NO_DEPENDENCIES) != 0);
    for (const FcDepPair& pair : pairs) {
        if (pair.fileId)
            AddFile(st, task, pair.fileId, pair.baseId);
    }
    task->baseIds.Clear();
    task->unexpanded = false;
    return true;
}

// The task is destroyed last, since the context and the sequence are read from it.
void Complete(FcTask* task) {
    if (EventContext* context = task->eventContext) {
        EventPostMarker(context, task->sequence);
        if (task->flags & FCTASK_POST_EVENT) {
            uint32_t sequence = task->sequence;
            EventPost(context, 0, 0, &sequence, sizeof(sequence));
        }
    }
    FcReqDestroyTask(task);
}

// A cancel marker has file id 0 and was never counted, so only real files lower the count. The
// release comes last because it may delete the record.
void PendingRemove(FcReqState& st, FcFileRec* rec) {
    st.pendingList.Unlink(rec);
    if (rec->FileId() && !--st.pendingCount)
        FcSrvSetFilesPending(false);
    FcReqRelease(rec);
}

// The current server is gone: what was asked of it is asked of the next.
void ServerGone(FcReqState& st) {
    // With the bit clear, FcReqSchedule sends nothing until the next server info. Setting the
    // indexes back to 0 makes it then walk each task's remaining files again.
    st.status &= ~FCREQ_SERVER;
    for (FcTask* task = st.tasks.Head(); task; task = st.tasks.Next(task))
        task->nextFileIndex = 0;
    FcReqReleasePending();
}

// Asks for the file again without an older version; a second failure of the
// file also drops the current server, whose copy may be the bad one. The task
// holds the record before the pending ones go with the server.
void RequestAgain(FcReqState& st, unsigned fileId, unsigned baseId) {
    bool created;
    FcFileRec* rec = FcReqFindOrCreate(fileId, baseId, &created);
    // Read before the flag is set: the first failure sees false, the next one true, as long as
    // something still holds the record in between.
    const bool again = (rec->flags & FCREQ_FILE_CORRUPT) != 0;
    rec->flags |= FCREQ_FILE_CORRUPT;
    FcReqAddExplicit(fileId, baseId, 0, nullptr, st.ownContext, rec);
    if (again && FcSrvDropCurrent())
        ServerGone(st);
}

void ParseTable(FcReqState& st, unsigned bytes, const void* data) {
    unsigned error = FcDepParse(bytes, data);
    if (!error) {
        // Expand waits for the loaded bit, which is set only after the purge; the parsed bit
        // already holds while the purge runs.
        st.status |= FCREQ_DEP_PARSED;
        FcArcPurgeStale();
        st.status |= FCREQ_DEP_LOADED;
        return;
    }
    // Server data: the copy goes and is fetched again whole.
    LogPrintf(LOG_ERROR, "File %#x:%#x corrupt (%u)", st.depFileId, FILECLI_BASE_DEPENDENCY_TABLE, error);
    // FcDepParse keeps the records it made before the error. Left in place, they would make the
    // fetched copy fail with FCDEP_ERROR_DUPLICATE at the first base id already read.
    FcDepFreeAll();
    if (st.archive) {
        FileArchiveSetAutoCommit(st.archive, true);
        FileDelete(st.archive, st.depFileId);
        FileDelete(st.archive, FILECLI_BASE_DEPENDENCY_TABLE);
    }
    RequestAgain(st, st.depFileId, FILECLI_BASE_DEPENDENCY_TABLE);
}

// Once, and again when the writer has written the table: loads it from the archive.
int DepTableTimer(void*) {
    FcReqState& st = FcReq();
    CCritSectLock lock(&st.lock);
    if (st.depFileId && !(st.status & FCREQ_DEP_LOADED)) {
        unsigned error;
        if (HFile file = st.archive ? FileOpen(st.archive, st.depFileId, 0, FILE_OPEN_READ, &error) : nullptr) {
            unsigned bytes;
            const void* data = FileRead(file, &bytes);
            ParseTable(st, bytes, data);
            FileFreeData(file, data);
            HandleClose(HandleToRec(file));
        } else {
            // No record is given, so the task starts unexpanded and the FcReqSchedule call below
            // turns its pair into a file. FcReqDepTableArrived sets this timer again later.
            FcReqAddExplicit(st.depFileId, FILECLI_BASE_DEPENDENCY_TABLE, 0, nullptr, st.ownContext, nullptr);
        }
    }
    // Runs in either case: a loaded table lets waiting tasks expand, and a missing one has just
    // got a task that fetches it.
    FcReqSchedule();
    FcReqCheckCompletion(0);
    return EXE_TIMER_UNARMED;
}

}  // namespace

// A new record has no references yet, so the caller must take one; FcReqRelease is what deletes
// it. A record found keeps the base id it was made with.
FcFileRec* FcReqFindOrCreate(unsigned fileId, unsigned baseId, bool* created) {
    ASSERT(fileId);
    FcReqState& st = FcReq();
    *created = false;
    if (FcFileRec* rec = st.files.Find(THashKeyVal<unsigned>(fileId)))
        return rec;
    FcFileRec* rec = new FcFileRec{};
    rec->key.SetValue(fileId);
    rec->baseId = baseId;
    st.files.Insert(rec);
    ++st.indexTotal;
    *created = true;
    return rec;
}

void FcReqRelease(FcFileRec* rec) {
    ASSERT(rec->refs);
    if (--rec->refs)
        return;
    FcReqState& st = FcReq();
    if (rec->FileId()) {
        ++st.bloatIndex;
        // A record that goes without having been downloaded still counts, as skipped, so
        // downloadIndex can catch up with indexTotal. The flag keeps a record from being counted
        // twice.
        if (!(rec->flags & FCREQ_FILE_COUNTED)) {
            ++st.downloadIndex;
            ++st.skippedCount;
        }
        st.files.Unlink(rec);
    }
    delete rec;
}

void FcReqDestroyTask(FcTask* task) {
    for (FcFileRec* rec : task->files)
        FcReqRelease(rec);
    delete task;
}

FcTask* FcReqAddExplicit(unsigned fileId, unsigned baseId, unsigned sequence, EventContext* eventContext,
                         PropContext* propContext, FcFileRec* rec) {
    FcTask* task = new FcTask{};
    task->priority = FILECLI_NUM_PRIORITY - 1;
    task->sequence = sequence;
    task->eventContext = eventContext;
    task->propContext = propContext;
    task->flags = FCTASK_EXPLICIT;
    task->pair = {fileId, baseId};
    // With a record the task already holds its file and is ready to be scheduled; without one,
    // Expand has to look the pair up first.
    task->unexpanded = !rec;
    if (rec) {
        ++rec->refs;
        task->files.Add(rec);
    }
    FcReq().tasks.Link(task, LIST_LINK_AFTER, nullptr);
    return task;
}

// Each pass takes the new head, because PendingRemove unlinks the old one. Records that a task
// also refers to live on.
void FcReqReleasePending() {
    FcReqState& st = FcReq();
    while (FcFileRec* rec = st.pendingList.Head())
        PendingRemove(st, rec);
}

void FcReqCreateDepTimer() {
    FcReqState& st = FcReq();
    st.status |= FCREQ_DEP_TIMER;
    ExeTimerCreate(&st.depTimer, DepTableTimer, 0, nullptr, st.ownContext);
}

// Walks the tasks in list order and asks for files until the pending places run out or a task
// cannot be expanded. Each task's nextFileIndex keeps its place between calls, so it can be called
// after any change.
void FcReqSchedule() {
    ASSERT(CritSectHeld(&FcReq().lock));
    FcReqState& st = FcReq();
    if (!(st.status & FCREQ_SERVER))
        return;
    FcSortSet* set = nullptr;
    FcRequestEntry batch[FCREQ_BATCH];
    unsigned batched = 0;
    bool full = false;
    for (FcTask* task = st.tasks.Head(); task && !full; task = st.tasks.Next(task)) {
        if (task->unexpanded && !Expand(st, task, &set))
            break;
        for (; task->nextFileIndex < task->files.Count(); ++task->nextFileIndex) {
            FcFileRec* rec = task->files[task->nextFileIndex];
            unsigned heldId;
            bool local;
            // Nothing to ask for: the file is present, its data is already here, or another task's
            // request for it is still pending.
            if (FcArcQuery(task->priority, rec->FileId(), rec->baseId, &heldId, &local) || local ||
                rec->reqLink.IsLinked())
                continue;
            // A new batch starts only while half of the places are free.
            if (st.pendingCount >= FCREQ_PENDING_MAX ||
                (!batched && FCREQ_PENDING_MAX - st.pendingCount < FCREQ_BATCH)) {
                // The index stays on this file, so the next call resumes here. With 17 pending, 15
                // places are free and no batch starts; with 16 pending, a whole batch of 16 fits
                // and brings the count to 32.
                full = true;
                break;
            }
            // A held id of 0 asks for the whole file instead of a delta against the older version.
            rec->heldId = (rec->flags & FCREQ_FILE_CORRUPT) ? 0 : heldId;
            st.pendingList.Link(rec);
            // The pending list holds its own reference, given back by PendingRemove, so the record
            // outlives a task destroyed meanwhile.
            ++rec->refs;
            if (++st.pendingCount == 1)
                FcSrvSetFilesPending(true);
            batch[batched++] = {rec->FileId(), rec->heldId};
            if (batched == FCREQ_BATCH) {
                FcSrvSendRequest(batch, batched);
                batched = 0;
            }
        }
    }
    // Sends the last, partly filled batch; its files are already in the pending list.
    if (batched)
        FcSrvSendRequest(batch, batched);
    FcDepFreeSortSet(set);
}

// Takes files that are now present out of their tasks and completes the tasks left with none. A
// task whose files were all present when it was expanded is completed here too.
void FcReqCheckCompletion(unsigned startIndex) {
    ASSERT(CritSectHeld(&FcReq().lock));
    FcReqState& st = FcReq();
    for (FcTask* task = st.tasks.Head(); task;) {
        // Taken first, because Complete deletes the task.
        FcTask* next = st.tasks.Next(task);
        // An unexpanded task may have an empty file list without being done.
        if (!task->unexpanded) {
            unsigned count = task->files.Count();
            // Files past nextFileIndex are left alone unless startIndex reaches further. With 40
            // files and nextFileIndex 20, a startIndex of 0 checks the first 20, one of 30 the
            // first 30, and FCREQ_ALL_INDEXES all 40.
            unsigned bound = startIndex == FCREQ_ALL_INDEXES
                                 ? count
                                 : std::min(std::max(task->nextFileIndex, startIndex), count);
            for (unsigned i = 0; i < bound;) {
                FcFileRec* rec = task->files[i];
                if (!FcArcIsPresent(rec->FileId(), rec->baseId)) {
                    ++i;
                    continue;
                }
                // The following file moves into place i, so i stays while the bound shrinks.
                // nextFileIndex drops too if the file lay before it; otherwise the scheduler would
                // pass over one file.
                task->files.RemoveAt(i);
                FcReqRelease(rec);
                --bound;
                if (i < task->nextFileIndex)
                    --task->nextFileIndex;
            }
            if (!task->files.Count())
                Complete(task);
        }
        task = next;
    }
}

//============================================================================
// What the server side and the archive writer report
//============================================================================

void FcReqServerInfo(unsigned programFileId, unsigned depFileId, unsigned extra) {
    FcReqState& st = FcReq();
    CCritSectLock lock(&st.lock);
    if (!programFileId) {
        ServerGone(st);
        return;
    }
    // The first server's values stay.
    if (!st.programFileId)
        st.programFileId = programFileId;
    if (!st.depFileId)
        st.depFileId = depFileId;
    if (!st.extra)
        st.extra = extra;
    st.status |= FCREQ_SERVER | FCREQ_INFO_SEEN;
    // The timer is made once, and only when something has been requested; until then the table is
    // not loaded.
    if ((st.status & FCREQ_REQUESTED) && !(st.status & FCREQ_DEP_TIMER))
        FcReqCreateDepTimer();
    FcReqSchedule();
    FcReqCheckCompletion(0);
}

bool FcReqFileComplete(unsigned fileId, unsigned crc, unsigned outputBytes, unsigned compressedBytes,
                       void* data) {
    ASSERT(data);
    ASSERT(outputBytes);
    ASSERT(compressedBytes);
    FcReqState& st = FcReq();
    CCritSectLock lock(&st.lock);
    FcFileRec* rec = st.files.Find(THashKeyVal<unsigned>(fileId));
    // Only a file in the pending list is accepted. The data is owned here and must be freed,
    // whereas FcArcFileArrived below takes it over even when it fails.
    if (!rec || !rec->reqLink.IsLinked()) {
        FREE(data);
        return false;
    }
    if (!FcArcFileArrived(fileId, rec->heldId, crc, outputBytes, compressedBytes, data))
        return false;
    if (!(rec->flags & FCREQ_FILE_COUNTED)) {
        rec->flags |= FCREQ_FILE_COUNTED;
        ++st.downloadIndex;
    }
    // Frees a place for FcReqSchedule to fill. The record may be gone afterwards, so it is not
    // used again.
    PendingRemove(st, rec);
    FcReqSchedule();
    FcReqCheckCompletion(0);
    return true;
}

void FcReqCancelReply(unsigned fileId) {
    FcReqState& st = FcReq();
    CCritSectLock lock(&st.lock);
    // Finds the first cancel marker and, before it, the file the reply names.
    FcFileRec* marker = st.pendingList.Head();
    FcFileRec* named = nullptr;
    for (; marker && marker->FileId(); marker = st.pendingList.Next(marker)) {
        if (marker->FileId() == fileId && !named)
            named = marker;
    }
    if (!marker) {
        LogPrintf(LOG_WARNING, "FileCli: a cancel reply (file %#x) without a cancel", fileId);
        return;
    }
    // The named file is still coming; what was asked for after it is not.
    FcFileRec* rec = named ? st.pendingList.Next(named) : st.pendingList.Head();
    for (;;) {
        // Read before PendingRemove, which may delete the record.
        FcFileRec* next = st.pendingList.Next(rec);
        bool last = rec == marker;
        PendingRemove(st, rec);
        if (last)
            break;
        rec = next;
    }
    // The dropped files lie behind the indexes, so the walk starts over to ask for them again;
    // those still pending are skipped by their list link.
    for (FcTask* task = st.tasks.Head(); task; task = st.tasks.Next(task))
        task->nextFileIndex = 0;
    FcReqSchedule();
    FcReqCheckCompletion(0);
}

void FcReqFileCorrupt(unsigned fileId, unsigned baseId) {
    FcReqState& st = FcReq();
    CCritSectLock lock(&st.lock);
    RequestAgain(st, fileId, baseId);
    FcReqSchedule();
    FcReqCheckCompletion(0);
}

// Parsed on the dependency-table timer, which reads it from the archive once
// the writer has let go of its record.
void FcReqDepTableArrived(unsigned baseId, unsigned, const void*) {
    if (baseId != FILECLI_BASE_DEPENDENCY_TABLE)
        ASSERT_SWITCH_UNREACHED(baseId);
    FcReqState& st = FcReq();
    CCritSectLock lock(&st.lock);
    // Without a timer, or with the table loaded, there is nothing to wake.
    if (st.depTimer && !(st.status & FCREQ_DEP_LOADED))
        ExeTimerSet(st.depTimer, 0, 0);
}

void FcReqWriteProgress(bool finished) {
    FcReqState& st = FcReq();
    CCritSectLock lock(&st.lock);
    // Any progress may let more requests go out, but only a finished write can make a file
    // present, so completion is checked just then.
    FcReqSchedule();
    if (finished)
        FcReqCheckCompletion(0);
}
