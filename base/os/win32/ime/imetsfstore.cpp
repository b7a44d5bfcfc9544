// The Text Services text store: lock model, text, selection, attributes and
// composition tracking.
#include "base/os/win32/ime/imetsfstore.h"

#include <olectl.h>

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/ime/imeint.h"
#include "base/os/win32/ime/imetsfdata.h"
#include "base/os/win32/osmsg.h"

namespace {

LONG Clamp(LONG value, LONG length) {
    return value < 0 ? 0 : (value > length ? length : value);
}

// Start and length of a range in character positions.
bool RangeExtent(ITfRange* range, LONG* start, LONG* length) {
    // A plain ITfRange does not give character positions, ITfRangeACP does. Negative values count
    // as failure, so callers may convert the results to unsigned.
    ITfRangeACP* acp = nullptr;
    if (!range || FAILED(range->QueryInterface(IID_ITfRangeACP, (void**)&acp)))
        return false;
    HRESULT hr = acp->GetExtent(start, length);
    acp->Release();
    return SUCCEEDED(hr) && *start >= 0 && *length >= 0;
}

bool ViewExtent(ITfCompositionView* view, LONG* start, LONG* length) {
    ITfRange* range = nullptr;
    if (!view || FAILED(view->GetRange(&range)) || !range)
        return false;
    bool ok = RangeExtent(range, start, length);
    range->Release();
    return ok;
}

}  // namespace

// The record is allocated zeroed, so fields of OsMsg not set here are 0. It is handed to
// ImePostRecord and not freed here.
void TsfPostPrepared(HWND window, unsigned kind, int x, unsigned value, unsigned flags) {
    OsMsg* msg = (OsMsg*)ALLOCZERO(sizeof(OsMsg));
    msg->kind = kind;
    msg->x = x;
    msg->value = value;
    msg->flags = flags;
    ImePostRecord(window, OS_WM_IME_MSG, msg);
}

CTsfTextStore::CTsfTextStore(HWND window, TfGuidAtom modeBias, const TsfEnv* env)
    : m_window(window), m_env(env) {
    ASSERT(env);
    // m_text ends in a zero unit from the start. ReplaceRange moves that unit with the tail and
    // ProgramSetText adds it anew, so positions up to the text length stay inside the array.
    m_text.Add(0);
    m_supported[0] = {false, &IME_GUID_PROP_MODEBIAS, VT_I4, (LONG)modeBias};
    m_supported[1] = {false, &IME_GUID_TEXT_ORIENTATION, VT_I4, 0};
    m_supported[2] = {false, &IME_GUID_TEXT_VERTICALWRITING, VT_BOOL, VARIANT_FALSE};
}

CTsfTextStore::~CTsfTextStore() {
    ImeComRelease(m_sink);
    ImeComRelease(m_services);
    ImeComRelease(m_sinkIdentity);
}

HRESULT CTsfTextStore::QueryInterface(REFIID riid, void** out) {
    const ImeComEntry entries[] = {
        {&IID_ITextStoreACP, static_cast<ITextStoreACP*>(this)},
        {&IID_ITfContextOwnerCompositionSink, static_cast<ITfContextOwnerCompositionSink*>(this)},
    };
    return ImeComQuery(riid, out, entries, 2);
}

// Holds one sink at a time. COM guarantees the same IUnknown pointer for the same object, so
// identities are compared: the known sink just gets a new mask, another one is refused until
// UnadviseSink.
HRESULT CTsfTextStore::AdviseSink(REFIID riid, IUnknown* unknown, DWORD mask) {
    if (!IsEqualIID(riid, IID_ITextStoreACPSink) || !unknown)
        return E_INVALIDARG;
    IUnknown* identity = nullptr;
    if (FAILED(unknown->QueryInterface(IID_IUnknown, (void**)&identity)))
        return E_INVALIDARG;
    if (m_sinkIdentity == identity) {
        identity->Release();
        m_sinkMask = mask;
        return S_OK;
    }
    if (m_sink) {
        identity->Release();
        return CONNECT_E_ADVISELIMIT;
    }
    if (FAILED(unknown->QueryInterface(IID_ITextStoreACPSink, (void**)&m_sink))) {
        identity->Release();
        return E_INVALIDARG;
    }
    m_sinkIdentity = identity;
    m_sinkMask = mask;
    // The services interface is optional; a sink without it is still accepted.
    if (FAILED(m_sink->QueryInterface(IID_ITextStoreACPServices, (void**)&m_services)))
        m_services = nullptr;
    return S_OK;
}

