// The store's getters and setters: defaults, clamps, mappings, what changes
// and what is broadcast and marked dirty.
#include <cmath>

#include "base/os/win32/oslocale.h"
#include "qm/const/constkey.h"
#include "qm/pref/prefflushtest.h"
#include "qm/pref/tests/preftest.h"

namespace {

// PrefGetDirtyLocations returns a mask with one bit per location, so the tests can tell which
// locations wait for a write and that no other does.
const unsigned ACCT_BIT = 1u << PREF_LOCATION_ACCT;
// The trailing underscore keeps the name clear of CHAR_BIT, the macro of <climits>.
const unsigned CHAR_BIT_ = 1u << PREF_LOCATION_CHAR;
const unsigned LOCAL_BIT = 1u << PREF_LOCATION_LOCAL;

using PrefStore = PrefTest;

}  // namespace

// The catalogue's defaults, the device's proposals without a device, and the
// volume default shared with the sound system.
TEST_F(PrefStore, DefaultsAfterStart) {
    struct Case {
        unsigned pref;
        unsigned value;
    };
    // Literal numbers pin the catalogue's rows: reordering the preferences fails here even if the
    // named constants move along with them.
    const Case values[] = {
        {0, 1},    {3, 18},   {4, 7},    {5, 18},   {6, 7},    {7, 50},   {9, 1},   {14, 1024}, {15, 768},
        {16, 2},   {17, 0},   {18, 2},   {19, 2},   {22, 2},   {24, 80},  {25, 80}, {26, 80},   {27, 80},
        {28, 80},  {32, 1024}, {33, 768}, {36, 75},  {37, 100}, {38, 2},   {39, 100}, {40, 0},
    };
    for (const Case& c : values)
        EXPECT_EQ(PrefGetValue(c.pref), c.value) << "value " << c.pref;
    // The default language depends on the machine, so the expectation runs the system's language
    // through the same clamp instead of naming a number.
    EXPECT_EQ(PrefGetValue(PREF_VALUE_LANGUAGE), PrefClampLanguage(10, (unsigned)OsGetUserLanguage()));
    EXPECT_EQ(PrefGetValue(PREF_VALUE_VOL_MUSIC), PREF_VOLUME_DEFAULT);

    for (unsigned flag : {11u, 12u, 13u, 14u, 15u, 16u, 48u, 18u, 19u, 21u, 45u, 46u, 65u, 79u})
        EXPECT_EQ(PrefGetFlag(flag), 1u) << "flag " << flag;
    for (unsigned flag : {0u, 2u, 3u, 17u, 20u, 25u, 44u, 49u, 54u, 69u, 92u})
        EXPECT_EQ(PrefGetFlag(flag), 0u) << "flag " << flag;

    // The position and the value differ: this table starts at -1, so position 1 holds 0 and
    // position 3 holds 2.
    EXPECT_EQ(PrefGetEnumIndex(PREF_ENUM_UI_SCALE), 1u);
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_UI_SCALE), 0);
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_SHADER_QUALITY), 3);
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_REFLECTIONS), 0);
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_TERRAIN_QUALITY), 1);
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_SHADOW_QUALITY), 1);

    EXPECT_STREQ(PrefGetString(PREF_STRING_SLOT_ORDER), L"");
    for (unsigned slot = 0; slot < PREF_KEYS; ++slot)
        EXPECT_EQ(PrefGetKeys()[slot], ConstKeyGetDefaultBindings()[slot]);
    // Windows 0 to 50 start visible and the later ones hidden. The other tests rely on it when
    // they pick 60 or 93 as a window that showing will change.
    for (unsigned window = 0; window < PREF_WINDOWS; ++window) {
        EXPECT_EQ(PrefWindowIsVisible(window), window <= 50) << window;
        EXPECT_TRUE(PrefWindowIsDefault(window)) << window;
    }
    // Filling in the defaults is no change: it must not mark a location, or every start would send
    // blobs.
    EXPECT_EQ(PrefGetDirtyLocations(), 0u);
    EXPECT_TRUE(g_accountSent.empty());
}

