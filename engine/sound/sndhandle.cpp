// HSound handles and what callers do with a sound through them.
#include <cfloat>

#include "base/rtl/log.h"
#include "engine/sound/sndcacheint.h"
#include "engine/sound/snddecodeint.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sndmain.h"
#include "engine/sound/sndsoundint.h"
#include "engine/sound/sndutility.h"

namespace {

FSndDataPath s_dataPath = SndCacheCreateSound;

CSoundImp* SoundOf(HSound handle) {
    CSoundHandle* object = static_cast<CSoundHandle*>(HandleGetObject(HandleToRec(handle), HANDLE_KEY_SOUND));
    ASSERT_TEXT(object, "handle");
    return object->m_sound;
}

}  // namespace

void SndSetDataPath(FSndDataPath path) {
    s_dataPath = path ? path : SndCacheCreateSound;
}

void SndDataRequest(const wchar_t filename[], CSoundHandle* handle, SndInfo&& info) {
    s_dataPath(filename, handle, static_cast<SndInfo&&>(info));
}

HSound SndCreateHandle(const wchar_t filename[], const SndInfo& request) {
    ASSERT(filename);
    SndInfo info = request;
    HSound result = nullptr;
    CSoundHandle* handle = nullptr;
    if (info.flags & SND_FLAG_NO_HANDLE) {
        ASSERT((info.flags & SND_FLAG_LOOPING) == 0);
        info.flags |= SND_FLAG_NO_LOOP;
    } else {
        handle = new CSoundHandle;
        result = HandleFromRec<HSound>(HandleCreate(handle, "HSound", HANDLE_KEY_SOUND, nullptr, nullptr));
    }
    if (SndIsNullDevice())
        return result;
    if (info.distance == 0)
        info.flags &= ~SND_FLAG_DISTANCE;
    if (info.flags & SND_FLAG_PAN)
        info.flags &= ~SND_FLAG_3D;
    SndDataRequest(filename, handle, static_cast<SndInfo&&>(info));
    return result;
}

HSound SndPlay(const wchar_t filename[], uint32_t flags) {
    ASSERT(!(flags & SND_NOT_ALLOWED_PLAY));
    SndInfo info;
    info.flags = flags;
    return SndCreateHandle(filename, info);
}

HSound SndPlay3d(const wchar_t filename[], uint32_t flags, const SndVec3& position, float distance) {
    ASSERT(!(flags & SND_NOT_ALLOWED_PLAY3D));
    // Distances come from content. The device's range runs between two
    // factors of one and the cull compares against its square: one below 0
    // or of no number names no range (it was culled for ever, or given to the
    // device as it was), and an infinite one a range of no volume.
    if (!(distance >= 0 && distance <= FLT_MAX)) {
        LogPrintfThrottled(LOG_ERROR, __FILE__, __LINE__,
                           L"Sound: a distance of %g for '%s' is no range; it plays at the default", (double)distance,
                           filename);
        distance = 0;
    }
    SndInfo info;
    info.flags = flags | SND_FLAG_3D | SND_FLAG_DISTANCE;
    info.position = position;
    info.distance = distance;
    return SndCreateHandle(filename, info);
}

void SndDetach(HSound handle) {
    if (CSoundImp* sound = SoundOf(handle))
        sound->DetachHandle();
}

void SndStopFade(HSound handle, unsigned fadeMs) {
    CSoundImp* sound = SoundOf(handle);
    if (!sound)
        return;
    if (HSndScriptContext context = sound->GetScriptContext())
        SndScriptStop(context, fadeMs);
    // The decode thread fades the sound's own device sound out and then lets it go.
    if (fadeMs && sound->GetBuffer() && SndDecodeIsRunning())
        SndDecodeFade(sound->GetBuffer(), fadeMs, sound->GetVolume());
    sound->Delete();
}

unsigned SndMove(HSound handle, const SndVec3& position) {
    CSoundImp* sound = SoundOf(handle);
    if (!sound)
        return 0;
    sound->MoveTo(position);
    return 1;
}

void SndSetVolume(HSound handle, float volume) {
    ASSERT(volume >= SND_MIN_VOLUME);
    ASSERT(volume <= SND_MAX_VOLUME);
    if (CSoundImp* sound = SoundOf(handle))
        sound->SetBaseVolume(volume);
}

unsigned SndIsPlaying(HSound handle) {
    return SoundOf(handle) != nullptr;
}

void SndSetScriptVariable(HSound handle, unsigned key, int value) {
    if (const CSoundImp* sound = SoundOf(handle); sound && sound->GetScriptContext())
        SndScriptSetLocal(sound->GetScriptContext(), key, value);
}

float SndGetTime(HSound handle) {
    const CSoundImp* sound = SoundOf(handle);
    return sound ? sound->GetTime() : 0.0f;
}

float SndGetLevel(HSound handle) {
    const CSoundImp* sound = SoundOf(handle);
    return sound ? sound->GetLevel() : 0.0f;
}
