/*
 * Plays a sound by decoding it piece by piece into a short sample, the ring, which voices loop for
 * ever while a repeated pass overwrites the parts already heard. StreamCreate sizes the ring and
 * normally fills it once; a channel then goes through StreamWrapVoices, prepareSound and start,
 * after which StreamSystemPass calls refill until the end or a stop. Decoding runs ahead of
 * hearing, so the stream keeps decodePos and loopCount for the decoder, and the voice keeps
 * playPos and loopCountLeft for the listener. A stream with sub-sounds has a second stream that
 * shares its ring and codec, so filling the ring for one makes the other unprepared. Locks nest in
 * the order list, stream, update.
 */
#include "external/src/tonal/src/tonal_stream.h"

#include <cstring>
#include <new>

#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_async.h"
#include "external/src/tonal/src/tonal_channeli.h"
#include "external/src/tonal/src/tonal_codec.h"
#include "external/src/tonal/src/tonal_file.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_sample_software.h"
#include "external/src/tonal/src/tonal_section_lock.h"
#include "external/src/tonal/src/tonal_soundgroupi.h"
#include "external/src/tonal/src/tonal_string.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/win32/src/tonal_os.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_stream"

namespace tonal {

namespace {

// A negative count loops for ever, because readRing and refill only count down values above 0.
// With a count of 2 the loop is heard three times: two jumps back bring the count to 0, and the
// last round runs on to the end of the sound.
bool Loops(uint32_t mode, int32_t count) {
    return (mode & MODE_LOOP_NORMAL) && count != 0;
}

// The current sentence entry's sub-sound, sought to `offset`; an empty slot holds nothing.
TonalResult startEntry(Stream* stream, uint32_t offset) {
    // Expects sentenceCursor to be set already; `offset` counts from the start of the entry, not
    // of the sentence.
    const int32_t index = stream->sentence[stream->sentenceCursor].index;
    SoundI* sub = stream->subsounds[index];
    if (!sub)
        return RESULT_OK;
    // The shared sub-sound stream stands for many indices, so it has to take on this entry's
    // format and length before the comparison below means anything. A sound of its own in the slot
    // already carries its description.
    if (sub == stream->subsoundStream) {
        TonalResult result = static_cast<Stream*>(sub)->describe(index);
        if (result != RESULT_OK)
            return result;
    }
    // The ring has one fixed format and its bytes are written without conversion, so an entry that
    // differs is refused before any of its data is read.
    if (sub->format != stream->format || sub->channels != stream->channels)
        return RESULT_FORMAT;
    return sub->seekData(offset);
}

// A failed open counts as settled; otherwise the wait in release would not end for a stream that
// could not be opened.
bool Busy(const SoundI* sound) {
    return (sound->openState != OPENSTATE_READY && sound->openState != OPENSTATE_ERROR) ||
           (sound->flags & SOUND_FLAG_READING);
}

// A voice playing elsewhere lets go of its ring.
void StopElsewhere(ChannelStream& voice, ChannelI* channel) {
    // The parent pointer can be out of date, so the channel is stopped only if its first voice is
    // still this one. Otherwise a channel that has since moved on to another sound would be cut
    // off.
    if (voice.realCount && voice.parent && voice.parent != channel && voice.parent->realCount &&
        voice.parent->real[0] == &voice)
        voice.parent->stop();
}

}  // namespace

void StreamRingSize(uint32_t b, uint32_t d, uint32_t* block, uint32_t* ring) {
    // Both sizes are in samples. A zero is replaced before it is used as a divisor below: no
    // decode size becomes 1, and no codec block becomes the decode size.
    if (d == 0)
        d = 1;
    if (b == 0)
        b = d;
    // Small codec blocks are grouped into whole multiples of at least 256 samples: for 100, (100 +
    // 255) / 100 is 3, giving 300.
    if (b < 256)
        b *= (b + 255) / b;
    // The ring is rounded down to whole blocks and holds at least two, so one can be refilled
    // while the other plays. With a block of 300, a decode size of 1000 gives a ring of 900, and
    // 400 gives 300, which is raised to 600.
    uint32_t length = b * (d / b);
    if (length <= b)
        length = 2 * b;
    *block = b;
    *ring = length;
}

StreamLocks::StreamLocks(SystemI* system, uint32_t which) {
    // Bit i of `which` selects entry i, and the walk enters them in this order whatever the caller
    // asks for. Two threads that take several locks through this class therefore cannot wait for
    // each other. A lock that does not exist is passed over.
    TonalCritSection* const order[3] = {system->streamListLock, system->streamLock, system->streamUpdateLock};
    for (int i = 0; i < 3; ++i) {
        if ((which >> i & 1) && order[i]) {
            TonalCritSectionEnter(order[i]);
            held_[count_++] = order[i];
        }
    }
}

// Leaves in reverse order and counts down to 0, so a second call does nothing. A caller may thus
// let go early, as stopEx does before it needs the list lock.
void StreamLocks::leave() {
    while (count_ > 0)
        TonalCritSectionLeave(held_[--count_]);
}

// Stream ---------------------------------------------------------------------------

Stream::Stream(SystemI* owner) : SoundI(owner) {
    streamsLink.owner = this;
    channel.stream = this;
}

TonalResult Stream::release(bool freeThis) {
    // A release that is already under way is not entered a second time.
    if (flags & SOUND_FLAG_RELEASING)
        return RESULT_INVALID_HANDLE;
    // The channels and then the loader let go of the ring before it goes; the
    // loader may be filling it for the sub-sound stream.
    TonalResult result = system->stopChannelsOfSound(this);
    // Nothing has been taken apart yet at this point, so a failed stop leaves the stream whole.
    if (result != RESULT_OK)
        return result;
    // The sub-sound stream points to itself through subsoundStream; without the second test it
    // would be treated as its own child here.
    Stream* sub = subsoundStream && subsoundStream != this ? static_cast<Stream*>(subsoundStream) : nullptr;
    for (Stream* s : {this, sub})
        if (s && s->request)
            s->request->cancelled = 1;
    // The loader reads through pointers to the stream and its ring, so both streams must have come
    // to rest before anything is freed. The cancel marks are set first to keep this wait short.
    while (Busy(this) || (sub && Busy(sub)))
        TonalSleep(2);
    Enter(system->streamListLock);
    streamsLink.unlink();
    Leave(system->streamListLock);
    if (parent && parent->subsoundStream == this) {
        // Released on its own: the parent keeps its ring and codec, without sub-sounds.
        SectionLock hold(system->streamLock);
        // One sub-sound stream fills many slots of the parent, so the whole table is searched and
        // each matching slot is emptied and counted off.
        for (int32_t i = 0; i < parent->numSubsounds; ++i) {
            if (parent->subsounds[i] == this) {
                parent->subsounds[i] = nullptr;
                --parent->occupiedSubsounds;
            }
        }
        parent->subsoundStream = nullptr;
        // The ring belongs to the parent; clearing the pointer keeps the release below from
        // freeing it while the parent still uses it.
        streamSample = nullptr;
    }
    // The ring is about to be freed here, by its owner. The sub-sound stream must not keep the
    // pointer, or its own release would free the ring again.
    if (sub)
        sub->streamSample = nullptr;
    if (streamSample)
        streamSample->release(true);
    streamSample = nullptr;
    return SoundI::release(freeThis);
}

// A stream cannot play backwards: a ping-pong loop loops forwards.
TonalResult Stream::setMode(uint32_t bits) {
    // The bit is changed before the base class stores the mode, so code that later reads
    // stream->mode, such as readRing and ChannelStream::setMode, sees a forward loop.
    if (bits & MODE_LOOP_BIDI)
        bits = (bits & ~uint32_t(MODE_LOOP_BIDI)) | MODE_LOOP_NORMAL;
    return SoundI::setMode(bits);
}

// Fills `count` samples of the ring from `ringPos`, wrapping at its end, and moves decodePos on.
// Each turn of the loop decodes one piece that crosses neither the ring's end, the loop or sound
// end, nor the end of a sentence entry. With singlePass the first end of data returns
// RESULT_FILE_EOF, without looping and without adding silence.
TonalResult Stream::readRing(uint32_t ringPos, uint32_t count, bool singlePass) {
    // Sub-sound and sentence changes wait for the walk to finish.
    SectionLock hold(system->streamLock);
    // A sub-sound unlike the ring's format cannot be played through it.
    if (!streamSample || streamSample->format != format || streamSample->channels != channels)
        return RESULT_FORMAT;
    const uint32_t ring = streamSample->length;
    TonalResult result = RESULT_OK;
    uint32_t done = 0;
    // The loop went back to its start and nothing has been decoded since: a
    // loop whose start lies past the data the file has would go round for ever.
    bool emptyLoop = false;
    // Once STREAM_FINISHED is set this loop is skipped, so later calls write nothing but silence
    // until a seek clears the flag.
    while (done < count && !(streamFlags & STREAM_FINISHED)) {
        // In a ring of 900, a request for 300 samples from 800 becomes a piece of 100 at 800 and
        // then one of 200 at 0. Because a piece stops at the ring's end, the locked range is one
        // run and only `first` is filled.
        const uint32_t at = (ringPos + done) % ring;
        uint32_t piece = count - done < ring - at ? count - done : ring - at;
        const bool looping = Loops(mode, loopCount);
        // While loops are left the data ends at the loop end, afterwards at the end of the sound.
        // An end of 0 means the length is unknown; then no limit is set and a short read marks the
        // end.
        const uint32_t end = looping ? loopStart + loopLength : length;
        if (end) {
            // A decode position at or past the end gives 0 rather than a huge unsigned number; a
            // piece of 0 then goes straight to the end handling below.
            const uint32_t left = end > uint32_t(decodePos) ? end - uint32_t(decodePos) : 0;
            piece = piece < left ? piece : left;
        }
        SoundI* source = this;
        if (sentence) {
            // The entry's sub-sound supplies the data; its end moves on to the next entry.
            const uint32_t entryEnd = sentenceStart + sentence[sentenceCursor].length;
            // decodePos counts through the whole sentence, so the next entry starts where this
            // one's length ends. The last entry is not left here; its end is the end of the
            // sentence or of the loop.
            if (uint32_t(decodePos) >= entryEnd && sentenceCursor + 1 < sentenceCount) {
                sentenceStart = entryEnd;
                ++sentenceCursor;
                result = startEntry(this, 0);
                if (result != RESULT_OK)
                    return result;
                continue;
            }
            const uint32_t entryLeft = entryEnd > uint32_t(decodePos) ? entryEnd - uint32_t(decodePos) : 0;
            piece = piece < entryLeft ? piece : entryLeft;
            source = subsounds[sentence[sentenceCursor].index];
            if (!source)
                piece = 0;
        }
        uint32_t got = 0;
        if (piece > 0) {
            uint32_t offset = 0, bytes = 0, firstLength = 0, secondLength = 0;
            void *first = nullptr, *second = nullptr;
            TonalSamplesToBytes(at, &offset, uint32_t(channels), format);
            TonalSamplesToBytes(piece, &bytes, uint32_t(channels), format);
            result = streamSample->lock(offset, bytes, &first, &second, &firstLength, &secondLength);
            if (result != RESULT_OK)
                return result;
            uint32_t read = 0;
            result = source->readData(first, firstLength, &read);
            streamSample->unlock(first, second, firstLength, secondLength);
            TonalBytesToSamples(read, &got, uint32_t(channels), format);
            if (result != RESULT_OK && result != RESULT_FILE_EOF)
                return result;
            // A read that ends early still counts: the samples it did give are kept, and the next
            // turn or the end handling goes on right behind them.
            lastDecodePos = decodePos;
            decodePos += int32_t(got);
            done += got;
            // Samples decoded since the last jump back prove that the loop holds data, so a
            // further jump is allowed.
            emptyLoop = emptyLoop && got == 0;
            if (got == piece)
                continue;
            if (sentence && uint32_t(decodePos) < sentenceStart + sentence[sentenceCursor].length &&
                sentenceCursor + 1 < sentenceCount) {
                // A sub-sound shorter than its entry: the next entry follows straight on.
                decodePos = int32_t(sentenceStart + sentence[sentenceCursor].length);
                continue;
            }
        }
        // The loop end or the end of the data.
        if (singlePass)
            return RESULT_FILE_EOF;
        if (!looping || emptyLoop) {
            streamFlags |= STREAM_FINISHED;
            break;
        }
        // Set before the jump and cleared by the first samples that arrive. If the end is reached
        // again with it still set, the stream finishes instead of looping.
        emptyLoop = true;
        decodePos = int32_t(loopStart);
        result = sentence ? seekSentence(loopStart) : seekData(loopStart);
        if (result != RESULT_OK)
            return result;
        // This counts loops as they are decoded, which is earlier than they are heard; a count of
        // -1 stays as it is.
        if (loopCount > 0)
            --loopCount;
    }
    if (done < count) {
        // The rest is silence, at most the whole ring.
        const uint32_t rest = count - done < ring ? count - done : ring;
        // The ring keeps going round after the last data, so old samples left here would be heard
        // again. A failed lock only ends the clearing; the decoded part is still good and the call
        // succeeds.
        for (uint32_t cleared = 0; cleared < rest;) {
            const uint32_t at = (ringPos + done + cleared) % ring;
            const uint32_t piece = rest - cleared < ring - at ? rest - cleared : ring - at;
            uint32_t offset = 0, bytes = 0, firstLength = 0, secondLength = 0;
            void *first = nullptr, *second = nullptr;
            TonalSamplesToBytes(at, &offset, uint32_t(channels), format);
            TonalSamplesToBytes(piece, &bytes, uint32_t(channels), format);
            if (streamSample->lock(offset, bytes, &first, &second, &firstLength, &secondLength) != RESULT_OK)
                break;
            memset(first, 0, firstLength);
            streamSample->unlock(first, second, firstLength, secondLength);
            cleared += piece;
        }
    }
    return RESULT_OK;
}

// `samples` counts from the start of the sentence. With entries of 1000 and 500, position 1200 is
// entry 1 with sentenceStart 1000, and its sub-sound is sought to 200.
TonalResult Stream::seekSentence(uint32_t samples) {
    uint32_t start = 0;
    sentenceCursor = sentenceEntryAt(samples, &start);
    sentenceStart = start;
    return startEntry(this, samples - start);
}

// Fills the whole ring from its first sample with whatever follows the present decode position, so
// the position has to be set first. Reaching the end of the data is no failure: a short sound
// simply fits into the ring.
TonalResult Stream::flush() {
    TonalResult result = readRing(0, streamSample->length, false);
    if (Stream* other = ringPartner())
        other->streamFlags |= STREAM_PREPARE;  // its data is gone from the ring
    streamFlags &= ~uint32_t(STREAM_PREPARE);
    flags &= ~uint32_t(SOUND_FLAG_SUBSOUNDS_CHANGED);
    return result == RESULT_FILE_EOF ? RESULT_OK : result;
}

bool Stream::seekable() const {
    return codec && codec->file && (codec->file->flags & FILE_SEEKABLE);
}

// Moves the decoder only; the ring keeps its old data until flush is called. The position counts
// from the start of the sound, or of the sentence if there is one.
TonalResult Stream::setStreamPosition(uint32_t position, uint32_t unit) {
    uint32_t samples = 0;
    TonalResult result = toSamples(position, unit, &samples);
    if (result != RESULT_OK)
        return result;
    // With loops left, the last position that can be reached is the final sample of the loop: a
    // start of 1000 and a length of 500 allow up to 1499. Without them it is the last sample of
    // the sound, and an unknown length is not checked.
    const uint32_t last = Loops(mode, loopCount) ? loopStart + loopLength - 1 : (length ? length - 1 : 0);
    if (length && samples > last)
        return RESULT_INVALID_PARAM;
    if (!seekable()) {
        // The ring still holds the start until the first refill; nothing else can be reached.
        if (samples != 0 || (streamFlags & STREAM_STREAMING))
            return RESULT_FILE_COULD_NOT_SEEK;
        return RESULT_OK;
    }
    // The decoder may have run to its end before this seek; with the flag left set, readRing would
    // give only silence from the new place.
    streamFlags &= ~uint32_t(STREAM_FINISHED);
    atStart = false;
    result = sentence ? seekSentence(samples) : seekData(samples);
    if (result != RESULT_OK)
        return result;
    decodePos = lastDecodePos = int32_t(samples);
    // Both streams of a shared ring note the start in one place, so that ChannelStream::start
    // finds it whichever of them it plays.
    ringOwner()->ringStart = samples;
    return RESULT_OK;
}

// The stream whose ringStart describes the ring: the parent for its sub-sound stream, otherwise
// the stream itself.
Stream* Stream::ringOwner() {
    return parent && parent->subsoundStream == this ? static_cast<Stream*>(parent) : this;
}

// The other stream that uses the same ring, seen from either side, or null when the ring is not
// shared.
Stream* Stream::ringPartner() const {
    if (subsoundStream && subsoundStream != this)
        return static_cast<Stream*>(subsoundStream);
    if (parent && parent->subsoundStream == this)
        return static_cast<Stream*>(parent);
    return nullptr;
}

// Turns the one sub-sound stream into sub-sound `index` by overwriting its format, length, loop
// and name. It fills no ring data, so callers follow it with a seek, or set
// SOUND_FLAG_SUBSOUNDS_CHANGED to have prepareSound do that.
TonalResult Stream::describe(int32_t index) {
    const SoundI* holder = parent ? parent : this;
    CodecWaveFormat wave = {};
    TonalResult result = holder->subsoundWave(index, &wave);
    if (result != RESULT_OK)
        return result;
    subsoundIndex = index;
    if (name) {
        // The codec's name may fill its whole array; the last byte is made a terminator before the
        // string is copied.
        wave.name[sizeof(wave.name) - 1] = 0;
        TonalStrCopyBounded(name, wave.name, SOUND_NAME_MAX);
    }
    format = wave.format;
    channels = wave.channels;
    defaultFrequency = float(wave.frequency);
    speakerMask = wave.channelMask;
    length = wave.lengthPcm;
    takeLoop(wave);
    streamFlags &= ~uint32_t(STREAM_FINISHED);
    atStart = false;
    return RESULT_OK;
}

// Describes, seeks and fills in that order, since the position is checked against the new length
// and loop. The stream lock is held throughout and entered again in readRing, so it must be a lock
// that its own thread can re-enter.
TonalResult Stream::standAt(int32_t index, uint32_t position) {
    SectionLock hold(system->streamLock);
    TonalResult result = describe(index);
    if (result == RESULT_OK)
        result = setStreamPosition(position, TIMEUNIT_PCM);
    if (result == RESULT_OK)
        result = flush();
    // Set last, because describe and setStreamPosition both clear it. selectSubsound relies on it
    // to skip work when this sub-sound already stands ready at its start.
    atStart = result == RESULT_OK && position == 0;
    return result;
}

TonalResult Stream::selectSubsound(int32_t index) {
    // Applies only to a sub-sound stream, which is the one that points to itself.
    if (subsoundStream != this)
        return RESULT_OK;
    selected = index;
    if (!(mode & MODE_NONBLOCKING)) {
        if (index == subsoundIndex)
            return RESULT_OK;
        // One decoder: what played the old sub-sound stops, and a play prepares the new one.
        TonalResult result = system->stopChannelsOfSound(this);
        if (result != RESULT_OK)
            return result;
        SectionLock hold(system->streamLock);
        result = describe(index);
        // The ring still holds the old sub-sound here. The flag makes the next prepareSound seek
        // to the start and fill the ring again.
        flags |= SOUND_FLAG_SUBSOUNDS_CHANGED;
        return result;
    }
    if (openState == OPENSTATE_SEEKING)
        return RESULT_NOT_READY;
    // The ring can be used as it is only if it was filled from the start of this sub-sound and
    // nothing has since been played, overwritten or changed.
    if (index == subsoundIndex && atStart && !(streamFlags & (STREAM_STREAMING | STREAM_PREPARE)) &&
        !(flags & SOUND_FLAG_SUBSOUNDS_CHANGED))
        return RESULT_OK;
    // The loader fills the shared ring anew: nothing may play from it meanwhile.
    TonalResult result = system->stopChannelsOfSound(parent ? parent : this);
    if (result != RESULT_OK)
        return result;
    // The request is made once and kept for later selections. It takes over the parent's creation
    // info where the parent has a request.
    if (!request) {
        request = static_cast<AsyncRequest*>(TONAL_CALLOC(sizeof(AsyncRequest)));
        if (!request)
            return RESULT_MEMORY;
        request->queueLink.init();
        request->queueLink.owner = this;
        if (parent && parent->request) {
            request->info = parent->request->info;
            request->infoGiven = parent->request->infoGiven;
        }
    }
    subsoundIndex = index;
    // The state changes before the request is queued, since the loader may start on it at once.
    // Set afterwards, this could overwrite the state the loader leaves behind.
    openState = OPENSTATE_SEEKING;
    if (parent)
        parent->openState = OPENSTATE_SEEKING;
    AsyncThread* thread = nullptr;
    result = AsyncGetThread(request, &thread);
    if (result == RESULT_OK)
        result = AsyncQueue(thread, this);
    if (result != RESULT_OK) {
        // Nothing will be loaded now: the sub-sound stream shows the error, while the parent goes
        // back to ready so that another selection can be tried.
        request->result = result;
        openState = OPENSTATE_ERROR;
        if (parent)
            parent->openState = OPENSTATE_READY;
    }
    return result;
}

// Stream voice ---------------------------------------------------------------------

void ChannelStream::wrap(ChannelI* owner) {
    // Puts this voice between the channel and its real voices: they move into realChannels, and
    // the channel is left with this one in slot 0. They have to be copied before the channel's
    // array is cleared, or they would be lost.
    realCount = owner->realCount;
    for (int32_t i = 0; i < realCount; ++i)
        realChannels[i] = owner->real[i];
    memset(owner->real, 0, sizeof(owner->real));
    owner->real[0] = this;
    owner->realCount = 1;
    system = owner->system;
    output = realChannels[0]->output;
    flags = (realChannels[0]->flags & ~REAL_STATE_BITS) | REAL_ALLOCATED;
    index = 0;
    initialised = 1;
    link.owner = this;
}

TonalResult ChannelStream::prepareSound(SoundI*) {
    ChannelReal::prepareSound(nullptr);
    // A parent's sentence may have moved the sub-sound stream on since the caller chose.
    if (stream->subsoundStream == stream && stream->subsoundIndex != stream->selected) {
        SectionLock hold(system->streamLock);
        TonalResult result = stream->describe(stream->selected);
        if (result != RESULT_OK)
            return result;
        stream->flags |= SOUND_FLAG_SUBSOUNDS_CHANGED;
    }
    // A stream played again starts from its beginning; one that only reached
    // its end while its first ring was filled plays that ring as it is.
    if ((stream->streamFlags & (STREAM_STREAMING | STREAM_PREPARE)) ||
        (stream->flags & SOUND_FLAG_SUBSOUNDS_CHANGED)) {
        // This comes before STREAM_STREAMING is cleared below. A source that cannot seek refuses
        // position 0 once the stream has been played, and the play fails here rather than starting
        // in the middle of the data.
        TonalResult result = stream->setStreamPosition(0, TIMEUNIT_PCM);
        if (result == RESULT_OK)
            result = stream->flush();
        if (result != RESULT_OK)
            return result;
    }
    stream->streamFlags &= ~uint32_t(STREAM_STREAMING);
    SampleSoftware* ring = stream->streamSample;
    // The real voices play the ring, not the stream: they see a sample of ring length that loops
    // from 0, and know nothing of the sound's own length or loop.
    for (int32_t i = 0; i < realCount; ++i) {
        ChannelReal* voice = realChannels[i];
        voice->sound = ring;
        voice->index = i;
        voice->dsp = nullptr;
        voice->mode = (ring->mode & ~MODE_LOOP_BITS) | MODE_LOOP_NORMAL;
        voice->loopStart = 0;
        voice->loopLength = ring->length;
        voice->loopCount = -1;  // the ring goes round for ever
        voice->length = ring->length;
        voice->parent = parent;
        voice->sentenceIndex = 0;
        voice->direction = 0;
        voice->record = nullptr;
        TonalResult result = voice->prepareSound(ring);
        if (result != RESULT_OK)
            return result;
    }
    // The voice keeps its own copy of the loop because the decoder counts its loops down up to a
    // ring ahead of what is heard.
    loopCountLeft = loopCount;
    loopStartCopy = stream->loopStart;
    loopLengthCopy = stream->loopLength;
    loopMode = stream->mode & MODE_LOOP_BITS;
    return RESULT_OK;
}

TonalResult ChannelStream::start() {
    finished = 0;
    playPos = stream->ringOwner()->ringStart;  // the shared ring was filled from there
    pendingSeek = -1;
    // All counters start at 0 together: the voices begin at ring position 0 and the ring is full,
    // so nothing is owed to it yet.
    skipAfterSeek = lastRingPos = writeCursor = playedTotal = decodedTotal = 0;
    minFrequency = realChannels[0]->minFrequency < 100.0f ? 100.0f : realChannels[0]->minFrequency;
    maxFrequency = realChannels[0]->maxFrequency;
    for (int32_t i = 0; i < realCount; ++i) {
        TonalResult result = realChannels[i]->start();
        if (result != RESULT_OK)
            return result;
        realChannels[i]->flags = (realChannels[i]->flags & ~(REAL_STOPPED | REAL_ALLOCATED)) | REAL_STARTED;
    }
    Enter(system->streamListLock);
    // Unlinking first keeps a voice that is still listed from being entered twice. It joins the
    // list only after its real voices have started, because from then on a pass may call refill.
    link.unlink();
    system->playingStreams.append(&link);
    Leave(system->streamListLock);
    return RESULT_OK;
}

TonalResult ChannelStream::stopEx(bool release, bool playCount, bool immediate) {
    // Set before waiting for the locks. A refill that is decoding without the update lock tests it
    // on return and gives up, leaving the cursors alone.
    finished = 1;
    StreamLocks hold(system, STREAM_LOCK_DECODE | STREAM_LOCK_UPDATE);
    for (int32_t i = 0; i < realCount; ++i) {
        ChannelReal* voice = realChannels[i];
        if (release)
            voice->flags = (voice->flags & ~(REAL_OWNED | REAL_ALLOCATED | REAL_STARTED | REAL_PAUSED)) | REAL_STOPPED;
        voice->stopEx(release, playCount, immediate);
        voice->sound = nullptr;
        voice->parent = nullptr;
    }
    if (release) {
        memset(realChannels, 0, sizeof(realChannels));
        realCount = 0;
    }
    // A pass holds the list lock while it waits for the other two. Asking for the list lock with
    // those still held would leave both threads waiting for ever.
    hold.leave();
    Enter(system->streamListLock);
    link.unlink();
    Leave(system->streamListLock);
    return ChannelReal::stop(release, playCount);
}

// Callers hold the stream and update locks, so neither a decode nor a refill can run in between.
// The voices are paused meanwhile and then put back as each was, also when the seek fails.
TonalResult ChannelStream::seekNow(uint32_t samples) {
    bool paused[CHANNEL_MAX_REAL] = {};
    for (int32_t i = 0; i < realCount; ++i) {
        realChannels[i]->getPaused(&paused[i]);
        realChannels[i]->setPaused(true);
    }
    TonalResult result = stream->setStreamPosition(samples, TIMEUNIT_PCM);
    if (result == RESULT_OK) {
        for (int32_t i = 0; i < realCount; ++i)
            realChannels[i]->setPosition(0, TIMEUNIT_PCM);
        // Tells a refill that was decoding during the seek that its block belongs to the old
        // position.
        ++seekCount;
        lastRingPos = writeCursor = playedTotal = decodedTotal = skipAfterSeek = 0;
        playPos = samples;
        finished = 0;
        // A source that cannot seek gets this far only for position 0 with the ring still holding
        // the start. Filling again would go on from further along in the data and lose that start.
        if (stream->seekable())
            result = stream->flush();
    }
    for (int32_t i = 0; i < realCount; ++i)
        realChannels[i]->setPaused(paused[i]);
    return result;
}

TonalResult ChannelStream::setPosition(uint32_t position, uint32_t unit) {
    if (flags & REAL_STOPPED)
        return RESULT_INVALID_HANDLE;
    if (!stream)
        return RESULT_INVALID_PARAM;
    uint32_t samples = 0;
    TonalResult result = RESULT_OK;
    if (unit == TIMEUNIT_SENTENCE) {
        // The start of that entry.
        if (!stream->sentence || position >= uint32_t(stream->sentenceCount))
            return RESULT_INVALID_PARAM;
        // Lengths of the entries before it are added up: with entries of 1000, 500 and 800,
        // position 2 is sample 1500.
        for (uint32_t i = 0; i < position; ++i)
            samples += stream->sentence[i].length;
    } else {
        result = stream->toSamples(position, unit, &samples);
    }
    if (result != RESULT_OK)
        return result;
    // Before the start the ring already holds the stream from its beginning.
    if (!(flags & REAL_STARTED) && samples == 0)
        return RESULT_OK;
    uint32_t thread = 0;
    TonalThreadGetId(&thread);
    if (thread == system->initThread && (stream->mode & MODE_NONBLOCKING) && system->streamThreadRunning) {
        // The stream thread carries it out rather than the caller waiting for it.
        Enter(system->streamUpdateLock);
        // One seek can wait at a time, so a later call replaces an earlier one. RESULT_OK here
        // means that the request was noted; whether the seek works is found out in refill.
        pendingSeek = samples;
        pendingSeekUnit = TIMEUNIT_PCM;
        Leave(system->streamUpdateLock);
        return RESULT_OK;
    }
    StreamLocks hold(system, STREAM_LOCK_DECODE | STREAM_LOCK_UPDATE);
    return seekNow(samples);
}

// Answers from playPos, which refill moves on, so between passes the position stands still and
// then advances in a step.
TonalResult ChannelStream::getPosition(uint32_t* position, uint32_t unit) {
    if (!position || !stream)
        return RESULT_INVALID_PARAM;
    unit &= ~0x10000000u;
    // Unit 1 answers in milliseconds: 66150 samples at 44100 Hz are 1500.
    if (unit == 1) {
        *position = uint32_t(double(playPos) / double(stream->defaultFrequency) * 1000.0);
        return RESULT_OK;
    }
    if (unit == 2) {
        *position = playPos;
        return RESULT_OK;
    }
    if (unit == 4)
        return TonalSamplesToBytes(playPos, position, uint32_t(stream->channels), stream->format);
    return stream->sentencePosition(playPos, unit, position);
}

// Entered with the update lock held, and left with it held, though it is let go on the way for
// decoding and for a waiting seek. After each gap `finished` is tested again, because a stop may
// have run meanwhile.
TonalResult ChannelStream::refill() {
    if (stream->openState != OPENSTATE_READY && stream->openState != OPENSTATE_STREAMING)
        return RESULT_NOT_READY;
    // From here on the ring can no longer be taken to hold the start of the sound, so the next
    // play seeks back and fills it anew.
    stream->streamFlags |= STREAM_STREAMING;
    if (finished || !realCount) {
        stream->streamFlags |= STREAM_FINISHED;
        return RESULT_OK;
    }
    TonalResult result = RESULT_OK;
    if (pendingSeek >= 0) {
        const uint32_t to = uint32_t(pendingSeek);
        // Cleared while the update lock is still held, so that a new request made during the seek
        // is kept for the next pass.
        pendingSeek = -1;
        // The stream lock comes before the update lock, as in a stop, which may be under way.
        Leave(system->streamUpdateLock);
        {
            StreamLocks hold(system, STREAM_LOCK_DECODE | STREAM_LOCK_UPDATE);
            result = finished ? RESULT_OK : seekNow(to);
        }
        Enter(system->streamUpdateLock);
        if (finished || result != RESULT_OK)
            return result;
    }
    const uint32_t ring = stream->streamSample->length;
    uint32_t ringPos = 0;
    // The voice is brought up to date before it is asked where it stands. The first voice speaks
    // for all, since they play the same ring together.
    result = realChannels[0]->timedUpdate(0);
    if (result == RESULT_OK)
        result = realChannels[0]->getPosition(&ringPos, TIMEUNIT_PCM);
    if (result != RESULT_OK)
        return result;
    const uint32_t block = uint32_t(stream->refillBlock);
    // playedTotal counts what left the ring in earlier passes and decodedTotal what was put back.
    // With blocks of 300 and 650 played, two blocks are filled and the other 50 wait. Only whole
    // blocks behind the play position are written, so data not yet heard is not overwritten.
    while (playedTotal - decodedTotal >= block) {
        const uint32_t want = block < ring - writeCursor ? block : ring - writeCursor;
        const uint32_t seeks = seekCount;
        // Decoding goes on without the update lock, so that stops and seeks do not wait for it.
        Leave(system->streamUpdateLock);
        result = stream->readRing(writeCursor, want, false);
        Enter(system->streamUpdateLock);
        // A seek has filled the ring and reset the cursors in the meantime; counting this block as
        // well would put them out of step.
        if (finished || seeks != seekCount)
            return RESULT_OK;
        if (result != RESULT_OK && result != RESULT_FILE_EOF) {
            // The voices would otherwise go on looping over old data, so they are silenced before
            // the error is returned.
            for (int32_t i = 0; i < realCount; ++i)
                realChannels[i]->setPaused(true);
            stream->openState = OPENSTATE_ERROR;
            finished = 1;
            return result;
        }
        // The start of the ring has been overwritten, so another play must fill it again.
        stream->streamFlags |= STREAM_PREPARE;
        writeCursor = (writeCursor + want) % ring;
        decodedTotal += want;
    }
    // The voice may have passed the ring's end since the last pass: from 800 to 100 in a ring of
    // 900 is 200 samples. A full round between two passes cannot be seen, so passes must come more
    // often than the ring goes round.
    uint32_t played = ringPos >= lastRingPos ? ringPos - lastRingPos : ringPos + ring - lastRingPos;
    lastRingPos = ringPos;
    playedTotal += played;
    // These samples still count in playedTotal, since their place in the ring has to be refilled,
    // but they do not move the position that is reported.
    if (skipAfterSeek) {
        const uint32_t skipped = played < skipAfterSeek ? played : skipAfterSeek;
        skipAfterSeek -= skipped;
        played -= skipped;
    }
    playPos += played;
    // The end of the loop, or of the stream.
    const bool loopsLeft = Loops(loopMode, loopCountLeft) && loopLengthCopy > 0;
    // The limit follows what is heard, not what is decoded; the decoder may have left this loop
    // long ago.
    uint32_t limit = loopsLeft ? loopStartCopy + loopLengthCopy : stream->length;
    if (stream->length && limit > stream->length)
        limit = stream->length;
    if (limit && playPos >= limit) {
        if (loopsLeft) {
            // One loop length is taken off rather than jumping to the loop start, which keeps what
            // was played past the end: in a loop of 500 from 1000, position 1520 becomes 1020.
            playPos -= loopLengthCopy;
            if (loopCountLeft > 0)
                --loopCountLeft;
        } else if (stream->streamFlags & STREAM_FINISHED) {
            // The end needs both: the listener has reached the length and the decoder has nothing
            // more to give. The voices must be paused because the ring itself has no end.
            playPos = stream->length;
            for (int32_t i = 0; i < realCount; ++i)
                realChannels[i]->setPaused(true);
            finished = 1;
        }
    }
    passes = passes + 1;
    return RESULT_OK;
}

TonalResult ChannelStream::isPlaying(bool* playing) {
    if (!playing)
        return RESULT_INVALID_PARAM;
    *playing = false;
    // The real voices loop for ever and are only paused at the end, so `finished` has to answer
    // for them.
    if (finished && (flags & REAL_STARTED))
        return RESULT_OK;
    return ChannelReal::isPlaying(playing);
}

// Everything else goes to each voice; the last result is answered.
#define TONAL_EACH_VOICE(call)                      \
    TonalResult result = RESULT_OK;                 \
    for (int32_t i = 0; i < realCount; ++i)         \
        result = realChannels[i]->call;             \
    return result

// The macro ends in a return, so nothing may follow it in a method. With no voices left the answer
// is RESULT_OK.
TonalResult ChannelStream::update3D() {
    TONAL_EACH_VOICE(update3D());
}
TonalResult ChannelStream::setChannelGroup(ChannelGroupI* from, ChannelGroupI* to) {
    TONAL_EACH_VOICE(setChannelGroup(from, to));
}
TonalResult ChannelStream::timedUpdate(uint32_t milliseconds) {
    TONAL_EACH_VOICE(timedUpdate(milliseconds));
}
TonalResult ChannelStream::setPaused(bool paused) {
    // The pause is also kept on this voice itself, as the channel sees this one and not the voices
    // behind it.
    ChannelReal::setPaused(paused);
    TONAL_EACH_VOICE(setPaused(paused));
}
TonalResult ChannelStream::setVolume(float volume) {
    TONAL_EACH_VOICE(setVolume(volume));
}
TonalResult ChannelStream::setFrequency(float hz) {
    TONAL_EACH_VOICE(setFrequency(hz));
}
TonalResult ChannelStream::setPan(float pan, float frontBack) {
    // Here the voices are the left and right sides of the sound. Even ones go hard left and odd
    // ones hard right, and the caller's pan is not used; the same pan for both would put the two
    // sides in one place.
    if (realCount == 2 || (stream && stream->speakerMask == 0x20000000)) {
        TONAL_EACH_VOICE(setPan((i & 1) ? 1.0f : -1.0f, frontBack));
    }
    TONAL_EACH_VOICE(setPan(pan, frontBack));
}
TonalResult ChannelStream::setDelayClocks() {
    TONAL_EACH_VOICE(setDelayClocks());
}
TonalResult ChannelStream::setSpeakerMix(const float levels[8]) {
    TONAL_EACH_VOICE(setSpeakerMix(levels));
}
TonalResult ChannelStream::setSpeakerLevels(int32_t speaker, const float* levels, int32_t count) {
    TONAL_EACH_VOICE(setSpeakerLevels(speaker, levels, count));
}
TonalResult ChannelStream::applyInputLevels(float volume) {
    TONAL_EACH_VOICE(applyInputLevels(volume));
}
TonalResult ChannelStream::set3DOcclusion(float direct, float reverb) {
    TONAL_EACH_VOICE(set3DOcclusion(direct, reverb));
}
TonalResult ChannelStream::setReverbProperties(const ReverbChannelProperties* properties) {
    TONAL_EACH_VOICE(setReverbProperties(properties));
}
TonalResult ChannelStream::getReverbProperties(ReverbChannelProperties* properties) {
    // The same properties are sent to every voice, so the first can answer for all.
    return realCount ? realChannels[0]->getReverbProperties(properties) : RESULT_INVALID_HANDLE;
}

#undef TONAL_EACH_VOICE

// The ring was decoded with the old loop settings: it is decoded again from
// where the channel is.
TonalResult ChannelStream::reprepare() {
    // Nothing is playing, so there is no place to decode from; the next prepareSound copies the
    // loop points from the stream.
    if (!stream || !realCount || finished)
        return RESULT_OK;
    StreamLocks hold(system, STREAM_LOCK_DECODE | STREAM_LOCK_UPDATE);
    uint32_t ringPos = 0;
    TonalResult result = realChannels[0]->getPosition(&ringPos, TIMEUNIT_PCM);
    if (result == RESULT_OK) {
        const uint32_t ring = stream->streamSample->length;
        // playPos dates from the last pass; what the voice has played since is added, so that the
        // sound goes on from what is heard now.
        uint32_t played = ringPos >= lastRingPos ? ringPos - lastRingPos : ringPos + ring - lastRingPos;
        played = played > skipAfterSeek ? played - skipAfterSeek : 0;
        uint32_t at = playPos + played;
        if (Loops(loopMode, loopCountLeft) && loopLengthCopy && at >= loopStartCopy + loopLengthCopy)
            at = loopStartCopy + (at - loopStartCopy) % loopLengthCopy;
        if (stream->length && at >= stream->length)
            at = stream->length - 1;
        result = seekNow(at);
    }
    return result;
}

// The ring keeps looping; the loop settings belong to the stream and this channel.
TonalResult ChannelStream::setLoopPoints(uint32_t start, uint32_t count) {
    // The sum is made in 64 bits, so a large start and count cannot wrap round and pass the check.
    // With an unknown length only an empty loop is refused.
    if (!stream || count == 0 || (stream->length && uint64_t(start) + count > stream->length))
        return RESULT_INVALID_PARAM;
    if (start == loopStartCopy && count == loopLengthCopy)
        return RESULT_OK;
    // Voice and stream must agree on the loop, and both are set before reprepare, which folds the
    // position and decodes with the new values.
    loopStartCopy = stream->loopStart = start;
    loopLengthCopy = stream->loopLength = count;
    return reprepare();
}

TonalResult ChannelStream::setLoopCount(int32_t count) {
    if (count == loopCountLeft)
        return RESULT_OK;
    // The listener's count and the decoder's are set to the same value; reprepare then decodes
    // again from the heard position, so both count down from there.
    loopCountLeft = count;
    loopCount = count;
    if (stream)
        stream->loopCount = count;
    return reprepare();
}

TonalResult ChannelStream::setMode(uint32_t bits) {
    ChannelReal::setMode(bits);
    TonalResult result = RESULT_OK;
    // The loop bits are kept from the real voices, which have to go on looping over the ring even
    // when the sound itself does not loop.
    for (int32_t i = 0; i < realCount; ++i)
        result = realChannels[i]->setMode(bits & ~MODE_LOOP_BITS);
    if (stream && (bits & MODE_LOOP_BITS)) {
        const uint32_t before = loopMode;
        stream->setMode(bits);
        // Read back from the stream, which may have turned a ping-pong loop into a forward one.
        // Comparing that result avoids a new decode when nothing has really changed.
        loopMode = stream->mode & MODE_LOOP_BITS;
        if (loopMode != before) {
            TonalResult again = reprepare();
            result = result == RESULT_OK ? again : result;
        }
    }
    return result;
}

// Creation and the stream thread ---------------------------------------------------

uint32_t StreamFileBufferBytes(const SystemI* system, const SoundI* stream, const File* file) {
    // A negative size counts as 0. The size is brought to samples first, whatever its unit, and
    // then to bytes of the file.
    const uint32_t size = system->streamFileBufferSize > 0 ? uint32_t(system->streamFileBufferSize) : 0;
    const uint32_t channels = uint32_t(stream->channels);
    uint32_t samples = size;
    switch (system->streamFileBufferUnit) {
    case TIMEUNIT_RAWBYTES: return size;
    // 500 ms at 44100 Hz are 22050 samples; the product is made in 64 bits because it can exceed
    // 32.
    case TIMEUNIT_MS: samples = uint32_t(uint64_t(size) * uint32_t(stream->defaultFrequency) / 1000); break;
    case TIMEUNIT_PCMBYTES: TonalBytesToSamples(size, &samples, channels, stream->format); break;
    default: break;
    }
    // The file's own bytes per sample, headers and compression included, when it tells them.
    if (stream->length && file->size && file->size != FILE_NO_LENGTH)
        return uint32_t(uint64_t(file->size) * samples / stream->length);
    // Reached when the file or the sound has no known length. The size of the decoded samples then
    // has to serve as the estimate.
    uint32_t bytes = 0;
    TonalSamplesToBytes(samples, &bytes, channels, stream->format);
    return bytes;
}

TonalResult StreamCreate(SystemI* system, Codec* codec, const CodecWaveFormat* wave, uint32_t mode,
                         const TonalCreateSoundExInfo* info, SoundI** out) {
    auto* stream = static_cast<Stream*>(*out);
    // The caller may pass in a stream that already exists; it is then filled in here, and stays
    // the caller's on failure.
    const bool made = !stream;
    if (made) {
        void* memory = TONAL_CALLOC(sizeof(Stream));
        if (!memory) {
            // The codec was handed over with the call, and there is no stream yet to release it.
            codec->release();
            return RESULT_MEMORY;
        }
        stream = new (memory) Stream(system);
    }
    // From here the codec is the stream's, and goes with it.
    stream->codec = codec;
    // Releases the stream only if it was made here; it takes along whatever it has been given up
    // to that point.
    auto fail = [&](TonalResult result) {
        if (made)
            stream->release(true);
        return result;
    };
    uint32_t blockSamples = 0;
    TonalBytesToSamples(codec->blockSize, &blockSamples, uint32_t(wave->channels), wave->format);
    // The default is in milliseconds: 400 at 44100 Hz are 17640 samples. With codec blocks of 1152
    // samples the ring then becomes 15 blocks, 17280 samples.
    uint32_t decode = info && info->decodeBufferSize
                          ? info->decodeBufferSize
                          : uint32_t(uint64_t(system->defaultStreamDecodeBuffer) * uint32_t(wave->frequency) / 1000);
    uint32_t block = 0, ring = 0;
    StreamRingSize(blockSamples, decode, &block, &ring);
    stream->refillBlock = int32_t(block);

    CodecWaveFormat ringFormat = *wave;
    ringFormat.lengthPcm = ring;
    TonalSamplesToBytes(ring, &ringFormat.lengthBytes, uint32_t(wave->channels), wave->format);
    ringFormat.loopStart = 0;
    // The loop end is the last sample inside the loop, hence ring - 1.
    ringFormat.loopEnd = int32_t(ring - 1);
    const uint32_t ringMode = (mode & ~(MODE_LOOP_BITS | MODE_MEMORY_POINT | MODE_STREAM)) | MODE_LOOP_NORMAL;
    Sample* sample = nullptr;
    TonalResult result = SampleSoftware::Create(system, ringMode, &ringFormat, &sample);
    if (result != RESULT_OK)
        return fail(result);
    stream->streamSample = static_cast<SampleSoftware*>(sample);
    sample->owner = stream;
    sample->defaultFrequency = float(wave->frequency);
    sample->loopStart = 0;
    sample->loopLength = ring;
    sample->setMode(MODE_LOOP_NORMAL);

    stream->length = wave->lengthPcm;
    stream->defaultFrequency = float(wave->frequency);
    stream->format = wave->format;
    stream->channels = wave->channels;
    stream->type = codec->type;
    stream->minDistance = system->distanceFactor;
    stream->maxDistance = system->distanceFactor * 10000.0f;
    stream->userData = info ? info->userData : nullptr;
    stream->pcmRead = sample->pcmRead = info && (mode & MODE_USER) ? info->pcmRead : nullptr;
    stream->pcmSetPosition = sample->pcmSetPosition = info && (mode & MODE_USER) ? info->pcmSetPosition : nullptr;
    // An explicit loop-off from the caller wins over the file. Without one, a forward loop asked
    // for by either the caller or the file is enough.
    const bool loopOff = (mode & MODE_LOOP_OFF) || (!(mode & MODE_LOOP_NORMAL) && !(wave->mode & MODE_LOOP_NORMAL));
    stream->mode = (mode & ~MODE_LOOP_BITS) | (ringMode & (MODE_2D | MODE_3D | MODE_HARDWARE | MODE_SOFTWARE)) |
                   (loopOff ? MODE_LOOP_OFF : MODE_LOOP_NORMAL);
    stream->takeLoop(*wave);
    if (made)
        stream->attach();
    Enter(system->streamListLock);
    // An existing stream may be in the list already; unlinking first keeps it there once.
    stream->streamsLink.unlink();
    system->streams.append(&stream->streamsLink);
    Leave(system->streamListLock);
    // A stream of sub-sounds plays them through its sub-sound stream, which
    // stands at the initial one with the first buffer prepared.
    const int32_t count = codec->state.numSubsounds > 0 ? codec->state.numSubsounds
                          : (info && (mode & MODE_USER))   ? info->numSubsounds
                                                            : 0;
    const int32_t initial = info ? info->initialSubsound : 0;
    // An initial index of 0 is also accepted for a sound without sub-sounds; any other has to name
    // one that exists.
    if (count < 0 || initial < 0 || (initial > 0 && initial >= count))
        return fail(RESULT_INVALID_PARAM);
    if (count > 0)
        result = StreamMakeSubsounds(stream, count, info);
    else if (codec->description.soundCreated)
        codec->description.soundCreated(&codec->state, 0, stream);
    if (result != RESULT_OK)
        return fail(result);
    // The start position is converted by the stream that will play, because its frequency and
    // format decide what the given unit amounts to.
    Stream* first = count > 0 ? static_cast<Stream*>(stream->subsoundStream) : stream;
    uint32_t at = 0;
    if (info && info->initialPositionUnit &&
        first->toSamples(info->initialPosition, info->initialPositionUnit, &at) != RESULT_OK)
        return fail(RESULT_INVALID_PARAM);
    if (!(mode & MODE_OPEN_ONLY)) {
        if (count == 0) {
            // A new stream already stands at 0, so no seek is made for that. This lets a source
            // that cannot seek be opened as well.
            if (at)
                result = stream->setStreamPosition(at, TIMEUNIT_PCM);
            if (result == RESULT_OK)
                result = stream->flush();
        } else if (first->format == stream->format && first->channels == stream->channels) {
            // A sub-sound unlike the ring is left unprepared: it cannot play through it.
            result = first->standAt(first->subsoundIndex, at);
        }
    }
    // Comes after the first fill, once the stream's format and length are known, as the buffer
    // size is worked out from them.
    if (result == RESULT_OK && !(mode & MODE_USER) && codec->file)
        result = TonalFileEnableAsync(codec->file, StreamFileBufferBytes(system, stream, codec->file), nullptr);
    if (result != RESULT_OK)
        return fail(result);
    *out = stream;
    return RESULT_OK;
}

void StreamWrapVoices(ChannelI* channel, SoundI* sound) {
    auto* stream = static_cast<Stream*>(sound);
    // A ring plays on one channel at a time, also when two streams share it.
    StopElsewhere(stream->channel, channel);
    if (Stream* other = stream->ringPartner())
        StopElsewhere(other->channel, channel);
    stream->channel.wrap(channel);
}

TonalResult StreamMakeSubsounds(Stream* stream, int32_t count, const TonalCreateSoundExInfo* info) {
    // Makes one stream to stand for all sub-sounds: every included index gets the same pointer,
    // and describe changes what it is. Slots that are not included stay empty.
    TonalResult result = SoundCheckInclusion(info, count);
    if (result != RESULT_OK)
        return result;
    stream->subsounds = SoundAllocSubsoundSlots(count);
    if (!stream->subsounds)
        return RESULT_MEMORY;
    stream->numSubsounds = count;
    void* memory = TONAL_CALLOC(sizeof(Stream));
    if (!memory)
        return RESULT_MEMORY;
    auto* sub = new (memory) Stream(stream->system);
    sub->parent = stream;
    // Pointing to itself marks it as the shared one; selectSubsound, prepareSound and startEntry
    // test for this.
    sub->subsoundStream = stream->subsoundStream = sub;
    for (int32_t i = 0; i < count; ++i) {
        if (SoundIncludes(info, i)) {
            stream->subsounds[i] = sub;
            ++stream->occupiedSubsounds;
        }
    }
    // From here the parent's release takes it along.
    if (!(stream->mode & MODE_NO_NAME) && !(sub->name = static_cast<char*>(TONAL_CALLOC(SOUND_NAME_MAX))))
        return RESULT_MEMORY;
    // Codec and ring are shared, not copied, so only one of the two streams can be decoded at a
    // time.
    sub->codec = stream->codec;
    sub->streamSample = stream->streamSample;
    sub->mode = stream->mode;
    sub->type = stream->type;
    sub->minDistance = stream->minDistance;
    sub->maxDistance = stream->maxDistance;
    sub->userData = stream->userData;
    sub->pcmRead = stream->pcmRead;
    sub->pcmSetPosition = stream->pcmSetPosition;
    sub->refillBlock = stream->refillBlock;
    // The ring holds nothing of this stream yet. standAt clears the flag when it fills the ring;
    // if that step is left out, the first play does the filling.
    sub->streamFlags = STREAM_PREPARE;
    if (stream->flags & SOUND_FLAG_NONBLOCKING)
        sub->flags |= SOUND_FLAG_NONBLOCKING;
    sub->attach();
    sub->selected = info && info->initialSubsound > 0 ? info->initialSubsound : 0;
    return sub->describe(sub->selected);
}

// The list lock is held for the whole pass: a stop unlinks its stream only
// after it, and never while it holds the update or stream lock.
void StreamSystemPass(SystemI* system) {
    // refill lets go of the update lock while it decodes, but the list lock stays held, so the
    // links walked here do not change under the loop.
    StreamLocks hold(system, STREAM_LOCK_LIST | STREAM_LOCK_UPDATE);
    // The list is a ring of links closed by its own head; when it is empty the head points to
    // itself and the loop does not run.
    for (TonalLink* l = system->playingStreams.next; l != &system->playingStreams; l = l->next)
        static_cast<ChannelStream*>(l->owner)->refill();
}

}  // namespace tonal
