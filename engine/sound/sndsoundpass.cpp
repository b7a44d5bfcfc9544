/*
 * Runs the per-frame work on the live sound instances and the operations that touch the whole set.
 * The functions walk the shared containers in s_sounds and leave the change itself to the
 * instance, the device or the decode thread. Deleting or culling can change a container during a
 * walk, so the loops fetch the head again, take the next link first or start over. Times are
 * unsigned milliseconds compared by difference, which stays right when the clock wraps.
 */
#include <algorithm>

#include "base/rtl/array.h"
#include "engine/sound/sndcategoryint.h"
#include "engine/sound/snddecodeint.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sndsoundint.h"

namespace {

TArray<CSoundImp*> s_passArray;  // kept between passes to spare the heap
CSoundImp* s_running;             // the instance whose script runs; cleared when it is deleted

}  // namespace

void SndSoundScriptPass() {
    const unsigned now = SndGetNowMs();
    // Scripts that start during the pass wait for the next one.
    for (unsigned runs = s_sounds.scripts.Count(); runs; --runs) {
        // The queue is ordered by due time, so the first script that is not yet due ends the pass.
        // The signed difference holds across a wrap: due at 5 with now at 0xFFFFFFF0 gives 21,
        // still in the future.
        CSoundImp* sound = s_sounds.scripts.Top();
        if (!sound || (int)(sound->m_scriptLink.Priority().priority - now) > 0)
            break;
        s_running = sound;
        const unsigned wait = SndScriptRun(sound->m_context);
        // SndSoundForgetRunning clears s_running when the instance is deleted during its own
        // script. The pointer is then dead and must not be touched, not even to reschedule it.
        if (s_running != sound)
            continue;  // a callback of the script stopped its own sound
        s_running = nullptr;
        if (SndScriptTakeEnvSignal(sound->m_context) && !sound->m_envLink.IsLinked())
            SndEnvAddSource(sound);
        // A wait of 0 means the script has nothing more to run, and its instance goes with it. Any
        // other wait counts from the start of this pass, not from the end of the script.
        if (!wait)
            sound->Delete();
        else
            sound->m_scriptLink.SetPriority({now + wait});
    }
}

void SndSoundEnvironmentPass() {
    SndEnvFrame();
    for (unsigned i = 0; i < s_sounds.queue.Count(); ++i)
        s_sounds.queue.At(i)->UpdateEnvironment();
}

void SndSoundFadeAll(unsigned fadeMs) {
    if (!fadeMs || !SndDecodeIsRunning())
        return;
    for (unsigned i = 0; i < s_sounds.queue.Count(); ++i) {
        const CSoundImp* sound = s_sounds.queue.At(i);
        if (!sound->m_culled && sound->m_buffer)
            SndDecodeFade(sound->m_buffer, fadeMs, sound->m_info.currentVolume);
    }
}

void SndSoundResetForDevice() {
    // A reset lets the script's own sounds go, and those may be scripts in
    // this queue: the walk starts over after each, skipping those done.
    static unsigned s_epoch;
    ++s_epoch;
    for (unsigned i = 0; i < s_sounds.scripts.Count(); ++i) {
        CSoundImp* sound = s_sounds.scripts.At(i);
        if (sound->m_resetEpoch == s_epoch)
            continue;
        // Marked before the reset, as the instance is not touched again after it. Setting i to the
        // largest unsigned value makes the loop's ++i wrap to 0. With scripts A and B, A is reset,
        // the walk restarts, A is skipped, B is reset, and a last walk finds both done.
        sound->m_resetEpoch = s_epoch;
        sound->ResetScript();
        i = (unsigned)-1;
    }
    while (CSoundImp* sound = s_sounds.queue.Top())
        sound->Delete();
    // Culled looping 3D sounds have left the priority queue but stay in this list, so emptying the
    // queue alone would miss them.
    while (CSoundImp* sound = s_sounds.list3d.Head())
        sound->Delete();
}

void SndSoundReap() {
    // Looks at one live instance per frame at most.
    while (CSoundImp* sound = s_sounds.reap.Head()) {
        bool alive;
        // A sound with a loop count is judged by time and not by the device: started at 1000 with
        // a loopTime of 500, it lives through 1499 and goes at 1500.
        if (sound->m_info.flags & SND_FLAG_LOOP_COUNT)
            alive = SndGetNowMs() - sound->m_startMs < sound->m_info.loopTime;
        else
            alive = sound->IsPlaying();
        if (alive) {
            // Moving the live sound to the end gives the others their turn. With A finished, B
            // playing and C finished, this frame deletes A and stops at B; the next one begins
            // with C.
            s_sounds.reap.Link(sound);  // to the end
            return;
        }
        sound->Delete();
    }
}

