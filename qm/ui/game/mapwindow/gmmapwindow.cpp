// The world map window's frame procedure and its context: the camera, the
// layers in update and draw order, the player's arrow, panning by drag,
// zooming by wheel or middle-button drag, and following the player.
#include "qm/ui/game/mapwindow/gmmapwindow.h"

#include <cmath>
#include <memory>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"
#include "engine/event/event.h"
#include "engine/map/map.h"
#include "engine/text/text.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charclihero.h"
#include "qm/char/cli/charclimove.h"
#include "qm/char/cli/charcliquest.h"
#include "qm/const/constmission.h"
#include "qm/const/constworld.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/game/gmcam.h"
#include "qm/ui/game/gmcontext.h"
#include "qm/ui/game/map/gmmaplayer.h"
#include "qm/ui/game/mapwindow/gmmapagent.h"
#include "qm/ui/game/mapwindow/gmmapflag.h"
#include "qm/ui/game/mapwindow/gmmapmarker.h"

namespace {

const unsigned TITLE = 699;
const unsigned DRAG_CURSOR_ART = 89821;
const unsigned ARROW_ART = 23867, ARROW_ART_OBSERVING = 158487;
const uint32_t FULL_MAP_FLAG = 0x40000;
const float WHOLE_MAP_ZOOM = 2.5f;
// Compared against a squared distance, which saves a square root: 0.0004 is a step of 0.02 units,
// so 0.03 along one axis (0.0009) counts as walking and 0.01 (0.0001) does not.
const float MOVED = 0.0004f;  // squared world-map units a render step that count as walking
// Seconds that OnRender keeps the view from following after a drag; the longer one applies while
// observing.
const float HOLD_OFF = 1, HOLD_OFF_OBSERVING = 6;
const float WHEEL_NOTCH = 240;  // wheel count for one zoom unit (120 a notch)
const float MIDDLE_DRAG_ZOOM = 0.25f;
const FrameVec2 DEFAULT_SIZE = {420, 320};
const unsigned MSG_ANCHOR = FRAME_MSG_EX;
// Upper end of the ids the window procedure forwards to the layers. An id added to BROADCASTS
// above this would be registered but would never reach a layer.
const unsigned LAST_UI_BROADCAST = 0x10000166;
const unsigned BROADCASTS[] = {UI_MSG_MAP_EXPLORED,     UI_MSG_HERO_FLAG,         UI_MSG_HERO_FLAG_ALL,
                               0x100000cb /* guild locations */, UI_MSG_CHALLENGE_ADDED, UI_MSG_CHALLENGE_CLEARED,
                               UI_MSG_CHALLENGE_LOCATED, UI_MSG_CHALLENGE_REMOVED, UI_MSG_CHALLENGE_ACTIVE,
                               UI_MSG_CHALLENGE_NOTED};

struct ArrowVertex {
    float x, y, z, u, v;
};

// Null when the current mission id is outside the mission table, so callers must test the result
// before reading a word.
const uint32_t* MissionWords() {
    const unsigned mission = MissionCliGetMission();
    return mission < MISSIONS ? ConstMissionGetClientData(mission).words : nullptr;
}

// One object per frame: created on FRAME_MSG_CREATE, kept in the frame's param slot and deleted on
// FRAME_MSG_DESTROY. The layers hold raw pointers to the camera owned here.
struct CMapWindow {
    float width = 0, height = 0;
    bool dragging = false;
    // The mouse position already accounted for in the current drag; each move applies only the
    // difference from it.
    float last[2] = {};
    FrameId frame = 0;
    GmMapPoint lastPlayer = {0, 0};
    std::vector<std::unique_ptr<CMapLayer>> layers;
    float arrowFactor = 1;
    HGrModel arrow = nullptr;
    // Seconds left before the view may follow again. Dragging refills it and OnRender runs it down
    // to 0.
    float holdOff = 0;
    std::unique_ptr<CMapCamera> camera;
    float anchor[2] = {};
    // No real count equals this start value, so the first count is logged even when it is 0.
    unsigned chunksLogged = ~0u;
    // Only keeps the "following" log line to one per stretch of following; it does not decide
    // whether the camera follows. A new drag clears it.
    bool following = false;

