// The decode tasks: what one step of each does on the decode thread.
#include "engine/sound/snddecodetaskint.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "engine/sound/artistry/artistry.h"
#include "engine/sound/snddecodetest.h"
#include "engine/sound/sndfilter.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sndutility.h"

namespace {

const unsigned ONE_SHOT_INTERVAL_MS = 1;
const unsigned STREAM_INTERVAL_MS = 166;
const unsigned FADE_INTERVAL_MS = 50;
const unsigned PCM_PER_COMPRESSED_BYTE = 16;  // room reserved up front
// Caps the reservation, not the decode: the PCM array still grows past it as chunks are added.
const unsigned MAX_PCM_RESERVE = 32u << 20;
// A one-shot's PCM, about 12 minutes of 44.1 kHz stereo: a file that decodes
// to more (a long loop with trims is decoded whole) is cut there, not left
// to exhaust the memory.
const unsigned MAX_ONE_SHOT_PCM = 128u << 20;
const unsigned ADDON_RING_MS = 4000;
const unsigned ADDON_RING_CHUNKS = 100;

bool Loops(uint32_t flags) {
    return (flags & (SND_FLAG_LOOPING | SND_FLAG_LOOP_COUNT)) != 0;
}

// Relaxed order is enough, as the count guards no other data.
std::atomic<unsigned> s_oneShotCount;
std::atomic<unsigned> s_oneShotLimit{MAX_ONE_SHOT_PCM};

}  // namespace

unsigned SndDecodeCount() {
    return s_oneShotCount.load(std::memory_order_relaxed);
}

void SndDecodeTestSetOneShotLimit(unsigned bytes) {
    s_oneShotLimit.store(bytes ? bytes : MAX_ONE_SHOT_PCM, std::memory_order_relaxed);
}

int SndDecodeReadHeader(const uint8_t** data, unsigned* bytes, SndAmpHeader* header) {
    ASSERT_TEXT(data && *data, "srcPtr");
    ASSERT_TEXT(bytes, "srcBytes");
    ASSERT(header);
    const uint8_t* p = *data;
    // All 11 bytes must be there before any is read: three letters, then two little-endian 32-bit
    // counts at offsets 3 and 7.
    if (*bytes <= 10 || p[0] != 'A' || p[1] != 'M' || p[2] != 'P') {
        *header = {};
        return 0;
    }
    header->leadTrim = LeGet32(p + 3);
    header->tailTrim = LeGet32(p + 7);
    *data += 11;
    *bytes -= 11;
    return 1;
}

// ---------------------------------------------------------------------------

CDecodeTask::CDecodeTask(uint32_t flags, CSndFilter* filter) : m_flags(flags), m_filter(filter) {
    // Balanced by the Release in ~CDecodeTask.
    if (filter)
        filter->AddRef();
}

void CDecodeTask::Filter(const void* pcm, unsigned bytes) {
    if (m_filter && bytes)
        m_filter->ProcessSamples(static_cast<const int16_t*>(pcm), bytes);
}

// ---------------------------------------------------------------------------

CDecodeTaskMp3::CDecodeTaskMp3(const void* data, unsigned bytes, uint32_t flags, CSndFilter* filter)
    : CDecodeTask(flags, filter) {
    s_oneShotCount.fetch_add(1, std::memory_order_relaxed);
    m_data.SetCount(bytes);
    memcpy(m_data.Ptr(), data, bytes);
    const uint8_t* stream = m_data.Ptr();
    unsigned streamBytes = bytes;
    SndAmpHeader header;
    SndDecodeReadHeader(&stream, &streamBytes, &header);
    m_leadTrim = header.leadTrim;
    m_tailTrim = header.tailTrim;
    // The format record matches WAVEFORMATEX field for field, hence the cast. If opening fails,
    // the first DecodeChunk returns false and the task finishes with no sound.
    m_opened = Mp3Open(&m_decoder, stream, streamBytes, reinterpret_cast<tWAVEFORMATEX*>(&m_format)) != 0;
    // Compared by division so that the product cannot overflow: a 1 MB file reserves 16 MB, and
    // from 2 MB up the reservation stays at 32 MB.
    if (m_opened)
        m_pcm.Reserve(bytes < MAX_PCM_RESERVE / PCM_PER_COMPRESSED_BYTE ? bytes * PCM_PER_COMPRESSED_BYTE : MAX_PCM_RESERVE, 0);
    if (m_filter && m_opened)
        m_filter->Init(m_format, bytes);
}

