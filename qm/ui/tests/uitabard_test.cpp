// The tabard cache and control: one entry and one picture for equal
// tabards, reference counts that keep an entry while a control holds it,
// freed ids coming back latest first, the picture fitted into its frame and
// the control's measured size.
#include "qm/ui/tests/uitest.h"
// After uitest.h, which brings the Windows headers in without their FrameRect.
#include "qm/ui/uitabard.h"

namespace {

using UiTabardTest = UiTest;

UiTabardKey Key(uint32_t value, uint8_t capeByte) {
    UiTabardKey key = {};
    key.value = value;
    key.cape[0] = capeByte;
    return key;
}

TEST_F(UiTabardTest, EqualKeysShareAnEntryAndFreedIdsComeBackLatestFirst) {
    const unsigned a = UiTabardCacheAcquire(Key(1, 0));
    const unsigned b = UiTabardCacheAcquire(Key(2, 0));
    const unsigned c = UiTabardCacheAcquire(Key(2, 1));
    EXPECT_EQ(UiTabardCacheAcquire(Key(1, 0)), a);
    EXPECT_EQ(UiTabardCacheRefCount(a), 2u);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    UiTabardCacheRelease(a);
    EXPECT_EQ(UiTabardCacheRefCount(a), 1u) << "still held once";
    UiTabardCacheRelease(a);
    UiTabardCacheRelease(c);
    EXPECT_EQ(UiTabardCacheAcquire(Key(3, 0)), c);
    EXPECT_EQ(UiTabardCacheAcquire(Key(4, 0)), a);
    for (unsigned id : {a, b, c})
        UiTabardCacheRelease(id);
}

unsigned g_textures;
HGrTexture MakeTexture(const UiTabardKey&) {
    ++g_textures;
    return GrTextureCreateSolid(0xFF204080);
}

TEST_F(UiTabardTest, ControlsOfOneCapeShareOnePicture) {
    static const uint8_t cape[UI_TABARD_CAPE_BYTES] = {7};
    const UiTabardHooks hooks = {nullptr, MakeTexture};
    UiTabardSetHooks(&hooks);
    g_textures = 0;
    const UiTabardRecord record = {0, cape};
    const FrameId first = FrameCreate(0, 0, 1, UiTabardProc, (uintptr_t)&record);
    const FrameId second = FrameCreate(0, 0, 2, UiTabardProc, (uintptr_t)&record);
    const unsigned id = UiTabardCacheAcquire({0, 0, {7}});
    EXPECT_EQ(UiTabardCacheRefCount(id), 3u);
    for (unsigned i = 0; i < 2; ++i)
        HandleClose(HandleToRec(UiTabardCacheGetTexture(id)));
    EXPECT_EQ(g_textures, 1u) << "made once";
    // The same tabard again: the entry is released and taken back as it is.
    FrameSendMsg(first, UI_TABARD_MSG_SET, (void*)&record, nullptr);
    EXPECT_EQ(UiTabardCacheRefCount(id), 3u);
    FrameDestroy(first);
    EXPECT_EQ(UiTabardCacheRefCount(id), 2u);
    HandleClose(HandleToRec(UiTabardCacheGetTexture(id)));
    EXPECT_EQ(g_textures, 1u) << "kept for the other control";
    FrameDestroy(second);
    UiTabardCacheRelease(id);
    UiTabardSetHooks(nullptr);
}

const uint8_t* g_ownCape;

TEST_F(UiTabardTest, OnlyTheOwnGuildStyleFollowsTheGuildsCape) {
    static const uint8_t first[UI_TABARD_CAPE_BYTES] = {1}, second[UI_TABARD_CAPE_BYTES] = {2};
    const UiTabardHooks hooks = {[] { return g_ownCape; }, nullptr};
    UiTabardSetHooks(&hooks);
    g_ownCape = first;
    const UiTabardRecord record = {0, first};
    const FrameId own = FrameCreate(0, UI_TABARD_STYLE_OWN_GUILD, 1, UiTabardProc, 0);
    const FrameId fixed = FrameCreate(0, 0, 2, UiTabardProc, (uintptr_t)&record);
    const unsigned firstId = UiTabardCacheAcquire({0, 0, {1}});
    EXPECT_EQ(UiTabardCacheRefCount(firstId), 3u) << "both show the first cape";
    g_ownCape = second;
    FrameBroadcast(UI_MSG_GUILD_CAPE_CHANGED, nullptr, 0);
    EXPECT_EQ(UiTabardCacheRefCount(firstId), 2u) << "the own guild's control moved on";
    const unsigned secondId = UiTabardCacheAcquire({0, 0, {2}});
    EXPECT_EQ(UiTabardCacheRefCount(secondId), 2u);
    FrameDestroy(own);
    FrameDestroy(fixed);
    UiTabardCacheRelease(firstId);
    UiTabardCacheRelease(secondId);
    UiTabardSetHooks(nullptr);
}

TEST_F(UiTabardTest, ClassMessagesEndHereAndTheOthersNeedTheObject) {
    // Neither class message is passed on: a header with no class slot would
    // stop the instance procedure.
    for (unsigned msg : {FRAME_MSG_CLASS_INIT, FRAME_MSG_CLASS_EXIT}) {
        const FrameMsgHdr hdr = {0, msg, nullptr, 0, 0, 0};
        EXPECT_EQ(UiTabardProc(&hdr, nullptr, nullptr), 0) << msg;
    }
    const UiTabardRecord record = {7, nullptr};
    uintptr_t empty = 0;
    const FrameMsgHdr noSlot = {1, UI_TABARD_MSG_SET, nullptr, 0, 0, 0};
    const FrameMsgHdr noObject = {1, UI_MSG_GUILD_CAPE_CHANGED, &empty, 0, 0, 0};
    EXPECT_DEATH(UiTabardProc(&noSlot, (void*)&record, nullptr), "hdr.param");
    EXPECT_DEATH(UiTabardProc(&noObject, nullptr, nullptr), "ptr");
}

TEST_F(UiTabardTest, PictureFitsItsFrame) {
    struct Case {
        FrameVec2 frame;
        FrameRect want;
    };
    const Case cases[] = {
        {{200, 100}, {75, 0, 125, 100}},  // full height, half as wide, centred
        {{20, 100}, {0, 30, 20, 70}},     // full width, twice as high, centred
        {{50, 100}, {0, 0, 50, 100}},
    };
    for (const Case& c : cases) {
        const FrameRect r = UiTabardFit(c.frame);
        EXPECT_EQ(r.x0, c.want.x0);
        EXPECT_EQ(r.y0, c.want.y0);
        EXPECT_EQ(r.x1, c.want.x1);
        EXPECT_EQ(r.y1, c.want.y1);
    }
    struct Measure {
        FrameVec2 available, want;
    };
    const Measure measures[] = {{{200, 500}, {64, 128}}, {{40, 500}, {40, 80}}, {{200, 64}, {32, 64}}};
    for (const Measure& m : measures) {
        const FrameVec2 size = UiTabardMeasure(m.available);
        EXPECT_EQ(size.x, m.want.x);
        EXPECT_EQ(size.y, m.want.y);
    }
}

}  // namespace
