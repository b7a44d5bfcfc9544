// Screenshots.
#include "qm/ui/uishot.h"

// The frame headers before the platform's: its FrameRect would hide theirs.
#include "engine/frame/frmdraw.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grimage.h"
#include "engine/text/text.h"
#include "qm/param/param.h"
#include "qm/ui/uihooks.h"

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/install/ininstall.h"
#include "base/os/win32/osfind.h"
#include "base/os/win32/osfolder.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"

namespace {

// Takes a picture in two steps that share s_shot. UiScreenshotPrepare hides the cursor and, if
// asked, the interface, raises the detail and marks a shot as pending. UiScreenshotCapture, called
// once a frame has been drawn that way, picks a file name, saves the back buffer, posts to the
// chat and puts the settings back. A capture without a pending shot trips an assertion.
const unsigned PATH_CHARS = 260;
const unsigned SHOT_NUMBERS = 1000;  // 1..999
const unsigned CHAT_CHANNEL = 10;
const unsigned TEXT_SAVED = 1862;
const unsigned TEXT_FAILED = 1863;

struct Shot {
    bool s_waitComplete;
    // Lets the capture turn back on only what the preparation turned off.
    bool s_uiHiddenForShot;
    int savedTextureReduce;
};
Shot s_shot;
UiShotHooks s_hooks;

void PostChat(const wchar_t coded[]) {
    if (UiGetHooks().commPostText)
        UiGetHooks().commPostText(CHAT_CHANNEL, coded);
}

// Both modes get the value, so a switch between window and full screen keeps it.
void SetTextureReduce(int value) {
    GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_TEXTURE_REDUCE, value);
    GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_TEXTURE_REDUCE, value);
}

// The back buffer of width x height as XRGB, or null.
void** CaptureScreen(Coord2u* dims) {
    // The sizes are tested while signed, as a negative one would turn into a huge unsigned size.
    // The caller owns the returned image and frees it with GrImageFree.
    const int w = GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH), h = GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT);
    if (w <= 0 || h <= 0)
        return nullptr;
    *dims = {(unsigned)w, (unsigned)h};
    void** bits = GrImageAlloc(GR_FORMAT_ARGB8888, *dims, 1, nullptr);
    ASSERT_TEXT(bits, "srcBits");
    ASSERT_TEXT(bits[0], "srcBits[0]");
    const unsigned size[2] = {dims->x, dims->y};
    GrDeviceCapture(nullptr, GR_FORMAT_ARGB8888, size, bits[0]);
    return bits;
}

}  // namespace

void UiScreenshotSetHooks(const UiShotHooks* hooks) {
    s_hooks = hooks ? *hooks : UiShotHooks{};
}

bool UiScreenshotIsPending() {
    return s_shot.s_waitComplete;
}

void UiScreenshotPrepare(bool keepUi) {
    // A second preparation would save the reduction of 0 set by the first, and the user's own
    // value would be lost.
    if (s_shot.s_waitComplete)
        return;
    if (!keepUi) {
        s_shot.s_uiHiddenForShot = true;
        FrameEnableInput(false);
        if (UiGetHooks().agentViewLock)
            UiGetHooks().agentViewLock(false);
    }
    FrameShowCursor(false);
    // The most detail for the one frame: no texture reduction.
    s_shot.savedTextureReduce = GrDeviceGetMetric(nullptr, GR_METRIC_TEXTURE_REDUCE);
    if (s_hooks.raiseDetail)
        s_hooks.raiseDetail();
    SetTextureReduce(0);
    s_shot.s_waitComplete = true;
}

void UiScreenshotCapture() {
    ASSERT_TEXT(s_shot.s_waitComplete, "s_waitComplete");
    wchar_t path[PATH_CHARS];
    if (!UiScreenshotNextPath(PATH_CHARS, path)) {
        PostChat(TextEncodeId(TEXT_FAILED));
    } else if (UiScreenshotSave(PATH_CHARS, path)) {
        // Built after the save, which may have changed the extension to .bmp, so the chat names
        // the file that was written.
        const TextParam params[2] = {{7, 0, path}, {}};
        PostChat(TextEncodeParams(TEXT_SAVED, params));
    }
    if (s_shot.s_uiHiddenForShot) {
        s_shot.s_uiHiddenForShot = false;
        FrameEnableInput(true);
        if (UiGetHooks().agentViewLock)
            UiGetHooks().agentViewLock(true);
    }
    FrameShowCursor(true);
    if (s_hooks.restoreDetail)
        s_hooks.restoreDetail();
    SetTextureReduce(s_shot.savedTextureReduce);
    s_shot.s_waitComplete = false;
}

