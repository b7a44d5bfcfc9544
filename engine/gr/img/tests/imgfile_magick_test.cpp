// Every file the savers write is read back by ImageMagick on this host: the
// lossless ones must give the same pixels, JPEG must come close.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgfile.h"
#include "engine/gr/img/imgjpeg.h"
#include "engine/gr/img/tests/imgfile_fixture.h"

namespace {

const Coord2u SAVE_DIMS(20, 12);

// A picture with every channel moving: colour ramps, a ring, an alpha ramp.
uint32_t PatternPixel(unsigned x, unsigned y, Coord2u dims) {
    const int dx = (int)x * 2 - (int)dims.x, dy = (int)y * 2 - (int)dims.y;
    const unsigned ring = (unsigned)(dx * dx + dy * dy) % 97 * 2;
    const unsigned r = x * 255 / dims.x, g = y * 255 / dims.y, b = (ring + x * 7) & 255;
    const unsigned a = (x + y) * 255 / (dims.x + dims.y);
    return a << 24 | r << 16 | g << 8 | b;
}

struct TestImage {
    void** bits = nullptr;
    unsigned* palette = nullptr;
    EGrFormat format = GR_FORMATS;
    Coord2u dims{0, 0};
    unsigned levels = 0;

    TestImage(EGrFormat f, Coord2u d, unsigned l) : format(f), dims(d), levels(l) {
        bits = ImgMemAlloc(format, dims, levels, &palette);
    }
    ~TestImage() { ExeHeapFree(bits); }
    TestImage(const TestImage&) = delete;
    TestImage& operator=(const TestImage&) = delete;
};

// The pattern in `format`: through ARGB 8888, or indices into a palette of
// the pattern's own colours for P 8 (translucent ones when asked).
void FillPattern(TestImage* image, bool paletteAlpha) {
    TestImage argb(GR_FORMAT_ARGB8888, image->dims, image->levels);
    // DXT1 is made opaque: the one-bit alpha leaves the colour of transparent
    // pixels to the decoder.
    const uint32_t opaque =
        image->format == GR_FORMAT_XRGB8888 || image->format == GR_FORMAT_DXT1 ? 0xFF000000 : 0;
    for (unsigned level = 0; level < image->levels; ++level) {
        const Coord2u d = ImgCalcLevelDims(image->dims, level);
        uint32_t* p = (uint32_t*)argb.bits[level];
        for (unsigned y = 0; y < d.y; ++y)
            for (unsigned x = 0; x < d.x; ++x)
                p[y * d.x + x] = PatternPixel(x, y, d) | opaque;
    }
    if (image->format != GR_FORMAT_P8) {
        ImgBltLevels(image->bits, nullptr, image->format, nullptr, argb.bits, nullptr, GR_FORMAT_ARGB8888, nullptr,
                     image->dims, image->levels, 0, nullptr);
        return;
    }
    for (unsigned i = 0; i < IMG_PALETTE_ENTRIES; ++i)
        image->palette[i] = (paletteAlpha ? i << 24 : 0xFF000000) | (i * 0x9E3779B1u >> 8 & 0xFFFFFF);
    uint8_t* p = (uint8_t*)image->bits[0];
    for (unsigned i = 0; i < image->dims.x * image->dims.y; ++i)
        p[i] = (uint8_t)(i * 37 + i / 7);
}

std::vector<uint32_t> ToArgb(const TestImage& image, unsigned level) {
    const Coord2u d = ImgCalcLevelDims(image.dims, level);
    TestImage argb(GR_FORMAT_ARGB8888, d, 1);
    ImgBltLevels(argb.bits, nullptr, GR_FORMAT_ARGB8888, nullptr, image.bits + level, image.palette, image.format,
                 nullptr, d, 1, 0, nullptr);
    const uint32_t* p = (const uint32_t*)argb.bits[0];
    return std::vector<uint32_t>(p, p + (size_t)d.x * d.y);
}

struct SaveCase {
    const char* extension;
    EGrFormat format;
    unsigned levels;
    bool paletteAlpha;
    const char* magickInput;  // how convert reads it ("" for by its name)
    unsigned tolerance;
    bool ignoreAlpha;
};

// ImageMagick reads a PSD's fourth plane as alpha only beside layers: for
// our layerless files it is left out of the comparison.
const SaveCase SAVE_CASES[] = {
    {"bmp", GR_FORMAT_XRGB8888, 1, false, "", 0, false},
    {"bmp", GR_FORMAT_RGB888, 1, false, "", 0, false},
    {"bmp", GR_FORMAT_RGB565, 1, false, "", 0, false},
    {"bmp", GR_FORMAT_RGB555, 1, false, "", 0, false},
    {"bmp", GR_FORMAT_P8, 1, false, "", 0, false},
    {"rle", GR_FORMAT_P8, 1, false, "bmp:", 0, false},
    {"tga", GR_FORMAT_ARGB8888, 1, false, "", 0, false},
    // ImageMagick widens a TGA's 5-bit channels by rounding, we by repeating bits.
    {"tga", GR_FORMAT_ARGB1555, 1, false, "", 1, false},
    {"tga", GR_FORMAT_RGB888, 1, false, "", 0, false},
    {"tga", GR_FORMAT_RGB555, 1, false, "", 1, false},
    {"tga", GR_FORMAT_L8, 1, false, "", 0, false},
    {"tga", GR_FORMAT_P8, 1, false, "", 0, false},
    {"tga", GR_FORMAT_P8, 1, true, "", 0, false},
    {"pcx", GR_FORMAT_RGB888, 1, false, "", 0, false},
    {"pcx", GR_FORMAT_L8, 1, false, "", 0, false},
    {"pcx", GR_FORMAT_P8, 1, false, "", 0, false},
    {"dcx", GR_FORMAT_RGB888, 4, false, "", 0, false},
    {"psd", GR_FORMAT_ARGB8888, 1, false, "", 0, true},
    {"psd", GR_FORMAT_RGB888, 1, false, "", 0, false},
    {"psd", GR_FORMAT_L8, 1, false, "", 0, false},
    {"dds", GR_FORMAT_ARGB8888, 1, false, "", 0, false},
    {"dds", GR_FORMAT_DXT1, 3, false, "", 1, false},
    {"dds", GR_FORMAT_DXT3, 3, false, "", 1, false},
    {"dds", GR_FORMAT_DXT5, 3, false, "", 1, false},
    {"raw", GR_FORMAT_ARGB8888, 1, false, "bgra:", 0, false},
    // ImageMagick reads a TGA of 8 attribute bits as grey: compared as such.
    {"tga", GR_FORMAT_A8, 1, false, "", 0, false},
    {"dcx", GR_FORMAT_L8, 3, false, "", 0, false},
    {"dcx", GR_FORMAT_P8, 1, false, "", 0, false},
    {"dds", GR_FORMAT_XRGB8888, 1, false, "", 0, false},
    {"dds", GR_FORMAT_RGB888, 1, false, "", 0, false},
    // ImageMagick widens 5- and 6-bit channels by scaling, we by repeating bits.
    {"dds", GR_FORMAT_RGB565, 1, false, "", 1, false},
    {"dds", GR_FORMAT_ARGB1555, 1, false, "", 1, false},
    {"dds", GR_FORMAT_ARGB4444, 1, false, "", 0, false},
    {"dds", GR_FORMAT_L8, 1, false, "", 0, false},
    {"raw", GR_FORMAT_RGB888, 1, false, "bgr:", 0, false},
    {"raw", GR_FORMAT_L8, 1, false, "gray:", 0, false},
    // Not judged: indexed PSD (ImageMagick 6.9 refuses even its own), and
    // DDS RGB 555, AL 88 and A 8 (its reader has no such layouts).
};

std::string CaseName(const SaveCase& c, unsigned index) {
    return "save" + std::to_string(index) + "." + c.extension;
}

}  // namespace

