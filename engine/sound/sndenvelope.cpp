/*
 * Plays an envelope forward: Step adds the time passed, moves beyond the keys already reached and
 * interpolates between the two around it.
 */
#include "engine/sound/sndenvelope.h"

namespace {

int Lerp(int a, int b, float t) {
    return a + (int)((float)(b - a) * t);  // toward zero
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

}  // namespace

template <class V>
V TSndEnvelope<V>::Step(unsigned dt) {
    ASSERT(m_keys.Count());
    m_elapsed += dt;
    for (; m_index + 1 < m_keys.Count(); ++m_index) {
        const SndEnvelopeKey<V>& from = m_keys[m_index];
        const SndEnvelopeKey<V>& to = m_keys[m_index + 1];
        if (m_elapsed < to.ms) {
            // Holds the first key's value until its time comes, and keeps the unsigned subtraction
            // below from wrapping.
            if (m_elapsed <= from.ms)
                return from.value;
            return Lerp(from.value, to.value, (float)(m_elapsed - from.ms) / (float)(to.ms - from.ms));
        }
    }
    return m_keys[m_index].value;
}

// The body of Step is visible only here, so a further value type needs its own line.
template class TSndEnvelope<int>;
template class TSndEnvelope<float>;
