// The loading screen's backdrop: the loaded map rendered once into a
// texture, or the picture of the mission's region.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlimg.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grimage.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/loading/uiloadingi.h"

namespace {

// Chooses and installs the picture behind the loading screen's other children.
// UiLoadingSetBackdrop replaces the backdrop child, tries RenderMap when the loaded map may be
// used, and falls back to RegionPicture when that gives no texture. Both fill in the same
// CtlImgImage, which is then sent to the new child. The frame and the mission come from the
// screen's getters, so they must be stored before the call.
const unsigned REGIONS = 27;
const unsigned REGION_ART[REGIONS] = {
    134761, 134767, 134771, 134773, 134769, 134763, 134775, 134765, 164522, 164516, 164520, 164518, 205497, 205495,
    205491, 205493, 205499, 283969, 283975, 283971, 283973, 293929, 337363, 337357, 337361, 337359, 369352,
};
const unsigned BACKDROP_STYLE = 0x2080;
const unsigned MAX_TEXTURE_SIDE = 1024;
const uint32_t CAPTURE_TEXTURE_FLAGS = 0x30;
const uint32_t REGION_TEXTURE_FLAGS = 0x10;

// Doubles from 1 and stops at the limit: 600 gives 1024, 512 stays 512, 1920 gives 1024 and 0
// gives 1.
unsigned PowerOfTwoAtLeast(unsigned value) {
    unsigned side = 1;
    while (side < value && side < MAX_TEXTURE_SIDE)
        side <<= 1;
    return side;
}

// The loaded map, drawn into the back buffer, captured and resampled into a
// texture; null when the device cannot or the map drew nothing.
HGrTexture RenderMap(CtlImgImage* image) {
    const UiLoadingHooks& hooks = UiLoadingGetHooks();
    const unsigned caps = (unsigned)GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    const int width = GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH), height = GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT);
    if (!(caps & UI_LOADING_CAP_RENDER) || width <= 0 || height <= 0 || !hooks.mapRender)
        return nullptr;
    const Coord2u screen = {(unsigned)width, (unsigned)height};
    if (!hooks.mapRender(screen.x, screen.y)) {
        // Once mapRender has been called, mapRenderEnd has to follow even when nothing was drawn,
        // since it unlocks the agent views.
        if (hooks.mapRenderEnd)
            hooks.mapRenderEnd();
        return nullptr;
    }
    void** capture = GrImageAlloc(GR_FORMAT_ARGB8888, screen, 1, nullptr);
    const unsigned size[2] = {screen.x, screen.y};
    // Reads the back buffer that mapRender has just filled, so nothing else may draw in between.
    GrDeviceCapture(nullptr, GR_FORMAT_ARGB8888, size, capture[0]);
    const Coord2u dims = UiLoadingBackdropTextureSize(screen.x, screen.y);
    void** scaled = GrImageAlloc(GR_FORMAT_ARGB8888, dims, 1, nullptr);
    GrImageScale(scaled, nullptr, GR_FORMAT_ARGB8888, dims, capture, nullptr, GR_FORMAT_ARGB8888, screen, 1.0f);
    HGrTexture texture = GrTextureCreate(scaled, GR_FORMAT_ARGB8888, dims, 1, CAPTURE_TEXTURE_FLAGS);
    GrImageFree(capture);
    GrImageFree(scaled);
    if (hooks.mapRenderEnd)
        hooks.mapRenderEnd();
    image->texExtent = {1, 1};
    image->texOrigin = {0, 0};
    // The texture's shape differs from the screen's, and the natural size carries the true
    // proportions: a 1920 x 1080 capture is squeezed into 1024 x 1024 but still described as 1920
    // x 1080.
    image->naturalSize = {(float)screen.x, (float)screen.y};
    return texture;
}

// The pictures are 1024 x 512 textures shown as 1024 x 768 pictures.
HGrTexture RegionPicture(CtlImgImage* image) {
    const UiLoadingHooks& hooks = UiLoadingGetHooks();
    const unsigned region = hooks.missionGetRegion ? hooks.missionGetRegion(UiLoadingGetMission()) : 0;
    // Insets the picture by half a texel on all sides: u runs from 0.5/1024 to 1023.5/1024, so
    // filtering at the border does not reach past the edge texels.
    image->texExtent = {1 - 1.0f / 1024, 1 - 1.0f / 512};
    image->texOrigin = {0.5f / 1024, 0.5f / 512};
    image->naturalSize = {1024, 768};
    if (!FrameIsInitialized())  // art needs the device
        return nullptr;
    return GrTextureCreateFromFile(UiArtPath(UiLoadingRegionArt(region)).path, REGION_TEXTURE_FLAGS);
}

}  // namespace

unsigned UiLoadingRegionArt(unsigned region) {
    // Entry 0 is the default picture, so region 27 and above end up there.
    return REGION_ART[region < REGIONS ? region : 0];
}

Coord2u UiLoadingBackdropTextureSize(unsigned width, unsigned height) {
    return {PowerOfTwoAtLeast(width), PowerOfTwoAtLeast(height)};
}

void UiLoadingSetBackdrop(bool mapLoaded) {
    const FrameId frame = UiLoadingGetFrame();
    ASSERT(frame);
    // A repeated call must not leave two children with the same code.
    if (const FrameId old = FrameGetChild(frame, UI_LOADING_CHILD_BACKDROP))
        FrameDestroy(old);
    const FrameId backdrop = FrameCreate(frame, BACKDROP_STYLE, UI_LOADING_CHILD_BACKDROP, CtlImgProc, 0);
    // Below the bar and the texts, which use layers 1 and 2.
    FrameSetDepthLayer(backdrop, -1);
    FrameSetStateFlag4000(backdrop, false);
    CtlImgImage image = {};
    if (UiLoadingGetMission() != UI_LOADING_MISSION_NO_RENDER && mapLoaded) {
        const UiLoadingHooks& hooks = UiLoadingGetHooks();
        ASSERT_TEXT(hooks.mapIsCreated && hooks.mapIsCreated(), "MapIsCreated()");
        image.texture = RenderMap(&image);
    }
    // Also taken when the map render failed; RegionPicture overwrites all the fields that
    // RenderMap would have set.
    if (!image.texture)
        image.texture = RegionPicture(&image);
    FrameSendMsg(backdrop, CTL_IMG_MSG_SET_IMAGE, &image, nullptr);
    if (image.texture)
        HandleClose(HandleToRec(image.texture));
}
