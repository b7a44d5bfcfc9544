/*
 * Checks how EAX reverb support is probed and how reverb settings are written and read through
 * IKsPropertySet, mostly against a fake that records calls instead of a sound card. A test tells
 * the fake what it supports, answers or refuses, runs a DSoundEax function and then compares the
 * property set, the id and the raw bytes of what arrived. Probing comes first in real use and
 * yields the support mask that the listener calls take; channel calls handle the record of a
 * single voice. One test runs the detection on a real output, and the last one builds a voice by
 * hand around the fake.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "external/src/tonal/win32/src/outputs/tests/output_fixture.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_channel.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_eax.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_private.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_sample.h"

using namespace tonal;
using namespace tonal_test;

namespace {

const GUID kEax2Listener = {0x0306A6A8, 0xB224, 0x11D2, {0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22}};
const GUID kEax2Buffer = {0x0306A6A7, 0xB224, 0x11D2, {0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22}};
const GUID kEax3Listener = {0xA8FA6882, 0xB476, 0x11D3, {0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87}};
const GUID kEax3Buffer = {0xA8FA6881, 0xB476, 0x11D3, {0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87}};
const GUID kEax4Context = {0x1D4870AD, 0x0DEF, 0x43C0, {0xA4, 0x0C, 0x52, 0x36, 0x32, 0x29, 0x63, 0x42}};
const GUID kEax4Source = {0x1B86B823, 0x22DF, 0x4EAE, {0x8B, 0x3C, 0x12, 0x78, 0xCE, 0x54, 0x42, 0x27}};
const GUID kSlot0 = {0xC4D79F1E, 0xF1AC, 0x436B, {0xA8, 0x1D, 0xA7, 0x38, 0xE7, 0x04, 0x54, 0x69}};
// Reported as supported in the EAX4 probe test, yet none of the expected writes go to it: those
// use kSlot0, kSlot1 and kSlot2.
const GUID kSlotProbed = {0x08C00E96, 0x74BE, 0x4491, {0x93, 0xAA, 0xE8, 0xAD, 0x35, 0xA4, 0x91, 0x17}};
const GUID kSlot1 = {0x1D433B88, 0xF0F6, 0x4637, {0x91, 0x9F, 0x60, 0xE7, 0xE0, 0x6B, 0x5E, 0xDD}};
const GUID kSlot2 = {0xEFFF08EA, 0xC7D8, 0x44AB, {0x93, 0xAD, 0x6D, 0xBD, 0x5F, 0x91, 0x00, 0x64}};
const GUID kReverb = {0x0CF95C8F, 0xA3CC, 0x4849, {0xB0, 0xB6, 0x83, 0x2E, 0xCC, 0x18, 0x22, 0xDF}};
const GUID kNone = {};

using Key = std::pair<GUID, ULONG>;
// GUID has no ordering of its own, so the keys are ordered by their bytes and then by property id.
// The byte order means nothing in itself; it only has to be consistent for std::set and std::map.
struct KeyLess {
    bool operator()(const Key& a, const Key& b) const {
        int order = memcmp(&a.first, &b.first, sizeof(GUID));
        return order ? order < 0 : a.second < b.second;
    }
};

// A sound card's property sets as the output meets them: what it supports,
// what it refuses, and every call in order.
struct Call {
    char kind;  // 'q'uery, 's'et, 'g'et
    GUID set;
    ULONG id;
    // Filled for 's' calls only; queries and reads are recorded with no bytes.
    std::vector<uint8_t> data;
};

// Lives on the test's stack, so AddRef and Release return fixed numbers and never delete it. Code
// under test may take and drop references freely.
class FakeSet : public IKsPropertySet {
public:
    STDMETHOD_(HRESULT, QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    // Answers from values, and only if the size asked for equals the stored size exactly. A record
    // of the wrong length therefore fails like a missing property. The call is recorded either
    // way.
    STDMETHOD(Get)(REFGUID set, ULONG id, LPVOID, ULONG, LPVOID data, ULONG size, ULONG* returned) override {
        calls.push_back({'g', set, id, {}});
        auto found = values.find({set, id});
        if (found == values.end() || found->second.size() != size)
            return E_FAIL;
        memcpy(data, found->second.data(), size);
        *returned = size;
        return S_OK;
    }
    // Copies the bytes, as the caller's record may be gone by the time a test looks. A refused
    // write is recorded too. Nothing is stored in values, so a later Get does not see what was set
    // unless the test copies it there.
    STDMETHOD(Set)(REFGUID set, ULONG id, LPVOID, ULONG, LPVOID data, ULONG size) override {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        calls.push_back({'s', set, id, std::vector<uint8_t>(bytes, bytes + size)});
        return refused.count({set, id}) ? E_FAIL : S_OK;
    }
    // Succeeds even for an unsupported property and then reports read support only. The probe must
    // therefore look at the SET bit, not just at the result code.
    STDMETHOD(QuerySupport)(REFGUID set, ULONG id, ULONG* support) override {
        calls.push_back({'q', set, id, {}});
        *support = supported.count({set, id}) ? KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET
                                              : KSPROPERTY_SUPPORT_GET;
        return S_OK;
    }

    std::vector<ULONG> Queried() const {
        std::vector<ULONG> ids;
        for (const Call& c : calls)
            if (c.kind == 'q')
                ids.push_back(c.id);
        return ids;
    }
    // The pointers lead into calls and go stale when another call is recorded or calls is cleared,
    // so a test finishes with one list before it triggers more traffic.
    std::vector<const Call*> Sets() const {
        std::vector<const Call*> sets;
        for (const Call& c : calls)
            if (c.kind == 's')
                sets.push_back(&c);
        return sets;
    }
    // Stores the bytes of value as the reply to a Get, so sizeof(T) must be the size the code
    // under test asks for.
    template <typename T>
    void Answer(const GUID& set, ULONG id, const T& value) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
        values[{set, id}] = std::vector<uint8_t>(bytes, bytes + sizeof(T));
    }

    // A property may be in both: supported steers QuerySupport only, refused steers Set only.
    std::set<Key, KeyLess> supported, refused;
    std::map<Key, std::vector<uint8_t>, KeyLess> values;
    std::vector<Call> calls;
};

// Reads a record as a row of 4-byte fields: field 9 starts at byte 36. The copy avoids alignment
// trouble. There is no bounds check, so callers assert the record's size first.
template <typename T>
T At(const std::vector<uint8_t>& data, size_t field) {
    T value;
    memcpy(&value, data.data() + field * 4, sizeof(T));
    return value;
}

bool Same(const GUID& a, const GUID& b) { return memcmp(&a, &b, sizeof(GUID)) == 0; }

// -10000 is 0xFFFFD8F0 as a 32-bit integer, stored low byte first.
const std::vector<uint8_t> kMutedRoom = {0xF0, 0xD8, 0xFF, 0xFF};  // -10000

// The values are picked to show where fields land and how they are limited: a negative environment
// must be sent as 0, and of flags 0x1234 only 0x34 may remain. Fields not named here are zero.
ReverbProperties Room(int32_t instance) {
    ReverbProperties p = {};
    p.instance = instance;
    p.environment = -1;
    p.room = -1000;
    p.roomRolloffFactor = 0.5f;
    p.airAbsorptionHF = -5.0f;
    p.flags = 0x1234;
    return p;
}

}  // namespace

TEST(DSoundEaxProbe, Eax2ListsTheSupportedPropertiesUpToTheFirstGap) {
    FakeSet set;
    // Property 12 is the gap. Ids 0, 1 and 11 give bits 0x1 + 0x2 + 0x800 = 0x803, and 13 and 2
    // are never asked about although they are supported.
    for (ULONG id : {0, 1, 11, 13, 2})
        set.supported.insert({kEax2Listener, id});
    uint32_t support = 0;
    EXPECT_TRUE(DSoundEaxProbeSet(&set, DSOUND_EAX2, &support));
    EXPECT_EQ(support, 0x803u);
    EXPECT_EQ(set.Queried(), (std::vector<ULONG>{0, 1, 11, 12}));
    EXPECT_TRUE(set.Sets().empty());  // no room property: the room is not muted

    FakeSet all;
    for (ULONG id = 0; id < 16; id++)
        all.supported.insert({kEax2Listener, id});
    EXPECT_TRUE(DSoundEaxProbeSet(&all, DSOUND_EAX2, &support));
    EXPECT_EQ(support, 0xFFFFu);
    ASSERT_EQ(all.Sets().size(), 1u);
    // Property 2 is the room level here, and its support is what allows the mute.
    EXPECT_EQ(all.Sets()[0]->id, 2u);
    EXPECT_EQ(all.Sets()[0]->data, kMutedRoom);
    // Cleared so that the write counted next can only come from the undo.
    all.calls.clear();
    DSoundEaxUndoSet(&all, DSOUND_EAX2, support);
    ASSERT_EQ(all.Sets().size(), 1u);
    EXPECT_EQ(all.Sets()[0]->data, kMutedRoom);
}

TEST(DSoundEaxProbe, Eax3NeedsItsFirstPropertyAndMutesTheRoom) {
    FakeSet none;
    // A non-zero start value shows that a failed probe resets the mask instead of leaving it
    // alone.
    uint32_t support = 7;
    EXPECT_FALSE(DSoundEaxProbeSet(&none, DSOUND_EAX3, &support));
    EXPECT_EQ(support, 0u);
    FakeSet set;
    for (ULONG id = 0; id < 6; id++)
        set.supported.insert({kEax3Listener, id});
    EXPECT_TRUE(DSoundEaxProbeSet(&set, DSOUND_EAX3, &support));
    // Six properties from 0 to 5 set the six lowest bits, 0x3F. The last of them, 5, is the room
    // level that gets muted.
    EXPECT_EQ(support, 0x3Fu);
    ASSERT_EQ(set.Sets().size(), 1u);
    EXPECT_TRUE(Same(set.Sets()[0]->set, kEax3Listener));
    EXPECT_EQ(set.Sets()[0]->id, 5u);
}

TEST(DSoundEaxProbe, Eax4NeedsTheContextEveryFxSlotAndTheSource) {
    FakeSet set;
    set.supported = {{kEax4Context, 1}, {kSlot0, 0x10001}, {kSlotProbed, 0x10001},
                     {kSlot1, 0x10001}, {kSlot2, 0x10001}, {kEax4Source, 1}};
    uint32_t support = 0;
    EXPECT_TRUE(DSoundEaxProbeSet(&set, DSOUND_EAX4, &support));
    // Only slot 0 is muted by the probe, while the undo below writes to slots 1 and 2 and leaves
    // slot 0 alone.
    ASSERT_EQ(set.Sets().size(), 1u);
    EXPECT_TRUE(Same(set.Sets()[0]->set, kSlot0));
    EXPECT_EQ(set.Sets()[0]->id, 5u);
    EXPECT_EQ(set.Sets()[0]->data, kMutedRoom);
    set.calls.clear();
    DSoundEaxUndoSet(&set, DSOUND_EAX4, support);
    ASSERT_EQ(set.Sets().size(), 2u);
    EXPECT_TRUE(Same(set.Sets()[0]->set, kSlot1));
    EXPECT_TRUE(Same(set.Sets()[1]->set, kSlot2));
    EXPECT_EQ(set.Sets()[1]->data, std::vector<uint8_t>(4, 0));

    // The copy brings the supported properties along, so the missing source is the only difference
    // from the passing probe.
    FakeSet noSource = set;
    noSource.calls.clear();
    noSource.supported.erase({kEax4Source, 1});
    EXPECT_FALSE(DSoundEaxProbeSet(&noSource, DSOUND_EAX4, &support));
    // A failed probe must not have changed the card, so the mute may only come after the last
    // support check.
    EXPECT_TRUE(noSource.Sets().empty());
}

TEST(DSoundEaxListener, Eax2AndEax3RecordsCarryTheCoreFieldsInTheirOrder) {
    FakeSet set;
    ReverbProperties p = Room(0);
    // Mask 0x1 lacks bit 1, the property the whole record is written to. With 0x2 that bit is
    // there, and only then does the null record matter.
    EXPECT_EQ(DSoundEaxSetListener(&set, DSOUND_EAX2, 0x1, &p), RESULT_UNSUPPORTED);
    EXPECT_EQ(DSoundEaxSetListener(&set, DSOUND_EAX2, 0x2, nullptr), RESULT_INVALID_PARAM);
    ASSERT_EQ(DSoundEaxSetListener(&set, DSOUND_EAX2, 0x2, &p), RESULT_OK);
    ASSERT_EQ(DSoundEaxSetListener(&set, DSOUND_EAX3, 0x2, &p), RESULT_OK);
    auto sets = set.Sets();
    // Exactly two writes also proves that neither of the rejected calls above reached the set.
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_TRUE(Same(sets[0]->set, kEax2Listener));
    EXPECT_EQ(sets[0]->id, 1u);
    // 56 bytes are 14 fields and the EAX3 record's 112 bytes are 28. The two order their fields
    // differently: room is field 0 here but field 3 there, where field 0 is the environment.
    ASSERT_EQ(sets[0]->data.size(), 56u);
    EXPECT_EQ(At<int32_t>(sets[0]->data, 0), -1000);    // room
    EXPECT_EQ(At<float>(sets[0]->data, 2), 0.5f);       // room rolloff factor
    EXPECT_EQ(At<uint32_t>(sets[0]->data, 9), 0u);      // a negative environment
    EXPECT_EQ(At<float>(sets[0]->data, 12), -5.0f);     // air absorption HF
    EXPECT_EQ(At<uint32_t>(sets[0]->data, 13), 0x34u);  // flags, low 8 bits
    EXPECT_TRUE(Same(sets[1]->set, kEax3Listener));
    ASSERT_EQ(sets[1]->data.size(), 112u);
    EXPECT_EQ(At<uint32_t>(sets[1]->data, 0), 0u);
    EXPECT_EQ(At<int32_t>(sets[1]->data, 3), -1000);
    EXPECT_EQ(At<float>(sets[1]->data, 23), -5.0f);
    EXPECT_EQ(At<float>(sets[1]->data, 26), 0.5f);
    EXPECT_EQ(At<uint32_t>(sets[1]->data, 27), 0x34u);
    // A write that the driver refuses comes back as RESULT_INVALID_PARAM.
    set.refused.insert({kEax3Listener, 1});
    EXPECT_EQ(DSoundEaxSetListener(&set, DSOUND_EAX3, 0x2, &p), RESULT_INVALID_PARAM);
}

// The calls receive only the set and the settings, so the note that a slot is loaded is kept
// outside both. Instances 1 and 2 each serve one load case, because the load can be watched only
// on an instance's first use.
TEST(DSoundEaxListener, Eax4LoadsTheReverbIntoAnInstancesSlotOncePerProcess) {
    FakeSet set;
    ReverbProperties p = Room(1);
    ASSERT_EQ(DSoundEaxSetListener(&set, DSOUND_EAX4, 0, &p), RESULT_OK);
    ASSERT_EQ(DSoundEaxSetListener(&set, DSOUND_EAX4, 0, &p), RESULT_OK);
    auto sets = set.Sets();
    // One load and two records: the second call skips the load but still writes its settings.
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_TRUE(Same(sets[0]->set, kSlot1));
    EXPECT_EQ(sets[0]->id, 0x10001u);
    // The load record is a 16-byte GUID, fields 0 to 3, followed by three integers in fields 4 to
    // 6.
    ASSERT_EQ(sets[0]->data.size(), 28u);
    EXPECT_TRUE(Same(*reinterpret_cast<const GUID*>(sets[0]->data.data()), kReverb));
    EXPECT_EQ(At<int32_t>(sets[0]->data, 4), 0);
    EXPECT_EQ(At<int32_t>(sets[0]->data, 5), 1);
    EXPECT_EQ(At<int32_t>(sets[0]->data, 6), 1);
    for (int i : {1, 2}) {
        EXPECT_TRUE(Same(sets[i]->set, kSlot1));
        EXPECT_EQ(sets[i]->id, 1u);
        EXPECT_EQ(sets[i]->data.size(), 112u);
    }
    // Instance 2's slot refuses the load and holds another effect; then the reverb.
    FakeSet other;
    other.refused.insert({kSlot2, 0x10001});
    // Property 0x10002 reports which effect a slot holds. kSlot0 merely stands for some GUID that
    // is not the reverb, so the refused load ends in RESULT_REVERB_INSTANCE.
    other.Answer(kSlot2, 0x10002, kSlot0);
    p.instance = 2;
    EXPECT_EQ(DSoundEaxSetListener(&other, DSOUND_EAX4, 0, &p), RESULT_REVERB_INSTANCE);
    // A refused load is acceptable if the slot already holds the reverb; the settings are then
    // written as usual.
    other.Answer(kSlot2, 0x10002, kReverb);
    EXPECT_EQ(DSoundEaxSetListener(&other, DSOUND_EAX4, 0, &p), RESULT_OK);
    other.calls.clear();
    EXPECT_EQ(DSoundEaxSetListener(&other, DSOUND_EAX4, 0, &p), RESULT_OK);
    // The slot now counts as ready, so no further load is tried and a single write remains.
    ASSERT_EQ(other.Sets().size(), 1u);
    // Any other instance writes to instance 0's slot without a load.
    FakeSet first;
    p.instance = 3;
    EXPECT_EQ(DSoundEaxSetListener(&first, DSOUND_EAX4, 0, &p), RESULT_OK);
    ASSERT_EQ(first.Sets().size(), 1u);
    EXPECT_TRUE(Same(first.Sets()[0]->set, kSlot0));
}

TEST(DSoundEaxChannel, Eax2BufferRecordRoundTripsWhatItHolds) {
    FakeSet set;
    // The values are all different, so two swapped fields cannot cancel out in the comparison
    // below.
    ReverbChannelProperties p = {-100, -200, -300, -400, -500, 0.25f, -600, 0.5f, 0.75f, 0.1f,
                                 -700, 0.2f, -800, 1.5f, 2.5f, 3.5f, 4.5f, 0x7};
    ASSERT_EQ(DSoundEaxSetChannel(&set, DSOUND_EAX2, &p), RESULT_OK);
    ASSERT_EQ(set.Sets().size(), 1u);
    const Call& call = *set.Sets()[0];
    EXPECT_TRUE(Same(call.set, kEax2Buffer));
    // 52 bytes are 13 fields, while the core's struct has 18. The five left out come back as zero
    // and are cleared in expected for that reason.
    ASSERT_EQ(call.data.size(), 52u);
    EXPECT_EQ(At<float>(call.data, 4), 3.5f);  // room rolloff factor follows RoomHF
    EXPECT_EQ(At<int32_t>(call.data, 10), -800);
    EXPECT_EQ(At<uint32_t>(call.data, 12), 0x7u);
    // The fake does not feed writes into its answers, so the record is carried over by hand.
    set.values[{kEax2Buffer, 1}] = call.data;
    ReverbChannelProperties back = {};
    ASSERT_EQ(DSoundEaxGetChannel(&set, DSOUND_EAX2, &back), RESULT_OK);
    ReverbChannelProperties expected = p;
    expected.occlusionDirectRatio = 0;
    expected.exclusion = 0;
    expected.exclusionLFRatio = 0;
    expected.dopplerFactor = 0;
    expected.rolloffFactor = 0;
    // A bytewise comparison works because the struct consists of 4-byte fields with no padding
    // between them.
    EXPECT_EQ(memcmp(&back, &expected, sizeof(back)), 0);
    // Nothing is stored for the EAX3 buffer property, so the read fails and is reported as
    // unsupported.
    EXPECT_EQ(DSoundEaxGetChannel(&set, DSOUND_EAX3, &back), RESULT_UNSUPPORTED);
    EXPECT_EQ(DSoundEaxSetChannel(nullptr, DSOUND_EAX2, &p), RESULT_UNSUPPORTED);
}

// Flag bits 0x8, 0x10 and 0x20 send a voice to instances 0, 1 and 2. They are turned into at most
// two slot GUIDs in instance order, so 0x30 gives slot 1 then slot 2. With no bit set the voice
// goes to slot 0 alone.
TEST(DSoundEaxChannel, Eax4SendsToAtMostTwoInstancesAndReadsTheSendsBack) {
    struct Case {
        uint32_t sends;
        GUID first, second;
    };
    for (Case c : {Case{0, kSlot0, kNone}, Case{0x8, kSlot0, kNone}, Case{0x10, kSlot1, kNone},
                   Case{0x8 | 0x20, kSlot0, kSlot2}, Case{0x10 | 0x20, kSlot1, kSlot2}}) {
        SCOPED_TRACE(c.sends);
        FakeSet set;
        ReverbChannelProperties p = {};
        p.flags = 0x3 | c.sends;
        ASSERT_EQ(DSoundEaxSetChannel(&set, DSOUND_EAX4, &p), RESULT_OK);
        auto sets = set.Sets();
        ASSERT_EQ(sets.size(), 2u);
        // The sends are written first, as two GUIDs of 16 bytes each, and the 72-byte source
        // record follows.
        EXPECT_EQ(sets[0]->id, 27u);
        ASSERT_EQ(sets[0]->data.size(), 32u);
        EXPECT_TRUE(Same(reinterpret_cast<const GUID*>(sets[0]->data.data())[0], c.first));
        EXPECT_TRUE(Same(reinterpret_cast<const GUID*>(sets[0]->data.data())[1], c.second));
        EXPECT_EQ(sets[1]->data.size(), 72u);
        EXPECT_EQ(At<uint32_t>(sets[1]->data, 17), 0x3u);  // the sends leave the flags
        // Reading back: the named slots give their bits; none named gives instance 0's.
        set.values[{kEax4Source, 1}] = sets[1]->data;
        set.values[{kEax4Source, 27}] = sets[0]->data;
        ReverbChannelProperties back = {};
        ASSERT_EQ(DSoundEaxGetChannel(&set, DSOUND_EAX4, &back), RESULT_OK);
        // Sends of 0x28 read back as 0x2B. With no send bit the record names slot 0, so the flags
        // come back as 0xB and not as the 0x3 that went in.
        EXPECT_EQ(back.flags, 0x3u | (c.sends ? c.sends : 0x8u));
    }
    FakeSet set;
    ReverbChannelProperties all = {};
    // All three sends at once exceed the two places, and the refusal comes before anything is
    // written.
    all.flags = 0x38;
    EXPECT_EQ(DSoundEaxSetChannel(&set, DSOUND_EAX4, &all), RESULT_UNSUPPORTED);
    EXPECT_TRUE(set.calls.empty());
    // If the driver turns down the sends, the error names the reverb instance rather than a bad
    // parameter.
    set.refused.insert({kEax4Source, 27});
    all.flags = 0x8;
    EXPECT_EQ(DSoundEaxSetChannel(&set, DSOUND_EAX4, &all), RESULT_REVERB_INSTANCE);
}

TEST_F(OutputFixture, WinesDirectSoundAnswersNoEaxAndTheProbesLeaveNothing) {
    auto* out = static_cast<DSoundOutput*>(Make(OutputDSoundGetDescription()));
    int32_t rate = 48000, format = SOUND_FORMAT_PCM16, speakerMode = SPEAKERMODE_STEREO;
    ASSERT_EQ(out->description.initEx(&out->state, 0, 0, &rate, 2, &format, &speakerMode, 1024, 4, nullptr, nullptr,
                                      nullptr),
              RESULT_OK);
    EXPECT_EQ(DSoundEaxDetect(out), DSOUND_EAX_NONE);
    EXPECT_EQ(out->eaxLevel, DSOUND_EAX_NONE);
    EXPECT_EQ(out->eaxProbe, nullptr);
    EXPECT_EQ(out->eaxListener, nullptr);
    // The probe buffer has been released again, but the peak still shows that it existed: 1024
    // samples * 2 bytes = 2048.
    EXPECT_EQ(out->hardwareMemory, 0u);
    EXPECT_GE(out->hardwareMemoryPeak, 2048u);  // the probe buffer: 1024 mono 16-bit samples
    // The description stores the callback under another pointer type, so it is cast back to its
    // real signature before the call.
    auto setReverb = reinterpret_cast<TonalResult (*)(OutputState*, const ReverbProperties*)>(
        out->description.setReverbProperties);
    ReverbProperties p = Room(0);
    EXPECT_EQ(setReverb(&out->state, &p), RESULT_OK);  // the core's reverb applies
    EXPECT_EQ(setReverb(&out->state, nullptr), RESULT_INVALID_PARAM);
}

TEST(DSoundEaxChannel, OcclusionOfA3DVoiceGoesToItsDirectAndRoomLevels) {
    FakeSet set;
    ReverbChannelProperties held = {};
    held.roomHF = -1234;
    // The occlusion code reads the current record before it changes the levels, so the fake needs
    // one to hand out. roomHF marks a field that has to survive.
    set.Answer(kEax3Buffer, 1, held);
    DSoundOutput output = DSoundOutput();
    SampleDSound sample(nullptr);
    ChannelDSound voice;
    ASSERT_EQ(voice.init(0, nullptr, &output, nullptr), RESULT_OK);
    voice.eaxLevel = DSOUND_EAX3;
    // These members are set by hand in place of a play; the voice owns none of the three.
    voice.sound = &sample;
    voice.buffer = reinterpret_cast<IDirectSoundBuffer*>(&set);  // never called: the set is taken already
    voice.propertySet = &set;
    ASSERT_EQ(voice.set3DOcclusion(0.5f, 0.0f), RESULT_OK);
    auto sets = set.Sets();
    ASSERT_EQ(sets.size(), 1u);
    ASSERT_EQ(sets[0]->data.size(), 72u);
    // Half occlusion leaves 2000 * log10(0.5) = -602 for the high frequencies in field 1. The
    // direct level takes a quarter, -150.5, which becomes -151. Room occlusion 0 leaves field 2 at
    // 0.
    EXPECT_EQ(At<int32_t>(sets[0]->data, 0), -151);  // a quarter of the direct level, rounded down
    EXPECT_EQ(At<int32_t>(sets[0]->data, 1), -602);
    EXPECT_EQ(At<int32_t>(sets[0]->data, 2), 0);
    EXPECT_EQ(At<int32_t>(sets[0]->data, 3), -1234);  // the rest as read
    // Detached before the locals are destroyed, because buffer is really the fake under a foreign
    // type and must not be treated as a DirectSound buffer by any clean-up.
    voice.sound = nullptr;
    voice.buffer = nullptr;
    voice.propertySet = nullptr;
}
