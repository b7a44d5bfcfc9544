/*
 * Loads and repositions sounds on a background thread, so that the caller gets its sound object at
 * once and the data later. AsyncCreateSound builds an empty sound with a request, marks it as
 * loading and queues it; WorkPass takes one request at a time, does the work, settles the open
 * state and then calls the user back. A single list of threads is shared by all systems and
 * guarded by s_section, while each thread's own section guards its queue and work list. AsyncReap
 * and AsyncShutdown take threads down again, failing requests not yet served.
 */
#include "external/src/tonal/src/tonal_async.h"

#include <cstring>
#include <new>

#include "external/src/tonal/src/tonal_codec.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_sample_software.h"
#include "external/src/tonal/src/tonal_section_lock.h"
#include "external/src/tonal/src/tonal_soundgroupi.h"
#include "external/src/tonal/src/tonal_stream.h"
#include "external/src/tonal/src/tonal_systemi.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_async"

namespace tonal {

namespace {

TonalCritSection* s_section;  // guards s_threads
TonalLink s_threads = {&s_threads, &s_threads, nullptr};

AsyncThread* OfLink(TonalLink* link) {
    return static_cast<AsyncThread*>(link->owner);
}

TonalResult Work(SoundI* sound, AsyncRequest* request) {
    // A cancelled request does no work at all; Settle then turns this result into the error state.
    if (request->cancelled)
        return RESULT_NOT_READY;
    if (sound->openState == OPENSTATE_LOADING) {
        const bool memory = sound->mode & (MODE_MEMORY | MODE_MEMORY_POINT);
        // The loader is handed the existing sound to fill, so the pointer the caller already holds
        // stays the right one.
        SoundI* into = sound;
        return sound->system->createSoundCore(memory ? request->memory : request->name, sound->mode,
                                              request->infoGiven ? &request->info : nullptr, true, &into);
    }
    if (sound->openState == OPENSTATE_SEEKING && sound->isStream()) {
        auto* stream = static_cast<Stream*>(sound);
        // A stream that is its own subsound stream goes to the start of its current subsound; any
        // other goes to sample 0 and is then flushed.
        if (stream->subsoundStream == stream)
            return stream->standAt(stream->subsoundIndex, 0);
        TonalResult result = stream->setStreamPosition(0, TIMEUNIT_PCM);
        return result == RESULT_OK ? stream->flush() : result;
    }
    return RESULT_OK;
}

// The end of a request: its result, the sound's open state and the parent's.
void Settle(SoundI* sound, AsyncRequest* request, TonalResult result) {
    request->thread = nullptr;
    request->result = result;
    // The flag holds a release off until the callback is done.
    sound->flags |= SOUND_FLAG_READING;
    // The flag must be up before this line: once the state leaves loading, another thread watching
    // it may try to release the sound.
    sound->openState = result == RESULT_OK ? OPENSTATE_READY : OPENSTATE_ERROR;
    // A cancelled switch leaves the parent as it was before.
    if (sound->parent)
        sound->parent->openState = request->cancelled ? OPENSTATE_READY : sound->openState;
}

void CallBack(SoundI* sound, AsyncRequest* request) {
    if (request->infoGiven && request->info.nonBlockDone && !request->cancelled) {
        // The user data is set before the call, so the callback can already read it from the
        // sound.
        sound->userData = request->info.userData;
        request->info.nonBlockDone(reinterpret_cast<TonalSound>(sound), request->result);
    }
    // The flag drops even when no callback was due, or a release would be held off for good. From
    // here the sound may be gone, so callers must not touch it or its request afterwards.
    sound->flags &= ~uint32_t(SOUND_FLAG_READING);
}

void WorkPass(void* data) {
    auto* t = static_cast<AsyncThread*>(data);
    if (!t->running)
        return;
    TonalCritSectionEnter(t->section);
    TonalLink* first = t->queue.next;
    if (first == &t->queue) {
        TonalCritSectionLeave(t->section);
        return;
    }
    // The request leaves the queue under the section, but the work runs outside it, so other
    // threads can go on queueing during a long load.
    first->unlink();
    t->busy = 1;
    TonalCritSectionLeave(t->section);

    auto* sound = static_cast<SoundI*>(first->owner);
    AsyncRequest* request = sound->request;
    Settle(sound, request, Work(sound, request));
    t->busy = 0;
    CallBack(sound, request);
    if (t->oneShot)
        t->discard = 1;

    // The list is walked under the section, which each routine runs without.
    TonalCritSectionEnter(t->section);
    // The next node is read only after the routine has run, so a node must stay linked while its
    // routine is running. The first failure skips the remaining routines for this pass.
    for (AsyncWorkNode* node = t->work.next; node != &t->work; node = node->next) {
        TonalCritSectionLeave(t->section);
        TonalResult failed = node->routine();
        TonalCritSectionEnter(t->section);
        if (failed != RESULT_OK)
            break;
    }
    TonalCritSectionLeave(t->section);
}

TonalResult Start(AsyncThread* t, bool oneShot) {
    t->oneShot = oneShot;
    TonalResult result = TonalCritSectionCreate(&t->section, false);
    if (result != RESULT_OK)
        return result;
    result = TonalThreadCreate(&t->thread, "Tonal thread for TONAL_NONBLOCKING", WorkPass, t, 1, nullptr, 32768,
                               true, 0);
    if (result != RESULT_OK)
        return result;
    // Passes that begin before this is set return at once. The thread joins the list last, so a
    // failed start never shows up there.
    t->running = 1;
    s_threads.append(&t->link);
    return RESULT_OK;
}

// Under the loader-wide section. Requests still queued are never served: they
// fail as their system is gone, so that nothing waits for them.
void Release(AsyncThread* t) {
    if (t->section) {
        // Unserved sounds are settled under the section but called back after it is left, so a
        // callback can't block on this thread's section. Each is unlinked before its callback,
        // because the sound may be released right after.
        TonalLink unserved = {&unserved, &unserved, nullptr};
        TonalCritSectionEnter(t->section);
        while (t->work.next != &t->work) {
            AsyncWorkNode* node = t->work.next;
            node->prev->next = node->next;
            node->next->prev = node->prev;
            TONAL_FREE(node);
        }
        while (t->queue.next != &t->queue) {
            TonalLink* link = t->queue.next;
            link->unlink();
            auto* sound = static_cast<SoundI*>(link->owner);
            Settle(sound, sound->request, RESULT_UNINITIALIZED);
            unserved.append(link);
        }
        TonalCritSectionLeave(t->section);
        while (unserved.next != &unserved) {
            TonalLink* link = unserved.next;
            link->unlink();
            auto* sound = static_cast<SoundI*>(link->owner);
            CallBack(sound, sound->request);
        }
    }
    t->link.unlink();
    // A pass that starts now returns at once. The thread is closed before its section is freed,
    // since WorkPass enters that section.
    t->running = 0;
    TonalThreadClose(&t->thread);
    if (t->section)
        TonalCritSectionFree(t->section);
    t->~AsyncThread();
    TONAL_FREE(t);
}

}  // namespace

TonalResult AsyncGetThread(AsyncRequest* request, AsyncThread** out) {
    // Sounds of every system come here, from whichever thread creates them.
    TonalResult made = TonalCritSectionCreateOnce(&s_section);
    if (made != RESULT_OK)
        return made;
    // Held until the thread is listed, so two creators at the same moment share one thread instead
    // of each starting their own.
    SectionLock hold(s_section);
    AsyncThread* t = nullptr;
    if (s_threads.next != &s_threads) {
        t = OfLink(s_threads.next);
        // A job in its critical part finishes first.
        TonalCritSectionEnter(t->section);
        TonalCritSectionLeave(t->section);
    } else {
        void* memory = TONAL_CALLOC(sizeof(AsyncThread));
        if (!memory)
            return RESULT_MEMORY;
        t = new (memory) AsyncThread();
        t->link.init();
        t->link.owner = t;
        t->queue.init();
        t->work.next = t->work.prev = &t->work;
        TonalThreadInit(&t->thread);
        TonalResult result = Start(t, false);
        if (result != RESULT_OK) {
            // Start may have stopped halfway; Release copes with a section that was never made.
            Release(t);
            return result;
        }
    }
    if (request)
        request->thread = t;
    if (out)
        *out = t;
    return RESULT_OK;
}

TonalResult AsyncQueue(AsyncThread* t, SoundI* sound) {
    TonalCritSectionEnter(t->section);
    // The request is appended before the wake, so the woken pass finds it. All that the worker
    // reads from the sound must be set by now.
    t->queue.append(&sound->request->queueLink);
    TonalCritSectionLeave(t->section);
    return TonalThreadWake(&t->thread);
}

void AsyncReap() {
    if (!s_section)
        return;
    SectionLock hold(s_section);
    for (TonalLink* l = s_threads.next; l != &s_threads;) {
        // The next link is kept first, because Release frees the thread that holds the current
        // one.
        TonalLink* after = l->next;
        if (OfLink(l)->discard)
            Release(OfLink(l));
        l = after;
    }
}

void AsyncShutdown() {
    if (!s_section)
        return;
    TonalCritSectionEnter(s_section);
    // Release unlinks the thread it is given, so the loop ends when the list is empty.
    while (s_threads.next != &s_threads)
        Release(OfLink(s_threads.next));
    TonalCritSectionLeave(s_section);
    TonalCritSectionFree(s_section);
    // Cleared so that later reaps return early and a later AsyncGetThread can make the section
    // anew.
    s_section = nullptr;
}

TonalResult AsyncCreateSound(SystemI* system, const char* nameOrData, uint32_t mode, TonalCreateSoundExInfo* info,
                             SoundI** out) {
    SoundI* sound = nullptr;
    TonalMemMark memoryMark;
    TonalMemSnapshot(&memoryMark);
    // An empty sound of its kind; the loader gives it its data.
    if (!(mode & MODE_STREAM) && !system->softwareOutput)
        return RESULT_NEEDS_SOFTWARE;
    void* memory = TONAL_CALLOC((mode & MODE_STREAM) ? sizeof(Stream) : sizeof(SampleSoftware));
    if (!memory)
        return RESULT_MEMORY;
    if (mode & MODE_STREAM)
        sound = new (memory) Stream(system);
    else
        sound = new (memory) SampleSoftware(system);
    auto* request = static_cast<AsyncRequest*>(TONAL_CALLOC(sizeof(AsyncRequest)));
    if (!request) {
        sound->release(true);
        return RESULT_MEMORY;
    }
    request->queueLink.init();
    request->queueLink.owner = sound;
    if (mode & (MODE_MEMORY | MODE_MEMORY_POINT)) {
        // Only the pointer is kept, so the caller's block must stay valid until the load has
        // ended. Names, in contrast, are copied.
        request->memory = nameOrData;
    } else if (mode & MODE_UNICODE) {
        const auto* wide = reinterpret_cast<const uint16_t*>(nameOrData);
        size_t n = 0;
        // Stops one unit short of the buffer's end; longer names are cut. The terminator isn't
        // written but left over from the zeroed allocation. A name of 3 units copies 6 bytes.
        while (n < ASYNC_NAME_BYTES / 2 - 1 && wide[n])
            ++n;
        memcpy(request->name, nameOrData, n * 2);
    } else if (nameOrData) {
        strncpy(request->name, nameOrData, 255);
    }
    sound->request = request;
    sound->mode = mode;
    sound->flags |= SOUND_FLAG_NONBLOCKING;
    sound->openState = OPENSTATE_LOADING;
    sound->attach();
    sound->memoryUsed += TonalMemUsedSince(&memoryMark);
    if (info) {
        // The record itself is copied, but the pointers inside it, such as the key and the
        // inclusion list, still lead to the caller's memory.
        request->info = *info;
        request->infoGiven = 1;
        if (info->initialSoundGroup)
            sound->setSoundGroup(static_cast<SoundGroupI*>(info->initialSoundGroup));
    }
    AsyncThread* t = nullptr;
    TonalResult result = AsyncGetThread(request, &t);
    if (result == RESULT_OK)
        result = AsyncQueue(t, sound);
    if (result != RESULT_OK) {
        sound->openState = OPENSTATE_ERROR;
        sound->release(true);
        return result;
    }
    *out = sound;
    // Success means only that the load is queued. How it went shows later in the open state and
    // the callback.
    return RESULT_OK;
}

}  // namespace tonal
