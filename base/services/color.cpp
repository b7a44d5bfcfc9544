#include "base/services/color.h"

#include "base/os/win32/core/ederror.h"

namespace {

// Stored colours were made with these rounded thirds, not the exact fractions.
const float ONE_THIRD = 0.333333f;
const float TWO_THIRDS = 0.666666f;

float HueToChannel(float p, float q, float x) {
    if (x < 0)
        x += 1;
    else if (x > 1)
        x -= 1;
    float value;
    if (6 * x < 1)
        value = p + (q - p) * 6 * x;
    else if (2 * x < 1)
        value = q;
    else if (3 * x < 2)
        value = p + (q - p) * (TWO_THIRDS - x) * 6;
    else
        value = p;
    return value < 0 ? 0 : value > 1 ? 1 : value;
}

}  // namespace

// Averaging 255 - c and inverting again rounds the mean up.
void ColorAverageInverted(unsigned count, const uint8_t triples[][3], uint8_t result[3]) {
    ASSERT(count);
    ASSERT(triples);
    ASSERT(result);
    for (unsigned channel = 0; channel < 3; ++channel) {
        unsigned sum = 0;
        for (unsigned i = 0; i < count; ++i)
            sum += 255u - triples[i][channel];
        result[channel] = (uint8_t)(255u - sum / count);
    }
}

void ColorRgbToHsl(float r, float g, float b, float* h, float* s, float* l) {
    ASSERT(h && s && l);
    const float max = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const float min = r < g ? (r < b ? r : b) : (g < b ? g : b);
    *l = (max + min) / 2;
    if (max == min) {
        *h = *s = 0;
        return;
    }
    const float d = max - min;
    *s = *l < 0.5f ? d / (max + min) : d / (2 - max - min);
    const float dr = (d / 2 + (max - r) / 6) / d;
    const float dg = (d / 2 + (max - g) / 6) / d;
    const float db = (d / 2 + (max - b) / 6) / d;
    float hue;
    if (r == max)
        hue = db - dg;
    else if (g == max)
        hue = ONE_THIRD + dr - db;
    else
        hue = TWO_THIRDS + dg - dr;
    if (hue < 0)
        hue += 1;
    else if (hue > 1)
        hue -= 1;
    *h = hue;
}

void ColorHslToRgb(float h, float s, float l, float* r, float* g, float* b) {
    ASSERT(r && g && b);
    if (s == 0) {
        *r = *g = *b = l;
        return;
    }
    const float q = l < 0.5f ? l * (1 + s) : (l + s) - s * l;
    const float p = 2 * l - q;
    *r = HueToChannel(p, q, h + ONE_THIRD);
    *g = HueToChannel(p, q, h);
    *b = HueToChannel(p, q, h - ONE_THIRD);
}
