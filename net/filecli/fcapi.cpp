// The file client's interface: start and stop, requests by base id, cancel,
// state and progress.
#include <atomic>

#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/exe/exetimer.h"
#include "base/rtl/lasting.h"
#include "base/rtl/prop.h"
#include "base/rtl/time.h"
#include "engine/event/event.h"
#include "net/filecli/fcapitest.h"
#include "net/filecli/fcreqint.h"

namespace {

// Turns calls of the client into tasks on one shared, locked request state, and passes the work on
// to the archive writer, the server connection and the scheduler. A request links a task,
// schedules it and returns an id counted per property context; cancel and state queries find the
// task again by that id and the caller's context. Start brings up the request state, then the
// archive, then the server; stop takes the server down first and frees the tasks after the archive
// has stopped. The size cap and the test hooks are atomics, read without that lock.
std::atomic<unsigned> s_maxFileBytes{FILECLI_MAX_FILE_BYTES};
std::atomic<const FcTestHooks*> s_testHooks{nullptr};

FcTask* TaskFind(FcReqState& st, unsigned sequence, PropContext* context) {
    // Ids are counted per property context, so two contexts can both hold request 1; the sequence
    // alone would not tell them apart. The caller holds st.lock.
    for (FcTask* task = st.tasks.Head(); task; task = st.tasks.Next(task)) {
        if (task->sequence == sequence && task->propContext == context)
            return task;
    }
    return nullptr;
}

// The next id of the caller's property context; -1 and a counter never set give 1.
unsigned NextSequence(FcReqState& st) {
    unsigned counter = (unsigned)(uintptr_t)PropGet(PROP_SLOT_FILECLI);
    // Skipping 0 on the wrap leaves it free for FileCliGetState, which takes 0 as a question about
    // the whole list.
    unsigned sequence = counter == ~0u || !counter ? 1 : counter + 1;
    PropSet(PROP_SLOT_FILECLI, (void*)(uintptr_t)sequence);
    ASSERT_TEXT(!TaskFind(st, sequence, PropContextGet()), "!TaskFind(sequence)");
    return sequence;
}

void BeginRequest(FcReqState& st) {
    st.status |= FCREQ_REQUESTED;
    if ((st.status & FCREQ_INFO_SEEN) && !(st.status & FCREQ_DEP_TIMER))
        FcReqCreateDepTimer();
}

// Before the id goes back: a request with nothing to fetch has completed.
unsigned EndRequest(FcTask* task) {
    // Read before the calls below, so the returned id does not depend on the task outliving them.
    unsigned sequence = task->sequence;
    FcReqSchedule();
    FcReqCheckCompletion(0);
    return sequence;
}

// A property context going away takes its tasks with it.
void OnPropDestroy(void*) {
    FcReqState& st = FcReq();
    CCritSectLock lock(&st.lock);
    PropContext* context = PropContextGet();
    for (FcTask* task = st.tasks.Head(); task;) {
        // Taken before the task can be destroyed, since its link goes with it.
        FcTask* next = st.tasks.Next(task);
        if (task->propContext == context) {
            task->link.Unlink();
            FcReqDestroyTask(task);
        }
        task = next;
    }
}

const unsigned s_propSlot = PropRegisterDestroy(PROP_SLOT_FILECLI, OnPropDestroy);

}  // namespace

FcReqState::FcReqState() {
    // Not reentrant: a thread that holds this lock must not call a function that takes it again.
    CritSectInit(&lock, CRITSECT_RANK_FILECLI_REQUESTS, CRITSECT_NOT_REENTRANT);
}

FcReqState& FcReq() {
    return Lasting<FcReqState>();
}

unsigned FcNowMs() {
    const FcTestHooks* hooks = s_testHooks;
    return hooks && hooks->clock ? hooks->clock() : TimeGetSystemMs();
}

unsigned FcMaxFileBytes() {
    return s_maxFileBytes;
}

void FileCliSetMaxFileBytes(unsigned bytes) {
    ASSERT(bytes);
    s_maxFileBytes = bytes < FILECLI_MAX_FILE_BYTES ? bytes : FILECLI_MAX_FILE_BYTES;
}

