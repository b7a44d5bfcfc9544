// Display attributes of the composition, read at the end of every edit.
#include <windows.h>
#include <oleauto.h>

#include <cstdint>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/ime/imeblock.h"
#include "base/os/win32/ime/imetsfsink.h"

namespace {

// Gives a range's position as character offsets, which the store's attributes are indexed by.
// Ranges that offer no such positions, or report negative ones, are refused.
bool Extent(ITfRange* range, LONG* start, LONG* length) {
    ITfRangeACP* acp = nullptr;
    if (FAILED(range->QueryInterface(IID_ITfRangeACP, (void**)&acp)))
        return false;
    bool ok = SUCCEEDED(acp->GetExtent(start, length)) && *start >= 0 && *length >= 0;
    acp->Release();
    return ok;
}

}  // namespace

// Walks each range the edit changed, and within it each run of one attribute value, then writes
// that value to the store per character. The cookie is valid only during the edit notification, so
// nothing here may be put off.
void TsfReadAttributes(CTsfTextStore* store, ITfContext* context, TfEditCookie cookie, ITfEditRecord* record,
                       TsfAttrResolver resolve) {
    const GUID* props[] = {&GUID_PROP_ATTRIBUTE};
    IEnumTfRanges* updated = nullptr;
    if (FAILED(record->GetTextAndPropertyUpdates(TF_GTP_INCL_TEXT, props, 1, &updated)) || !updated)
        return;
    ITfProperty* prop = nullptr;
    // The updated ranges are already held at this point and have to be released on this way out
    // too.
    if (FAILED(context->GetProperty(GUID_PROP_ATTRIBUTE, &prop)) || !prop) {
        updated->Release();
        return;
    }
    bool first = true;
    uint32_t previous = 6;
    ITfRange* range = nullptr;
    while (updated->Next(1, &range, nullptr) == S_OK) {
        IEnumTfRanges* runs = nullptr;
        if (SUCCEEDED(prop->EnumRanges(cookie, &runs, range)) && runs) {
            ITfRange* run = nullptr;
            while (runs->Next(1, &run, nullptr) == S_OK) {
                LONG start = 0, length = 0;
                VARIANT value;
                VariantInit(&value);
                if (Extent(run, &start, &length) && SUCCEEDED(prop->GetValue(cookie, run, &value))) {
                    // A run whose value cannot be resolved takes the attribute of the run before
                    // it, or 6 if it is the first.
                    uint32_t attribute = first ? 6 : previous;
                    resolve(value, &attribute);
                    first = false;
                    previous = attribute;
                    // Runs reaching past the composition are not stored, though their attribute
                    // still carries over. With m_compEnd 5, start 2 and length 3 give 5, so
                    // positions 2, 3 and 4 are set. The 64-bit sum cannot overflow.
                    if (start + (int64_t)length <= store->m_compEnd) {
                        int64_t stop = (int64_t)start + length;
                        // Positions from IME_CLAUSE_MAX on are dropped.
                        LONG end = stop < (LONG)IME_CLAUSE_MAX ? (LONG)stop : (LONG)IME_CLAUSE_MAX;
                        for (LONG pos = start; pos < end; ++pos)
                            store->SetAttribute((unsigned)pos, attribute);
                        store->m_attrPresent = true;
                    }
                }
                VariantClear(&value);
                run->Release();
            }
            runs->Release();
        }
        range->Release();
    }
    prop->Release();
    updated->Release();
}

