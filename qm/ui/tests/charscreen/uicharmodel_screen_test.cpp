// Three generated characters dressed and lit as the UI's screens do it, drawn
// by the Direct3D 9 back-end in the game window: with a sword in hand (its
// arm out to the side), with a two-handed bow (its arm straight ahead) and
// with nothing (its arm down), in the shared character light. The picture is
// kept next to this test (charmodel-dressed.png).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/model/tests/mdltest.h"
#include "engine/model/tests/screen/mdlscreen.h"
#include "qm/ui/tests/uicharmodeltest.h"
#include "qm/ui/uicharmodel.h"

namespace {

using namespace mdlscreen;

const float SPACING = 120;  // between the characters, along x

// Column runs of covered pixels: the characters from one side to the other.
struct Figure {
    unsigned first, last, pixels;
    unsigned Width() const { return last - first + 1; }
};

std::vector<Figure> CoveredFigures(const std::vector<uint32_t>& pixels) {
    std::vector<Figure> figures;
    bool open = false;
    for (unsigned x = 0; x < WIDTH; ++x) {
        unsigned covered = 0;
        for (unsigned y = 0; y < HEIGHT; ++y)
            covered += pixels[y * WIDTH + x] != BACKGROUND;
        if (covered && !open)
            figures.push_back({x, x, 0});
        if (covered) {
            figures.back().last = x;
            figures.back().pixels += covered;
        }
        open = covered != 0;
    }
    return figures;
}

// What the shared light makes of an undyed face whose outward normal is n,
// from the table of lights: the second colours as ambient plus each colour by
// its intensity and the cosine between n and the way to the light.
uint32_t Lit(Coord3f n) {
    const float color[2][3] = {{134, 164, 209}, {255, 205, 125}};
    const float intensity[2] = {0.347f, 0.323232f};
    const Coord3f direction[2] = {{0.219465f, -0.845841f, 0.484308f}, {0, -1, 0}};
    const float second[3] = {112, 98, 98};
    uint32_t rgb = 0;
    for (unsigned c = 0; c < 3; ++c) {
        float v = second[c];
        for (unsigned i = 0; i < 2; ++i) {
            const Coord3f d = direction[i];
            const float cosine = -(n.x * d.x + n.y * d.y + n.z * d.z) / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            v += color[i][c] * intensity[i] * (cosine > 0 ? cosine : 0);
        }
        rgb = rgb << 8 | (uint32_t)std::lround(v < 255 ? v : 255);
    }
    return rgb;
}

void ExpectColor(uint32_t got, uint32_t expected, const char what[]) {
    for (unsigned shift : {16u, 8u, 0u})
        EXPECT_NEAR((int)(got >> shift & 255), (int)(expected >> shift & 255), 3) << what << " " << shift;
}

// The covered pixel of a figure's row nearest the middle of the picture: the
// side of the figure that faces the camera's axis.
uint32_t InnerSide(const std::vector<uint32_t>& pixels, const Figure& figure, unsigned y) {
    const bool left = figure.first + figure.last < WIDTH;
    for (unsigned i = 0; i < figure.Width(); ++i) {
        const unsigned x = left ? figure.last - i : figure.first + i;
        if (pixels[y * WIDTH + x] != BACKGROUND)
            return pixels[y * WIDTH + x];
    }
    return BACKGROUND;
}

TEST(UiCharModelScreen, DressedCharactersStandInTheirStancesInTheSharedLight) {
    ASSERT_TRUE(mdltest::DefaultArchive());  // the composites' bodies
    ASSERT_TRUE(uicharmodeltest::Generated().ok);
    HGrDevice dev = CreateDevice();
    ASSERT_TRUE(dev);
    // From the front (+y), level with the chests. The white global light does
    // not reach the characters: their zone leaves the global zone out.
    HGrLight sun = LookFrom({0, 420, -55}, {0, 0, -55}, {0, -1, 0}, {0, 1, 0});

    ItemCliData sword = {}, bow = {}, shield = {};
    sword.type = 1;
    bow.type = 5;
    bow.flags = ITEM_FLAG_TWO_HANDED;
    shield.type = 24;
    ItemCliSetItem(11, sword);
    ItemCliSetItem(12, bow);
    ItemCliSetItem(13, shield);
    const ItemId hands[3][UI_CHAR_MODEL_SLOTS] = {{11, 13}, {12, 13}, {}};
    const uint32_t dyes[UI_CHAR_MODEL_SLOTS] = {2, 3};

    UiCharModelLightAddRef();
    HModel models[3];
    HCompositePlayer composites[3];
    TArray<HGrModel> list;
    for (unsigned i = 0; i < 3; ++i) {
        const Coord3f at = {SPACING * ((float)i - 1), 0, 0};
        models[i] = ModelCreate(uicharmodeltest::Generated().Path("stance.mdl").c_str(), at,
                                MODEL_CREATE_NO_AMBIENT_SOUNDS, nullptr);
        ASSERT_TRUE(ModelIsLoaded(models[i]));
        HModel body = nullptr;
        composites[i] = CompositeCreatePlayer(3, 0, 0, at, &body, nullptr);
        HandleClose(HandleToRec(body));
        for (unsigned slot : {0u, 1u})
            UiCharModelSetItemSlot(composites[i], models[i], hands[i], dyes, slot, UI_CHAR_MODEL_NO_BLEND);
        ModelAnimate(models[i], 0, &list, 0);
    }
    UiCharModelApplyLight(list.Count(), list.Ptr());
    const std::vector<uint32_t> shot = DrawList(dev, &list);
    SavePng(shot, "charmodel-dressed.png");

    // The composites wear what was put in their hands; the bow takes both.
    uint32_t id, color, second;
    EXPECT_TRUE(CompositeGetSlotItem(composites[0], 0, &id, &color, &second) && id == 11 && color == 2);
    EXPECT_TRUE(CompositeGetSlotItem(composites[0], 1, &id, &color, &second) && id == 13 && color == 3);
    EXPECT_TRUE(CompositeGetSlotItem(composites[1], 0, &id, &color, &second) && id == 12);
    EXPECT_FALSE(CompositeGetSlotItem(composites[1], 1, &id, &color, &second));

    // Three characters stand apart; the sword's arm out to the side makes
    // its figure the widest, and the arm hanging down beside the unarmed one
    // covers more than the bow arm seen end on.
    const std::vector<Figure> figures = CoveredFigures(shot);
    ASSERT_EQ(figures.size(), 3u);
    const unsigned widest = figures[0].Width() > figures[2].Width() ? 0 : 2;
    const Figure& swordFigure = figures[widest];
    const Figure& unarmedFigure = figures[2 - widest];
    const Figure& bowFigure = figures[1];
    ASSERT_NE(swordFigure.first + swordFigure.last < WIDTH, unarmedFigure.first + unarmedFigure.last < WIDTH);
    EXPECT_GT(swordFigure.Width(), 3 * bowFigure.Width() / 2);
    EXPECT_GT(swordFigure.Width(), 3 * unarmedFigure.Width() / 2);
    EXPECT_GT(unarmedFigure.pixels, bowFigure.pixels);

    // Below the shoulders: the bow carrier's chest faces the camera and both
    // lights; the side of the unarmed one that turns to -x takes the first
    // light alone, and the +x side of the sword carrier neither.
    const unsigned chestRow = HEIGHT / 2;
    ExpectColor(shot[chestRow * WIDTH + (bowFigure.first + bowFigure.last) / 2], Lit({0, 1, 0}), "front");
    ExpectColor(InnerSide(shot, unarmedFigure, chestRow), Lit({-1, 0, 0}), "-x side");
    ExpectColor(InnerSide(shot, swordFigure, chestRow), Lit({1, 0, 0}), "+x side");

    for (unsigned i = 0; i < 3; ++i) {
        HandleClose(HandleToRec(models[i]));
        HandleClose(HandleToRec(composites[i]));
    }
    UiCharModelLightRelease();
    ItemCliClear();
    GrLightClose(sun);
    GrDeviceClose(dev);
}

}  // namespace