// A flag changes only when it goes between zero and nonzero. Setting 5 over 1 stores nothing,
// broadcasts nothing and leaves the location unmarked.
TEST_F(PrefStore, FlagsChangeOnlyTheirTruth) {
    PrefSetFlag(23, 5);  // holds 1
    EXPECT_EQ(PrefGetFlag(23), 1u);
    EXPECT_TRUE(TakeSeen().empty());
    EXPECT_EQ(PrefGetDirtyLocations(), 0u);

    PrefSetFlag(23, 0);
    EXPECT_EQ(PrefGetFlag(23), 0u);
    EXPECT_EQ(TakeSeen(), (std::vector<SeenPref>{{PREF_MSG_FLAG_CHANGED, 23, 0}}));
    EXPECT_EQ(PrefGetDirtyLocations(), ACCT_BIT);

    // The word itself is kept and broadcast.
    PrefSetFlag(PREF_FLAG_WINDOWED_FULLSCREEN, 0x40);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_WINDOWED_FULLSCREEN), 0x40u);
    EXPECT_EQ(TakeSeen(), (std::vector<SeenPref>{{PREF_MSG_FLAG_CHANGED, PREF_FLAG_WINDOWED_FULLSCREEN, 0x40}}));
    // The bits add up because the clock stands still in this test; no timer has cleared the
    // account's bit yet.
    EXPECT_EQ(PrefGetDirtyLocations(), ACCT_BIT | LOCAL_BIT);
    PrefSetFlag(13, 0);
    EXPECT_EQ(PrefGetDirtyLocations(), ACCT_BIT | LOCAL_BIT | CHAR_BIT_);
}

// The level comes from two flags and the account's territory. Territories 5 and 6 give 3 whatever
// the flags say; elsewhere strict gives 2 even with off set, off alone gives 0, and neither gives
// 1.
TEST_F(PrefStore, FilterLevel) {
    struct Case {
        unsigned territory;
        unsigned strict;
        unsigned off;
        unsigned level;
    };
    const Case cases[] = {
        {7, 0, 0, 1}, {7, 1, 0, 2}, {7, 0, 1, 0}, {7, 1, 1, 2}, {0, 0, 1, 0},
        {5, 0, 0, 3}, {6, 0, 1, 3}, {5, 1, 0, 3}, {4, 0, 0, 1},
    };
    for (const Case& c : cases) {
        g_territory = c.territory;
        PrefSetFlag(PREF_FLAG_FILTER_STRICT, c.strict);
        PrefSetFlag(PREF_FLAG_FILTER_OFF, c.off);
        EXPECT_EQ(PrefGetFilterLevel(), c.level) << c.territory << " " << c.strict << " " << c.off;
    }
    // The last case left both flags at 0, so the level without hooks is the plain 1.
    PrefSetNetHooks(nullptr);  // no account: no territory
    EXPECT_EQ(PrefGetFilterLevel(), 1u);
    PrefSetNetHooks(&g_fakeHooks);

    // Drops the broadcasts the loop caused, so that the lists below hold only what
    // PrefSetFilterLevel sends.
    TakeSeen();
    PrefSetFilterLevel(2);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_FILTER_STRICT), 1u);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_FILTER_OFF), 0u);
    // Only the strict flag is broadcast, since the off flag was 0 already.
    EXPECT_EQ(TakeSeen(), (std::vector<SeenPref>{{PREF_MSG_FLAG_CHANGED, 2, 1}}));
    PrefSetFilterLevel(0);
    // Strict is cleared before off is set. The comparison covers the order of the two broadcasts
    // as well as their content.
    EXPECT_EQ(TakeSeen(), (std::vector<SeenPref>{{PREF_MSG_FLAG_CHANGED, 2, 0}, {PREF_MSG_FLAG_CHANGED, 3, 1}}));
    // Level 3 comes from the territory and cannot be chosen: asking for it clears both flags,
    // which reads as 1 in territory 4.
    PrefSetFilterLevel(3);
    EXPECT_EQ(PrefGetFilterLevel(), 1u);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_FILTER_OFF), 0u);
}

TEST_F(PrefStore, EnumsKeepTheirPosition) {
    PrefSetEnum(PREF_ENUM_UI_SCALE, 2);
    EXPECT_EQ(PrefGetEnumIndex(PREF_ENUM_UI_SCALE), 3u);
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_UI_SCALE), 2);
    // Listeners get the position, 3, and not the value 2 that was passed in.
    EXPECT_EQ(TakeSeen(), (std::vector<SeenPref>{{PREF_MSG_ENUM_CHANGED, PREF_ENUM_UI_SCALE, 3}}));
    EXPECT_EQ(PrefGetDirtyLocations(), LOCAL_BIT);
    PrefSetEnum(PREF_ENUM_UI_SCALE, 2);
    EXPECT_TRUE(TakeSeen().empty());
    // A value the table lacks selects the first position.
    PrefSetEnum(PREF_ENUM_UI_SCALE, 7);
    // The fallback is position 0 and not the default, which is position 1 in this table.
    EXPECT_EQ(PrefGetEnumIndex(PREF_ENUM_UI_SCALE), 0u);
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_UI_SCALE), -1);
    EXPECT_EQ(TakeSeen(), (std::vector<SeenPref>{{PREF_MSG_ENUM_CHANGED, PREF_ENUM_UI_SCALE, 0}}));
}

