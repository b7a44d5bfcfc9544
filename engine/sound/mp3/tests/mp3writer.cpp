/*
 * Builds Layer III frames bit by bit from a FrameSpec, with spectra limited to -1, 0 and 1.
 * FrameHead writes the header, optional CRC word and side information, and hands back the coded
 * main data separately. WriteFrame puts that data straight behind its own head, while WriteStream
 * first lays out the data of all frames in one run and then cuts it up between the heads. Sizes
 * are checked with gtest expectations, which fail the test but let the writing go on.
 */
#include "engine/sound/mp3/tests/mp3writer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mp3test {

namespace {

// Indexed by the ID bit, then the bit-rate index. Index 15 has no entry, so a spec that uses it
// can go through WriteHeader but not through FrameLength.
const unsigned KBPS[2][15] = {
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
};
const unsigned RATES[3][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}, {11025, 12000, 8000}};

unsigned Rate(const FrameSpec& f) {
    // `mpeg25` overrides `id` here, while the bit rate is still looked up by `id`. Sample-rate
    // index 3 has no entry.
    return RATES[f.mpeg25 ? 2 : f.id][f.sampleRateIndex];
}

// Part 2 and part 3 of a granule-channel.
BitWriter MainData(const GranuleSpec& g) {
    BitWriter bits;
    // Each pair is a width in bits followed by the value.
    for (const auto& field : g.scalefactors)
        bits.Put(field.second, field.first);
    // The loop below takes whole groups of four, so lines left over would not be written.
    EXPECT_EQ(g.lines.size() % 4, 0u);
    for (size_t i = 0; i + 4 <= g.lines.size(); i += 4) {
        unsigned value = 0;
        for (int j = 0; j < 4; ++j)
            value = value << 1 | (g.lines[i + j] != 0);
        bits.Put(15 - value, 4);  // table B: the value inverted
        for (int j = 0; j < 4; ++j)
            if (g.lines[i + j])
                bits.Put(g.lines[i + j] < 0, 1);
    }
    return bits;
}

}  // namespace

void BitWriter::Put(uint32_t value, unsigned bits) {
    // Highest bit first; bits of `value` above the given width are dropped. Put(5, 3) on an empty
    // writer leaves the byte 0xA0, and `bits_` stays 3 although a whole byte is stored.
    for (int b = (int)bits - 1; b >= 0; --b) {
        if (bits_ % 8 == 0)
            bytes_.push_back(0);
        if ((value >> b) & 1)
            bytes_.back() |= (uint8_t)(0x80 >> (bits_ % 8));
        ++bits_;
    }
}

unsigned FrameLength(const FrameSpec& f) {
    // The length covers the header too and is rounded down: 144 * 320 * 1000 / 44100 gives 1044
    // bytes, or 1045 with padding.
    return (f.id ? 144 : 72) * KBPS[f.id][f.bitrateIndex] * 1000 / Rate(f) + (unsigned)f.padding;
}

Bytes WriteHeader(const FrameSpec& f) {
    // The fields add up to 32 bits and go out unchecked, so headers that a decoder refuses can be
    // written as well.
    BitWriter bits;
    bits.Put(0x7FF, 11);
    bits.Put(f.mpeg25 ? 0 : 1, 1);
    bits.Put((uint32_t)f.id, 1);
    bits.Put((uint32_t)f.layer, 2);
    bits.Put((uint32_t)f.protection, 1);
    bits.Put((uint32_t)f.bitrateIndex, 4);
    bits.Put((uint32_t)f.sampleRateIndex, 2);
    bits.Put((uint32_t)f.padding, 1);
    bits.Put(0, 1);
    bits.Put((uint32_t)f.mode, 2);
    bits.Put((uint32_t)f.modeExtension, 2);
    bits.Put(0, 4);  // copyright, original, emphasis
    return bits.Data();
}

