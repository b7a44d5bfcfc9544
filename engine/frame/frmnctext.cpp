// The non-client texts: each frame's title and hotkey, kept encoded and,
// once decoding has answered, decoded behind the encoded text.
#include <cwchar>
#include <new>

#include "base/os/win32/core/exeheap.h"
#include "engine/frame/frmint.h"

namespace {

// Each buffer holds the encoded text with its zero, then the decoded text with its own: "ab"
// decoded to "Xyz" takes 3 + 4 characters. Without an answer only the first part is there.
struct NcText {
    FrameId frameId;
    TArray<wchar_t> text[2]{TArray<wchar_t>(128), TArray<wchar_t>(128)};  // hotkey, title
};

// Owns its records, from Set until FrameNonclientTextDestroy. The order is what Find's binary
// search relies on.
TArray<NcText*> s_texts;  // sorted by frame id

// The record's index, or where it would go.
unsigned Find(FrameId frameId, bool* found) {
    // Ends at the first id not below the one sought: among 3, 7, 9 a search for 8 gives index 2,
    // not found, and inserting there keeps the order.
    unsigned lo = 0, hi = s_texts.Count();
    while (lo < hi) {
        unsigned mid = (lo + hi) / 2;
        if (s_texts[mid]->frameId < frameId)
            lo = mid + 1;
        else
            hi = mid;
    }
    *found = lo < s_texts.Count() && s_texts[lo]->frameId == frameId;
    return lo;
}

NcText* Get(FrameId frameId) {
    bool found;
    unsigned index = Find(frameId, &found);
    return found ? s_texts[index] : nullptr;
}

// The encoded text and its zero, cut back to it.
unsigned EncodedChars(const TArray<wchar_t>& buffer) {
    // wcslen stops at the first zero, so decoded text behind it isn't counted. An empty buffer has
    // no zero to find and is answered without reading it.
    return buffer.Count() ? (unsigned)wcslen(buffer.Ptr()) + 1 : 0;
}

void Decode(FrameId frameId, unsigned which, TArray<wchar_t>* buffer) {
    // Drops the old decoded text first, so the getters return an empty string until a new answer
    // comes.
    buffer->Trunc(EncodedChars(*buffer));
    if (auto decode = FrameGetHooks().textDecode)
        decode(frameId, which, buffer->Ptr());
}

void Set(FrameId frameId, unsigned which, const wchar_t encoded[]) {
    ASSERT_TEXT(encoded, "text");
    FrameValidate(frameId);
    bool found;
    unsigned index = Find(frameId, &found);
    if (!found) {
        // Built in place in ALLOC memory, so it must end with an explicit destructor call and
        // FREE, not delete.
        NcText* record = new (ALLOC(sizeof(NcText))) NcText;
        record->frameId = frameId;
        s_texts.Insert(index, record);
    }
    TArray<wchar_t>& buffer = s_texts[index]->text[which];
    buffer.Assign(encoded, (unsigned)wcslen(encoded) + 1);
    Decode(frameId, which, &buffer);
}

// The result points into the record's buffer: it lasts only until the text is set or decoded again
// or the frame's texts are destroyed, so callers keeping it must copy it.
const wchar_t* GetDecoded(FrameId frameId, unsigned which) {
    ASSERT(frameId);
    const NcText* record = Get(frameId);
    if (!record)
        return L"";
    const TArray<wchar_t>& buffer = record->text[which];
    unsigned encoded = EncodedChars(buffer);
    return buffer.Count() > encoded ? buffer.Ptr() + encoded : L"";
}

}  // namespace

void FrameSetTitle(FrameId frameId, const wchar_t encodedTitle[]) {
    ASSERT_TEXT(encodedTitle, "encodedTitle");
    Set(frameId, FRAME_NONCLIENT_TITLE, encodedTitle);
}

void FrameSetHotkey(FrameId frameId, const wchar_t encodedHotkey[]) {
    ASSERT_TEXT(encodedHotkey, "encodedHotkey");
    Set(frameId, FRAME_NONCLIENT_HOTKEY, encodedHotkey);
}

// A frame with a hotkey but no title reads an empty title too.
const wchar_t* FrameGetTitle(FrameId frameId) {
    return GetDecoded(frameId, FRAME_NONCLIENT_TITLE);
}

const wchar_t* FrameGetHotkey(FrameId frameId) {
    return GetDecoded(frameId, FRAME_NONCLIENT_HOTKEY);
}

void FrameNonclientTextDecoded(FrameId frameId, unsigned which, const wchar_t decoded[]) {
    ASSERT(which <= FRAME_NONCLIENT_TITLE);
    NcText* record = Get(frameId);
    if (!record || !decoded)
        return;  // the frame went meanwhile
    TArray<wchar_t>& buffer = record->text[which];
    // A repeated answer replaces the earlier one instead of piling up behind it.
    buffer.Trunc(EncodedChars(buffer));
    buffer.Append(decoded, (unsigned)wcslen(decoded) + 1);
    if (auto invalidate = FrameGetHooks().invalidateContent)
        invalidate(FrameFromId(frameId));
}

void FrameNonclientRedecodeTitles() {
    for (unsigned i = 0; i < s_texts.Count(); ++i) {
        NcText* record = s_texts[i];
        // The count is 0 when only a hotkey was set. Hotkeys themselves are not decoded again
        // here.
        if (record->text[FRAME_NONCLIENT_TITLE].Count())
            Decode(record->frameId, FRAME_NONCLIENT_TITLE, &record->text[FRAME_NONCLIENT_TITLE]);
    }
}

void FrameNonclientTextDestroy(Frame* frame) {
    bool found;
    unsigned index = Find(frame->Id(), &found);
    if (!found)
        return;
    // Cancels while the record still exists, because the decode hook was handed a pointer into its
    // buffer.
    if (auto cancel = FrameGetHooks().textDecodeCancel)
        cancel(frame->Id());
    NcText* record = s_texts[index];
    s_texts.RemoveAt(index);
    record->~NcText();
    FREE(record);
}
