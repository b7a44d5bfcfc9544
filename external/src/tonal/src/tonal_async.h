#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_link.h"
#include "external/src/tonal/src/tonal_thread.h"

namespace tonal {

class SoundI;
class SystemI;
struct AsyncThread;

constexpr int32_t ASYNC_NAME_BYTES = 512;  // 256 wide characters

// What a sound made without blocking asks of the loader thread.
struct AsyncRequest {
    char name[ASYNC_NAME_BYTES];
    AsyncThread* thread;
    TonalLink queueLink;  // owner: the sound
    const char* memory;   // sounds made from memory
    TonalCreateSoundExInfo info;
    uint8_t infoGiven;
    volatile uint8_t cancelled;
    TonalResult result;
};

using AsyncWork = TonalResult (*)();

struct AsyncWorkNode {
    AsyncWorkNode* next;
    AsyncWorkNode* prev;
    AsyncWork routine;
};

// The loader thread: it opens, decodes and seeks sounds queued to it, one per wake.
struct AsyncThread {
    TonalLink link;  // the loader-wide list
    TonalThread thread;
    uint8_t running;
    TonalLink queue;
    TonalCritSection* section;
    uint8_t oneShot;
    volatile uint8_t busy;
    volatile uint8_t discard;
    AsyncWorkNode work;  // inert head
};

// The first loader thread, made and started when there is none; it serves the request.
TonalResult AsyncGetThread(AsyncRequest* request, AsyncThread** thread);
// Queues the sound's request and wakes its thread.
TonalResult AsyncQueue(AsyncThread* thread, SoundI* sound);
// Releases the threads whose one-shot job is done.
void AsyncReap();
// Releases every loader thread (the last system closes).
void AsyncShutdown();

// Makes the sound at once and leaves the work to the loader thread.
TonalResult AsyncCreateSound(SystemI* system, const char* nameOrData, uint32_t mode, TonalCreateSoundExInfo* info,
                             SoundI** out);

}  // namespace tonal
