// The input-method manager path, driven through the input queue with a
// stand-in manager that hands over what an input method would.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/ime/ime.h"
#include "base/os/win32/ime/imeblock.h"
#include "base/os/win32/ime/imetest.h"
#include "base/os/win32/ime/tests/imefake.h"
#include "base/os/win32/osinput.h"
#include "base/os/win32/osinputtest.h"

namespace {

// The low word of a layout handle is its language, 0x0411 here and 0x0412 below.
const HKL LAYOUT_JAPANESE = (HKL)0xE0010411;
const HKL LAYOUT_KOREAN = (HKL)0xE0010412;

class ImeManager : public testing::Test {
protected:
    void SetUp() override {
        OsInputTestReset();
        fake = &ImeFakeInstall();
        ImeTestInitManager();
        ImeAttachWindow(window);
    }
    void TearDown() override {
        DrainAll();
        ImeShutdown();
        ImeFakeRemove();
        OsInputTestReset();
    }

    // Queues a window message; returns the filter's answer.
    int Send(unsigned message, WPARAM wParam, LPARAM lParam) {
        return OsInputRecord(window, message, wParam, lParam);
    }
    // All records the queue produces now (blocks owned by the test).
    void DrainAll() {
        for (OsMsg& m : ImeTestDrain())
            Free(m);
    }
    static void Free(OsMsg& m) {
        // The data of a status record is not a block to free; in the other kinds it is null or
        // owned by whoever took the record.
        if (m.data && m.kind != OS_MSG_IME_STATUS)
            FREE(m.data);
        m.data = nullptr;
    }
    // The layout is set before the message, so a layer that asks for the current one gets the same
    // answer as in lParam. The status record this causes is drained, which lets tests count only
    // the records of their own message.
    void ChangeLayout(HKL layout) {
        fake->layout = layout;
        Send(WM_INPUTLANGCHANGE, 0, (LPARAM)layout);
        DrainAll();
    }
    // The count passed includes the terminator.
    void SetText(const wchar_t text[]) { ImeSetText(text, (unsigned)wcslen(text) + 1); }
    // For composition blocks only: there the word at 24 is the text's size in bytes with its
    // terminator, while in a candidate block it is the number of strings. A size of 12 gives 6
    // units and so 5 characters.
    std::wstring BlockText(const void* block) {
        unsigned units = ImeWord(block, 24) / 2;
        return ImeWideAt(block, 32, units - 1);
    }

    HWND window = (HWND)0x4242;  // no real window: the stand-in manager answers
    ImeFake* fake = nullptr;
};

TEST_F(ImeManager, ResultStringInsertedAtCaret) {
    ChangeLayout(LAYOUT_JAPANESE);
    SetText(L"abcd");
    ImeSetSelection(2, 2, 2);
    fake->strings[0] = ImeFakeWide(L"XYZ");
    EXPECT_EQ(Send(WM_IME_COMPOSITION, 0, GCS_RESULTSTR), 1);
    std::vector<OsMsg> out = ImeTestDrain();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, (unsigned)OS_MSG_IME_COMPOSITION);
    const void* block = out[0].data;
    // The caret was at 2 and moves past the three inserted characters, to 5; both position words
    // agree because no composition is left.
    EXPECT_EQ(ImeWord(block, 0), 5u);
    EXPECT_EQ(ImeWord(block, 4), 5u);
    EXPECT_EQ(ImeWord(block, 12), 0u);
    EXPECT_EQ(BlockText(block), L"abXYZcd");
    Free(out[0]);
    EXPECT_EQ(fake->contextsHeld, 0u);
}

