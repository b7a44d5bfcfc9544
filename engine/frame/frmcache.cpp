// The render cache: the draw list of frames in draw order and the commands
// derived from it (viewports and batches of layer models), rebuilt only when
// something changed and replayed every render.
#include <algorithm>
#include <cmath>

#include "base/rtl/log.h"
#include "engine/frame/frmcachetest.h"
#include "engine/frame/frmdrawi.h"
#include "engine/gr/grrender.h"

namespace {

// A run of layers, both ends included, that is drawn under one viewport.
struct LayerGroup {
    unsigned first;
    unsigned last;
    bool client;  // the client viewport, else the frame viewport
};
// The order is the drawing order: layers 0 to 3 under the parent's clip, 4 to 8 inside the frame's
// own, and 9 on top under the parent's clip again.
const LayerGroup s_layerGroups[3] = {{0, 3, false}, {4, 8, true}, {9, 9, false}};

unsigned s_cacheCount;
TArray<Frame*> s_frames;  // empty: invalid
// The index of a command points into s_models for a render and into s_commandFrames for the other
// types.
TArray<FrameDrawCommand> s_commands;
TArray<HGrModel> s_models;  // the layers own them
TArray<Frame*> s_commandFrames;
// Slot n gathers the nth filled layer of each frame until the next flush, so that frames of one
// draw order share batches.
TArray<TArray<HGrModel>> s_slots;
// Below zero, frames in the hideable state are left out of the list.
int s_hideCount;

FrameRect ScreenRect() {
    const FrameVec2 size = FrameGetRootSize();
    return {0, 0, size.x, size.y};
}

// The 0.01 absorbs rounding noise: with a pixel of 1, a left edge at 10.995 becomes 11 and not 10,
// while 10.5 still goes out to 10.
FrameRect SnapOutward(const FrameRect& r) {
    const float pixel = FrameGetPixelSize();
    return {std::floor(r.x0 / pixel + 0.01f) * pixel, std::floor(r.y0 / pixel + 0.01f) * pixel,
            std::ceil(r.x1 / pixel - 0.01f) * pixel, std::ceil(r.y1 / pixel - 0.01f) * pixel};
}

// Snapped outward, a clip rectangle may pass the screen's edge by part of a
// pixel where the root is no whole number of pixels: the device's viewport
// stops at the edge, and so must the rectangle the cameras map onto it, or
// the picture shrinks by that part.
FrameRect SnapOnScreen(const FrameRect& clip) {
    const FrameRect r = SnapOutward(clip);
    const FrameRect screen = ScreenRect();
    return {std::fmax(r.x0, screen.x0), std::fmax(r.y0, screen.y0), std::fmin(r.x1, screen.x1),
            std::fmin(r.y1, screen.y1)};
}

// The root, popups and overlays may draw on the whole screen; other frames are cut to their
// parent's clip.
FrameRect FrameViewport(const Frame* frame) {
    const Frame* parent = frame->Parent();
    if (!parent || (frame->m_style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY)))
        return ScreenRect();
    return SnapOnScreen(parent->m_rect.m_clip);
}

FrameRect ClientViewport(const Frame* frame) {
    return SnapOnScreen(frame->m_rect.m_clip);
}

}  // namespace

FrameRect FrCacheViewport(const Frame* frame, bool client) {
    return client ? ClientViewport(frame) : FrameViewport(frame);
}

