// The slider.
#include "engine/controls/ctlslider.h"

#include <algorithm>
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctlinti.h"
#include "engine/gr/grxform.h"

namespace {

// Keeps the slider's place as a fraction of its range and turns presses, drags and arrow keys into
// changes of it. SetFraction makes those changes: it clamps, moves the knob and, if asked,
// notifies when the rounded value differs. Press either grabs the knob or sets a target, which the
// timer then approaches by one whole value at a time. Build stores the knob size and travel that
// the pointer code needs to turn a position into a fraction. Notifications can end the frame, so
// several steps check it before going on.
const unsigned TRACK_LAYER = 4, KNOB_LAYER = 5;
const unsigned STEP_TIMER = 0;
const float FIRST_STEP_SECONDS = 0.25f;
const unsigned KEY_DOWN = 28, KEY_LEFT = 29, KEY_RIGHT = 30, KEY_UP = 31;
const unsigned DRAGGING = 0x1;

struct Slider {
    ~Slider() { CloseKnob(); }

    unsigned flags = 0;
    // Distance from the knob's centre to the pointer along the axis, taken at the press and
    // subtracted during the drag.
    float grab = 0;
    FrameId frameId = 0;
    CtlSliderRange m_range = {0, 100};
    // A fraction from 0 to 1, not a value of the range; IntValue converts it. The target is the
    // same kind of fraction.
    float value = 0;
    float target = 0;
    float knobW = 0, knobH = 0;
    // Length left for the knob to move in, set by Build. It is 0 before the first build, and
    // FractionAt then answers 0.
    float travelX = 0, travelY = 0;
    HGrModel knob = nullptr;
    bool vertical = false;

