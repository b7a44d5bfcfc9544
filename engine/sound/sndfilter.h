// The level filter: follows the loudness of a sound's PCM while the decode
// thread decodes it and keeps a smoothed level per millisecond of audio in a
// history, which the game thread reads back one entry per elapsed
// millisecond while the sound plays. The level lies in 0..0.4; speaking
// characters open their mouths by it.
//
// One writer (the decode thread: Init, ProcessSamples) and one reader (the
// game thread: SetAdvance, ReadLevel, ResetReader); the write index is
// published with release order, so the reader sees every entry before it.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/sound/snddevice.h"

const float SND_FILTER_MAX_LEVEL = 0.4f;
// The reader starts this many entries into the history.
const unsigned SND_FILTER_READ_START = 200;

class CSndFilter {
public:
    // Kind 0, the level filter, is the only kind; the count starts at 1.
    static CSndFilter* Create(unsigned kind);
    void AddRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    // historyEntries is raised to hold the reader's starting point.
    void Init(const SndWaveFormat& format, unsigned historyEntries);
    void ResetReader() { m_readIndex = SND_FILTER_READ_START; }
    void ProcessSamples(const int16_t samples[], unsigned bytes);
    // How many entries the next reads may move on.
    void SetAdvance(unsigned entries) { m_pendingAdvance = entries; }
    float ReadLevel();

    unsigned HistoryEntries() const { return m_historyEntries; }

private:
    CSndFilter() = default;
    ~CSndFilter();
    void CloseWindow();

    std::atomic<int> m_refCount{1};
    SndWaveFormat m_format = {};
    unsigned m_historyEntries = 0;
    std::atomic<float>* m_history = nullptr;
    // Reader's side.
    unsigned m_pendingAdvance = 0;
    unsigned m_readIndex = SND_FILTER_READ_START;
    // Writer's side.
    std::atomic<unsigned> m_writeIndex{0};
    unsigned m_samplesPerWindow = 0;
    unsigned m_windowCount = 0;
    float m_windowPeak = 0;
    float m_velocity = 0;
    std::atomic<float> m_level{0};
    std::atomic<bool> m_hasData{false};
};