// The three characters before the extension are the number: in qm007.jpg the extension starts at
// index 5, so the 007 at index 2 gives 7. The qm itself is left to the search pattern in
// UiScreenshotNextPath.
int UiScreenshotNumber(const wchar_t fileName[]) {
    const wchar_t* extension = OsPathGetExtension(fileName);
    if (extension - fileName < 3)
        return -1;
    return (int)StrToUnsigned(extension - 3, nullptr, 10);
}

unsigned UiScreenshotNextPath(unsigned chars, wchar_t path[]) {
    ASSERT(path && chars);
    wchar_t folder[PATH_CHARS];
    InstallGetUserDataPath(folder, PATH_CHARS);
    PathCombine(folder, folder, L"Screens", PATH_CHARS);
    if (OsPathCreateDirectory(folder, OS_DIR_PARENTS) != OS_DIR_OK) {
        LogPrintf(LOG_WARNING, L"Screenshots: the folder %s cannot be made", folder);
        return 0;
    }
    wchar_t pattern[PATH_CHARS];
    // Any three-letter extension matches, so a number used by a .bmp is not given to a .jpg.
    PathCombine(pattern, folder, L"qm???.???", PATH_CHARS);
    TArray<PathFindRecord> files;
    PathFindFiles(&files, pattern, PATH_FIND_FILES);
    bool used[SHOT_NUMBERS] = {};
    unsigned highest = 0;
    for (const PathFindRecord& file : files) {
        const int n = UiScreenshotNumber(OsPathGetFileName(file.path));
        if (n < 0)
            continue;
        highest = (unsigned)n > highest ? (unsigned)n : highest;
        if (n < (int)SHOT_NUMBERS)
            used[n] = true;
    }
    // An empty folder gives 1; 001, 002 and 005 give 6, leaving the gap. If 999 is also there,
    // 1000 is out of range and the search below finds 3.
    unsigned number = highest + 1;
    if (number >= SHOT_NUMBERS) {
        // Past 999: the lowest free number.
        for (number = 1; number < SHOT_NUMBERS && used[number]; ++number) {
        }
        if (number == SHOT_NUMBERS)
            return 0;
    }
    wchar_t name[16];
    StrPrintf(name, 16, L"qm%03u.jpg", number);
    PathCombine(path, folder, name, chars);
    return 1;
}

unsigned UiScreenshotSave(unsigned chars, wchar_t path[]) {
    ASSERT(path && chars);
    Coord2u dims;
    void** bits = CaptureScreen(&dims);
    if (!bits)
        return 0;
    // With the flag no JPEG is tried; a JPEG that fails falls through to the BMP. Passing the
    // captured pixels as XRGB leaves their alpha out of the picture.
    if (!ParamGetFlag(PARAM_FLAG_BMP) && GrImageSaveFile(path, bits, nullptr, GR_FORMAT_XRGB8888, dims, 1)) {
        GrImageFree(bits);
        return 1;
    }
    PathSetExtension(path, path, L".bmp", chars);
    void** rgb = GrImageAlloc(GR_FORMAT_RGB888, dims, 1, nullptr);
    ASSERT_TEXT(rgb, "dstBits");
    ASSERT_TEXT(rgb[0], "dstBits[0]");
    GrImageConvert(rgb, nullptr, GR_FORMAT_RGB888, bits, nullptr, GR_FORMAT_ARGB8888, dims, 1, 0);
    const unsigned saved = GrImageSaveFile(path, rgb, nullptr, GR_FORMAT_RGB888, dims, 1);
    GrImageFree(bits);
    GrImageFree(rgb);
    return saved;
}
