// Colour averaging for dye mixing, and RGB to and from hue, saturation and
// lightness. HSL and RGB components are floats from 0 to 1.
#pragma once

#include <cstdint>

// The mean of count (at least 1) RGB triples, rounded up per channel.
void ColorAverageInverted(unsigned count, const uint8_t triples[][3], uint8_t result[3]);

void ColorRgbToHsl(float r, float g, float b, float* h, float* s, float* l);
void ColorHslToRgb(float h, float s, float l, float* r, float* g, float* b);
