// Models drawn through the graphics layer and the back-end on the real device
// of the test display, their pixels read back and compared with images this
// test computes itself from the scene's geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "engine/gr/dx9/dx9.h"
#include "engine/gr/dx9/dx9context.h"
#include "engine/gr/dx9/dx9draw.h"
#include "engine/gr/dx9/tests/dx9proxy.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"
#include "engine/gr/img/tests/imgfile_fixture.h"

namespace {

const unsigned WIDTH = 128, HEIGHT = 96;

// Rasterisation rounding: pixels whose centre lies within this many pixels of
// a triangle's edge (or a texel's) are not compared, and each channel may
// differ by COLOUR_TOLERANCE from the computed value.
const float EDGE_BAND = 1.0f;
const unsigned COLOUR_TOLERANCE = 3;

struct Rgb {
    float r, g, b;
};

// The expected image: a colour per pixel, or none where it is not compared.
struct Image {
    std::vector<Rgb> colour = std::vector<Rgb>(WIDTH * HEIGHT);
    std::vector<uint8_t> care = std::vector<uint8_t>(WIDTH * HEIGHT, 1);

    void Fill(Rgb c) { colour.assign(WIDTH * HEIGHT, c); }
    // A triangle in normalised device coordinates; shade gets the barycentric
    // weights and the destination colour and answers the new colour, or false
    // to leave the pixel.
    void Triangle(const float p[3][2], const std::function<bool(const float w[3], Rgb* c)>& shade) {
        float s[3][2];
        for (unsigned k = 0; k < 3; ++k) {
            s[k][0] = (p[k][0] + 1) / 2 * WIDTH;
            s[k][1] = (1 - p[k][1]) / 2 * HEIGHT;
        }
        const float area = (s[1][0] - s[0][0]) * (s[2][1] - s[0][1]) - (s[2][0] - s[0][0]) * (s[1][1] - s[0][1]);
        for (unsigned y = 0; y < HEIGHT; ++y) {
            for (unsigned x = 0; x < WIDTH; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                float w[3], nearest = 1e9f;
                for (unsigned k = 0; k < 3; ++k) {
                    const float* a = s[(k + 1) % 3];
                    const float* b = s[(k + 2) % 3];
                    const float e = (b[0] - a[0]) * (py - a[1]) - (px - a[0]) * (b[1] - a[1]);
                    w[k] = e / area;
                    nearest = std::fmin(nearest, std::fabs(e) / std::hypot(b[0] - a[0], b[1] - a[1]));
                }
                const unsigned i = y * WIDTH + x;
                if (nearest < EDGE_BAND) {
                    care[i] = 0;
                    continue;
                }
                if (w[0] < 0 || w[1] < 0 || w[2] < 0)
                    continue;
                if (!shade(w, &colour[i]))
                    care[i] = 0;
            }
        }
    }
};

uint8_t Channel(float v) {
    return (uint8_t)std::lround(std::fmin(std::fmax(v, 0.0f), 255.0f));
}

// How many compared pixels differ, with the first few described.
unsigned Mismatches(const std::vector<uint32_t>& pixels, const Image& expected, std::string* where) {
    unsigned bad = 0;
    for (unsigned i = 0; i < WIDTH * HEIGHT; ++i) {
        if (!expected.care[i])
            continue;
        const Rgb& c = expected.colour[i];
        const uint32_t want = Channel(c.r) << 16 | Channel(c.g) << 8 | Channel(c.b);
        if (ImgFileArgbDiff(pixels[i], want, true) <= COLOUR_TOLERANCE)
            continue;
        if (++bad <= 4) {
            char text[96];
            snprintf(text, sizeof(text), "(%u,%u) got %06x want %06x; ", i % WIDTH, i / WIDTH, pixels[i], want);
            *where += text;
        }
    }
    return bad;
}

// Triangle vertices: position in the device's normalised coordinates (the
// camera maps them one to one), a depth, and attributes.
struct Corner {
    float x, y, z;
    uint32_t argb;
};

class Dx9Draw : public testing::Test {
protected:
    static void SetUpTestSuite() {
        W9xInstall();
        Dx9DdiInstall();
        IDirect3D9* d3d = Dx9BindGetD3D();
        ASSERT_TRUE(d3d);
        Dx9Proxy::WrapD3D(d3d);
        s_dev = GrDeviceCreate(0, 0, nullptr);
        ASSERT_TRUE(s_dev);
        GrDeviceSetModeMetric(s_dev, GR_MODE_WINDOWED, GR_METRIC_WIDTH, WIDTH);
        GrDeviceSetModeMetric(s_dev, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, HEIGHT);
        s_white = GrTextureCreateSolid(0xFFFFFFFF);
    }
    static void TearDownTestSuite() {
        HandleClose(HandleToRec(s_white));
        GrDeviceClose(s_dev);
        s_dev = nullptr;
        Dx9Proxy::UnwrapAll();
    }
    void SetUp() override {
        Dx9Proxy::Reset();
        ASSERT_EQ(GrDeviceValidate(s_dev), 1u);
        ASSERT_TRUE(Context()->device);
        GrDeviceSetDefault(s_dev);
        // x and y one to one onto the device's coordinates, depth 0 to 100.
        GrTransformTestReset();
        GrTransformLookAt(GR_TRANSFORM_VIEW, {0, 0, 0}, {0, 0, 1}, {0, 1, 0});
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect{-1, -1, 1, 1}, 100);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
    }
    void TearDown() override {
        for (HGrModel m : m_models)
            GrModelClose(m);
        for (HGrMaterial m : m_materials)
            GrMaterialClose(m);
        for (HGrGeometry g : m_geometry)
            HandleClose(HandleToRec(g));
        for (HGrTexture t : m_textures)
            HandleClose(HandleToRec(t));
        for (HGrLight l : m_lights)
            GrLightClose(l);
        if (m_zone) {
            GrLightZoneResetCurrent();
            GrLightZoneClose(m_zone);
        }
        GrDeviceFlush(s_dev);
        GrTransformTestReset();
        Dx9Proxy::Reset();
    }