    GmMapPoint PlayerPosition();
    void Init();
    void OnCreate();
    void OnMouseDown(const FrameMsgMouse& m);
    void OnMouse(const FrameMsgMouse& m);
    void OnWheel(const FrameMsgMouse& m);
    void OnRender(float seconds);
    void OnViewport();
    void PlaceArrow();
    void Destroy();
    // Call this after each SetZoom made once the layers exist, since it is what passes the new
    // zoom on to them.
    void ZoomChanged() {
        for (auto& layer : layers)
            layer->OnZoomChanged();
    }
};

// Takes the focus agent's position while the agent view knows that agent, and otherwise the
// position of the marker with the focus value. The result is also stored in the camera's m_player,
// so calling this is not free of side effects.
GmMapPoint CMapWindow::PlayerPosition() {
    CMapCamera& c = *camera;
    const AgentId focus = AvGetFocusAgent();
    if (AvValidate(focus)) {
        Coord3f p;
        AvGetPosition(&p, focus);
        c.m_player = GmMapPointToWorld(c.MapRect(), p.x, p.y);
    } else {
        CharCliMarker marker;
        if (CharCliMarkerGet(AvGetFocusValue(), &marker))
            c.m_player = GmMapPointToWorld(c.MapRect(), marker.x, marker.y);
    }
    // When neither source answers, this is still the last known position. OnRender then measures a
    // step of 0 and does not start following.
    return c.m_player;
}

// Builds the camera first, because the layers take its pointer, and then the layers from bottom to
// top. OnCreate relies on both being there.
void CMapWindow::Init() {
    const uint32_t* words = MissionWords();
    const unsigned world = words ? words[CONST_MISSION_WORD_KIND] : 0;
    const bool whole = GmMapIsFullyRevealed();
    if (FrameTestStyles(frame, 0x1000))
        camera = std::make_unique<CMapCameraDocked>();
    else
        camera = std::make_unique<CMapCameraFloating>(&GmContextGet()->mapZoom);
    GmMapRect mapRect = {}, bounds = {};
    if (whole) {
        float g[4] = {};
        if (MapIsCreated())
            MapGetRect(g);
        // The whole map is measured from its own corner in GM_MAP_UNIT steps, not placed on the
        // world map. With no map created the rectangle stays empty.
        mapRect = bounds = {0, 0, (uint32_t)std::floor((g[2] - g[0]) / GM_MAP_UNIT),
                            (uint32_t)std::floor((g[3] - g[1]) / GM_MAP_UNIT)};
    } else {
        mapRect = words ? GmMapGetMissionRect(MissionCliGetMission()) : GmMapRect{};
        // An all-zero rectangle means the mission has none of its own, so its position on the
        // world map stands in as a rectangle without area: (300, 200) gives {300, 200, 300, 200}.
        if (!mapRect.x0 && !mapRect.y0 && !mapRect.x1 && !mapRect.y1 && words) {
            const GmMapPoint at = GmMapGetMissionPosition({0, 0, 1, 1}, MissionCliGetMission());
            if (!GmMapPointIsNone(at))
                mapRect = {(uint32_t)at.x, (uint32_t)at.y, (uint32_t)at.x, (uint32_t)at.y};
        }
        const ConstWorldData& w = ConstWorldGetData(world < CONST_WORLDS ? world : 0);
        // Strict comparison, so rectangles that merely touch do not overlap: world 0..100 and map
        // 80..120 give 80 < 100, but map 100..150 gives 100 < 100 and fails. The casts give
        // std::max and std::min one type wide enough for both sides.
        const bool overlap = std::max<int64_t>(w.dataRect[0], mapRect.x0) < std::min<int64_t>(w.dataRect[2], mapRect.x1) &&
                             std::max<int64_t>(w.dataRect[1], mapRect.y0) < std::min<int64_t>(w.dataRect[3], mapRect.y1);
        bounds = overlap ? GmMapRect{(uint32_t)w.dataRect[0], (uint32_t)w.dataRect[1], (uint32_t)w.dataRect[2],
                                     (uint32_t)w.dataRect[3]}
                         : mapRect;
    }
    camera->Init(frame, world < CONST_WORLDS ? world : 0, mapRect, bounds);
    // The base picture must be pushed first: OnRender looks at layers.front() to find the
    // CMapViewLayer. No ZoomChanged is needed here, as there is no layer yet to tell.
    if (whole) {
        camera->SetZoom(WHOLE_MAP_ZOOM);
        layers.push_back(std::make_unique<CMapImageLayer>(camera.get(), words ? words[CONST_MISSION_WORD_MAP_IMAGE] : 0));
    } else {
        const bool trail = GmMapIsTrailAllowed(MissionCliGetMap(), words ? words[CONST_MISSION_WORD_FLAGS] : 0);
        layers.push_back(std::make_unique<CMapViewLayer>(camera.get(), trail));
    }
    // Push order is draw order, and clicks are offered in reverse, so a layer added later lies on
    // top and gets the mouse first.
    layers.push_back(std::make_unique<CMapMarkerLayer>(camera.get(), frame));
    if (MissionCliIsObserver())
        layers.push_back(std::make_unique<CMapAgentLayer>(camera.get(), frame));
    if (GmMapWantsFlagLayer()) {
        layers.push_back(std::make_unique<CMapFlagLayer>(camera.get()));
        LogPrintf(LOG_INFO, "MapWindow: hero flags shown");
    }
    FrameSetMouseFlags(frame, FRAME_MOUSE_BUTTON1 | FRAME_MOUSE_WHEEL, 0);
    LogPrintf(LOG_INFO, "MapWindow: opened, %s, map (%u, %u, %u, %u), zoom %.1f", whole ? "whole map" : "world map",
              mapRect.x0, mapRect.y0, mapRect.x1, mapRect.y1, camera->GetZoom());
}

void CMapWindow::OnCreate() {
    FrameSetTitle(frame, TextEncodeId(TITLE));
    FrameSetMouseFlags(frame, FRAME_MOUSE_DROP, 0);
    FrameRegisterBroadcast(frame, FRAME_MSG_RENDER);
    for (unsigned id : BROADCASTS)
        FrameRegisterBroadcast(frame, id);
    // Without this step arrow stays null, which PlaceArrow, OnViewport and Destroy each test for.
    if (FrameIsInitialized()) {
        HGrMaterial material =
            GmMapFileMaterial(MissionCliIsObserver() ? ARROW_ART_OBSERVING : ARROW_ART, GR_TEXTURE_NO_LOD_REDUCTION, 410);
        const float a = 1.0f / 64, b = 63.0f / 64;
        // A 32 x 32 quad whose origin is not its centre: y runs from -11.5 to 20.5, so the arrow
        // turns about a point 4.5 units below the middle. That point is what lands on the player's
        // position.
        const ArrowVertex vertices[4] = {
            {-16, 20.5f, 0, a, a}, {16, 20.5f, 0, b, a}, {-16, -11.5f, 0, a, b}, {16, -11.5f, 0, b, b}};
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        HGrGeoset geoset = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), vertices, 6, indices, 0);
        const HGrGeometry geometry = GrGeometry(geoset);
        arrow = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        // Only the model handle is kept, and Destroy closes it; the geoset and material handles
        // are given up once the model is built.
        if (geoset)
            GrGeosetClose(geoset);
        if (material)
            GrMaterialClose(material);
    }
    PlaceArrow();
    lastPlayer = PlayerPosition();
    camera->SetTarget(lastPlayer, true);
}

