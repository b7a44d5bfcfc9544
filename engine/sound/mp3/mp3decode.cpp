// The frame reader: the search for frames, the header, the CRC word, the side
// information, the frame size and the bit reservoir that feeds the stages.
#include <cstring>

#include "engine/sound/mp3/mp3int.h"
#include "engine/sound/mp3/mp3tables.h"

namespace {

// A frame is searched for within this many bytes of where the search begins.
const uint32_t SEARCH_BYTES = 4096;
// When the reservoir would pass this fill it moves its upper half down.
const int32_t RESERVOIR_LIMIT = 8187;
const int32_t RESERVOIR_MOVE = 4096;
// Main data kept of one frame: more than any standard frame carries, and
// little enough that a move always makes room.
const uint32_t MAX_MAIN_DATA = (uint32_t)(RESERVOIR_LIMIT - RESERVOIR_MOVE);

uint32_t Available(const Mp3Decoder* mp, uint32_t position) {
    return position < mp->size ? mp->size - position : 0;
}

uint32_t Advance(uint32_t position, uint32_t bytes) {
    return position > UINT32_MAX - bytes ? UINT32_MAX : position + bytes;
}

void ReadHeaderFields(const uint8_t* p, Mp3Header* h) {
    Mp3Bits bits = {p, 4, 11};
    h->mpeg25 = 1 - (int32_t)Mp3GetBits(&bits, 1);
    h->id = (int32_t)Mp3GetBits(&bits, 1);
    h->layer = (int32_t)Mp3GetBits(&bits, 2);
    h->protection = (int32_t)Mp3GetBits(&bits, 1);
    h->bitrateIndex = (int32_t)Mp3GetBits(&bits, 4);
    h->sampleRateIndex = (int32_t)Mp3GetBits(&bits, 2);
    h->padding = (int32_t)Mp3GetBits(&bits, 1);
    h->privateBit = (int32_t)Mp3GetBits(&bits, 1);
    h->mode = (int32_t)Mp3GetBits(&bits, 2);
    h->modeExtension = (int32_t)Mp3GetBits(&bits, 2);
    h->copyright = (int32_t)Mp3GetBits(&bits, 1);
    h->original = (int32_t)Mp3GetBits(&bits, 1);
    h->emphasis = (int32_t)Mp3GetBits(&bits, 2);
}

bool IsSync(const uint8_t* p) {
    return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0;
}

bool Acceptable(const Mp3Decoder* mp, const Mp3Header& h) {
    if (h.bitrateIndex == 15 || h.sampleRateIndex == 3 || h.layer != 1)
        return false;
    const Mp3Reference& ref = mp->reference;
    return !ref.present || (h.id == ref.id && h.mpeg25 == ref.mpeg25 && h.sampleRateIndex == ref.sampleRateIndex);
}

// The length of a free-format frame (without padding): the distance to the
// next header of the same kind, measured once per stream. Without a next
// header, the frame runs to the end of the stream.
uint32_t FreeFormatBytes(Mp3Decoder* mp, uint32_t frameStart) {
    if (mp->freeFormatBytes > 0)
        return (uint32_t)mp->freeFormatBytes;
    const uint8_t* frame = mp->data + frameStart;
    const uint32_t avail = Available(mp, frameStart);
    const uint32_t first = (uint32_t)(mp->headerSize + mp->sideInfoSize);
    for (uint32_t at = first; at + 4 <= avail && at < SEARCH_BYTES; ++at) {
        const uint8_t* p = frame + at;
        // Same version and layer (the protection bit may change), free format, same sample rate.
        if (IsSync(p) && (p[1] & 0xFE) == (frame[1] & 0xFE) && (p[2] & 0xFC) == (frame[2] & 0xFC)) {
            mp->freeFormatBytes = (int32_t)(at - (uint32_t)mp->header.padding);
            return (uint32_t)mp->freeFormatBytes;
        }
    }
    return avail;
}

void ReadGranule(Mp3Bits* bits, bool mpeg1, Mp3Granule* g) {
    g->part23Length = (int32_t)Mp3GetBits(bits, 12);
    g->bigValues = (int32_t)Mp3GetBits(bits, 9);
    g->globalGain = (int32_t)Mp3GetBits(bits, 8);
    g->scalefacCompress = (int32_t)Mp3GetBits(bits, mpeg1 ? 4 : 9);
    g->windowSwitching = (int32_t)Mp3GetBits(bits, 1);
    if (g->windowSwitching) {
        g->blockType = (int32_t)Mp3GetBits(bits, 2);
        g->mixedBlock = (int32_t)Mp3GetBits(bits, 1);
        g->tableSelect[0] = (int32_t)Mp3GetBits(bits, 5);
        g->tableSelect[1] = (int32_t)Mp3GetBits(bits, 5);
        g->tableSelect[2] = 0;
        for (int w = 0; w < 3; ++w)
            g->subblockGain[w] = (int32_t)Mp3GetBits(bits, 3);
        g->region0Count = 0;
        g->region1Count = 0;
    } else {
        for (int r = 0; r < 3; ++r)
            g->tableSelect[r] = (int32_t)Mp3GetBits(bits, 5);
        g->region0Count = (int32_t)Mp3GetBits(bits, 4);
        g->region1Count = (int32_t)Mp3GetBits(bits, 3);
        g->blockType = 0;
        g->mixedBlock = 0;
        for (int w = 0; w < 3; ++w)
            g->subblockGain[w] = 0;
    }
    g->preflag = mpeg1 ? (int32_t)Mp3GetBits(bits, 1) : 0;
    g->scalefacScale = (int32_t)Mp3GetBits(bits, 1);
    g->count1Table = (int32_t)Mp3GetBits(bits, 1);
}

}  // namespace

