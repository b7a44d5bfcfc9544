// The world view's frame procedure: the camera between the detail look (one
// world-map unit a frame unit) and the whole world, the zoom transitions
// between them, panning, the location tags, the map info window and the
// travel requests.
#include "qm/ui/game/mapwindow/gmmapworld.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/smoothdamp.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grxform.h"
#include "engine/text/text.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclihero.h"
#include "qm/const/constmission.h"
#include "qm/const/constworld.h"
#include "qm/guild/cli/guildcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/map/gmmapview.h"
#include "qm/ui/game/mapwindow/gmmaplocation.h"
#include "qm/ui/ui.h"

namespace {

// Runs the map as a state machine that GmMapWorldProc feeds with frame messages. Init leaves
// CREATED for DETAIL or WHOLE; a button held in DETAIL starts ZOOMING_OUT, a click in WHOLE starts
// ZOOMING_IN, and Tick carries both transitions to their end. A drag leaves DETAIL until the
// buttons are up. Mouse, layout and tick handlers change the centre, size or blend, and Rect()
// turns these into the visible part of the world from which tags and markers are placed. The order
// of the values matters: Layout takes state <= DETAIL as the detail look, dragging included.
enum : unsigned {
    DRAGGING = 0,
    DRAGGING_TOO = 1,
    DETAIL = 2,
    WHOLE = 3,
    ZOOMING_IN = 4,
    ZOOMING_OUT = 5,
    CREATED = 6,
};
const unsigned TEXT_CLOSE = 40, TEXT_TITLE = 688, TEXT_TITLE_OBSERVING = 689, TEXT_NEW_LINE = 2, TEXT_HINT = 698;
const unsigned CURSOR_WHOLE = 52793, CURSOR_DETAIL = 52795, CURSOR_DRAG = 89821;
const unsigned PLAYER_ART = 23867;
const float PLAYER_SIZE = 32;
const unsigned TIMER_CLOSE = 0, TIMER_HOLD = 1;
const uint32_t UI_MSG_GUILD_HALL_TRAVEL = 0x10000177;
const float ZOOMABLE_EXTENT = 2048, TRANSITION_SECONDS = 0.4f, HOLD_SECONDS = 0.2f, DRAG_START = 3;
const float INFO_OFFSET = 28, CLOSE_DELAY = 0.5f, BUTTON_WIDTH = 120, BUTTON_HEIGHT = 24, EDGE = 4;
const float CULL_X = 200, CULL_Y = 100;
// Infinity marks a pointer position that is not set; the mouse handlers test it with isinf, since
// 0 is a real coordinate.
const float NONE = std::numeric_limits<float>::infinity();
const unsigned MOUSE_FLAGS = FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_BUTTON2 | FRAME_MOUSE_HOVER;

// The process-wide last position of the player, kept between world views.
GmMapPoint s_lastPlayer = {0, 0};

// Eases a transition: the slope is 0 at both ends, so the zoom starts and stops softly. 0 gives 0,
// 0.25 gives 0.15625, 0.5 gives 0.5 and 1 gives 1; s is expected within 0 to 1.
float SmoothStep(float s) {
    return s * s * (3 - 2 * s);
}

struct CMapWorld {
    FrameId frame = 0;
    unsigned world = 0;
    bool zoomable = false;
    GmMapPoint press = {NONE, NONE};
    // Rect() reads m_current, which Update moves towards m_target; a snap sets both alike, so that
    // no glide follows.
    SmoothDampVec2 centre = {0.25f, {0, 0}, {0, 0}, {0, 0}};
    // The frame's size in frame units. It starts at 1 by 1 so that the divisions by it hold before
    // the first Layout; UpdateTags takes that size as not laid out yet.
    float size[2] = {1, 1};
    // The weight of the detail look: 1 is one world unit a frame unit, 0 the whole world, and
    // values between occur during a zoom.
    float blend = 1;
    float rect[4] = {};
    // Tells whether rect still matches centre, size, blend and bounds. Code that changes one of
    // these must clear it, or Rect() goes on answering the old rectangle; Tick also reads a
    // cleared flag as a sign that the map has moved.
    bool valid = false;
    int32_t bounds[4] = {};
    GmMapPoint last = {NONE, NONE};
    bool moved = false;
    CMapView view;
    // Set when the player's map lies past the world's bounds; PlayerPosition then answers the
    // location's place instead of the agent's.
    bool offWorld = false;
    unsigned state = CREATED;
    float progress = 1;
    // The current mission's rectangle on the world map; all zeros means that it has no place, and
    // then no player's marker is created.
    GmMapRect mapRect = {};
    // How far the tags' change of look has come in a transition: 2, 1, 0 zooming in and 0, 1, 2
    // zooming out. ZoomedOutLook gives it meaning only together with state.
    unsigned phase = 3;

