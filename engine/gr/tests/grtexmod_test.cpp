// The texture modification queue: order across two textures' chains, the
// per-frame budget and its costs, and the kinds' edge cases.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/gr/grimage.h"
#include "engine/gr/grtexcube.h"
#include "engine/gr/grtexturei.h"
#include "engine/gr/tests/grtexlog.h"

namespace {

// Byte i of each level is seed + i * 7, cut to 8 bits: seed 1 gives 1, 8, 15 and so on. The fill
// is repeatable, and textures made with different seeds differ, which the comparisons below rely
// on. GR_TEXTURE_FORCE_MIP_LEVELS keeps the level count as given instead of completing the chain.
// Ownership is not transferred, so the image block is freed here once the texture has its own
// copy.
HGrTexture Modifiable(Coord2u dims, uint32_t seed, EGrFormat format = GR_FORMAT_ARGB8888, unsigned levels = 1) {
    void** bits = GrImageAlloc(format, dims, levels, nullptr);
    for (unsigned n = 0; n < levels; ++n) {
        const unsigned bytes = ImgCalcFormatLevelSize(format, dims, n);
        for (unsigned i = 0; i < bytes; ++i)
            ((uint8_t*)bits[n])[i] = (uint8_t)(seed + i * 7);
    }
    HGrTexture texture =
        GrTextureCreate(bits, format, dims, levels, GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_FORCE_MIP_LEVELS);
    GrImageFree(bits);
    return texture;
}

CIGrTexture2dData* ModData(HGrTexture texture) {
    return IGrTexture2dFromHandle(texture);
}

// Copies level 0, so a snapshot stays as it was when the texture changes later or is closed. It
// reads 32 bits a texel and therefore suits GR_FORMAT_ARGB8888 textures alone. Waiting
// modifications are not applied first: the result is what the texels hold now.
std::vector<uint32_t> Pixels(HGrTexture texture) {
    const CIGrTexture2dData* d = ModData(texture);
    const uint32_t* p = (const uint32_t*)d->m_bits[0];
    return std::vector<uint32_t>(p, p + d->m_dims.x * d->m_dims.y);
}

// Uses up the frame's budget on a scratch texture.
void SpendBudget() {
    // Each adjustment that runs at once raises the count, and the loop stops when it reaches the
    // limit, before one would have to wait. The scratch texture can then be closed with nothing
    // pending.
    HGrTexture scratch = Modifiable(Coord2u(4, 4), 0);
    while (IGrTextureModCount() < GR_TEXTURE_MOD_LIMIT)
        GrTextureAdjustColor(scratch, 0.1f, 1, 0, 1, 1);
    HandleClose(HandleToRec(scratch));
}

class GrTexModQueue : public testing::Test {
protected:
    void SetUp() override {
        // The count belongs to the whole process, not to a texture, so each test clears it before
        // it starts and again when it ends. Without that, one test's spending would make another's
        // modifications wait.
        GrTextureLimitModifications(1);
        IGrTextureResetBudget();
    }
    void TearDown() override { IGrTextureResetBudget(); }
};

}  // namespace

// Two chains depend on each other here: a holds two copies from b, and b holds an adjustment asked
// for after them. Applying a's chain must read b before b's adjustment changes it.
TEST_F(GrTexModQueue, BlitsTakeTheSourceAsItWasWhenTheyWereAskedFor) {
    HGrTexture a = Modifiable(Coord2u(16, 16), 1);
    HGrTexture b = Modifiable(Coord2u(16, 16), 2);
    const std::vector<uint32_t> original = Pixels(b);
    SpendBudget();
    GrTextureCopy(a, Coord2u(0, 0), b, 1);  // blending: waits for the budget
    GrTextureCopy(a, Coord2u(0, 0), b, 0);
    GrTextureAdjustColor(b, 0.5f, 1, 0, 1, 1);
    EXPECT_FALSE(ModData(a)->IsReady());
    EXPECT_FALSE(ModData(b)->IsReady());
    // The waiting adjustment has not touched b's texels yet.
    EXPECT_EQ(Pixels(b), original);

    ModData(a)->ApplyPending();  // what the back-end's fetch does, regardless of the budget
    EXPECT_TRUE(ModData(a)->IsReady());
    EXPECT_TRUE(ModData(b)->IsReady());
    // The second copy replaces whatever the blend left, so a ends as an exact image of b before
    // its adjustment. Had the adjustment run first, a would hold the altered colours.
    EXPECT_EQ(Pixels(a), original);
    // Applying a's chain finished b's as well; nothing was called on b itself.
    EXPECT_NE(Pixels(b), original);
    HandleClose(HandleToRec(a));
    HandleClose(HandleToRec(b));
}

