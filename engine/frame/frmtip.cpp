// Tooltips: the hovered frame's tip window, one at a time, beside its owner.
#include <cstring>
#include <new>

#include "base/os/win32/core/exeheap.h"
#include "engine/frame/frmint.h"

struct FrameTipRecord {
    unsigned style;
    FrameProc proc;
    const void* createParam;  // the copy below when createBytes is non-zero
    unsigned createBytes;
    unsigned ownerFlags;
    unsigned alignFlags;
    FrameVec2 offset;
    uint8_t* Copy() { return (uint8_t*)(this + 1); }
};

namespace {

const unsigned TIP_CHILD_CODE = (unsigned)-1;
const unsigned DEFAULT_OWNER_FLAGS = FRAME_TIP_RIGHT | FRAME_TIP_TOP;
const unsigned DEFAULT_ALIGN_FLAGS = FRAME_TIP_BOTTOM | FRAME_TIP_LEFT;

Frame* s_active;  // the frame whose tip is active
bool s_placing;    // while a tip is made or placed, its content's size reports are its own

Frame* TipWindow() {
    FrameId id = FrameGetChild(FrameGetRootId(), TIP_CHILD_CODE);
    return id ? FrameFromId(id) : nullptr;
}

void DestroyTipWindow() {
    if (Frame* tip = TipWindow())
        FrameDestroyRecord(tip);
}

FrameTipRecord* NewRecord(unsigned createBytes, const FrameTipRecord* old) {
    auto* record = (FrameTipRecord*)ALLOCZERO(sizeof(FrameTipRecord) + createBytes);
    record->ownerFlags = old ? old->ownerFlags : DEFAULT_OWNER_FLAGS;
    record->alignFlags = old ? old->alignFlags : DEFAULT_ALIGN_FLAGS;
    record->offset = old ? old->offset : FrameVec2{0, 0};
    return record;
}

float Anchor(unsigned flags, unsigned low, unsigned high, float x0, float x1) {
    return flags & low ? x0 : flags & high ? x1 : (x0 + x1) / 2;
}

float Align(unsigned flags, unsigned low, unsigned high, float anchor, float size) {
    return flags & low ? anchor : flags & high ? anchor - size : anchor - size / 2;
}

// Places the tip window beside its owner at the size its content measures.
// fresh: the window was just made (a made window keeps its size when moved,
// as a layout may have sized it already).
void Place(Frame* tip, bool fresh) {
    Frame* owner = s_active;
    FrameId tipId = tip->Id(), ownerId = owner->Id();
    FrameVec2 size = FrameMeasureUnbounded(tipId);
    const FrameTipRecord* record;
    if (!CMsg::Validate(tipId) || !CMsg::Validate(ownerId) || !(record = owner->m_tip.m_tip))
        return;
    const FrameRect& r = owner->m_rect.m_frame;
    float ax = Anchor(record->ownerFlags, FRAME_TIP_LEFT, FRAME_TIP_RIGHT, r.x0, r.x1);
    float ay = Anchor(record->ownerFlags, FRAME_TIP_BOTTOM, FRAME_TIP_TOP, r.y0, r.y1);
    FrameVec2 position = {Align(record->alignFlags, FRAME_TIP_LEFT, FRAME_TIP_RIGHT, ax, size.x),
                          Align(record->alignFlags, FRAME_TIP_BOTTOM, FRAME_TIP_TOP, ay, size.y)};
    position = {position.x + record->offset.x, position.y + record->offset.y};
    // A new tip window has no size of its own until a layout: it takes the measured one.
    const FrameRect& current = tip->m_rect.m_frame;
    if (fresh && current.x1 > current.x0 && current.y1 > current.y0)
        FrameRectMoveTo(tip, position);
    else
        FrameRectSetAnchored(tip, position, size, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM);
}

void Show() {
    Frame* owner = s_active;
    const FrameTipRecord* record = owner->m_tip.m_tip;
    if (!record || !record->proc)
        return;
    // A tip being made may report its content's size before its content is there.
    s_placing = true;
    Frame* tip = FrameCreateRecord(FrameGetRoot(), record->style | FRAME_STYLE_POPUP, TIP_CHILD_CODE, record->proc,
                                   (uintptr_t)record->createParam, nullptr);
    ASSERT_TEXT(tip, "frame");
    tip->m_mouse.m_flags = 0;
    if (CMsg::Validate(tip->Id()))
        Place(tip, true);
    s_placing = false;
}

void Reshow(Frame* frame) {
    if (frame != s_active)
        return;
    DestroyTipWindow();
    if (s_active == frame)
        Show();
}

bool Inside(const FrameRect& r, FrameVec2 p) {
    return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1;
}

}  // namespace

