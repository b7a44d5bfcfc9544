// The scene's drawing: the stage, the selected character with its marker,
// the mirror that shows the last frame, and the sky from a view of its own,
// all through the post-processing chain.
#include "engine/gr/grdevice.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grxform.h"
#include "engine/services/postproc/postproc.h"
#include "engine/services/postproc/postprocmanager.h"
#include "qm/ui/char/uichmodel.h"
#include "qm/ui/char/uimodelsys.h"
#include "qm/ui/pregame/pgint.h"

namespace {

const Coord3f UP{0, 0, -1};
const uint32_t CLEAR_COLOR = 0xff111523;  // the fog's colour
// The full-size target the mirror shows: the scene as the chain last drew it.
const unsigned MIRROR_TARGET = 3;
const unsigned MIRROR_SLOT = 5;
const uint32_t CAPS_VARIANT_B = 0x10000;
const int DETAIL_VARIANT_B = 1;  // above this

void CameraFrom(TArray<HGrModel>* list, unsigned first) {
    if (list->Count() > first)
        GrModelSetCameraArray(list->Count() - first, list->Ptr() + first);
}

}  // namespace

bool PregameUseVariantB() {
    return (GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & CAPS_VARIANT_B) &&
           GrDeviceGetMetric(nullptr, GR_METRIC_DETAIL) > DETAIL_VARIANT_B;
}

void PregameSceneDraw(PregameScene* s) {
    const UiModelSys& sys = UiModelSysGet();
    PregameCamProject(s, s->m_fov.m_current);
    const HGrTexture mirror = PostProcGetRenderTarget(MIRROR_TARGET);
    if (mirror != s->m_renderTarget) {
        s->m_renderTarget = mirror;
        ModelSetBlitTexture(s->m_models[PREGAME_MODEL_RENDER_TARGET], MIRROR_SLOT, mirror);
    }

    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, s->m_eye, s->m_target, UP);
    const Coord3f centre = GrTransformUnproject(0, 0, false);
    ModelSetViewPoint(centre, PregameUnit(centre - s->m_eye));

    TArray<HGrModel>& list = s->m_modelList;
    TArray<HGrModel>& reflection = s->m_reflectionList;
    sys.animate(s->m_models[PREGAME_MODEL_SCENE], 0, &list);
    if (s->m_renderTarget)
        sys.animate(s->m_models[PREGAME_MODEL_RENDER_TARGET], 0, &reflection);
    sys.animate(s->m_models[PREGAME_MODEL_STATIC_1], 0, &list);
    sys.animate(s->m_models[PREGAME_MODEL_STATIC_2], 0, &list);
    sys.animate(s->m_models[PregameUseVariantB() ? PREGAME_MODEL_VARIANT_B : PREGAME_MODEL_VARIANT_A], 0, &list);
    if (UiCharModel* model = PregameSlotModel(s, s->m_selectedSlot)) {
        sys.animate(s->m_models[PREGAME_MODEL_ANCHOR], 0, &list);
        sys.animate(s->m_models[PREGAME_MODEL_MARKER], 0, &list);
        UiCharModelAppendModels(model, &list);
    }
    CameraFrom(&list, 0);
    CameraFrom(&reflection, 0);

    // The sky turns with the camera but never comes nearer: its eye stays above the origin.
    const unsigned sky = list.Count();
    sys.animate(s->m_models[PREGAME_MODEL_SKY], 0, &list);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, {0, 0, s->m_eye.z},
                      {s->m_target.x - s->m_eye.x, s->m_target.y - s->m_eye.y, s->m_target.z}, UP);
    CameraFrom(&list, sky);

    PostProcRender(list, &reflection, 1, &CLEAR_COLOR);
    list.SetCount(0);
    reflection.SetCount(0);
}