    static Dx9Context* Context() { return Dx9TestGetContext(IGrDeviceFromHandle(s_dev)->GetId()); }

    HGrGeometry Geoset(unsigned count, uint32_t fvf, const void* vertices, std::vector<uint16_t> indices = {}) {
        if (indices.empty())
            for (unsigned i = 0; i < count; ++i)
                indices.push_back((uint16_t)i);
        HGrGeometry g = GrGeometry(GrGeosetCreate(count, fvf, vertices, (unsigned)indices.size(), indices.data(), 0));
        EXPECT_TRUE(g);
        m_geometry.push_back(g);
        return g;
    }
    HGrGeometry Coloured(const Corner c[3]) {
        struct V {
            float p[3];
            uint32_t argb;
        } v[3];
        for (unsigned k = 0; k < 3; ++k)
            v[k] = {{c[k].x, c[k].y, c[k].z}, c[k].argb};
        return Geoset(3, GR_FVF_POSITION | GR_FVF_DIFFUSE, v);
    }
    HGrMaterial Layer(HGrTexture texture, int op, uint32_t flags, unsigned sortOrder = GR_SORT_DEFAULT) {
        const int ops[] = {op};
        m_materials.push_back(GrMaterialCreate(1, &texture, ops, &flags, nullptr, nullptr, 0, sortOrder));
        EXPECT_TRUE(m_materials.back());
        return m_materials.back();
    }
    // One layer that takes the vertex colour (times a white texture).
    HGrMaterial VertexColour() {
        return Layer(s_white, GR_TEXOP_LOAD, GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_DIFFUSE);
    }
    HGrModel Model(HGrGeometry geometry, HGrMaterial material) {
        m_models.push_back(GrModelCreate(1, &geometry, &material, nullptr, nullptr));
        EXPECT_TRUE(m_models.back());
        GrModelSetWorldTransform(m_models.back(), 0);
        GrModelSetCamera(m_models.back());
        return m_models.back();
    }
    HGrTexture Texture(unsigned w, unsigned h, const std::vector<uint32_t>& argb) {
        const void* bits[] = {argb.data()};
        m_textures.push_back(GrTextureCreate(bits, GR_FORMAT_ARGB8888, {w, h}, 1, 0));
        EXPECT_TRUE(m_textures.back());
        return m_textures.back();
    }
    HGrLight Light(unsigned type, uint32_t color) {
        if (!m_zone) {
            m_zone = GrLightZoneCreate(0);
            GrLightZoneSetCurrent(m_zone);
        }
        m_lights.push_back(GrLightCreate(m_zone, type, &color, 1));
        return m_lights.back();
    }

