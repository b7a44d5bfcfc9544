// Building coded text: the encoder's words, the building functions around it,
// the scratch buffers they hand out, secure ids and the sanitiser.
#include "engine/text/tests/texttest.h"
#include "engine/text/textint.h"

namespace {

class TextEncode : public TextTest {};

const wchar_t* NameOf(uint32_t player) {
    if (player == 7)
        return L"\x0109\x0000";  // coded text: string 9
    return nullptr;
}

}  // namespace

TEST_F(TextEncode, TheWorkedExamplesAreWrittenWordForWord) {
    const TextParam numAndStr[] = {{TEXT_PARAM_NUM1, 3}, {TEXT_PARAM_STR1, 0, L"Bo"}, {}};
    EXPECT_EQ(CodedHex(TextEncodeId(5)), "0105 0000");
    EXPECT_EQ(CodedHex(TextEncodeParams(5, numAndStr)), "0105 0101 0103 0107 0042 006f 0001 0000");
    EXPECT_EQ(CodedHex(TextConcatId(TextEncodeId(5), 6)), "0105 0002 0106 0000");
    const TextParam nested[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(6)}, {}};
    EXPECT_EQ(CodedHex(TextEncodeParams(5, nested)), "0105 010a 0106 0001 0000");
    EXPECT_EQ(CodedHex(TextEncodeId(0)), "0100 0000");
    EXPECT_EQ(CodedHex(TextEncodeId(0xffffffff)), "8104 8908 08ff 0000");
}

TEST_F(TextEncode, LiteralsEscapeTheirBracketsAndBackslashes) {
    const TextParam params[] = {{TEXT_PARAM_STR1, 0, L"a[b]"}, {}};
    EXPECT_EQ(CodedHex(TextEncodeParams(5, params)), "0105 0107 0061 005c 005b 0062 005c 005d 0001 0000");
    const TextParam slash[] = {{TEXT_PARAM_STR1 + 2, 0, L"\\"}, {TEXT_PARAM_NUM1 + 5, 100000}, {}};
    EXPECT_EQ(CodedHex(TextEncodeParams(5, slash)), "0105 0109 005c 005c 0001 0106 8103 0aa0 0000");
}

TEST_F(TextEncode, AppendingJoinsOnlyWhatIsAlreadyThere) {
    TArray<wchar_t> buffer;
    EXPECT_EQ(CodedHex(TextBufferAppendId(&buffer, 5)), "0105 0000");
    EXPECT_EQ(CodedHex(TextBufferAppendId(&buffer, 6)), "0105 0002 0106 0000");
    EXPECT_EQ(CodedHex(TextBufferAppendCoded(&buffer, Hex("0107 0101 0102 0000").c_str())),
              "0105 0002 0106 0002 0107 0101 0102 0000");
    EXPECT_EQ(CodedHex(TextBufferEncodeId(&buffer, 8)), "0108 0000");
    const TextParam param[] = {{TEXT_PARAM_NUM1, 1}, {}};
    EXPECT_EQ(CodedHex(TextBufferAppendParams(&buffer, 9, param)), "0108 0002 0109 0101 0101 0000");
    EXPECT_EQ(CodedHex(TextBufferEncodeParams(&buffer, 9, param)), "0109 0101 0101 0000");
}

TEST_F(TextEncode, AppendingATextThatBeginsWithItsOwnLiteralKeepsItValid) {
    TArray<wchar_t> buffer;
    TextBufferAppendId(&buffer, 5);
    const Words literalFirst = Hex("0003 0041 0001 0106 0000");
    EXPECT_EQ(CodedHex(TextBufferAppendCoded(&buffer, literalFirst.c_str())), "0105 0003 0041 0001 0106 0000");
}

// Concatenating to an empty text gives the new text alone: with a join in
// front of it the result could be neither decoded nor joined to again.
TEST_F(TextEncode, ConcatenatingToAnEmptyTextGivesTheTextAlone) {
    const Words empty = Hex("0000");
    const wchar_t* six = TextConcatCoded(empty.c_str(), TextEncodeId(6));
    EXPECT_EQ(CodedHex(six), "0106 0000");
    EXPECT_TRUE(TextValidateCoded(six));
    EXPECT_EQ(CodedHex(TextConcatCoded(six, six)), "0106 0002 0106 0000");
    EXPECT_EQ(CodedHex(TextConcatId(empty.c_str(), 7)), "0107 0000");
    const TextParam param[] = {{TEXT_PARAM_NUM1 + 1, 2}, {}};
    EXPECT_EQ(CodedHex(TextConcatParams(six, 7, param)), "0106 0002 0107 0102 0102 0000");
}

TEST_F(TextEncode, ReencodingKeepsTheFirstIdAndKeyOnly) {
    const Words keyed = Hex("0105 8101 0102 0107 0041 0001 0002 0106 0000");
    const TextParam param[] = {{TEXT_PARAM_NUM1, 4}, {}};
    EXPECT_EQ(CodedHex(TextEncodeCodedParams(keyed.c_str(), param)), "0105 8101 0102 0101 0104 0000");
    const Words plain = Hex("8101 0100 0101 0109 0000");
    EXPECT_EQ(CodedHex(TextEncodeCodedParams(plain.c_str(), nullptr)), "8101 0100 0000");
}