TEST_F(ImeManager, JapaneseCompositionWithClauses) {
    ChangeLayout(LAYOUT_JAPANESE);
    SetText(L"[]");
    ImeSetSelection(1, 1, 1);
    fake->strings[1] = ImeFakeWide(L"\x304b\x3093\x3058");
    fake->strings[2] = {1, 1, 9};  // 9 is no attribute of the manager
    fake->clauses.clear();
    // The manager hands over clause boundaries, one more than there are clauses: 0, 2, 3 means
    // characters 0 to 2 and 2 to 3.
    for (uint32_t offset : {0u, 2u, 3u})
        ImeFakePutWord(fake->clauses, (unsigned)fake->clauses.size(), offset);
    fake->cursor = 2;
    Send(WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_COMPATTR | GCS_COMPCLAUSE | GCS_CURSORPOS);
    std::vector<OsMsg> out = ImeTestDrain();
    ASSERT_EQ(out.size(), 1u);
    const void* b = out[0].data;
    // The composition starts at the caret, 1, so its three characters end at 4 and a cursor of 2
    // becomes 3. The text is 5 characters and a terminator, 12 bytes, which puts the clauses at 32
    // + 12 = 44.
    const uint32_t header[8] = {1, 4, 3, 1, 0, 2, 12, 24};
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(ImeWord(b, i * 4), header[i]) << i;
    EXPECT_EQ(BlockText(b), L"[\x304b\x3093\x3058]");
    // Clause positions are in the whole text, so both are moved up by 1. A clause takes the
    // attribute of its first character: 1 for the first, and the unknown 9 becomes 6 for the
    // second.
    const uint32_t clauses[6] = {1, 3, 1, 3, 4, 6};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(ImeWord(b, 44 + i * 4), clauses[i]) << i;
    Free(out[0]);
}

