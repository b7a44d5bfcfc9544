// The input method's candidate and reading windows as the edit field makes
// and feeds them, and the requests they send back through the device.
#include <string>
#include <vector>

#include "engine/controls/ctledit.h"
#include "engine/controls/ctlimecand.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextselectable.h"
#include "engine/controls/tests/ctltest.h"

namespace {

struct Request {
    uint32_t request, value1, value2;
    bool operator==(const Request&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Request& r) {
    return out << "{" << r.request << ", " << r.value1 << ", " << r.value2 << "}";
}

class ImeWindows : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        m_edit = Make(CtlEditProc, {10, 400}, {300, 28}, CTL_EDIT_STYLE_ENABLE_IME);
        FrameSetFocus(m_edit);
        Render();
    }

    // A page of candidates as the input method describes it.
    void Candidates(unsigned vertical, unsigned count, int selection, unsigned pageStart, unsigned pageSize,
                    unsigned curPageSize) {
        m_list.clear();
        for (unsigned i = 0; i < curPageSize; ++i) {
            const std::wstring s = L"cand" + std::to_wstring(pageStart + i);
            m_list.insert(m_list.end(), s.begin(), s.end());
            m_list.push_back(0);
        }
        FrameMsgImeCandidate msg = {{vertical, count, 1, (uint32_t)selection, pageStart, pageSize, curPageSize,
                                     (uint32_t)(m_list.size() * 2)},
                                    (const uint8_t*)m_list.data()};
        CMsgSend(FrameFromId(m_edit), FRAME_MSG_IME_CANDIDATE_CHANGE, &msg, nullptr);
        Render();
    }
    FrameId Window() const { return FrameGetChild(m_edit, CTL_EDIT_CHILD_CANDIDATES); }
    std::wstring PageText() const {
        TArray<wchar_t> text;
        CtlTextGetText(FrameGetChild(Window(), CHILD_CANDIDATE_PAGE), &text);
        return text.Ptr();
    }
    // The input-method requests the device was sent since the last call.
    std::vector<Request> Requests() {
        GrDeviceFlush(m_dev);
        const std::vector<uint8_t> sent = Recorder::Sent(DeviceIndex(m_dev));
        std::vector<Request> requests;
        for (size_t at : DrawTestRecords(sent)) {
            if (LeGet32(&sent[at + 4]) == DDI_CMD_IME)
                requests.push_back({LeGet32(&sent[at + 8]), LeGet32(&sent[at + 12]), LeGet32(&sent[at + 16])});
        }
        Recorder::Reset();
        return requests;
    }

    FrameId m_edit = 0;
    std::vector<wchar_t> m_list;
};

// A text model builder that keeps the box of each line it builds.
std::vector<FrameRect> g_textBoxes;
HGrModel BoxKeepingTextBuilder(HGrFont, const wchar_t[], unsigned, float, const float[3], const FrameRect& box,
                               uint32_t, unsigned) {
    g_textBoxes.push_back(box);
    return DrawTestWhiteQuad(box);
}

}  // namespace

// Without a selection the page text counts pages, with one the candidates.
TEST_F(ImeWindows, ThePageText) {
    Candidates(0, 25, -1, 0, 9, 9);
    ASSERT_TRUE(Window());
    EXPECT_EQ(PageText(), L"1/3");
    // Each entry is its label's width and its candidate's.
    const FrameId first = FrameGetChild(Window(), CHILD_CANDIDATE_FIRST);
    const float candidate = FrameMeasureText(first, L"cand0", FRAME_TEXT_ONE_LINE, {0, 0, 100000, 100000},
                                             FRAME_TEXT_STYLE_DEFAULT).x;
    EXPECT_EQ(MeasureMsg(first, {1000, 100}).x, 16 + candidate);
    FrameTextSetModelBuilder(ColourKeepingTextBuilder);
    g_textColours.clear();
    FrameInvalidateContent(first);
    Render();
    EXPECT_EQ(g_textColours.size(), 2u) << "the label and the candidate";
    FrameTextSetModelBuilder(nullptr);
    Candidates(0, 25, -1, 18, 9, 7);
    EXPECT_EQ(PageText(), L"3/3");
    Candidates(0, 25, 12, 9, 9, 9);
    EXPECT_EQ(PageText(), L"13/25");
    EXPECT_TRUE(FrameIsShown(FrameGetChild(Window(), CHILD_CANDIDATE_NEXT)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(Window(), CHILD_CANDIDATE_SCROLL)));
    // A vertical list: a scroll bar instead of the buttons and the page text.
    Candidates(1, 25, 12, 9, 9, 9);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(Window(), CHILD_CANDIDATE_NEXT)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(Window(), CHILD_CANDIDATE_PAGE)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(Window(), CHILD_CANDIDATE_SCROLL)));
    // The candidate window sits in the edit, as wide as its entries.
    const FrameVec2 size = FrameMeasureUnbounded(Window());
    EXPECT_GE(size.x, 60);
}

