#include "base/rtl/cmd.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>
#include <algorithm>

#include "base/os/win32/core/exeheap.h"
#include "base/rtl/str.h"

namespace {
enum { ID_WINDOWED, ID_A, ID_B, ID_PORT, ID_NAME, ID_SCALE, ID_OFFSET, ID_SOUND, ID_CASE, ID_FIRST, ID_SECOND };

const CmdDef DEFS[] = {
    {CMD_TYPE_FLAG, L"windowed", ID_WINDOWED},
    {CMD_TYPE_FLAG, L"a", ID_A},
    {CMD_TYPE_FLAG, L"b", ID_B},
    {CMD_TYPE_UNSIGNED, L"port", ID_PORT},
    {CMD_TYPE_STRING, L"name", ID_NAME},
    {CMD_TYPE_FLOAT, L"scale", ID_SCALE},
    {CMD_TYPE_INT, L"offset", ID_OFFSET},
    {CMD_TYPE_FLAG | CMD_FLAG_DEFAULT_ON, L"sound", ID_SOUND},
    {CMD_TYPE_FLAG | CMD_CASE_SENSITIVE, L"Q", ID_CASE},
};

std::map<std::wstring, std::wstring> s_files;
unsigned s_reads;

wchar_t* ReadFakeFile(const wchar_t path[]) {
    // Enough for any bound the parser may set, and an end to a parse without one.
    if (++s_reads > 100000)
        return nullptr;
    auto found = s_files.find(path);
    if (found == s_files.end())
        return nullptr;
    std::wstring text = L"\xFEFF" + found->second;
    return StrDup(text.c_str());
}

const wchar_t* s_processLine = L"";
const wchar_t* GetFakeCommandLine() {
    return s_processLine;
}

// Parses and renders every option and every error as one line of text.
class CmdTest : public testing::Test {
protected:
    void SetUp() override {
        CmdSetReadFileProc(ReadFakeFile);
        CmdSetCommandLineProc(GetFakeCommandLine);
        s_files.clear();
        s_reads = 0;
    }
    void TearDown() override {
        CmdSetReadFileProc(nullptr);
        CmdSetCommandLineProc(nullptr);
    }

    static void OnError(const wchar_t message[], unsigned code, const wchar_t arg[], const wchar_t value[],
                        void* param) {
        std::wstring& errors = *static_cast<std::wstring*>(param);
        errors += std::to_wstring(code) + L":" + message + L"|";
        if (code == CMD_ERROR_VALUE)
            EXPECT_TRUE(arg && value);
        else
            EXPECT_EQ(value, nullptr);
    }

    // Returns "result errors" and fills the dump of the parsed values.
    std::wstring Parse(const CmdDef* defs, unsigned count, const wchar_t line[], std::wstring* dump,
                       FCmdExtraArg extra = nullptr) {
        HCmdParser parser = CmdParserCreate(defs, count);
        std::wstring errors;
        bool result = CmdParserParse(parser, extra, OnError, line, &errors);
        dump->clear();
        for (unsigned i = 0; i < count; ++i) {
            const CmdDef& def = defs[i];
            std::wstring value;
            switch (def.flags & CMD_TYPE_MASK) {
                case CMD_TYPE_FLAG: value = std::to_wstring(CmdParserGetUnsigned(parser, def.id)); break;
                case CMD_TYPE_UNSIGNED: value = std::to_wstring(CmdParserGetUnsigned(parser, def.id)); break;
                case CMD_TYPE_INT: value = std::to_wstring(CmdParserGetInt(parser, def.id)); break;
                case CMD_TYPE_FLOAT: value = std::to_wstring(CmdParserGetFloat(parser, def.id)); break;
                case CMD_TYPE_STRING: value = L"'" + std::wstring(CmdParserGetText(parser, def.id)) + L"'"; break;
            }
            *dump += (def.name ? def.name : L"#") + std::wstring(L"=") + value + L" ";
        }
        CmdParserClose(parser);
        return (result ? L"1 " : L"0 ") + errors;
    }
};

// The defaults, in table order.
const wchar_t DEFAULTS[] =
    L"windowed=0 a=0 b=0 port=0 name='' scale=0.000000 offset=0 sound=1 Q=0 ";

// Splits "key=value key='text with blanks' ..." into its items.
std::vector<std::wstring> Items(const std::wstring& text) {
    std::vector<std::wstring> items;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eq = text.find(L'=', pos);
        size_t end = text[eq + 1] == L'\'' ? text.find(L'\'', eq + 2) + 1 : text.find(L' ', eq);
        end = std::min(end, text.size());
        items.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return items;
}

// The defaults with the given items replaced.
std::wstring With(const std::wstring& changes) {
    std::vector<std::wstring> items = Items(DEFAULTS);
    for (const std::wstring& change : Items(changes)) {
        std::wstring key = change.substr(0, change.find(L'=') + 1);
        for (std::wstring& item : items) {
            if (item.compare(0, key.size(), key) == 0)
                item = change;
        }
    }
    std::wstring dump;
    for (const std::wstring& item : items)
        dump += item + L" ";
    return dump;
}
}  // namespace

