// The download API: requests, batches, pause, modes, progress and callbacks.
#include "qm/download/download.h"

#include "base/os/win32/osinstance.h"
#include "base/os/win32/ospatch.h"
#include "base/rtl/prop.h"
#include "qm/const/consttextemb.h"
#include "qm/download/dnarchive.h"
#include "qm/download/dnfcint.h"
#include "qm/download/dnerror.h"
#include "qm/download/dnapitest.h"

namespace {

// Passes requests for file ids to the file client, at once in mode 0 and otherwise gathered into a
// batch while their flags stay the same. Cancelable requests also leave a record in one of two
// lists, so that a pause can withdraw them and a resume can send them again. The state is in s_dn;
// calls that depend on what was requested flush the batch first. The progress calls step the
// archive, and once everything is in they clear the busy mark and run the waiting callbacks.
// DownloadOpenArchive comes before DownloadStart, and DownloadStop undoes both.
const unsigned REQUEST_HELD = ~0u;
const unsigned CANCELABLE_ANY = DOWNLOAD_FLAG_CANCELABLE | DOWNLOAD_FLAG_CANCELABLE_EXTRA;

struct DnRequest {
    TArray<unsigned> ids;
    unsigned flags;
    unsigned requestId;  // REQUEST_HELD while a pause holds it back
};

struct DnState {
    TArray<DnRequest*> lists[2];  // cancelable, cancelable-extra
    bool disabled = false;
    bool archiveHeld = false;  // DownloadOpenArchive reached the archive
    bool busy = false;
    bool paused = false;
    unsigned mode = 0;
    // Ids waiting to go out as one request; they share batchFlags.
    TArray<unsigned> batch;
    unsigned batchFlags = 0;
    TArray<FDownloadCallback> allIn;
    TArray<FDownloadCallback> idle;
};

DnState s_dn;

const unsigned MODE_TABLE[DOWNLOAD_MODES] = {
    0x00000001, 0x40000002, 0x40000002, 0x00000001, 0xC0000002,
};

// Frees the records only; a request already with the client goes on unless it was cancelled
// before.
void DropLists() {
    for (TArray<DnRequest*>& list : s_dn.lists) {
        for (DnRequest* request : list)
            delete request;
        list.SetCount(0);
    }
}

unsigned Issue(unsigned count, const unsigned ids[], unsigned flags) {
    ASSERT_TEXT(count && DownloadIsEnabled(), "count && DownloadIsEnabled()");
    ASSERT_TEXT(!(flags & DOWNLOAD_FLAG_LOW_PRIORITY) || (flags & CANCELABLE_ANY),
                "!(flags & DOWNLOAD_FLAG_LOW_PRIORITY) || (flags & (DOWNLOAD_FLAG_CANCELABLE | "
                "DOWNLOAD_FLAG_CANCELABLE_EXTRA))");
    ASSERT_TEXT(!(flags & DOWNLOAD_FLAG_LOW_PRIORITY) || !ITrackIsLoadingScreenActive(),
                "!(flags & DOWNLOAD_FLAG_LOW_PRIORITY) || !ITrackIsLoadingScreenActive()");
    // Only cancelable requests are held back by a pause; others go out even then. A held one does
    // not set busy.
    if (s_dn.paused && (flags & CANCELABLE_ANY))
        return REQUEST_HELD;
    // High priority wins when both priority flags are set.
    unsigned fileCliFlags = (flags & DOWNLOAD_FLAG_HIGH_PRIORITY) ? 2 : (flags & DOWNLOAD_FLAG_LOW_PRIORITY) ? 0 : 1;
    if (flags & DOWNLOAD_FLAG_NO_DEPENDENCIES)
        fileCliFlags |= FILECLI_REQUEST_NO_DEPENDENCIES;
    if (flags & DOWNLOAD_FLAG_ALL_FILES)
        fileCliFlags |= FILECLI_REQUEST_ALL_FILES;
    const unsigned id = DnFc().request(ids, count, fileCliFlags);
    s_dn.busy = true;
    return id;
}

void IssueAndFile(unsigned count, const unsigned ids[], unsigned flags) {
    const unsigned id = Issue(count, ids, flags);
    // The extra flag wins when both cancelable flags are set. List 2 means no record, so such a
    // request can be neither paused nor cancelled later.
    const unsigned list = (flags & DOWNLOAD_FLAG_CANCELABLE_EXTRA) ? 1 : (flags & DOWNLOAD_FLAG_CANCELABLE) ? 0 : 2;
    if (list < 2) {
        DnRequest* request = new DnRequest;
        request->ids.Append(ids, count);
        request->flags = flags;
        request->requestId = id;
        s_dn.lists[list].Add(request);
    }
    if (flags & DOWNLOAD_FLAG_TRACK_RELEASE)
        ITrackReleaseHold();
}

void Flush() {
    if (!s_dn.batch.Count())
        return;
    TArray<unsigned> ids;
    // The swap empties the shared batch before its ids are issued, so they cannot be sent twice.
    ids.Swap(s_dn.batch);
    IssueAndFile(ids.Count(), ids.Ptr(), s_dn.batchFlags);
}

// A held request has no id at the client, so it is ruled out before the client is asked.
bool IsUnfinished(unsigned requestId) {
    return requestId != REQUEST_HELD && DnFc().getState(requestId) < FILECLI_STATE_COMPLETE;
}

// Cancels the request and keeps its record for the resume.
void CancelAndHold(DnRequest* request) {
    DnFc().cancel(request->requestId);
    request->requestId = REQUEST_HELD;
}

// Last added first; each is removed before it is called.
void RunCallbacks(TArray<FDownloadCallback>* callbacks) {
    // The count is read anew each time round, because a callback may add or remove entries.
    while (unsigned count = callbacks->Count()) {
        FDownloadCallback callback = (*callbacks)[count - 1];
        callbacks->SetCount(count - 1);
        callback();
    }
}

void Remove(TArray<FDownloadCallback>* callbacks, FDownloadCallback callback) {
    // Goes from the end, so that a removal does not shift entries still to be looked at.
    for (unsigned i = callbacks->Count(); i--;) {
        if ((*callbacks)[i] == callback)
            callbacks->RemoveAt(i);
    }
}

bool Contains(const TArray<FDownloadCallback>& callbacks, FDownloadCallback callback) {
    for (FDownloadCallback each : callbacks) {
        if (each == callback)
            return true;
    }
    return false;
}

void CancelExtraRequests() {
    for (DnRequest* request : s_dn.lists[1]) {
        if (IsUnfinished(request->requestId))
            DnFc().cancel(request->requestId);
        delete request;
    }
    s_dn.lists[1].SetCount(0);
}

// The batch goes out first, so that the progress read here already counts it.
EFileCliState Step(FileCliProgress* progress) {
    Flush();
    DnFc().archiveStep();
    return DnFc().getProgress(progress);
}

void AfterProgress(EFileCliState state, const FileCliProgress& progress) {
    // Nothing happens until the last file is in. Then the all-in callbacks run in any state, the
    // idle ones only once the client's state is complete.
    if (progress.downloadIndex != progress.totalFileCount)
        return;
    // Cleared before the callbacks: one that requests files sets it again, and one that adds a
    // callback gets it run at once.
    s_dn.busy = false;
    RunCallbacks(&s_dn.allIn);
    if (state != FILECLI_STATE_COMPLETE)
        return;
    // A pause keeps the records, since the held ones are needed for the resume.
    if (!s_dn.paused)
        DropLists();
    RunCallbacks(&s_dn.idle);
}

}  // namespace

