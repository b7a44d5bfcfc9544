/*
 * Turns decoded PCM into a smoothed loudness curve that another thread reads back in step with
 * playback. ProcessSamples gathers the peak of each window, and CloseWindow turns it into a level
 * and publishes it in a ring of atomics. ReadLevel walks the same ring behind the writer. Init has
 * to come first, since it allocates the ring and sets the window length.
 */
#include "engine/sound/sndfilter.h"

#include "base/os/win32/core/ederror.h"

namespace {

// A full-scale peak aims at 0.9, beyond the limit of 0.4, so peaks above about 14560 drive the
// level to its limit.
const float TARGET_SCALE = 0.9f / 32768.0f;
const float MAX_RISE = 0.00009f;  // per window, of the velocity
const float MAX_FALL = -0.00004f;

}  // namespace

CSndFilter* CSndFilter::Create(unsigned kind) {
    ASSERT_TEXT(kind == 0, "0");
    return kind == 0 ? new CSndFilter : nullptr;
}

CSndFilter::~CSndFilter() {
    ASSERT_TEXT(!m_refCount.load(std::memory_order_relaxed), "!m_refCount");
    delete[] m_history;
}

void CSndFilter::Release() {
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void CSndFilter::Init(const SndWaveFormat& format, unsigned historyEntries) {
    ASSERT_TEXT(!m_history, "!m_history");
    m_format = format;
    // A smaller history would put the reader's start outside it.
    m_historyEntries = historyEntries > SND_FILTER_READ_START ? historyEntries : SND_FILTER_READ_START + 1;
    // Reads start where the reader stands rather than jumping ahead.
    m_pendingAdvance = 0;
    ResetReader();
    m_history = new std::atomic<float>[m_historyEntries];
    for (unsigned i = 0; i < m_historyEntries; ++i)
        m_history[i].store(0.0f, std::memory_order_relaxed);
    // Whole samples only: 44100 a second gives windows of 44.
    m_samplesPerWindow = format.samplesPerSec / 1000;
}

void CSndFilter::CloseWindow() {
    const float target = TARGET_SCALE * m_windowPeak;
    float level = m_level.load(std::memory_order_relaxed);
    // The change of velocity that would reach the target in one window; bounding it makes the
    // level glide instead of jump.
    float change = target - level - m_velocity;
    change = change < MAX_FALL ? MAX_FALL : change > MAX_RISE ? MAX_RISE : change;
    m_velocity += change;
    level += m_velocity;
    if (level < 0.0f) {
        level = 0.0f;
        // Stopping at a limit drops the velocity, or the level would stick there until it had been
        // worked off.
        m_velocity = 0.0f;
    } else if (level > SND_FILTER_MAX_LEVEL) {
        level = SND_FILTER_MAX_LEVEL;
        m_velocity = 0.0f;
    }
    m_level.store(level, std::memory_order_relaxed);
    const unsigned write = m_writeIndex.load(std::memory_order_relaxed);
    m_history[write].store(level, std::memory_order_relaxed);
    // Published after the entry is stored, so a reader that sees the new index also sees its
    // level.
    m_writeIndex.store((write + 1) % m_historyEntries, std::memory_order_release);
    m_windowCount = 0;
    m_windowPeak = 0.0f;
}

void CSndFilter::ProcessSamples(const int16_t samples[], unsigned bytes) {
    ASSERT(m_history);
    // Whole sample values only: a trailing odd byte is not part of one.
    const unsigned count = bytes / 2;
    for (unsigned i = 0; i < count; ++i) {
        // A full window is closed by the next sample, so the last one stays open between calls.
        if (m_windowCount >= m_samplesPerWindow)
            CloseWindow();
        const float value = samples[i] < 0 ? -(float)samples[i] : (float)samples[i];
        if (value > m_windowPeak)
            m_windowPeak = value;
        ++m_windowCount;
    }
    m_hasData.store(true, std::memory_order_release);
}

float CSndFilter::ReadLevel() {
    // With no advance set, the writer's latest level is returned instead of a history entry.
    if (!m_pendingAdvance || !m_hasData.load(std::memory_order_acquire))
        return m_level.load(std::memory_order_relaxed);
    const unsigned write = m_writeIndex.load(std::memory_order_acquire);
    if (m_readIndex == write)
        return 0.0f;
    const float level = m_history[m_readIndex].load(std::memory_order_relaxed);
    // Stops at the write index, so a large advance cannot carry the reader past the writer.
    for (unsigned step = 0; step < m_pendingAdvance && m_readIndex != write; ++step)
        m_readIndex = (m_readIndex + 1) % m_historyEntries;
    return level;
}