void FcResolve(unsigned* cancelId, FAddrLookup proc, const wchar_t name[], unsigned defaultPort, uintptr_t user) {
    // One read of the pointer serves both the test and the call, so a change of hooks in between
    // cannot mix two tables.
    const FcTestHooks* hooks = s_testHooks;
    if (hooks && hooks->resolve)
        hooks->resolve(cancelId, proc, name, defaultPort, user);
    else
        AddrResolve(cancelId, proc, name, defaultPort, user);
}

void FcResolveCancel(FAddrLookup proc) {
    const FcTestHooks* hooks = s_testHooks;
    if (hooks && hooks->resolveCancel)
        hooks->resolveCancel(proc, 0);
    else
        AddrResolveCancel(proc, 0);
}

void FcTestSetHooks(const FcTestHooks* hooks) {
    // Just the pointer is kept, so the table must stay alive until other hooks or null replace it.
    s_testHooks = hooks;
}

void FileCliStart(HArchive archive, unsigned hostNameFlags) {
    FcReqState& st = FcReq();
    PropContext* context;
    {
        CCritSectLock lock(&st.lock);
        ASSERT(!st.ownContext);
        st.archive = archive;
        st.ownContext = PropContextCreate(PROP_CONTEXT_NO_SLOTS);
        st.status = 0;
        st.indexTotal = st.downloadIndex = st.skippedCount = st.bloatIndex = 0;
        context = st.ownContext;
    }
    FcArcStart(archive, context);
    // Captures the event context active here, so start has to run in the context that will later
    // call FileCliArchiveStep.
    FcArcSetClientContext();
    FcSrvStart(hostNameFlags, archive, context);
}

void FileCliStop() {
    FcReqState& st = FcReq();
    FcSrvStop();
    if (st.depTimer) {
        // Waits with the lock free: a timer callback that wants st.lock could otherwise not end.
        ExeTimerDestroy(st.depTimer, EXE_TIMER_DESTROY_WAIT);
        CCritSectLock lock(&st.lock);
        st.depTimer = nullptr;
    }
    // Also without st.lock, since the writer's last passes can report a corrupt file back to the
    // request layer. The client's event context must have closed by now; FcArcStop asserts it.
    FcArcStop();
    {
        CCritSectLock lock(&st.lock);
        FcReqReleasePending();
        while (FcTask* task = st.tasks.Head()) {
            task->link.Unlink();
            FcReqDestroyTask(task);
        }
        if (st.ownContext)
            PropContextDestroy(st.ownContext);
        st.ownContext = nullptr;
        st.archive = nullptr;
        st.programFileId = st.depFileId = st.extra = 0;
        st.status = 0;
    }
    FcDepFreeAll();
}

unsigned FileCliRequest(const unsigned baseIds[], unsigned count, unsigned flags) {
    ASSERT_TEXT(baseIds, "baseIds");
    FcReqState& st = FcReq();
    CCritSectLock lock(&st.lock);
    BeginRequest(st);
    FcTask* task = new FcTask{};
    task->priority = flags & FILECLI_REQUEST_PRIORITY;
    ASSERT_TEXT(task->priority < FILECLI_NUM_PRIORITY, "priority < FILECLI_NUM_PRIORITY");
    task->sequence = NextSequence(st);
    task->eventContext = EventContextGetActive();
    task->propContext = PropContextGet();
    task->flags = (flags & FILECLI_REQUEST_NO_DEPENDENCIES ? FCTASK_NO_DEPENDENCIES : 0) |
                  (flags & FILECLI_REQUEST_POST_EVENT ? FCTASK_POST_EVENT : 0) |
                  (flags & FILECLI_REQUEST_ALL_FILES ? FCTASK_ALL_FILES : 0);
    task->baseIds.Append(baseIds, count);
    task->unexpanded = count || (task->flags & FCTASK_ALL_FILES);
    FcTask* lower = st.tasks.Head();
    // Keeps the list in falling priority and, among equals, in order of arrival: with 1, 1, 0 in
    // the list, a new 1 goes before the 0. If no lower one is found, the task goes to the end.
    while (lower && lower->priority >= task->priority)
        lower = st.tasks.Next(lower);
    st.tasks.Link(task, LIST_LINK_BEFORE, lower);
    return EndRequest(task);
}

