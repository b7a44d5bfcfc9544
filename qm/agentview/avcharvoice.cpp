// A character's voice, one at a time, and the lip sync that moves its mouth
// with a sound: the speech sequence's phase follows the sound's play
// position until the sound ends; and the sounds attached to it, which
// follow it while they play.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avutil.h"

namespace {

const unsigned ATTACHED_FADE_MS = 250;

}  // namespace

void AvChar::Speak(const wchar_t fileName[], uint32_t flags) {
    ASSERT(fileName);
    if (m_voice && SndIsPlaying(m_voice))
        return;
    HandleCloseSafe(HandleToRec(m_voice));
    m_voice = nullptr;
    // The voice keeps its handle, for the lip sync and for the next voice to ask after it.
    uint32_t soundFlags = flags & ~(SND_FLAG_NO_HANDLE | AV_VOICE_LIP_SYNC);
    if (IsPlayer())
        soundFlags |= SND_FLAG_IMPORTANT;
    m_voice = SndPlay3d(fileName, soundFlags, {m_position.x, m_position.y, m_position.z}, 0);
    if ((flags & AV_VOICE_LIP_SYNC) && m_voice)
        PlayLipSync(m_voice);
}

void AvChar::PlayLipSync(HSound sound) {
    StopLipSync();
    ASSERT_TEXT(!m_lipSyncSound, "!m_lipSyncSound");
    if (!sound)
        return;
    m_lipSyncSound = HandleFromRec<HSound>(HandleDuplicate(HandleToRec(sound)));
    if (m_model)
        ModelSeqPlay(m_model, AV_SEQ_SPEECH, 1, 0);
}

void AvChar::StopLipSync() {
    if (!m_lipSyncSound)
        return;
    if (SndIsPlaying(m_lipSyncSound))
        SndStopFade(m_lipSyncSound, 0);
    HandleClose(HandleToRec(m_lipSyncSound));
    m_lipSyncSound = nullptr;
    if (m_model)
        ModelSeqStop(m_model, AV_SEQ_SPEECH);
}

void AvChar::UpdateLipSync() {
    if (!m_lipSyncSound)
        return;
    if (!SndIsPlaying(m_lipSyncSound)) {
        StopLipSync();
        return;
    }
    if (m_model)
        ModelSeqSetPhase(m_model, AV_SEQ_SPEECH, MathMin(SndGetTime(m_lipSyncSound), 1.0f));
}

void AvChar::AttachSound(HSound sound) {
    ASSERT(sound);
    m_attachedSounds.Add(HandleFromRec<HSound>(HandleDuplicate(HandleToRec(sound))));
}

void AvChar::UpdateAttachedSounds() {
    for (unsigned i = m_attachedSounds.Count(); i-- > 0;) {
        HSound sound = m_attachedSounds[i];
        if (SndIsPlaying(sound)) {
            SndMove(sound, {m_position.x, m_position.y, m_position.z});
            continue;
        }
        HandleClose(HandleToRec(sound));
        m_attachedSounds.RemoveAt(i);
    }
}

void AvChar::ReleaseSounds() {
    for (HSound sound : m_attachedSounds) {
        SndStopFade(sound, ATTACHED_FADE_MS);
        HandleClose(HandleToRec(sound));
    }
    m_attachedSounds.Clear();
    // A voice plays on to its end; what it moved goes with the view.
    HandleCloseSafe(HandleToRec(m_lipSyncSound));
    HandleCloseSafe(HandleToRec(m_voice));
    m_lipSyncSound = m_voice = nullptr;
}
