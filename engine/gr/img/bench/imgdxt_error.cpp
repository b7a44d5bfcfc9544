// Our DXT encoder's error next to ImageMagick's on the committed fixtures:
// each source encoded as DXT1, DXT3 and DXT5 by us and (DXT1, DXT5) by
// ImageMagick, both decoded, and compared with the source.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/gr/img/bench/imgbench.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/tests/imgdxt_fixture.h"

namespace {

// Root mean square and largest difference over the chosen channels.
struct Error {
    // Both in steps of an 8-bit channel, so 0 to 255.
    double rms;
    unsigned max;
};

// The shifts pick bytes of the ARGB word: 0 to 16 takes blue, green and red, 24 to 24 takes alpha
// alone. b must be at least as long as a, and a must not be empty, as the sum is divided by the
// count.
Error Measure(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, unsigned firstShift,
              unsigned lastShift) {
    double sum = 0;
    unsigned max = 0, count = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // count advances per channel, not per pixel. One pixel with differences 3, 0 and 4 gives
        // sum 25 and count 3, so an RMS of 2.89 and a maximum of 4.
        for (unsigned shift = firstShift; shift <= lastShift; shift += 8, ++count) {
            int d = (int)((a[i] >> shift) & 0xff) - (int)((b[i] >> shift) & 0xff);
            unsigned m = (unsigned)(d < 0 ? -d : d);
            sum += (double)d * d;
            max = m > max ? m : max;
        }
    }
    return {std::sqrt(sum / count), max};
}

// Our encoding and decoding of a whole picture, block by block.
std::vector<uint32_t> RoundTrip(const std::vector<uint32_t>& source, unsigned size, unsigned alphaEnc) {
    std::vector<uint32_t> out(source.size());
    // size must be a multiple of 4, since a partial block would index past the end of its row.
    for (unsigned by = 0; by < size; by += 4) {
        for (unsigned bx = 0; bx < size; bx += 4) {
            uint32_t pixels[DXT_BLOCK_PIXELS], block[DXT_BLOCK_MAX_WORDS];
            unsigned words;
            for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i)
                pixels[i] = source[(by + i / 4) * size + bx + i % 4];
            ImgDxtEncodeBlock(block, &words, pixels, alphaEnc, IMG_DXT_COLOR_STRAIGHT);
            // The decoder writes over the gathered source pixels, which the encoder has finished
            // with.
            ImgDxtDecodeBlock(pixels, block, alphaEnc, IMG_DXT_COLOR_STRAIGHT);
            for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i)
                out[(by + i / 4) * size + bx + i % 4] = pixels[i];
        }
    }
    return out;
}

// Writes no newline, so two calls can share a row and the caller ends it. The dashes use the same
// widths as the numbers to keep the columns aligned.
void PrintError(const std::vector<uint32_t>& source, const std::vector<uint32_t>& decoded, bool alpha) {
    Error rgb = Measure(source, decoded, 0, 16);
    std::printf("  %6.2f %4u", rgb.rms, rgb.max);
    if (alpha) {
        Error a = Measure(source, decoded, 24, 24);
        std::printf("  %6.2f %4u", a.rms, a.max);
    } else {
        std::printf("  %6s %4s", "-", "-");
    }
}

}  // namespace

void BenchDxtError() {
    std::printf("DXT error against the source: RMS and max per channel (RGB, then alpha)\n");
    std::printf("%-9s %-5s  %-11s  %-11s  %-11s  %-11s\n", "image", "fmt", "ours RGB", "ours A", "IM RGB",
                "IM A");
    for (const ImgDxtFixtureImage& image : IMG_DXT_FIXTURE_IMAGES) {
        std::vector<uint8_t> raw;
        // The size check, four bytes per pixel, also protects the indexing in RoundTrip. An image
        // that fails it is skipped and the others still run.
        if (!ImgDxtFixtureRead(std::string(image.name) + ".rgba", &raw) ||
            raw.size() != image.size * image.size * 4u) {
            std::printf("%s: source missing\n", image.name);
            continue;
        }
        std::vector<uint32_t> source = ImgDxtFixtureArgb(raw);
        for (const ImgDxtFixtureFormat& format : IMG_DXT_FIXTURE_FORMATS) {
            // A fresh copy for each format, so the alpha forced to 255 for an opaque one does not
            // carry over to the next.
            std::vector<uint32_t> wanted = source;
            if (format.opaque) {
                for (uint32_t& p : wanted)
                    p |= 0xff000000;
            }
            std::printf("%-9s %-5s", image.name, format.fourCc);
            PrintError(wanted, RoundTrip(wanted, image.size, format.alphaEnc), !format.opaque);
            std::string theirs = std::string(image.name) + "-" + format.suffix + ".rgba";
            // raw can be reused because source was converted from it earlier. If the file is
            // absent or has the wrong size, the last columns stay empty and the row still ends
            // normally.
            if (format.outside && ImgDxtFixtureRead(theirs, &raw) && raw.size() == wanted.size() * 4)
                PrintError(wanted, ImgDxtFixtureArgb(raw), !format.opaque);
            std::printf("\n");
        }
    }
}