TEST_F(CmdTest, OptionTable) {
    struct Case {
        const wchar_t* line;
        const wchar_t* result;
        const wchar_t* changes;
    };
    const Case cases[] = {
        {L"", L"1 ", L""},
        {L"-windowed", L"1 ", L"windowed=1"},
        {L"-windowed-", L"1 ", L"windowed=0"},
        {L"-windowed+", L"1 ", L"windowed=1"},
        {L"/WINDOWED", L"1 ", L"windowed=1"},
        {L"-windowed=+", L"1 ", L"windowed=1"},
        {L"-windowed=yes", L"1 2:Argument windowed invalid value: yes|", L""},
        {L"-port=6112", L"1 ", L"port=6112"},
        {L"-port:6112", L"1 ", L"port=6112"},
        {L"-port6112", L"1 ", L"port=6112"},
        {L"-port 6112", L"1 ", L"port=6112"},
        {L"-port=0x1F", L"1 ", L"port=31"},
        {L"-port=010", L"1 ", L"port=8"},
        {L"-port=61x", L"1 2:Argument port invalid value: 61x|", L"port=61"},
        {L"-port=61x -windowed", L"1 2:Argument port invalid value: 61x|", L"port=61 windowed=1"},
        {L"-ab", L"1 ", L"a=1 b=1"},
        {L"-a-b+", L"1 ", L"a=0 b=1"},
        {L"/a/b", L"1 ", L"a=1 b=1"},
        {L"-sound", L"1 ", L"sound=0"},
        {L"-sound+", L"1 ", L"sound=1"},
        {L"-name \"two words\"", L"1 ", L"name='two words'"},
        {L"-name=x -name=y", L"1 ", L"name='y'"},
        {L"-name", L"1 ", L""},
        {L"-scale=1.5 -offset=-7", L"1 ", L"scale=1.500000 offset=-7"},
        {L"-offset=0x10", L"1 ", L"offset=16"},
        {L"-Q", L"1 ", L"Q=1"},
        {L"-q", L"0 0:Invalid argument: q|4:Too many arguments: -q|", L""},
        {L"-zz", L"0 0:Invalid argument: zz|4:Too many arguments: -zz|", L""},
        {L"-a -zz -b", L"0 0:Invalid argument: zz|4:Too many arguments: -zz|", L"a=1"},
        {L"-az", L"0 0:Invalid argument: z|4:Too many arguments: -az|", L"a=1"},
        {L"stray", L"0 4:Too many arguments: stray|", L""},
        {L"\"\"", L"0 4:Too many arguments: |", L""},
        {L"- / -- ", L"1 ", L""},
        {L"-windowed\r\n-a\t\x1A-b", L"1 ", L"windowed=1 a=1 b=1"},
    };
    for (const Case& c : cases) {
        std::wstring dump;
        EXPECT_EQ(Parse(DEFS, std::size(DEFS), c.line, &dump), c.result) << c.line;
        EXPECT_EQ(dump, With(c.changes)) << c.line;
    }
}

