/*
 * Runs three small frame widgets (a skill stat, an entry highlight and a timed flash) and works
 * out which stats a skill card shows. Each widget is a message procedure whose state is a heap
 * record held in the frame's param slot: the create message makes it, the destroy message frees
 * it, and the messages between look it up first. Stat numbers go through one formatter that picks
 * a field of the skill's constant data by stat type and encodes it as coded text.
 */
#include "qm/ui/game/controls/gmctlskwidget.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/log.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/text/coded.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uiart.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/controls/gmctlskimage.h"

namespace {

const unsigned TEXT_NUMBER = 4, TEXT_MINUS = 5, TEXT_HEALTH = 858, TEXT_MISSING = 3;
const uint32_t SKILLFLAG_COST = 0x1;
const unsigned ADRENALINE_STRIKE = 25;
const unsigned STAT_ART = 9131, STAT_CELL = 16;
const Coord2u STAT_ART_DIMS = {128, 32};
const unsigned STAT_CHILD_NUMBER = 1;
const unsigned CAPTURE_ART = 85012, CAPTURE_LAYER = 4;
const float PI = 3.14159265358979f;
const unsigned TEXT_EMPTY = 1;
const wchar_t FRACTIONS[4] = {0, 0x00BC, 0x00BD, 0x00BE};

// Indexed by stat type, so the rows must keep the order of the type numbers: type 3, energy, takes
// icon 1 and tip text 907.
const GmCtlSkillStatRow STATS[GM_CTL_SKILL_STAT_TYPES] = {
    {8, 3}, {4, 905}, {5, 906}, {1, 907}, {7, 73188}, {2, 910}, {3, 908}, {0, 909}, {6, 3}, {10, 3},
};

const wchar_t* Number(TArray<wchar_t>* out, unsigned id, uint32_t value) {
    const TextParam p[] = {{TEXT_PARAM_NUM1, value, nullptr}, {}};
    return TextBufferEncodeParams(out, id, p);
}

// The number is encoded as a text of its own, then set into the outer text as a segment: a
// sacrifice of 10 becomes the number text for 10 inside TEXT_HEALTH.
const wchar_t* Nested(TArray<wchar_t>* out, unsigned id, uint32_t value) {
    TArray<wchar_t> inner;
    Number(&inner, TEXT_NUMBER, value);
    const TextParam p[] = {{TEXT_PARAM_SEGMENT1, 0, inner.Ptr()}, {}};
    return TextBufferEncodeParams(out, id, p);
}

// The slot holds the record's address as an integer. The result is null when the message brings no
// slot or the slot is zero, as after Free, so callers test it.
template <class T>
T* Record(const FrameMsgHdr* hdr) {
    return hdr->param ? (T*)*hdr->param : nullptr;
}

template <class T>
T* Make(const FrameMsgHdr* hdr, const T& value) {
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    T* r = new (ExeHeapAlloc(sizeof(T), 0, __FILE__, __LINE__)) T(value);
    *hdr->param = (uintptr_t)r;
    return r;
}

// Gives the memory back without running a destructor, so record types must stay plain data.
// Zeroing the slot makes later messages find no record instead of a freed one.
template <class T>
void Free(const FrameMsgHdr* hdr) {
    if (T* r = Record<T>(hdr)) {
        ExeHeapFree(r);
        *hdr->param = 0;
    }
}

struct Stat {
    FrameId frame;
    SkillId skill;
    unsigned type;
};

struct Selection {
    FrameId frame;
    unsigned flags;  // bit 0 highlighted, bit 1 selected
};

struct Capture {
    FrameId frame;
    float elapsed;
};

void StatCreate(const FrameMsgHdr* hdr, const GmCtlSkillStatCreate* create) {
    ASSERT_TEXT(create, "createParam");
    ASSERT(create->type < GM_CTL_SKILL_STAT_TYPES);
    Stat* s = Make(hdr, Stat{hdr->frameId, create->skill, create->type});
    FrameSetMouseFlags(s->frame, FRAME_MOUSE_HOVER, 0xFFFFFFFF);
    TArray<wchar_t> number, tip;
    // The same formatted number serves as the child's text and as the segment in the tip, so the
    // two agree.
    GmCtlSkillStatFormat(s->skill, s->type, &number);
    const FrameId text = FrameCreate(s->frame, 0x88300, STAT_CHILD_NUMBER, CtlTextProc, 0);
    FrameSetMouseFlags(text, 0, 0xFFFFFFFF);
    CtlTextSetCodedText(text, number.Ptr());
    const TextParam p[] = {{TEXT_PARAM_SEGMENT1, 0, number.Ptr()}, {}};
    TextBufferEncodeParams(&tip, GmCtlSkillStatGetRow(s->type).tipTextId, p);
    FrameSetTip(s->frame, 0, UiTipTextProc, tip.Ptr(), (unsigned)(tip.Count() * sizeof(wchar_t)));
}

void StatLayout(const Stat* s, const FrameMsgLayout& layout) {
    // The icon stands at the right, the number to its left, 2 lower.
    const float icon = STAT_CELL * FrameGetPixelSize();
    const FrameId text = FrameGetChild(s->frame, STAT_CHILD_NUMBER);
    // The number is measured in the width the icon leaves. With a pixel size of 1, a client width
    // of 60 and a text 20 wide, it has 44 to fit in and starts at 24, ending where the icon
    // begins.
    const FrameVec2 size = FrameMeasure(text, {layout.clientWidth - icon, layout.clientHeight});
    FrameSetRect(text, {layout.clientWidth - icon - size.x, (layout.clientHeight - size.y) / 2 - 2 * FrameGetPixelSize()},
                 size);
}

void StatBuild(const Stat* s, const FrameMsgBuildContent& build) {
    if (!(build.invalidLayers & 1))
        return;
    const float icon = STAT_CELL * FrameGetPixelSize();
    const float y = (build.frame.y1 - icon) / 2;
    const unsigned image = GmCtlSkillStatGetRow(s->type).icon;
    // The sheet has 128 / 16 = 8 cells to a row: icon 10 lies in column 2 of row 1, at (32, 16).
    const Coord2u at = {image % (STAT_ART_DIMS.x / STAT_CELL) * STAT_CELL, image / (STAT_ART_DIMS.x / STAT_CELL) * STAT_CELL};
    FrameAddArtFile(s->frame, {build.frame.x1 - icon, y, build.frame.x1, y + icon}, UiArtPath(STAT_ART).path,
                    STAT_ART_DIMS, {at, {STAT_CELL, STAT_CELL}, GR_TEXOP_BLEND_ALPHA, 0}, 0);
}

void CaptureBuild(const Capture* c, const FrameMsgBuildContent& build) {
    // Tests bit 4. The tick invalidates this same layer and the art is added to it, so the three
    // uses must change together.
    if (!(build.invalidLayers & 1u << CAPTURE_LAYER))
        return;
    GmSkillCaptureGroup groups[3];
    GmCtlSkillCaptureGroups(c->elapsed, groups);
    const float w = build.frame.x1, h = build.frame.y1, side = 0.8f * (w + h) / 2;
    // The star grows and fades; the art stands upright (the frames' quads do not turn).
    const float half = side * groups[0].scale / 2;
    FrameAddArtFile(c->frame, {w / 2 - half, h / 2 - half, w / 2 + half, h / 2 + half}, UiArtPath(CAPTURE_ART).path,
                    {64, 64}, {{0, 0}, {64, 64}, GR_TEXOP_BLEND_ALPHA, 0}, CAPTURE_LAYER);
}

}  // namespace

