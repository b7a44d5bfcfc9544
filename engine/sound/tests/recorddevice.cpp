/*
 * Keeps log lines for tests to search and a small record of each sound, with no audio behind them.
 * Sounds enter through NewSound, which both CreateSound and DuplicateSound use, and leave in
 * ReleaseSound when their last reference goes. Until a reset, a sound's id is its index in
 * m_sounds, and the log names sounds by that id.
 */
#include "engine/sound/tests/recorddevice.h"

#include <cstdio>

// Matches only the start of a line, so "PlaySound 1" also counts "PlaySound 12 -193"; a trailing
// space pins the id. An empty prefix counts every line.
unsigned CRecordDevice::Count(const std::string& prefix) const {
    unsigned count = 0;
    for (const std::string& call : m_calls)
        count += call.compare(0, prefix.size(), prefix) == 0;
    return count;
}

unsigned CRecordDevice::PlayingCount() const {
    unsigned count = 0;
    for (const Sound* sound : m_sounds)
        count += sound && sound->playing;
    return count;
}

unsigned CRecordDevice::LiveCount() const {
    unsigned count = 0;
    for (const Sound* sound : m_sounds)
        count += sound != nullptr;
    return count;
}

// The sounds are deleted first, since m_sounds holds plain pointers and the assignment would drop
// them without freeing. Assigning a fresh device then restores the default answers and starts ids
// at 0 again. Handles given out earlier are dead afterwards.
void CRecordDevice::Reset() {
    for (Sound* sound : m_sounds)
        delete sound;
    m_sounds.clear();
    m_calls.clear();
    *this = CRecordDevice();
}

SndDeviceSound* CRecordDevice::NewSound() {
    Sound* sound = new Sound;
    // Taken before the push, the size is the index the sound will have: the third sound gets id 2.
    sound->id = (unsigned)m_sounds.size();
    m_sounds.push_back(sound);
    return reinterpret_cast<SndDeviceSound*>(sound);
}

void CRecordDevice::AddRefSound(SndDeviceSound* sound) {
    ++Get(sound)->refs;
}

SndDeviceSound* CRecordDevice::CreateSound(uint32_t, const SndWaveFormat&, unsigned, const void*) {
    return NewSound();
}

// A copy is a separate sound with its own id and one reference, not yet playing; nothing is taken
// from the source.
SndDeviceSound* CRecordDevice::DuplicateSound(SndDeviceSound*) {
    return NewSound();
}

void CRecordDevice::PlaySound(const SndInfo& info, const SndWaveFormat&, SndDeviceSound* sound) {
    Sound* s = Get(sound);
    s->playing = true;
    s->volume = info.currentVolume;
    s->playFlags = info.flags;
    Record("PlaySound " + std::to_string(s->id) + " " + std::to_string(info.currentVolume));
}

void CRecordDevice::ReleaseSound(SndDeviceSound* sound) {
    Sound* s = Get(sound);
    // Only the release that frees the sound is logged.
    if (--s->refs)
        return;
    Record("ReleaseSound " + std::to_string(s->id));
    // The slot is nulled, not erased, so that later sounds keep their id equal to their index.
    // This reads s->id, so it must come before the delete.
    m_sounds[s->id] = nullptr;
    delete s;
}

void CRecordDevice::SetInitOption(unsigned optimizeStereo) {
    Record("SetInitOption " + std::to_string(optimizeStereo));
}

void CRecordDevice::SetListenerParams(float rolloff, float minFactor, float maxFactor, float distance) {
    char line[128];
    // %g drops trailing zeros and keeps six significant digits: 1.0 is logged as "1", 0.25 as
    // "0.25".
    snprintf(line, sizeof(line), "SetListenerParams %g %g %g %g", rolloff, minFactor, maxFactor, distance);
    Record(line);
}

void CRecordDevice::SetFrequency(SndDeviceSound* sound, unsigned samplesPerSec) {
    Record("SetFrequency " + std::to_string(Get(sound)->id) + " " + std::to_string(samplesPerSec));
}

void CRecordDevice::UpdateListener(const SndVec3& position, const SndVec3&) {
    char line[128];
    snprintf(line, sizeof(line), "UpdateListener %g %g %g", position.x, position.y, position.z);
    Record(line);
}

void CRecordDevice::SetPan(SndDeviceSound* sound, float pan) {
    char line[64];
    snprintf(line, sizeof(line), "SetPan %u %g", Get(sound)->id, pan);
    Record(line);
}

void CRecordDevice::SetVolume(SndDeviceSound* sound, int millibels) {
    Get(sound)->volume = millibels;
    Record("SetVolume " + std::to_string(Get(sound)->id) + " " + std::to_string(millibels));
}

void CRecordDevice::SetSoundPosition(SndDeviceSound* sound, const SndVec3& position) {
    char line[128];
    snprintf(line, sizeof(line), "SetSoundPosition %u %g %g %g", Get(sound)->id, position.x, position.y, position.z);
    Record(line);
}

void CRecordDevice::SetEnvironment(const SndEnvPreset* preset) {
    // Copied whole, so a test can read the fields the log line leaves out. The preset must not be
    // null.
    m_environment = *preset;
    Record("SetEnvironment " + std::to_string(preset->roomEffect));
}

void CRecordDevice::SetSoundEnvironment(SndDeviceSound* sound, const SndSourceEnv* env) {
    // The entry outlives the sound, as ReleaseSound does not remove it.
    m_soundEnvironments[Get(sound)->id] = *env;
    Record("SetSoundEnvironment " + std::to_string(Get(sound)->id) + " " + std::to_string(env->occlusion));
}