// The reverse order of the test above: the adjustment of b is asked for first, so the copy must
// see its result.
TEST_F(GrTexModQueue, ABlitWaitsForItsSourcesEarlierAdjustment) {
    HGrTexture a = Modifiable(Coord2u(16, 16), 1);
    HGrTexture b = Modifiable(Coord2u(16, 16), 2);
    SpendBudget();
    GrTextureAdjustColor(b, 0.5f, 1, 0, 1, 1);
    GrTextureCopy(a, Coord2u(0, 0), b, 0);
    EXPECT_FALSE(ModData(a)->IsReady());
    // The budget is still spent at this point, so it has to be cleared before the per-frame pass
    // can apply anything.
    IGrTextureResetBudget();
    IGrTextureUpdate();  // the per-frame pass
    EXPECT_TRUE(ModData(a)->IsReady());
    // The seeds differ, so the two can match only if the copy ran, and ran after b had taken its
    // adjustment.
    EXPECT_EQ(Pixels(a), Pixels(b));
    HandleClose(HandleToRec(a));
    HandleClose(HandleToRec(b));
}

// An adjustment of this texture costs 1. Of the 61 asked for, 60 run at once and the last one
// waits at the head of the texture's chain.
TEST_F(GrTexModQueue, SixtyAdjustmentsAFrameAndTheRestQueueBehind) {
    HGrTexture texture = Modifiable(Coord2u(8, 8), 3);
    for (unsigned i = 0; i < 61; ++i)
        GrTextureAdjustColor(texture, 0.01f, 1, 0, 1, 1);
    EXPECT_EQ(IGrTextureModCount(), 60u);
    EXPECT_TRUE(ModData(texture)->m_modHead);
    IGrTextureResetBudget();
    GrTextureAdjustColor(texture, 0.01f, 1, 0, 1, 1);  // budget left, but one waits: it queues
    // Running the new adjustment ahead of the waiting one would break the chain's order, so
    // nothing is spent until the update.
    EXPECT_EQ(IGrTextureModCount(), 0u);
    IGrTextureUpdate();
    // The 61st adjustment and the one queued behind it, at 1 each.
    EXPECT_EQ(IGrTextureModCount(), 2u);
    EXPECT_TRUE(ModData(texture)->IsReady());
    HandleClose(HandleToRec(texture));
}

// The destination stays 16 x 16 throughout, so the differences come from the source's size and the
// flag. A blending copy from 128 x 128 costs 10 and one from 64 x 64 costs 1, though the area is
// only four times as large; without the flag the large copy costs nothing.
TEST_F(GrTexModQueue, BlendingBlitsCostByTheSourceSize) {
    struct Case {
        unsigned side;
        unsigned flags;
        unsigned cost;
    } cases[] = {{128, 1, 10}, {128, 0, 0}, {64, 1, 1}};
    for (const Case& c : cases) {
        HGrTexture dest = Modifiable(Coord2u(16, 16), 1);
        HGrTexture source = Modifiable(Coord2u(c.side, c.side), 2);
        // Starting from zero makes the count afterwards equal to the cost of this one copy.
        IGrTextureResetBudget();
        GrTextureCopy(dest, Coord2u(0, 0), source, c.flags);
        EXPECT_EQ(IGrTextureModCount(), c.cost) << c.side << " " << c.flags;
        HandleClose(HandleToRec(dest));
        HandleClose(HandleToRec(source));
    }
}

TEST_F(GrTexModQueue, RemovingLevels) {
    GrTexLog log;
    // Dropping the top level of a 4 x 8 texture would leave 2 x 4. The request is refused with an
    // error and both levels stay.
    HGrTexture thin = Modifiable(Coord2u(4, 8), 0, GR_FORMAT_DXT5, 2);
    GrTextureRemoveLevel(thin, 0);
    EXPECT_EQ(log.Errors(), std::vector<std::wstring>{L"ProcessRemoveLevel(): Attempted to remove last level"});
    EXPECT_EQ(ModData(thin)->m_levels, 2u);

    HGrTexture square = Modifiable(Coord2u(8, 8), 0, GR_FORMAT_DXT5, 2);
    // Level 1 of an 8 x 8 texture is 4 x 4, a single DXT5 block of 16 bytes. It is copied out
    // beforehand because the removal changes what m_bits holds.
    const std::vector<uint8_t> second((uint8_t*)ModData(square)->m_bits[1], (uint8_t*)ModData(square)->m_bits[1] + 16);
    GrTextureRemoveLevel(square, 1);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(ModData(square)->m_levels, 1u);
    EXPECT_EQ(ModData(square)->m_dims.x, 4u);
    // The former level 1 has become level 0, with its bytes unchanged.
    EXPECT_EQ(memcmp(ModData(square)->m_bits[0], second.data(), 16), 0);
    HandleClose(HandleToRec(thin));
    HandleClose(HandleToRec(square));
}

