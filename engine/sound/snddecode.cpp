// The decode thread, its task lists and the game thread's side of the tasks.
#include <windows.h>

#include <objbase.h>

#include "base/os/win32/core/critsect.h"
#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exetime.h"
#include "base/os/win32/exe/exethread.h"
#include "engine/sound/artistry/artistry.h"
#include "engine/sound/snddecodetaskint.h"
#include "engine/sound/snddecodetest.h"
#include "engine/sound/sndfilter.h"
#include "engine/sound/sndint.h"

// The object behind an HDecodeTask: its last handle closed makes the task an orphan.
class CDecodeHandle : public CHandleObject {
public:
    explicit CDecodeHandle(CDecodeTask* task) : m_task(task) {}
    ~CDecodeHandle() override {
        // The cleared pointer tells the decode thread and SndDecodeCollect that nobody holds the
        // task any more.
        if (m_task)
            m_task->m_handle.store(nullptr, std::memory_order_release);
    }
    // Null once the task has been destroyed before its handle; ~CDecodeTask clears it.
    CDecodeTask* m_task;  // game thread only
};

namespace {

const DWORD WAIT_FOREVER = INFINITE;

struct DecodeThread {
    DecodeThread() {
        CritSectInit(&lock, CRITSECT_RANK_SND_DECODE);
        // Auto-reset: signals that arrive before one wait merge into one, which is enough because
        // a pass steps every task queued by then.
        event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    }
    CritSect lock;
    HANDLE event;
    void* thread = nullptr;
    std::atomic<int> running{1};
    // Both lists use the same link, so linking a task into one takes it off the other.
    TList<CDecodeTask> active{&CDecodeTask::m_link};  // under the lock
    TList<CDecodeTask> done{&CDecodeTask::m_link};    // under the lock
    unsigned lastCollect = 0;
} s_decode;

void Destroy(CDecodeTask* task) {
    delete task;
}

void Queue(CDecodeTask* task) {
    {
        CCritSectLock lock(&s_decode.lock);
        s_decode.active.Link(task);
    }
    SetEvent(s_decode.event);
}

HDecodeTask MakeHandle(CDecodeTask* task) {
    CDecodeHandle* object = new CDecodeHandle(task);
    task->m_handle.store(object, std::memory_order_release);
    return HandleFromRec<HDecodeTask>(HandleCreate(object, "HDecodeTask", HANDLE_KEY_DECODETASK, nullptr, nullptr));
}

CDecodeTask* TaskOf(HDecodeTask handle) {
    ASSERT(handle);
    return static_cast<CDecodeHandle*>(HandleGetObject(HandleToRec(handle), HANDLE_KEY_DECODETASK))->m_task;
}

// Steps once each task queued before the pass began and returns the wait until the next pass. A
// task queued meanwhile lands behind the marker, and its signal starts another pass.
DWORD RunTasks() {
    CDecodeTask marker(0, nullptr);  // the pass steps the tasks before it
    CCritSectLock lock(&s_decode.lock);
    s_decode.active.Link(&marker);
    DWORD wait = WAIT_FOREVER;
    while (CDecodeTask* task = s_decode.active.Prev(&marker)) {
        // Step runs unlocked, so the game thread can queue and collect while a task decodes. The
        // task stays on the active list, which SndDecodeStop empties after the thread has ended,
        // so it is not freed under the step.
        CritSectLeave(&s_decode.lock);
        const bool again = task->Step();
        CritSectEnter(&s_decode.lock);
        if (again) {
            const unsigned interval = task->GetInterval();
            // The shortest interval wins: a one-shot at 1 ms beside a stream at 166 ms gives 1,
            // and the stream is then stepped in those passes too.
            wait = interval < wait ? interval : wait;
            // Linking right behind the marker M keeps the order: A B M becomes A M B, then M A B,
            // and nothing is left before M.
            s_decode.active.Link(task, LIST_LINK_AFTER, &marker);
        } else {
            s_decode.done.Link(task);
        }
    }
    // The marker is declared before the lock, so its destructor runs after the lock is released;
    // it has to leave the list here, while the list is still guarded.
    marker.m_link.Unlink();
    return wait;
}

unsigned ThreadProc(ExeThread*) {
    CoInitialize(nullptr);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    DWORD wait = WAIT_FOREVER;
    for (;;) {
        WaitForSingleObject(s_decode.event, wait);
        if (!s_decode.running.load(std::memory_order_acquire))
            break;
        wait = RunTasks();
        if (!s_decode.running.load(std::memory_order_acquire) || SndGetDevice()->HasFailed())
            break;
    }
    CoUninitialize();
    return 0;
}

}  // namespace

