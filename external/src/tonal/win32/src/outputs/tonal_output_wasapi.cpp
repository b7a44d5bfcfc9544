/*
 * Plays the software mix through a WASAPI render endpoint and records from a capture endpoint into
 * a ring of frames. Enumerate fills both endpoint lists once; InitEx and RecordStart then choose
 * an entry by index, activate a client and settle on a format. Playback is driven by the feeder
 * that Start launches, with Lock and Unlock wrapping the render client's GetBuffer and
 * ReleaseBuffer. Recording runs on its own multimedia timer, whose tick copies packets into the
 * ring under recordSection; RecordStop takes the same section before it releases the capture
 * objects. Close undoes both halves and also cleans up after a failed InitEx.
 */
#include "external/src/tonal/win32/src/outputs/tonal_output_wasapi.h"

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <objbase.h>
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <propidl.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_soundi.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_feeder.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_win32.h"

#define TONAL_SOURCE "external\\src\\tonal\\win32\\src\\tonal_output_wasapi"

namespace tonal {
namespace {

const CLSID kCLSID_MMDeviceEnumerator = {0xBCDE0395, 0xE52F, 0x467C, {0x8E, 0x3D, 0xC4, 0x57, 0x92, 0x91, 0x69, 0x2E}};
const IID kIID_IMMDeviceEnumerator = {0xA95664D2, 0x9614, 0x4F35, {0xA7, 0x46, 0xDE, 0x8D, 0xB6, 0x36, 0x17, 0xE6}};
const IID kIID_IMMEndpoint = {0x1BE09788, 0x6894, 0x4089, {0x85, 0x86, 0x9A, 0x2A, 0x6C, 0x26, 0x5A, 0xC5}};
const IID kIID_IAudioClient = {0x1CB9AD4C, 0xDBFA, 0x4C32, {0xB1, 0x78, 0xC2, 0xF5, 0x68, 0xA7, 0x03, 0xB2}};
const IID kIID_IAudioRenderClient = {0xF294ACFC, 0x3146, 0x4483, {0xA7, 0xBF, 0xAD, 0xDC, 0xA7, 0xC2, 0x60, 0xE2}};
const IID kIID_IAudioClock = {0xCD63314F, 0x3FBA, 0x4A1B, {0x81, 0x2C, 0xEF, 0x96, 0x35, 0x87, 0x28, 0xE7}};
const IID kIID_IAudioCaptureClient = {0xC8ADBD64, 0xE71E, 0x48A0, {0xA4, 0xDE, 0x18, 0x5C, 0x39, 0x5C, 0xD3, 0x17}};
// Describe reads these two properties and joins them as "description (interface)", for example
// "Speakers (USB Audio)".
const PROPERTYKEY kDeviceDescription = {{0xA45C254E, 0xDF1C, 0x4EFD, {0x80, 0x20, 0x67, 0xD1, 0x46, 0xA8, 0x50, 0xE0}}, 2};
const PROPERTYKEY kInterfaceName = {{0x026E516E, 0xB814, 0x414B, {0x83, 0xCD, 0x85, 0x6D, 0x6F, 0xEF, 0x48, 0x22}}, 2};

// Bounds each list separately; AddOther drops endpoints beyond it.
constexpr int kMaxDrivers = 32;
constexpr HRESULT kNotFound = HRESULT(0x80070490);
// Asked for as the capture client's buffer. The ring gets as many frames as the client then
// grants, so this also sets how much recorded sound the ring can hold.
constexpr REFERENCE_TIME kRecordDuration = 5000000;  // 500 ms
// Bit of InitEx's flags that opens the render endpoint in exclusive mode; the choice is kept and
// applies to recording too.
constexpr uint32_t kExclusiveFlag = 0x100;

struct Endpoint {
    wchar_t* id;  // from GetId, freed with CoTaskMemFree
    char* name;   // "description (interface)", pool memory
};

// The default endpoint, when there is one, sits at index 0, so driver 0 is the default. The list
// owns the id and name of its first `count` entries.
struct EndpointList {
    int32_t count;
    Endpoint entries[kMaxDrivers];
};

// Zero-filled by the registry; only the output base is constructed.
struct WasapiOutput : Output {
    OutputFeeder feeder;
    // While set, the lists stay as they are and driver indexes keep their meaning. Only Close
    // clears it, so endpoints plugged in later show up after the next Close.
    uint8_t enumerated;
    // Set only when CoInitialize succeeded here, so that Close makes exactly one matching
    // CoUninitialize.
    uint8_t comInitialised;
    // Set as the last step of InitSteps; until then Stop does nothing.
    uint8_t initialised;
    uint8_t exclusive;
    EndpointList render;
    IAudioClient* client;
    IAudioClock* clock;
    IAudioRenderClient* renderClient;
    // Frames the endpoint really granted, which can differ from the duration asked for.
    // GetPosition and Lock count against this value.
    UINT32 bufferFrames;
    EndpointList capture;
    IAudioClient* captureClient;
    IAudioCaptureClient* captureService;
    uint8_t* recordRing;
    // Bytes of one ring frame in the target sound's channel count, which is half the endpoint's
    // frame when stereoToMono is set.
    uint32_t recordFrameBytes;
    float recordPeriodMs;
    // Next frame to write, always below recordRingLength. Drain moves it only after a packet is
    // copied whole.
    uint32_t recordWrite;  // frames
    uint8_t stereoToMono;
    // Guards the capture objects and the ring between the timer thread and RecordStop. It is made
    // by InitSteps, or by RecordStartSteps when recording begins without playback.
    TonalCritSection* recordSection;
    UINT recordTimer;
    OutputProAudio recordProAudio;
    // Tells the tick to stop draining while RecordStop is still shutting the timer down; written
    // under recordSection.
    uint8_t recordStopping;
};

// The cast is unchecked: it holds only for a state whose instance was made from this output's
// description.
WasapiOutput* WasapiOf(OutputState* state) { return static_cast<WasapiOutput*>(Output::FromState(state)); }

// Takes the pointer by reference and nulls it, so cleanup paths can run on objects never obtained
// or already released.
template <typename T>
void Release(T*& object) {
    if (object)
        object->Release();
    object = nullptr;
}

// The list is blanked afterwards, so a second call finds a count of 0 and frees nothing.
void FreeList(EndpointList* list) {
    for (int32_t i = 0; i < list->count; i++) {
        CoTaskMemFree(list->entries[i].id);
        TONAL_FREE(list->entries[i].name);
    }
    *list = EndpointList{};
}

// A failed CoInitialize is not an error here: the thread may already use COM in another mode, and
// the calls that follow still work. The flag then stays 0, which keeps Close from undoing an
// initialisation it doesn't own.
TonalResult Com(WasapiOutput* out) {
    if (!out->comInitialised && SUCCEEDED(CoInitialize(nullptr)))
        out->comInitialised = 1;
    return RESULT_OK;
}

// On success the caller owns the enumerator and must release it; on failure the pointer is null.
TonalResult MakeEnumerator(IMMDeviceEnumerator** enumerator) {
    if (FAILED(CoCreateInstance(kCLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, kIID_IMMDeviceEnumerator,
                                reinterpret_cast<void**>(enumerator)))) {
        *enumerator = nullptr;
        return RESULT_COM;
    }
    return RESULT_OK;
}

// Converts to the ANSI code page. A value that is not a string, or is null, gives an empty name.
void Narrow(const PROPVARIANT& value, char* out, int size) {
    out[0] = 0;
    // A text too long for the buffer makes the conversion return 0 and may leave no terminator, so
    // the last byte is forced to 0 and the part that fitted is kept.
    if (value.vt == VT_LPWSTR && value.pwszVal &&
        !WideCharToMultiByte(CP_ACP, 0, value.pwszVal, -1, out, size, nullptr, nullptr))
        out[size - 1] = 0;
}

// The display name and id of one endpoint, into a new entry of `list`.
TonalResult Describe(IMMDevice* device, Endpoint* entry) {
    IPropertyStore* store = nullptr;
    if (FAILED(device->OpenPropertyStore(STGM_READ, &store)))
        return RESULT_OUTPUT_INIT;
    PROPVARIANT description, adapter;
    // Both values are initialised before the first read, so clearing them below is valid even when
    // a GetValue failed or was never reached.
    PropVariantInit(&description);
    PropVariantInit(&adapter);
    char own[256], parent[256], name[520];
    TonalResult result = RESULT_OUTPUT_INIT;
    if (SUCCEEDED(store->GetValue(kDeviceDescription, &description)) &&
        SUCCEEDED(store->GetValue(kInterfaceName, &adapter))) {
        Narrow(description, own, sizeof(own));
        Narrow(adapter, parent, sizeof(parent));
        // Two parts of at most 255 characters plus the space, the brackets and the terminator need
        // 514 bytes, so 520 always hold the result and `length` is the true length.
        int length = snprintf(name, sizeof(name), "%s (%s)", own, parent);
        entry->name = static_cast<char*>(TONAL_ALLOC(uint32_t(length + 1)));
        result = entry->name ? RESULT_OK : RESULT_MEMORY;
        if (entry->name)
            std::memcpy(entry->name, name, size_t(length) + 1);
    }
    PropVariantClear(&description);
    PropVariantClear(&adapter);
    store->Release();
    // The id is fetched last. If that fails the name is freed and the entry blanked, so the caller
    // owns nothing unless the result is RESULT_OK.
    if (result == RESULT_OK && FAILED(device->GetId(&entry->id))) {
        TONAL_FREE(entry->name);
        *entry = Endpoint{};
        result = RESULT_OUTPUT_INIT;
    }
    return result;
}

// Must run on an empty list, since it writes entry 0 directly. The count rises only on success, so
// a half-made entry is never seen.
TonalResult AddDefault(IMMDeviceEnumerator* enumerator, EDataFlow flow, EndpointList* list) {
    IMMDevice* device = nullptr;
    HRESULT hr = enumerator->GetDefaultAudioEndpoint(flow, eConsole, &device);
    // GetDefaultAudioEndpoint answers this when no endpoint exists for the flow. A machine without
    // a microphone is normal, so the list stays empty and enumeration goes on.
    if (hr == kNotFound)
        return RESULT_OK;
    if (FAILED(hr))
        return RESULT_OUTPUT_INIT;
    TonalResult result = Describe(device, &list->entries[0]);
    device->Release();
    if (result == RESULT_OK)
        list->count = 1;
    return result;
}

// Adds the endpoint unless the list is full or it is the default entry met again.
TonalResult AddOther(IMMDevice* device, EndpointList* list) {
    // The entry is built aside because the name is needed for the comparison. Its two strings then
    // either move into the list or are freed below.
    Endpoint entry = {};
    TonalResult result = Describe(device, &entry);
    if (result != RESULT_OK)
        return result;
    if (list->count < kMaxDrivers && !(list->count > 0 && std::strcmp(list->entries[0].name, entry.name) == 0)) {
        list->entries[list->count++] = entry;
    } else {
        CoTaskMemFree(entry.id);
        TONAL_FREE(entry.name);
    }
    return RESULT_OK;
}

// Runs the full search once and answers from the lists afterwards. On failure the flag stays 0, so
// the next call starts over, and the FreeList calls at the top clear whatever the failed attempt
// had added.
TonalResult Enumerate(WasapiOutput* out) {
    if (out->enumerated)
        return RESULT_OK;
    Com(out);
    FreeList(&out->render);
    FreeList(&out->capture);
    IMMDeviceEnumerator* enumerator = nullptr;
    TonalResult result = MakeEnumerator(&enumerator);
    if (result != RESULT_OK)
        return result;
    // The defaults go in first to claim index 0; the sweep over all active endpoints meets them
    // again and AddOther skips them by name.
    result = AddDefault(enumerator, eRender, &out->render);
    if (result == RESULT_OK)
        result = AddDefault(enumerator, eCapture, &out->capture);
    IMMDeviceCollection* all = nullptr;
    UINT count = 0;
    if (result == RESULT_OK &&
        (FAILED(enumerator->EnumAudioEndpoints(eAll, DEVICE_STATE_ACTIVE, &all)) || FAILED(all->GetCount(&count))))
        result = RESULT_OUTPUT_INIT;
    // One failing endpoint ends the loop and fails the whole enumeration, so a list is never
    // reported with gaps.
    for (UINT i = 0; result == RESULT_OK && i < count; i++) {
        IMMDevice* device = nullptr;
        IMMEndpoint* endpoint = nullptr;
        EDataFlow flow = eRender;
        if (FAILED(all->Item(i, &device)) ||
            FAILED(device->QueryInterface(kIID_IMMEndpoint, reinterpret_cast<void**>(&endpoint))) ||
            FAILED(endpoint->GetDataFlow(&flow)))
            result = RESULT_OUTPUT_INIT;
        // An endpoint reporting eAll goes into both lists, each with its own copy of the strings.
        if (result == RESULT_OK && (flow == eRender || flow == eAll))
            result = AddOther(device, &out->render);
        if (result == RESULT_OK && (flow == eCapture || flow == eAll))
            result = AddOther(device, &out->capture);
        // Runs on the failure path as well; pointers that were never filled are null and are
        // skipped.
        Release(endpoint);
        Release(device);
    }
    Release(all);
    enumerator->Release();
    if (result == RESULT_OK)
        out->enumerated = 1;
    return result;
}

// Looks the endpoint up again by its stored id. The client holds its own reference, so the device
// and the enumerator can go at once; the caller releases the client. Each failure is reported as
// RESULT_OUTPUT_INIT, with a null client.
TonalResult Activate(const Endpoint& entry, IAudioClient** client) {
    IMMDeviceEnumerator* enumerator = nullptr;
    TonalResult result = MakeEnumerator(&enumerator);
    if (result != RESULT_OK)
        return RESULT_OUTPUT_INIT;
    IMMDevice* device = nullptr;
    if (FAILED(enumerator->GetDevice(entry.id, &device)) ||
        FAILED(device->Activate(kIID_IAudioClient, CLSCTX_ALL, nullptr, reinterpret_cast<void**>(client)))) {
        *client = nullptr;
        result = RESULT_OUTPUT_INIT;
    }
    Release(device);
    enumerator->Release();
    return result;
}

// Counts without a matching mode, such as 3 or 5, keep the mode the caller passes as `otherwise`.
int32_t SpeakerModeOfChannels(int channels, int32_t otherwise) {
    switch (channels) {
    case 1:
        return SPEAKERMODE_MONO;
    case 2:
        return SPEAKERMODE_STEREO;
    case 4:
        return SPEAKERMODE_QUAD;
    case 6:
        return SPEAKERMODE_5POINT1;
    case 8:
        return SPEAKERMODE_7POINT1;
    default:
        return otherwise;
    }
}

// Shared by the render and capture queries. The guid is optional and must have room for 16 bytes;
// an id that can't be parsed gives zeros without failing the call.
TonalResult DriverInfo(WasapiOutput* out, EndpointList* list, int32_t driver, char* name, int32_t length,
                       void* guid) {
    TonalResult result = Enumerate(out);
    if (result != RESULT_OK)
        return result;
    if (driver < 0 || driver >= list->count)
        return RESULT_INVALID_PARAM;
    OutputCopyName(list->entries[driver].name, name, length);
    if (guid)
        OutputWasapiEndpointGuid(list->entries[driver].id, static_cast<uint8_t*>(guid));
    return RESULT_OK;
}

// Opens a temporary client just to read the endpoint's mix format, and releases it before
// returning. Each output pointer may be null.
TonalResult Caps(WasapiOutput* out, EndpointList* list, int32_t driver, uint32_t* caps, int32_t* minFrequency,
                 int32_t* maxFrequency, int32_t* speakerMode) {
    TonalResult result = Enumerate(out);
    if (result != RESULT_OK)
        return RESULT_OUTPUT_INIT;
    if (driver < 0 || driver >= list->count)
        return RESULT_INVALID_PARAM;
    IAudioClient* client = nullptr;
    WAVEFORMATEX* mix = nullptr;
    result = Activate(list->entries[driver], &client);
    if (result == RESULT_OK && FAILED(client->GetMixFormat(&mix)))
        result = RESULT_OUTPUT_INIT;
    if (result == RESULT_OK) {
        // Counts other than 4, 6 and 8 are reported as stereo, mono included, unlike in
        // SpeakerModeOfChannels.
        if (speakerMode)
            *speakerMode = mix->nChannels == 4   ? SPEAKERMODE_QUAD
                           : mix->nChannels == 6 ? SPEAKERMODE_5POINT1
                           : mix->nChannels == 8 ? SPEAKERMODE_7POINT1
                                                 : SPEAKERMODE_STEREO;
        // Minimum and maximum are the same value: the endpoint's mix rate is the only rate
        // reported.
        if (minFrequency)
            *minFrequency = int32_t(mix->nSamplesPerSec);
        if (maxFrequency)
            *maxFrequency = int32_t(mix->nSamplesPerSec);
        if (caps)
            *caps = mix->nChannels > 2 ? 0xFC : 0xF8;
    }
    // Freeing null is allowed, so this also covers the case where the client or the format was
    // never obtained.
    CoTaskMemFree(mix);
    Release(client);
    return result;
}

TonalResult GetNumDrivers(OutputState* state, int32_t* count) {
    if (!count)
        return RESULT_INVALID_PARAM;
    WasapiOutput* out = WasapiOf(state);
    TonalResult result = Enumerate(out);
    *count = result == RESULT_OK ? out->render.count : 0;
    return result;
}

TonalResult GetDriverInfo(OutputState* state, int32_t driver, char* name, int32_t length, void* guid) {
    WasapiOutput* out = WasapiOf(state);
    return DriverInfo(out, &out->render, driver, name, length, guid);
}

TonalResult GetDriverCaps(OutputState* state, int32_t driver, uint32_t* caps, int32_t* minFrequency,
                          int32_t* maxFrequency, int32_t* speakerMode) {
    WasapiOutput* out = WasapiOf(state);
    return Caps(out, &out->render, driver, caps, minFrequency, maxFrequency, speakerMode);
}

// Declared early because Close ends a running recording first.
TonalResult RecordStop(OutputState* state);

// Order matters: the recording ends while recordSection still exists, and the COM objects are
// released before CoUninitialize. Each step tolerates what was never made, so it can follow an
// InitEx that stopped halfway.
TonalResult Close(OutputState* state) {
    WasapiOutput* out = WasapiOf(state);
    RecordStop(state);
    Release(out->clock);
    Release(out->renderClient);
    Release(out->client);
    Release(out->captureService);
    Release(out->captureClient);
    FreeList(&out->render);
    FreeList(&out->capture);
    if (out->recordRing)
        TONAL_FREE(out->recordRing);
    out->recordRing = nullptr;
    if (out->comInitialised)
        CoUninitialize();
    if (out->recordSection)
        TonalCritSectionFree(out->recordSection);
    out->recordSection = nullptr;
    out->initialised = out->enumerated = out->comInitialised = 0;
    return RESULT_OK;
}

// Returns at the first failure and leaves what it has made so far in `out`; InitEx then calls
// Close to release it. The rate and speaker mode may be changed to what the endpoint uses.
TonalResult InitSteps(WasapiOutput* out, int32_t driver, uint32_t flags, int32_t* rate, int32_t* format,
                      int32_t* speakerMode, int32_t blockLength, int32_t blockCount) {
    TonalResult result = Enumerate(out);
    if (result != RESULT_OK)
        return result;
    if (out->render.count == 0)
        return RESULT_OUTPUT_INIT;
    if (driver < 0 || driver >= out->render.count)
        return RESULT_INVALID_PARAM;
    out->exclusive = flags & kExclusiveFlag ? 1 : 0;
    AUDCLNT_SHAREMODE share = out->exclusive ? AUDCLNT_SHAREMODE_EXCLUSIVE : AUDCLNT_SHAREMODE_SHARED;
    result = Activate(out->render.entries[driver], &out->client);
    WAVEFORMATEX* mix = nullptr;
    if (result != RESULT_OK || FAILED(out->client->GetMixFormat(&mix)))
        return RESULT_OUTPUT_INIT;
    int mixChannels = mix->nChannels;
    uint32_t mixRate = mix->nSamplesPerSec;
    CoTaskMemFree(mix);
    // A mode of 0 is left as the caller set it; another mode is replaced by the one matching the
    // endpoint's channel count.
    if (speakerMode && *speakerMode != 0)
        *speakerMode = SpeakerModeOfChannels(mixChannels, *speakerMode);

    uint32_t bits = 0;
    if (TonalFormatGetBits(*format, &bits) != RESULT_OK || bits == 0)
        return RESULT_FORMAT;
    // The channel count comes from the endpoint, not from the caller; only the sample format and
    // the rate are the caller's wishes.
    OutputWaveFormat wave = OutputExtensibleFormat(*format, bits, mixChannels, uint32_t(*rate));
    // Points into `wave`, so assigning a new format to `wave` below also changes what Initialize
    // receives.
    WAVEFORMATEX* asked = reinterpret_cast<WAVEFORMATEX*>(wave.bytes);
    WAVEFORMATEX* closest = nullptr;
    // The closest match may be requested only in shared mode; exclusive mode requires null. The
    // suggestion itself is not used, only freed.
    HRESULT supported = out->client->IsFormatSupported(share, asked, out->exclusive ? nullptr : &closest);
    CoTaskMemFree(closest);
    // S_FALSE means that only a similar format is possible. The retry keeps the sample format and
    // takes the endpoint's own rate, written back so that the caller mixes at that rate.
    if (supported == AUDCLNT_E_UNSUPPORTED_FORMAT || supported == S_FALSE) {
        *rate = int32_t(mixRate);
        wave = OutputExtensibleFormat(*format, bits, mixChannels, mixRate);
    }
    REFERENCE_TIME defaultPeriod = 0, minimumPeriod = 0;
    if (FAILED(out->client->GetDevicePeriod(&defaultPeriod, &minimumPeriod)))
        return RESULT_OUTPUT_INIT;
    // In units of 100 ns, using the rate settled above. Four blocks of 1024 at 48000 Hz give
    // 853333, about 85 ms. The cast makes the product 64-bit; 4096 * 10000000 would not fit in 32
    // bits.
    REFERENCE_TIME duration = REFERENCE_TIME(blockLength) * blockCount * 10000000 / *rate;
    // Shared mode demands a period of 0; exclusive mode runs at the shortest period the device
    // offers.
    REFERENCE_TIME periodicity = out->exclusive ? minimumPeriod : 0;
    HRESULT hr = out->client->Initialize(share, 0, duration, periodicity, asked, nullptr);
    if (hr == AUDCLNT_E_UNSUPPORTED_FORMAT)
        return RESULT_OUTPUT_FORMAT;
    if (FAILED(hr))
        return RESULT_OUTPUT_INIT;
    BYTE* data = nullptr;
    // Nothing is queued yet, so the whole buffer can be taken in one piece and filled before the
    // stream starts.
    if (FAILED(out->client->GetBufferSize(&out->bufferFrames)) ||
        FAILED(out->client->GetService(kIID_IAudioRenderClient, reinterpret_cast<void**>(&out->renderClient))) ||
        FAILED(out->client->GetService(kIID_IAudioClock, reinterpret_cast<void**>(&out->clock))) ||
        FAILED(out->renderClient->GetBuffer(out->bufferFrames, &data)))
        return RESULT_OUTPUT_INIT;
    std::memset(data, 0, size_t(out->bufferFrames) * asked->nBlockAlign);  // starts silent
    if (FAILED(out->renderClient->ReleaseBuffer(out->bufferFrames, 0)))
        return RESULT_OUTPUT_INIT;
    result = TonalCritSectionCreate(&out->recordSection, TONAL_LOCK_ALONE);
    if (result != RESULT_OK)
        return result;
    out->initialised = 1;
    return RESULT_OK;
}

// Rejects a zero rate and zero block sizes up front, since the duration is divided by the rate. On
// failure Close also drops the endpoint lists, so the next call enumerates anew.
TonalResult InitEx(OutputState* state, int32_t driver, uint32_t flags, int32_t* rate, int32_t, int32_t* format,
                   int32_t* speakerMode, int32_t blockLength, int32_t blockCount, void*, void*, void*) {
    if (!rate || *rate <= 0 || !format || blockLength <= 0 || blockCount <= 0)
        return RESULT_INVALID_PARAM;
    TonalResult result = InitSteps(WasapiOf(state), driver, flags, rate, format, speakerMode, blockLength, blockCount);
    if (result != RESULT_OK)
        Close(state);
    return result;
}

// The presence of the client is the test for a completed InitEx, because a failed one has released
// it.
TonalResult Start(OutputState* state) {
    WasapiOutput* out = WasapiOf(state);
    if (!out->client)
        return RESULT_UNINITIALIZED;
    TonalResult result = OutputFeederStart(&out->feeder, out);
    if (result != RESULT_OK)
        return result;
    return FAILED(out->client->Start()) ? RESULT_OUTPUT_DRIVER_CALL : RESULT_OK;
}

// The feeder is stopped ahead of the client, so blocks are no longer supplied when the stream
// halts.
TonalResult Stop(OutputState* state) {
    WasapiOutput* out = WasapiOf(state);
    if (!out->initialised)
        return RESULT_OK;
    OutputFeederStop(&out->feeder);
    return FAILED(out->client->Stop()) ? RESULT_OUTPUT_DRIVER_CALL : RESULT_OK;
}

// The render client is handed out without an added reference: it stays valid until Close, and the
// caller must not release it.
TonalResult GetHandle(OutputState* state, void** handle) {
    if (!handle)
        return RESULT_INVALID_PARAM;
    *handle = WasapiOf(state)->renderClient;
    return RESULT_OK;
}

// Turns the device clock into samples and wraps it to the endpoint buffer. With a rate and a
// frequency of 48000, a clock of 10000 and 4096 buffer frames, the position is 10000 % 4096 =
// 1808.
TonalResult GetPosition(OutputState* state, uint32_t* position) {
    WasapiOutput* out = WasapiOf(state);
    UINT64 clock = 0, frequency = 0;
    UINT32 padding = 0;
    if (!out->clock || FAILED(out->clock->GetPosition(&clock, nullptr)) ||
        FAILED(out->clock->GetFrequency(&frequency)) || frequency == 0 || out->bufferFrames == 0)
        return RESULT_OUTPUT_DRIVER_CALL;
    int32_t rate = 0;
    out->system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    *position = uint32_t(uint64_t(rate) * clock / frequency % out->bufferFrames);
    if (FAILED(out->client->GetCurrentPadding(&padding)))
        return RESULT_OUTPUT_DRIVER_CALL;
    if (padding == 0) {  // ran dry: refill from the block after the one playing
        uint32_t blockLength = 0;
        int32_t blockCount = 0;
        out->system->getDspBufferSize(&blockLength, &blockCount);
        // Continuing the example with 4 blocks of 1024: 1808 / 1024 is block 1, so the next fill
        // is block 2. From block 3 it wraps to 0. The test guards both divisions against zero.
        if (blockLength && blockCount > 0)
            out->nextFill = (*position / blockLength % uint32_t(blockCount) + 1) % uint32_t(blockCount);
    }
    return RESULT_OK;
}

// Bytes of one frame of the software mix. Lock and Unlock both convert with it, so the frame count
// released matches the count taken.
uint32_t FrameBytes(WasapiOutput* out) {
    int32_t format = 0, channels = 0;
    out->system->getSoftwareFormat(nullptr, &format, &channels, nullptr, nullptr, nullptr);
    uint32_t bytes = 0;
    TonalSamplesToBytes(1, &bytes, uint32_t(channels), format);
    return bytes;
}

// The offset is ignored because WASAPI hands out the next free part itself, always in one piece,
// so the second part stays empty.
TonalResult Lock(OutputState* state, uint32_t, uint32_t length, void** first, void** second, uint32_t* firstLength,
                 uint32_t* secondLength) {
    WasapiOutput* out = WasapiOf(state);
    UINT32 padding = 0;
    uint32_t frameBytes = FrameBytes(out);
    if (!out->client || frameBytes == 0 || FAILED(out->client->GetCurrentPadding(&padding)))
        return RESULT_OUTPUT_DRIVER_CALL;
    *second = nullptr;
    *secondLength = 0;
    *first = nullptr;
    *firstLength = 0;
    uint32_t samples = length / frameBytes;
    // With 4096 buffer frames and a padding of 3000, 1096 are free and a block of 1024 is taken.
    // With a padding of 3500 only 596 are free: the result is still RESULT_OK, but with a null
    // pointer and a length of 0.
    if (samples < out->bufferFrames - padding) {
        BYTE* data = nullptr;
        if (FAILED(out->renderClient->GetBuffer(samples, &data)))
            return RESULT_OUTPUT_DRIVER_CALL;
        *first = data;
        *firstLength = length;
    }
    return RESULT_OK;
}

// Hands the frames obtained by Lock to the endpoint. Each successful GetBuffer needs this call
// before the next one.
TonalResult Unlock(OutputState* state, void* first, void*, uint32_t firstLength, uint32_t) {
    WasapiOutput* out = WasapiOf(state);
    if (!first)  // the buffer was full: nothing was taken
        return RESULT_OK;
    uint32_t frameBytes = FrameBytes(out);
    return FAILED(out->renderClient->ReleaseBuffer(firstLength / frameBytes, 0)) ? RESULT_OUTPUT_DRIVER_CALL
                                                                                  : RESULT_OK;
}

// Recording ------------------------------------------------------------------

TonalResult RecordGetNumDrivers(OutputState* state, int32_t* count) {
    if (!count)
        return RESULT_INVALID_PARAM;
    WasapiOutput* out = WasapiOf(state);
    TonalResult result = Enumerate(out);
    *count = result == RESULT_OK ? out->capture.count : 0;
    return result;
}

TonalResult RecordGetDriverInfo(OutputState* state, int32_t driver, char* name, int32_t length, void* guid) {
    WasapiOutput* out = WasapiOf(state);
    return DriverInfo(out, &out->capture, driver, name, length, guid);
}

TonalResult RecordGetDriverCaps(OutputState* state, int32_t driver, uint32_t* caps, int32_t* minFrequency,
                                int32_t* maxFrequency) {
    WasapiOutput* out = WasapiOf(state);
    return Caps(out, &out->capture, driver, caps, minFrequency, maxFrequency, nullptr);
}

// Moves all waiting packets into the ring. It must run under recordSection with a live capture
// service, as RecordTick ensures. Old frames are overwritten without a check on whether they were
// read.
TonalResult Drain(WasapiOutput* out) {
    UINT32 packet = 0;
    if (FAILED(out->captureService->GetNextPacketSize(&packet)))
        return RESULT_OUTPUT_DRIVER_CALL;
    uint32_t frameBytes = out->recordFrameBytes, ringFrames = out->recordRingLength;
    while (packet != 0) {
        BYTE* data = nullptr;
        UINT32 frames = 0;
        DWORD flags = 0;
        if (FAILED(out->captureService->GetBuffer(&data, &frames, &flags, nullptr, nullptr)))
            return RESULT_OUTPUT_DRIVER_CALL;
        uint32_t at = out->recordWrite;
        if (out->stereoToMono) {
            for (uint32_t i = 0; i < frames; i++) {
                // The endpoint delivers two channels per frame but the ring holds one, so the
                // source advances by twice the ring frame and only the first channel is kept.
                std::memcpy(out->recordRing + at * frameBytes, data + size_t(i) * 2 * frameBytes, frameBytes);
                at = at + 1 == ringFrames ? 0 : at + 1;
            }
        } else {
            uint32_t copied = 0;
            while (copied < frames) {
                // A packet that reaches the end of the ring is split. With 1000 ring frames, a
                // write position of 900 and 300 frames, 100 go to the end and 200 to the start.
                uint32_t part = std::min(frames - copied, ringFrames - at);
                std::memcpy(out->recordRing + at * frameBytes, data + size_t(copied) * frameBytes, part * frameBytes);
                copied += part;
                at = (at + part) % ringFrames;
            }
        }
        // Each packet must be given back before the size of the next is asked for; a size of 0
        // ends the loop.
        if (FAILED(out->captureService->ReleaseBuffer(frames)) ||
            FAILED(out->captureService->GetNextPacketSize(&packet)))
            return RESULT_OUTPUT_DRIVER_CALL;
        // Published after the copy, so RecordGetPosition never reports frames that are still being
        // written.
        out->recordWrite = (out->recordWrite + frames) % ringFrames;
    }
    return RESULT_OK;
}

// Runs on the multimedia timer's thread. The section is held through the whole drain, so
// RecordStop can't free the ring or the service during a copy.
void CALLBACK RecordTick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    WasapiOutput* out = reinterpret_cast<WasapiOutput*>(user);
    TonalCritSectionEnter(out->recordSection);
    // Ticks can begin before recordActive is set, and one may still arrive after timeKillEvent; in
    // the second case the null captureService keeps it from draining.
    bool running = out->recordActive && out->captureService && !out->recordStopping;
    OutputProAudioTick(&out->recordProAudio, running);
    if (running)
        Drain(out);
    TonalCritSectionLeave(out->recordSection);
}

// Mirrors InitSteps for the capture side and likewise leaves partial work behind on failure, for
// RecordStop to release.
TonalResult RecordStartSteps(WasapiOutput* out, int32_t driver, const SoundI* target) {
    TonalResult result = Enumerate(out);
    if (result != RESULT_OK)
        return result;
    if (out->capture.count == 0)
        return RESULT_OUTPUT_INIT;
    if (driver < 0 || driver >= out->capture.count)
        return RESULT_INVALID_PARAM;
    // Must exist before the client is activated: RecordStop enters the section whenever
    // captureClient is set, without testing for it.
    if (!out->recordSection && TonalCritSectionCreate(&out->recordSection, TONAL_LOCK_ALONE) != RESULT_OK)
        return RESULT_MEMORY;
    result = Activate(out->capture.entries[driver], &out->captureClient);
    WAVEFORMATEX* mix = nullptr;
    if (result != RESULT_OK || FAILED(out->captureClient->GetMixFormat(&mix)))
        return RESULT_OUTPUT_INIT;
    int mixChannels = mix->nChannels;
    uint32_t mixRate = mix->nSamplesPerSec;
    CoTaskMemFree(mix);
    uint32_t bits = 0;
    if (TonalFormatGetBits(target->format, &bits) != RESULT_OK || bits == 0)
        return RESULT_FORMAT;
    uint32_t rate = uint32_t(target->defaultFrequency);
    int channels = target->channels;
    // The target sound's own format is tried first, so that no conversion is needed when the
    // endpoint accepts it.
    OutputWaveFormat wave = OutputExtensibleFormat(target->format, bits, channels, rate);
    REFERENCE_TIME defaultPeriod = 0, minimumPeriod = 0;
    if (FAILED(out->captureClient->GetDevicePeriod(&defaultPeriod, &minimumPeriod)))
        return RESULT_OUTPUT_INIT;
    AUDCLNT_SHAREMODE share = out->exclusive ? AUDCLNT_SHAREMODE_EXCLUSIVE : AUDCLNT_SHAREMODE_SHARED;
    WAVEFORMATEX* closest = nullptr;
    HRESULT supported = out->captureClient->IsFormatSupported(share, reinterpret_cast<WAVEFORMATEX*>(wave.bytes),
                                                               out->exclusive ? nullptr : &closest);
    CoTaskMemFree(closest);
    out->stereoToMono = 0;
    if (supported == AUDCLNT_E_UNSUPPORTED_FORMAT || supported == S_FALSE) {
        // A mono sound on a stereo endpoint is recorded in stereo and reduced by Drain. Other
        // channel mismatches are not converted, and the sound's channel count is asked for again.
        if (channels == 1 && mixChannels == 2) {
            channels = 2;
            out->stereoToMono = 1;
        }
        if (mixRate != rate)
            rate = mixRate;
        wave = OutputExtensibleFormat(target->format, bits, channels, rate);
    }
    REFERENCE_TIME periodicity = out->exclusive ? minimumPeriod : 0;
    HRESULT hr = out->captureClient->Initialize(share, 0, kRecordDuration, periodicity,
                                                reinterpret_cast<WAVEFORMATEX*>(wave.bytes), nullptr);
    if (hr == AUDCLNT_E_UNSUPPORTED_FORMAT)
        return RESULT_FORMAT;
    if (FAILED(hr))
        return RESULT_OUTPUT_INIT;
    // The pump resamples when the endpoint records at its own rate.
    out->recordRate = int32_t(rate);
    out->recordFormat = target->format;
    // Uses the sound's channels, not the local `channels`, which may have become 2. For a 16-bit
    // mono sound this stays 2 bytes even when the endpoint delivers 4.
    out->recordFrameBytes = bits / 8 * uint32_t(target->channels);
    UINT32 frames = 0;
    if (FAILED(out->captureClient->GetBufferSize(&frames)) ||
        FAILED(out->captureClient->GetService(kIID_IAudioCaptureClient,
                                              reinterpret_cast<void**>(&out->captureService))))
        return RESULT_OUTPUT_INIT;
    out->recordRingLength = frames;
    out->recordRing = static_cast<uint8_t*>(TONAL_CALLOC(out->recordFrameBytes * frames));
    if (!out->recordRing)
        return RESULT_MEMORY;
    out->recordWrite = 0;
    // 10000 units of 100 ns make one millisecond, so a period of 100000 becomes 10 ms.
    out->recordPeriodMs = float(out->exclusive ? minimumPeriod : defaultPeriod) / 10000.0f;
    // The timer takes whole milliseconds: 2.9 becomes 2, and anything under 1 is raised to 1.
    UINT period = out->recordPeriodMs >= 1.0f ? UINT(out->recordPeriodMs) : 1;
    // Cleared before the timer exists, so the first tick of this recording starts as not joined.
    out->recordProAudio.joined = 0;
    // Created after the ring, the service and the sizes are set, because a tick may come before
    // this function returns.
    out->recordTimer = timeSetEvent(period, 0, RecordTick, reinterpret_cast<DWORD_PTR>(out), TIME_PERIODIC);
    if (!out->recordTimer)
        return RESULT_OUTPUT_INIT;
    return FAILED(out->captureClient->Start()) ? RESULT_OUTPUT_INIT : RESULT_OK;
}

// The target must be a sound with a length and at least one channel; a sound without channels
// would give a ring frame of 0 bytes. On failure RecordStop removes what was built.
TonalResult RecordStart(OutputState* state, int32_t driver, void* sound, int32_t) {
    const SoundI* target = static_cast<const SoundI*>(sound);
    if (!target || target->length == 0 || target->channels <= 0)
        return RESULT_INVALID_PARAM;
    TonalResult result = RecordStartSteps(WasapiOf(state), driver, target);
    if (result != RESULT_OK)
        RecordStop(state);
    return result;
}

// A null captureClient means there is nothing to stop, so it can be called at any time, as Close
// does.
TonalResult RecordStop(OutputState* state) {
    WasapiOutput* out = WasapiOf(state);
    if (!out->captureClient)
        return RESULT_OK;
    if (out->recordTimer) {
        // The record tick's thread leaves the task while the timer still runs.
        TonalCritSectionEnter(out->recordSection);
        // From here on ticks still run but no longer drain, which lets the timer thread leave its
        // task before the timer is killed.
        out->recordStopping = 1;
        TonalCritSectionLeave(out->recordSection);
        // Called after leaving the section, since the section is passed along and the tick needs
        // it to make progress.
        OutputProAudioLeave(&out->recordProAudio, out->recordSection);
        timeKillEvent(out->recordTimer);
    }
    out->recordTimer = 0;
    TonalCritSectionEnter(out->recordSection);
    // Cleared in the same hold that nulls captureService, so a late tick finds at least one reason
    // not to drain.
    out->recordStopping = 0;
    out->captureClient->Stop();
    Release(out->captureService);
    Release(out->captureClient);
    if (out->recordRing)
        TONAL_FREE(out->recordRing);
    out->recordRing = nullptr;
    TonalCritSectionLeave(out->recordSection);
    return RESULT_OK;
}

// In frames, not bytes, and 0 again once the ring has wrapped.
TonalResult RecordGetPosition(OutputState* state, uint32_t* position) {
    if (!position)
        return RESULT_INVALID_PARAM;
    *position = WasapiOf(state)->recordWrite;
    return RESULT_OK;
}

// The ring size is passed in bytes; a range crossing its end is what the second pointer and length
// are for.
TonalResult RecordLock(OutputState* state, uint32_t offset, uint32_t length, void** first, void** second,
                       uint32_t* firstLength, uint32_t* secondLength) {
    WasapiOutput* out = WasapiOf(state);
    return OutputRingRecordLock(out->recordRing, out->recordFrameBytes * out->recordRingLength, offset, length, first,
                                second, firstLength, secondLength);
}

// Accepts both cases and returns -1 for anything else, the terminator included.
int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// Reads exactly `digits` characters, at most 8 to fit the result: "1F" gives 1, then 1 * 16 + 15 =
// 31. On false, the value holds only the digits before the bad one.
bool ReadHex(const wchar_t* text, int digits, uint32_t* value) {
    *value = 0;
    for (int i = 0; i < digits; i++) {
        int digit = HexDigit(text[i]);
        if (digit < 0)
            return false;
        *value = *value << 4 | uint32_t(digit);
    }
    return true;
}

}  // namespace

