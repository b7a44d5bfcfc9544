// The scene's stage: its models and lights, the per-frame update and the
// camera points of each view.
#include <cmath>

#include "base/rtl/exe/file.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grmodel.h"
#include "engine/services/postproc/postprocmanager.h"
#include "engine/sound/sndmain.h"
#include "qm/composite/composite.h"
#include "qm/ui/char/uichmodel.h"
#include "qm/ui/char/uimodelsys.h"
#include "qm/ui/pregame/pgint.h"

namespace {

// Rows line up with the PREGAME_MODEL_* indices: PregameStageCreate loads row i into m_models[i],
// so moving a row here changes which model the rest of the scene draws or places under that name.
struct StageModel {
    unsigned fileId;
    uint32_t flags;
};
// The array bound is fixed, so leaving out a row still compiles and gives a trailing entry with
// fileId 0 and no flags.
const StageModel STAGE_MODELS[PREGAME_MODELS] = {
    {301007, 0x22}, {301072, 0x22}, {300852, 0x22}, {300851, 0x22}, {229360, 0x22},
    {164377, 0x22}, {301069, 0xa2}, {301016, 0x22}, {301026, 0x22},
};

const uint32_t ANCHOR_KEY = 36543;
const unsigned LIGHT_TYPE_DIRECTIONAL = 0;
// Colours as byte triples, the first byte lowest.
const uint32_t SCENE_COLOR = 0x504946, SCENE_SECOND = 0x344d63;
const float SCENE_INTENSITY = 0.8f, SCENE_SECOND_INTENSITY = 0.35f;
// With the first byte lowest, 0xb79257 holds the bytes 0x57, 0x92, 0xb7 in that order.
const uint32_t CHAR_COLOR = 0xb79257, CHAR_SECOND = 0x2b558b;
const float CHAR_INTENSITY = 0.553554f, CHAR_SECOND_INTENSITY = 0.503504f;
const float CHAR2_INTENSITY = 0.618218f;
const Coord3f CHAR_DIRECTION{-0.263263f, -0.801802f, -0.177177f};
const float SCENE_ELEVATION = 0.2783089876174927f;
const float BLOOM = 0.5f;
const float FOCUS_TOLERANCE = 1.0f;
const uint32_t FOG_COLOR = 0xff111523;
// The fog builds up over a long range, while the haze goes from its start to its end within a
// single unit.
const float FOG_START = 1190, FOG_END = 13503, HAZE_START = 4999, HAZE_END = 5000;
// The wind that stirs the stage: two slow waves across, at a steady strength.
const float SWAY_RATE_A = 3.223f, SWAY_PHASE_A = 0.1243123f, SWAY_RATE_B = 2.223f, SWAY_STRENGTH = 5.6f;

// Turns an azimuth of 1 radian and SCENE_ELEVATION into a vector that has unit length by
// construction, about (0.52, 0.81, 0.27). The stage light and the second character light both use
// it, so they shine the same way.
Coord3f SceneDirection() {
    return {std::cos(1.0f) * std::cos(SCENE_ELEVATION), std::sin(1.0f) * std::cos(SCENE_ELEVATION),
            std::sin(SCENE_ELEVATION)};
}

}  // namespace

// Loads the models, then sets up the lights, then finds the anchor. The anchor comes last because
// it is read from the loaded scene model, and the anchor model is placed by it.
void PregameStageCreate(PregameScene* s) {
    ModelSetViewPoint({0, 0, 0}, {0, 1, 0});
    for (unsigned i = 0; i < PREGAME_MODELS; ++i) {
        wchar_t path[FILE_PSEUDO_PATH_CHARS];
        ArchiveFileIdToPath(STAGE_MODELS[i].fileId, path, FILE_PSEUDO_PATH_CHARS);
        s->m_models[i] = ModelCreate(path, {0, 0, 0}, STAGE_MODELS[i].flags, nullptr);
    }
    const uint32_t sceneColor = SCENE_COLOR, sceneSecond = SCENE_SECOND;
    s->m_light = GrLightCreateGlobal(LIGHT_TYPE_DIRECTIONAL, &sceneColor, SCENE_INTENSITY);
    GrLightSetDirection(s->m_light, SceneDirection(), true);
    GrLightSetSecondColor(s->m_light, &sceneSecond, SCENE_SECOND_INTENSITY);
    // The zone has to exist before the two character lights, which are created inside it. The
    // stage's own light is global instead.
    s->m_charLightZone = GrLightZoneCreate(1);
    const uint32_t charColor = CHAR_COLOR, charSecond = CHAR_SECOND;
    s->m_charLight = GrLightCreate(s->m_charLightZone, LIGHT_TYPE_DIRECTIONAL, &charColor, CHAR_INTENSITY);
    GrLightSetSecondColor(s->m_charLight, &charSecond, CHAR_SECOND_INTENSITY);
    GrLightSetDirection(s->m_charLight, CHAR_DIRECTION, true);
    // Repeats the stage light's colour and direction at a lower intensity, 0.618 against 0.8, so
    // the characters match the stage around them.
    s->m_charLight2 = GrLightCreate(s->m_charLightZone, LIGHT_TYPE_DIRECTIONAL, &sceneColor, CHAR2_INTENSITY);
    GrLightSetDirection(s->m_charLight2, SceneDirection(), true);
    PostProcReset();
    PostProcSetBloom(BLOOM, 1);

    const UiModelSys& sys = UiModelSysGet();
    // A step of zero seconds poses the scene model before its attach points are read. The graphics
    // models this collects are not needed here, so the list is emptied at once.
    sys.animate(s->m_models[PREGAME_MODEL_SCENE], 0, &s->m_modelList);
    s->m_modelList.SetCount(0);
    TArray<Coord3f> positions, directions;
    ModelGetAttachPoints(s->m_models[PREGAME_MODEL_SCENE], ANCHOR_KEY, &positions, &directions);
    // Position and direction are checked separately, and each falls back to the zero vector when
    // the model has no attach point under the key.
    s->m_anchor = positions.Count() ? positions[0] : Coord3f{0, 0, 0};
    s->m_anchorForward = directions.Count() ? PregameFlatUnit(directions[0]) : Coord3f{0, 0, 0};
    sys.setPositionForward(s->m_models[PREGAME_MODEL_ANCHOR], s->m_anchor, s->m_anchorForward);
    if (GrDeviceExists()) {
        GrDeviceSetFog(nullptr, &FOG_COLOR, FOG_START, FOG_END);
        GrDeviceSetHaze(nullptr, HAZE_START, HAZE_END);
    }
}