CDecodeTask::~CDecodeTask() {
    if (m_filter)
        m_filter->Release();
    if (m_buffer)
        SndGetDevice()->ReleaseSound(m_buffer);
    // The handle may outlive the task; without this it would write to freed memory when it closes.
    if (CDecodeHandle* object = m_handle.load(std::memory_order_acquire))
        object->m_task = nullptr;
    const FDecodeCallback callback = m_callback.load(std::memory_order_acquire);
    // The callback reports that the task and its hold on the sound are gone. Tasks that
    // SndDecodeStop destroys after clearing the flag go without it.
    if (callback && s_decode.running.load(std::memory_order_acquire))
        callback(m_user);
    m_link.Unlink();
}

unsigned SndDecodeClock() {
    return ExeTimeGetMs();
}

void SndDecodeStart() {
    Mp3Startup();
    ArtistryLoad();
    // Set before the thread exists, because an earlier SndDecodeStop leaves it 0 and the thread
    // would leave at its first wake.
    s_decode.running.store(1, std::memory_order_release);
    ASSERT_TEXT(!s_decode.thread, "!s_decodeThread");
    s_decode.thread = ExeThreadCreate(ThreadProc, nullptr, L"DsDecodeThread");
}

bool SndDecodeIsRunning() {
    return s_decode.thread != nullptr;
}

void SndDecodeStop() {
    if (s_decode.thread) {
        // Cleared before the signal, so that the woken thread reads 0 and leaves without another
        // pass.
        s_decode.running.store(0, std::memory_order_release);
        SetEvent(s_decode.event);
        ExeThreadWait(s_decode.thread);
        s_decode.thread = nullptr;
    }
    // The thread has ended: the lists are the game thread's alone.
    while (CDecodeTask* task = s_decode.active.Head())
        Destroy(task);
    while (CDecodeTask* task = s_decode.done.Head())
        Destroy(task);
    // Comes after the tasks are destroyed, since an add-on task's destructor still calls
    // ArtistryStopStream.
    ArtistryUnload();
}

bool SndDecodeShouldStream(const void* data, unsigned bytes, uint32_t flags) {
    if (bytes <= SND_STREAM_ABOVE_BYTES)
        return false;
    if (!(flags & (SND_FLAG_LOOPING | SND_FLAG_LOOP_COUNT)))
        return true;
    // A looping sound with trims is decoded whole so that its loop is seamless.
    const uint8_t* p = static_cast<const uint8_t*>(data);
    SndAmpHeader header;
    // Moves the local pointer and count; the caller's data stays where it was. Without a header
    // both trims are zero, so the loop streams.
    SndDecodeReadHeader(&p, &bytes, &header);
    return !header.leadTrim && !header.tailTrim;
}

HDecodeTask SndDecodeCreateTask(const void* data, unsigned bytes, uint32_t flags, CSndFilter* filter) {
    ASSERT_TEXT(data, "fileDataPtr");
    CDecodeTask* task;
    if (flags & SND_FLAG_STREAMING)
        task = new CDecodeTaskMp3Stream(data, bytes, flags, filter);
    else
        task = new CDecodeTaskMp3(data, bytes, flags, filter);
    // The handle is made before the task is queued: a stream that steps without one takes itself
    // for an orphan and stops.
    HDecodeTask handle = MakeHandle(task);
    Queue(task);
    return handle;
}

