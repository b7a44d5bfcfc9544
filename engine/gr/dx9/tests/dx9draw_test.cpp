// Models drawn through the graphics layer and the back-end on the real device
// of the test display, their pixels read back and compared with images this
// test computes itself from the scene's geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "engine/gr/dx9/dx9.h"
#include "engine/gr/dx9/tests/dx9capture.h"
#include "engine/gr/dx9/dx9context.h"
#include "engine/gr/dx9/dx9draw.h"
#include "engine/gr/dx9/tests/dx9proxy.h"
#include "base/os/win32/osinput.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/gr/dx9/dx9stageshader.h"
#include "engine/gr/grcloth.h"
#include "engine/gr/grcloud.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grlightning.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grstreak.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"
#include "engine/gr/img/tests/imgfile_fixture.h"
#include "engine/gr/dx9/dx9test.h"
#include "engine/gr/grxformtest.h"
#include "testpaths.h"

namespace {

// The window is made this size in SetUpTestSuite and each capture and expected image holds WIDTH *
// HEIGHT pixels in rows from the top, so pixel (x, y) is at y * WIDTH + x. One unit of the
// device's coordinates is 64 pixels across and 48 down: (0.5, 0.5) lands on pixel (96, 24).
const unsigned WIDTH = 128, HEIGHT = 96;

// Rasterisation rounding: pixels whose centre lies within half a pixel of a
// triangle's edge may fall to either side and are not compared; each channel
// may differ by COLOUR_TOLERANCE from the computed value (interpolation and
// filtering round differently).
const float EDGE_BAND = 0.5f;
const unsigned COLOUR_TOLERANCE = 3;

// Channels run from 0 to 255 as floats, with no alpha. Sums and blends stay unrounded and may pass
// 255 until Channel turns them into bytes, so the expected image rounds once, at the comparison.
struct Rgb {
    float r, g, b;
};

// The expected image: a colour per pixel, or none where it is not compared.
struct Image {
    std::vector<Rgb> colour = std::vector<Rgb>(WIDTH * HEIGHT);
    // Starts at 1 everywhere and is only ever cleared. A pixel that one triangle has ruled out
    // stays out of the comparison even when a later triangle covers it.
    std::vector<uint8_t> care = std::vector<uint8_t>(WIDTH * HEIGHT, 1);

    // Replaces the colours but leaves care as it is, so it belongs before the first Triangle and
    // does not make a used image new.
    void Fill(Rgb c) { colour.assign(WIDTH * HEIGHT, c); }
    // A triangle in normalised device coordinates; shade gets the barycentric
    // weights and the destination colour and answers the new colour, or false
    // to leave the pixel.
    void Triangle(const float p[3][2], const std::function<bool(const float w[3], Rgb* c)>& shade) {
        // The corners in pixels. Device y points up and screen rows count down, hence the flip:
        // (-0.8, 0.8) becomes (12.8, 9.6).
        float s[3][2];
        for (unsigned k = 0; k < 3; ++k) {
            s[k][0] = (p[k][0] + 1) / 2 * WIDTH;
            s[k][1] = (1 - p[k][1]) / 2 * HEIGHT;
        }
        // Twice the signed area, positive for corners clockwise on the screen. It divides the edge
        // values below, whose sign turns with it, so the weights come out the same for either
        // winding and culling is not modelled here. The three corners must not lie on one line, or
        // the divisor is 0.
        const float area = (s[1][0] - s[0][0]) * (s[2][1] - s[0][1]) - (s[2][0] - s[0][0]) * (s[1][1] - s[0][1]);
        for (unsigned y = 0; y < HEIGHT; ++y) {
            for (unsigned x = 0; x < WIDTH; ++x) {
                // Direct3D 9 samples a pixel at its integer screen coordinates.
                const float px = (float)x, py = (float)y;
                float w[3], nearest = 1e9f;
                for (unsigned k = 0; k < 3; ++k) {
                    const float* a = s[(k + 1) % 3];
                    const float* b = s[(k + 2) % 3];
                    // Twice the signed area of the pixel with the edge opposite corner k. At
                    // corner k itself this equals area, so the weight is 1 there and falls to 0 on
                    // that edge; the three weights sum to 1, and all are positive just inside the
                    // triangle.
                    const float e = (b[0] - a[0]) * (py - a[1]) - (px - a[0]) * (b[1] - a[1]);
                    w[k] = e / area;
                    // Area over base length gives the distance in pixels to the line through the
                    // edge. The line has no ends, so pixels near its extension outside the
                    // triangle count as near it too.
                    nearest = std::fmin(nearest, std::fabs(e) / std::hypot(b[0] - a[0], b[1] - a[1]));
                }
                const unsigned i = y * WIDTH + x;
                // Tested before inside or outside is decided, since within this band the device
                // may rightly decide either way.
                if (nearest < EDGE_BAND) {
                    care[i] = 0;
                    continue;
                }
                if (w[0] < 0 || w[1] < 0 || w[2] < 0)
                    continue;
                // A false answer takes the pixel out of the comparison; it does not mean that the
                // old colour is expected there. A shade that expects the background to show
                // through has to leave the colour alone and return true, as the clip plane test
                // does.
                if (!shade(w, &colour[i]))
                    care[i] = 0;
            }
        }
    }
};

// Clamps before rounding, so a sum over 255 ends at 255 and does not wrap in the cast. Halves
// round up: 127.5 becomes 128.
uint8_t Channel(float v) {
    return (uint8_t)std::lround(std::fmin(std::fmax(v, 0.0f), 255.0f));
}

// How many compared pixels differ, with the first few described.
unsigned Mismatches(const std::vector<uint32_t>& pixels, const Image& expected, std::string* where) {
    // Both images are walked by the same index, so pixels must hold WIDTH * HEIGHT entries. The
    // wanted value has no alpha byte, matching the 0xRRGGBB values that Frame returns.
    unsigned bad = 0;
    for (unsigned i = 0; i < WIDTH * HEIGHT; ++i) {
        if (!expected.care[i])
            continue;
        const Rgb& c = expected.colour[i];
        const uint32_t want = Channel(c.r) << 16 | Channel(c.g) << 8 | Channel(c.b);
        if (ImgFileArgbDiff(pixels[i], want, true) <= COLOUR_TOLERANCE)
            continue;
        // Every mismatch is counted, but only the first four are described, which keeps the
        // message of a wholly wrong image short. Text is appended, so the caller hands in an empty
        // string.
        if (++bad <= 4) {
            char text[96];
            snprintf(text, sizeof(text), "(%u,%u) got %06x want %06x; ", i % WIDTH, i / WIDTH, pixels[i], want);
            *where += text;
        }
    }
    return bad;
}

// Saves the pixels as a PNG next to these tests, for a reader to see what the
// back-end draws (converted by ImageMagick on this host, when it has it).
void Screenshot(const char name[], const std::vector<uint32_t>& pixels) {
    // Without the converter there is no picture and no failure: the screenshot is an extra and the
    // comparisons do not depend on it.
    if (!ImgFileHaveConvert())
        return;
    ImgFileHostDir dir("dx9draw");
    std::vector<uint8_t> rgba;
    for (uint32_t p : pixels)
        rgba.insert(rgba.end(), {(uint8_t)(p >> 16), (uint8_t)(p >> 8), (uint8_t)p, 255});
    // A fatal assertion leaves only this function. The calling test is marked as failed but goes
    // on.
    ASSERT_TRUE(ImgFileWrite(dir.Win("shot.rgba"), rgba.data(), rgba.size()));
    // The raw file has no header, so the converter must be told the size, the depth and the
    // channel order. These have to match the loop above, which writes four bytes per pixel, red
    // first and alpha fixed at 255.
    const std::string script = "/usr/bin/convert -size " + std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) +
                               " -depth 8 rgba:" + dir.Unix("shot.rgba") + " -strip '" + std::string(DX9_TEST_DIR) +
                               "/" + name + "'";
    EXPECT_TRUE(ImgFileRunHostScript(dir, script));
}

// Triangle vertices: position in the device's normalised coordinates (the
// camera maps them one to one), a depth, and attributes.
struct Corner {
    // With the camera set in SetUp, x and y from -1 to 1 span the window and z from 0 to 100 spans
    // the depth range. Gouraud ignores the alpha of argb; the device gets it as part of the vertex
    // colour.
    float x, y, z;
    uint32_t argb;
};