void FrameTipActivate(Frame* hovered, FrameVec2 point, bool pointValid) {
    if (hovered == s_active)
        return;
    if (Frame* tip = TipWindow()) {
        // The tip takes no mouse input, so the hover finds what lies beneath it.
        if (pointValid && Inside(tip->m_rect.m_frame, point))
            return;
        for (Frame* frame = hovered; frame; frame = frame->Parent()) {
            if (frame == tip)
                return;
        }
        DestroyTipWindow();
    }
    s_active = hovered;
    if (!hovered)
        return;
    ASSERT_TEXT(CMsg::Validate(hovered->Id()), "CMsg::Validate(id)");
    Show();
}

void FrameTipContentSizeChanged(Frame* frame) {
    // Text decoded after the tip was shown: the tip grows to it where it stands.
    if (s_active && frame == TipWindow() && !s_placing) {
        s_placing = true;
        Place(frame, false);
        s_placing = false;
    }
}

void FrameTipDestroy(Frame* frame) {
    if (frame == s_active) {
        s_active = nullptr;
        DestroyTipWindow();
    }
    if (FrameTipRecord* record = frame->m_tip.m_tip) {
        frame->m_tip.m_tip = nullptr;
        FREE(record);
    }
}

void FrameSetTip(FrameId frameId, unsigned style, FrameProc frameProc, const void* createParam,
                 unsigned createBytes) {
    ASSERT(frameId);
    ASSERT_TEXT(frameProc, "frameProc");
    ASSERT_TEXT(!createBytes || createParam, "!createBytes || createParam");
    Frame* frame = FrameFromId(frameId);
    FrameTipRecord* record = frame->m_tip.m_tip;
    if (!record || record->createBytes < createBytes) {
        FrameTipRecord* grown = NewRecord(createBytes, record);
        FREE(record);
        frame->m_tip.m_tip = record = grown;
    }
    record->style = style;
    record->proc = frameProc;
    record->createBytes = createBytes;
    if (createBytes) {
        memcpy(record->Copy(), createParam, createBytes);
        record->createParam = record->Copy();
    } else {
        record->createParam = createParam;
    }
    Reshow(frame);
}

void FrameUpdateTip(FrameId frameId, unsigned ownerAnchorFlags, unsigned tipAlignFlags, FrameVec2 offset) {
    ASSERT(frameId);
    Frame* frame = FrameFromId(frameId);
    FrameTipRecord*& record = frame->m_tip.m_tip;
    if (!record)
        record = (FrameTipRecord*)ALLOCZERO(sizeof(FrameTipRecord));
    record->ownerFlags = ownerAnchorFlags;
    record->alignFlags = tipAlignFlags;
    record->offset = offset;
    Reshow(frame);
}

void FrameClearTip(FrameId frameId) {
    ASSERT(frameId);
    Frame* frame = FrameFromId(frameId);
    if (FrameTipRecord* record = frame->m_tip.m_tip) {
        record->style = 0;
        record->proc = nullptr;
        record->createParam = nullptr;
        record->createBytes = 0;
    }
    if (frame == s_active)
        DestroyTipWindow();
}

bool FrameHasTip(FrameId frameId) {
    ASSERT(frameId);
    const FrameTipRecord* record = FrameFromId(frameId)->m_tip.m_tip;
    return record && record->proc;
}

FrameId FrameGetTipWindow() {
    Frame* tip = TipWindow();
    return tip ? tip->Id() : 0;
}