uint32_t Mp3ReadInput(const Mp3Decoder* mp, uint8_t* dest, uint32_t count, uint32_t position) {
    const uint32_t avail = Available(mp, position);
    const uint32_t n = count < avail ? count : avail;
    if (n)
        memcpy(dest, mp->data + position, n);
    return n;
}

bool Mp3FindFrame(Mp3Decoder* mp, int32_t start) {
    mp->pcmProduced = 0;
    if (start >= 0)
        mp->streamPos = (uint32_t)start;
    const uint32_t from = mp->streamPos;
    const uint32_t avail = Available(mp, from);
    const uint32_t window = avail < SEARCH_BYTES ? avail : SEARCH_BYTES;
    const uint8_t* p = mp->data + from;
    for (uint32_t at = 0; at + 4 <= window; ++at) {
        if (!IsSync(p + at))
            continue;
        Mp3Header h;
        ReadHeaderFields(p + at, &h);
        if (!Acceptable(mp, h))
            continue;
        Mp3Reference& ref = mp->reference;
        if (!ref.present) {
            ref.present = 1;
            ref.id = h.id;
            ref.mpeg25 = h.mpeg25;
            ref.sampleRateIndex = h.sampleRateIndex;
            ref.channels = h.mode == 3 ? 1 : 2;
        }
        mp->header = h;
        memcpy(mp->headerBytes, p + at, 4);
        mp->streamPos = from + at + 4;
        mp->headerSize = 4;
        if (!h.protection) {
            // The CRC word is read past but never checked.
            if (Mp3ReadInput(mp, mp->headerBytes + 4, 2, mp->streamPos) != 2)
                return false;
            mp->streamPos += 2;
            mp->headerSize = 6;
        }
        return Mp3ReadSideInfo(mp);
    }
    return false;
}