// Returns false for a null, short or malformed id, and still writes all 16 bytes, as zeros.
bool OutputWasapiEndpointGuid(const wchar_t* id, uint8_t guid[16]) {
    // The GUID's digits sit at fixed places behind "{0.0.0.00000000}.{".
    static const int kBytePositions[8] = {37, 39, 42, 44, 46, 48, 50, 52};
    // The prefix is 18 characters, so the digit groups start at 18, 27, 32, 37 and 42, and the
    // last digit is at 53. Testing the length first keeps the fixed offsets inside the string. The
    // prefix isn't compared, so capture ids, which differ there in one digit, parse too.
    constexpr size_t kLength = 54;  // up to the last digit
    GUID parsed = {};
    uint32_t part1 = 0, part2 = 0, part3 = 0;
    bool ok = id && wcsnlen(id, kLength) == kLength && ReadHex(id + 18, 8, &part1) && ReadHex(id + 27, 4, &part2) &&
              ReadHex(id + 32, 4, &part3);
    for (int i = 0; ok && i < 8; i++) {
        uint32_t byte = 0;
        ok = ReadHex(id + kBytePositions[i], 2, &byte);
        parsed.Data4[i] = uint8_t(byte);
    }
    if (ok) {
        parsed.Data1 = part1;
        parsed.Data2 = uint16_t(part2);
        parsed.Data3 = uint16_t(part3);
    } else {
        // Discards the bytes read before the failure, so a half-parsed GUID is never handed out.
        parsed = GUID{};
    }
    std::memcpy(guid, &parsed, sizeof(parsed));
    return ok;
}