TEST_F(ImeManager, NarrowCompositionMapsBytesToCharacters) {
    // With the narrow entries, strings, attributes, clause boundaries and cursor are all counted
    // in bytes and have to be mapped to characters.
    ImeFakeSetNarrow(true);
    ChangeLayout(LAYOUT_JAPANESE);  // code page 932
    SetText(L"");
    fake->strings[1] = {0x82, 0xA9, 0x82, 0xF1, 'x'};  // two kana and a letter
    fake->strings[2] = {1, 1, 2, 2, 3};
    fake->clauses.clear();
    for (uint32_t offset : {0u, 2u, 4u, 5u})
        ImeFakePutWord(fake->clauses, (unsigned)fake->clauses.size(), offset);
    fake->cursor = 4;  // in bytes: before the letter
    // Only the string is flagged, yet the attributes, clauses and cursor are expected in the block
    // too.
    Send(WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    std::vector<OsMsg> out = ImeTestDrain();
    ASSERT_EQ(out.size(), 1u);
    const void* b = out[0].data;
    // Five bytes are three characters, and byte 4 is where the third starts, so the cursor is 2.
    // Four units of text take 8 bytes, and three clauses of 12 bytes make 36.
    const uint32_t header[8] = {0, 3, 2, 1, 0, 3, 8, 36};
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(ImeWord(b, i * 4), header[i]) << i;
    EXPECT_EQ(BlockText(b), L"\x304b\x3093x");
    // Byte boundaries 0, 2, 4, 5 become 0, 1, 2, 3. The attributes are those at bytes 0, 2 and 4.
    const uint32_t clauses[9] = {0, 1, 1, 1, 2, 2, 2, 3, 3};
    for (unsigned i = 0; i < 9; ++i)
        EXPECT_EQ(ImeWord(b, 40 + i * 4), clauses[i]) << i;
    Free(out[0]);
}

TEST_F(ImeManager, HostileClausesAndCursorAreBounded) {
    ChangeLayout(LAYOUT_JAPANESE);
    SetText(L"");
    fake->strings[1] = ImeFakeWide(L"\x304b\x3093");
    fake->strings[2] = {};  // no attributes at all
    fake->clauses.clear();
    // Offsets past the string, then going backwards; 2000 offsets in all.
    for (unsigned i = 0; i < 2000; ++i)
        ImeFakePutWord(fake->clauses, i * 4, i == 0 ? 0 : (i == 1 ? 1 : (i == 2 ? 0 : 0x7FFFFFFF)));
    fake->cursor = 0x7FFFFFFF;
    Send(WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    std::vector<OsMsg> out = ImeTestDrain();
    ASSERT_EQ(out.size(), 1u);
    // Two characters and a terminator take 6 bytes, so the one clause starts at 38 and its
    // attribute is 8 bytes further on.
    const void* b = out[0].data;
    EXPECT_EQ(ImeWord(b, 8), 2u);   // the cursor stops at the end
    EXPECT_EQ(ImeWord(b, 20), 1u);  // the first clause only: the next one runs backwards
    EXPECT_EQ(ImeWord(b, 38 + 8), 6u);  // no attribute known
    Free(out[0]);
}

TEST_F(ImeManager, LongCompositionCutAt255) {
    ChangeLayout(LAYOUT_KOREAN);
    SetText(L"");
    std::wstring huge(5000, L'\xac00');
    fake->strings[1] = ImeFakeWide(huge.c_str());
    fake->cursor = 1;
    Send(WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    std::vector<OsMsg> out = ImeTestDrain();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(ImeWord(out[0].data, 4), 255u);
    EXPECT_EQ(ImeWord(out[0].data, 16), 1u);  // Korean: interim
    // 255 characters and the terminator, two bytes each.
    EXPECT_EQ(ImeWord(out[0].data, 24), 512u);
    Free(out[0]);
}

TEST_F(ImeManager, EndCompositionResets) {
    ChangeLayout(LAYOUT_KOREAN);
    SetText(L"ab");
    ImeSetSelection(2, 2, 2);
    fake->strings[1] = ImeFakeWide(L"\xac00");
    Send(WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    // Takes the composition's own record away, so that only the one caused by the end is looked
    // at.
    DrainAll();
    Send(WM_IME_ENDCOMPOSITION, 0, 0);
    std::vector<OsMsg> out = ImeTestDrain();
    ASSERT_EQ(out.size(), 1u);
    // Both positions are behind the composed character, 2 + 1 = 3; the cursor, the composing and
    // interim words and the clause count are back to 0.
    const uint32_t header[6] = {3, 3, 0, 0, 0, 0};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(ImeWord(out[0].data, i * 4), header[i]) << i;
    Free(out[0]);
}

// One candidate list and the page expected from it: the fields up to pageSize go into the list,
// the others are compared with the block.
struct CandCase {
    HKL layout;
    unsigned count, selection, pageStart, pageSize;
    int32_t selected;
    unsigned first, listLayout, strings;
};

TEST_F(ImeManager, CandidatePages) {
    // The Japanese page is counted from the page start in steps of the page size: selection 20
    // from 0 by 9 gives 18, while selection 5 from 5 stays at 5. A page size of 0 or above 10 is
    // taken as 10, so selection 21 gives 20 and leaves 5 of 25 strings. A page start past the list
    // falls back to the last string. Korean blocks carry no selection, hence -1.
    const CandCase cases[] = {
        {LAYOUT_JAPANESE, 30, 20, 0, 9, 20, 18, 1, 9},
        {LAYOUT_JAPANESE, 30, 5, 5, 9, 5, 5, 1, 9},
        {LAYOUT_KOREAN, 12, 3, 0, 9, -1, 0, 0, 9},
        {LAYOUT_JAPANESE, 4, 0, 0, 50, 0, 0, 1, 4},   // page size above 10
        {LAYOUT_JAPANESE, 25, 21, 0, 0, 21, 20, 1, 5},  // page size 0
        {LAYOUT_KOREAN, 3, 0, 900, 9, -1, 2, 0, 1},   // page start past the list
    };
    for (const CandCase& c : cases) {
        ChangeLayout(c.layout);
        std::vector<std::wstring> strings;
        for (unsigned i = 0; i < c.count; ++i)
            strings.push_back(std::wstring(1, (wchar_t)(L'A' + i)));
        fake->candidates = ImeFakeCandidateList(c.selection, c.pageStart, c.pageSize, strings);
        EXPECT_EQ(Send(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 1), 1);
        std::vector<OsMsg> out = ImeTestDrain();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].kind, (unsigned)OS_MSG_IME_CAND_CHANGE);
        const void* b = out[0].data;
        EXPECT_EQ(ImeWord(b, 0), c.listLayout);
        EXPECT_EQ(ImeWord(b, 4), c.count);
        EXPECT_EQ(ImeWord(b, 8), 1u);
        EXPECT_EQ((int32_t)ImeWord(b, 12), c.selected);
        EXPECT_EQ(ImeWord(b, 16), c.first) << c.count << " " << c.selection;
        EXPECT_EQ(ImeWord(b, 24), c.strings);
        // Each string is one character and a terminator, 4 bytes.
        EXPECT_EQ(ImeWord(b, 28), c.strings * 4);
        // The strings are consecutive letters, so the first letter in the block tells where the
        // page began.
        EXPECT_EQ(ImeWideAt(b, 32, 1)[0], (wchar_t)(L'A' + c.first));
        Free(out[0]);
    }
}

TEST_F(ImeManager, CandidateNotifyKinds) {
    ChangeLayout(LAYOUT_JAPANESE);
    fake->candidates = ImeFakeCandidateList(0, 0, 9, {L"a", L"b"});
    // lParam has one bit for each candidate list. 2 names only the second list, which is turned
    // down without a record.
    EXPECT_EQ(Send(WM_IME_NOTIFY, IMN_CHANGECANDIDATE, 2), 0);
    EXPECT_TRUE(ImeTestDrain().empty());
    Send(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 1);
    Send(WM_IME_NOTIFY, IMN_CHANGECANDIDATE, 1);
    EXPECT_EQ(Send(WM_IME_NOTIFY, IMN_CLOSECANDIDATE, 1), 1);
    std::vector<OsMsg> out = ImeTestDrain();
    ASSERT_EQ(out.size(), 3u);
    // Opening, changing and closing give three different kinds, in the order sent. The close has
    // no block, and Free leaves a null pointer alone.
    EXPECT_EQ(out[0].kind, 5u);
    EXPECT_EQ(out[1].kind, 4u);
    EXPECT_EQ(out[2].kind, 6u);
    EXPECT_EQ(out[2].data, nullptr);
    for (OsMsg& m : out)
        Free(m);
}

TEST_F(ImeManager, HostileCandidateLists) {
    ChangeLayout(LAYOUT_JAPANESE);
    std::vector<uint8_t> list = ImeFakeCandidateList(0, 0, 9, {L"ok", L"x"});
    ImeFakePutWord(list, 8, 0xFFFFFFFF);       // a count far past the list
    ImeFakePutWord(list, 24 + 4, 0x7FFFFFF0);  // the second offset outside it
    // An unterminated last string runs to the end of the list.
    list.push_back(L'z');
    list.push_back(0);
    list.push_back(L'y');
    list.push_back(0);
    // Replaces the offset written above: the second string is now the last four bytes, z and y,
    // with no terminator before the list ends.
    ImeFakePutWord(list, 24 + 4, (uint32_t)list.size() - 4);
    fake->candidates = list;
    Send(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 1);
    std::vector<OsMsg> out = ImeTestDrain();
    ASSERT_EQ(out.size(), 1u);
    const void* b = out[0].data;
    // The count is cut to the offsets that could fit behind the 24-byte header. The list is 46
    // bytes here, so (46 - 24) / 4 gives 5.
    unsigned bounded = ((unsigned)list.size() - 24) / 4;
    EXPECT_EQ(ImeWord(b, 4), bounded);
    EXPECT_EQ(ImeWideAt(b, 32, 6), std::wstring(L"ok\0zy\0", 6));
    Free(out[0]);

    fake->candidates = {1, 2, 3};  // shorter than a header
    EXPECT_EQ(Send(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 1), 0);
    EXPECT_TRUE(ImeTestDrain().empty());
}

TEST_F(ImeManager, SimplifiedChinesePagesByLength) {
    // A recognised input method: pages hold about 9 characters.
    fake->imeFile = "MSSCIPYA.IME";
    fake->versionMs = 0x00050003;
    ChangeLayout((HKL)0xE00E0804);
    std::vector<std::wstring> strings = {L"aaaa", L"bbbb", L"cc", L"ddd", L"eeee", L"f", L"gg"};
    // Pages are filled from the front: "aaaa" and "bbbb" make 8 characters and "cc" would make 10,
    // so the second page starts at index 2. It holds 2 + 3 + 4 = 9 characters, and the selected
    // index 4 is on it.
    fake->candidates = ImeFakeCandidateList(4, 0, 9, strings);
    Send(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 1);
    std::vector<OsMsg> out = ImeTestDrain();
    ASSERT_EQ(out.size(), 1u);
    const void* b = out[0].data;
    EXPECT_EQ(ImeWord(b, 0), 0u);           // listLayout 0: recognised
    EXPECT_EQ(ImeWord(b, 12), 4u);          // selection kept
    EXPECT_EQ(ImeWord(b, 16), 2u);          // the page starts at "cc"
    EXPECT_EQ(ImeWord(b, 24), 3u);          // "cc", "ddd", "eeee": "f" would pass 9 characters
    Free(out[0]);
}

TEST_F(ImeManager, StatusIndicators) {
    // The low half of the value is 1 while the input method counts as open, and the high half is a
    // number that depends on the layout. The record's flags carry the language. Conversion mode 0
    // closes the Traditional Chinese case but not the Japanese one.
    struct Case {
        HKL layout;
        BOOL open;
        DWORD conversion;
        unsigned value, lang;
    } cases[] = {
        {(HKL)0xE01F0404, TRUE, IME_CMODE_NATIVE, 1 | (10 << 16), 2},
        {(HKL)0xE0200404, TRUE, IME_CMODE_NATIVE, 1 | (11 << 16), 2},
        {(HKL)0xE0030404, TRUE, IME_CMODE_NATIVE, 1 | (3 << 16), 2},
        {(HKL)0xE0030404, TRUE, 0, 0, 2},  // alphanumeric mode counts as closed
        {LAYOUT_JAPANESE, TRUE, 0, 1, 4},
        {LAYOUT_KOREAN, FALSE, IME_CMODE_NATIVE, 0, 1},
        {(HKL)0x04090409, TRUE, 0, 1, 0},
    };
    for (const Case& c : cases) {
        fake->open = c.open;
        fake->conversion = c.conversion;
        fake->layout = c.layout;
        EXPECT_EQ(Send(WM_INPUTLANGCHANGE, 0, (LPARAM)c.layout), 1);
        std::vector<OsMsg> out = ImeTestDrain();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].kind, (unsigned)OS_MSG_IME_STATUS);
        EXPECT_EQ(out[0].x, 0);
        EXPECT_EQ(out[0].value, c.value) << std::hex << (uintptr_t)c.layout;
        EXPECT_EQ(out[0].flags, c.lang);
    }
    // Two messages, but only one status record is expected from the pair.
    Send(WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0);
    Send(WM_IME_SETCONTEXT, 0, 0);
    std::vector<OsMsg> out = ImeTestDrain();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, (unsigned)OS_MSG_IME_STATUS);
}