HRESULT CTsfTextStore::UnadviseSink(IUnknown* unknown) {
    IUnknown* identity = nullptr;
    if (!unknown || FAILED(unknown->QueryInterface(IID_IUnknown, (void**)&identity)))
        return CONNECT_E_NOCONNECTION;
    bool held = identity == m_sinkIdentity && m_sink;
    identity->Release();
    if (!held)
        return CONNECT_E_NOCONNECTION;
    ImeComRelease(m_sink);
    ImeComRelease(m_services);
    ImeComRelease(m_sinkIdentity);
    m_sinkMask = 0;
    return S_OK;
}

// Grants the lock by calling the sink, which does its work inside OnLockGranted; the lock ends
// when that returns. The function result tells whether the request was handled, *session how the
// session itself went.
HRESULT CTsfTextStore::RequestLock(DWORD flags, HRESULT* session) {
    if (!m_sink)
        return E_UNEXPECTED;
    if (!session)
        return E_INVALIDARG;
    if (!m_locked) {
        m_locked = true;
        m_lockFlags = flags & TS_LF_READWRITE;
        AddRef();  // the sink may let go of the store while it holds the lock
        *session = m_sink->OnLockGranted(flags & TS_LF_READWRITE);
        Unlock();
        Release();
        return S_OK;
    }
    // A nested synchronous request cannot be met while the lock is held. The one nested request
    // that is queued is an upgrade from read to write: it answers TS_S_ASYNC, and Unlock runs it
    // once the read session has ended.
    if (flags & TS_LF_SYNC) {
        *session = TS_E_SYNCHRONOUS;
        return S_OK;
    }
    if ((flags & TS_LF_READWRITE) == TS_LF_READWRITE && m_lockFlags == TS_LF_READ) {
        m_pendingWrite = true;
        *session = TS_S_ASYNC;
        return S_OK;
    }
    return E_FAIL;
}

// The lock state is cleared first, because RequestLock would otherwise treat the queued write as
// nested. m_pendingWrite is cleared before the call too, so that the session can queue another
// one.
void CTsfTextStore::Unlock() {
    m_locked = false;
    m_lockFlags = 0;
    if (m_pendingWrite) {
        m_pendingWrite = false;
        HRESULT session;
        RequestLock(TS_LF_READWRITE, &session);
    }
    // A queued write has gone through its own Unlock by now, and its layout change is then already
    // reported. Clearing the flag before the call lets edits made from OnLayoutChange set it
    // again. Without a sink it stays set.
    if (m_layoutChanged && m_sink) {
        m_layoutChanged = false;
        m_sink->OnLayoutChange(TS_LC_CHANGE, 0);
    }
}

HRESULT CTsfTextStore::GetStatus(TS_STATUS* status) {
    if (!status)
        return E_INVALIDARG;
    status->dwDynamicFlags = 0;
    status->dwStaticFlags = TS_SS_REGIONS;
    return S_OK;
}

HRESULT CTsfTextStore::QueryInsert(LONG start, LONG end, ULONG, LONG* resultStart, LONG* resultEnd) {
    if (!resultStart || !resultEnd || start < 0 || start > end || end > (LONG)Length())
        return E_INVALIDARG;
    *resultStart = start;
    *resultEnd = end;
    return S_OK;
}

HRESULT CTsfTextStore::GetSelection(ULONG index, ULONG count, TS_SELECTION_ACP* selection, ULONG* fetched) {
    if (!selection || !fetched)
        return E_INVALIDARG;
    *fetched = 0;
    if (!HasLock(TS_LF_READ))
        return TS_E_NOLOCK;
    if (index != 0 && index != 1 && index != (ULONG)TS_DEFAULT_SELECTION)
        return E_INVALIDARG;
    if (!count)
        return S_OK;
    selection->acpStart = m_selStart;
    selection->acpEnd = m_selEnd;
    selection->style.fInterimChar = m_interim;
    // For an empty selection both ends are equal and the answer is TS_AE_START.
    selection->style.ase = m_interim ? TS_AE_NONE : (m_activeEnd == m_selStart ? TS_AE_START : TS_AE_END);
    *fetched = 1;
    return S_OK;
}