namespace {

// Clamping can leave the far edge below the near one for a rectangle off the screen; SetViewport
// looks for that.
GrViewport Normalise(const FrameRect& r) {
    const FrameVec2 size = FrameGetRootSize();
    return {std::fmax(r.x0 / size.x, 0.0f), std::fmax(r.y0 / size.y, 0.0f), std::fmin(r.x1 / size.x, 1.0f),
            std::fmin(r.y1 / size.y, 1.0f)};
}

// Popups and overlays are collected apart from the tree walk, so their ancestors have to be
// checked here.
bool IsDrawable(const Frame* frame) {
    for (; frame; frame = frame->Parent()) {
        if (frame->TestState(FRAME_STATE_UNDRAWABLE))
            return false;
    }
    return true;
}

// Empties just the frame list, which marks it invalid. The commands are dropped when the list is
// next rebuilt.
void InvalidateDrawList() {
    s_frames.Clear();
    FrameMouseMarkHover();
}

void CollectFrame(Frame* frame, unsigned order, unsigned* maxOut) {
    // Takes the whole subtree out, whereas the hideable test below drops only the frame itself and
    // still visits its children.
    if (frame->TestState(FRAME_STATE_UNDRAWABLE))
        return;
    if (!(s_hideCount < 0 && frame->TestState(FRAME_STATE_HIDEABLE))) {
        s_frames.Add(frame);
        frame->m_drawOrder = order;
    }
    unsigned localMax = order, childOrder = order + 1;
    const TList<Frame>& depth = frame->m_relation.m_depthList;
    const Frame* previous = nullptr;
    for (Frame* child = depth.Head(); child; child = depth.Next(child)) {
        // Siblings of one depth layer share a draw order, and the next layer starts above all they
        // contain. Under a frame of order 0, A and B get 1, a child of A gets 2, and C in the next
        // layer gets 3.
        if (previous && previous->m_relation.m_depthLayer != child->m_relation.m_depthLayer)
            childOrder = localMax + 1;
        previous = child;
        if (!(child->m_style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY)))
            CollectFrame(child, childOrder, &localMax);
    }
    if (*maxOut < localMax)
        *maxOut = localMax;
}

// Lists the root's tree, then the popups, then the overlays, each starting one above the highest
// order so far: if the tree ends at 5, the first popup gets 6.
void BuildFrameList() {
    s_frames.Clear();
    TArray<Frame*> popups, overlays;
    FrameCollectPopups(&popups);
    FrameCollectOverlays(&overlays);
    unsigned max = 0;
    CollectFrame(FrameGetRoot(), 0, &max);
    for (Frame* popup : popups) {
        if (IsDrawable(popup))
            CollectFrame(popup, max + 1, &max);
    }
    std::stable_sort(overlays.begin(), overlays.end(), [](const Frame* a, const Frame* b) {
        return a->m_relation.m_depthLayer < b->m_relation.m_depthLayer;
    });
    for (Frame* overlay : overlays) {
        if (IsDrawable(overlay))
            CollectFrame(overlay, max + 1, &max);
    }
    // Stable, so that frames of one draw order keep the order of the walk.
    std::stable_sort(s_frames.begin(), s_frames.end(),
                     [](const Frame* a, const Frame* b) { return a->m_drawOrder < b->m_drawOrder; });
}

void Flush() {
    for (TArray<HGrModel>& slot : s_slots) {
        if (!slot.Count())
            continue;
        ASSERT_TEXT(slot.Ptr(), "models");
        s_commands.Add({FR_CACHE_CMD_RENDER, s_models.Count(), slot.Count()});
        // The command above took its index from the count before this append, so the two must stay
        // in this order.
        const unsigned first = s_models.AppendArray(slot);
        GrModelAddCached(slot.Count(), &s_models[first]);
        slot.Clear();
    }
}

void AddFrameCommand(uint32_t type, Frame* frame) {
    s_commands.Add({type, s_commandFrames.Count(), 0});
    s_commandFrames.Add(frame);
}