// Runs on creation and on every render step, since position, facing, zoom and opacity may all have
// changed.
void CMapWindow::PlaceArrow() {
    if (!arrow)
        return;
    const bool observing = MissionCliIsObserver();
    GmMapPoint p;
    // An observer's arrow stands where the game camera's eye is, not at the focused agent.
    if (observing) {
        Coord3f eye, target;
        float fov;
        GmCamGetView(&eye, &target, &fov);
        p = GmMapPointToWorld(camera->MapRect(), eye.x, eye.y);
    } else {
        p = PlayerPosition();
    }
    Coord3f d;
    GmCamGetTargetOffset(&d, observing);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // A zero offset has no direction; (0, 1) then leaves the arrow unturned and avoids dividing by
    // 0.
    const float dx = length > 0 ? d.x / length : 0, dy = length > 0 ? d.y / length : 1;
    // ApplyTransforms changes the projection and view, so both are saved and put back once the
    // model has taken its camera from them.
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    camera->ApplyTransforms();
    GrModelSetCamera(arrow);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    // The model's +y is north on the map: turned to the camera's facing.
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    // Map y grows southwards while the model's +y is north, hence the sign: (300, 200) is drawn at
    // (300, -200). Keep the order of move, turn and scale, so that the arrow turns and shrinks
    // about its own origin.
    GrTransformTranslate(GR_TRANSFORM_WORLD, {p.x, -p.y, 0});
    // The angle is counted from +y: facing (0, 1) gives 0, facing (1, 0) gives -90 degrees.
    GrTransformRotate(GR_TRANSFORM_WORLD, std::atan2(-dx, dy), {0, 0, 1});
    // Cancels the camera's zoom to keep the arrow's size on screen: at zoom 2 the 32-unit quad
    // covers 16 map units, which again show as 32.
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, 1 / camera->GetZoom());
    GrModelSetWorldTransform(arrow, 0);
    // The opacity goes into the top byte and the rest is white, so the arrow fades with the frame
    // without being tinted.
    const uint32_t alpha = GmMapLevel(arrowFactor * 255 * FrameGetOpacity(frame));
    GrModelSetColor(arrow, alpha << 24 | 0xFFFFFF);
}