HDecodeTask SndDecodeCreateAddonTask(uint32_t streamId) {
    CDecodeTask* task = new CDecodeTaskAddon(streamId);
    HDecodeTask handle = MakeHandle(task);
    Queue(task);
    return handle;
}

unsigned SndDecodePoll(HDecodeTask* handle, SndDeviceSound** sound, unsigned* bytes, SndWaveFormat* format) {
    ASSERT(handle && *handle);
    *sound = nullptr;
    *bytes = 0;
    CDecodeTask* task = TaskOf(*handle);
    // The acquire pairs with the release in SetDone, so the sound, size and format read below are
    // complete.
    if (task && !task->m_done.load(std::memory_order_acquire))
        return 0;
    if (task && task->m_buffer) {
        SndGetDevice()->AddRefSound(task->m_buffer);
        *sound = task->m_buffer;
        *bytes = task->m_size;
        ASSERT_TEXT(format, "wfx");
        *format = task->m_format;
    }
    // Closing the handle lets SndDecodeCollect destroy the task. A stream with a sound keeps its
    // handle, because its Step stops refilling once the handle is gone.
    if (!task || !(task->m_flags & SND_FLAG_STREAMING) || !task->m_buffer) {
        HandleClose(HandleToRec(*handle));
        *handle = nullptr;
    }
    return 1;
}

bool SndDecodeGetPlace(HDecodeTask handle, uint64_t* played, uint64_t* length) {
    const CDecodeTask* task = TaskOf(handle);
    return task && task->m_done.load(std::memory_order_acquire) && task->GetPlace(played, length);
}

void SndDecodeSetCallback(HDecodeTask handle, FDecodeCallback callback, void* user) {
    ASSERT(handle);
    if (CDecodeTask* task = TaskOf(handle)) {
        // Stored before the callback, whose release order makes the matching user pointer visible
        // to whoever reads the callback.
        task->m_user = user;
        // For a stream this is also the request to stop: its next Step returns false, and
        // SndDecodeCollect then destroys it even with the handle open.
        task->m_callback.store(callback, std::memory_order_release);
    } else if (callback) {
        callback(user);
    }
}

void SndDecodeFade(SndDeviceSound* sound, unsigned ms, int baseVolume) {
    ASSERT_TEXT(sound, "buffer");
    // This reference belongs to the task, whose destructor releases it. With no handle, the task
    // is collected as soon as the fade is done.
    SndGetDevice()->AddRefSound(sound);
    Queue(new CDecodeTaskFade(sound, ms, baseVolume, SndDecodeClock()));
}

void SndDecodeCollect() {
    const unsigned now = ExeTimeGetMs();
    // The unsigned difference holds when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (now - s_decode.lastCollect < SND_DECODE_COLLECT_MS)
        return;
    s_decode.lastCollect = now;
    // Tasks are moved here first so that their destructors, and the callbacks these make, run
    // without the lock.
    TList<CDecodeTask> finished(&CDecodeTask::m_link);
    {
        CCritSectLock lock(&s_decode.lock);
        while (CDecodeTask* task = s_decode.done.Head()) {
            if (task->m_handle.load(std::memory_order_acquire) && !task->m_callback.load(std::memory_order_acquire)) {
                // The search must stop here, or it would come round to this task again without
                // end. With A held in A B C, this call frees nothing and leaves B C A; the next
                // frees B and C.
                s_decode.done.Link(task);  // to the tail: its owner still reads it
                break;
            }
            finished.Link(task);
        }
    }
    while (CDecodeTask* task = finished.Head())
        Destroy(task);
}

unsigned SndDecodeTaskCount() {
    CCritSectLock lock(&s_decode.lock);
    unsigned count = 0;
    for (CDecodeTask* task = s_decode.active.Head(); task; task = s_decode.active.Next(task))
        ++count;
    for (CDecodeTask* task = s_decode.done.Head(); task; task = s_decode.done.Next(task))
        ++count;
    return count;
}
