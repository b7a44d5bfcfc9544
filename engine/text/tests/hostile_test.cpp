// Hostile string files and coded texts, made from valid ones with a fixed
// seed: cut, with header fields and words set to boundary values, with bytes
// and words overwritten at random. A string file is walked or refused with a
// log line, and its strings decode; every coded text that the check from
// outside lets in, or that the sanitiser hands out, decodes to one result.
#include <cstring>
#include <random>

#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/text/tests/texttest.h"
#include "engine/text/textint.h"
#include "engine/text/textrecordi.h"

namespace {

class TextHostile : public TextTest {
protected:
    // A fresh text context, so that nothing stored by one variant serves the next.
    void Renew() {
        TearDown();
        SetUp();
    }
};

const unsigned STRINGS = 9;
// The languages with rules of their own: English, Korean, French, German, Italian, Spanish.
const unsigned LANGUAGES_WITH_RULES = 6;

void Count(const wchar_t text[], void* param) {
    ++*(unsigned*)param;
    for (const wchar_t* ch = text; *ch; ++ch)
        EXPECT_TRUE(*ch >= STRING_CHAR_FIRST || *ch == L'\n') << (unsigned)*ch;
}

// Decodes the text with every string in memory: its one result comes before
// TextDecode returns.
void ExpectOneResult(const wchar_t coded[], const std::string& why) {
    unsigned results = 0;
    TextDecode(coded, Count, &results);
    EXPECT_EQ(results, 1u) << why;
}

// The records as strings of the current language.
void StoreRecord(void*, unsigned index, const uint8_t* record) {
    TextCacheStore(&TextGetContext()->cache, TextGetLanguage(), index, record);
}

// Strings with placeholders, tags, escapes and markup, in both record forms.
Bytes ValidStringFile(std::vector<unsigned>* starts) {
    const std::vector<Bytes> records = {
        WideRecord(L"%str1% found [an] %str2% and %num1% coin[s]"),
        PackedRecord(L"[the] 12 (%num2%)", 5, 0x60),
        WideRecord(L"[f:\"she\"]he [pl:\"geese\"]goose [\"x\"] \\[not\\] <b>bold</b>"),
        PackedRecord(L"den [der] %str3%!", 7, 0x20),
        WideRecord(L"%num1%%num2%%num3%%num4%%num5%%num6%%str1%%str2%%str3%%% [sep][plur][sing]"),
        PackedRecord(L"", 9, 0x4e00),
        WideRecord(L"[proper][m][pf][nosep][u] [a] [des] [이가]"),
        WideRecord(L"%str"),
        WideRecord(L"[le] chat[e] [el] perro [un] [il] [al] [dem] Mann[es] [einem] [ein][en] [은는] [을를] [으로로] "
                   L"[과와] [hi] [x] [b] [i] [_] [m][f][pm]"),
    };
    Bytes file;
    for (const Bytes& record : records) {
        starts->push_back((unsigned)file.size());
        file.insert(file.end(), record.begin(), record.end());
    }
    return file;
}

// Every string of the file, with parameters of each kind.
void DecodeEveryString(const std::string& why) {
    for (unsigned id = 0; id < STRINGS; ++id) {
        const TextParam params[] = {{TEXT_PARAM_NUM1, 1},
                                    {TEXT_PARAM_NUM1 + 1, 1234567},
                                    {TEXT_PARAM_STR1, 0, L"Bo [the] Brave"},
                                    {TEXT_PARAM_SEGMENT1 + 1, 0, TextEncodeId((id + 1) % STRINGS)},
                                    {TEXT_PARAM_PLAYER1, 77},
                                    {}};
        ExpectOneResult(TextEncodeParams(id, params), why + " string " + std::to_string(id));
    }
}

const uint8_t BOUNDARY_BYTES[] = {0, 1, 5, 6, 7, 9, 10, 16, 17, 0x7f, 0x80, 0xff};

TEST_F(TextHostile, StringFilesAreWalkedOrRefusedAndTheirStringsDecode) {
    std::vector<unsigned> starts;
    const Bytes valid = ValidStringFile(&starts);
    std::vector<std::pair<std::string, Bytes>> variants;
    for (size_t cut = 0; cut < valid.size(); ++cut)
        variants.push_back({"cut at " + std::to_string(cut), Bytes(valid.begin(), valid.begin() + (long)cut)});
    for (unsigned start : starts) {
        for (unsigned field = 0; field < TEXT_RECORD_HEADER_BYTES; ++field) {
            for (uint8_t value : BOUNDARY_BYTES) {
                Bytes file = valid;
                file[start + field] = value;
                variants.push_back({"byte " + std::to_string(start + field) + " = " + std::to_string(value), file});
            }
        }
    }
    std::mt19937 rng(20261219);
    for (unsigned n = 0; n < 600; ++n) {
        Bytes file = valid;
        for (unsigned k = 1 + rng() % 4; k--;) {
            const size_t at = rng() % file.size();
            const bool boundary = rng() % 2;
            const unsigned draw = rng();
            file[at] = boundary ? BOUNDARY_BYTES[draw % sizeof(BOUNDARY_BYTES)] : (uint8_t)draw;
        }
        variants.push_back({"random " + std::to_string(n), file});
    }

    for (size_t v = 0; v < variants.size(); ++v) {
        const auto& [why, file] = variants[v];
        Renew();
        TextSetLanguage((unsigned)(v % LANGUAGES_WITH_RULES));
        TextSetPlayerGender((unsigned)(v / LANGUAGES_WITH_RULES % 2));
        LogLines log;
        imgtest::CGuarded guarded(file.size());
        if (!file.empty())
            memcpy(guarded.Ptr(), file.data(), file.size());
        const bool complete = TextFileWalk(guarded.Ptr(), (unsigned)file.size(), TextGetLanguage(), 0, STRINGS,
                                           StoreRecord, nullptr);
        if (!complete) {
            EXPECT_FALSE(log.Take().empty()) << why;
        }
        DecodeEveryString(why);
    }
}

// Valid coded texts of every construct: ids, keys, numbers of one to three
// words, literal and nested parameters, joins, literal segments and players.
std::vector<Words> ValidCodedTexts() {
    std::vector<Words> texts = {
        Hex("0105 0101 0103 0107 0042 006f 0001 0000"),
        Hex("8101 8100 0100 8105 0100 010a 0106 010b 0003 0041 0001 0001 0001 0002 0107 0000"),
        Hex("0105 0003 006f 006b 0001 0000"),
        Hex("0101 010d 0105 010e 0106 0000"),
        Hex("0102 010a 0103 010a 0104 0107 005b 0001 0001 0001 0003 005c 0001 0000"),
    };
    const TextParam params[] = {{TEXT_PARAM_NUM1, 0xFFFFFFFF},
                                {TEXT_PARAM_STR1 + 2, 0, L"[an] %num1% \\"},
                                {TEXT_PARAM_SEGMENT1, 0, TextEncodeParams(3, nullptr)},
                                {}};
    texts.push_back(TextEncodeParams(2, params));
    texts.push_back(TextConcatParams(TextEncodeLiteral(L"say [the]"), 4, params));
    return texts;
}

// Words the mutations write: the terminators and joins, the smallest and
// largest characters, every parameter kind and its neighbours, digits with
// and without their continuation bit.
const wchar_t BOUNDARY_WORDS[] = {0,      1,      2,      3,      4,      9,      10,     0xff,   0x100,
                                  0x101,  0x106,  0x107,  0x109,  0x10a,  0x10c,  0x10d,  0x10f,  0x110,
                                  0x7eff, 0x7f00, 0x7fff, 0x8000, 0x8100, 0x8101, 0x810a, 0xfeff, 0xffff};

const wchar_t* NameOf(uint32_t player) {
    return player % 2 ? TextEncodeId(player % STRINGS) : nullptr;
}

TEST_F(TextHostile, CodedTextsThatAreLetInDecode) {
    std::vector<std::pair<std::string, Words>> variants;
    for (const Words& valid : ValidCodedTexts()) {
        const std::string name = ToHex(valid.data(), valid.size());
        for (size_t cut = 0; cut + 1 < valid.size(); ++cut)
            variants.push_back({name + " cut at " + std::to_string(cut), valid.substr(0, cut)});
        for (size_t at = 0; at + 1 < valid.size(); ++at) {
            for (wchar_t word : BOUNDARY_WORDS) {
                Words text = valid;
                text[at] = word;
                variants.push_back({name + " word " + std::to_string(at) + " = " + std::to_string(word), text});
            }
        }
    }
    std::mt19937 rng(7105);
    const std::vector<Words> valid = ValidCodedTexts();
    for (unsigned n = 0; n < 1500; ++n) {
        Words text = valid[rng() % valid.size()];
        text.pop_back();
        for (unsigned k = 1 + rng() % 3; k--;) {
            const size_t at = rng() % (text.size() + 1);
            const wchar_t word = BOUNDARY_WORDS[rng() % (sizeof(BOUNDARY_WORDS) / sizeof(BOUNDARY_WORDS[0]))];
            const unsigned how = rng() % 3;
            switch (how) {
            case 0:
                text.insert(text.begin() + (long)at, word);
                break;
            case 1:
                if (at < text.size())
                    text.erase(at, 1);
                break;
            default:
                if (at < text.size())
                    text[at] = word;
            }
        }
        variants.push_back({"random " + std::to_string(n), text});
    }

    // Strings for the ids the texts name, with placeholders of every kind.
    Bytes file;
    for (unsigned id = 0; id < STRINGS; ++id) {
        const Bytes record = WideRecord(L"%str1%-%str2%-%str3% %num1% [an] [s] [le] [der] [el] [il] [이가]");
        file.insert(file.end(), record.begin(), record.end());
    }
    for (unsigned language = 0; language < LANGUAGES_WITH_RULES; ++language) {
        TextSetLanguage(language);
        ASSERT_TRUE(TextFileWalk(file.data(), (unsigned)file.size(), language, 0, STRINGS, StoreRecord, nullptr));
    }
    for (size_t v = 0; v < variants.size(); ++v) {
        const auto& [why, text] = variants[v];
        TextSetLanguage((unsigned)(v % LANGUAGES_WITH_RULES));
        const std::string words = why + ": " + ToHex(text.data(), text.size());
        if (TextValidateCoded(text.c_str()))
            ExpectOneResult(text.c_str(), words);
        ExpectOneResult(TextSanitizeCoded(text.c_str(), 13, 15, NameOf), words + " sanitised");
        TextFreeScratch();
    }
}

// A string that names its parameter many times, nested in itself: each level
// multiplied the text by a hundred, and six levels asked for more memory than
// there is. A string takes no more parameters beyond 65536 characters.
TEST_F(TextHostile, AStringThatRepeatsItsParameterCannotMultiplyTheTextPerLevel) {
    std::wstring hundred;
    for (unsigned i = 0; i < 100; ++i)
        hundred += L"%str1%";
    TextSetLanguage(0);
    const Bytes record = WideRecord(hundred);
    ASSERT_TRUE(TextFileWalk(record.data(), (unsigned)record.size(), 0, 1, 2, StoreRecord, nullptr));
    const struct {
        unsigned levels;
        size_t chars;
        size_t logged;
    } cases[] = {
        {1, 200, 0},
        {2, 20000, 0},
        {3, 80000, 1},  // four parameters of 20000 characters, then no more
        {6, 80000, 4},  // each level above takes one of 80000
    };
    for (const auto& c : cases) {
        const TextParam innermost[] = {{TEXT_PARAM_STR1, 0, L"ab"}, {}};
        std::wstring text = TextEncodeParams(1, innermost);
        for (unsigned level = 1; level < c.levels; ++level) {
            const TextParam nested[] = {{TEXT_PARAM_SEGMENT1, 0, text.c_str()}, {}};
            text = TextEncodeParams(1, nested);
            TextFreeScratch();
        }
        LogLines log;
        std::wstring shown;
        TextDecode(text.c_str(), [](const wchar_t result[], void* param) { *(std::wstring*)param = result; }, &shown);
        EXPECT_EQ(shown.size(), c.chars) << c.levels;
        EXPECT_EQ(shown.find_first_not_of(L"ab"), std::wstring::npos) << c.levels;
        EXPECT_EQ(log.Take().size(), c.logged) << c.levels;
    }
}

}  // namespace