// Any lock is enough, even a read lock. Positions are clamped to the text, and a reversed pair
// collapses onto its start: 8 and 3 in a text of 10 become 8 and 8.
HRESULT CTsfTextStore::SetSelection(ULONG count, const TS_SELECTION_ACP* selection) {
    if (!count || !selection)
        return E_INVALIDARG;
    if (!m_locked)
        return TS_E_NOLOCK;
    LONG length = (LONG)Length();
    m_selStart = Clamp(selection->acpStart, length);
    m_selEnd = Clamp(selection->acpEnd, length);
    if (m_selEnd < m_selStart)
        m_selEnd = m_selStart;
    m_interim = selection->style.fInterimChar != 0;
    m_activeEnd = selection->style.ase == TS_AE_START && !m_interim ? m_selStart : m_selEnd;
    // While composing, the selection moves with the input method's own text, so the window is not
    // told.
    if (!m_composing && m_env->enabled && !m_env->shuttingDown)
        TsfPostPrepared(m_window, OS_MSG_IME_SELECTION, m_activeEnd, (unsigned)m_selStart, (unsigned)m_selEnd);
    return S_OK;
}

// An end before start, such as -1, means the end of the text: in a text of 12, start 4 and end -1
// give 4 to 12. A bad start fails, but an end that is too large is cut.
bool CTsfTextStore::RangeText(LONG start, LONG end, LONG* from, LONG* to) const {
    LONG length = (LONG)Length();
    if (start < 0 || start > length)
        return false;
    if (end < start || end > length)
        end = length;
    *from = start;
    *to = end;
    return true;
}

// Copies what fits and leaves the rest to another call from *next. In a text of 12, start 4, end
// -1 and room for 5 units return 5 and set *next to 9. The copy has no terminator.
HRESULT CTsfTextStore::GetText(LONG start, LONG end, WCHAR* plain, ULONG plainReq, ULONG* plainRet,
                               TS_RUNINFO* runs, ULONG runsReq, ULONG* runsRet, LONG* next) {
    if (!plainRet || !runsRet || !next)
        return E_INVALIDARG;
    *plainRet = *runsRet = 0;
    if (!HasLock(TS_LF_READ))
        return TS_E_NOLOCK;
    LONG from, to;
    if (!RangeText(start, end, &from, &to))
        return TS_E_INVALIDPOS;
    ULONG count = (ULONG)(to - from);
    if (count > plainReq)
        count = plainReq;
    if (plain)
        memcpy(plain, m_text.Ptr() + from, count * sizeof(WCHAR));
    else
        count = 0;
    *plainRet = count;
    if (runs && runsReq && count) {
        runs[0].uCount = count;
        runs[0].type = TS_RT_PLAIN;
        *runsRet = 1;
    }
    *next = from + (LONG)count;
    return S_OK;
}

// Turns the range into the selection and lets InsertTextAtSelection replace it, so the selection
// covers the new text afterwards. TS_IAS_NOQUERY means that the two result positions are not
// written, and they are not read here.
HRESULT CTsfTextStore::SetText(DWORD flags, LONG start, LONG end, const WCHAR* text, ULONG chars,
                               TS_TEXTCHANGE* change) {
    (void)flags;
    if (!HasLock(TS_LF_READWRITE))
        return TS_E_NOLOCK;
    LONG length = (LONG)Length();
    m_selStart = Clamp(start, length);
    m_selEnd = Clamp(end, length);
    if (m_selEnd < m_selStart)
        m_selEnd = m_selStart;
    m_interim = false;
    LONG resultStart, resultEnd;
    return InsertTextAtSelection(TS_IAS_NOQUERY, text, chars, &resultStart, &resultEnd, change);
}

HRESULT CTsfTextStore::GetFormattedText(LONG start, LONG end, IDataObject** data) {
    if (!data)
        return E_INVALIDARG;
    *data = nullptr;
    if (!HasLock(TS_LF_READ))
        return TS_E_NOLOCK;
    LONG from, to;
    if (!RangeText(start, end, &from, &to))
        return TS_E_INVALIDPOS;
    *data = TsfDataObjectCreate(m_text.Ptr() + from, (unsigned)(to - from));
    return *data ? S_OK : E_OUTOFMEMORY;
}

HRESULT CTsfTextStore::GetEmbedded(LONG, REFGUID, REFIID, IUnknown**) {
    return E_NOTIMPL;
}

HRESULT CTsfTextStore::QueryInsertEmbedded(const GUID*, const FORMATETC*, WINBOOL* insertable) {
    if (!insertable)
        return E_INVALIDARG;
    *insertable = FALSE;
    return S_OK;
}

HRESULT CTsfTextStore::InsertEmbedded(DWORD, LONG, LONG, IDataObject*, TS_TEXTCHANGE*) {
    return E_NOTIMPL;
}

