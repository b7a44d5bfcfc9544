// Throughput of the DXT block codec and of the blit routines from ARGB 8888
// to RGB 565 and ARGB 4444, in MPixel/s, over a 512x512 picture of gradients,
// edges and noise; before that, the DXT encoder's error (imgdxt_error.cpp).
// No peer.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/gr/img/bench/imgbench.h"
#include "engine/gr/img/imgbltnode.h"
#include "engine/gr/img/imgdxt.h"

namespace {

// A multiple of 4, so whole blocks cover the picture exactly: 128 * 128 = 16384 of them. With
// another size Gather would miss pixels at the right and bottom edges.
const unsigned SIZE = 512;
const unsigned BLOCKS = (SIZE / 4) * (SIZE / 4);

// The generator has a fixed seed, so each run measures the same pixels.
std::vector<uint32_t> MakePicture() {
    std::vector<uint32_t> image(SIZE * SIZE);
    std::mt19937 random(1);
    for (unsigned y = 0; y < SIZE; ++y) {
        for (unsigned x = 0; x < SIZE; ++x) {
            unsigned r = (x * 255) / SIZE, g = (y * 255) / SIZE, b = ((x ^ y) & 64) ? 200 : 30;
            unsigned noise = random() % 24, a = (x + y) & 255;
            // No field spills into its neighbour: r and g reach at most 254, r ^ noise stays below
            // 256 because noise is below 32, and b + noise is at most 223.
            image[y * SIZE + x] = a << 24 | (r ^ noise) << 16 | g << 8 | (b + noise);
        }
    }
    return image;
}

// Blocks are numbered row by row, 128 to a row. Block 129 gives bx = 4 and by = 4, so its first
// pixel is image[4 * 512 + 4].
void Gather(uint32_t pixels[16], const std::vector<uint32_t>& image, unsigned block) {
    unsigned bx = (block % (SIZE / 4)) * 4, by = (block / (SIZE / 4)) * 4;
    for (unsigned i = 0; i < 16; ++i)
        pixels[i] = image[(by + i / 4) * SIZE + bx + i % 4];
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(const char what[], double pixels, double seconds) {
    std::printf("%s, %.1f MPixel/s, -, -\n", what, pixels / seconds / 1e6);
}

// One blit routine converting the whole picture, repeatedly.
void BenchBlt(const char what[], const std::vector<uint32_t>& image, EGrFormat dest) {
    // The key names the destination format before the source. A pair without a routine gets its
    // own output line and the run goes on.
    const CImgBltNode* node = ImgBltFindNode(dest, GR_FORMAT_ARGB8888, 0);
    if (!node) {
        std::printf("%s, no routine\n", what);
        return;
    }
    // Two bytes per pixel, matching the pitch of SIZE * 2 passed below: dest must be a 16-bit
    // format, or the routine would write past the end.
    std::vector<uint16_t> out(SIZE * SIZE);
    Coord2u size(SIZE, SIZE);
    const unsigned rounds = 32;
    auto start = std::chrono::steady_clock::now();
    for (unsigned round = 0; round < rounds; ++round)
        node->Blt(out.data(), nullptr, nullptr, SIZE * 2, image.data(), nullptr, SIZE * 4, &size);
    Report(what, (double)rounds * SIZE * SIZE, Seconds(start));
    if (out[SIZE + 1] == 0x1234)
        std::printf(" ");  // keeps the routine's work
}

}  // namespace

int main() {
    BenchDxtError();
    std::vector<uint32_t> image = MakePicture();
    struct Pair {
        const char* name;
        unsigned alphaEnc, colorMode;
    };
    const Pair pairs[] = {{"DXT1 opaque", IMG_DXT_ALPHA_NONE, IMG_DXT_COLOR_STRAIGHT},
                          {"DXT1", IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT},
                          {"DXT5", IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT},
                          {"DXTL", IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_SCALED}};
    // Every block gets a slot of the largest size, whatever the format, so block b is at the same
    // place for each pair and the encoder's word count isn't needed to find it.
    std::vector<uint32_t> encoded(BLOCKS * DXT_BLOCK_MAX_WORDS);
    uint32_t sink = 0;
    for (const Pair& pair : pairs) {
        const unsigned rounds = 4;
        auto start = std::chrono::steady_clock::now();
        for (unsigned round = 0; round < rounds; ++round) {
            for (unsigned b = 0; b < BLOCKS; ++b) {
                uint32_t pixels[16];
                unsigned words;
                Gather(pixels, image, b);
                // Each round overwrites the same slots, and the time includes Gather. The decode
                // loop below reads what the last round left.
                ImgDxtEncodeBlock(&encoded[b * DXT_BLOCK_MAX_WORDS], &words, pixels, pair.alphaEnc, pair.colorMode);
            }
        }
        char what[64];
        std::snprintf(what, sizeof(what), "%s encode", pair.name);
        Report(what, (double)rounds * SIZE * SIZE, Seconds(start));

        start = std::chrono::steady_clock::now();
        // Eight times the encoder's rounds, so 32 passes over the picture; Report below is given
        // the same factor.
        for (unsigned round = 0; round < rounds * 8; ++round) {
            for (unsigned b = 0; b < BLOCKS; ++b) {
                uint32_t pixels[16];
                // An alphaEnc of 0 goes to the decoder as 1; other values pass unchanged.
                ImgDxtDecodeBlock(pixels, &encoded[b * DXT_BLOCK_MAX_WORDS], pair.alphaEnc ? pair.alphaEnc : 1,
                                  pair.colorMode);
                sink += pixels[b & 15];
            }
        }
        std::snprintf(what, sizeof(what), "%s decode", pair.name);
        Report(what, (double)rounds * 8 * SIZE * SIZE, Seconds(start));
    }
    BenchBlt("ARGB 8888 to RGB 565", image, GR_FORMAT_RGB565);
    BenchBlt("ARGB 8888 to ARGB 4444", image, GR_FORMAT_ARGB4444);
    return sink == 0x12345678;  // keeps the decoder's work
}
