// Shared by the model tests that build instances: a recording device, a view
// from the front, and the models a test made, closed after it.
#pragma once

#include <vector>

#include "engine/gr/grxform.h"
#include "engine/gr/grxformtest.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/model/tests/mdltest.h"

namespace mdltest {

class CModelFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Models().ok);
        m_dev = CreateQuietDevice();
        m_device = DeviceIndex(m_dev);
        GrTransformTestReset();
        GrTransformLookAt(GR_TRANSFORM_VIEW, {0, -500, -40}, {0, 0, -40}, {0, 0, -1});
        GrTransformPerspective(GR_TRANSFORM_PROJECTION, GrRect{-400, -400, 400, 400}, 2000);
        ModelSetViewPoint({0, -500, -40}, {0, 1, 0});
        CLogLines::Get().Take();
    }
    void TearDown() override {
        GrDeviceFlush(m_dev);
        for (HModel m : m_models)
            HandleClose(HandleToRec(m));
        GrDeviceClose(m_dev);
        GrTransformTestReset();
        Recorder::Reset();
        ForgetRecords();
    }
    HModel Create(const char name[], uint32_t flags = MODEL_CREATE_NO_AMBIENT_SOUNDS, Coord3f at = {0, 0, 0},
                  const HGrTexture slots[MODEL_NUM_TEX_BLITIDS] = nullptr) {
        m_models.push_back(ModelCreate(Models().Path(name).c_str(), at, flags, slots));
        return m_models.back();
    }

    HGrDevice m_dev = nullptr;
    int m_device = 0;
    std::vector<HModel> m_models;
};

}  // namespace mdltest
