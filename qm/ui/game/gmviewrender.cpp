// The game view's frames: the camera's view before the render, the world's
// models collected in the render broadcast (the map's and the agent views'),
// drawn when the frame system reaches the view's viewport.
#include <cmath>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grxform.h"
#include "engine/map/map.h"
#include "engine/model/model.h"
#include "engine/services/postproc/postprocmanager.h"
#include "qm/agentview/agentview.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/net/cli/netcli.h"
#include "qm/ui/uihooks.h"
#include "engine/sound/sndmain.h"
#include "engine/text/text.h"
#include "qm/param/param.h"
#include "qm/ui/game/gmcam.h"
#include "qm/ui/game/gmviewint.h"
#include "qm/ui/game/gmviewtest.h"
#include "qm/ui/game/gmviewtexts.h"

namespace {

// Up is negative z, so heights grow towards smaller z values. The look-at and the map's update
// share this vector.
const Coord3f UP = {0, 0, -1};
const float FAR_PLANE = 48000;
const float FRUSTUM_LIMIT = 1000000;
const uint32_t CLEAR_COLOR = 0xFF000000;
const int MSG_QUEUE_FLUSH_MS = 16;

// GmViewRender fills these lists and GmViewDraw empties them, so they carry one frame's models
// from the broadcast to the draw.
struct Lists {
    TArray<HGrModel> map;     // the map's models: the map keeps them
    TArray<HGrModel> agents;  // the views' models, each with a reference of ours
    bool clear = false;
    uint32_t clearColor = CLEAR_COLOR;
};
Lists s_lists;

// Setting the count to zero after closing is what makes a second call harmless: each reference is
// given back once.
void CloseAgentModels() {
    for (HGrModel model : s_lists.agents)
        HandleClose(HandleToRec(model));
    s_lists.agents.SetCount(0);
}

float Component(const Coord3f& p, unsigned i) {
    return i == 0 ? p.x : i == 1 ? p.y : p.z;
}

}  // namespace

// Sets the view and the projection, then checks the result by projecting the corners of the view
// volume back into the world. Both the update before the render and the render itself go through
// here.
void GmViewApplyProjection(FrameId view, Coord3f eye, Coord3f target, float fov) {
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, UP);
    ASSERT_TEXT(fov != 0.0f, "fov != 0.0f");
    const bool wide = !AvIsCinematic() && !ParamGetFlag(PARAM_FLAG_OLDFOV);
    FrameSetProjection(view, fov, FAR_PLANE, wide ? FRAME_PROJECTION_4X3 : 0);
    Coord3f corners[8];
    bool bad = false;
    for (unsigned i = 0; i < 8; ++i) {
        // The three low bits of i choose the corner. For i = 5 they give x = 1, y = -1 and true
        // for the third argument.
        corners[i] = GrTransformUnproject(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, (i & 4) != 0);
        for (unsigned c = 0; c < 3; ++c) {
            const float value = Component(corners[i], c);
            // The range test is written as a negation so that NaN counts as bad too: every
            // comparison with NaN is false.
            bad |= !(value >= -FRUSTUM_LIMIT && value <= FRUSTUM_LIMIT);
        }
    }
    if (!bad)
        return;
    LogPrintf(LOG_ERROR, "Invalid frustum:");
    LogPrintf(LOG_ERROR, "Fov = %f", fov);
    LogPrintf(LOG_ERROR, "Position = %f, %f, %f", eye.x, eye.y, eye.z);
    LogPrintf(LOG_ERROR, "Target = %f, %f, %f", target.x, target.y, target.z);
    LogPrintf(LOG_ERROR, "Fov = %f", fov);
    for (unsigned i = 0; i < 8; ++i)
        LogPrintf(LOG_ERROR, "Point %u: %f, %f, %f", i, corners[i].x, corners[i].y, corners[i].z);
    // A bad frustum leaves the identity as the view transform; the projection set above stays.
    GrTransformIdentity(GR_TRANSFORM_VIEW);
}