// The fourth entry of a page that starts at 18 selects candidate 21 and closes the list.
TEST_F(ImeWindows, AClickOnAnEntryChoosesItsCandidate) {
    Candidates(0, 25, 20, 18, 9, 7);
    Requests();
    const FrameId fourth = FrameGetChild(Window(), CHILD_CANDIDATE_FIRST + 3);
    ASSERT_TRUE(FrameIsShown(fourth));
    Click(CentreOf(fourth));
    EXPECT_EQ(Requests(), (std::vector<Request>{{3, 0, 21}, {2, 0, 0}}));
    // Entries past the page's candidates show but take no clicks.
    const FrameId eighth = FrameGetChild(Window(), CHILD_CANDIDATE_FIRST + 7);
    EXPECT_TRUE(FrameIsShown(eighth));
    EXPECT_FALSE(FrameIsEnabled(eighth));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(Window(), CHILD_CANDIDATE_FIRST + 9)));
}

// The entries are selectable texts: the highlighted candidate is the
// selected entry, its label centred in the label column; without a selection
// the entries are not selectable and take no clicks.
TEST_F(ImeWindows, TheHighlightIsTheEntrysSelection) {
    auto selected = [&](unsigned k) {
        unsigned flag = 0;
        FrameSendMsg(FrameGetChild(Window(), CHILD_CANDIDATE_FIRST + k), CTL_TEXTSEL_MSG_IS_SELECTED, nullptr, &flag);
        return flag;
    };
    Candidates(0, 25, 20, 18, 9, 7);
    EXPECT_EQ(selected(2), 1u);
    Candidates(0, 25, 22, 18, 9, 7);
    EXPECT_EQ(selected(2), 0u);
    EXPECT_EQ(selected(4), 1u);

    const FrameId entry = FrameGetChild(Window(), CHILD_CANDIDATE_FIRST + 4);
    FrameTextSetModelBuilder(BoxKeepingTextBuilder);
    g_textBoxes.clear();
    FrameInvalidateContent(entry);
    Render();
    FrameTextSetModelBuilder(nullptr);
    ASSERT_EQ(g_textBoxes.size(), 2u) << "the label and the candidate";
    const FrameRect label = g_textBoxes[0];
    EXPECT_NEAR((label.x0 + label.x1) / 2, 8, 1) << "centred in a column of 16";

    Candidates(0, 25, -1, 18, 9, 7);
    EXPECT_EQ(selected(4), 0u);
    Requests();
    Click(CentreOf(FrameGetChild(Window(), CHILD_CANDIDATE_FIRST + 1)));
    EXPECT_TRUE(Requests().empty());
}

// The scroll bar of a vertical list asks for the page that starts at its position.
TEST_F(ImeWindows, TheScrollBarTurnsPages) {
    Candidates(1, 25, 3, 0, 9, 9);
    Requests();
    const FrameId bar = FrameGetChild(Window(), CHILD_CANDIDATE_SCROLL);
    FrameNotify(bar, 6, 0, nullptr);
    FrameNotify(bar, 10, 14, nullptr);
    EXPECT_EQ(Requests(), (std::vector<Request>{{4, 0, 1}, {4, 0, 14}}));
}

// An input method that reports more than ten to a page is held to ten.
TEST_F(ImeWindows, APageIsAtMostTenCandidates) {
    Candidates(0, 40, -1, 0, 12, 12);
    for (unsigned code = CHILD_CANDIDATE_FIRST; code < CHILD_CANDIDATE_TERM; ++code)
        EXPECT_TRUE(FrameIsShown(FrameGetChild(Window(), code)));
    EXPECT_EQ(PageText(), L"1/4");
}

TEST_F(ImeWindows, TheReadingWindow) {
    std::vector<wchar_t> text;
    auto send = [&](unsigned row, unsigned count) {
        text.clear();
        for (unsigned i = 0; i < count; ++i) {
            text.push_back((wchar_t)(L'a' + i % 26));
            text.push_back(0);
        }
        FrameMsgImeReading msg = {{row, count, 0, (uint32_t)(text.size() * 2)}, (const uint8_t*)text.data()};
        CMsgSend(FrameFromId(m_edit), FRAME_MSG_IME_READING, &msg, nullptr);
        Render();
        return FrameGetChild(m_edit, CTL_EDIT_CHILD_READING);
    };
    const float font = FrameGetFontHeight(m_edit);
    // An empty column is four font heights and 6 high (inside margins of 2).
    FrameId reading = send(0, 0);
    ASSERT_TRUE(reading);
    EXPECT_EQ(MeasureMsg(reading, {0, 0}).y, 4 * font + 6);
    // A row of three strings, 3 apart; at most twenty strings are kept.
    reading = send(1, 3);
    const FrameVec2 row = MeasureMsg(reading, {0, 0});
    EXPECT_EQ(row.y, font);
    const float one = FrameMeasureText(reading, L"a", 20, {0, 0, 100000, 100000}, FRAME_TEXT_STYLE_DEFAULT).x;
    EXPECT_GT(row.x, 3 * one + 5);
    send(0, 30);
    EXPECT_LT(MeasureMsg(reading, {0, 0}).y, 21 * (font + 2));
    CMsgSend(FrameFromId(m_edit), FRAME_MSG_IME_READING_CLOSE, nullptr, nullptr);
    EXPECT_FALSE(FrameGetChild(m_edit, CTL_EDIT_CHILD_READING));
}