// A press has three possible takers, tried in order: the walk request, a layer, and last the start
// of a drag.
void CMapWindow::OnMouseDown(const FrameMsgMouse& m) {
    // A player the server lets walk by the map goes where Ctrl+Shift clicks.
    const unsigned walk = EVENT_MOD_CTRL | EVENT_MOD_SHIFT;
    // Both keys must be held; further modifiers do not matter.
    if (MissionCliIsFlag2() && (m.modifiers & walk) == walk) {
        float game[4] = {};
        if (MapIsCreated())
            MapGetRect(game);
        const GmMapPoint p = camera->MapToGame(game, camera->FrameToMap(m.x, m.y));
        LogPrintf(LOG_INFO, "MapWindow: walk to (%.0f, %.0f)", p.x, p.y);
        CharCliRequestMoveToMapPoint({p.x, p.y, 0, 0});
        return;
    }
    // From the topmost layer down. The first one to return true keeps the click, and no drag
    // begins.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if ((*it)->OnMouseDown(&m))
            return;
    dragging = true;
    following = false;
    // Starts the drag at the press point; without this the first move would jump by the distance
    // from an old position.
    last[0] = m.x, last[1] = m.y;
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(DRAG_CURSOR_ART, 0, path, FILE_PSEUDO_PATH_CHARS);
    const unsigned hotSpot[2] = {6, 6};
    FrameSetCursorFile(frame, path, hotSpot);
}

// Layers hear of mouse moves only while nothing is dragged, so hovering pauses during a drag.
void CMapWindow::OnMouse(const FrameMsgMouse& m) {
    if (!dragging) {
        for (auto& layer : layers)
            layer->OnMouseMove(&m);
        return;
    }
    if (m.buttonState & 1) {
        // Both points must be converted before the target changes, or they would be measured with
        // different views.
        const GmMapPoint prev = camera->FrameToMap(last[0], last[1]), cur = camera->FrameToMap(m.x, m.y);
        const GmMapPoint c = camera->Centre();
        // Moves the centre against the mouse so that the map point under it stays there: from map
        // x 100 to 103, a centre at 500 goes to 497.
        camera->SetTarget({c.x + prev.x - cur.x, c.y + prev.y - cur.y}, true);
    }
    // Tested apart from the first button, so holding both pans and zooms in the same move.
    if (m.buttonState & 2) {
        camera->SetZoom(camera->GetZoom() + (m.y - last[1]) * MIDDLE_DRAG_ZOOM);
        ZoomChanged();
    }
    last[0] = m.x, last[1] = m.y;
}

void CMapWindow::OnWheel(const FrameMsgMouse& m) {
    // The button field carries the signed wheel count here. The cast through int keeps a turn the
    // other way negative: 120 adds 0.5 to the zoom, -120 takes 0.5 off.
    const float z = std::clamp(camera->GetZoom() + (float)(int)m.button / WHEEL_NOTCH, GM_MAP_ZOOM_MIN, GM_MAP_ZOOM_MAX);
    camera->SetZoom(z);
    ZoomChanged();
    LogPrintf(LOG_INFO, "MapWindow: zoom %.1f", camera->GetZoom());
}

