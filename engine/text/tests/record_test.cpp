// String records: packed and wide text, secure records, and the walk through
// a string file, which is outside data.
#include <cstring>

#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/text/tests/texttest.h"
#include "engine/text/textrecordi.h"

namespace {

// Builds string records byte by byte, decodes them with TextRecordToString and compares the text,
// then runs TextFileWalk over whole files of such records, intact and damaged. StringOf and Walk
// first copy their input into a guarded block of exactly its size. Record writes raw headers for
// inputs that PackedRecord and WideRecord do not produce, such as zero bits or a payload without a
// closing 0. Keep gathers what the walk hands out into a Walked.
class TextRecord : public TextTest {};

// The record's string, read from memory that ends where the record does.
std::wstring StringOf(const Bytes& record, uint64_t key = 0) {
    imgtest::CGuarded guarded(record.size());
    memcpy(guarded.Ptr(), record.data(), record.size());
    TArray<uint8_t> work;
    TArray<wchar_t> string;
    TextRecordToString(guarded.Ptr(), key, &work, &string);
    // The last element must be the terminator, since the wstring built from the bare pointer reads
    // until it meets a zero.
    EXPECT_EQ(*string.Top(), 0);
    return std::wstring(string.Ptr());
}

Bytes Record(unsigned base, unsigned bits, const Bytes& payload) {
    const unsigned bytes = 6 + (unsigned)payload.size();
    // The size counts the 6 header bytes and, like the base, is stored low byte first: two payload
    // bytes give 8, 0.
    Bytes record = {(uint8_t)bytes, (uint8_t)(bytes >> 8), (uint8_t)base, (uint8_t)(base >> 8), (uint8_t)bits, 0};
    record.insert(record.end(), payload.begin(), payload.end());
    return record;
}

struct Walked {
    bool complete;
    std::vector<std::pair<unsigned, Bytes>> records;
};

// Copies the record's bytes, because the pointer leads into Walk's guarded block, which is gone
// once Walk returns.
void Keep(void* param, unsigned index, const uint8_t* record) {
    const unsigned bytes = TextRecordBytes(record);
    ((Walked*)param)->records.push_back({index, Bytes(record, record + bytes)});
}

// Strings are numbered from first up to but not including end; the 3 is the language, which the
// error line checked below repeats.
Walked Walk(const Bytes& file, unsigned first, unsigned end) {
    imgtest::CGuarded guarded(file.size());
    memcpy(guarded.Ptr(), file.data(), file.size());
    Walked walked = {};
    walked.complete = TextFileWalk(guarded.Ptr(), (unsigned)file.size(), 3, first, end, Keep, &walked);
    return walked;
}

}  // namespace

TEST_F(TextRecord, PackedIndexesMapToTheAlphabetAndTheBase) {
    // Indexes 1, 31, 8 with 5 bits: "0", a line feed, "s".
    EXPECT_EQ(StringOf(Record(0x4e00, 5, {0xe1, 0x23})), L"0\ns");
    // Index 40 needs 6 bits: the base's character 8 on.
    EXPECT_EQ(StringOf(Record(0x4e00, 6, {40})), L"\x4e08");
    const std::wstring text = L"Ma[0] 'x' (56%)\n<s>";
    // With base 0x40 the highest index is that of 'x', 0x78 - 0x40 + 32 = 88, so 7 bits are the
    // fewest that hold this text.
    for (unsigned bits : {7u, 8u, 11u, 16u})
        EXPECT_EQ(StringOf(PackedRecord(text, bits, 0x40)), text) << bits;
    EXPECT_EQ(StringOf(PackedRecord(L"\xac00\xd7a3", 15, 0xac00)), L"\xac00\xd7a3");
}

TEST_F(TextRecord, TheTextEndsAtItsFirstZero) {
    EXPECT_EQ(StringOf(WideRecord(L"")), L"");
    EXPECT_EQ(StringOf(Record(0x40, 8, {0x21, 0x00, 0x21})), L"A");  // index 0
    // Index 0x30 is 16 past the base: 0xfff0 + 16 wraps to 0 in 16 bits and ends the text just as
    // index 0 does.
    EXPECT_EQ(StringOf(Record(0xfff0, 8, {0x21, 0x30, 0x21})), L"\xfff1");  // a base character that is 0
    // The explicit length 5 carries the inner zero into the record; the bare literal would stop at
    // "ab".
    EXPECT_EQ(StringOf(WideRecord(std::wstring(L"ab\0cd", 5))), L"ab");
}

