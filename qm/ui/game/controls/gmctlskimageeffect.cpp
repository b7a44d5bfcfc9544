// The skill icon control's overlays: each child draws one state of the
// skill over the icon from its art (a cell of a sheet), the adrenaline fill
// and the pending animation step through sixteen cells, the fill blinks as
// its decay runs out, the recharge clock wipes and tells the control when
// it has run out (the capture flash is the skill widgets').
#include <cmath>
#include <cstdlib>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grxform.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/controls/gmclock.h"
#include "qm/ui/game/controls/gmctlskimage.h"

namespace {

// Runs one overlay per child frame, with the child code given at creation deciding how it draws,
// ticks and reads its messages. Messages 70 and 71 and the frame ticks change the state kept in a
// heap block on the frame's parameter; for the sheet art a change invalidates the single layer,
// and the next build draws from that state. The recharge clock instead draws a model made by its
// clock object and gets ticks only once a time has been set. The adrenaline fill's decay is a
// small state machine of its own, advanced by the same ticks.
const unsigned LAYER = 0, LAYERS = 1u << LAYER;
const unsigned FRAMES = 16;
// Sixteen cells at a sixteenth of a second each make a loop of about one second.
const float FRAME_SECONDS = 1.0f / FRAMES;
const float BLINK_FROM = 4, BLINK_MIN = 1.0f / 16, BLINK_MAX = 1.0f / 3;
const float KEY_PIXELS = 24;

// An overlay's art: a sheet of equal cells, the cell it shows (or the first
// of an animation), by child code.
struct Art {
    unsigned code;
    unsigned file;
    Coord2u artDims;
    unsigned cell;
    unsigned image;
};
// The recharge clock has no row: ArtOf gives null for it, and Build handles it before looking at
// the art. Toggled-off and active share one sheet and differ only in the cell.
const Art ARTS[] = {
    {GM_SKILL_OVERLAY_TOGGLED_OFF, 157942, {64, 64}, 32, 3}, {GM_SKILL_OVERLAY_ADRENALINE, 143772, {256, 256}, 64, 0},
    {GM_SKILL_OVERLAY_DISALLOWED, 122685, {64, 64}, 64, 0},
    {GM_SKILL_OVERLAY_MARK, 265557, {64, 64}, 56, 0},        {GM_SKILL_OVERLAY_KEY, 143032, {128, 128}, 24, 0},
    {GM_SKILL_OVERLAY_HOVER, 144753, {64, 64}, 64, 0},       {GM_SKILL_OVERLAY_PENDING, 143774, {256, 256}, 64, 0},
    {GM_SKILL_OVERLAY_ACTIVE, 157942, {64, 64}, 32, 1},      {GM_SKILL_OVERLAY_READY, 143776, {64, 64}, 64, 0},
    {GM_SKILL_OVERLAY_DROP, 265562, {64, 64}, 56, 0},
};

struct Effect {
    FrameId frame;
    unsigned code;
    const Art* art;
    // The cell shown: the current step of an animation, or for the key label 22 when there is
    // nothing to draw.
    unsigned image;
    // Seconds since the last animation step, below FRAME_SECONDS between ticks.
    float phase;
    // The adrenaline fill.
    float fraction;
    GmSkillAdrenalineDecay decay;
    // The recharge clock.
    GmClock* clock;
    // Kept from one build to the next and closed when it is replaced or the overlay is destroyed.
    HGrModel model;
};

Effect* Get(const FrameMsgHdr* hdr) {
    return hdr->param ? (Effect*)*hdr->param : nullptr;
}

const Art* ArtOf(unsigned code) {
    for (const Art& art : ARTS)
        if (art.code == code)
            return &art;
    return nullptr;
}

Coord2u CellAt(const Art& art, unsigned image) {
    // In the key sheet 128 / 24 gives 5 cells a row, so image 7 is column 2 of row 1, at (48, 24).
    const unsigned perRow = art.artDims.x / art.cell;
    return {image % perRow * art.cell, image / perRow * art.cell};
}

void AddArt(const Effect* e, const FrameRect& rect, unsigned image, Coord2u size, Coord2u offset = {0, 0}) {
    const Coord2u at = CellAt(*e->art, image);
    FrameAddArtFile(e->frame, rect, UiArtPath(e->art->file).path, e->art->artDims,
                    {{at.x + offset.x, at.y + offset.y}, size, GR_TEXOP_BLEND_ALPHA, 0}, LAYER);
}

void Create(const FrameMsgHdr* hdr, unsigned code) {
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    Effect* e = new (ExeHeapAlloc(sizeof(Effect), 0, __FILE__, __LINE__)) Effect{};
    *hdr->param = (uintptr_t)e;
    e->frame = hdr->frameId;
    e->code = code;
    e->art = ArtOf(code);
    e->image = e->art ? e->art->image : 0;
    e->fraction = 1;
    e->decay = GmSkillAdrenalineDecay();
    switch (code) {
    case GM_SKILL_OVERLAY_ADRENALINE:
    case GM_SKILL_OVERLAY_PENDING:
        // A random start keeps neighbouring icons out of step.
        e->image = (unsigned)rand() % FRAMES;
        e->phase = (float)(rand() % 1000) / 1000 * FRAME_SECONDS;
        FrameRegisterBroadcast(e->frame, FRAME_MSG_TICK);
        break;
    case GM_SKILL_OVERLAY_RECHARGE: e->clock = new GmClock(0); break;
    case GM_SKILL_OVERLAY_KEY: e->image = GM_SKILL_KEY_IMAGE_NONE; break;
    default: break;
    }
}

void Destroy(const FrameMsgHdr* hdr) {
    Effect* e = Get(hdr);
    if (!e)
        return;
    if (e->model)
        GrModelClose(e->model);
    // Null for every code but the recharge clock, and deleting null does nothing.
    delete e->clock;
    ExeHeapFree(e);
    *hdr->param = 0;
}

void Build(Effect* e, const FrameMsgBuildContent& build) {
    if (!(build.invalidLayers & LAYERS))
        return;
    const FrameRect& r = build.frame;
    if (e->code == GM_SKILL_OVERLAY_RECHARGE) {
        // The overlay still holds the model of the last build, so it must be closed before the
        // pointer is overwritten.
        if (e->model)
            GrModelClose(e->model);
        const float rect[4] = {r.x0, r.y0, r.x1, r.y1};
        e->model = e->clock->CreateModel(rect);
        if (e->model)
            FrameAddModels(e->frame, 1, &e->model, LAYER);
        return;
    }
    // The test for 22 can stand for all codes: animation steps end at 15 and the fixed images in
    // ARTS are 0, 1 and 3.
    if (!e->art || e->image == GM_SKILL_KEY_IMAGE_NONE)
        return;
    const unsigned cell = e->art->cell;
    if (e->code != GM_SKILL_OVERLAY_ADRENALINE) {
        AddArt(e, r, e->image, {cell, cell});
        return;
    }
    // The fill: the image's first rows up to the fraction, one row stretched above.
    const float shown = e->decay.hidden ? 0 : e->fraction;
    // The fill grows from the bottom edge, y0. At a fraction of 0.25 a 64-row cell gives 16 rows,
    // taken from offset 48 and drawn over the lowest quarter, while row 0 is stretched over the
    // rest. Hidden counts as 0, so row 0 covers the whole icon; at 1 the stretched part is left
    // out.
    const float h = (r.y1 - r.y0) * shown;
    const unsigned rows = (unsigned)std::lround((float)cell * shown);
    if (r.y0 + h < r.y1)
        AddArt(e, {r.x0, r.y0 + h, r.x1, r.y1}, e->image, {cell, 1});
    if (rows)
        AddArt(e, {r.x0, r.y0, r.x1, r.y0 + h}, e->image, {cell, rows}, {0, cell - rows});
}

void Tick(Effect* e, float seconds) {
    if (e->code == GM_SKILL_OVERLAY_RECHARGE) {
        if (!e->clock->Advance(seconds)) {
            // Unregistering comes before the notice, so if the control answers with a new time,
            // the ticks registered for it are kept. Nothing touches the overlay after the notice.
            FrameUnregisterBroadcast(e->frame, FRAME_MSG_TICK);
            FrameNotify(e->frame, FRAME_NOTIFY_EX, 0, nullptr);
        }
        return;
    }
    e->phase += seconds;
    // At most one cell per tick, with the surplus time dropped: a tick of 0.2 s still moves one
    // cell, so slow frames slow the animation rather than skip cells.
    if (e->phase >= FRAME_SECONDS) {
        e->image = (e->image + 1) % FRAMES;
        e->phase = 0;
        FrameInvalidateLayers(e->frame, LAYERS);
    }
    if (e->code == GM_SKILL_OVERLAY_ADRENALINE && e->decay.Step(seconds))
        FrameInvalidateLayers(e->frame, LAYERS);
}

void Message(Effect* e, unsigned msg, void* p1) {
    switch (e->code) {
    case GM_SKILL_OVERLAY_ADRENALINE: {
        ASSERT(p1);
        // Both messages carry a float by pointer: 70 the filled fraction, clamped to 0..1, and 71
        // the seconds of decay.
        const float value = *(const float*)p1;
        if (msg == 70) {
            const float fraction = value < 0 ? 0 : value > 1 ? 1 : value;
            if (fraction != e->fraction) {
                e->fraction = fraction;
                FrameInvalidateLayers(e->frame, LAYERS);
            }
        } else if (msg == 71) {
            e->decay.Start(value);
            FrameInvalidateLayers(e->frame, LAYERS);
        }
        return;
    }
    case GM_SKILL_OVERLAY_KEY: {
        // The key slot travels in the pointer itself, so null is slot 0 and not a missing
        // parameter.
        const unsigned key = (unsigned)(uintptr_t)p1;
        ASSERT(key <= GM_CTL_SKILL_IMAGE_KEY_NONE);
        const unsigned image = GmCtlSkillImageKeyImage(key);
        if (msg == 70 && image != e->image) {
            e->image = image;
            FrameInvalidateLayers(e->frame, LAYERS);
        }
        return;
    }
    case GM_SKILL_OVERLAY_RECHARGE: {
        if (msg != 70)
            return;
        ASSERT(p1);
        const GmCtlSkillImageTime& t = *(const GmCtlSkillImageTime*)p1;
        // The clock counts up: 3 s remaining of 10 becomes 7 elapsed. More remaining than the
        // total, such as 12 of 10, starts at 0 instead of a negative time.
        const float elapsed = t.remaining >= t.total || !(t.total - t.remaining >= 0) ? 0 : t.total - t.remaining;
        e->clock->Set(elapsed, t.total > 0 ? t.total : 0);
        FrameRegisterBroadcast(e->frame, FRAME_MSG_TICK);
        return;
    }
    default: return;
    }
}

}  // namespace