TEST(ImgFileMagick, LosslessSavesReadBackIdentical) {
    if (!ImgFileHaveConvert())
        GTEST_SKIP() << "no /usr/bin/convert on this host";
    ImgFileHostDir dir("qm-imgfile-save");
    std::string script;
    std::vector<TestImage*> images;
    for (unsigned i = 0; i < sizeof(SAVE_CASES) / sizeof(SAVE_CASES[0]); ++i) {
        const SaveCase& c = SAVE_CASES[i];
        TestImage* image = new TestImage(c.format, SAVE_DIMS, c.levels);
        images.push_back(image);
        FillPattern(image, c.paletteAlpha);
        const ImgFileWriter* writer = ImgFileFindWriter(c.extension);
        ASSERT_NE(writer, nullptr);
        CImgFileData data;
        ASSERT_TRUE(writer->save(image->bits, image->palette, c.format, SAVE_DIMS, c.levels, &data)) << i;
        const std::string name = CaseName(c, i);
        // ImageMagick keeps a TGA's rows in stored order and notes the origin
        // as the orientation: -auto-orient applies it.
        const std::string orient = std::string(c.extension) == "tga" ? "-auto-orient " : "";
        ASSERT_TRUE(ImgFileWrite(dir.Win(name), data.Ptr(), data.Count()));
        script += std::string("/usr/bin/convert -size ") + std::to_string(SAVE_DIMS.x) + "x" + std::to_string(SAVE_DIMS.y) +
                  " -depth 8 '" + c.magickInput + dir.Unix(name) + "' " + orient + "-depth 8 'rgba:" + dir.Unix(name) +
                  ".rgba'\n";
    }
    ASSERT_TRUE(ImgFileRunHostScript(dir, script));

    for (unsigned i = 0; i < images.size(); ++i) {
        const SaveCase& c = SAVE_CASES[i];
        SCOPED_TRACE(CaseName(c, i) + " " + std::to_string(c.format));
        const std::vector<uint8_t> rgba = ImgFileRead(dir.Win(CaseName(c, i) + ".rgba"));
        // ImageMagick reads every page of a DCX; of a DDS only the first level.
        const unsigned compared = std::string(c.extension) == "dcx" ? c.levels : 1;
        size_t offset = 0;
        for (unsigned level = 0; level < compared; ++level) {
            std::vector<uint32_t> ours = ToArgb(*images[i], level);
            if (c.format == GR_FORMAT_A8) {
                for (uint32_t& p : ours)
                    p = 0xFF000000 | (p >> 24) * 0x010101;
            }
            const std::vector<uint32_t> theirs = ImgFileRgbaToArgb(rgba, offset, ours.size());
            offset += ours.size() * 4;
            unsigned worst = 0;
            for (size_t p = 0; p < ours.size(); ++p)
                worst = std::max(worst, ImgFileArgbDiff(ours[p], theirs[p], c.ignoreAlpha));
            size_t at = 0;
            for (size_t p = 0; p < ours.size(); ++p)
                if (ImgFileArgbDiff(ours[p], theirs[p], c.ignoreAlpha) == worst)
                    at = p;
            EXPECT_LE(worst, c.tolerance) << "level " << level << " pixel " << at << std::hex << " ours " << ours[at]
                                          << " theirs " << theirs[at];
        }
        EXPECT_EQ(rgba.size(), offset);
        delete images[i];
    }
}