TEST_F(CmdTest, LongestPrefixAndContinuation) {
    const CmdDef defs[] = {
        {CMD_TYPE_FLAG, L"a", 0},
        {CMD_TYPE_FLAG, L"ab", 1},
        {CMD_TYPE_FLAG, L"b", 2},
        {CMD_TYPE_FLAG, L"abc", 3},
        {CMD_TYPE_UNSIGNED, L"snd", 4},
        {CMD_TYPE_FLAG, L"sndx", 5},
    };
    struct Case {
        const wchar_t* line;
        const wchar_t* dump;
    };
    const Case cases[] = {
        {L"-ab", L"a=0 ab=1 b=0 abc=0 snd=0 sndx=0 "},
        {L"-abb", L"a=0 ab=1 b=1 abc=0 snd=0 sndx=0 "},   // longest prefix ab, then b
        {L"-abcb", L"a=0 ab=0 b=1 abc=1 snd=0 sndx=0 "},  // abc, then b
        {L"-ba", L"a=1 ab=0 b=1 abc=0 snd=0 sndx=0 "},
        {L"-aabc", L"a=1 ab=0 b=0 abc=1 snd=0 sndx=0 "},  // after a: "abc" continues nothing, so all names
        {L"-sndx", L"a=0 ab=0 b=0 abc=0 snd=0 sndx=1 "},
        {L"-snd12", L"a=0 ab=0 b=0 abc=0 snd=12 sndx=0 "},
    };
    for (const Case& c : cases) {
        std::wstring dump;
        EXPECT_EQ(Parse(defs, std::size(defs), c.line, &dump), L"1 ") << c.line;
        EXPECT_EQ(dump, c.dump) << c.line;
    }
}

TEST_F(CmdTest, Positionals) {
    const CmdDef defs[] = {
        {CMD_ARG_OPTIONAL | CMD_TYPE_STRING, nullptr, 0},
        {CMD_ARG_REQUIRED | CMD_TYPE_STRING, nullptr, 1},
        {CMD_TYPE_FLAG, L"x", 2},
        {CMD_ARG_REQUIRED | CMD_TYPE_UNSIGNED, nullptr, 3},
    };
    std::wstring dump;
    // Required ones fill first, in table order.
    EXPECT_EQ(Parse(defs, 4, L"in 7 opt", &dump), L"1 ");
    EXPECT_EQ(dump, L"#='opt' #='in' x=0 #=7 ");
    EXPECT_EQ(Parse(defs, 4, L"in -x 7", &dump), L"1 ");
    EXPECT_EQ(dump, L"#='' #='in' x=1 #=7 ");
    EXPECT_EQ(Parse(defs, 4, L"", &dump), L"0 3:Too few arguments|");
    EXPECT_EQ(Parse(defs, 4, L"in", &dump), L"0 3:Too few arguments|");
    EXPECT_EQ(Parse(defs, 4, L"a 1 b c", &dump), L"0 4:Too many arguments: c|");
    EXPECT_EQ(Parse(defs, 4, L"a 1x", &dump), L"1 2:Argument  invalid value: 1x|");

    // The extra-argument callback takes what nothing else does.
    auto acceptC = [](const wchar_t token[], void*) { return !StrCmp(token, L"c"); };
    EXPECT_EQ(Parse(defs, 4, L"a 1 b c", &dump, acceptC), L"1 ");
    EXPECT_EQ(Parse(defs, 4, L"a 1 b c d", &dump, acceptC), L"0 4:Too many arguments: d|");
}

TEST_F(CmdTest, ResponseFiles) {
    s_files[L"opts.txt"] = L"-windowed\r\n-port 6112\r\n@more.txt -a";
    s_files[L"more.txt"] = L"-name \"from file\"";
    s_files[L"wait.txt"] = L"-port";
    s_files[L"self.txt"] = L"-a @self.txt";
    std::wstring dump;
    EXPECT_EQ(Parse(DEFS, std::size(DEFS), L"@opts.txt -b", &dump), L"1 ");
    EXPECT_EQ(dump, With(L"windowed=1 a=1 b=1 port=6112 name='from file'"));

    // A waiting option takes the first token after the file.
    EXPECT_EQ(Parse(DEFS, std::size(DEFS), L"@wait.txt 99", &dump), L"1 ");
    EXPECT_EQ(dump, With(L"port=99"));

    EXPECT_EQ(Parse(DEFS, std::size(DEFS), L"-a @missing.txt -b", &dump), L"0 1:Invalid file: missing.txt|");
    EXPECT_EQ(dump, With(L"a=1"));

    // A file that names itself stops at the nesting limit instead of the stack.
    EXPECT_EQ(Parse(DEFS, std::size(DEFS), L"@self.txt", &dump), L"0 1:Invalid file: self.txt|");

    CmdSetReadFileProc(nullptr);
    EXPECT_EQ(Parse(DEFS, std::size(DEFS), L"@opts.txt", &dump), L"0 1:Invalid file: opts.txt|");
}

