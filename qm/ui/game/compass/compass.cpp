// The compass frame: it owns the parts, follows the focus, routes the mouse,
// the party's notifications and the game view's commands to them, and runs
// the placing of the heroes' flags.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grxform.h"
#include "engine/map/map.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charclihero.h"
#include "qm/mission/cli/missioncli.h"
#include "base/rtl/smoothdamp.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/compass/compassint.h"

namespace {

const unsigned TIMER_FLAG_KEY = 0;
// How long a first key press waits for a second one before FlagTimer acts on it, so a single press
// takes effect this much late.
const float DOUBLE_PRESS_SECONDS = 0.2f;
// The smoothing time of the centre, which counts for observers alone; Render snaps it for others.
const float FOLLOW_SECONDS = 0.5f;
const unsigned DRAG_CODE_FLAG = 0;
// The cursors of a flag being placed: flag 0's, flag 1's and 4-7's, flag 2's,
// flag 3's; and where nothing takes the drop.
const unsigned CURSOR_FLAG_0 = 265536, CURSOR_FLAG_1 = 265538, CURSOR_FLAG_2 = 265540, CURSOR_FLAG_3 = 265542;
const unsigned CURSOR_REFUSED = 89820;
const unsigned MOUSE_FLAGS = 8;
const unsigned UI_MSG_MARKER = 0x1000008f, UI_MSG_PARTY_MARKED_AGENT = 0x10000113;
// Notify has no case for these: they reach its default, which redraws the content.
const unsigned UI_MSG_PARTY_CHANGED[] = {0x10000119, 0x1000011a, 0x1000011c, 0x1000011d, 0x10000120};
// The character client's challenges (quests): a location set or changed
// {challenge id, x, y}, the current one abandoned, one removed {challenge id}.
const unsigned UI_MSG_QUEST_LOCATION[] = {0x10000149, 0x1000014c, 0x1000014e, 0x1000014f};
const unsigned UI_MSG_QUEST_ABANDONED = 0x1000014b, UI_MSG_QUEST_REMOVED = 0x1000014d;
const unsigned NOTIFICATIONS[] = {UI_MSG_MAP_EXPLORED, UI_MSG_MARKER, UI_MSG_MINIMAP_STROKE, UI_MSG_MINIMAP_PING,
                                  UI_MSG_HERO_FLAG, UI_MSG_HERO_FLAG_ALL, UI_MSG_PARTY_MARKED_AGENT,
                                  UI_MSG_QUEST_LOCATION[0], UI_MSG_QUEST_LOCATION[1], UI_MSG_QUEST_LOCATION[2],
                                  UI_MSG_QUEST_LOCATION[3], UI_MSG_QUEST_ABANDONED, UI_MSG_QUEST_REMOVED};

// One compass's state, made by Create and deleted by Destroy. The five parts are null until the
// first Build, which makes them together, so a test of one of them answers for the rest.
struct Compass {
    // The flag being placed, COMPASS_FLAG_NONE when there is none. The drops, the cursor and the
    // buttons' drawing read it.
    unsigned mode = COMPASS_FLAG_NONE;
    // The direction last seen while the compass was not locked; Render leaves it alone during a
    // lock.
    CompassVec direction = {0, 1};
    // Asks the next Render to start the drag. The timer, a mouse release and a drop on another
    // button set it.
    bool startDrag = false;
    // The flag whose key was pressed once and whose timer is still running.
    unsigned pendingFlag = COMPASS_FLAG_NONE;
    FrameId frame = 0;
    SmoothDampVec2 centre = {FOLLOW_SECONDS, {}, {}, {}};
    CompassRect rect = {};
    // Set by the first Build that finds flags can be given, and not taken back afterwards.
    bool buttons = false;
    unsigned hover = COMPASS_BUTTON_NONE;
    bool clearHover = false;
    CompassCanvas* canvas = nullptr;
    CompassFace* face = nullptr;
    CompassMap* map = nullptr;
    CompassMarker* marker = nullptr;
    CompassTarget* target = nullptr;
    unsigned cursor = 0;  // the flag drag's cursor file shown, 0 none
    unsigned tip = COMPASS_TIP_NONE;  // the buttons' tip shown
    uint32_t hoverMarker = 0;         // the marker whose tip is shown, 0 none
};

// The compasses by frame: one per game view.
TArray<Compass*> s_compasses;

// Gives null for a frame without a compass, which includes a frame whose compass Destroy has
// already taken out.
Compass* Get(FrameId frame) {
    for (Compass* c : s_compasses)
        if (c->frame == frame)
            return c;
    return nullptr;
}

bool Finite(const FrameMsgMouse& m) {
    return std::isfinite(m.x) && std::isfinite(m.y);
}

void Invalidate(Compass* c) {
    FrameInvalidateContent(c->frame);
}

CompassVec Centre(const Compass* c) {
    return {c->centre.m_current[0], c->centre.m_current[1]};
}

// The world point under a point of the compass, as the canvas maps it.
CompassVec World(const Compass* c, float x, float y) {
    // With no focus the map is taken as centred on the origin and facing (1, 0).
    CompassVec centre = {0, 0}, d = {1, 0};
    if (CompassFocus(&centre))
        d = CompassDirection();
    return CompassToWorld(c->rect, centre, d, {x, y});
}

// The flag button under a point: 0..3, or 8; *clear on the clear-all button
// while some flag is set; *refused on a button whose flag is not available.
unsigned Pick(const Compass* c, float x, float y, bool* clear, bool* refused) {
    *clear = *refused = false;
    if (!c->buttons)
        return COMPASS_BUTTON_NONE;
    const unsigned button = CompassAiButtonAt(CompassSide(c->rect), {x, y});
    // The clear-all button comes back as COMPASS_BUTTON_NONE, with or without flags set, so a
    // caller must look at *clear before it takes none to mean a point off the buttons.
    if (button == COMPASS_BUTTON_CLEAR) {
        *clear = CompassAiAnySet();
        return COMPASS_BUTTON_NONE;
    }
    // The button's number is still returned when it is refused, so callers test *refused before
    // using it.
    if (button < COMPASS_BUTTONS && !CompassAiIsAvailable(button))
        *refused = true;
    return button;
}

void Hover(Compass* c, float x, float y) {
    bool clear, refused;
    const unsigned button = Pick(c, x, y, &clear, &refused);
    // An unavailable button leaves the earlier highlight in place, and an unchanged one does not
    // rebuild the content on each mouse move.
    if (refused || (button == c->hover && clear == c->clearHover))
        return;
    c->hover = button, c->clearHover = clear;
    Invalidate(c);
}

// The marker under the flag being dragged: drawn opaque, its name beside it.
void MarkerTip(Compass* c, float x, float y) {
    CompassVec at = {};
    const uint32_t id = CompassMarkerHitTest(*c->marker, {x, y}, &at);
    c->marker->highlight = id;
    // The tip is made anew when the marker changes and merely moved while the pointer stays on the
    // same one.
    if (id != c->hoverMarker) {
        c->hoverMarker = id;
        CompassMarkerTipShow(c->frame, id);
        // The marker's tip has replaced the button's, so the record of the button's tip is dropped
        // and CompassTipUpdate starts from none when it runs again.
        c->tip = COMPASS_TIP_NONE;
    }
    if (id)
        CompassMarkerTipMove(c->frame, at);
}

void ForgetMarker(Compass* c) {
    if (c->marker)
        c->marker->highlight = 0;
    // The frame's tip is cleared only when it is a marker's; a button's tip stays.
    if (c->hoverMarker) {
        c->hoverMarker = 0;
        FrameClearTip(c->frame);
    }
}

void Cancel(Compass* c) {
    c->mode = COMPASS_FLAG_NONE;
    Invalidate(c);
    FrameDragCancel();
}

unsigned DragCursor(unsigned flag, bool accepted) {
    // A refused drop wins over the flag's own cursor. Flag 6 shows CURSOR_REFUSED where nothing
    // takes it and CURSOR_FLAG_1 where something does.
    if (!accepted)
        return CURSOR_REFUSED;
    switch (flag) {
    case 1: case 4: case 5: case 6: case 7: return CURSOR_FLAG_1;
    case 2: return CURSOR_FLAG_2;
    case 3: return CURSOR_FLAG_3;
    default: return CURSOR_FLAG_0;
    }
}

// The flag's cursor while it moves, loaded only when it changes.
void ShowDragCursor(Compass* c, bool accepted) {
    const unsigned file = DragCursor(c->mode, accepted);
    if (file == c->cursor)
        return;
    c->cursor = file;
    const unsigned hotSpot[2] = {0, 0};
    FrameSetCursorFile(c->frame, UiArtPath(file).path, hotSpot);
}

void Render(Compass* c, float seconds) {
    // Input handlers only ask for a drag; it starts here, on the next rendered frame. This stands
    // before the test for the parts, so a request does not depend on them.
    if (c->startDrag) {
        FrameDragStart(c->frame, 0, FRAME_DRAG_DROP_ON_PRESS, DRAG_CODE_FLAG, nullptr, 0);
        Invalidate(c);
        c->startDrag = false;
    }
    if (!c->map)
        return;
    CompassVec followed;
    CharCliMarker marker;
    // The centre aims at the focus, or else at the marker the focus value names. With neither, the
    // last target stays and the map does not jump.
    if (CompassFocus(&followed)) {
        c->centre.m_target[0] = followed.x, c->centre.m_target[1] = followed.y;
    } else if (const uint32_t value = AvGetFocusValue(); value && CharCliMarkerGet(value, &marker)) {
        c->centre.m_target[0] = marker.x, c->centre.m_target[1] = marker.y;
    }
    // An observer's view glides to its target over FOLLOW_SECONDS, while a player's centre is set
    // to it at once.
    if (MissionCliIsObserver()) {
        c->centre.Update(seconds);
    } else {
        c->centre.m_current[0] = c->centre.m_target[0];
        c->centre.m_current[1] = c->centre.m_target[1];
    }
    const CompassVec d = CompassDirection();
    if (!CompassIsLocked())
        c->direction = d;
    const CompassVec centre = Centre(c);
    CompassCanvasRender(c->canvas, centre, d, TimeGetMs());
    CompassFaceRender(c->face, d);
    CompassMapRender(c->map, centre, d);
    // The target gets both directions: the live one and the one held since the lock. They are
    // equal while the compass is not locked.
    CompassTargetRender(c->target, centre, d, c->direction, seconds);
    CompassMarkerRender(c->marker, centre, d);
}

// Runs on each rebuild of the content: the first one makes the parts, later ones hand them the new
// rectangle. The models are then added again in either case.
void Build(Compass* c, const FrameMsgBuildContent& build) {
    c->rect = CompassRectFromSize(build.frame.x1 - build.frame.x0, build.frame.y1 - build.frame.y0);
    if (!c->buttons && CompassAiCanGiveFlags())
        c->buttons = true;
    // The face stands for all five parts here, in Notify and in Destroy, so a part made elsewhere
    // would break those tests.
    if (!c->face) {
        c->marker = CompassMarkerCreate(c->rect);
        c->face = CompassFaceCreate(c->rect);
        c->map = CompassMapCreate(c->rect);
        c->target = CompassTargetCreate(c->frame, c->rect);
        c->canvas = CompassCanvasCreate(c->frame, c->rect, TimeGetMs());
    } else {
        c->marker->rect = c->face->rect = c->map->rect = c->target->rect = c->rect;
        CompassCanvasSetRect(c->canvas, c->rect);
    }
    if (c->buttons) {
        CompassAiDraw(c->frame, CompassSide(c->rect), c->hover, c->clearHover, c->mode);
        // A marker's tip holds the frame's one tip while a flag is dragged over it.
        if (!c->hoverMarker)
            CompassTipUpdate(c->frame, CompassSide(c->rect), &c->tip, c->hover, c->clearHover);
    }
    CompassMarkerAddModels(c->marker, c->frame);
    CompassCanvasAddModels(c->canvas, c->frame);
    CompassFaceAddModels(c->face, c->frame);
    CompassMapAddModels(c->map, c->frame);
    CompassTargetAddModels(c->target, c->frame);
    // Places the models just added without waiting for the next frame; 0 seconds means no time
    // passes for the animations.
    Render(c, 0);
}

// Tells one press from two. Press flag 2 once: it becomes pending, and after 0.2 seconds FlagTimer
// begins or cancels its placing. Press it again before that: the timer is stopped, and the flag is
// withdrawn if it is set.
void FlagKey(Compass* c, unsigned avFlag) {
    if (!c->buttons)
        return;
    // COMPASS_FLAG_NONE is the request to stop placing, so it is handled before the range check
    // below, which admits real flags alone.
    if (avFlag == COMPASS_FLAG_NONE) {
        FrameKillTimer(c->frame, TIMER_FLAG_KEY);
        if (c->mode != COMPASS_FLAG_NONE) {
            Cancel(c);
            c->pendingFlag = COMPASS_FLAG_NONE;
        }
        return;
    }
    ASSERT_TEXT(avFlag < COMPASS_FLAGS, "aiFlag < AI_COMMAND_FLAGS");
    if (!CompassAiIsAvailable(avFlag))
        return;
    FrameKillTimer(c->frame, TIMER_FLAG_KEY);
    // Another flag's key starts the wait over: 1 and then 2 within the time leaves 2 pending, and
    // the press of 1 has no effect.
    if (c->pendingFlag != avFlag) {
        FrameSetTimer(c->frame, TIMER_FLAG_KEY, DOUBLE_PRESS_SECONDS);
        c->pendingFlag = avFlag;
        return;
    }
    // Pressed twice in time: the flag is withdrawn.
    if (CompassIsFlagSet(avFlag)) {
        CompassCanvasClearFlag(avFlag);
        Cancel(c);
    }
    c->pendingFlag = COMPASS_FLAG_NONE;
}

// The wait ended without a second press. The key of the flag already being placed cancels it;
// another key selects its flag.
void FlagTimer(Compass* c) {
    if (c->mode == c->pendingFlag) {
        Cancel(c);
    } else {
        // A drag already under way carries on with the new flag. Going from mode 1 to 3 changes
        // the mode and the cursor, with no second drag started.
        if (c->mode == COMPASS_FLAG_NONE)
            c->startDrag = true;
        c->mode = c->pendingFlag;
        Invalidate(c);
    }
    c->pendingFlag = COMPASS_FLAG_NONE;
}

void Release(Compass* c, const FrameMsgMouse& m) {
    // A click overrides a waiting key press; without this the timer could change the mode after
    // the click had set it.
    c->pendingFlag = COMPASS_FLAG_NONE;
    FrameKillTimer(c->frame, TIMER_FLAG_KEY);
    if (c->buttons) {
        bool clear, refused;
        // A press on a flag button picks that flag up, or switches to it if another is being
        // placed. A refused button, the clear-all button and a point off the buttons end with no
        // flag in the mode.
        unsigned button = Pick(c, m.x, m.y, &clear, &refused);
        if (refused)
            button = COMPASS_FLAG_NONE;
        else if (clear)
            CompassCanvasClearFlag(COMPASS_FLAG_NONE);
        else if (button == COMPASS_BUTTON_NONE)
            FrameDragCancel();
        else if (c->mode == COMPASS_FLAG_NONE)
            c->startDrag = true;
        c->mode = button < COMPASS_BUTTONS ? button : COMPASS_FLAG_NONE;
        Invalidate(c);
    }
    // Ends the stroke that a mouse press may have begun, even when this compass has no buttons.
    CompassCanvasEndStroke(c->canvas, World(c, m.x, m.y), TimeGetMs());
}

// The order of the cases is their priority: a refused button, a double click, clear-all, a flag
// button, a marker, then the open disc. Whichever applies, placing ends, except when the flag is
// swapped for another button's.
void Drop(Compass* c, const FrameMsgDrag& drag) {
    bool clear, refused;
    const unsigned button = Pick(c, drag.x, drag.y, &clear, &refused);
    // Left empty so that a refused button orders nothing and still reaches the reset at the end.
    if (refused) {
    } else if (drag.doubleClick & 1) {
        // A double click on a flag button withdraws that flag; elsewhere it passes
        // COMPASS_FLAG_NONE, as the clear-all button does.
        CompassCanvasClearFlag(button < COMPASS_BUTTONS ? button : COMPASS_FLAG_NONE);
    } else if (clear) {
        CompassCanvasClearFlag(COMPASS_FLAG_NONE);
    } else if (button < COMPASS_BUTTONS) {
        // Another button swaps the flag: the early return keeps the new mode, which the reset
        // below would wipe before the requested drag starts. A drop on the flag's own button falls
        // through and puts it down.
        if (button != c->mode) {
            c->startDrag = true;
            c->mode = button;
            Invalidate(c);
            return;
        }
    } else if (CompassVec at; const uint32_t id = CompassMarkerHitTest(*c->marker, {drag.x, drag.y}, &at)) {
        // The flag goes to the marker's own point, with its plane, rather than to the spot under
        // the pointer, so a near hit still lands exactly.
        CharCliMarker marker;
        if (c->mode != COMPASS_FLAG_NONE && CharCliMarkerGet(id, &marker))
            CompassOrderFlag(c->mode, {marker.x, marker.y, marker.plane, marker.extra});
    } else if (c->mode != COMPASS_FLAG_NONE && CompassInDisc(c->rect, {drag.x, drag.y})) {
        const CompassVec w = World(c, drag.x, drag.y);
        CompassOrderFlag(c->mode, {w.x, w.y, 0, 0});
    }
    c->mode = COMPASS_FLAG_NONE;
    Invalidate(c);
}

// The flag dropped on the world: the ground under the screen point.
bool DropOnWorld(Compass* c, const FrameMsgDrag& drag) {
    // False tells the sender that no flag was being placed. Once one was, the answer is true even
    // if the ray meets no ground and nothing is ordered.
    if (c->mode == COMPASS_FLAG_NONE)
        return false;
    // The screen point is unprojected at the near and the far end of the view, and the line
    // between the two is the ray.
    const Coord3f nearPoint = GrTransformUnproject(drag.x, drag.y, false);
    const Coord3f farPoint = GrTransformUnproject(drag.x, drag.y, true);
    Coord3f dir = farPoint - nearPoint;
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    float hit[3];
    unsigned plane;
    // A zero length would divide by zero below, and without a map there is no ground to ask for.
    if (len > 0 && MapIsCreated()) {
        dir = dir * (1 / len);
        const float origin[3] = {nearPoint.x, nearPoint.y, nearPoint.z}, direction[3] = {dir.x, dir.y, dir.z};
        if (MapQueryRay(origin, direction, hit, &plane))
            CompassOrderFlag(c->mode, {hit[0], hit[1], plane, 0});
    }
    c->mode = COMPASS_FLAG_NONE;
    return true;
}

// Laid over the broadcast's bytes as they come, so the order and sizes of the fields must match
// what the sender packs.
struct QuestLocation {
    int32_t challenge;
    float x, y;
};

// No challenge is current to the client yet, so every location is the
// current one's. A location of (+inf, +inf) clears the target; another that
// is not a number is dropped with a log line.
void QuestLocated(Compass* c, const void* p1) {
    // The size is checked before the data is read; a short payload would be read past its end.
    if (FrameGetBroadcastBytes() < sizeof(QuestLocation)) {
        LogPrintf(LOG_ERROR, "Compass: a quest location of %u bytes dropped", FrameGetBroadcastBytes());
        return;
    }
    const QuestLocation& q = *(const QuestLocation*)p1;
    // Both coordinates must be +inf to clear. (+inf, 5) is neither that nor finite, so it is
    // logged and the present target stays.
    if (q.x == INFINITY && q.y == INFINITY)
        CompassTargetClear(c->target);
    else if (std::isfinite(q.x) && std::isfinite(q.y))
        CompassTargetSet(c->target, q.challenge, {q.x, q.y}, true);
    else
        LogPrintf(LOG_ERROR, "Compass: the location of quest %d is no point; dropped", q.challenge);
}

void Notify(Compass* c, unsigned msg, void* p1) {
    if (!c->face)
        return;  // the parts come with the first build
    if (std::find(std::begin(UI_MSG_QUEST_LOCATION), std::end(UI_MSG_QUEST_LOCATION), msg) !=
        std::end(UI_MSG_QUEST_LOCATION)) {
        QuestLocated(c, p1);
        return;
    }
    switch (msg) {
    case UI_MSG_QUEST_ABANDONED: CompassTargetClear(c->target); break;
    case UI_MSG_QUEST_REMOVED:
        // A removed quest clears the target only when it is the one shown; a payload too short to
        // hold an id is ignored.
        if (FrameGetBroadcastBytes() >= sizeof(int32_t) && *(const int32_t*)p1 == CompassTargetGetId(c->target))
            CompassTargetClear(c->target);
        break;
    case UI_MSG_MAP_EXPLORED: CompassMarkerRecheck(c->marker); break;
    case UI_MSG_MARKER: {
        CharCliMarker marker;
        // The message carries just the marker's id; if it can no longer be looked up, nothing is
        // added.
        if (CharCliMarkerGet((uint32_t)(uintptr_t)p1, &marker))
            CompassMarkerAdd(c->marker, marker);
        break;
    }
    case UI_MSG_MINIMAP_STROKE: CompassCanvasAddStroke(c->canvas, *(const CompassStrokeNote*)p1, TimeGetMs()); break;
    case UI_MSG_MINIMAP_PING: {
        const CompassPingNote& ping = *(const CompassPingNote*)p1;
        // A ping's coordinates come in tiles and are scaled to world units, so 3 becomes 3 *
        // COMPASS_TILE.
        CompassCanvasAddPing(c->canvas, {ping.x * COMPASS_TILE, ping.y * COMPASS_TILE}, ping.colour);
        break;
    }
    case UI_MSG_HERO_FLAG: {
        const CharCliHeroFlag& flag = *(const CharCliHeroFlag*)p1;
        // The last argument tells the canvas whether a marker stands near the flag's point.
        CompassCanvasShowFlag(c->canvas, flag.agent, flag.point, CompassMarkerNear(*c->marker, {flag.point.x, flag.point.y}) != 0);
        break;
    }
    case UI_MSG_HERO_FLAG_ALL: {
        const AgentPoint& point = *(const AgentPoint*)p1;
        // Agent 0 stands for the flag of the whole party, where the case above names one hero.
        CompassCanvasShowFlag(c->canvas, 0, point, CompassMarkerNear(*c->marker, {point.x, point.y}) != 0);
        break;
    }
    // The marked agent is the second word of the payload.
    case UI_MSG_PARTY_MARKED_AGENT: CompassCanvasPingAgent(c->canvas, ((const uint32_t*)p1)[1]); break;
    default: Invalidate(c); break;  // the party changed: the buttons' availability
    }
}

// Makes the state and registers for the broadcasts, but not the parts, which need the size that
// comes with the first Build.
void Create(FrameId frame) {
    Compass* c = new Compass;
    c->frame = frame;
    *s_compasses.Add() = c;
    FrameRegisterBroadcast(frame, FRAME_MSG_RENDER);
    for (unsigned msg : NOTIFICATIONS)
        FrameRegisterBroadcast(frame, msg);
    for (unsigned msg : UI_MSG_PARTY_CHANGED)
        FrameRegisterBroadcast(frame, msg);
    FrameSetMouseFlags(frame, MOUSE_FLAGS, 0);
}

void Destroy(Compass* c) {
    if (c->face) {
        CompassCanvasDestroy(c->canvas);
        CompassFaceDestroy(c->face);
        CompassMapDestroy(c->map);
        CompassTargetDestroy(c->target);
        CompassMarkerDestroy(c->marker);
    }
    // The entry goes before the object does, so Get cannot hand out a deleted compass. Create adds
    // each one once, so it does not matter that the loop steps over the entry moved into the gap.
    for (unsigned i = 0; i < s_compasses.Count(); ++i)
        if (s_compasses[i] == c)
            s_compasses.RemoveUnordered(i);
    delete c;
}

}  // namespace

