// The archive writer's bookkeeping: which files are present, the write
// records and their two work lists, and the passes over them that the
// background timer and the client context run.
#include <algorithm>

#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/exe/exetimer.h"
#include "base/rtl/lasting.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "net/filecli/fcarchiveint.h"

namespace {

// Keeps a write record for a wanted file until its contents are in the archive or parked there for
// later. FcArcQuery creates the record, FcArcFileArrived gives it its data, and passes over two
// priority lists take it through FcArcProcess and destroy it when finished. The background timer
// runs one list and the client's event context the other, with passRunning letting one pass run at
// a time. The lock guards lists and records but is left during the slow work, when the busy flag
// marks the record in use.
const unsigned STALE_BASE_MIN = 8192;  // lower ids are the program's own files
const unsigned PASS_BUSY_RETRY_MS = 1;
const unsigned DEFER_RETRY_MS = 1;

bool IsMarker(const FcWriteRec* rec) {
    return !rec->FileId();
}

// Right behind the marker of its priority: a pass from the end meets it after
// the older records of that priority.
void Queue(FcArcState& st, FcWriteRec* rec, unsigned thread) {
    rec->thread = thread;
    // From head to tail a list holds marker 0, its records newest first, marker 1 and so on. With
    // A queued before B at priority 1 the order is marker 1, B, A, so a walk from the tail meets A
    // first. The priority must be set before the call; a record already in a list is moved.
    st.lists[thread].Link(rec, LIST_LINK_AFTER, &st.markers[thread][rec->priority]);
}

void Wake(FcArcState& st) {
    if (st.timer)
        ExeTimerSet(st.timer, 0, EXE_TIMER_SET_EARLIER);
}

void Destroy(FcArcState& st, FcWriteRec* rec) {
    // Called just from code that holds passRunning, which is why a record stays valid while
    // ProcessUnlocked has left the lock.
    ASSERT(!rec->busy && !rec->incrementalBloat);
    FcArcCloseFiles(rec);
    FcArcFreeData(rec);
    st.pending.Unlink(rec);
    rec->~FcWriteRec();
    FREE(rec);
}

FcWriteRec* Find(FcArcState& st, unsigned fileId) {
    return st.pending.Find(THashKeyVal<unsigned>(fileId));
}

bool Present(ArchiveMgr* mgr, unsigned fileId, unsigned baseId) {
    unsigned lowest, highest;
    // Stream 0 alone is not enough, the link range must match too: a file 130 that is in the
    // archive but not yet linked to its base 100 does not count.
    return ArchiveMgrFileExists(mgr, fileId, 0) && ArchiveMgrGetLinkedIdRange(mgr, fileId, &lowest, &highest) &&
           lowest == baseId && highest == fileId;
}

// A record raised to p takes its dependencies with it.
bool Raise(FcArcState& st, FcWriteRec* rec, unsigned priority) {
    if (rec->priority >= priority) {
        ASSERT_TEXT(rec->workLink.IsLinked(), "rec->workLink.IsLinked()");
        return false;
    }
    TArray<FcDepPair> files;
    files.Add({rec->FileId(), rec->baseId});
    FcDepSort(&files, &st.raiseSet, false);
    files.Add({rec->FileId(), rec->baseId});  // the table need not list it
    bool raised = false;
    for (const FcDepPair& pair : files) {
        FcWriteRec* dep = Find(st, pair.fileId);
        if (dep && dep->priority < priority) {
            dep->priority = priority;
            // Even a record from the client's list goes to the background one; processing sends it
            // back with FCARC_NEEDS_CLIENT if it needs the client.
            Queue(st, dep, FCARC_THREAD_BG);
            raised = true;
        }
    }
    return raised;
}

// Whether a record waits for data that has not come yet.
bool Idle(const FcWriteRec* rec) {
    return !rec->data && !rec->savedDataOnDisk && !rec->incrementalBloat;
}

bool Deferrable(const FcWriteRec* rec) {
    // An unclassified record counts as not deferrable, so it is still processed up to the point
    // where FcArcProcess classifies it.
    return !(rec->expansionFlags & FCARC_UNCLASSIFIED) && (rec->expansionFlags & FILECLI_BLOAT_DEFERRABLE);
}

// Pass results: nothing to do now, come back at once, a record finished.
enum : unsigned { PASS_IDLE = 0, PASS_LATER = 2, PASS_FINISHED = 3 };

// Processes a busy record with the lock left; tells the request layer of a
// corrupt file once the record is no longer busy.
unsigned ProcessUnlocked(FcArcState& st, FcWriteRec* rec, bool allowDefer, bool final) {
    unsigned fileId = rec->FileId();
    unsigned baseId = rec->baseId;
    FcArcReport report;
    unsigned result;
    // While the lock is left, this makes FcArcFileArrived refuse data for the record and
    // FcArcQuery report it as local.
    rec->busy = true;
    {
        CritSectLeave(&st.lock);
        result = FcArcProcess(rec, allowDefer, final, &report);
        CritSectEnter(&st.lock);
    }
    rec->busy = false;
    if (report.corrupt) {
        // The lock is left for this call: FileCliCancel takes the writer's lock inside the request
        // lock, and the opposite order here could deadlock.
        CritSectLeave(&st.lock);
        FcReqFileCorrupt(fileId, baseId);
        CritSectEnter(&st.lock);
    }
    return result;
}

// Records that wait for their data are passed over: a cancelled request
// leaves such records behind, and they must not hold up the others.
unsigned Pass(FcArcState& st, unsigned thread, bool final) {
    CCritSectLock lock(&st.lock);
    TList<FcWriteRec>& list = st.lists[thread];
    FcWriteRec* rec = list.Tail();
    while (rec) {
        // A final pass takes idle records too, so that they are destroyed and the pending table
        // ends up empty.
        if (IsMarker(rec) || (!final && Idle(rec))) {
            rec = list.Prev(rec);
            continue;
        }
        // From the tail on, priority falls or stays equal, so the first record below the threshold
        // ends the pass. With threshold 2, records of priority 2 and up are worked on while those
        // of 1 and 0 wait.
        if (!final && rec->priority < st.threshold)
            return PASS_IDLE;
        if (!final && st.defer && Deferrable(rec))
            return PASS_IDLE;
        switch (ProcessUnlocked(st, rec, st.defer && !final, final)) {
            case FCARC_NOTHING:
                // Outside a final pass the record stays: it was corrupt and waits for new data, or
                // it is deferred with its plain data in memory.
                if (final) {
                    Destroy(st, rec);
                    return PASS_FINISHED;
                }
                if (st.defer && Deferrable(rec))
                    return PASS_IDLE;
                break;
            case FCARC_FINISHED:
                Destroy(st, rec);
                return PASS_FINISHED;
            case FCARC_LATER:
                return PASS_LATER;
            case FCARC_NEEDS_CLIENT:
                ASSERT_TEXT(thread == FCARC_THREAD_BG, "thread == THREAD_BG");
                Queue(st, rec, FCARC_THREAD_CLIENT);
                break;
            default:
                ASSERT_SWITCH_UNREACHED(state);
        }
        // The lists may have changed while the lock was left: from the end again.
        rec = list.Tail();
    }
    return PASS_IDLE;
}

int WriterTimer(void*) {
    FcArcState& st = FcArc();
    if (st.passRunning.exchange(true))
        return PASS_BUSY_RETRY_MS;
    unsigned result = Pass(st, FCARC_THREAD_BG, false);
    st.passRunning = false;
    // Called with neither the lock nor passRunning held, so a call back into the writer from here
    // would not block on this pass.
    FcReqWriteProgress(result == PASS_FINISHED);
    // Unarmed until Wake sets the timer again. After a finished or still loading record the next
    // pass follows at once, or after 1 ms while deferring.
    if (result == PASS_IDLE)
        return EXE_TIMER_UNARMED;
    return st.defer ? DEFER_RETRY_MS : 0;
}

// Waits for a pass of another thread to end.
void TakePass(FcArcState& st) {
    // Not to be called under st.lock: the pass being waited for needs that lock to end.
    while (st.passRunning.exchange(true))
        ExeSleep(1);
}

// Everything left for the client context is finished or parked before it goes.
void OnClientClose(const EventHdr*, const void*) {
    FcArcState& st = FcArc();
    if (!st.clientContext || EventContextGetActive() != st.clientContext)
        return;
    TakePass(st);
    {
        CCritSectLock lock(&st.lock);
        TList<FcWriteRec>& list = st.lists[FCARC_THREAD_CLIENT];
        for (FcWriteRec* rec = list.Tail(); rec;) {
            if (IsMarker(rec)) {
                rec = list.Prev(rec);
                continue;
            }
            // Final processing parks what has not begun to expand and runs an expansion under way
            // to its end, since this context will take no further steps.
            unsigned result = ProcessUnlocked(st, rec, false, true);
            if (result != FCARC_NOTHING && result != FCARC_FINISHED)
                ASSERT_SWITCH_UNREACHED(state);
            Destroy(st, rec);
            rec = list.Tail();
        }
        st.clientContext = nullptr;
    }
    st.passRunning = false;
}

}  // namespace

