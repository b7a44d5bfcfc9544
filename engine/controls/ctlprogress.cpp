// The progress bar.
#include "engine/controls/ctlprogress.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/rtlmath.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlinti.h"
#include "engine/gr/grxform.h"

namespace {

const unsigned TEXT_BIT = 1u << FRAME_LAYER_TEXT;
const unsigned BAR_BIT = 1u << CTL_PROGRESS_BAR_LAYER;
const float TEXT_MIN_LINES = 0.85f;
const unsigned TEXT_LAYOUT = FRAME_TEXT_CENTRE | FRAME_TEXT_VCENTRE | FRAME_TEXT_ONE_LINE;
const float HALF_PI = 1.5707963f;

struct Progress {
    FrameId frameId = 0;
    unsigned curr = 0;
    unsigned max = 100;
    float incrementsPerSecond = 0;
    float accumulated = 0;
    CCtlCaption caption;
    TArray<wchar_t> display{0x80};

    const wchar_t* Display() const { return display.Count() ? display.Ptr() : L""; }
};

unsigned ValueParts(unsigned styles) {
    return styles & CTL_PROGRESS_AUTO_TEXT_STYLE_MASK ? CTL_PROGRESS_PART_BAR | CTL_PROGRESS_PART_TEXT
                                                      : CTL_PROGRESS_PART_BAR;
}

void Invalidate(FrameId id, unsigned parts) {
    FrameSendMsg(id, CTL_PROGRESS_MSG_INVALIDATE, (void*)(uintptr_t)parts, nullptr);
}

void Format(const FrameMsgHdr* hdr, Progress* bar) {
    wchar_t text[64];
    if (hdr->styles & CTL_PROGRESS_STYLE_AUTO_PERCENT) {
        // An empty range shows nothing done rather than dividing by zero.
        const unsigned percent = bar->max ? (unsigned)((uint64_t)bar->curr * 100 / bar->max) : 0;
        StrPrintf(text, 64, L"%u%%", percent);
    } else {
        StrPrintf(text, 64, L"%u / %u", bar->curr, bar->max);
    }
    bar->display.Assign(text, StrLen(text) + 1);
}

void Build(const FrameMsgHdr* hdr, Progress* bar, const FrameMsgBuildContent& msg) {
    if (hdr->styles & CTL_PROGRESS_AUTO_TEXT_STYLE_MASK)
        Format(hdr, bar);
    const wchar_t* text = StrLen(bar->Display()) ? bar->Display() : nullptr;
    CtlProgressDraw draw = {msg.invalidLayers, msg.frame, msg.client, msg.clickElement, bar->curr, bar->max, text};
    FrameSendMsg(hdr->frameId, CTL_PROGRESS_MSG_DRAW, &draw, nullptr);
}

void Draw(FrameId id, const CtlProgressDraw& draw) {
    const bool vertical = CtlProgressRectIsVertical(draw.rect);
    if (draw.invalidLayers & BAR_BIT) {
        const float fraction = draw.max ? (float)draw.current / (float)draw.max : 0;
        FrameRect rect = draw.rect;
        if (vertical)
            CtlProgressRotateRect(&rect);
        const FrameRect fill = {rect.x0, rect.y0, rect.x0 + (rect.x1 - rect.x0) * fraction, rect.y1};
        HGrModel model = nullptr;
        FrameAddFill(id, CTL_PROGRESS_FILL_BAR, 0, fill, CTL_PROGRESS_BAR_LAYER, &model);
        if (model) {
            if (vertical)
                CtlProgressDrawMarkers(1, &model);
            GrModelClose(model);
        }
    }
    if (!FrameIsValid(id) || !(draw.invalidLayers & TEXT_BIT) || !draw.text || vertical)
        return;
    if (draw.rect.y1 - draw.rect.y0 >= TEXT_MIN_LINES * FrameGetFontHeight(id))
        FrameSendTextMsg(id, CTL_PROGRESS_MSG_ADD_TEXT, draw.text, TEXT_LAYOUT, draw.rect, FRAME_TEXT_STYLE_DEFAULT,
                         0, 0, 0, nullptr);
}

void Tick(const FrameMsgHdr* hdr, Progress* bar, float elapsed) {
    const FrameId id = hdr->frameId;
    if (bar->incrementsPerSecond == 0)
        return;
    if (bar->curr > bar->max) {
        bar->incrementsPerSecond = 0;
        FrameNotify(id, CTL_PROGRESS_NOTIFY_DONE, 0, nullptr);
        return;
    }
    const float rate = std::fabs(bar->incrementsPerSecond);
    bar->accumulated += elapsed;
    const float steps = std::floor(rate * bar->accumulated);
    if (steps > 0) {
        bar->accumulated -= steps / rate;
        const unsigned n = steps >= 4294967295.0f ? 0xFFFFFFFF : (unsigned)steps;
        if (bar->incrementsPerSecond > 0)
            bar->curr += std::min(n, bar->max - bar->curr);
        else
            bar->curr -= std::min(n, bar->curr);
        Invalidate(id, ValueParts(hdr->styles));
    }
    // The end it is moving towards: a bar at its maximum may still run down.
    if (bar->incrementsPerSecond > 0 ? bar->curr == bar->max : bar->curr == 0) {
        bar->incrementsPerSecond = 0;
        FrameNotify(id, CTL_PROGRESS_NOTIFY_DONE, 0, nullptr);
    }
}

void SetValue(const FrameMsgHdr* hdr, unsigned* field, unsigned value) {
    if (*field == value)
        return;
    *field = value;
    Invalidate(hdr->frameId, ValueParts(hdr->styles));
}

void SetCaption(const FrameMsgHdr* hdr, Progress* bar, const wchar_t coded[]) {
    const FrameId id = hdr->frameId;
    ASSERT_TEXT(!FrameTestStyles(id, CTL_PROGRESS_AUTO_TEXT_STYLE_MASK),
                "!FrameTestStyles(m_frameId, CTL_PROGRESS_AUTO_TEXT_STYLE_MASK)");
    if (!coded) {
        bar->caption.Clear();
        bar->display.Clear();
        Invalidate(id, CTL_PROGRESS_PART_TEXT);
        return;
    }
    if (bar->caption.IsCoded() && StrCmp(bar->caption.Coded(), coded) == 0)
        return;
    bar->caption.SetCoded(id, coded, 0);
}

bool HandleMsg(const FrameMsgHdr* hdr, Progress* bar, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    const unsigned value = (unsigned)(uintptr_t)p1;
    switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: Build(hdr, bar, *(const FrameMsgBuildContent*)p1); break;
    case FRAME_MSG_TICK: Tick(hdr, bar, ((const float*)p1)[0]); break;
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure* measure = (const FrameMsgMeasure*)p1;
        *measure->result = {measure->innerWidth, 1.5f * FrameGetFontHeight(id)};
        break;
    }
    case FRAME_MSG_TEXT_STYLE:
        Invalidate(id, ValueParts(hdr->styles));
        Invalidate(id, CTL_PROGRESS_PART_TEXT);
        FrameContentSizeChanged(id);
        break;
    case FRAME_MSG_UI_SCALE: bar->caption.Redecode(id, 0); break;
    case FRAME_MSG_TEXT_READY: {
        const wchar_t* text = ((const FrameMsgTextReady*)p1)->text;
        bar->caption.Decoded(text);
        bar->display.Assign(text, StrLen(text) + 1);
        Invalidate(id, CTL_PROGRESS_PART_TEXT);
        break;
    }
    case CTL_PROGRESS_MSG_GET_CURRENT:
        ASSERT_TEXT(p2, "curr");
        *(unsigned*)p2 = bar->curr;
        break;
    case CTL_PROGRESS_MSG_GET_MAX:
        ASSERT_TEXT(p2, "max");
        *(unsigned*)p2 = bar->max;
        break;
    case CTL_PROGRESS_MSG_SET_CURRENT: SetValue(hdr, &bar->curr, value); break;
    case CTL_PROGRESS_MSG_SET_RATE: {
        ASSERT_TEXT(p1, "incrementsPerSecond");
        const float rate = *(const float*)p1;
        if (rate != bar->incrementsPerSecond) {
            bar->incrementsPerSecond = rate;
            bar->accumulated = 0;
            FrameRegisterBroadcast(id, FRAME_MSG_TICK);
        }
        break;
    }
    case CTL_PROGRESS_MSG_SET_MAX: SetValue(hdr, &bar->max, value); break;
    case CTL_PROGRESS_MSG_SET_PERCENT:
        SetValue(hdr, &bar->curr, (unsigned)((uint64_t)bar->max * value / 100));
        break;
    case CTL_PROGRESS_MSG_SET_CAPTION: SetCaption(hdr, bar, (const wchar_t*)p1); break;
    case CTL_PROGRESS_MSG_ADD_TEXT: FrameAddTextEx(id, *(const FrameMsgText*)p1); break;
    case CTL_PROGRESS_MSG_DRAW: Draw(id, *(const CtlProgressDraw*)p1); break;
    case CTL_PROGRESS_MSG_INVALIDATE: {
        unsigned layers = 0;
        if (value & CTL_PROGRESS_PART_BAR)
            layers |= BAR_BIT;
        if (value & CTL_PROGRESS_PART_TEXT)
            layers |= TEXT_BIT;
        FrameInvalidateLayers(id, layers);
        break;
    }
    default: break;
    }
    return true;
}