    const float* Rect();
    GmMapPoint ToFrame(const GmMapPoint& p) { return ToFrame(p, Rect()); }
    GmMapPoint ToFrame(const GmMapPoint& p, const float* r) const {
        // The y axes run opposite ways, hence the 1 minus. With an 800 by 600 frame over the
        // rectangle (1000, 2000) to (1800, 2600), the point (1200, 2100) lands at (200, 500).
        // ToWorld is the exact inverse.
        return {(p.x - r[0]) / (r[2] - r[0]) * size[0], (1 - (p.y - r[1]) / (r[3] - r[1])) * size[1]};
    }
    GmMapPoint ToWorld(const GmMapPoint& q) {
        const float* r = Rect();
        return {q.x / size[0] * (r[2] - r[0]) + r[0], (1 - q.y / size[1]) * (r[3] - r[1]) + r[1]};
    }
    void ClampTarget(bool snap);
    void SetTarget(const GmMapPoint& p, bool snap) {
        centre.m_target[0] = p.x, centre.m_target[1] = p.y;
        valid = false;
        ClampTarget(snap);
    }
    void SetBlend(float b) {
        blend = b;
        valid = false;
    }
    GmMapPoint PlayerPosition();
    void Init();
    void Cursor(unsigned file);
    // The look flips while the tags are faded out: zooming in keeps the zoomed-out look through
    // phase 2, zooming out takes it on from phase 1.
    bool ZoomedOutLook() const {
        return state == WHOLE || (state == ZOOMING_IN && phase == 2) ||
               (state == ZOOMING_OUT && (phase == 1 || phase == 2));
    }
    // Tags take no input while the map is dragged or zooming, so a tag passing under the pointer
    // cannot open the info window.
    bool TagsEnabled() const { return state != DRAGGING && state != DRAGGING_TOO && state != ZOOMING_IN && state != ZOOMING_OUT; }
    template <class F>
    void ForEachTag(F f) {
        for (unsigned m = 0; m < MISSIONS; ++m)
            if (const FrameId tag = FrameGetChild(frame, GM_MAP_WORLD_CHILD_TAG_FIRST + m))
                f(tag);
    }
    // Reads state and phase, so callers must set both before calling it.
    void RefreshTags() {
        const bool look = ZoomedOutLook(), enabled = TagsEnabled();
        ForEachTag([&](FrameId tag) {
            FrameSendMsg(tag, GM_MAP_TAG_MSG_LOOK, (void*)(uintptr_t)look, nullptr);
            FrameEnable(tag, enabled);
        });
    }
    void FadeTags(float from, float to, float seconds) {
        ForEachTag([&](FrameId tag) { FrameFadeOpacity(tag, from, to, seconds, 0); });
    }
    void UpdateTags(bool cull);
    void PlaceTag(FrameId tag);
    void PlaceTags() {
        ForEachTag([&](FrameId tag) { PlaceTag(tag); });
    }
    // The player's marker over the map, while the current map has a place.
    void PlacePlayerMarker() {
        const GmMapPoint p = PlayerPosition();
        view.SetPlayerPosition(p);
        if (const FrameId marker = FrameGetChild(frame, GM_MAP_WORLD_CHILD_PLAYER)) {
            // The position is the marker's centre, so half its size is taken off each way.
            const GmMapPoint q = ToFrame(p);
            FrameSetRect(marker, {q.x - PLAYER_SIZE / 2, q.y - PLAYER_SIZE / 2}, {PLAYER_SIZE, PLAYER_SIZE});
        }
    }
    void ApplyRect() {
        view.SetViewRect(Rect());
        view.SetRenderRect(Rect());
    }
    // Must follow SetBlend in a transition step, as everything here is derived from blend or from
    // the rectangle it gives. The marker scale is world units per frame unit, capped at 1.
    void AfterStep() {
        view.SetAmount(blend);
        view.SetMarkerScale(std::min(1.0f, (Rect()[2] - Rect()[0]) / size[0]));
        PlaceTags();
        PlacePlayerMarker();
        view.SetRenderRect(Rect());
    }
    void Tick(float t);
    void ZoomIn(const GmMapPoint& at);
    void ZoomOut();
    void BeginDrag();
    void OnMouseDown(const FrameMsgMouse& m);
    void OnMouseMove(const FrameMsgMouse& m);
    void OnMouseUp(const FrameMsgMouse& m);
    void OpenInfo(unsigned mission);
    void RequestTravel(unsigned mission, int territory, unsigned language, unsigned district);
    void OnChild(const FrameMsgNotify& n);
    void Layout(float w, float h);
};

const float* CMapWorld::Rect() {
    if (valid)
        return rect;
    valid = true;
    // Mixes both looks linearly. For an 800 by 600 frame and bounds of 4000 by 3000 from 0, v is
    // 5: blend 0 gives half sizes 2000 and 1500 around the bounds' middle, blend 1 gives 400 and
    // 300 around the centre, and blend 0.5 a half width of (2000 + 400) / 2 = 1200.
    const float m = blend, o = 1 - m, w = size[0], h = size[1];
    const float bw = (float)(bounds[2] - bounds[0]), bh = (float)(bounds[3] - bounds[1]);
    // The bounds per frame unit that fit the whole world.
    const float v = w < h ? bw / w : bh / h;
    const float cx = centre.m_current[0] * m + (bounds[0] + bw / 2) * o;
    const float cy = centre.m_current[1] * m + (bounds[1] + bh / 2) * o;
    const float hw = (w * v * o + w * m) / 2, hh = (h * m + h * v * o) / 2;
    rect[0] = cx - hw, rect[1] = cy - hh, rect[2] = cx + hw, rect[3] = cy + hh;
    return rect;
}

// Keeps the detail rectangle inside the bounds. The frame's size serves directly as a world extent
// because the detail look is one to one: with bounds 0 to 4000 and a width of 800 the target stays
// within 400 to 3600. A world no larger than the frame on an axis is centred there, which also
// keeps the lower clamp limit below the upper one.
void CMapWorld::ClampTarget(bool snap) {
    for (unsigned axis = 0; axis < 2; ++axis) {
        const float extent = size[axis], b0 = (float)bounds[axis], b1 = (float)bounds[axis + 2];
        float& t = centre.m_target[axis];
        t = extent < b1 - b0 ? std::clamp(t, b0 + extent / 2, b1 - extent / 2) : (b0 + b1) / 2;
        if (snap)
            centre.m_current[axis] = t;
    }
    valid = false;
}

// Answers in world-map units. An observer gets (0, 0), which Init reads as no position. Without a
// valid controlled agent the last known position is used again, even one stored by an earlier
// world view.
GmMapPoint CMapWorld::PlayerPosition() {
    if (MissionCliIsObserver())
        return {0, 0};
    if (offWorld)
        return GmMapGetLocationPosition(MissionCliGetMission());
    const AgentId agent = CharCliAgentGetControlled();
    if (agent && AvValidate(agent)) {
        Coord3f p;
        AvGetPosition(&p, agent);
        s_lastPlayer = GmMapPointToWorld(mapRect, p.x, p.y);
    }
    return s_lastPlayer;
}

void CMapWorld::Cursor(unsigned file) {
    if (!FrameIsInitialized())
        return;  // no device for cursors
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(file, 0, path, FILE_PSEUDO_PATH_CHARS);
    const unsigned hot[2] = {file == CURSOR_DRAG ? 6u : 11u, file == CURSOR_DRAG ? 6u : 11u};
    FrameSetCursorFile(frame, path, hot);
}

// The order counts: bounds, mapRect and offWorld must be set before PlayerPosition is asked, and
// the position decides the opening look. The frame is still 1 by 1 here, so the clamp in SetTarget
// hardly limits the centre; Layout clamps again with the real size.
void CMapWorld::Init() {
    const ConstWorldData& w = ConstWorldGetData(world);
    for (unsigned i = 0; i < 4; ++i)
        bounds[i] = w.dataRect[i];
    const float b[4] = {(float)bounds[0], (float)bounds[1], (float)bounds[2], (float)bounds[3]};
    view.SetBounds(b);
    const unsigned mission = MissionCliGetMission();
    TArray<wchar_t> title;
    if (!MissionCliIsObserver() && mission < MISSIONS) {
        const uint32_t* words = ConstMissionGetClientData(mission).words;
        mapRect = GmMapGetMissionRect(mission);
        const GmMapPoint at = GmMapGetLocationPoint(mission);
        // A mission without a rectangle gets one of no size at its location point. If that point
        // is (0, 0) too, mapRect stays all zeros.
        if (!mapRect.x0 && !mapRect.y0 && !mapRect.x1 && !mapRect.y1)
            mapRect = {(uint32_t)at.x, (uint32_t)at.y, (uint32_t)at.x, (uint32_t)at.y};
        view.EnableTrail(GmMapIsTrailAllowed(MissionCliGetMap(), words[CONST_MISSION_WORD_FLAGS]));
        // Widened to 64 bits so that the full unsigned range of y0 compares by value with the
        // bound.
        offWorld = w.dataRect[3] < (int64_t)mapRect.y0;
        TArray<wchar_t> name;
        TextBufferEncodeId(&name, words[CONST_MISSION_WORD_NAME]);
        const TextParam p[] = {{TEXT_PARAM_SEGMENT1, 0, name.Ptr()}, {}};
        TextBufferEncodeParams(&title, TEXT_TITLE, p);
    } else {
        TextBufferEncodeId(&title, TEXT_TITLE_OBSERVING);
    }
    TextBufferAppendId(&title, TEXT_NEW_LINE);
    TextBufferAppendId(&title, TEXT_HINT);
    // One long side is enough, and the limit is exclusive: a world of 2048 by 2048 stays in the
    // detail look, where holding the button does nothing and no zoom cursor is set.
    zoomable = bounds[2] - bounds[0] > ZOOMABLE_EXTENT || bounds[3] - bounds[1] > ZOOMABLE_EXTENT;
    const GmMapPoint p = PlayerPosition();
    // Both coordinates must differ from 0, so (0, 500) also counts as no position.
    const bool set = std::fabs(p.x) > 0.0001f && std::fabs(p.y) > 0.0001f;
    // Without a position a large world opens whole; a small one opens in detail around the middle
    // of its bounds.
    if (zoomable && !set) {
        state = WHOLE;
        SetBlend(0);
        Cursor(CURSOR_WHOLE);
    } else {
        state = DETAIL;
        SetBlend(1);
        SetTarget(set ? p : GmMapPoint{(b[0] + b[2]) / 2, (b[1] + b[3]) / 2}, true);
        if (zoomable)
            Cursor(CURSOR_DETAIL);
    }
    view.SetAmount(blend);
    view.SetMapRect(mapRect);
    view.SetPlayerPosition(p);
    const FrameId close = FrameCreate(frame, UI_BTN_STYLE_ART, GM_MAP_WORLD_CHILD_CLOSE, UiCtlBtnProc, 0);
    CtlBtnSetCodedText(close, TextEncodeId(TEXT_CLOSE));
    // The children's depth layers are 0 for tags, 1 for the player's marker, 2 for this button and
    // the title, and 3 for the info window.
    FrameSetDepthLayer(close, 2);
    if (mapRect.x0 || mapRect.y0 || mapRect.x1 || mapRect.y1) {
        CtlImgImage image = {};
        if (FrameIsInitialized()) {
            wchar_t path[FILE_PSEUDO_PATH_CHARS];
            ArchiveFileIdToPath(PLAYER_ART, 0, path, FILE_PSEUDO_PATH_CHARS);
            image = {GrTextureCreateFromFile(path, GR_TEXTURE_NO_LOD_REDUCTION), {0, 0}, {1, 1}, {PLAYER_SIZE, PLAYER_SIZE}};
        }
        // The image is a local passed by address, so it has to live through this call. Without an
        // initialised frame system it has no texture, yet the marker is still created and placed.
        const FrameId marker = FrameCreate(frame, 0, GM_MAP_WORLD_CHILD_PLAYER, CtlImgProc, (uintptr_t)&image);
        FrameSetDepthLayer(marker, 1);
        if (image.texture)
            HandleClose(HandleToRec(image.texture));
    }
    const FrameId text = FrameCreate(frame, CTLTEXT_STYLE_CENTRE, GM_MAP_WORLD_CHILD_TITLE, CtlTextProc, 0);
    CtlTextSetCodedText(text, title.Ptr());
    FrameSetDepthLayer(text, 2);
    // The render broadcast drives Tick; without this registration neither the zoom nor the tags
    // would advance.
    for (unsigned id : {(unsigned)FRAME_MSG_RENDER, UI_MSG_MAP_EXPLORED})
        FrameRegisterBroadcast(frame, id);
    LogPrintf(LOG_INFO, "WorldView: world %u, %s, map (%u, %u, %u, %u)", world, state == WHOLE ? "whole world" : "detail",
              mapRect.x0, mapRect.y0, mapRect.x1, mapRect.y1);
}

// Brings the set of tag frames in line with the missions that should show: missing tags are
// created, surplus ones destroyed. Tags that already exist are not moved, so callers whose
// rectangle changed also need PlaceTags. Without cull, tags are kept for the whole world, as
// zooming out needs.
void CMapWorld::UpdateTags(bool cull) {
    if (size[0] <= 1 && size[1] <= 1)
        return;
    const float* r = Rect();
    // The margins are in frame units and are scaled to world units here. In the detail look a
    // rectangle from x 1000 to 1800 keeps tags from 800 up to 2000; at 5 world units a frame unit
    // the same margin is 1000 wide. It keeps a tag alive while its centre is outside but part of
    // it may still show.
    const float ux = (r[2] - r[0]) / size[0], uy = (r[3] - r[1]) / size[1];
    const float c[4] = {r[0] - CULL_X * ux, r[1] - CULL_Y * uy, r[2] + CULL_X * ux, r[3] + CULL_Y * uy};
    const bool ports = !GmMapGetPortList(world).empty();
    std::vector<bool> shown(MISSIONS, false);
    for (const unsigned m : GmMapGetWorldMissions(world)) {
        const uint32_t* w = ConstMissionGetClientData(m).words;
        const GmMapPoint at = GmMapGetLocationPoint(m);
        const GmMapRect game = GmMapGetMissionRect(m);
        // A location with neither a point nor a rectangle has nowhere to be drawn.
        const bool somewhere = at.x != 0 || at.y != 0 || game.x0 || game.y0 || game.x1 || game.y1;
        if (!somewhere || ((w[CONST_MISSION_WORD_FLAGS] & GM_MAP_MISSION_PORT) && !ports))
            continue;
        if (!(GmMapGetLocationFlags(m) & (GM_MAP_LOCATION_TAG | GM_MAP_LOCATION_NAME)))
            continue;
        const GmMapPoint p = GmMapGetLocationPosition(m);
        if (cull && !(c[0] <= p.x && p.x < c[2] && c[1] <= p.y && p.y < c[3]))
            continue;
        shown[m] = true;
    }
    const bool look = ZoomedOutLook(), enabled = TagsEnabled();
    for (unsigned m = 0; m < MISSIONS; ++m) {
        FrameId tag = FrameGetChild(frame, GM_MAP_WORLD_CHILD_TAG_FIRST + m);
        if (shown[m] && !tag) {
            tag = FrameCreate(frame, 0x100, GM_MAP_WORLD_CHILD_TAG_FIRST + m, GmMapLocationLabelProc, m);
            FrameSetDepthLayer(tag, 0);
            // A new tag may appear in the middle of a drag or a zoom, so it gets the current look,
            // enabled state and place at once rather than at the next refresh.
            FrameSendMsg(tag, GM_MAP_TAG_MSG_LOOK, (void*)(uintptr_t)look, nullptr);
            FrameEnable(tag, enabled);
            PlaceTag(tag);
            const GmMapPoint q = ToFrame(GmMapGetLocationPosition(m));
            LogPrintf(LOG_INFO, "WorldView: tag of mission %u at (%.0f, %.0f)", m, q.x, q.y);
        } else if (!shown[m] && tag) {
            FrameDestroy(tag);
        }
    }
}

void CMapWorld::PlaceTag(FrameId tag) {
    ASSERT_TEXT(tag, "locationTagFrameId");
    // Preset to an invalid mission, so a tag that leaves the question unanswered is not moved.
    uint32_t mission = MISSIONS;
    FrameSendMsg(tag, GM_MAP_TAG_MSG_MISSION, nullptr, &mission);
    if (mission >= MISSIONS)
        return;
    const GmMapPoint q = ToFrame(GmMapGetLocationPosition(mission));
    const FrameVec2 s = FrameMeasure(tag, {0, 0});
    FrameSetRect(tag, {q.x - s.x / 2, q.y - s.y / 2}, s);
}

// Advances the view by t seconds. The moved flag has to be read before the calls below, because
// the first Rect() among them marks the rectangle valid again.
void CMapWorld::Tick(float t) {
    if (centre.m_target[0] != centre.m_current[0] || centre.m_target[1] != centre.m_current[1])
        valid = false;
    const bool moving = !valid;
    centre.Update(t);
    if (moving) {
        ApplyRect();
        UpdateTags(true);
        PlaceTags();
    }
    if (state == DETAIL) {
        PlacePlayerMarker();
    } else if (state == ZOOMING_IN) {
        progress += t / TRANSITION_SECONDS;
        // The steps match the fades: the 0.16 seconds of fading out are 0.4 of the 0.4 second
        // transition, so the look changes just as the tags are gone. Fading in starts at 0.8 and
        // its 0.08 seconds fill the rest. The tests are separate ifs, so one long tick can pass
        // through both phases.
        if (phase == 2 && progress >= 0.4f) {
            phase = 1;
            RefreshTags();
        }
        if (phase == 1 && progress >= 0.8f) {
            FadeTags(0, 1, 0.08f);
            phase = 0;
            RefreshTags();
        }
        if (progress >= 1) {
            // The state changes before the refresh, which enables the tags only outside a
            // transition. The blend is set to exactly 1, as progress may overshoot.
            state = DETAIL;
            UpdateTags(true);
            RefreshTags();
            Cursor(CURSOR_DETAIL);
            SetBlend(1);
            LogPrintf(LOG_INFO, "WorldView: detail");
        } else {
            SetBlend(SmoothStep(progress));
        }
        AfterStep();
    } else if (state == ZOOMING_OUT) {
        progress += t / TRANSITION_SECONDS;
        // The same scheme with other times: 0.08 seconds of fading out end at 0.2, and 0.16
        // seconds of fading in run from 0.6 to the end.
        if (phase == 0 && progress >= 0.2f) {
            phase = 1;
            RefreshTags();
        }
        if (phase == 1 && progress >= 0.6f) {
            FadeTags(0, 1, 0.16f);
            phase = 2;
            RefreshTags();
        }
        if (progress >= 1) {
            state = WHOLE;
            RefreshTags();
            Cursor(CURSOR_WHOLE);
            SetBlend(0);
            LogPrintf(LOG_INFO, "WorldView: whole world");
        } else {
            // Progress still rises from 0 to 1, but the blend has to fall from 1 to 0.
            SetBlend(SmoothStep(1 - progress));
        }
        AfterStep();
    }
    view.Update(t);
    view.SetTransparency(FrameGetOpacity(frame));
}

// Takes a point in frame units and makes it the centre of the detail look, as far as the clamp
// allows.
void CMapWorld::ZoomIn(const GmMapPoint& at) {
    progress = 0;
    state = ZOOMING_IN;
    phase = 2;
    RefreshTags();
    // Must be converted while the blend still is 0, that is, in the whole-world look the user
    // clicked on. Snapping the centre causes no jump, since at blend 0 it has no weight in Rect().
    const GmMapPoint p = ToWorld(at);
    SetTarget(p, true);
    // The rectangle the transition will end on; Rect() itself still answers the whole world at
    // this point.
    const float r[4] = {centre.m_current[0] - size[0] / 2, centre.m_current[1] - size[1] / 2,
                        centre.m_current[0] + size[0] / 2, centre.m_current[1] + size[1] / 2};
    view.SetViewRect(r);
    FadeTags(1, 0, 0.16f);
    LogPrintf(LOG_INFO, "WorldView: zooming in at (%.0f, %.0f)", centre.m_current[0], centre.m_current[1]);
}

void CMapWorld::ZoomOut() {
    state = ZOOMING_OUT;
    progress = 0;
    phase = 0;
    // Creates the tags of the whole world, not just those near the detail rectangle, since the
    // others come into view as it widens. The state is already set, so new tags start disabled.
    UpdateTags(false);
    RefreshTags();
    FadeTags(1, 0, 0.08f);
    if (const FrameId info = FrameGetChild(frame, GM_MAP_WORLD_CHILD_INFO)) {
        FrameFadeOpacity(info, 1, 0, 0.08f, 1);
        FrameEnable(info, false);
    }
    LogPrintf(LOG_INFO, "WorldView: zooming out");
}

void CMapWorld::BeginDrag() {
    // The info window is placed only once, when it opens, and would stay behind while the map
    // moves under it.
    if (const FrameId info = FrameGetChild(frame, GM_MAP_WORLD_CHILD_INFO))
        FrameDestroy(info);
    state = DRAGGING;
    RefreshTags();
    Cursor(CURSOR_DRAG);
}

void CMapWorld::OnMouseDown(const FrameMsgMouse& m) {
    // Mouse coordinates run from -1 to 1 across the frame: in a frame 800 wide, 0 gives 400 and
    // 0.5 gives 600.
    const GmMapPoint q = {(m.x + 1) / 2 * size[0], (m.y + 1) / 2 * size[1]};
    if (state == DETAIL) {
        // The left press is undecided at first: held for 0.2 seconds it zooms out, moved far
        // enough it becomes a drag, and released sooner it does neither. Button 2 drags at once.
        if (m.button == 0) {
            if (zoomable)
                FrameSetTimer(frame, TIMER_HOLD, HOLD_SECONDS);
            press = q;
        } else if (m.button == 2) {
            BeginDrag();
        }
    } else if (state == WHOLE && m.button == 0) {
        ZoomIn(q);
    }
    last = q;
}

void CMapWorld::OnMouseMove(const FrameMsgMouse& m) {
    const GmMapPoint q = {(m.x + 1) / 2 * size[0], (m.y + 1) / 2 * size[1]};
    // The first move the view receives becomes the press point, so its own distance is 0 and it
    // cannot start a drag.
    if (!moved) {
        moved = true;
        press = q;
    }
    if (state == DETAIL && (m.buttonState & 1) && !std::isinf(press.x)) {
        const float dx = q.x - press.x, dy = q.y - press.y;
        // Compares squares to save the root: a move of (2, 2) gives 8 and is too short, (0, 3)
        // gives 9 and starts the drag. The hold timer goes first, so the drag cannot turn into a
        // zoom.
        if (dx * dx + dy * dy >= DRAG_START * DRAG_START) {
            FrameKillTimer(frame, TIMER_HOLD);
            BeginDrag();
        }
    }
    if (state == DRAGGING && !std::isinf(last.x)) {
        // Both points go through the same rectangle, so their difference is the pointer's movement
        // in world units, with y already turned round. Moving 10 units right shifts the centre by
        // -10, which keeps the grabbed spot under the pointer until the clamp stops it.
        const GmMapPoint a = ToWorld(last), b = ToWorld(q);
        SetTarget({centre.m_target[0] + a.x - b.x, centre.m_target[1] + a.y - b.y}, true);
        ApplyRect();
        UpdateTags(true);
        PlaceTags();
        PlacePlayerMarker();
    }
    last = q;
}

void CMapWorld::OnMouseUp(const FrameMsgMouse& m) {
    FrameKillTimer(frame, TIMER_HOLD);
    // The mask 0x5 covers buttons 0 and 2: a drag begun with one goes on while the other is still
    // down.
    if ((state == DRAGGING || state == DRAGGING_TOO) && !(m.buttonState & 0x5)) {
        state = DETAIL;
        RefreshTags();
        if (zoomable)
            Cursor(CURSOR_DETAIL);
        else
            FrameSetCursor(frame, 0);
        LogPrintf(LOG_INFO, "WorldView: dragged to (%.0f, %.0f)", centre.m_target[0], centre.m_target[1]);
    }
    // Cleared on every release, so a later move needs a new press before it can start a drag.
    press = {NONE, NONE};
}

void CMapWorld::OpenInfo(unsigned mission) {
    if (!(GmMapGetLocationFlags(mission) & GM_MAP_LOCATION_TRAVEL))
        return;
    // The old window must go first, as both use the same child id.
    if (const FrameId old = FrameGetChild(frame, GM_MAP_WORLD_CHILD_INFO))
        FrameDestroy(old);
    const GmMapPoint q = ToFrame(GmMapGetLocationPosition(mission));
    const GmMapInfoCreate create = {mission, {q.x, q.y}};
    const FrameId info = FrameCreate(frame, 0, GM_MAP_WORLD_CHILD_INFO, GmMapInfoProc, (uintptr_t)&create);
    FrameSetDepthLayer(info, 3);
    const FrameVec2 s = FrameMeasure(info, {0, 0});
    // Opens towards the middle of the frame: in a width of 800, a window 200 wide starts at 128
    // for a tag at 100 and at 472 for a tag at 700. The same holds for y.
    const float x = q.x < size[0] / 2 ? q.x + INFO_OFFSET : q.x - s.x - INFO_OFFSET;
    const float y = q.y < size[1] / 2 ? q.y + INFO_OFFSET : q.y - s.y - INFO_OFFSET;
    FrameSetRect(info, {x, y}, s);
    LogPrintf(LOG_INFO, "WorldView: info of mission %u at (%.0f, %.0f) size (%.0f, %.0f)", mission, x, y, s.x, s.y);
}

// Sends the travel request as a broadcast and then closes the view after a delay. A port mission
// returns before either, so the view stays open.
void CMapWorld::RequestTravel(unsigned mission, int territory, unsigned language, unsigned district) {
    const uint32_t* w = ConstMissionGetClientData(mission).words;
    if (w[CONST_MISSION_WORD_FLAGS] & GM_MAP_MISSION_PORT)
        return;
    // A guild hall is requested by the player's guild key alone; territory, language and district
    // are not part of that message.
    if (w[CONST_MISSION_WORD_TYPE] == GM_MAP_LOCATION_GUILD_HALL) {
        const uint8_t* key = GuildCliGetPlayerGuildKey();
        uint8_t copy[GUILD_KEY_BYTES] = {};
        if (key)
            std::copy(key, key + GUILD_KEY_BYTES, copy);
        FrameBroadcast(UI_MSG_GUILD_HALL_TRAVEL, copy, sizeof(copy));
    } else {
        uint32_t words[4] = {mission, (uint32_t)territory, language, district};
        FrameBroadcast(UI_MSG_REQUEST_DISTRICT, words, sizeof(words));
    }
    LogPrintf(LOG_INFO, "WorldView: travel to mission %u, district %u", mission, district);
    FrameSetTimer(frame, TIMER_CLOSE, CLOSE_DELAY);
}

void CMapWorld::OnChild(const FrameMsgNotify& n) {
    const unsigned code = n.childId;
    if (code >= GM_MAP_WORLD_CHILD_TAG_FIRST && code - GM_MAP_WORLD_CHILD_TAG_FIRST < MISSIONS) {
        // Tag child ids are the first tag id, 8, plus the mission, so child 13 is mission 5.
        const unsigned mission = code - GM_MAP_WORLD_CHILD_TAG_FIRST;
        if (n.notifyId == GM_MAP_TAG_NOTIFY_CLICK) {
            OpenInfo(mission);
        } else if (n.notifyId == GM_MAP_TAG_NOTIFY_DOUBLE && (GmMapGetLocationFlags(mission) & GM_MAP_LOCATION_TRAVEL)) {
            // A double click skips the info window, so the stored preference for that mission
            // supplies territory and language, and the district is 0.
            int territory = 0, language = 0;
            UiGetDistrictPreference(mission, &territory, &language);
            RequestTravel(mission, territory, (unsigned)language, 0);
        }
        return;
    }
    if (code == GM_MAP_WORLD_CHILD_CLOSE && n.notifyId == CTL_BTN_NOTIFY_CLICKED) {
        FrameNotify(frame, GM_MAP_WORLD_NOTIFY_CLOSE, 0, nullptr);
    } else if (code == GM_MAP_WORLD_CHILD_INFO && n.notifyId == GM_MAP_INFO_NOTIFY_TRAVEL) {
        // Starts with an invalid mission, so an info window that gives no destination leads to no
        // travel.
        GmMapTravel d = {MISSIONS, 0, 0, 0};
        FrameSendMsg(n.frameId, GM_MAP_INFO_MSG_DESTINATION, nullptr, &d);
        if (d.mission >= MISSIONS)
            return;
        RequestTravel(d.mission, d.territory, d.language, d.district);
        if (FrameIsValid(frame))
            if (const FrameId info = FrameGetChild(frame, GM_MAP_WORLD_CHILD_INFO))
                FrameDestroy(info);
    }
}

void CMapWorld::Layout(float w, float h) {
    // An empty frame is ignored and the last size kept, as size is a divisor throughout.
    if (w == 0 || h == 0)
        return;
    size[0] = w, size[1] = h;
    valid = false;
    // The limits depend on the new size, so this must come after it and before the first Rect().
    ClampTarget(true);
    view.SetRenderRect(Rect());
    view.SetMarkerScale(std::min(1.0f, (Rect()[2] - Rect()[0]) / w));
    // Dragging and detail need only the tags near the rectangle; the whole world and both
    // transitions need them all.
    if (state <= DETAIL) {
        view.SetViewRect(Rect());
        UpdateTags(true);
    } else {
        UpdateTags(false);
    }
    PlaceTags();
    PlacePlayerMarker();
    const FrameId close = FrameGetChild(frame, GM_MAP_WORLD_CHILD_CLOSE);
    FrameSetRect(close, {w - EDGE - BUTTON_WIDTH, h - EDGE - BUTTON_HEIGHT}, {BUTTON_WIDTH, BUTTON_HEIGHT});
    const FrameId title = FrameGetChild(frame, GM_MAP_WORLD_CHILD_TITLE);
    // The title is centred, so the button's width and edge are left free on both sides: a frame
    // 800 wide leaves it 552.
    const FrameVec2 s = FrameMeasure(title, {w - 2 * (BUTTON_WIDTH + EDGE), 0});
    FrameSetRect(title, {(w - s.x) / 2, h - EDGE - s.y}, s);
}

// The frame's parameter slot holds the object; the result is null before creation and after
// destruction, and the procedure then ignores the message.
CMapWorld* Obj(const FrameMsgHdr* hdr) {
    return hdr->param ? (CMapWorld*)*hdr->param : nullptr;
}

}  // namespace

int GmMapWorldProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    (void)p2;
    // Messages that have to work without an object are answered here; those in the second switch
    // need one.
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: *((FrameMsgClassInfo*)p1)->styles |= FRAME_STYLE_NORMALISED; return 0;
    case FRAME_MSG_CREATE:
        if (hdr->param) {
            CMapWorld* w = new CMapWorld;
            w->frame = hdr->frameId;
            const unsigned world = (unsigned)*(const uintptr_t*)p1;
            // An index outside the world table falls back to world 0, as Init looks the world up
            // by it.
            w->world = world < CONST_WORLDS ? world : 0;
            *hdr->param = (uintptr_t)w;
            // The view must be set up first, since Init passes it bounds, blend and positions. The
            // slot is already filled, so messages that arrive while Init creates children find the
            // object.
            w->view.Init(w->world, 1);
            w->Init();
        }
        return 0;
    default: break;
    }
    CMapWorld* w = Obj(hdr);
    if (!w)
        return 0;
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        w->view.Destroy();
        delete w;
        *hdr->param = 0;
        break;
    case FRAME_MSG_MOUSE_DOWN: w->OnMouseDown(*(const FrameMsgMouse*)p1); break;
    case FRAME_MSG_MOUSE_MOVE: w->OnMouseMove(*(const FrameMsgMouse*)p1); break;
    case FRAME_MSG_MOUSE_UP: w->OnMouseUp(*(const FrameMsgMouse*)p1); break;
    case FRAME_MSG_CHILD_NOTIFY: w->OnChild(*(const FrameMsgNotify*)p1); break;
    case FRAME_MSG_VIEWPORT:
        // Saves both transforms around the drawing and restores them in reverse order, so that the
        // map's camera does not carry over to other frames.
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        w->view.Render();
        w->view.RenderMarker();
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
        break;
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout* layout = (const FrameMsgLayout*)p1;
        w->Layout(layout->clientWidth, layout->clientHeight);
        break;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure* m = (const FrameMsgMeasure*)p1;
        *m->result = {m->innerWidth, m->innerHeight};
        break;
    }
    case FRAME_MSG_TIMER: {
        const unsigned code = ((const FrameMsgTimer*)p1)->code;
        if (code == TIMER_CLOSE)
            FrameNotify(w->frame, GM_MAP_WORLD_NOTIFY_CLOSE, 0, nullptr);
        else if (code == TIMER_HOLD && w->state == DETAIL && w->zoomable)
            w->ZoomOut();
        break;
    }
    case FRAME_MSG_RENDER: w->Tick(*(const float*)p1); break;
    case GM_MAP_WORLD_MSG_OPEN:
        if (p1)
            FrameSetMouseFlags(w->frame, MOUSE_FLAGS, 0);
        else
            FrameSetMouseFlags(w->frame, 0, MOUSE_FLAGS);
        break;
    case UI_MSG_MAP_EXPLORED: {
        // Refreshes only a square around the player, about 52 units to each side: at (1000, 2000)
        // that is roughly 948 to 1052 by 1948 to 2052.
        const GmMapPoint p = w->PlayerPosition();
        const float r = 52.083332f;
        const float rect[4] = {p.x - r, p.y - r, p.x + r, p.y + r};
        w->view.UpdateExplored(rect);
        break;
    }
    default: break;
    }
    return 0;
}
