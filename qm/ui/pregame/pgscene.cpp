// The pre-game scene's frame procedure: its states, the screens it hosts, the
// messages of the front end and the notifications it relays to the Game frame.
#include "base/os/win32/core/ederror.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmform.h"
#include "engine/gr/grxform.h"
#include "qm/composite/composite.h"
#include "qm/ui/char/uichmodel.h"
#include "qm/ui/char/uimodelsys.h"
#include "qm/ui/pregame/pgint.h"
#include "qm/ui/pregame/pgscenetest.h"
#include "qm/ui/ui.h"
#include "qm/ui/uihooks.h"

namespace {

// Runs the pre-game frame: UiPregameProc makes one scene record on the create message, hands later
// messages to Message, and deletes the record on destroy. The login, select and choice screens are
// child frames made and closed as the user moves on, and the current state is not stored but read
// from which of them are alive. Their notifications either change slots and camera here or are
// renumbered and raised again as this frame's own. Creation goes in order: ChooseCreationSlot
// records a slot, BeginCreation puts a new model in a slot, and EndCreation closes the attempt.
PregameScene* s_scene;
UiPregameScreens s_screens;

// TIMER_DEFERRED has to equal the constant of the same name in pgslots.cpp, which starts that
// timer on this frame; Message tells the two timers apart by these codes alone.
const unsigned TIMER_DEFERRED = 1, TIMER_MUSIC = 2;
const unsigned SCREEN_STYLE = FRAME_STYLE_FILL;
const unsigned KEYS[] = {28, 29, 30, 31};
const unsigned KEY_FLAGS = 4;
const float LOGIN_FADE_SECONDS = 0.25f;
const unsigned BUTTON_1_HELD = 2, BUTTON_2_HELD = 4;
const unsigned CLASS_FLAG_3D = 0x40;
const unsigned RELATION_FIRST_CHILD = 1, RELATION_NEXT_CHILD = 5;

FrameProc ScreenProc(FrameProc proc) {
    return proc ? proc : UiScreenStandInProc;
}

FrameId Child(const PregameScene* s, unsigned code) {
    return FrameGetChild(s->m_frameId, code);
}

// A child that exists and is not on its way out.
bool Alive(const PregameScene* s, unsigned code) {
    const FrameId id = Child(s, code);
    return id && !FrameIsDestroying(id);
}

// A missing child is simply ignored, so callers need not know which screen is up.
void DestroyChild(const PregameScene* s, unsigned code) {
    if (const FrameId id = Child(s, code))
        FrameDestroy(id);
}

void ShowChild(const PregameScene* s, unsigned code, bool show) {
    if (const FrameId id = Child(s, code))
        FrameShow(id, show);
}

void RegisterKeys(const PregameScene* s) {
    for (unsigned key : KEYS)
        FrameRegisterKey(s->m_frameId, key, KEY_FLAGS);
}

void Raise(const PregameScene* s, unsigned code, uintptr_t param) {
    FrameNotify(s->m_frameId, code, param, nullptr);
}

// Reached both at set-up without a login parameter and after a login. The broadcast goes out
// before the select screen is created.
void EnterCharSelect(PregameScene* s) {
    FrameBroadcast(UI_MSG_CHAR_SELECT_ENTER, nullptr, 0);
    RegisterKeys(s);
    FrameCreate(s->m_frameId, SCREEN_STYLE, UI_PREGAME_CHILD_SELECT, ScreenProc(s_screens.select), 0);
    PregameCamSetMode(s, PREGAME_CAMERA_SELECT);
}

void CameraHome(PregameScene* s) {
    // Pitch 0, distance 100 and a 75 degree field of view; these are targets that the damped
    // values move towards.
    PregameCamSetTargets(s, 0, 100, PREGAME_FOV);
    s->m_cameraMode = PREGAME_CAMERA_LOGIN;
    PregameCamUpdateFraming(s, true);
}

// Back from the choice page to character select.
void LeaveChoice(PregameScene* s) {
    DestroyChild(s, UI_PREGAME_CHILD_CHOICE);
    RegisterKeys(s);
    if (const FrameId select = Child(s, UI_PREGAME_CHILD_SELECT)) {
        // Preset to none, so a select screen that does not answer the message leaves nothing
        // selected.
        unsigned slot = PREGAME_NONE;
        FrameSendMsg(select, PREGAME_SELECT_MSG_GET_SLOT, nullptr, &slot);
        s->m_selectedSlot = slot;
        // PregameSlotModel returns null for PREGAME_NONE as well as for an empty slot, so no
        // separate test is needed.
        if (UiCharModel* model = PregameSlotModel(s, slot))
            UiCharModelSetControlled(model);
        FrameShow(select, true);
        FrameEnable(select, true);
    }
    PregameCamSetMode(s, PREGAME_CAMERA_SELECT);
}

void ReturnToLogin(PregameScene* s) {
    // The timer has to go together with the list, because PregameRunDeferred asserts that a load
    // is waiting when it fires.
    FrameKillTimer(s->m_frameId, TIMER_DEFERRED);
    PregameFreeDeferred(s);
    FrameUnregisterAllKeys(s->m_frameId);
    DestroyChild(s, UI_PREGAME_CHILD_SELECT);
    // The selection is dropped and the camera reframed while the slots still exist; the array is
    // emptied further down, and an index kept past that point would refer to nothing.
    if (s->m_selectedSlot != PREGAME_NONE) {
        s->m_selectedSlot = PREGAME_NONE;
        PregameCamUpdateFraming(s, false);
    }
    s->m_charCreation = PREGAME_NONE;
    PregameRemoveAllSlots(s);
    PregameGetServices().logout();
    FrameCreate(s->m_frameId, SCREEN_STYLE, UI_PREGAME_CHILD_LOGIN, ScreenProc(s_screens.login), 0);
    CameraHome(s);
    FrameBroadcast(UI_MSG_LOGIN_ENTER, nullptr, 0);
}

// The order of the tests matters. The select screen is only hidden while the choice page is up, so
// both are alive and choice must win; after a login the old login screen is still fading while
// select is alive, so select must come before login.
unsigned GetState(const PregameScene* s) {
    if (Alive(s, UI_PREGAME_CHILD_CHOICE))
        return UI_STATE_PREGAME_CHAR_CREATE_PREPARE;
    if (Alive(s, UI_PREGAME_CHILD_SELECT))
        return UI_STATE_PREGAME_CHAR_LIST;
    if (Alive(s, UI_PREGAME_CHILD_LOGIN))
        return UI_STATE_PREGAME_LOGIN;
    return UI_STATE_PREGAME;
}

UiCharModel* CreationModel(const PregameScene* s) {
    return PregameSlotModel(s, s->m_charCreation);
}

void BeginCreation(PregameScene* s) {
    // Without a slot from ChooseCreationSlot there is nothing to begin. A repeated begin hides the
    // screens again but stops at the second test, so it does not build a second model.
    if (s->m_createSlot == PREGAME_NONE)
        return;
    for (unsigned code : {UI_PREGAME_CHILD_CHOICE, UI_PREGAME_CHILD_SELECT}) {
        if (const FrameId id = Child(s, code)) {
            FrameEnable(id, false);
            FrameShow(id, false);
        }
    }
    if (s->m_charCreation != PREGAME_NONE)
        return;
    ASSERT_TEXT(s->m_createSlot < s->m_charSlots.Count(), "m_createSlot < m_charSlots.Count()");
    // The recorded slot is used if it has no model, otherwise the first one without a model. With
    // slot 2 recorded but occupied and slots 0 and 4 empty, creation goes to slot 0; if every slot
    // is occupied it stays at 2 and replaces that model.
    unsigned slot = s->m_createSlot;
    if (s->m_charSlots[slot].model) {
        for (unsigned i = 0; i < s->m_charSlots.Count(); ++i) {
            if (!s->m_charSlots[i].model) {
                slot = i;
                break;
            }
        }
    }
    s->m_charCreation = slot;
    UiCharModel* model = UiCharModelCreate();
    // This is the reference the slot holds; EndCreation, PregameEmptySlot or Destroy gives it
    // back.
    UiCharModelAddRef(model);
    UiCharModelSetControlled(model);
    UiCharModelSetPosition(model, s->m_anchor, s->m_anchorForward);
    const uint32_t idle = UI_CHAR_MODEL_IDLE_SEQ;
    UiCharModelSetSequences(model, 1, 1, &idle);
    UiCharModelRestartPhase(model);
    // A full slot with no free one left: its character's reference goes with the replaced model.
    if (UiCharModel* old = s->m_charSlots[slot].model)
        UiCharModelRelease(old);
    // Clearing the whole entry also wipes the name of a replaced character, so a search by name no
    // longer finds this slot.
    s->m_charSlots[slot] = {};
    s->m_charSlots[slot].model = model;
    s->m_selectedSlot = PREGAME_NONE;
}

void EndCreation(PregameScene* s) {
    // While the choice page exists the user goes back to it and only the new model is dropped;
    // without it the scene returns to character select.
    if (const FrameId choice = Child(s, UI_PREGAME_CHILD_CHOICE)) {
        FrameShow(choice, true);
        FrameEnable(choice, true);
        if (s->m_charCreation != PREGAME_NONE) {
            ASSERT_TEXT(s->m_charCreation < s->m_charSlots.Count(), "m_charCreation < m_charSlots.Count()");
            // The waiting load has to be cancelled before the model goes, since PregameRunDeferred
            // asserts that the slot of each ready load has a model.
            PregameCancelDeferred(s, s->m_charCreation);
            PregameCharSlot& slot = s->m_charSlots[s->m_charCreation];
            if (slot.model)
                UiCharModelRelease(slot.model);
            slot.model = nullptr;
            s->m_charCreation = PREGAME_NONE;
        }
    } else {
        LeaveChoice(s);
    }
    s->m_selectedSlot = PREGAME_NONE;
}

void CreationSpan(PregameScene* s, float out[2]) {
    // Both values stay 0 when no model is being created or its size is still zero, so the caller
    // never reads unset numbers.
    out[0] = out[1] = 0;
    UiCharModel* model = CreationModel(s);
    if (!model)
        return;
    float size[2];
    UiCharModelGetSize(model, size, nullptr);
    if (size[0] == 0 && size[1] == 0)
        return;
    // Up is negative z here, as the look-at vector below shows, so subtracting raises the point:
    // with the anchor at z 0, a height of 70 gives z -70.
    Coord3f points[2] = {s->m_anchor - Coord3f{0, 0, size[0]}, s->m_anchor - Coord3f{0, 0, size[1]}};
    Coord3f eye, target;
    // The target view and the target field of view are used, so the span is the one the camera
    // will settle at and does not drift while the damping is still running.
    PregameCamGetView(s, true, &eye, &target);
    PregameCamProject(s, s->m_fov.m_target);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, {0, 0, -1});
    // The projection stack maps a point of the camera to (x w, y w, w).
    const GrMatrix& view = *GrTransformGetMatrix(GR_TRANSFORM_VIEW);
    const GrMatrix& projection = *GrTransformGetMatrix(GR_TRANSFORM_PROJECTION);
    float y[2];
    for (unsigned i = 0; i < 2; ++i) {
        const Coord3f q = GrMatrixTransformPoint(projection, GrMatrixTransformPoint(view, points[i]));
        // The z of the result holds w, so dividing by it gives the screen height; a w of zero
        // yields 0 instead of a division by zero.
        y[i] = q.z != 0 ? q.y / q.z : 0;
    }
    // The lower value goes first whichever end it came from: 0.4 and -0.6 are returned as -0.6 and
    // 0.4.
    out[0] = y[0] < y[1] ? y[0] : y[1];
    out[1] = y[0] < y[1] ? y[1] : y[0];
}