// One device and one white texture serve the whole suite, while models, materials, geometry,
// textures and lights belong to a single test. The helpers below put each handle they make into a
// member vector, and TearDown closes them from there, so a test that creates something directly
// must push it there itself. Anything changed on the shared device or its context has to be put
// back by the test that changed it.
class Dx9Draw : public testing::Test {
protected:
    static void SetUpTestSuite() {
        W9xInstall();
        Dx9DdiInstall();
        IDirect3D9* d3d = Dx9BindGetD3D();
        ASSERT_TRUE(d3d);
        // The Direct3D object is wrapped before the device is created, because the tests count
        // calls, log state changes and inject failures through the proxy.
        Dx9Proxy::WrapD3D(d3d);
        s_dev = GrDeviceCreate(0, 0, nullptr);
        ASSERT_TRUE(s_dev);
        // The size is set here, ahead of the validation in SetUp, and must agree with the size
        // Frame asks the capture for.
        GrDeviceSetModeMetric(s_dev, GR_MODE_WINDOWED, GR_METRIC_WIDTH, WIDTH);
        GrDeviceSetModeMetric(s_dev, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, HEIGHT);
        s_white = GrTextureCreateSolid(0xFFFFFFFF);
    }
    static void TearDownTestSuite() {
        // The texture goes before the device, and the proxy is unwrapped last, once the device has
        // been closed.
        HandleClose(HandleToRec(s_white));
        GrDeviceClose(s_dev);
        s_dev = nullptr;
        Dx9Proxy::UnwrapAll();
    }
    void SetUp() override {
        Dx9Proxy::Reset();
        // Both checks are fatal, so a test body does not run without a live device in the context.
        // Reset comes first, so counts and failures left by an earlier test do not reach this one.
        ASSERT_EQ(GrDeviceValidate(s_dev), 1u);
        ASSERT_TRUE(Context()->device);
        GrDeviceSetDefault(s_dev);
        // x and y one to one onto the device's coordinates, depth 0 to 100.
        GrTransformTestReset();
        // The eye is at the origin, looks along +z and has +y up. The projection is orthographic,
        // so depth does not move a point on the screen, and attributes interpolate linearly in
        // screen space, which is what Image::Triangle computes.
        GrTransformLookAt(GR_TRANSFORM_VIEW, {0, 0, 0}, {0, 0, 1}, {0, 1, 0});
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect{-1, -1, 1, 1}, 100);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
    }
    void TearDown() override {
        // Models are closed first, then the materials, geometry and textures they were built from.
        // The lights follow, before the zone that holds them.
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
        // Only tests that called Light have a zone. It is taken out of use as the current zone
        // before it is closed, so the next test does not start with a closed zone as the current
        // one.
        if (m_zone) {
            GrLightZoneResetCurrent();
            GrLightZoneClose(m_zone);
        }
        GrDeviceFlush(s_dev);
        GrTransformTestReset();
        Dx9Proxy::Reset();
    }

    // Looks the context up by the device's id at each call. Tests use it to read the back-end's
    // state or to pretend that the adapter can do less.
    static Dx9Context* Context() { return Dx9TestGetContext(IGrDeviceFromHandle(s_dev)->GetId()); }

    // With no index list the vertices are drawn in the order given, 0 to count - 1. Indices are 16
    // bits wide, so that default suits at most 65536 vertices. The vertex layout must be the one
    // that fvf describes, as nothing here checks it.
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
        // The layout has to match the format passed below: three floats of position, then the
        // colour as 32 bits, 16 bytes in all.
        struct V {
            float p[3];
            uint32_t argb;
        } v[3];
        for (unsigned k = 0; k < 3; ++k)
            v[k] = {{c[k].x, c[k].y, c[k].z}, c[k].argb};
        return Geoset(3, GR_FVF_POSITION | GR_FVF_DIFFUSE, v);
    }
    // The arrays given to GrMaterialCreate hold one entry per layer, so for a single layer the
    // address of each parameter will do. Tests with several layers, a texture transform or
    // material flags call GrMaterialCreate themselves.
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
        // The model gets its world transform and camera from the current transforms, so a test
        // that alters them must put them back before it builds a model. The cloud test does so
        // after placing its emitter.
        GrModelSetWorldTransform(m_models.back(), 0);
        GrModelSetCamera(m_models.back());
        return m_models.back();
    }
    // The vector must hold w * h texels, row by row from the top, for the single level that is
    // created.
    HGrTexture Texture(unsigned w, unsigned h, const std::vector<uint32_t>& argb) {
        const void* bits[] = {argb.data()};
        m_textures.push_back(GrTextureCreate(bits, GR_FORMAT_ARGB8888, {w, h}, 1, 0));
        EXPECT_TRUE(m_textures.back());
        return m_textures.back();
    }
    HGrLight Light(unsigned type, uint32_t color) {
        // The first light of a test makes the zone and makes it current; later ones join it. Tests
        // without lights thus run with no zone of their own.
        if (!m_zone) {
            m_zone = GrLightZoneCreate(0);
            GrLightZoneSetCurrent(m_zone);
        }
        m_lights.push_back(GrLightCreate(m_zone, type, &color, 1));
        return m_lights.back();
    }

    // One frame of the models; the back buffer as 0xRRGGBB, read before the present.
    static std::vector<uint32_t> Frame(const std::vector<HGrModel>& models, uint32_t clear = 0xFF000000) {
        // Colour and depth are both cleared, so no frame depends on the one before. All the models
        // go to a single render call, which lets the back-end reorder them or merge their passes;
        // tests that need a fixed order of drawing make separate calls.
        GrDeviceClear(s_dev, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &clear);
        GrDeviceRender(s_dev, (unsigned)models.size(), models.data(), 0);
        return Dx9TestCapture(s_dev, WIDTH, HEIGHT);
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

// Drops the alpha, so 0xFF202020 as a clear colour and 0x202020 as an expected colour give the
// same result.
Rgb Of(uint32_t argb) {
    return {(float)(argb >> 16 & 255), (float)(argb >> 8 & 255), (float)(argb & 255)};
}

// EXPECT_EQ evaluates Mismatches before the message is streamed, so where_ is already filled when
// it is printed. Each argument is evaluated once, which matters where a call to Frame is passed
// directly, as that draws.
#define EXPECT_IMAGE(pixels, expected)                         \
    do {                                                       \
        std::string where_;                                    \
        EXPECT_EQ(Mismatches(pixels, expected, &where_), 0u) << where_; \
    } while (0)

// The colours of the corners, interpolated across the triangle.
std::function<bool(const float[3], Rgb*)> Gouraud(const Corner c[3]) {
    // An array parameter is a pointer, so the capture keeps the address and not the corners. They
    // must outlive the returned function; the tests keep them in locals and use the function
    // within the same statement.
    return [c](const float w[3], Rgb* out) {
        Rgb sum = {0, 0, 0};
        for (unsigned k = 0; k < 3; ++k) {
            const Rgb v = Of(c[k].argb);
            // The weights sum to 1, so equal corners give exactly their colour and no scaling is
            // needed. At the centroid of a pure red, green and blue triangle each channel is 255 /
            // 3 = 85.
            sum = {sum.r + w[k] * v.r, sum.g + w[k] * v.g, sum.b + w[k] * v.b};
        }
        *out = sum;
        return true;
    };
}

// Leaves the depth out, which is correct only under the orthographic camera of SetUp. Hiding by
// depth is expressed by the order in which a test paints its triangles.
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
    // Taken as a difference, since the count runs on from whatever the proxy has seen since its
    // last reset.
    const unsigned draws = Dx9Proxy::Calls(Dx9Proxy::DRAW_INDEXED_PRIMITIVE);
    const std::vector<uint32_t> pixels = Frame({model}, 0xFF202020);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::DRAW_INDEXED_PRIMITIVE), draws + 1);

    Image expected;
    expected.Fill(Of(0x202020));
    float p[3][2];
    Ndc(corners, p);
    expected.Triangle(p, Gouraud(corners));
    EXPECT_IMAGE(pixels, expected);
    Screenshot("dx9draw-triangle.png", pixels);
    // The centre is a mix of all three.
    const uint32_t centre = pixels[(HEIGHT / 2) * WIDTH + WIDTH / 2];
    // Pixel (64, 48) is the point (0, 0). Green weighs 0.7 / 1.5 = 0.47 there and red and blue
    // 0.27 each, so about 119, 68 and 68 are expected. The background has 32 per channel, so the
    // bound of 40 tells the triangle from an empty frame.
    EXPECT_GT(centre >> 16 & 255, 40u);
    EXPECT_GT(centre >> 8 & 255, 40u);
    EXPECT_GT(centre & 255, 40u);
}

