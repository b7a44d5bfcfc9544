// The sky pass of an environment drawn by the Direct3D 9 back-end under Wine
// and read back: the dome with its ramp and scrolled second texture, the
// second dome's third texture, the sun sprite and a cloud layer by day, and
// the fireworks at night; the ramp's colours to the texel; the built-in
// shaders taken by the device. The textures are written here as TGA files.
// The pictures are kept next to this test (env-sky.png, env-ramp.png,
// env-fireworks.png).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/random.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/dx9/tests/dx9builtin.h"
#include "engine/gr/grtexturei.h"
#include "engine/gr/grxform.h"
#include "engine/gr/grxformtest.h"
#include "engine/map/environment/envint.h"
#include "engine/model/tests/screen/mdlscreen.h"

namespace {

using namespace mdlscreen;

const float MAP[4] = {-6144, -6144, 6144, 6144};

// An uncompressed 32-bit TGA, rows from the top.
std::vector<uint8_t> Tga(unsigned w, unsigned h, uint32_t (*texel)(unsigned x, unsigned y, unsigned w, unsigned h)) {
    std::vector<uint8_t> out = {
        0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, (uint8_t)w, (uint8_t)(w >> 8), (uint8_t)h, (uint8_t)(h >> 8), 32, 0x28};
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            const uint32_t c = texel(x, y, w, h);
            out.insert(out.end(), {(uint8_t)c, (uint8_t)(c >> 8), (uint8_t)(c >> 16), (uint8_t)(c >> 24)});
        }
    return out;
}

// Dark blue at the top of the dome (v 0) to pale at the horizon (v 1).
uint32_t Ramp(unsigned, unsigned y, unsigned, unsigned h) {
    const unsigned t = 255 * y / (h - 1);
    return 0xFF000000u | (40 + t * 150 / 255) << 16 | (70 + t * 150 / 255) << 8 | (160 + t * 90 / 255);
}

// Two flat halves: the sky above (v below 0.5) and the horizon's colour.
const uint32_t ZENITH = 0x2040A0, HORIZON = 0xC0D0E0;
uint32_t TwoBands(unsigned, unsigned y, unsigned, unsigned h) {
    return 0xFF000000u | (y < h / 2 ? ZENITH : HORIZON);
}

// White bands across u, half transparent.
uint32_t Bands(unsigned x, unsigned, unsigned w, unsigned) {
    return (x * 8 / w) % 2 ? 0x80FFFFFFu : 0x00FFFFFFu;
}

// Orange streaks for the second dome.
uint32_t Streaks(unsigned x, unsigned y, unsigned, unsigned) {
    return ((x + y) / 4) % 4 == 0 ? 0xC0FF8020u : 0x00000000u;
}

// A round, soft disc.
uint32_t Disc(unsigned x, unsigned y, unsigned w, unsigned h) {
    const float dx = ((float)x + 0.5f) / (float)w - 0.5f, dy = ((float)y + 0.5f) / (float)h - 0.5f;
    const float d = std::sqrt(dx * dx + dy * dy) * 2;
    const unsigned a = d >= 1 ? 0 : (unsigned)(255 * (1 - d * d));
    return a << 24 | 0xFFFFF0;
}

// Cloud puffs with alpha.
uint32_t Puffs(unsigned x, unsigned y, unsigned w, unsigned h) {
    const float u = (float)x / (float)w * 6.2831853f, v = (float)y / (float)h * 6.2831853f;
    const float s = 0.5f + 0.25f * (std::sin(2 * u) + std::sin(3 * v + u));
    return (uint32_t)(255 * (s < 0 ? 0 : s > 1 ? 1 : s)) << 24 | 0xF0F0F0;
}

class EnvScreen : public testing::Test {
protected:
    static void SetUpTestSuite() {
        W9xInstall();
        s_dev = CreateDevice();
        s_files = new HostFolder("qm-env-screen");
        const struct {
            const char* name;
            unsigned w, h;
            uint32_t (*texel)(unsigned, unsigned, unsigned, unsigned);
        } files[] = {{"ramp.tga", 4, 64, Ramp}, {"bands.tga", 64, 4, Bands},   {"streaks.tga", 32, 32, Streaks},
                     {"sun.tga", 32, 32, Disc}, {"clouds.tga", 64, 64, Puffs}, {"bands2.tga", 4, 64, TwoBands}};
        for (const auto& f : files) {
            const std::vector<uint8_t> bytes = Tga(f.w, f.h, f.texel);
            ASSERT_TRUE(s_files->Write(f.name, bytes.data(), bytes.size()));
        }
    }
    static void TearDownTestSuite() {
        for (HGrTexture t : s_loaded)
            HandleClose(HandleToRec(t));
        s_loaded.clear();
        delete s_files;
        if (s_dev)
            GrDeviceClose(s_dev);
    }
    void SetUp() override {
        ASSERT_TRUE(s_dev);
        GrDeviceSetDefault(s_dev);
        GrTransformTestReset();
        RandomSeed(7, 11);
        RandomSharedSeed(3);
    }
    void TearDown() override {
        GrDeviceFlush(s_dev);
        GrTransformTestReset();
    }

