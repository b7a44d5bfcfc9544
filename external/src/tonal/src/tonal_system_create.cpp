/*
 * Opens a sound's data, finds a codec for it and builds a stream, a parent with sub-sounds or a
 * single sample. createSound checks the arguments and passes the work to the asynchronous loader
 * or straight to createSoundCore, which settles the mode bits, picks a file kind, offers the data
 * to the registered codecs in turn and then builds from the format of the winner. Ownership moves
 * along that path: the file goes to the codec, and the codec to the made sound or back through
 * release. A sound supplied by the loader is filled in place and is not released here on failure.
 * The successful paths end in the finish lambda, which names the sound and hands it out.
 */
#include <cstring>
#include <new>

#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_async.h"
#include "external/src/tonal/src/tonal_codec.h"
#include "external/src/tonal/src/tonal_file.h"
#include "external/src/tonal/src/tonal_file_net.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_output_software.h"
#include "external/src/tonal/src/tonal_plugin.h"
#include "external/src/tonal/src/tonal_sample_software.h"
#include "external/src/tonal/src/tonal_stream.h"
#include "external/src/tonal/src/tonal_string.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/src/tonal_tag.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_system_create"

namespace tonal {

namespace {

// These bits mean something for 3D sounds alone, so createSoundCore drops them from a 2D sound and
// otherwise reads any of them as a request for 3D.
constexpr uint32_t MODE_3D_ONLY = MODE_RELATIVE_BITS | MODE_ROLLOFF_BITS;
// Most bytes locked and decoded in one turn of LoadSampleData: 40000 bytes go as 16384, 16384 and
// 7232.
constexpr uint32_t LOAD_PIECE = 16384;
constexpr uint32_t PROBE_BUFFER = 16384;

// Constructs the file in zeroed memory from the library's allocator, so it has to go back through
// FreeFile and not through delete. Null means the memory ran out.
template <typename T, typename... Args>
File* MakeFile(Args&&... args) {
    void* memory = TONAL_CALLOC(sizeof(T));
    return memory ? new (memory) T(args...) : nullptr;
}

void FreeFile(File* file) {
    file->~File();
    TONAL_FREE(file);
}

// The codec may have this sound: its type suits the mode and the suggestion.
bool Considered(const CodecDescription* d, uint32_t mode, const TonalCreateSoundExInfo* info) {
    // A suggested type of zero means no suggestion. A given one shuts out every other type, tag
    // readers included, but has no say for MODE_USER.
    if (info && info->suggestedSoundType && !(mode & MODE_USER) && d->type != info->suggestedSoundType)
        return false;
    // RAW is tested before USER, so it decides when both bits are set; createSoundCore clears RAW
    // where it makes the file for a user sound.
    if (mode & MODE_RAW)
        return d->type == CODEC_TYPE_RAW;
    if (mode & MODE_USER)
        return d->type == CODEC_TYPE_USER;
    return d->type != CODEC_TYPE_RAW && d->type != CODEC_TYPE_USER;
}

// Reads the codec's data into the sample, a piece at a time through its lock.
TonalResult LoadSampleData(SoundI* sound, uint32_t* samplesRead) {
    // Both counters are in bytes, while the sound's length and the result in samplesRead are in
    // samples. 1000 samples of 16-bit stereo make 4000 bytes to fill.
    uint32_t total = 0, bytes = 0;
    TonalResult result = TonalSamplesToBytes(sound->length, &bytes, uint32_t(sound->channels), sound->format);
    while (result == RESULT_OK && total < bytes) {
        const uint32_t want = bytes - total < LOAD_PIECE ? bytes - total : LOAD_PIECE;
        void* first = nullptr;
        void* second = nullptr;
        uint32_t firstLength = 0, secondLength = 0;
        // The lock may come back in two parts. Only the first is filled in this turn, and the next
        // lock starts at the new total, so a short first part costs another turn and loses
        // nothing.
        result = sound->lock(total, want, &first, &second, &firstLength, &secondLength);
        // Any failure to lock, or an empty first part, leaves the loop as RESULT_FILE_BAD, and the
        // lock's own code is not passed on.
        if (result != RESULT_OK || !first || !firstLength) {
            result = RESULT_FILE_BAD;
            break;
        }
        uint32_t got = 0;
        result = sound->readData(first, firstLength, &got);
        // The unlock comes before the read's result is looked at, so a failed read does not leave
        // the sample locked.
        sound->unlock(first, second, firstLength, secondLength);
        total += got;
        // Data that ends early is not an error. Callers compare samplesRead with the loop's end
        // and shorten the loop to what arrived. The test for zero bytes also keeps a codec that
        // delivers nothing from holding the loop forever.
        if (result == RESULT_FILE_EOF || got == 0) {
            result = RESULT_OK;
            break;
        }
    }
    TonalBytesToSamples(total, samplesRead, uint32_t(sound->channels), sound->format);
    return result;
}


// The caller's speaker mask selector: 1 and 2 name the two kinds of split data.
uint32_t SpeakerMaskOf(const TonalCreateSoundExInfo* info) {
    if (info && info->speakerMap == 1)
        return 0x10000000;
    return info && info->speakerMap == 2 ? 0x20000000 : 0;
}

// The codec's title, at most what a name holds; empty without one.
void ReadTitle(const Codec* codec, char (&title)[SOUND_NAME_MAX]) {
    TagRecord tag = {};
    // Without a tag the buffer stays as it was. The second call in finish relies on this: it keeps
    // the title found earlier when the made sound has no codec any more.
    if (!codec || !codec->tags ||
        (TagListGet(codec->tags, "TITLE", 0, &tag) != RESULT_OK && TagListGet(codec->tags, "TT2", 0, &tag) != RESULT_OK))
        return;
    // The tag's bytes are not taken to be terminated, so the length is cut to leave one byte and
    // the zero is written here.
    const int32_t n = tag.dataLength < SOUND_NAME_MAX - 1 ? tag.dataLength : SOUND_NAME_MAX - 1;
    if (n <= 0)
        return;
    memcpy(title, tag.data, size_t(n));
    title[n] = 0;
}

// What follows the last "\" or "/" of a path.
template <typename Unit>
const Unit* LastPart(const Unit* path) {
    // Starts at the whole path, so a name without a separator comes back unchanged.
    // "music/loop.wav" gives "loop.wav", and a path that ends in a separator gives an empty
    // string.
    const Unit* part = path;
    for (const Unit* at = path; *at; ++at)
        if (*at == Unit('\\') || *at == Unit('/'))
            part = at + 1;
    return part;
}

// A sound without a name takes its codec's title, else the last part of its
// file name. The name fills its buffer at most, terminator included; a sound
// named in wide characters gets a wide name.
TonalResult NameSound(SoundI* sound, const char* title, const char* nameOrData, uint32_t mode) {
    const bool wide = mode & MODE_UNICODE;
    // Either byte of a first wide character can be zero in a real name: U+0100 is stored as 00 01
    // with the low byte first. A wide name therefore counts as empty only when both bytes are
    // zero.
    if ((mode & MODE_NO_NAME) || (sound->name && (sound->name[0] || (sound->nameWide && sound->name[1]))))
        return RESULT_OK;
    // With memory or user sounds the pointer is not a path and must not be read as a string.
    const bool file = nameOrData && !(mode & (MODE_MEMORY | MODE_MEMORY_POINT | MODE_USER));
    if (!title[0] && !file)
        return RESULT_OK;
    // An existing empty buffer is used again; a new one belongs to the sound.
    if (!sound->name && !(sound->name = static_cast<char*>(TONAL_CALLOC(SOUND_NAME_MAX))))
        return RESULT_MEMORY;
    sound->nameWide = wide;
    if (!wide) {
        TonalStrCopyBounded(sound->name, title[0] ? title : LastPart(nameOrData), SOUND_NAME_MAX);
        return RESULT_OK;
    }
    auto* name = reinterpret_cast<uint16_t*>(sound->name);
    // Counted in 16-bit units with one kept for the terminator, so a buffer of 256 bytes would
    // hold 127 characters.
    constexpr int32_t room = SOUND_NAME_MAX / 2 - 1;
    int32_t n = 0;
    if (title[0]) {
        // Each title byte is widened without its sign: 0xE9 becomes 0x00E9, where a signed char
        // would give 0xFFE9.
        for (; n < room && title[n]; ++n)
            name[n] = uint8_t(title[n]);
    } else {
        const uint16_t* part = LastPart(reinterpret_cast<const uint16_t*>(nameOrData));
        n = TonalWideStrLen(part);
        n = n < room ? n : room;
        TonalWideStrCopyN(name, part, n);
    }
    name[n] = 0;
    return RESULT_OK;
}

// Names a net file serves; a wide one is compared in wide characters.
bool IsUrl(const char* name, bool wide) {
    if (!wide)
        return NetIsUrl(name);
    static const char* const kSchemes[] = {"http://", "http:\\\\", "https://", "https:\\\\", "mms://", "mms:\\\\"};
    for (const char* scheme : kSchemes) {
        // Ten units hold the longest scheme, which has eight characters. Just the first n units
        // are compared, so whatever follows the scheme in the name does not matter.
        uint16_t prefix[10] = {};
        int n = 0;
        for (; scheme[n]; ++n)
            prefix[n] = uint8_t(scheme[n]);
        if (TonalWideStrCmpNI(reinterpret_cast<const uint16_t*>(name), prefix, n) == 0)
            return true;
    }
    return false;
}

// Arguments that stay the same for all sub-sounds of one parent. The pointers are borrowed except
// for the codec, which MakeParent takes over: it ends up with the parent or is released.
struct ParentMaking {
    SystemI* system;
    Codec* codec;
    const char* data;  // the caller's memory played in place
    uint32_t mode;
    const TonalCreateSoundExInfo* info;
    int32_t count;
    bool user;  // the caller fills the sub-sounds; the codec has none of its own
};

// One sub-sound of the parent: made, described, and loaded from the codec
// sought to it unless the caller fills it.
TonalResult MakeSubsample(const ParentMaking& m, Sample* parent, int32_t index, const CodecWaveFormat& wave) {
    SystemI* system = m.system;
    // createSoundCore checks the channel count of the first format alone when it builds a sample,
    // so each sub-sound is checked again here.
    if (wave.channels > system->maxInputChannels)
        return RESULT_TOO_MANY_CHANNELS;
    uint32_t mode = m.mode;
    // The caller's loop bits win, then the codec's, and looping is off when neither says anything.
    if (!(mode & MODE_LOOP_BITS))
        mode |= (wave.mode & MODE_LOOP_BITS) ? (wave.mode & MODE_LOOP_BITS) : MODE_LOOP_OFF;
    // Compressed playback is kept for these three formats. One sub-sound in another format clears
    // the bit on the parent as well as on itself.
    if ((mode & MODE_COMPRESSED) && wave.format != SOUND_FORMAT_ADPCM64 && wave.format != SOUND_FORMAT_BYTES1 &&
        wave.format != SOUND_FORMAT_BYTES2) {
        mode &= ~uint32_t(MODE_COMPRESSED);
        parent->mode &= ~uint32_t(MODE_COMPRESSED);
    }
    if ((mode & MODE_MEMORY_POINT) &&
        (!m.codec->description.canPlayInPlace || m.codec->description.canPlayInPlace(&m.codec->state) != RESULT_OK))
        return RESULT_MEMORY_CANT_POINT;
    Sample* sub = nullptr;
    // The output makes the sample when the mode allows it and it has a routine for it. Otherwise a
    // software sample is made and the mode is rewritten to match, so HARDWARE and SOFTWARE are not
    // both set.
    TonalResult result = !(mode & MODE_SOFTWARE) && system->output->description.createSample
                             ? system->output->description.createSample(&system->output->state, mode, &wave, &sub)
                             : SampleSoftware::Create(system, (mode & ~MODE_HARDWARE) | MODE_SOFTWARE, &wave, &sub);
    if (result != RESULT_OK)
        return result;
    sub->attach();
    // The slot is filled before the later steps that can fail, so MakeParent still reaches this
    // sub-sound through the parent to clear its codec pointer.
    parent->subsounds[index] = sub;
    ++parent->occupiedSubsounds;
    sub->parent = parent;
    sub->subsoundIndex = index;
    sub->type = parent->type;
    sub->minDistance = parent->minDistance;
    sub->maxDistance = parent->maxDistance;
    sub->userData = parent->userData;
    sub->defaultFrequency = float(wave.frequency);
    sub->speakerMask = parent->speakerMask;
    if (wave.name[0] && !(mode & MODE_NO_NAME)) {
        char name[SOUND_NAME_MAX];
        TonalStrCopyBounded(name, wave.name, SOUND_NAME_MAX);
        if (!(sub->name = TonalStrDup(name)))
            return RESULT_MEMORY;
    }
    sub->takeLoop(wave);
    sub->openState = OPENSTATE_READY;
    // A sub-sound the caller fills ends here: it gets no codec pointer and no data is read for it.
    if (m.user)
        return sub->setMode(mode & MODE_LOOP_BITS);
    Codec* codec = m.codec;
    sub->codec = codec;
    if (codec->description.soundCreated)
        codec->description.soundCreated(&codec->state, index, sub);
    // All sub-sounds share one codec, whose position is wherever the previous one left it. It has
    // to be reset and moved to the start of this one before any data is read.
    CodecReset(codec);
    result = CodecSetPosition(codec, index, 0, TIMEUNIT_PCM);
    if (result == RESULT_OK && !(mode & MODE_OPEN_ONLY)) {
        if (mode & MODE_MEMORY_POINT) {
            result = sub->setData(const_cast<char*>(m.data) + codec->dataOffset);
        } else {
            uint32_t read = 0;
            result = LoadSampleData(sub, &read);
            // The loop must not run past the data that arrived. With a start of 1000 and a length
            // of 9000, reading 8000 samples leaves 7000, and reading 500 leaves 0.
            if (result == RESULT_OK && read < sub->loopStart + sub->loopLength)
                sub->loopLength = read > sub->loopStart ? read - sub->loopStart : 0;
        }
    }
    if (result == RESULT_OK)
        result = sub->setMode(mode & MODE_LOOP_BITS);
    // Reaching the end of the file while seeking or loading still leaves a usable sub-sound.
    return result == RESULT_FILE_EOF ? RESULT_OK : result;
}

// A parent without data of its own and one sample per included sub-sound.
// The codec stays with the parent only when the file stays open.
TonalResult MakeParent(const ParentMaking& m, const CodecWaveFormat& wave, Sample* given, Sample** out) {
    // The codec is used up on every path through here, success or failure, so the caller must not
    // release it after the call.
    Codec* codec = m.codec;
    TonalResult result = SoundCheckInclusion(m.info, m.count);
    Sample* parent = given;
    if (result == RESULT_OK && !parent) {
        // A software sample without data of its own: its sentence's wavetable reads the sub-sounds.
        void* memory = TONAL_CALLOC(sizeof(SampleSoftware));
        parent = memory ? new (memory) SampleSoftware(m.system) : nullptr;
        result = parent ? RESULT_OK : RESULT_MEMORY;
        if (parent)
            parent->attach();
    }
    if (result == RESULT_OK) {
        // The slots have to start out null, since excluded sub-sounds are recognised later by
        // their empty slot.
        parent->subsounds = SoundAllocSubsoundSlots(m.count);
        result = parent->subsounds ? RESULT_OK : RESULT_MEMORY;
    }
    if (result != RESULT_OK) {
        codec->release();
        // A parent that came from the loader stays with the loader; one made here has no other
        // owner yet.
        if (parent && !given)
            parent->release(true);
        return result;
    }
    parent->numSubsounds = m.count;
    parent->mode = (m.mode & MODE_LOOP_BITS) ? m.mode : m.mode | MODE_LOOP_OFF;
    parent->format = wave.format;
    parent->channels = wave.channels;
    parent->type = codec->type;
    parent->defaultFrequency = float(wave.frequency);
    parent->minDistance = m.system->distanceFactor;
    parent->maxDistance = m.system->distanceFactor * 10000.0f;
    parent->userData = m.info ? m.info->userData : nullptr;
    parent->speakerMask = SpeakerMaskOf(m.info);
    // Sub-sounds that are opened without loading still need the codec for later reads. In the
    // other cases the data is already in place or comes from the caller.
    const bool keepCodec = !m.user && (m.mode & MODE_OPEN_ONLY);
    parent->codec = keepCodec ? codec : nullptr;
    for (int32_t i = 0; i < m.count && result == RESULT_OK; ++i) {
        // A skipped sub-sound keeps its number. Including 2 and 5 out of 8 fills slots 2 and 5 and
        // leaves the rest null.
        if (!SoundIncludes(m.info, i))
            continue;
        // Caller-filled sub-sounds keep this copy of the common format, while the codec's own ones
        // have it replaced by their individual description.
        CodecWaveFormat own = wave;
        if (!m.user)
            result = codec->description.getWaveFormat(&codec->state, i, &own);
        if (result == RESULT_OK)
            result = MakeSubsample(m, parent, i, own);
    }
    if (!keepCodec) {
        // The pointers are cleared before the codec is released, or the sub-sounds would point at
        // a codec that is gone. This also runs after a failure halfway, hence the test for empty
        // slots.
        for (int32_t i = 0; i < m.count; ++i)
            if (parent->subsounds[i])
                parent->subsounds[i]->codec = nullptr;
        codec->release();
    }
    if (result != RESULT_OK) {
        if (!given)
            parent->release(true);
        return result;
    }
    *out = parent;
    return RESULT_OK;
}

}  // namespace

// Checks what can be judged without opening anything. The result pointer is cleared once the
// arguments allow it, so later failures leave null rather than an old pointer.
TonalResult SystemI::createSound(const char* nameOrData, uint32_t mode, TonalCreateSoundExInfo* info,
                                 SoundI** out) {
    if (!initialised)
        return RESULT_UNINITIALIZED;
    if (!out || (!nameOrData && !(mode & MODE_USER)))
        return RESULT_INVALID_PARAM;
    *out = nullptr;
    // createSoundCore reads the output's hardware voice counts for any sound not forced into
    // software, so there has to be an output.
    if (!(mode & MODE_SOFTWARE) && !output)
        return RESULT_OUTPUT_NO_HARDWARE;
    if ((mode & MODE_HARDWARE) && (mode & MODE_MEMORY_POINT) && !(mode & MODE_STREAM))
        return RESULT_NEEDS_SOFTWARE;
    // The size must match this build's structure exactly, since the fields are read by their place
    // in it.
    if (info && info->size != int32_t(sizeof(TonalCreateSoundExInfo)))
        return RESULT_INVALID_PARAM;
    if (mode & MODE_NONBLOCKING)
        return AsyncCreateSound(this, nameOrData, mode, info, out);
    return createSoundCore(nameOrData, mode, info, false, out);
}

// Does the real work for both direct and loader calls. With fromLoader set, *out holds the
// loader's sound on entry, and its kind, stream or sample, must suit what the data turns out to
// need.
TonalResult SystemI::createSoundCore(const char* nameOrData, uint32_t mode, TonalCreateSoundExInfo* info,
                                     bool fromLoader, SoundI** out) {
    // The loader's sound is filled in place and stays its own on failure.
    SoundI* given = fromLoader ? *out : nullptr;
    if (!fromLoader)
        *out = nullptr;
    // Taken before the first allocation so that finish can charge the sound with what was used
    // since.
    TonalMemMark memory;
    TonalMemSnapshot(&memory);
    if (mode & MODE_STREAM)
        mode &= ~(MODE_CREATE_SAMPLE | MODE_COMPRESSED);
    // The order of these two steps matters. A 2D sound with a rolloff bit loses that bit first;
    // the other way round it would be turned into a 3D sound as well.
    if (mode & MODE_2D)
        mode &= ~MODE_3D_ONLY;
    if (mode & MODE_3D_ONLY)
        mode |= MODE_3D;
    // An output without hardware voices of the wanted kind turns the request into a software one
    // instead of failing it.
    if (!(mode & MODE_SOFTWARE)) {
        const int32_t hardware = (mode & MODE_3D) ? output->hardware3D : output->hardware2D;
        if (hardware <= 0)
            mode = (mode & ~MODE_HARDWARE) | MODE_SOFTWARE;
    }
    // Such data carries no description of its own. Passing this test also guarantees that info is
    // present wherever a MODE_USER path reads it further down.
    if ((mode & (MODE_USER | MODE_RAW)) &&
        (!info || info->format == SOUND_FORMAT_NONE || info->numChannels < 1 || info->defaultFrequency == 0))
        return RESULT_INVALID_PARAM;

    File* file = nullptr;
    bool net = false;
    if (mode & (MODE_MEMORY | MODE_MEMORY_POINT)) {
        file = MakeFile<MemoryFile>();
    } else if (mode & MODE_USER) {
        file = MakeFile<NullFile>();
        // With RAW left on, Considered would look for the raw codec and never reach the user
        // codec.
        mode &= ~MODE_RAW;
    } else if (info && info->fileOpen && info->fileClose && info->fileRead && info->fileSeek) {
        // All four routines are needed; with any one missing the name is treated as a URL or a
        // path on disk.
        file = MakeFile<UserFile>(UserFileRoutines{info->fileOpen, info->fileClose, info->fileRead, info->fileSeek});
    } else if (IsUrl(nameOrData, mode & MODE_UNICODE)) {
        file = MakeFile<NetFile>();
        net = true;
    } else {
        file = MakeFile<DiskFile>();
    }
    if (!file)
        return RESULT_MEMORY;
    file->system = this;
    if (net && given)
        given->openState = OPENSTATE_CONNECTING;
    // Probing a stream reads through a buffer of this call; the stream's own,
    // sized from its format, replaces it once the stream is made.
    alignas(16) uint8_t borrowed[PROBE_BUFFER];
    if ((mode & MODE_STREAM) && !(mode & MODE_USER) && file->blockSize >= 1 && file->blockSize <= PROBE_BUFFER)
        file->buffer = borrowed;
    TonalResult result = TonalFileOpen(file, nameOrData, info ? info->length : 0, mode & MODE_UNICODE,
                                       info ? info->key : nullptr);
    if (net && given && result == RESULT_OK)
        given->openState = OPENSTATE_BUFFERING;
    if (result == RESULT_OK && info && info->fileOffset)
        result = TonalFileSeek(file, int32_t(info->fileOffset), 0);
    if (result != RESULT_OK) {
        FreeFile(file);
        return result;
    }

    // The first registered codec that opens the data has it, with the tags
    // the tag reader found before it.
    Codec* codec = nullptr;
    TagList* tags = nullptr;
    int32_t count = 0;
    PluginFactoryGetNumCodecs(plugins, &count);
    // This stands when no codec was suitable at all, so the caller hears of an unknown format.
    result = RESULT_FORMAT;
    for (int32_t i = 0; i < count && !codec; ++i) {
        CodecDescription* d = nullptr;
        PluginFactoryGetCodec(plugins, i, &d);
        if (!d || !Considered(d, mode, info))
            continue;
        Codec* trying = nullptr;
        result = PluginFactoryCreateCodec(plugins, d, &trying);
        if (result != RESULT_OK)
            break;
        trying->file = file;
        trying->state.fileHandle = file;
        file->getSize(&trying->state.fileSize);
        trying->mode = mode;
        trying->system = this;
        // The codec tried before may have read from the file, so each one starts again at the
        // caller's offset.
        TonalFileSeek(file, int32_t(info ? info->fileOffset : 0), 0);
        result = trying->description.open(&trying->state, mode, info);
        if (result == RESULT_OK) {
            codec = trying;
            break;
        }
        trying->file = nullptr;  // the file goes on to the next codec
        // The tag reader does not take the data but leaves its tags behind. The first list is kept
        // as it is and later ones are merged into it. The codec's pointer is then cleared, so its
        // release cannot free a list that is in use here.
        if (trying->type == CODEC_TYPE_TAG_READER && trying->tags) {
            if (tags) {
                TagListMerge(tags, trying->tags);
                TagListFree(trying->tags);
            } else {
                tags = trying->tags;
            }
            trying->tags = nullptr;
        }
        trying->release();
        // Only "not my format" and a file too short for this codec let the search go on. Other
        // errors, such as lack of memory, end it and are returned as they are.
        if (result != RESULT_FORMAT && result != RESULT_FILE_EOF)
            break;
        result = RESULT_FORMAT;
    }
    if (codec && !codec->tags) {
        codec->tags = tags;
    } else {
        if (codec && tags)
            TagListMerge(codec->tags, tags);
        TagListFree(tags);
    }
    // The file is closed here only because no codec took it. From now on it goes with the codec,
    // and later error paths release the codec alone.
    if (!codec) {
        TonalFileClose(file);
        FreeFile(file);
        return result;
    }
    // Read now because a fully loaded sample has given up its codec by the time finish runs.
    char title[SOUND_NAME_MAX] = {};
    ReadTitle(codec, title);
    // A made sound is named and handed out; a name it cannot have fails it.
    auto finish = [&](SoundI* made) {
        ReadTitle(made->codec, title);  // a stream's first buffer may have brought one
        TonalResult named = NameSound(made, title, nameOrData, mode);
        if (named != RESULT_OK) {
            // On failure the loader keeps its own sound, while one made by this call would
            // otherwise be lost.
            if (!given)
                made->release(true);
            return named;
        }
        if (info && info->initialSoundGroup)
            made->setSoundGroup(static_cast<SoundGroupI*>(info->initialSoundGroup));
        if (!fromLoader)
            made->openState = OPENSTATE_READY;
        made->memoryUsed += TonalMemUsedSince(&memory);
        *out = made;
        return RESULT_OK;
    };

    CodecWaveFormat wave = {};
    // A failure from here on is carried in result. The steps below are skipped once it is set, and
    // control reaches the single place before the sample is filled in that releases the codec.
    result = codec->description.getWaveFormat ? codec->description.getWaveFormat(&codec->state, 0, &wave)
                                              : CodecDefaultGetWaveFormat(&codec->state, 0, &wave);
    if (result == RESULT_OK && (mode & MODE_USER)) {
        wave.format = info->format;
        wave.channels = info->numChannels;
        wave.frequency = info->defaultFrequency;
        // The caller gives the length in bytes: 176400 bytes of 16-bit stereo are 44100 samples.
        result = TonalBytesToSamples(info->length, &wave.lengthPcm, uint32_t(info->numChannels), info->format);
    }
    if (result == RESULT_OK && wave.channels > maxInputChannels)
        result = RESULT_TOO_MANY_CHANNELS;
    const int32_t codecSubsounds = codec->state.numSubsounds;
    const int32_t userSubsounds = (mode & MODE_USER) ? info->numSubsounds : 0;
    if (result == RESULT_OK && (userSubsounds < 0 || codecSubsounds < 0))
        result = RESULT_INVALID_PARAM;
    // A codec can ask to be streamed, unless the caller insisted on a sample or the loader's sound
    // is already one.
    if (result == RESULT_OK && codec->description.preferStream && !(mode & MODE_CREATE_SAMPLE) &&
        (!given || given->isStream()))
        mode |= MODE_STREAM;
    // A stream's ring holds the most channels of any of its sub-sounds.
    for (int32_t i = 1; result == RESULT_OK && (mode & MODE_STREAM) && i < codecSubsounds; ++i) {
        // The first sub-sound is already in wave, so the loop starts at 1. With 1, 2 and 6
        // channels the stream is made for 6.
        CodecWaveFormat other = {};
        result = codec->description.getWaveFormat(&codec->state, i, &other);
        if (result == RESULT_OK && other.channels > maxInputChannels)
            result = RESULT_TOO_MANY_CHANNELS;
        if (result == RESULT_OK && other.channels > wave.channels)
            wave.channels = other.channels;
    }
    // The loader made its sound before the format was known, and a sample cannot be turned into a
    // stream or the reverse.
    if (result == RESULT_OK && given && given->isStream() != bool(mode & MODE_STREAM))
        result = RESULT_FORMAT;
    if (result == RESULT_OK && (mode & MODE_STREAM)) {
        if (!(mode & (MODE_2D | MODE_3D)))
            mode |= MODE_2D;
        SoundI* made = given;
        result = softwareOutput ? StreamCreate(this, codec, &wave, mode | MODE_SOFTWARE, info, &made)
                                : RESULT_NEEDS_SOFTWARE;
        if (result != RESULT_OK)
            return result;  // the codec went with the stream
        return finish(made);
    }
    Sample* sample = static_cast<Sample*>(given);
    if (!(mode & (MODE_2D | MODE_3D)))
        mode |= MODE_2D;
    // The caller's count takes precedence over the codec's, and sub-sounds filled by the caller
    // are put into software.
    if (result == RESULT_OK && (userSubsounds > 0 || codecSubsounds > 0)) {
        const bool user = userSubsounds > 0;
        const ParentMaking making = {this,
                                     codec,
                                     nameOrData,
                                     user ? (mode & ~MODE_HARDWARE) | MODE_SOFTWARE : mode,
                                     info,
                                     user ? userSubsounds : codecSubsounds,
                                     user};
        Sample* parent = nullptr;
        result = MakeParent(making, wave, sample, &parent);
        if (result != RESULT_OK)
            return result;
        return finish(parent);
    }
    // This comes after the parent's branch so that each sub-sound can still take the loop bits of
    // its own format.
    if (!(mode & MODE_LOOP_BITS))
        mode |= (wave.mode & MODE_LOOP_BITS) ? (wave.mode & MODE_LOOP_BITS) : MODE_LOOP_OFF;
    if (result == RESULT_OK) {
        // For the loader the pointer passed in is its existing sound, to be filled in place;
        // otherwise it is null and a new sample comes back.
        if (!(mode & MODE_SOFTWARE) && output->description.createSample)
            result = output->description.createSample(&output->state, mode, &wave, &sample);
        else
            result = softwareOutput || (mode & MODE_SOFTWARE) ? SampleSoftware::Create(this, mode, &wave, &sample)
                                                              : RESULT_NEEDS_SOFTWARE;
    }
    if (result != RESULT_OK) {
        codec->release();
        return result;
    }
    sample->defaultFrequency = float(wave.frequency);
    sample->type = codec->type;
    sample->minDistance = distanceFactor;
    sample->maxDistance = distanceFactor * 10000.0f;
    sample->userData = info ? info->userData : nullptr;
    sample->pcmRead = info && (mode & MODE_USER) ? info->pcmRead : nullptr;
    sample->pcmSetPosition = info && (mode & MODE_USER) ? info->pcmSetPosition : nullptr;
    sample->speakerMask = SpeakerMaskOf(info);
    // Sets the loop points from the format, so it has to come before the loading step that
    // shortens the loop to the samples read.
    sample->takeLoop(wave);
    sample->codec = codec;
    if (!given)
        sample->attach();
    if (codec->description.soundCreated)
        codec->description.soundCreated(&codec->state, 0, sample);
    if (!(mode & MODE_OPEN_ONLY) && !(mode & MODE_MEMORY_POINT)) {
        uint32_t read = 0;
        result = LoadSampleData(sample, &read);
        if (result == RESULT_OK && read < sample->loopStart + sample->loopLength)
            sample->loopLength = read > sample->loopStart ? read - sample->loopStart : 0;
    } else if (mode & MODE_MEMORY_POINT) {
        result = sample->setData(const_cast<char*>(nameOrData) + codec->dataOffset);
    }
    // Once the data is in place the codec has done its work. A sound opened without loading keeps
    // it for later reads.
    if (!(mode & MODE_OPEN_ONLY)) {
        sample->codec = nullptr;
        codec->release();
    }
    if (result != RESULT_OK) {
        if (!given)
            sample->release(true);
        return result;
    }
    sample->setMode(mode & MODE_LOOP_BITS);
    return finish(sample);
}

}  // namespace tonal