// Null for a frame without a compass and also before its first Build, so callers must test the
// result.
CompassCanvas* CompassIntGetCanvas(FrameId frame) {
    const Compass* c = Get(frame);
    return c ? c->canvas : nullptr;
}

CompassTarget* CompassIntGetTarget(FrameId frame) {
    const Compass* c = Get(frame);
    return c ? c->target : nullptr;
}

int CompassProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId frame = hdr->frameId;
    // Creation comes before the lookup, since there is no compass to find yet.
    if (hdr->msgId == FRAME_MSG_CREATE && frame) {
        Create(frame);
        return 0;
    }
    Compass* c = frame ? Get(frame) : nullptr;
    if (!c)
        return FrameDefProc(hdr, p1, p2);
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY: Destroy(c); return 0;
    case FRAME_MSG_BUILD_CONTENT: Build(c, *(const FrameMsgBuildContent*)p1); return 0;
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        const CompassVec size = CompassMeasure(m.innerWidth, m.innerHeight);
        *m.result = {size.x, size.y};
        return 0;
    }
    case FRAME_MSG_HIT_TEST_CONTENT: {
        const FrameMsgHitTest& hit = *(const FrameMsgHitTest*)p1;
        const CompassVec p = {hit.x, hit.y};
        // Buttons and markers are tested besides the disc, so one that reaches outside it still
        // takes the mouse.
        const bool onButton = c->buttons && CompassAiButtonAt(CompassSide(c->rect), p) != COMPASS_BUTTON_NONE;
        const bool onMarker = c->marker && CompassMarkerHitTest(*c->marker, p, nullptr);
        *hit.result = onButton || onMarker || CompassInDisc(c->rect, p);
        return 0;
    }
    case FRAME_MSG_MOUSE_DOWN: {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        bool clear, refused;
        // Pick has to stand before the test of clear, which it fills in. A press on the clear-all
        // button also returns none, and without that test it would begin a stroke when flags are
        // set.
        if (m.button == 0 && Finite(m) && c->canvas && Pick(c, m.x, m.y, &clear, &refused) == COMPASS_BUTTON_NONE &&
            !clear)
            CompassCanvasBeginStroke(c->canvas, World(c, m.x, m.y), TimeGetMs());
        return 0;
    }
    case FRAME_MSG_MOUSE_MOVE: {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        if (Finite(m) && c->canvas) {
            Hover(c, m.x, m.y);
            CompassCanvasContinueStroke(c->canvas, World(c, m.x, m.y), TimeGetMs());
        }
        return 0;
    }
    case FRAME_MSG_MOUSE_UP: {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        if (Finite(m) && c->canvas)
            Release(c, m);
        return 0;
    }
    case FRAME_MSG_MOUSE_OVER:
        // A null p1 drops the buttons' highlight.
        if (!p1) {
            c->hover = COMPASS_BUTTON_NONE, c->clearHover = false;
            Invalidate(c);
        }
        return 0;
    case FRAME_MSG_DRAG_OVER: {
        const FrameMsgDrag& drag = *(const FrameMsgDrag*)p1;
        // Writing 1 marks the compass as taking the drop; drags with another code are left
        // unanswered.
        if (drag.code == DRAG_CODE_FLAG && drag.accepted.word)
            *drag.accepted.word = 1;
        Hover(c, drag.x, drag.y);
        if (c->marker && std::isfinite(drag.x) && std::isfinite(drag.y))
            MarkerTip(c, drag.x, drag.y);
        return 0;
    }
    case FRAME_MSG_DRAG_HOVER:
        if (!p1)
            ForgetMarker(c);
        return 0;
    case FRAME_MSG_DROP:
        if (c->marker)
            Drop(c, *(const FrameMsgDrag*)p1);
        return 0;
    case FRAME_MSG_DRAG_MOVE: {
        const FrameMsgDrag& drag = *(const FrameMsgDrag*)p1;
        if (drag.code == DRAG_CODE_FLAG)
            ShowDragCursor(c, drag.accepted.value != 0);
        return 0;
    }
    case FRAME_MSG_DRAG_END: {
        const FrameMsgDrag& drag = *(const FrameMsgDrag*)p1;
        if (drag.code != DRAG_CODE_FLAG)
            return 0;
        FrameClearCursor(c->frame);
        // With the record back at 0 the next drag loads its cursor again, even if it is the same
        // file.
        c->cursor = 0;
        ForgetMarker(c);
        // A drag nobody took ends the placing. After an accepted one the mode is left to the
        // drop's handler, which may have just set it for the next flag.
        if (!drag.accepted.value) {
            c->mode = COMPASS_FLAG_NONE;
            Invalidate(c);
        }
        return 0;
    }
    case FRAME_MSG_TIMER:
        if (((const FrameMsgTimer*)p1)->code == TIMER_FLAG_KEY)
            FlagTimer(c);
        return 0;
    case FRAME_MSG_RENDER: Render(c, *(const float*)p1); return 0;
    case COMPASS_MSG_DROP_ON_WORLD: {
        const bool placing = DropOnWorld(c, *(const FrameMsgDrag*)p1);
        // The result is optional here; the queries below write through p2 without a test and need
        // a place to write to.
        if (p2)
            *(int32_t*)p2 = placing;
        return 0;
    }
    case COMPASS_MSG_DROP_AT_POINT:
        if (c->mode != COMPASS_FLAG_NONE) {
            const float* p = (const float*)p1;
            // The sender gives a world x and y; plane 0 goes with them, as for a drop on the disc.
            CompassOrderFlag(c->mode, {p[0], p[1], 0, 0});
            c->mode = COMPASS_FLAG_NONE;
        }
        return 0;
    case COMPASS_MSG_IS_PLACING: *(int32_t*)p2 = c->mode != COMPASS_FLAG_NONE; return 0;
    case COMPASS_MSG_SHOW_PATH:
        if (c->canvas)
            CompassCanvasShowPath(c->canvas, (unsigned)(uintptr_t)p1, (const float(*)[4])p2);
        return 0;
    case COMPASS_MSG_FLAG_KEY: FlagKey(c, (unsigned)(uintptr_t)p1); return 0;
    case COMPASS_MSG_CANCEL_ALL:
        CompassCanvasClearFlag(COMPASS_FLAG_NONE);
        Cancel(c);
        return 0;
    case COMPASS_MSG_GET_PLACING: *(int32_t*)p2 = (int32_t)c->mode; return 0;
    case COMPASS_MSG_IS_FLAG_SET: *(int32_t*)p2 = CompassIsFlagSet((unsigned)(uintptr_t)p1); return 0;
    default:
        // Messages from this number up are the registered notifications; lower ones not handled
        // above go to the default procedure.
        if (hdr->msgId >= FRAME_MSG_UI_NOTIFY_FIRST) {
            Notify(c, hdr->msgId, p1);
            return 0;
        }
        return FrameDefProc(hdr, p1, p2);
    }
}
