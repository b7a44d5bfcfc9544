#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gr/grdevicei.h"
#include "engine/gr/grmatprog.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/services/postproc/postproc.h"
#include "engine/services/postproc/postprocmanager.h"
#include "qm/ui/smoothdamp.h"

namespace {

// Stand-in for the render-target textures and pass models the graphics layer
// does not offer yet: fake handles, and every call written down.
struct Drawn {
    std::string what;
    unsigned a = 0, b = 0;
    std::vector<uintptr_t> textures;
};

std::vector<Drawn> s_drawn;
uintptr_t s_nextTexture;
bool s_refuseTargets;

HGrTexture CreateTarget(unsigned w, unsigned h) {
    if (s_refuseTargets)
        return nullptr;
    s_drawn.push_back({"create", w, h, {}});
    return (HGrTexture)++s_nextTexture;
}
void ResizeTarget(HGrTexture t, unsigned w, unsigned h) {
    s_drawn.push_back({"resize", w, h, {(uintptr_t)t}});
}
void CloseTexture(HGrTexture t) {
    s_drawn.push_back({"close", 0, 0, {(uintptr_t)t}});
}
void SetRenderTarget(HGrTexture t, bool depth) {
    s_drawn.push_back({"target", depth, 0, {(uintptr_t)t}});
}
unsigned CopyBackBuffer(HGrTexture t) {
    s_drawn.push_back({"copyback", 0, 0, {(uintptr_t)t}});
    return 1;
}
void DrawPass(unsigned slot, EPostProcImage image, unsigned count, const HGrTexture textures[], bool grid) {
    Drawn d{"pass", slot, (unsigned)image, {}};
    for (unsigned i = 0; i < count; ++i)
        d.textures.push_back((uintptr_t)textures[i]);
    if (grid)
        d.what = "gridpass";
    s_drawn.push_back(d);
}
void FreePasses() {}
void Render(const TArray<HGrModel>& models, unsigned flags) {
    s_drawn.push_back({"render", models.Count(), flags, {}});
}
HGrModel CreateQuad() {
    return (HGrModel)0x77;
}
void SetColor(HGrModel, uint32_t color) {
    s_drawn.push_back({"color", color, 0, {}});
}
void CloseModel(HGrModel) {}

const PostProcGraphics s_standIn = {
    CreateTarget, ResizeTarget, CloseTexture, SetRenderTarget, CopyBackBuffer, DrawPass, FreePasses, Render,
    CreateQuad,   SetColor,     CloseModel,
};

const uint32_t WHITE = 0xFFFFFFFF;

class PostProc : public testing::Test {
protected:
    void SetUp() override {
        m_dev = CreateQuietDevice();
        GrDeviceSetDefault(m_dev);
        GrDeviceSetMode(m_dev, GR_MODE_WINDOWED);
        SetMetric(GR_METRIC_CAPS, 0x84000);
        SetMetric(GR_METRIC_VIDEO_MEMORY, 0x2000000);
        SetMetric(GR_METRIC_DETAIL, 3);
        SetSize(640, 480);
        s_drawn.clear();
        s_nextTexture = 0x1000;
        s_refuseTargets = false;
        PostProcSetGraphics(&s_standIn);
    }
    void TearDown() override {
        PostProcShutdown();
        PostProcSetGraphics(nullptr);
        GrDeviceClose(m_dev);
    }
    void SetMetric(unsigned metric, int value) {
        DdiDeviceSetModeMetric(DeviceIndex(m_dev), GR_MODE_WINDOWED, metric, value, 0);
    }
    void SetSize(int w, int h) {
        SetMetric(GR_METRIC_WIDTH, w);
        SetMetric(GR_METRIC_HEIGHT, h);
    }
    const float* Constant(const char* name) {
        unsigned count = 0;
        const GrShaderConstant* values = nullptr;
        DdiDeviceGetShaderConstants(DeviceIndex(m_dev), &count, &values);
        const unsigned id = GrMatConstGet(name);
        EXPECT_LT(id, count) << name;
        return id < count ? values[id].value : s_zero;
    }
    std::vector<std::string> Passes() {
        std::vector<std::string> out;
        for (const Drawn& d : s_drawn)
            if (d.what == "pass" || d.what == "gridpass" || d.what == "render" || d.what == "copyback")
                out.push_back(d.what + " " + std::to_string(d.a) + " " + std::to_string(d.b));
        return out;
    }
    void FrameWith(float seconds = 0.5f) {
        PostProcBeginTransition(0.1f);
        for (int i = 0; i < 20; ++i)
            PostProcUpdate(seconds);
        s_drawn.clear();
        TArray<HGrModel> scene;
        scene.Add((HGrModel)0x10);
        PostProcRender(scene, nullptr, 1, &WHITE);
    }