void GmViewPreRender(FrameId view, float seconds) {
    GmViewState& v = IGmView();
    GmViewMark(GMVIEW_PART_UPDATE, true);
    // The frame services the root hands over while the view stands.
    if (const UiHooks& hooks = UiGetHooks(); hooks.downloadUpdate)
        hooks.downloadUpdate();
    // Seconds become whole milliseconds, rounded to the nearest: 0.0167 s gives 17.
    TextUpdate((unsigned)std::lround(seconds * 1000));
    TextFreeScratch();
    NetCliTick((unsigned)MissionCliGetConfigValue(L"MsgQueueFlushMs", MSG_QUEUE_FLUSH_MS));
    SndUpdate();
    GmCamUpdate(seconds, &v.eye, &v.target, &v.fov);
    GmViewMark(GMVIEW_PART_UPDATE, false);
    // With eye and target on one point there is no direction to look in, so neither the transforms
    // nor the agent views' camera are set. The services above have already had their tick.
    if (GmViewSamePoint(v.eye, v.target))
        return;
    GmViewApplyProjection(view, v.eye, v.target, v.fov);
    AvSetCamera(v.eye, v.target);
    // Runs after the camera's update, because the texts are placed by the new eye position.
    GmViewTextsPreRender(seconds);
}

void GmViewRender(FrameId view, float seconds) {
    GmViewState& v = IGmView();
    ++v.renderCount;
    // Normally the draw has already emptied the lists. If no draw followed the last render, its
    // references are still held and are given back here, before the early return.
    CloseAgentModels();
    s_lists.map.SetCount(0);
    if (!MapIsCreated() || GmViewSamePoint(v.eye, v.target))
        return;
    GmViewApplyProjection(view, v.eye, v.target, v.fov);
    GmViewMark(GMVIEW_PART_MAP, true);
    ModelAdvanceTime(seconds);
    const float eye[3] = {v.eye.x, v.eye.y, v.eye.z}, target[3] = {v.target.x, v.target.y, v.target.z};
    const float up[3] = {UP.x, UP.y, UP.z};
    float direction[3];
    MapUpdate(seconds, eye, target, up, direction);
    // MapUpdate writes the direction that this call reads, so the order of the two matters.
    ModelSetViewPoint(v.eye, {direction[0], direction[1], direction[2]});
    GmViewMark(GMVIEW_PART_MAP, false);
    GmViewMark(GMVIEW_PART_AGENTS, true);
    MapSelectLightZone(1);
    unsigned before = 0, added = 0;
    AvUpdateVisuals(seconds, &s_lists.agents, &before, &added);
    // Zone 1 applies only while the agents' visuals are updated; zone 0 is selected again before
    // the map renders.
    MapSelectLightZone(0);
    if (s_lists.agents.Count())
        GrModelSetCameraArray(s_lists.agents.Count(), s_lists.agents.Ptr());
    GmViewMark(GMVIEW_PART_AGENTS, false);
    GmViewMark(GMVIEW_PART_MAP, true);
    // The view transform is saved around the reflection pass, so that the map's render below
    // starts from the camera's view again.
    GrTransformPush(GR_TRANSFORM_VIEW);
    // Without the flag the count is 0, and the reflection gets none of the agents' models.
    MapRenderReflection(seconds, v.flags & GMVIEW_FLAG_REFLECT_MODELS ? s_lists.agents.Count() : 0,
                        s_lists.agents.Ptr());
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    // Defaults are set on each render, since MapRender receives pointers to both and the values of
    // the last frame must not linger.
    s_lists.clear = false;
    s_lists.clearColor = CLEAR_COLOR;
    const bool post = MapRender(seconds, &s_lists.map, &s_lists.agents, &s_lists.clear, &s_lists.clearColor);
    // The flag follows the result of this frame's MapRender in both directions.
    v.flags = post ? v.flags | GMVIEW_FLAG_POST_PROCESS : v.flags & ~GMVIEW_FLAG_POST_PROCESS;
    GmViewMark(GMVIEW_PART_MAP, false);
}

void GmViewDraw(FrameId) {
    TArray<HGrModel> scene;
    // The map's models come first and the agents' after them, in one array for the post process.
    scene.Append(s_lists.map.Ptr(), s_lists.map.Count());
    scene.Append(s_lists.agents.Ptr(), s_lists.agents.Count());
    if (!scene.Count())
        return;
    const uint32_t color = s_lists.clear ? s_lists.clearColor : CLEAR_COLOR;
    GmViewMark(GMVIEW_PART_SCENE, true);
    PostProcRender(scene, nullptr, 1, &color);
    GmViewMark(GMVIEW_PART_SCENE, false);
    // The references are held until the scene has been rendered. Afterwards both lists are empty,
    // so another draw without a render in between returns early.
    CloseAgentModels();
    s_lists.map.SetCount(0);
}

void GmViewRenderFree() {
    // The references must be given back before the array is cleared, as the handles are no longer
    // at hand afterwards.
    CloseAgentModels();
    s_lists.map.SetCount(0);
    s_lists.map.Clear();
    s_lists.agents.Clear();
}