// Grows before the move and shrinks after it, so the tail is inside the array both times.
// Replacing 1 to 3 of "hello" by 4 units takes 6 units to 8 and moves three, the terminator
// included, from 3 to 5. p is taken after growing, which may move the buffer.
void CTsfTextStore::ReplaceRange(LONG start, LONG end, const WCHAR* text, ULONG chars) {
    unsigned oldCount = m_text.Count();
    unsigned newCount = oldCount - (unsigned)(end - start) + chars;
    if (newCount > oldCount)
        m_text.SetCount(newCount);
    wchar_t* p = m_text.Ptr();
    memmove(p + start + chars, p + end, (oldCount - (unsigned)end) * sizeof(wchar_t));
    if (chars)
        memcpy(p + start, text, chars * sizeof(wchar_t));
    if (newCount < oldCount)
        m_text.SetCount(newCount);
    m_layoutChanged = true;
}

// Query-only needs any lock and changes nothing; an insertion needs the write lock. The inserted
// text stays selected: replacing 1 to 3 by 4 units leaves 1 to 5 selected, and change reports
// start 1, old end 3, new end 5.
HRESULT CTsfTextStore::InsertTextAtSelection(DWORD flags, const WCHAR* text, ULONG chars, LONG* start, LONG* end,
                                             TS_TEXTCHANGE* change) {
    if ((flags & TS_IAS_NOQUERY) && !text && chars)
        return E_INVALIDARG;
    if ((flags & TS_IAS_QUERYONLY) && (flags & TS_IAS_NOQUERY))
        return E_INVALIDARG;
    if (!(flags & TS_IAS_NOQUERY) && (!start || !end))
        return E_INVALIDARG;
    if (!m_locked)
        return TS_E_NOLOCK;
    if (flags & TS_IAS_QUERYONLY) {
        *start = m_selStart;
        *end = m_selEnd;
        return S_OK;
    }
    if (!HasLock(TS_LF_READWRITE))
        return TS_E_NOLOCK;
    if ((!text && chars) || chars > TSF_INSERT_MAX)
        return E_INVALIDARG;
    LONG oldStart = m_selStart, oldEnd = m_selEnd;
    ReplaceRange(oldStart, oldEnd, text, chars);
    m_selEnd = oldStart + (LONG)chars;
    if (!(flags & TS_IAS_NOQUERY)) {
        *start = m_selStart;
        *end = m_selEnd;
    }
    if (change) {
        change->acpStart = oldStart;
        change->acpOldEnd = oldEnd;
        change->acpNewEnd = m_selEnd;
    }
    return S_OK;
}

HRESULT CTsfTextStore::InsertEmbeddedAtSelection(DWORD, IDataObject*, LONG*, LONG*, TS_TEXTCHANGE*) {
    return E_NOTIMPL;
}

// A new request replaces the previous one instead of adding to it. Unknown ids are ignored, and
// null ids clear all marks.
void CTsfTextStore::MarkAttrs(ULONG count, const TS_ATTRID* ids) {
    for (Attr& attr : m_supported)
        attr.requested = false;
    for (ULONG i = 0; ids && i < count; ++i) {
        for (Attr& attr : m_supported) {
            if (IsEqualGUID(ids[i], *attr.id))
                attr.requested = true;
        }
    }
}

HRESULT CTsfTextStore::RequestSupportedAttrs(DWORD, ULONG count, const TS_ATTRID* ids) {
    MarkAttrs(count, ids);
    return S_OK;
}

// The marks are cleared before the position is checked, so after a failure RetrieveRequestedAttrs
// returns nothing left over from an earlier request.
HRESULT CTsfTextStore::RequestAttrsAtPosition(LONG pos, ULONG count, const TS_ATTRID* ids, DWORD) {
    for (Attr& attr : m_supported)
        attr.requested = false;
    if (pos < 0 || pos > (LONG)Length())
        return TS_E_INVALIDPOS;
    MarkAttrs(count, ids);
    return S_OK;
}

HRESULT CTsfTextStore::RequestAttrsTransitioningAtPosition(LONG, ULONG, const TS_ATTRID*, DWORD) {
    return E_NOTIMPL;
}

HRESULT CTsfTextStore::FindNextAttrTransition(LONG, LONG, ULONG, const TS_ATTRID*, DWORD, LONG*, WINBOOL*, LONG*) {
    return E_NOTIMPL;
}

