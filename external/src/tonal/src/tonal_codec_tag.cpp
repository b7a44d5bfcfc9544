/*
 * Collects ID3 tags from both ends of a file and then declines it, so that another codec can open
 * the audio. TagOpen scans backwards from the end first, then forwards from the start, and finally
 * moves the file's start offset past the leading tags. Both scans share ReadId3v1 and ReadId3v2,
 * which expect the file to stand just after the three-byte magic. ReadId3v2 passes each frame to
 * ReadFrame, and everything found is attached to the codec through CodecAddTag.
 */
#include "external/src/tonal/src/tonal_codec_tag.h"

#include <cstdio>
#include <cstring>

#include "external/src/tonal/src/tonal_file.h"
#include "external/src/tonal/src/tonal_memory.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_codec_tag"

namespace tonal {
namespace {

constexpr uint32_t MODE_NO_TAGS = 0x02000000;
constexpr uint32_t kId3v1Size = 128;
constexpr uint32_t kId3v2Footer = 10;  // also the size of a header
constexpr uint32_t kFrameLimit = 0xFFFFF;

// Forgives an end-of-file result as long as all the bytes arrived, as when a tag is the last thing
// in the file. A short read becomes RESULT_FILE_BAD.
TonalResult ReadExact(File* file, void* buffer, uint32_t bytes) {
    uint32_t got = 0;
    TonalResult result = TonalFileRead(file, buffer, 1, bytes, &got);
    if (result != RESULT_OK && result != RESULT_FILE_EOF)
        return result;
    return got < bytes ? RESULT_FILE_BAD : RESULT_OK;
}

TonalResult AddNumber(Codec* codec, const char* name, int value) {
    // Twelve bytes hold the longest int, "-2147483648", with its terminator.
    char text[12];
    std::snprintf(text, sizeof(text), "%d", value);
    return CodecAddTag(codec, TAG_KIND_ID3V1, name, text, int32_t(std::strlen(text) + 1), TAG_DATA_STRING, false);
}

// The fields after "TAG".
TonalResult ReadId3v1(Codec* codec) {
    static const struct {
        const char* name;
        uint32_t bytes;
    } kFields[] = {{"TITLE", 30}, {"ARTIST", 30}, {"ALBUM", 30}, {"YEAR", 4}, {"COMMENT", 30}};
    for (const auto& field : kFields) {
        // One byte longer than the largest field and zeroed for each one, so a field that fills
        // all 30 bytes is still terminated.
        char text[31] = {};
        TonalResult result = ReadExact(codec->file, text, field.bytes);
        if (result != RESULT_OK)
            return result;
        if (text[0])
            CodecAddTag(codec, TAG_KIND_ID3V1, field.name, text, int32_t(std::strlen(text) + 1), TAG_DATA_STRING,
                        false);
        // ID3v1.1 keeps a track number in the last comment byte, marked by a zero just before it.
        // That zero also ends the comment text, so the number does not leak into it.
        if (field.bytes == 30 && std::strcmp(field.name, "COMMENT") == 0 && text[28] == 0 && text[29] != 0)
            AddNumber(codec, "TRACK", uint8_t(text[29]));
    }
    // This byte completes the tag: 3 of magic, 124 of fields and 1 of genre make 128, which leaves
    // the file at the tag's end for ScanLeading.
    uint8_t genre = 0;
    TonalResult result = ReadExact(codec->file, &genre, 1);
    if (result == RESULT_OK)
        AddNumber(codec, "GENRE", genre);
    return result;
}

// Zero bytes pass, so an all-zero id in padding is turned away by the size test in ReadFrame
// instead.
bool Printable(const uint8_t* id, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i)
        if (id[i] != 0 && (id[i] < 32 || id[i] > 127))
            return false;
    return true;
}

int32_t TextType(uint8_t encoding) {
    switch (encoding) {
    case 0: return TAG_DATA_STRING;
    case 1: return TAG_DATA_UTF16;
    case 2: return TAG_DATA_UTF16BE;
    case 3: return TAG_DATA_UTF8;
    default: return TAG_DATA_BINARY;
    }
}

// Reads one frame; `more` turns false when its data is cut short.
TonalResult ReadFrame(Codec* codec, uint32_t major, uint32_t* frameBytes, bool* more) {
    File* file = codec->file;
    // Versions up to 2 use a three-letter id and a three-byte size; later ones use four of each
    // plus two flag bytes.
    uint32_t headerBytes = major > 2 ? 10 : 6, idBytes = major > 2 ? 4 : 3;
    uint8_t header[10];
    TonalResult result = ReadExact(file, header, headerBytes);
    if (result != RESULT_OK)
        return result;
    uint32_t size = 0;
    // The size follows the id, highest byte first: 00 00 01 02 gives 258.
    for (uint32_t i = idBytes; i < idBytes * 2; ++i)
        size = size << 8 | header[i];
    *frameBytes = headerBytes + size;
    // An unusable frame is not an error. Its length has already been reported, so the caller can
    // step over it.
    if (!Printable(header, idBytes) || size == 0 || size > kFrameLimit)
        return RESULT_OK;
    auto* data = static_cast<uint8_t*>(TONAL_ALLOC(size));
    if (!data)
        return RESULT_MEMORY;
    uint32_t got = 0;
    // The result is ignored because the byte count alone decides: a short frame is dropped and
    // ends the walk, without failing the tag.
    TonalFileRead(file, data, 1, size, &got);
    if (got < size) {
        TONAL_FREE(data);
        *more = false;
        return RESULT_OK;
    }
    char name[5] = {};
    std::memcpy(name, header, idBytes);
    // Text frames begin with an encoding byte, which selects the data type and is left out of the
    // value. The size is at least 1 here, so size - 1 cannot wrap.
    if (name[0] == 'T')
        CodecAddTag(codec, TAG_KIND_ID3V2, name, data + 1, int32_t(size - 1), TextType(data[0]), false);
    else
        CodecAddTag(codec, TAG_KIND_ID3V2, name, data, int32_t(size), TAG_DATA_BINARY, false);
    TONAL_FREE(data);
    return RESULT_OK;
}

// The tag whose "ID3" was just read; leaves the file at the tag's end.
TonalResult ReadId3v2(Codec* codec) {
    File* file = codec->file;
    uint32_t start = 0;
    TonalFileGetPosition(file, &start);
    // Steps back over the magic the caller has read, so that offsets count from the tag's first
    // byte.
    start -= 3;
    uint8_t header[7];
    TonalResult result = ReadExact(file, header, 7);
    if (result != RESULT_OK)
        return result;
    // Each size byte carries seven bits, hence the factor 128: 00 00 02 01 means 2 * 128 + 1 =
    // 257. The tag's own ten-byte header is not counted.
    uint64_t size = ((uint64_t(header[3]) * 128 + header[4]) * 128 + header[5]) * 128 + header[6];
    // This flag announces a footer, another ten bytes that the size field leaves out.
    if (header[2] & 0x10)
        size += 10;
    uint64_t end = start + 10 + size;
    bool more = true;
    // Frames are walked by offset: each step is at least one header long.
    for (uint64_t offset = 10; offset < size && more && start + offset < 0x7FFFFFFF;) {
        TonalFileSeek(file, int32_t(start + offset), 0);
        uint32_t frameBytes = 0;
        result = ReadFrame(codec, header[0], &frameBytes, &more);
        if (result != RESULT_OK)
            break;
        offset += frameBytes;
    }
    // Runs after a failed frame too, so the file still ends up behind the tag; the frame's error
    // is returned all the same.
    TonalFileSeek(file, end < 0x7FFFFFFF ? int32_t(end) : 0x7FFFFFFF, 0);
    return result;
}

// An ID3v2 tag appended with a footer ("3DI" and the tag's size) ending at
// `end`: read when the footer's size leads back to its "ID3" header, whose
// position goes to `start`.
TonalResult ReadAppendedId3v2(Codec* codec, uint32_t end, uint32_t* start, bool* found) {
    File* file = codec->file;
    *found = false;
    if (end < kId3v2Footer)
        return RESULT_OK;
    TonalResult result = TonalFileSeek(file, int32_t(end - kId3v2Footer), 0);
    uint8_t footer[kId3v2Footer];
    if (result == RESULT_OK)
        result = ReadExact(file, footer, kId3v2Footer);
    // A position that cannot be reached means there is no appended tag, not that the scan failed.
    if (result == RESULT_FILE_COULD_NOT_SEEK)
        return RESULT_OK;
    if (result != RESULT_OK || std::memcmp(footer, "3DI", 3) != 0)
        return result;
    // Header, frames and footer: the size counts the frames only.
    const uint32_t size = ((uint32_t(footer[6] & 0x7F) * 128 + (footer[7] & 0x7F)) * 128 + (footer[8] & 0x7F)) * 128 +
                          (footer[9] & 0x7F);
    // A tag at the very start is the leading scan's.
    if (uint64_t(size) + 2 * kId3v2Footer >= end)
        return RESULT_OK;
    *start = end - size - 2 * kId3v2Footer;
    // With end at 1000 and a footer size of 200, the header should be at 780. The magic is checked
    // there because the footer bytes could be audio that merely looks like one.
    char magic[3];
    if ((result = TonalFileSeek(file, int32_t(*start), 0)) != RESULT_OK ||
        (result = ReadExact(file, magic, 3)) != RESULT_OK)
        return result;
    if (std::memcmp(magic, "ID3", 3) != 0)
        return RESULT_OK;
    *found = true;
    return ReadId3v2(codec);
}

// The tags at the end, the last first: ID3v1 tags of 128 bytes and ID3v2
// tags with a footer, in any order.
TonalResult ScanTrailing(Codec* codec) {
    File* file = codec->file;
    // Without a known length there is no end to search from, and larger offsets would not fit the
    // signed seek argument.
    if (file->length == FILE_NO_LENGTH || file->length >= 0x7FFFFFFF)
        return RESULT_OK;
    for (uint32_t end = file->length; end > 0;) {
        // Stays zero when fewer than 128 bytes remain, so the ID3v1 test fails and only a footer
        // is looked for.
        char magic[3] = {};
        TonalResult result = RESULT_OK;
        if (end >= kId3v1Size && (result = TonalFileSeek(file, int32_t(end - kId3v1Size), 0)) == RESULT_OK)
            result = ReadExact(file, magic, 3);
        if (result != RESULT_OK)
            return result;
        if (std::memcmp(magic, "TAG", 3) == 0) {
            if ((result = ReadId3v1(codec)) != RESULT_OK)
                return result;
            end -= kId3v1Size;
            continue;
        }
        bool found = false;
        // Each tag found lowers `end` to its own first byte, so stacked tags are peeled off one by
        // one until nothing matches.
        if ((result = ReadAppendedId3v2(codec, end, &end, &found)) != RESULT_OK || !found)
            return result;
    }
    return RESULT_OK;
}

TonalResult ScanLeading(Codec* codec, uint32_t* end) {
    File* file = codec->file;
    *end = 0;
    TonalResult result = TonalFileSeek(file, 0, 0);
    while (result == RESULT_OK) {
        char head[16];
        if ((result = ReadExact(file, head, 16)) != RESULT_OK)
            return result;
        bool v1 = std::memcmp(head, "TAG", 3) == 0, v2 = std::memcmp(head, "ID3", 3) == 0;
        if (!v1 && !v2)
            return TonalFileSeek(file, int32_t(*end), 0);
        // Sixteen bytes were read, so going back 13 leaves the file just past the magic, where
        // both readers start.
        TonalFileSeek(file, -13, 1);
        result = v1 ? ReadId3v1(codec) : ReadId3v2(codec);
        TonalFileGetPosition(file, end);
    }
    return result;
}

TonalResult TagOpen(CodecState* state, uint32_t mode, TonalCreateSoundExInfo*) {
    Codec* codec = Codec::FromState(state);
    codec->type = CODEC_TYPE_TAG_READER;
    state->numSubsounds = 0;
    state->waveFormat = nullptr;
    if (mode & MODE_NO_TAGS)
        return RESULT_FORMAT;
    File* file = codec->file;
    TonalResult result = TonalFileSeek(file, 0, 0);
    if (result != RESULT_OK)
        return result;
    uint32_t leading = 0;
    // The start moves only when both scans succeed and at least one leading tag was passed.
    if (ScanTrailing(codec) == RESULT_OK && ScanLeading(codec, &leading) == RESULT_OK && leading) {
        uint32_t offset = 0;
        TonalFileGetStartOffset(file, &offset);
        TonalFileSetStartOffset(file, offset + leading);
    }
    result = TonalFileSeek(file, 0, 0);
    // Success is reported as RESULT_FORMAT, which is how this codec declines the file; only a
    // failed seek gives another result.
    return result == RESULT_OK ? RESULT_FORMAT : result;
}

TonalResult Nothing(CodecState*) { return RESULT_OK; }
// Must still write the count, so that a caller never sees a stale one.
TonalResult NoRead(CodecState*, void*, uint32_t, uint32_t* bytesRead) {
    *bytesRead = 0;
    return RESULT_OK;
}
TonalResult NoSeek(CodecState*, int32_t, uint32_t, uint32_t) { return RESULT_OK; }

}  // namespace

CodecDescription* CodecTagGetDescription() {
    static CodecDescription s_description = [] {
        CodecDescription d = {};
        d.name = "Tonal Tag Reader Codec";
        d.version = CODEC_VERSION;
        d.timeUnits = TIMEUNIT_PCM;
        d.open = TagOpen;
        d.close = Nothing;
        d.read = NoRead;
        d.setPosition = NoSeek;
        d.type = CODEC_TYPE_TAG_READER;
        d.objectSize = sizeof(Codec);
        return d;
    }();
    return &s_description;
}

}  // namespace tonal
