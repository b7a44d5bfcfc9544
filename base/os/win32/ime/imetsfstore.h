// The text store Text Services edits: a copy of the focused edit control's
// text and selection, with the composition the input method is making in it.
#pragma once

#include "base/os/win32/ime/imeblock.h"
#include "base/os/win32/ime/imetsfdecl.h"
#include "base/rtl/array.h"

// The client's flags the store and the sinks look at.
struct TsfEnv {
    HWND window;
    bool enabled;
    bool gameDrawsUi;
    bool shuttingDown;
};

// Two Text Services interfaces on one object. The destructor is private, so code outside the class
// can neither delete a store nor put one on the stack; its life is a matter of references. Text
// Services may read or change the copy only under a lock it asked for, and the program's side goes
// through the same lock.
class CTsfTextStore : public ITextStoreACP, public ITfContextOwnerCompositionSink {
public:
    CTsfTextStore(HWND window, TfGuidAtom modeBias, const TsfEnv* env);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    // Each base brings its own IUnknown. One set of overrides serves both, so there is a single
    // count whichever interface a caller holds. A cast to IUnknown has to go through one chosen
    // base, as a direct one is ambiguous.
    IME_COM_REFCOUNT();

    // ITextStoreACP
    HRESULT STDMETHODCALLTYPE AdviseSink(REFIID riid, IUnknown* unknown, DWORD mask) override;
    HRESULT STDMETHODCALLTYPE UnadviseSink(IUnknown* unknown) override;
    // Two results come back: the return value for the request itself and *session for the outcome
    // of the locked session.
    HRESULT STDMETHODCALLTYPE RequestLock(DWORD flags, HRESULT* session) override;
    HRESULT STDMETHODCALLTYPE GetStatus(TS_STATUS* status) override;
    HRESULT STDMETHODCALLTYPE QueryInsert(LONG start, LONG end, ULONG chars, LONG* resultStart,
                                          LONG* resultEnd) override;
    HRESULT STDMETHODCALLTYPE GetSelection(ULONG index, ULONG count, TS_SELECTION_ACP* selection,
                                           ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE SetSelection(ULONG count, const TS_SELECTION_ACP* selection) override;
    HRESULT STDMETHODCALLTYPE GetText(LONG start, LONG end, WCHAR* plain, ULONG plainReq, ULONG* plainRet,
                                      TS_RUNINFO* runs, ULONG runsReq, ULONG* runsRet, LONG* next) override;
    HRESULT STDMETHODCALLTYPE SetText(DWORD flags, LONG start, LONG end, const WCHAR* text, ULONG chars,
                                      TS_TEXTCHANGE* change) override;
    HRESULT STDMETHODCALLTYPE GetFormattedText(LONG start, LONG end, IDataObject** data) override;
    HRESULT STDMETHODCALLTYPE GetEmbedded(LONG, REFGUID, REFIID, IUnknown**) override;
    HRESULT STDMETHODCALLTYPE QueryInsertEmbedded(const GUID*, const FORMATETC*, WINBOOL* insertable) override;
    HRESULT STDMETHODCALLTYPE InsertEmbedded(DWORD, LONG, LONG, IDataObject*, TS_TEXTCHANGE*) override;
    HRESULT STDMETHODCALLTYPE InsertTextAtSelection(DWORD flags, const WCHAR* text, ULONG chars, LONG* start,
                                                    LONG* end, TS_TEXTCHANGE* change) override;
    HRESULT STDMETHODCALLTYPE InsertEmbeddedAtSelection(DWORD, IDataObject*, LONG*, LONG*, TS_TEXTCHANGE*) override;
    HRESULT STDMETHODCALLTYPE RequestSupportedAttrs(DWORD flags, ULONG count, const TS_ATTRID* ids) override;
    HRESULT STDMETHODCALLTYPE RequestAttrsAtPosition(LONG pos, ULONG count, const TS_ATTRID* ids,
                                                     DWORD flags) override;
    HRESULT STDMETHODCALLTYPE RequestAttrsTransitioningAtPosition(LONG, ULONG, const TS_ATTRID*, DWORD) override;
    HRESULT STDMETHODCALLTYPE FindNextAttrTransition(LONG, LONG, ULONG, const TS_ATTRID*, DWORD, LONG*, WINBOOL*,
                                                     LONG*) override;
    HRESULT STDMETHODCALLTYPE RetrieveRequestedAttrs(ULONG count, TS_ATTRVAL* values, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE GetEndACP(LONG* acp) override;
    HRESULT STDMETHODCALLTYPE GetActiveView(TsViewCookie* view) override;
    HRESULT STDMETHODCALLTYPE GetACPFromPoint(TsViewCookie, const POINT*, DWORD, LONG*) override;
    HRESULT STDMETHODCALLTYPE GetTextExt(TsViewCookie view, LONG start, LONG end, RECT* rect,
                                         WINBOOL* clipped) override;
    HRESULT STDMETHODCALLTYPE GetScreenExt(TsViewCookie view, RECT* rect) override;
    HRESULT STDMETHODCALLTYPE GetWnd(TsViewCookie view, HWND* window) override;

    // ITfContextOwnerCompositionSink
    HRESULT STDMETHODCALLTYPE OnStartComposition(ITfCompositionView* view, WINBOOL* ok) override;
    HRESULT STDMETHODCALLTYPE OnUpdateComposition(ITfCompositionView* view, ITfRange* rangeNew) override;
    HRESULT STDMETHODCALLTYPE OnEndComposition(ITfCompositionView* view) override;

    // The program's side: each takes a read-write lock unless one is held
    // (then it does nothing) and serves what waited for the lock.
    void ProgramSetText(const wchar_t text[], unsigned count);
    // The caret comes first, ahead of start and end. All three have the same type, so arguments in
    // the wrong order still compile.
    void ProgramSetSelection(unsigned caret, unsigned start, unsigned end);
    // Only stores the rectangle: it takes no lock and tells the sink nothing.
    void SetTextRect(const RECT& rect) { m_rect = rect; }
    bool IsLocked() const { return m_locked; }
    bool HasSink() const { return m_sink != nullptr; }
    // The array holds the text with its terminating null, so "abc" is four elements and gives 3.
    // The terminator has to be there even for empty text: the subtraction is unsigned and would
    // wrap on a count of 0.
    unsigned Length() const { return m_text.Count() - 1; }
    // The composition block of the store now (see the edit sink).
    void* BuildCompositionBlock() const;
    // Attribute of a composition character at a text position (below IME_CLAUSE_MAX).
    void SetAttribute(unsigned position, uint32_t attribute);

    // State (the client's own files read it).
    TArray<wchar_t> m_text{256};
    LONG m_selStart = 0;
    LONG m_selEnd = 0;
    LONG m_activeEnd = 0;
    bool m_interim = false;
    RECT m_rect = {};
    bool m_composing = false;
    // Room for IME_STRING_MAX characters and a terminating null.
    wchar_t m_comp[IME_STRING_MAX + 1] = {};
    unsigned m_compLength = 0;
    LONG m_compStart = 0;
    LONG m_compEnd = 0;
    bool m_attrPresent = false;
    // One byte an entry, while SetAttribute takes 32 bits, so an attribute has to fit in eight
    // bits to be kept whole.
    uint8_t m_attrs[IME_CLAUSE_MAX] = {};
    ITfContext* m_context = nullptr;  // not owned
    TfEditCookie m_editCookie = 0;

private:
    virtual ~CTsfTextStore();
    // Every needed bit must be held. A read-write lock (6) passes a check for read (2), as 6 & 2
    // is 2; a read lock fails a check for read-write, as 2 & 6 is 2 and not 6. m_locked comes
    // first, so flags left from an earlier lock grant nothing.
    bool HasLock(DWORD needed) const { return m_locked && (m_lockFlags & needed) == needed; }
    void Unlock();
    // Returns nothing, so a caller with an HRESULT to answer has to check its lock and range
    // before the call.
    void ReplaceRange(LONG start, LONG end, const WCHAR* text, ULONG chars);
    void MarkAttrs(ULONG count, const TS_ATTRID* ids);
    bool RangeText(LONG start, LONG end, LONG* from, LONG* to) const;

    // An attribute query comes in two calls: one names the attributes, and a later
    // RetrieveRequestedAttrs collects them. The flag carries the request from the first to the
    // second.
    struct Attr {
        bool requested;
        const GUID* id;
        VARTYPE type;
        LONG value;
    };

    HWND m_window;
    // Kept as a pointer, so a change of the client's flags shows here at once; the TsfEnv has to
    // outlive the store's use of it.
    const TsfEnv* m_env;
    bool m_locked = false;
    DWORD m_lockFlags = 0;
    bool m_pendingWrite = false;
    bool m_layoutChanged = false;
    ITextStoreACPSink* m_sink = nullptr;
    ITextStoreACPServices* m_services = nullptr;
    // COM promises equal pointers for the same object only through IUnknown, so this pointer, not
    // m_sink, can tell whether two sinks are one object.
    IUnknown* m_sinkIdentity = nullptr;
    DWORD m_sinkMask = 0;
    Attr m_supported[3];
};

// Largest text the store takes from an input method in one insertion.
const ULONG TSF_INSERT_MAX = 0x10000;

// The prepared kind 11 or kind 8 record, posted as OS_WM_IME_MSG.
void TsfPostPrepared(HWND window, unsigned kind, int x, unsigned value, unsigned flags);