GmCtlSkillStatRow GmCtlSkillStatGetRow(unsigned type) {
    ASSERT(type < GM_CTL_SKILL_STAT_TYPES);
    return STATS[type];
}

GmSkillQuarters GmSkillGetQuarters(float value) {
    ASSERT_TEXT(value >= 0, "value >= 0");
    uint32_t q = (uint32_t)std::nearbyint(4 * (double)value);  // an exact half to the even neighbour
    // A small positive value must not show as nothing: 0.1 gives 0.4, rounds to 0 and is raised to
    // one quarter. Only 0 itself stays 0.
    if (!q && value > 0)
        q = 1;
    return {q / 4, q % 4};
}

// 1.5 becomes the number 1 followed by the half sign, and 0.75 the fraction alone. Without a whole
// part the buffer starts from TEXT_EMPTY, to which the fraction is appended; a value of 0 leaves
// just that.
const wchar_t* GmSkillFormatQuarters(float value, TArray<wchar_t>* buffer) {
    const GmSkillQuarters q = GmSkillGetQuarters(value);
    if (q.whole)
        Number(buffer, TEXT_NUMBER, q.whole);
    else
        TextBufferEncodeId(buffer, TEXT_EMPTY);
    if (q.quarter) {
        const wchar_t fraction[2] = {FRACTIONS[q.quarter], 0};
        TextBufferAppendCoded(buffer, TextEncodeLiteral(fraction));
    }
    return buffer->Ptr();
}

// Adding 24 before the integer division rounds up: 80 gives 104 / 25 = 4, 75 gives 99 / 25 = 3,
// and 0 stays 0.
uint32_t GmCtlSkillStatAdrenalineStrikes(uint32_t adrenaline) {
    return (adrenaline + ADRENALINE_STRIKE - 1) / ADRENALINE_STRIKE;
}

