/*
 * Builds files in memory from hand-made ID3 tags and filler audio, hands them to the tag codec and
 * checks the tag list and the start offset it leaves behind. Tags in front of the audio move the
 * start offset past themselves, while tags at the end leave it at 0. The builder functions return
 * plain bytes, so a test can join, cut or falsify them before opening. The fixture's codec_
 * carries the outcome from Open to Text, so Text speaks of the latest file opened.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "external/src/tonal/src/tests/codec_fixture.h"
#include "external/src/tonal/src/tonal_codec_tag.h"
#include "external/src/tonal/src/tonal_file.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_plugin.h"

using namespace tonal;

#define TONAL_SOURCE "tag_codec_test"

namespace {

using Bytes = CodecFixture::Bytes;

void Append(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// Makes the 128-byte ID3v1 form: the magic and 125 bytes of fixed fields. The title is copied
// without a length check and its field is 30 bytes, so a longer one would run into the artist
// written after it.
Bytes Id3v1(const std::string& title, uint8_t track, uint8_t genre) {
    Bytes b;
    Append(b, "TAG");
    Bytes fields(125, 0);
    std::memcpy(fields.data(), title.data(), title.size());
    std::memcpy(fields.data() + 30, "Someone", 7);
    // Offset 123 is the last byte of the 30-byte comment, which starts at 94 behind the four-byte
    // year. The zero left at 122 is what marks the byte after it as a track number.
    fields[90 + 4 + 29] = track;
    fields[124] = genre;
    b.insert(b.end(), fields.begin(), fields.end());
    return b;
}

// An ID3v2.3 tag of `size` bytes after its header holding one TIT2 frame.
Bytes Id3v23(uint32_t size, const std::string& title, uint32_t frameSize = 0) {
    Bytes b;
    Append(b, "ID3");
    // The tag size is stored seven bits to a byte, high bits first, and leaves out the 10-byte
    // header: 2048 becomes 0, 0, 16, 0.
    b.insert(b.end(), {3, 0, 0, uint8_t(size >> 21 & 0x7F), uint8_t(size >> 14 & 0x7F), uint8_t(size >> 7 & 0x7F),
                       uint8_t(size & 0x7F)});
    Append(b, "TIT2");
    // The extra byte counts the text encoding byte in front of the title. A nonzero frameSize
    // replaces the true size in the frame header only; the bytes written stay the same.
    uint32_t n = frameSize ? frameSize : uint32_t(title.size() + 1);
    // Version 2.3 frame sizes are plain big-endian, unlike the tag size above. The three zeros are
    // two flag bytes and the encoding byte.
    b.insert(b.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n), 0, 0, 0});
    Append(b, title);
    // Pads with zeros up to the claimed size, and would cut the frame off if size were smaller
    // than it.
    b.resize(10 + size, 0);
    return b;
}

// An ID3v2.4 tag with a footer holding one TIT2 frame; `footerSize` other
// than 0 makes its footer lie about the size.
Bytes Id3v24WithFooter(const std::string& title, uint32_t footerSize = 0) {
    Bytes frame;
    Append(frame, "TIT2");
    const uint32_t n = uint32_t(title.size() + 1);
    // Version 2.4 frame sizes also use seven bits to a byte, so the single size byte holds only
    // while n is below 128.
    frame.insert(frame.end(), {0, 0, 0, uint8_t(n), 0, 0, 0});
    Append(frame, title);
    const uint32_t size = uint32_t(frame.size());
    auto header = [](const char* magic, uint32_t bytes) {
        Bytes b;
        Append(b, magic);
        // The flag 0x10 announces the footer. Header and footer differ in their magic alone, and
        // the size counts neither of them.
        b.insert(b.end(), {4, 0, 0x10, uint8_t(bytes >> 21 & 0x7F), uint8_t(bytes >> 14 & 0x7F),
                           uint8_t(bytes >> 7 & 0x7F), uint8_t(bytes & 0x7F)});
        return b;
    };
    Bytes b = header("ID3", size);
    b.insert(b.end(), frame.begin(), frame.end());
    const Bytes footer = header("3DI", footerSize ? footerSize : size);
    b.insert(b.end(), footer.begin(), footer.end());
    return b;
}

class TagCodecTest : public CodecFixture {
protected:
    // Opens the bytes; answers the start offset left behind.
    uint32_t Open(const Bytes& bytes, uint32_t mode = 0) {
        MakeGuarded(CodecTagGetDescription(), bytes);
        // The codec answers RESULT_FORMAT even when it has read tags, so success shows only in the
        // tag list and the start offset.
        EXPECT_EQ(OpenCodec(mode, nullptr), RESULT_FORMAT);
        uint32_t offset = 0;
        TonalFileGetStartOffset(codec_->file, &offset);
        return offset;
    }

    std::string Text(const char* name, int32_t* type = nullptr) {
        TagRecord record;
        if (!codec_->tags || TagListGet(codec_->tags, name, 0, &record) != RESULT_OK)
            return "<none>";
        if (type)
            *type = record.dataType;
        // The stored length includes the terminator, so strnlen drops it and still stays inside
        // the record.
        return std::string(static_cast<const char*>(record.data), strnlen(static_cast<const char*>(record.data),
                                                                            size_t(record.dataLength)));
    }

};

}  // namespace

TEST_F(TagCodecTest, LeadingId3v2MovesTheStart) {
    Bytes file = Id3v23(2048, "Song");
    Append(file, "RIFF and the rest of the audio");
    EXPECT_EQ(Open(file), 2058u);
    int32_t type = -1;
    EXPECT_EQ(Text("TIT2", &type), "Song");
    EXPECT_EQ(type, TAG_DATA_STRING);
    uint8_t head[4];
    uint32_t got = 0;
    // No seek comes first: the open itself must leave the file positioned at the new start.
    TonalFileRead(codec_->file, head, 1, 4, &got);
    EXPECT_EQ(std::memcmp(head, "RIFF", 4), 0);
}

TEST_F(TagCodecTest, TwoLeadingTagsAreBothRead) {
    Bytes file = Id3v23(100, "One");
    Bytes second = Id3v23(200, "Two");
    file.insert(file.end(), second.begin(), second.end());
    Append(file, "audio data follows here");
    // Each tag adds its own header: 10 + 100 + 10 + 200 = 320.
    EXPECT_EQ(Open(file), 320u);
    TagRecord record;
    EXPECT_EQ(TagListGet(codec_->tags, "TIT2", 1, &record), RESULT_OK);
}

TEST_F(TagCodecTest, TrailingId3v1GivesTrackAndGenre) {
    Bytes file(300, 0x55);
    Bytes tag = Id3v1("Title", 7, 17);
    file.insert(file.end(), tag.begin(), tag.end());
    EXPECT_EQ(Open(file), 0u);
    EXPECT_EQ(Text("TITLE"), "Title");
    EXPECT_EQ(Text("ARTIST"), "Someone");
    EXPECT_EQ(Text("TRACK"), "7");
    EXPECT_EQ(Text("GENRE"), "17");

    file.resize(300);
    // An empty title and track 0 mean the field is absent and give no record, whereas genre 255 is
    // still reported as a number.
    tag = Id3v1("", 0, 255);
    file.insert(file.end(), tag.begin(), tag.end());
    Open(file);
    EXPECT_EQ(Text("TITLE"), "<none>");
    EXPECT_EQ(Text("TRACK"), "<none>");
    EXPECT_EQ(Text("GENRE"), "255");

    // The same file opened with this mode bit yields no tag list at all, not an empty one.
    Open(file, 0x02000000);
    EXPECT_EQ(codec_->tags, nullptr);
}

// Tags appended at the end behind the audio, each found through the one
// after it: an ID3v2 tag through its footer, ID3v1 tags 128 bytes apart.
TEST_F(TagCodecTest, AppendedId3v2IsFoundThroughItsFooter) {
    struct Case {
        const char* what;
        Bytes tail;
        std::vector<std::string> titles, v1Titles;
    } cases[] = {
        {"alone", Id3v24WithFooter("Appended"), {"Appended"}, {}},
        {"before an ID3v1 tag", [] {
             Bytes b = Id3v24WithFooter("Appended");
             const Bytes v1 = Id3v1("Last", 1, 2);
             b.insert(b.end(), v1.begin(), v1.end());
             return b;
         }(), {"Appended"}, {"Last"}},
        {"after an ID3v1 tag and before another tag", [] {
             // The search runs backwards from the end of the file, so the tag nearest the end gets
             // index 0 and the expected titles stand in reverse file order.
             Bytes b = Id3v1("First", 1, 2);
             const Bytes v2 = Id3v24WithFooter("Between"), v1 = Id3v24WithFooter("Behind");
             b.insert(b.end(), v2.begin(), v2.end());
             b.insert(b.end(), v1.begin(), v1.end());
             return b;
         }(), {"Behind", "Between"}, {"First"}},
        {"footer too large for the file", Id3v24WithFooter("Lost", 100000), {}, {}},
        {"footer leading to no header", Id3v24WithFooter("Lost", 20), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file(300, 0x55);
        file.insert(file.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(Open(file), 0u);
        // Goes one index past the expected titles, so a surplus TIT2 record fails the case too.
        for (size_t i = 0; i <= c.titles.size(); ++i) {
            TagRecord record;
            const TonalResult found = codec_->tags ? TagListGet(codec_->tags, "TIT2", int32_t(i), &record)
                                                   : RESULT_TAG_NOT_FOUND;
            if (i == c.titles.size()) {
                EXPECT_EQ(found, RESULT_TAG_NOT_FOUND);
                continue;
            }
            ASSERT_EQ(found, RESULT_OK) << i;
            EXPECT_EQ(std::string(static_cast<const char*>(record.data)), c.titles[i]);
        }
        EXPECT_EQ(Text("TITLE"), c.v1Titles.empty() ? "<none>" : c.v1Titles[0]);
    }
}

TEST_F(TagCodecTest, HostileSizesAndTruncationsEndCleanly) {
    Bytes audio(40, 0x11);
    // All 28 size bits are set, and the file is then cut to 64 bytes plus audio. The start stays
    // at 0.
    Bytes huge = Id3v23(0x0FFFFFFF, "x");  // a tag far larger than the file: the scan fails
    huge.resize(64);
    huge.insert(huge.end(), audio.begin(), audio.end());
    EXPECT_EQ(Open(huge), 0u);
    Bytes badFrame = Id3v23(64, "x", 0xFFFFFFF0u);  // a frame far larger than its tag: skipped
    badFrame.insert(badFrame.end(), audio.begin(), audio.end());
    // The tag's own size is sound, so the start still moves to 10 + 64 = 74 although its frame is
    // dropped.
    EXPECT_EQ(Open(badFrame), 74u);
    EXPECT_EQ(Text("TIT2"), "<none>");

    Bytes whole = Id3v23(60, "Title");
    Bytes tail = Id3v1("T", 1, 2);
    whole.insert(whole.end(), audio.begin(), audio.end());
    whole.insert(whole.end(), tail.begin(), tail.end());
    // Cuts the 238-byte file at every length from 0 to 237, which ends it inside the header, the
    // frame, the audio and the trailing tag in turn. The check inside Open is the only one made
    // here.
    for (size_t n = 0; n < whole.size(); ++n)
        Open(Bytes(whole.begin(), whole.begin() + long(n)));
}