TEST_F(PrefStore, ValuesClampAndAlwaysBroadcast) {
    // No check on set: clamped silently.
    PrefLog log;
    PrefSetValue(PREF_VALUE_CAMERA_FOV, 49);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_CAMERA_FOV), 50u);
    // The broadcast carries the clamped 50, not the 49 that was asked for.
    EXPECT_EQ(TakeSeen(), (std::vector<SeenPref>{{PREF_MSG_VALUE_SET, PREF_VALUE_CAMERA_FOV, 50}}));
    EXPECT_EQ(PrefGetDirtyLocations(), LOCAL_BIT);
    EXPECT_TRUE(log.Lines().empty());
    // Unchanged: still broadcast.
    PrefSetValue(PREF_VALUE_VOL_UI, PREF_VOLUME_DEFAULT);
    EXPECT_EQ(TakeSeen(), (std::vector<SeenPref>{{PREF_MSG_VALUE_SET, PREF_VALUE_VOL_UI, PREF_VOLUME_DEFAULT}}));
    // 100 is the highest volume the setter takes; PrefDeath shows 101 ending the program, where
    // the camera's 49 is quietly raised.
    PrefSetValue(PREF_VALUE_VOL_UI, 100);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_VOL_UI), 100u);
}

// Mapped values keep their stored form beside them while it differs.
TEST_F(PrefStore, MappedValuesAndTheirStoredForm) {
    struct Case {
        unsigned pref;
        unsigned value;
        unsigned stored;
    };
    // Preference 17 turns 3 into 7 and 7 into 6, while 2 and 0 stay themselves. Preference 0 is
    // inverted: 0 is stored as 1 and 1 as 0.
    const Case cases[] = {
        {17, 3, 7}, {17, 2, 2}, {17, 7, 6}, {17, 0, 0}, {0, 0, 1}, {0, 1, 0}, {16, 1, 1}, {18, 0, 0},
    };
    for (const Case& c : cases) {
        PrefSetValue(c.pref, c.value);
        EXPECT_EQ(PrefGetValue(c.pref), c.value);
        EXPECT_EQ(PrefGetValueStored(c.pref), c.stored) << c.pref << " " << c.value;
    }
    // The stored form back to the value; one no pair has gives the first pair's.
    const Case back[] = {{17, 3, 7}, {17, 0, 9}, {0, 1, 0}, {0, 1, 5}, {16, 2, 2}};
    // Here the stored column is the input and the value column the result. No pair of preference
    // 17 has a stored 9, so it reads as 0.
    for (const Case& c : back) {
        PrefSetValueStored(c.pref, c.stored, false);
        EXPECT_EQ(PrefGetValue(c.pref), c.value) << c.pref << " " << c.stored;
    }
    // Rows without a mapping store the value itself.
    PrefSetValueStored(PREF_VALUE_CAMERA_FOV, 80, false);
    EXPECT_EQ(PrefGetValueStored(PREF_VALUE_CAMERA_FOV), 80u);
}

TEST_F(PrefStore, StringsCompareByTheirRowAndAreCut) {
    PrefSetString(PREF_STRING_EMAIL, L"Someone@Example.com");
    EXPECT_EQ(PrefGetDirtyLocations(), LOCAL_BIT);
    // Lets the timer write the file and clear the bit; a bit seen after the next set could then
    // only come from that set.
    Advance(3000);
    EXPECT_EQ(PrefGetDirtyLocations(), 0u);
    // Without regard to case: no change.
    PrefSetString(PREF_STRING_EMAIL, L"someone@example.com");
    // An equal string is not copied, so the first spelling stays.
    EXPECT_STREQ(PrefGetString(PREF_STRING_EMAIL), L"Someone@Example.com");
    EXPECT_EQ(PrefGetDirtyLocations(), 0u);
    PrefSetString(PREF_STRING_SECURITY_CHARACTER_NAME, L"Name");
    Advance(3000);
    PrefSetString(PREF_STRING_SECURITY_CHARACTER_NAME, L"name");
    // This row compares case, so the new spelling replaces the old one.
    EXPECT_STREQ(PrefGetString(PREF_STRING_SECURITY_CHARACTER_NAME), L"name");
    EXPECT_TRUE(TakeSeen().empty());  // strings are not broadcast

    // A local string keeps 255 characters; one the blobs keep, 254.
    const std::wstring longText(300, L'x');
    PrefSetString(PREF_STRING_EMAIL, longText.c_str());
    EXPECT_EQ(std::wstring(PrefGetString(PREF_STRING_EMAIL)), longText.substr(0, 255));
    PrefSetString(PREF_STRING_SLOT_ORDER, longText.c_str());
    // The blob limit applies to every set of such a string, not just when the blob is built, so
    // what the getter returns is what can be saved.
    EXPECT_EQ(std::wstring(PrefGetString(PREF_STRING_SLOT_ORDER)), longText.substr(0, PREF_BLOB_STRING_CHARS));
}