FcArcState::FcArcState() {
    CritSectInit(&lock, CRITSECT_RANK_FILECLI_ARCHIVE, CRITSECT_NOT_REENTRANT);
    for (unsigned t = 0; t < FCARC_THREADS; ++t) {
        lists[t].SetLinkOffset(ListMemberOffset(&FcWriteRec::workLink));
        for (unsigned p = 0; p < FILECLI_NUM_PRIORITY; ++p) {
            markers[t][p].priority = p;
            markers[t][p].thread = t;
            // Appended in rising priority, which puts the highest one at the tail, where Pass
            // begins.
            lists[t].Link(&markers[t][p], LIST_LINK_BEFORE, nullptr);
        }
    }
}

FcArcState& FcArc() {
    return Lasting<FcArcState>();
}

unsigned FcFileCrc(unsigned fileId, const void* data, unsigned bytes) {
    // The id's bytes, low one first, follow the contents: 0x1234 adds 34 12 00 00. The same
    // contents under another id give another CRC, so a mixed-up file fails its check.
    uint8_t id[4] = {(uint8_t)fileId, (uint8_t)(fileId >> 8), (uint8_t)(fileId >> 16), (uint8_t)(fileId >> 24)};
    return Crc32(Crc32(0, data, bytes), id, sizeof(id));
}