unsigned FileCliRequestProgram() {
    FcReqState& st = FcReq();
    CCritSectLock lock(&st.lock);
    ASSERT_TEXT(st.programFileId, "s_programFileId");
    BeginRequest(st);
    unsigned sequence = NextSequence(st);
    FcTask* task = FcReqAddExplicit(st.programFileId, FILECLI_BASE_PROGRAM, sequence, EventContextGetActive(),
                                    PropContextGet(), nullptr);
    return EndRequest(task);
}

void FileCliCancel(unsigned requestId) {
    FcReqState& st = FcReq();
    CCritSectLock lock(&st.lock);
    // An id unknown in this context removes nothing, yet the lowering and the completion check
    // below still run.
    if (FcTask* task = TaskFind(st, requestId, PropContextGet())) {
        task->link.Unlink();
        FcReqDestroyTask(task);
        if (!st.tasks.Head()) {
            // What the server still sends up to the marker is not needed.
            FcFileRec* marker = new FcFileRec{};
            marker->refs = 1;
            st.pendingList.Link(marker);
            FcSrvSendCancelAll();
        }
    }
    // Drops the records of the remaining requests to priority 0 as well; a later FcArcQuery raises
    // those still wanted. This takes the writer's lock inside st.lock, so code under the writer's
    // lock must not wait for st.lock.
    FcArcLowerAll();
    FcReqCheckCompletion(FCREQ_ALL_INDEXES);
}

EFileCliState FileCliGetState(unsigned requestId) {
    FcReqState& st = FcReq();
    {
        CCritSectLock lock(&st.lock);
        // 0 asks whether any task of any context is left. An id not found counts as complete,
        // whether it finished, was cancelled or was never issued.
        FcTask* task = requestId ? TaskFind(st, requestId, PropContextGet()) : st.tasks.Head();
        if (!task)
            return FILECLI_STATE_COMPLETE;
    }
    return FcSrvGetState();
}

EFileCliState FileCliGetProgress(FileCliProgress* progress) {
    ASSERT(progress);
    unsigned fileBytes, fileCompressedBytes, totalBytes;
    // Read before the lock is taken, so the byte counts can be slightly older than the file counts
    // next to them.
    FcSrvGetProgress(&fileBytes, &fileCompressedBytes, &totalBytes);
    FcReqState& st = FcReq();
    {
        CCritSectLock lock(&st.lock);
        progress->fileBytes = fileBytes;
        progress->fileCompressedBytes = fileCompressedBytes;
        progress->downloadIndex = st.downloadIndex;
        progress->skippedCount = st.skippedCount;
        progress->bloatIndex = st.bloatIndex;
        progress->totalFileCount = st.indexTotal;
        progress->totalBytes = totalBytes;
        bool unexpanded = false;
        for (FcTask* task = st.tasks.Head(); task && !unexpanded; task = st.tasks.Next(task))
            unexpanded = task->unexpanded;
        progress->waiting = unexpanded || !(st.status & FCREQ_SERVER);
        // Empty lists alone do not mean complete: right after start both are empty although
        // nothing has been fetched, so the program's file id must be known too.
        if (st.programFileId && !st.tasks.Head() && !st.files.Head()) {
            ASSERT_TEXT(progress->downloadIndex == st.indexTotal, "progress->downloadIndex == s_indexTotal");
            ASSERT_TEXT(progress->bloatIndex == st.indexTotal, "progress->bloatIndex == s_indexTotal");
            return FILECLI_STATE_COMPLETE;
        }
    }
    return FcSrvGetState();
}

void FileCliSetMode(unsigned mode) {
    FcArcSetMode(mode & FILECLI_MODE_THRESHOLD, (mode & FILECLI_MODE_DEFER) != 0);
    FcSrvSetWindowIndex((mode & FILECLI_MODE_WINDOW) ? 1 : 0);
}

unsigned FileCliArchiveStep() {
    return FcArcClientStep();
}

unsigned FileCliGetPort() {
    return FcSrvGetPort();
}

EFileCliState FileCliGetProgramId(unsigned* id) {
    ASSERT(id);
    FcReqState& st = FcReq();
    {
        CCritSectLock lock(&st.lock);
        // The caller's variable is written in this case alone; otherwise it keeps its old value.
        if (st.programFileId) {
            *id = st.programFileId;
            return FILECLI_STATE_COMPLETE;
        }
    }
    return FcSrvGetState();
}
