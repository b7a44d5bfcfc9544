// Text Services sinks: UI elements, profile activation, text edits, compartments.
#include "base/os/win32/ime/imetsfsink.h"

#include <oleauto.h>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/ime/imeblock.h"
#include "base/os/win32/ime/imeint.h"
#include "base/os/win32/osmsg.h"

namespace {

const DWORD CLUIE_PAGEINDEX = 0x10;  // the element's pages were changed
// A candidate list element of this input method keeps the Simplified Chinese layout 0.
const GUID s_chsListElement = {0x414AC301, 0x8D95, 0x43C8, {0x99, 0xD0, 0x3F, 0x25, 0xE4, 0x07, 0x69, 0x45}};

// Chooses m_listLayout for UpdateCandidates. Japanese gives 1; CHS gives 1 unless the element's
// GUID can be read and equals s_chsListElement. A missing or failing language callback gives 0.
unsigned ListLayout(ITfUIElement* element, bool (*language)(LANGID*)) {
    LANGID lang = 0;
    if (!language || !language(&lang))
        return 0;
    switch (ImeLangFromLangId(lang)) {
        case IME_LANG_JAPANESE: return 1;
        case IME_LANG_CHS: {
            GUID guid = GUID_NULL;
            return SUCCEEDED(element->GetGUID(&guid)) && IsEqualGUID(guid, s_chsListElement) ? 0 : 1;
        }
        // The low ten bits of a LANGID are its primary language: here 0x0404 leaves 0x04,
        // LANG_CHINESE, and gives 1, while 0x0412 leaves 0x12 and gives 0.
        default: return (lang & 0x3FF) == LANG_CHINESE ? 1 : 0;
    }
}

// The page starts of a list, bounded; false when they cannot be read.
bool PageStarts(ITfCandidateListUIElementDecl* list, UINT count, TArray<UINT>* starts) {
    UINT pages = 0;
    // The call without a buffer asks just for the number of pages. A list of 20 strings may report
    // at most 21; zero pages or more than TSF_CAND_MAX are refused before anything is allocated.
    if (FAILED(list->GetPageIndex(nullptr, 0, &pages)) || !pages || pages > count + 1 || pages > TSF_CAND_MAX)
        return false;
    starts->SetCount(pages);
    UINT got = 0;
    if (FAILED(list->GetPageIndex(starts->Ptr(), pages, &got)))
        return false;
    // Fewer starts may arrive than were announced; the unwritten tail is cut off so that nobody
    // reads it.
    if (got < pages)
        starts->SetCount(got);
    return got != 0;
}

}  // namespace

// --- UI elements

CTsfUiElementSink::CTsfUiElementSink(const TsfEnv* env, bool (*language)(LANGID*))
    : m_env(env), m_language(language) {
    ASSERT(env);
}

// Nothing is released here, so Unadvise has to run before the last Release.
CTsfUiElementSink::~CTsfUiElementSink() {
    ASSERT_TEXT(!m_ptm, "m_ptm == NULL");
}

HRESULT CTsfUiElementSink::QueryInterface(REFIID riid, void** out) {
    const ImeComEntry entries[] = {{&IID_ITfUIElementSink, static_cast<ITfUIElementSink*>(this)}};
    return ImeComQuery(riid, out, entries, 1);
}

// m_ptm finds elements by id, m_source takes the advice back. If the second query or AdviseSink
// fails, both are released, so false means that nothing is left to undo.
bool CTsfUiElementSink::Advise(IUnknown* threadMgr) {
    ASSERT(!m_ptm);
    if (FAILED(threadMgr->QueryInterface(IID_ITfUIElementMgr, (void**)&m_ptm)))
        return false;
    if (SUCCEEDED(threadMgr->QueryInterface(IID_ITfSource, (void**)&m_source)) &&
        SUCCEEDED(m_source->AdviseSink(IID_ITfUIElementSink, static_cast<ITfUIElementSink*>(this), &m_cookie)))
        return true;
    ImeComRelease(m_source);
    ImeComRelease(m_ptm);
    return false;
}

void CTsfUiElementSink::Unadvise() {
    if (m_source)
        m_source->UnadviseSink(m_cookie);
    m_cookie = TF_INVALID_COOKIE;
    ImeComRelease(m_source);
    ImeComRelease(m_ptm);
}