CDecodeTaskMp3::~CDecodeTaskMp3() {
    // Counted until destruction, so a finished task still counts until it is collected.
    s_oneShotCount.fetch_sub(1, std::memory_order_relaxed);
}

unsigned CDecodeTaskMp3::GetInterval() const {
    return ONE_SHOT_INTERVAL_MS;
}

// Appends one decoded frame and returns true while there is more. At the end of the data, on an
// error or at the size limit it applies the trims once and returns false.
bool CDecodeTaskMp3::DecodeChunk() {
    if (!m_opened)
        return false;
    const unsigned before = m_pcm.Count();
    // Tests for a whole frame of room before growing, so the PCM stays within the limit; what was
    // decoded so far is still trimmed and played.
    if (before + MP3_FRAME_PCM_BYTES > s_oneShotLimit.load(std::memory_order_relaxed)) {
        LogPrintf(LOG_ERROR, "Sound: A one-shot decode is cut at %u bytes of PCM", before);
    } else {
        m_pcm.SetCount(before + MP3_FRAME_PCM_BYTES);
        // Taken after SetCount, which may move the array.
        uint8_t* dest = m_pcm.Ptr() + before;
        uint32_t room = MP3_FRAME_PCM_BYTES;
        const int result = Mp3Decode(&m_decoder, &dest, &room);
        // The decoder lowers room by what it wrote, so the count drops back to the real end of the
        // PCM.
        m_pcm.SetCount(before + MP3_FRAME_PCM_BYTES - room);
        if (result > 0)
            return true;
    }
    // A corrupt header may ask to trim more than there is: what is left is nothing.
    const unsigned sampleBytes = m_format.bitsPerSample / 8;
    const uint64_t total = m_pcm.Count();
    // The trims count single samples, not one per channel pair: 1000 at 16 bits is 2000 bytes. The
    // product is 64-bit because a large count would overflow 32.
    uint64_t lead = (uint64_t)m_leadTrim * sampleBytes;
    lead = lead < total ? lead : total;
    uint64_t tail = (uint64_t)m_tailTrim * sampleBytes;
    // The tail can take no more than the lead left: of 1000 bytes with 600 asked at each end, the
    // lead takes 600, the tail 400, and the count becomes 0.
    tail = tail < total - lead ? tail : total - lead;
    if (lead)
        memmove(m_pcm.Ptr(), m_pcm.Ptr() + lead, (size_t)(total - lead));
    m_pcm.SetCount((unsigned)(total - lead - tail));
    return false;
}

bool CDecodeTaskMp3::Step() {
    // Limits the chunks decoded in one step, so that other tasks get their turn between portions.
    const unsigned steps = SndGetPresetDecodeSteps();
    bool more = false;
    for (unsigned i = 0; i < steps; ++i) {
        more = DecodeChunk();
        if (!more)
            break;
    }
    if (more)
        return true;
    m_size = m_pcm.Count();
    // With no PCM the buffer stays null, and SndDecodePoll reports the task done without a sound.
    if (m_size) {
        m_buffer = SndGetDevice()->CreateSound(m_flags, m_format, m_size, m_pcm.Ptr());
        Filter(m_pcm.Ptr(), m_size);
    }
    // Comes last: once the flag is set the game thread may read the buffer, size and format.
    SetDone();
    return false;
}