// Hands out each requested attribute once. If values is too small, the rest keep their mark for
// the next call: with three requested and room for two, the third comes next time.
HRESULT CTsfTextStore::RetrieveRequestedAttrs(ULONG count, TS_ATTRVAL* values, ULONG* fetched) {
    if (!fetched || (count && !values))
        return E_INVALIDARG;
    ULONG n = 0;
    for (Attr& attr : m_supported) {
        if (!attr.requested || n >= count)
            continue;
        TS_ATTRVAL& value = values[n++];
        value.idAttr = *attr.id;
        value.dwOverlapId = 0;
        VariantInit(&value.varValue);
        value.varValue.vt = attr.type;
        if (attr.type == VT_BOOL)
            value.varValue.boolVal = (VARIANT_BOOL)attr.value;
        else
            value.varValue.lVal = attr.value;
        attr.requested = false;
    }
    *fetched = n;
    return S_OK;
}

HRESULT CTsfTextStore::GetEndACP(LONG* acp) {
    if (!acp)
        return E_INVALIDARG;
    if (!m_locked)
        return TS_E_NOLOCK;
    *acp = m_selEnd;
    return S_OK;
}

// The store has a single view with cookie 0; the methods that use a view cookie refuse any other.
HRESULT CTsfTextStore::GetActiveView(TsViewCookie* view) {
    if (!view)
        return E_INVALIDARG;
    *view = 0;
    return S_OK;
}

HRESULT CTsfTextStore::GetACPFromPoint(TsViewCookie, const POINT*, DWORD, LONG*) {
    return E_NOTIMPL;
}

// m_rect is in client coordinates, while the caller expects screen coordinates. In a client area
// of 800 by 600, a rectangle from 780,590 to 860,620 is cut to 780,590 to 800,600 and reported as
// clipped before it is mapped.
HRESULT CTsfTextStore::GetTextExt(TsViewCookie view, LONG, LONG, RECT* rect, WINBOOL* clipped) {
    if (view || !rect || !clipped)
        return E_INVALIDARG;
    if (!m_window)
        return E_FAIL;
    if (!HasLock(TS_LF_READ))
        return TS_E_NOLOCK;
    RECT client;
    if (!GetClientRect(m_window, &client))
        return E_FAIL;
    RECT text = m_rect;
    *clipped = FALSE;
    if (text.left < client.left || text.top < client.top || text.right > client.right ||
        text.bottom > client.bottom) {
        IntersectRect(&text, &text, &client);
        *clipped = TRUE;
    }
    MapWindowPoints(m_window, HWND_DESKTOP, (POINT*)&text, 2);
    *rect = text;
    return S_OK;
}

HRESULT CTsfTextStore::GetScreenExt(TsViewCookie view, RECT* rect) {
    if (view || !rect)
        return E_INVALIDARG;
    if (!m_window || !GetClientRect(m_window, rect))
        return E_FAIL;
    MapWindowPoints(m_window, HWND_DESKTOP, (POINT*)rect, 2);
    return S_OK;
}

HRESULT CTsfTextStore::GetWnd(TsViewCookie view, HWND* window) {
    if (view || !window)
        return E_INVALIDARG;
    *window = m_window;
    return S_OK;
}

HRESULT CTsfTextStore::OnStartComposition(ITfCompositionView*, WINBOOL* ok) {
    if (ok)
        *ok = TRUE;
    // A further start during a composition is accepted but leaves its attributes and interim state
    // alone.
    if (!m_composing) {
        m_composing = true;
        m_attrPresent = false;
        m_interim = false;
    }
    return S_OK;
}

HRESULT CTsfTextStore::OnUpdateComposition(ITfCompositionView* view, ITfRange* rangeNew) {
    LONG ownStart = 0, ownLength = 0, newStart = 0, newLength = 0;
    if (!ViewExtent(view, &ownStart, &ownLength) || !RangeExtent(rangeNew, &newStart, &newLength))
        return S_OK;
    // The composition has lost its front part, which is now plain text, so an active end inside
    // that part moves to the new start. With the old range 0 to 10, the new one 4 to 10 and the
    // active end at 2, it becomes 4.
    if (ownStart < newStart && newLength < ownLength && m_activeEnd < newStart)
        m_activeEnd = newStart;
    LONG length = (LONG)Length();
    LONG from = Clamp(newStart, length);
    // The range may reach past the stored text: with 20 units, a start of 15 and a length of 10,
    // count is 5. The limit IME_STRING_MAX leaves m_comp to need one more unit for the terminator.
    unsigned count = (unsigned)(length - from);
    if (count > (unsigned)newLength)
        count = (unsigned)newLength;
    if (count > IME_STRING_MAX)
        count = IME_STRING_MAX;
    // Comparing with count first keeps memcmp inside the stored text.
    if ((unsigned)newLength == m_compLength && m_compLength <= count &&
        !memcmp(m_comp, m_text.Ptr() + from, m_compLength * sizeof(wchar_t)))
        return S_OK;
    memcpy(m_comp, m_text.Ptr() + from, count * sizeof(wchar_t));
    m_comp[count] = 0;
    m_compLength = count;
    m_compStart = from;
    m_compEnd = from + (LONG)count;
    return S_OK;
}

