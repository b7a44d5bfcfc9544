// Encoder and decoder throughput of the DXT block codec, in blocks per
// second, over a 512x512 picture of gradients, edges and noise. No peer.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/gr/img/imgdxt.h"

namespace {

const unsigned SIZE = 512;
const unsigned BLOCKS = (SIZE / 4) * (SIZE / 4);

std::vector<uint32_t> MakePicture() {
    std::vector<uint32_t> image(SIZE * SIZE);
    std::mt19937 random(1);
    for (unsigned y = 0; y < SIZE; ++y) {
        for (unsigned x = 0; x < SIZE; ++x) {
            unsigned r = (x * 255) / SIZE, g = (y * 255) / SIZE, b = ((x ^ y) & 64) ? 200 : 30;
            unsigned noise = random() % 24, a = (x + y) & 255;
            image[y * SIZE + x] = a << 24 | (r ^ noise) << 16 | g << 8 | (b + noise);
        }
    }
    return image;
}

void Gather(uint32_t pixels[16], const std::vector<uint32_t>& image, unsigned block) {
    unsigned bx = (block % (SIZE / 4)) * 4, by = (block / (SIZE / 4)) * 4;
    for (unsigned i = 0; i < 16; ++i)
        pixels[i] = image[(by + i / 4) * SIZE + bx + i % 4];
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(const char what[], double blocksPerSecond) {
    std::printf("%s, %.0f blocks/s, -, -\n", what, blocksPerSecond);
}

}  // namespace

int main() {
    std::vector<uint32_t> image = MakePicture();
    struct Pair {
        const char* name;
        unsigned alphaEnc, colorMode;
    };
    const Pair pairs[] = {{"DXT1 opaque", IMG_DXT_ALPHA_NONE, IMG_DXT_COLOR_STRAIGHT},
                          {"DXT1", IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT},
                          {"DXT5", IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT},
                          {"DXTL", IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_SCALED}};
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
                ImgDxtEncodeBlock(&encoded[b * DXT_BLOCK_MAX_WORDS], &words, pixels, pair.alphaEnc, pair.colorMode);
            }
        }
        char what[64];
        std::snprintf(what, sizeof(what), "%s encode", pair.name);
        Report(what, rounds * BLOCKS / Seconds(start));

        start = std::chrono::steady_clock::now();
        for (unsigned round = 0; round < rounds * 8; ++round) {
            for (unsigned b = 0; b < BLOCKS; ++b) {
                uint32_t pixels[16];
                ImgDxtDecodeBlock(pixels, &encoded[b * DXT_BLOCK_MAX_WORDS], pair.alphaEnc ? pair.alphaEnc : 1,
                                  pair.colorMode);
                sink += pixels[b & 15];
            }
        }
        std::snprintf(what, sizeof(what), "%s decode", pair.name);
        Report(what, rounds * 8 * BLOCKS / Seconds(start));
    }
    return sink == 0x12345678;  // keeps the decoder's work
}
