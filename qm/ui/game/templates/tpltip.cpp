// The template tip (a stored template's summary in tip style, shown over the
// template list's entry) and the wait frame a template list shows while its
// store is not ready.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/templates/templates.h"

namespace {

const unsigned TIP_SUMMARY_STYLES = 0x2280;
// The edge is counted on both sides, so a measured tip is 320 + 2 * 6 = 332 wide, and the layout
// takes the same 12 off again.
const float TIP_WIDTH = 320, TIP_EDGE = 6;

// Asks for the summary's height at the width the layout will later give it, so both must use the
// same constants; with no child the result is just the edges, 12 high.
FrameVec2 TipSize(FrameId tip) {
    const FrameId summary = FrameGetChild(tip, 0);
    return {TIP_WIDTH + 2 * TIP_EDGE, (summary ? GmTemplatesSummaryHeight(summary, TIP_WIDTH) : 0) + 2 * TIP_EDGE};
}

}  // namespace

// Create and layout do their own part and then go on to the base proc; measure returns at once, so
// the base never handles it.
int GmTemplatesTipProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId frame = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = UiCtlTipProc; return 0;
    case FRAME_MSG_CREATE: {
        // p1 points at the create parameter, which itself holds the struct's address, hence the
        // extra dereference.
        const GmTemplatesTipCreate* create = (const GmTemplatesTipCreate*)*(const uintptr_t*)p1;
        ASSERT_TEXT(create && create->templateId, "createParam.templateId");
        FrameSetMouseFlags(frame, 0, ~0u);
        // Made under code 0, by which measuring and layout find it.
        const FrameId summary = FrameCreate(frame, TIP_SUMMARY_STYLES, 0, GmTemplatesSummaryProc, 0);
        // The ids travel as values inside the pointer argument, not as addresses.
        FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_AGENT, (void*)(uintptr_t)create->agent, nullptr);
        FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_TEMPLATE, (void*)(uintptr_t)create->templateId, nullptr);
        break;
    }
    case FRAME_MSG_MEASURE: *((const FrameMsgMeasure*)p1)->result = TipSize(frame); return 0;
    case FRAME_MSG_LAYOUT: {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        // The second argument is a size, not a corner: a client from 0 to 332 puts the summary at
        // 6, 320 wide.
        if (const FrameId summary = FrameGetChild(frame, 0))
            FrameSetRect(summary, {c.x0 + TIP_EDGE, c.y0 + TIP_EDGE},
                         {c.x1 - c.x0 - 2 * TIP_EDGE, c.y1 - c.y0 - 2 * TIP_EDGE});
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Only checks and logs its parameters at creation, keeping none of them; measuring and layout are
// left to the base proc.
int GmTemplatesWaitProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = UiCtlTipProc; return 0;
    case FRAME_MSG_CREATE: {
        const GmTemplatesWaitCreate* create = (const GmTemplatesWaitCreate*)*(const uintptr_t*)p1;
        ASSERT_TEXT(create, "msg.createParam");
        ASSERT_TEXT(create->type < ACCOUNT_TEMPLATE_TYPES, "m_templateType < ACCOUNT_TEMPLATE_TYPES");
        ASSERT_TEXT(create->waitType < TEMPLATES_WAIT_TYPES, "m_waitType < TEMPLATES_WAIT_TYPES");
        // A panel of its own, with no text: the list takes it away when the store is ready.
        LogPrintf(LOG_INFO, "Templates: waiting for the store of type %u", create->type);
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