// Files that name the next one a thousand times would make a million reads.
TEST_F(CmdTest, OneParseReadsBoundedFiles) {
    std::wstring names[4] = {L"f0", L"f1", L"f2", L"f3"};
    for (unsigned i = 0; i < 3; ++i) {
        std::wstring text;
        for (int k = 0; k < 1000; ++k)
            text += L"@" + names[i + 1] + L" ";
        s_files[names[i]] = text;
    }
    s_files[names[3]] = L"-a";
    std::wstring dump;
    EXPECT_EQ(Parse(DEFS, std::size(DEFS), L"@f0", &dump), L"0 1:Invalid file: f3|");
    EXPECT_EQ(s_reads, CMD_MAX_RESPONSE_FILES);

    // Up to the bound every file is read.
    s_reads = 0;
    std::wstring line;
    for (unsigned i = 0; i < CMD_MAX_RESPONSE_FILES; ++i)
        line += L"@f3 ";
    EXPECT_EQ(Parse(DEFS, std::size(DEFS), line.c_str(), &dump), L"1 ");
    EXPECT_EQ(Parse(DEFS, std::size(DEFS), (line + L"@f3").c_str(), &dump), L"0 1:Invalid file: f3|");

    // The characters of all files together are bounded too.
    std::wstring quarter(CMD_MAX_RESPONSE_TOTAL_CHARS / 4 - 2, L' ');
    s_files[L"big"] = quarter + L"-b";
    EXPECT_EQ(Parse(DEFS, std::size(DEFS), L"@big @big @big @big", &dump), L"1 ");
    EXPECT_EQ(dump, With(L"b=1"));
    s_files[L"big"] += L" ";
    EXPECT_EQ(Parse(DEFS, std::size(DEFS), L"@big @big @big @big -a", &dump), L"0 1:Invalid file: big|");
    EXPECT_EQ(dump, With(L"b=1"));
}

TEST_F(CmdTest, HugeTokensAndMessages) {
    // Tokens, names and values far beyond any fixed buffer.
    std::wstring name(100000, L'n');
    std::wstring dump;
    std::wstring line = L"-name=" + name + L" -" + name;
    EXPECT_EQ(Parse(DEFS, std::size(DEFS), line.c_str(), &dump),
              L"0 0:Invalid argument: " + name + L"|4:Too many arguments: -" + name + L"|");
    EXPECT_EQ(dump, With(L"name='" + name + L"'"));

    std::wstring value = L"-port=1" + std::wstring(50000, L'x');
    EXPECT_EQ(Parse(DEFS, std::size(DEFS), value.c_str(), &dump),
              L"1 2:Argument port invalid value: " + value.substr(6) + L"|");

    s_files[L"big.txt"] = std::wstring(200000, L'\n') + L"-windowed \"-a";  // an unclosed quote ends with the file
    EXPECT_EQ(Parse(DEFS, std::size(DEFS), L"@big.txt", &dump), L"1 ");
    EXPECT_EQ(dump, With(L"windowed=1 a=1"));
}

TEST_F(CmdTest, ProcessCommandLine) {
    struct Case {
        const wchar_t* line;
        const wchar_t* changes;
    };
    const Case cases[] = {
        {L"\"C:\\Program Files\\Qm.exe\"  -windowed", L"windowed=1"},
        {L"C:\\Qm.exe\t-a -b", L"a=1 b=1"},
        {L"\"C:\\Qm.exe\"-a", L""},  // the name runs to the first blank
        {L"C:\\Qm.exe", L""},
        {L"\"C:\\Qm.exe -a", L""},  // unclosed quote: nothing follows
    };
    for (const Case& c : cases) {
        s_processLine = c.line;
        std::wstring dump;
        EXPECT_EQ(Parse(DEFS, std::size(DEFS), nullptr, &dump), L"1 ") << c.line;
        EXPECT_EQ(dump, With(c.changes)) << c.line;
    }
    s_processLine = L"";
}

