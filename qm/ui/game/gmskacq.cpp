// The skill acquisition dialogs' shared pieces.
#include "qm/ui/game/gmskacq.h"

#include <algorithm>

#include "engine/controls/ctlbtn.h"
#include "engine/text/text.h"
#include "qm/const/constchar.h"
#include "qm/ui/controls/uictldlg.h"

// Places the frames and builds the texts that the dialogs here have in common. The functions hold
// no state: each works on the dialog, rectangle or buffer passed in, and a caller lays the buttons
// first and then uses what is left of the rectangle.
void GmSkAcqCenter(FrameId dialog, FrameVec2 size) {
    FrameVec2 parent;
    FrameGetGeometry(FrameGetParent(dialog), nullptr, &parent, nullptr, nullptr);
    const FrameVec2 offset = {std::max(0.0f, (parent.x - size.x) / 2), std::max(0.0f, (parent.y - size.y) / 2)};
    FrameSetAnchoredRect(dialog, offset, size, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM);
}

FrameId GmSkAcqButton(FrameId dialog, unsigned style, unsigned childCode, unsigned text) {
    const FrameId button = FrameCreate(dialog, style, childCode, UiCtlBtnProc, 0);
    // The button is created without a text, which is then set in a separate call.
    CtlBtnSetCodedText(button, TextEncodeId(text));
    return button;
}

// The second button sits at the right edge and the first directly to its left: with a right edge
// of 400 and a width of 90 they start at 310 and 220.
void GmSkAcqLayButtons(FrameId dialog, unsigned first, unsigned second, float width, FrameRect* rect) {
    const float right = rect->x1, bottom = rect->y0;
    FrameSetRect(FrameGetChild(dialog, second), {right - width, bottom}, {width, GM_SKACQ_BUTTON_HEIGHT});
    FrameSetRect(FrameGetChild(dialog, first), {right - 2 * width, bottom}, {width, GM_SKACQ_BUTTON_HEIGHT});
    // The rectangle is also an output: its bottom rises above the buttons, but never past its top,
    // so a low one ends up empty, not inverted.
    rect->y0 = std::min(rect->y1, rect->y0 + GM_SKACQ_BUTTON_HEIGHT);
}

const wchar_t* GmSkAcqProfessionText(TArray<wchar_t>* buffer, unsigned oneText, unsigned twoText, unsigned primary,
                                     unsigned secondary) {
    // A secondary of 0, out of range or equal to the primary counts as none, and the text for one
    // profession is used.
    const bool two = secondary && secondary < CHAR_PROFESSIONS && secondary != primary;
    TArray<wchar_t> first, second;
    TextBufferEncodeId(&first, ConstCharGetProfessionName(primary < CHAR_PROFESSIONS ? primary : 0));
    if (two)
        TextBufferEncodeId(&second, ConstCharGetProfessionName(secondary));
    // The parameters point into first and second, so both buffers must outlive the encoding calls
    // below.
    const TextParam params[] = {
        {TEXT_PARAM_SEGMENT1, 0, first.Ptr()}, {two ? TEXT_PARAM_SEGMENT1 + 1 : 0, 0, two ? second.Ptr() : nullptr}, {}};
    if (!two) {
        const TextParam one[] = {params[0], {}};
        return TextBufferEncodeParams(buffer, oneText, one);
    }
    return TextBufferEncodeParams(buffer, twoText, params);
}

bool GmSkAcqCampaignOwned(unsigned) {
    return true;
}