TEST_F(ImeManager, ChtUnknownInputMethodSendsReading) {
    ChangeLayout((HKL)0xE0080404);
    fake->strings[1] = ImeFakeWide(L"\x3105\x3127");
    Send(WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    std::vector<OsMsg> out = ImeTestDrain();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, (unsigned)OS_MSG_IME_READING);
    // The reading comes ahead of the composition. It has two characters of 4 bytes each, 8 in all,
    // and 0xFFFFFFFF stands for no cursor.
    const uint32_t words[6] = {1, 2, 0xFFFFFFFF, 8, 0x3105, 0x3127};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(ImeWord(out[0].data, i * 4), words[i]) << i;
    EXPECT_EQ(out[1].kind, (unsigned)OS_MSG_IME_COMPOSITION);
    for (OsMsg& m : out)
        Free(m);
}

// Private data of an input method: three linked records as the manager hands them.
struct PrivateChain {
    std::vector<uint8_t> root, middle, leaf;
    void Link(ImeFake* fake, unsigned rootOffset, unsigned middleOffset) {
        root.assign(64, 0);
        middle.assign(64, 0);
        leaf.assign(256, 0);
        uint8_t* m = middle.data();
        uint8_t* l = leaf.data();
        memcpy(root.data() + rootOffset, &m, sizeof(m));
        memcpy(middle.data() + middleOffset, &l, sizeof(l));
        fake->priv = root;
    }
};

