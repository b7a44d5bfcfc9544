// The guild services' texts and the selected service's detail on the
// add-service page: its name, its cost or the owned mark, and its
// description.
#include <algorithm>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/const/constguild.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/vendor/vendor.h"
#include "qm/ui/game/vendor/vnguild.h"

namespace {

// The codes serve as keys for FrameGetChild, so creation, layout and the setters must agree on
// them; their numeric order carries no meaning here.
enum : unsigned { CHILD_NAME = 2, CHILD_OWNED = 1, CHILD_COST = 4, CHILD_DESCRIPTION = 3 };
const unsigned TEXT_NONE = 100298, TEXT_OWNED = 981;
const float LINE = 18, GAP = 4, COST_W = 120;

// {name, description} by service; service 0 has none.
const unsigned SERVICE_TEXTS[CONST_GUILD_SERVICES][2] = {
    {TEXT_NONE, TEXT_NONE}, {986, 987},     {988, 989},     {990, 991},     {992, 993},
    {994, 995},             {996, 997},     {998, 999},     {1000, 1001},   {1002, 1003},
    {1004, 1005},           {1006, 1007},   {79112, 79113}, {79114, 79115}, {79116, 79117},
};

// The children are built once in OnCreate and then only updated: SetService fills the texts and
// the amount, SetOwned picks which of the two right-hand children shows. The window procedure
// below calls the same two setters when a message arrives.
class CVnGuildServiceDetail : public CUiCtl {
public:
    // The create parameter is a pointer to the caller's pointer, hence the double dereference. All
    // four children must exist before the setters run, because the setters look them up by code.
    void OnCreate(void* createParam) override {
        const VnGuildServiceCreate* create = *(const VnGuildServiceCreate* const*)createParam;
        ASSERT_TEXT(create, "msg.createParam");
        const FrameId name = FrameCreate(m_frameId, 0x20000, CHILD_NAME, CtlTextProc, 0, L"TxtName");
        FrameSendMsg(name, CTLTEXT_MSG_SET_COLOR, (void*)&VN_COLOUR_SELECTED, nullptr);
        CtlTextSetCodedText(FrameCreate(m_frameId, 0xa0100, CHILD_OWNED, CtlTextProc, 0, L"TxtOwned"),
                            TextEncodeId(TEXT_OWNED));
        FrameSetMouseFlags(FrameCreate(m_frameId, 0x20100, CHILD_COST, GmGoldProc, 0, L"Gold"), 0, ~0u);
        FrameCreate(m_frameId, 0x100, CHILD_DESCRIPTION, CtlTextProc, 0, L"TxtDescription");
        SetService(create->service);
        SetOwned(create->owned);
    }
    void OnMeasure(void* p1) override { *((const FrameMsgMeasure*)p1)->result = {300, 4 * LINE + GAP}; }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float w = std::max(0.0f, c.x1 - c.x0);
        // The rectangles are given as corner and size, with y growing upwards. In a client of 300
        // by 76 the name gets 180 by 18 at y 58, and the description gets the 54 units below the
        // gap.
        FrameSetRect(FrameGetChild(m_frameId, CHILD_NAME), {c.x0, c.y1 - LINE}, {std::max(0.0f, w - COST_W), LINE});
        // The owned mark and the cost take the same rectangle, which works because SetOwned shows
        // one and hides the other.
        for (unsigned code : {CHILD_OWNED, CHILD_COST})
            FrameSetRect(FrameGetChild(m_frameId, code), {c.x1 - COST_W, c.y1 - LINE}, {COST_W, LINE});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_DESCRIPTION), {c.x0, c.y0}, {w, std::max(0.0f, c.y1 - c.y0 - LINE - GAP)});
    }
    void SetOwned(bool owned) {
        FrameShow(FrameGetChild(m_frameId, CHILD_OWNED), owned);
        FrameShow(FrameGetChild(m_frameId, CHILD_COST), !owned);
    }
    void SetService(unsigned service) {
        // An out-of-range service keeps the previous detail on the page, and a repeated one does
        // no work. The check also protects the table index below.
        if (service == m_service || service >= CONST_GUILD_SERVICES)
            return;
        m_service = service;
        CtlTextSetCodedText(FrameGetChild(m_frameId, CHILD_NAME), TextEncodeId(VnGuildServiceName(service)));
        CtlTextSetCodedText(FrameGetChild(m_frameId, CHILD_DESCRIPTION), TextEncodeId(SERVICE_TEXTS[service][1]));
        FrameSendMsg(FrameGetChild(m_frameId, CHILD_COST), GMGOLD_MSG_SET_AMOUNT,
                     (void*)(uintptr_t)ConstGuildGetServiceCost(service), nullptr);
    }

private:
    // Starts one past the last valid service, so the first valid SetService, even for service 0,
    // differs from it and fills the children.
    unsigned m_service = CONST_GUILD_SERVICES;
};

}  // namespace

// Gives a text id, not a text. Service 12 yields 79112; service 0 and anything out of range yield
// TEXT_NONE, so callers need no range check of their own.
unsigned VnGuildServiceName(unsigned service) {
    return service < CONST_GUILD_SERVICES ? SERVICE_TEXTS[service][0] : TEXT_NONE;
}

int VnGuildServiceProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    // The flag travels in the pointer itself: any non-null p1 means owned.
    case VN_GUILD_SERVICE_MSG_OWNED: UiCtlInstance::Ptr<CVnGuildServiceDetail>(*hdr)->SetOwned(p1 != nullptr); return 0;
    case VN_GUILD_SERVICE_MSG_SERVICE:
        UiCtlInstance::Ptr<CVnGuildServiceDetail>(*hdr)->SetService((unsigned)(uintptr_t)p1);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnGuildServiceDetail>(hdr, p1, p2);
}