    // The file's path, its texture loaded and kept so that the environment's
    // opens of the name share it.
    static std::wstring File(const char name[]) {
        const std::string path = s_files->Win(name);
        const std::wstring wide(path.begin(), path.end());
        HGrTexture texture = GrTextureCreateFromFile(wide.c_str(), 0);
        CIGrTexture2dData* data = IGrTexture2dFromHandle(texture);
        for (DWORD start = GetTickCount(); data->m_file && data->m_file->IsPending() && GetTickCount() - start < 10000;)
            IGrTextureUpdate();
        s_loaded.push_back(texture);
        return wide;
    }

    // The sky pass as the map draws it: the camera moved to x = y = 0.
    std::vector<uint32_t> Draw(Environment* env, const float eye[3], const float target[3], float seconds) {
        float view[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
        MathVec3Normalize(view);
        for (float t = 0; t < seconds; t += 0.05f)
            EnvUpdate(env, nullptr, 0.05f, target, view);
        GrTransformIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformPerspectiveFov(GR_TRANSFORM_PROJECTION, 1.2f, 60000, (float)WIDTH / HEIGHT, 0);
        GrTransformIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, {0, 0, eye[2]}, {target[0] - eye[0], target[1] - eye[1], target[2]},
                          {0, 0, -1});
        TArray<HGrModel> list;
        EnvRender(env, eye, &list);
        return DrawList(s_dev, &list);
    }

    static HGrDevice s_dev;
    static HostFolder* s_files;
    static std::vector<HGrTexture> s_loaded;
};
HGrDevice EnvScreen::s_dev;
HostFolder* EnvScreen::s_files;
std::vector<HGrTexture> EnvScreen::s_loaded;

// The default environment with its sky's ramp.
Environment* Construct(const std::wstring& ramp) {
    Environment* env = EnvConstruct();
    env->global.values.sky.layer[0] = EnvNameIntern(ramp.c_str());
    EnvSetup(env, MAP, nullptr, nullptr);
    return env;
}

// Global values of a day sky over the default environment.
Environment* DaySky(const std::wstring& ramp, const std::wstring& bands, const std::wstring& streaks,
                    const std::wstring& sun, const std::wstring& clouds) {
    Environment* env = EnvConstruct();
    EnvValues& v = env->global.values;
    v.sky.layer[0] = EnvNameIntern(ramp.c_str());
    v.sky.layer[1] = EnvNameIntern(bands.c_str());
    v.sky.layer[2] = EnvNameIntern(streaks.c_str());
    v.sky.sunTexture = EnvNameIntern(sun.c_str());
    v.sky.sunSize = 0.2f;
    v.sky.domeScale = 0.9f;
    v.sky.scroll1 = 0.5f;
    v.clouds.texture = EnvNameIntern(clouds.c_str());
    v.clouds.height = 1600;
    v.clouds.tiling = 6;
    v.light.sunAngle = 0.6f;
    EnvSetup(env, MAP, nullptr, nullptr);
    return env;
}

// The dome alone, its ramp of two flat halves: the horizon takes the ramp's
// lower half, the zenith its upper half, to the texel (no haze at height 0,
// no second texture over it).
TEST_F(EnvScreen, RampAtHorizonAndZenith) {
    const std::wstring ramp = File("bands2.tga");
    Environment* env = Construct(ramp);
    const float eye[3] = {0, 0, -10}, ahead[3] = {0, 1000, -10}, above[3] = {0, 1, -1000};
    std::vector<uint32_t> pixels = Draw(env, eye, ahead, 0.05f);
    EXPECT_EQ(pixels[HEIGHT / 2 * WIDTH + WIDTH / 2], HORIZON);
    EXPECT_EQ(pixels[(HEIGHT / 2 - 10) * WIDTH + 10], HORIZON);
    pixels = Draw(env, eye, above, 0.05f);
    EXPECT_EQ(pixels[HEIGHT / 2 * WIDTH + WIDTH / 2], ZENITH);
    EXPECT_EQ(pixels[10 * WIDTH + 10], ZENITH);
    // Half way up: the wall below, the roof's colour above.
    const float halfWay[3] = {0, 1000, -1010};
    pixels = Draw(env, eye, halfWay, 0.05f);
    SavePng(pixels, "env-ramp.png");
    EXPECT_EQ(pixels[(HEIGHT - 1) * WIDTH + WIDTH / 2], HORIZON);
    EXPECT_EQ(pixels[WIDTH / 2], ZENITH);
    EnvDestroy(env);
}

