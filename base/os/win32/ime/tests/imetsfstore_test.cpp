// The text store against a stand-in for Text Services' side of it.
#include "base/os/win32/ime/imetsfstore.h"

#include <gtest/gtest.h>

#include <olectl.h>

#include <functional>
#include <string>

#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/ime/tests/imefake.h"
#include "base/os/win32/osinput.h"
#include "base/os/win32/osinputtest.h"

namespace {

// Calls the text store the way Text Services would, with a sink that records lock grants and
// counts layout changes. Text and selection calls need a lock, so a test passes a function to
// Locked: RequestLock leads to the sink's OnLockGranted, which notes the flags and runs the
// function while the lock is held, and the function's result comes back as the session result. The
// fixture connects one sink for each test and checks both reference counts at the end. Some tests
// also set or read the store's fields directly.
class CFakeSink final : public ITextStoreACPSink {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        const ImeComEntry entries[] = {{&IID_ITextStoreACPSink, static_cast<ITextStoreACPSink*>(this)}};
        return ImeComQuery(riid, out, entries, 1);
    }
    IME_COM_REFCOUNT();
    HRESULT STDMETHODCALLTYPE OnTextChange(DWORD, const TS_TEXTCHANGE*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnSelectionChange() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnLayoutChange(TsLayoutCode, TsViewCookie) override {
        ++layoutChanges;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnStatusChange(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnAttrsChange(LONG, LONG, ULONG, const TS_ATTRID*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnLockGranted(DWORD flags) override {
        grants.push_back(flags);
        // A grant may come while no function is set, and calling an empty std::function would
        // throw.
        return onLock ? onLock(flags) : S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnStartEditTransaction() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnEndEditTransaction() override { return S_OK; }

    std::function<HRESULT(DWORD)> onLock;
    std::vector<DWORD> grants;
    int layoutChanges = 0;
};

class ImeTsfStore : public testing::Test {
protected:
    void SetUp() override {
        OsInputTestReset();
        env = {(HWND)0x4242, true, true, false};
        // The 77 comes back in the Attributes test as the value of the mode bias attribute.
        store = new CTsfTextStore(env.window, 77, &env);
        sink = new CFakeSink;
        ASSERT_EQ(store->AdviseSink(IID_ITextStoreACPSink, sink, TS_AS_ALL_SINKS), S_OK);
        store->ProgramSetText(L"hello", 6);
    }
    void TearDown() override {
        // The sink is disconnected while both objects still exist; the zero counts that follow
        // show that the test left no reference behind.
        store->UnadviseSink(sink);
        EXPECT_EQ(sink->Release(), 0u);
        EXPECT_EQ(store->Release(), 0u);
        OsMsg m;
        // The record queue is not part of the store, so records a test did not read would outlive
        // it.
        while (OsInputGetRecord(&m)) {
        }
        OsInputTestReset();
    }
    // Runs fn under a lock of the given kind.
    HRESULT Locked(DWORD flags, std::function<HRESULT(DWORD)> fn) {
        // The function runs for each grant made before RequestLock returns, queued ones included,
        // so it can run twice and may have to look at the flags.
        sink->onLock = std::move(fn);
        // Starts as a failure, so a store that never writes the session result is not taken for a
        // success.
        HRESULT session = E_FAIL;
        EXPECT_EQ(store->RequestLock(flags, &session), S_OK);
        // The function may capture locals of the test by reference and must not be run by a later
        // grant.
        sink->onLock = nullptr;
        return session;
    }

    TsfEnv env;
    CTsfTextStore* store = nullptr;
    CFakeSink* sink = nullptr;
};

TEST_F(ImeTsfStore, QueryInterfaceAndReferences) {
    void* out = nullptr;
    EXPECT_EQ(store->QueryInterface(IID_IUnknown, &out), S_OK);
    // COM identity: a query for IUnknown has to give the same pointer each time, here the one of
    // the ITextStoreACP base.
    EXPECT_EQ(out, static_cast<ITextStoreACP*>(store));
    EXPECT_EQ(store->QueryInterface(IID_ITfContextOwnerCompositionSink, &out), S_OK);
    EXPECT_EQ(out, static_cast<ITfContextOwnerCompositionSink*>(store));
    EXPECT_EQ(store->QueryInterface(IID_ITfTextEditSink, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // The refused query added nothing: 1 from creation, 2 from the answers and this one make 4.
    // The three releases leave the 1 that TearDown gives back.
    EXPECT_EQ(store->AddRef(), 4u);  // the test's and the two answers
    EXPECT_EQ(store->Release(), 3u);
    EXPECT_EQ(store->Release(), 2u);
    EXPECT_EQ(store->Release(), 1u);
}

TEST_F(ImeTsfStore, SinkAdvising) {
    EXPECT_EQ(store->AdviseSink(IID_ITextStoreACPSink, sink, TS_AS_TEXT_CHANGE), S_OK);  // mask update
    CFakeSink* other = new CFakeSink;
    // One sink is the limit: a different object is refused while the first is connected.
    EXPECT_EQ(store->AdviseSink(IID_ITextStoreACPSink, other, 0), CONNECT_E_ADVISELIMIT);
    // The wrong interface is reported even though the limit is reached as well, so the interface
    // is judged first.
    EXPECT_EQ(store->AdviseSink(IID_ITfTextEditSink, other, 0), E_INVALIDARG);
    EXPECT_EQ(store->UnadviseSink(other), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(other->Release(), 0u);
}

// Inside a read lock, a synchronous write request is refused through its session result, an
// asynchronous one is queued, and another read request fails outright.
TEST_F(ImeTsfStore, LockModel) {
    HRESULT session = S_OK;
    EXPECT_EQ(store->RequestLock(TS_LF_READ, nullptr), E_INVALIDARG);
    HRESULT inner[3] = {};
    session = Locked(TS_LF_READ | TS_LF_SYNC, [&](DWORD flags) {
        // Without this return, the queued grant would make the three requests again.
        if (flags != TS_LF_READ)
            return S_OK;  // the queued request
        EXPECT_EQ(store->RequestLock(TS_LF_READWRITE | TS_LF_SYNC, &inner[0]), S_OK);
        EXPECT_EQ(store->RequestLock(TS_LF_READWRITE, &inner[1]), S_OK);
        EXPECT_EQ(store->RequestLock(TS_LF_READ, &inner[2]), E_FAIL);
        return (HRESULT)0x1234;
    });
    // The queued grant returned S_OK afterwards, yet the session result stays that of the first
    // grant.
    EXPECT_EQ(session, (HRESULT)0x1234);
    EXPECT_EQ(inner[0], TS_E_SYNCHRONOUS);
    EXPECT_EQ(inner[1], TS_S_ASYNC);
    // The queued read-write request was granted at the unlock.
    ASSERT_EQ(sink->grants.size(), 2u);
    // TS_LF_SYNC was part of the request but is not passed on to the sink.
    EXPECT_EQ(sink->grants[0], (DWORD)TS_LF_READ);
    EXPECT_EQ(sink->grants[1], (DWORD)TS_LF_READWRITE);
    EXPECT_FALSE(store->IsLocked());

    store->UnadviseSink(sink);
    EXPECT_EQ(store->RequestLock(TS_LF_READ, &session), E_UNEXPECTED);
    // Connects the sink again, so TearDown finds the state it expects.
    store->AdviseSink(IID_ITextStoreACPSink, sink, 0);
}

TEST_F(ImeTsfStore, GetText) {
    WCHAR text[16] = {};
    // Values that no answer below gives, so an out parameter left unwritten shows up.
    ULONG got = 9, runs = 9;
    TS_RUNINFO run[2];
    LONG next = -5;
    EXPECT_EQ(store->GetText(0, -1, text, 16, &got, run, 2, &runs, &next), TS_E_NOLOCK);
    Locked(TS_LF_READ, [&](DWORD) {
        // An end of -1 means the end of the text. Four characters follow position 1 but the buffer
        // takes 3, so the next position is 1 + 3 = 4.
        EXPECT_EQ(store->GetText(1, -1, text, 3, &got, run, 2, &runs, &next), S_OK);
        EXPECT_EQ(std::wstring(text, got), L"ell");
        EXPECT_EQ(runs, 1u);
        EXPECT_EQ(run[0].uCount, 3u);
        EXPECT_EQ(next, 4);
        // At the text end: nothing, and no error.
        EXPECT_EQ(store->GetText(5, -1, text, 16, &got, run, 2, &runs, &next), S_OK);
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(next, 5);
        // The length, 5, is the last valid start; 6 is refused, while an end that is too large,
        // such as the 900 below, is cut.
        EXPECT_EQ(store->GetText(6, -1, text, 16, &got, run, 2, &runs, &next), TS_E_INVALIDPOS);
        EXPECT_EQ(store->GetText(-1, -1, text, 16, &got, run, 2, &runs, &next), TS_E_INVALIDPOS);
        EXPECT_EQ(store->GetText(2, 900, text, 16, &got, run, 2, &runs, &next), S_OK);
        EXPECT_EQ(std::wstring(text, got), L"llo");
        return S_OK;
    });
}

TEST_F(ImeTsfStore, InsertAndSelection) {
    store->ProgramSetSelection(1, 3, 1);  // caret 1, selection [1, 3]
    Locked(TS_LF_READWRITE, [&](DWORD) {
        TS_SELECTION_ACP sel;
        ULONG fetched = 0;
        EXPECT_EQ(store->GetSelection(TS_DEFAULT_SELECTION, 1, &sel, &fetched), S_OK);
        EXPECT_EQ(fetched, 1u);
        EXPECT_EQ(sel.acpStart, 1);
        EXPECT_EQ(sel.acpEnd, 3);
        // The caret sits at 1, the lower end of the selection, so the start is the active end.
        EXPECT_EQ(sel.style.ase, TS_AE_START);
        LONG start = 0, end = 0;
        TS_TEXTCHANGE change;
        // A query inserts nothing and reports the range that an insertion would replace.
        EXPECT_EQ(store->InsertTextAtSelection(TS_IAS_QUERYONLY, nullptr, 0, &start, &end, nullptr), S_OK);
        EXPECT_EQ(start, 1);
        EXPECT_EQ(end, 3);
        EXPECT_EQ(store->InsertTextAtSelection(TS_IAS_QUERYONLY | TS_IAS_NOQUERY, L"x", 1, &start, &end, nullptr),
                  E_INVALIDARG);
        EXPECT_EQ(store->InsertTextAtSelection(TS_IAS_NOQUERY, nullptr, 3, nullptr, nullptr, nullptr),
                  E_INVALIDARG);
        // Replaces the two characters between 1 and 3 with three, so the new end is 1 + 3 = 4 and
        // the text grows from 5 to 6 characters.
        EXPECT_EQ(store->InsertTextAtSelection(0, L"\x6f22\x5b57\x5b57", 3, &start, &end, &change), S_OK);
        EXPECT_EQ(change.acpStart, 1);
        EXPECT_EQ(change.acpOldEnd, 3);
        EXPECT_EQ(change.acpNewEnd, 4);
        EXPECT_EQ(end, 4);
        LONG acp = 0;
        EXPECT_EQ(store->GetEndACP(&acp), S_OK);
        EXPECT_EQ(acp, 4);  // the selection end, not the text length
        return S_OK;
    });
    EXPECT_EQ(std::wstring(store->m_text.Ptr()), L"h\x6f22\x5b57\x5b57lo");
    // Only a lower bound, since the count has been running since SetUp.
    EXPECT_GE(sink->layoutChanges, 1);
}

TEST_F(ImeTsfStore, SelectionRecordOnlyOutsideComposition) {
    TS_SELECTION_ACP sel = {2, 99, {TS_AE_END, FALSE}};
    EXPECT_EQ(store->SetSelection(1, &sel), TS_E_NOLOCK);
    Locked(TS_LF_READWRITE, [&](DWORD) {
        EXPECT_EQ(store->SetSelection(1, &sel), S_OK);
        WINBOOL ok = FALSE;
        store->OnStartComposition(nullptr, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(store->SetSelection(1, &sel), S_OK);
        return S_OK;
    });
    OsMsg m = {};
    ASSERT_EQ(OsInputGetRecord(&m), 1);
    EXPECT_EQ(m.kind, (unsigned)OS_MSG_IME_SELECTION);
    EXPECT_EQ(m.x, 5);         // the end, clamped to the text
    // The value holds the start and the flags hold the clamped end; x is the active end, here the
    // same 5 because of TS_AE_END.
    EXPECT_EQ(m.value, 2u);
    EXPECT_EQ(m.flags, 5u);
    EXPECT_EQ(OsInputGetRecord(&m), 0);  // none while composing
}

TEST_F(ImeTsfStore, Attributes) {
    const TS_ATTRID ids[2] = {IME_GUID_TEXT_VERTICALWRITING, IME_GUID_PROP_MODEBIAS};
    EXPECT_EQ(store->RequestAttrsAtPosition(6, 2, ids, 0), TS_E_INVALIDPOS);
    EXPECT_EQ(store->RequestSupportedAttrs(0, 2, ids), S_OK);
    TS_ATTRVAL values[3];
    ULONG fetched = 0;
    // With room for one, the store gives the first attribute and keeps the other for the next
    // call. The call with room for three then finds only that one left.
    EXPECT_EQ(store->RetrieveRequestedAttrs(1, values, &fetched), S_OK);
    ASSERT_EQ(fetched, 1u);
    EXPECT_TRUE(IsEqualGUID(values[0].idAttr, IME_GUID_PROP_MODEBIAS));  // in the store's order
    EXPECT_EQ(values[0].varValue.vt, VT_I4);
    EXPECT_EQ(values[0].varValue.lVal, 77);
    EXPECT_EQ(store->RetrieveRequestedAttrs(3, values, &fetched), S_OK);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(values[0].varValue.vt, VT_BOOL);
    EXPECT_EQ(values[0].varValue.boolVal, VARIANT_FALSE);
}

TEST_F(ImeTsfStore, CompositionBlockClauses) {
    store->ProgramSetText(L"ab\x304b\x3093\x3058", 6);
    store->m_composing = true;
    store->m_compStart = 2;
    store->m_compEnd = 5;
    // Positions 2 and 3 share an attribute and become one clause; position 4 differs and starts
    // another.
    store->SetAttribute(2, 1);
    store->SetAttribute(3, 1);
    store->SetAttribute(4, 0);
    store->ProgramSetSelection(5, 5, 5);
    void* block = store->BuildCompositionBlock();
    // The word at offset 20 is the clause count, 2. The word at offset 24 says how far past the
    // 32-byte header the clauses start: 32 + 12 = 44, where the second loop reads.
    const uint32_t header[8] = {5, 5, 5, 1, 0, 2, 12, 24};
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(ImeWord(block, i * 4), header[i]) << i;
    // Each clause is a start, an end just past it and an attribute, in positions of the whole
    // text: 2 to 4 with 1, then 4 to 5 with 0.
    const uint32_t clauses[6] = {2, 4, 1, 4, 5, 0};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(ImeWord(block, 44 + i * 4), clauses[i]) << i;
    FREE(block);
}

}  // namespace