ITfUIElement* CTsfUiElementSink::GetElement(DWORD id) {
    ITfUIElement* element = nullptr;
    if (!m_ptm || FAILED(m_ptm->GetUIElement(id, &element)))
        return nullptr;
    return element;
}

// The query adds its own reference, so the plain element is released here and the caller releases
// the typed one. Null means a missing element or one of another kind.
template <class T>
T* CTsfUiElementSink::GetElementAs(DWORD id, const IID& iid) {
    ITfUIElement* element = GetElement(id);
    T* typed = nullptr;
    if (element && FAILED(element->QueryInterface(iid, (void**)&typed)))
        typed = nullptr;
    ImeComRelease(element);
    return typed;
}

// Decides who draws the element. TRUE leaves it to the input method, also when the element is not
// found or is neither a list nor a reading; FALSE claims it for the game. The content follows
// through UpdateUIElement.
HRESULT CTsfUiElementSink::BeginUIElement(DWORD id, WINBOOL* show) {
    if (!show)
        return E_INVALIDARG;
    *show = TRUE;
    if (!m_env->gameDrawsUi)
        return S_OK;
    ITfUIElement* element = GetElement(id);
    if (!element)
        return S_OK;
    ITfCandidateListUIElementDecl* list = nullptr;
    ITfReadingInformationUIElementDecl* reading = nullptr;
    if (SUCCEEDED(element->QueryInterface(IME_IID_CANDIDATE_LIST_ELEMENT, (void**)&list)) && list) {
        *show = FALSE;
        // AbortCandidates and SelectCandidate act on this id later. If several lists are open, the
        // latest to begin wins, while m_openCount lets EndUIElement wait for the last one.
        m_current = id;
        ++m_openCount;
        m_listLayout = ListLayout(element, m_language);
        list->Release();
    } else if (SUCCEEDED(element->QueryInterface(IME_IID_READING_ELEMENT, (void**)&reading)) && reading) {
        *show = FALSE;
        reading->Release();
    }
    element->Release();
    return S_OK;
}

HRESULT CTsfUiElementSink::UpdateUIElement(DWORD id) {
    if (!m_env->gameDrawsUi)
        return S_OK;
    if (auto* list = GetElementAs<ITfCandidateListUIElementDecl>(id, IME_IID_CANDIDATE_LIST_ELEMENT)) {
        UpdateCandidates(list);
        list->Release();
    } else if (auto* reading = GetElementAs<ITfReadingInformationUIElementDecl>(id, IME_IID_READING_ELEMENT)) {
        UpdateReading(reading);
        reading->Release();
    }
    return S_OK;
}

HRESULT CTsfUiElementSink::EndUIElement(DWORD id) {
    if (!m_env->gameDrawsUi)
        return S_OK;
    ITfUIElement* element = GetElement(id);
    if (!element)
        return S_OK;
    ITfCandidateListUIElementDecl* list = nullptr;
    ITfReadingInformationUIElementDecl* reading = nullptr;
    if (SUCCEEDED(element->QueryInterface(IME_IID_CANDIDATE_LIST_ELEMENT, (void**)&list)) && list) {
        // The test keeps the unsigned counter from wrapping below 0 on an end without a counted
        // begin. With two lists open, the first end takes 2 to 1 and posts nothing; the second
        // reaches 0 and closes.
        if (m_openCount)
            --m_openCount;
        if (!m_openCount) {
            m_candidateShown = false;
            if (!m_env->shuttingDown)
                ImePostRecord(m_env->window, OS_WM_IME_CAND_CLOSE, nullptr);
        }
        list->Release();
    } else if (SUCCEEDED(element->QueryInterface(IME_IID_READING_ELEMENT, (void**)&reading)) && reading) {
        m_readingShown = false;
        if (!m_env->shuttingDown)
            ImePostRecord(m_env->window, OS_WM_IME_READING_CLOSE, nullptr);
        reading->Release();
    }
    element->Release();
    return S_OK;
}