TEST_F(ImeManager, PrivateReadingStringBounded) {
    fake->imeFile = "MSTCIPHA.IME";
    fake->versionMs = 0x00050001;
    fake->keyboardMapping = 0x24;
    ChangeLayout((HKL)0xE0080404);
    PrivateChain chain;
    chain.Link(fake, 4, 24);
    // The record has its characters at 64, their count at 96 and the cursor at 100. From 64 to 96
    // there is room for 16 characters.
    memcpy(chain.leaf.data() + 64, L"\x3105\x3106\x3107", 6);
    ImeFakePutWord(chain.leaf, 96, 3);
    ImeFakePutWord(chain.leaf, 100, 1);
    EXPECT_EQ(Send(WM_IME_NOTIFY, IMN_PRIVATE, 16), 1);
    // Hostile count and cursor: cut to the 16 characters the record holds.
    ImeFakePutWord(chain.leaf, 96, 0xFFFFFFF0);
    ImeFakePutWord(chain.leaf, 100, 0xFFFFFFF0);
    EXPECT_EQ(Send(WM_IME_NOTIFY, IMN_PRIVATE, 16), 1);
    EXPECT_EQ(Send(WM_IME_NOTIFY, IMN_PRIVATE, 1), 0);  // not this input method's notification
    // The link sits at offset 4, past the 3 bytes now reported. The notification still counts as
    // handled and still sends a reading.
    fake->privSizeReported = 3;  // too small to hold the link
    EXPECT_EQ(Send(WM_IME_NOTIFY, IMN_PRIVATE, 16), 1);
    std::vector<OsMsg> out = ImeTestDrain();
    // Four notifications but three records: the one that was not handled sent nothing.
    ASSERT_EQ(out.size(), 3u);
    const uint32_t words[7] = {1, 3, 1, 12, 0x3105, 0x3106, 0x3107};
    for (unsigned i = 0; i < 7; ++i)
        EXPECT_EQ(ImeWord(out[0].data, i * 4), words[i]) << i;
    EXPECT_EQ(ImeWord(out[1].data, 4), 16u);
    EXPECT_EQ(ImeWord(out[1].data, 8), 0xFFFFFFFFu);  // cursor at the end: none
    EXPECT_EQ(out[2].kind, (unsigned)OS_MSG_IME_READING);
    for (OsMsg& m : out)
        Free(m);
}

