// The decode thread, "DsDecodeThread", and its tasks: one-shot MP3 decodes
// into a device sound, MP3 and music add-on streams that keep a looping ring
// of about four seconds filled, and fades to silence. The game thread
// creates, polls and destroys tasks; the thread only steps them and moves
// them to the done list. What a task hands to the game thread (its device
// sound, size and format) is published before its done flag, with release
// order; the lists are guarded by one lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "engine/sound/mp3/mp3api.h"
#include "engine/sound/snddevice.h"
#include "engine/sound/sndsoundint.h"

class CSndFilter;
class CDecodeHandle;

const unsigned SND_STREAM_ABOVE_BYTES = 0x40000;  // larger files stream
const unsigned SND_DECODE_COLLECT_MS = 166;
const unsigned SND_STREAM_RING_FRAMES = 152;
const unsigned SND_STREAM_GUARD_BYTES = 32;  // kept clear of the play cursor

using FDecodeCallback = void (*)(void* user);

// The optional 11-byte header before the MP3 data: "AMP", then the samples
// to drop at the front and at the end.
struct SndAmpHeader {
    uint32_t leadTrim;
    uint32_t tailTrim;
};
// 1 and the data moved past the header when there is one; else 0 and a zero header.
int SndDecodeReadHeader(const uint8_t** data, unsigned* bytes, SndAmpHeader* header);

class CDecodeTask {
public:
    // A bare task is a place in a list: it never wants to run.
    CDecodeTask(uint32_t flags, CSndFilter* filter);
    virtual ~CDecodeTask();
    // One portion of work on the decode thread; true while it wants to run again.
    virtual bool Step() { return false; }
    // Milliseconds until it wants its next step.
    virtual unsigned GetInterval() const { return 0xFFFFFFFF; }
    // A stream's place in its whole source, its device sound being this
    // task's: the bytes played and the source's length (0 when unknown).
    // False for tasks that do not stream. Game thread.
    virtual bool GetPlace(uint64_t* /*played*/, uint64_t* /*length*/) const { return false; }

    TLink m_link;
    std::atomic<CDecodeHandle*> m_handle{nullptr};
    uint32_t m_flags = 0;
    SndDeviceSound* m_buffer = nullptr;
    std::atomic<int> m_done{0};
    unsigned m_size = 0;
    SndWaveFormat m_format = {};
    CSndFilter* m_filter = nullptr;
    std::atomic<FDecodeCallback> m_callback{nullptr};
    void* m_user = nullptr;

protected:
    // Publishes the result for SndDecodePoll.
    void SetDone() { m_done.store(1, std::memory_order_release); }
    void Filter(const void* pcm, unsigned bytes);
};

// Module functions, game thread.
void SndDecodeStart();
void SndDecodeStop();
bool SndDecodeIsRunning();
bool SndDecodeShouldStream(const void* data, unsigned bytes, uint32_t flags);
// The task copies the data it needs.
HDecodeTask SndDecodeCreateTask(const void* data, unsigned bytes, uint32_t flags, CSndFilter* filter);
HDecodeTask SndDecodeCreateAddonTask(uint32_t streamId);
// 0 while the task works; 1 when done, with its device sound (a reference of
// the caller's own) or none. The handle is closed and cleared unless the task
// streams with a sound: a stream's handle stays with its player.
unsigned SndDecodePoll(HDecodeTask* handle, SndDeviceSound** sound, unsigned* bytes, SndWaveFormat* format);
// The place of the handle's stream (CDecodeTask::GetPlace); false when its
// task has gone or does not stream.
bool SndDecodeGetPlace(HDecodeTask handle, uint64_t* played, uint64_t* length);
void SndDecodeSetCallback(HDecodeTask handle, FDecodeCallback callback, void* user);
// Fades the sound to silence over ms from baseVolume, then releases the reference it takes.
void SndDecodeFade(SndDeviceSound* sound, unsigned ms, int baseVolume);
void SndDecodeCollect();
// One-shot decodes alive.
unsigned SndDecodeCount();