void GmSkillAdrenalineDecay::Start(float seconds) {
    timer = seconds > 0 ? seconds : 0;
    // A timer of 10 waits until 4 s are left, while one of 2 blinks from its first step. An
    // infinite timer passes through and means no decay.
    nextBlink = timer < BLINK_FROM ? timer : BLINK_FROM;
    hidden = false;
}

bool GmSkillAdrenalineDecay::Step(float seconds) {
    // A timer that has run out stays at or below 0, so later steps change nothing and the fill
    // remains hidden until Start.
    if (!(timer > 0) || std::isinf(timer))
        return false;
    timer -= seconds;
    // The end forces the fill hidden, whichever half of a blink it was in.
    if (timer <= 0) {
        hidden = true;
        return true;
    }
    if (timer > nextBlink)
        return false;
    hidden = !hidden;
    // The gap to the next blink is an eighth of the time left, kept between 1/16 and 1/3 s: at 4 s
    // left 0.5 is cut to 1/3, at 2 s it is 0.25, and from 0.5 s down it stays 1/16.
    float step = timer / 8;
    step = step < BLINK_MIN ? BLINK_MIN : step > BLINK_MAX ? BLINK_MAX : step;
    nextBlink = timer - step > 0 ? timer - step : 0;
    return true;
}

int GmCtlSkillImageEffectProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    // At creation p1 points to the child code, which is fixed for the overlay's life.
    case FRAME_MSG_CREATE: Create(hdr, (unsigned)*(const uintptr_t*)p1); break;
    case FRAME_MSG_DESTROY: Destroy(hdr); break;
    case FRAME_MSG_BUILD_CONTENT:
        if (Effect* e = Get(hdr))
            Build(e, *(const FrameMsgBuildContent*)p1);
        return 0;
    case FRAME_MSG_TICK:
        if (Effect* e = Get(hdr))
            Tick(e, *(const float*)p1);
        return 0;
    case FRAME_MSG_MEASURE:
        // Only the key label has a size of its own; the others leave measuring to the base
        // procedure.
        if (const Effect* e = Get(hdr); e && e->code == GM_SKILL_OVERLAY_KEY) {
            const float side = KEY_PIXELS * FrameGetPixelSize();
            *((FrameMsgMeasure*)p1)->result = {side, side};
            return 0;
        }
        break;
    default:
        if (hdr->msgId == 70 || hdr->msgId == 71)
            if (Effect* e = Get(hdr)) {
                Message(e, hdr->msgId, p1);
                return 0;
            }
        break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