// ---------------------------------------------------------------------------

CDecodeTaskStream::CDecodeTaskStream(uint32_t flags, CSndFilter* filter) : CDecodeTask(flags, filter) {}

unsigned CDecodeTaskStream::GetInterval() const {
    return STREAM_INTERVAL_MS;
}

bool CDecodeTaskStream::Step() {
    bool ok;
    if (!m_buffer) {
        ok = Open();
        // Set even when Open fails, so that the game thread's polling ends, then with no sound.
        SetDone();
    } else {
        ok = Fill();
    }
    // A stream has no use without its owner, so a closed handle or a set callback ends it just as
    // a failed fill does.
    return ok && m_handle.load(std::memory_order_acquire) && !m_callback.load(std::memory_order_acquire);
}

bool CDecodeTaskStream::ReadFiltered(void* dest, unsigned bytes, unsigned* written) {
    const bool ok = Read(dest, bytes, written);
    // The filter gets the sound alone, not the silence that pads the rest.
    Filter(dest, *written);
    return ok;
}

bool CDecodeTaskStream::OpenRing() {
    ISndDevice* device = SndGetDevice();
    SndDeviceSound* sound = device->CreateSound(m_flags, m_format, m_size, nullptr);
    if (!sound)
        return false;
    if (m_filter)
        m_filter->Init(m_format, m_size);
    void* region;
    unsigned regionBytes;
    // The lock covers the whole ring from its start, so there is no second region to ask for.
    if (!device->LockSound(sound, 0, m_size, &region, &regionBytes, nullptr, nullptr)) {
        device->ReleaseSound(sound);
        return false;
    }
    unsigned written = 0;
    // The result is not needed: a source shorter than the ring still opens, padded with silence,
    // and Fill deals with its end.
    ReadFiltered(region, regionBytes, &written);
    written = written < regionBytes ? written : regionBytes;
    memset(static_cast<uint8_t*>(region) + written, 0, regionBytes - written);
    // The ring is full, so the next write goes to its start once the play cursor has moved on.
    m_writePos = 0;
    device->UnlockSound(sound, region, regionBytes, nullptr, 0);
    // Set after everything has succeeded, since Step takes a non-null buffer to mean an open
    // stream. The failure path above releases the sound itself for the same reason.
    m_buffer = sound;
    return true;
}

bool CDecodeTaskStream::GetPlace(uint64_t* played, uint64_t* length) const {
    // The count is read before the cursor, so the cursor is at or past the
    // one it was counted to, and less than a ring further on: the thread
    // looks every 166 ms, a ring lasts seconds.
    const uint64_t seen = m_played.load(std::memory_order_acquire);
    unsigned play = 0;
    // PlayedTo divides by the ring size, so a zero size has to be turned away here.
    if (!m_buffer || !m_size || !SndGetDevice()->GetPlayPosition(m_buffer, &play))
        return false;
    *played = PlayedTo(seen, play);
    *length = m_length;
    return true;
}