    HGrDevice m_dev = nullptr;
    static constexpr float s_zero[4] = {};
};

TEST_F(PostProc, TargetsFollowTheBackBufferSize) {
    PostProcInitCaps();
    EXPECT_EQ(PostProcIsEnabled(), 1u);
    // Full size 3 first, then the quarter-size 1 and 2.
    ASSERT_GE(s_drawn.size(), 3u);
    EXPECT_EQ(s_drawn[0].what + std::to_string(s_drawn[0].a) + "x" + std::to_string(s_drawn[0].b), "create640x480");
    EXPECT_EQ(s_drawn[1].what + std::to_string(s_drawn[1].a) + "x" + std::to_string(s_drawn[1].b), "create160x120");
    EXPECT_EQ(s_drawn[2].what + std::to_string(s_drawn[2].a) + "x" + std::to_string(s_drawn[2].b), "create160x120");
    EXPECT_TRUE(PostProcGetRenderTarget(3));
    EXPECT_FALSE(PostProcGetRenderTarget(0));
    EXPECT_FALSE(PostProcGetRenderTarget(4));  // never wanted
    unsigned w, h;
    IPostProcGetTargetSize(1, &w, &h);
    EXPECT_EQ(w * 1000 + h, 160120u);

    s_drawn.clear();
    SetSize(800, 600);
    EXPECT_EQ(IPostProcPrepareFrame(), 1u);
    std::vector<std::string> made;
    for (const Drawn& d : s_drawn)
        if (d.what == "resize" || d.what == "create")
            made.push_back(d.what + std::to_string(d.a) + "x" + std::to_string(d.b));
    EXPECT_EQ(made, (std::vector<std::string>{"resize800x600", "resize200x150", "resize200x150"}));

    s_drawn.clear();  // same size, same reset count: nothing to do
    EXPECT_EQ(IPostProcPrepareFrame(), 1u);
    EXPECT_TRUE(s_drawn.empty());
}

TEST_F(PostProc, AZeroBackBufferGetsItsTargetsAtTheFirstFrame) {
    SetSize(0, 0);
    PostProcInitCaps();
    EXPECT_FALSE(PostProcGetRenderTarget(3));
    EXPECT_EQ(IPostProcPrepareFrame(), 0u);
    SetSize(640, 480);
    EXPECT_EQ(IPostProcPrepareFrame(), 1u);
    EXPECT_TRUE(PostProcGetRenderTarget(3));
}

TEST_F(PostProc, BlurParamsOfTheQuarterTarget) {
    PostProcInitCaps();
    IPostProcBlurH(1, 2, 1.0f);
    const float* blur = Constant("BlurParams");
    EXPECT_FLOAT_EQ(blur[0], 1.0f / 160);
    EXPECT_FLOAT_EQ(blur[1], 1.0f / 120);
    EXPECT_FLOAT_EQ(blur[3], 1.0f);
    IPostProcZoom(3, 0, 0.5f, 1.0f);
    const float* motion = Constant("MotionBlur");
    EXPECT_FLOAT_EQ(motion[0], 0.0f);
    EXPECT_FLOAT_EQ(motion[1], 1.0f);
    EXPECT_FLOAT_EQ(motion[3], 0.5f);
    const float color[3] = {1.0f, 0.5f, 0.25f};
    IPostProcWave(3, 1, 0, 0.5f, 0.25f, 1.0f, color, 0.1f, 2.0f, 0.3f);
    EXPECT_FLOAT_EQ(Constant("BloomAmount")[0], 0.5f * 0.98f + 0.008f);
    EXPECT_FLOAT_EQ(Constant("PostProcSaturation")[2], 0.988f);
    EXPECT_FLOAT_EQ(Constant("DistortAFT")[1], 2.0f * 3.1415927f);
    EXPECT_FLOAT_EQ(Constant("PostProcTintColorComp")[1], 0.5f);
    EXPECT_FLOAT_EQ(Constant("PostProcTintColor")[3], 0.25f);
    IPostProcReleaseTarget();
}

TEST_F(PostProc, ActiveThresholds) {
    struct Case {
        float bloom, tintAmount, saturation;
        uint32_t active;
    } cases[] = {
        {0.001f, 0, 1, 0}, {0.002f, 0, 1, 0x1}, {0, 0, 0.97f, 0x8}, {0, 0, 0.98f, 0}, {0, 0.01f, 1, 0x8},
    };
    for (const Case& c : cases) {
        PostProcReset();
        PostProcSetBloom(c.bloom, 0);
        PostProcSetTint(c.tintAmount, &WHITE, c.saturation);
        PostProcUpdate(0.1f);
        PostProcOutputs out;
        PostProcGetOutputs(&out);
        EXPECT_EQ(out.activeBits, c.active) << c.bloom << " " << c.tintAmount << " " << c.saturation;
    }
}

TEST_F(PostProc, BloomChainDownsamplesBlursFourTimesThenComposites) {
    PostProcInitCaps();
    PostProcSetBloomTarget(0.5f);
    FrameWith();
    const std::vector<std::string> expected = {
        "render 1 0", "pass 8 0", "pass 2 1", "pass 3 2", "pass 2 1", "pass 3 2", "pass 0 3",
    };
    EXPECT_EQ(Passes(), expected);
    // The composite went to the back buffer, with its depth buffer.
    const Drawn* selected = nullptr;
    for (const Drawn& d : s_drawn)
        if (d.what == "target")
            selected = &d;
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->textures[0], 0u);
    EXPECT_EQ(selected->a, 1u);
}

