// Text requests: coded text decoded for a frame, delivered as message 54;
// one pending request per frame and param.
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/hash.h"
#include "engine/frame/frmtexti.h"

namespace {

// A frame's own request (message 54 with its param), or its title or hotkey
// (param = which), which the non-client texts keep.
struct RequestKey {
    FrameId frameId;
    uintptr_t param;
    bool nonclient;
    // Packs the fields by hand because padding in the struct may hold arbitrary bytes, which would
    // give equal keys different hashes.
    unsigned GetHash() const {
        uint8_t bytes[sizeof(frameId) + sizeof(param) + 1];
        memcpy(bytes, &frameId, sizeof(frameId));
        memcpy(bytes + sizeof(frameId), &param, sizeof(param));
        bytes[sizeof(bytes) - 1] = nonclient;
        return HashData(bytes, sizeof(bytes));
    }
    bool operator==(const RequestKey& other) const {
        return frameId == other.frameId && param == other.param && nonclient == other.nonclient;
    }
};

struct FrameTextRequest {
    RequestKey key;
    THashLink link;
};

HASHTABLE_DECLARE(FrameTextRequest, RequestKey, link) s_textRequests;
FrameTextDecoder s_decoder;

void Decoded(const wchar_t text[], void* param) {
    FrameTextRequest* request = (FrameTextRequest*)param;
    // The key is copied and the request removed before delivery, so the receiver can ask again
    // under the same key without finding this finished request and cancelling it.
    const RequestKey key = request->key;
    s_textRequests.Unlink(request);
    delete request;
    if (key.nonclient)
        FrameNonclientTextDecoded(key.frameId, (unsigned)key.param, text);
    else if (FrameIsValid(key.frameId)) {
        FrameMsgTextReady ready = {key.param, text};
        CMsgSend(FrameFromId(key.frameId), FRAME_MSG_TEXT_READY, &ready, nullptr);
    }
}

// The decoder is given the same function and pointer that decode got, to tell which request is
// meant. It must not answer from inside cancel, because Decoded deletes the request and the lines
// below still use it.
void Cancel(FrameTextRequest* request) {
    if (s_decoder.cancel)
        s_decoder.cancel(Decoded, request);
    s_textRequests.Unlink(request);
    delete request;
}


void Request(const RequestKey& key, const wchar_t codedText[]) {
    if (FrameTextRequest* pending = s_textRequests.Find(key))
        Cancel(pending);
    FrameTextRequest* request = new FrameTextRequest{key, {}};
    // Inserted before decode runs, since Decoded unlinks and deletes the request; nothing may
    // touch the pointer after that call.
    s_textRequests.Insert(request);
    // The decoder may answer before it returns.
    if (s_decoder.decode)
        s_decoder.decode(codedText, Decoded, request);
}

void CancelAll(FrameId frameId, bool nonclientOnly) {
    for (FrameTextRequest* request = s_textRequests.Head(); request;) {
        // Read first, because Cancel deletes the request.
        FrameTextRequest* next = s_textRequests.Next(request);
        if (request->key.frameId == frameId && (request->key.nonclient || !nonclientOnly))
            Cancel(request);
        request = next;
    }
}

// The nonclient mark keeps these apart from the frame's own requests, whose param may hold the
// same number as which.
void DecodeNonclient(FrameId frameId, unsigned which, const wchar_t encoded[]) {
    if (encoded[0])
        Request({frameId, which, true}, encoded);
    else
        FrameNonclientTextDecoded(frameId, which, L"");
}

void CancelNonclient(FrameId frameId) {
    CancelAll(frameId, true);
}

}  // namespace

// Copies the two pointers. With no decode function set, a request simply stays in the table until
// it is replaced or its frame's requests are cancelled.
void FrameTextSetDecoder(const FrameTextDecoder* decoder) {
    s_decoder = decoder ? *decoder : FrameTextDecoder{};
}

void FrameRequestText(FrameId frameId, const wchar_t codedText[], uintptr_t param) {
    ASSERT(frameId);
    ASSERT_TEXT(codedText, "string");
    FrameValidate(frameId);
    Request({frameId, param, false}, codedText);
}

// Drops both kinds of request, so that no late result arrives for this frame's id.
void FrameTextRequestsDestroy(Frame* frame) {
    CancelAll(frame->Id(), false);
}

unsigned FrTextPendingRequests() {
    unsigned count = 0;
    for (FrameTextRequest* request = s_textRequests.Head(); request; request = s_textRequests.Next(request))
        ++count;
    return count;
}

void FrameTextFillHooks(FrameHooks* hooks) {
    hooks->fontScale = FrameGetFontScale;
    hooks->styleFontHeight = FrTextGetStyleFontHeight;
    hooks->textDecode = DecodeNonclient;
    hooks->textDecodeCancel = CancelNonclient;
}