TEST_F(ImeManager, ReaderLengthBounded) {
    ImeFakeSetReader(true);
    fake->imeFile = "SOMEIME.IME";
    fake->versionMs = 0x00070000;
    fake->reading = std::wstring(200, L'\x3105');
    // Far more than the 200 characters there are, so neither the reported length nor the real one
    // may set the size of the block.
    fake->readingReported = 100000;
    fake->readingError = 5;
    fake->readingVertical = TRUE;
    ChangeLayout((HKL)0xE0090804);
    EXPECT_EQ(Send(WM_IME_NOTIFY, IMN_PRIVATE, 1), 0);  // an unknown version: not handled, still read
    std::vector<OsMsg> out = ImeTestDrain();
    ASSERT_EQ(out.size(), 1u);
    // The first word is 0 although the reader said vertical.
    EXPECT_EQ(ImeWord(out[0].data, 0), 0u);
    EXPECT_EQ(ImeWord(out[0].data, 4), IME_READING_MAX);
    EXPECT_EQ(ImeWord(out[0].data, 8), 5u);
    Free(out[0]);
}

TEST_F(ImeManager, SimplifiedChineseCharacter) {
    fake->imeFile = "OTHER.IME";
    ChangeLayout((HKL)0xE0100804);
    // Bit 30 of lParam says the key was already down, which has to come out as the repeat flag.
    Send(WM_CHAR, L'a', 0x40000000);
    // The high bit means the key is held. With Shift down the character comes only as an ordinary
    // one, while the first gave two records, the input method's kind and then the ordinary kind.
    fake->keyState[VK_SHIFT] = (SHORT)0x8000;
    Send(WM_CHAR, L'b', 0);
    std::vector<OsMsg> out = ImeTestDrain();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].kind, (unsigned)OS_MSG_IME_CHAR);
    EXPECT_EQ(out[0].value, (unsigned)L'a');
    EXPECT_EQ(out[0].flags, OS_MSG_FLAG_REPEAT);
    EXPECT_EQ(out[1].kind, (unsigned)OS_MSG_CHAR);
    EXPECT_EQ(out[2].kind, (unsigned)OS_MSG_CHAR);
}

