// Post-processing on a real Direct3D 9 device, read back.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/dx9/tests/dx9testdevice.h"
#include "engine/gr/grcmd.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/services/postproc/postproc.h"
#include "engine/services/postproc/postprocmanager.h"

namespace {

// The unit square over the whole screen in one colour.
HGrModel ScreenQuad(uint32_t colour) {
    static const float vertices[4][3] = {{0, 0, 0.5f}, {1, 0, 0.5f}, {0, 1, 0.5f}, {1, 1, 0.5f}};
    static const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    const HGrGeoset geoset = GrGeosetCreate(4, GR_FVF_POSITION, vertices, 6, indices, 0);
    const HGrTexture texture = GrTextureCreateSolid(colour);
    const int op = GR_TEXOP_LOAD;
    const HGrMaterial material = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0x3E0, 0);
    const HGrGeometry geometry = GrGeometry(geoset);
    const HGrModel model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect{0, 0, 1, 1}, 1);
    GrModelSetCamera(model);
    GrModelSetWorldTransform(model, 0);
    GrGeosetClose(geoset);
    GrMaterialClose(material);
    HandleClose(HandleToRec(texture));
    return model;
}

// The default device, 160 x 120, qualifying for post-processing, which is initialised.
HGrDevice OpenDevice() {
    HGrDevice dev = Dx9TestOpenDevice(160, 120);
    if (!dev || GrDeviceValidate(dev) != 1)
        return nullptr;
    GrDeviceSetDefault(dev);
    const int index = IGrDeviceFromHandle(dev)->GetId();
    DdiDeviceSetModeMetric(index, GR_MODE_WINDOWED, GR_METRIC_DETAIL, 3, 0);
    DdiDeviceSetModeMetric(index, GR_MODE_WINDOWED, GR_METRIC_CAPS, 0x84000, 0);
    DdiDeviceSetModeMetric(index, GR_MODE_WINDOWED, GR_METRIC_VIDEO_MEMORY, 0x8000000, 0);
    PostProcInitCaps();
    return dev;
}

void CloseDevice(HGrDevice* dev) {
    Dx9TestCloseDevice(dev);
    // The other tests of this program draw through the recorder.
    GrDdiSetEntry(GR_INTERFACE_DX9, Recorder::Execute);
}

}  // namespace

float Luma(const float c[3]) {
    return 0.2125f * c[0] + 0.7154f * c[1] + 0.0721f * c[2];
}

// A screen of one colour through the chain: every pass sees uniform images,
// so the blurred image is the downsampled a L(a) and the frame comes back as
// the composite's formula of the colour.
TEST(PostProcReadBack, ChainsOnAUniformScreen) {
    HGrDevice dev = OpenDevice();
    ASSERT_TRUE(dev);
    const uint32_t argb = 0xFF806040;
    const float S[3] = {128.0f / 255, 96.0f / 255, 64.0f / 255};
    TArray<HGrModel> scene;
    scene.Add(ScreenQuad(argb));
    // The tint colour is red: C = (1, 0, 0), K = 1 - C.
    const struct {
        float bloom, saturation, tint;
    } cases[] = {{0, 1, 0}, {0.5f, 1, 0}, {0, 0, 0}, {0.25f, 0.5f, 0}, {0.25f, 0.8f, 0.6f}};
    const uint32_t red = 0xFFFF0000;
    const float C[3] = {1, 0, 0};
    const uint32_t black = 0xFF000000, white = 0xFFFFFFFF;
    std::vector<uint32_t> pixels(160 * 120);
    const unsigned size[2] = {160, 120};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bloom << " " << c.saturation << " " << c.tint);
        PostProcReset();
        PostProcSetBloom(c.bloom, 0);
        PostProcSetTint(c.tint, c.tint ? &red : &white, c.saturation);
        PostProcUpdate(0.1f);
        PostProcRender(scene, nullptr, 1, &black);
        ASSERT_EQ(GrDeviceCapture(dev, GR_FORMAT_ARGB8888, size, pixels.data()), 1u);
        GrDeviceEndFrame(dev);
        const bool plain = c.bloom == 0 && c.saturation == 1;
        const float b = c.bloom * 0.98f + 0.008f, q = c.saturation * 0.98f + 0.008f, L = Luma(S);
        for (unsigned i = 0; i < 3; ++i) {
            const float blurred = S[i] * L, t = L + q * (S[i] - L);
            const float n = (1 - t) * (1 - C[i]), r = L * L * (1 - n) + (1 - L * L) * t * C[i];
            const float expected = plain                ? S[i]
                                   : c.tint             ? c.tint * r + (1 - c.tint) * t + 2 * blurred * b
                                   : c.saturation == 1 ? S[i] + 2 * blurred * b
                                                       : t + 2 * blurred * b;
            const unsigned shift = 16 - 8 * i;
            for (unsigned at : {0u, 60u * 160 + 80, 160u * 120 - 1})
                EXPECT_NEAR((float)(pixels[at] >> shift & 0xFF), expected * 255, 4.0f) << "channel " << i;
        }
    }
    PostProcShutdown();
    GrDeviceFlush(dev);
    GrModelClose(scene[0]);
    CloseDevice(&dev);
}

// The zoom trail: target 3 keeps the last frame, which the zoom pass blends
// over the new scene by its amount (scale 1: no magnification).
TEST(PostProcReadBack, ZoomBlendsThePreviousFrame) {
    HGrDevice dev = OpenDevice();
    ASSERT_TRUE(dev);
    PostProcSetZoomTarget(0.5f, 1.0f);
    PostProcBeginTransition(0.01f);
    for (int i = 0; i < 50; ++i)
        PostProcUpdate(0.1f);
    PostProcOutputs out;
    PostProcGetOutputs(&out);
    ASSERT_EQ(out.activeBits, 0x4u);
    TArray<HGrModel> blue, red;
    blue.Add(ScreenQuad(0xFF0000FF));
    red.Add(ScreenQuad(0xFFFF0000));
    const uint32_t black = 0xFF000000;
    // Blue long enough for the trail to be blue through, then one red frame.
    for (int i = 0; i < 10; ++i) {
        PostProcRender(blue, nullptr, 1, &black);
        GrDeviceEndFrame(dev);
    }
    PostProcRender(red, nullptr, 1, &black);
    std::vector<uint32_t> pixels(160 * 120);
    const unsigned size[2] = {160, 120};
    ASSERT_EQ(GrDeviceCapture(dev, GR_FORMAT_ARGB8888, size, pixels.data()), 1u);
    GrDeviceEndFrame(dev);
    const float a = out.zoom[0];
    const uint32_t centre = pixels[60 * 160 + 80];
    EXPECT_NEAR((float)(centre >> 16 & 0xFF), (1 - a) * 255, 4.0f);
    EXPECT_NEAR((float)(centre & 0xFF), a * 255, 4.0f);
    PostProcShutdown();
    GrDeviceFlush(dev);
    GrModelClose(blue[0]);
    GrModelClose(red[0]);
    CloseDevice(&dev);
}