void ChooseCreationSlot(PregameScene* s, unsigned slot) {
    if (const FrameId select = Child(s, UI_PREGAME_CHILD_SELECT)) {
        // The select screen is hidden rather than destroyed, because LeaveChoice later asks it for
        // its slot and shows it again.
        FrameEnable(select, false);
        FrameShow(select, false);
    }
    ASSERT_TEXT(slot < s->m_charSlots.Count(), "slot < m_charSlots.Count()");
    // Only the index is kept here; no model is made until the begin message arrives, and
    // m_charCreation stays as it was until then.
    s->m_createSlot = slot;
    FrameCreate(s->m_frameId, SCREEN_STYLE, UI_PREGAME_CHILD_CHOICE, ScreenProc(s_screens.choice), 0);
    CameraHome(s);
    s->m_selectedSlot = PREGAME_NONE;
}

// The type behind param depends on the code: a UiCharSlotAdd for 7, a slot index for 8, a name for
// 10 and 15, a pair of names for 13. The raised codes differ from the received ones, for example
// 12 goes out as 10 and 14 as 12.
void SelectNotify(PregameScene* s, unsigned code, uintptr_t param) {
    switch (code) {
    case 6: Raise(s, 7, 0); break;
    case 7: PregameAddSlot(s, (const UiCharSlotAdd*)param); break;
    case 8: ChooseCreationSlot(s, (unsigned)param); break;
    case 9:
        PregameRemoveAllSlots(s);
        break;
    case 10: {
        const unsigned slot = PregameFindSlot(s, (const wchar_t*)param);
        if (slot == PREGAME_NONE)
            break;
        // The selection has to be cleared when its character is removed. The slot itself stays in
        // the array, so the indices of the others do not shift.
        if (slot == s->m_selectedSlot)
            s->m_selectedSlot = PREGAME_NONE;
        PregameEmptySlot(s, slot);
        break;
    }
    case 11: ReturnToLogin(s); break;
    case 12: Raise(s, 10, param); break;
    case 13: {
        // Two adjacent arrays of 20 characters, the old name and then the new one; at most 19
        // characters are copied so the terminator fits.
        const wchar_t(*names)[PREGAME_NAME_CHARS] = (const wchar_t(*)[PREGAME_NAME_CHARS])param;
        const unsigned slot = PregameFindSlot(s, names[0]);
        if (slot != PREGAME_NONE) {
            wcsncpy(s->m_charSlots[slot].name, names[1], PREGAME_NAME_CHARS - 1);
            s->m_charSlots[slot].name[PREGAME_NAME_CHARS - 1] = 0;
        }
        break;
    }
    case 14: Raise(s, 12, param); break;
    // A null name finds PREGAME_NONE, which clears the selection; so does a name that no slot has.
    case 15: PregameSelectSlot(s, PregameFindSlot(s, (const wchar_t*)param)); break;
    case 16: Raise(s, 13, param); break;
    default: break;
    }
}