TEST_F(ImeManager, CommandsNotifyTheManager) {
    ImeExecuteCommand(window, IME_CMD_CLOSE_CANDIDATES, 0, 0);
    ImeExecuteCommand(window, IME_CMD_SELECT_CANDIDATE, 0, 7);
    ImeExecuteCommand(window, IME_CMD_SELECT_CANDIDATE_PAGE, 1, 9);
    ImeExecuteCommand(window, IME_CMD_CANCEL_COMPOSITION, 0, 0);
    ImeExecuteCommand(window, IME_CMD_COMPLETE_COMPOSITION, 0, 0);
    // Five commands make six calls, because choosing a candidate page sends two, 0x12 and 0x16
    // with the same index and value. Cancelling and completing share action 0x15 and differ in the
    // index, 4 and 1.
    const ImeFakeCall expected[] = {
        {0x11, 0, 0}, {0x12, 0, 7}, {0x12, 1, 9}, {0x16, 1, 9}, {0x15, 4, 0}, {0x15, 1, 0},
    };
    ASSERT_EQ(fake->notified.size(), 6u);
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_EQ(fake->notified[i].action, expected[i].action) << i;
        EXPECT_EQ(fake->notified[i].index, expected[i].index) << i;
        EXPECT_EQ(fake->notified[i].value, expected[i].value) << i;
    }
    // Forgets associations made before this point, so that only those of the two commands are
    // counted.
    fake->associated.clear();
    ImeExecuteCommand(window, IME_CMD_ENABLE, 0, 0);
    ImeExecuteCommand(window, IME_CMD_DISABLE, 0, 0);
    ASSERT_EQ(fake->associated.size(), 2u);
    // Enabling associates the context that FakeCreate hands out; disabling associates none.
    EXPECT_EQ(fake->associated[0], (HIMC)0x2222);
    EXPECT_EQ(fake->associated[1], nullptr);
    EXPECT_EQ(fake->contextsHeld, 0u);
}

TEST_F(ImeManager, ProcessKeyHotKeysHeldBack) {
    MSG msg;
    // Empties the thread's queue, so the messages read below are the ones posted here. The peek
    // also makes sure the thread has a queue, which PostThreadMessageW needs.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    // An input method that takes a key replaces its code with VK_PROCESSKEY, so the real key has
    // to be asked for separately.
    fake->virtualKey = VK_F2;
    PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, VK_PROCESSKEY, 0);
    fake->keyState[VK_CONTROL] = (SHORT)0x8000;
    int heldBack = -1;
    ASSERT_TRUE(ImePeekMessage(&msg));
    EXPECT_GT(ImeGetMessage(&msg, &heldBack), 0);
    EXPECT_EQ(heldBack, 0);  // Ctrl+F2 is none of the combinations
    fake->keyState[VK_CONTROL] = 0;
    PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, VK_PROCESSKEY, 0);
    EXPECT_GT(ImeGetMessage(&msg, &heldBack), 0);
    // The same key without Ctrl is one of the combinations and is held back, though the message
    // itself is still returned.
    EXPECT_EQ(heldBack, 1);
}

TEST_F(ImeManager, UntakenBlocksAreFreed) {
    // A reading record translated after the layer shut down still frees its block.
    OsWndMsg record = {window, OS_WM_IME_READING_TEXT, 0, 0, ImeBuildReadingBlock(1, L"x", 1, -1)};
    OsMsg m = {};
    ImeShutdown();
    EXPECT_EQ(ImeTranslateMessage(&record, &m), 0);
    // Started again because TearDown shuts the layer down once more.
    ImeTestInitManager();
}

}  // namespace
