/*
 * Opens the raw and user codecs over small file objects and checks the format they report, how
 * they seek and what a read returns. A test changes info_ first and then opens, since the codec
 * takes its format from there; the fixture's codec_ is then used directly. The bytes in data_
 * count upwards, so a byte read back tells where it came from.
 */
#include "external/src/tonal/src/tests/codec_fixture.h"

#include <vector>

#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_codec_raw.h"
#include "external/src/tonal/src/tonal_file.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_plugin.h"

using namespace tonal;

#define TONAL_SOURCE "raw_codec_test"

namespace {

class RawCodecTest : public CodecFixture {
protected:
    void SetUp() override {
        CodecFixture::SetUp();
        // Wraps after 255: byte 400 holds 144.
        for (size_t i = 0; i < data_.size(); ++i)
            data_[i] = uint8_t(i);
        info_.size = sizeof(info_);
        info_.numChannels = 2;
        info_.defaultFrequency = 22050;
        info_.format = SOUND_FORMAT_PCM16;
    }
    TonalResult Open(CodecDescription* description, uint32_t mode, File* file, uint32_t length) {
        Make(description, file, data_.data(), length);
        return OpenCodec(mode, &info_);
    }
    TonalResult OpenRaw(uint32_t mode) {
        // The file object is built in zeroed memory from the library's pool, a new one for each
        // open.
        return Open(CodecRawGetDescription(), mode, new (TONAL_CALLOC(sizeof(MemoryFile))) MemoryFile, 1000);
    }
    TonalResult OpenUser() {
        return Open(CodecUserGetDescription(), 0, new (TONAL_CALLOC(sizeof(NullFile))) NullFile, 0);
    }
    // Valid only after an open that succeeded, as it follows the codec's waveFormat pointer.
    const CodecWaveFormat& format() { return *codec_->state.waveFormat; }

    std::vector<uint8_t> data_ = std::vector<uint8_t>(1000);
    TonalCreateSoundExInfo info_ = {};
};

}  // namespace

TEST_F(RawCodecTest, RawSoundTakesTheCallersFormatAndSeeksByBlocks) {
    ASSERT_EQ(OpenRaw(0), RESULT_OK);
    EXPECT_EQ(codec_->type, CODEC_TYPE_RAW);
    EXPECT_EQ(format().lengthBytes, 1000u);
    // Two channels of 16 bits make blocks of 4 bytes, so 1000 bytes hold 250 samples.
    EXPECT_EQ(format().lengthPcm, 250u);
    EXPECT_EQ(format().blockAlign, 4);
    EXPECT_EQ(format().frequency, 22050);
    EXPECT_EQ(codec_->description.canPlayInPlace(&codec_->state), RESULT_OK);

    // Sample 100 lies at 100 * 4 = byte 400.
    EXPECT_EQ(CodecSetPosition(codec_, 0, 100, TIMEUNIT_PCM), RESULT_OK);
    uint32_t at = 0;
    TonalFileGetPosition(codec_->file, &at);
    EXPECT_EQ(at, 400u);
    uint8_t bytes[6] = {};
    uint32_t read = 0;
    EXPECT_EQ(CodecRead(codec_, bytes, 5, &read), RESULT_OK);
    EXPECT_EQ(read, 4u);  // whole 16-bit samples
    EXPECT_EQ(bytes[0], uint8_t(400 & 0xFF));
    // Raw byte positions are not rounded to blocks: 7 stays 7.
    EXPECT_EQ(CodecSetPosition(codec_, 0, 7, TIMEUNIT_RAWBYTES), RESULT_OK);
    TonalFileGetPosition(codec_->file, &at);
    EXPECT_EQ(at, 7u);
}

TEST_F(RawCodecTest, RawFormatsAreCheckedOnlyForSoftwareMixing) {
    info_.format = SOUND_FORMAT_ADPCM14;
    // The same format is refused with 0x40 set and accepted without it.
    EXPECT_EQ(OpenRaw(0x40), RESULT_FORMAT);
    EXPECT_EQ(OpenRaw(0), RESULT_OK);
    info_.format = SOUND_FORMAT_PCM16;
    EXPECT_EQ(OpenRaw(0x40 | 0x200), RESULT_FORMAT);
    EXPECT_EQ(OpenRaw(0x40), RESULT_OK);
    info_.numChannels = 0;
    // A missing channel count is refused even when the format itself is not checked.
    EXPECT_EQ(OpenRaw(0), RESULT_INVALID_PARAM);
}

TEST_F(RawCodecTest, UserSoundAnnouncesItsLengthAndReadsNeverFail) {
    info_.numChannels = 1;
    info_.defaultFrequency = 44100;
    info_.length = 88200;
    ASSERT_EQ(OpenUser(), RESULT_OK);
    EXPECT_EQ(codec_->type, CODEC_TYPE_USER);
    // The length comes from info_, as the file is empty: 88200 bytes of 16-bit mono are 44100
    // samples.
    EXPECT_EQ(format().lengthPcm, 44100u);
    EXPECT_EQ(format().lengthBytes, 0u);
    EXPECT_EQ(format().blockAlign, 2);
    // Read reports 4 bytes but doesn't touch the buffer, so the nines must survive.
    uint8_t buffer[4] = {9, 9, 9, 9};
    uint32_t read = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(codec_->description.read(&codec_->state, buffer, 4, &read), RESULT_OK);
        EXPECT_EQ(read, 4u);
    }
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(codec_->description.setPosition(&codec_->state, 0, 123456, TIMEUNIT_PCM), RESULT_OK);
    info_.format = SOUND_FORMAT_BYTES1;
    // Unlike the raw codec, this one checks the format with mode 0 too.
    EXPECT_EQ(OpenUser(), RESULT_FORMAT);
}
