// The coded text format: numbers, the worked examples, and the grammar check
// that stands between text from outside and everything else.
#include <cstring>

#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/text/tests/texttest.h"
#include "engine/text/textparseri.h"

namespace {

class CodedText : public TextTest {};

// The text's words and its terminator at the very end of readable memory.
bool ValidateGuarded(const Words& words) {
    const size_t bytes = (words.size() + 1) * sizeof(wchar_t);
    imgtest::CGuarded buffer(bytes);
    memcpy(buffer.Ptr(), words.c_str(), bytes);
    return TextValidateCoded((const wchar_t*)buffer.Ptr());
}

// Where the grammar check ends for text that is the words given.
const wchar_t* ValidateEnd(const Words& words) {
    return CParser::Validate(words.data(), words.data() + words.size(), false);
}

}  // namespace

TEST_F(CodedText, NumbersTakeOneWordUpTo32511AndAtMostThree) {
    const struct {
        uint32_t value;
        const char* words;
    } cases[] = {
        {0, "0100"},
        {5, "0105"},
        {32511, "7fff"},
        {32512, "8101 0100"},
        {100000, "8103 0aa0"},
        {32512u * 32512u - 1, "ffff 7fff"},
        {32512u * 32512u, "8101 8100 0100"},
        {0xffffffff, "8104 8908 08ff"},
    };
    for (const auto& c : cases) {
        wchar_t words[CODED_NUMBER_MAX_WORDS];
        const unsigned count = CodedNumberWords(c.value, words);
        EXPECT_EQ(ToHex(words, count), c.words) << c.value;
        EXPECT_EQ(Words(words, count), NumberWords(c.value)) << c.value;
        uint32_t back = 0;
        EXPECT_EQ(CodedReadNumber(words, &back), words + count);
        EXPECT_EQ(back, c.value);
    }
}

TEST_F(CodedText, IdsAndValuesWrapAt32BitsAndKeysAt64) {
    uint32_t value = 0;
    const Words big = Hex("8105 8100 0100");  // 5 * 32512^2 does not fit
    CodedReadNumber(big.data(), &value);
    EXPECT_EQ(value, (uint32_t)(5ull * 32512 * 32512));
    uint64_t key = 0;
    const Words keyWords = NumberWords(0x0123456789abcdefull, true);
    CodedReadNumber64(keyWords.data(), &key);
    EXPECT_EQ(key, 0x0123456789abcdefull);
}

TEST_F(CodedText, TheWorkedExamplesAreValid) {
    for (const char* hex : {
             "0105 0000",
             "0105 0101 0103 0107 0042 006f 0001 0000",
             "0105 0002 0106 0000",
             "0105 010a 0106 0001 0000",
             "0105 0003 006f 006b 0001 0000",
             "0100 0000",  // the empty coded text
         }) {
        EXPECT_TRUE(TextValidateCoded(Hex(hex).c_str())) << hex;
        EXPECT_TRUE(ValidateGuarded(Hex(hex))) << hex;
    }
}

TEST_F(CodedText, TheGrammarRefusesWhatTheFormatForbids) {
    const struct {
        const char* words;
        bool valid;
        const char* why;
    } cases[] = {
        {"0105 8105 0100 0000", true, "a key after the id"},
        {"0105 8100 0107 0000", true, "a small key written with a leading zero digit"},
        {"0105 010d 0107 010f 8101 0100 0000", true, "player kinds are parameters"},
        {"0105 0107 000a 0001 0000", true, "a line feed in a literal"},
        {"0105 010b 0003 0041 0001 0001 0000", true, "a nested literal segment"},
        {"0105 0003 0041 0001 0106 0000", true, "an id straight after a literal segment"},
        {"0105 0003 0041 0001 0003 0042 0001 0000", true, "two literal segments"},
        {"0105 010a 0001 0000", true, "an empty nested parameter"},
        {"0105 0101 0000 0000", false, "TERM_FINAL before the end"},
        {"0105 0001 0000", false, "TERM_INTERMEDIATE at the outer level"},
        {"0105 0107 0041 0000", false, "a literal run cut by TERM_FINAL"},
        {"0105 0107 0041 0002 0001 0000", false, "word 2 in a literal"},
        {"0105 0107 0009 0001 0000", false, "word 9 in a literal"},
        {"0105 0101 8005 0000", false, "a number word below 256 with WORD_BIT_MORE"},
        {"0105 0101 0005 0000", false, "a number word below 256"},
        {"8105 0000", false, "an id whose last word is missing"},
        {"0105 8005 0100 0000", false, "a key word below 256"},
        {"0105 0100 0000", false, "kind 0"},
        {"0105 0110 0105 0000", false, "kind 16"},
        {"0105 7fff 0000", false, "a word far above the kinds"},
        {"0105 010a 0106 0000", false, "a nested parameter without its end"},
        {"0105 0002 0000", false, "a join with no segment after it"},
        {"0105 0003 0041 0000", false, "a literal segment cut"},
        {"0105 0004 0000", false, "word 4 after a segment"},
        {"0000", false, "nothing but the end"},
        {"0003 0041 0001 0000", false, "a literal first: not to be decoded"},
        {"0002 0105 0000", false, "a join first"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextValidateCoded(Hex(c.words).c_str()), c.valid) << c.why;
        EXPECT_EQ(ValidateGuarded(Hex(c.words)), c.valid) << c.why;
    }
}

