// The 3D model view.
#include "engine/controls/ctl3dmodel.h"

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlinstance.h"
#include "engine/controls/ctlinti.h"
#include "engine/controls/ctlmodel.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"

namespace {

// The state of one view, kept in the frame's param from the create message to the destroy message.
// It owns the light, its zone, the model and the parts the model was last animated into.
class ModelView : public CtlInstance {
public:
    explicit ModelView(FrameId frameId) : CtlInstance(frameId) {}
    ~ModelView() override {
        CloseLight();
        HandleCloseSafe(HandleToRec(m_model));
        ClearParts();
    }

    // The light goes before the zone it was created in. Both pointers are cleared, so a second
    // call, such as the destructor's after SetLight, closes nothing twice.
    void CloseLight() {
        if (m_light)
            GrLightClose(m_light);
        if (m_zone)
            GrLightZoneClose(m_zone);
        m_light = nullptr;
        m_zone = nullptr;
    }
    // Each part is closed before the array is cleared, since the array holds the only handles the
    // view has to them.
    void ClearParts() {
        for (HGrModel part : m_parts)
            GrModelClose(part);
        m_parts.Clear();
    }
    // Rebuilds the part list from nothing, so handles taken from m_parts before a call must not be
    // used after it. Without a model or an animate function the list stays empty.
    void Animate(float seconds) {
        ClearParts();
        const CtlModelSystem& system = CtlModelGetSystem();
        if (m_model && system.animate)
            system.animate(m_model, seconds, &m_parts, 0);
    }

    Coord3f m_eye = {0, 0, 0};
    Coord3f m_target = {0, 0, 0};
    HGrLight m_light = nullptr;
    HGrLightZone m_zone = nullptr;
    HModel m_model = nullptr;
    TArray<HGrModel> m_parts{64};
};

// Replaces the light as a whole. With both intensities 0 the view is left without one, and Render
// then draws nothing.
void SetLight(ModelView* view, const Ctl3dModelLight& record) {
    view->CloseLight();
    if (record.intensity == 0 && record.secondIntensity == 0)
        return;
    view->m_zone = GrLightZoneCreate(1);
    view->m_light = GrLightCreate(view->m_zone, 0, &record.color, record.intensity);
    GrLightSetDirection(view->m_light, record.direction, false);
    GrLightSetSecondColor(view->m_light, &record.secondColor, record.secondIntensity);
    // Left disabled between frames; Render enables it just around its own drawing, so it does not
    // light what others draw.
    GrLightDisable(view->m_light);
}

void SetModel(ModelView* view, const wchar_t fileName[]) {
    // The old model is released and the handle cleared before the new one is asked for, so a
    // missing create function leaves no stale handle. The old model's parts stay until Animate
    // below closes them.
    HandleCloseSafe(HandleToRec(view->m_model));
    view->m_model = nullptr;
    const CtlModelSystem& system = CtlModelGetSystem();
    ASSERT(system.create);
    const float zero[3] = {0, 0, 0};
    view->m_model = system.create ? system.create(fileName, zero, 50, 0) : nullptr;
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    // A step of 0 seconds fills m_parts at once without moving the animation on.
    view->Animate(0);
    ASSERT_TEXT(view->m_parts.Count(), "index < m_count");
    if (view->m_parts.Count())
        GrModelSetWorldTransform(view->m_parts[0], 0);
}

void Render(ModelView* view, const FrameMsgViewport& viewport) {
    ASSERT(view->m_model);
    ASSERT(view->m_light);
    // Repeats the asserts as a plain test, so that where they do not stop the program a view
    // lacking its model or light skips the frame.
    if (!view->m_model || !view->m_light)
        return;
    // Must come before the count and the array pointer are taken below, because it replaces every
    // part.
    view->Animate(viewport.renderElapsed);
    // Both matrices are saved here and popped at the end, so the camera set for the model does not
    // leak into the drawing that follows.
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    // The up vector points along negative z.
    GrTransformLookAt(GR_TRANSFORM_VIEW, view->m_eye, view->m_target, {0, 0, -1});
    FrameSetProjection(view->m_frameId, CTL3DMODEL_FOV, CTL3DMODEL_FAR, 0);
    const unsigned count = view->m_parts.Count();
    GrModelSetCameraArray(count, view->m_parts.Ptr());
    GrModelSetLightZone(count, view->m_parts.Ptr(), view->m_zone);
    const uint32_t black = 0;
    // Clears depth only: what was drawn before stays visible around the model but cannot hide it
    // by its depth.
    GrDeviceClear(nullptr, GR_CLEAR_DEPTH, &black);
    GrLightEnable(view->m_light);
    GrDevicePushFog(nullptr);
    GrDeviceSetFog(nullptr, &black, 0, 0);
    GrDeviceSetHaze(nullptr, 0, 0);
    GrDeviceRender(nullptr, count, view->m_parts.Ptr(), 0);
    GrLightDisable(view->m_light);
    GrDevicePopFog(nullptr);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
}

// What p1 points at depends on the message id. Camera and target are copied into the view, as the
// senders below pass the addresses of their own parameters, which are gone once they return.
void HandleMsg(const FrameMsgHdr* hdr, ModelView* view, void* p1) {
    switch (hdr->msgId) {
    case FRAME_MSG_VIEWPORT: Render(view, *(const FrameMsgViewport*)p1); break;
    case FRAME_MSG_LAYOUT: view->m_layout.Layout(((const FrameMsgLayout*)p1)->client); break;
    case CTL3DMODEL_MSG_SET_CAMERA: view->m_eye = *(const Coord3f*)p1; break;
    case CTL3DMODEL_MSG_SET_TARGET: view->m_target = *(const Coord3f*)p1; break;
    case CTL3DMODEL_MSG_SET_LIGHT: SetLight(view, *(const Ctl3dModelLight*)p1); break;
    case CTL3DMODEL_MSG_SET_MODEL: SetModel(view, (const wchar_t*)p1); break;
    case CTL3DMODEL_MSG_PLAY_DEFAULT: {
        // The pair arrives as a, b and is passed on as b, a: Ctl3dModelPlayDefault(id, 3, 7) calls
        // seqPlayDefault with 7 and then 3.
        const unsigned* ab = (const unsigned*)p1;
        const CtlModelSystem& system = CtlModelGetSystem();
        if (view->m_model && system.seqPlayDefault)
            system.seqPlayDefault(view->m_model, ab[1], ab[0]);
        break;
    }
    default: break;
    }
}

}  // namespace

