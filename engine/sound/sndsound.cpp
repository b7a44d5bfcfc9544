/*
 * Manages the life of a sound instance, from its place in a fixed pool to its deletion. An
 * instance is linked to its entry and to the shared lists in s_sounds, and then becomes either a
 * device sound through Start or a script through StartScript. A streamed sound must first be
 * polled with PollStream until that returns true. The handle and the sound point at each other and
 * either may go first, so each clears the other's pointer. The destructor gives back whatever the
 * instance had taken up to then.
 */
#include <new>

#include "base/rtl/log.h"
#include "base/rtl/pool.h"
#include "engine/sound/sndcategoryint.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sndsoundint.h"
#include "engine/sound/sndutility.h"

SndSoundLists s_sounds;

namespace {

CFixedPool s_pool;
CFixedPool s_handlePool;  // never freed: handles may outlive the system

// The order of the tests matters: a looping sound gets -7 whatever its type, and
// SND_FLAG_IMPORTANT counts only for what is not dialog, music or UI. An important effect gets -3
// instead of -2.
int PriorityKey(uint32_t flags) {
    if (flags & SND_FLAG_LOOPING)
        return -7;
    switch (flags & SND_FLAG_TYPE_MASK) {
    case SND_TYPE_DIALOG:
        return -6;
    case SND_TYPE_MUSIC:
        return -5;
    case SND_TYPE_UI:
        return -4;
    }
    if (flags & SND_FLAG_IMPORTANT)
        return -3;
    return (flags & SND_FLAG_TYPE_MASK) == SND_TYPE_EFFECT ? -2 : -1;
}

float DistanceSq(const SndVec3& a, const SndVec3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

}  // namespace

// Each list works through a link member inside CSoundImp, so an instance can be in several lists
// at once.
SndSoundLists::SndSoundLists()
    : queue(&CSoundImp::m_priority), reap(&CSoundImp::m_reapLink), envelopes(&CSoundImp::m_envelopeLink),
      list3d(&CSoundImp::m_3dLink), scripts(&CSoundImp::m_scriptLink) {}

CSndEntry::CSndEntry() : m_instances(&CSoundImp::m_entryLink) {}

void* CSoundHandle::operator new(size_t bytes) {
    // The pool hands out blocks of this one size, so a larger derived class could not be created
    // through it.
    ASSERT(bytes == sizeof(CSoundHandle));
    return s_handlePool.Alloc(sizeof(CSoundHandle), "CSoundHandle");
}

void CSoundHandle::operator delete(void* block) {
    s_handlePool.Free(block);
}

CSoundHandle::~CSoundHandle() {
    if (!m_sound)
        return;
    // Kept in a local because DetachHandle sets m_sound to null. Detaching matters for a one-shot,
    // which outlives this handle and must not point back at it.
    CSoundImp* sound = m_sound;
    sound->DetachHandle();
    // A one-shot plays on to its end; a loop or a script would never end.
    if ((sound->GetInfo().flags & SND_FLAG_LOOPING) || sound->GetScriptContext())
        sound->Delete();
}

bool CSoundImp::IsShort(uint32_t flags) {
    const unsigned type = flags & SND_FLAG_TYPE_MASK;
    return !(flags & SND_FLAG_LOOPING) && type != SND_TYPE_MUSIC && type != SND_TYPE_DIALOG;
}

// Builds the instance in pool memory. It must end through Delete, never through a plain delete,
// which would hand the block to the wrong allocator.
CSoundImp* CSoundImp::Create(CSndEntry* entry, CSoundHandle* handle, SndInfo&& info, uint32_t flags) {
    void* block = s_pool.Alloc(sizeof(CSoundImp), "CSoundImp");
    return new (block) CSoundImp(entry, handle, static_cast<SndInfo&&>(info), flags);
}

CSoundImp::CSoundImp(CSndEntry* entry, CSoundHandle* handle, SndInfo&& info, uint32_t flags)
    : m_info(static_cast<SndInfo&&>(info)), m_handle(handle), m_entry(entry) {
    // The flags argument replaces those that came with the info.
    m_info.flags = flags;
    SndEnvGetSourceDefaults(&m_env);
    if (handle) {
        ASSERT(!handle->m_sound);
        handle->m_sound = this;
    }
    entry->m_instances.Link(this);
    if (!(m_info.flags & SND_FLAG_CATEGORY)) {
        m_info.category = SND_CATEGORY_DEFAULT;
        m_info.flags |= SND_FLAG_CATEGORY;
    }
    // The number counts only with its flag; without it, whatever the info carries is replaced by 0
    // millibels.
    if (!(m_info.flags & SND_FLAG_VOLUME))
        m_info.volume = 0;
    // The envelopes are stepped to time 0 here, so that the first volume, pan and pitch are
    // already those of their start.
    if (m_info.flags & (SND_FLAG_FILTER | SND_FLAG_ENVELOPES)) {
        s_sounds.envelopes.Link(this);
        if (m_info.flags & SND_FLAG_PITCH_ENVELOPE)
            m_info.pitch = m_info.pitchEnvelope.Step(0);
        if (m_info.flags & SND_FLAG_PAN_ENVELOPE)
            m_info.pan = m_info.panEnvelope.Step(0);
        if (m_info.flags & SND_FLAG_VOLUME_ENVELOPE)
            m_info.volume = m_info.volumeEnvelope.Step(0);
    }
    m_category = SndCategoryFind(m_info.category);
    // Has to precede the priority below, which is worked out from the type bits.
    if (!(m_info.flags & SND_FLAG_TYPE_MASK))
        m_info.flags |= (uint32_t)m_category->GetSoundType() & SND_FLAG_TYPE_MASK;
    m_info.currentVolume = SndComputeVolume(m_info, m_category);
    m_priority.SetPriority({PriorityKey(m_info.flags)});
    s_sounds.queue.Insert(this);
}

// Takes the memory of every instance with it, so they must all have been deleted before.
void CSoundImp::FreePool() {
    s_pool.Destroy();
}

void CSoundImp::Delete() {
    this->~CSoundImp();
    s_pool.Free(this);
}

CSoundImp::~CSoundImp() {
    SndSoundForgetRunning(this);
    DetachHandle();
    if ((m_info.flags & SND_FLAG_STREAMING) && m_buffer) {
        m_entry->AddStreamBuffers(-1);
        --s_sounds.streaming;
    }
    if (m_buffer)
        SndGetDevice()->ReleaseSound(m_buffer);
    // Set by Start once the sound has passed the limits, so one that was refused is not subtracted
    // from the category.
    if (m_info.flags & SND_FLAG_COUNTED)
        m_category->RemovePlaying();
    HandleCloseSafe(HandleToRec(m_context));
    HandleCloseSafe(HandleToRec(m_task));
    // Unlinked by hand, ahead of the members' own destruction, so that the entry no longer finds
    // this instance when told that it left.
    m_entryLink.Unlink();
    m_entry->InstanceLeft();
    // The other links leave their lists as members; the envelopes go with the info.
}

void CSoundImp::DetachHandle() {
    if (m_handle)
        m_handle->m_sound = nullptr;
    m_handle = nullptr;
}

// Also refreshes m_distanceSq for a 3D sound. A sound's own distance, if set and not 0, replaces
// the general cull range: with a distance of 100 and a squared factor of 4 the limit is 40000,
// that is 200 units.
bool CSoundImp::InRange() {
    if (!(m_info.flags & SND_FLAG_3D))
        return true;
    m_distanceSq = DistanceSq(m_info.position, SndGetListenerPosition());
    if ((m_info.flags & SND_FLAG_DISTANCE) && m_info.distance != 0)
        return m_distanceSq < SndGetMaxFactorSq() * m_info.distance * m_info.distance;
    return m_distanceSq < SndGetCullRangeSq();
}

// Takes the voice away but keeps the instance, which still counts as playing. It leaves the
// priority queue and so no longer counts towards the cap. A stream keeps its buffer, as that comes
// from its decode task and not from a fresh copy.
void CSoundImp::Cull() {
    if (m_culled || m_context)
        return;
    m_culled = true;
    m_priority.Unlink();
    if (m_buffer && !(m_info.flags & SND_FLAG_STREAMING)) {
        SndGetDevice()->ReleaseSound(m_buffer);
        m_buffer = nullptr;
    }
}

void CSoundImp::UpdateVolume() {
    SndApplyVolume(&m_info, m_category, m_buffer);
}

void CSoundImp::UpdateEnvironment() {
    if (!(m_info.flags & SND_FLAG_3D) || !m_buffer)
        return;
    SndEnvOcclusion(m_info.position, m_category->GetEffects(), &m_env, &m_occlusion);
    SndGetDevice()->SetSoundEnvironment(m_buffer, &m_env);
}

// Volume, position effects and occlusion are set before the device starts, so the sound does not
// begin with the wrong ones.
void CSoundImp::Play() {
    UpdateVolume();
    if (m_info.flags & SND_FLAG_3D) {
        UpdateEnvironment();
        SndMark3dDirty();
    }
    SndGetDevice()->PlaySound(m_info, m_entry->GetFormat(), m_buffer);
}

bool CSoundImp::Start() {
    ASSERT(m_category);
    m_startMs = m_envelopeMs = m_filterMs = SndGetNowMs();
    // Sounds with more than one channel are played flat. The flags go before the tests below, so
    // that such a sound skips the 3D branch altogether.
    if ((m_info.flags & (SND_FLAG_3D | SND_FLAG_MOVING)) && m_entry->GetFormat().channels > 1)
        m_info.flags &= ~(SND_FLAG_3D | SND_FLAG_MOVING);
    if (m_info.flags & SND_FLAG_3D) {
        if (m_info.flags & SND_FLAG_LOOPING) {
            // The next 3D pass decides whether it gets a voice.
            s_sounds.list3d.Link(this);
            Cull();
            return true;
        }
        if (!(m_info.flags & SND_FLAG_STREAMING) && !InRange())
            return false;
    }
    // The cap counts the instances besides this one: 256 may live at once.
    if (s_sounds.queue.Count() - (m_priority.IsLinked() ? 1 : 0) >= SND_MAX_INSTANCES) {
        // This instance may itself be at the top; it does not come before its own priority and is
        // refused.
        CSoundImp* lowest = s_sounds.queue.Top();
        if (!lowest->m_priority.Priority().Before(m_priority.Priority()))
            return false;  // a new sound never displaces one of the same priority
        lowest->Delete();
    }
    if (m_category->GetNumPlaying() >= m_category->GetLimit())
        return false;
    if (!(m_info.flags & SND_FLAG_STREAMING)) {
        ASSERT(!m_buffer);
        m_buffer = m_entry->CopyBuffer();
    }
    if (!m_buffer)
        return false;  // no copy left, or a stream that failed
    // Paired with the destructor, which takes the sound off the category's count only if this flag
    // is set.
    m_info.flags |= SND_FLAG_COUNTED;
    m_category->AddPlaying();
    if (!(m_info.flags & SND_FLAG_LOOPING))
        s_sounds.reap.Link(this);
    Play();
    return true;
}

// The first call starts the decode and later ones ask after it; the streaming flag tells them
// apart. True means there is nothing more to wait for, not that it worked: after a failure
// m_buffer is still null.
bool CSoundImp::PollStream() {
    if (!(m_info.flags & SND_FLAG_STREAMING)) {
        m_info.flags |= SND_FLAG_STREAMING;
        m_task = m_entry->NewDecodeTask();
        if (m_task)
            return false;
        m_entry->MarkInvalid();
    }
    if (!m_task || m_buffer)
        return true;  // without a task it is ready without a sound: Start refuses it
    SndDeviceSound* sound = nullptr;
    if (!m_entry->PollDecodeTask(&m_task, &sound))
        return false;
    if (!sound) {
        m_entry->MarkInvalid();
        return true;
    }
    // Counted only with its sound, as the destructor gives back only then.
    m_buffer = sound;
    m_entry->AddStreamBuffers(1);
    ++s_sounds.streaming;
    return true;
}

// Culled sounds and scripts count as playing although they have no device sound of their own.
bool CSoundImp::IsPlaying() {
    return m_culled || m_context || (m_buffer && SndGetDevice()->IsPlaying(m_buffer));
}

bool CSoundImp::StartScript(HSndScriptCode code) {
    ASSERT_TEXT(!m_buffer, "!m_buffer");
    ASSERT_TEXT(!m_context, "!m_context");
    // Scripts are not counted by the cap; a script that plays itself would multiply without end.
    if (s_sounds.scripts.Count() >= SND_MAX_SCRIPTS) {
        LogPrintfThrottled(LOG_WARNING, __FILE__, __LINE__, "Sound: %u scripts already run", SND_MAX_SCRIPTS);
        return false;
    }
    m_context = SndScriptCreateContext(code, m_info.position, m_info.distance, m_info.flags);
    // Out of the queue, a script neither uses up the cap nor can be displaced by a new sound.
    m_priority.Unlink();
    m_scriptLink.SetPriority({SndGetNowMs()});
    s_sounds.scripts.Insert(this);
    return true;
}

void CSoundImp::ResetScript() {
    SndScriptReset(m_context);
}

void CSoundImp::MoveTo(const SndVec3& position) {
    if (!(m_info.flags & SND_FLAG_MOVING))
        return;
    // Measured from the last position accepted, so small steps add up: with a threshold of 10,
    // steps of 4 are ignored at 4 and 8 and taken at 12.
    if (DistanceSq(position, m_info.position) < SndGetPresetListenerMoveSq())
        return;
    m_info.position = position;
    SndMark3dDirty();
    if (m_buffer)
        SndGetDevice()->SetSoundPosition(m_buffer, position);
    if (m_context)
        SndScriptSetPosition(m_context, position);
}

void CSoundImp::SetBaseVolume(float volume) {
    // Kept in millibels here, while the script gets the volume as it was passed.
    m_info.baseVolume = VolumeToMillibels(volume);
    UpdateVolume();
    if (m_context)
        SndScriptSetVolume(m_context, volume);
}

void CSoundImp::OnTypeVolume(unsigned type) {
    if ((m_info.flags & SND_FLAG_TYPE_MASK) == type)
        UpdateVolume();
}

// The place as a fraction of the length, 0 when unknown. At 2500 of 1000 a looping stream is at
// 500 and gives 0.5; one that doesn't loop gives 1.
float CSoundImp::GetTime() const {
    // A script's sounds are its own: it has no one position in one length.
    if (!m_buffer || m_context)
        return 0;
    uint64_t position = 0, length = 0;
    if (m_info.flags & SND_FLAG_STREAMING) {
        // A stream's device sound is a ring refilled ahead of its cursor: its
        // place is the decode's, in the whole source, which loops as the sound does.
        if (!m_task || !m_entry->GetStreamPlace(m_task, &position, &length) || !length)
            return 0;
        if (m_info.flags & (SND_FLAG_LOOPING | SND_FLAG_LOOP_COUNT))
            position %= length;
    } else {
        unsigned bytes = 0;
        length = m_entry->GetBytes();
        if (!length || !SndGetDevice()->GetPlayPosition(m_buffer, &bytes))
            return 0;
        position = bytes;
    }
    return position < length ? (float)((double)position / (double)length) : 1.0f;
}

float CSoundImp::GetLevel() const {
    if (m_context)
        return SndScriptGetLevel(m_context);
    return m_entry ? m_entry->GetLevel() : 0.0f;
}
