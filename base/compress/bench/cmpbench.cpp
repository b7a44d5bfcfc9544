// The codec against zlib at level 6, on two content sets: mixed content
// (text, binary tables, some noise) in 256 KB units as the archive stores its
// streams, and game-like files of their own sizes (textures, models, dialogue
// text, sound). One line per figure: what, ours, peer, ratio.
//
// "decode" as the argument runs only our decompression, long enough to be
// profiled, and "encode" our compression; a second argument "mixed" or "game"
// picks one content set.
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/compress/cmpapi.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Shared state of the generator behind all the test content. It must not be zero, because the
// shifts and XORs map zero to zero; both content builders set it before their first draw. The
// content depends on the exact sequence of draws, so adding, dropping or reordering a Next()
// changes what is generated after it.
uint32_t s_seed;
uint32_t Next() {
    s_seed ^= s_seed << 13;
    s_seed ^= s_seed >> 17;
    s_seed ^= s_seed << 5;
    return s_seed;
}

// Copies the bytes as they lie in memory. data must not point into *out, whose storage may move as
// it grows.
void Append(Bytes* out, const void* data, size_t bytes) {
    out->insert(out->end(), (const uint8_t*)data, (const uint8_t*)data + bytes);
}

// ---------------------------------------------------------------------------
// Mixed content

const unsigned MIXED_BYTES = 8 << 20;
// Must divide MIXED_BYTES, since MixedContent cuts whole units and has no case for a shorter last
// one: 8 MB gives 32 units.
const unsigned UNIT_BYTES = 256 << 10;

const char* const WORDS[] = {"the",     "quill",  "moor",   "sword",  "of",      "and",   "guild",
                             "mission", "party",  "skill",  "damage", "armor",   "north", "gate",
                             "merchant", "potion", "health", "energy", "outpost", "to",    "a"};
const unsigned WORD_COUNT = sizeof(WORDS) / sizeof(WORDS[0]);

// Zipf-like: low indices are frequent.
const char* Word() {
    // r is uniform over 21 * 21 = 441 values, and 2k + 1 of them have a root that rounds down to
    // k. Draws 400 to 440 thus give index 0, "the", 41 times in 441, while only r = 0 gives the
    // last word, "a".
    const unsigned r = Next() % (WORD_COUNT * WORD_COUNT);
    return WORDS[WORD_COUNT - 1 - (unsigned)std::sqrt((double)r)];
}

void AppendText(Bytes* out, unsigned bytes) {
    // Whole lines are appended until the target is passed and the final resize cuts the surplus,
    // so exactly bytes are added, even if that splits a word.
    const size_t end = out->size() + bytes;
    while (out->size() < end) {
        const unsigned n = 4 + Next() % 12;
        for (unsigned i = 0; i < n; ++i) {
            const char* w = Word();
            Append(out, w, strlen(w));
            out->push_back(' ');
        }
        char line[32];
        const int len = snprintf(line, sizeof(line), "%u.\r\n", Next() % 1000);
        Append(out, line, len);
    }
    out->resize(end);
}

void AppendTable(Bytes* out, unsigned bytes) {
    const size_t end = out->size() + bytes;
    uint32_t id = 1000;
    while (out->size() < end) {
        // Braces evaluate their elements from left to right, which fixes the order of the three
        // draws. The columns differ in how well they pack: a counter, a small number, the bits of
        // a float just above 1.0, a percentage and two constants.
        const uint32_t row[6] = {id++, Next() % 16, 0x3F800000u + (Next() & 0xFFFF), Next() % 100, 0, 0xFFFFFFFFu};
        Append(out, row, sizeof(row));
    }
    // Rows are 24 bytes and need not fit: 64 KB takes 2731 rows, 65544 bytes, of which the last 8
    // are dropped.
    out->resize(end);
}

void AppendNoise(Bytes* out, unsigned bytes) {
    for (unsigned i = 0; i < bytes; ++i)
        out->push_back((uint8_t)Next());
}

std::vector<Bytes> MixedContent() {
    s_seed = 12345;
    Bytes all;
    all.reserve(MIXED_BYTES);
    // A turn adds 176 KB, or 224 KB when the noise is drawn, so the loop usually ends past
    // MIXED_BYTES; the cut into units ignores the excess.
    while (all.size() < MIXED_BYTES) {
        AppendText(&all, 96 << 10);
        AppendTable(&all, 64 << 10);
        if (Next() % 4 == 0)
            AppendNoise(&all, 48 << 10);
        AppendTable(&all, 16 << 10);
    }
    std::vector<Bytes> units;
    for (unsigned at = 0; at < MIXED_BYTES; at += UNIT_BYTES)
        units.emplace_back(all.begin() + at, all.begin() + at + UNIT_BYTES);
    return units;
}