namespace {

// Two screen-clockwise triangles of an axis-aligned square: top-left,
// top-right, bottom-right and top-left, bottom-right, bottom-left.
const unsigned SQUARE_ORDER[2][3] = {{0, 1, 2}, {0, 2, 3}};
const std::vector<uint16_t> SQUARE_INDICES = {0, 1, 2, 0, 2, 3};

// A description for the test and not a vertex buffer layout: each test copies the position and
// either the normal or the texture coordinates into a flat array that fits its format.
struct SquareVertex {
    float p[3];
    float n[3];
    float uv[2];
    Rgb lit;  // the expected vertex colour, where the test computes one
};

// Corners of a square of half size h about (0, 0) at depth z, facing the camera.
std::vector<SquareVertex> Square(float h, float z) {
    // The order is top-left, top-right, bottom-right, bottom-left, which the index lists rely on.
    // The texture's origin is at the top-left, and the normal points to -z because the camera
    // looks along +z.
    return {{{-h, h, z}, {0, 0, -1}, {0, 0}, {}},
            {{h, h, z}, {0, 0, -1}, {1, 0}, {}},
            {{h, -h, z}, {0, 0, -1}, {1, 1}, {}},
            {{-h, -h, z}, {0, 0, -1}, {0, 1}, {}}};
}

// Both triangles of the square through shade, given the corners' weights.
void SquareInto(Image* image, const std::vector<SquareVertex>& v,
                const std::function<bool(const SquareVertex& at, Rgb* c)>& shade) {
    // The triangles share no inner pixels and their common diagonal falls in the edge band, so
    // shade runs at most once for a pixel. Blending shades rely on that, as they read the colour
    // they replace and would otherwise blend twice.
    for (const auto& tri : SQUARE_ORDER) {
        float p[3][2];
        for (unsigned k = 0; k < 3; ++k) {
            p[k][0] = v[tri[k]].p[0];
            p[k][1] = v[tri[k]].p[1];
        }
        image->Triangle(p, [&](const float w[3], Rgb* c) {
            // Position, texture coordinates and the lit colour are interpolated. The normal stays
            // zero, so a shade must not use it.
            SquareVertex at = {};
            for (unsigned k = 0; k < 3; ++k) {
                for (unsigned i = 0; i < 3; ++i)
                    at.p[i] += w[k] * v[tri[k]].p[i];
                for (unsigned i = 0; i < 2; ++i)
                    at.uv[i] += w[k] * v[tri[k]].uv[i];
                at.lit = {at.lit.r + w[k] * v[tri[k]].lit.r, at.lit.g + w[k] * v[tri[k]].lit.g,
                          at.lit.b + w[k] * v[tri[k]].lit.b};
            }
            return shade(at, c);
        });
    }
}

}  // namespace

// A 4 x 4 texture magnified with bilinear filtering, the coordinates wrapping.
Rgb Bilinear(const std::vector<uint32_t>& texels, float u, float v) {
    // Texel centres lie at half steps, hence the shift. u = 0.125 gives 0, exactly the first
    // texel, while u = 0 gives -0.5, an even mix of texel -1, which wraps to 3, and texel 0.
    const float tu = u * 4 - 0.5f, tv = v * 4 - 0.5f;
    const float x0 = std::floor(tu), y0 = std::floor(tv), fx = tu - x0, fy = tv - y0;
    // The remainder of a negative number is negative in C++, so 4 is added and the remainder taken
    // again: -1 becomes 3 and 4 becomes 0.
    auto texel = [&](int x, int y) { return Of(texels[(((y % 4) + 4) % 4) * 4 + ((x % 4) + 4) % 4]); };
    const Rgb t00 = texel((int)x0, (int)y0), t10 = texel((int)x0 + 1, (int)y0);
    const Rgb t01 = texel((int)x0, (int)y0 + 1), t11 = texel((int)x0 + 1, (int)y0 + 1);
    auto mix = [&](float a, float b, float c, float d) {
        return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
    };
    return {mix(t00.r, t10.r, t01.r, t11.r), mix(t00.g, t10.g, t01.g, t11.g), mix(t00.b, t10.b, t01.b, t11.b)};
}

// Red climbs by 16 and green falls by 16 per texel, so all sixteen differ and a swapped, flipped
// or shifted texture shows. Blue wraps at 256 and gives an uneven pattern: texel 7 is red 112,
// green 143 and blue 259 - 256 = 3.
std::vector<uint32_t> TestTexels() {
    std::vector<uint32_t> texels(16);
    for (unsigned i = 0; i < 16; ++i)
        texels[i] = 0xFF000000u | (i * 16) << 16 | (255 - i * 16) << 8 | ((i * 37) & 255);
    return texels;
}

TEST_F(Dx9Draw, TexturedSquareShowsItsTexels) {
    const std::vector<uint32_t> texels = TestTexels();
    const std::vector<SquareVertex> v = Square(0.5f, 20);
    // Five floats per vertex, position then one pair of coordinates, in the order the format
    // passed to Geoset asks for.
    std::vector<float> vertices;
    for (const SquareVertex& s : v)
        vertices.insert(vertices.end(), {s.p[0], s.p[1], s.p[2], s.uv[0], s.uv[1]});
    HGrModel model = Model(Geoset(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), vertices.data(), SQUARE_INDICES),
                           Layer(Texture(4, 4, texels), GR_TEXOP_LOAD, 0));
    const std::vector<uint32_t> pixels = Frame({model});

    Image expected;
    expected.Fill(Of(0));
    SquareInto(&expected, v, [&](const SquareVertex& at, Rgb* c) {
        *c = Bilinear(texels, at.uv[0], at.uv[1]);
        return true;
    });
    EXPECT_IMAGE(pixels, expected);
}

// The light sum plus the lit colour, as the vertex shader clamps it, in 0-255.
Rgb Lit(uint32_t ambient, uint32_t colour, float factor) {
    // The ambient part is added whole and only the light's colour is scaled by factor. Each
    // channel is cut at 255 here, before any interpolation, because the lighting is worked out per
    // vertex; cutting after interpolating would give other colours between the corners.
    const Rgb a = Of(ambient), c = Of(colour);
    auto one = [&](float x, float y) { return std::fmin(x + factor * y, 255.0f); };
    return {one(a.r, c.r), one(a.g, c.g), one(a.b, c.b)};
}

TEST_F(Dx9Draw, DirectionalLightShadesBySlope) {
    const uint32_t colour = 0xFFC08040, ambient = 0xFF202020;
    HGrLight light = Light(GR_LIGHT_DIRECTIONAL, colour);
    // The second colour is the light's ambient part, which the expected value adds without regard
    // to the slope.
    GrLightSetSecondColor(light, &ambient, 1);
    GrLightSetDirection(light, {0.6f, 0, 0.8f}, false);  // N.-L = 0.8 for the square's normal (0, 0, -1)
    const std::vector<SquareVertex> v = Square(0.6f, 30);
    std::vector<float> vertices;
    for (const SquareVertex& s : v)
        vertices.insert(vertices.end(), {s.p[0], s.p[1], s.p[2], s.n[0], s.n[1], s.n[2]});
    HGrModel model = Model(Geoset(4, GR_FVF_POSITION | GR_FVF_NORMAL, vertices.data(), SQUARE_INDICES),
                           Layer(s_white, GR_TEXOP_LOAD, GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_DIFFUSE));
    const std::vector<uint32_t> pixels = Frame({model});

    Image expected;
    expected.Fill(Of(0));
    // Light and normal are the same at all four corners, so the square has one colour: 32 + 0.8 *
    // 192 = 185.6 for red, 134.4 for green and 83.2 for blue.
    SquareInto(&expected, v, [&](const SquareVertex&, Rgb* c) {
        *c = Lit(ambient, colour, 0.8f);
        return true;
    });
    EXPECT_IMAGE(pixels, expected);
}