void FcArcStart(HArchive archive, PropContext* context) {
    FcArcState& st = FcArc();
    {
        CCritSectLock lock(&st.lock);
        ASSERT(!st.timer && !st.pending.Head());
        st.archive = nullptr;
        st.mgr = nullptr;
        if (archive) {
            ArchiveMgr* mgr = (ArchiveMgr*)FileGetImpl(HandleToRec(archive));
            // Without a writable archive st.mgr stays null: queries then answer not present
            // without making a record, and arriving data is freed.
            if (ArchiveMgrIsWritable(mgr)) {
                st.archive = archive;
                st.mgr = mgr;
            } else {
                LogPrintf(LOG_ERROR, "FileCli: the archive is read-only; downloads are not written");
            }
        }
        st.threshold = 0;
        st.defer = false;
    }
    ExeTimerCreate(&st.timer, WriterTimer, 0, nullptr, context);
}

void FcArcSetClientContext() {
    FcArcState& st = FcArc();
    EventContext* context = EventContextGetActive();
    {
        CCritSectLock lock(&st.lock);
        st.clientContext = context;
    }
    if (context)
        EventRegisterHandler(EVENT_CLOSE, OnClientClose, 0);
}

void FcArcStop() {
    FcArcState& st = FcArc();
    ASSERT_TEXT(!st.clientContext, "!s_clientContext");
    if (st.timer) {
        ExeTimerDestroy(st.timer, EXE_TIMER_DESTROY_WAIT);
        CCritSectLock lock(&st.lock);
        st.timer = nullptr;
    }
    TakePass(st);
    // A call finishes at most one record, so it is repeated until the list holds nothing but
    // markers.
    while (Pass(st, FCARC_THREAD_BG, true) != PASS_IDLE) {
    }
    while (Pass(st, FCARC_THREAD_CLIENT, true) != PASS_IDLE) {
    }
    st.passRunning = false;
    CCritSectLock lock(&st.lock);
    ASSERT_TEXT(!st.pending.Head(), "!s_pending.Head()");
    FcDepFreeSortSet(st.raiseSet);
    st.raiseSet = nullptr;
    st.archive = nullptr;
    st.mgr = nullptr;
}

