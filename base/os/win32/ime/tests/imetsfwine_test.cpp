// What Wine's Text Services offer, used for real through the client.
#include <gtest/gtest.h>

#include <windows.h>
#include <msctf.h>
#include <oleauto.h>

#include <vector>

#include "base/os/win32/ime/ime.h"
#include "base/os/win32/ime/imetsf.h"
#include "base/os/win32/osinput.h"
#include "base/os/win32/ime/imeint.h"
#include "base/os/win32/ime/imetsfdecl.h"
#include "base/os/win32/ime/tests/imefake.h"
#include "base/os/win32/osinputtest.h"
#include "base/os/win32/ime/imetest.h"

namespace {

TEST(ImeTsfWine, ThreadManagerBasics) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ITfThreadMgr* threadMgr = nullptr;
    ASSERT_EQ(CoCreateInstance(IME_CLSID_THREAD_MGR, nullptr, CLSCTX_INPROC_SERVER, IID_ITfThreadMgr,
                               (void**)&threadMgr),
              S_OK);
    TfClientId client = 0;
    EXPECT_EQ(threadMgr->Activate(&client), S_OK);
    EXPECT_NE(client, 0u);
    ITfSource* source = nullptr;
    EXPECT_EQ(threadMgr->QueryInterface(IID_ITfSource, (void**)&source), S_OK);
    ITfUIElementMgr* elements = nullptr;
    EXPECT_EQ(threadMgr->QueryInterface(IID_ITfUIElementMgr, (void**)&elements), S_OK);
    ITfDocumentMgr* doc = nullptr;
    EXPECT_EQ(threadMgr->CreateDocumentMgr(&doc), S_OK);
    if (doc)
        doc->Release();
    if (elements)
        elements->Release();
    if (source)
        source->Release();
    EXPECT_EQ(threadMgr->Deactivate(), S_OK);
    threadMgr->Release();
    CoUninitialize();
}

// The layer over Wine's Text Services on a window of its own; torn down even
// when a test stops early, so one failure does not take the others with it.
class ImeTsfWineLayer : public testing::Test {
protected:
    void SetUp() override {
        OsInputTestReset();
        window = ImeTestWindow(L"QmTsfTest");
        ASSERT_TRUE(window);
        ImeInit();
        ImeAttachWindow(window);
    }
    void TearDown() override {
        Shutdown();
        OsInputTestReset();
    }
    void Shutdown() {
        if (!window)
            return;
        ImeShutdown();
        DestroyWindow(window);
        window = nullptr;
    }
    // Enabled, with the status report taken off the queue.
    void Enable() {
        ImeEnable(window);
        ImeTestDrain();
    }
    HWND window = nullptr;
};

TEST_F(ImeTsfWineLayer, OverTextServices) {
    EXPECT_EQ(TsfTestStoreAdvised(), 1);
    ImeEnable(window);
    // Enabling reports the status from Text Services (x 1).
    OsMsg m = {};
    ASSERT_EQ(OsInputGetRecord(&m), 1);
    EXPECT_EQ(m.kind, (unsigned)OS_MSG_IME_STATUS);
    EXPECT_EQ(m.x, 1);
    EXPECT_EQ(m.flags, 0u);
    ImeSetText(L"hello", 6);
    ImeSetSelection(5, 1, 3);
    ImeSetTextRect(1, 2, 30, 20);
    // The pump peeks and takes through Text Services.
    PostMessageW(window, WM_USER + 7, 1, 2);
    MSG msg;
    int heldBack = -1;
    ASSERT_TRUE(ImePeekMessage(&msg));
    EXPECT_GT(ImeGetMessage(&msg, &heldBack), 0);
    EXPECT_EQ(msg.message, (unsigned)WM_USER + 7);
    EXPECT_EQ(heldBack, 0);
    ImeCancelComposition(window);
    ImeDisable(window);
    Shutdown();
    EXPECT_EQ(OsInputGetRecord(&m), 0);
}

// Sets a global compartment of this thread's Text Services.
void SetCompartment(REFGUID guid, LONG value) {
    ITfThreadMgr* threadMgr = nullptr;
    ASSERT_EQ(CoCreateInstance(IME_CLSID_THREAD_MGR, nullptr, CLSCTX_INPROC_SERVER, IID_ITfThreadMgr,
                               (void**)&threadMgr),
              S_OK);
    TfClientId client = 0;
    threadMgr->Activate(&client);
    ITfCompartmentMgr* manager = nullptr;
    ASSERT_EQ(threadMgr->GetGlobalCompartment(&manager), S_OK);
    ITfCompartment* compartment = nullptr;
    ASSERT_EQ(manager->GetCompartment(guid, &compartment), S_OK);
    VARIANT var;
    VariantInit(&var);
    var.vt = VT_I4;
    var.lVal = value;
    EXPECT_EQ(compartment->SetValue(client, &var), S_OK);
    compartment->Release();
    manager->Release();
    threadMgr->Deactivate();
    threadMgr->Release();
}

