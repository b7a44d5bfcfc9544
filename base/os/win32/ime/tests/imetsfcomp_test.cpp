// Composition tracking of the text store, with stand-in ranges and views.
#include <gtest/gtest.h>

#include <string>

#include "base/os/win32/core/exeheap.h"

#include "base/os/win32/ime/imetsfstore.h"
#include "base/os/win32/ime/tests/imetsffake.h"
#include "base/os/win32/osinput.h"
#include "base/os/win32/osinputtest.h"

namespace {

class CFakeView final : public ITfCompositionView {
public:
    CFakeView(LONG start, LONG length) : m_range(new CFakeRange(start, length)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        const ImeComEntry entries[] = {{&IID_ITfCompositionView, static_cast<ITfCompositionView*>(this)}};
        return ImeComQuery(riid, out, entries, 1);
    }
    IME_COM_REFCOUNT();
    HRESULT STDMETHODCALLTYPE GetOwnerClsid(CLSID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRange(ITfRange** range) override {
        m_range->AddRef();
        *range = m_range;
        return S_OK;
    }

private:
    virtual ~CFakeView() { m_range->Release(); }
    CFakeRange* m_range;
};

class ImeTsfComposition : public testing::Test {
protected:
    void SetUp() override {
        OsInputTestReset();
        env = {(HWND)0x4242, true, true, false};
        store = new CTsfTextStore(env.window, 0, &env);
        // The count takes in the terminator: 8 characters plus 1, so the text ends at position 8.
        store->ProgramSetText(L"abcdefgh", 9);
    }
    void TearDown() override {
        EXPECT_EQ(store->Release(), 0u);
        OsInputTestReset();
    }
    void Update(LONG ownStart, LONG ownLength, LONG newStart, LONG newLength) {
        CFakeView* view = new CFakeView(ownStart, ownLength);
        CFakeRange* range = new CFakeRange(newStart, newLength);
        store->OnUpdateComposition(view, range);
        EXPECT_EQ(view->Release(), 0u);
        EXPECT_EQ(range->Release(), 0u);
    }
    TsfEnv env;
    CTsfTextStore* store = nullptr;
};

TEST_F(ImeTsfComposition, StartUpdateEnd) {
    store->ProgramSetSelection(1, 1, 1);
    WINBOOL ok = FALSE;
    // Recorded before the start, so the m_attrPresent check below shows that a new composition
    // begins without attributes.
    store->SetAttribute(0, 1);
    store->OnStartComposition(nullptr, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(store->m_composing);
    EXPECT_FALSE(store->m_attrPresent);
    Update(1, 4, 2, 3);  // the range shrank from the front: the active end follows
    EXPECT_EQ(store->m_activeEnd, 2);
    EXPECT_EQ(std::wstring(store->m_comp), L"cde");
    EXPECT_EQ(store->m_compStart, 2);
    EXPECT_EQ(store->m_compEnd, 5);
    // 6 + 900 is cut to 8, which leaves "gh".
    Update(2, 3, 6, 900);  // past the text: cut at its end
    EXPECT_EQ(std::wstring(store->m_comp), L"gh");
    EXPECT_EQ(store->m_compEnd, 8);
    Update(2, 3, 40, 2);   // a start past the text
    EXPECT_EQ(store->m_compStart, 8);
    EXPECT_EQ(store->m_compLength, 0u);

    // The view below ends at 3 + 2 = 5. Both composition positions collapse there, while the
    // active end keeps the 7 set here.
    store->ProgramSetSelection(7, 6, 7);
    CFakeView* view = new CFakeView(3, 2);
    store->OnEndComposition(view);
    view->Release();
    EXPECT_FALSE(store->m_composing);
    EXPECT_EQ(store->m_activeEnd, 7);
    EXPECT_EQ(store->m_compStart, 5);
    EXPECT_EQ(store->m_compEnd, 5);
    EXPECT_EQ(store->m_compLength, 0u);
}

TEST_F(ImeTsfComposition, LongCompositionCopyCut) {
    std::wstring text(600, L'k');
    store->ProgramSetText(text.c_str(), 601);
    Update(0, 600, 0, 600);
    EXPECT_EQ(store->m_compLength, IME_STRING_MAX);
    EXPECT_EQ(store->m_compEnd, (LONG)IME_STRING_MAX);
    // Attributes past the kept positions are dropped, the block still builds.
    store->SetAttribute(600, 2);
    // Puts the end back past the cut by hand, so the block is built from a range longer than the
    // kept attributes.
    store->m_compEnd = 600;
    void* block = store->BuildCompositionBlock();
    EXPECT_NE(block, nullptr);
    ExeHeapFree(block);
}

}  // namespace
