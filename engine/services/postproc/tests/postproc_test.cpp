/*
 * Runs the post-processing chain on a recording device and compares the commands it sends, turned
 * into short text lines, with the passes expected. The fixture makes a 640 x 480 device that
 * qualifies for the chain and a scene of one triangle. A test sets effects, FrameWith lets the
 * transition settle and renders, and Sent flushes the device, decodes the recorded bytes and
 * forgets them. Constant and PostProcGetOutputs then show the values behind those passes. Effect
 * state, default device and recorder outlive a single test, so TearDown shuts the effects down and
 * resets the recorder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/endian.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmatpriv.h"
#include "engine/gr/grmatprog.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/grtexturei.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/services/postproc/postprocimages.h"
#include "engine/services/postproc/postproc.h"
#include "engine/services/postproc/postprocmanager.h"
#include "base/rtl/smoothdamp.h"
#include "engine/services/postproc/postproctest.h"

namespace {

const uint32_t WHITE = 0xFFFFFFFF;

// What the device was asked to do, one line per record: render targets by
// target number (B the back buffer), draws by pass slot (Q the brightening
// quad, S a scene model).
class PostProc : public testing::Test {
protected:
    void SetUp() override {
        MakeDevice();
        m_scene.Add(SceneModel());
        // Last, so that nothing the set-up left in the recorder reaches the test body.
        Recorder::Reset();
    }
    // The default device, windowed at 640 x 480, able to run the chain.
    void MakeDevice() {
        m_dev = CreateQuietDevice();
        GrDeviceSetDefault(m_dev);
        GrDeviceSetMode(m_dev, GR_MODE_WINDOWED);
        // 0x84000 qualifies for the chain; the same value with bit 0x200 added does not, as
        // PlainPathWhenTheDeviceDoesNotQualify checks.
        SetMetric(GR_METRIC_CAPS, 0x84000);
        // The boundary value: with one byte less, 0x1FFFFFF, no targets are made.
        SetMetric(GR_METRIC_VIDEO_MEMORY, 0x2000000);
        // Detail 0 would still make the targets but render every frame on the plain path.
        SetMetric(GR_METRIC_DETAIL, 3);
        SetSize(640, 480);
    }
    // The back-end fails every switch to a render target, or takes them again.
    static void RefuseTargets(bool refuse) {
        // Queued results and the hook go first in both cases, so a refusal left over from before
        // cannot fail a later command.
        Recorder::s_results.clear();
        Recorder::s_onRecord = nullptr;
        if (refuse) {
            Recorder::s_onRecord = [](int, unsigned type) {
                // Only a switch to a render target queues a failure; clears and draws queue none.
                if (type == DDI_CMD_SET_RENDER_TARGET)
                    Recorder::s_results.push_back(DDI_FAILED);
            };
        }
    }
    // The device closed and made again in its place, at reset count 0.
    void MakeDeviceAgain() {
        // Taken while the handle is still valid. The new device must land at the same index with
        // reset count 0, or the tests using this would not meet a replacement that looks like the
        // old device.
        const int index = DeviceIndex(m_dev);
        GrDeviceFlush(m_dev);
        GrDeviceClose(m_dev);
        MakeDevice();
        ASSERT_EQ(DeviceIndex(m_dev), index);
        ASSERT_EQ(GrDeviceGetResetCount(m_dev), 0u);
    }
    // The effects give up their models and targets while the device still exists, the flush sends
    // what is queued, and the device closes after the scene's models. The recorder is reset last,
    // so it also drops what the closing recorded.
    void TearDown() override {
        PostProcShutdown();
        GrDeviceFlush(m_dev);
        for (HGrModel model : m_scene)
            GrModelClose(model);
        GrDeviceClose(m_dev);
        Recorder::Reset();
    }
    void SetMetric(unsigned metric, int value) {
        // Written for windowed mode, the one MakeDevice selects; a metric of another mode would
        // not describe this device.
        DdiDeviceSetModeMetric(DeviceIndex(m_dev), GR_MODE_WINDOWED, metric, value, 0);
    }
    // Changes the metrics only. The targets keep their old size until IPostProcPrepareFrame
    // compares them with the back buffer.
    void SetSize(int w, int h) {
        SetMetric(GR_METRIC_WIDTH, w);
        SetMetric(GR_METRIC_HEIGHT, h);
    }
    // A triangle of the scene, drawn through an ordinary material.
    static HGrModel SceneModel() {
        const float p[] = {0, 0, 1, 0, 1, 1, 1, 0, 1};
        const uint16_t indices[] = {0, 1, 2};
        const HGrGeoset geoset = GrGeosetCreate(3, GR_FVF_POSITION, p, 3, indices, 0);
        const HGrTexture texture = GrTextureCreateSolid(0xFF808080);
        const int op = GR_TEXOP_LOAD;
        const HGrMaterial material = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, 0);
        const HGrGeometry geometry = GrGeometry(geoset);
        const HGrModel model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        GrModelSetCamera(model);
        // The local handles to the parts are closed once the model is built. The caller owns the
        // model alone and must close it, as TearDown does for m_scene.
        GrGeosetClose(geoset);
        GrMaterialClose(material);
        HandleClose(HandleToRec(texture));
        return model;
    }
    static int TextureId(HGrTexture texture) { return IGrTextureGetId(IGrTextureRefFromHandle(texture)); }
    static uint32_t ModelId(HGrModel model) { return (uint32_t)IGrModelFromHandle(model)->GetId(); }
    // Finds the constant's id by name and reads its four floats from the device's table, which
    // holds what the last pass to set it left there. An id past the table fails the check and
    // yields s_zero, so callers may index the result either way.
    const float* Constant(const char* name) {
        unsigned count = 0;
        const GrShaderConstant* values = nullptr;
        DdiDeviceGetShaderConstants(DeviceIndex(m_dev), &count, &values);
        const unsigned id = GrMatConstGet(name);
        EXPECT_LT(id, count) << name;
        return id < count ? values[id].value : s_zero;
    }
    // Matches a texture id against the targets as they are now, not as they were when the record
    // was made, so Sent must run before a test replaces them. An id that fits no target becomes
    // "?" and the number, which shows up in the failed comparison.
    std::string TargetName(int32_t id) const {
        if (id == DDI_INVALID_ID)
            return "B";
        for (unsigned n = 1; n < POSTPROC_TARGETS; ++n)
            if (PostProcGetRenderTarget(n) && TextureId(PostProcGetRenderTarget(n)) == id)
                return std::to_string(n);
        return "?" + std::to_string(id);
    }
    // Pass slots are tried first, then the scene. Whatever is left is called Q, so the name means
    // "neither a pass nor the scene" and is not proof by itself that the model is the brightening
    // quad.
    std::string ModelName(uint32_t id) const {
        for (unsigned slot = 0; slot < 13; ++slot)
            if (IPostProcGetSlotModel(slot) && ModelId(IPostProcGetSlotModel(slot)) == id)
                return "pass " + std::to_string(slot);
        for (HGrModel model : m_scene)
            if (ModelId(model) == id)
                return "S";
        return "Q";
    }
    // The records sent since the last look, as lines.
    std::vector<std::string> Sent() {
        // Commands wait in the device until it is flushed; without this the recorder would miss
        // the latest ones.
        GrDeviceFlush(m_dev);
        const std::vector<uint8_t> bytes = Recorder::Sent(DeviceIndex(m_dev));
        Recorder::s_calls.clear();
        std::vector<std::string> lines;
        // A record starts with its size at byte 0 and its type at byte 4, with the body from byte
        // 8. Types without a line of their own are stepped over silently.
        for (size_t at = 0; at + 8 <= bytes.size();) {
            const uint32_t size = LeGet32(&bytes[at]);
            const uint32_t type = LeGet32(&bytes[at + 4]);
            const uint8_t* body = &bytes[at + 8];
            if (type == DDI_CMD_DRAW_BATCH) {
                // A batch keeps its whole length at byte 12 and its inner records start at byte
                // 16. The walk therefore goes through the inner records by their own sizes and
                // then skips the batch by this length, not by the size in its header. One batch
                // gives one line, so "draw S Q" means two models in a single render.
                const uint32_t length = LeGet32(&bytes[at + 12]);
                std::string line = "draw";
                for (size_t r = at + 16; r + 8 <= at + length;) {
                    if (LeGet32(&bytes[r + 4]) == DDI_CMD_BATCH_DRAW_GEOSET)
                        line += " " + ModelName(LeGet32(&bytes[r + 8]));
                    r += LeGet32(&bytes[r]);
                }
                lines.push_back(line);
                at += length;
                continue;
            }
            if (type == DDI_CMD_SET_RENDER_TARGET)
                lines.push_back("target " + TargetName((int32_t)LeGet32(body)) + (LeGet32(body + 4) ? " depth" : ""));
            else if (type == DDI_CMD_CLEAR)
                lines.push_back("clear " + std::to_string(LeGet32(body)));
            else if (type == DDI_CMD_COPY_BACK_BUFFER)
                lines.push_back("copy back buffer to " + TargetName((int32_t)LeGet32(body)));
            at += size;
        }
        return lines;
    }
    // Twenty updates of 0.5 s make 10 s, a hundred times the transition's 0.1 s, so the effects
    // have all but reached their targets. The Sent before the render discards earlier records,
    // leaving the caller's next Sent with this frame alone.
    void FrameWith(float seconds = 0.5f) {
        PostProcBeginTransition(0.1f);
        for (int i = 0; i < 20; ++i)
            PostProcUpdate(seconds);
        Sent();
        PostProcRender(m_scene, nullptr, 1, &WHITE);
    }

    HGrDevice m_dev = nullptr;
    TArray<HGrModel> m_scene;
    static constexpr float s_zero[4] = {};
};

TEST_F(PostProc, TargetsFollowTheBackBufferSize) {
    PostProcInitCaps();
    EXPECT_EQ(PostProcIsEnabled(), 1u);
    EXPECT_FALSE(PostProcGetRenderTarget(0));
    EXPECT_FALSE(PostProcGetRenderTarget(4));  // never wanted
    // Indexed by target number, with entry 0 unused. Targets 1 and 2 are a quarter of the back
    // buffer each way, 640 / 4 = 160 and 480 / 4 = 120; target 3 has its full size.
    const unsigned sizes[][2] = {{0, 0}, {160, 120}, {160, 120}, {640, 480}};
    for (unsigned n = 1; n < 4; ++n) {
        ASSERT_TRUE(PostProcGetRenderTarget(n));
        CIGrTexture2dData* data = IGrTexture2dFromHandle(PostProcGetRenderTarget(n));
        EXPECT_EQ(data->m_dims.x, sizes[n][0]) << n;
        EXPECT_EQ(data->m_dims.y, sizes[n][1]) << n;
        EXPECT_EQ(data->m_format, GR_FORMAT_XRGB8888);
        EXPECT_TRUE(data->GetFlags() & DDI_TEXTURE_RENDER_TARGET);
    }
    // Each made target is selected once, 3 first, then the back buffer again.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"target 3", "target 1", "target 2", "target B depth"}));

    const HGrTexture t3 = PostProcGetRenderTarget(3);
    SetSize(800, 600);
    EXPECT_EQ(IPostProcPrepareFrame(), 1u);
    EXPECT_EQ(PostProcGetRenderTarget(3), t3);  // resized in place
    EXPECT_EQ(IGrTexture2dFromHandle(t3)->m_dims.x, 800u);
    // 600 / 4 = 150: the quarter targets follow the new size too.
    EXPECT_EQ(IGrTexture2dFromHandle(PostProcGetRenderTarget(1))->m_dims.y, 150u);
    // Drops the records of the resize, so that the emptiness checked below speaks for the second
    // call only.
    Sent();
    EXPECT_EQ(IPostProcPrepareFrame(), 1u);  // same size, same reset count: nothing to do
    EXPECT_TRUE(Sent().empty());
}

// A back buffer without a size is not a lasting failure: the frame is refused with 0, but the next
// one that finds a size makes the targets. Targets refused by the back-end behave differently and
// stay off.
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
    // One texel of the quarter-size target, not of the back buffer.
    EXPECT_FLOAT_EQ(blur[0], 1.0f / 160);
    EXPECT_FLOAT_EQ(blur[1], 1.0f / 120);
    EXPECT_FLOAT_EQ(blur[3], 1.0f);
    // A zoom scale of 1 leaves the picture in place: offset 0 and factor 1 in the first two
    // values, with the blend amount in the fourth.
    IPostProcZoom(3, 0, 0.5f, 1.0f);
    const float* motion = Constant("MotionBlur");
    EXPECT_FLOAT_EQ(motion[0], 0.0f);
    EXPECT_FLOAT_EQ(motion[1], 1.0f);
    EXPECT_FLOAT_EQ(motion[3], 0.5f);
    const float color[3] = {1.0f, 0.5f, 0.25f};
    IPostProcWave(3, 1, 0, 0.5f, 0.25f, 1.0f, color, 0.1f, 2.0f, 0.3f);
    // Bloom and saturation are scaled by 0.98 and raised by 0.008 on their way to the shader:
    // bloom 0.5 becomes 0.498 and saturation 1 becomes 0.988.
    EXPECT_FLOAT_EQ(Constant("BloomAmount")[0], 0.5f * 0.98f + 0.008f);
    EXPECT_FLOAT_EQ(Constant("PostProcSaturation")[2], 0.988f);
    EXPECT_FLOAT_EQ(Constant("DistortAFT")[1], 2.0f * 3.1415927f);
    // The complement of the tint colour, 1 - 0.5 for green.
    EXPECT_FLOAT_EQ(Constant("PostProcTintColorComp")[1], 0.5f);
    EXPECT_FLOAT_EQ(Constant("PostProcTintColor")[3], 0.25f);
    // The passes were called directly and not through PostProcRender, so the test ends the use of
    // the target itself.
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
        // Clears the values of the case before, which would otherwise keep their bits set.
        PostProcReset();
        PostProcSetBloom(c.bloom, 0);
        PostProcSetTint(c.tintAmount, &WHITE, c.saturation);
        PostProcUpdate(0.1f);
        PostProcOutputs out;
        PostProcGetOutputs(&out);
        EXPECT_EQ(out.activeBits, c.active) << c.bloom << " " << c.tintAmount << " " << c.saturation;
    }
}

// The chain through its pass images: scene into 3, downsample into 1, blur
// 1 -> 2 -> 1 twice at quarter size, composite into the back buffer.
const std::vector<std::string> BLOOM_CHAIN = {
    "target 3 depth", "clear 3", "draw S",  "target 1", "draw pass 8", "target 2",       "draw pass 2",
    "target 1",       "draw pass 3", "target 2", "draw pass 2", "target 1", "draw pass 3", "target B depth",
};

TEST_F(PostProc, BloomChainDownsamplesBlursFourTimesThenComposites) {
    PostProcInitCaps();
    PostProcSetBloomTarget(0.5f);
    FrameWith();
    std::vector<std::string> expected = BLOOM_CHAIN;
    expected.push_back("draw pass 0");
    EXPECT_EQ(Sent(), expected);
    // The pass models are the slots', over their targets, each a valid material of its image.
    const HGrModel composite = IPostProcGetSlotModel(0);
    // An ASSERT, since the lines below reach through the handle.
    ASSERT_TRUE(composite);
    CGrMaterial* material = IGrModelFromHandle(composite)->m_submodel[0].material;
    EXPECT_TRUE(IGrMaterialIsReady(material));
    GrMaterialRenderInfo info;
    IGrMaterialGetRenderInfo(material, &info);
    EXPECT_EQ(info.materialFlags & 0x3E0, 0x3E0u);
    unsigned count = 0;
    const int* ids = nullptr;
    DdiMaterialGetInfo(info.textureSetId, &count, &ids);
    // The order matters to the shader: the full-size scene comes first, the blurred quarter-size
    // bloom second.
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(ids[0], TextureId(PostProcGetRenderTarget(3)));
    EXPECT_EQ(ids[1], TextureId(PostProcGetRenderTarget(1)));
    // "BloomAmount" = b x 0.98 + 0.008 of the bloom output.
    PostProcOutputs out;
    PostProcGetOutputs(&out);
    EXPECT_FLOAT_EQ(Constant("BloomAmount")[0], out.bloom * 0.98f + 0.008f);
    EXPECT_FLOAT_EQ(Constant("BlurParams")[0], 1.0f / 160);
    EXPECT_FLOAT_EQ(Constant("ScreenDimsInv")[1], 1.0f / 480);  // the downsample's source
}

TEST_F(PostProc, CompositeChosenByTheEffects) {
    const uint32_t red = 0xFFFF0000;
    struct Case {
        const char* name;
        std::function<void()> set;
        std::string composite;
        EPostProcImage image;
    } cases[] = {
        {"bloom", [] { PostProcSetBloom(0.5f, 0); }, "draw pass 0", POSTPROC_IMAGE_BLOOM},
        {"add-smooth", [] { PostProcSetBloom(0.5f, 1); }, "draw pass 0", POSTPROC_IMAGE_BLOOM_ADD_SMOOTH},
        {"tint", [&] { PostProcSetTintTarget(0.5f, &red, 1.0f); }, "draw pass 0", POSTPROC_IMAGE_TINT},
        {"tint over add-smooth bloom adds the bloom plainly", [&] {
             PostProcSetBloom(0.5f, 1);
             PostProcSetTintTarget(0.5f, &red, 1.0f);
         }, "draw pass 0", POSTPROC_IMAGE_TINT},
        {"saturation", [] { PostProcSetTint(0.0f, &WHITE, 0.5f); }, "draw pass 0", POSTPROC_IMAGE_SATURATION},
        {"wave", [] {
             PostProcSetBloomTarget(0.5f);
             PostProcSetWave(0.1f, 2.0f, 1.0f);
         }, "draw pass 1", POSTPROC_IMAGE_WAVE},
    };
    for (const Case& c : cases) {
        // Starting over removes the effects of the previous case, which could otherwise choose the
        // composite.
        PostProcShutdown();
        PostProcInitCaps();
        c.set();
        FrameWith();
        // Every case runs the same chain; only the final pass, and the image behind its material,
        // depends on the effects.
        std::vector<std::string> expected = BLOOM_CHAIN;
        expected.push_back(c.composite);
        EXPECT_EQ(Sent(), expected) << c.name;
        const unsigned slot = c.image == POSTPROC_IMAGE_WAVE ? 1 : 0;
        const CGrModel* model = IGrModelFromHandle(IPostProcGetSlotModel(slot));
        // The wave pass draws the 40 x 40 grid, the others the quad.
        EXPECT_EQ(IGrGeosetGetVertexCount(model->m_submodel[0].geoset), slot ? 1600u : 4u) << c.name;
        EXPECT_EQ(IGrGeosetGetIndexCount(model->m_submodel[0].geoset), slot ? 9126u : 6u) << c.name;
        if (slot) {
            // Rows outermost: vertex 41 is column 1 of row 1; its quad's triangles come in the mesh's own order.
            const GrGeosetData* grid = model->m_submodel[0].geoset->m_data;
            // Three floats a vertex, and 41 = 1 x 40 + 1. Forty columns span 0 to 1 in 39 steps,
            // hence 1 / 39 for both coordinates.
            const float* v = (const float*)grid->m_vertices.Ptr() + 3 * 41;
            EXPECT_EQ(v[0], 1.0f / 39);
            EXPECT_EQ(v[1], 1.0f / 39);
            // A row has 39 quads, so row 1, column 1 is quad 39 + 1 = 40. Its corners are 41 and
            // 42, and one row of 40 further on, 81 and 82.
            const uint16_t* i = grid->m_indices.Ptr() + 6 * 40;  // row 1, column 1: k = 41
            EXPECT_EQ(std::vector<uint16_t>(i, i + 6), (std::vector<uint16_t>{41, 42, 81, 81, 42, 82}));
        }
    }
    const uint32_t blue = 0xFF0000FF;
    PostProcShutdown();
    PostProcInitCaps();
    PostProcSetTintTarget(1.0f, &blue, 0.5f);
    FrameWith();
    PostProcOutputs out;
    PostProcGetOutputs(&out);
    // Compared with the outputs and not with the 0.5 that was set, because the transition only
    // approaches its target.
    EXPECT_FLOAT_EQ(Constant("PostProcSaturation")[0], out.tint[1] * 0.98f + 0.008f);
    EXPECT_FLOAT_EQ(Constant("PostProcTintColor")[2], out.color[2]);
    EXPECT_FLOAT_EQ(Constant("PostProcTintColor")[3], out.tint[0]);
    EXPECT_FLOAT_EQ(Constant("PostProcTintColorComp")[0], 1.0f - out.color[0]);
}

// Two frames of one composite reuse the slot's model and material; another
// composite pass changes the material of the same model.
TEST_F(PostProc, PassModelsAreCachedPerSlot) {
    PostProcInitCaps();
    PostProcSetBloom(0.5f, 0);
    FrameWith();
    const HGrModel model = IPostProcGetSlotModel(0);
    CGrMaterial* bloom = IGrModelFromHandle(model)->m_submodel[0].material;
    FrameWith();
    EXPECT_EQ(IPostProcGetSlotModel(0), model);
    EXPECT_EQ(IGrModelFromHandle(model)->m_submodel[0].material, bloom);
    PostProcSetBloom(0.5f, 1);
    FrameWith();
    EXPECT_EQ(IPostProcGetSlotModel(0), model);
    EXPECT_NE(IGrModelFromHandle(model)->m_submodel[0].material, bloom);
}

// A wave needs another effect to bring in the chain, as the wave case of
// CompositeChosenByTheEffects does with bloom. Alone it leaves the frame on the plain path, with
// no target switch.
TEST_F(PostProc, AWaveAloneDrawsNoWave) {
    PostProcInitCaps();
    PostProcSetWave(0.1f, 2.0f, 1.0f);
    FrameWith();
    // Plain, and no bloom to brighten.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"clear 3", "draw S"}));
}

// Zoom: the scene into the back buffer, the previous frame's target 3 blended
// over it, then the back buffer copied into 3.
TEST_F(PostProc, ZoomDrawsIntoTheBackBufferAndCopiesIt) {
    PostProcInitCaps();
    PostProcSetZoomTarget(0.5f, 1.0f);
    FrameWith();
    // No target line appears: the back buffer stays selected throughout, and target 3 is refilled
    // only after it has been blended in, so each frame trails the one before.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"clear 3", "draw S", "draw pass 10", "copy back buffer to 3"}));
    const float* motion = Constant("MotionBlur");
    EXPECT_FLOAT_EQ(motion[0], 0.0f);
    EXPECT_FLOAT_EQ(motion[1], 1.0f);
    PostProcOutputs out;
    PostProcGetOutputs(&out);
    EXPECT_FLOAT_EQ(motion[3], out.zoom[0]);
}

TEST_F(PostProc, OverlaysCopyTheSceneAndDrawOnTop) {
    PostProcInitCaps();
    TArray<HGrModel> overlays;
    overlays.Add(SceneModel());
    PostProcUpdate(0.1f);
    Sent();
    // A clearColor of 0 gives "clear 2" where FrameWith's 1 gives "clear 3".
    PostProcRender(m_scene, &overlays, 0, &WHITE);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"target 3 depth", "clear 2", "draw S", "target B depth",
                                                "draw pass 6"}));
    EXPECT_FLOAT_EQ(Constant("ScreenDimsInv")[0], 1.0f / 640);
    GrModelClose(overlays[0]);
}

TEST_F(PostProc, PlainPathWhenTheDeviceDoesNotQualify) {
    SetMetric(GR_METRIC_CAPS, 0x84200);
    PostProcInitCaps();
    // Enabled does not mean that the chain exists: here there are no targets, yet bloom still
    // works through the brightening quad.
    EXPECT_EQ(PostProcIsEnabled(), 1u);
    EXPECT_FALSE(PostProcGetRenderTarget(3));
    PostProcSetBloomTarget(0.5f);
    FrameWith();
    // The scene with the brightening quad, in one render.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"clear 3", "draw S Q"}));
}

// Two different ways to the plain path: too little memory means the targets are never made, while
// detail 0 keeps them and leaves them unused.
TEST_F(PostProc, PlainPathAtDetailZeroAndWithTooLittleMemory) {
    SetMetric(GR_METRIC_VIDEO_MEMORY, 0x1FFFFFF);
    PostProcInitCaps();
    EXPECT_FALSE(PostProcGetRenderTarget(3));
    PostProcShutdown();
    SetMetric(GR_METRIC_VIDEO_MEMORY, 0x2000000);
    SetMetric(GR_METRIC_DETAIL, 0);
    PostProcInitCaps();
    EXPECT_TRUE(PostProcGetRenderTarget(3));
    PostProcSetBloomTarget(0.5f);
    FrameWith();
    EXPECT_EQ(Sent(), (std::vector<std::string>{"clear 3", "draw S Q"}));
}

TEST_F(PostProc, BrighteningQuadLeavesTheCallersSceneAlone) {
    PostProcInitCaps();
    // Set after PostProcInitCaps, which shows that the detail level is read for each frame and not
    // only at the start.
    SetMetric(GR_METRIC_DETAIL, 0);
    PostProcSetBloom(0.5f, 0);
    PostProcUpdate(0.1f);
    // Repeated because a quad added to the caller's array would show only later, as "draw S Q Q"
    // in the second round.
    for (int i = 0; i < 3; ++i) {
        Sent();
        PostProcRender(m_scene, nullptr, 0, &WHITE);
        EXPECT_EQ(Sent(), (std::vector<std::string>{"clear 2", "draw S Q"}));
    }
    EXPECT_EQ(m_scene.Count(), 1u);
}

// c = floor(bloom x k x 255 + 128), k 0.25 (0.125 with add-smooth), into all four bytes.
TEST_F(PostProc, BrighteningQuadColour) {
    SetMetric(GR_METRIC_DETAIL, 0);
    // 0.5 x 0.25 x 255 + 128 = 159.9, so 159 or 0x9F; with add-smooth 143.9 gives 143 or 0x8F.
    // Bloom 4 would give 383 and is held at 255.
    struct Case {
        float bloom;
        uint32_t addSmooth;
        uint32_t colour;
    } cases[] = {{0.5f, 0, 0x9F9F9F9F}, {0.5f, 1, 0x8F8F8F8F}, {4.0f, 0, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        PostProcSetBloom(c.bloom, c.addSmooth);
        PostProcUpdate(0.1f);
        PostProcRender(m_scene, nullptr, 0, &WHITE);
        GrDeviceFlush(m_dev);
        const std::vector<uint8_t> bytes = Recorder::Sent(DeviceIndex(m_dev));
        Recorder::s_calls.clear();
        // The quad is drawn last, its colour in its draw record.
        uint32_t colour = 0;
        for (size_t at = 0; at + 8 <= bytes.size();) {
            const uint32_t type = LeGet32(&bytes[at + 4]);
            if (type == DDI_CMD_BATCH_DRAW_GEOSET)
                colour = LeGet32(&bytes[at + 28]);
            // Stepping 16 bytes into a batch instead of over it makes this same loop visit the
            // inner records. Each draw overwrites the colour, so the last one stays.
            at += type == DDI_CMD_DRAW_BATCH ? 16 : LeGet32(&bytes[at]);
        }
        EXPECT_EQ(colour, c.colour) << c.bloom << " " << c.addSmooth;
    }
}

// The reference starts at rest at 0 and moves towards 1 over one second. Equality is exact, so two
// steps of 0.1 s are required; a single step of 0.2 s need not give the same float.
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
    // Zoom is 0x4 and tint 0x8, together 0xC.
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
    // Exact this time, unlike the checks above: once the transition has run out, the outputs are
    // the bases themselves and no longer a blend near them.
    EXPECT_EQ(out.tint[1], 1.0f);
    EXPECT_EQ(out.color[0], 1.0f);
    EXPECT_EQ(out.zoom[1], 1.0f);
}

TEST_F(PostProc, EndingAtOnceKeepsTheVelocity) {
    PostProcSetBloomTarget(1.0f);
    PostProcBeginTransition(1.0f);
    PostProcUpdate(0.1f);
    // A duration of 0 does not clear the targets on the spot. Bit 0x1 stays until an update finds
    // the transition finished, which the kept velocity delays.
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

// The back-end refuses the new target: the chain fails, the textures are
// closed, and every frame stays plain until the resources are created again.
TEST_F(PostProc, RefusedTargetsFailEveryFrameUntilCreatedAgain) {
    RefuseTargets(true);
    PostProcInitCaps();
    RefuseTargets(false);
    EXPECT_FALSE(PostProcGetRenderTarget(3));
    // The back-end would accept the targets again by now, but a frame does not retry after a
    // refusal.
    EXPECT_EQ(IPostProcPrepareFrame(), 0u);  // failed stays failed
    PostProcSetBloomTarget(0.5f);
    FrameWith();
    EXPECT_EQ(Sent(), (std::vector<std::string>{"clear 3", "draw S Q"}));
    // Creating the resources explicitly is what lifts the failure.
    IPostProcCreateResources(POSTPROC_WANT_CHAIN);
    EXPECT_TRUE(PostProcGetRenderTarget(3));
    EXPECT_EQ(IPostProcPrepareFrame(), 1u);
}

// Pass models made before the targets failed sample none of the closed targets afterwards.
TEST_F(PostProc, FailedTargetsTakeThePassModelsWithThem) {
    PostProcInitCaps();
    PostProcSetBloom(0.5f, 0);
    FrameWith();
    ASSERT_TRUE(IPostProcGetSlotModel(0));
    // The new size makes the next frame set up its targets again, which gives the back-end a
    // chance to refuse them.
    SetSize(800, 600);
    RefuseTargets(true);
    EXPECT_EQ(IPostProcPrepareFrame(), 0u);
    RefuseTargets(false);
    EXPECT_FALSE(IPostProcGetSlotModel(0));
    EXPECT_FALSE(PostProcGetRenderTarget(3));
}

// With antialiasing on, the scene is not drawn into target 3 directly. The copy fills it instead,
// and the chain goes on from the downsample as usual.
TEST_F(PostProc, AntialiasingDrawsTheSceneIntoTheBackBufferAndCopiesIt) {
    SetMetric(GR_METRIC_ANTIALIAS, 1);
    PostProcInitCaps();
    PostProcSetBloomTarget(0.5f);
    FrameWith();
    const std::vector<std::string> sent = Sent();
    // Guards the range below, which would run past the end of a shorter list.
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 5),
              (std::vector<std::string>{"clear 3", "draw S", "copy back buffer to 3", "target 1", "draw pass 8"}));
}

TEST_F(PostProc, AfterAResetTheTargetsAreSelectedAgainNotRemade) {
    PostProcInitCaps();
    const HGrTexture t3 = PostProcGetRenderTarget(3);
    GrDeviceReset(m_dev);
    // Drops the records of the creation and the reset, so the four selections below can only come
    // from IPostProcPrepareFrame.
    Sent();
    EXPECT_EQ(IPostProcPrepareFrame(), 1u);
    EXPECT_EQ(PostProcGetRenderTarget(3), t3);
    const std::vector<std::string> sent = Sent();
    EXPECT_EQ(sent, (std::vector<std::string>{"target 3", "target 1", "target 2", "target B depth"}));
}

// A device made again in the old one's place is asked to take the targets
// as after a reset, though its reset count may equal the one remembered (as
// for the second made in a row, both at 0); one that refuses them leaves the
// chain off instead of drawing into targets it does not hold.
TEST_F(PostProc, ADeviceMadeAgainIsAskedToTakeTheTargets) {
    PostProcInitCaps();
    const HGrTexture t3 = PostProcGetRenderTarget(3);
    for (unsigned again = 1; again <= 2; ++again) {
        MakeDeviceAgain();
        Sent();
        EXPECT_EQ(IPostProcPrepareFrame(), 1u) << again;
        EXPECT_EQ(PostProcGetRenderTarget(3), t3) << again;
        EXPECT_EQ(Sent(), (std::vector<std::string>{"target 3", "target 1", "target 2", "target B depth"})) << again;
    }
    // A third replacement, this time refusing: targets kept from the earlier devices must be given
    // up, not trusted because their size still fits.
    MakeDeviceAgain();
    RefuseTargets(true);
    EXPECT_EQ(IPostProcPrepareFrame(), 0u);
    RefuseTargets(false);
    EXPECT_FALSE(PostProcGetRenderTarget(3));
}

}  // namespace