TEST_F(ImeTsfWineLayer, ProfilesAndCompartments) {
    Enable();
    const GUID unpaged = {0x037B2C25, 0x480C, 0x4D7F, {0xB0, 0x27, 0xD6, 0xCA, 0x6B, 0x69, 0x78, 0x8A}};
    struct Case {
        LONG conversion;
        LONG openClose;
        LANGID language;
        unsigned open, lang;
    } cases[] = {
        {1, 0, 0x0412, 1, 1},
        {9, 1, 0x0412, 0, 1},  // Korean: the conversion mode exactly 1
        {0, 1, 0x0411, 1, 4},
        {1, 0, 0x0804, 0, 3},
    };
    for (const Case& c : cases) {
        SetCompartment(IME_GUID_COMPARTMENT_CONVERSION, c.conversion);
        SetCompartment(GUID_COMPARTMENT_KEYBOARD_OPENCLOSE, c.openClose);
        ImeTestDrain();  // what the compartment sink reported on the way
        TsfTestProfileActivated(TF_PROFILETYPE_INPUTPROCESSOR, c.language, GUID_TFCAT_TIP_KEYBOARD, unpaged,
                                TF_IPSINK_FLAG_ACTIVE);
        std::vector<OsMsg> out = ImeTestDrain();
        ASSERT_EQ(out.size(), 1u) << c.language;
        EXPECT_EQ(out[0].kind, (unsigned)OS_MSG_IME_STATUS);
        EXPECT_EQ(out[0].x, 1);
        EXPECT_EQ(out[0].value, c.open) << c.language;
        EXPECT_EQ(out[0].flags, c.lang);
        EXPECT_EQ(ImeGetListPaging(), 0u);
    }
    // A change of the open compartment is reported as it happens.
    SetCompartment(GUID_COMPARTMENT_KEYBOARD_OPENCLOSE, 0);
    ImeTestDrain();
    SetCompartment(GUID_COMPARTMENT_KEYBOARD_OPENCLOSE, 1);
    std::vector<OsMsg> changed = ImeTestDrain();
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.back().kind, (unsigned)OS_MSG_IME_STATUS);
    EXPECT_EQ(changed.back().value, 1u);
    // Inactive profiles and other categories report nothing; a keyboard layout reports language 0.
    TsfTestProfileActivated(TF_PROFILETYPE_INPUTPROCESSOR, 0x0411, GUID_TFCAT_TIP_KEYBOARD, GUID_NULL, 0);
    TsfTestProfileActivated(TF_PROFILETYPE_INPUTPROCESSOR, 0x0411, GUID_NULL, GUID_NULL, TF_IPSINK_FLAG_ACTIVE);
    EXPECT_TRUE(ImeTestDrain().empty());
    TsfTestProfileActivated(TF_PROFILETYPE_KEYBOARDLAYOUT, 0x0409, GUID_TFCAT_TIP_KEYBOARD, GUID_NULL,
                            TF_IPSINK_FLAG_ACTIVE);
    std::vector<OsMsg> out = ImeTestDrain();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].flags, 0u);
    EXPECT_EQ(ImeGetListPaging(), 0u);  // kept: no input processor
    TsfTestProfileActivated(TF_PROFILETYPE_INPUTPROCESSOR, 0x0411, GUID_TFCAT_TIP_KEYBOARD, GUID_NULL,
                            TF_IPSINK_FLAG_ACTIVE);
    ImeTestDrain();
    EXPECT_EQ(ImeGetListPaging(), 1u);
}

TEST_F(ImeTsfWineLayer, SwitchingModes) {
    Enable();
    // An input-method-manager layout: the manager answers for the window.
    OsInputRecord(window, WM_INPUTLANGCHANGE, 0, (LPARAM)0xE0010411);
    std::vector<OsMsg> out = ImeTestDrain();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, (unsigned)OS_MSG_IME_STATUS);
    EXPECT_EQ(out[0].x, 0);
    EXPECT_EQ(out[0].flags, 4u);
    HIMC himc = ImmGetContext(window);
    EXPECT_TRUE(himc);
    ImmReleaseContext(window, himc);
    // Back to Text Services: nothing is produced.
    OsInputRecord(window, WM_INPUTLANGCHANGE, 0, (LPARAM)0x04090409);
    EXPECT_TRUE(ImeTestDrain().empty());
}

}  // namespace