TEST_F(PrefStore, KeyBindingsGoToTheFrameSystem) {
    unsigned keys[PREF_KEYS];
    // The edit is made in a copy, which leaves the store's own table as it was for PrefSetKeys to
    // compare with.
    memcpy(keys, PrefGetKeys(), sizeof(keys));
    PrefSetKeys(PREF_KEYS, keys);
    EXPECT_EQ(PrefGetDirtyLocations(), 0u);
    keys[5] = 222;
    PrefSetKeys(PREF_KEYS, keys);
    EXPECT_EQ(PrefGetKeys()[5], 222u);
    EXPECT_EQ(PrefGetDirtyLocations(), ACCT_BIT);
    unsigned remap[PREF_KEYS];
    // Setting the bindings also hands them to the frame system, which must report the same key for
    // slot 5.
    FrameGetKeyRemapTable(PREF_KEYS, remap);
    EXPECT_EQ(remap[5], 222u);
    EXPECT_TRUE(TakeSeen().empty());
}

TEST_F(PrefStore, WindowsCompareRoundedAndBroadcastTheirRecord) {
    PrefWindow window = {PREF_WINDOW_ANCHOR_X1 | PREF_WINDOW_ANCHOR_Y1, 10.4f, 5, 200, 40};
    PrefSetWindow(60, window);
    EXPECT_EQ(TakeSeen().size(), 1u);
    EXPECT_EQ(PrefGetDirtyLocations(), ACCT_BIT);
    PrefWindow stored;
    PrefGetWindow(60, &stored);
    // Rounding serves the comparison only; the stored coordinate keeps its fraction. 10.4 and the
    // 9.6 below both round to 10.
    EXPECT_EQ(stored.x1, 10.4f);
    // Equal once rounded: nothing happens.
    window.x1 = 9.6f;
    PrefSetWindow(60, window);
    EXPECT_TRUE(TakeSeen().empty());
    EXPECT_FALSE(PrefWindowIsDefault(60));

    PrefSetWindowVisible(60, true);
    std::vector<SeenPref> seen = TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].msgId, PREF_MSG_WINDOW_CHANGED);
    // For windows the datum points to the whole record, unlike the plain numbers of flags and
    // values. Showing the window adds its bit and leaves the anchors alone.
    EXPECT_EQ(((const PrefWindow*)seen[0].datum)->flags, PREF_WINDOW_VISIBLE | window.flags);
    EXPECT_TRUE(PrefWindowIsVisible(60));
    PrefSetWindowVisible(60, true);
    EXPECT_TRUE(TakeSeen().empty());

    PrefResetWindow(60);
    EXPECT_TRUE(PrefWindowIsDefault(60));
    EXPECT_FALSE(PrefWindowIsVisible(60));
    EXPECT_EQ(TakeSeen().size(), 1u);
}