TEST_F(Dx9Draw, PointLightFallsOffWithDistanceAndEndsAtItsFarDistance) {
    const uint32_t colour = 0xFF60C0FF;
    HGrLight light = Light(GR_LIGHT_OMNI, colour);
    // The light stands at depth 8, between the camera and the square at 10, so it shines on the
    // side whose normal points to -z.
    GrLightSetPosition(light, {0, 0, 8}, false);
    GrLightSetRange(light, 0, 64);
    // The right edge a little deeper, so the distance to the light, and with it
    // the falloff, changes across the square as well as along it.
    std::vector<SquareVertex> v = Square(0.5f, 10);
    v[1].p[2] = v[2].p[2] = 10.5f;
    std::vector<float> vertices;
    for (SquareVertex& s : v) {
        vertices.insert(vertices.end(), {s.p[0], s.p[1], s.p[2], s.n[0], s.n[1], s.n[2]});
        // Per vertex: colour x N.L x far / (32 x distance), N = (0, 0, -1).
        const float l[3] = {0 - s.p[0], 0 - s.p[1], 8 - s.p[2]};
        // The left corners are 2.12 away with N.L = 0.943, a factor of 0.943 * 64 / (32 * 2.12) =
        // 0.89. The right ones are 2.60 away with N.L = 0.962 and a factor of 0.74. Blue therefore
        // runs from about 227 down to 189.
        const float d = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
        // Stored per corner and interpolated by SquareInto, as the device does with a vertex
        // colour. Evaluating the formula at each pixel would differ, because it is not linear in
        // the position.
        s.lit = Lit(0, colour, std::fmax(-l[2] / d, 0.0f) * 64 / (32 * d));
    }
    const HGrMaterial lit = Layer(s_white, GR_TEXOP_LOAD, GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_DIFFUSE);
    HGrModel model = Model(Geoset(4, GR_FVF_POSITION | GR_FVF_NORMAL, vertices.data(), SQUARE_INDICES), lit);
    const std::vector<uint32_t> pixels = Frame({model});

    Image expected;
    expected.Fill(Of(0));
    SquareInto(&expected, v, [&](const SquareVertex& at, Rgb* c) {
        *c = at.lit;
        return true;
    });
    EXPECT_IMAGE(pixels, expected);

    // The falloff alone would still leave about 7 of 255 in blue at the nearest corners, 0.943 *
    // 2.1 / (32 * 2.12) = 0.029. That is over the colour tolerance, so a black image shows the cut
    // at the far distance and not just a dim light.
    GrLightSetRange(light, 0, 2.1f);  // every corner beyond (2.12 and 2.6 away)
    EXPECT_IMAGE(Frame({model}), [] {
        Image black;
        black.Fill(Of(0));
        return black;
    }());
}

TEST_F(Dx9Draw, TwoLayersOnOneStageDrawInTwoPassesThatAdd) {
    // With one texture stage each layer is a pass of its own; the second adds
    // where the first wrote, by an equal depth.
    Dx9Context* context = Context();
    // The stage count belongs to the context all tests share. It is lowered before the material is
    // made and put back as soon as the frame is captured, ahead of the checks.
    const uint32_t stages = context->adapter.textureStages;
    context->adapter.textureStages = 1;
    const std::vector<uint32_t> red(16, 0xFF600000), blue(16, 0xFF003090);
    const HGrTexture textures[2] = {Texture(4, 4, red), Texture(4, 4, blue)};
    const int ops[2] = {GR_TEXOP_LOAD, GR_TEXOP_ADD};
    const uint32_t flags[2] = {};
    // Created directly because Layer makes one layer only, and pushed into m_materials so that
    // TearDown closes it.
    m_materials.push_back(GrMaterialCreate(2, textures, ops, flags, nullptr, nullptr, 0, GR_SORT_DEFAULT));
    const std::vector<SquareVertex> v = Square(0.5f, 20);
    std::vector<float> vertices;
    for (const SquareVertex& s : v)
        vertices.insert(vertices.end(), {s.p[0], s.p[1], s.p[2], s.uv[0], s.uv[1]});
    HGrModel model =
        Model(Geoset(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), vertices.data(), SQUARE_INDICES), m_materials.back());
    const unsigned before = Dx9Proxy::Calls(Dx9Proxy::DRAW_INDEXED_PRIMITIVE);
    const std::vector<uint32_t> pixels = Frame({model}, 0xFF000000);
    const unsigned draws = Dx9Proxy::Calls(Dx9Proxy::DRAW_INDEXED_PRIMITIVE) - before;
    context->adapter.textureStages = stages;
    EXPECT_EQ(draws, 2u);

    Image expected;
    expected.Fill(Of(0));
    // The layers use separate channels, 0x600000 and 0x003090, so the sum is 0x603090. If one of
    // the two passes were lost, its channels would read 0.
    SquareInto(&expected, v, [&](const SquareVertex&, Rgb* c) {
        *c = Of(0x603090);
        return true;
    });
    EXPECT_IMAGE(pixels, expected);
}

TEST_F(Dx9Draw, TranslucentLayerBlendsOverTheBackground) {
    const std::vector<uint32_t> half(16, 0x80FF4000);
    const std::vector<SquareVertex> v = Square(0.5f, 20);
    std::vector<float> vertices;
    for (const SquareVertex& s : v)
        vertices.insert(vertices.end(), {s.p[0], s.p[1], s.p[2], s.uv[0], s.uv[1]});
    HGrModel model = Model(Geoset(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), vertices.data(), SQUARE_INDICES),
                           Layer(Texture(4, 4, half), GR_TEXOP_BLEND_ALPHA, 0));
    const uint32_t background = 0xFF0020C0;
    const std::vector<uint32_t> pixels = Frame({model}, background);

    Image expected;
    expected.Fill(Of(background));
    // On entry c holds the background from Fill. With a = 0.502 the result is 255 * 0.502 = 128
    // for red, 64 * 0.502 + 32 * 0.498 = 48 for green and 192 * 0.498 = 96 for blue.
    SquareInto(&expected, v, [&](const SquareVertex&, Rgb* c) {
        const float a = 128.0f / 255;
        const Rgb src = Of(half[0]);
        *c = {src.r * a + c->r * (1 - a), src.g * a + c->g * (1 - a), src.b * a + c->b * (1 - a)};
        return true;
    });
    EXPECT_IMAGE(pixels, expected);
}

TEST_F(Dx9Draw, NearerTriangleHidesTheOneDrawnAfterIt) {
    const Corner nearer[3] = {{-0.8f, -0.6f, 10, 0xFFE00000}, {0.2f, 0.7f, 10, 0xFFE00000}, {0.4f, -0.6f, 10, 0xFFE00000}};
    const Corner farther[3] = {{-0.4f, -0.7f, 60, 0xFF00E000}, {-0.2f, 0.6f, 60, 0xFF00E000}, {0.8f, -0.7f, 60, 0xFF00E000}};
    HGrModel front = Model(Coloured(nearer), VertexColour());
    HGrModel back = Model(Coloured(farther), VertexColour());
    const uint32_t clear = 0xFF000000;
    GrDeviceClear(s_dev, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &clear);
    // Two render calls put the nearer triangle first and the farther one after it, so only the
    // depth test can keep the second from overwriting the first. Frame would pass both in one
    // call.
    GrDeviceRender(s_dev, 1, &front, 0);
    GrDeviceRender(s_dev, 1, &back, 0);
    GrDeviceFlush(s_dev);
    std::vector<uint32_t> pixels(WIDTH * HEIGHT);
    const unsigned size[2] = {WIDTH, HEIGHT};
    // Read back after the flush has carried out the draws and before the frame is ended.
    ASSERT_EQ(GrDeviceCapture(s_dev, GR_FORMAT_ARGB8888, size, pixels.data()), 1u);
    GrDeviceEndFrame(s_dev);
    // Clears the alpha byte to give the 0xRRGGBB form that Mismatches compares with.
    for (uint32_t& p : pixels)
        p &= 0xFFFFFF;

    Image expected;
    expected.Fill(Of(0));
    float p[3][2];
    // The expected image has no depth, so it is painted in reverse: the farther triangle first and
    // the nearer over it. Pixels along the hidden edges of the farther one are left out of the
    // comparison as well.
    Ndc(farther, p);
    expected.Triangle(p, Gouraud(farther));
    Ndc(nearer, p);
    expected.Triangle(p, Gouraud(nearer));
    EXPECT_IMAGE(pixels, expected);
    Screenshot("dx9draw-depth.png", pixels);
}

TEST_F(Dx9Draw, RegistersPastTheShadowsAreSentEveryTimeAndNeverStored) {
    Dx9Context* context = Context();
    // A copy of the whole state cache, compared at the end to show that writes past the shadows
    // changed nothing stored next to them.
    Dx9StateCache before = context->stateCache;
    TArray<CDxShader*>* const shaders = context->shaders;
    const float a[4] = {1, 2, 3, 4};
    float range[5][4];
    for (unsigned r = 0; r < 5; ++r)
        for (unsigned c = 0; c < 4; ++c)
            range[r][c] = (float)(10 * r + c);
    Dx9Proxy::Reset();
    // The second turn repeats the same values. Whatever is shadowed then matches the stored copy
    // and is skipped, so only the calls that reach past a shadow appear twice in the lists below.
    for (unsigned twice = 0; twice < 2; ++twice) {
        Dx9SetVsConst(context, 53, a);                       // a single register past the vertex shadow
        // The first register is in the low 16 bits and the count in the high 16, so this means
        // registers 50 to 54. The shadow ends at 52; the call is sent whole each time, although
        // three of its registers are shadowed.
        Dx9SetVsConstRange(context, 50 | 5 << 16, &range[0][0]);  // a range that reaches past it
        Dx9SetPsConst(context, 8, a);                        // past the pixel shadow
        Dx9SetVsConst(context, 7, a);                        // inside: sent once
        Dx9SetVsConstRange(context, 20 | 4 << 16, &range[0][0]);
        Dx9SetPsConst(context, 7, a);
    }
    using Calls = std::vector<std::pair<UINT, UINT>>;
    EXPECT_EQ(Dx9Proxy::s_vsConstants, (Calls{{53, 1}, {50, 5}, {7, 1}, {20, 4}, {53, 1}, {50, 5}}));
    EXPECT_EQ(Dx9Proxy::s_psConstants, (Calls{{8, 1}, {7, 1}, {8, 1}}));
    // The shadowed part of the range is stored; nothing beyond either shadow moved.
    EXPECT_EQ(memcmp(context->stateCache.vsConstants[50], range, 3 * sizeof(range[0])), 0);
    // Registers 0 to 6 only, since the test itself wrote register 7.
    EXPECT_EQ(memcmp(context->stateCache.psConstants[0], before.psConstants[0], 7 * sizeof(range[0])), 0);
    EXPECT_EQ(context->shaders, shaders);
    EXPECT_EQ(context->stateCache.pixelShaderBound, before.pixelShaderBound);
}

