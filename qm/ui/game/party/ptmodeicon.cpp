// A stance button's icon: the stance's picture at the right of the button,
// lit while the button is checked, from an image list the icons share while
// any lives. It takes no clicks; the button under it does.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctldef.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmimglist.h"
#include "qm/char/cli/charcliparty.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/party/ptint.h"

namespace {

const unsigned ART_MODE_ICONS = 0x10384A0;  // 2 images a stance, 32 x 32, on a 128 x 64 page
const Coord2u IMAGE = {32, 32}, ART = {128, 64};

HFrameImageList s_icons;
unsigned s_instances;

class CPtModeIcon final : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        m_mode = createParam ? (unsigned)*(const uintptr_t*)createParam : 0;
        ASSERT_TEXT(m_mode < CHAR_AI_MODES, "m_aiMode < CHAR_AI_MODES");
        FrameSetMouseFlags(m_frameId, 0, ~0u);
        if (s_instances++ == 0)
            s_icons = FrameImageListCreate({GR_FORMAT_ARGB8888, GR_TEXOP_BLEND_ALPHA, 0}, IMAGE, ART,
                                           UiArtPath(ART_MODE_ICONS).path, PT_MODE_ICON_IMAGES);
    }
    void OnDestroy() override {
        ASSERT_TEXT(s_instances, "s_icons");
        if (--s_instances == 0) {
            HandleCloseSafe(HandleToRec(s_icons));
            s_icons = nullptr;
        }
    }
    void OnBuildContent(void* p1) override {
        const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
        if (!s_icons || !(build.invalidLayers & 1u << FRAME_LAYER_BACKGROUND))
            return;
        const bool lit = CtlSendMsg72Out(FrameGetParent(m_frameId)) != 0;
        FrameAddImage(m_frameId, build.frame, s_icons, PtModeIconImage(m_mode, lit), FRAME_LAYER_BACKGROUND);
    }

private:
    unsigned m_mode = 0;
};

}  // namespace

unsigned PtModeIconImage(unsigned mode, bool lit) {
    ASSERT_TEXT(mode < CHAR_AI_MODES, "m_aiMode < AI_MODE_ICONS");
    return 2 * mode + (lit ? 1 : 0);
}

int GmPartyModeIconProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return UiCtlInstanceProc<CPtModeIcon>(hdr, p1, p2);
}
