// JPEG files through GDI+: the pixels go to GDI+'s JPEG encoder as a bitmap
// over the caller's level, the bytes come back through a minimal IStream.
// Only the quality is ours to choose.
#include "engine/gr/img/imgjpeg.h"

#include <windows.h>
#include <objidl.h>

#include <cstdlib>
#include <cstring>

#include "base/rtl/str.h"
#include "engine/gr/img/imgfile.h"
#include "engine/gr/img/imgfileio.h"

namespace {

// GDI+ flat API, bound by name: the import library is not used.
struct GdipStartupInput {
    // These structures are passed straight to GDI+, so field order, types and padding must match
    // its flat API.
    UINT32 version;
    void* debugEventCallback;
    BOOL suppressBackgroundThread;
    BOOL suppressExternalCodecs;
};

// GdipGetImageEncoders fills an array of these and puts the strings they point to in the same
// buffer, so the names are valid only as long as that buffer.
struct GdipCodecInfo {
    CLSID clsid;
    GUID formatId;
    const WCHAR* codecName;
    const WCHAR* dllName;
    const WCHAR* formatDescription;
    const WCHAR* filenameExtension;
    const WCHAR* mimeType;
    DWORD flags;
    DWORD version;
    DWORD sigCount;
    DWORD sigSize;
    const BYTE* sigPattern;
    const BYTE* sigMask;
};

struct GdipEncoderParameter {
    GUID guid;
    ULONG numberOfValues;
    ULONG type;
    // Points at the caller's value, which must stay alive until the save call returns.
    void* value;
};

struct GdipEncoderParameters {
    UINT count;
    // GDI+ treats this as an array of count entries; one is enough for the quality.
    GdipEncoderParameter parameter[1];
};

using FGdiplusStartup = int(WINAPI*)(ULONG_PTR* token, const GdipStartupInput* input, void* output);
using FGdiplusShutdown = void(WINAPI*)(ULONG_PTR token);
using FGdipGetImageEncodersSize = int(WINAPI*)(UINT* count, UINT* bytes);
using FGdipGetImageEncoders = int(WINAPI*)(UINT count, UINT bytes, GdipCodecInfo* encoders);
using FGdipCreateBitmapFromScan0 = int(WINAPI*)(INT width, INT height, INT stride, INT pixelFormat, BYTE* scan0,
                                                void** bitmap);
using FGdipSaveImageToStream = int(WINAPI*)(void* image, IStream* stream, const CLSID* encoder,
                                            const GdipEncoderParameters* params);
using FGdipDisposeImage = int(WINAPI*)(void* image);

const INT PIXEL_FORMAT_32BPP_RGB = 0x22009;
const ULONG ENCODER_PARAMETER_VALUE_TYPE_LONG = 4;
// On the encoder's scale of 0 to 100.
const ULONG JPEG_QUALITY = 95;
// Bounds the stack buffer in JpegFindEncoder.
const UINT MAX_ENCODER_BYTES = 8192;
// EncoderQuality {1d5be4b5-fa4a-452d-9cdd-5db35105e7eb}
const GUID ENCODER_QUALITY = {0x1d5be4b5, 0xfa4a, 0x452d, {0x9c, 0xdd, 0x5d, 0xb3, 0x51, 0x05, 0xe7, 0xeb}};

// A null module means JPEG writing is unavailable; token and encoder have a meaning only while
// module is set.
struct JpegState {
    HMODULE module;
    ULONG_PTR token;
    CLSID encoder;
};

JpegState s_jpeg;

template <class F>
F JpegProc(const char name[]) {
    // Looks the name up on every call and gives null when the module is not loaded or lacks the
    // export. F must match the real signature, because the cast hides any mismatch.
    return s_jpeg.module ? (F)(void*)GetProcAddress(s_jpeg.module, name) : nullptr;
}

// GDI+ has to be shut down before its library is freed, as the shutdown routine lives in it.
// Clearing module makes later saves return false and keeps JpegAtExit from doing this twice.
void JpegShutdown() {
    if (auto shutdown = JpegProc<FGdiplusShutdown>("GdiplusShutdown"))
        shutdown(s_jpeg.token);
    FreeLibrary(s_jpeg.module);
    s_jpeg.module = nullptr;
}

void JpegAtExit() {
    if (s_jpeg.module)
        JpegShutdown();
}

bool JpegFindEncoder(CLSID* clsid) {
    auto getImageEncodersSize = JpegProc<FGdipGetImageEncodersSize>("GdipGetImageEncodersSize");
    auto getImageEncoders = JpegProc<FGdipGetImageEncoders>("GdipGetImageEncoders");
    ASSERT(getImageEncodersSize && getImageEncoders);
    UINT count = 0;
    UINT bytes = 0;
    // A non-zero GDI+ status is a failure. A list larger than the buffer counts as no encoder.
    if (getImageEncodersSize(&count, &bytes) || !bytes || bytes > MAX_ENCODER_BYTES)
        return false;
    // As 8-byte words: the descriptions hold pointers.
    uint64_t buffer[MAX_ENCODER_BYTES / 8];
    GdipCodecInfo* codecs = (GdipCodecInfo*)buffer;
    if (getImageEncoders(count, bytes, codecs))
        return false;
    // Keeps the scan inside the bytes that were filled, whatever count says.
    const UINT fit = bytes / sizeof(GdipCodecInfo);
    for (UINT i = 0; i < count && i < fit; ++i) {
        if (codecs[i].mimeType && !StrCmpI((const wchar_t*)codecs[i].mimeType, L"image/jpeg")) {
            *clsid = codecs[i].clsid;
            return true;
        }
    }
    return false;
}

// First use: once per process, whatever its outcome.
bool JpegInit() {
    s_jpeg.module = LoadLibraryA("gdiplus.dll");
    if (s_jpeg.module) {
        auto startup = JpegProc<FGdiplusStartup>("GdiplusStartup");
        // Version 1, no debug callback. The background thread stays enabled, which is what allows
        // the null output argument of the startup call.
        const GdipStartupInput input = {1, nullptr, FALSE, TRUE};
        // Without a successful startup there is no token to shut down, so only the library is
        // released. Once started, a missing encoder needs the full JpegShutdown.
        if (!startup || startup(&s_jpeg.token, &input, nullptr)) {
            FreeLibrary(s_jpeg.module);
            s_jpeg.module = nullptr;
        } else if (!JpegFindEncoder(&s_jpeg.encoder)) {
            JpegShutdown();
        }
    }
    // Registered even after a failure; JpegAtExit then finds a null module and does nothing.
    atexit(JpegAtExit);
    return true;
}

void JpegEnsureInit() {
    // The language runs this initialiser once and makes concurrent first callers wait for it. A
    // failed load is therefore not retried.
    static const bool s_done = JpegInit();
    (void)s_done;
}

// Appends everything GDI+ writes to the file data; nothing else is offered.
class CJpegStream final : public IStream {
public:
    // The file data is borrowed and must outlive the stream.
    explicit CJpegStream(CImgFileData* fileData) : m_fileData(fileData) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
    // Constant counts, because the stream is a local of ImgJpegSave and its scope ends its life,
    // not Release.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    // Reports the full length as written; the caller may pass null for written.
    HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG bytes, ULONG* written) override {
        CImgFileWriter(m_fileData).AppendBytes(data, bytes);
        if (written)
            *written = bytes;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
    CImgFileData* m_fileData;
};

}  // namespace