bool FcArcQuery(unsigned priority, unsigned fileId, unsigned baseId, unsigned* heldId, bool* local) {
    ASSERT_TEXT(priority < FILECLI_NUM_PRIORITY, "priority < FILECLI_NUM_PRIORITY");
    ASSERT_TEXT((int)fileId > 0, "(int) fileId > 0");
    ASSERT_TEXT((int)baseId > 0, "(int) baseId > 0");
    ASSERT(heldId && local);
    FcArcState& st = FcArc();
    CCritSectLock lock(&st.lock);
    // A record lasts until its file is done, so finding one means the file is not ready, whatever
    // the archive holds. Through *local the caller learns that the bytes are already here and no
    // download is needed.
    if (FcWriteRec* rec = Find(st, fileId)) {
        if (Raise(st, rec, priority))
            Wake(st);
        *heldId = rec->heldId;
        *local = rec->busy || rec->data || rec->savedDataOnDisk;
        return false;
    }
    *heldId = 0;
    *local = false;
    if (!st.mgr)
        return false;
    if (Present(st.mgr, fileId, baseId))
        return true;
    // Clears other versions of the base id out of the way before the new one is fetched, and may
    // name an older one as the delta source.
    FcArcTidy(st.mgr, fileId, baseId, heldId);
    FcWriteRec* rec = new (ALLOCZERO(sizeof(FcWriteRec))) FcWriteRec;
    rec->key.SetValue(fileId);
    rec->priority = priority;
    rec->baseId = baseId;
    rec->heldId = *heldId;
    rec->expansionFlags = FCARC_UNCLASSIFIED;
    st.pending.Insert(rec);
    Queue(st, rec, FCARC_THREAD_BG);
    // A download parked earlier is picked up again here, so it need not be fetched a second time.
    // Below the threshold it just stays parked.
    if (ArchiveMgrFileExists(st.mgr, fileId, FCARC_PARKED_STREAM)) {
        rec->savedDataOnDisk = true;
        *local = true;
        if (priority >= st.threshold)
            Wake(st);
    }
    return false;
}

bool FcArcIsPresent(unsigned fileId, unsigned baseId) {
    FcArcState& st = FcArc();
    CCritSectLock lock(&st.lock);
    // A file with a write record does not count even if its stream is there, because its expansion
    // may still be under way.
    return st.mgr && !Find(st, fileId) && Present(st.mgr, fileId, baseId);
}

bool FcArcFileArrived(unsigned fileId, unsigned heldId, unsigned crc, unsigned outputBytes,
                      unsigned compressedBytes, void* data) {
    // Takes over data whatever the result: it is kept in the record or freed. False means that no
    // record was waiting for it.
    ASSERT(fileId);
    ASSERT(!data || (outputBytes && compressedBytes));
    FcArcState& st = FcArc();
    CCritSectLock lock(&st.lock);
    if (!st.mgr) {
        FREE(data);
        return true;
    }
    FcWriteRec* rec = Find(st, fileId);
    if (!rec || rec->busy || !Idle(rec) || rec->savedFileOpened) {
        LogPrintf(LOG_ERROR, "FileCli: file %#x arrived while nothing waits for it", fileId);
        FREE(data);
        return false;
    }
    ASSERT_TEXT(rec->workLink.IsLinked(), "rec->workLink.IsLinked()");
    if (heldId != rec->heldId) {
        // Closed before the id changes, because FcArcCloseFiles finds the delta source by
        // rec->heldId.
        FcArcCloseFiles(rec);
        rec->heldId = heldId;
    }
    rec->crc = crc;
    rec->outputBytes = outputBytes;
    rec->compressedBytes = compressedBytes;
    rec->data = (uint8_t*)data;
    if (rec->priority < st.threshold) {
        // Parked at once: it costs one write now and the expansion later.
        rec->busy = true;
        {
            CritSectLeave(&st.lock);
            FcArcPark(rec);
            CritSectEnter(&st.lock);
        }
        rec->busy = false;
    } else {
        Wake(st);
    }
    return true;
}