TEST_F(Dx9Draw, UserConstantComesFromTheOverridesThenTheDeviceElseZero) {
    const float override3[4] = {3, 3, 3, 3}, override7[4] = {7, 7, 7, 7};
    // A record is 20 bytes: the constant's id as a little-endian 32-bit number, then its four
    // floats. The second one starts at byte 20.
    uint8_t records[2 * 20];
    const uint32_t ids[2] = {3, 7};
    for (unsigned i = 0; i < 2; ++i) {
        LePut32(records + 20 * i, ids[i]);
        memcpy(records + 20 * i + 4, i ? override7 : override3, 16);
    }
    Dx9DrawRecord item = {};
    item.constants = records;
    item.constantCount = 2;
    const float global[4] = {1, 2, 3, 4};
    GrDeviceSetShaderConstant(s_dev, 5, global);
    // The constant was set through the graphics layer; the flush brings it to the back-end's
    // context, which the lookups below read directly.
    GrDeviceFlush(s_dev);
    float out[4];
    EXPECT_TRUE(Dx9DrawUserConstant(Context(), item, 7, out));
    EXPECT_EQ(out[0], 7);
    EXPECT_TRUE(Dx9DrawUserConstant(Context(), item, 5, out));
    EXPECT_EQ(memcmp(out, global, sizeof(out)), 0);
    // An id that neither source knows gives false, yet out is still written: it becomes zero and
    // does not keep the values of the lookup before.
    EXPECT_FALSE(Dx9DrawUserConstant(Context(), item, 1000, out));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[3], 0);
}

TEST_F(Dx9Draw, ThreePassesOverFourModelsDrawPassByPass) {
    Dx9Context* context = Context();
    const uint32_t stages = context->adapter.textureStages;
    context->adapter.textureStages = 1;
    const std::vector<uint32_t> r(16, 0xFF400000), g(16, 0xFF004000), b(16, 0xFF000040);
    const HGrTexture textures[3] = {Texture(4, 4, r), Texture(4, 4, g), Texture(4, 4, b)};
    const int ops[3] = {GR_TEXOP_LOAD, GR_TEXOP_ADD, GR_TEXOP_ADD};
    const uint32_t flags[3] = {};
    m_materials.push_back(GrMaterialCreate(3, textures, ops, flags, nullptr, nullptr, 0, GR_SORT_DEFAULT));
    std::vector<HGrModel> models;
    std::vector<std::vector<SquareVertex>> squares;
    for (unsigned i = 0; i < 4; ++i) {
        std::vector<SquareVertex> v = Square(0.2f, 20);
        // Moves the squares to centres -0.6, -0.2, 0.2 and 0.6. With a half size of 0.2 they touch
        // without overlapping, so no pixel is added to by more than one model.
        for (SquareVertex& s : v)
            s.p[0] += -0.6f + 0.4f * i;
        std::vector<float> vertices;
        for (const SquareVertex& s : v)
            vertices.insert(vertices.end(), {s.p[0], s.p[1], s.p[2], s.uv[0], s.uv[1]});
        models.push_back(Model(Geoset(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), vertices.data(), SQUARE_INDICES),
                               m_materials.back()));
        squares.push_back(v);
    }
    // Clears the events and counts after everything is built, so that the 12 draws and the order
    // checked below come from this one frame.
    Dx9Proxy::Reset();
    const std::vector<uint32_t> pixels = Frame(models);
    context->adapter.textureStages = stages;
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::DRAW_INDEXED_PRIMITIVE), 12u);
    // Pass 0 over the four, then pass 1, then pass 2; passes after the first
    // draw where the first one wrote.
    std::vector<std::pair<UINT, UINT>> draws;  // {geometry, depth function}
    // A depth function shows up in the events only when it is set, so draws ahead of the first
    // such event are taken to use this one.
    UINT func = D3DCMP_LESSEQUAL;
    // An event is either a draw or a state change, and a and b mean different things in each. For
    // a state change they are the state and its value; for a draw they are joined into one key
    // that tells the geometries apart.
    for (const Dx9Proxy::Event& e : Dx9Proxy::s_events) {
        if (!e.draw && e.a == D3DRS_ZFUNC)
            func = e.b;
        else if (e.draw)
            draws.push_back({e.a << 16 | e.b, func});
    }
    ASSERT_EQ(draws.size(), 12u);
    for (unsigned i = 0; i < 12; ++i) {
        // Draw i has to use the same geometry as draw i % 4, so draws 0, 4 and 8 are the three
        // passes of one model. Drawing each model's passes in a row would break this at draw 4.
        EXPECT_EQ(draws[i].first, draws[i % 4].first) << i;
        EXPECT_EQ(draws[i].second, i < 4 ? (UINT)D3DCMP_LESSEQUAL : (UINT)D3DCMP_EQUAL) << i;
    }
    // Without this the comparison above would also hold if all the keys were equal.
    EXPECT_NE(draws[0].first, draws[1].first);
    Image expected;
    expected.Fill(Of(0));
    for (const auto& v : squares)
        SquareInto(&expected, v, [](const SquareVertex&, Rgb* c) {
            *c = Of(0x404040);
            return true;
        });
    EXPECT_IMAGE(pixels, expected);
}

TEST_F(Dx9Draw, TenDirectionalLightsLightWithEightAndAmbientOfAll) {
    const uint32_t colour = 0xFF101010, ambient = 0xFF0A0A0A;
    // Each light shines straight at the square, so N.L is 1 and each adds its full 16 per channel
    // when it is among the eight, plus 10 of ambient in any case.
    for (unsigned i = 0; i < 10; ++i) {
        HGrLight light = Light(GR_LIGHT_DIRECTIONAL, colour);
        GrLightSetSecondColor(light, &ambient, 1);
        GrLightSetDirection(light, {0, 0, 1}, false);
    }
    const std::vector<SquareVertex> v = Square(0.5f, 30);
    std::vector<float> vertices;
    for (const SquareVertex& s : v)
        vertices.insert(vertices.end(), {s.p[0], s.p[1], s.p[2], s.n[0], s.n[1], s.n[2]});
    HGrModel model = Model(Geoset(4, GR_FVF_POSITION | GR_FVF_NORMAL, vertices.data(), SQUARE_INDICES),
                           Layer(s_white, GR_TEXOP_LOAD, GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_DIFFUSE));
    const std::vector<uint32_t> pixels = Frame({model});
    const Dx9DrawState* state = Context()->draw;
    // The draw state and the draw list still describe the last batch after Frame returns, which is
    // why they can be read here.
    EXPECT_EQ(state->dirCount, 8u);
    EXPECT_NEAR(state->lightSum[0], 100.0f / 255, 1e-5);
    // The eight of the highest slots, highest first.
    uint32_t mask = Dx9DrawListEntries()[0].item.lightMask;
    // Fatal, as the loop below depends on it: __builtin_clz is undefined for 0, and eight bits are
    // taken off the mask one after another.
    ASSERT_EQ(__builtin_popcount(mask), 10);
    for (unsigned i = 0; i < 8; ++i) {
        // The number of the highest set bit. Clearing it on the next line makes the following turn
        // find the next lower one.
        const unsigned slot = 31 - __builtin_clz(mask);
        mask &= ~(1u << slot);
        EXPECT_EQ(state->dirLights[i], slot) << i;
    }
    Image expected;
    expected.Fill(Of(0));
    SquareInto(&expected, v, [](const SquareVertex&, Rgb* c) {
        *c = Of(10 * 0x0A0A0A + 8 * 0x101010);
        return true;
    });
    EXPECT_IMAGE(pixels, expected);
}

