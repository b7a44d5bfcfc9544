// Decoding: nested strings first, cancelled decodes, secure strings, the
// check of the finished text, and frames that ask for their texts.
#include <algorithm>

#include "engine/frame/frame.h"
#include "engine/frame/frmtext.h"
#include "engine/text/tests/textfiles.h"
#include "engine/text/textframe.h"

namespace {

class TextDecodeTest : public TextFilesTest {};

}  // namespace

TEST_F(TextDecodeTest, NestedStringsAreAskedForBeforeTheirParents) {
    const unsigned fileId = Register(0, 1);
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1 + 1, 0, TextEncodeId(9)}, {}};
    std::vector<std::wstring> texts;
    TextDecode(TextEncodeParams(8, params), Keep, &texts);
    ASSERT_TRUE(Entry(9));
    EXPECT_EQ(Entry(9)->waiters.Count(), 1u);
    EXPECT_FALSE(Entry(8));
    WriteFile(fileId, File({{8, WideRecord(L"Take [the] %str2%.")}, {9, WideRecord(L"[proper]Brightwater road")}}));
    ASSERT_TRUE(Pump([&] { return !texts.empty(); }));
    EXPECT_EQ(texts, std::vector<std::wstring>{L"Take Brightwater road."});
}

TEST_F(TextDecodeTest, SegmentsParametersAndLiteralsMakeOneText) {
    const unsigned fileId = Register(0, 1);
    WriteFile(fileId, File({{1, WideRecord(L"%str1% found [an] %str2%")},
                            {2, WideRecord(L"[the] chest holds %num1% coin[s]")},
                            {3, WideRecord(L"old sword")}}));
    const TextParam found[] = {{TEXT_PARAM_STR1, 0, L"Bo [the] Brave\\"}, {TEXT_PARAM_SEGMENT1 + 1, 0, TextEncodeId(3)},
                               {}};
    const TextParam coins[] = {{TEXT_PARAM_NUM1, 2500}, {}};
    TArray<wchar_t> text;
    TextBufferAppendParams(&text, 1, found);
    TextBufferAppendParams(&text, 2, coins);
    TextBufferAppendCoded(&text, Hex("0003 0021 0001 0000").c_str());
    std::vector<std::wstring> texts;
    TextDecode(text.Ptr(), Keep, &texts);
    ASSERT_TRUE(Pump([&] { return !texts.empty(); }));
    // A player's literal shows as typed: its brackets are escaped, not tags.
    EXPECT_EQ(texts, std::vector<std::wstring>{L"Bo [the] Brave\\ found an old swordthe chest holds 2,500 coins!"});
}

TEST_F(TextDecodeTest, ACancelledDecodeNeverAnswersAndItsRecordIsReused) {
    const unsigned fileId = Register(0, 1);
    std::vector<std::wstring> texts, other;
    TextDecode(TextEncodeId(4), Keep, &texts);
    TextDecode(TextEncodeId(5), Keep, &texts);  // same function and param: both go
    TextDecode(TextEncodeId(6), Keep, &other);
    TextDecodeCancel(Keep, &texts);
    TextContext* context = TextGetContext();
    WriteFile(fileId, File({{4, WideRecord(L"four")}, {5, WideRecord(L"five")}, {6, WideRecord(L"six")}}));
    ASSERT_TRUE(Pump([&] { return !context->decodeActive.Head(); }));
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(other, std::vector<std::wstring>{L"six"});
    auto freeRecords = [&] {
        unsigned count = 0;
        for (TextDecodeRec* rec = context->decodeFree.Head(); rec; rec = context->decodeFree.Next(rec))
            ++count;
        return count;
    };
    EXPECT_EQ(freeRecords(), 3u);
    TextDecode(TextEncodeId(4), Keep, &texts);  // on a record of the free list
    EXPECT_EQ(texts, std::vector<std::wstring>{L"four"});
    EXPECT_EQ(freeRecords(), 3u);
}

TEST_F(TextDecodeTest, SecureStringsAreReadWithTheKeyTheServerSent) {
    const unsigned fileId = Register(0, 1);
    const uint64_t key = 0x0f1e2d3c4b5a6978ull;
    WriteFile(fileId, File({{11, Enciphered(PackedRecord(L"The vault code is 4471.", 8, 0x20), key)},
                            {12, Enciphered(WideRecord(L"Wide secret"), 3)}}));
    // Only the server writes keys: the test writes its text as the server would.
    const Words withKey = NumberWords(11) + NumberWords(key, true) + Hex("0000");
    const Words wrongKey = NumberWords(11) + NumberWords(key ^ 1, true) + Hex("0000");
    const Words smallKey = NumberWords(12) + NumberWords(3, true) + Hex("0000");
    ASSERT_TRUE(TextValidateCoded(withKey.c_str()));
    ASSERT_TRUE(TextValidateCoded(smallKey.c_str()));
    std::vector<std::wstring> right, wrong, none, small;
    TextDecode(withKey.c_str(), Keep, &right);
    ASSERT_TRUE(Pump([&] { return !right.empty(); }));
    EXPECT_EQ(right, std::vector<std::wstring>{L"The vault code is 4471."});
    TextDecode(wrongKey.c_str(), Keep, &wrong);
    TextDecode(TextEncodeId(11), Keep, &none);
    TextDecode(smallKey.c_str(), Keep, &small);
    ASSERT_EQ(wrong.size(), 1u);
    EXPECT_NE(wrong[0], right[0]);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_NE(none[0], right[0]);
    EXPECT_EQ(small, std::vector<std::wstring>{L"Wide secret"});
}