void FcArcSetMode(unsigned threshold, bool defer) {
    // One above the highest priority is allowed: no record reaches it, so passes that are not
    // final start no work.
    ASSERT(threshold < FILECLI_NUM_PRIORITY + 1);
    FcArcState& st = FcArc();
    CCritSectLock lock(&st.lock);
    if (!st.timer)
        return;
    st.threshold = threshold;
    st.defer = defer;
    Wake(st);
}

void FcArcLowerAll() {
    FcArcState& st = FcArc();
    CCritSectLock lock(&st.lock);
    // Walks the hash table rather than the work lists, so moving records within the lists does not
    // disturb the walk. Records already at 0 keep their place.
    for (FcWriteRec* rec = st.pending.Head(); rec; rec = st.pending.Next(rec)) {
        if (rec->priority) {
            rec->priority = 0;
            Queue(st, rec, rec->thread);
        }
    }
}

void FcArcPurgeStale() {
    FcArcState& st = FcArc();
    CCritSectLock lock(&st.lock);
    if (!st.mgr)
        return;
    ArchiveMgrSetAutoCommit(st.mgr, false);
    TArray<FcDepPair> table;
    FcDepListAll(&table);
    std::sort(table.begin(), table.end(), [](const FcDepPair& a, const FcDepPair& b) { return a.baseId < b.baseId; });
    TArray<ArchiveFileRecord> items;
    ArchiveMgrEnumFiles(st.mgr, &items);
    std::sort(items.begin(), items.end(),
              [](const ArchiveFileRecord& a, const ArchiveFileRecord& b) { return a.lowestId < b.lowestId; });
    unsigned previous = 0;
    for (const ArchiveFileRecord& item : items) {
        unsigned baseId = item.lowestId;
        if (baseId < STALE_BASE_MIN || (int)baseId < 0 || baseId == previous)
            continue;
        previous = baseId;
        auto it = std::lower_bound(table.begin(), table.end(), baseId,
                                   [](const FcDepPair& pair, unsigned id) { return pair.baseId < id; });
        // If the table pairs base 9000 with file 9100 and the archive holds 9000 linked to 9050,
        // version 9050 moves to the saved ids, where it can serve as a delta source. A base id the
        // table lacks is left alone.
        if (it != table.end() && it->baseId == baseId && it->fileId != item.highestId)
            FcArcMoveToSaved(st.mgr, baseId, item.highestId);
    }
    ArchiveMgrSetAutoCommit(st.mgr, true);
}

unsigned FcArcClientStep() {
    FcArcState& st = FcArc();
    ASSERT_TEXT(st.clientContext, "s_clientContext");
    ASSERT_TEXT(st.clientContext == EventContextGetActive(), "s_clientContext == EventContextGetActive()");
    // Does not wait for a background pass: the caller gets 0 and can try again in a later step.
    if (!st.mgr || st.passRunning.exchange(true))
        return 0;
    unsigned result = Pass(st, FCARC_THREAD_CLIENT, false);
    st.passRunning = false;
    FcReqWriteProgress(result == PASS_FINISHED);
    return result == PASS_FINISHED;
}

void FileCliSetBloatProcs(const FileCliBloatProcs* procs) {
    FcArcState& st = FcArc();
    CCritSectLock lock(&st.lock);
    st.bloat = procs;
}
