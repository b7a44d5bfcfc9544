/*
 * Plays up to four scripted ASIO drivers to a host through COM. A test fills a slot of the shared
 * state, DllGetClassObject picks the factory for the class id, and the factory makes a Driver
 * bound to that slot. The Driver takes its variable answers from the slot at each call and records
 * calls, buffers and callbacks there. Results live in the slot and not in the object, so they can
 * still be read once the Driver is gone.
 */
#include "external/src/tonal/win32/src/outputs/tests/asiodriver/test_asio_driver.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

using namespace tonal;

namespace {

TestAsioState s_state;
LONG s_objects;

// A name that doesn't fit is dropped whole, so the log never ends in half a call. On an empty log
// "init" fills bytes 0 to 3, the semicolon goes to byte 4 and the terminator to byte 5.
void Log(TestAsioDriver* d, const char* call) {
    size_t used = strlen(d->calls);
    size_t add = strlen(call);
    if (used + add + 2 < sizeof(d->calls)) {
        memcpy(d->calls + used, call, add);
        d->calls[used + add] = ';';
        d->calls[used + add + 1] = 0;
    }
}

// Bytes per sample. ASIO numbers the little-endian types 16 above their big-endian twins, so the
// remainder folds both into one case: 17 and 1 both give 3 bytes, while 18 becomes 2 and gives 4.
int Width(int32_t type) {
    switch (type % 16) {
    case 0:
        return 2;
    case 1:
        return 3;
    case 4:
        return 8;
    default:
        return 4;
    }
}

class Driver final : public IAsioDriver {
public:
    Driver(int n) : n_(n), d_(&s_state.drivers[n]) {
        d_->alive++;
        InterlockedIncrement(&s_objects);
    }
    // A host that releases the driver without disposing of its buffers still gets them freed and
    // the call logged. After a proper disposeBuffers this second one does nothing.
    ~Driver() {
        disposeBuffers();
        d_->alive--;
        InterlockedDecrement(&s_objects);
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // ASIO hosts pass the driver's class id where COM expects an interface id, so the driver's
        // own class id is accepted too.
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, TestAsioClass(n_))) {
            AddRef();
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&refs_);
        if (left == 0)
            delete this;
        return ULONG(left);
    }
    int32_t init(void*) override {
        Log(d_, "init");
        return d_->initSucceeds;
    }
    void getDriverName(char* name) override {
        Log(d_, "getDriverName");
        // The caller's buffer must hold 32 bytes. The slot's name can be longer, and strncpy then
        // writes no terminator, so the last byte is set by hand.
        strncpy(name, d_->name, 31);
        name[31] = 0;
    }
    int32_t getDriverVersion() override {
        Log(d_, "getDriverVersion");
        return 7;
    }
    void getErrorMessage(char* text) override {
        Log(d_, "getErrorMessage");
        strcpy(text, "test driver refused");
    }
    int32_t start() override {
        Log(d_, "start");
        return 0;
    }
    int32_t stop() override {
        Log(d_, "stop");
        return 0;
    }
    int32_t getChannels(int32_t* inputs, int32_t* outputs) override {
        Log(d_, "getChannels");
        *inputs = d_->inputs;
        *outputs = d_->outputs;
        return 0;
    }
    int32_t getLatencies(int32_t* input, int32_t* output) override {
        *input = *output = d_->preferred;
        return 0;
    }
    int32_t getBufferSize(int32_t* minimum, int32_t* maximum, int32_t* preferred, int32_t* granularity) override {
        Log(d_, "getBufferSize");
        *minimum = 64;
        *maximum = 2048;
        *preferred = d_->preferred;
        *granularity = -1;
        return 0;
    }
    int32_t canSampleRate(double) override { return 0; }
    int32_t getSampleRate(double* rate) override {
        Log(d_, "getSampleRate");
        *rate = d_->rate;
        return 0;
    }
    int32_t setSampleRate(double) override { return 0; }
    int32_t getClockSources(void*, int32_t* count) override {
        *count = 0;
        return 0;
    }
    int32_t setClockSource(int32_t) override { return 0; }
    int32_t getSamplePosition(AsioSamples* position, AsioSamples* timeStamp) override {
        Log(d_, "getSamplePosition");
        *position = {0, 256};
        *timeStamp = {0, 1000};
        return 0;
    }
    int32_t getChannelInfo(AsioChannelInfo* info) override {
        Log(d_, "getChannelInfo");
        // The slot lists the types of the inputs first: with 2 inputs, output channel 1 is entry
        // 3.
        int index = info->isInput ? info->channel : d_->inputs + info->channel;
        if (info->channel < 0 || index >= d_->inputs + d_->outputs || index >= 16)
            return -998;
        info->isActive = 1;
        info->channelGroup = 0;
        info->type = d_->types[index];
        wsprintfA(info->name, "%s %d", info->isInput ? "In" : "Out", info->channel + 1);
        return 0;
    }
    int32_t createBuffers(AsioBufferInfo* infos, int32_t count, int32_t size, AsioCallbacks* callbacks) override {
        Log(d_, "createBuffers");
        for (int32_t i = 0; i < count; i++)
            for (void*& buffer : infos[i].buffers)
                buffer = calloc(size_t(size), size_t(Width(TypeOf(infos[i]))));
        // Must follow the allocation, which looks up each sample width by the channel number that
        // is overwritten here.
        for (int32_t i = 0; i < count && d_->rewriteChannels; i++)
            infos[i].channel = d_->rewrittenChannel;
        // The host's own array is kept, not a copy, so it and the callbacks must stay alive until
        // disposeBuffers, which also nulls the buffer pointers in it.
        d_->infos = infos;
        d_->infoCount = count;
        d_->bufferSize = size;
        d_->callbacks = callbacks;
        return 0;
    }
    int32_t disposeBuffers() override {
        // A non-null infos means that buffers exist, so a repeated call returns early and leaves
        // no log entry.
        if (!d_->infos)
            return 0;
        Log(d_, "disposeBuffers");
        // The late switch needs the buffers and the callbacks, so it comes before either is given
        // up.
        if (d_->switchOnDispose)
            SwitchWhileDisposing();
        for (int32_t i = 0; i < d_->infoCount; i++)
            for (void*& buffer : d_->infos[i].buffers) {
                free(buffer);
                buffer = nullptr;
            }
        d_->infos = nullptr;
        d_->infoCount = 0;
        d_->callbacks = nullptr;
        return 0;
    }
    int32_t controlPanel() override { return 0; }
    int32_t future(int32_t, void*) override { return 0; }
    int32_t outputReady() override {
        Log(d_, "outputReady");
        return d_->outputReadyAnswer;
    }