// Order matters: the player's step and the hold-off are settled first, then the camera moves, then
// the layers and the arrow are updated from it.
void CMapWindow::OnRender(float t) {
    const GmMapPoint p = PlayerPosition();
    const float mx = p.x - lastPlayer.x, my = p.y - lastPlayer.y;
    const bool moved = mx * mx + my * my > MOVED;
    lastPlayer = p;
    if (holdOff != 0)
        holdOff = std::max(0.0f, holdOff - t);
    camera->Advance(t);
    const bool observing = MissionCliIsObserver();
    // Refilled throughout the drag, so the time effectively runs from its end. For a player it is
    // refilled only in steps where they walk; after a drag made standing still, the next step
    // walked can bring the view back at once.
    if (dragging) {
        if (observing)
            holdOff = HOLD_OFF_OBSERVING;
        else if (moved)
            holdOff = HOLD_OFF;
    } else if (!observing) {
        // Needs movement in this very step, so a player who stands still keeps the view wherever
        // they dragged it.
        if (moved && holdOff == 0) {
            camera->SetTarget(p, false);
            if (!following)
                LogPrintf(LOG_INFO, "MapWindow: following the player");
            following = true;
        }
    } else {
        // An observer's view moves only when the subject leaves an inner box. With 400 x 320
        // visible at zoom 2, 200 x 160 map units show and the margin is 20, so the subject may be
        // up to 80 units from the centre across and 60 up or down.
        const float z = camera->GetZoom();
        const float ex = camera->VisibleSize()[0] / z, ey = camera->VisibleSize()[1] / z;
        const float margin = std::min(ex, ey) / 8;
        const GmMapPoint c = camera->Centre();
        const bool inside = p.x > c.x - ex / 2 + margin && p.x < c.x + ex / 2 - margin && p.y > c.y - ey / 2 + margin &&
                            p.y < c.y + ey / 2 - margin;
        if (!inside && holdOff == 0)
            camera->SetTarget(p, false);
    }
    for (auto& layer : layers)
        layer->Update(t);
    PlaceArrow();
    // The cast gives null when the base layer is the whole-map image, which has no chunks to
    // count.
    if (auto* view = dynamic_cast<CMapViewLayer*>(layers.front().get())) {
        unsigned built = 0;
        view->View().Chunks().ForEachModel([&](const MapChunk&) { ++built; });
        if (built != chunksLogged) {
            chunksLogged = built;
            LogPrintf(LOG_INFO, "MapWindow: %u chunks built", built);
        }
    }
}

// All layers finish Render before any RenderOver, so what a lower layer draws there still covers
// the upper layers' first pass. The arrow comes last, on top, with the camera PlaceArrow gave it.
void CMapWindow::OnViewport() {
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    for (auto& layer : layers)
        layer->Render();
    for (auto& layer : layers)
        layer->RenderOver();
    // Without a valid map rectangle there is no meaningful place for the arrow.
    if (arrow && GmMapRectIsValid(camera->MapRect()))
        GrDeviceRender(nullptr, 1, &arrow, 0);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
}

void CMapWindow::Destroy() {
    if (arrow)
        GrModelClose(arrow);
    arrow = nullptr;
    // The layers must go before the camera they point to. Leaving this to the destructor would
    // reverse it, since camera is declared after layers and would be destroyed first.
    layers.clear();
    camera.reset();
}

// Null before creation and again after destruction, when the slot is zeroed; the window procedure
// ignores messages then.
CMapWindow* Obj(const FrameMsgHdr* hdr) {
    return hdr->param ? (CMapWindow*)*hdr->param : nullptr;
}

}  // namespace

HGrMaterial GmMapTextureMaterial(HGrTexture texture, uint32_t layer) {
    const int op = 7;
    return GrMaterialCreate(1, &texture, &op, &layer, nullptr, nullptr, 0x3E0, 0);
}

HGrMaterial GmMapFileMaterial(unsigned file, uint32_t textureFlags, uint32_t layer) {
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(file, 0, path, FILE_PSEUDO_PATH_CHARS);
    HGrTexture texture = GrTextureCreateFromFile(path, textureFlags);
    HGrMaterial material = GmMapTextureMaterial(texture, layer);
    // Drops the reference taken by loading; the material keeps its own. A texture that failed to
    // load has nothing to close.
    if (texture)
        HandleClose(HandleToRec(texture));
    return material;
}

// Observing settles it before the mission's data is looked at. Otherwise every condition must
// hold, and a mission without data gives false.
bool GmMapIsFullyRevealed() {
    if (MissionCliIsObserver())
        return true;
    const uint32_t* words = MissionWords();
    return words && words[CONST_MISSION_WORD_MAP_IMAGE] && (words[CONST_MISSION_WORD_FLAGS] & FULL_MAP_FLAG) &&
           MissionCliGetMap() != MISSION_MAP_OUTPOST;
}