// Starts 0, 10, 20 with 25 strings contain a page of 10, so the size is 10 and the starts stay the
// same. Starts 0, 5, 10 with 12 strings hold at most 5 each, so they become 0, 9. If the pages
// cannot be read, the list is left as it is.
void TsfRepaginate(ITfCandidateListUIElementDecl* list, UINT count) {
    TArray<UINT> starts;
    if (!PageStarts(list, count, &starts))
        return;
    UINT size = 9;
    for (unsigned i = 0; i < starts.Count(); ++i) {
        // The last page ends at count. Starts out of order would wrap the unsigned difference to a
        // huge size, hence the comparison first.
        UINT end = i + 1 < starts.Count() ? starts[i + 1] : count;
        if (end >= starts[i] && end - starts[i] >= 10)
            size = 10;
    }
    starts.SetCount(0);
    for (UINT start = 0; start < count; start += size)
        starts.Add(start);
    if (starts.Count())
        list->SetPageIndex(starts.Ptr(), starts.Count());
}

// Packs the strings of the current page into one block for the window. The numbers come from the
// input method, so they are clamped before they serve as indexes; without a count, page or starts
// nothing is posted.
void CTsfUiElementSink::UpdateCandidates(ITfCandidateListUIElementDecl* list) {
    UINT count = 0;
    if (FAILED(list->GetCount(&count)))
        return;
    if (count > TSF_CAND_MAX)
        count = TSF_CAND_MAX;
    DWORD flags = 0;
    // Must come before the current page and the starts are read, so that both follow the new
    // division.
    if (SUCCEEDED(list->GetUpdatedFlags(&flags)) && (flags & CLUIE_PAGEINDEX))
        TsfRepaginate(list, count);
    UINT selection = 0;
    int selected = SUCCEEDED(list->GetSelection(&selection)) ? (int)selection : -1;
    UINT page = 0;
    TArray<UINT> starts;
    if (FAILED(list->GetCurrentPage(&page)) || !PageStarts(list, count, &starts))
        return;
    if (page >= starts.Count())
        page = starts.Count() - 1;
    // The page is the half-open range first to last: with 25 strings, starts 0, 10, 20 and page 2
    // it is 20 to 25. The checks below keep it ordered and within the local arrays.
    UINT first = starts[page] < count ? starts[page] : count;
    UINT last = page + 1 < starts.Count() ? starts[page + 1] : count;
    if (last > count)
        last = count;
    if (last < first)
        last = first;
    if (last - first > IME_CAND_PAGE_MAX)
        last = first + IME_CAND_PAGE_MAX;
    BSTR texts[IME_CAND_PAGE_MAX] = {};
    ImeCandString strings[IME_CAND_PAGE_MAX];
    unsigned n = 0;
    for (UINT i = first; i < last; ++i, ++n) {
        // An unreadable string keeps its slot as null with length 0, so those after it do not
        // shift.
        if (FAILED(list->GetString(i, &texts[n])))
            texts[n] = nullptr;
        strings[n] = {texts[n], texts[n] ? SysStringLen(texts[n]) : 0};
    }
    ImeCandHeader header;
    header.listLayout = m_listLayout;
    header.total = count;
    header.listPaging = ImeGetListPaging();
    header.selected = selected;
    header.first = first;
    // A short page still reports 9 rows: 4 strings give 9, 10 strings give 10.
    header.pageSize = n < 9 ? 9 : n;
    void* block = ImeBuildCandidateBlock(header, strings, n);
    // The entries in strings point into these buffers, so they are freed after the block is built.
    // SysFreeString accepts null.
    for (unsigned i = 0; i < n; ++i)
        SysFreeString(texts[i]);
    ImePostRecord(m_env->window, m_candidateShown ? OS_WM_IME_CAND_OPEN : OS_WM_IME_CAND_CHANGE, block);
    m_candidateShown = true;
}