    // One frame of the models; the back buffer as 0xRRGGBB, read before the present.
    static std::vector<uint32_t> Frame(const std::vector<HGrModel>& models, uint32_t clear = 0xFF000000) {
        GrDeviceClear(s_dev, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &clear);
        GrDeviceRender(s_dev, (unsigned)models.size(), models.data(), 0);
        GrDeviceFlush(s_dev);
        std::vector<uint32_t> pixels(WIDTH * HEIGHT, 0xDEADBEEF);
        const unsigned size[2] = {WIDTH, HEIGHT};
        EXPECT_EQ(GrDeviceCapture(s_dev, GR_FORMAT_ARGB8888, size, pixels.data()), 1u);
        GrDeviceEndFrame(s_dev);
        for (uint32_t& p : pixels)
            p &= 0xFFFFFF;
        return pixels;
    }

    static HGrDevice s_dev;
    static HGrTexture s_white;
    std::vector<HGrModel> m_models;
    std::vector<HGrMaterial> m_materials;
    std::vector<HGrGeometry> m_geometry;
    std::vector<HGrTexture> m_textures;
    std::vector<HGrLight> m_lights;
    HGrLightZone m_zone = nullptr;
};
HGrDevice Dx9Draw::s_dev;
HGrTexture Dx9Draw::s_white;

Rgb Of(uint32_t argb) {
    return {(float)(argb >> 16 & 255), (float)(argb >> 8 & 255), (float)(argb & 255)};
}

#define EXPECT_IMAGE(pixels, expected)                         \
    do {                                                       \
        std::string where_;                                    \
        EXPECT_EQ(Mismatches(pixels, expected, &where_), 0u) << where_; \
    } while (0)

// The colours of the corners, interpolated across the triangle.
std::function<bool(const float[3], Rgb*)> Gouraud(const Corner c[3]) {
    return [c](const float w[3], Rgb* out) {
        Rgb sum = {0, 0, 0};
        for (unsigned k = 0; k < 3; ++k) {
            const Rgb v = Of(c[k].argb);
            sum = {sum.r + w[k] * v.r, sum.g + w[k] * v.g, sum.b + w[k] * v.b};
        }
        *out = sum;
        return true;
    };
}

void Ndc(const Corner c[3], float p[3][2]) {
    for (unsigned k = 0; k < 3; ++k) {
        p[k][0] = c[k].x;
        p[k][1] = c[k].y;
    }
}

}  // namespace

TEST_F(Dx9Draw, ColouredTriangleReadsBackAsInterpolatedCorners) {
    // Clockwise on the screen, as the default cull mode keeps.
    const Corner corners[3] = {{-0.8f, -0.7f, 10, 0xFFFF0000}, {0.0f, 0.8f, 10, 0xFF00FF00}, {0.8f, -0.7f, 10, 0xFF0000FF}};
    HGrModel model = Model(Coloured(corners), VertexColour());
    const unsigned draws = Dx9Proxy::Calls(Dx9Proxy::DRAW_INDEXED_PRIMITIVE);
    const std::vector<uint32_t> pixels = Frame({model}, 0xFF202020);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::DRAW_INDEXED_PRIMITIVE), draws + 1);

    Image expected;
    expected.Fill(Of(0x202020));
    float p[3][2];
    Ndc(corners, p);
    expected.Triangle(p, Gouraud(corners));
    EXPECT_IMAGE(pixels, expected);
    // The centre is a mix of all three.
    const uint32_t centre = pixels[(HEIGHT / 2) * WIDTH + WIDTH / 2];
    EXPECT_GT(centre >> 16 & 255, 40u);
    EXPECT_GT(centre >> 8 & 255, 40u);
    EXPECT_GT(centre & 255, 40u);
}
