// The sinks Text Services calls back: UI elements (candidate lists and
// reading strings drawn by the game), profile activation, text edits and
// compartment changes.
#pragma once

#include "base/os/win32/ime/imetsfdecl.h"
#include "base/os/win32/ime/imetsfstore.h"
#include "base/rtl/array.h"

// Limits on what a candidate list element reports.
const UINT TSF_CAND_MAX = 0x10000;

class CTsfUiElementSink : public ITfUIElementSink {
public:
    // language: the current input language, false when it cannot be read.
    CTsfUiElementSink(const TsfEnv* env, bool (*language)(LANGID*));

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    IME_COM_REFCOUNT();

    HRESULT STDMETHODCALLTYPE BeginUIElement(DWORD id, WINBOOL* show) override;
    HRESULT STDMETHODCALLTYPE UpdateUIElement(DWORD id) override;
    HRESULT STDMETHODCALLTYPE EndUIElement(DWORD id) override;

    // Advises on the thread manager's source; elements are found through it.
    bool Advise(IUnknown* threadMgr);
    void Unadvise();
    // Through the shown candidate list's behaviour.
    void AbortCandidates();
    void SelectCandidate(UINT index);

    bool m_candidateShown = false;
    unsigned m_openCount = 0;
    bool m_readingShown = false;
    unsigned m_listLayout = 0;

private:
    virtual ~CTsfUiElementSink();
    ITfUIElement* GetElement(DWORD id);
    template <class T>
    T* GetElementAs(DWORD id, const IID& iid);
    void UpdateCandidates(ITfCandidateListUIElementDecl* list);
    void UpdateReading(ITfReadingInformationUIElementDecl* reading);

    const TsfEnv* m_env;
    bool (*m_language)(LANGID*);
    ITfUIElementMgr* m_ptm = nullptr;  // held while advised
    ITfSource* m_source = nullptr;
    DWORD m_cookie = TF_INVALID_COOKIE;
    DWORD m_current = 0;
};

// Repaginates a candidate list: pages of 10 when any page holds 10 or more, else 9.
void TsfRepaginate(ITfCandidateListUIElementDecl* list, UINT count);

class CTsfProfileSink : public ITfInputProcessorProfileActivationSink {
public:
    using Callback = void (*)(bool inputProcessor, LANGID language, REFGUID profile);
    explicit CTsfProfileSink(Callback callback) : m_callback(callback) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    IME_COM_REFCOUNT();
    HRESULT STDMETHODCALLTYPE OnActivated(DWORD type, LANGID language, REFCLSID clsid, REFGUID category,
                                          REFGUID profile, HKL layout, DWORD flags) override;
    bool Advise(IUnknown* threadMgr);
    void Unadvise();

private:
    virtual ~CTsfProfileSink();
    Callback m_callback;
    ITfSource* m_ptm = nullptr;
    DWORD m_cookie = TF_INVALID_COOKIE;
};

class CTsfTextEditSink : public ITfTextEditSink {
public:
    using Callback = void (*)(void* user, ITfContext* context, TfEditCookie cookie, ITfEditRecord* record);
    CTsfTextEditSink(Callback callback, void* user) : m_callback(callback), m_user(user) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    IME_COM_REFCOUNT();
    HRESULT STDMETHODCALLTYPE OnEndEdit(ITfContext* context, TfEditCookie cookie, ITfEditRecord* record) override;
    bool Advise(ITfContext* context);
    void Unadvise();

private:
    virtual ~CTsfTextEditSink();
    Callback m_callback;
    void* m_user;
    ITfContext* m_pic = nullptr;
    DWORD m_cookie = TF_INVALID_COOKIE;
};

class CTsfCompartmentSink : public ITfCompartmentEventSink {
public:
    using Callback = void (*)(REFGUID compartment);
    explicit CTsfCompartmentSink(Callback callback) : m_callback(callback) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    IME_COM_REFCOUNT();
    HRESULT STDMETHODCALLTYPE OnChange(REFGUID compartment) override;
    // owner: a thread manager (its global compartments) or an object with compartments.
    bool Advise(IUnknown* owner, REFGUID compartment);
    void UnadviseAll();
    unsigned Count() const { return m_entries.Count(); }

private:
    virtual ~CTsfCompartmentSink();
    struct Entry {
        GUID guid;
        ITfCompartment* compartment;
        DWORD cookie;
    };
    Callback m_callback;
    TArray<Entry> m_entries{10};
};

// Reads the display attributes of what the edit changed into the store's
// composition characters. resolve turns a property value into an attribute
// (0-6); false when it cannot.
using TsfAttrResolver = bool (*)(const VARIANT& value, uint32_t* attribute);
void TsfReadAttributes(CTsfTextStore* store, ITfContext* context, TfEditCookie cookie, ITfEditRecord* record,
                       TsfAttrResolver resolve);