void CTsfUiElementSink::UpdateReading(ITfReadingInformationUIElementDecl* reading) {
    BSTR text = nullptr;
    if (FAILED(reading->GetString(&text)))
        return;
    BOOL vertical = FALSE;
    if (FAILED(reading->IsVerticalOrderPreferred(&vertical)))
        vertical = FALSE;
    UINT error = 0;
    // The error index serves as the cursor. A failed call, or a value above INT_MAX such as
    // 0xFFFFFFFF, becomes -1.
    int cursor = SUCCEEDED(reading->GetErrorIndex(&error)) && error <= INT_MAX ? (int)error : -1;
    unsigned count = text ? SysStringLen(text) : 0;
    void* block = ImeBuildReadingBlock(!vertical, text, count, cursor);
    SysFreeString(text);
    m_readingShown = true;
    ImePostRecord(m_env->window, OS_WM_IME_READING, block);
}

// Works once UpdateCandidates has posted a list and until the last one ends. An element without
// the behaviour interface is left alone.
void CTsfUiElementSink::AbortCandidates() {
    if (!m_candidateShown)
        return;
    if (auto* b = GetElementAs<ITfCandidateListUIElementBehaviorDecl>(m_current, IME_IID_CANDIDATE_LIST_BEHAVIOR)) {
        b->Abort();
        b->Release();
    }
}

void CTsfUiElementSink::SelectCandidate(UINT index) {
    if (!m_candidateShown)
        return;
    if (auto* b = GetElementAs<ITfCandidateListUIElementBehaviorDecl>(m_current, IME_IID_CANDIDATE_LIST_BEHAVIOR)) {
        b->SetSelection(index);
        b->Release();
    }
}

// --- profile activation

CTsfProfileSink::~CTsfProfileSink() {
    ASSERT_TEXT(!m_ptm, "m_ptm == NULL");
}

HRESULT CTsfProfileSink::QueryInterface(REFIID riid, void** out) {
    const ImeComEntry entries[] = {{&IID_ITfInputProcessorProfileActivationSink,
                                    static_cast<ITfInputProcessorProfileActivationSink*>(this)}};
    return ImeComQuery(riid, out, entries, 1);
}

// Drops deactivations and categories other than keyboards. The callback's first argument is true
// for a text service and false for a plain keyboard layout.
HRESULT CTsfProfileSink::OnActivated(DWORD type, LANGID language, REFCLSID, REFGUID category, REFGUID profile,
                                     HKL, DWORD flags) {
    if ((flags & TF_IPSINK_FLAG_ACTIVE) && IsEqualGUID(category, GUID_TFCAT_TIP_KEYBOARD))
        m_callback(type != TF_PROFILETYPE_KEYBOARDLAYOUT, language, profile);
    return S_OK;
}

bool CTsfProfileSink::Advise(IUnknown* threadMgr) {
    ASSERT(!m_ptm);
    if (FAILED(threadMgr->QueryInterface(IID_ITfSource, (void**)&m_ptm)))
        return false;
    if (SUCCEEDED(m_ptm->AdviseSink(IID_ITfInputProcessorProfileActivationSink,
                                    static_cast<ITfInputProcessorProfileActivationSink*>(this), &m_cookie)))
        return true;
    ImeComRelease(m_ptm);
    return false;
}

void CTsfProfileSink::Unadvise() {
    if (m_ptm)
        m_ptm->UnadviseSink(m_cookie);
    m_cookie = TF_INVALID_COOKIE;
    ImeComRelease(m_ptm);
}

// --- text edits

CTsfTextEditSink::~CTsfTextEditSink() {
    ASSERT_TEXT(!m_pic, "m_pic == NULL");
}

HRESULT CTsfTextEditSink::QueryInterface(REFIID riid, void** out) {
    const ImeComEntry entries[] = {{&IID_ITfTextEditSink, static_cast<ITfTextEditSink*>(this)}};
    return ImeComQuery(riid, out, entries, 1);
}

// The edit cookie is valid just for the duration of this call, so the callback has to do its
// reading before it returns.
HRESULT CTsfTextEditSink::OnEndEdit(ITfContext* context, TfEditCookie cookie, ITfEditRecord* record) {
    m_callback(m_user, context, cookie, record);
    return S_OK;
}

bool CTsfTextEditSink::Advise(ITfContext* context) {
    ASSERT(!m_pic);
    ITfSource* source = nullptr;
    if (!context || FAILED(context->QueryInterface(IID_ITfSource, (void**)&source)))
        return false;
    HRESULT hr = source->AdviseSink(IID_ITfTextEditSink, static_cast<ITfTextEditSink*>(this), &m_cookie);
    source->Release();
    if (FAILED(hr))
        return false;
    m_pic = context;
    m_pic->AddRef();
    return true;
}

