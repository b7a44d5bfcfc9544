// The pages that are not built yet and the unguilded content: each shows
// its title text (the create parameter) as a line of what it will hold.
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/guild/guildint.h"

namespace {

const unsigned TEXT_INVITATIONS = 534;

class CGuildPlaceholder : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const uintptr_t text = createParam ? *(const uintptr_t*)createParam : 0;
        FrameCreate(m_frameId, 0x300, 0, CtlTextProc, (uintptr_t)TextEncodeId(text ? (unsigned)text : TEXT_INVITATIONS),
                    L"Text");
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const FrameId text = FrameGetChild(m_frameId, 0);
        const FrameVec2 s = FrameMeasure(text, {l.clientWidth - 16, 0});
        FrameSetRect(text, {8, l.clientHeight - 8 - s.y}, {l.clientWidth - 16, s.y});
    }
};

}  // namespace

int GuildPlaceholderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    return UiCtlInstanceProc<CGuildPlaceholder>(hdr, p1, p2);
}
