// The string cache: files loaded on demand, asked of the download module,
// arriving late or damaged; strings kept a minute after their last use.
#include <algorithm>

#include "engine/text/tests/textfiles.h"

namespace {

class TextCacheTest : public TextFilesTest {};

const wchar_t HELLO[] = L"Hello %str1%, you have %num1% apple[s].";

}  // namespace

TEST_F(TextCacheTest, ALocalFileIsLoadedAndItsStringsDecoded) {
    const unsigned fileId = Register(0, 2);
    WriteFile(fileId, File({{0, WideRecord(HELLO)}, {5, PackedRecord(L"friend", 8, 0x40)}}));
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(5)}, {TEXT_PARAM_NUM1, 3}, {}};
    std::vector<std::wstring> texts;
    TextDecode(TextEncodeParams(0, params), Keep, &texts);
    ASSERT_TRUE(Pump([&] { return !texts.empty(); }));
    EXPECT_EQ(texts, std::vector<std::wstring>{L"Hello friend, you have 3 apples."});
    // Every file is offered to the download module once, local or not.
    EXPECT_EQ(s_downloads, std::vector<unsigned>{fileId});

    // Now in memory: the next decode answers before it returns.
    const TextParam one[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(5)}, {TEXT_PARAM_NUM1, 1}, {}};
    TextDecode(TextEncodeParams(0, one), Keep, &texts);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], L"Hello friend, you have 1 apple.");
    EXPECT_EQ(s_downloads.size(), 1u);
}

TEST_F(TextCacheTest, AFileArrivingLateThroughTheDownloadServesItsWaiters) {
    const unsigned fileId = Register(0, 3);
    std::vector<std::wstring> first, second;
    TextDecode(TextEncodeId(2 * TEST_STRINGS_PER_FILE + 7), Keep, &first);
    TextDecode(TextEncodeId(2 * TEST_STRINGS_PER_FILE + 7), Keep, &second);
    for (unsigned pass = 0; pass < 100; ++pass)
        TextUpdate(50);
    EXPECT_TRUE(first.empty());
    // Asked once, however long the file takes.
    EXPECT_EQ(s_downloads, std::vector<unsigned>{fileId + 2});

    WriteFile(fileId + 2, File({{7, WideRecord(L"late")}}));
    // Both from one read of the file, in the same pass.
    ASSERT_TRUE(Pump([&] { return !first.empty() || !second.empty(); }));
    EXPECT_EQ(first, std::vector<std::wstring>{L"late"});
    EXPECT_EQ(second, std::vector<std::wstring>{L"late"});
}

TEST_F(TextCacheTest, DiskFilesAreReadWithoutTheDownload) {
    const std::wstring path = FileTestPath(L"language4.strings");
    FileTestWriteDisk(path, File({{1, WideRecord(L"from disk")}}));
    const wchar_t* paths[] = {path.c_str()};
    TextSetLanguageFiles(4, 1, paths);
    TextSetLanguage(4);
    std::vector<std::wstring> texts;
    TextDecode(TextEncodeId(1), Keep, &texts);
    EXPECT_TRUE(Pump([&] { return !texts.empty(); }));
    EXPECT_EQ(texts, std::vector<std::wstring>{L"from disk"});
    EXPECT_TRUE(s_downloads.empty());
    FileTestDeleteAll(path);
}

TEST_F(TextCacheTest, StringsIdleForOverAMinuteAreDropped) {
    const unsigned fileId = Register(0, 1);
    WriteFile(fileId, File({{3, WideRecord(L"three")}, {4, WideRecord(L"four")}}));
    std::vector<std::wstring> texts;
    TextDecode(TextEncodeId(3), Keep, &texts);
    ASSERT_TRUE(Pump([&] { return !texts.empty(); }, 0));
    // The whole file was stored; its empty strings were not.
    ASSERT_TRUE(Entry(4) && Entry(4)->record);
    EXPECT_FALSE(Entry(5));
    EXPECT_EQ(EntryCount(), 2u);

    TextUpdate(30000);
    TextDecode(TextEncodeId(3), Keep, &texts);  // a use keeps it
    EXPECT_EQ(texts.size(), 2u);
    TextUpdate(30000);
    EXPECT_TRUE(Entry(4));  // idle for 60000 ms: not yet
    TextUpdate(1);
    EXPECT_FALSE(Entry(4));
    EXPECT_TRUE(Entry(3));
    TextUpdate(29999);
    EXPECT_TRUE(Entry(3));
    TextUpdate(1);
    EXPECT_FALSE(Entry(3));
    EXPECT_EQ(EntryCount(), 0u);
}