// ---------------------------------------------------------------------------
// Game files

// A painted texture: smooth colour fields with grain, flat-coloured regions
// and hard edges, as 32-bit BGRA with a mostly opaque alpha.
Bytes Texture(unsigned size) {
    Bytes out;
    out.reserve(size * size * 4);
    // Whole numbers of waves across the image: 1 to 7 horizontally, 1 to 5 vertically.
    const double fx = 1.0 + Next() % 7, fy = 1.0 + Next() % 5;
    const uint8_t flat[3] = {(uint8_t)Next(), (uint8_t)Next(), (uint8_t)Next()};
    for (unsigned y = 0; y < size; ++y) {
        for (unsigned x = 0; x < size; ++x) {
            const double u = (double)x / size, v = (double)y / size;
            const double shade = 0.5 + 0.25 * std::sin(6.283 * fx * u) + 0.25 * std::cos(6.283 * fy * v);
            // Tiles of 32 by 48 pixels, every fifth one flat along a row or a column, which makes
            // diagonal bands.
            const bool inFlat = ((x / 32) + (y / 48)) % 5 == 0;
            // Drawn for flat pixels too, so the number of draws depends on the size alone. The
            // three colours of a pixel share the same grain.
            const unsigned grain = Next() % 9;
            uint8_t pixel[4];
            for (unsigned c = 0; c < 3; ++c) {
                const double base = 255.0 * shade * (0.6 + 0.2 * c);
                // The clamp comes before the cast because full shade plus grain can reach 255 + 8,
                // and converting a double outside the byte's range is undefined.
                pixel[c] = inFlat ? flat[c] : (uint8_t)std::min(255.0, base + grain);
            }
            // The top left corner has a ramp in alpha. At size 256 it runs from 0 to 248; at 512
            // the corner is 64 pixels wide and the cast wraps, so the ramp appears twice.
            pixel[3] = (x < size / 8 && y < size / 8) ? (uint8_t)(x * 8) : 255;
            Append(&out, pixel, 4);
        }
    }
    return out;
}

// Block-compressed texture data: 8-byte blocks of two 16-bit end colours
// that drift across the image and 32 bits of 2-bit indices.
Bytes BlockTexture(unsigned blocks) {
    Bytes out;
    uint16_t c0 = (uint16_t)Next(), c1 = (uint16_t)Next();
    for (unsigned b = 0; b < blocks; ++b) {
        if (Next() % 4 == 0) {
            // A step of -32 to +32. The sum wraps modulo 65536: a colour of 10 with a draw of 0
            // becomes 65514.
            c0 = (uint16_t)(c0 + Next() % 65 - 32);
            c1 = (uint16_t)(c1 + Next() % 65 - 32);
        }
        // About a third of the blocks repeat index 2 in all 16 places; the others get random bits,
        // which hardly compress.
        const uint32_t indices = Next() % 3 == 0 ? 0xAAAAAAAAu : Next();
        Append(&out, &c0, 2);
        Append(&out, &c1, 2);
        Append(&out, &indices, 4);
    }
    return out;
}

// A mesh: a header, vertices (position, normal, texture coordinates as
// floats) on a bumpy grid, and 16-bit triangle indices.
Bytes Model(unsigned side) {
    Bytes out;
    // After the first word come the vertex count, the triangle count and the vertex size in bytes,
    // 8 floats of 4.
    const uint32_t header[4] = {0x4C444F4D, side * side, 2 * (side - 1) * (side - 1), 32};
    Append(&out, header, sizeof(header));
    const float scale = 0.5f + (float)(Next() % 100) / 50.0f;
    for (unsigned z = 0; z < side; ++z) {
        for (unsigned x = 0; x < side; ++x) {
            const float h = scale * std::sin(x * 0.3f) * std::cos(z * 0.2f);
            const float vertex[8] = {(float)x, h, (float)z, 0.0f, 1.0f, 0.0f, (float)x / side, (float)z / side};
            Append(&out, vertex, sizeof(vertex));
        }
    }
    // Written as z + 1 < side so that a side of 0 does not wrap around, as side - 1 would.
    for (unsigned z = 0; z + 1 < side; ++z) {
        for (unsigned x = 0; x + 1 < side; ++x) {
            // Indices fit 16 bits up to a side of 256; GameContent asks for 95 at most, whose last
            // index is 9024.
            const uint16_t a = (uint16_t)(z * side + x);
            const uint16_t tri[6] = {a, (uint16_t)(a + side), (uint16_t)(a + 1),
                                     (uint16_t)(a + 1), (uint16_t)(a + side), (uint16_t)(a + side + 1)};
            Append(&out, tri, sizeof(tri));
        }
    }
    return out;
}