// The JPEG goes through the platform's encoder: quality is its business, so
// only closeness is checked (and the figure printed).
TEST(ImgFileMagick, JpegDecodesCloseToSource) {
    if (!ImgFileHaveConvert())
        GTEST_SKIP() << "no /usr/bin/convert on this host";
    const Coord2u dims(64, 48);
    TestImage image(GR_FORMAT_XRGB8888, dims, 1);
    uint32_t* p = (uint32_t*)image.bits[0];
    // Smooth content: JPEG's own kind of picture.
    for (unsigned y = 0; y < dims.y; ++y) {
        for (unsigned x = 0; x < dims.x; ++x) {
            const double fx = x / 63.0, fy = y / 47.0;
            const unsigned r = (unsigned)(255 * fx), g = (unsigned)(255 * fy);
            const unsigned b = (unsigned)(127.5 + 127.5 * std::sin(6.0 * (fx + fy)));
            p[y * dims.x + x] = 0xFF000000 | r << 16 | g << 8 | b;
        }
    }
    CImgFileData data;
    ASSERT_TRUE(ImgJpegSave(image.bits, nullptr, GR_FORMAT_XRGB8888, dims, 1, &data));
    ASSERT_GT(data.Count(), 4u);
    EXPECT_EQ(data[0], 0xFF);
    EXPECT_EQ(data[1], 0xD8);
    EXPECT_EQ(data[data.Count() - 2], 0xFF);
    EXPECT_EQ(data[data.Count() - 1], 0xD9);

    ImgFileHostDir dir("qm-imgfile-jpeg");
    ASSERT_TRUE(ImgFileWrite(dir.Win("a.jpg"), data.Ptr(), data.Count()));
    ASSERT_TRUE(ImgFileRunHostScript(dir, "/usr/bin/convert " + dir.Unix("a.jpg") + " -depth 8 rgba:" + dir.Unix("a.rgba")));
    const std::vector<uint8_t> rgba = ImgFileRead(dir.Win("a.rgba"));
    ASSERT_EQ(rgba.size(), (size_t)dims.x * dims.y * 4);
    const std::vector<uint32_t> theirs = ImgFileRgbaToArgb(rgba, 0, (size_t)dims.x * dims.y);
    double squares = 0;
    for (size_t i = 0; i < theirs.size(); ++i) {
        for (unsigned shift = 0; shift < 24; shift += 8) {
            const double d = (double)((p[i] >> shift) & 255) - (double)((theirs[i] >> shift) & 255);
            squares += d * d;
        }
    }
    const double mse = squares / (theirs.size() * 3.0);
    const double psnr = mse ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
    std::printf("JPEG through GDI+: %u bytes, PSNR %.2f dB\n", data.Count(), psnr);
    RecordProperty("jpeg_psnr_db", std::to_string(psnr));
    EXPECT_GT(psnr, 30.0);
}