TEST_F(PostProc, CompositeChosenByTheEffects) {
    const uint32_t red = 0xFFFF0000;
    struct Case {
        const char* name;
        std::function<void()> set;
        std::string composite;
    } cases[] = {
        {"add-smooth", [] { PostProcSetBloom(0.5f, 1); }, "pass 0 4"},
        {"tint", [&] { PostProcSetTintTarget(0.5f, &red, 1.0f); }, "pass 0 6"},
        {"tint over add-smooth bloom adds the bloom plainly", [&] {
             PostProcSetBloom(0.5f, 1);
             PostProcSetTintTarget(0.5f, &red, 1.0f);
         }, "pass 0 6"},
        {"saturation", [] { PostProcSetTint(0.0f, &WHITE, 0.5f); }, "pass 0 5"},
        {"wave", [] {
             PostProcSetBloomTarget(0.5f);
             PostProcSetWave(0.1f, 2.0f, 1.0f);
         }, "gridpass 1 7"},
    };
    for (const Case& c : cases) {
        PostProcShutdown();
        PostProcInitCaps();
        c.set();
        FrameWith();
        EXPECT_EQ(Passes().back(), c.composite) << c.name;
    }
}

TEST_F(PostProc, AWaveAloneDrawsNoWave) {
    PostProcInitCaps();
    PostProcSetWave(0.1f, 2.0f, 1.0f);
    FrameWith();
    EXPECT_EQ(Passes(), (std::vector<std::string>{"render 1 0"}));  // plain, and no bloom to brighten
}