// Dialogue and item texts as UTF-16, one record per line with an id.
Bytes Dialogue(unsigned bytes) {
    Bytes out;
    unsigned id = 5000 + Next() % 1000;
    // Records are kept whole, so the result may run somewhat past bytes.
    while (out.size() < bytes) {
        char line[512];
        int len = snprintf(line, sizeof(line), "%u\t", id++);
        const unsigned words = 3 + Next() % 20;
        // snprintf returns the length it wanted to write, so len is right only while nothing is
        // truncated. The limit of 480 leaves 32 bytes, enough for a space, the longest word of 8
        // letters and the line end.
        for (unsigned i = 0; i < words && len < 480; ++i)
            len += snprintf(line + len, sizeof(line) - len, "%s%s", i ? " " : "", Word());
        len += snprintf(line + len, sizeof(line) - len, Next() % 3 ? ".\r\n" : "?\r\n");
        for (int i = 0; i < len; ++i) {
            // Going through uint8_t avoids sign extension; the text is ASCII, so every second byte
            // of the output is zero.
            const uint16_t c = (uint8_t)line[i];
            Append(&out, &c, 2);
        }
    }
    return out;
}

// 16-bit mono sound: a few decaying tones with a little noise.
Bytes Sound(unsigned samples) {
    Bytes out;
    const double f = 200.0 + Next() % 800;
    for (unsigned i = 0; i < samples; ++i) {
        const double t = i / 22050.0;
        const double v = std::exp(-3.0 * t) * (8000.0 * std::sin(6.283 * f * t) + 3000.0 * std::sin(6.283 * 2.5 * f * t));
        // The tones peak below 11000 and the noise adds -32 to 31, so the sum fits 16 bits. The
        // decay leaves about 5% after a second, so longer sounds end mostly in noise.
        const int16_t sample = (int16_t)(v + (int)(Next() % 64) - 32);
        Append(&out, &sample, 2);
    }
    return out;
}

// Reseeds, so these files do not depend on the mixed set having been built first. The sizes are
// drawn from the same sequence as the contents.
std::vector<Bytes> GameContent() {
    s_seed = 67890;
    std::vector<Bytes> files;
    for (unsigned i = 0; i < 8; ++i)
        files.push_back(Texture(i % 3 == 0 ? 512 : 256));
    for (unsigned i = 0; i < 8; ++i)
        files.push_back(BlockTexture(4096 << (i % 4)));
    for (unsigned i = 0; i < 24; ++i)
        files.push_back(Model(16 + Next() % 80));
    for (unsigned i = 0; i < 24; ++i)
        files.push_back(Dialogue(4096 + Next() % (96 << 10)));
    for (unsigned i = 0; i < 6; ++i)
        files.push_back(Sound(22050 + Next() % 44100));
    return files;
}

// ---------------------------------------------------------------------------
// Measuring

double Now() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    // Only differences between two results mean anything, as the counter's zero point is
    // arbitrary.
    return (double)now.QuadPart / (double)frequency.QuadPart;
}

// The best of five runs of f and of g, in seconds, taken in turns: the
// machine may be shared, and both sides see the same conditions.
template <class F, class G>
void Time(F f, G g, double* fSeconds, double* gSeconds) {
    *fSeconds = *gSeconds = 1e30;
    // f and g run five times each, so they must rebuild their output from the same input on every
    // call.
    for (int run = 0; run < 5; ++run) {
        double start = Now();
        f();
        *fSeconds = std::min(*fSeconds, Now() - start);
        start = Now();
        g();
        *gSeconds = std::min(*gSeconds, Now() - start);
    }
}

// The ratio is ours over peer: above 1 is better for us in speed, below 1 in size. 120 against 40
// MB/s prints 3.000.
void Line(const char set[], const char what[], double ours, double peer, const char unit[]) {
    char label[64];
    snprintf(label, sizeof(label), "%s: %s", set, what);
    printf("%-40s ours %8.2f  zlib %8.2f  ratio %5.3f  %s\n", label, ours, peer, ours / peer, unit);
}