    void CloseKnob() {
        if (knob)
            GrModelClose(knob);
        knob = nullptr;
    }
    // A range of one value has no steps: it counts as one, so nothing divides by zero.
    float Span() const { return (float)std::max<int64_t>((int64_t)m_range.max - m_range.min, 1); }
    // Rounds to the nearest whole value: in -10..10 a fraction of 0.26 gives 20 * 0.26 + 0.5 =
    // 5.7, cut to 5, so -5.
    int IntValue() const { return m_range.min + (int)(unsigned)(Span() * value + 0.5f); }
    float Travel() const { return vertical ? travelY : travelX; }
};

// The query goes to the slider's own frame, so a class on top can overwrite the numbers. HandleMsg
// has no case for it, and unanswered the defaults stay.
CtlSliderMetrics Metrics(FrameId id) {
    CtlSliderMetrics metrics = CTL_SLIDER_METRICS;
    FrameSendMsg(id, CTL_SLIDER_MSG_GET_METRICS, &metrics, nullptr);
    return metrics;
}

// A kept model is moved by its transform without a rebuild. Without a model the knob layer is
// invalidated instead, so that it is drawn anew.
void MoveKnob(Slider* s) {
    if (!s->knob) {
        FrameInvalidateLayers(s->frameId, 1u << KNOB_LAYER);
        return;
    }
    // Whole values only: the knob snaps.
    const float n = std::round(s->Span() * s->value);
    // With a span of 10, a fraction of 0.26 and a travel of 92, n is 3 and the offset 27.6.
    const float offset = n * s->Travel() / s->Span();
    GrTransformPush(GR_TRANSFORM_WORLD);
    // Starts from identity so that a transform already on the stack does not add to the offset;
    // the pop below restores it.
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, s->vertical ? Coord3f{0, offset, 0} : Coord3f{offset, 0, 0});
    GrModelSetWorldTransform(s->knob, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

void Build(const FrameMsgHdr* hdr, Slider* s, const FrameMsgBuildContent& msg) {
    const FrameId id = hdr->frameId;
    const CtlSliderMetrics m = Metrics(id);
    const float w = msg.frame.x1 - msg.frame.x0, h = msg.frame.y1 - msg.frame.y0;
    const float cx = w / 2, cy = h / 2;
    // Stored on each build, whichever layers are invalid, because hit testing and FractionAt
    // depend on the current size.
    s->knobW = m.knobWidth;
    s->knobH = m.knobHeight;
    s->travelX = w - m.knobWidth;
    s->travelY = h - m.knobHeight;
    if (msg.invalidLayers & 1u << KNOB_LAYER) {
        s->CloseKnob();
        // Built at the start of the travel, since MoveKnob adds the whole offset afterwards.
        const FrameRect knob = s->vertical ? FrameRect{cx - m.knobWidth / 2, 0, cx + m.knobWidth / 2, m.knobHeight}
                                           : FrameRect{0, cy - m.knobHeight / 2, m.knobWidth, cy + m.knobHeight / 2};
        FrameAddFill(id, CTL_SLIDER_FILL_KNOB, 0, knob, KNOB_LAYER, &s->knob);
        // With no model MoveKnob would invalidate the very layer being built here.
        if (s->knob)
            MoveKnob(s);
    }
    // The knob's fill request runs message handlers, so the frame is checked again before the
    // track is added.
    if ((msg.invalidLayers & 1u << TRACK_LAYER) && FrameIsValid(id)) {
        const FrameRect track = s->vertical ? FrameRect{cx - m.track / 2, 0, cx + m.track / 2, h}
                                            : FrameRect{0, cy - m.track / 2, w, cy + m.track / 2};
        FrameAddFill(id, CTL_SLIDER_FILL_TRACK, 0, track, TRACK_LAYER);
    }
}

void SetFraction(Slider* s, float x, bool notify) {
    x = std::clamp(x, 0.0f, 1.0f);
    if (x == s->value)
        return;
    // Read before the fraction changes, to tell whether the whole value moved. In 0..10, going
    // from 0.26 to 0.28 stays at 3 and sends nothing.
    const int old = s->IntValue();
    s->value = x;
    MoveKnob(s);
    if (notify && s->IntValue() != old)
        FrameNotify(s->frameId, CTL_SLIDER_NOTIFY_CHANGED, (uintptr_t)(intptr_t)s->IntValue(), nullptr);
}

float FractionAt(const Slider* s, FrameVec2 p) {
    const float travel = s->Travel();
    if (travel <= 0)
        return 0;
    // Half the knob is taken off because the fraction follows its centre: on a width of 100 with a
    // knob of 8, x = 50 gives 46 / 92 = 0.5.
    const float f = s->vertical ? (p.y - s->knobH / 2) / travel : (p.x - s->knobW / 2) / travel;
    return std::clamp(f, 0.0f, 1.0f);
}

// One step of n whole values towards the target; false when it would not come closer.
bool StepTowards(Slider* s, float n) {
    const float step = n / s->Span();
    const float next = s->value < s->target ? s->value + step : s->value - step;
    // Stops instead of swinging around the target: with a span of 100, 0.50 and a target of 0.504,
    // the next 0.51 is 0.006 away against 0.004 now, so no step is made.
    if (std::fabs(next - s->target) >= std::fabs(s->value - s->target))
        return false;
    SetFraction(s, next, true);
    return true;
}

// The pointer less the grab offset, along the axis.
FrameVec2 Grabbed(const Slider* s, const FrameMsgMouse& mouse) {
    return s->vertical ? FrameVec2{mouse.x, mouse.y - s->grab} : FrameVec2{mouse.x - s->grab, mouse.y};
}

void Press(Slider* s, const FrameMsgMouse& mouse) {
    const FrameId id = s->frameId;
    FrameNotify(id, CTL_SLIDER_NOTIFY_PRESSED, 0, nullptr);
    // The parent may have destroyed the slider while handling the notification, and s with it.
    if (!FrameIsValid(id))
        return;
    const float f = s->value;
    const FrameRect knob = s->vertical ? FrameRect{0, f * s->travelY, s->knobW, f * s->travelY + s->knobH}
                                       : FrameRect{f * s->travelX, 0, f * s->travelX + s->knobW, s->knobH};
    if (knob.x0 <= mouse.x && mouse.x < knob.x1 && knob.y0 <= mouse.y && mouse.y < knob.y1) {
        const FrameVec2 centre = {(knob.x0 + knob.x1) / 2, (knob.y0 + knob.y1) / 2};
        // Keeping the offset stops the knob from jumping to centre itself under the pointer.
        s->grab = s->vertical ? mouse.y - centre.y : mouse.x - centre.x;
        SetFraction(s, FractionAt(s, centre), true);
        s->flags |= DRAGGING;
        return;
    }
    // A press beside the knob steps once at once; holding it goes on after the first delay.
    s->target = FractionAt(s, {mouse.x, mouse.y});
    if (StepTowards(s, 1) && FrameIsValid(id))
        FrameSetTimer(id, STEP_TIMER, FIRST_STEP_SECONDS);
}

void Release(Slider* s, const FrameMsgMouse& mouse) {
    int value = s->IntValue();
    if (!(s->flags & DRAGGING)) {
        FrameKillTimer(s->frameId, STEP_TIMER);
    } else {
        const float f = FractionAt(s, Grabbed(s, mouse));
        value = s->m_range.min + (int)(unsigned)(s->Span() * f + 0.5f);
        // Settles the fraction on a whole value, 0.26 in 0..10 becoming 0.3. It does not notify,
        // as the release notification below carries the value.
        SetFraction(s, (float)(value - s->m_range.min) / s->Span(), false);
        s->flags &= ~DRAGGING;
    }
    FrameNotify(s->frameId, CTL_SLIDER_NOTIFY_RELEASED, (uintptr_t)(intptr_t)value, nullptr);
}

bool HandleMsg(const FrameMsgHdr* hdr, Slider* s, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_FILL: {
        const FrameMsgFill* fill = (const FrameMsgFill*)p1;
        if (fill->fill != CTL_SLIDER_FILL_TRACK && fill->fill != CTL_SLIDER_FILL_KNOB)
            return true;
        uint32_t colour = CTL_SLIDER_TRACK_COLOR;
        // A disabled slider draws its knob in the track's colour.
        if (fill->fill == CTL_SLIDER_FILL_KNOB && FrameIsEnabled(id))
            colour = CTL_SLIDER_KNOB_COLOR;
        CtlAddSolidQuad(id, fill->rect, colour, fill->layer, (HGrModel*)fill->model);
        return false;
    }
    case FRAME_MSG_BUILD_CONTENT: Build(hdr, s, *(const FrameMsgBuildContent*)p1); break;
    case FRAME_MSG_MOUSE_DOWN:
        if (((const FrameMsgMouse*)p1)->button == 0)
            Press(s, *(const FrameMsgMouse*)p1);
        break;
    case FRAME_MSG_TIMER:
        // Each successful step arms the next. The delay shrinks with the span, 0.01 seconds for
        // 0..100, so crossing the whole range takes about a second whatever its size.
        if (((const FrameMsgTimer*)p1)->code == STEP_TIMER && StepTowards(s, 1) && FrameIsValid(id))
            FrameSetTimer(id, STEP_TIMER, 1 / s->Span());
        break;
    case FRAME_MSG_MOUSE_MOVE: {
        const FrameMsgMouse* mouse = (const FrameMsgMouse*)p1;
        // A drag moves the knob directly, while a button held on the track just shifts the target
        // for the coming timer steps.
        if (s->flags & DRAGGING)
            SetFraction(s, FractionAt(s, Grabbed(s, *mouse)), true);
        else if (mouse->buttonState & 1)
            s->target = FractionAt(s, {mouse->x, mouse->y});
        break;
    }
    case FRAME_MSG_MOUSE_UP:
        if (((const FrameMsgMouse*)p1)->button == 0)
            Release(s, *(const FrameMsgMouse*)p1);
        break;
    case FRAME_MSG_KEY_DOWN: {
        const unsigned key = ((const FrameMsgKey*)p1)->key;
        // One whole value per key press; SetFraction clamps at the ends.
        if (key == KEY_DOWN || key == KEY_RIGHT)
            SetFraction(s, s->value + 1 / s->Span(), true);
        else if (key == KEY_LEFT || key == KEY_UP)
            SetFraction(s, s->value - 1 / s->Span(), true);
        break;
    }
    case FRAME_MSG_MEASURE: {
        const CtlSliderMetrics m = Metrics(id);
        // Subtracted in 64 bits so that a wide range does not overflow. With the default metrics
        // 0..100 asks for 100 * 16 * 0.5 = 800 along a horizontal slider.
        const float span = (float)((int64_t)s->m_range.max - s->m_range.min);
        const float across = s->vertical ? std::max(m.knobWidth, m.track) : std::max(m.knobHeight, m.track);
        const float along = span * across * 0.5f;
        *((const FrameMsgMeasure*)p1)->result = s->vertical ? FrameVec2{across, along} : FrameVec2{along, across};
        break;
    }
    case FRAME_MSG_TEXT_STYLE: FrameContentSizeChanged(id); break;
    case CTL_SLIDER_MSG_SET_RANGE:
        // The fraction is kept, so the whole value follows the new range: 0.5 reads 50 in 0..100
        // and 5 in 0..10.
        s->m_range = *(const CtlSliderRange*)p1;
        FrameInvalidateLayers(id, 1u << KNOB_LAYER);
        FrameContentSizeChanged(id);
        break;
    case CTL_SLIDER_MSG_SET_VALUE: {
        const int value = (int)(intptr_t)p1;
        ASSERT_TEXT(value >= s->m_range.min, "value >= m_range.min");
        ASSERT_TEXT(value <= s->m_range.max, "value <= m_range.max");
        // Values outside the range are ignored, not clamped. A value set by message sends no
        // change notification.
        if (value >= s->m_range.min && value <= s->m_range.max)
            SetFraction(s, (float)((int64_t)value - s->m_range.min) / s->Span(), false);
        break;
    }
    case CTL_SLIDER_MSG_GET_VALUE:
        ASSERT_TEXT(p2, "value");
        *(int*)p2 = s->IntValue();
        break;
    default: break;
    }
    return true;
}

void Create(const FrameMsgHdr* hdr, Slider* s, void* p1) {
    s->frameId = hdr->frameId;
    s->vertical = (hdr->styles & CTL_SLIDER_STYLE_VERT) != 0;
    // p1 points to the create parameter, itself a pointer; when that is null the range stays
    // 0..100.
    if (const CtlSliderRange* range = *(const CtlSliderRange* const*)p1)
        s->m_range = *range;
}

}  // namespace

int CtlSliderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    static const CtlRecordProcs<Slider> procs = {Create, HandleMsg};
    return CtlRecordProc(hdr, p1, p2, procs);
}

void CtlSliderSetRange(FrameId frameId, int min, int max) {
    // A local is enough, because the handler copies the range during the call.
    const CtlSliderRange range = {min, max};
    FrameSendMsg(frameId, CTL_SLIDER_MSG_SET_RANGE, (void*)&range, nullptr);
}

void CtlSliderSetValue(FrameId frameId, int value) {
    FrameSendMsg(frameId, CTL_SLIDER_MSG_SET_VALUE, (void*)(intptr_t)value, nullptr);
}

int CtlSliderGetValue(FrameId frameId) {
    return FrameAsk<int>(frameId, CTL_SLIDER_MSG_GET_VALUE);
}
