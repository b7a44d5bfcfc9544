// The JPEG saver's refusals. Each case runs in a process of its own, so that
// whether GDI+ was loaded, and whether it could be, is that case's alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "engine/gr/img/imgfile.h"
#include "engine/gr/img/imgjpeg.h"
#include "engine/gr/img/tests/imgfile_test_util.h"

namespace {

bool GdiplusLoaded() { return GetModuleHandleA("gdiplus.dll") != nullptr; }

// Exit code 0 when the save of this image was refused with the file data
// untouched and GDI+ never loaded; the failing check's number otherwise.
void ExitAfterRefusal(EGrFormat format, Coord2u dims, unsigned levels) {
    ImgTestImage image(format, dims.x && dims.y ? dims : Coord2u(4, 4), levels);
    CImgFileData data;
    data.SetSize(3);
    if (ImgJpegSave(image.bits, image.palette, format, dims, levels, &data))
        exit(1);
    if (data.Count() != 3)
        exit(2);
    exit(GdiplusLoaded() ? 3 : 0);
}

}  // namespace

TEST(ImgJpegDeath, OtherFormatsLevelCountsAndEmptySizesAreRefusedWithoutGdiplus) {
    EXPECT_EXIT(ExitAfterRefusal(GR_FORMAT_ARGB8888, Coord2u(4, 4), 1), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(ExitAfterRefusal(GR_FORMAT_RGB888, Coord2u(4, 4), 1), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(ExitAfterRefusal(GR_FORMAT_DXT1, Coord2u(4, 4), 1), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(ExitAfterRefusal(GR_FORMAT_XRGB8888, Coord2u(4, 4), 2), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(ExitAfterRefusal(GR_FORMAT_XRGB8888, Coord2u(4, 4), 3), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(ExitAfterRefusal(GR_FORMAT_XRGB8888, Coord2u(0, 4), 1), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(ExitAfterRefusal(GR_FORMAT_XRGB8888, Coord2u(4, 0), 1), testing::ExitedWithCode(0), "");
}

// The "jpg" writer of the front's table is this saver.
TEST(ImgJpeg, IsTheJpgWriter) {
    const ImgFileWriter* writer = ImgFileFindWriter("JPG");
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->save, &ImgJpegSave);
}

// Without GDI+ (the child process searches no folder that holds it) every
// save fails quietly, the first and the later ones, even once GDI+ could be
// found, and the file data is left as it was.
TEST(ImgJpegDeath, WithoutGdiplusEverySaveFails) {
    auto child = []() {
        SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_USER_DIRS);
        ImgTestImage image(GR_FORMAT_XRGB8888, Coord2u(4, 4), 1);
        CImgFileData data;
        uint8_t clsid[16];
        for (unsigned attempt = 0; attempt < 3; ++attempt) {
            if (ImgJpegSave(image.bits, nullptr, GR_FORMAT_XRGB8888, Coord2u(4, 4), 1, &data))
                exit(1);
            // GDI+ can be found from now on, but the first use is not repeated.
            SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        }
        if (data.Count())
            exit(2);
        if (ImgJpegFindEncoder(clsid))
            exit(3);
        exit(GdiplusLoaded() ? 4 : 0);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}

// With GDI+ the same process saves: the refusals above are not a broken
// encoder.
TEST(ImgJpegDeath, WithGdiplusAOneLevelXrgbImageIsSaved) {
    auto child = []() {
        ImgTestImage image(GR_FORMAT_XRGB8888, Coord2u(4, 4), 1);
        memset(image.Level(), 0x80, 4 * 4 * 4);
        CImgFileData data;
        if (!ImgJpegSave(image.bits, nullptr, GR_FORMAT_XRGB8888, Coord2u(4, 4), 1, &data))
            exit(1);
        exit(data.Count() > 4 && data[0] == 0xFF && data[1] == 0xD8 ? 0 : 2);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}
