// Handles: objects one module hands to others travel as the address of a
// record in the process-wide handle table. The record names the handle type
// and a four-character access key; every use names the key it expects, so a
// handle of the wrong kind, or a closed one, stops at once. Any thread may
// create, use, duplicate and close handles; objects themselves are not locked.
#pragma once

#include <atomic>
#include <cstdint>

// The base of every object behind a handle. It lives while any reference
// does: it starts with none, each handle holds one, and the last release
// destroys it (objects are made with new).
class CHandleObject {
public:
    CHandleObject() : m_refCount(0) {}
    virtual ~CHandleObject();
    CHandleObject(const CHandleObject&) = delete;
    CHandleObject& operator=(const CHandleObject&) = delete;

    void AddRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the object when this was the last reference.
    void Release();
    int RefCount() const { return m_refCount.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_refCount;
};

struct HandleRec;
using FHandleClose = void (*)(HandleRec* rec);
using FHandleDuplicate = void (*)(HandleRec* oldRec, HandleRec* newRec);

struct HandleRec {
    CHandleObject* object;  // null once closed
    union {
        const char* typeName;  // a static string such as "HFile"
        HandleRec* nextFree;   // while the record is free
    };
    uint32_t accessKey;  // 0 accepts any key; HANDLE_KEY_FREE while free
    FHandleClose onClose;
    FHandleDuplicate onDuplicate;
};
#if !defined(_WIN64)
static_assert(sizeof(HandleRec) == 20);
#endif

const uint32_t HANDLE_KEY_FREE = 0xFFFFFFFF;

// A key from its characters, the first in the high byte: HandleKey("mdl ").
template <unsigned N>
constexpr uint32_t HandleKey(const char (&chars)[N]) {
    static_assert(N >= 2 && N <= 5, "a key has one to four characters");
    uint32_t key = 0;
    for (unsigned i = 0; i + 1 < N; ++i)
        key = (key << 8) | (unsigned char)chars[i];
    return key;
}

// The keys of the handle types; types missing here accept any key (0).
const uint32_t HANDLE_KEY_FILE = HandleKey("file");  // HFile, HArchive
const uint32_t HANDLE_KEY_CMDPARSER = HandleKey("cmd");
const uint32_t HANDLE_KEY_COMPOSITE = HandleKey("comp");  // HComposite, HCompositePlayer
const uint32_t HANDLE_KEY_CRYPTKEY = HandleKey("cryp");
const uint32_t HANDLE_KEY_DECODETASK = HandleKey("sdec");
const uint32_t HANDLE_KEY_GRDEVICE = HandleKey("grdv");
const uint32_t HANDLE_KEY_GRFONT = HandleKey("grfo");
const uint32_t HANDLE_KEY_GRLIGHT = HandleKey("grlt");
const uint32_t HANDLE_KEY_GRLIGHTZONE = HandleKey("grlz");
const uint32_t HANDLE_KEY_GRMATERIAL = HandleKey("grmt");
const uint32_t HANDLE_KEY_GRMATERIALPROGRAM = HandleKey("grmp");
const uint32_t HANDLE_KEY_GRMODEL = HandleKey("grmd");
const uint32_t HANDLE_KEY_GRTEXTURE = HandleKey("grtx");  // HGrTexture, HGrTextureCube
const uint32_t HANDLE_KEY_GRTEXTURESHEET = HandleKey("grts");
const uint32_t HANDLE_KEY_GRPERFGRAPH = HandleKey("grpg");
const uint32_t HANDLE_KEY_GRGEOMETRY = HandleKey("grgm");  // cloth, cloud, dynaset, geoset, lightning, streak
const uint32_t HANDLE_KEY_MAPOVERLAY = HandleKey("ovrl");
const uint32_t HANDLE_KEY_MODEL = HandleKey("mdl ");
const uint32_t HANDLE_KEY_MUSIC = HandleKey("amus");
const uint32_t HANDLE_KEY_SOUND = HandleKey("asnd");
const uint32_t HANDLE_KEY_SNDSCRIPTCODE = HandleKey("scod");
const uint32_t HANDLE_KEY_SNDSCRIPTCONTEXT = HandleKey("sctx");

// Declares a typed handle, for example HANDLE_DECLARE(HFile); modules convert
// with HandleToRec and HandleFromRec.
#define HANDLE_DECLARE(H) typedef struct H##Tag* H

template <class H>
HandleRec* HandleToRec(H handle) {
    return reinterpret_cast<HandleRec*>(handle);
}
template <class H>
H HandleFromRec(HandleRec* rec) {
    return reinterpret_cast<H>(rec);
}

// Takes one reference on the object. The callbacks may be null.
HandleRec* HandleCreate(CHandleObject* object, const char typeName[], uint32_t accessKey,
                        FHandleClose onClose, FHandleDuplicate onDuplicate);
// Null for a null handle; a closed handle or a key other than the record's
// (unless the record's key is 0) is fatal.
CHandleObject* HandleGetObject(HandleRec* handle, uint32_t accessKey);
// A second handle to the same object, with the same type, key and callbacks.
HandleRec* HandleDuplicate(HandleRec* handle);
// Releases the handle's reference and calls the close callback.
void HandleClose(HandleRec* handle);
void HandleCloseSafe(HandleRec* handle);  // null is allowed
