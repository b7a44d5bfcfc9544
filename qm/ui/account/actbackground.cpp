// The account pages' background: one of two art files across a band along
// the page's top, recoloured by the page's parameter. The art is shared by
// name (and a clone shares its texels), so every recolouring is made once on
// a copy of its own and kept while the class is registered.
#include <algorithm>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grtexture.h"
#include "qm/ui/account/actformint.h"
#include "qm/ui/controls/uictldlg.h"

namespace {

// Over the page's own fill (the background layer), under its children.
const unsigned ART_PLAIN = 191398, ART_BANNER = 191400, LAYER = 1;
const float BAND_HEIGHT = 380, RIGHT_SHORT = 8;
const Coord2u ART_SIZE = {512, 512};
const uint32_t ART_FLAGS = GR_TEXTURE_NO_LOD_REDUCTION | GR_TEXTURE_NO_MIPMAPS | GR_TEXTURE_ENABLE_MODIFICATION;

HGrTexture s_tinted[ACT_BACKGROUND_ROWS];

HGrTexture Tinted(unsigned row) {
    ASSERT(row < ACT_BACKGROUND_ROWS);
    if (!s_tinted[row] && FrameIsInitialized()) {  // art needs the device
        // The copy is made once the file has come, then recoloured.
        HGrTexture shared = GrTextureCreateFromFile(UiArtPath(row >= 3 ? ART_BANNER : ART_PLAIN).path, ART_FLAGS);
        HGrTexture copy = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, ART_SIZE, 0, ART_FLAGS);
        GrTextureCopy(copy, {0, 0}, shared, 0);
        HandleClose(HandleToRec(shared));
        const ActBackgroundAdjust adjust = ActBackgroundGetAdjust(row);
        if (adjust.hue != 0 || adjust.saturation != 1)
            GrTextureAdjustColor(copy, 0, 1, adjust.hue, adjust.saturation, 1);
        s_tinted[row] = copy;
    }
    return s_tinted[row];
}

void Build(const FrameMsgHdr* hdr, const FrameMsgBuildContent& build) {
    if (!(build.invalidLayers & 1u << LAYER))
        return;
    const float w = build.frame.x1 - RIGHT_SHORT, h = build.frame.y1;
    if (w <= 0 || h <= 0)
        return;
    HGrTexture texture = Tinted(ActBackgroundGetRow(hdr->flags));
    if (!texture)
        return;
    // A page lower than the band shows the band's top part.
    const float y0 = std::max(0.0f, h - BAND_HEIGHT);
    FrameAddTexture(hdr->frameId, {0, y0, w, h}, texture, {0, 0}, {1, (h - y0) / BAND_HEIGHT}, LAYER);
}

}  // namespace

unsigned ActBackgroundGetRow(unsigned param) {
    return (param & 1) * 3 + (param & 4 ? 1 : param & 8 ? 2 : 0);
}

ActBackgroundAdjust ActBackgroundGetAdjust(unsigned row) {
    static const ActBackgroundAdjust ROWS[ACT_BACKGROUND_ROWS] = {{0.0f, 1.0f}, {-3.0f, 1.0f}, {-1.6f, 0.46f},
                                                                  {0.0f, 1.0f}, {-3.0f, 1.0f}, {-2.5f, 1.0f}};
    ASSERT_TEXT(row < std::size(ROWS), "row < arrsize(s_adjustments)");
    return row < std::size(ROWS) ? ROWS[row] : ROWS[0];
}

void ActBackgroundPush(FrameId page, unsigned param) {
    FramePushClass(page, ActPageBackgroundProc, param);
}

int ActPageBackgroundProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_EXIT:
        for (HGrTexture& texture : s_tinted) {
            if (texture)
                HandleClose(HandleToRec(texture));
            texture = nullptr;
        }
        break;
    case FRAME_MSG_BUILD_CONTENT: Build(hdr, *(const FrameMsgBuildContent*)p1); break;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