namespace {

// The draw list of the last batch in draw order, as indices in arrival order.
std::vector<int> DrawOrder(unsigned count) {
    // The entries are stored in arrival order and linked in draw order by next, a negative value
    // ending the chain. The first to draw is the entry that no other points to.
    const Dx9DrawEntry* entries = Dx9DrawListEntries();
    std::vector<bool> pointedAt(count);
    for (unsigned i = 0; i < count; ++i)
        if (entries[i].next >= 0)
            pointedAt[entries[i].next] = true;
    int at = -1;
    for (unsigned i = 0; i < count; ++i)
        if (!pointedAt[i])
            at = (int)i;
    std::vector<int> order;
    // The bound on the length ends the walk even if the links ran in a circle. The result would
    // then be longer than count and fail the comparison in the test.
    for (; at >= 0 && order.size() <= count; at = entries[at].next)
        order.push_back(at);
    return order;
}

}  // namespace

TEST_F(Dx9Draw, FormatsOfOneReorderGroupKeepThreeBucketsAndShareTheFourth) {
    // Six models in the unsorted group: formats A B C D E A in arrival order.
    const uint32_t formats[6] = {GR_FVF_POSITION,
                                 GR_FVF_POSITION | GR_FVF_DIFFUSE,
                                 GR_FVF_POSITION | GR_FVF_TEXCOORDS(1),
                                 GR_FVF_POSITION | GR_FVF_TEXCOORDS(2),
                                 GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(1),
                                 GR_FVF_POSITION};
    // One material for all six, so the vertex format is what sets the models apart.
    const HGrMaterial material = VertexColour();
    std::vector<HGrModel> models;
    for (uint32_t fvf : formats) {
        // Zeroed, and only the position is filled in, which comes first in each of these formats.
        // The other attributes do not matter because the pixels of this frame are not looked at.
        std::vector<uint8_t> vertices(3 * GrFvfGetVertexSize(fvf));
        for (unsigned k = 0; k < 3; ++k) {
            const float p[3] = {k == 2 ? 0.1f : 0.0f, k == 1 ? 0.1f : 0.0f, 10};
            memcpy(vertices.data() + k * GrFvfGetVertexSize(fvf), p, sizeof(p));
        }
        models.push_back(Model(Geoset(3, fvf, vertices.data()), material));
    }
    Frame(models);
    // The second A, which arrived last, moves up behind the first, while B and C keep buckets of
    // their own. D and E both end in the fourth, in arrival order, although their formats differ.
    EXPECT_EQ(DrawOrder(6), (std::vector<int>{0, 5, 1, 2, 3, 4}));
    const Dx9DrawEntry* entries = Dx9DrawListEntries();
    EXPECT_EQ(entries[0].buffers.fvf, entries[5].buffers.fvf);
    EXPECT_NE(entries[3].buffers.fvf, entries[4].buffers.fvf);
}

TEST_F(Dx9Draw, DrawsWithoutVertexDataDrawNothing) {
    // Enough vertices for a buffer of their own, which cannot be made.
    struct V {
        float p[3];
        uint32_t argb;
    };
    // 12000 vertices of 16 bytes, 192000 in all, of which the three indices use the first three.
    // The rest sit at (0, 0, 10) and only make the geometry large.
    std::vector<V> v(12000, V{{0, 0, 10}, 0xFFFFFFFF});
    v[0].p[0] = -0.5f;
    v[0].p[1] = -0.5f;
    v[1].p[1] = 0.5f;
    v[2].p[0] = 0.5f;
    v[2].p[1] = -0.5f;
    HGrModel model = Model(Geoset((unsigned)v.size(), GR_FVF_POSITION | GR_FVF_DIFFUSE, v.data(), {0, 1, 2}),
                           VertexColour());
    Dx9Proxy::Reset();
    Dx9Proxy::Fail(Dx9Proxy::CREATE_VERTEX_BUFFER, D3DERR_OUTOFVIDEOMEMORY, 100);
    const std::vector<uint32_t> pixels = Frame({model}, 0xFF102030);
    // Shows that a buffer was asked for and refused, so the missing draws are the result of that
    // failure and not of a model that was skipped earlier.
    EXPECT_GT(Dx9Proxy::Calls(Dx9Proxy::CREATE_VERTEX_BUFFER), 0u);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::DRAW_INDEXED_PRIMITIVE) + Dx9Proxy::Calls(Dx9Proxy::DRAW_PRIMITIVE), 0u);
    // An exact comparison of the whole frame: nothing is drawn, so each pixel is the clear colour
    // and no edge or rounding needs an allowance.
    EXPECT_EQ(pixels, std::vector<uint32_t>(WIDTH * HEIGHT, 0x102030));
    // Once buffers can be made again it draws.
    Dx9Proxy::Reset();
    const std::vector<uint32_t> again = Frame({model}, 0xFF102030);
    EXPECT_EQ(again[(HEIGHT / 2) * WIDTH + WIDTH / 2], 0xFFFFFFu);
}

TEST_F(Dx9Draw, DriverInternalErrorEndsTheBatchAndRequestsRecovery) {
    const Corner a[3] = {{-0.9f, -0.5f, 10, 0xFFFF0000}, {-0.5f, 0.5f, 10, 0xFFFF0000}, {-0.1f, -0.5f, 10, 0xFFFF0000}};
    const Corner b[3] = {{0.1f, -0.5f, 10, 0xFF00FF00}, {0.5f, 0.5f, 10, 0xFF00FF00}, {0.9f, -0.5f, 10, 0xFF00FF00}};
    const HGrMaterial material = VertexColour();
    const std::vector<HGrModel> models = {Model(Coloured(a), material), Model(Coloured(b), material)};
    // The first frame creates the buffers, so in the second one the injected failure meets a draw
    // call that is otherwise ready to go.
    Frame(models);  // buffers made
    Dx9Proxy::Reset();
    Dx9Proxy::Fail(Dx9Proxy::DRAW_INDEXED_PRIMITIVE, D3DERR_DRIVERINTERNALERROR);
    const uint32_t clear = 0xFF000000;
    // The steps of a frame are spelled out here because recoveryPending has to be read between the
    // flush and the end of the frame, which clears it.
    GrDeviceClear(s_dev, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &clear);
    GrDeviceRender(s_dev, 2, models.data(), 0);
    GrDeviceFlush(s_dev);
    EXPECT_EQ(Context()->recoveryPending, 1u);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::DRAW_INDEXED_PRIMITIVE), 1u);  // the loop ended there
    GrDeviceEndFrame(s_dev);  // the present hands the request on and clears it
    EXPECT_EQ(Context()->recoveryPending, 0u);
    OsMsg msg;
    // Empties the input queue, so that records left from this test are not picked up by a later
    // one.
    while (OsInputGetRecord(&msg)) {
    }
}

// The plane x >= 0 of world space on an adapter said to have no clip planes:
// it becomes the near plane of the projection. Planes after the first cannot
// be folded in too: they are left out with a warning, never an assertion.
TEST_F(Dx9Draw, ClipPlanesWithoutDeviceClipPlanesCutByTheFirstAsTheNearPlane) {
    Dx9Context* context = Context();
    const uint32_t compat = context->adapter.compatFlags;
    // Flags and planes belong to the shared device. At the end the planes are removed and flushed
    // first, while the flag still stands, and only then are the old flags put back.
    context->adapter.compatFlags |= COMPAT_NO_CLIP_PLANES;
    const Corner corners[3] = {{-0.8f, -0.7f, 10, 0xFFFFFF00}, {0.0f, 0.8f, 10, 0xFFFFFF00}, {0.8f, -0.7f, 10, 0xFFFFFF00}};
    HGrModel model = Model(Coloured(corners), VertexColour());
    Image expected;
    expected.Fill(Of(0));
    float p[3][2];
    Ndc(corners, p);
    expected.Triangle(p, [](const float w[3], Rgb* c) {
        // x of the point: the plane's value, cut where it is below 0.
        const float x = w[0] * -0.8f + w[2] * 0.8f;
        // The cut is an edge that Image::Triangle knows nothing of, so it gets a band of its own:
        // one pixel to either side, |x| below 1 / 64.
        if (std::fabs(x) * WIDTH / 2 < 1)
            return false;
        // Where x is negative the colour stays at the background and the pixel is still compared,
        // which proves that the left half was cut away.
        if (x > 0)
            *c = Of(0xFFFF00);
        return true;
    });
    // The others would cut y >= 0 and y <= 0 away.
    const float planes[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 0}};
    LogQueue* log = LogQueueCreate(0);
    for (unsigned count = 1; count <= 3; ++count) {
        SCOPED_TRACE(count);
        GrDeviceSetClipPlanes(s_dev, count, planes);
        // Resets the call counts only. The planes set just above stay in force for both frames.
        Dx9Proxy::Reset();
        // Two frames: the warning comes once for as long as the count is asked for.
        Frame({model});
        const std::vector<uint32_t> pixels = Frame({model});
        EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::SET_CLIP_PLANE), 0u);
        EXPECT_IMAGE(pixels, expected);
        std::vector<std::wstring> warnings;
        int severity;
        // Empties the queue at each count, so a warning is charged to the number of planes that
        // caused it.
        while (const wchar_t* line = LogQueueGet(log, &severity))
            if (severity == LOG_WARNING)
                warnings.push_back(line);
        if (count == 1) {
            EXPECT_TRUE(warnings.empty());
        } else {
            EXPECT_EQ(warnings, std::vector<std::wstring>{L"Clip planes: " + std::to_wstring(count) +
                                                          L" asked for, the adapter takes 1; the others are left out"});
        }
    }
    LogQueueDestroy(log);
    GrDeviceSetClipPlanes(s_dev, 0, nullptr);
    GrDeviceFlush(s_dev);
    context->adapter.compatFlags = compat;
}