// The context was kept, not its source, so the source is queried again. Even if that fails, the
// context is released and the cookie reset.
void CTsfTextEditSink::Unadvise() {
    if (!m_pic)
        return;
    ITfSource* source = nullptr;
    if (SUCCEEDED(m_pic->QueryInterface(IID_ITfSource, (void**)&source))) {
        source->UnadviseSink(m_cookie);
        source->Release();
    }
    m_cookie = TF_INVALID_COOKIE;
    ImeComRelease(m_pic);
}

// --- compartments

CTsfCompartmentSink::~CTsfCompartmentSink() {
    ASSERT(!m_entries.Count());
}

HRESULT CTsfCompartmentSink::QueryInterface(REFIID riid, void** out) {
    const ImeComEntry entries[] = {{&IID_ITfCompartmentEventSink, static_cast<ITfCompartmentEventSink*>(this)}};
    return ImeComQuery(riid, out, entries, 1);
}

HRESULT CTsfCompartmentSink::OnChange(REFGUID compartment) {
    m_callback(compartment);
    return S_OK;
}

// Keeps one entry per GUID, whatever the owner, so a second call for a GUID replaces the first
// advice. If the manager is found but advising fails, the entry stays without a cookie: Count
// includes it and a later call reuses it.
bool CTsfCompartmentSink::Advise(IUnknown* owner, REFGUID guid) {
    ITfCompartmentMgr* manager = nullptr;
    ITfThreadMgr* threadMgr = nullptr;
    // A thread manager also offers ITfCompartmentMgr for its own compartments, so it is tested for
    // first to reach the global ones. If GetGlobalCompartment fails, there is no second attempt.
    if (SUCCEEDED(owner->QueryInterface(IID_ITfThreadMgr, (void**)&threadMgr))) {
        HRESULT hr = threadMgr->GetGlobalCompartment(&manager);
        threadMgr->Release();
        if (FAILED(hr))
            manager = nullptr;
    } else if (FAILED(owner->QueryInterface(IID_ITfCompartmentMgr, (void**)&manager))) {
        manager = nullptr;
    }
    if (!manager)
        return false;
    Entry* entry = nullptr;
    for (Entry& e : m_entries) {
        if (IsEqualGUID(e.guid, guid))
            entry = &e;
    }
    // The old advice is withdrawn before the pointer is overwritten below; otherwise its reference
    // would leak and the old compartment would go on calling OnChange.
    if (entry) {
        ITfSource* source = nullptr;
        if (entry->compartment && SUCCEEDED(entry->compartment->QueryInterface(IID_ITfSource, (void**)&source))) {
            source->UnadviseSink(entry->cookie);
            source->Release();
        }
        ImeComRelease(entry->compartment);
        entry->cookie = TF_INVALID_COOKIE;
    } else {
        entry = m_entries.Add();
        *entry = {guid, nullptr, TF_INVALID_COOKIE};
    }
    bool ok = false;
    if (SUCCEEDED(manager->GetCompartment(guid, &entry->compartment)) && entry->compartment) {
        ITfSource* source = nullptr;
        if (SUCCEEDED(entry->compartment->QueryInterface(IID_ITfSource, (void**)&source))) {
            ok = SUCCEEDED(source->AdviseSink(IID_ITfCompartmentEventSink,
                                              static_cast<ITfCompartmentEventSink*>(this), &entry->cookie));
            source->Release();
        }
    } else {
        entry->compartment = nullptr;
    }
    if (!ok)
        entry->cookie = TF_INVALID_COOKIE;
    manager->Release();
    return ok;
}

void CTsfCompartmentSink::UnadviseAll() {
    for (Entry& e : m_entries) {
        ITfSource* source = nullptr;
        if (e.compartment && e.cookie != TF_INVALID_COOKIE &&
            SUCCEEDED(e.compartment->QueryInterface(IID_ITfSource, (void**)&source))) {
            source->UnadviseSink(e.cookie);
            source->Release();
        }
        ImeComRelease(e.compartment);
    }
    m_entries.SetCount(0);
}
