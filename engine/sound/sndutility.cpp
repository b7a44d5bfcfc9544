/*
 * Converts volumes to and from millibels and works out a fader's level. StartFade and
 * SetMasterScale leave the level alone and raise m_fading; Pass then computes it and clears the
 * flag once the fade is over.
 */
#include "engine/sound/sndutility.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "engine/sound/sndmain.h"

int VolumeToMillibels(float volume) {
    ASSERT(volume >= 0.0f);
    ASSERT(volume <= 1.0f);
    if (volume < 0.01f)
        return SND_MILLIBELS_SILENT;
    // A volume of 0.5 gives -602, the fraction being cut off.
    const int result = (int)(2000.0f * log10f(volume));
    ASSERT(result <= 0);
    return result;
}

float MillibelsToVolume(int millibels) {
    return powf(10.0f, (float)millibels / 2000.0f);
}

void CSndFader::StartFade(float target, unsigned ms, unsigned now) {
    m_startMs = now;
    m_endMs = now + ms;
    m_startScale = MillibelsToVolume(m_level);
    m_targetScale = target;
    m_fading = true;
}

void CSndFader::SetMasterScale(float scale) {
    m_master = scale;
    m_fading = true;
}

void CSndFader::Pass(unsigned now) {
    // Times compare by difference: the clock wraps.
    const int span = (int)(m_endMs - m_startMs);
    const int done = (int)(now - m_startMs);
    // Fading from 1 to 0 over 1000 ms, the scale is 0.5 at 500 ms. A fade of zero length goes
    // straight to its target below.
    if (done <= span && span > 0) {
        float scale = m_startScale + (float)done / (float)span * (m_targetScale - m_startScale);
        scale = scale < 0.0f ? 0.0f : scale > 1.0f ? 1.0f : scale;
        m_level = VolumeToMillibels(m_master * scale);
    } else {
        m_level = VolumeToMillibels(m_targetScale * m_master);
        m_fading = false;
    }
}
