// Volume conversion between linear volumes (0..1) and millibels, and the
// volume fader built on it (the sound types' faders, the occlusion cap).
#pragma once

int VolumeToMillibels(float volume);  // -10000 below 0.01
float MillibelsToVolume(int millibels);

// Fades a scale toward a target over time; its level is the millibels of
// master x scale. The owner runs Pass while Fading().
class CSndFader {
public:
    void StartFade(float target, unsigned ms, unsigned now);
    // Takes effect at the next pass.
    void SetMasterScale(float scale);
    void Pass(unsigned now);
    int Level() const { return m_level; }
    bool Fading() const { return m_fading; }

private:
    float m_master = 1.0f;
    float m_startScale = 1.0f;
    float m_targetScale = 1.0f;
    unsigned m_startMs = 0;
    unsigned m_endMs = 0;
    int m_level = 0;
    bool m_fading = false;
};