// The text itself stays in the store; just the composition state is dropped. If the range can be
// read, it collapses to its end, and a range that is not empty also moves the active end to the
// selection end.
HRESULT CTsfTextStore::OnEndComposition(ITfCompositionView* view) {
    LONG start = 0, length = 0;
    if (ViewExtent(view, &start, &length)) {
        if (length > 0)
            m_activeEnd = m_selEnd;
        m_compStart = m_compEnd = start + length;
    }
    m_composing = false;
    m_comp[0] = 0;
    m_compLength = 0;
    m_attrPresent = false;
    m_interim = false;
    return S_OK;
}

// Replaces the text from the program's side. count includes the terminator: 6 for "hello" copies 5
// units and adds a zero, and 0 empties the text. During a Text Services lock the call is ignored,
// as the sink relies on the text it is working on.
void CTsfTextStore::ProgramSetText(const wchar_t text[], unsigned count) {
    ASSERT(text || !count);
    if (m_locked)
        return;
    m_locked = true;
    m_lockFlags = TS_LF_READWRITE;
    m_text.Assign(text, count ? count - 1 : 0);  // the last unit is the terminator
    m_text.Add(0);
    LONG length = (LONG)Length();
    m_selStart = Clamp(m_selStart, length);
    m_selEnd = Clamp(m_selEnd, length);
    m_activeEnd = Clamp(m_activeEnd, length);
    m_layoutChanged = true;
    // Unlock may call the sink, which could drop its last reference to the store, so one is held
    // across it.
    AddRef();
    Unlock();
    Release();
}

// Takes start and end in either order. Like ProgramSetText it does nothing during a lock, and it
// ends through Unlock so that a write queued meanwhile still runs.
void CTsfTextStore::ProgramSetSelection(unsigned caret, unsigned start, unsigned end) {
    if (m_locked)
        return;
    m_locked = true;
    m_lockFlags = TS_LF_READWRITE;
    LONG length = (LONG)Length();
    LONG low = (LONG)(start < end ? start : end), high = (LONG)(start < end ? end : start);
    m_activeEnd = Clamp((LONG)caret, length);
    m_selStart = Clamp(low, length);
    m_selEnd = Clamp(high, length);
    AddRef();
    Unlock();
    Release();
}

// position counts from the start of the whole text, the way BuildCompositionBlock reads it. One
// beyond the array is dropped, but attributes still count as present.
void CTsfTextStore::SetAttribute(unsigned position, uint32_t attribute) {
    if (position < IME_CLAUSE_MAX)
        m_attrs[position] = (uint8_t)attribute;
    m_attrPresent = true;
}

// Joins neighbouring positions with equal attributes into clauses: a composition from 2 to 6 with
// attributes 1, 1, 2, 2 gives 2 to 4 with 1 and 4 to 6 with 2. Limiting the end to IME_CLAUSE_MAX
// bounds both arrays, since a position adds at most one clause.
void* CTsfTextStore::BuildCompositionBlock() const {
    ImeClause clauses[IME_CLAUSE_MAX];
    unsigned count = 0;
    if (m_attrPresent) {
        unsigned from = (unsigned)m_compStart, to = (unsigned)m_compEnd;
        if (to > IME_CLAUSE_MAX)
            to = IME_CLAUSE_MAX;
        for (unsigned pos = from; pos < to; ++pos) {
            if (count && clauses[count - 1].attribute == m_attrs[pos] && clauses[count - 1].end == pos) {
                clauses[count - 1].end = pos + 1;
            } else {
                clauses[count++] = {pos, pos + 1, m_attrs[pos]};
            }
        }
    }
    ImeCompHeader header = {(uint32_t)m_selStart, (uint32_t)m_selEnd, (uint32_t)m_activeEnd, m_composing,
                            m_interim};
    return ImeBuildCompositionBlock(header, m_text.Ptr(), m_text.Count(), clauses, count);
}