// The point must lie within the explored field once there is one; anything outside trips the
// assertion.
bool GmMapIsExplored(const GmMapPoint& p) {
    unsigned dims[2];
    CharCliMapGetExploredDims(dims);
    if (!dims[0])
        return true;
    // Kept as floating point until checked, so a negative cell is still seen as negative and not
    // wrapped by an unsigned conversion.
    const double bx = std::floor(p.x / GM_MAP_CELL_UNITS), by = std::floor(p.y / GM_MAP_CELL_UNITS);
    ASSERT_TEXT(bx >= 0 && by >= 0 && bx < dims[0] && by < dims[1], "blockPos.x < mapDims.x && blockPos.y < mapDims.y");
    unsigned count = 0;
    const uint32_t* words = CharCliMapGetExplored(&count);
    // Cells are numbered row by row: in a field 64 cells wide, cell (5, 2) is bit 5 + 2 * 64 =
    // 133, which is bit 5 of word 4.
    const uint64_t bit = (uint64_t)bx + (uint64_t)by * dims[0];
    // The length is tested before the word is read; a cell beyond the data counts as unexplored.
    return bit / 32 < count && (words[bit / 32] >> (bit % 32) & 1);
}

// Asked once, in Init, so gaining or losing heroes while the window is open neither adds nor
// removes the layer.
bool GmMapWantsFlagLayer() {
    if (MissionCliGetMap() == MISSION_MAP_OUTPOST)
        return false;
    // The own party is party 0 to the party client's getters, and its heroes are what flags are for.
    return (PartyCliIsLeader() && PartyCliGetHeroEntryCount(0)) || CharCliHeroGetCount();
}

// Class info and creation are handled first, as they come without a window object; everything
// after the lookup may rely on one.
int GmMapWindowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    (void)p2;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: *((FrameMsgClassInfo*)p1)->styles |= FRAME_STYLE_NORMALISED; return 0;
    case FRAME_MSG_CREATE:
        if (hdr->param) {
            CMapWindow* w = new CMapWindow;
            w->frame = hdr->frameId;
            *hdr->param = (uintptr_t)w;
            // Init has to come first: OnCreate places the arrow and aims the view through the
            // camera that Init makes.
            w->Init();
            w->OnCreate();
        }
        return 0;
    default: break;
    }
    CMapWindow* w = Obj(hdr);
    if (!w)
        return 0;
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        w->Destroy();
        delete w;
        *hdr->param = 0;
        break;
    case FRAME_MSG_MEASURE: *((FrameMsgMeasure*)p1)->result = DEFAULT_SIZE; break;
    case FRAME_MSG_MOUSE_DOWN: w->OnMouseDown(*(const FrameMsgMouse*)p1); break;
    case FRAME_MSG_MOUSE_MOVE: w->OnMouse(*(const FrameMsgMouse*)p1); break;
    // Any button's release ends the drag, even if another is still held.
    case FRAME_MSG_MOUSE_UP:
        if (w->dragging) {
            w->dragging = false;
            FrameSetCursor(w->frame, 0);
            const GmMapPoint c = w->camera->Target();
            LogPrintf(LOG_INFO, "MapWindow: dragged to (%.0f, %.0f)", c.x, c.y);
        }
        break;
    case FRAME_MSG_MOUSE_WHEEL: w->OnWheel(*(const FrameMsgMouse*)p1); break;
    case FRAME_MSG_VIEWPORT: w->OnViewport(); break;
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout* layout = (const FrameMsgLayout*)p1;
        w->width = layout->clientWidth, w->height = layout->clientHeight;
        w->camera->SetVisibleSize(w->width, w->height);
        w->camera->SetTarget(w->camera->Target(), true);
        break;
    }
    case FRAME_MSG_RENDER: w->OnRender(*(const float*)p1); break;
    case MSG_ANCHOR:
        w->anchor[0] = ((const float*)p1)[0], w->anchor[1] = ((const float*)p1)[1];
        break;
    default:
        // Layers get the message's data untouched and in draw order; each picks out the ids it
        // cares about.
        if (hdr->msgId >= FRAME_MSG_UI_NOTIFY_FIRST && hdr->msgId <= LAST_UI_BROADCAST)
            for (auto& layer : w->layers)
                layer->OnBroadcast(hdr->msgId, p1);
        break;
    }
    return 0;
}