namespace {

// Header, CRC word and side information with the given back pointer; the main data goes to `main`.
Bytes FrameHead(const FrameSpec& f, int mainDataBegin, Bytes* main) {
    const bool mpeg1 = f.id == 1;
    const int channels = f.mode == 3 ? 1 : 2;
    const int granules = mpeg1 ? 2 : 1;
    BitWriter side;
    side.Put((uint32_t)mainDataBegin, mpeg1 ? 9 : 8);
    // These filler bits bring the side information to whole bytes: 32 for MPEG-1 stereo, 17 for
    // mono, and 17 and 9 at the lower rates.
    side.Put(0, mpeg1 ? (channels == 1 ? 5 : 3) : (unsigned)channels);
    if (mpeg1)
        for (int ch = 0; ch < channels; ++ch)
            for (int group = 0; group < 4; ++group)
                side.Put((uint32_t)f.scfsi[ch][group], 1);
    std::vector<BitWriter> data;
    for (int gr = 0; gr < granules; ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            const GranuleSpec& g = f.granule[gr][ch];
            data.push_back(MainData(g));
            // Counted in bits, not bytes, and must stay below 4096 to fit the field.
            side.Put((uint32_t)data.back().Bits(), 12);  // part2_3_length
            side.Put(0, 9);                              // big_values
            side.Put((uint32_t)g.globalGain, 8);
            side.Put((uint32_t)g.scalefacCompress, mpeg1 ? 4 : 9);
            side.Put((uint32_t)g.windowSwitching, 1);
            if (g.windowSwitching) {
                side.Put((uint32_t)g.blockType, 2);
                side.Put((uint32_t)g.mixedBlock, 1);
                side.Put(0, 10);  // table_select 0 and 1
                for (int w = 0; w < 3; ++w)
                    side.Put((uint32_t)g.subblockGain[w], 3);
            } else {
                // Takes 22 bits like the branch above, so the side information has the same size
                // for either kind of block.
                side.Put(0, 15 + 7);  // table_select 0-2, region0_count, region1_count
            }
            if (mpeg1)
                side.Put((uint32_t)g.preflag, 1);
            side.Put((uint32_t)g.scalefacScale, 1);
            side.Put(1, 1);  // count1table_select: table B
        }
    }
    Bytes frame = WriteHeader(f);
    // A protection bit of 0 announces the CRC word. Its value comes from the spec and is not
    // computed.
    if (!f.protection) {
        frame.push_back((uint8_t)(f.crc >> 8));
        frame.push_back((uint8_t)f.crc);
    }
    frame.insert(frame.end(), side.Data().begin(), side.Data().end());
    // The parts may end within a byte, and the next must follow at the very next bit. Appending
    // their bytes would put padding between them and shift every part after the first.
    BitWriter joined;
    for (const BitWriter& part : data)
        for (size_t bit = 0; bit < part.Bits(); ++bit)
            joined.Put((part.Data()[bit / 8] >> (7 - bit % 8)) & 1, 1);
    *main = joined.Data();
    return frame;
}

}  // namespace

Bytes WriteFrame(const FrameSpec& f) {
    // `mainDataBegin` only changes the pointer in the side information; the data still follows the
    // head. A nonzero value thus makes the frame point back at bytes in front of it.
    Bytes main;
    Bytes frame = FrameHead(f, f.mainDataBegin, &main);
    frame.insert(frame.end(), main.begin(), main.end());
    const unsigned length = FrameLength(f);
    EXPECT_LE(frame.size(), length) << "main data does not fit the frame";
    frame.resize(length, 0);
    return frame;
}

Bytes WriteStream(const std::vector<FrameSpec>& frames) {
    std::vector<Bytes> heads;
    Bytes mainStream;  // all frames' room, back to back
    size_t dataEnd = 0;
    for (const FrameSpec& f : frames) {
        Bytes main;
        // Built with pointer 0 just to learn the size of the head and the data; the pointer has a
        // fixed width, so the second call gives the same sizes. The spec's own `mainDataBegin` is
        // ignored.
        Bytes head = FrameHead(f, 0, &main);
        const size_t room = mainStream.size();
        const size_t capacity = FrameLength(f) - head.size();
        // The largest values of the 9-bit and 8-bit back pointers.
        const size_t farthest = f.id == 1 ? 511 : 255;
        // As early as the back pointer reaches, after the last frame's data (which ended within its own room).
        const size_t begin = std::max(dataEnd, room > farthest ? room - farthest : 0);
        EXPECT_LE(begin + main.size(), room + capacity) << "main data does not fit the reservoir";
        mainStream.resize(room + capacity, 0);
        std::copy(main.begin(), main.end(), mainStream.begin() + (long)begin);
        dataEnd = begin + main.size();
        // For 112 kbit/s stereo at 44.1 kHz a frame has 365 - 36 = 329 bytes of room. If the first
        // frame's data takes 50, the second begins at 50 and its pointer is 329 - 50 = 279.
        heads.push_back(FrameHead(f, (int)(room - begin), &main));
    }
    Bytes stream;
    // Walks the same capacities again from 0, so each head is followed by its own stretch of room,
    // whichever frame's data lies in it.
    size_t room = 0;
    for (size_t n = 0; n < frames.size(); ++n) {
        const size_t capacity = FrameLength(frames[n]) - heads[n].size();
        stream.insert(stream.end(), heads[n].begin(), heads[n].end());
        stream.insert(stream.end(), mainStream.begin() + (long)room, mainStream.begin() + (long)(room + capacity));
        room += capacity;
    }
    return stream;
}

}  // namespace mp3test