void ChildNotify(PregameScene* s, const FrameMsgNotify& n) {
    const uintptr_t p = n.notifyParam;
    // Notification numbers are local to each screen: 6 means one thing from login, another from
    // select and a third from choice, so the child has to be told apart first.
    switch (n.childId) {
    case UI_PREGAME_CHILD_LOGIN:
        if (n.notifyId == 6)
            Raise(s, 11, p);
        else if (n.notifyId == 7)
            Raise(s, 6, p);
        else if (n.notifyId == 8)
            Raise(s, 9, 0);
        break;
    case UI_PREGAME_CHILD_SELECT: SelectNotify(s, n.notifyId, p); break;
    case UI_PREGAME_CHILD_CHOICE:
        if (n.notifyId == 6)
            LeaveChoice(s);
        else if (n.notifyId == 7)
            Raise(s, 14, p);
        break;
    default: break;
    }
}

void ShowActive(PregameScene* s, bool show) {
    const unsigned state = GetState(s);
    if (state == UI_STATE_PREGAME_LOGIN)
        ShowChild(s, UI_PREGAME_CHILD_LOGIN, show);
    else if (state == UI_STATE_PREGAME_CHAR_LIST) {
        ShowChild(s, UI_PREGAME_CHILD_SELECT, show);
        if (show) {
            // Hiding saves the selection and showing restores it, so the two calls have to
            // alternate; a second hide in a row would save PREGAME_NONE over the real slot.
            s->m_selectedSlot = s->m_savedSlot;
        } else {
            s->m_savedSlot = s->m_selectedSlot;
            s->m_selectedSlot = PREGAME_NONE;
        }
    } else if (state == UI_STATE_PREGAME_CHAR_CREATE_PREPARE) {
        ShowChild(s, UI_PREGAME_CHILD_CHOICE, show);
    }
}

