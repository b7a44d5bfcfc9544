// Image files through the front: ImageMagick's files decode to the pixels
// ImageMagick decodes them to, with the readers probed in their fixed order.
#include <gtest/gtest.h>

#include "engine/gr/grimage.h"
#include "engine/gr/img/tests/imgfile_fixture.h"

namespace {

// Level `level` of an image as ARGB words.
std::vector<uint32_t> LevelArgb(void** bits, EGrFormat format, Coord2u dims, unsigned level) {
    // The result always has the level's own size, not that of level 0, so callers must work out
    // their pixel counts with ImgCalcLevelDims too.
    const Coord2u levelDims = ImgCalcLevelDims(dims, level);
    void** argb = GrImageAlloc(GR_FORMAT_ARGB8888, levelDims, 1, nullptr);
    // Passing bits + level with a count of 1 makes the chosen level look like the first level of a
    // one-level image.
    GrImageConvert(argb, nullptr, GR_FORMAT_ARGB8888, bits + level, nullptr, format, levelDims, 1, 0);
    const uint32_t* p = (const uint32_t*)argb[0];
    // The pixels are copied out before the image is freed; the vector owns its own memory.
    std::vector<uint32_t> pixels(p, p + (size_t)levelDims.x * levelDims.y);
    GrImageFree(argb);
    return pixels;
}

void ExpectSame(const std::vector<uint32_t>& ours, const std::vector<uint32_t>& theirs, unsigned tolerance,
                bool ignoreAlpha, const std::string& what) {
    // A size mismatch leaves this helper before theirs is indexed out of range, but the calling
    // test goes on.
    ASSERT_EQ(ours.size(), theirs.size()) << what;
    // Only the worst pixel is reported, so a wrong decode gives one message instead of one per
    // pixel.
    unsigned worst = 0;
    size_t at = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        const unsigned d = ImgFileArgbDiff(ours[i], theirs[i], ignoreAlpha);
        if (d > worst) {
            worst = d;
            at = i;
        }
    }
    EXPECT_LE(worst, tolerance) << what << " pixel " << at << ": ours " << std::hex << ours[at] << " theirs "
                                << theirs[at];
}

}  // namespace

TEST(GrImageFile, OutsideFilesDecodeAsImageMagickDoes) {
    for (const ImgFileFixture& fx : IMG_FILE_FIXTURES) {
        SCOPED_TRACE(fx.name);
        const std::vector<uint8_t> file = ImgFileFixtureRead(fx.name);
        // The reference holds raw pixels of four bytes each, with no header, so its size alone
        // tells how many pixels are expected.
        const std::vector<uint8_t> rgba = ImgFileFixtureRead(std::string(fx.name) + ".rgba");
        ASSERT_FALSE(file.empty());
        ASSERT_FALSE(rgba.empty());

        EGrFormat probed;
        Coord2u probedDims;
        unsigned probedLevels;
        const ImgFileReader* reader = ImgFileIdentify(file.data(), (unsigned)file.size(), &probed, &probedDims,
                                                      &probedLevels);
        ASSERT_NE(reader, nullptr);
        EXPECT_STREQ(reader->name, fx.reader);

        void** bits = nullptr;
        EGrFormat format;
        Coord2u dims;
        unsigned levels;
        // No palette is asked for, so paletted files arrive in true colour and fx.format names the
        // format after that step.
        ASSERT_EQ(GrImageLoadFromMemory((unsigned)file.size(), file.data(), &bits, nullptr, &format, &dims, &levels),
                  1u);
        EXPECT_EQ(format, fx.format);
        EXPECT_EQ(levels, fx.levels);
        // ImageMagick decodes the first level of a DDS; of a DCX every page.
        const unsigned compared = fx.levels > 1 && std::string(fx.reader) == "DCX" ? fx.levels : 1;
        size_t offset = 0;
        for (unsigned level = 0; level < compared; ++level) {
            const Coord2u levelDims = ImgCalcLevelDims(dims, level);
            const size_t pixels = (size_t)levelDims.x * levelDims.y;
            ExpectSame(LevelArgb(bits, format, dims, level), ImgFileRgbaToArgb(rgba, offset, pixels), fx.tolerance,
                       fx.ignoreAlpha, "level " + std::to_string(level));
            // Pages follow each other in the reference, each taking width x height x 4 bytes.
            offset += pixels * 4;
        }
        // The compared levels must use up the reference exactly; a decoder that reports dimensions
        // too small would leave bytes over.
        EXPECT_EQ(offset, rgba.size());
        GrImageFree(bits);
    }
}