void Create(const FrameMsgHdr* hdr, Progress* bar, void*) {
    bar->frameId = hdr->frameId;
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
    FrameRegisterBroadcast(hdr->frameId, FRAME_MSG_UI_SCALE);
}

}  // namespace

int CtlProgressProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    static const CtlRecordProcs<Progress> procs = {Create, HandleMsg};
    return CtlRecordProc(hdr, p1, p2, procs);
}

void CtlProgressSetRate(FrameId frameId, float incrementsPerSecond) {
    FrameSendMsg(frameId, CTL_PROGRESS_MSG_SET_RATE, &incrementsPerSecond, nullptr);
}

bool CtlProgressRectIsVertical(const FrameRect& rect) {
    ASSERT_TEXT(MathRectIsValid(&rect.x0), "MathRectIsValid(rect)");
    return rect.y1 - rect.y0 > rect.x1 - rect.x0;
}

void CtlProgressRotateRect(FrameRect* rect) {
    ASSERT_TEXT(rect, "rect");
    ASSERT_TEXT(CtlProgressRectIsVertical(*rect), "CtlProgressRectIsVertical(*rect)");
    *rect = {rect->y0, -rect->x1, rect->y1, -rect->x0};
}

void CtlProgressDrawMarkers(unsigned count, const HGrModel models[]) {
    for (unsigned i = 0; i < count; ++i) {
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        // (x, y) -> (-y, x): the quarter turn back.
        GrTransformRotate(GR_TRANSFORM_WORLD, -HALF_PI, {0, 0, 1});
        GrModelSetWorldTransform(models[i], 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
}
