/*
 * Runs an output whose device is a file. Init reads the mixer's format and allocates one block,
 * Start opens the file and writes a provisional header, and each Update pulls a mixed block and
 * appends it. Stop writes the header again, now with the final byte count, and closes the file;
 * Close releases the block. All of them share the WavWriterOutput behind the state.
 */
#include "external/src/tonal/src/tonal_output_wavwriter.h"

#include <cstdio>
#include <cstring>

#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_systemi.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_output_wavwriter_nrt"

namespace tonal {
namespace {

constexpr char kDefaultName[] = "tonaloutput.wav";
// 12 bytes of RIFF and WAVE, 8 + 40 of format chunk, 8 of data chunk head. The size is the same
// for every format, so the header can be rewritten in place without moving the samples.
constexpr uint32_t kHeaderBytes = 68;
const uint8_t kFloatSubtype[16] = {3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};

// Zero-filled by the registry; only the output base is constructed.
struct WavWriterOutput : Output {
    char fileName[256];
    uint8_t* block;
    uint32_t blockLength;
    uint32_t blockBytes;
    int32_t channels;
    int32_t rate;
    uint32_t bits;
    // Sample bytes counted so far, header excluded; both size fields in the header derive from it.
    uint32_t dataBytes;
    int32_t format;
    FILE* file;
};

// Valid only for states whose instance was allocated with this description's instanceSize.
WavWriterOutput* WriterOf(OutputState* state) { return static_cast<WavWriterOutput*>(Output::FromState(state)); }

// Stores the low byte first whatever the host's order: 0x1234 becomes 34 12. Returns the next free
// position so that calls chain.
uint8_t* Put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    return p + 2;
}
uint8_t* Put32(uint8_t* p, uint32_t v) { return Put16(Put16(p, v & 0xFFFF), v >> 16); }
uint8_t* PutId(uint8_t* p, const char* id) {
    std::memcpy(p, id, 4);
    return p + 4;
}

TonalResult WriteHeader(WavWriterOutput* out) {
    if (!out->file)
        return RESULT_INVALID_PARAM;
    bool isFloat = out->format == SOUND_FORMAT_PCMFLOAT;
    bool extensible = isFloat && out->channels > 2;
    // Six-channel float gets 0xFFFE, stereo float 3, and integer formats 1 however many channels
    // they have.
    uint32_t tag = extensible ? 0xFFFE : isFloat ? 3 : 1;
    uint32_t channels = uint32_t(out->channels), rate = uint32_t(out->rate);
    uint8_t header[kHeaderBytes] = {};
    uint8_t* p = PutId(header, "RIFF");
    // A RIFF size leaves out its own first 8 bytes: with no samples yet this is 60.
    p = Put32(p, out->dataBytes + kHeaderBytes - 8);
    p = PutId(p, "WAVE");
    p = PutId(p, "fmt ");
    p = Put32(p, 40);
    p = Put16(p, tag);
    p = Put16(p, channels);
    p = Put32(p, rate);
    // Widened to 64 bits so the product cannot wrap before the division; 16 bits, 48000 Hz and 2
    // channels give 192000 bytes a second.
    p = Put32(p, uint32_t(uint64_t(out->bits) * rate * channels / 8));
    p = Put16(p, out->bits * channels / 8);
    p = Put16(p, out->bits);
    p = Put16(p, extensible ? 22 : 0);
    p = Put16(p, extensible ? out->bits : 0);
    p = Put32(p, 0);
    if (extensible)
        std::memcpy(p, kFloatSubtype, 16);
    // Skips the 16 subtype bytes even when none were copied; they stay zero, and the data chunk
    // starts at offset 60 either way.
    p = PutId(p + 16, "data");
    Put32(p, out->dataBytes);
    if (std::fseek(out->file, 0, SEEK_SET) != 0 || std::fwrite(header, 1, kHeaderBytes, out->file) != kHeaderBytes)
        return RESULT_FILE_BAD;
    // Back to the end, so that the next block is appended and does not overwrite samples.
    return std::fseek(out->file, 0, SEEK_END) == 0 ? RESULT_OK : RESULT_FILE_BAD;
}

TonalResult DriverName(OutputState*, int32_t, char* name, int32_t length) {
    return OutputCopyDriverName(kDefaultName, name, length);
}

TonalResult Init(OutputState* state, int32_t, uint32_t, int32_t*, int32_t, int32_t*, int32_t blockLength, int32_t,
                 void* extra) {
    WavWriterOutput* out = WriterOf(state);
    out->system->getSoftwareFormat(&out->rate, &out->format, &out->channels, nullptr, nullptr, &out->bits);
    // Checked before the conversion to unsigned, which would turn a negative length into a huge
    // one.
    if (blockLength <= 0)
        return RESULT_INVALID_PARAM;
    out->blockLength = uint32_t(blockLength);
    TonalResult result = TonalSamplesToBytes(out->blockLength, &out->blockBytes, uint32_t(out->channels), out->format);
    if (result != RESULT_OK)
        return result;
    out->block = static_cast<uint8_t*>(TONAL_CALLOC(out->blockBytes));
    if (!out->block)
        return RESULT_MEMORY;
    // Kept NUL-terminated however long the caller's name is.
    const char* name = extra ? static_cast<const char*>(extra) : kDefaultName;
    std::strncpy(out->fileName, name, sizeof(out->fileName) - 1);
    out->fileName[sizeof(out->fileName) - 1] = 0;
    return RESULT_OK;
}

TonalResult Start(OutputState* state) {
    WavWriterOutput* out = WriterOf(state);
    // Truncates an existing file of that name.
    out->file = std::fopen(out->fileName, "wb");
    if (!out->file)
        return RESULT_FILE_NOT_FOUND;
    return WriteHeader(out);
}

TonalResult Update(OutputState* state) {
    WavWriterOutput* out = WriterOf(state);
    // The count grows only after a whole block was mixed and written; otherwise it stays as it
    // was, and the update still reports RESULT_OK.
    if (state->readFromMixer && state->readFromMixer(state, out->block, out->blockLength) == RESULT_OK &&
        out->file && std::fwrite(out->block, 1, out->blockBytes, out->file) == out->blockBytes)
        out->dataBytes += out->blockBytes;
    return RESULT_OK;
}

TonalResult Stop(OutputState* state) {
    WavWriterOutput* out = WriterOf(state);
    // Must come before fclose, as it seeks in the open file. Without a file it yields
    // RESULT_INVALID_PARAM, which Stop then returns.
    TonalResult result = WriteHeader(out);
    if (out->file)
        std::fclose(out->file);
    out->file = nullptr;
    return result;
}

TonalResult GetHandle(OutputState* state, void** handle) {
    *handle = WriterOf(state)->file;
    return RESULT_OK;
}

TonalResult Close(OutputState* state) {
    WavWriterOutput* out = WriterOf(state);
    TONAL_FREE(out->block);
    out->block = nullptr;
    return RESULT_OK;
}

}  // namespace

OutputDescription* OutputWavWriterGetDescription() {
    // Built once, on the first call; every caller gets the same object.
    static OutputDescription s_description = [] {
        OutputDescription d = {};
        d.name = "Tonal WavWriter Output - Non real-time";
        d.version = OUTPUT_VERSION;
        d.getNumDrivers = OutputOneDriver;
        d.getDriverName = DriverName;
        d.getDriverCaps = OutputAllFormatsCaps;
        d.init = Init;
        d.close = Close;
        d.update = Update;
        d.getHandle = GetHandle;
        d.start = Start;
        d.stop = Stop;
        d.type = 5;
        d.instanceSize = sizeof(WavWriterOutput);
        return d;
    }();
    return &s_description;
}

}  // namespace tonal