void SndSound3dPass() {
    s_passArray.SetCount(0);
    for (CSoundImp *sound = s_sounds.list3d.Head(), *next; sound; sound = next) {
        next = s_sounds.list3d.Next(sound);
        if (sound->InRange())
            s_passArray.Add(sound);
        else
            sound->Cull();
    }
    // The nearest sounds of each category hold its voices. Sounds are grouped
    // by the category they play in: keys without a category share the default one.
    auto key = [](const CSoundImp* sound) { return sound->m_category->m_key.GetValue(); };
    // Sorting by category first puts each group in one run, which lets the loop below count voices
    // with a single counter. Within a run the nearest come first.
    std::sort(s_passArray.begin(), s_passArray.end(), [&key](const CSoundImp* a, const CSoundImp* b) {
        if (key(a) != key(b))
            return key(a) < key(b);
        return a->m_distanceSq < b->m_distanceSq;
    });
    const CSndCategory* category = nullptr;
    int count = 0;
    for (CSoundImp* sound : s_passArray) {
        if (sound->m_category != category) {
            category = sound->m_category;
            count = 0;
        }
        // With a limit of 2 and squared distances 4, 9 and 25, the first two keep their voices and
        // the third is culled. A sound that stays beyond the limit gets here every pass, so Cull
        // has to accept one that is already culled.
        if (count >= sound->m_category->GetLimit()) {
            sound->Cull();
            continue;
        }
        ++count;
        // A culled sound that has won a voice back must rejoin the priority queue before it plays,
        // because the volume, environment and fade walks reach instances through that queue.
        if (sound->m_culled) {
            sound->m_culled = false;
            s_sounds.queue.Insert(sound);
            if (!sound->m_buffer) {
                sound->m_buffer = sound->m_entry->CopyBuffer();
                if (!sound->m_buffer)
                    continue;
            }
            sound->Play();
        } else if (sound->m_buffer) {
            SndGetDevice()->IsPlaying(sound->m_buffer);
        }
    }
}

void SndSoundEnvelopePass() {
    const unsigned now = SndGetNowMs();
    ISndDevice* device = SndGetDevice();
    for (CSoundImp *sound = s_sounds.envelopes.Head(), *next; sound; sound = next) {
        next = s_sounds.envelopes.Next(sound);
        SndInfo& info = sound->m_info;
        // Envelopes advance at most once per SndGetPresetFadeMs, but by the whole time elapsed. If
        // that were 50 ms with frames 30 ms apart, the first frame would do nothing and the second
        // would step by 60.
        if ((info.flags & SND_FLAG_ENVELOPES) && sound->m_buffer &&
            now - sound->m_envelopeMs >= SndGetPresetFadeMs()) {
            const unsigned dt = now - sound->m_envelopeMs;
            sound->m_envelopeMs = now;
            if (info.flags & SND_FLAG_VOLUME_ENVELOPE) {
                const int volume = info.volumeEnvelope.Step(dt);
                if (volume != info.volume) {
                    info.volume = volume;
                    sound->UpdateVolume();
                }
                if (info.volumeEnvelope.AtLastKey())
                    info.flags &= ~SND_FLAG_VOLUME_ENVELOPE;
            }
            if (info.flags & SND_FLAG_PITCH_ENVELOPE) {
                const float pitch = info.pitchEnvelope.Step(dt);
                if (pitch != info.pitch) {
                    info.pitch = pitch;
                    // Pitch is a factor on the sample rate, so 1.5 on 22050 Hz gives 33075. Adding
                    // 0.5 makes the cast round to the nearest whole rate.
                    const float rate = pitch * (float)sound->m_entry->GetFormat().samplesPerSec;
                    device->SetFrequency(sound->m_buffer, (unsigned)(rate + 0.5f));
                }
                if (info.pitchEnvelope.AtLastKey())
                    info.flags &= ~SND_FLAG_PITCH_ENVELOPE;
            }
            if (info.flags & SND_FLAG_PAN_ENVELOPE) {
                const float pan = info.panEnvelope.Step(dt);
                if (pan != info.pan) {
                    info.pan = pan;
                    device->SetPan(sound->m_buffer, pan);
                }
                if (info.panEnvelope.AtLastKey())
                    info.flags &= ~SND_FLAG_PAN_ENVELOPE;
            }
        }
        // An envelope's flag is cleared once its last key has been applied, so an instance whose
        // envelopes are all over leaves the list here unless it has a filter.
        if (!(info.flags & (SND_FLAG_ENVELOPES | SND_FLAG_FILTER))) {
            s_sounds.envelopes.Unlink(sound);
            continue;
        }
        if ((info.flags & SND_FLAG_FILTER) && sound->IsPlaying()) {
            const unsigned ms = now - sound->m_filterMs;
            // The filter moves by at least 1 ms, even when two passes fall in the same
            // millisecond.
            sound->m_entry->AdvanceFilter(ms ? ms : 1);
            sound->m_filterMs = now;
        }
    }
}

void SndSoundRecomputeVolumes() {
    for (unsigned i = 0; i < s_sounds.queue.Count(); ++i)
        s_sounds.queue.At(i)->UpdateVolume();
}

void SndSoundOnTypeVolume(unsigned type) {
    for (unsigned i = 0; i < s_sounds.queue.Count(); ++i)
        s_sounds.queue.At(i)->OnTypeVolume(type);
}

void SndSoundDeleteAll() {
    while (CSoundImp* sound = s_sounds.scripts.Top())
        sound->Delete();
    while (CSoundImp* sound = s_sounds.queue.Top())
        sound->Delete();
    while (CSoundImp* sound = s_sounds.list3d.Head())
        sound->Delete();
    // The array still holds pointers from the last 3D pass, all dead by now. The pool is freed
    // last because no instance may be left in it.
    s_passArray.Clear();
    CSoundImp::FreePool();
}

void SndSoundAssertReaped() {
    ASSERT_TEXT(!s_sounds.reap.Head(), "!s_checkSnd.Head()");
}

unsigned SndSoundQueuedCount() {
    return s_sounds.queue.Count();
}

unsigned SndSoundStreamingCount() {
    return s_sounds.streaming;
}

unsigned SndSoundScriptCount() {
    return s_sounds.scripts.Count();
}

void SndSoundForgetRunning(const CSoundImp* sound) {
    if (s_running == sound)
        s_running = nullptr;
}