// The two forms name the vertical edges the other way round: the frame's y0 is the record's y2,
// and its y1 the record's y1. A placement turned into a record and back must come out unchanged.
TEST_F(PrefStore, WindowRecordsAndFramePositions) {
    struct Case {
        unsigned anchors;
        unsigned flags;
    };
    const Case cases[] = {
        {0, 0},
        {FRAME_ANCHOR_FORM, PREF_WINDOW_PLACED},
        {FRAME_ANCHOR_LEFT, PREF_WINDOW_ANCHOR_X1},
        {FRAME_ANCHOR_TOP, PREF_WINDOW_ANCHOR_Y1},
        {FRAME_ANCHOR_RIGHT, PREF_WINDOW_ANCHOR_X2},
        {FRAME_ANCHOR_BOTTOM, PREF_WINDOW_ANCHOR_Y2},
        {FRAME_ANCHOR_LEFT | FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_TOP | FRAME_ANCHOR_BOTTOM | FRAME_ANCHOR_FORM, 0x3E},
    };
    // The visible bit in each result comes from window 3's stored record; the frame position has
    // no say in it.
    PrefSetWindowVisible(3, true);
    for (const Case& c : cases) {
        const FramePosition position = {c.anchors, 10, 5, 200, 40};
        PrefWindow window;
        PrefWindowApplyPlacement(3, position, &window);
        EXPECT_EQ(window.flags, PREF_WINDOW_VISIBLE | c.flags) << c.anchors;
        EXPECT_EQ(window.x1, 10);
        EXPECT_EQ(window.y2, 5);
        EXPECT_EQ(window.x2, 200);
        EXPECT_EQ(window.y1, 40);
        // Starts with junk in every field, so a field or anchor bit that PrefWindowGetPlacement
        // failed to write would show.
        FramePosition back = {0xFFFF, 1, 1, 1, 1};
        PrefWindowGetPlacement(window, &back);
        EXPECT_EQ(back.anchors, c.anchors);
        EXPECT_EQ(back.x0, 10);
        EXPECT_EQ(back.y0, 5);
        EXPECT_EQ(back.x1, 200);
        EXPECT_EQ(back.y1, 40);
    }
    // Nothing is stored.
    EXPECT_TRUE(PrefWindowIsDefault(3));
}

TEST_F(PrefStore, ACharactersDataHidesItsMinionsWindow) {
    // Window 93 is still hidden, so this call has nothing to change and broadcasts nothing.
    PrefSetCharacterData(0, nullptr);
    EXPECT_TRUE(TakeSeen().empty());
    PrefSetWindowVisible(93, true);
    // Window changes wait 30 seconds. Once that blob is out the location is unmarked, and the last
    // check can show that hiding the window does not mark it again.
    Advance(30000);
    TakeSeen();
    g_characterSent.clear();
    PrefSetCharacterData(0, nullptr);
    EXPECT_FALSE(PrefWindowIsVisible(93));
    std::vector<SeenPref> seen = TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].pref, 93u);
    EXPECT_EQ(PrefGetDirtyLocations(), 0u);
}

// Covers each kind of preference, with one local flag and one flag without a default to show what
// the reset leaves alone.
TEST_F(PrefStore, ResetAllRestoresAccountAndCharacterDefaults) {
    PrefSetFlag(23, 0);
    PrefSetFlag(13, 0);
    PrefSetFlag(PREF_FLAG_NO_LOD, 1);
    PrefSetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD, 3);
    PrefSetString(PREF_STRING_SLOT_ORDER, L"abc");
    PrefSetWindowVisible(60, true);
    PrefSetFlag(25, 1);  // no default: kept
    unsigned keys[PREF_KEYS];
    memcpy(keys, PrefGetKeys(), sizeof(keys));
    keys[0] = 1;
    PrefSetKeys(PREF_KEYS, keys);
    PrefResetAll();
    EXPECT_EQ(PrefGetFlag(23), 1u);
    EXPECT_EQ(PrefGetFlag(13), 1u);
    EXPECT_EQ(PrefGetFlag(25), 1u);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD), 0u);
    // The stored form is kept beside the value, so the reset has to restore both.
    EXPECT_EQ(PrefGetValueStored(PREF_VALUE_SKILL_LIST_SORT_METHOD), 0u);
    EXPECT_STREQ(PrefGetString(PREF_STRING_SLOT_ORDER), L"");
    EXPECT_TRUE(PrefWindowIsDefault(60));
    EXPECT_EQ(PrefGetKeys()[0], ConstKeyGetDefaultBindings()[0]);
    // The local change waits for its timer; the others were dropped.
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_NO_LOD), 1u);
    EXPECT_EQ(PrefGetDirtyLocations(), LOCAL_BIT);
    // Long enough for both the 3-second and the 30-second limit, so a timer left armed by the
    // dropped changes would have sent something.
    Advance(60000);
    EXPECT_TRUE(g_accountSent.empty());
    EXPECT_TRUE(g_characterSent.empty());
}