void BuildCommands() {
    // An empty first viewport equals this start value and stays invisible, so nothing is collected
    // for it.
    FrameRect current = {0, 0, 0, 0};
    bool visible = false;
    unsigned previousOrder = 0;
    const FrameRect screen = ScreenRect();
    for (Frame* frame : s_frames) {
        // Batches end with their draw order, or models of a higher frame could join slots drawn
        // before those of a lower one.
        if (frame->m_drawOrder != previousOrder) {
            Flush();
            previousOrder = frame->m_drawOrder;
        }
        bool wantsMsg = (frame->m_style & FRAME_STYLE_NORMALISED) != 0;
        unsigned slot = 0;
        bool nextFrame = false;
        for (const LayerGroup& group : s_layerGroups) {
            const FrameRect r = group.client ? ClientViewport(frame) : FrameViewport(frame);
            // Frames that follow each other with the same viewport need no new command, and their
            // batches go on growing.
            if (memcmp(&r, &current, sizeof(r)) != 0) {
                current = r;
                const float w = std::fmin(r.x1, screen.x1) - std::fmax(r.x0, 0.0f);
                const float h = std::fmin(r.y1, screen.y1) - std::fmax(r.y0, 0.0f);
                visible = w > 0 && h > 0;
                if (visible) {
                    // What has been gathered belongs to the old viewport, so it must be flushed
                    // before the new one is set.
                    Flush();
                    AddFrameCommand(group.client ? FR_CACHE_CMD_CLIENT_VIEWPORT : FR_CACHE_CMD_FRAME_VIEWPORT, frame);
                }
            }
            if (!visible)
                continue;
            if (wantsMsg && group.client) {
                wantsMsg = false;
                AddFrameCommand(FR_CACHE_CMD_VIEWPORT_MSG, frame);
            }
            for (unsigned layer = group.first; layer <= group.last; ++layer) {
                if (s_slots.Count() <= slot)
                    s_slots.SetCount(slot + 1);
                // The slot moves on only if the layer added something. If A fills layers 1 and 2
                // and B only layer 3, under one viewport, slot 0 holds A's layer 1 with B's layer
                // 3, and slot 1 holds A's layer 2.
                const unsigned before = s_slots[slot].Count();
                if (!FrContentCollectLayer(frame, layer, &s_slots[slot])) {
                    // No layer this high: only a viewport message may still be due.
                    if (s_slots[slot].Count() > before)
                        ++slot;
                    nextFrame = !wantsMsg;
                    break;
                }
                if (s_slots[slot].Count() > before)
                    ++slot;
            }
            if (nextFrame)
                break;
        }
    }
    Flush();
}

// Works out the rectangle from the frame's present clip, as the command stores only the frame. If
// it is inverted, both the device and *last keep the viewport before it.
void SetViewport(HGrDevice device, Frame* frame, bool client, GrViewport* last) {
    ASSERT_TEXT(frame, "frame");
    const GrViewport v = Normalise(client ? ClientViewport(frame) : FrameViewport(frame));
    if (v.x1 >= v.x0 && v.y0 <= v.y1) {
        GrDeviceSetViewport(device, v);
        *last = v;
        return;
    }
    LogPrintf(LOG_WARNING,
              client ? "FrCache: ignored invalid client viewport rect (%0.6f,%0.6f,%0.6f,%0.6f)"
                     : "FrCache: ignored invalid frame viewport rect (%0.6f,%0.6f,%0.6f,%0.6f)",
              v.x0, v.y0, v.x1, v.y1);
}

void Replay(HGrDevice device, float renderElapsed) {
    // Starts as the full screen, the viewport FrCacheDraw sets again after each replay.
    GrViewport last = {0, 0, 1, 1};
    for (unsigned i = 0; i < s_commands.Count(); ++i) {
        // A viewport message may change the lists: read the command afresh.
        const FrameDrawCommand command = s_commands[i];
        switch (command.type) {
        case FR_CACHE_CMD_RENDER:
            GrDeviceRender(device, command.count, &s_models[command.index], GR_RENDER_KEEP_DEPTHS);
            break;
        case FR_CACHE_CMD_VIEWPORT_MSG: {
            Frame* frame = s_commandFrames[command.index];
            if (frame->TestState(FRAME_STATE_NO_VIEWPORT_MSG))
                break;
            FrameMsgViewport msg = {renderElapsed, last.x0, last.y0, last.x1, last.y1};
            CMsgSend(frame, FRAME_MSG_VIEWPORT, &msg, nullptr);
            if (!s_commands.Count())
                return;  // the frame changed what is drawn; the next render rebuilds
            break;
        }
        case FR_CACHE_CMD_CLIENT_VIEWPORT:
        case FR_CACHE_CMD_FRAME_VIEWPORT:
            SetViewport(device, s_commandFrames[command.index], command.type == FR_CACHE_CMD_CLIENT_VIEWPORT, &last);
            break;
        default:
            break;
        }
    }
}

}  // namespace