TEST_F(PostProc, ZoomDrawsIntoTheBackBufferAndCopiesIt) {
    PostProcInitCaps();
    PostProcSetZoomTarget(0.5f, 1.0f);
    FrameWith();
    EXPECT_EQ(Passes(), (std::vector<std::string>{"render 1 0", "pass 10 8", "copyback 0 0"}));
}

TEST_F(PostProc, OverlaysCopyTheSceneAndDrawOnTop) {
    PostProcInitCaps();
    TArray<HGrModel> scene, overlays;
    scene.Add((HGrModel)0x10);
    overlays.Add((HGrModel)0x20);
    PostProcUpdate(0.1f);
    PostProcRender(scene, &overlays, 0, &WHITE);
    EXPECT_EQ(Passes(), (std::vector<std::string>{"render 1 0", "pass 6 9", "render 1 2"}));
}

TEST_F(PostProc, PlainPathWhenTheDeviceDoesNotQualify) {
    SetMetric(GR_METRIC_CAPS, 0x84200);
    PostProcInitCaps();
    EXPECT_EQ(PostProcIsEnabled(), 1u);
    EXPECT_FALSE(PostProcGetRenderTarget(3));
    PostProcSetBloomTarget(0.5f);
    FrameWith();
    // The scene with the brightening quad, in one render.
    EXPECT_EQ(Passes(), (std::vector<std::string>{"render 2 0"}));
}

TEST_F(PostProc, PlainPathAtDetailZeroAndWithTooLittleMemory) {
    SetMetric(GR_METRIC_VIDEO_MEMORY, 0x1FFFFFF);
    PostProcInitCaps();
    EXPECT_FALSE(PostProcGetRenderTarget(3));
    PostProcShutdown();
    SetMetric(GR_METRIC_VIDEO_MEMORY, 0x2000000);
    SetMetric(GR_METRIC_DETAIL, 0);
    PostProcInitCaps();
    PostProcSetBloomTarget(0.5f);
    FrameWith();
    EXPECT_EQ(Passes(), (std::vector<std::string>{"render 2 0"}));
}

TEST_F(PostProc, BrighteningQuadLeavesTheCallersSceneAlone) {
    PostProcInitCaps();
    SetMetric(GR_METRIC_DETAIL, 0);
    PostProcSetBloom(0.5f, 0);
    PostProcUpdate(0.1f);
    TArray<HGrModel> scene;
    scene.Add((HGrModel)0x10);
    for (int i = 0; i < 3; ++i) {
        s_drawn.clear();
        PostProcRender(scene, nullptr, 0, &WHITE);
        EXPECT_EQ(Passes(), (std::vector<std::string>{"render 2 0"}));
    }
    EXPECT_EQ(scene.Count(), 1u);
    // c = floor(0.5 * 0.25 * 255 + 128) = 159
    EXPECT_EQ(s_drawn[0].what, "color");
    EXPECT_EQ(s_drawn[0].a, 0x9F9F9F9Fu);
}

TEST_F(PostProc, TransitionStepsTwicePerUpdate) {
    PostProcSetBloomTarget(1.0f);
    PostProcBeginTransition(1.0f);
    PostProcUpdate(0.1f);
    SmoothDampFloat t = {1.0f, 0.0f, 1.0f, 0.0f};
    t.Update(0.1f);
    t.Update(0.1f);
    PostProcOutputs out;
    PostProcGetOutputs(&out);
    EXPECT_EQ(out.transition, t.m_current);
}

