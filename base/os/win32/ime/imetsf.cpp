// Text Services client: start-up, attachment, focus, status, edits and shut-down.
#include "base/os/win32/ime/imetsf.h"

#include <oleauto.h>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/ime/imeblock.h"
#include "base/os/win32/ime/imeint.h"
#include "base/os/win32/ime/imetest.h"
#include "base/os/win32/ime/imetsfdecl.h"
#include "base/os/win32/ime/imetsfsink.h"
#include "base/os/win32/ime/imetsfstore.h"
#include "base/os/win32/osmsg.h"

namespace {

const TfClientId CLIENT_ID_NONE = 0;
const DWORD ACTIVATE_UI_ELEMENTS_ONLY = 4;

// Profiles of this input processor page their candidates themselves.
const GUID s_unpagedProfile = {0x037B2C25, 0x480C, 0x4D7F, {0xB0, 0x27, 0xD6, 0xCA, 0x6B, 0x69, 0x78, 0x8A}};

// Set only once CoInitializeEx has succeeded, so that TsfShutdown calls CoUninitialize exactly
// when it is owed.
bool s_comInitialised;
ITfThreadMgr* s_threadMgr;
ITfThreadMgrEx* s_threadMgrEx;
TfClientId s_clientId = CLIENT_ID_NONE;
// Records a successful ActivateEx, which TsfShutdown must balance with Deactivate.
bool s_activated;
// May stay null after a successful TsfInit. The key tests then report every key as not taken.
ITfKeystrokeMgr* s_keystrokeMgr;
ITfMessagePump* s_pump;
ITfCategoryMgr* s_categoryMgr;
ITfDisplayAttributeMgr* s_displayAttrMgr;
ITfInputProcessorProfiles* s_profiles;
// Focus moves between these two to switch text input off and on: s_docEmpty never gets a context,
// while s_docFull holds the text store's.
ITfDocumentMgr* s_docEmpty;
ITfDocumentMgr* s_docFull;
CTsfUiElementSink* s_uiSink;
CTsfProfileSink* s_profileSink;
CTsfTextEditSink* s_editSink;
CTsfCompartmentSink* s_compartmentSink;
CTsfTextStore* s_store;
ITfContext* s_context;
TfEditCookie s_editCookie;
// The candidate sink and the text store keep its address, so changes here reach them without
// further calls. It is reset by assignment and must not be replaced by another object.
TsfEnv s_env = {nullptr, false, true, false};

// Callers preset language to 0 and ignore the result, so a failure is handled as language 0.
bool CurrentLanguage(LANGID* language) {
    return s_profiles && SUCCEEDED(s_profiles->GetCurrentLanguage(language));
}

// A compartment's 32-bit value; anything else (an unset compartment) counts as 0.
unsigned CompartmentValue(REFGUID guid) {
    ITfCompartmentMgr* manager = nullptr;
    if (!s_threadMgr || FAILED(s_threadMgr->GetGlobalCompartment(&manager)))
        return 0;
    unsigned value = 0;
    ITfCompartment* compartment = nullptr;
    if (SUCCEEDED(manager->GetCompartment(guid, &compartment)) && compartment) {
        VARIANT var;
        VariantInit(&var);
        if (SUCCEEDED(compartment->GetValue(&var)) && var.vt == VT_I4)
            value = (unsigned)var.lVal;
        // Clears whatever type GetValue returned, including types that own memory and were not
        // accepted above.
        VariantClear(&var);
        compartment->Release();
    }
    manager->Release();
    return value;
}

bool IsKorean(LANGID language) {
    return ImeLangFromLangId(language) == IME_LANG_KOREAN;
}

// Korean counts as open only when the conversion compartment is exactly 1, so 0 and 3 are both
// closed. Other languages are open on any nonzero open/close value. The current language is stored
// even while input is disabled; only the record is held back.
void ReportStatus(LANGID language) {
    unsigned open = IsKorean(language) ? CompartmentValue(IME_GUID_COMPARTMENT_CONVERSION) == 1
                                       : CompartmentValue(GUID_COMPARTMENT_KEYBOARD_OPENCLOSE) != 0;
    unsigned lang = ImeLangFromLangId(language);
    ImeSetCurLang(lang);
    if (s_env.enabled && !s_env.shuttingDown)
        TsfPostPrepared(s_env.window, OS_MSG_IME_STATUS, 1, open, lang);
}

void OnCompartmentChange(REFGUID guid) {
    LANGID language = 0;
    CurrentLanguage(&language);
    // Korean status comes from the conversion compartment alone, so a change of the open/close one
    // would only repeat the same report.
    if (IsKorean(language) && !IsEqualGUID(guid, IME_GUID_COMPARTMENT_CONVERSION))
        return;
    ReportStatus(language);
}

// Called from both TsfAttach and profile activation. An activation can arrive before TsfAttach has
// made the sink, and then there is nothing to do.
void AdviseCompartments() {
    if (!s_compartmentSink || !s_threadMgr)
        return;
    s_compartmentSink->Advise(s_threadMgr, GUID_COMPARTMENT_KEYBOARD_OPENCLOSE);
    s_compartmentSink->Advise(s_threadMgr, IME_GUID_COMPARTMENT_CONVERSION);
}

// A plain keyboard layout is reported as language 0 and leaves the paging choice alone. An input
// processor sets paging to 0 for the one profile that pages its own candidates and to 1 otherwise.
void OnProfileActivated(bool inputProcessor, LANGID language, REFGUID profile) {
    if (!inputProcessor) {
        ReportStatus(0);
        return;
    }
    ReportStatus(language);
    ImeSetListPaging(IsEqualGUID(profile, s_unpagedProfile) ? 0 : 1);
    AdviseCompartments();
}

// Attribute of a display-attribute property value; false when it cannot be resolved.
bool ResolveAttribute(const VARIANT& value, uint32_t* attribute) {
    // The property holds an atom, which is turned into a GUID, then into the attribute's
    // description, then into a clause attribute. On any failure *attribute stays as it was, and
    // TsfReadAttributes relies on that to keep its fallback.
    if (value.vt != VT_I4 || !s_categoryMgr || !s_displayAttrMgr)
        return false;
    GUID guid;
    if (FAILED(s_categoryMgr->GetGUID((TfGuidAtom)value.lVal, &guid)))
        return false;
    ITfDisplayAttributeInfo* info = nullptr;
    if (FAILED(s_displayAttrMgr->GetDisplayAttributeInfo(guid, &info, nullptr)) || !info)
        return false;
    TF_DISPLAYATTRIBUTE da;
    bool ok = SUCCEEDED(info->GetAttributeInfo(&da));
    info->Release();
    if (ok)
        *attribute = ImeClauseAttribute(da.bAttr);
    return ok;
}

// Runs when an edit session ends. Attributes are read first so that the composition block posted
// afterwards carries them. user is the store that TsfAttach gave to the sink.
void OnEndEdit(void* user, ITfContext* context, TfEditCookie cookie, ITfEditRecord* record) {
    CTsfTextStore* store = (CTsfTextStore*)user;
    if (context && record)
        TsfReadAttributes(store, context, cookie, record, ResolveAttribute);
    if (!s_env.shuttingDown)
        ImePostRecord(s_env.window, OS_WM_IME_COMPOSITION, store->BuildCompositionBlock());
}

// Success with a null pointer counts as failure, so callers can use *out whenever this returns
// true.
template <class T>
bool Create(const CLSID& clsid, const IID& iid, T** out) {
    return SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, (void**)out)) && *out;
}