TEST_F(TextDecodeTest, AFinishedTextWithControlCharactersBecomesEmpty) {
    const unsigned fileId = Register(0, 1);
    WriteFile(fileId, File({{1, WideRecord(L"vertical\x000btab")},
                            {2, WideRecord(L"bell\x0007")},
                            {3, WideRecord(L"two\nlines")}}));
    LogLines log;
    std::vector<std::wstring> texts;
    TextDecode(TextEncodeId(1), Keep, &texts);
    ASSERT_TRUE(Pump([&] { return !texts.empty(); }));
    TextDecode(TextEncodeId(2), Keep, &texts);
    TextDecode(TextEncodeId(3), Keep, &texts);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"", L"", L"two\nlines"}));
    // Characters below 10 arrive as 0x1f: they cannot stand in coded text.
    EXPECT_EQ(log.Take(), (std::vector<std::wstring>{L"Invalid string:", L"0076 0065 0072 0074 0069 0063 0061 006c ",
                                                     L"000b 0074 0061 0062 ", L"Invalid string:",
                                                     L"0062 0065 006c 006c 001f "}));
}

TEST_F(TextDecodeTest, GenderAndLanguageAreTakenWhenTheDecodeStarts) {
    const unsigned fileId = Register(2, 1);
    WriteFile(fileId, File({{1, WideRecord(L"il[f:\"elle\"] part")}}));
    TextSetLanguage(2);
    TextSetPlayerGender(1);
    std::vector<std::wstring> texts;
    TextDecode(TextEncodeId(1), Keep, &texts);
    TextSetPlayerGender(0);
    TextSetLanguage(0);
    ASSERT_TRUE(Pump([&] { return !texts.empty(); }));
    EXPECT_EQ(texts, std::vector<std::wstring>{L"elle part"});
    TextSetLanguage(2);
    TextDecode(TextEncodeId(1), Keep, &texts);
    EXPECT_EQ(texts.back(), L"il part");
}

TEST_F(TextDecodeTest, PlayerIdsFromTheServerShowTheirNames) {
    const unsigned fileId = Register(0, 1);
    WriteFile(fileId, File({{1, WideRecord(L"%str1% invites %str2%.")}, {2, WideRecord(L"Captain [proper]Bo")}}));
    const Words fromServer = Hex("0101 010d 0105 010e 0106 0000");
    ASSERT_TRUE(TextValidateCoded(fromServer.c_str()));
    const wchar_t* shown = TextSanitizeCoded(fromServer.c_str(), 13, 15, [](uint32_t player) -> const wchar_t* {
        return player == 5 ? TextEncodeId(2) : nullptr;
    });
    std::vector<std::wstring> texts;
    TextDecode(shown, Keep, &texts);
    ASSERT_TRUE(Pump([&] { return !texts.empty(); }));
    EXPECT_EQ(texts, std::vector<std::wstring>{L"Captain Bo invites ."});
}

namespace {

std::vector<std::wstring> g_frameTexts;

int TextFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_TEXT_READY) {
        const auto* ready = (const FrameMsgTextReady*)p1;
        g_frameTexts.push_back(std::to_wstring(ready->param) + L"=" + ready->text);
    }
    return FrameDefProc(hdr, p1, p2);
}

}  // namespace

TEST_F(TextDecodeTest, FramesReceiveTheirTextsAsMessage54) {
    const unsigned fileId = Register(0, 1);
    g_frameTexts.clear();
    FrameCoreStart(640, 480);
    TextConnectFrames();
    const FrameId frame = FrameCreate(0, 0, 0, TextFrameProc, 0, nullptr);
    const FrameId gone = FrameCreate(0, 0, 0, TextFrameProc, 0, nullptr);
    const TextParam params[] = {{TEXT_PARAM_NUM1, 12}, {}};
    FrameRequestText(frame, TextEncodeParams(1, params), 7);
    FrameRequestText(frame, TextEncodeId(2), 8);
    FrameRequestText(frame, TextEncodeId(2), 8);  // replaces the one before
    FrameRequestText(gone, TextEncodeId(2), 1);
    FrameDestroy(gone);
    WriteFile(fileId, File({{1, WideRecord(L"%num1% arrow[s]")}, {2, WideRecord(L"Quiver")}}));
    ASSERT_TRUE(Pump([&] { return g_frameTexts.size() == 2; }));
    TextUpdate(1000);
    std::sort(g_frameTexts.begin(), g_frameTexts.end());
    EXPECT_EQ(g_frameTexts, (std::vector<std::wstring>{L"7=12 arrows", L"8=Quiver"}));
    // In memory now: the text arrives before the request returns.
    FrameRequestText(frame, TextEncodeId(2), 9);
    EXPECT_EQ(g_frameTexts.back(), L"9=Quiver");
    FrameTextSetDecoder(nullptr);
    FrameCoreStop();
}