TEST_F(PostProc, AnEndedTransitionReturnsToTheBasesAndClearsTheTargets) {
    const uint32_t blue = 0xFF0000FF;
    PostProcSetTint(0.0f, &WHITE, 1.0f);
    PostProcSetTintTarget(1.0f, &blue, 0.5f);
    PostProcSetZoomTarget(0.5f, 1.2f);
    PostProcBeginTransition(0.1f);
    for (int i = 0; i < 20; ++i)
        PostProcUpdate(0.1f);
    PostProcOutputs out;
    PostProcGetOutputs(&out);
    EXPECT_EQ(out.targetBits, 0xCu);
    EXPECT_EQ(out.activeBits, 0xCu);
    EXPECT_NEAR(out.color[0], 0.0f, 1e-3f);
    EXPECT_NEAR(out.color[2], 1.0f, 1e-3f);
    EXPECT_NEAR(out.zoom[1], 1.2f, 1e-3f);
    PostProcEndTransition(0.1f);
    for (int i = 0; i < 40; ++i)
        PostProcUpdate(0.1f);
    PostProcGetOutputs(&out);
    EXPECT_EQ(out.targetBits, 0u);
    EXPECT_EQ(out.activeBits, 0u);
    EXPECT_EQ(out.tint[1], 1.0f);
    EXPECT_EQ(out.color[0], 1.0f);
    EXPECT_EQ(out.zoom[1], 1.0f);
}

TEST_F(PostProc, EndingAtOnceKeepsTheVelocity) {
    PostProcSetBloomTarget(1.0f);
    PostProcBeginTransition(1.0f);
    PostProcUpdate(0.1f);
    PostProcEndTransition(0.0f);
    PostProcOutputs out;
    PostProcGetOutputs(&out);
    EXPECT_EQ(out.targetBits, 0x1u);
    PostProcUpdate(0.1f);
    PostProcGetOutputs(&out);
    // Started from 0 with the kept upward velocity, so still running.
    EXPECT_GT(out.transition, 1.0f / 512);
    EXPECT_EQ(out.targetBits, 0x1u);
}

}  // namespace

namespace {

TEST_F(PostProc, RefusedTargetsFailEveryFrameUntilCreatedAgain) {
    s_refuseTargets = true;
    PostProcInitCaps();
    EXPECT_FALSE(PostProcGetRenderTarget(3));
    s_refuseTargets = false;
    EXPECT_EQ(IPostProcPrepareFrame(), 0u);  // failed stays failed
    PostProcSetBloomTarget(0.5f);
    FrameWith();
    EXPECT_EQ(Passes(), (std::vector<std::string>{"render 2 0"}));
    IPostProcCreateResources(POSTPROC_WANT_CHAIN);
    EXPECT_TRUE(PostProcGetRenderTarget(3));
    EXPECT_EQ(IPostProcPrepareFrame(), 1u);
}

TEST_F(PostProc, AntialiasingDrawsTheSceneIntoTheBackBufferAndCopiesIt) {
    SetMetric(GR_METRIC_ANTIALIAS, 1);
    PostProcInitCaps();
    PostProcSetBloomTarget(0.5f);
    FrameWith();
    const std::vector<std::string> passes = Passes();
    ASSERT_GE(passes.size(), 3u);
    EXPECT_EQ(passes[0], "render 1 0");
    EXPECT_EQ(passes[1], "copyback 0 0");
    EXPECT_EQ(passes[2], "pass 8 0");
    // The scene went to the back buffer: target 3 was never selected for it.
    for (const Drawn& d : s_drawn) {
        if (d.what == "copyback")
            break;
        EXPECT_NE(d.what, "target");
    }
}

TEST_F(PostProc, AfterAResetTheTargetsAreSelectedAgainNotRemade) {
    PostProcInitCaps();
    const uintptr_t t3 = (uintptr_t)PostProcGetRenderTarget(3);
    const uintptr_t t1 = (uintptr_t)PostProcGetRenderTarget(1);
    const uintptr_t t2 = (uintptr_t)PostProcGetRenderTarget(2);
    GrDeviceReset(m_dev);
    s_drawn.clear();
    EXPECT_EQ(IPostProcPrepareFrame(), 1u);
    std::vector<uintptr_t> selected;
    for (const Drawn& d : s_drawn) {
        EXPECT_EQ(d.what, "target");
        selected.push_back(d.textures[0]);
    }
    EXPECT_EQ(selected, (std::vector<uintptr_t>{t3, t1, t2, 0}));
}

}  // namespace