// Unadvises before dropping the reference, then clears the caller's pointer, so a sink that was
// never made or is already gone is skipped.
template <class T>
void ReleaseSink(T*& sink) {
    if (sink) {
        sink->Unadvise();
        sink->Release();
        sink = nullptr;
    }
}

}  // namespace

// Builds everything that needs no window; TsfAttach does the rest. Each stage runs only if the one
// before succeeded, and any failure goes through TsfShutdown, which copes with a half-built state.
int TsfInit() {
    ASSERT(!s_threadMgr);
    s_env = TsfEnv{nullptr, false, true, false};
    // Fails when the thread already runs in another COM apartment model. Nothing has been created
    // by then, so no clean-up is needed.
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(hr))
        return 0;
    s_comInitialised = true;
    bool ok = Create(IME_CLSID_THREAD_MGR, IID_ITfThreadMgr, &s_threadMgr) &&
              Create(CLSID_TF_CategoryMgr, IID_ITfCategoryMgr, &s_categoryMgr);
    if (ok) {
        // Optional, unlike the message pump below, so its failure does not change ok.
        if (FAILED(s_threadMgr->QueryInterface(IID_ITfKeystrokeMgr, (void**)&s_keystrokeMgr)))
            s_keystrokeMgr = nullptr;
        ok = SUCCEEDED(s_threadMgr->QueryInterface(IID_ITfMessagePump, (void**)&s_pump)) &&
             Create(CLSID_TF_DisplayAttributeMgr, IID_ITfDisplayAttributeMgr, &s_displayAttrMgr);
    }
    ok = ok && SUCCEEDED(s_threadMgr->CreateDocumentMgr(&s_docEmpty)) &&
         SUCCEEDED(s_threadMgr->CreateDocumentMgr(&s_docFull));
    if (ok) {
        s_uiSink = new CTsfUiElementSink(&s_env, CurrentLanguage);
        ok = s_uiSink->Advise(s_threadMgr) &&
             Create(CLSID_TF_InputProcessorProfiles, IID_ITfInputProcessorProfiles, &s_profiles);
    }
    if (ok) {
        s_profileSink = new CTsfProfileSink(OnProfileActivated);
        ok = s_profileSink->Advise(s_threadMgr);
    }
    if (!ok) {
        TsfShutdown();
        return 0;
    }
    return 1;
}