bool Mp3ReadSideInfo(Mp3Decoder* mp) {
    const Mp3Header& h = mp->header;
    const bool mpeg1 = h.id == 1;
    const int channels = h.mode == 3 ? 1 : 2;
    const uint32_t size = mpeg1 ? (channels == 1 ? 17 : 32) : (channels == 1 ? 9 : 17);
    const uint32_t frameStart = mp->streamPos - (uint32_t)mp->headerSize;
    if (Mp3ReadInput(mp, mp->headerBytes + mp->headerSize, size, mp->streamPos) != size)
        return false;
    mp->streamPos += size;
    mp->sideInfoSize = (int32_t)size;
    mp->channels = channels;
    mp->granules = mpeg1 ? 2 : 1;

    Mp3Bits bits = {mp->headerBytes, (uint32_t)mp->headerSize + size, (uint32_t)mp->headerSize * 8};
    mp->mainDataBegin = (int32_t)Mp3GetBits(&bits, mpeg1 ? 9 : 8);
    Mp3GetBits(&bits, mpeg1 ? (channels == 1 ? 5 : 3) : (unsigned)channels);  // private bits
    if (mpeg1) {
        for (int ch = 0; ch < channels; ++ch)
            for (int group = 0; group < 4; ++group)
                mp->scfsi[ch][group] = (int32_t)Mp3GetBits(&bits, 1);
    }
    for (int gr = 0; gr < mp->granules; ++gr)
        for (int ch = 0; ch < channels; ++ch)
            ReadGranule(&bits, mpeg1, &mp->granule[gr][ch]);

    mp->sampleRate = MP3_SAMPLE_RATES[h.id + 2 * h.mpeg25][h.sampleRateIndex];
    const uint32_t slots = mpeg1 ? 144 : 72;
    if (h.bitrateIndex) {
        mp->bitrate = MP3_BITRATES[h.id][h.bitrateIndex] * 1000;
        mp->frameBytes = (int32_t)(slots * (uint32_t)mp->bitrate / (uint32_t)mp->sampleRate);
    } else {
        const uint32_t bytes = FreeFormatBytes(mp, frameStart);
        mp->frameBytes = (int32_t)(bytes < (1u << 20) ? bytes : 1u << 20);
        mp->bitrate = (int32_t)((uint32_t)mp->frameBytes * (uint32_t)mp->sampleRate / slots);
    }
    const int32_t mainData = mp->frameBytes + h.padding - mp->sideInfoSize - mp->headerSize;
    mp->mainDataBytes = mainData > 0 ? mainData : 0;
    return true;
}

// Appends the frame's main data to the reservoir (only its count when the
// data is not wanted) and moves the stream past it; where the frame's own
// data begins in the reservoir, negative when it begins before the stream.
int32_t TakeMainData(Mp3Decoder* mp, bool copy) {
    const uint32_t frameBytes = (uint32_t)mp->mainDataBytes;
    const uint32_t kept = frameBytes < MAX_MAIN_DATA ? frameBytes : MAX_MAIN_DATA;
    if (mp->reservoirFill + (int32_t)kept > RESERVOIR_LIMIT) {
        if (copy)
            memmove(mp->reservoir, mp->reservoir + RESERVOIR_MOVE, (size_t)(mp->reservoirFill - RESERVOIR_MOVE));
        mp->reservoirFill -= RESERVOIR_MOVE;
    }
    if (copy) {
        uint8_t* dest = mp->reservoir + mp->reservoirFill;
        const uint32_t got = Mp3ReadInput(mp, dest, kept, mp->streamPos);
        memset(dest + got, 0, kept - got);  // main data cut off by the end of the stream
    }
    mp->streamPos = Advance(mp->streamPos, frameBytes);
    const int32_t begin = mp->reservoirFill - mp->mainDataBegin;
    mp->reservoirFill += (int32_t)kept;
    return begin;
}

bool Mp3SkipFrame(Mp3Decoder* mp) {
    return TakeMainData(mp, false) >= 0;
}

bool Mp3DecodeFrame(Mp3Decoder* mp) {
    const int32_t begin = TakeMainData(mp, true);
    if (begin < 0)
        return false;

    // Reads stop at the data this frame brought: bits beyond read as zeros.
    Mp3Bits bits = {mp->reservoir, (uint32_t)mp->reservoirFill, (uint32_t)begin * 8};
    int16_t coded[2][MP3_CODED_LINES];
    alignas(16) float lines[2][MP3_LINES];
    alignas(16) float stereo[2][MP3_LINES];
    for (int gr = 0; gr < mp->granules; ++gr) {
        for (int ch = 0; ch < mp->channels; ++ch) {
            Mp3ReadHuffman(mp, &bits, gr, ch, coded[ch]);
            Mp3Requantize(mp, gr, ch, coded[ch], lines[ch]);
        }
        Mp3Stereo(mp, gr, lines, stereo);
        const int limit = Mp3SubbandLimit(mp, gr);
        int16_t* pcm = mp->pcm + mp->pcmProduced / 2;
        for (int ch = 0; ch < mp->channels; ++ch)
            Mp3Hybrid(mp, gr, ch, limit, stereo[ch], pcm + ch, mp->channels);
        mp->pcmProduced += mp->channels * (int32_t)(MP3_LINES * 2);
    }
    return true;
}
