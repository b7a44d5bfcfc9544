/*
 * Streams sounds and DSP units through OpenAL sources: a voice renders a block of interleaved
 * floats, splits it into one mono 16-bit buffer per source and queues those. OpenALVoice works on
 * the sources, their 3D placement and their EAX properties, while ChannelOpenAL wires the units
 * and picks the render callback the voice pulls from. A play runs prepareSound or prepareDsp,
 * which takes sources, then start, then repeated OpenALChannelsFeed calls until stop gives the
 * sources back. The voices share the sources below firstMixSource through their inUse marks, and
 * the ones from there up belong to the mix.
 */
#include "external/src/tonal/win32/src/outputs/tonal_channel_openal.h"

#include <cmath>
#include <cstring>
#include <new>

#include "external/src/tonal/src/tonal_channelgroupi.h"
#include "external/src/tonal/src/tonal_channeli.h"
#include "external/src/tonal/src/tonal_channelpool.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_format_convert.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_channel.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_eax.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_openal_private.h"
#include "external/src/tonal/win32/src/outputs/tonal_sample_openal.h"

#define TONAL_SOURCE "external\\src\\tonal\\win32\\src\\tonal_channel_openal"

namespace tonal {
namespace {

// The property that MuteMixReverb silences has a different number per EAX level; EAX 5 uses the
// EAX 4 number.
constexpr uint32_t kEax2BufferRoom = 4;
constexpr uint32_t kEax3BufferRoom = 7;
constexpr uint32_t kEax4SourceRoom = 7;
constexpr uint32_t kEax4SourceAuto = 0x7;  // the flags a source keeps of its own
// Lies outside kEax4SourceAuto, so setReverbProperties keeps it when it rewrites a source's flags.
constexpr uint32_t kEax5SpeakerLevelsFlag = 0x20;
constexpr float kPi = 3.14159265f;

// Flips between 0 and 1 and is shared by the whole process, not kept per output.
int32_t s_feedRotation;   // which half of the channels the next post-mix feeds
// The process has loaded the reverb effect into these slots of EAX 4 and EAX 5.
bool s_eax4SlotLoaded[3];
bool s_eax5SlotLoaded[4];

// One EAX call; an OpenAL error after it gives `failure`.
TonalResult Eax(OpenALOutput* out, EaxSetFn call, const GUID& set, uint32_t property, uint32_t source,
                const void* value, uint32_t size, TonalResult failure = RESULT_OUTPUT_DRIVER_CALL) {
    // The call's own return value is not used. alGetError holds the first error until it is read,
    // so reading it here also clears the flag for the next call.
    call(&set, property, source, const_cast<void*>(value), size);
    return out->al.alGetError() == AL_NO_ERROR_ ? RESULT_OK : failure;
}

// The first time the listener's reverb is set, the mix sources stop feeding it.
TonalResult MuteMixReverb(OpenALOutput* out, const GUID& set, uint32_t property) {
    if (out->mixReverbMuted)
        return RESULT_OK;
    // The flag is set only once every mix source has been muted, so a failure part way makes the
    // next call start again from the first source.
    for (int32_t i = 0; i < out->outputChannels; i++) {
        const int32_t muted = EAX_MUTED;
        TonalResult result = Eax(out, out->eaxSet, set, property, out->sources[out->firstMixSource + i].name, &muted,
                                 sizeof(muted), RESULT_INTERNAL);
        if (result != RESULT_OK)
            return result;
    }
    out->mixReverbMuted = 1;
    return RESULT_OK;
}

// Loads the reverb effect into an FX slot once per process; a slot that holds
// the reverb already is left alone.
template <typename Load>
TonalResult LoadReverb(OpenALOutput* out, const GUID& slot, bool* done, const Load& load) {
    // The mark is set when the slot is found or made ready and stays clear on any failure, so a
    // failed load is tried again at the next reverb change.
    if (*done)
        return RESULT_OK;
    // Stays 0 if the driver writes nothing, which counts as an empty slot and leads to a load.
    int32_t loaded = 0;
    if (Eax(out, out->eaxGet, slot, EAX4_SLOT_LOADED, 0, &loaded, sizeof(loaded)) != RESULT_OK)
        return RESULT_REVERB_INSTANCE;
    GUID effect = {};
    if (loaded && Eax(out, out->eaxGet, slot, EAX4_SLOT_EFFECT, 0, &effect, sizeof(effect)) != RESULT_OK)
        return RESULT_REVERB_INSTANCE;
    // An empty slot skips the effect query, and a slot with another effect has it replaced. The
    // size sent is that of Load, because EAX 4 and EAX 5 take different load records.
    if (!loaded || !IsEqualGUID(effect, kEax4Reverb)) {
        if (Eax(out, out->eaxSet, slot, EAX4_SLOT_LOAD, 0, &load, sizeof(load)) != RESULT_OK)
            return RESULT_REVERB_INSTANCE;
    }
    *done = true;
    return RESULT_OK;
}

// Fields not set here stay 0, which leaves the direct and room levels unattenuated. The EAX 2
// caller passes a room ratio of 0.5 and the others 1.5; EAX 4 and 5 then override air absorption
// and Doppler themselves. Flags 7 sets all the bits of kEax4SourceAuto.
ReverbChannelProperties SourceDefaults(float occlusionRoomRatio) {
    ReverbChannelProperties p = {};
    p.occlusionLFRatio = 0.25f;
    p.occlusionRoomRatio = occlusionRoomRatio;
    p.occlusionDirectRatio = 1.0f;
    p.exclusionLFRatio = 1.0f;
    p.airAbsorptionFactor = 1.0f;
    p.flags = 7;
    return p;
}

}  // namespace

// Gives a point on the unit circle around the listener, with -z ahead and +x to the right. Source
// 0 of a stereo sound sits at (-0.5, -0.866), which is 30 degrees left of ahead. Channel counts
// without a layout, mono among them, and sources out of range get the centre (0, 0).
void OpenALSpeakerPosition(int32_t channels, int32_t source, float* x, float* z) {
    struct Place {
        float x, z;
    };
    static const Place kPlaces[8] = {{-0.5f, -0.866f}, {0.5f, -0.866f}, {0.0f, -1.0f}, {0.0f, 0.0f},
                                     {-0.5f, 0.866f},  {0.5f, 0.866f},  {-1.0f, 0.0f}, {1.0f, 0.0f}};
    *x = *z = 0.0f;
    if (source < 0 || source >= channels)
        return;
    if (channels == 2 || channels == 6 || channels == 8) {
        *x = kPlaces[source].x;
        *z = kPlaces[source].z;
    } else if (channels == 4) {
        // Quad needs its own table because its third and fourth channels are the rear pair, which
        // in the wider layouts come at indexes 4 and 5.
        static const Place kQuad[4] = {{-0.5f, -0.866f}, {0.5f, -0.866f}, {-0.5f, 0.866f}, {0.5f, 0.866f}};
        *x = kQuad[source].x;
        *z = kQuad[source].z;
    }
}

// The share of the spread angle by which a source is turned from the sound's direction, negative
// for left. With a spread of 60 and two sources the factors -0.5 and 0.5 put them 30 degrees to
// each side. Channels with factor 0 stay on the direction itself, as do sources out of range and
// counts without a table.
float OpenALSpreadFactor(int32_t sources, int32_t source) {
    static const float k2[2] = {-0.5f, 0.5f};
    static const float k4[4] = {-0.5f, 0.5f, 0.0f, 0.0f};
    static const float k6[6] = {-0.25f, 0.25f, 0.0f, 0.0f, -0.5f, 0.5f};
    static const float k8[8] = {-0.17f, 0.17f, 0.0f, 0.0f, -0.5f, 0.5f, -0.33f, 0.33f};
    if (source < 0 || source >= sources)
        return 0.0f;
    switch (sources) {
    case 2:
        return k2[source];
    case 4:
        return k4[source];
    case 6:
        return k6[source];
    case 8:
        return k8[source];
    default:
        return 0.0f;
    }
}

// Turns the point about the axis through centre along up, by Rodrigues' formula. With centre at
// the origin and up (0, 1, 0), 90 degrees takes (0, 0, -1) to (-1, 0, 0), so positive angles turn
// what is ahead to the left.
void OpenALRotate(float point[3], const float centre[3], const float up[3], float degrees) {
    float length = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    // Written as a negated test so that a NaN length is caught too; the point then stays where it
    // was instead of being divided by zero.
    if (!(length > 0.0f))
        return;
    const float k[3] = {up[0] / length, up[1] / length, up[2] / length};
    const float v[3] = {point[0] - centre[0], point[1] - centre[1], point[2] - centre[2]};
    float angle = degrees * kPi / 180.0f, c = std::cos(angle), s = std::sin(angle);
    float dot = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
    const float cross[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
    for (int i = 0; i < 3; i++)
        point[i] = centre[i] + v[i] * c + cross[i] * s + k[i] * dot * (1.0f - c);
}

// On failure one of the two blocks may still have been allocated; close frees whichever is there.
TonalResult OpenALVoice::init(OpenALOutput* out) {
    output = out;
    sourceCount = 0;
    firstFill = paused = is3D = 0;
    render = nullptr;
    renderUser = nullptr;
    pcm = static_cast<int16_t*>(TONAL_CALLOC(out->blockLength * sizeof(int16_t)));
    // Sized for the most sources a voice can have, not for those it gets, since RenderWavetable
    // reads a sound at its full channel width before narrowing it.
    rendered = static_cast<float*>(TONAL_CALLOC(out->blockLength * OPENAL_CHANNEL_MAX_SOURCES * sizeof(float)));
    return pcm && rendered ? RESULT_OK : RESULT_MEMORY;
}

// The pointers are cleared after freeing, so a second call or one after a failed init does nothing
// more.
void OpenALVoice::close() {
    if (pcm)
        TONAL_FREE(pcm);
    if (rendered)
        TONAL_FREE(rendered);
    pcm = nullptr;
    rendered = nullptr;
}

// Takes as many sources as the speaker mode has channels, but no more than the sound has: a stereo
// sound on 7.1 speakers takes min(8, 2) = 2. The count is reset without clearing inUse marks, so a
// voice that still holds sources must go through stop first.
TonalResult OpenALVoice::allocate(int32_t soundChannels, int32_t speakerMode) {
    int32_t wanted = speakerMode == SPEAKERMODE_MONO      ? 1
                     : speakerMode == SPEAKERMODE_QUAD    ? 4
                     : speakerMode == SPEAKERMODE_5POINT1 ? 6
                     : speakerMode == SPEAKERMODE_7POINT1 ? 8
                                                          : 2;
    if (wanted > soundChannels)
        wanted = soundChannels;
    sourceCount = 0;
    // Sources from firstMixSource up carry the mixer's output and are not handed to voices.
    for (int32_t i = 0; i < output->firstMixSource && sourceCount < wanted; i++) {
        OpenALSource& source = output->sources[i];
        if (!source.inUse) {
            source.inUse = 1;
            sources[sourceCount++] = &source;
        }
    }
    // A short supply is accepted: the voice plays with the sources it got, and the call fails only
    // when none was free.
    return sourceCount > 0 ? RESULT_OK : RESULT_CHANNEL_ALLOC;
}

// Sources keep the settings of the voice that held them last, so the relative mode, looping and
// pitch are written anew for each play. A 3D voice gets its position and distances later, from
// set3DAttributes.
TonalResult OpenALVoice::start(bool threeD, int32_t soundChannels) {
    const AlEntries& al = output->al;
    is3D = threeD;
    for (int32_t s = 0; s < sourceCount; s++) {
        uint32_t name = sources[s]->name;
        if (threeD) {
            al.alSourcei(name, AL_SOURCE_RELATIVE_, 0);
        } else {
            al.alSourcei(name, AL_SOURCE_RELATIVE_, 1);
            // Reference and maximum are equal and the position lies at most 1 away, so a clamped
            // distance model does not attenuate a 2D sound.
            al.alSourcef(name, AL_REFERENCE_DISTANCE_, 1.0f);
            al.alSourcef(name, AL_MAX_DISTANCE_, 1.0f);
            float x = 0.0f, z = 0.0f;
            if (s < 8) {
                OpenALSpeakerPosition(soundChannels, s, &x, &z);
                al.alSource3f(name, AL_POSITION_, x, 0.0f, z);
            }
        }
        // A looping source would repeat its queue and never report buffers as processed, and feed
        // depends on that report. Loops are made by the units that render.
        al.alSourcei(name, AL_LOOPING_, 0);
        al.alSourcef(name, AL_PITCH_, 1.0f);
    }
    // The next feed fills every buffer of the sources rather than asking which were played.
    // Clearing placed keeps OpenALChannelsReplace from applying the last sound's placement to this
    // one.
    firstFill = 1;
    paused = 0;
    placed = 0;
    return RESULT_OK;
}

// Gives the sources back to the pool that allocate draws from.
TonalResult OpenALVoice::stop() {
    SystemI* system = output->system;
    // A feed in progress never sees half the sources gone.
    if (system->dspNetworkLock)
        TonalCritSectionEnter(system->dspNetworkLock);
    for (int32_t s = 0; s < sourceCount; s++) {
        // The order counts: OpenAL refuses to change the buffer of a playing source, and setting
        // buffer 0 empties the whole queue, so the source's buffers are free for the next voice's
        // first fill.
        output->al.alSourceStop(sources[s]->name);
        output->al.alSourcei(sources[s]->name, AL_BUFFER_, 0);
        sources[s]->inUse = 0;
        sources[s] = nullptr;
    }
    sourceCount = 0;
    if (system->dspNetworkLock)
        TonalCritSectionLeave(system->dspNetworkLock);
    return RESULT_OK;
}

// The vector calls pause or resume the sources together, which keeps the channels of one sound in
// step. Nothing is sent when the state does not change, because playing a source that already
// plays would restart it.
TonalResult OpenALVoice::setPaused(bool pause) {
    uint32_t names[OPENAL_CHANNEL_MAX_SOURCES];
    for (int32_t s = 0; s < sourceCount; s++)
        names[s] = sources[s]->name;
    if (pause && !paused)
        output->al.alSourcePausev(sourceCount, names);
    else if (!pause && paused)
        output->al.alSourcePlayv(sourceCount, names);
    paused = pause;
    return RESULT_OK;
}

TonalResult OpenALVoice::setVolume(float gain) {
    for (int32_t s = 0; s < sourceCount; s++)
        output->al.alSourcef(sources[s]->name, AL_GAIN_, gain);
    return RESULT_OK;
}

// The units render at the default frequency, so the source's pitch carries only the change from
// it: 22050 Hz on a 44100 Hz sound with group pitch 1 gives 0.5. A default of zero, below zero or
// NaN is refused before the division.
TonalResult OpenALVoice::setFrequency(float frequency, float groupPitch, float defaultFrequency) {
    if (!(defaultFrequency > 0.0f))
        return RESULT_INVALID_PARAM;
    for (int32_t s = 0; s < sourceCount; s++)
        output->al.alSourcef(sources[s]->name, AL_PITCH_, frequency * groupPitch / defaultFrequency);
    return RESULT_OK;
}

// Moves the sources along an arc of 30 degrees to each side: pan -1 gives (-0.5, 0, -0.866), the
// place of the left stereo speaker. They all go to the same point, which replaces the speaker
// places set by start.
TonalResult OpenALVoice::setPan(float pan) {
    if (is3D)
        return RESULT_INVALID_PARAM;
    // Pan is scaled to degrees, then to radians.
    float angle = pan * 30.0f * kPi / 180.0f;
    for (int32_t s = 0; s < sourceCount; s++)
        output->al.alSource3f(sources[s]->name, AL_POSITION_, std::sin(angle), 0.0f, -std::cos(angle));
    return RESULT_OK;
}

TonalResult OpenALVoice::set3DMinMaxDistance(float minimum, float maximum) {
    if (!is3D)
        return RESULT_INVALID_PARAM;
    for (int32_t s = 0; s < sourceCount; s++) {
        output->al.alSourcef(sources[s]->name, AL_REFERENCE_DISTANCE_, minimum);
        output->al.alSourcef(sources[s]->name, AL_MAX_DISTANCE_, maximum);
    }
    return RESULT_OK;
}

// Turns a placement in the engine's terms into positions for each source. The placement and volume
// are stored first so that OpenALChannelsReplace can run the same work again when the listener
// changes.
TonalResult OpenALVoice::set3DAttributes(const OpenAL3D& placement, const OpenALListener& listener, float volume) {
    if (!is3D)
        return RESULT_INVALID_PARAM;
    this->placement = placement;
    placedVolume = volume;
    placed = 1;
    // OpenAL's space is right-handed, so z is negated for a left-handed caller. Position,
    // velocity, centre and up must all take the same sign, or the directions and the spread
    // rotation would no longer agree.
    float zSign = listener.rightHanded ? 1.0f : -1.0f;
    float position[3], velocity[3] = {0.0f, 0.0f, 0.0f};
    if (listener.count == 1) {
        std::memcpy(position, placement.position, sizeof(position));
        std::memcpy(velocity, placement.velocity, sizeof(velocity));
    } else {
        // Unless there is exactly one listener, no single direction holds; only the distance is
        // kept, as a point on the z axis, and the velocity stays zero.
        position[0] = position[1] = 0.0f;
        position[2] = placement.distance;
    }
    position[2] *= zSign;
    velocity[2] *= zSign;
    const float centre[3] = {listener.position[0], listener.position[1], listener.position[2] * zSign};
    const float up[3] = {listener.up[0], listener.up[1], listener.up[2] * zSign};
    float reference = placement.minDistance, maximum = placement.maxDistance;
    // Only the direction is kept here: the source is put one unit from the listener, so an offset
    // of (3, 0, 4) becomes (0.6, 0, 0.8). With both distances at 1 OpenAL has no distance left to
    // attenuate, and the roll-off must come with the volume. A source exactly at the listener
    // stays there.
    if (placement.listenerRelative) {
        float d[3] = {position[0] - centre[0], position[1] - centre[1], position[2] - centre[2]};
        float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int i = 0; i < 3; i++)
            position[i] = centre[i] + (length > 0.0f ? d[i] / length : 0.0f);
        reference = maximum = 1.0f;
    }
    // In these cases the gain depends on the placement, so it has to be sent again with each move.
    if (placement.listenerRelative || placement.narrowCone)
        setVolume(volume);
    const AlEntries& al = output->al;
    for (int32_t s = 0; s < sourceCount; s++) {
        float at[3] = {position[0], position[1], position[2]};
        // The minus sign makes a negative factor a turn to the left when it reaches OpenALRotate.
        // With spread 60, source 0 of two has factor -0.5 and turns by +30 degrees, so a point
        // straight ahead moves to the left.
        if (placement.spread != 0.0f)
            OpenALRotate(at, centre, up, -placement.spread * OpenALSpreadFactor(sourceCount, s));
        al.alSourcefv(sources[s]->name, AL_POSITION_, at);
        al.alSourcefv(sources[s]->name, AL_VELOCITY_, velocity);
        al.alSourcef(sources[s]->name, AL_REFERENCE_DISTANCE_, reference);
        al.alSourcef(sources[s]->name, AL_MAX_DISTANCE_, maximum);
    }
    return RESULT_OK;
}

// Without EAX the occlusion can only act through the plain gain. With EAX the current properties
// are read, three levels are changed and the whole set is written back, so the other properties
// survive.
TonalResult OpenALVoice::set3DOcclusion(float direct, float reverb, float groupDirect, float groupReverb,
                                          float volume) {
    if (output->eaxLevel == OPENAL_EAX_NONE)
        return setVolume(volume);
    ReverbChannelProperties p = {};
    TonalResult result = getReverbProperties(&p);
    if (result != RESULT_OK)
        return result;
    // Occlusion 0 leaves the group's level as it is and 1 brings the factor to zero.
    int32_t directLevel = DSoundVolume((1.0f - direct) * groupDirect, false);
    // High frequencies take the full level and the direct path a quarter of it: a level of -2000
    // gives directHF -2000 and direct -500, which muffles the sound more than it lowers it.
    p.direct = directLevel >> 2;
    p.directHF = directLevel;
    p.room = DSoundVolume((1.0f - reverb) * groupReverb, false);
    return setReverbProperties(&p);
}

// Renders a block for each buffer the sources can take, then starts them if they are not running.
// A voice without sources is skipped, which is why stop only has to take the sources away to end
// the stream.
TonalResult OpenALVoice::feed() {
    if (sourceCount == 0 || sourceCount >= OPENAL_CHANNEL_MAX_SOURCES || paused)
        return RESULT_OK;
    const AlEntries& al = output->al;
    int32_t blocks = output->blockCount;
    // The smallest count over the sources is used so that each gets the same blocks: with 3 and 2
    // buffers played, 2 are refilled and the third waits. Otherwise the channels would drift
    // apart.
    if (!firstFill) {
        for (int32_t s = 0; s < sourceCount; s++) {
            int32_t processed = 0;
            al.alGetSourcei(sources[s]->name, AL_BUFFERS_PROCESSED_, &processed);
            if (processed < blocks)
                blocks = processed < 0 ? 0 : processed;
        }
    }
    uint32_t length = output->blockLength;
    int32_t queued = 0;
    for (int32_t b = 0; b < blocks; b++) {
        // One render makes the block for all sources, interleaved by source; it must happen once
        // per block, since each call moves the sound on.
        TonalResult result = render ? render(renderUser, rendered, length, sourceCount) : RESULT_INVALID_PARAM;
        // The end of the stream: what is queued plays out and nothing follows it.
        if (result == RESULT_FILE_EOF)
            break;
        // An error other than the end of the stream queues silence instead, so the sources keep
        // running and the next block is tried.
        bool made = result == RESULT_OK;
        queued++;
        for (int32_t s = 0; s < sourceCount; s++) {
            if (made)
                TonalFormatConvert(pcm, rendered + s, SOUND_FORMAT_PCM16, SOUND_FORMAT_PCMFLOAT, length, 1,
                                   sourceCount, 1.0f);
            else
                std::memset(pcm, 0, length * sizeof(int16_t));
            uint32_t buffer = 0;
            // On the first fill nothing is queued yet, so the source's own buffers are used in
            // order. Afterwards the oldest played buffer is taken back and filled again.
            if (firstFill)
                buffer = sources[s]->buffers[b];
            else
                al.alSourceUnqueueBuffers(sources[s]->name, 1, &buffer);
            // The handle stays 0 when unqueuing fails, and there is then nothing to fill.
            if (!buffer)
                continue;
            // The size is in bytes, two for each 16-bit mono sample.
            al.alBufferData(buffer, AL_FORMAT_MONO16_, pcm, int32_t(length * 2), OPENAL_RATE);
            al.alSourceQueueBuffers(sources[s]->name, 1, &buffer);
        }
    }
    // All buffers were free, so this is either the first fill or the queue ran dry and OpenAL
    // stopped the sources; both need a play call. A queue that still held blocks is running and
    // must not be restarted. When the stream ended before giving a block there is nothing to play.
    if (blocks == output->blockCount && queued > 0) {
        uint32_t names[OPENAL_CHANNEL_MAX_SOURCES];
        for (int32_t s = 0; s < sourceCount; s++)
            names[s] = sources[s]->name;
        al.alSourcePlayv(sourceCount, names);
    }
    firstFill = 0;
    return RESULT_OK;
}

// Tells whether a source still holds sound to play, even after its units have finished. A paused
// source counts, while a stopped or never started one does not.
bool OpenALVoice::sounding() const {
    for (int32_t s = 0; s < sourceCount; s++) {
        int32_t state = 0;
        output->al.alGetSourcei(sources[s]->name, AL_SOURCE_STATE_, &state);
        if (state == AL_PLAYING_ || state == AL_PAUSED_)
            return true;
    }
    return false;
}

// EAX -----------------------------------------------------------------------

TonalResult OpenALVoice::writeDefaultReverb() {
    OpenALOutput* out = output;
    TonalResult result = RESULT_OK;
    for (int32_t s = 0; s < sourceCount && result == RESULT_OK; s++) {
        uint32_t name = sources[s]->name;
        switch (out->eaxLevel) {
        case OPENAL_EAX2: {
            Eax2Buffer r = EaxBuffer2(SourceDefaults(0.5f));
            result = Eax(out, out->eaxSet, kEax2Buffer, EAX_ALL_PARAMETERS, name, &r, sizeof(r));
            break;
        }
        case OPENAL_EAX3: {
            ReverbChannelProperties r = SourceDefaults(1.5f);
            result = Eax(out, out->eaxSet, kEax3Buffer, EAX_ALL_PARAMETERS, name, &r, sizeof(r));
            break;
        }
        case OPENAL_EAX4: {
            // The source feeds only the first slot; the null GUID leaves the other place empty.
            Eax4ActiveSlots active = {{kEax4Slots[0], GUID{}}};
            ReverbChannelProperties r = SourceDefaults(1.5f);
            r.airAbsorptionFactor = 0.0f;
            r.dopplerFactor = 1.0f;
            result = Eax(out, out->eaxSet, kEax4Source, EAX4_ACTIVE_SLOTS, name, &active, sizeof(active));
            if (result == RESULT_OK)
                result = Eax(out, out->eaxSet, kEax4Source, EAX_ALL_PARAMETERS, name, &r, sizeof(r));
            break;
        }
        case OPENAL_EAX5: {
            // The speaker ids skip 6, so from the sixth entry on the id is no longer the index
            // plus one. setSpeakerLevels uses the same order.
            static const int32_t kSpeakers[8] = {1, 2, 3, 4, 5, 7, 8, 9};
            Eax5SpeakerLevel levels[8];
            for (int i = 0; i < 8; i++)
                levels[i] = {kSpeakers[i], EAX_MUTED};
            Eax5ActiveSlots active = {{kEax5Slots[0], GUID{}, GUID{}, GUID{}}};
            Eax5Source r = {SourceDefaults(1.5f), 0.0f};
            r.properties.airAbsorptionFactor = 0.0f;
            r.properties.dopplerFactor = 1.0f;
            result = Eax(out, out->eaxSet, kEax5Source, EAX5_SPEAKER_LEVELS, name, levels, sizeof(levels));
            if (result == RESULT_OK)
                result = Eax(out, out->eaxSet, kEax5Source, EAX4_ACTIVE_SLOTS, name, &active, sizeof(active));
            if (result == RESULT_OK)
                result = Eax(out, out->eaxSet, kEax5Source, EAX_ALL_PARAMETERS, name, &r, sizeof(r));
            break;
        }
        default:
            break;
        }
    }
    return result;
}

// Writes the same properties to every source of the voice. With no sources it succeeds and writes
// nothing.
TonalResult OpenALVoice::setReverbProperties(const ReverbChannelProperties* properties) {
    OpenALOutput* out = output;
    if (!properties)
        return RESULT_INVALID_PARAM;
    if (out->eaxLevel == OPENAL_EAX_NONE)
        return is3D ? RESULT_UNSUPPORTED : RESULT_NEEDS_3D;
    const ReverbChannelProperties& p = *properties;
    bool eax5 = out->eaxLevel == OPENAL_EAX5;
    // Each send flag names one reverb instance, the way get reports them.
    GUID chosen[2];
    // Checked before the loop, so a set of send flags that the slots cannot serve is refused
    // before any source has changed.
    if ((out->eaxLevel == OPENAL_EAX4 || eax5) &&
        !EaxActiveSlots(p.flags, eax5 ? kEax5Slots : kEax4Slots, eax5 ? 4 : 3, chosen))
        return RESULT_UNSUPPORTED;
    for (int32_t s = 0; s < sourceCount; s++) {
        uint32_t name = sources[s]->name;
        TonalResult result = RESULT_OK;
        if (out->eaxLevel == OPENAL_EAX2) {
            Eax2Buffer r = EaxBuffer2(p);
            result = Eax(out, out->eaxSet, kEax2Buffer, EAX_ALL_PARAMETERS, name, &r, sizeof(r));
        } else if (out->eaxLevel == OPENAL_EAX3) {
            result = Eax(out, out->eaxSet, kEax3Buffer, EAX_ALL_PARAMETERS, name, &p, sizeof(p));
        } else {
            const GUID& set = eax5 ? kEax5Source : kEax4Source;
            uint32_t flags = 0;
            // The result is not tested at once; each later write runs only if it is still
            // RESULT_OK, and it is returned at the end of the pass.
            result = Eax(out, out->eaxGet, set, EAX4_SOURCE_FLAGS, name, &flags, sizeof(flags));
            Eax5Source r = {p, 0.0f};
            // The low three bits come from the caller and the rest from the source. Current flags
            // 0x27 with a caller's 0x1 give 0x20 | 0x1 = 0x21, so the speaker levels switched on
            // by setSpeakerLevels stay on.
            r.properties.flags = (flags & ~kEax4SourceAuto) | (p.flags & kEax4SourceAuto);
            if (eax5) {
                Eax5ActiveSlots active = {{chosen[0], chosen[1], GUID{}, GUID{}}};
                if (result == RESULT_OK)
                    result = Eax(out, out->eaxSet, set, EAX4_ACTIVE_SLOTS, name, &active, sizeof(active));
                if (result == RESULT_OK)
                    result = Eax(out, out->eaxSet, set, EAX_ALL_PARAMETERS, name, &r, sizeof(r));
            } else {
                // An EAX 4 source takes two active slots and the plain properties; EAX 5 takes
                // four slots and a record with one more field.
                Eax4ActiveSlots active = {{chosen[0], chosen[1]}};
                if (result == RESULT_OK)
                    result = Eax(out, out->eaxSet, set, EAX4_ACTIVE_SLOTS, name, &active, sizeof(active));
                if (result == RESULT_OK)
                    result = Eax(out, out->eaxSet, set, EAX_ALL_PARAMETERS, name, &r.properties,
                                 sizeof(r.properties));
            }
        }
        if (result != RESULT_OK)
            return result;
    }
    return RESULT_OK;
}

TonalResult OpenALVoice::getReverbProperties(ReverbChannelProperties* properties) {
    OpenALOutput* out = output;
    if (!properties)
        return RESULT_INVALID_PARAM;
    if (out->eaxLevel == OPENAL_EAX_NONE)
        return is3D ? RESULT_UNSUPPORTED : RESULT_NEEDS_3D;
    if (sourceCount == 0)
        return RESULT_INVALID_PARAM;
    // Reading the first source is enough, since setReverbProperties writes the same values to them
    // all.
    uint32_t name = sources[0]->name;
    if (out->eaxLevel == OPENAL_EAX2) {
        Eax2Buffer r = {};
        TonalResult result = Eax(out, out->eaxGet, kEax2Buffer, EAX_ALL_PARAMETERS, name, &r, sizeof(r));
        if (result == RESULT_OK)
            *properties = EaxChannelFromBuffer2(r);
        return result;
    }
    if (out->eaxLevel == OPENAL_EAX3)
        return Eax(out, out->eaxGet, kEax3Buffer, EAX_ALL_PARAMETERS, name, properties, sizeof(*properties));
    bool eax5 = out->eaxLevel == OPENAL_EAX5;
    const GUID& set = eax5 ? kEax5Source : kEax4Source;
    // The larger EAX 5 records serve both levels: EAX 4 is told a smaller size and fills only
    // their leading part.
    Eax5Source r = {};
    Eax5ActiveSlots active = {};
    TonalResult result = Eax(out, out->eaxGet, set, EAX_ALL_PARAMETERS, name, &r,
                             eax5 ? sizeof(Eax5Source) : sizeof(ReverbChannelProperties));
    if (result == RESULT_OK)
        result = Eax(out, out->eaxGet, set, EAX4_ACTIVE_SLOTS, name, &active,
                     eax5 ? sizeof(Eax5ActiveSlots) : sizeof(Eax4ActiveSlots));
    if (result != RESULT_OK)
        return result;
    *properties = r.properties;
    // The upper flag bits are not reported as they stand. They are made from the active slots, so
    // that what is read here can be passed back to setReverbProperties.
    properties->flags = (r.properties.flags & kEax4SourceAuto) |
                        EaxSendFlags(active.slots, eax5 ? 4 : 2, eax5 ? kEax5Slots : kEax4Slots, eax5 ? 4 : 3);
    return RESULT_OK;
}

TonalResult OpenALVoice::setSpeakerLevels(const float levels[8]) {
    OpenALOutput* out = output;
    if (out->eaxLevel != OPENAL_EAX5)
        return RESULT_UNSUPPORTED;
    static const int32_t kSpeakers[8] = {1, 2, 3, 4, 5, 7, 8, 9};
    Eax5SpeakerLevel record[8];
    for (int i = 0; i < 8; i++)
        record[i] = {kSpeakers[i], DSoundVolume(levels[i], false)};
    for (int32_t s = 0; s < sourceCount; s++) {
        uint32_t name = sources[s]->name, flags = 0;
        TonalResult result = Eax(out, out->eaxGet, kEax5Source, EAX4_SOURCE_FLAGS, name, &flags, sizeof(flags));
        // The flag is added to what the source has, leaving its other flags alone, and is written
        // before the levels.
        flags |= kEax5SpeakerLevelsFlag;
        if (result == RESULT_OK)
            result = Eax(out, out->eaxSet, kEax5Source, EAX4_SOURCE_FLAGS, name, &flags, sizeof(flags));
        if (result == RESULT_OK)
            result = Eax(out, out->eaxSet, kEax5Source, EAX5_SPEAKER_LEVELS, name, record, sizeof(record));
        if (result != RESULT_OK)
            return result;
    }
    return RESULT_OK;
}

// Sets the reverb all voices share, not the send of a single one. The mix sources are muted first
// at each level, so the mixed output does not feed the reverb. Without EAX the call succeeds and
// does nothing.
TonalResult OpenALSetReverbProperties(OutputState* state, const ReverbProperties* properties) {
    OpenALOutput* out = OpenALOf(state);
    if (!properties)
        return RESULT_INVALID_PARAM;
    const ReverbProperties& p = *properties;
    TonalResult result = RESULT_OK;
    switch (out->eaxLevel) {
    case OPENAL_EAX2: {
        if ((result = MuteMixReverb(out, kEax2Buffer, kEax2BufferRoom)) != RESULT_OK)
            return result;
        // EAX 2 has one listener for the whole device, so the instance in the properties plays no
        // part; EAX 3 is the same.
        Eax2Listener r = EaxListener2(p);
        return Eax(out, out->eaxSet, kEax2Listener, EAX_ALL_PARAMETERS, 0, &r, sizeof(r));
    }
    case OPENAL_EAX3: {
        if ((result = MuteMixReverb(out, kEax3Buffer, kEax3BufferRoom)) != RESULT_OK)
            return result;
        Eax3Listener r = EaxListener3(p);
        return Eax(out, out->eaxSet, kEax3Listener, EAX_ALL_PARAMETERS, 0, &r, sizeof(r));
    }
    case OPENAL_EAX4: {
        if ((result = MuteMixReverb(out, kEax4Source, kEax4SourceRoom)) != RESULT_OK)
            return result;
        // An instance out of range falls back to slot 0. Only slots 1 and 2 are loaded here; slot
        // 0 is written without a load.
        int32_t instance = p.instance == 1 || p.instance == 2 ? p.instance : 0;
        if (instance) {
            Eax4SlotLoad load = {kEax4Reverb, 0, 1, 1};
            if ((result = LoadReverb(out, kEax4Slots[instance], &s_eax4SlotLoaded[instance], load)) != RESULT_OK)
                return result;
        }
        Eax3Listener r = EaxListener3(p);
        return Eax(out, out->eaxSet, kEax4Slots[instance], EAX_ALL_PARAMETERS, 0, &r, sizeof(r));
    }
    case OPENAL_EAX5: {
        if ((result = MuteMixReverb(out, kEax5Source, kEax4SourceRoom)) != RESULT_OK)
            return result;
        int32_t instance = p.instance >= 1 && p.instance <= 3 ? p.instance : 0;
        // Unlike EAX 4, each slot goes through LoadReverb here, the first included.
        Eax5SlotLoad load = {kEax4Reverb, 0, 1, 3, 0, 0.25f};
        if ((result = LoadReverb(out, kEax5Slots[instance], &s_eax5SlotLoaded[instance], load)) != RESULT_OK)
            return result;
        Eax3Listener r = EaxListener3(p);
        return Eax(out, out->eaxSet, kEax5Slots[instance], EAX_ALL_PARAMETERS, 0, &r, sizeof(r));
    }
    default:
        return RESULT_OK;
    }
}

// The core's voice -------------------------------------------------------------

namespace {

// Frames of `fromChannels` channels into frames of `toChannels`, the missing
// channels silent; `to` may be `from`.
void Restride(float* to, const float* from, uint32_t frames, int32_t toChannels, int32_t fromChannels) {
    // Indexes are widened before multiplying, so long blocks do not overflow 32 bits.
    auto frame = [&](uint32_t f, int32_t c) {
        to[size_t(f) * size_t(toChannels) + size_t(c)] =
            c < fromChannels ? from[size_t(f) * size_t(fromChannels) + size_t(c)] : 0.0f;
    };
    // Narrower frames are written ahead of what is still to be read; wider
    // ones from the back.
    if (fromChannels >= toChannels) {
        for (uint32_t f = 0; f < frames; f++)
            for (int32_t c = 0; c < toChannels; c++)
                frame(f, c);
    } else {
        // Going from 1 to 2 channels in place, frame 1 reads sample 1 and writes samples 2 and 3,
        // and then frame 0 writes 0 and 1. From the front, frame 0 would overwrite sample 1 before
        // it was read.
        for (uint32_t f = frames; f-- > 0;)
            for (int32_t c = toChannels; c-- > 0;)
                frame(f, c);
    }
}

// What a channel's sources stream: blocks of its head unit, a channel to
// each source, read as the mixer reads its network.
TonalResult RenderHead(void* user, float* buffer, uint32_t length, int32_t channels) {
    auto* channel = static_cast<ChannelOpenAL*>(user);
    SystemI* system = channel->system;
    // The chain a play wired since the last mix.
    DspExecutePending(system, true);
    // The end is reported before anything is read, so feed queues no further block and what is
    // queued plays out.
    if (!channel->reading())
        return RESULT_FILE_EOF;
    DSPI* head = channel->headUnit;
    // A read may give fewer frames than asked for, so it is repeated until the block is full.
    for (uint32_t done = 0; done < length;) {
        float* at = buffer + size_t(done) * size_t(channels);
        float* out = nullptr;
        uint32_t count = length - done;
        int32_t width = channels;
        // The mark is up only during the read and is lowered before the result is looked at, so a
        // failed read does not leave it set.
        system->mixing = 1;
        system->mixBufferIndex = 0;
        TonalResult result = head->read(at, &out, &count, channels, &width, system->speakerMode);
        system->mixing = 0;
        head->endOfBlock();
        if (result != RESULT_OK)
            return result;
        // A read that yields no frames would make this loop run forever.
        if (count == 0 || width <= 0)
            return RESULT_INTERNAL;
        // The head may put out another channel count than the voice has sources, and feed expects
        // exactly one channel for each source.
        if (width != channels)
            Restride(at, out, count, channels, width);
        else if (out != at)
            std::memmove(at, out, size_t(count) * size_t(channels) * sizeof(float));
        done += count;
    }
    return RESULT_OK;
}

// The same without the mixer's engine: the sample read by the wavetable unit
// itself, a channel of it to each source.
TonalResult RenderWavetable(void* user, float* buffer, uint32_t length, int32_t channels) {
    DSPWaveTable* unit = static_cast<ChannelOpenAL*>(user)->wavetable;
    if (!unit || !unit->sample || channels <= 0)
        return RESULT_INVALID_PARAM;
    // Set at init and by stop, and cleared by prepareSound, so an idle unit reads as ended.
    if (unit->flags & DSP_FLAG_FINISHED)
        return RESULT_FILE_EOF;
    // Compressed data has no reader here: it streams silence.
    if (unit->sample->format < SOUND_FORMAT_PCM8 || unit->sample->format > SOUND_FORMAT_PCMFLOAT)
        return RESULT_FORMAT;
    const int32_t width = unit->sample->channels;
    // The buffer holds a block of as many channels as a voice has sources.
    if (width < channels || width > OPENAL_CHANNEL_MAX_SOURCES)
        return RESULT_FORMAT;
    for (uint32_t done = 0; done < length;) {
        float* at = buffer + size_t(done) * size_t(width);
        float* out = nullptr;
        uint32_t count = length - done;
        int32_t read = width;
        TonalResult result = unit->read(at, &out, &count, width, &read, 0);
        if (result != RESULT_OK)
            return result;
        // The unit must deliver the sound's own width, as the frame offsets in this loop are
        // counted in it.
        if (count == 0 || read != width)
            return RESULT_INTERNAL;
        if (out != at)
            std::memmove(at, out, size_t(count) * size_t(width) * sizeof(float));
        done += count;
    }
    if (width == channels)
        return RESULT_OK;
    // One source hears every channel, as mono speakers do; more sources
    // take the sound's first channels.
    for (uint32_t f = 0; f < length; f++) {
        const float* frame = buffer + size_t(f) * size_t(width);
        if (channels == 1) {
            float sum = 0.0f;
            for (int32_t c = 0; c < width; c++)
                sum += frame[c];
            buffer[f] = sum;
        } else {
            for (int32_t c = 0; c < channels; c++)
                buffer[size_t(f) * size_t(channels) + size_t(c)] = frame[c];
        }
    }
    return RESULT_OK;
}

}  // namespace

// The mixer's buffers exist only when the software engine runs. This decides which render callback
// a sound gets, and a DSP unit cannot play without it.
bool ChannelOpenAL::chained() const {
    return headUnit && system && system->mixBuffers[0];
}

bool ChannelOpenAL::reading() const {
    return (sound || dsp) && ChannelChainPlaying(units(), dsp, sound != nullptr);
}

// The last argument is true only without EAX, when occlusion has no other way to be heard than
// through the gain.
float ChannelOpenAL::gain() const {
    const float volume = parent ? parent->volume : 1.0f;
    return HardwareVoiceGain(*this, volume, voice.output->eaxLevel == OPENAL_EAX_NONE);
}

// Needs a sound or a DSP unit to be set; setFrequency checks that before it calls.
float ChannelOpenAL::baseFrequency() const {
    return sound ? sound->defaultFrequency : dsp->defaultFrequency;
}

TonalResult ChannelOpenAL::init(int32_t at, SystemI* owner, Output* from, DSPI* templateUnit) {
    TonalResult result = ChannelReal::init(at, owner, from, templateUnit);
    if (result == RESULT_OK)
        result = ChannelHeadCreate(owner, &headObject, DSP_CATEGORY_SOUNDCARD, &headUnit);
    // The head is the root of a network of its own, read after the mix: its
    // units take the mixer's level buffers, never the scratch they read into.
    if (result == RESULT_OK)
        result = headUnit->updateLevel(0);
    if (result != RESULT_OK)
        return result;
    // The unit lives inside this object, so it is set up in place through a pointer to the member.
    DspDescription d = DspWaveTableDescription(0, 5);
    DSPI* unit = &wavetableObject;
    result = DspCreate(owner, &d, &unit);
    if (result != RESULT_OK)
        return result;
    wavetable = &wavetableObject;
    // Finished until a sound is armed, so a render before that reports the end of the stream.
    wavetable->setFinished(true, true);
    wavetable->setDescriptionUserData(this);
    // The unit resamples to the rate that feed names to OpenAL, leaving the source's pitch free
    // for frequency changes.
    wavetable->mixRate = OPENAL_RATE;
    // The render user must be set after this call, because voice.init clears it. The cast relies
    // on this channel being created only for an OpenAL output.
    result = voice.init(static_cast<OpenALOutput*>(from));
    voice.renderUser = this;
    return result;
}

TonalResult ChannelOpenAL::close() {
    TonalResult result = ChannelReal::close();
    voice.close();
    // The resampler was handed over by ChannelChainWireDsp, while the wavetable unit is a member
    // of this object, hence the different arguments. The pointers are cleared, so closing twice
    // does not release twice.
    if (resampler)
        resampler->release(true);
    if (wavetable)
        wavetable->release(false);
    if (headUnit)
        headUnit->release(false);
    resampler = nullptr;
    wavetable = nullptr;
    headUnit = nullptr;
    return result;
}

TonalResult ChannelOpenAL::prepareSound(SoundI* played) {
    TonalResult result = ChannelReal::prepareSound(played);
    if (result != RESULT_OK)
        return result;
    // Only samples of this output can be streamed here; another kind of sound gives a null pointer
    // and is refused.
    auto* sample = dynamic_cast<SampleOpenAL*>(played);
    if (!sample || !wavetable)
        return RESULT_INVALID_PARAM;
    if (chained()) {
        // The wiring of the previous play is taken apart before the new one is made.
        ChannelChainDisconnect(units());
        result = ChannelChainWireSample(units(), nullptr, nullptr);
        if (result != RESULT_OK)
            return result;
        headUnit->setFinished(false, false);
        ChannelUnitSetActive(headUnit, false);
        voice.render = RenderHead;
    } else {
        voice.render = RenderWavetable;
    }
    // Armed before the voice takes sources: a feed renders only a voice with sources.
    wavetable->arm(this, sample);
    // Ready but not active: start sets the chain going once the voice has its sources.
    wavetable->setFinished(false, false);
    ChannelUnitSetActive(wavetable, false);
    // Only allocate's result is returned, so a channel that got no source fails here even though
    // its units are armed.
    result = voice.allocate(sourceChannels(), system->speakerMode);
    wavetable->setFrequency(played->defaultFrequency);
    return result;
}

// Plays a unit through the head of the chain and a resampler; without the software engine there is
// no chain to carry it.
TonalResult ChannelOpenAL::prepareDsp(DSPI* unit) {
    TonalResult result = ChannelReal::prepareDsp(unit);
    if (result != RESULT_OK)
        return result;
    if (!unit)
        return RESULT_INVALID_PARAM;
    if (!chained())
        return RESULT_NEEDS_SOFTWARE;
    // Also sets the resampler member, which the frequency, position and loop calls of this class
    // use from then on.
    result = ChannelChainWireDsp(system, this, units(), unit, nullptr, nullptr, &resampler);
    if (result != RESULT_OK)
        return result;
    ChannelChainArmDsp(units(), unit, *this);
    voice.render = RenderHead;
    // A unit of no fixed width plays on every speaker.
    const int32_t width = sourceChannels();
    result = voice.allocate(width > 0 ? width : OPENAL_CHANNEL_MAX_SOURCES, system->speakerMode);
    resampler->setFrequency(unit->defaultFrequency);
    return result;
}

TonalResult ChannelOpenAL::start() {
    if ((!sound && !dsp) || !voice.sourceCount)
        return RESULT_INVALID_PARAM;
    // voice.start clears the voice's paused mark, so the channel's own paused state has to be
    // copied in after it.
    TonalResult result = voice.start(mode & MODE_3D, sourceChannels());
    const bool paused = flags & REAL_PAUSED;
    ChannelChainStart(units(), dsp, sound != nullptr, paused, headUnit);
    // A channel started paused queues nothing until it is resumed.
    voice.paused = paused ? 1 : 0;
    return result;
}

TonalResult ChannelOpenAL::stop(bool release, bool playCount) {
    voice.stop();
    // No feed reaches a voice without sources, so the units finish at once.
    if (chained()) {
        // units() gives a copy, and stopping the chain may change its resampler, so that pointer
        // is copied back to the member.
        ChannelUnits chain = units();
        ChannelChainStop(&chain, dsp, true);
        resampler = chain.resampler;
    } else if (wavetable) {
        wavetable->flags = (wavetable->flags & ~DSP_FLAG_ACTIVE) | DSP_FLAG_FINISHED;
    }
    return ChannelReal::stop(release, playCount);
}

TonalResult ChannelOpenAL::setPaused(bool pause) {
    if (voice.sourceCount)
        voice.setPaused(pause);
    ChannelUnitSetActive(headUnit, !pause);
    return ChannelReal::setPaused(pause);
}

// The argument is ignored; the gain is worked out again from the channel's state, so it includes
// all that HardwareVoiceGain takes into account.
TonalResult ChannelOpenAL::setVolume(float) {
    if ((!sound && !dsp) || !voice.sourceCount)
        return RESULT_INVALID_PARAM;
    return voice.setVolume(gain());
}

TonalResult ChannelOpenAL::setFrequency(float hz) {
    if ((!sound && !dsp) || !voice.sourceCount)
        return RESULT_INVALID_PARAM;
    // A channel without a parent or group plays at its own pitch.
    const float pitch = parent && parent->group ? parent->group->effectivePitch : 1.0f;
    return voice.setFrequency(hz, pitch, baseFrequency());
}

TonalResult ChannelOpenAL::setPan(float pan, float) {
    if ((!sound && !dsp) || !voice.sourceCount)
        return RESULT_INVALID_PARAM;
    return voice.setPan(pan);
}

TonalResult ChannelOpenAL::update3D() {
    // A 2D channel, or one not ready to play, has nothing to place, and that counts as success.
    if (!(mode & MODE_3D) || !sound || !voice.sourceCount || !parent)
        return RESULT_OK;
    // OpenAL has one listener, so just the first is passed on; the count tells set3DAttributes
    // when its position cannot stand for all of them.
    const Listener& first = system->listeners[0];
    OpenALListener listener = {{first.position.x, first.position.y, first.position.z},
                               {first.up.x, first.up.y, first.up.z},
                               system->listenerCount,
                               (system->initFlags & INIT_3D_RIGHTHANDED) != 0};
    OpenAL3D placement = {};
    placement.position[0] = parent->position3D.x;
    placement.position[1] = parent->position3D.y;
    placement.position[2] = parent->position3D.z;
    placement.velocity[0] = parent->velocity3D.x;
    placement.velocity[1] = parent->velocity3D.y;
    placement.velocity[2] = parent->velocity3D.z;
    placement.distance = parent->distance;
    placement.minDistance = parent->minDistance;
    placement.maxDistance = parent->maxDistance;
    placement.spread = parent->spread3D;
    // For linear and custom roll-off the distance curve is not left to OpenAL: the source is kept
    // at unit distance and gain() sets the level.
    placement.listenerRelative = mode & (MODE_ROLLOFF_LINEAR | MODE_ROLLOFF_CUSTOM);
    // A cone narrower than the full circle makes the gain depend on direction, so it has to be
    // sent with the placement.
    placement.narrowCone = parent->coneOutside < 360.0f;
    return voice.set3DAttributes(placement, listener, gain());
}

TonalResult ChannelOpenAL::set3DOcclusion(float direct, float reverb) {
    if (!sound || !voice.sourceCount)
        return RESULT_INVALID_PARAM;
    // A channel without a group is occluded as if the group's levels were 1.
    const ChannelGroupI* group = parent ? parent->group : nullptr;
    return voice.set3DOcclusion(direct, reverb, group ? group->directLevel : 1.0f, group ? group->reverbLevel : 1.0f,
                                gain());
}

TonalResult ChannelOpenAL::setReverbProperties(const ReverbChannelProperties* properties) {
    return voice.setReverbProperties(properties);
}

TonalResult ChannelOpenAL::getReverbProperties(ReverbChannelProperties* properties) {
    return voice.getReverbProperties(properties);
}

TonalResult ChannelOpenAL::isPlaying(bool* playing) {
    if (!playing)
        return RESULT_INVALID_PARAM;
    // What has been read to its end still plays what its sources hold.
    *playing = (flags & (REAL_ALLOCATED | REAL_PAUSED)) || (voice.sourceCount > 0 && (reading() || voice.sounding()));
    // The query also tidies up: once the sound has ended the started mark is dropped.
    if (!*playing)
        flags &= ~(REAL_STARTED | REAL_ALLOCATED);
    return RESULT_OK;
}

// Moves the reading position only. Blocks already queued on the sources are still heard before the
// new place.
TonalResult ChannelOpenAL::setPosition(uint32_t value, uint32_t unit) {
    if (unit != TIMEUNIT_MS && unit != TIMEUNIT_PCM && unit != TIMEUNIT_PCMBYTES)
        return RESULT_FORMAT;
    if (resampler && !sound) {
        // A unit has no bytes of its own, and no end to check against.
        if (unit == TIMEUNIT_PCMBYTES)
            return RESULT_INVALID_PARAM;
        // 500 ms at 48000 Hz gives 24000 samples. The product needs 64 bits: 100000 ms at that
        // rate is 4.8 billion, more than 32 bits hold.
        const uint64_t samples =
            unit == TIMEUNIT_MS ? uint64_t(value) * uint64_t(resampler->frequency) / 1000 : uint64_t(value);
        position = int64_t(samples);
        return resampler->setPosition(uint32_t(samples), true);
    }
    if (!sound || !wavetable || !wavetable->sample)
        return RESULT_INVALID_PARAM;
    uint32_t samples = value;
    TonalResult result = sound->toSamples(value, unit, &samples);
    if (result != RESULT_OK)
        return result;
    // With looping off the limit is the sound's length, otherwise the loop's end: a loop start of
    // 1000 and a length of 500 allow positions up to 1499. The sum is taken in 64 bits so that it
    // cannot wrap.
    const uint64_t limit = (mode & MODE_LOOP_OFF) ? uint64_t(sound->length) : uint64_t(loopStart) + loopLength;
    if (samples >= limit)
        return RESULT_INVALID_PARAM;
    position = samples;
    return wavetable->seek(samples);
}

TonalResult ChannelOpenAL::getPosition(uint32_t* out, uint32_t unit) {
    // Positions are fixed point with the sample number in the upper 32 bits. This is where the
    // unit has read to, which runs ahead of what is heard by the blocks still queued.
    if (wavetable && wavetable->sample)
        position = int64_t(wavetable->position >> 32);
    else if (resampler)
        position = int64_t(resampler->position >> 32);
    return ChannelReal::getPosition(out, unit);
}

// The resampler plays a unit's loops itself.
TonalResult ChannelOpenAL::setLoopPoints(uint32_t start, uint32_t length) {
    TonalResult result = ChannelReal::setLoopPoints(start, length);
    // Copies the members that the base call stored rather than the arguments, and only if it
    // accepted them.
    if (result == RESULT_OK && resampler) {
        resampler->loopStart = int32_t(loopStart);
        resampler->loopLength = int32_t(loopLength);
    }
    return result;
}

TonalResult ChannelOpenAL::setLoopCount(int32_t count) {
    TonalResult result = ChannelReal::setLoopCount(count);
    if (resampler)
        resampler->loopCount = loopCount;
    return result;
}

TonalResult ChannelOpenAL::setMode(uint32_t bits) {
    TonalResult result = ChannelReal::setMode(bits);
    if (resampler)
        resampler->mode = mode;
    return result;
}

// A failure may leave the pool or the channels behind; OpenALChannelsRelease takes down whatever
// exists. The hardware counts are set last, so they stay unset unless every channel is in the
// pool.
TonalResult OpenALChannelsCreate(OpenALOutput* out) {
    const int32_t count = out->hardwareChannels;
    TonalResult result = ChannelPoolCreate(out->system, out, count, &out->pool);
    if (result != RESULT_OK)
        return result;
    // One pool serves 2D and 3D sounds alike.
    out->pool2D = out->pool3D = out->pool;
    if (count == 0)
        return RESULT_OK;
    out->channels = static_cast<ChannelOpenAL*>(TONAL_CALLOC(uint32_t(count) * sizeof(ChannelOpenAL)));
    if (!out->channels)
        return RESULT_MEMORY;
    // The memory is raw, so each channel is constructed in place. All are built before setChannel
    // can fail, because the release runs the destructor on each of them.
    for (int32_t i = 0; i < count; i++)
        new (&out->channels[i]) ChannelOpenAL;
    for (int32_t i = 0; i < count && result == RESULT_OK; i++)
        result = out->pool->setChannel(i, &out->channels[i], nullptr);
    if (result == RESULT_OK)
        out->hardware2D = out->hardware3D = out->hardwareTotal = count;
    return result;
}

void OpenALChannelsRelease(OpenALOutput* out) {
    // The pool goes first, since it refers to the channels whose memory is freed below.
    if (out->pool)
        out->pool->release();
    out->pool = nullptr;
    out->pool2D = out->pool3D = nullptr;
    out->hardware2D = out->hardware3D = out->hardwareTotal = 0;
    if (!out->channels)
        return;
    // hardwareChannels must still be the count that the channels were created with.
    for (int32_t i = 0; i < out->hardwareChannels; i++)
        out->channels[i].~ChannelOpenAL();
    TONAL_FREE(out->channels);
    out->channels = nullptr;
}

// Places voices again after a listener change. A listener-relative voice was put one unit from the
// old listener position, so it goes stale when the listener moves; other voices with a single
// listener hold a world position and are left alone.
TonalResult OpenALChannelsReplace(OpenALOutput* out, const OpenALListener& listener) {
    for (int32_t i = 0; out->channels && i < out->hardwareChannels; i++) {
        OpenALVoice& channel = out->channels[i].voice;
        if (channel.placed && channel.sourceCount > 0 && (listener.count > 1 || channel.placement.listenerRelative)) {
            // A copy, because set3DAttributes takes a reference and writes to this same member.
            OpenAL3D placement = channel.placement;
            TonalResult result = channel.set3DAttributes(placement, listener, channel.placedVolume);
            if (result != RESULT_OK)
                return result;
        }
    }
    return RESULT_OK;
}

// Feeds half of the channels per call: 0, 2, 4 and so on, then 1, 3, 5. A voice is thus refilled
// at every second call, and its queue has to last that long.
TonalResult OpenALChannelsFeed(OpenALOutput* out) {
    if (!out->channels)
        return RESULT_OK;
    for (int32_t i = s_feedRotation; i < out->hardwareChannels; i += 2) {
        TonalResult result = out->channels[i].voice.feed();
        if (result != RESULT_OK)
            return result;
    }
    s_feedRotation ^= 1;
    return RESULT_OK;
}

}  // namespace tonal