// The table is built on the first call and shared by later ones; the caller gets a pointer to
// static storage and must not free it.
OutputDescription* OutputWasapiGetDescription() {
    static OutputDescription s_description = [] {
        OutputDescription d = {};
        d.name = "Tonal WASAPI Output";
        d.version = OUTPUT_VERSION;
        d.polling = 0;
        d.getNumDrivers = GetNumDrivers;
        d.close = Close;
        d.getHandle = GetHandle;
        d.getPosition = GetPosition;
        d.lock = Lock;
        d.unlock = Unlock;
        d.type = OUTPUT_WASAPI;
        // The instance must be allocated at the derived size, because WasapiOf casts the base to
        // WasapiOutput and uses the fields behind it.
        d.instanceSize = sizeof(WasapiOutput);
        d.getDriverInfo = GetDriverInfo;
        d.getDriverCapsEx = GetDriverCaps;
        d.initEx = InitEx;
        d.start = Start;
        d.stop = Stop;
        d.recordGetNumDrivers = RecordGetNumDrivers;
        d.recordGetDriverInfo = RecordGetDriverInfo;
        d.recordGetDriverCaps = RecordGetDriverCaps;
        d.recordStart = RecordStart;
        d.recordStop = RecordStop;
        d.recordGetPosition = RecordGetPosition;
        d.recordLock = RecordLock;
        return d;
    }();
    return &s_description;
}

}  // namespace tonal
