// The MP3 decoder: MPEG audio Layer III (MPEG-1, the lower sampling rates of
// MPEG-2 and the halved rates below them), decoded frame by frame from a
// stream that the caller holds whole in memory, into interleaved 16-bit PCM.
//
// Mp3Startup once, before the first stream and before any decoding thread
// starts; then per stream Mp3Open and Mp3Decode until it returns END or less.
// A looping sound calls Mp3Open again on the same record. The decoder never
// owns or copies the stream. After Mp3Startup the shared tables are only
// read; a record is used by one thread at a time.
#pragma once

#include <cstdint>

struct tWAVEFORMATEX;

const unsigned MP3_RESERVOIR_BYTES = 8192;
const unsigned MP3_FRAME_PCM_BYTES = 4608;  // 2 granules x 576 samples x 2 channels x 2 bytes
const unsigned MP3_HEADER_BYTES = 38;       // header, CRC word and the largest side information
const unsigned MP3_SYNTH_FLOATS = 16 * 64;  // per channel: the last 16 matrixed time slots

// Mp3Decode results.
enum EMp3Decode {
    MP3_DECODE_TOO_SMALL = -2,  // the frame's PCM does not fit: it is dropped, the next call goes on after it
    MP3_DECODE_END = 0,         // no further frame
    MP3_DECODE_PCM = 1,         // the frame's PCM was copied
    MP3_DECODE_NO_PCM = 2,      // a frame was read but gave no PCM (its main data begins before the stream)
};

// The fields of a frame header, in stream order.
struct Mp3Header {
    int32_t id;            // 1 MPEG-1, 0 the lower rates
    int32_t mpeg25;        // 1 for the halved rates (and the reserved version code)
    int32_t layer;         // 1 is Layer III
    int32_t protection;    // 0: a CRC word follows the header
    int32_t bitrateIndex;  // 0 free format
    int32_t sampleRateIndex;
    int32_t padding;
    int32_t privateBit;
    int32_t mode;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    int32_t modeExtension;
    int32_t copyright;
    int32_t original;
    int32_t emphasis;
};

// What every later frame must share with the first: version and sample rate.
struct Mp3Reference {
    int32_t present;
    int32_t id;
    int32_t mpeg25;
    int32_t sampleRateIndex;
    int32_t channels;  // the stream's format: later frames are converted to it
};

// Side information of one granule of one channel.
struct Mp3Granule {
    int32_t part23Length;
    int32_t bigValues;
    int32_t globalGain;
    int32_t scalefacCompress;
    int32_t windowSwitching;
    int32_t blockType;
    int32_t mixedBlock;
    int32_t tableSelect[3];
    int32_t subblockGain[3];
    int32_t region0Count;
    int32_t region1Count;
    int32_t preflag;
    int32_t scalefacScale;
    int32_t count1Table;
};

// Scale factors of one granule and channel: long bands 0-22, then short bands [window][13].
const unsigned MP3_SCALEFACTORS = 23 + 3 * 13;

// The state of one stream. The caller provides the storage; Mp3Open clears it.
struct Mp3Decoder {
    // Synthesis: per channel a ring of the last 16 time slots, 64 values each;
    // the ring and the PCM start on 16-byte boundaries inside their areas.
    float* synth;
    uint8_t synthArea[2 * MP3_SYNTH_FLOATS * sizeof(float) + 16];
    int32_t synthSlot[2];  // ring slot of the newest time slot
    // The second halves of the last inverse transforms: value i of subband sb at [i][sb].
    float overlap[2][18][32];

    // The stream.
    const uint8_t* data;
    uint32_t size;
    uint32_t streamPos;     // consumed up to here; may pass the end when the last frame is cut short
    int32_t nextSearch;     // 0 after Mp3Open (the first frame is found again), -1 afterwards
    int32_t reservoirFill;  // bytes in the reservoir (the last field)

    // The current frame.
    uint8_t headerBytes[MP3_HEADER_BYTES];  // header, CRC word, side information, as read
    int32_t headerSize;                     // 4, or 6 with a CRC word
    int32_t sideInfoSize;                   // 9, 17 or 32
    Mp3Header header;
    Mp3Reference reference;
    int32_t freeFormatBytes;  // frame length of a free-format stream, once measured
    int32_t bitrate;          // bits per second
    int32_t sampleRate;
    int32_t frameBytes;  // without padding
    int32_t mainDataBytes;
    int32_t channels;
    int32_t granules;
    int32_t mainDataBegin;
    int32_t scfsi[2][4];
    Mp3Granule granule[2][2];
    int32_t scalefac[2][2][MP3_SCALEFACTORS];
    int32_t intensityScale;      // of the right channel at the lower rates
    int32_t intensityLimit[32];  // largest codable position per band, long b at b, short b at 6 + b
    int32_t decodedLines[2];     // of the current granule, at most 576

    // The current frame's PCM.
    int16_t* pcm;
    uint8_t pcmArea[MP3_FRAME_PCM_BYTES + 16];
    int32_t pcmProduced;  // bytes
    int32_t pcmDelivered;

    // Main data of the recent frames; last, so that a read past it leaves the record.
    uint8_t reservoir[MP3_RESERVOIR_BYTES];
};

// Builds the shared tables and chooses the kernels; a second call does nothing.
void Mp3Startup();
// Frees the shared tables; returns 1. Runs at exit; a later Mp3Startup builds them again.
int Mp3Shutdown();
// Binds the record to a stream and finds its first frame: 1 when there is one,
// else 0. The optional format gets the stream's PCM format (that of the first frame).
int Mp3Open(Mp3Decoder* mp, const void* data, uint32_t bytes, tWAVEFORMATEX* format);
// Decodes the next frame and copies its PCM to *dstPtr, which advances, while
// *dstBytes shrinks by the bytes copied. Returns an EMp3Decode.
int Mp3Decode(Mp3Decoder* mp, uint8_t** dstPtr, uint32_t* dstBytes);
// The bytes of PCM that decoding the whole stream from Mp3Open to END
// delivers, from the frames' headers alone; 0 when it has no frame. The
// record is left past the end: Mp3Open it again to decode.
uint64_t Mp3CountPcmBytes(Mp3Decoder* mp, const void* data, uint32_t bytes);
// Bytes of PCM per frame.
uint32_t Mp3GetFrameBytes(uint32_t sampleRate, uint32_t channels, uint32_t bytesPerSample);