// Encodes first, since the decoding runs read the streams that the last encoding run left in ours
// and peer. files must hold at least one byte in total, because the figures divide by it.
void Compare(const char set[], const std::vector<Bytes>& files) {
    uint64_t total = 0;
    for (const Bytes& f : files)
        total += f.size();
    const double mb = total / 1048576.0;

    std::vector<Bytes> ours(files.size()), peer(files.size());
    auto oursEncode = [&] {
        for (size_t i = 0; i < files.size(); ++i) {
            // CmpCompress may fall back to a raw copy, so it needs room for the full source. A
            // shrunk vector keeps its capacity, so later runs need no new allocation here.
            ours[i].resize(files[i].size());
            unsigned bytes = 0;
            CmpCompress(ours[i].data(), &bytes, files[i].data(), (unsigned)files[i].size(), nullptr, 0);
            ours[i].resize(bytes);
        }
    };
    auto peerEncode = [&] {
        for (size_t i = 0; i < files.size(); ++i) {
            // On entry to compress2 bytes is the capacity, on return the size of the stream.
            uLongf bytes = compressBound((uLong)files[i].size());
            peer[i].resize(bytes);
            compress2(peer[i].data(), &bytes, files[i].data(), (uLong)files[i].size(), 6);
            peer[i].resize(bytes);
        }
    };
    double oursEncodeSeconds, peerEncodeSeconds;
    Time(oursEncode, peerEncode, &oursEncodeSeconds, &peerEncodeSeconds);

    uint64_t oursBytes = 0, peerBytes = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        oursBytes += ours[i].size();
        peerBytes += peer[i].size();
    }

    // Both sides only decode while timed; our round trip is checked after.
    Bytes out;
    auto oursDecode = [&] {
        for (size_t i = 0; i < files.size(); ++i) {
            // The stream does not carry its original size, so it comes from files.
            out.resize(files[i].size());
            CmpDecompress(out.data(), (unsigned)out.size(), ours[i].data(), (unsigned)ours[i].size());
        }
    };
    auto peerDecode = [&] {
        for (size_t i = 0; i < files.size(); ++i) {
            uLongf bytes = (uLongf)files[i].size();
            out.resize(bytes);
            uncompress(out.data(), &bytes, peer[i].data(), (uLong)peer[i].size());
        }
    };
    double oursDecodeSeconds, peerDecodeSeconds;
    Time(oursDecode, peerDecode, &oursDecodeSeconds, &peerDecodeSeconds);
    bool same = true;
    for (size_t i = 0; i < files.size(); ++i) {
        out.resize(files[i].size());
        // The call stands first so that every file is decoded even after a failure; the comparison
        // is skipped once same is false.
        same = CmpDecompress(out.data(), (unsigned)out.size(), ours[i].data(), (unsigned)ours[i].size()) && same &&
               out == files[i];
    }
    if (!same)
        printf("%s: our round trip failed\n", set);

    // Speeds count uncompressed bytes in both directions, which keeps them comparable when the two
    // streams differ in size.
    Line(set, "compress", mb / oursEncodeSeconds, mb / peerEncodeSeconds, "MB/s");
    Line(set, "compressed size", 100.0 * oursBytes / total, 100.0 * peerBytes / total, "% of original");
    Line(set, "decompress", mb / oursDecodeSeconds, mb / peerDecodeSeconds, "MB/s of output");
}

// Our side alone, many times over, for a profiler.
void Profile(const std::vector<Bytes>& files, bool decode) {
    // Packed once in either mode: decoding needs the streams, and for encoding it adds one pass to
    // the four rounds.
    std::vector<Bytes> packed(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        packed[i].resize(files[i].size());
        unsigned bytes = 0;
        CmpCompress(packed[i].data(), &bytes, files[i].data(), (unsigned)files[i].size(), nullptr, 0);
        packed[i].resize(bytes);
    }
    Bytes out;
    for (unsigned round = 0; round < (decode ? 40 : 4); ++round) {
        for (size_t i = 0; i < files.size(); ++i) {
            // The original size suits both branches: decoding fills it exactly and compression
            // never writes more.
            out.resize(files[i].size());
            if (decode) {
                CmpDecompress(out.data(), (unsigned)out.size(), packed[i].data(), (unsigned)packed[i].size());
            } else {
                unsigned bytes = 0;
                CmpCompress(out.data(), &bytes, files[i].data(), (unsigned)files[i].size(), nullptr, 0);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Bytes> mixed = MixedContent();
    const std::vector<Bytes> game = GameContent();
    if (argc > 1 && (!strcmp(argv[1], "decode") || !strcmp(argv[1], "encode"))) {
        // Each set is skipped only when the other is named, so a missing or unknown second
        // argument runs both.
        if (argc < 3 || strcmp(argv[2], "game"))
            Profile(mixed, !strcmp(argv[1], "decode"));
        if (argc < 3 || strcmp(argv[2], "mixed"))
            Profile(game, !strcmp(argv[1], "decode"));
        return 0;
    }
    uint64_t gameBytes = 0;
    for (const Bytes& f : game)
        gameBytes += f.size();
    printf("mixed: %u bytes in %u-byte units; game: %u files, %u bytes\n", MIXED_BYTES, UNIT_BYTES,
           (unsigned)game.size(), (unsigned)gameBytes);
    Compare("mixed", mixed);
    Compare("game", game);
    return 0;
}
