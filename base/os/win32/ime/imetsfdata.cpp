// A one-format data object over a copy of some text.
#include "base/os/win32/ime/imetsfdata.h"

#include <cstring>

#include "base/os/win32/ime/imetsfdecl.h"

namespace {

// Holds one text in m_block and gives out copies of it, so a receiver never shares memory with
// this object. It owns the block from construction and frees it when the count reaches 0.
class CTsfDataObject : public IDataObject {
public:
    CTsfDataObject(HGLOBAL block, SIZE_T bytes) : m_block(block), m_bytes(bytes) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        const ImeComEntry entries[] = {{&IID_IDataObject, static_cast<IDataObject*>(this)}};
        return ImeComQuery(riid, out, entries, 1);
    }
    IME_COM_REFCOUNT();

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!format || !medium)
            return E_INVALIDARG;
        HRESULT hr = QueryGetData(format);
        if (FAILED(hr))
            return hr;
        // Allocated anew for each call, because the receiver takes ownership of it.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, Bytes());
        if (!block)
            return E_OUTOFMEMORY;
        Fill(block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        // Null tells the receiver to free the memory itself, as ReleaseStgMedium does.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    // Writes into the caller's memory, which stays the caller's. The size is checked first: a text
    // of 3 characters needs (3 + 1) * 2 = 8 bytes with its terminator.
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override {
        if (!format || !medium)
            return E_INVALIDARG;
        if (format->cfFormat != CF_UNICODETEXT)
            return DV_E_FORMATETC;
        if (medium->tymed != TYMED_HGLOBAL || !medium->hGlobal)
            return DV_E_TYMED;
        if (GlobalSize(medium->hGlobal) < Bytes())
            return STG_E_MEDIUMFULL;
        Fill(medium->hGlobal);
        return S_OK;
    }
    // Also the gate for GetData, which passes its error codes on unchanged. tymed is a set of
    // flags, so a caller may offer other media as long as global memory is among them.
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        if (!format)
            return E_INVALIDARG;
        if (format->dwAspect != DVASPECT_CONTENT)
            return DV_E_DVASPECT;
        if (format->cfFormat != CF_UNICODETEXT)
            return DV_E_FORMATETC;
        if (!(format->tymed & TYMED_HGLOBAL))
            return DV_E_TYMED;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (!out)
            return E_INVALIDARG;
        out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, WINBOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

private:
    // Not public: the object goes away through Release only.
    virtual ~CTsfDataObject() {
        if (m_block)
            GlobalFree(m_block);
    }
    // An empty text has no block: it answers with the terminator alone.
    SIZE_T Bytes() const { return m_block ? m_bytes : sizeof(wchar_t); }
    // dest must hold at least Bytes() bytes, which both callers ensure. It is locked because it
    // may be movable memory.
    void Fill(HGLOBAL dest) const {
        void* to = GlobalLock(dest);
        if (!to)
            return;
        if (m_block)
            memcpy(to, (const void*)m_block, m_bytes);
        else
            memset(to, 0, sizeof(wchar_t));
        GlobalUnlock(dest);
    }

    HGLOBAL m_block;  // fixed: the handle is the address
    SIZE_T m_bytes;
};

}  // namespace

IDataObject* TsfDataObjectCreate(const wchar_t text[], unsigned count) {
    HGLOBAL block = nullptr;
    // Widened before adding 1, so that in a 64-bit build the largest count cannot wrap to 0.
    SIZE_T bytes = ((SIZE_T)count + 1) * sizeof(wchar_t);
    // An empty text allocates nothing. The object then keeps a null block and answers with a lone
    // terminator.
    if (count) {
        block = GlobalAlloc(GMEM_FIXED, bytes);
        if (!block)
            return nullptr;
        // Copied, so the caller may change or free its text afterwards.
        memcpy((void*)block, text, count * sizeof(wchar_t));
        ((wchar_t*)block)[count] = 0;
    }
    // The new object now owns the block.
    return new CTsfDataObject(block, bytes);
}
