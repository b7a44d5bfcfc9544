/*
 * Tests the codec layer against a scripted codec that serves 250 counted bytes from static state,
 * so a test can check both what a call returns and what the codec was asked for. The fixture
 * clears that state before each test, and Make creates the codec through a plugin factory and
 * attaches a wave format and, if wanted, a block buffer. Reads, seeks, queries, resets and tag
 * merging then go through the public Codec functions. The fixture tracks one codec at a time,
 * which TearDown releases before the factory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "external/src/tonal/src/tonal_file.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_plugin.h"

using namespace tonal;

#define TONAL_SOURCE "codec_test"

namespace {

// A codec that decodes whole blocks of 100 bytes (0, 1, 2, ...) from 250
// bytes of data, and remembers the last seek it was given.
struct BlockCodec {
    static CodecWaveFormat format;
    static uint32_t produced, decodes, seekPosition, seekUnit;

    // Uses produced as the read cursor. With requests of 100, the third call finds 50 bytes left,
    // copies those and returns RESULT_FILE_EOF. A request that ends exactly at byte 250 still
    // returns RESULT_OK, because only a short count signals the end.
    static TonalResult Read(CodecState*, void* buffer, uint32_t size, uint32_t* read) {
        ++decodes;
        uint32_t left = 250 - produced;
        uint32_t n = size < left ? size : left;
        for (uint32_t i = 0; i < n; ++i)
            static_cast<uint8_t*>(buffer)[i] = uint8_t(produced + i);
        produced += n;
        *read = n;
        return n < size ? RESULT_FILE_EOF : RESULT_OK;
    }
    static TonalResult SetPosition(CodecState*, int32_t, uint32_t position, uint32_t unit) {
        seekPosition = position;
        seekUnit = unit;
        return RESULT_FILE_EOF;  // the end of the data still counts as success
    }

    // The units mask names the time units the codec accepts for seeking; the seek test varies it
    // to force conversions.
    static CodecDescription Description(uint32_t units) {
        CodecDescription d = {};
        d.name = "Tonal Test Codec";
        d.version = CODEC_VERSION;
        d.timeUnits = units;
        d.read = Read;
        d.setPosition = SetPosition;
        d.type = 77;
        return d;
    }
};
CodecWaveFormat BlockCodec::format;
uint32_t BlockCodec::produced, BlockCodec::decodes, BlockCodec::seekPosition, BlockCodec::seekUnit;

class CodecBase : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(PluginFactoryCreate(&factory_), RESULT_OK);
        // The codec's state is static and outlives a test, so a cursor left over from one test
        // would shift the bytes of the next.
        BlockCodec::produced = BlockCodec::decodes = 0;
        BlockCodec::seekPosition = BlockCodec::seekUnit = 0;
        BlockCodec::format = {};
        BlockCodec::format.format = SOUND_FORMAT_PCM16;
        BlockCodec::format.channels = 2;
        BlockCodec::format.frequency = 44100;
        BlockCodec::format.lengthBytes = 1234;
    }
    void TearDown() override {
        if (codec_) {
            // The buffer comes from Make, so it is freed here, and the pointer is cleared so that
            // CodecRelease cannot meet a dangling one.
            TONAL_FREE(codec_->blockBuffer);
            codec_->blockBuffer = nullptr;
            CodecRelease(codec_);
        }
        PluginFactoryRelease(factory_);
    }

    Codec* Make(uint32_t units, bool blocks) {
        CodecDescription d = BlockCodec::Description(units);
        EXPECT_EQ(PluginFactoryCreateCodec(factory_, &d, &codec_), RESULT_OK);
        // The codec points at the shared static format, so later changes to BlockCodec::format
        // show through it.
        codec_->state.waveFormat = &BlockCodec::format;
        if (blocks) {
            // The block size has to match the allocation below, since a decode fills that many
            // bytes.
            codec_->blockSize = 100;
            codec_->blockBuffer = static_cast<uint8_t*>(TONAL_CALLOC(100));
        }
        return codec_;
    }

    std::vector<uint8_t> Read(uint32_t bytes, TonalResult* result) {
        std::vector<uint8_t> out(bytes);
        uint32_t read = 0;
        *result = CodecRead(codec_, out.data(), bytes, &read);
        // Shrinking to the reported count makes a comparison with Count check the number of bytes
        // as well as their values.
        out.resize(read);
        return out;
    }

    PluginFactory* factory_ = nullptr;
    Codec* codec_ = nullptr;
};

std::vector<uint8_t> Count(uint32_t from, uint32_t n) {
    std::vector<uint8_t> v(n);
    for (uint32_t i = 0; i < n; ++i)
        v[i] = uint8_t(from + i);
    return v;
}

}  // namespace

TEST_F(CodecBase, BlockReadsSpanBlocksAndKeepTheRest) {
    Make(TIMEUNIT_PCM, true);
    TonalResult result;
    // One decode brings in 100 bytes; 30 are handed out and 70 stay in the buffer for the next
    // read.
    EXPECT_EQ(Read(30, &result), Count(0, 30));
    EXPECT_EQ(BlockCodec::decodes, 1u);
    EXPECT_EQ(Read(150, &result), Count(30, 150));  // rest of block 1, all of block 2
    EXPECT_EQ(result, RESULT_OK);
    EXPECT_EQ(BlockCodec::decodes, 2u);
    // The second decode still has 20 bytes buffered and the third yields only 50, so 70 of the 200
    // bytes arrive together with the end-of-file result.
    EXPECT_EQ(Read(200, &result), Count(180, 70));  // the short last block
    EXPECT_EQ(result, RESULT_FILE_EOF);
    EXPECT_EQ(Read(10, &result).size(), 0u);
    EXPECT_EQ(result, RESULT_FILE_EOF);
}

TEST_F(CodecBase, WithoutABlockBufferReadsGoStraightToTheCodec) {
    Make(TIMEUNIT_PCM, false);
    TonalResult result;
    // All 180 bytes come from a single call to the codec, with no splitting at 100.
    EXPECT_EQ(Read(180, &result), Count(0, 180));
    EXPECT_EQ(BlockCodec::decodes, 1u);
    // The count pointer may be null. This read ends at byte 190 of 250, so it is not short and
    // returns RESULT_OK.
    EXPECT_EQ(CodecRead(codec_, std::vector<uint8_t>(10).data(), 10, nullptr), RESULT_OK);
}

TEST_F(CodecBase, SeeksConvertToAUnitTheCodecTakes) {
    // A 16-bit stereo frame is 4 bytes at 44100 frames per second. So 400 PCM bytes are frame 100,
    // and 10 ms are 441 frames or 1764 bytes. Raw bytes have no such fixed relation to time, hence
    // RESULT_FORMAT in the last case.
    struct Case {
        uint32_t units, position, unit, expectPosition, expectUnit;
        TonalResult result;
    } cases[] = {
        {TIMEUNIT_PCM | TIMEUNIT_RAWBYTES, 1000, TIMEUNIT_MS, 44100, TIMEUNIT_PCM, RESULT_OK},
        {TIMEUNIT_PCM | TIMEUNIT_RAWBYTES, 400, TIMEUNIT_PCMBYTES, 100, TIMEUNIT_PCM, RESULT_OK},
        {TIMEUNIT_PCM | TIMEUNIT_RAWBYTES, 64, TIMEUNIT_RAWBYTES, 64, TIMEUNIT_RAWBYTES, RESULT_OK},
        {TIMEUNIT_PCMBYTES, 10, TIMEUNIT_PCM, 40, TIMEUNIT_PCMBYTES, RESULT_OK},
        {TIMEUNIT_PCMBYTES, 10, TIMEUNIT_MS, 1764, TIMEUNIT_PCMBYTES, RESULT_OK},
        {TIMEUNIT_MS, 88200, TIMEUNIT_PCM, 2000, TIMEUNIT_MS, RESULT_OK},
        {TIMEUNIT_MS, 4 * 44100, TIMEUNIT_PCMBYTES, 1000, TIMEUNIT_MS, RESULT_OK},
        {TIMEUNIT_RAWBYTES, 5, TIMEUNIT_MS, 0, 0, RESULT_FORMAT},
    };
    for (const Case& c : cases) {
        Make(c.units, false);
        // Cleared for each case, so the zeros expected of the last one show that the codec was not
        // called.
        BlockCodec::seekPosition = BlockCodec::seekUnit = 0;
        EXPECT_EQ(CodecSetPosition(codec_, -1, c.position, c.unit), c.result) << c.units << " " << c.unit;
        EXPECT_EQ(BlockCodec::seekPosition, c.expectPosition) << c.units << " " << c.unit;
        EXPECT_EQ(BlockCodec::seekUnit, c.expectUnit) << c.units << " " << c.unit;
        // Make overwrites codec_, so each codec is released here; the null keeps TearDown from
        // releasing the last one twice.
        CodecRelease(codec_);
        codec_ = nullptr;
    }
}

TEST_F(CodecBase, SubsoundsAndMissingEntries) {
    Make(TIMEUNIT_PCM, false);
    CodecWaveFormat formats[2] = {BlockCodec::format, BlockCodec::format};
    formats[1].lengthBytes = 99;
    codec_->state.numSubsounds = 2;
    codec_->state.waveFormat = formats;
    // With two subsounds the valid indexes are 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(CodecSetPosition(codec_, 2, 0, TIMEUNIT_PCM), RESULT_INVALID_PARAM);
    EXPECT_EQ(CodecSetPosition(codec_, 1, 0, TIMEUNIT_PCM), RESULT_OK);
    EXPECT_EQ(codec_->currentSubsound, 1);
    uint32_t length = 0;
    // The length comes from the format of the subsound just selected, 99 rather than the 1234 of
    // subsound 0.
    EXPECT_EQ(CodecGetLength(codec_, &length, TIMEUNIT_RAWBYTES), RESULT_OK);
    EXPECT_EQ(length, 99u);
    EXPECT_EQ(CodecGetLength(codec_, &length, TIMEUNIT_PCM), RESULT_UNSUPPORTED);
    // A failed query overwrites the caller's value with 0 instead of leaving the earlier 99.
    EXPECT_EQ(length, 0u);
    uint32_t position = 5;
    EXPECT_EQ(CodecGetPosition(codec_, &position, TIMEUNIT_RAWBYTES), RESULT_OK);
    EXPECT_EQ(position, 0u);  // no file
    EXPECT_EQ(CodecGetPosition(codec_, &position, TIMEUNIT_PCM), RESULT_UNSUPPORTED);
    codec_->description.setPosition = nullptr;
    EXPECT_EQ(CodecSetPosition(codec_, 0, 0, TIMEUNIT_PCM), RESULT_UNSUPPORTED);
}

TEST_F(CodecBase, DefaultWaveFormatChecksItsIndex) {
    Make(TIMEUNIT_PCM, false);
    CodecWaveFormat out;
    // Description leaves getWaveFormat unset, so creating the codec must have filled in the
    // default.
    EXPECT_EQ(codec_->description.getWaveFormat, CodecDefaultGetWaveFormat);
    EXPECT_EQ(CodecDefaultGetWaveFormat(&codec_->state, 0, &out), RESULT_OK);
    EXPECT_EQ(out.frequency, 44100);
    EXPECT_EQ(CodecDefaultGetWaveFormat(&codec_->state, 1, &out), RESULT_INVALID_PARAM);
    EXPECT_EQ(CodecDefaultGetWaveFormat(&codec_->state, -1, &out), RESULT_INVALID_PARAM);
    codec_->state.numSubsounds = 3;
    codec_->state.waveFormat = nullptr;
    // Index 0 is valid here, but there is no format array to read, which is reported differently
    // from a bad index.
    EXPECT_EQ(CodecDefaultGetWaveFormat(&codec_->state, 0, &out), RESULT_INTERNAL);
    EXPECT_EQ(Codec::FromState(&codec_->state), codec_);
}

TEST_F(CodecBase, ResetForgetsTheBlock) {
    // Static because a lambda that converts to a plain function pointer cannot capture a local.
    static int s_resets;
    s_resets = 0;
    Make(TIMEUNIT_PCM, true);
    codec_->description.reset = [](CodecState*) {
        ++s_resets;
        return RESULT_OK;
    };
    TonalResult result;
    Read(30, &result);
    EXPECT_EQ(CodecReset(codec_), RESULT_OK);
    EXPECT_EQ(codec_->blockPosition, 0u);
    // The fake codec put the value 5 in this byte, so 0 shows that the contents were cleared along
    // with the position.
    EXPECT_EQ(codec_->blockBuffer[5], 0);
    EXPECT_EQ(s_resets, 1);
}

namespace {

// A memory file that announces tags, as a net stream does.
class TaggedFile : public MemoryFile {
public:
    // Hands out the file's own list, which the caller may drain but does not come to own.
    TonalResult getTags(TagList** tags) override {
        *tags = list;
        return list ? RESULT_OK : RESULT_TAG_NOT_FOUND;
    }
    TagList* list = nullptr;
};

}  // namespace

TEST_F(CodecBase, TagsOfTheFileAndTheCodecMerge) {
    Make(TIMEUNIT_PCM, false);
    static const uint8_t bytes[16] = {};
    // Built in pool memory by placement new, because releasing the codec also frees its file.
    auto* file = new (TONAL_CALLOC(sizeof(TaggedFile))) TaggedFile;
    ASSERT_EQ(TonalFileOpen(file, bytes, 16, false, nullptr), RESULT_OK);
    file->list = TagListCreate();
    TagListAdd(file->list, TAG_KIND_SHOUTCAST, "TITLE", "song", 4, TAG_DATA_STRING, true);
    codec_->file = file;
    EXPECT_EQ(codec_->state.addTag(&codec_->state, TAG_KIND_ID3V2, "ARTIST", "me", 2, TAG_DATA_STRING, 1),
              RESULT_OK);
    TonalResult result;
    // The read itself triggers the merge: the file's TITLE moves over to join the codec's ARTIST,
    // leaving two tags there and none in the file's list.
    Read(10, &result);
    int32_t count = 0, fileCount = 0;
    TagListCount(codec_->tags, &count, nullptr);
    TagListCount(file->list, &fileCount, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(fileCount, 0);
    TagListFree(file->list);
    file->list = nullptr;
    // Released with the codec: its file is closed and freed, its tags freed.
}