TEST_F(CmdTest, NoCallbackAndIdLookup) {
    // Ids past the index are found by a search.
    const CmdDef defs[] = {
        {CMD_TYPE_UNSIGNED, L"big", 1000},
        {CMD_TYPE_UNSIGNED, L"small", 1},
    };
    HCmdParser parser = CmdParserCreate(defs, 2);
    EXPECT_TRUE(CmdParserParse(parser, nullptr, nullptr, L"-big=5 -small=6", nullptr));
    EXPECT_EQ(CmdParserGetUnsigned(parser, 1000), 5u);
    EXPECT_EQ(CmdParserGetUnsigned(parser, 1), 6u);
    EXPECT_FALSE(CmdParserParse(parser, nullptr, nullptr, L"-small=7 -bad -big=9", nullptr));
    EXPECT_EQ(CmdParserGetUnsigned(parser, 1), 7u);
    EXPECT_EQ(CmdParserGetUnsigned(parser, 1000), 5u);
    CmdParserClose(parser);
}

TEST(CmdDeath, DefinitionFaults) {
    const CmdDef positionalWithName[] = {{CMD_ARG_REQUIRED, L"x", 0}};
    EXPECT_EXIT(CmdParserCreate(positionalWithName, 1), testing::ExitedWithCode(1), "flagged \\|\\| !def");
    const CmdDef badType[] = {{0x700, L"x", 0}};
    EXPECT_EXIT(CmdParserCreate(badType, 1), testing::ExitedWithCode(1), "switch variable 'argType'");
    const CmdDef one[] = {{CMD_TYPE_FLAG, L"x", 0}};
    HCmdParser parser = CmdParserCreate(one, 1);
    EXPECT_EXIT(CmdParserGetString(parser, 1), testing::ExitedWithCode(1), "arg");
    EXPECT_EXIT(CmdParserGetString(parser, 77), testing::ExitedWithCode(1), "arg");
    CmdParserClose(parser);
}

TEST_F(CmdTest, AnyTextParsesWithoutHarm) {
    // Lines made of the characters that steer the parser, and response files of them.
    const wchar_t alphabet[] = L"-/=:+@\" \t\r\n\x1A" L"\xFEFF" L"abnpQsw0x9.";
    uint32_t seed = 12345;
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245 + 12345;
        return (seed >> 16) % range;
    };
    auto randomText = [&](unsigned maxLen) {
        std::wstring text;
        for (unsigned i = next(maxLen); i > 0; --i)
            text += alphabet[next(std::size(alphabet) - 1)];
        return text;
    };
    for (const wchar_t* name : {L"a", L"b", L"", L"\"", L"n"})
        s_files[name] = randomText(40) + L" @a";
    // The fixed start of each error's message.
    const wchar_t* const prefixes[] = {L"Invalid argument: ", L"Invalid file: ", L"Argument ", L"Too few arguments",
                                       L"Too many arguments: "};
    unsigned failed = 0, read = 0;
    for (int i = 0; i < 3000; ++i) {
        std::wstring line = randomText(60), dump, again;
        s_reads = 0;
        std::wstring outcome = Parse(DEFS, std::size(DEFS), line.c_str(), &dump);
        EXPECT_LE(s_reads, CMD_MAX_RESPONSE_FILES) << line;
        read += s_reads;
        // The same text gives the same values and errors on a fresh parser.
        EXPECT_EQ(Parse(DEFS, std::size(DEFS), line.c_str(), &again), outcome) << line;
        EXPECT_EQ(again, dump) << line;
        // A parse fails exactly when an error other than a bad value was reported.
        // (The text has no '|', so each error ends at the next.)
        bool stopped = false;
        for (size_t pos = 2, bar; (bar = outcome.find(L'|', pos)) != std::wstring::npos; pos = bar + 1) {
            size_t colon = outcome.find(L':', pos);
            unsigned code = std::stoul(outcome.substr(pos, colon - pos));
            ASSERT_LT(code, std::size(prefixes)) << outcome;
            EXPECT_EQ(outcome.compare(colon + 1, StrLen(prefixes[code]), prefixes[code]), 0) << outcome;
            stopped |= code != CMD_ERROR_VALUE;
        }
        EXPECT_EQ(outcome[0] == L'0', stopped) << line << L" -> " << outcome;
        failed += stopped;
        // Every value is one its type can hold.
        for (const std::wstring& item : Items(dump)) {
            const std::wstring name = item.substr(0, item.find(L'='));
            if (name == L"windowed" || name == L"a" || name == L"b" || name == L"sound" || name == L"Q") {
                EXPECT_TRUE(item.back() == L'0' || item.back() == L'1') << item;
            }
        }
    }
    // The text reaches both outcomes and the response files.
    EXPECT_GT(failed, 0u);
    EXPECT_LT(failed, 3000u);
    EXPECT_GT(read, 0u);
}
