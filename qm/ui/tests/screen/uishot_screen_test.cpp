// Screenshots of the Direct3D 9 device under Wine: a screen of two known
// colours captured by the screenshot command into the "Screens" folder as
// JPEG and, with the option "bmp", as BMP, and ImageMagick reading both
// files back with the screen's pixels; the chat hears each file's path.
#include <string>
#include <vector>

#include "engine/controls/tests/screen/screenfixture.h"
#include "engine/text/text.h"
#include "qm/param/param.h"
#include "qm/ui/tests/uitest.h"
#include "qm/ui/uishot.h"
// After the fixtures, which bring the Windows headers in without their FrameRect.
#include "base/os/win32/install/ininstall.h"
#include "base/rtl/path.h"

namespace {

const uint32_t LEFT = 0xC03020, RIGHT = 0x2060D0;

int HalvesProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_BUILD_CONTENT && (((const FrameMsgBuildContent*)p1)->invalidLayers & 2)) {
        const FrameRect r = ((const FrameMsgBuildContent*)p1)->frame;
        const float middle = (r.x0 + r.x1) / 2;
        ScreenFill(hdr->frameId, {r.x0, r.y0, middle, r.y1}, LEFT, 1);
        ScreenFill(hdr->frameId, {middle, r.y0, r.x1, r.y1}, RIGHT, 1);
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

void Build() {
    FrameCreate(0, FRAME_STYLE_FILL, 0, HalvesProc, 0);
}

std::vector<std::wstring> g_chat;

class ShotScreen : public ScreenFixture {
protected:
    ShotScreen() : ScreenFixture(Build, nullptr) {}
    void SetUp() override {
        ScreenFixture::SetUp();
        UiHooks hooks = {};
        hooks.commPostText = [](unsigned channel, const wchar_t coded[]) {
            if (channel == 10)
                g_chat.push_back(coded);
        };
        UiSetHooks(&hooks);
        g_chat.clear();
    }
    void TearDown() override {
        for (const std::wstring& path : m_files)
            _wremove(path.c_str());
        ParamSetFlag(PARAM_FLAG_BMP, 0);
        UiSetHooks(nullptr);
        ScreenFixture::TearDown();
    }
    // The key's preparation, one rendered frame, the capture after it: the
    // file written, as the chat tells it.
    std::wstring Shoot(const wchar_t extension[]) {
        wchar_t path[260];
        {
            TestInContext in(m_live);
            EXPECT_TRUE(UiScreenshotNextPath(260, path));
            UiScreenshotPrepare(true);
        }
        Steps(1);
        TestInContext in(m_live);
        UiScreenshotCapture();
        EXPECT_FALSE(UiScreenshotIsPending());
        PathSetExtension(path, path, extension, 260);
        m_files.push_back(path);
        const TextParam params[2] = {{7, 0, path}, {}};
        EXPECT_EQ(g_chat.size(), m_files.size());
        if (!g_chat.empty()) {
            EXPECT_EQ(g_chat.back(), std::wstring(TextEncodeParams(1862, params)));
        }
        return path;
    }
    static std::vector<uint8_t> Read(const std::wstring& path) {
        std::vector<uint8_t> bytes;
        FILE* in = _wfopen(path.c_str(), L"rb");
        EXPECT_TRUE(in) << "no file";
        if (!in)
            return bytes;
        bytes.resize(4 << 20);
        bytes.resize(fread(bytes.data(), 1, bytes.size(), in));
        fclose(in);
        return bytes;
    }
    // ImageMagick's "WxH srgb(r,g,b)" of a pixel, within tolerance of the colour.
    static void ExpectPixel(const std::vector<uint8_t>& file, const char extension[], unsigned x, uint32_t want,
                            int tolerance) {
        const std::string seen = ImageJudgeDescribe(file, extension, x, HEIGHT / 2);
        unsigned w = 0, h = 0, r = 0, g = 0, b = 0;
        ASSERT_EQ(sscanf(seen.c_str(), "%ux%u srgb(%u,%u,%u)", &w, &h, &r, &g, &b), 5) << seen;
        EXPECT_EQ(w, (unsigned)WIDTH);
        EXPECT_EQ(h, (unsigned)HEIGHT);
        EXPECT_TRUE(ScreenTestNear(r << 16 | g << 8 | b, want, tolerance)) << extension << " " << seen;
    }
    std::vector<std::wstring> m_files;
};

}  // namespace

TEST_F(ShotScreen, JpegAndBmpFilesHoldTheScreen) {
    if (!ImageJudgeAvailable())
        GTEST_SKIP() << "ImageMagick is not here";
    Steps(3);
    const std::wstring jpeg = Shoot(L".jpg");
    const std::vector<uint8_t> jpegBytes = Read(jpeg);
    ExpectPixel(jpegBytes, "jpg", WIDTH / 4, LEFT, 12);
    ExpectPixel(jpegBytes, "jpg", WIDTH * 3 / 4, RIGHT, 12);

    // With the option "bmp" the next number is written as a bitmap.
    ParamSetFlag(PARAM_FLAG_BMP, 1);
    const std::wstring bmp = Shoot(L".bmp");
    EXPECT_EQ(UiScreenshotNumber(OsPathGetFileName(bmp.c_str())),
              UiScreenshotNumber(OsPathGetFileName(jpeg.c_str())) + 1);
    const std::vector<uint8_t> bmpBytes = Read(bmp);
    ExpectPixel(bmpBytes, "bmp", WIDTH / 4, LEFT, TOLERANCE);
    ExpectPixel(bmpBytes, "bmp", WIDTH * 3 / 4, RIGHT, TOLERANCE);
}