TEST_F(TextEncode, ScratchBuffersAreReusedAfterTheyAreFreed) {
    const wchar_t* first[3];
    for (unsigned i = 0; i < 3; ++i)
        first[i] = TextEncodeId(5 + i);
    EXPECT_NE(first[0], first[1]);
    EXPECT_NE(first[1], first[2]);
    EXPECT_NE(first[0], first[2]);
    EXPECT_EQ(CodedHex(first[0]), "0105 0000");  // still valid within the frame
    TextFreeScratch();
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(TextEncodeId(9), first[i]);
}

TEST_F(TextEncode, SixteenFreeScratchBuffersAreKept) {
    TextContext* context = TextGetContext();
    for (unsigned i = 0; i < 40; ++i)
        TextEncodeId(i);
    EXPECT_EQ(context->scratchInUseCount, 40u);
    TextFreeScratch();
    EXPECT_EQ(context->scratchInUseCount, 0u);
    EXPECT_EQ(context->m_freeCount, 16u);
    unsigned kept = 0;
    for (TextScratch* scratch = context->scratchFree.Head(); scratch; scratch = context->scratchFree.Next(scratch))
        ++kept;
    EXPECT_EQ(kept, 16u);
    TextEncodeId(1);
    EXPECT_EQ(context->m_freeCount, 15u);
}

TEST_F(TextEncode, SecureIdsAreWrittenAsTheEmptyText) {
    EXPECT_EQ(CodedHex(TextEncodeId(37)), "0125 0000");  // nothing registered: nothing refused
    static const uint32_t bits[4] = {0, 1u << 5, 0, 0};  // id 37
    TextSetSecureStrings(128, bits);
    TextSetSecureStrings(128, bits);  // again with the same count
    LogLines log;
    EXPECT_EQ(CodedHex(TextEncodeId(37)), "0100 0000");
    EXPECT_EQ(log.Take(), std::vector<std::wstring>{
                              L"Text: Encoding encrypted string (37). Check this string's security field."});
    EXPECT_EQ(CodedHex(TextEncodeId(36)), "0124 0000");
    EXPECT_EQ(CodedHex(TextEncodeId(200)), "01c8 0000");  // beyond the ids registered
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(TextEncode, TheSanitiserTurnsPlayerIdsIntoNames) {
    const struct {
        const char* in;
        const char* out;
        const char* why;
    } cases[] = {
        {"0105 010d 0107 0000", "0105 010a 0109 0001 0000", "a known player becomes nested text"},
        {"0105 010e 0108 0000", "0105 0108 0001 0000", "an unknown one an empty literal of its place"},
        {"0105 010f 0107 0101 0107 0000", "0105 010c 0109 0001 0101 0107 0000", "other numbers stay"},
        {"0105 010a 0106 010d 0107 0001 0000", "0105 010a 0106 010a 0109 0001 0001 0000", "nested ones too"},
        {"0106 0003 0041 0001 0002 0106 010d 0107 0000", "0106 0003 0041 0001 0002 0106 010a 0109 0001 0000",
         "a literal between segments is copied once"},
        {"0105 8100 0107 010d 0107 0000", "0105 8100 0107 010a 0109 0001 0000", "the key stays"},
        {"0105 0101 0000 0000", "0100 0000", "invalid text becomes the empty text"},
        // The grammar lets these in, but a decode cannot begin with them.
        {"0000", "0100 0000", "a lone terminator"},
        {"0003 0041 0001 0106 010d 0107 0000", "0100 0000", "a literal first"},
        {"0002 0105 010d 0107 0000", "0100 0000", "a join first"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodedHex(TextSanitizeCoded(Hex(c.in).c_str(), 13, 15, NameOf)), c.out) << c.why;
}

// The name nests one level below the deepest outside text, in the room
// outside text leaves.
TEST_F(TextEncode, ANameAtTheDeepestLevelOfOutsideTextIsKept) {
    auto deep = [](const char* innermost) {
        Words words = Hex("0105");
        for (unsigned i = 0; i < CODED_OUTSIDE_MAX_DEPTH; ++i)
            words += Hex("010a 0106");
        words += Hex(innermost);
        for (unsigned i = 0; i < CODED_OUTSIDE_MAX_DEPTH; ++i)
            words += Hex("0001");
        return words + Hex("0000");
    };
    const Words in = deep("010d 0107");
    ASSERT_TRUE(TextValidateCoded(in.c_str()));
    EXPECT_EQ(CodedHex(TextSanitizeCoded(in.c_str(), 13, 15, NameOf)), CodedHex(deep("010a 0109 0001").c_str()));
}

namespace {

void AppendToUnterminated() {
    TArray<wchar_t> buffer;
    buffer.Add(0x105);
    TextBufferAppendId(&buffer, 6);
}

void LiteralWithControlCharacter() {
    const TextParam control[] = {{TEXT_PARAM_STR1, 0, L"a\x0002"}, {}};
    TextEncodeParams(5, control);
}

void SecureCountChanged() {
    static const uint32_t bits[2] = {};
    TextSetSecureStrings(32, bits);
    TextSetSecureStrings(64, bits);
}

}  // namespace

TEST(TextEncodeDeath, MisuseByTheCallerIsFatal) {
    EXPECT_DEATH(TextEncodeCodedParams(nullptr, nullptr), "codedString");
    EXPECT_DEATH(TextConcatCoded(Hex("0105 0000").c_str(), Hex("0000").c_str()), "codedString\\[0\\]");
    EXPECT_DEATH(AppendToUnterminated(), "data < term");
    EXPECT_DEATH(LiteralWithControlCharacter(), "STRING_CHAR_FIRST");
    EXPECT_DEATH(SecureCountChanged(), "context->strCount == count");
}
