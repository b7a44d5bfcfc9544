#include "base/services/color.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Average(std::vector<std::vector<uint8_t>> triples) {
    std::vector<uint8_t> flat;
    for (auto& t : triples)
        flat.insert(flat.end(), t.begin(), t.end());
    uint8_t result[3];
    ColorAverageInverted((unsigned)triples.size(), (const uint8_t(*)[3])flat.data(), result);
    return {result[0], result[1], result[2]};
}

TEST(Color, AverageRoundsUp) {
    EXPECT_EQ(Average({{12, 200, 7}}), std::vector<int>({12, 200, 7}));
    EXPECT_EQ(Average({{0, 0, 0}, {255, 255, 255}}), std::vector<int>({128, 128, 128}));
    EXPECT_EQ(Average({{10, 0, 255}, {11, 1, 255}}), std::vector<int>({11, 1, 255}));
    EXPECT_EQ(Average({{0, 9, 30}, {0, 9, 30}, {1, 10, 0}}), std::vector<int>({1, 10, 20}));
}

struct Hsl {
    float h, s, l;
};

Hsl ToHsl(float r, float g, float b) {
    Hsl hsl;
    ColorRgbToHsl(r, g, b, &hsl.h, &hsl.s, &hsl.l);
    return hsl;
}

TEST(Color, RgbToHslKnownColours) {
    struct Case {
        float r, g, b;
        Hsl hsl;
    };
    const Case cases[] = {
        {1, 0, 0, {0, 1, 0.5f}},
        {0, 1, 0, {0.333333f, 1, 0.5f}},
        {0, 0, 1, {0.666666f, 1, 0.5f}},
        {0.5f, 0.5f, 0.5f, {0, 0, 0.5f}},
        {0, 0, 0, {0, 0, 0}},
        {1, 1, 1, {0, 0, 1}},
        {0, 0.5f, 1, {0.583333f, 1, 0.5f}},
        {1, 0, 0.5f, {0.916667f, 1, 0.5f}},
        {0.25f, 0.5f, 0.25f, {0.333333f, 0.333333f, 0.375f}},
        {0.75f, 0.5f, 0.5f, {0, 0.333333f, 0.625f}},
    };
    for (const Case& c : cases) {
        const Hsl hsl = ToHsl(c.r, c.g, c.b);
        EXPECT_NEAR(hsl.h, c.hsl.h, 1e-5) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(hsl.s, c.hsl.s, 1e-5);
        EXPECT_NEAR(hsl.l, c.hsl.l, 1e-6);
    }
    // Pure red and grey exactly.
    const Hsl red = ToHsl(1, 0, 0);
    EXPECT_EQ(red.h, 0.0f);
    EXPECT_EQ(red.s, 1.0f);
    EXPECT_EQ(red.l, 0.5f);
    const Hsl grey = ToHsl(0.3f, 0.3f, 0.3f);
    EXPECT_EQ(grey.h, 0.0f);
    EXPECT_EQ(grey.s, 0.0f);
    EXPECT_EQ(grey.l, 0.3f);
}

TEST(Color, HslToRgbGreyIsLightness) {
    float r, g, b;
    ColorHslToRgb(0.7f, 0, 0.25f, &r, &g, &b);
    EXPECT_EQ(r, 0.25f);
    EXPECT_EQ(g, 0.25f);
    EXPECT_EQ(b, 0.25f);
}

// A grid of colours survives the way there and back, within the error of
// the rounded thirds.
TEST(Color, RoundTrip) {
    for (int ri = 0; ri <= 8; ++ri) {
        for (int gi = 0; gi <= 8; ++gi) {
            for (int bi = 0; bi <= 8; ++bi) {
                const float r = ri / 8.0f, g = gi / 8.0f, b = bi / 8.0f;
                const Hsl hsl = ToHsl(r, g, b);
                ASSERT_GE(hsl.h, 0.0f);
                ASSERT_LE(hsl.h, 1.0f);
                float r2, g2, b2;
                ColorHslToRgb(hsl.h, hsl.s, hsl.l, &r2, &g2, &b2);
                ASSERT_NEAR(r2, r, 1e-5) << r << " " << g << " " << b;
                ASSERT_NEAR(g2, g, 1e-5) << r << " " << g << " " << b;
                ASSERT_NEAR(b2, b, 1e-5) << r << " " << g << " " << b;
            }
        }
    }
}

TEST(Color, HslToRgbKnownColours) {
    float r, g, b;
    ColorHslToRgb(0, 1, 0.5f, &r, &g, &b);
    EXPECT_NEAR(r, 1, 1e-5);
    EXPECT_NEAR(g, 0, 1e-5);
    EXPECT_NEAR(b, 0, 1e-5);
    ColorHslToRgb(0.583333f, 1, 0.5f, &r, &g, &b);
    EXPECT_NEAR(r, 0, 1e-5);
    EXPECT_NEAR(g, 0.5f, 1e-5);
    EXPECT_NEAR(b, 1, 1e-5);
    // Lightness above one half takes the other branch for q.
    ColorHslToRgb(0, 0.5f, 0.75f, &r, &g, &b);
    EXPECT_NEAR(r, 0.875f, 1e-6);
    EXPECT_NEAR(g, 0.625f, 1e-5);
    EXPECT_NEAR(b, 0.625f, 1e-5);
}

}  // namespace