// Undoes PregameStageCreate. The collected lists go first, then the models they were gathered
// from, and the character lights are closed before the zone that holds them.
void PregameStageDestroy(PregameScene* s) {
    s->m_modelList.SetCount(0);
    s->m_reflectionList.SetCount(0);
    for (HModel& m : s->m_models) {
        HandleCloseSafe(HandleToRec(m));
        m = nullptr;
    }
    GrLightClose(s->m_charLight);
    GrLightClose(s->m_charLight2);
    GrLightZoneClose(s->m_charLightZone);
    GrLightClose(s->m_light);
}

// Advances everything by one frame without drawing: framing, light, camera, model clock, then the
// characters. PregameViewport draws afterwards.
void PregameRenderUpdate(PregameScene* s, float seconds) {
    const unsigned focused = PregameFocusedSlot(s);
    if (UiCharModel* model = PregameSlotModel(s, focused)) {
        float size[2], height = 0;
        UiCharModelGetSize(model, size, &height);
        // A character's height changes when its body is built or altered, for instance from 0 to
        // 72 during creation, so the marker and the framing follow it here.
        if (std::fabs(height - s->m_focusHeight) > FOCUS_TOLERANCE) {
            PregamePlaceMarker(s, model);
            PregameCamUpdateFraming(s, true);
        }
    }
    const uint32_t sceneColor = SCENE_COLOR, sceneSecond = SCENE_SECOND;
    GrLightSetDirection(s->m_light, SceneDirection(), true);
    GrLightSetSecondColor(s->m_light, &sceneSecond, SCENE_SECOND_INTENSITY);
    GrLightSetColor(s->m_light, &sceneColor, SCENE_INTENSITY);
    // The turn moves the yaw before the five camera values ease towards their targets, so this
    // frame's view already includes it.
    PregameCamTurn(s, seconds);
    s->m_pitch.Update(seconds);
    s->m_offset.Update(seconds);
    s->m_distance.Update(seconds);
    s->m_fov.Update(seconds);
    s->m_yaw.Update(seconds);
    CompositeUpdatePending(seconds);
    ModelAdvanceTime(seconds);
    PostProcSetBloom(BLOOM, 1);
    PostProcUpdate(seconds);

    // The characters stand in their own light; their graphics models keep the zone.
    s->m_modelList.SetCount(0);
    for (const PregameCharSlot& slot : s->m_charSlots) {
        // A slot may be empty, for example one kept for a character not yet created.
        if (!slot.model)
            continue;
        UiCharModelUpdateVisibility(slot.model);
        UiCharModelAnimate(slot.model, seconds, &s->m_modelList);
    }
    // Done after the loop because animating is what fills the list. One call then covers the
    // models of all characters.
    GrModelSetLightZone(s->m_modelList.Count(), s->m_modelList.Ptr(), s->m_charLightZone);
    s->m_modelList.SetCount(0);
}

Coord3f PregameSway(float seconds) {
    // The phase keeps the vector from being zero at time 0, when b is 0 and a is about 0.124. At
    // 0.5 s, a is 0.986 and b is 0.896, which scales to a wind of about (3.77, 4.14, 0).
    const float a = std::sin(SWAY_RATE_A * seconds + SWAY_PHASE_A), b = std::sin(SWAY_RATE_B * seconds);
    return PregameUnit({b, a, 0}) * SWAY_STRENGTH;
}

// Draws one frame. The wind, the stored eye and target and the sound listener are all brought up
// to date before PregameSceneDraw runs.
void PregameViewport(PregameScene* s, float seconds) {
    // Sums the viewport's own seconds, since PregameSway depends on total time alone: two frames
    // of 0.25 s give the wind of 0.5 s.
    s->m_swayTime += seconds;
    ModelSetWind(PregameSway(s->m_swayTime));
    PregameCamGetView(s, false, &s->m_eye, &s->m_target);
    const Coord3f facing = PregameUnit(s->m_target - s->m_eye);
    SndSetListener({s->m_eye.x, s->m_eye.y, s->m_eye.z}, {facing.x, facing.y, facing.z});
    GrDeviceFlush(nullptr);
    PregameSceneDraw(s);
}
