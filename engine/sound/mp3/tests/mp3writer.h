// Layer III frames written field by field from the standard's syntax, for
// streams no encoder at hand writes (intensity stereo, mixed blocks) and for
// the edge cases of the frame reader. The spectrum is written as count1
// quadruples of table B alone (values -1, 0 and 1); scale factors as the
// fields the caller lists. Nothing here is shared with the decoder.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/sound/mp3/tests/mp3testutil.h"

namespace mp3test {

class BitWriter {
public:
    void Put(uint32_t value, unsigned bits);
    size_t Bits() const { return bits_; }
    const Bytes& Data() const { return bytes_; }

private:
    Bytes bytes_;
    size_t bits_ = 0;
};

struct GranuleSpec {
    int globalGain = 160;
    int scalefacCompress = 0;
    int windowSwitching = 0;
    int blockType = 0;
    int mixedBlock = 0;
    int subblockGain[3] = {0, 0, 0};
    int preflag = 0;
    int scalefacScale = 0;
    std::vector<std::pair<unsigned, unsigned>> scalefactors;  // fields in stream order: {bits, value}
    std::vector<int> lines;  // -1, 0 or 1 from line 0, a multiple of 4 long
};

struct FrameSpec {
    int id = 1;  // 1 MPEG-1, 0 the lower rates
    int mpeg25 = 0;
    int layer = 1;  // Layer III
    int protection = 1;
    int bitrateIndex = 14;
    int sampleRateIndex = 0;
    int padding = 0;
    int mode = 0;
    int modeExtension = 0;
    int mainDataBegin = 0;
    int scfsi[2][4] = {};
    GranuleSpec granule[2][2];
    uint16_t crc = 0;
};

// Frame length in bytes, padding included.
unsigned FrameLength(const FrameSpec& f);
// The frame: header, CRC word (when protected), side information and main data, zero-padded.
Bytes WriteFrame(const FrameSpec& f);
// Frames whose main data is packed as an encoder with a bit reservoir packs
// it: each frame's data begins as early as the back pointer allows, in the
// room earlier frames left. The frames' own main_data_begin is ignored.
Bytes WriteStream(const std::vector<FrameSpec>& frames);
// Just the four header bytes of a frame.
Bytes WriteHeader(const FrameSpec& f);

}  // namespace mp3test