TEST_F(Dx9Draw, TextureTransformOfTheModelScalesTheCoordinates) {
    const std::vector<uint32_t> texels = TestTexels();
    const std::vector<SquareVertex> v = Square(0.5f, 20);
    std::vector<float> vertices;
    for (const SquareVertex& s : v)
        vertices.insert(vertices.end(), {s.p[0], s.p[1], s.p[2], s.uv[0], s.uv[1]});
    const HGrTexture texture = Texture(4, 4, texels);
    // One value stands for an array of one, as the material has a single layer.
    const int op = GR_TEXOP_LOAD, transform = 0;
    const uint32_t flags = GR_TEXFLAG_TRANSFORM;
    m_materials.push_back(GrMaterialCreate(1, &texture, &op, &flags, nullptr, &transform, 0, GR_SORT_DEFAULT));
    HGrModel model =
        Model(Geoset(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), vertices.data(), SQUARE_INDICES), m_materials.back());
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    // Coordinates from 0 to 1 become 0 to 2, so the texture shows twice in each direction. It has
    // to be set before the call on the model below, which takes the current texture transform.
    GrTransformScale(GR_TRANSFORM_TEXTURE, {2, 2, 1});
    GrModelSetTextureTransform(model, 0);
    const std::vector<uint32_t> pixels = Frame({model});

    Image expected;
    expected.Fill(Of(0));
    SquareInto(&expected, v, [&](const SquareVertex& at, Rgb* c) {
        *c = Bilinear(texels, at.uv[0] * 2, at.uv[1] * 2);
        return true;
    });
    EXPECT_IMAGE(pixels, expected);
}

TEST_F(Dx9Draw, PixelShaderConstantsOfAPassTakeTheDrawsValues) {
    Dx9Context* context = Context();
    Dx9DrawState* state = Dx9DrawStateOf(context);
    Dx9DrawRecord item = {};
    item.colour = 0x80FF0000;
    // Points the shared state at a local record. It is set back to null at the end of the test,
    // and the checks in between are not fatal, so that line is reached even if one fails.
    state->item = &item;
    state->dirCount = 0;
    state->lightSum[0] = 0.25f;
    // Draw colour, the first light (none), a user constant nobody set, one past the shadow.
    const uint32_t pairs[4][2] = {{DX9_VSC_MODEL_COLOR, 0}, {DX9_VSC_LIGHT_DIR_DIFFUSE0, 1},
                                  {DX9_VSC_COUNT + 900, 2}, {DX9_VSC_LIGHT_AMBIENT, 9}};
    Dx9Proxy::Reset();
    Dx9DrawSetPsConstants(context, &pairs[0][0], 4);
    const float* colour = context->stateCache.psConstants[0];
    // 0x80FF0000 is stored as red, green, blue, alpha in the range 0 to 1: (1, 0, 0, 0.502).
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 0.0f);
    EXPECT_NEAR(colour[3], 128.0f / 255, 1e-6);
    // A light that is not there and a constant that was not set both give four zeros, so the
    // shader does not see what an earlier draw left in those registers.
    for (unsigned reg : {1u, 2u})
        for (unsigned c = 0; c < 4; ++c)
            EXPECT_EQ(context->stateCache.psConstants[reg][c], 0.0f);
    // Register 9 went to the device unshadowed.
    EXPECT_NE(std::find(Dx9Proxy::s_psConstants.begin(), Dx9Proxy::s_psConstants.end(), std::pair<UINT, UINT>{9, 1}),
              Dx9Proxy::s_psConstants.end());
    state->item = nullptr;
}

TEST_F(Dx9Draw, FogBlendsByDepthFromTheFirstFoggedDraw) {
    // Linear fog from depth 0 to 40: a square at 20 takes half the fog colour.
    const uint32_t fog = 0xFF0040C0;
    GrDeviceSetFog(s_dev, &fog, 0, 40);
    const std::vector<SquareVertex> v = Square(0.5f, 20);
    struct V {
        float p[3];
        uint32_t argb;
    };
    std::vector<V> vertices;
    for (const SquareVertex& s : v)
        vertices.push_back({{s.p[0], s.p[1], s.p[2]}, 0xFFFFFFFF});
    HGrModel model = Model(Geoset(4, GR_FVF_POSITION | GR_FVF_DIFFUSE, vertices.data(), SQUARE_INDICES), VertexColour());
    const std::vector<uint32_t> pixels = Frame({model});
    // Fog is a setting of the shared device, so it is switched off and flushed before the checks;
    // later tests would otherwise be tinted.
    GrDeviceSetFog(s_dev, &fog, 0, 0);  // off
    GrDeviceFlush(s_dev);

    Image expected;
    expected.Fill(Of(0));
    SquareInto(&expected, v, [&](const SquareVertex&, Rgb* c) {
        // White and the fog colour in equal parts: 127.5 for red, 159.5 for green and 223.5 for
        // blue.
        const Rgb f = Of(fog);
        *c = {0.5f * 255 + 0.5f * f.r, 0.5f * 255 + 0.5f * f.g, 0.5f * 255 + 0.5f * f.b};
        return true;
    });
    EXPECT_IMAGE(pixels, expected);
}

TEST(Dx9DrawTime, SecondsStartOverEveryEightHours) {
    // Time counts 10,000,000 units to the second, so eight hours are 288,000,000,000 units and
    // need 64 bits. In seconds that is 28800, hence 28799 as the last whole second before the
    // wrap. Whole numbers of this size are exact in a float, so the comparisons can be exact.
    const uint64_t second = 10000000, eightHours = 8 * 3600 * second;
    EXPECT_EQ(Dx9DrawTimeSeconds(0), 0.0f);
    EXPECT_EQ(Dx9DrawTimeSeconds(90 * second), 90.0f);
    EXPECT_EQ(Dx9DrawTimeSeconds(eightHours - second), 28799.0f);
    EXPECT_EQ(Dx9DrawTimeSeconds(eightHours), 0.0f);
    EXPECT_EQ(Dx9DrawTimeSeconds(1000 * eightHours + 5 * second), 5.0f);
}

namespace {

// A 3 x 3 sheet over (0.2..0.8, 0.2..0.8) hanging from its top row.
HGrCloth Sheet() {
    struct Vertex {
        float p[3];
        float uv[2];
    };
    std::vector<Vertex> v;
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c)
            v.push_back({{0.2f + 0.3f * (float)c, 0.8f - 0.3f * (float)r, 10}, {c / 2.0f, r / 2.0f}});
    std::vector<uint16_t> indices;
    for (uint16_t r = 0; r < 2; ++r)
        for (uint16_t c = 0; c < 2; ++c) {
            // The top-left vertex of a cell, with its right neighbour at a + 1 and the row below
            // at a + 3. The last cell has a = 4 and uses vertices 4, 5, 7 and 8. Four cells of six
            // indices make 24.
            const uint16_t a = (uint16_t)(r * 3 + c);
            indices.insert(indices.end(), {a, (uint16_t)(a + 3), (uint16_t)(a + 1), (uint16_t)(a + 1),
                                           (uint16_t)(a + 3), (uint16_t)(a + 4)});
        }
    return GrClothCreate(1, 9, v.data(), (unsigned)indices.size(), indices.data(), 3, nullptr,
                         GrGeosetGroups{1, nullptr, 1, nullptr}, CLOTH_FLAG_TWO_SIDED | CLOTH_FLAG_NORMALIZE);
}

// The pixel at a point of the device's coordinates.
uint32_t At(const std::vector<uint32_t>& pixels, float x, float y) {
    // Cuts down to the pixel that holds the point, so (0.5, 0.5) reads pixel (96, 24). x must stay
    // below 1 and y above -1, as those edges already lie one column or row outside the window.
    const unsigned px = (unsigned)((x + 1) / 2 * WIDTH), py = (unsigned)((1 - y) / 2 * HEIGHT);
    return pixels[py * WIDTH + px];
}

}  // namespace