// Refills the part of the ring already played, in whole chunks. Returns false when the stream is
// over or the ring cannot be locked.
bool CDecodeTaskStream::Fill() {
    ISndDevice* device = SndGetDevice();
    unsigned play;
    // Without a cursor nothing can be judged, so the stream stays alive and tries again at its
    // next step.
    if (!device->GetPlayPosition(m_buffer, &play))
        return true;
    if (play < m_size) {
        const uint64_t seen = m_played.load(std::memory_order_relaxed);
        // The step forward is taken modulo the ring: with a ring of 1000, a count of 2900 and the
        // cursor at 100, it moves by 200 to 3100.
        m_played.store(PlayedTo(seen, play), std::memory_order_release);
    }
    // The subtraction may wrap and the ring size brings it back: cursor 100, write position 900
    // and ring 1000 give 200. Equal positions give 0, which counts as a full ring.
    unsigned space = play - m_writePos;
    if (play < m_writePos)
        space += m_size;
    if (space <= m_chunk + SND_STREAM_GUARD_BYTES)
        return true;
    // With chunks of 100 and 350 bytes of space, 318 are usable and 300 are written.
    const unsigned n = (space - SND_STREAM_GUARD_BYTES) / m_chunk * m_chunk;
    if (!n || n > m_size)
        return true;
    void *first, *second;
    unsigned firstBytes, secondBytes;
    if (!device->LockSound(m_buffer, m_writePos, n, &first, &firstBytes, &second, &secondBytes))
        return false;
    // The ring's start is written only once its end is full.
    unsigned written = 0, more = 0;
    bool ok = ReadFiltered(first, firstBytes, &written);
    bool endsPastTurn = false;
    // A short first read leaves the second region alone, or there would be a gap in the sound
    // between them.
    if (ok && written == firstBytes && second && secondBytes) {
        ok = ReadFiltered(second, secondBytes, &more);
        endsPastTurn = !ok && more;
        written += more;
    }
    device->UnlockSound(m_buffer, first, firstBytes, second, secondBytes);
    if (ok) {
        // Moves by the bytes of sound written, so after a short read the next fill goes on right
        // behind them.
        m_writePos = (m_writePos + written) % m_size;
        return true;
    }
    // The source has ended and what was locked after it is silent. Playing
    // out stops at the ring's end: that waits for a refill that reaches
    // round to the start when the last byte is still to come at the start.
    if (m_writePos + n < m_size || endsPastTurn) {
        // Skips the silence too, and later fills add more until one reaches the ring's end. In a
        // ring of 1000, a write of 200 at 700 moves on to 900; the next 200 reach the end, and the
        // loop is ended below.
        m_writePos = (m_writePos + firstBytes + (second ? secondBytes : 0)) % m_size;
        return true;
    }
    device->EndLoop(m_buffer);
    OnEnd();
    // The task goes to the done list but keeps its sound until its owner lets go of the handle, so
    // the rest of the ring can play out.
    return false;
}

// ---------------------------------------------------------------------------

CDecodeTaskMp3Stream::CDecodeTaskMp3Stream(const void* data, unsigned bytes, uint32_t flags, CSndFilter* filter)
    : CDecodeTaskStream(flags, filter) {
    m_data.SetCount(bytes);
    memcpy(m_data.Ptr(), data, bytes);
    m_stream = m_data.Ptr();
    m_streamBytes = bytes;
    SndAmpHeader header;
    // Steps over the header; a stream does not apply the trims, and SndDecodeShouldStream keeps
    // trimmed loops out of streaming.
    SndDecodeReadHeader(&m_stream, &m_streamBytes, &header);
}

bool CDecodeTaskMp3Stream::Open() {
    // Counting uses the same decoder, so it comes before the Mp3Open that readies it for playing.
    m_length = Mp3CountPcmBytes(&m_decoder, m_stream, m_streamBytes);
    if (!Mp3Open(&m_decoder, m_stream, m_streamBytes, reinterpret_cast<tWAVEFORMATEX*>(&m_format)))
        return false;
    m_flags |= SND_FLAG_STREAMING;
    m_chunk = Mp3GetFrameBytes(m_format.samplesPerSec, m_format.channels, m_format.bitsPerSample / 8);
    if (!m_chunk)
        return false;
    // For 44.1 kHz 16-bit stereo a frame is 1152 samples or 4608 bytes, so the ring is 700416
    // bytes, about 3.97 seconds.
    m_size = SND_STREAM_RING_FRAMES * m_chunk;
    return OpenRing();
}