TEST_F(TextCacheTest, AWaitingDecodeKeepsItsStringAndStopsTheDrop) {
    const unsigned fileId = Register(0, 2);
    WriteFile(fileId, File({{3, WideRecord(L"three")}}));
    std::vector<std::wstring> texts;
    TextDecode(TextEncodeId(3), Keep, &texts);
    ASSERT_TRUE(Pump([&] { return !texts.empty(); }, 0));
    TextDecode(TextEncodeId(TEST_STRINGS_PER_FILE + 1), Keep, &texts);  // a file not there
    TextUpdate(30000);
    TextDecode(TextEncodeId(3), Keep, &texts);  // the waiting one is now the least recently used
    TextUpdate(70000);
    EXPECT_TRUE(Entry(TEST_STRINGS_PER_FILE + 1));
    EXPECT_TRUE(Entry(3));  // behind the waiting one
    WriteFile(fileId + 1, File({{1, WideRecord(L"waited")}}));
    ASSERT_TRUE(Pump([&] { return texts.size() == 3; }));
    EXPECT_EQ(texts.back(), L"waited");
    TextUpdate(60001);
    TextUpdate(0);
    EXPECT_EQ(EntryCount(), 0u);
}

TEST_F(TextCacheTest, AtMost128StringsAreDroppedAPass) {
    const unsigned fileId = Register(0, 1);
    std::vector<std::pair<unsigned, Bytes>> strings;
    for (unsigned i = 0; i < 200; ++i)
        strings.push_back({i, WideRecord(L"s" + std::to_wstring(i))});
    WriteFile(fileId, File(strings));
    std::vector<std::wstring> texts;
    TextDecode(TextEncodeId(199), Keep, &texts);
    ASSERT_TRUE(Pump([&] { return !texts.empty(); }, 0));
    EXPECT_EQ(texts[0], L"s199");
    EXPECT_EQ(EntryCount(), 200u);
    TextUpdate(60001);
    EXPECT_EQ(EntryCount(), 72u);
    TextUpdate(0);
    EXPECT_EQ(EntryCount(), 0u);
}

TEST_F(TextCacheTest, ADamagedFileKeepsTheStringsBeforeTheFault) {
    const unsigned fileId = Register(2, 1);
    TextSetLanguage(2);
    Bytes data = File({{0, WideRecord(L"zero")}, {1, WideRecord(L"one")}, {2, WideRecord(L"two")}});
    const unsigned third = 14 + 12;
    data[third] = 200;  // the third record claims more bytes than the file has left
    data[third + 1] = 0xff;
    WriteFile(fileId, data);
    LogLines log;
    std::vector<std::wstring> zero, one;
    TextDecode(TextEncodeId(0), Keep, &zero);
    ASSERT_TRUE(Pump([&] { return !log.Take().empty(); }, 0));
    EXPECT_TRUE(zero.empty());  // not served: the walk was cut short
    EXPECT_FALSE(Entry(2, 2));
    // What was read before the fault is served on the next request.
    TextDecode(TextEncodeId(1), Keep, &one);
    EXPECT_EQ(one, std::vector<std::wstring>{L"one"});
    TextDecode(TextEncodeId(0), Keep, &zero);
    EXPECT_EQ(zero, (std::vector<std::wstring>{L"zero", L"zero"}));
}

TEST_F(TextCacheTest, TheLogNamesTheRecordThatFailed) {
    const unsigned fileId = Register(2, 1);
    TextSetLanguage(2);
    Bytes data = File({{0, WideRecord(L"zero")}, {1, WideRecord(L"one")}});
    const unsigned third = 14 + 12;
    data[third] = 200;
    data[third + 1] = 0xff;
    WriteFile(fileId, data);
    LogLines log;
    std::vector<std::wstring> texts;
    TextDecode(TextEncodeId(2), Keep, &texts);
    std::vector<std::wstring> lines;
    ASSERT_TRUE(Pump([&] {
        lines = log.Take();
        return !lines.empty();
    }));
    EXPECT_EQ(lines, std::vector<std::wstring>{L"Invalid text string file data at language 2 string 2"});
}

TEST_F(TextCacheTest, IdsBeyondTheStringFilesShowAsNothing) {
    LogLines log;
    std::vector<std::wstring> texts;
    TextDecode(TextEncodeId(1), Keep, &texts);  // before any string file is known
    EXPECT_EQ(texts, std::vector<std::wstring>{L""});
    EXPECT_EQ(log.Take(), std::vector<std::wstring>{L"Text: String 1 of language 0 is beyond its string files"});
    texts.clear();
    TextUpdate(60001);  // the empty string goes like any other
    Register(0, 1);
    TextDecode(TextEncodeId(TEST_STRINGS_PER_FILE), Keep, &texts);
    EXPECT_EQ(texts, std::vector<std::wstring>{L""});
    EXPECT_EQ(log.Take(), std::vector<std::wstring>{L"Text: String 1024 of language 0 is beyond its string files"});
    TextSetLanguage(12);  // no files at all
    const TextParam params[] = {{TEXT_PARAM_STR1, 0, L"x"}, {}};
    TextDecode(TextConcatParams(TextEncodeId(0xffffffff), 3, params), Keep, &texts);
    EXPECT_EQ(texts.back(), L"");
    EXPECT_EQ(log.Take().size(), 2u);
}

