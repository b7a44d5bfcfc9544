// A skinned model of the generated pieces (tools/contentgen/combinemodels.py)
// drawn by the Direct3D 9 back-end from the front at the start of its
// sequence and half way, as its spine turns: the pieces on the spine's
// groups move, the picture's corners stay clear. The pictures are kept next
// to this test (model-skinned-0.png, model-skinned-1.png).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/tests/mdltest.h"
#include "engine/model/tests/screen/mdlscreen.h"

namespace {

using namespace mdltest;
using namespace mdlscreen;

TEST(ModelSkinnedScreen, ThePiecesMoveWithTheirBones) {
    ASSERT_TRUE(Models().ok);
    HGrDevice dev = CreateDevice();
    ASSERT_TRUE(dev);

    // From the front (-y), level with the body.
    HGrLight sun = LookFrom({0, -260, -70}, {0, 0, -70}, {0, 1, 0}, {0.3f, 0.8f, 0.5f});
    HModel model = ModelCreateSkinned(Models().Path("combine-skel.mdl").c_str(), {0, 0, 0},
                                      MODEL_CREATE_NO_AMBIENT_SOUNDS, nullptr);
    const std::wstring pieces[] = {Models().Path("combine-body.mdl"), Models().Path("combine-arm.mdl"),
                                   Models().Path("combine-cape.mdl"), Models().Path("sub\\combine-boot.mdl")};
    const wchar_t* names[] = {pieces[0].c_str(), pieces[1].c_str(), pieces[2].c_str(), pieces[3].c_str()};
    ModelSetGeometry(model, 4, names, nullptr);
    ASSERT_TRUE(ModelIsLoaded(model));
    WaitUntilShown(dev, model);
    ModelAdvanceTime(0.5f);
    TArray<HGrModel> list;
    ModelSeqPlayIndex(model, 0, MODEL_SEQ_NOW | MODEL_SEQ_ONCE);  // its own start, not the loop seam's mix
    std::vector<std::vector<uint32_t>> shots;
    for (float step : {0.0f, 0.5f}) {
        ModelAnimate(model, step, &list, 0);
        ASSERT_GE(list.Count(), 1u);
        shots.push_back(DrawList(dev, &list));
        SavePng(shots.back(), "model-skinned-" + std::to_string(shots.size() - 1) + ".png");
    }

    for (const std::vector<uint32_t>& shot : shots) {
        EXPECT_GT(CoveredCount(shot), 1500u);
        ExpectCornersClear(shot);
    }
    EXPECT_GT(ChangedCount(shots[0], shots[1]), 300u);

    HandleClose(HandleToRec(model));
    GrLightClose(sun);
    GrDeviceClose(dev);
}

}  // namespace