TEST_F(GrTexModQueue, CopyIntoASmallerTextureTakesTheTopLeft) {
    HGrTexture source = Modifiable(Coord2u(64, 64), 5);
    HGrTexture dest = Modifiable(Coord2u(32, 32), 9);
    // The copy is clipped, not scaled. Row y starts at texel y * 32 in the destination and y * 64
    // in the source, so row 2 compares texels from 64 with texels from 128, 32 texels of 4 bytes
    // each.
    GrTextureCopy(dest, Coord2u(0, 0), source, 0);
    const std::vector<uint32_t> from = Pixels(source), to = Pixels(dest);
    for (unsigned y = 0; y < 32; ++y)
        EXPECT_EQ(memcmp(&to[y * 32], &from[y * 64], 32 * 4), 0) << y;

    GrTexLog log;
    // Column 40 lies past the destination's 32 columns, so clipping leaves nothing to copy.
    GrTextureBlt(dest, Coord2u(40, 0), source, ImgBltRect{0, 0, 8, 8}, 0, 0);
    EXPECT_EQ(log.Errors(), std::vector<std::wstring>{L"ProcessBlt(): Rectangle entirely outside bounds"});
    // Both textures have one level, so an offset of 9 finds no data. The list holds this message
    // alone because the earlier Errors() call took the first one.
    GrTextureBlt(dest, Coord2u(0, 0), source, ImgBltRect{0, 0, 8, 8}, 9, 0);
    EXPECT_EQ(log.Errors(), std::vector<std::wstring>{L"ProcessBlt(): Level offset beyond available level data"});
    HandleClose(HandleToRec(source));
    HandleClose(HandleToRec(dest));
}

// A clone shares its texture until one side is modified. The adjustment first gives the clone a
// texture of its own, which raises the split count by one; the count is compared with its earlier
// value because it runs on across tests.
TEST_F(GrTexModQueue, ModifyingACloneLeavesTheOriginal) {
    HGrTexture first = Modifiable(Coord2u(8, 8), 4);
    HGrTexture clone = GrTextureClone(first);
    const std::vector<uint32_t> original = Pixels(first);
    const unsigned splits = IGrTextureGetSplitCount();
    GrTextureAdjustColor(clone, 0.5f, 1, 0, 1, 1);
    EXPECT_EQ(IGrTextureGetSplitCount(), splits + 1);
    EXPECT_EQ(Pixels(first), original);
    EXPECT_NE(Pixels(clone), original);
    HandleClose(HandleToRec(first));
    HandleClose(HandleToRec(clone));
}

TEST_F(GrTexModQueue, AnUnownedSourceStaysAliveForItsWaitingBlit) {
    HGrTexture a = Modifiable(Coord2u(16, 16), 1);
    HGrTexture b = Modifiable(Coord2u(16, 16), 2);
    const std::vector<uint32_t> original = Pixels(b);
    SpendBudget();
    GrTextureCopy(a, Coord2u(0, 0), b, 0);  // no budget left: it waits
    EXPECT_TRUE(ModData(a)->m_modHead);
    // This closes the one handle to b while a's chain still needs its texels. The queued copy has
    // to keep the source alive, and the snapshot taken earlier is what a is checked against.
    HandleClose(HandleToRec(b));
    ModData(a)->ApplyPending();
    EXPECT_EQ(Pixels(a), original);
    HandleClose(HandleToRec(a));
}