// An empty string a decode asks for is text the content lacks: one line per
// load of it, none for ids 0 and 1 (the empty text) nor for empty strings
// nobody asked for.
TEST_F(TextCacheTest, AnEmptyStringAskedForIsLoggedOnce) {
    const unsigned fileId = Register(0, 1);
    LogLines log;
    std::vector<std::wstring> texts;
    WriteFile(fileId, File({{3, WideRecord(L"three")}}));  // the others empty
    for (unsigned id : {0u, 1u, 2u})
        TextDecode(TextEncodeId(id), Keep, &texts);
    ASSERT_TRUE(Pump([&] { return texts.size() == 3; }));
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"", L"", L""}));
    TextDecode(TextEncodeId(2), Keep, &texts);  // from memory: no second line
    EXPECT_EQ(texts.size(), 4u);
    EXPECT_EQ(log.Take(LOG_WARNING), std::vector<std::wstring>{L"Text: No text for string 2 of language 0"});
}

TEST_F(TextCacheTest, EachLanguageHasItsFilesAndADecodeKeepsItsLanguage) {
    const unsigned english = Register(0, 1);
    const unsigned german = Register(3, 1);
    WriteFile(english, File({{1, WideRecord(L"%num1% gold")}}));
    WriteFile(german, File({{1, WideRecord(L"%num1% Gold")}}));
    const TextParam params[] = {{TEXT_PARAM_NUM1, 1234567}, {}};
    std::vector<std::wstring> texts;
    TextSetLanguage(3);
    TextDecode(TextEncodeParams(1, params), Keep, &texts);
    TextSetLanguage(0);
    TextDecode(TextEncodeParams(1, params), Keep, &texts);
    ASSERT_TRUE(Pump([&] { return texts.size() == 2; }));
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"1,234,567 gold", L"1.234.567 Gold"}));
}

// A file that is not there yet is looked for every 32 ms for the first
// quarter second of its load, every 128 ms after that.
TEST_F(TextCacheTest, AMissingFileIsLookedForLessOftenAsTimeGoesOn) {
    const unsigned fileId = Register(0, 1);
    const TextFile& file = TextGetContext()->cache.files[0][0];
    std::vector<std::wstring> texts;
    TextDecode(TextEncodeId(1), Keep, &texts);
    TextUpdate(40);
    WriteFile(fileId, File({{1, WideRecord(L"found")}}));
    const struct {
        unsigned elapsedMs;
        bool looks;
    } steps[] = {
        {20, false},  // 60: still in the second 32 ms
        {4, true},    // 64
    };
    // Found: open, or read already.
    auto found = [&](const TextFile& f, unsigned language) {
        return f.handle != nullptr || (Entry(1, language) && Entry(1, language)->record);
    };
    for (const auto& step : steps) {
        TextUpdate(step.elapsedMs);
        EXPECT_EQ(found(file, 0), step.looks) << file.elapsedMs;
    }
    ASSERT_TRUE(Pump([&] { return !texts.empty(); }));

    // Again, for a file that stays away long enough to be looked for slowly.
    const unsigned later = Register(1, 1);
    const TextFile& slow = TextGetContext()->cache.files[1][0];
    TextSetLanguage(1);
    TextDecode(TextEncodeId(1), Keep, &texts);
    TextUpdate(300);
    WriteFile(later, File({{1, WideRecord(L"found late")}}));
    const struct {
        unsigned elapsedMs;
        bool looks;
    } slowSteps[] = {
        {50, false},  // 350: in the third 128 ms
        {33, false},  // 383
        {1, true},    // 384
    };
    for (const auto& step : slowSteps) {
        TextUpdate(step.elapsedMs);
        EXPECT_EQ(found(slow, 1), step.looks) << slow.elapsedMs;
    }
    ASSERT_TRUE(Pump([&] { return texts.size() == 2; }));
    EXPECT_EQ(texts.back(), L"found late");
}

// Before the string files are set up at all.
TEST_F(TextTest, ADecodeBeforeAnyStringFilesIsEmpty) {
    std::vector<std::wstring> texts;
    auto keep = [](const wchar_t text[], void* param) { ((std::vector<std::wstring>*)param)->push_back(text); };
    TextDecode(TextEncodeId(5), keep, &texts);
    EXPECT_EQ(texts, std::vector<std::wstring>{L""});
}
