// The state bar and its steps.
#include "qm/ui/game/charcreate/crstate.h"

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uiart.h"
#include "qm/ui/game/charcreate/crcontext.h"
#include "qm/ui/game/charcreate/crpages.h"
#include "qm/ui/pregame/uipregame.h"

namespace {

// Runs a bar with one child frame per create state and keeps the steps and the scene's camera in
// line with the context's state. A press on a step notifies the bar, which sets the state in the
// context and calls Refresh. Refresh sends the state to every step, and the step whose own state
// matches shows its label and measures wider. Changes made elsewhere arrive as broadcasts and end
// in the same Refresh. Both procedures keep a heap object in the frame's param from create to
// destroy.
const unsigned STEP_MSG_STATE = 70;
const unsigned STEP_NOTIFY_CLICK = 5;
const unsigned CHILD_LABEL = 1;
const float STEP_SIZE = 32, LABEL_Y = 9;
const unsigned STEP_LAYOUT_TYPE = 1;

// Lives on the bar's stack during FrameCreate, so a step copies the values it keeps and must not
// hold the pointer.
struct StepParam {
    unsigned index, state, layoutType;
};

struct CCrState {
    CCrContext* context;
    FrameId frameId;
    // Starts false and is not reset while the bar lives, so going back from state 4 to state 1
    // keeps the select camera.
    bool sticky;
};

struct CCrStep {
    unsigned current;  // CREATE_STATE_NONE until told
    bool mouseOver;
    FrameId frameId;
    unsigned layoutType;
    unsigned state;
};

// Reads the object out of the frame's param. It may be used only between create and destroy, as it
// asserts on an empty param.
template <class T>
T* Obj(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "obj");
    return (T*)*hdr->param;
}

void Refresh(CCrState* bar) {
    const unsigned state = CrContextGetState(bar->context);
    // A state outside the table is not passed on: CrStateCameraPreset would assert on it.
    if (state >= CREATE_STATES)
        return;
    for (unsigned i = 0; i < CREATE_STATES; ++i) {
        const FrameId step = FrameGetChild(bar->frameId, i);
        ASSERT_TEXT(step, "stateFrame");
        FrameSendMsg(step, STEP_MSG_STATE, (void*)(uintptr_t)state, nullptr);
    }
    // The current step is wider by its label, so a new state moves its neighbours too.
    FrameInvalidateLayout(bar->frameId);
    const unsigned preset = CrStateCameraPreset(state, &bar->sticky);
    FrameSendMsg(CrContextGetPreviewFrame(bar->context), PREGAME_MSG_SET_CAMERA, (void*)(uintptr_t)preset, nullptr);
}

// Works in two passes, because the row can be centred only once its full width is known. Five
// steps of 32 and a current one of 92 make 252; in a client of 800 the row starts at x = 274.
void LayoutBar(CCrState* bar, const FrameMsgLayout& layout) {
    FrameVec2 sizes[CREATE_STATES];
    float total = 0;
    for (unsigned i = 0; i < CREATE_STATES; ++i) {
        const FrameId step = FrameGetChild(bar->frameId, i);
        ASSERT_TEXT(step, "stateFrames[state]");
        sizes[i] = FrameMeasure(step, {0, layout.clientHeight});
        total += sizes[i].x;
    }
    float x = (layout.clientWidth - total) / 2;
    for (unsigned i = 0; i < CREATE_STATES; ++i) {
        FrameSetRect(FrameGetChild(bar->frameId, i), {x, 0}, sizes[i]);
        x += sizes[i].x;
    }
}

}  // namespace

int CrStateProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!obj");
        // The object goes into param before the base procedure runs and the steps are made, so
        // that a message reaching the bar meanwhile finds it.
        CCrState* bar = new (ExeHeapAlloc(sizeof(CCrState), 0, __FILE__, __LINE__))
            CCrState{CrPageContext(p1), hdr->frameId, false};
        *hdr->param = (uintptr_t)bar;
        const int result = FrameCallBaseProc(hdr, p1, p2);
        // The child id equals the state. Refresh, LayoutBar and the click handling all rely on
        // this.
        for (unsigned i = 0; i < CREATE_STATES; ++i) {
            const StepParam param = {i, i, STEP_LAYOUT_TYPE};
            FrameCreate(hdr->frameId, 256, i, CrStateStepProc, (uintptr_t)&param);
        }
        // Comes after the loop, as Refresh asserts that every step exists.
        Refresh(bar);
        FrameRegisterBroadcast(hdr->frameId, CR_MSG_STATE_CHANGED);
        FrameRegisterBroadcast(hdr->frameId, CR_MSG_PROFESSION_CHANGED);
        FrameSetDepthLayer(hdr->frameId, 1);
        return result;
    }
    case FRAME_MSG_DESTROY: {
        // The base procedure runs while the object still exists. Param is cleared afterwards, so a
        // late Obj call asserts instead of reading freed memory. The struct holds plain values
        // only and needs no destructor.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        ExeHeapFree(Obj<CCrState>(hdr));
        *hdr->param = 0;
        return result;
    }
    case FRAME_MSG_BUILD_CONTENT: {
        const float width = FrameGetRootSize().x;
        UiArtAddBanner(hdr->frameId, &width, 0);
        break;
    }
    case FRAME_MSG_LAYOUT: LayoutBar(Obj<CCrState>(hdr), *(const FrameMsgLayout*)p1); return 0;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        // A click counts only when its data points to a 0, which is what a step sends. The child
        // id is then the new state.
        if (n.notifyId == STEP_NOTIFY_CLICK && n.childId < CREATE_STATES && n.notifyData &&
            *(const uint32_t*)n.notifyData == 0) {
            CCrState* bar = Obj<CCrState>(hdr);
            CrContextSetState(bar->context, n.childId);
            // Also covers a click on the current step, for which the context sends no broadcast.
            Refresh(bar);
            CrPlaySound(CR_SOUND_CLICK);
        }
        break;
    }
    case CR_MSG_STATE_CHANGED:
    case CR_MSG_PROFESSION_CHANGED: Refresh(Obj<CCrState>(hdr)); break;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int CrStateStepProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!obj");
        // p1 points to the create value, which is itself the address of the StepParam, hence the
        // two dereferences.
        const StepParam* param = p1 ? *(const StepParam* const*)p1 : nullptr;
        ASSERT(param);
        ASSERT_TEXT(param->state < CREATE_STATES, "createParam.state < CREATE_STATES");
        ASSERT_TEXT(param->layoutType < LAYOUT_TYPES, "createParam.layoutType < LAYOUT_TYPES");
        // CREATE_STATE_NONE matches no step, so the step counts as not current until the bar's
        // first Refresh reaches it.
        CCrStep* step = new (ExeHeapAlloc(sizeof(CCrStep), 0, __FILE__, __LINE__))
            CCrStep{CREATE_STATE_NONE, false, hdr->frameId, param->layoutType, param->state};
        *hdr->param = (uintptr_t)step;
        const int result = FrameCallBaseProc(hdr, p1, p2);
        FrameCreate(hdr->frameId, 0x20300, CHILD_LABEL, CtlTextProc,
                    (uintptr_t)TextEncodeId(CrStateLabelText(param->state)));
        return result;
    }
    case FRAME_MSG_DESTROY: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        ExeHeapFree(Obj<CCrStep>(hdr));
        *hdr->param = 0;
        return result;
    }
    case FRAME_MSG_MOUSE_OVER: Obj<CCrStep>(hdr)->mouseOver = p1 != nullptr; break;
    case FRAME_MSG_MOUSE_DOWN: {
        static const uint32_t s_click = 0;
        FrameNotify(hdr->frameId, STEP_NOTIFY_CLICK, 0, (void*)&s_click);
        return 0;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        const CCrStep* step = Obj<CCrStep>(hdr);
        // A step is 32 by 32; the current one adds its label's width, so a label of 60 makes it 92
        // wide.
        FrameVec2 size = {STEP_SIZE, STEP_SIZE};
        if (step->current == step->state) {
            const FrameId label = FrameGetChild(hdr->frameId, CHILD_LABEL);
            ASSERT_TEXT(label, "labelFrame");
            size.x += FrameMeasure(label, {0, m.innerHeight}).x;
        }
        *m.result = size;
        return 0;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
        const FrameId label = FrameGetChild(hdr->frameId, CHILD_LABEL);
        ASSERT_TEXT(label, "labelFrame");
        const FrameVec2 size = FrameMeasureUnbounded(label);
        // Centres the label across the step and sets it 9 below the top of the centred 32 high
        // square: in a height of 48 that is 8 + 9 = 17.
        FrameSetRect(label, {(layout.clientWidth - size.x) / 2, (layout.clientHeight - STEP_SIZE) / 2 + LABEL_Y}, size);
        return 0;
    }
    case STEP_MSG_STATE: {
        CCrStep* step = Obj<CCrStep>(hdr);
        step->current = (unsigned)(uintptr_t)p1;
        FrameShow(FrameGetChild(hdr->frameId, CHILD_LABEL), step->current == step->state);
        FrameInvalidateLayout(hdr->frameId);
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
