// Text Services interfaces and identifiers the platform headers lack, and the
// small COM helpers the client's objects share.
#pragma once

#include <windows.h>
#include <msctf.h>
#include <textstor.h>

// Only declared here. Each identifier needs a single definition in one source file of the program.
extern const GUID IME_GUID_COMPARTMENT_CONVERSION;  // keyboard input-mode conversion compartment
extern const GUID IME_GUID_PROP_MODEBIAS;
extern const GUID IME_GUID_TEXT_ORIENTATION;
extern const GUID IME_GUID_TEXT_VERTICALWRITING;
extern const IID IME_IID_CANDIDATE_LIST_ELEMENT;
extern const IID IME_IID_CANDIDATE_LIST_BEHAVIOR;
extern const IID IME_IID_READING_ELEMENT;
extern const CLSID IME_CLSID_THREAD_MGR;

// A candidate list shown by an input method.
struct ITfCandidateListUIElementDecl : public ITfUIElement {
    // These methods are called through the input method's own function table, so their order and
    // signatures must match the system interface exactly. Never reorder, insert or drop one, even
    // if it is unused.
    virtual HRESULT STDMETHODCALLTYPE GetUpdatedFlags(DWORD* flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDocumentMgr(ITfDocumentMgr** documentMgr) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCount(UINT* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSelection(UINT* index) = 0;
    // The caller owns the returned string and frees it with SysFreeString.
    virtual HRESULT STDMETHODCALLTYPE GetString(UINT index, BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPageIndex(UINT* index, UINT size, UINT* pageCount) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPageIndex(UINT* index, UINT pageCount) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPage(UINT* page) = 0;
};

// Extends the list interface, so its three methods must stay behind all the inherited ones. An
// element may lack it, so ask with QueryInterface instead of casting.
struct ITfCandidateListUIElementBehaviorDecl : public ITfCandidateListUIElementDecl {
    virtual HRESULT STDMETHODCALLTYPE SetSelection(UINT index) = 0;
    virtual HRESULT STDMETHODCALLTYPE Finalize() = 0;
    virtual HRESULT STDMETHODCALLTYPE Abort() = 0;
};

// Derives from ITfUIElement directly, not from the candidate list, so the two kinds of element
// cannot stand in for each other. Method order is fixed here too.
struct ITfReadingInformationUIElementDecl : public ITfUIElement {
    virtual HRESULT STDMETHODCALLTYPE GetUpdatedFlags(DWORD* flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetContext(ITfContext** context) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetString(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMaxReadingStringLength(UINT* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetErrorIndex(UINT* index) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsVerticalOrderPreferred(BOOL* vertical) = 0;
};

// QueryInterface over a list of {interface id, pointer}; IUnknown is the first.
struct ImeComEntry {
    const IID* iid;
    // Must already be cast to the interface that iid names. With several base classes their
    // addresses differ, and a void pointer can no longer be adjusted.
    void* object;
};
// count must be the number of entries, as the array does not carry its length.
HRESULT ImeComQuery(REFIID riid, void** out, const ImeComEntry entries[], unsigned count);

// Takes the pointer by reference and clears it, so a second call on the same variable does
// nothing.
template <class T>
void ImeComRelease(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// Reference counting from 1, deleted at 0.
#define IME_COM_REFCOUNT()                                           \
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }   \
    ULONG STDMETHODCALLTYPE Release() override {                     \
        ULONG refs = --m_refs;                                       \
        if (!refs)                                                   \
            delete this;                                             \
        return refs;                                                 \
    }                                                                \
    ULONG m_refs = 1