// Needs a successful TsfInit, and does nothing once a store exists. It activates the client, then
// creates the store, its context and the sinks, in that order, as each step uses the one before.
void TsfAttach(HWND window) {
    if (!s_threadMgr || s_store)
        return;
    if (FAILED(s_threadMgr->QueryInterface(IID_ITfThreadMgrEx, (void**)&s_threadMgrEx)))
        return;
    // Supplies the client id that CreateContext needs below.
    if (FAILED(s_threadMgrEx->ActivateEx(&s_clientId, ACTIVATE_UI_ELEMENTS_ONLY)))
        return;
    s_activated = true;
    s_env.window = window;
    TfGuidAtom modeBias = 0;
    if (FAILED(s_categoryMgr->RegisterGUID(GUID_NULL, &modeBias)))
        modeBias = 0;
    s_store = new CTsfTextStore(window, modeBias, &s_env);
    if (FAILED(s_docFull->CreateContext(s_clientId, 0, static_cast<ITextStoreACP*>(s_store), &s_context,
                                        &s_editCookie)) ||
        !s_context) {
        s_context = nullptr;
        return;
    }
    // The store borrows this pointer: the reference belongs to s_context, and TsfShutdown clears
    // the store's copy without releasing it.
    s_store->m_context = s_context;
    s_store->m_editCookie = s_editCookie;
    s_docFull->Push(s_context);
    s_editSink = new CTsfTextEditSink(OnEndEdit, s_store);
    s_editSink->Advise(s_context);
    // Made only now, so an activation during TsfInit found no sink. This call makes up for it.
    s_compartmentSink = new CTsfCompartmentSink(OnCompartmentChange);
    AdviseCompartments();
}

void TsfShutdown() {
    // Set first, so edits and status changes triggered by the teardown below post no more records.
    s_env.shuttingDown = true;
    ReleaseSink(s_editSink);
    ImeComRelease(s_context);
    if (s_store) {
        // Others may still hold references to the store, so it must not keep a pointer to the
        // released context.
        s_store->m_context = nullptr;
        s_store->Release();
        s_store = nullptr;
    }
    ImeComRelease(s_displayAttrMgr);
    ImeComRelease(s_docEmpty);
    // Takes the pushed context off the stack before the document manager is let go.
    if (s_docFull)
        s_docFull->Pop(TF_POPF_ALL);
    ImeComRelease(s_docFull);
    ImeComRelease(s_pump);
    ImeComRelease(s_keystrokeMgr);
    ImeComRelease(s_categoryMgr);
    ReleaseSink(s_uiSink);
    ReleaseSink(s_profileSink);
    if (s_compartmentSink) {
        s_compartmentSink->UnadviseAll();
        s_compartmentSink->Release();
        s_compartmentSink = nullptr;
    }
    ImeComRelease(s_profiles);
    // Must come before the thread manager is released below, as it is the one to deactivate.
    if (s_activated && s_threadMgr)
        s_threadMgr->Deactivate();
    s_activated = false;
    s_clientId = CLIENT_ID_NONE;
    ImeComRelease(s_threadMgrEx);
    ImeComRelease(s_threadMgr);
    // Last of the COM work, because every interface above has to be released while COM is still
    // running.
    if (s_comInitialised)
        CoUninitialize();
    s_comInitialised = false;
    s_env = TsfEnv{nullptr, false, true, false};
}