// A calculation on its arguments alone, so it needs neither the store nor the fixture.
TEST(PrefGraphics, DefaultsFromTheDevice) {
    const uint32_t REFL = 0x100, SHADERS = 0x8000, POST = 0x800000;
    const uint32_t MB = 1 << 20;
    struct Case {
        uint32_t caps;
        uint32_t memory;
        int a, b;
        PrefGraphicsDefaults expected;  // capable, post, reflections, shadows, terrain, texture
    };
    // Memory counts in megabytes rounded to the nearest. Texture detail steps with it, 2 at 8 MB,
    // 1 from 9 to 16 and 0 from 32; shadows are 2 with the SHADERS bit and 1 without;
    // post-processing appears only with all three bits and at least 64 MB.
    const Case cases[] = {
        {0, 0, 1, 1, {0, 0, 0, 1, 1, 2}},
        {REFL, 32 * MB, 1, 0, {0, 0, 1, 1, 2, 0}},
        {REFL, 32 * MB, 1, 1, {0, 0, 2, 1, 2, 0}},
        {REFL, 32 * MB - MB / 2, 1, 2, {0, 0, 3, 1, 2, 0}},   // rounds to 32 MB
        {REFL, 32 * MB - MB / 2 - 1, 1, 2, {0, 0, 0, 1, 2, 0}},  // rounds to 31
        {REFL | SHADERS, 33 * MB, 0, 0, {0, 0, 1, 1, 1, 0}},
        {REFL | SHADERS, 33 * MB, 1, 1, {0, 0, 2, 2, 3, 0}},
        {REFL | SHADERS | POST, 64 * MB, 2, 1, {1, 1, 2, 2, 3, 0}},
        {SHADERS | POST, 64 * MB, 0, 1, {0, 0, 0, 2, 1, 0}},
        {SHADERS | POST, 63 * MB, 1, 1, {0, 0, 0, 2, 1, 0}},
        {REFL, 16 * MB, 0, 1, {0, 0, 0, 1, 2, 1}},
        {REFL, 16 * MB, 0, 0, {0, 0, 0, 1, 1, 1}},
        {0, 8 * MB, 1, 1, {0, 0, 0, 1, 1, 2}},
        {0, 9 * MB, 1, 1, {0, 0, 0, 1, 1, 1}},
        // Nearly 4 GB stays large rather than wrapping to nothing.
        {REFL | SHADERS | POST, 0xFFFFFFFF, 1, 1, {0, 1, 2, 2, 3, 0}},
    };
    for (const Case& c : cases) {
        PrefGraphicsDefaults out;
        // Rounding by adding half a megabyte in 32 bits would turn 0xFFFFFFFF into 0x7FFFF, or 0
        // MB, and the last row would get texture detail 2 instead of 0.
        PrefCalcGraphicsDefaults(c.caps, c.memory, c.a, c.b, &out);
        EXPECT_EQ(out.capable, c.expected.capable) << c.caps << " " << c.memory;
        EXPECT_EQ(out.postProcess, c.expected.postProcess) << c.caps << " " << c.memory;
        EXPECT_EQ(out.reflections, c.expected.reflections) << c.caps << " " << c.memory;
        EXPECT_EQ(out.shadowQuality, c.expected.shadowQuality) << c.caps << " " << c.memory;
        EXPECT_EQ(out.terrainQuality, c.expected.terrainQuality) << c.caps << " " << c.memory;
        EXPECT_EQ(out.textureDetail, c.expected.textureDetail) << c.caps << " " << c.memory;
    }
}

// EXPECT_EXIT runs each statement in a child process, so a PrefInit there leaves no store behind
// in the parent. The quoted texts are matched against the assertion's output and must follow its
// wording.
TEST(PrefDeath, MisuseIsFatal) {
    EXPECT_EXIT(PrefGetFlag(0), testing::ExitedWithCode(1), "s_initialized");
    // PREF_FLAGS is the count, which makes it the first index out of range.
    EXPECT_EXIT(
        {
            PrefInit();
            PrefGetFlag(PREF_FLAGS);
        },
        testing::ExitedWithCode(1), "pref < PREF_FLAGS");
    // The clamp gives 100, which differs from the 101 passed in, and this row insists on their
    // being equal.
    EXPECT_EXIT(
        {
            PrefInit();
            PrefSetValue(PREF_VALUE_VOL_UI, 101);
        },
        testing::ExitedWithCode(1), "clampedValue == clientValue");
    EXPECT_EXIT(
        {
            PrefInit();
            PrefSetKeys(PREF_KEYS - 1, PrefGetKeys());
        },
        testing::ExitedWithCode(1), "count == KEYS");
}