int Ctl3dModelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO:
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        // Stored as a CtlInstance pointer, the base type, which the assert below checks by reading
        // it back through Ptr.
        ModelView* view = CtlNew(ModelView, hdr->frameId);
        *hdr->param = (uintptr_t)(CtlInstance*)view;
        ASSERT_TEXT(CtlInstance::Ptr(*hdr) == view, "Ptr(hdr) == ptr");
        FrameSetStateFlag1000(hdr->frameId, true);
        view->OnCreateLayout(&view->m_layout);
        break;
    }
    case FRAME_MSG_DESTROY:
        // The param is zeroed after the delete, so a later message finds no instance and goes to
        // the base procedure alone.
        CtlDelete(CtlInstance::Ptr<ModelView>(*hdr));
        *hdr->param = 0;
        break;
    case FRAME_MSG_MEASURE: {
        // The base procedure answers first and the layout's size then replaces its result, unless
        // that size is 0 both ways. Returning from here keeps the base from being called a second
        // time below.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        const FrameMsgMeasure* measure = (const FrameMsgMeasure*)p1;
        const FrameVec2 size =
            CtlInstance::Ptr(*hdr)->m_layout.Measure({measure->innerWidth, measure->innerHeight});
        if (size.x || size.y)
            *measure->result = size;
        return result;
    }
    default:
        // A null param is allowed, for messages without an instance; a param that is there must
        // already hold a view.
        ASSERT_TEXT(hdr->param == nullptr || *hdr->param != 0, "hdr.param == NULL || *hdr.param != NULL");
        if (hdr->param && *hdr->param)
            HandleMsg(hdr, CtlInstance::Ptr<ModelView>(*hdr), p1);
        break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

void Ctl3dModelSetCamera(FrameId frameId, Coord3f eye) {
    FrameSendMsg(frameId, CTL3DMODEL_MSG_SET_CAMERA, &eye, nullptr);
}
void Ctl3dModelSetTarget(FrameId frameId, Coord3f target) {
    FrameSendMsg(frameId, CTL3DMODEL_MSG_SET_TARGET, &target, nullptr);
}
void Ctl3dModelSetLight(FrameId frameId, const Ctl3dModelLight& light) {
    FrameSendMsg(frameId, CTL3DMODEL_MSG_SET_LIGHT, (void*)&light, nullptr);
}
void Ctl3dModelSetModel(FrameId frameId, const wchar_t fileName[]) {
    FrameSendMsg(frameId, CTL3DMODEL_MSG_SET_MODEL, (void*)fileName, nullptr);
}
void Ctl3dModelPlayDefault(FrameId frameId, unsigned a, unsigned b) {
    const unsigned ab[2] = {a, b};
    FrameSendMsg(frameId, CTL3DMODEL_MSG_PLAY_DEFAULT, (void*)ab, nullptr);
}