// The effects as dynasets, each in a part of the screen of its own, white on grey.
TEST_F(Dx9Draw, CloudLightningStreakAndClothDrawWhereTheyAre) {
    // A fixed seed makes the random parts of the effects the same in each run.
    RandomSharedSeed(5);
    const int ops[] = {GR_TEXOP_LOAD};
    const uint32_t diffuse = GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_DIFFUSE, plain = 0;
    // Culling is off in both materials, so the effects show whichever way their triangles wind.
    // The first takes its colour from the vertices, the second from the white texture alone.
    const HGrMaterial coloured =
        GrMaterialCreate(1, &s_white, ops, &diffuse, nullptr, nullptr, GR_MATERIAL_DISABLE_CULLING, GR_SORT_DEFAULT);
    const HGrMaterial white =
        GrMaterialCreate(1, &s_white, ops, &plain, nullptr, nullptr, GR_MATERIAL_DISABLE_CULLING, GR_SORT_DEFAULT);
    m_materials.insert(m_materials.end(), {coloured, white});
    // Hands the effect to m_geometry as well, so TearDown closes it after the model that draws it.
    auto model = [&](HGrGeometry effect, HGrMaterial material) {
        EXPECT_TRUE(effect);
        m_geometry.push_back(effect);
        return Model(effect, material);
    };

    // A cloud's first particle starts where its emitter was before: the origin.
    const float lifetime[2] = {10, 10};
    const float none[2] = {0, 0}, mass[2] = {1, 1};
    const int enable[1] = {1};
    HGrCloud cloud = GrCloudCreate(0, 0.3f, {0, 0, 0}, {0, 0, 0}, 0, lifetime, 0, nullptr, GR_CLOUD_QUAD_GEOMETRY);
    GrCloudAddEmitter(cloud, CLOUD_SHAPE_RING, 1, none, {0, 0, 0}, none, none, none, mass);
    GrTransformTranslate(GR_TRANSFORM_WORLD, {0, 0, 10});
    GrCloudSetEmitterTransform(cloud, 0);
    // The translation was only for the emitter. Left in place it would also move the models built
    // further down.
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrCloudUpdate(cloud, 0.01f, nullptr, 1, enable);
    ASSERT_EQ(IGrCloudFromHandle(cloud)->m_particleArray.Count(), 1u);

    // A straight bolt across the lower left.
    HGrLightning lightning = GrLightningCreate(0, lifetime, 0, 1, 0, 5, 0.1f, 0, 0);
    GrLightningAddSource(lightning, LIGHTNING_SHAPE_CIRCLE, 0.5f, none, {-0.8f, -0.5f, 10}, 1);
    GrLightningAddTarget(lightning, LIGHTNING_SHAPE_CIRCLE, none, {-0.2f, -0.5f, 10});
    ASSERT_EQ(GrLightningUpdate(lightning, 0.6f, 1, 1), 1);

    // A ribbon swept across the lower right.
    HGrStreak streak = GrStreakCreate(0);
    GrStreakAddEmitter(streak, 10, 0.1f, 1, STREAK_FLAG_NO_FADE);
    const Coord3f still = {0, 0, 0};
    GrStreakUpdateEmitter(streak, 0, 0, {0.3f, -0.3f, 10}, still, {0.3f, -0.7f, 10}, still);
    GrStreakUpdateEmitter(streak, 0, 0.5f, {0.7f, -0.3f, 10}, still, {0.7f, -0.7f, 10}, still);
    // Two stored edges, at x = 0.3 and x = 0.7, each from y = -0.3 to -0.7, span the ribbon as one
    // quad. Its emitter does not fade, so it stays white.
    GrStreakReset(streak);

    // A cloth hanging in the upper right, stepped once with its model.
    HGrCloth cloth = Sheet();
    const std::vector<HGrModel> models = {model(GrGeometry(cloud), coloured), model(GrGeometry(lightning), coloured),
                                          model(GrGeometry(streak), coloured), model(GrGeometry(cloth), white)};
    // Comes after the models are built because the step takes the cloth's model, the last of the
    // four. The braces evaluate their entries from left to right, so models[3] is the cloth.
    GrClothUpdate(cloth, 0, 2, models[3], 0, {0, -1, 0}, 1);

    const std::vector<uint32_t> pixels = Frame(models, 0xFF202020);
    Screenshot("dx9draw-effects.png", pixels);
    EXPECT_EQ(At(pixels, 0, 0), 0xFFFFFFu) << "cloud";
    EXPECT_EQ(At(pixels, -0.5f, -0.5f), 0xFFFFFFu) << "lightning";
    EXPECT_EQ(At(pixels, 0.5f, -0.5f), 0xFFFFFFu) << "streak";
    EXPECT_EQ(At(pixels, 0.5f, 0.5f), 0xFFFFFFu) << "cloth";
    // Each covers its own span, and nothing lies between them.
    const float covered[4][2] = {{0.25f, 0.75f}, {0.75f, 0.25f}, {0.35f, -0.65f}, {-0.75f, -0.5f}};
    for (const auto& p : covered)
        EXPECT_EQ(At(pixels, p[0], p[1]), 0xFFFFFFu) << p[0] << " " << p[1];
    // Points just outside: right of the cloth, which ends at 0.8, below the bolt at -0.5 and below
    // the ribbon, which ends at -0.7. An effect drawn too large or in the wrong place would colour
    // one of them.
    const float empty[6][2] = {{-0.5f, 0.5f}, {-0.9f, 0.9f}, {0.9f, -0.9f}, {0.9f, 0.5f}, {-0.5f, -0.7f}, {0.5f, -0.9f}};
    for (const auto& p : empty)
        EXPECT_EQ(At(pixels, p[0], p[1]), 0x202020u) << p[0] << " " << p[1];
}

// What the draws remember of the device is sent again once something else has
// changed it: a device reset (every state to its default) and the
// performance display drawn over the frame (its own vertex formats).
TEST_F(Dx9Draw, RememberedStateIsSentAgainAfterAResetAndTheOverlay) {
    const Corner corners[3] = {{-0.8f, -0.7f, 10, 0xFFFFFFFF}, {0.0f, 0.8f, 10, 0xFFFFFFFF}, {0.8f, -0.7f, 10, 0xFFFFFFFF}};
    // The layer's colour is the model's colour (the texture factor) times white.
    HGrModel model = Model(Coloured(corners),
                           Layer(s_white, GR_TEXOP_LOAD, GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_CONSTANT));
    const uint32_t colour = 0xFF804020;
    GrModelSetColor(model, colour);
    Image expected;
    expected.Fill(Of(0x202020));
    float p[3][2];
    Ndc(corners, p);
    expected.Triangle(p, [](const float*, Rgb* c) {
        *c = Of(0x804020);
        return true;
    });
    // Counts how often the texture factor was set since the proxy's last reset. Draw events are
    // excluded, as their first number is not a state and could happen to equal this one.
    const auto factorsSet = [] {
        unsigned n = 0;
        for (const Dx9Proxy::Event& e : Dx9Proxy::s_events)
            n += !e.draw && e.a == D3DRS_TEXTUREFACTOR;
        return n;
    };
    const auto formatsSet = [] {
        return Dx9Proxy::Calls(Dx9Proxy::SET_FVF) + Dx9Proxy::Calls(Dx9Proxy::SET_VERTEX_DECLARATION);
    };
    // The first frame also fills what the back-end remembers, so the frames after it would send
    // nothing again unless something made it forget.
    EXPECT_IMAGE(Frame({model}, 0xFF202020), expected);

    ASSERT_EQ(GrDeviceReset(s_dev), 0);
    Dx9Proxy::Reset();
    EXPECT_IMAGE(Frame({model}, 0xFF202020), expected);
    // The model's colour is unchanged, so this one write is there only because the device reset
    // put the state back to its default.
    EXPECT_EQ(factorsSet(), 1u);
    EXPECT_GE(formatsSet(), 1u);

    // The overlay sets its own formats in the capture and the present.
    GrDeviceSetDebugMode(s_dev, 1);
    Frame({model}, 0xFF202020);
    // Switched off before the proxy is reset, so the counts below cover a frame without the
    // overlay that follows one with it.
    GrDeviceSetDebugMode(s_dev, 0);
    Dx9Proxy::Reset();
    const std::vector<uint32_t> pixels = Frame({model}, 0xFF202020);
    EXPECT_IMAGE(pixels, expected);
    Screenshot("dx9draw-factor.png", pixels);
    EXPECT_GE(formatsSet(), 1u);
    // The formats have to be sent again after the overlay, but the texture factor still holds, so
    // it must not be. The image above proves that the remembered value was right.
    EXPECT_EQ(factorsSet(), 0u);
}
