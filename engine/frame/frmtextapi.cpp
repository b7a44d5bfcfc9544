// Text for the controls: laid out into their own lists, measured, or passed
// to a frame as a text message.
#include "base/rtl/str.h"
#include "engine/frame/frmdrawi.h"
#include "engine/frame/frmtexti.h"

// Checks the frame and the text, then hands the work on. Building and measuring both run
// FrTextLayout: one collects models in the caller's list, the other reads the bounds and turns
// them into a size. The third way lays nothing out but packs the same arguments into a message for
// the frame's own handler. A null text or a failed frame check gives zero, with no layout run and
// no message sent.
unsigned FrameBuildText(FrameId frameId, const wchar_t text[], unsigned layoutFlags, const FrameRect& rect,
                        unsigned style, unsigned effect, uint32_t colour, TArray<HGrModel>* outList) {
    ASSERT(frameId);
    ASSERT_TEXT(text, "text");
    ASSERT_TEXT(outList, "outList");
    if (!FrameFromId(frameId) || !text || !outList)
        return 0;
    return FrTextLayout(frameId, text, StrLen(text), rect, layoutFlags, style, effect, colour, nullptr, outList);
}

FrameVec2 FrameMeasureText(FrameId frameId, const wchar_t text[], unsigned layoutFlags, const FrameRect& rect,
                           unsigned style, FrameTextParams* params, unsigned effect) {
    ASSERT(frameId);
    ASSERT_TEXT(text, "text");
    if (!FrameFromId(frameId) || !text)
        return {0, 0};
    FrameRect bounds;
    // Works on a copy, so adding the bounds flag leaves the caller's flags as they were, while
    // results still go out through the caller's pointers.
    FrameTextParams measure = {};
    if (params)
        measure = *params;
    if (!(measure.flags & FRAME_TEXT_PARAM_BOUNDS) || !measure.bounds)
        measure.bounds = &bounds;
    measure.flags |= FRAME_TEXT_PARAM_BOUNDS;
    FrTextLayout(frameId, text, StrLen(text), rect, layoutFlags, style, effect, 0, &measure, nullptr);
    const FrameRect& b = *measure.bounds;
    if (!(b.x1 > b.x0) || !(b.y1 > b.y0))
        return {0, 0};
    return {b.x1 - b.x0, b.y1 - b.y0};
}

int FrameSendTextMsg(FrameId frameId, unsigned msgId, const wchar_t text[], unsigned layoutFlags,
                     const FrameRect& rect, unsigned style, unsigned effect, uint32_t colour, uintptr_t userData,
                     TArray<HGrModel>* outList) {
    ASSERT(frameId);
    ASSERT_TEXT(msgId >= FRAME_MSG_EX, "msgId >= FRAME_MSG_EX");
    ASSERT_TEXT(text, "text");
    if (!frameId || msgId < FRAME_MSG_EX || !text)
        return 0;
    FrameMsgText msg = {text, layoutFlags, rect, style, effect, colour, userData, outList};
    return FrameSendMsg(frameId, msgId, &msg, nullptr);
}