TEST_F(CodedText, TheGrammarAloneAcceptsTextsThatCannotBeDecoded) {
    for (const char* hex : {"0000", "0003 0041 0001 0000", "0002 0105 0000"}) {
        const Words words = Hex(hex);
        EXPECT_EQ(ValidateEnd(words), words.data() + words.size()) << hex;
    }
    // A level ended by TERM_INTERMEDIATE is a valid nested level, not a whole text.
    const Words nested = Hex("0106 0101 0102 0001 0000");
    EXPECT_EQ(ValidateEnd(nested), nested.data() + 4);
    // Nor may a text end in TERM_INTERMEDIATE.
    EXPECT_EQ(ValidateEnd(Hex("0105 0001")), nullptr);
    EXPECT_EQ(ValidateEnd(Hex("0105 010a 0106 0001")), nullptr);
}

// Text from outside stops short of the limit, so the levels the client puts
// around it (a chat line holds the line in a parameter) always build.
TEST_F(CodedText, OutsideTextLeavesRoomForTheClientsOwnNesting) {
    auto nested = [](unsigned depth) {
        Words words = Hex("0105");
        for (unsigned i = 0; i < depth; ++i)
            words += Hex("010a 0106");
        for (unsigned i = 0; i < depth; ++i)
            words += Hex("0001");
        return words + Hex("0000");
    };
    unsigned deepest = 0;
    while (TextValidateCoded(nested(deepest + 1).c_str()))
        ++deepest;
    EXPECT_EQ(deepest + CODED_CLIENT_DEPTH, CODED_MAX_DEPTH);
    EXPECT_FALSE(ValidateGuarded(nested(2000)));

    const Words outside = nested(deepest);
    const wchar_t* text = outside.c_str();
    for (unsigned level = 0; level < CODED_CLIENT_DEPTH; ++level) {
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, text}, {}};
        text = TextEncodeParams(7, params);
    }
    EXPECT_EQ(text[0], WORD_VALUE_BASE + 7);
}

TEST_F(CodedText, ManyParametersAreRead) {
    Words words = Hex("0105");
    for (unsigned i = 0; i < 1000; ++i)
        words += Hex("0101 7fff 0107 0041 0001");
    EXPECT_TRUE(ValidateGuarded(words + Hex("0000")));
}

// Every cut of valid texts, each ending where readable memory ends: the
// check never reads beyond the cut.
TEST_F(CodedText, CutTextsAreRefusedWithoutReadingPastTheirEnd) {
    const Words texts[] = {
        Hex("0105 0101 0103 0107 0042 006f 0001 0000"),
        Hex("8101 8100 0100 8105 0100 010a 0106 010b 0003 0041 0001 0001 0001 0002 0107 0000"),
        Hex("0105 0003 006f 006b 0001 0000"),
    };
    for (const Words& text : texts) {
        for (size_t cut = 0; cut < text.size(); ++cut) {
            imgtest::CGuarded buffer(cut * sizeof(wchar_t));
            memcpy(buffer.Ptr(), text.data(), cut * sizeof(wchar_t));
            const wchar_t* start = (const wchar_t*)buffer.Ptr();
            EXPECT_NE(CParser::Validate(start, start + cut, false), start + cut) << cut;
        }
    }
}