void DownloadEnable(unsigned enable) {
    s_dn.disabled = !enable;
    if (!enable)
        DropLists();
}

bool DownloadIsEnabled() {
    return !s_dn.disabled;
}

void DownloadRequest(unsigned count, const unsigned baseIds[], unsigned flags) {
    if (!count || s_dn.disabled)
        return;
    // Checked after the count, so an empty manifest may have null ids.
    ASSERT(baseIds);
    // A batch has one set of flags: ids with flags 0 followed by ids with high priority go out as
    // two requests.
    if (s_dn.batch.Count() && (!s_dn.mode || flags != s_dn.batchFlags))
        Flush();
    if (s_dn.mode) {
        s_dn.batch.Append(baseIds, count);
        s_dn.batchFlags = flags;
        return;
    }
    IssueAndFile(count, baseIds, flags);
}

void DownloadSetMode(unsigned mode) {
    // Sends what was gathered under the old mode before the client is given the new one.
    Flush();
    if (mode >= DOWNLOAD_MODES)
        ASSERT_SWITCH_UNREACHED(mode);
    s_dn.mode = mode;
    DnFc().setMode(MODE_TABLE[mode]);
}

void DownloadPause(unsigned pause) {
    Flush();
    // Set before the loop, because on a resume Issue would otherwise answer REQUEST_HELD again.
    s_dn.paused = pause != 0;
    for (TArray<DnRequest*>& list : s_dn.lists) {
        // Closes gaps in place while walking the list. Pausing a running, a finished and a held
        // request leaves two held ones; the finished one's record is deleted.
        unsigned kept = 0;
        for (unsigned i = 0; i < list.Count(); ++i) {
            DnRequest* request = list[i];
            if (!s_dn.paused) {
                if (request->requestId == REQUEST_HELD)
                    request->requestId = Issue(request->ids.Count(), request->ids.Ptr(), request->flags);
            } else if (IsUnfinished(request->requestId)) {
                CancelAndHold(request);
            } else if (request->requestId != REQUEST_HELD) {
                delete request;
                continue;
            }
            list[kept++] = request;
        }
        list.SetCount(kept);
    }
}

void DownloadCancelRequests() {
    Flush();
    for (TArray<DnRequest*>& list : s_dn.lists) {
        for (DnRequest* request : list) {
            if (IsUnfinished(request->requestId))
                DnFc().cancel(request->requestId);
        }
    }
    DropLists();
}

