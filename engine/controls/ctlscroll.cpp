// The scroll bar.
#include "engine/controls/ctlscroll.h"

#include <algorithm>
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/rtlmath.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlinti.h"

namespace {

const unsigned TRACK_LAYER = 4, THUMB_LAYER = 5;
const unsigned REPEAT_TIMER = 0;
const float REPEAT_FIRST = 0.5f, REPEAT_NEXT = 0.1f;
const float SMOOTH_SECONDS = 0.25f;
const float MIN_THUMB = 32;
const unsigned KEY_PAGE_DOWN = 26, KEY_PAGE_UP = 27, KEY_DOWN = 28, KEY_LEFT = 29, KEY_RIGHT = 30, KEY_UP = 31;

struct SmoothScroll {
    int delta;
    float elapsed;
};

struct ScrollBar {
    ~ScrollBar() { StopSmooth(); }

    unsigned element = CTL_SCROLL_NONE;
    FrameId frameId = 0;
    float width = 0, height = 0;
    float press = 0;  // along the axis, as s
    unsigned page = 0;
    int position = 0;
    CtlScrollRange range = {0, 0};
    bool horizontal = false;
    SmoothScroll* smooth = nullptr;
    float grab = 0;

    int64_t Count() const { return (int64_t)range.max - range.min + 1; }
    bool Scrolls() const { return page < Count(); }
    int Clamp(int64_t pos) const {
        if (!Scrolls())
            return range.min;
        return (int)std::clamp<int64_t>(pos, range.min, range.max - (int64_t)page + 1);
    }
    // Units from the near end of the track for a position, and back.
    int64_t Steps(unsigned styles, int64_t pos) const {
        return styles & CTL_SCROLL_STYLE_REVERSE ? (int64_t)range.max - page + 1 - pos : pos - range.min;
    }
    int64_t PositionOf(unsigned styles, int64_t steps) const {
        return styles & CTL_SCROLL_STYLE_REVERSE ? (int64_t)range.max - page + 1 - steps : range.min + steps;
    }
    void StopSmooth() {
        CtlDelete(smooth);
        smooth = nullptr;
    }
};

struct Geometry {
    float len, arrow, track, thumb, unit;
};

float Thickness(const ScrollBar* bar) {
    return bar->horizontal ? bar->height : bar->width;
}

CtlScrollMetrics Metrics(FrameId frameId) {
    CtlScrollMetrics metrics = {0, 0};
    FrameSendMsg(frameId, CTL_SCROLL_MSG_GET_METRICS, &metrics, nullptr);
    return metrics;
}

Geometry GetGeometry(const ScrollBar* bar) {
    Geometry g;
    g.len = bar->horizontal ? bar->width : bar->height;
    const CtlScrollMetrics metrics = Metrics(bar->frameId);
    g.arrow = std::fmin(metrics.arrowLength ? metrics.arrowLength : Thickness(bar), g.len / 2);
    g.track = g.len - 2 * g.arrow;
    if (bar->Scrolls()) {
        const float count = (float)bar->Count();
        g.thumb = g.track * (float)bar->page / count;
        if (g.thumb < MIN_THUMB)
            g.thumb = std::fmin(g.track * 0.5f, MIN_THUMB);
        g.unit = (g.track - g.thumb) / (count - (float)bar->page);
    } else {
        g.thumb = g.track;
        g.unit = 0;
    }
    return g;
}

float ThumbStart(const ScrollBar* bar, unsigned styles, const Geometry& g) {
    if (bar->element == CTL_SCROLL_THUMB)
        return std::clamp(bar->press - bar->grab, g.arrow, std::fmax(g.len - g.arrow - g.thumb, g.arrow));
    return g.arrow + g.unit * (float)bar->Steps(styles, bar->position);
}

// The position a thumb held at press coordinate s stands for.
int DragPosition(const ScrollBar* bar, unsigned styles, const Geometry& g) {
    const float start = ThumbStart(bar, styles, g);
    const int64_t steps = g.unit ? MathRoundToInt((start - g.arrow) / g.unit) : 0;
    return bar->Clamp(bar->PositionOf(styles, steps));
}

unsigned HitTest(ScrollBar* bar, unsigned styles, float s) {
    const Geometry g = GetGeometry(bar);
    if (s < 0 || s > g.len)
        return CTL_SCROLL_NONE;
    if (s < g.arrow)
        return CTL_SCROLL_NEAR_ARROW;
    if (s > g.len - g.arrow)
        return CTL_SCROLL_FAR_ARROW;
    const float start = ThumbStart(bar, styles, g);
    if (s < start)
        return CTL_SCROLL_TRACK_BEFORE;
    if (s > start + g.thumb)
        return CTL_SCROLL_TRACK_AFTER;
    bar->grab = s - start;
    return CTL_SCROLL_THUMB;
}

// A pointer position in the frame along the axis, from the near end.
float AxisCoordinate(const ScrollBar* bar, const FrameMsgMouse& mouse) {
    return bar->horizontal ? mouse.x : bar->height - mouse.y;
}

unsigned Reversed(unsigned styles, unsigned code) {
    if (!(styles & CTL_SCROLL_STYLE_REVERSE))
        return code;
    static const unsigned swapped[] = {0, 0, 0, 0, 0, 0, 7, 6, 9, 8};
    return swapped[code];
}

void Act(ScrollBar* bar, unsigned styles) {
    unsigned code = 0;
    switch (bar->element) {
    case CTL_SCROLL_FAR_ARROW: code = CTL_SCROLL_NOTIFY_LINE_FORWARD; break;
    case CTL_SCROLL_NEAR_ARROW: code = CTL_SCROLL_NOTIFY_LINE_BACK; break;
    case CTL_SCROLL_TRACK_AFTER: code = CTL_SCROLL_NOTIFY_PAGE_FORWARD; break;
    case CTL_SCROLL_TRACK_BEFORE: code = CTL_SCROLL_NOTIFY_PAGE_BACK; break;
    default: ASSERT_TEXT(false, "No valid case for switch variable 'm_element'"); return;
    }
    // A held track part stops once the thumb, moved by the owner, reaches the pointer.
    const unsigned element = bar->element;
    if (HitTest(bar, styles, bar->press) == element)
        FrameNotify(bar->frameId, Reversed(styles, code), 0, nullptr);
}

void SetPosition(ScrollBar* bar, int64_t position) {
    bar->position = bar->Clamp(position);
    FrameInvalidateLayers(bar->frameId, 1u << THUMB_LAYER);
}

void Build(const FrameMsgHdr* hdr, ScrollBar* bar, const FrameMsgBuildContent& msg) {
    bar->width = msg.frame.x1 - msg.frame.x0;
    bar->height = msg.frame.y1 - msg.frame.y0;
    const Geometry g = GetGeometry(bar);
    const float thickness = Thickness(bar);
    // From s along the axis to the frame's rectangle.
    auto span = [&](float s0, float s1) -> FrameRect {
        if (bar->horizontal)
            return {s0, 0, s1, thickness};
        return {0, bar->height - s1, thickness, bar->height - s0};
    };
    auto fill = [&](unsigned word, float s0, float s1, unsigned layer) {
        if (s1 > s0 && thickness > 0 && FrameIsValid(hdr->frameId))
            FrameAddFill(hdr->frameId, word, 0, span(s0, s1), layer);
    };
    const bool arrowsOnly = hdr->styles & CTL_SCROLL_STYLE_ARROWS_ONLY;
    if ((msg.invalidLayers & 1u << THUMB_LAYER) && !arrowsOnly) {
        const float start = ThumbStart(bar, hdr->styles, g);
        fill(CTL_SCROLL_FILL_THUMB, start, start + g.thumb, THUMB_LAYER);
    }
    if (msg.invalidLayers & 1u << TRACK_LAYER) {
        if (!arrowsOnly)
            fill(CTL_SCROLL_FILL_TRACK, g.arrow, g.len - g.arrow, TRACK_LAYER);
        fill(CTL_SCROLL_FILL_NEAR_ARROW, 0, g.arrow, TRACK_LAYER);
        fill(CTL_SCROLL_FILL_FAR_ARROW, g.len - g.arrow, g.len, TRACK_LAYER);
    }
}

void Tick(ScrollBar* bar, float elapsed) {
    if (!bar->smooth) {
        FrameUnregisterBroadcast(bar->frameId, FRAME_MSG_TICK);
        return;
    }
    SmoothScroll* smooth = bar->smooth;
    auto eased = [](float e) { return 1 - (1 - 4 * e) * (1 - 4 * e); };
    const float before = eased(smooth->elapsed);
    smooth->elapsed = std::fmin(smooth->elapsed + elapsed, SMOOTH_SECONDS);
    const float after = eased(smooth->elapsed);
    // The shares are rounded as they add up, so that together they make the delta.
    const int step = MathRoundToInt(after * (float)smooth->delta) - MathRoundToInt(before * (float)smooth->delta);
    const bool done = smooth->elapsed >= SMOOTH_SECONDS;
    if (done)
        bar->StopSmooth();
    FrameNotify(bar->frameId, CTL_SCROLL_NOTIFY_POSITION, (uintptr_t)(intptr_t)bar->Clamp((int64_t)bar->position + step),
                nullptr);
}

void ShowRange(ScrollBar* bar, const CtlScrollRange& range) {
    const bool before = range.min < bar->position;
    const bool after = (int64_t)bar->position + bar->page < range.max;
    if (before == after)
        return;
    int64_t target = range.min;
    if (before != ((int64_t)bar->page >= (int64_t)range.max - range.min))
        target = (int64_t)range.max - bar->page;
    FrameNotify(bar->frameId, CTL_SCROLL_NOTIFY_POSITION, (uintptr_t)(intptr_t)bar->Clamp(target), nullptr);
}

unsigned KeyCode(unsigned key) {
    switch (key) {
    case KEY_PAGE_DOWN: return CTL_SCROLL_NOTIFY_PAGE_FORWARD;
    case KEY_PAGE_UP: return CTL_SCROLL_NOTIFY_PAGE_BACK;
    case KEY_DOWN:
    case KEY_RIGHT: return CTL_SCROLL_NOTIFY_LINE_FORWARD;
    case KEY_LEFT:
    case KEY_UP: return CTL_SCROLL_NOTIFY_LINE_BACK;
    default: return 0;
    }
}

// Returns false when the message is not passed on.
bool HandleMsg(const FrameMsgHdr* hdr, ScrollBar* bar, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_FILL: {
        const FrameMsgFill* fill = (const FrameMsgFill*)p1;
        static const uint32_t colours[] = {0, CTL_SCROLL_ARROW_COLOR, CTL_SCROLL_ARROW_COLOR, CTL_SCROLL_TRACK_COLOR,
                                           CTL_SCROLL_THUMB_COLOR};
        if (fill->fill < 1 || fill->fill > 4)
            return true;
        CtlAddSolidQuad(id, fill->rect, colours[fill->fill], fill->layer);
        return false;
    }
    case FRAME_MSG_BUILD_CONTENT: Build(hdr, bar, *(const FrameMsgBuildContent*)p1); break;
    case FRAME_MSG_KEY_DOWN:
        if (const unsigned code = KeyCode(((const FrameMsgKey*)p1)->key))
            FrameNotify(id, Reversed(hdr->styles, code), 0, nullptr);
        break;
    case FRAME_MSG_MOUSE_DOWN: {
        const FrameMsgMouse* mouse = (const FrameMsgMouse*)p1;
        if (mouse->buttonState != 1)
            break;
        bar->StopSmooth();
        bar->press = AxisCoordinate(bar, *mouse);
        bar->element = HitTest(bar, hdr->styles, bar->press);
        FrameInvalidateContent(id);
        if (bar->element >= CTL_SCROLL_FAR_ARROW && bar->element <= CTL_SCROLL_TRACK_BEFORE) {
            Act(bar, hdr->styles);
            if (FrameIsValid(id))
                FrameSetTimer(id, REPEAT_TIMER, REPEAT_FIRST);
        }
        break;
    }
    case FRAME_MSG_MOUSE_MOVE: {
        const FrameMsgMouse* mouse = (const FrameMsgMouse*)p1;
        if (!(mouse->buttonState & 1))
            break;
        if (bar->element != CTL_SCROLL_THUMB) {
            bar->press = AxisCoordinate(bar, *mouse);
            break;
        }
        const Geometry g = GetGeometry(bar);
        const int before = DragPosition(bar, hdr->styles, g);
        bar->press = AxisCoordinate(bar, *mouse);
        const int after = DragPosition(bar, hdr->styles, g);
        if (after != before)
            FrameNotify(id, CTL_SCROLL_NOTIFY_POSITION, (uintptr_t)(intptr_t)after, nullptr);
        if (FrameIsValid(id))
            FrameInvalidateLayers(id, 1u << THUMB_LAYER);
        break;
    }
    case FRAME_MSG_MOUSE_UP:
        if (((const FrameMsgMouse*)p1)->button == 0) {
            bar->element = CTL_SCROLL_NONE;
            FrameInvalidateContent(id);
            FrameKillTimer(id, REPEAT_TIMER);
        }
        break;
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure* measure = (const FrameMsgMeasure*)p1;
        const CtlScrollMetrics metrics = Metrics(id);
        const float thickness = metrics.thickness ? metrics.thickness : CTL_SCROLL_THICKNESS;
        float length = metrics.arrowLength ? 2 * metrics.arrowLength : CTL_SCROLL_ARROWS_LENGTH;
        if (!(hdr->styles & CTL_SCROLL_STYLE_ARROWS_ONLY))
            length = std::fmax(length, bar->horizontal ? measure->innerWidth : measure->innerHeight);
        *measure->result = bar->horizontal ? FrameVec2{length, thickness} : FrameVec2{thickness, length};
        break;
    }
    case FRAME_MSG_TIMER:
        if (((const FrameMsgTimer*)p1)->code == REPEAT_TIMER && bar->element != CTL_SCROLL_NONE) {
            Act(bar, hdr->styles);
            if (FrameIsValid(id))
                FrameSetTimer(id, REPEAT_TIMER, REPEAT_NEXT);
        }
        break;
    case FRAME_MSG_TICK: Tick(bar, ((const float*)p1)[0]); break;
    case CTL_SCROLL_MSG_GET_ELEMENT:
        ASSERT_TEXT(p2, "element");
        if (p2)
            *(unsigned*)p2 = bar->element;
        break;
    case CTL_SCROLL_MSG_GET_PAGE:
        ASSERT_TEXT(p2, "size");
        if (p2)
            *(unsigned*)p2 = bar->page;
        break;
    case CTL_SCROLL_MSG_GET_POSITION:
        ASSERT_TEXT(p2, "pos");
        if (p2)
            *(int*)p2 = bar->position;
        break;
    case CTL_SCROLL_MSG_GET_RANGE:
        ASSERT_TEXT(p2, "range");
        if (p2)
            *(CtlScrollRange*)p2 = bar->range;
        break;
    case CTL_SCROLL_MSG_SMOOTH:
        bar->StopSmooth();
        bar->smooth = CtlNew(SmoothScroll, SmoothScroll{(int)(intptr_t)p1, 0});
        FrameRegisterBroadcast(id, FRAME_MSG_TICK);
        break;
    case CTL_SCROLL_MSG_SHOW_RANGE: {
        const CtlScrollRange* range = (const CtlScrollRange*)p1;
        ASSERT_TEXT(range->max >= range->min, "range.max >= range.min");
        ShowRange(bar, *range);
        break;
    }
    case CTL_SCROLL_MSG_SET_PAGE: {
        const unsigned page = (unsigned)(uintptr_t)p1;
        bar->page = page < 2 ? 1 : page;
        SetPosition(bar, bar->position);
        break;
    }
    case CTL_SCROLL_MSG_SET_POSITION: SetPosition(bar, (int)(intptr_t)p1); break;
    case CTL_SCROLL_MSG_SET_RANGE: {
        const CtlScrollRange* range = (const CtlScrollRange*)p1;
        ASSERT_TEXT(range->max >= range->min, "range.max >= range.min");
        if (range->max < range->min)
            break;
        bar->range = *range;
        SetPosition(bar, bar->position);
        break;
    }
    default: break;
    }
    return true;
}

void Create(const FrameMsgHdr* hdr, ScrollBar* bar, void*) {
    bar->frameId = hdr->frameId;
    bar->horizontal = (hdr->styles & CTL_SCROLL_STYLE_HORZ) != 0;
}

}  // namespace

int CtlScrollProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    static const CtlRecordProcs<ScrollBar> procs = {Create, HandleMsg};
    return CtlRecordProc(hdr, p1, p2, procs);
}

CtlScrollRange CtlScrollGetRange(FrameId frameId) {
    return FrameAsk<CtlScrollRange>(frameId, CTL_SCROLL_MSG_GET_RANGE);
}

bool CtlScrollIsNeeded(FrameId frameId) {
    const CtlScrollRange range = CtlScrollGetRange(frameId);
    return CtlSendMsg72Out(frameId) < (int64_t)range.max - range.min + 1;
}