void SetUp(PregameScene* s, uintptr_t loginParam) {
    PregameGetServices().stopSounds(500);
    FrameSetStateFlag4000(s->m_frameId, false);
    // PregameRenderUpdate is driven by this broadcast, so without the registration the scene would
    // get no per-frame update from it.
    FrameRegisterBroadcast(s->m_frameId, FRAME_MSG_RENDER);
    FrameSetMouseFlags(s->m_frameId, 0x26, 0);
    PregameStageCreate(s);
    // A non-zero parameter opens the login screen and is passed on to it; zero goes straight to
    // character select.
    if (loginParam)
        FrameCreate(s->m_frameId, SCREEN_STYLE, UI_PREGAME_CHILD_LOGIN, ScreenProc(s_screens.login), loginParam);
    else
        EnterCharSelect(s);
    const FrameId dnStat = FrameCreate(s->m_frameId, 0, UI_PREGAME_CHILD_DNSTAT, ScreenProc(s_screens.dnStat), 0);
    FrameSetDepthLayer(dnStat, 1);
    FrameApplyForm(s->m_frameId, L"UiPregame");
    const unsigned music = 134812;
    PregameGetServices().requestFiles(1, &music, 0x11);
    PregameGetServices().playSound2d(96693, 0x41);
    // The first check comes with a delay of 0; Message then rearms the timer with 1 until the
    // requested file is present and can be played.
    FrameSetTimer(s->m_frameId, TIMER_MUSIC, 0);
    FrameRegisterBroadcast(s->m_frameId, UI_MSG_PREGAME_SYNC);
    FrameRegisterBroadcast(s->m_frameId, UI_MSG_LOGOUT);
}