void DownloadRequestIdleFiles() {
    // Withdraws the extra requests of an earlier call, so that repeated calls do not pile up.
    CancelExtraRequests();
    unsigned count;
    const unsigned* ids = DownloadGetManifest(1, &count);
    DownloadRequest(count, ids, DOWNLOAD_FLAG_CANCELABLE_EXTRA);
    ids = DownloadGetManifest(2, &count);
    DownloadRequest(count, ids, DOWNLOAD_FLAG_CANCELABLE_EXTRA | DOWNLOAD_FLAG_LOW_PRIORITY);
}

void DownloadRequestLoadingFiles() {
    CancelExtraRequests();
    unsigned count;
    const unsigned* ids = DownloadGetManifest(1, &count);
    // Without a cancelable flag these files keep loading through a pause.
    DownloadRequest(count, ids, 0);
}

bool DownloadIsBusy() {
    return s_dn.busy;
}

void DownloadAddCallback(FDownloadCallback callback, bool whenIdle) {
    ASSERT(callback);
    // Ids still in the batch count as work: issuing them may set busy, and the callback then
    // waits.
    Flush();
    if (!s_dn.busy) {
        callback();
        return;
    }
    TArray<FDownloadCallback>* callbacks = whenIdle ? &s_dn.idle : &s_dn.allIn;
    // A callback is kept once in each list, however often it is added.
    if (!Contains(*callbacks, callback))
        callbacks->Add(callback);
}

void DownloadRemoveCallback(FDownloadCallback callback) {
    Remove(&s_dn.allIn, callback);
    Remove(&s_dn.idle, callback);
}

unsigned DownloadProgressUpdate() {
    FileCliProgress progress;
    const EFileCliState state = Step(&progress);
    DnTrackOut out;
    // The progress is taken before AfterProgress, whose callbacks may start new requests.
    ITrackGetProgress(DownloadIsEnabled(), state, progress, &out);
    AfterProgress(state, progress);
    return ITrackBytesSinceStart(state, progress);
}

void DownloadTrackUpdate(DnTrackOut* out) {
    ASSERT(out);
    FileCliProgress progress;
    const EFileCliState state = Step(&progress);
    ITrackGetProgress(DownloadIsEnabled(), state, progress, out);
    AfterProgress(state, progress);
}

unsigned DownloadUpdate() {
    Flush();
    ASSERT(PropIsInteractive());
    return DnFc().archiveStep();
}

unsigned DownloadArchiveStep() {
    Flush();
    return DnFc().archiveStep();
}

unsigned DownloadOpenArchive() {
    ASSERT(PropIsDefault());
    if (!OsPatchOnStart())
        return 0;
    int timedOut = 0;
    // Another running instance ends the start here; the message is shown only when the check timed
    // out.
    if (OsSingleInstanceCheck(ConstTextEmbGet(CONST_TEXT_EMB_PRODUCT_NAME), &timedOut)) {
        if (timedOut)
            DownloadErrorShow(ConstTextEmbGet(CONST_TEXT_EMB_ALREADY_RUNNING));
        return 0;
    }
    // Held even when the opening fails: the release at stop balances it.
    s_dn.archiveHeld = true;
    return DnArchiveOpen(true);
}

unsigned DownloadStart(unsigned installMode, unsigned image, unsigned updateOrRepair, unsigned arg,
                       unsigned hostNameFlags) {
    ASSERT(!PropIsDefault());
    ASSERT(PropIsInteractive());
    if (s_dn.disabled)
        return 1;
    FileCliStart(DnArchiveGet(), hostNameFlags);
    // Ids gathered before the start go out only now that the client runs.
    Flush();
    DownloadSetMode(0);
    return DownloadSplash(installMode, image, updateOrRepair, arg);
}

void DownloadStop() {
    ASSERT(PropIsDefault());
    DownloadCloseSplash();
    // The client was given the archive at its start, so it is stopped before the archive is
    // released.
    FileCliStop();
    // A start that stopped before the archive (another instance runs, an
    // update took over) has none to release.
    if (s_dn.archiveHeld) {
        s_dn.archiveHeld = false;
        DnArchiveRelease();
    }
    // Clears requests and callbacks for a later start; whether downloads are disabled stays as it
    // was set.
    DropLists();
    s_dn.batch.Clear();
    s_dn.allIn.Clear();
    s_dn.idle.Clear();
    s_dn.busy = false;
    s_dn.paused = false;
    s_dn.mode = 0;
}

HArchive DownloadGetArchive() {
    return DnArchiveGet();
}

unsigned DownloadTestCountRequests(bool extra) {
    return s_dn.lists[extra ? 1 : 0].Count();
}

// The built-in manifests are game content; until it exists they are empty
// and content is fetched on demand only.
namespace {

struct Manifest {
    const unsigned* ids;
    unsigned count;
};
Manifest s_manifests[3];

}  // namespace

const unsigned* DownloadGetManifest(unsigned index, unsigned* count) {
    ASSERT(index < 3);
    ASSERT(count);
    *count = s_manifests[index].count;
    return s_manifests[index].ids;
}

void DownloadTestSetManifest(unsigned index, const unsigned baseIds[], unsigned count) {
    ASSERT(index < 3);
    // Keeps the pointer, not a copy, so the caller's ids must outlive their use as the manifest.
    s_manifests[index] = {baseIds, baseIds ? count : 0};
}