// The built-in shaders: every material image's chunk is whole, and the
// device takes every program's tokens.
TEST_F(EnvScreen, BuiltInShadersAreTaken) {
    Environment* env = EnvCreateDefault(MAP);
    const float eye[3] = {0, 0, -10}, ahead[3] = {0, 1000, -10};
    Draw(env, eye, ahead, 0.05f);
    for (unsigned i = 0; i < ENV_SKY_IMAGES; ++i) {
        SCOPED_TRACE(i);
        Dx9TestExpectImageTaken(EnvSkyImage((EEnvSkyImage)i));
    }
    for (unsigned p = 0; p < ENV_SKY_PROGRAMS; ++p) {
        SCOPED_TRACE(p);
        const EnvSkyCode code = EnvSkyProgram((EEnvSkyProgram)p);
        Dx9TestExpectProgramTaken(s_dev, code.tokens, p == ENV_SKY_VS_LAYER || p == ENV_SKY_VS_SECOND);
    }
    EnvDestroy(env);
}

// Pixels of the picture that the test counts.
template <class F>
unsigned Count(const std::vector<uint32_t>& pixels, F test) {
    unsigned n = 0;
    for (uint32_t p : pixels)
        n += test(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
    return n;
}

// The night show south of the camera: rockets, their trails and bursts in
// the colours of mode 0 (the first, 0x10F7FF, is a bright cyan).
TEST_F(EnvScreen, Fireworks) {
    Environment* env =
        DaySky(File("ramp.tga"), File("bands.tga"), File("streaks.tga"), File("sun.tga"), File("clouds.tga"));
    const std::wstring dot = File("sun.tga");
    EnvFireworksStart(env, dot.c_str(), dot.c_str(), dot.c_str(), dot.c_str(), nullptr, nullptr, 0);
    const float eye[3] = {0, 0, -100}, target[3] = {0, -1000, -600};
    const std::vector<uint32_t> pixels = Draw(env, eye, target, 2.5f);
    SavePng(pixels, "env-fireworks.png");
    EXPECT_GT(Count(pixels, [](unsigned r, unsigned g, unsigned b) { return r < 140 && g > 200 && b > 220; }), 200u);
    EnvFireworksStop(env);
    EnvDestroy(env);
}

// By day from low over the ground, looking west and up at the sun: the dome
// closes the view, the sun sprite is white at its middle, the second dome's
// orange streaks show, and the cloud layer changes the picture it covers.
TEST_F(EnvScreen, SkyDomeSunAndClouds) {
    const std::wstring ramp = File("ramp.tga"), bands = File("bands.tga"), streaks = File("streaks.tga"),
                       sun = File("sun.tga"), clouds = File("clouds.tga");
    const float eye[3] = {300, -200, -100}, target[3] = {-1000, -200, -700};
    Environment* env = DaySky(ramp, bands, streaks, sun, clouds);
    const std::vector<uint32_t> pixels = Draw(env, eye, target, 1.0f);
    SavePng(pixels, "env-sky.png");
    EnvDestroy(env);
    EXPECT_EQ(Count(pixels, [](unsigned r, unsigned g, unsigned b) { return (r << 16 | g << 8 | b) == BACKGROUND; }),
              0u);
    EXPECT_GT(Count(pixels, [](unsigned r, unsigned g, unsigned b) { return r >= 0xF0 && g >= 0xF0 && b >= 0xE0; }),
              20u);
    EXPECT_GT(Count(pixels, [](unsigned r, unsigned g, unsigned b) { return r > g + 40 && r > b + 80; }), 500u);
    env = DaySky(ramp, bands, streaks, sun, L"");
    const std::vector<uint32_t> cloudless = Draw(env, eye, target, 1.0f);
    EnvDestroy(env);
    unsigned changed = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        changed += pixels[i] != cloudless[i];
    EXPECT_GT(changed, (unsigned)pixels.size() / 10);
}

}  // namespace
