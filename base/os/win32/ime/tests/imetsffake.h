// Stand-ins for the ranges, properties, contexts and edit records of Text Services.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <vector>

#include "base/os/win32/ime/imetsfdecl.h"

class CFakeRange final : public ITfRangeACP {
public:
    // Type and value can be left out for ranges that only carry positions. A new range starts with
    // one reference, which belongs to the code that made it.
    CFakeRange(LONG start, LONG length, VARTYPE type = VT_EMPTY, LONG value = 0)
        : m_start(start), m_length(length), m_type(type), m_value(value) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        // GetExtent exists only on the ACP interface, so a caller holding a plain ITfRange needs
        // the second entry to reach the positions. The last argument of ImeComQuery is the number
        // of entries and has to change with the table.
        const ImeComEntry entries[] = {
            {&IID_ITfRange, static_cast<ITfRange*>(this)},
            {&IID_ITfRangeACP, static_cast<ITfRangeACP*>(this)},
        };
        return ImeComQuery(riid, out, entries, 2);
    }
    IME_COM_REFCOUNT();
    // Reports a start and a length, not an end: (2, 3) covers positions 2, 3 and 4. The numbers
    // are not held against any text, so a test can pass a length of 900 and see how the receiver
    // cuts it.
    HRESULT STDMETHODCALLTYPE GetExtent(LONG* start, LONG* length) override {
        *start = m_start;
        *length = m_length;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetExtent(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetText(TfEditCookie, DWORD, WCHAR*, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetText(TfEditCookie, DWORD, const WCHAR*, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFormattedText(TfEditCookie, IDataObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetEmbedded(TfEditCookie, REFGUID, REFIID, IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InsertEmbedded(TfEditCookie, DWORD, IDataObject*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ShiftStart(TfEditCookie, LONG, LONG*, const TF_HALTCOND*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ShiftEnd(TfEditCookie, LONG, LONG*, const TF_HALTCOND*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ShiftStartToRange(TfEditCookie, ITfRange*, TfAnchor) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ShiftEndToRange(TfEditCookie, ITfRange*, TfAnchor) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ShiftStartRegion(TfEditCookie, TfShiftDir, WINBOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ShiftEndRegion(TfEditCookie, TfShiftDir, WINBOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsEmpty(TfEditCookie, WINBOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Collapse(TfEditCookie, TfAnchor) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsEqualStart(TfEditCookie, ITfRange*, TfAnchor, WINBOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsEqualEnd(TfEditCookie, ITfRange*, TfAnchor, WINBOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CompareStart(TfEditCookie, ITfRange*, TfAnchor, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CompareEnd(TfEditCookie, ITfRange*, TfAnchor, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AdjustForInsert(TfEditCookie, ULONG, WINBOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetGravity(TfGravity*, TfGravity*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetGravity(TfEditCookie, TfGravity, TfGravity) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(ITfRange**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetContext(ITfContext**) override { return E_NOTIMPL; }

    // Set once by the constructor; SetExtent and the shift calls refuse to change them.
    LONG m_start, m_length;
    VARTYPE m_type;  // the value a fake property gives for this range
    LONG m_value;
};

// Hands out its ranges one by one (each with a reference for the taker).
class CFakeRanges final : public IEnumTfRanges {
public:
    // Copies the list and takes a reference on each range, so the enumerator stays valid after the
    // code that supplied the ranges has released its own.
    explicit CFakeRanges(const std::vector<CFakeRange*>& ranges) : m_ranges(ranges) {
        for (CFakeRange* r : m_ranges)
            r->AddRef();
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        const ImeComEntry entries[] = {{&IID_IEnumTfRanges, static_cast<IEnumTfRanges*>(this)}};
        return ImeComQuery(riid, out, entries, 1);
    }
    IME_COM_REFCOUNT();
    HRESULT STDMETHODCALLTYPE Clone(IEnumTfRanges**) override { return E_NOTIMPL; }
    // Gives one range per call, however many are asked for; fetched may be null. With a count of 0
    // or nothing left it returns S_FALSE without writing out or fetched, so the caller has to go
    // by the result.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, ITfRange** out, ULONG* fetched) override {
        if (!count || m_next >= m_ranges.size())
            return S_FALSE;
        out[0] = m_ranges[m_next++];
        out[0]->AddRef();
        if (fetched)
            *fetched = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        // The enumerator still holds its references, so a second pass yields the same ranges in
        // the same order.
        m_next = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG) override { return E_NOTIMPL; }

private:
    // Private, so the object cannot live on the stack or be deleted from outside; it ends through
    // Release.
    virtual ~CFakeRanges() {
        for (CFakeRange* r : m_ranges)
            r->Release();
    }
    std::vector<CFakeRange*> m_ranges;
    size_t m_next = 0;
};

// The display-attribute property: its runs inside any range asked for.
class CFakeProperty final : public ITfProperty {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        const ImeComEntry entries[] = {
            {&IID_ITfProperty, static_cast<ITfProperty*>(this)},
            {&IID_ITfReadOnlyProperty, static_cast<ITfReadOnlyProperty*>(this)},
        };
        return ImeComQuery(riid, out, entries, 2);
    }
    IME_COM_REFCOUNT();
    HRESULT STDMETHODCALLTYPE GetType(GUID*) override { return E_NOTIMPL; }
    // The range asked for is ignored and the whole list comes back, including runs that lie
    // outside it. Clipping is therefore left to the code being tested. Each call makes a new
    // enumerator that the caller has to release.
    HRESULT STDMETHODCALLTYPE EnumRanges(TfEditCookie, IEnumTfRanges** out, ITfRange*) override {
        *out = new CFakeRanges(runs);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetValue(TfEditCookie, ITfRange* range, VARIANT* value) override {
        // An unchecked downcast, valid only because the ranges handed out here are CFakeRange
        // objects. Any other ITfRange passed in would be undefined behaviour.
        CFakeRange* run = static_cast<CFakeRange*>(static_cast<ITfRangeACP*>(range));
        // A run without a value still answers S_OK, with VT_EMPTY as its type, so the caller has
        // to look at vt. Only lVal is filled, whatever the type says, and nothing is allocated
        // that would need clearing.
        value->vt = run->m_type;
        value->lVal = run->m_value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetContext(ITfContext**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindRange(TfEditCookie, ITfRange*, ITfRange**, TfAnchor) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetValueStore(TfEditCookie, ITfRange*, ITfPropertyStore*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetValue(TfEditCookie, ITfRange*, const VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clear(TfEditCookie, ITfRange*) override { return E_NOTIMPL; }

    // Putting a range in the list hands over the reference it was created with, so the test must
    // not release it. The destructor releases only what is in the list at the end; assigning over
    // a filled list would drop those ranges unreleased.
    std::vector<CFakeRange*> runs;  // owned

private:
    virtual ~CFakeProperty() {
        for (CFakeRange* r : runs)
            r->Release();
    }
};

class CFakeContext final : public ITfContext {
public:
    // Takes over the caller's reference without adding one. The property ends with the context
    // unless somebody else holds it, so it must not be used after the context's last Release.
    explicit CFakeContext(CFakeProperty* property) : m_property(property) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        const ImeComEntry entries[] = {{&IID_ITfContext, static_cast<ITfContext*>(this)}};
        return ImeComQuery(riid, out, entries, 1);
    }
    IME_COM_REFCOUNT();
    HRESULT STDMETHODCALLTYPE RequestEditSession(TfClientId, ITfEditSession*, DWORD, HRESULT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE InWriteSession(TfClientId, WINBOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSelection(TfEditCookie, ULONG, ULONG, TF_SELECTION*, ULONG*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetSelection(TfEditCookie, ULONG, const TF_SELECTION*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStart(TfEditCookie, ITfRange**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetEnd(TfEditCookie, ITfRange**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetActiveView(ITfContextView**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumViews(IEnumTfContextViews**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStatus(TF_STATUS*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetProperty(REFGUID guid, ITfProperty** out) override {
        // The attribute property is the only one known; for another GUID, out is left unwritten.
        if (!IsEqualGUID(guid, GUID_PROP_ATTRIBUTE))
            return E_INVALIDARG;
        // This reference is for the caller; without it the caller's Release would use up the one
        // the context needs for its destructor.
        m_property->AddRef();
        *out = m_property;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAppProperty(REFGUID, ITfReadOnlyProperty**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TrackProperties(const GUID**, ULONG, const GUID**, ULONG,
                                              ITfReadOnlyProperty**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE EnumProperties(IEnumTfProperties**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDocumentMgr(ITfDocumentMgr**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateRangeBackup(TfEditCookie, ITfRange*, ITfRangeBackup**) override {
        return E_NOTIMPL;
    }

private:
    virtual ~CFakeContext() { m_property->Release(); }
    CFakeProperty* m_property;
};

// An edit that changed one range.
class CFakeEditRecord final : public ITfEditRecord {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        const ImeComEntry entries[] = {{&IID_ITfEditRecord, static_cast<ITfEditRecord*>(this)}};
        return ImeComQuery(riid, out, entries, 1);
    }
    IME_COM_REFCOUNT();
    HRESULT STDMETHODCALLTYPE GetSelectionStatus(WINBOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTextAndPropertyUpdates(DWORD, const GUID** props, ULONG count,
                                                        IEnumTfRanges** out) override {
        // The count is tested first, so props[0] is read only when there is exactly one entry.
        if (count != 1 || !IsEqualGUID(*props[0], GUID_PROP_ATTRIBUTE))
            return E_INVALIDARG;
        // Wide enough to cover the 400 characters of the longest text in the attribute tests.
        CFakeRange* updated = new CFakeRange(0, 1000);
        *out = new CFakeRanges({updated});
        // The enumerator took its own reference in its constructor. Dropping the creator's here
        // leaves it as the sole owner, so the range goes away with it.
        updated->Release();
        return S_OK;
    }
};