void Destroy(PregameScene* s) {
    PregameFreeDeferred(s);
    // The slots hold plain pointers, so their references must be released by hand before the
    // record is deleted.
    for (PregameCharSlot& slot : s->m_charSlots) {
        if (slot.model)
            UiCharModelRelease(slot.model);
        slot.model = nullptr;
    }
    PregameStageDestroy(s);
    delete s;
}

bool InputIgnored() {
    return PregameGetServices().uiState() == UI_STATE_LOADING;
}

int Message(PregameScene* s, const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_ENABLE:
        // Enabling does not stop at this frame: the state is passed to each direct child, found by
        // asking for the first child and then for the one after it.
        for (FrameId c = FrameGetRelated(s->m_frameId, RELATION_FIRST_CHILD, 0); c;
             c = FrameGetRelated(s->m_frameId, RELATION_NEXT_CHILD, c))
            FrameEnable(c, p1 != nullptr);
        return 0;
    case FRAME_MSG_MOUSE_DOWN: {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        if (InputIgnored())
            return 0;
        // A button captures the mouse only if the other one is not already held. Button 1 with
        // state 6 is refused, since 6 & 4 is not zero; with state 2 it captures.
        if (m.button == 1 && !(m.buttonState & BUTTON_2_HELD))
            FrameCaptureMouse(1);
        else if (m.button == 2 && !(m.buttonState & BUTTON_1_HELD))
            FrameCaptureMouse(2);
        return 0;
    }
    case FRAME_MSG_MOUSE_DELTA: {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        PregameCamDrag(s, m.buttonState, m.x, m.y);
        return 0;
    }
    case FRAME_MSG_MOUSE_WHEEL:
        if (!InputIgnored())
            PregameCamWheel(s, (int)((const FrameMsgMouse*)p1)->button);
        return 0;
    case FRAME_MSG_CHILD_NOTIFY: ChildNotify(s, *(const FrameMsgNotify*)p1); return 0;
    case FRAME_MSG_VIEWPORT: PregameViewport(s, *(const float*)p1); return 0;
    case FRAME_MSG_LAYOUT: PregameCamUpdateFraming(s, false); return 0;
    case FRAME_MSG_TIMER: {
        const unsigned code = ((const FrameMsgTimer*)p1)->code;
        if (code == TIMER_DEFERRED)
            PregameRunDeferred(s);
        else if (code == TIMER_MUSIC) {
            const PregameServices& services = PregameGetServices();
            // The file was requested during set-up and may still be on its way, so its presence is
            // tested again at each tick.
            if (services.fileExists(134812))
                services.playSound2d(134812, 0x43);
            else
                FrameSetTimer(s->m_frameId, TIMER_MUSIC, 1);
        }
        return 0;
    }
    case FRAME_MSG_RENDER: PregameRenderUpdate(s, *(const float*)p1); return 0;
    case PREGAME_MSG_CREATE_END: EndCreation(s); return 0;
    case PREGAME_MSG_CREATE_BEGIN: BeginCreation(s); return 0;
    case PREGAME_MSG_GET_CREATE_HEIGHT: {
        float* out = (float*)p2;
        *out = 0;
        if (UiCharModel* model = CreationModel(s)) {
            float size[2], height = 0;
            UiCharModelGetSize(model, size, &height);
            // The height is reported only once the model has a size; otherwise the caller gets the
            // 0 written above.
            if (size[0] != 0 || size[1] != 0)
                *out = height;
        }
        return 0;
    }
    case PREGAME_MSG_GET_CREATE_SPAN: CreationSpan(s, (float*)p2); return 0;
    case PREGAME_MSG_SET_CREATE_APPEARANCE: {
        UiCharModel* model = CreationModel(s);
        ASSERT_TEXT(model, "m_charSlots[m_charCreation].model");
        // The appearance travels in the pointer itself, not in memory that it points to.
        UiCharModelSetAppearance(model, (uint32_t)(uintptr_t)p1);
        CompositeUpdatePending(0);
        // Zero elapsed time refreshes the model without advancing its animation. The list is
        // borrowed as scratch space and emptied at once, so nothing from here leaks into a drawing
        // pass.
        UiCharModelAnimate(model, 0, &s->m_modelList);
        s->m_modelList.SetCount(0);
        if (s->m_cameraMode != PREGAME_CAMERA_WIDE && s->m_cameraMode != PREGAME_CAMERA_CLOSE)
            PregameCamUpdateFraming(s, false);
        if (s->m_models[PREGAME_MODEL_ANCHOR])
            UiModelSysGet().setScale(s->m_models[PREGAME_MODEL_ANCHOR], UiCharModelGetScale(model));
        return 0;
    }
    case PREGAME_MSG_SET_CREATE_ITEM: {
        ASSERT_TEXT(s->m_charCreation != PREGAME_NONE, "m_charCreation != (unsigned)-1");
        UiCharModel* model = CreationModel(s);
        ASSERT_TEXT(model, "m_charSlots[m_charCreation].model");
        // Two words: the first and second are passed on as they are to the item value call.
        const uint32_t* item = (const uint32_t*)p1;
        UiCharModelSetItemValue(model, item[0], item[1]);
        return 0;
    }
    case PREGAME_MSG_FOCUS_CREATION: s->m_selectedSlot = p1 ? s->m_charCreation : PREGAME_NONE; return 0;
    case PREGAME_MSG_GET_CREATE_SLOT: *(unsigned*)p2 = s->m_charCreation; return 0;
    case PREGAME_MSG_GET_STATE:
        ASSERT_TEXT(p2, "state");
        *(unsigned*)p2 = GetState(s);
        // The one message answered with 1; the others return 0.
        return 1;
    case PREGAME_MSG_AUTO_LOGIN:
        ASSERT_TEXT(!Child(s, UI_PREGAME_CHILD_SELECT), "IsStateLogin()");
        if (const FrameId login = Child(s, UI_PREGAME_CHILD_LOGIN))
            FrameSendMsg(login, PREGAME_MSG_AUTO_LOGIN, p1, nullptr);
        return 0;
    case PREGAME_MSG_LOGGED_IN: {
        DestroyChild(s, UI_PREGAME_CHILD_SELECT);
        if (const FrameId login = Child(s, UI_PREGAME_CHILD_LOGIN)) {
            // The login screen is disabled first so it takes no input during its quarter-second
            // fade, and the fade itself destroys it at the end.
            FrameEnable(login, false);
            FrameFadeOpacity(login, 1, 0, LOGIN_FADE_SECONDS, FRAME_FADE_DESTROY);
        }
        EnterCharSelect(s);
        return 0;
    }
    case PREGAME_MSG_SET_CAMERA: PregameCamSetMode(s, (unsigned)(uintptr_t)p1); return 0;
    case PREGAME_MSG_SELECT_REFRESH:
        if (const FrameId select = Child(s, UI_PREGAME_CHILD_SELECT))
            FrameSendMsg(select, PREGAME_SELECT_MSG_REFRESH, nullptr, nullptr);
        return 0;
    case PREGAME_MSG_SHOW_ACTIVE: ShowActive(s, p1 != nullptr); return 0;
    case UI_MSG_LOGOUT:
        // Only a non-zero first word asks for a logout. The broadcast made by the sync message
        // below carries two zeros, so this scene ignores it.
        if (p1 && ((const uint32_t*)p1)[0]) {
            // ReturnToLogin closes the select screen but not the choice page, so a logout from the
            // choice page has to close that one first.
            if (GetState(s) == UI_STATE_PREGAME_CHAR_CREATE_PREPARE) {
                DestroyChild(s, UI_PREGAME_CHILD_SELECT);
                LeaveChoice(s);
            }
            ReturnToLogin(s);
        }
        return 0;
    case UI_MSG_PREGAME_SYNC: {
        const uint32_t words[2] = {0, 0};
        FrameBroadcast(UI_MSG_LOGOUT, (void*)words, sizeof(words));
        return 0;
    }
    default: return 0;
    }
}

}  // namespace

int UiPregameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO:
        *((FrameMsgClassInfo*)p1)->styles |= CLASS_FLAG_3D;
        return 0;
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!s_scene, "!s_scene");
        // The record is published and given its frame id before set-up, so messages that arrive
        // while the children are created already reach Message.
        s_scene = new PregameScene;
        s_scene->m_frameId = hdr->frameId;
        PregameCamUpdateFraming(s_scene, false);
        SetUp(s_scene, p1 ? *(const uintptr_t*)p1 : 0);
        return 0;
    }
    case FRAME_MSG_DESTROY:
        if (s_scene) {
            PregameScene* s = s_scene;
            // The pointer is cleared before teardown, so a message sent while the scene is being
            // destroyed finds no scene and returns 0.
            s_scene = nullptr;
            Destroy(s);
        }
        return 0;
    default: return s_scene ? Message(s_scene, hdr, p1, p2) : 0;
    }
}

void UiPregameSetScreens(const UiPregameScreens* screens) {
    // The table is copied, so the caller's may go away. Null clears it back to defaults; screens
    // that already exist keep their procedure.
    s_screens = screens ? *screens : UiPregameScreens{};
}

PregameScene* PregameGetScene() {
    return s_scene;
}