bool CDecodeTaskMp3Stream::Read(void* dest, unsigned bytes, unsigned* written) {
    ASSERT(dest);
    *written = bytes;
    uint8_t* cursor = static_cast<uint8_t*>(dest);
    uint32_t room = bytes;
    // A loop starts again only after sound: data that gives none from its
    // start to its end would be opened again for ever.
    bool sounded = true;
    while (room) {
        const uint32_t before = room;
        const int result = Mp3Decode(&m_decoder, &cursor, &room);
        sounded |= room != before;
        // A frame may give no PCM without being the end; the loop goes on until dest is full.
        if (result == MP3_DECODE_PCM || result == MP3_DECODE_NO_PCM)
            continue;
        if (result == MP3_DECODE_END && Loops(m_flags) && sounded &&
            Mp3Open(&m_decoder, m_stream, m_streamBytes, nullptr)) {
            // Another end with no PCM since this restart fails the test above and ends the stream.
            sounded = false;
            continue;
        }
        memset(cursor, 0, room);
        *written = bytes - room;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

CDecodeTaskAddon::CDecodeTaskAddon(uint32_t streamId) : CDecodeTaskStream(SND_FLAG_STREAMING, nullptr), m_id(streamId) {
    ASSERT_TEXT(streamId, "m_context");
}

CDecodeTaskAddon::~CDecodeTaskAddon() {
    // Ends the add-on's stream before the base destructor releases the sound it fed.
    ArtistryStopStream(m_id);
}

bool CDecodeTaskAddon::Open() {
    // A zero block size would be a division by zero in the rounding below.
    if (!ArtistryGetStreamFormat(m_id, reinterpret_cast<tWAVEFORMATEX*>(&m_format)) || !m_format.blockAlign)
        return false;
    // At 176400 bytes per second the ring is 705600 bytes and a chunk 7056, or 40 ms. The product
    // is 64-bit because a high rate would overflow 32.
    m_size = (unsigned)((uint64_t)m_format.avgBytesPerSec * ADDON_RING_MS / 1000);
    // Whole blocks only, so that the turn of the ring does not split a sample frame.
    m_size -= m_size % m_format.blockAlign;
    m_chunk = m_size / ADDON_RING_CHUNKS;
    if (!m_chunk)
        return false;
    return OpenRing();
}

bool CDecodeTaskAddon::Read(void* dest, unsigned bytes, unsigned* written) {
    ASSERT(dest);
    // Fewer bytes than asked is still success, and Fill continues from there; zero is taken as the
    // end.
    const unsigned got = ArtistryReadStream(m_id, dest, bytes);
    if (got) {
        *written = got;
        return true;
    }
    memset(dest, 0, bytes);
    *written = 0;
    return false;
}

// ---------------------------------------------------------------------------

CDecodeTaskFade::CDecodeTaskFade(SndDeviceSound* sound, unsigned ms, int baseVolume, unsigned startMs)
    : CDecodeTask(0, nullptr), m_ms(ms), m_startMs(startMs), m_baseVolume(baseVolume) {
    // Takes over the reference that SndDecodeFade added; ~CDecodeTask releases it.
    m_buffer = sound;
}

unsigned CDecodeTaskFade::GetInterval() const {
    return FADE_INTERVAL_MS;
}

bool CDecodeTaskFade::Step() {
    const unsigned elapsed = SndDecodeClock() - m_startMs;
    // 250 ms into a fade of 1000 gives 0.75. A length of 0 gives silence in the first step instead
    // of a division by zero.
    float f = m_ms ? 1.0f - (float)elapsed / (float)m_ms : 0.0f;
    f = f < 0.0f ? 0.0f : f;
    int volume = VolumeToMillibels(f) + m_baseVolume;
    // The base volume is added in millibels, so the sum can leave the device's range at either
    // end.
    volume = volume < SND_MILLIBELS_SILENT ? SND_MILLIBELS_SILENT : volume > 0 ? 0 : volume;
    SndGetDevice()->SetVolume(m_buffer, volume);
    // The clamp above makes f exactly 0 at the end, so the task stops after the step that has set
    // silence.
    return f != 0.0f;
}
