// Envelopes: keys of a value over milliseconds from a sound's start, played
// forward in steps. Integer envelopes (millibels) truncate toward zero.
#pragma once

#include "base/rtl/array.h"

template <class V>
struct SndEnvelopeKey {
    V value;
    unsigned ms;  // from the start
};

template <class V>
class TSndEnvelope {
public:
    void AddKey(V value, unsigned ms) { m_keys.Add({value, ms}); }
    unsigned KeyCount() const { return m_keys.Count(); }
    unsigned LastKeyMs() const { return m_keys.Top()->ms; }
    void Clear() {
        m_keys.Clear();
        Rewind();
    }
    void Rewind() {
        m_index = 0;
        m_elapsed = 0;
    }
    // The value dt ms after the previous step.
    V Step(unsigned dt);
    // Past the last key the value stays there.
    bool AtLastKey() const { return m_index + 1 >= m_keys.Count(); }

private:
    TArray<SndEnvelopeKey<V>> m_keys;
    unsigned m_index = 0;
    unsigned m_elapsed = 0;
};

using CSndVolumeEnvelope = TSndEnvelope<int>;
using CSndFloatEnvelope = TSndEnvelope<float>;