private:
    // Fills both halves of each buffer with a mark, calls the host for half 0 and looks for bytes
    // in that half that changed. One changed byte is enough to set servedAfterDispose, and nothing
    // here clears it again.
    void SwitchWhileDisposing() {
        const uint8_t mark = 0x5A;
        for (int32_t i = 0; i < d_->infoCount; i++)
            for (void* buffer : d_->infos[i].buffers)
                memset(buffer, mark, size_t(d_->bufferSize) * size_t(Width(TypeOf(d_->infos[i]))));
        d_->callbacks->bufferSwitch(0, 1);
        for (int32_t i = 0; i < d_->infoCount; i++) {
            const uint8_t* bytes = static_cast<const uint8_t*>(d_->infos[i].buffers[0]);
            for (size_t b = 0; b < size_t(d_->bufferSize) * size_t(Width(TypeOf(d_->infos[i]))); b++)
                d_->servedAfterDispose |= bytes[b] != mark;
        }
    }
    int32_t TypeOf(const AsioBufferInfo& info) const {
        return d_->types[info.isInput ? info.channel : d_->inputs + info.channel];
    }

    LONG refs_ = 1;
    int n_;
    TestAsioDriver* d_;
};

class Factory : public IClassFactory {
public:
    explicit Factory(int n) : n_(n) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IClassFactory)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The factories are static objects that are never deleted, so the counts are constants and no
    // reference is tracked.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        Driver* driver = new Driver(n_);
        HRESULT hr = driver->QueryInterface(iid, out);
        // Drops the reference the object was born with. After a successful query the caller's
        // reference remains; after a refused one the count goes from 1 to 0 and the driver deletes
        // itself.
        driver->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    int n_;
};

Factory s_factories[4] = {Factory(0), Factory(1), Factory(2), Factory(3)};

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    for (int n = 0; n < 4; n++)
        if (IsEqualGUID(clsid, TestAsioClass(n)))
            return s_factories[n].QueryInterface(iid, out);
    *out = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllCanUnloadNow() {
    // The tests read the state after their drivers are gone: stay loaded.
    return S_FALSE;
}

// The pointer leads to static data of the DLL, so it holds only while the DLL stays loaded.
extern "C" __declspec(dllexport) TestAsioState* TestAsioGetState() { return &s_state; }