void TsfEnable() {
    if (s_threadMgr)
        s_threadMgr->SetFocus(s_docFull);
    // Must be set before ReportStatus, which posts nothing while input is disabled. This way the
    // program learns the current status at once.
    s_env.enabled = true;
    LANGID language = 0;
    CurrentLanguage(&language);
    ReportStatus(language);
}

void TsfDisable() {
    if (s_threadMgr)
        s_threadMgr->SetFocus(s_docEmpty);
    s_env.enabled = false;
}

// Applies the current enabled state again, for when the window regains focus, without changing
// that state.
void TsfSetFocus() {
    if (s_threadMgr)
        s_threadMgr->SetFocus(s_env.enabled ? s_docFull : s_docEmpty);
}

void TsfSetUiLess(int gameDrawsUi) {
    // An unchanged setting returns early, so repeating it does not cut off a running composition.
    if (!ImeTsfIsActive() || (gameDrawsUi != 0) == s_env.gameDrawsUi)
        return;
    // Ends the composition while the old setting still holds, so that none spans the switch.
    TsfEndComposition();
    s_env.gameDrawsUi = gameDrawsUi != 0;
}

void TsfSetText(const wchar_t text[], unsigned count) {
    if (s_store)
        s_store->ProgramSetText(text, count);
}

void TsfSetTextRect(int left, int top, int right, int bottom) {
    if (s_store)
        s_store->SetTextRect(RECT{left, top, right, bottom});
}

void TsfSetSelection(unsigned caret, unsigned selStart, unsigned selEnd) {
    if (s_store)
        s_store->ProgramSetSelection(caret, selStart, selEnd);
}

void TsfCloseCandidates() {
    if (s_uiSink)
        s_uiSink->AbortCandidates();
}

void TsfSelectCandidate(unsigned index) {
    if (s_uiSink)
        s_uiSink->SelectCandidate(index);
}

// Clears the store's flag even when there is no context. A null argument to TerminateComposition
// ends all compositions in the context.
void TsfEndComposition() {
    if (s_store)
        s_store->m_composing = false;
    ITfContextOwnerCompositionServices* services = nullptr;
    if (s_context &&
        SUCCEEDED(s_context->QueryInterface(IID_ITfContextOwnerCompositionServices, (void**)&services))) {
        services->TerminateComposition(nullptr);
        services->Release();
    }
}

// Wide, as the pump dispatches with DispatchMessageW: narrow takes would hand
// it characters in the ANSI code page.
int TsfPeekMessage(MSG* msg) {
    ASSERT(msg);
    WINBOOL result = FALSE;
    // PM_NOREMOVE leaves the message queued; TsfGetMessage is the call that takes it.
    if (!s_pump || FAILED(s_pump->PeekMessageW(msg, nullptr, 0, 0, PM_NOREMOVE, &result)))
        return 0;
    return result;
}

int TsfGetMessage(MSG* msg) {
    ASSERT(msg);
    WINBOOL result = FALSE;
    if (!s_pump || s_pump->GetMessageW(msg, nullptr, 0, 0, &result) != S_OK)
        return 0;  // like WM_QUIT: the run ends
    return result;
}

// KeyDown is sent only after the test claims the key. The result is then KeyDown's own answer, so
// a key claimed in the test but refused on sending returns 0.
int TsfTestKeyDown(WPARAM wParam, LPARAM lParam) {
    WINBOOL eaten = FALSE;
    if (!s_keystrokeMgr || FAILED(s_keystrokeMgr->TestKeyDown(wParam, lParam, &eaten)) || !eaten)
        return 0;
    eaten = FALSE;
    return SUCCEEDED(s_keystrokeMgr->KeyDown(wParam, lParam, &eaten)) && eaten;
}

int TsfTestKeyUp(WPARAM wParam, LPARAM lParam) {
    WINBOOL eaten = FALSE;
    if (!s_keystrokeMgr || FAILED(s_keystrokeMgr->TestKeyUp(wParam, lParam, &eaten)) || !eaten)
        return 0;
    // Reset so that the answer of the test cannot pass for that of KeyUp.
    eaten = FALSE;
    return SUCCEEDED(s_keystrokeMgr->KeyUp(wParam, lParam, &eaten)) && eaten;
}

int TsfTestStoreAdvised() {
    return s_store && s_context && s_store->HasSink();
}

void TsfTestProfileActivated(DWORD type, LANGID language, REFGUID category, REFGUID profile, DWORD flags) {
    if (s_profileSink)
        s_profileSink->OnActivated(type, language, GUID_NULL, category, profile, nullptr, flags);
}