bool ImgJpegFindEncoder(uint8_t clsid[16]) {
    JpegEnsureInit();
    if (!s_jpeg.module)
        return false;
    // The raw bytes of the CLSID structure in memory order, not its text form.
    memcpy(clsid, &s_jpeg.encoder, 16);
    return true;
}

bool ImgJpegSave(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                 unsigned levels, CImgFileData* fileData) {
    (void)palette;
    // Anything but a single XRGB 8888 level is refused before GDI+ is loaded or the file data
    // touched.
    if (format != GR_FORMAT_XRGB8888 || !dims.x || !dims.y || levels != 1)
        return false;
    ASSERT(bits && fileData);
    // GDI+ takes signed sizes and a signed stride. The widest row allowed is 536870911 texels, a
    // stride of 2147483644 bytes.
    if (dims.x > 0x7FFFFFFF / 4 || dims.y > 0x7FFFFFFF)
        return false;
    JpegEnsureInit();
    if (!s_jpeg.module)
        return false;
    auto createBitmap = JpegProc<FGdipCreateBitmapFromScan0>("GdipCreateBitmapFromScan0");
    auto saveImage = JpegProc<FGdipSaveImageToStream>("GdipSaveImageToStream");
    auto disposeImage = JpegProc<FGdipDisposeImage>("GdipDisposeImage");
    ASSERT(createBitmap && saveImage && disposeImage);
    // The bitmap reads the level in place.
    void* bitmap = nullptr;
    // The positive stride means rows run from top to bottom. bits[0] must stay valid until the
    // bitmap is disposed.
    if (createBitmap((INT)dims.x, (INT)dims.y, (INT)(dims.x * 4), PIXEL_FORMAT_32BPP_RGB, (BYTE*)bits[0], &bitmap))
        return false;
    // Must be a LONG to agree with the declared parameter type, since GDI+ reads it through the
    // pointer.
    LONG quality = JPEG_QUALITY;
    const GdipEncoderParameters params = {1, {{ENCODER_QUALITY, 1, ENCODER_PARAMETER_VALUE_TYPE_LONG, &quality}}};
    // Remembers where the JPEG starts, so data already in the file is kept if the save fails.
    const unsigned base = fileData->Count();
    CJpegStream stream(fileData);
    const int status = saveImage(bitmap, &stream, &s_jpeg.encoder, &params);
    // Released on success and failure alike, before the status is looked at.
    disposeImage(bitmap);
    if (status) {
        // The encoder may have written part of the file before failing; this cuts it off again.
        fileData->SetSize(base);
        return false;
    }
    return true;
}
