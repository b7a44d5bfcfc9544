// Candidate and reading elements against stand-ins for an input method's elements.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>
#include <olectl.h>

#include <string>
#include <vector>

#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/ime/imeblock.h"
#include "base/os/win32/ime/imetsfsink.h"
#include "base/os/win32/ime/tests/imefake.h"
#include "base/os/win32/osinput.h"
#include "base/os/win32/osinputtest.h"

namespace {

// With language 0x0804 this element GUID makes the expected list layout 0, while GUID_NULL makes
// it 1; ListLayoutByLanguage checks both.
const GUID s_chsElement = {0x414AC301, 0x8D95, 0x43C8, {0x99, 0xD0, 0x3F, 0x25, 0xE4, 0x07, 0x69, 0x45}};

// A scriptable candidate list: the tests set the public fields, the sink reads them through the
// COM methods, and the counters and vectors record what the sink asked for or changed. Each
// instance starts with one reference, which the fixture drops in TearDown.
class CFakeCandidates final : public ITfCandidateListUIElementBehaviorDecl {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        const ImeComEntry entries[] = {
            {&IID_ITfUIElement, static_cast<ITfUIElement*>(this)},
            {&IME_IID_CANDIDATE_LIST_ELEMENT, static_cast<ITfCandidateListUIElementDecl*>(this)},
            {&IME_IID_CANDIDATE_LIST_BEHAVIOR, static_cast<ITfCandidateListUIElementBehaviorDecl*>(this)},
        };
        // The row count is passed by hand, so a new row in the table needs this number raised with
        // it.
        return ImeComQuery(riid, out, entries, 3);
    }
    IME_COM_REFCOUNT();
    HRESULT STDMETHODCALLTYPE GetDescription(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetGUID(GUID* out) override {
        *out = guid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Show(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsShown(WINBOOL* shown) override {
        *shown = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetUpdatedFlags(DWORD* out) override {
        *out = flags;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDocumentMgr(ITfDocumentMgr**) override { return E_NOTIMPL; }
    // A nonzero count overrides the real number of strings, so a test can claim far more
    // candidates than GetString will deliver.
    HRESULT STDMETHODCALLTYPE GetCount(UINT* out) override {
        *out = count ? count : (UINT)strings.size();
        return S_OK;
    }
    // The out value is written even when the call fails. A sink that ignored the result would
    // therefore read a plausible 0, which HostileCountsBounded tells apart from the 0xFFFFFFFF it
    // expects.
    HRESULT STDMETHODCALLTYPE GetSelection(UINT* out) override {
        *out = selection;
        return selectionFails ? E_FAIL : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetString(UINT index, BSTR* out) override {
        // Counted before the range check, so refused indexes count too and the tests can bound the
        // number of calls, not just the successful ones.
        ++stringsAsked;
        if (index >= strings.size())
            return E_INVALIDARG;
        *out = SysAllocString(strings[index].c_str());
        return S_OK;
    }
    // A null index array asks for the page count alone. Otherwise at most size entries are copied,
    // and never more than really exist, even when reportedPages claims a larger number.
    HRESULT STDMETHODCALLTYPE GetPageIndex(UINT* index, UINT size, UINT* pageCount) override {
        *pageCount = reportedPages ? reportedPages : (UINT)pages.size();
        for (UINT i = 0; index && i < size && i < pages.size(); ++i)
            index[i] = pages[i];
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPageIndex(UINT* index, UINT pageCount) override {
        // Replaces the page starts, so the next GetPageIndex already answers with the new
        // division.
        pages.assign(index, index + pageCount);
        ++repaginations;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentPage(UINT* out) override {
        *out = page;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSelection(UINT index) override {
        selected.push_back(index);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Finalize() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Abort() override {
        ++aborts;
        return S_OK;
    }

    GUID guid = GUID_NULL;
    DWORD flags = 0;
    UINT count = 0;  // 0: the strings
    UINT selection = 0;
    bool selectionFails = false;
    std::vector<std::wstring> strings;
    // Index of the first candidate on each page; the default is a single page starting at
    // candidate 0.
    std::vector<UINT> pages = {0};
    // When nonzero, the page count GetPageIndex reports in place of the real one.
    UINT reportedPages = 0;
    UINT page = 0;
    unsigned stringsAsked = 0;
    unsigned repaginations = 0;
    unsigned aborts = 0;
    std::vector<UINT> selected;
};

// The reading counterpart of CFakeCandidates. Only the text, the error index and the vertical
// preference are answered; the other queries return E_NOTIMPL, so the sink has to manage without
// them.
class CFakeReading final : public ITfReadingInformationUIElementDecl {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        const ImeComEntry entries[] = {
            {&IID_ITfUIElement, static_cast<ITfUIElement*>(this)},
            {&IME_IID_READING_ELEMENT, static_cast<ITfReadingInformationUIElementDecl*>(this)},
        };
        return ImeComQuery(riid, out, entries, 2);
    }
    IME_COM_REFCOUNT();
    HRESULT STDMETHODCALLTYPE GetDescription(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetGUID(GUID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Show(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsShown(WINBOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUpdatedFlags(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetContext(ITfContext**) override { return E_NOTIMPL; }
    // The length is passed explicitly, so the text needs no terminator and may be empty. The
    // caller owns the BSTR.
    HRESULT STDMETHODCALLTYPE GetString(BSTR* out) override {
        *out = SysAllocStringLen(text.data(), (UINT)text.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMaxReadingStringLength(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetErrorIndex(UINT* out) override {
        *out = error;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsVerticalOrderPreferred(BOOL* out) override {
        *out = vertical;
        return S_OK;
    }
    std::wstring text;
    UINT error = 0;
    BOOL vertical = FALSE;
};

// The thread manager's element manager and source.
class CFakeHost final : public ITfUIElementMgr, public ITfSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        const ImeComEntry entries[] = {
            {&IID_ITfUIElementMgr, static_cast<ITfUIElementMgr*>(this)},
            {&IID_ITfSource, static_cast<ITfSource*>(this)},
        };
        return ImeComQuery(riid, out, entries, 2);
    }
    IME_COM_REFCOUNT();
    HRESULT STDMETHODCALLTYPE BeginUIElement(ITfUIElement*, WINBOOL*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UpdateUIElement(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EndUIElement(DWORD) override { return E_NOTIMPL; }
    // Id 1 is the candidate list and id 2 the reading; other ids fail with a null result. The
    // caller receives a reference of its own, and one that is not given back shows up as a nonzero
    // count in TearDown.
    HRESULT STDMETHODCALLTYPE GetUIElement(DWORD id, ITfUIElement** out) override {
        *out = nullptr;
        ITfUIElement* element = id == 1 ? static_cast<ITfUIElement*>(candidates) :
                                id == 2 ? static_cast<ITfUIElement*>(reading) : nullptr;
        if (!element)
            return E_INVALIDARG;
        element->AddRef();
        *out = element;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumUIElements(IEnumTfUIElements**) override { return E_NOTIMPL; }
    // Holds one sink and a reference to it, as a real source would. That reference is why the
    // sink's count in SinkInterfaces includes the host.
    HRESULT STDMETHODCALLTYPE AdviseSink(REFIID, IUnknown* sink, DWORD* cookie) override {
        advised = sink;
        sink->AddRef();
        *cookie = 42;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UnadviseSink(DWORD cookie) override {
        // A wrong cookie or a second unadvise is refused, so the sink's reference is dropped once
        // only.
        if (cookie != 42 || !advised)
            return CONNECT_E_NOCONNECTION;
        advised->Release();
        advised = nullptr;
        return S_OK;
    }
    // The host has no destructor that releases its elements: whoever creates a host also owns the
    // initial reference of both.
    CFakeCandidates* candidates = new CFakeCandidates;
    CFakeReading* reading = new CFakeReading;
    IUnknown* advised = nullptr;
};

LANGID s_language;
// Passed to the sink as its language query. Language 0 stands for a failed query, though the out
// value is written either way.
bool Language(LANGID* out) {
    *out = s_language;
    return s_language != 0;
}

// Each test runs a sink advised on a fresh host. Tests set the fakes' fields, drive the sink by
// element id as the thread manager would, and then drain the queue to inspect the records it
// produced.
class ImeTsfUi : public testing::Test {
protected:
    void SetUp() override {
        OsInputTestReset();
        // Set for every test, because ListLayoutByLanguage leaves the static at 0.
        s_language = 0x0411;
        env = {(HWND)0x4242, true, true, false};
        host = new CFakeHost;
        sink = new CTsfUiElementSink(&env, Language);
        ASSERT_TRUE(sink->Advise(static_cast<ITfUIElementMgr*>(host)));
        // Both sides must reach IUnknown through the same base, since the comparison is of plain
        // addresses.
        EXPECT_EQ(host->advised, static_cast<IUnknown*>(static_cast<ITfUIElementSink*>(sink)));
    }
    void TearDown() override {
        // Unadvising comes first: it makes the host drop its reference, so that the sink's Release
        // can reach 0. ReleasedWhileAdvised shows what happens otherwise.
        sink->Unadvise();
        EXPECT_EQ(host->advised, nullptr);
        EXPECT_EQ(sink->Release(), 0u);
        // The elements go before the host, whose members are the only pointers to them. A count of
        // 0 also proves that the sink kept no reference, even in tests that never end their
        // element.
        EXPECT_EQ(host->candidates->Release(), 0u);
        EXPECT_EQ(host->reading->Release(), 0u);
        EXPECT_EQ(static_cast<ITfUIElementMgr*>(host)->Release(), 0u);
        // Some tests, such as Repagination, leave records on the queue; their data blocks belong
        // to whoever drains them.
        for (OsMsg& m : ImeTestDrain())
            Free(m);
        OsInputTestReset();
    }
    static void Free(OsMsg& m) {
        if (m.data)
            FREE(m.data);
        m.data = nullptr;
    }
    void Begin(DWORD id, WINBOOL expectShow) {
        // Neither TRUE nor FALSE, so the check fails if the sink leaves the value unwritten.
        WINBOOL show = -1;
        EXPECT_EQ(sink->BeginUIElement(id, &show), S_OK);
        EXPECT_EQ(show, expectShow);
    }

    TsfEnv env;
    CFakeHost* host = nullptr;
    CTsfUiElementSink* sink = nullptr;
};

// Begin queues nothing by itself. The first update after it gives kind 5, a further one kind 4,
// and the end kind 6; a new Begin starts over, so its update is kind 5 again.
TEST_F(ImeTsfUi, CandidateRecordOrder) {
    host->candidates->strings = {L"\x4e00", L"\x4e8c", L"\x4e09", L"\x56db"};
    host->candidates->selection = 2;
    Begin(1, FALSE);
    EXPECT_EQ(sink->m_listLayout, 1u);  // Japanese
    sink->UpdateUIElement(1);
    sink->UpdateUIElement(1);
    sink->EndUIElement(1);
    Begin(1, FALSE);
    sink->UpdateUIElement(1);
    std::vector<OsMsg> out = ImeTestDrain();
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].kind, 5u);
    EXPECT_EQ(out[1].kind, 4u);
    EXPECT_EQ(out[2].kind, 6u);
    EXPECT_EQ(out[3].kind, 5u);
    // Among the words are the 4 candidates, selection 2, page start 0, the 4 strings sent and
    // their size: four strings of one character and a terminator take 8 * 2 = 16 bytes.
    const uint32_t header[8] = {1, 4, 1, 2, 0, 9, 4, 16};
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(ImeWord(out[0].data, i * 4), header[i]) << i;
    // The length 8 is explicit because the text holds embedded terminators, at which a plain wide
    // string would stop.
    EXPECT_EQ(ImeWideAt(out[0].data, 32, 8), std::wstring(L"\x4e00\0\x4e8c\0\x4e09\0\x56db\0", 8));
    for (OsMsg& m : out)
        Free(m);
}

// The claimed count is cut to TSF_CAND_MAX. The current page falls back to the third, whose start
// 0x7FFFFFFF is cut to that same count, so no candidates remain on it and the record carries 0
// strings.
TEST_F(ImeTsfUi, HostileCountsBounded) {
    CFakeCandidates& c = *host->candidates;
    c.strings.assign(30, L"x");
    c.count = 0xFFFFFFFF;
    c.pages = {0, 5, 0x7FFFFFFF};
    c.page = 77;            // past the pages: the last one
    c.selectionFails = true;
    Begin(1, FALSE);
    sink->UpdateUIElement(1);
    // At 4 bytes an index this many pages would need 2^32 bytes, which wraps to 0 in 32 bits. The
    // update must queue nothing, hence the single record below.
    c.reportedPages = 0x40000000;  // more pages than candidates: nothing is read
    sink->UpdateUIElement(1);
    std::vector<OsMsg> out = ImeTestDrain();
    ASSERT_EQ(out.size(), 1u);
    const void* b = out[0].data;
    EXPECT_EQ(ImeWord(b, 4), TSF_CAND_MAX);
    EXPECT_EQ(ImeWord(b, 12), 0xFFFFFFFFu);
    EXPECT_EQ(ImeWord(b, 16), TSF_CAND_MAX);  // a page start past the count
    EXPECT_EQ(ImeWord(b, 24), 0u);
    EXPECT_LE(c.stringsAsked, 10u);
    Free(out[0]);
}

// The first page runs from 0 to 24, yet the record carries 10 strings and only 10 are fetched from
// the element.
TEST_F(ImeTsfUi, PageOfTenAtMost) {
    CFakeCandidates& c = *host->candidates;
    c.strings.assign(40, L"y");
    c.pages = {0, 25};
    Begin(1, FALSE);
    sink->UpdateUIElement(1);
    std::vector<OsMsg> out = ImeTestDrain();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(ImeWord(out[0].data, 20), 10u);
    EXPECT_EQ(ImeWord(out[0].data, 24), 10u);
    EXPECT_EQ(c.stringsAsked, 10u);
    Free(out[0]);
}

// Pages of 12 and 11 candidates are too long, so 23 candidates are divided anew at 0, 10 and 20.
// Starts at 0, 9 and 18 give pages of 9, 9 and 5, which fit and stay as they are.
TEST_F(ImeTsfUi, Repagination) {
    CFakeCandidates& c = *host->candidates;
    c.strings.assign(23, L"z");
    c.flags = 0x10;
    c.pages = {0, 12};
    Begin(1, FALSE);
    sink->UpdateUIElement(1);
    EXPECT_EQ(c.repaginations, 1u);
    EXPECT_EQ(c.pages, (std::vector<UINT>{0, 10, 20}));
    c.pages = {0, 9, 18};
    TsfRepaginate(&c, 23);
    EXPECT_EQ(c.pages, (std::vector<UINT>{0, 9, 18}));
}

TEST_F(ImeTsfUi, ListLayoutByLanguage) {
    struct Case {
        LANGID language;
        GUID guid;
        unsigned listLayout;
    } cases[] = {
        {0x0411, GUID_NULL, 1}, {0x0404, GUID_NULL, 1}, {0x0804, s_chsElement, 0},
        {0x0804, GUID_NULL, 1}, {0x0412, GUID_NULL, 0}, {0, GUID_NULL, 0},
    };
    for (const Case& c : cases) {
        s_language = c.language;
        host->candidates->guid = c.guid;
        // A value no case expects, so Begin has to set the layout each time, including when the
        // language query fails.
        sink->m_listLayout = 9;
        Begin(1, FALSE);
        EXPECT_EQ(sink->m_listLayout, c.listLayout) << c.language;
    }
}

TEST_F(ImeTsfUi, Reading) {
    host->reading->text = L"\x3105\x3106\x3107";
    host->reading->error = 1;
    host->reading->vertical = TRUE;
    Begin(2, FALSE);
    sink->UpdateUIElement(2);
    EXPECT_TRUE(sink->m_readingShown);
    sink->EndUIElement(2);
    std::vector<OsMsg> out = ImeTestDrain();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, (unsigned)OS_MSG_IME_READING);
    // Three characters are stored as 32-bit words, hence length 3 and 3 * 4 = 12 bytes ahead of
    // the text.
    const uint32_t words[7] = {0, 3, 1, 12, 0x3105, 0x3106, 0x3107};
    for (unsigned i = 0; i < 7; ++i)
        EXPECT_EQ(ImeWord(out[0].data, i * 4), words[i]) << i;
    EXPECT_EQ(out[1].kind, (unsigned)OS_MSG_IME_READING_CLOSE);
    for (OsMsg& m : out)
        Free(m);
}

// When the game does not draw the interface, Begin answers TRUE so that the input method shows its
// own, and neither updates nor the end queue records.
TEST_F(ImeTsfUi, InputMethodDraws) {
    env.gameDrawsUi = false;
    host->candidates->strings = {L"a"};
    Begin(1, TRUE);
    sink->UpdateUIElement(1);
    sink->EndUIElement(1);
    EXPECT_TRUE(ImeTestDrain().empty());
}

TEST_F(ImeTsfUi, BehaviourAndShutdown) {
    host->candidates->strings = {L"a", L"b"};
    sink->AbortCandidates();  // not shown yet: nothing
    Begin(1, FALSE);
    sink->UpdateUIElement(1);
    sink->SelectCandidate(1);
    sink->AbortCandidates();
    EXPECT_EQ(host->candidates->aborts, 1u);
    EXPECT_EQ(host->candidates->selected, (std::vector<UINT>{1}));
    // The sink keeps a pointer to env, so a change here takes effect on its next call.
    env.shuttingDown = true;
    sink->EndUIElement(1);
    std::vector<OsMsg> out = ImeTestDrain();
    ASSERT_EQ(out.size(), 1u);  // the update only: nothing once shutting down
    Free(out[0]);
}

// Two successful queries add to the test's and the host's references, making 4; the two releases
// give back those answers and leave 2 for TearDown. The refused query must also clear the out
// pointer, which still held the previous answer.
TEST_F(ImeTsfUi, SinkInterfaces) {
    void* out = nullptr;
    EXPECT_EQ(sink->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(sink->QueryInterface(IID_ITfUIElementSink, &out), S_OK);
    EXPECT_EQ(sink->QueryInterface(IID_ITfTextEditSink, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(sink->Release(), 3u);  // the test's, the host's and one answer
    EXPECT_EQ(sink->Release(), 2u);
}

void ReleaseAdvisedSink() {
    static TsfEnv env = {nullptr, false, true, false};
    CFakeHost* host = new CFakeHost;
    CTsfUiElementSink* sink = new CTsfUiElementSink(&env, Language);
    sink->Advise(static_cast<ITfUIElementMgr*>(host));
    // Drops the host's reference without unadvising, so the release below is the last one while
    // the sink still holds the manager. The assertion then ends the process, which is why this
    // runs inside EXPECT_EXIT.
    host->advised->Release();
    sink->Release();
}

TEST(ImeTsfUiDeath, ReleasedWhileAdvised) {
    EXPECT_EXIT(ReleaseAdvisedSink(), testing::ExitedWithCode(1), "m_ptm == NULL");
}

}  // namespace