// The type alone decides what is read, and nothing here checks that the skill has that stat;
// GmCtlSkillCardStats makes that choice. Types 0 and 8 have no case and get TEXT_MISSING.
const wchar_t* GmCtlSkillStatFormat(SkillId skill, unsigned type, TArray<wchar_t>* buffer) {
    ASSERT(type < GM_CTL_SKILL_STAT_TYPES);
    const ConstSkill& s = ConstSkillGetData(skill);
    switch (type) {
    case GM_CTL_SKILL_STAT_ADRENALINE: return Number(buffer, TEXT_NUMBER, GmCtlSkillStatAdrenalineStrikes(s.adrenaline));
    // The energy costs' table is not in the client's constants yet: the index is shown.
    case GM_CTL_SKILL_STAT_ENERGY: return Number(buffer, TEXT_NUMBER, s.energyIndex);
    case GM_CTL_SKILL_STAT_SACRIFICE: return Nested(buffer, TEXT_HEALTH, s.healthSacrifice);
    case GM_CTL_SKILL_STAT_ACTIVATION: return GmSkillFormatQuarters(s.activationSeconds, buffer);
    case GM_CTL_SKILL_STAT_RECHARGE: return Number(buffer, TEXT_NUMBER, s.rechargeSeconds);
    case GM_CTL_SKILL_STAT_UPKEEP: return Number(buffer, TEXT_MINUS, 1);
    case GM_CTL_SKILL_STAT_COST: return Number(buffer, TEXT_NUMBER, s.cost);
    case 2: return Nested(buffer, TEXT_HEALTH, 5);
    default: return TextBufferEncodeId(buffer, TEXT_MISSING);
    }
}

// The places are fixed, and a missing stat leaves a gap instead of moving the others up: energy
// index 5, no activation, recharge 8 and nothing for the last place give {3, 0, 6, 0}.
void GmCtlSkillCardStats(SkillId skill, unsigned types[GM_CTL_SKILL_CARD_STATS]) {
    for (unsigned i = 0; i < GM_CTL_SKILL_CARD_STATS; ++i)
        types[i] = GM_CTL_SKILL_STAT_NONE;
    // Skill 0 keeps four empty places, and its record is not looked up.
    if (!skill)
        return;
    const ConstSkill& s = ConstSkillGetData(skill);
    const bool upkeep = s.upkeep == GM_SKILL_UPKEEP_ENERGY;
    if ((s.energyIndex && s.adrenaline) || (upkeep && s.healthSacrifice))
        LogPrintf(LOG_WARNING, "SkillCard: skill %u has two costs of one place; the first is shown", skill);
    types[0] = s.energyIndex ? GM_CTL_SKILL_STAT_ENERGY : s.adrenaline ? GM_CTL_SKILL_STAT_ADRENALINE : GM_CTL_SKILL_STAT_NONE;
    types[1] = s.activationSeconds != 0 ? GM_CTL_SKILL_STAT_ACTIVATION : GM_CTL_SKILL_STAT_NONE;
    // CONST_SKILL_RECHARGE_NONE is a marker in the seconds field; let through, it would be shown
    // as a time.
    types[2] = s.rechargeSeconds && s.rechargeSeconds != CONST_SKILL_RECHARGE_NONE ? GM_CTL_SKILL_STAT_RECHARGE
                                                                                   : GM_CTL_SKILL_STAT_NONE;
    // The order is the priority. The cost byte comes last and also needs its flag bit, so a
    // nonzero byte alone shows nothing.
    types[3] = upkeep                                  ? GM_CTL_SKILL_STAT_UPKEEP
               : s.healthSacrifice                     ? GM_CTL_SKILL_STAT_SACRIFICE
               : s.cost && (s.flags & SKILLFLAG_COST) ? GM_CTL_SKILL_STAT_COST
                                                       : GM_CTL_SKILL_STAT_NONE;
}

// At 0.15 s t is 0.05 and the result 0.5; from 0.3 to 2.7 s it is 1; at 2.85 s it is back at 0.5.
// The last line keeps rounding, or a negative time, from giving less than 0.
float GmCtlSkillCaptureBrightness(float elapsed) {
    const float t = elapsed / GM_SKILL_CAPTURE_SECONDS < 1 ? elapsed / GM_SKILL_CAPTURE_SECONDS : 1;
    const float a = t <= 0.1f ? t / 0.1f : t <= 0.9f ? 1 : 1 - (t - 0.9f) / 0.1f;
    return a > 0 ? a : 0;
}