TEST(GrImageFile, DdsMipLevelsAreTheStoredBlocks) {
    const std::vector<uint8_t> file = ImgFileFixtureRead("file-dxt5mip.dds");
    void** bits = nullptr;
    EGrFormat format;
    Coord2u dims;
    unsigned levels;
    ASSERT_EQ(GrImageLoadFromMemory((unsigned)file.size(), file.data(), &bits, nullptr, &format, &dims, &levels), 1u);
    ASSERT_EQ(levels, 5u);
    // The blocks start after the 4-byte magic and the 124-byte DDS header.
    size_t offset = 128;
    for (unsigned level = 0; level < levels; ++level) {
        const unsigned size = ImgCalcFormatLevelSize(format, dims, level);
        // Compared as stored bytes, not as pixels: loading must not decompress or recompress the
        // blocks.
        EXPECT_EQ(memcmp(bits[level], file.data() + offset, size), 0) << level;
        offset += size;
    }
    // The five levels together must account for the whole file.
    EXPECT_EQ(offset, file.size());
    GrImageFree(bits);
}

TEST(GrImageFile, CubeMapFacesDecodeAsImageMagickDoes) {
    const std::vector<uint8_t> file = ImgFileFixtureRead("file-cube.dds");
    const std::vector<uint8_t> rgba = ImgFileFixtureRead("file-cube.dds.rgba");
    void*** faces = nullptr;
    EGrFormat format;
    Coord2u dims;
    unsigned levels;
    ASSERT_EQ(GrImageLoadCubeFromMemory((unsigned)file.size(), file.data(), &faces, &format, &dims, &levels), 1u);
    EXPECT_EQ(format, GR_FORMAT_DXT1);
    EXPECT_EQ(levels, 4u);
    // The reference holds only the first level of each face, so face n starts at n x pixels x 4.
    const size_t pixels = (size_t)dims.x * dims.y;
    for (unsigned face = 0; face < IMG_CUBE_FACES; ++face) {
        ExpectSame(LevelArgb(faces[face], format, dims, 0), ImgFileRgbaToArgb(rgba, face * pixels * 4, pixels), 1,
                   false, "face " + std::to_string(face));
        // The smallest level is the face's last stored block.
        const uint8_t* last = file.data() + 128 + (face + 1) * (file.size() - 128) / 6 - 8;
        // Level 3 is the last of the four levels and takes a single DXT1 block of 8 bytes.
        EXPECT_EQ(memcmp(faces[face][3], last, 8), 0);
    }
    // One call on the outer pointer releases the faces and their levels together.
    GrImageFree((void**)faces);

    // A plain texture is no cube map: outputs cleared.
    const std::vector<uint8_t> plain = ImgFileFixtureRead("file-dxt1mip.dds");
    // Any non-null value will do here: it is never followed, and it shows that the failed load
    // really sets the pointer to null.
    faces = (void***)&format;
    EXPECT_EQ(GrImageLoadCubeFromMemory((unsigned)plain.size(), plain.data(), &faces, &format, &dims, &levels), 0u);
    EXPECT_EQ(faces, nullptr);
    EXPECT_EQ(format, GR_FORMATS);
    EXPECT_EQ(dims.x | dims.y | levels, 0u);
}