TEST_F(TextRecord, WideTextIsCopiedOnlyWhenItIsWholeCharacters) {
    EXPECT_EQ(StringOf(WideRecord(L"Caf\x00e9 \x4e2d")), L"Caf\x00e9 \x4e2d");
    // Three bytes with 16 bits and base 0 are unpacked: indexes 0x6261 and 0x63.
    EXPECT_EQ(StringOf(Record(0, 16, {0x61, 0x62, 0x63})), L"\x6241" L"C");
}

TEST_F(TextRecord, ARecordWithoutBitsIsTheEmptyString) {
    EXPECT_EQ(StringOf(Record(0x41, 0, {0x12, 0x34})), L"");
}

TEST_F(TextRecord, ControlCharactersBelowTenCannotBreakTheCodedText) {
    // Words 1, 3 and 9 come out as 0x1f, while 0x0a and 0x0b pass unchanged. The literals are
    // split because a hex escape would swallow the following "b".
    EXPECT_EQ(StringOf(WideRecord(L"a\x0001" L"b\x0003\x0009\x000a\x000b")), L"a\x001f" L"b\x001f\x001f\x000a\x000b");
}

TEST_F(TextRecord, SecureRecordsAreReadWithTheirKey) {
    const Bytes plain = PackedRecord(L"Hidden treasure", 8, 0x20);
    const uint64_t key = 0x1122334455667788ull;
    const Bytes secure = Enciphered(plain, key);
    EXPECT_NE(secure, plain);
    EXPECT_EQ(StringOf(secure, key), L"Hidden treasure");
    EXPECT_NE(StringOf(secure, key + 1), L"Hidden treasure");
    EXPECT_NE(StringOf(secure), L"Hidden treasure");
    // Wide records are deciphered as well, and one without a payload has nothing to decipher and
    // stays empty.
    EXPECT_EQ(StringOf(Enciphered(WideRecord(L"wide"), 7), 7), L"wide");
    EXPECT_EQ(StringOf(Enciphered(WideRecord(L""), 7), 7), L"");
}

TEST_F(TextRecord, AFileIsWalkedRecordByRecord) {
    const Bytes file = StringFile({WideRecord(L"zero"), PackedRecord(L"one", 5, 0x60), WideRecord(L"")}, 4);
    // Four strings starting at 8 give the indexes 8 to 11; the last is the empty record that
    // StringFile fills in.
    const Walked walked = Walk(file, 8, 12);
    EXPECT_TRUE(walked.complete);
    ASSERT_EQ(walked.records.size(), 4u);
    EXPECT_EQ(walked.records[0], std::make_pair(8u, WideRecord(L"zero")));
    EXPECT_EQ(walked.records[1], std::make_pair(9u, PackedRecord(L"one", 5, 0x60)));
    EXPECT_EQ(walked.records[3], std::make_pair(11u, WideRecord(L"")));
}

TEST_F(TextRecord, DamagedFilesKeepTheRecordsBeforeTheFault) {
    const Bytes good = StringFile({WideRecord(L"a"), WideRecord(L"bb"), WideRecord(L"ccc")}, 3);
    // The records take 6 + 2, 6 + 4 and 6 + 6 bytes, so the third starts at 18 and has 12 bytes; a
    // claim of 13 is one too many.
    const unsigned third = 8 + 10;  // offset of the third record
    // Overwrites bytes in a fresh copy of the good file, leaving its length as it was.
    auto damaged = [&](unsigned offset, std::vector<uint8_t> bytes) {
        Bytes file = good;
        for (size_t i = 0; i < bytes.size(); ++i)
            file[offset + i] = bytes[i];
        return file;
    };
    const struct {
        Bytes file;
        const char* why;
    } cases[] = {
        {damaged(third, {13, 0}), "the third record claims more bytes than remain"},
        {damaged(third, {0, 0}), "a record of no bytes"},
        {damaged(third, {5, 0}), "a record shorter than its header"},
        {damaged(third + 4, {17}), "more than 16 bits a character"},
        {Bytes(good.begin(), good.begin() + third + 5), "the header cut"},
        {Bytes(good.begin(), good.begin() + third + 11), "the payload cut"},
    };
    for (const auto& c : cases) {
        LogLines log;
        const Walked walked = Walk(c.file, 1024, 1027);
        EXPECT_FALSE(walked.complete) << c.why;
        EXPECT_EQ(walked.records.size(), 2u) << c.why;
        // Exactly one error line is expected, naming the string at fault: 1024 + 2 = 1026.
        EXPECT_EQ(log.Take(), std::vector<std::wstring>{L"Invalid text string file data at language 3 string 1026"})
            << c.why;
    }
    // Every cut of the file, ending where readable memory does.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        LogLines log;
        EXPECT_FALSE(Walk(Bytes(good.begin(), good.begin() + cut), 0, 3).complete) << cut;
    }
    EXPECT_TRUE(Walk(good, 0, 3).complete);
}
