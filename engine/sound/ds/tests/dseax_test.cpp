// The EAX properties of the DirectSound device: the listener's and a sound's
// environment written field by field for EAX 2.0 and 3.0, handed to the
// driver's property set, and only to hardware 3D buffers.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "base/rtl/endian.h"
#include "engine/sound/ds/dseax.h"

namespace {

// Within each pair the listener's and the sound's set differ only in the last digit of the first
// field, listener one above buffer, so a swap is easy to overlook here.
const GUID LISTENER_2 = {0x0306A6A8, 0xB224, 0x11D2, {0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22}};
const GUID BUFFER_2 = {0x0306A6A7, 0xB224, 0x11D2, {0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22}};
const GUID LISTENER_3 = {0xA8FA6882, 0xB476, 0x11D3, {0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87}};
const GUID BUFFER_3 = {0xA8FA6881, 0xB476, 0x11D3, {0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87}};

// Expected values are compared as raw words: I(-1001) is 0xFFFFFC17 and F(0.25f) is 0x3E800000, so
// floats must match bit for bit, with no tolerance.
uint32_t I(int32_t v) { return (uint32_t)v; }
uint32_t F(float v) { return std::bit_cast<uint32_t>(v); }

// A tail shorter than four bytes is dropped, which is why the tests check the byte count
// separately from the words.
std::vector<uint32_t> Words(const uint8_t* data, unsigned bytes) {
    std::vector<uint32_t> words;
    for (unsigned at = 0; at + 4 <= bytes; at += 4)
        words.push_back(LeGet32(data + at));
    return words;
}

// Apart from 0.5f, which stands here twice, the values all differ, so a field written to the wrong
// place shows up as a wrong word.
const SndEnvPreset PRESET = {-1001, -1002, -1003, 0.25f, 1.5f, 0.75f, 0.625f, -1004, 0.007f, {0.1f, 0.2f, 0.3f},
                             0.125f, 0.375f, 0.5f, 0.875f, -1005, 0.011f, {0.4f, 0.5f, 0.6f}, 0.9f, -5.5f};
// All twelve values differ. 0.45f is in neither expected list below, 0.35f only in the one for
// level 2, and -207 and 0.85f only in the one for level 3.
const SndSourceEnv SOURCE = {-201, -202, -203, -204, 0.35f, -205, 0.45f, 0.55f, -206, 0.65f, -207, 0.85f};

TEST(DsEax, TheListenersEnvironmentFieldByField) {
    DsEaxImage image;
    ASSERT_TRUE(DsEaxListenerImage(2, PRESET, &image));
    EXPECT_TRUE(IsEqualGUID(image.set, LISTENER_2));
    EXPECT_EQ(image.bytes, 56u);
    // Fourteen words make the 56 bytes. The 0, 7.5f and 0x20 have no source in PRESET: the image
    // builder has to supply them itself.
    const std::vector<uint32_t> two = {I(-1001), I(-1002), F(0.25f), F(1.5f),  F(0.75f),  I(-1004), F(0.007f),
                                       I(-1005), F(0.011f), 0,      F(7.5f), F(0.9f), F(-5.5f), 0x20};
    EXPECT_EQ(Words(image.data, image.bytes), two);

    // The same image is filled again, so the set and the byte count left from level 2 must both be
    // replaced.
    ASSERT_TRUE(DsEaxListenerImage(3, PRESET, &image));
    EXPECT_TRUE(IsEqualGUID(image.set, LISTENER_3));
    EXPECT_EQ(image.bytes, 112u);
    // 28 words, 112 bytes. The order is not level 2's with fields appended: the three words 0,
    // 7.5f and 0.9f now lead, and 0.25f moves to the last word but one.
    const std::vector<uint32_t> three = {
        0,        F(7.5f),   F(0.9f),   I(-1001),  I(-1002),  I(-1003), F(1.5f),      F(0.75f),     F(0.625f),
        I(-1004), F(0.007f), F(0.1f),   F(0.2f),   F(0.3f),   I(-1005), F(0.011f),    F(0.4f),      F(0.5f),
        F(0.6f),  F(0.125f), F(0.375f), F(0.5f),   F(0.875f), F(-5.5f), F(5000.0f),   F(250.0f),    F(0.25f),
        0x20};
    EXPECT_EQ(Words(image.data, image.bytes), three);
    // The other levels have no sets of these kinds.
    for (unsigned level : {0u, 1u, 4u, 5u})
        EXPECT_FALSE(DsEaxListenerImage(level, PRESET, &image)) << level;
}

TEST(DsEax, ASoundsEnvironmentFieldByField) {
    DsEaxImage image;
    ASSERT_TRUE(DsEaxBufferImage(2, SOURCE, &image));
    EXPECT_TRUE(IsEqualGUID(image.set, BUFFER_2));
    EXPECT_EQ(image.bytes, 52u);
    // Thirteen words, 52 bytes; the 0.5f, the zeros and the closing 7 do not come from SOURCE.
    const std::vector<uint32_t> two = {I(-201), I(-202),  I(-203), I(-204), F(0.35f), I(-205), F(0.55f),
                                       I(-206), F(0.65f), F(0.5f), 0,       F(0.0f),  7};
    EXPECT_EQ(Words(image.data, image.bytes), two);

    ASSERT_TRUE(DsEaxBufferImage(3, SOURCE, &image));
    EXPECT_TRUE(IsEqualGUID(image.set, BUFFER_3));
    EXPECT_EQ(image.bytes, 72u);
    // Eighteen words, 72 bytes. Level 3 drops the 0.35f that level 2 carries and adds -207 and
    // 0.85f, so the shorter image is not a prefix of this one.
    const std::vector<uint32_t> three = {I(-201),  I(-202),  I(-203), I(-204),  I(-205), F(0.55f),
                                         I(-206),  F(0.65f), F(1.5f), F(1.0f),  I(-207), F(0.85f),
                                         0,        F(0.0f),  F(0.0f), F(0.0f),  F(1.0f), 7};
    EXPECT_EQ(Words(image.data, image.bytes), three);
    for (unsigned level : {0u, 1u, 4u, 5u})
        EXPECT_FALSE(DsEaxBufferImage(level, SOURCE, &image)) << level;
}

// A driver's property set: what it was given, and whether it takes it.
class CProps : public IKsPropertySet {
public:
    STDMETHOD(QueryInterface)(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The count is real, unlike the buffer's below, so a test can see an unbalanced reference.
    // Nothing is deleted at zero because the object lives on the test's stack.
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    STDMETHOD(Get)(REFGUID, ULONG, LPVOID, ULONG, LPVOID, ULONG, ULONG*) override { return E_NOTIMPL; }
    // The data is copied into words during the call, so the record stays valid whatever the caller
    // does with its memory later. A call is recorded before the result is returned, so refused
    // calls are listed too.
    STDMETHOD(Set)(REFGUID set, ULONG id, LPVOID instance, ULONG instanceBytes, LPVOID data, ULONG bytes) override {
        sets.push_back({set, id, instance, instanceBytes, Words((const uint8_t*)data, bytes), bytes});
        return result;
    }
    // The answer is the same for each set and id, so a test controls acceptance through result
    // alone.
    STDMETHOD(QuerySupport)(REFGUID, ULONG, ULONG* support) override {
        *support = 3;
        return S_OK;
    }
    struct Call {
        GUID set;
        ULONG id;
        void* instance;
        ULONG instanceBytes;
        std::vector<uint32_t> words;
        ULONG bytes;
    };
    std::vector<Call> sets;
    HRESULT result = S_OK;
    // Starts at 1 for the test's own hold; balanced use by the tested code brings it back to 1.
    ULONG refs = 1;
};

TEST(DsEax, AnImageGoesToItsSetAsAllParametersWithoutInstanceData) {
    CProps props;
    DsEaxImage image;
    ASSERT_TRUE(DsEaxListenerImage(3, PRESET, &image));
    EXPECT_TRUE(DsEaxSet(&props, image));
    ASSERT_EQ(props.sets.size(), 1u);
    const CProps::Call& call = props.sets[0];
    EXPECT_TRUE(IsEqualGUID(call.set, LISTENER_3));
    EXPECT_EQ(call.id, 1u);
    EXPECT_EQ(call.instance, nullptr);
    EXPECT_EQ(call.instanceBytes, 0u);
    EXPECT_EQ(call.bytes, 112u);
    EXPECT_EQ(call.words, Words(image.data, image.bytes));
    // The same image now meets a failing driver: the failure code must come back as false.
    props.result = E_FAIL;
    EXPECT_FALSE(DsEaxSet(&props, image));
}

// A buffer of the given capabilities, with a property set or without.
class CBuffer : public IDirectSoundBuffer8 {
public:
    // The property set is borrowed and must outlive the buffer; null stands for a driver that
    // offers none.
    CBuffer(DWORD flags, CProps* props) : m_flags(flags), m_props(props) {}
    // Follows the COM rule: the out pointer is cleared on failure, and a reference is added before
    // the interface is handed out, which the caller must release.
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override {
        *out = nullptr;
        if (!IsEqualGUID(iid, IID_IKsPropertySet) || !m_props)
            return E_NOINTERFACE;
        m_props->AddRef();
        *out = m_props;
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(GetCaps)(LPDSBCAPS caps) override {
        // The caller has to fill in dwSize before asking; otherwise the call fails and the flags
        // are never delivered.
        if (caps->dwSize != sizeof(DSBCAPS))
            return E_INVALIDARG;
        caps->dwFlags = m_flags;
        return S_OK;
    }
    // From here on the methods just fail, so the tested code can learn about the buffer only
    // through GetCaps and QueryInterface.
    STDMETHOD(GetCurrentPosition)(LPDWORD, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetFormat)(LPWAVEFORMATEX, DWORD, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetVolume)(LPLONG) override { return E_NOTIMPL; }
    STDMETHOD(GetPan)(LPLONG) override { return E_NOTIMPL; }
    STDMETHOD(GetFrequency)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetStatus)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(LPDIRECTSOUND, LPCDSBUFFERDESC) override { return E_NOTIMPL; }
    STDMETHOD(Lock)(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Play)(DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetCurrentPosition)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetFormat)(LPCWAVEFORMATEX) override { return E_NOTIMPL; }
    STDMETHOD(SetVolume)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(SetPan)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(SetFrequency)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Stop)() override { return E_NOTIMPL; }
    STDMETHOD(Unlock)(LPVOID, DWORD, LPVOID, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Restore)() override { return E_NOTIMPL; }
    STDMETHOD(SetFX)(DWORD, LPDSEFFECTDESC, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(AcquireResources)(DWORD, DWORD, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetObjectInPath)(REFGUID, DWORD, REFGUID, LPVOID*) override { return E_NOTIMPL; }

private:
    DWORD m_flags;
    CProps* m_props;
};

TEST(DsEax, ASoundsEnvironmentReachesOnlyHardware3dBuffers) {
    const DWORD HARDWARE_3D = DSBCAPS_CTRL3D | DSBCAPS_LOCHARDWARE;
    // The first two rows have both capabilities, a property set and a known level, and expect one
    // call; the extra volume flag in the first shows that the bits are tested, not the whole
    // value. Each later row takes one condition away: hardware, 3D, the property set, and last the
    // level, since 0 has no image.
    struct Case {
        DWORD flags;
        bool hasProps;
        unsigned level;
        size_t sets;
    } cases[] = {
        {HARDWARE_3D | DSBCAPS_CTRLVOLUME, true, 2, 1},
        {HARDWARE_3D, true, 3, 1},
        {DSBCAPS_CTRL3D | DSBCAPS_LOCSOFTWARE, true, 3, 0},
        {DSBCAPS_LOCHARDWARE | DSBCAPS_CTRLPAN, true, 3, 0},
        {HARDWARE_3D, false, 3, 0},
        {HARDWARE_3D, true, 0, 0},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so calls and references do not carry over, and declared before the
        // buffer that points to it.
        CProps props;
        CBuffer buffer(c.flags, c.hasProps ? &props : nullptr);
        DsEaxSetSound(&buffer, c.level, SOURCE);
        // An assertion rather than an expectation, because sets[0] is read below.
        ASSERT_EQ(props.sets.size(), c.sets) << std::hex << c.flags << " " << c.level;
        EXPECT_EQ(props.refs, 1u);  // the buffer's set is let go
        if (!c.sets)
            continue;
        // The expected image comes from the builder itself, whose fields the earlier test checks
        // against literal values; here only the delivery is judged.
        DsEaxImage image;
        ASSERT_TRUE(DsEaxBufferImage(c.level, SOURCE, &image));
        EXPECT_TRUE(IsEqualGUID(props.sets[0].set, image.set));
        EXPECT_EQ(props.sets[0].words, Words(image.data, image.bytes));
    }
    // A null buffer must simply be ignored; there is nothing to compare, the call only has to
    // return.
    DsEaxSetSound(nullptr, 3, SOURCE);
}

}  // namespace