TEST_F(GrTexModQueue, AddingALevelAboveTheTexture) {
    GrTexLog log;
    HGrTexture texture = Modifiable(Coord2u(32, 32), 6);
    const std::vector<uint32_t> old = Pixels(texture);
    // A new top level must be twice the texture's 32 x 32 on both sides and in the same format. 64
    // x 32 fails on its height; the RGB565 request has the right size and fails on the format
    // alone.
    std::vector<uint32_t> wide(64 * 32, 0xFF00FF00), big(64 * 64, 0xFF0000FF);
    IGrTextureAddLevel(texture, GR_FORMAT_ARGB8888, Coord2u(64, 32), wide.data());
    IGrTextureAddLevel(texture, GR_FORMAT_RGB565, Coord2u(64, 64), big.data());
    EXPECT_EQ(log.Errors(), (std::vector<std::wstring>{L"ProcessAddLevel(): Dimensions mismatch",
                                                       L"ProcessAddLevel(): Format mismatch"}));
    IGrTextureAddLevel(texture, GR_FORMAT_ARGB8888, Coord2u(64, 64), big.data());
    CIGrTexture2dData* data = ModData(texture);
    EXPECT_EQ(data->m_levels, 2u);
    EXPECT_EQ(data->m_dims.x, 64u);
    EXPECT_EQ(Pixels(texture), big);
    // The old image moves down to level 1 and keeps its texels.
    EXPECT_EQ(memcmp(data->m_bits[1], old.data(), old.size() * 4), 0);
    HandleClose(HandleToRec(texture));
}

// Nothing modifies a cube texture: the model system keeps the cube textures
// its files name away from these calls, so one reaching them is our fault.
TEST(GrTexModDeath, ModifyingACubeTextureIsAnAssertion) {
    HGrTextureCube cube = GrTextureCubeCreateSolid(0xFF102030u, 0);
    HGrTexture texture = GrTextureCubeAsTexture(cube);
    EXPECT_FALSE(GrTextureIsModifiable(texture));
    // EXPECT_DEATH runs the call in a child process, so this one carries on and can still close
    // its handles. The backslashes make the parentheses of the asserted expression literal in the
    // pattern.
    EXPECT_DEATH(GrTextureAdjustColor(texture, 0.5f, 1, 0, 1, 1), "IGrTextureGetType\\(texturePtr\\) == DDI_TEXTURE_2D");
    HGrTexture flat = Modifiable(Coord2u(4, 4), 3);
    EXPECT_TRUE(GrTextureIsModifiable(flat));
    HandleClose(HandleToRec(flat));
    HandleClose(HandleToRec(cube));
}

TEST_F(GrTexModQueue, AnAdjustmentTurnsTheColoursAndTheirBrightnessAsAsked) {
    uint8_t blue[4 * 4 * 4];  // blue, green, red, alpha
    for (unsigned i = 0; i < sizeof(blue); i += 4)
        memcpy(blue + i, "\xC8\x28\x14\xFF", 4);
    // The texels live on the stack, which works because the texture copies them. Each case
    // therefore starts from the same blue 200, green 40 and red 20.
    const void* bits[] = {blue};
    // Added brightness clamps: 200 + 64 stops at 255, while 40 becomes 104 and 20 becomes 84. Half
    // contrast moves a channel halfway to 128, so 200 gives (200 + 128) / 2 = 164. A third of a
    // turn passes green's value to blue, red's to green and blue's to red.
    struct Case {
        float brightness, contrast, hue;
        uint8_t blue, green, red;
    } cases[] = {
        {0, 1, 2.0943951f, 40, 20, 200},  // a third of a turn: blue to red
        {0.25f, 1, 0, 255, 104, 84},      // 64 added to every channel
        {0, 0.5f, 0, 164, 84, 74},        // halfway to 128
        {0.25f, 1, 2.0943951f, 104, 84, 255},  // brightened, then turned
    };
    for (const Case& c : cases) {
        HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_ARGB8888, Coord2u(4, 4), 1, GR_TEXTURE_ENABLE_MODIFICATION);
        GrTextureAdjustColor(texture, c.brightness, c.contrast, c.hue, 1, 1);
        const uint8_t* p = (const uint8_t*)ModData(texture)->m_bits[0];
        // The colour channels may be off by one from rounding, but alpha must come through
        // untouched.
        EXPECT_NEAR(p[0], c.blue, 1) << c.brightness << " " << c.contrast << " " << c.hue;
        EXPECT_NEAR(p[1], c.green, 1) << c.brightness << " " << c.contrast << " " << c.hue;
        EXPECT_NEAR(p[2], c.red, 1) << c.brightness << " " << c.contrast << " " << c.hue;
        EXPECT_EQ(p[3], 255);
        HandleClose(HandleToRec(texture));
    }
}