void FrCacheInit(Frame* frame) {
    frame->m_drawOrder = 0;
    ++s_cacheCount;
    InvalidateDrawList();
}

void FrCacheDestroy(Frame* frame) {
    (void)frame;
    InvalidateDrawList();
    ASSERT_TEXT(s_cacheCount, "s_cacheCount");
    // When the last frame goes, the models are released and the lists emptied. The test for zero
    // keeps the count from wrapping.
    if (s_cacheCount && !--s_cacheCount) {
        FrCacheReleaseModels();
        s_frames.Clear();
        s_slots.Clear();
    }
}

// Returns true if the change affected what is drawn, and only then gives up the list.
bool FrCacheOnStateChange(Frame* frame, unsigned state, unsigned changed) {
    (void)frame;
    if (!FrameDrawabilityChanged(state, changed))
        return false;
    InvalidateDrawList();
    return true;
}

void FrCacheInvalidate() {
    InvalidateDrawList();
}

void FrCacheReleaseModels() {
    // The counterpart of GrModelAddCached in Flush. The three lists are cleared together because
    // the commands hold indices into the other two.
    if (s_models.Count())
        GrModelReleaseCached(s_models.Count(), s_models.Ptr());
    s_commands.Clear();
    s_models.Clear();
    s_commandFrames.Clear();
}

static void EnsureFrameList() {
    if (s_frames.Count())
        return;
    BuildFrameList();
    // Commands made from the old list no longer fit. With them gone, FrCacheDraw finds frames but
    // no commands and builds just those.
    FrCacheReleaseModels();
}

// May rebuild the list first. A frame that was left out keeps the order it had before.
unsigned FrCacheGetOrder(Frame* frame) {
    EnsureFrameList();
    return frame->m_drawOrder;
}

// The pointer leads into the live list and holds only until that is next cleared or rebuilt.
Frame* const* FrCacheGetFrames(unsigned* count) {
    ASSERT_TEXT(count, "count");
    EnsureFrameList();
    *count = s_frames.Count();
    return s_frames.Ptr();
}

void FrCacheCollectRenderOrder(TArray<Frame*>* frames) {
    EnsureFrameList();
    Frame* root = FrameGetRoot();
    for (Frame* frame : s_frames) {
        if (frame != root)
            frames->Add(frame);
    }
}

// Does only the work that is due: everything after an invalidation, the commands alone if another
// caller has already rebuilt the list, otherwise just the replay.
void FrCacheDraw(HGrDevice device, float renderElapsed) {
    if (!s_frames.Count()) {
        BuildFrameList();
        FrCacheReleaseModels();
        BuildCommands();
    } else if (!s_commands.Count()) {
        BuildCommands();
    }
    Replay(device, renderElapsed);
    GrDeviceSetViewport(device, {0, 0, 1, 1});
}

const TArray<FrameDrawCommand>& FrCacheGetCommands() {
    return s_commands;
}

const TArray<HGrModel>& FrCacheGetModels() {
    return s_models;
}

// Calls are counted, so two disables need two enables. The list is given up only when the count
// crosses zero: going from 0 to -1 does so, from -1 to -2 does not. The result tells whether input
// is enabled now.
bool FrameEnableInput(bool enable) {
    const bool was = s_hideCount >= 0;
    s_hideCount += enable ? 1 : -1;
    if ((s_hideCount >= 0) != was)
        InvalidateDrawList();
    return s_hideCount >= 0;
}

bool FrameIsInputEnabled() {
    return s_hideCount >= 0;
}