// At 1.5 s t is 0.5 and the scales are 0.875, 0.875 and 1.125; the second group's angle runs
// against the other two. Past the end the values stay at those of t = 1.
void GmCtlSkillCaptureGroups(float elapsed, GmSkillCaptureGroup groups[3]) {
    const float t = elapsed / GM_SKILL_CAPTURE_SECONDS < 1 ? elapsed / GM_SKILL_CAPTURE_SECONDS : 1;
    groups[0] = {1 - 0.25f * t, t * PI};
    groups[1] = {1 - 0.25f * t, -0.6f * t * PI};
    groups[2] = {1.5f * (0.5f + 0.5f * (1 - t)), 0.5f * t * PI};
}

int GmCtlSkillStatProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: StatCreate(hdr, (const GmCtlSkillStatCreate*)*(const uintptr_t*)p1); break;
    case FRAME_MSG_DESTROY: Free<Stat>(hdr); break;
    case FRAME_MSG_LAYOUT:
        if (const Stat* s = Record<Stat>(hdr))
            StatLayout(s, *(const FrameMsgLayout*)p1);
        return 0;
    case FRAME_MSG_BUILD_CONTENT:
        if (const Stat* s = Record<Stat>(hdr))
            StatBuild(s, *(const FrameMsgBuildContent*)p1);
        return 0;
    case FRAME_MSG_MEASURE:
        if (const Stat* s = Record<Stat>(hdr)) {
            const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
            const float icon = STAT_CELL * FrameGetPixelSize();
            // The icon's width is added to the number's unbounded size, and the taller of the two
            // sets the height: a text of 20 by 12 beside an icon of 16 asks for 36 by 16.
            const FrameVec2 text = FrameMeasureUnbounded(FrameGetChild(s->frame, STAT_CHILD_NUMBER));
            *m.result = {text.x + icon, text.y > icon ? text.y : icon};
            return 0;
        }
        break;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int GmCtlSelectionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        Make(hdr, Selection{hdr->frameId, 0});
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
        break;
    case FRAME_MSG_DESTROY: Free<Selection>(hdr); break;
    case GM_CTL_SELECTION_MSG_HIGHLIGHT:
    case GM_CTL_SELECTION_MSG_SELECT:
        if (Selection* s = Record<Selection>(hdr)) {
            const unsigned bit = hdr->msgId == GM_CTL_SELECTION_MSG_HIGHLIGHT ? 1 : 2;
            // Only the addressed bit changes, so both states can hold at once: flags 3 with the
            // highlight taken off become 2. A message that changes nothing causes no redraw.
            const unsigned flags = p1 ? s->flags | bit : s->flags & ~bit;
            if (flags != s->flags) {
                s->flags = flags;
                FrameInvalidateContent(s->frame);
            }
        }
        return 0;
    case FRAME_MSG_BUILD_CONTENT:
        if (const Selection* s = Record<Selection>(hdr)) {
            const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
            if (build.invalidLayers & 1) {
                // The rectangle is widened by two pixels on each side, so the highlight reaches
                // beyond the frame's own bounds.
                const float px = 2 * FrameGetPixelSize();
                const FrameRect r = {build.frame.x0 - px, build.frame.y0 - px, build.frame.x1 + px, build.frame.y1 + px};
                UiArtAddHighlighted(s->frame, r, 0, (s->flags & 2) != 0, (s->flags & 1) != 0, nullptr);
            }
        }
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int GmCtlSkillCaptureProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        Make(hdr, Capture{hdr->frameId, 0});
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
        // The ticks drive both the fade and the end of the flash; without them it would stay at
        // the opacity 0 set below.
        FrameRegisterBroadcast(hdr->frameId, FRAME_MSG_TICK);
        FrameSetOpacity(hdr->frameId, 0);
        break;
    case FRAME_MSG_DESTROY: Free<Capture>(hdr); break;
    case FRAME_MSG_TICK:
        if (Capture* c = Record<Capture>(hdr)) {
            c->elapsed += *(const float*)p1;
            if (c->elapsed > GM_SKILL_CAPTURE_SECONDS) {
                // The destroy message frees c, so nothing may use it after this call; hence the
                // immediate return.
                FrameDestroy(c->frame);
                return 0;
            }
            FrameSetOpacity(c->frame, GmCtlSkillCaptureBrightness(c->elapsed));
            FrameInvalidateLayers(c->frame, 1u << CAPTURE_LAYER);
        }
        return 0;
    case FRAME_MSG_BUILD_CONTENT:
        if (const Capture* c = Record<Capture>(hdr))
            CaptureBuild(c, *(const FrameMsgBuildContent*)p1);
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
