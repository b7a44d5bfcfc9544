// The assist button of a player's line: a small amber key that selects the
// target the player called; the latest caller's names the assist key.
#include "base/rtl/handle.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grtexture.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/party/ptint.h"
#include "qm/ui/uihooks.h"

namespace {

// Draws a flat key face that brightens under the mouse and reports a click on button 0 to its
// parent as a button click. The face and edge are painted per invalidated layer, while the key's
// name is a child text frame. Two flags decide whether that name shows, one set by
// PT_ASSIST_MSG_LATEST and the other by the key lookup, so either may change first.
const unsigned CHILD_KEY = 0, KEY_ASSIST = 159;
const uint32_t FACE = 0xFFB87818, FACE_HOT = 0xFFE0A030, EDGE = 0xFF301808;
const unsigned LAYER_EDGE = 2;

class CPtAssist final : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameSetMouseFlags(m_frameId, FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_HOVER, 0);
        const FrameId key = FrameCreate(m_frameId, CTLTEXT_STYLE_ONE_LINE | CTLTEXT_STYLE_VCENTRE, CHILD_KEY,
                                        CtlTextProc, 0);
        FrameSetMouseFlags(key, 0, ~0u);
        FrameShow(key, false);
        // The child must exist by now, since OnKeyRemap writes the name into it.
        OnKeyRemap();
    }
    void OnKeyRemap() override {
        // The key bound to the assist command, or none.
        unsigned index = 0, osKey = 0;
        // The && runs left to right, so osKey is filled in before keyGetName reads it. With no
        // hook or no bound key the name is null.
        const wchar_t* name = UiGetHooks().keyGetName && FrameKeyToOsKey(KEY_ASSIST, &index, &osKey)
                                  ? UiGetHooks().keyGetName(osKey)
                                  : nullptr;
        m_hasKey = name && name[0];
        if (m_hasKey)
            CtlTextSetCodedText(FrameGetChild(m_frameId, CHILD_KEY), name);
        ShowKey();
    }
    void OnBuildContent(void* p1) override {
        const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
        if (!FrameIsInitialized())
            return;
        // The shift binds tighter than the &, so layer 2 tests bit value 4.
        if (build.invalidLayers & 1u << FRAME_LAYER_BACKGROUND) {
            HGrTexture face = GrTextureCreateSolid(FrameIsMouseOver(m_frameId) ? FACE_HOT : FACE);
            FrameAddTexture(m_frameId, build.frame, face, {0, 0}, {1, 1}, FRAME_LAYER_BACKGROUND);
            // A face is made for each background build, so its handle is closed here or one would
            // stay open per repaint.
            HandleCloseSafe(HandleToRec(face));
        }
        if (build.invalidLayers & 1u << LAYER_EDGE)
            FrameAddColorRect(m_frameId, build.frame, EDGE, 0xffffffff, LAYER_EDGE);
    }
    // The rebuild picks FACE or FACE_HOT.
    void OnMouseOver(void*) override { FrameInvalidateContent(m_frameId); }
    void OnMouseButton(void* p1) override {
        if (((const FrameMsgMouse*)p1)->button == 0)
            FrameNotify(m_frameId, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_KEY), {4, 0}, {l.clientWidth - 4, l.clientHeight});
    }
    void OnMeasure(void* p1) override { *((const FrameMsgMeasure*)p1)->result = {PT_ASSIST_WIDTH, PT_ASSIST_HEIGHT}; }
    int OnMessage(const FrameMsgHdr& hdr, void* p1) {
        if (hdr.msgId != PT_ASSIST_MSG_LATEST)
            return 0;
        // Only whether p1 is null counts; it is not dereferenced.
        m_latest = p1 != nullptr;
        ShowKey();
        return 1;
    }

private:
    void ShowKey() { FrameShow(FrameGetChild(m_frameId, CHILD_KEY), m_latest && m_hasKey); }

    bool m_latest = false, m_hasKey = false;
};

}  // namespace

int GmPartyAssistBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Extended messages reach the instance first, if there is one; those it does not take go on to
    // the common handler.
    if (hdr->msgId >= FRAME_MSG_EX && hdr->param && *hdr->param && ((CPtAssist*)*hdr->param)->OnMessage(*hdr, p1))
        return 0;
    return UiCtlInstanceProc<CPtAssist>(hdr, p1, p2);
}
