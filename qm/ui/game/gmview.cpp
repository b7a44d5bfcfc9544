// The game view's frame procedure: its creation and destruction and the
// frame messages it turns into camera moves and the world's frames.
#include "qm/ui/game/gmviewint.h"

#include <cstring>
#include <cwchar>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/time.h"
#include "engine/agent/agent.h"
#include "engine/frame/frmform.h"
#include "engine/gr/grdevice.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/chat/chat.h"
#include "qm/friend/friend.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/agenttext/agenttext.h"
#include "qm/ui/game/gmanim.h"
#include "qm/ui/game/gmbulletlist.h"
#include "qm/ui/game/gmcam.h"
#include "qm/ui/game/gmcine.h"
#include "qm/ui/game/gmlabel.h"
#include "qm/ui/game/gmperson.h"
#include "qm/ui/game/gmcoreaction.h"
#include "qm/ui/game/book/bk.h"
#include "qm/ui/game/credits/credits.h"
#include "qm/ui/game/score/score.h"
#include "qm/ui/game/gmquestcomplete.h"
#include "qm/ui/game/gmskilllist.h"
#include "qm/ui/game/gmviewdlg.h"
#include "qm/ui/game/gmviewkeysint.h"
#include "qm/ui/game/gmviewinput.h"
#include "qm/ui/game/gmviewinputint.h"
#include "qm/ui/game/gmviewnotify.h"
#include "qm/ui/game/gmviewtest.h"
#include "qm/ui/game/gmviewtexts.h"
#include "qm/ui/game/gmwalk.h"
#include "qm/ui/game/autotourn/autotourn.h"
#include "qm/ui/game/guild/guild.h"
#include "qm/ui/game/party/party.h"
#include "qm/ui/game/trade/trade.h"

namespace {

// Holds the one game view's state and turns its frame's messages into calls on the camera, the
// walk code, the agent views and the drawing. GmViewProc is the entry: it refreshes the
// projection, then dispatches. Create resets s_view and builds the HUD, dialogs, texts and input
// in order, Destroy takes them down, and the handlers between them read and write the same state.
// Code outside this file reaches that state through IGmView.
const unsigned TRADE_IDLE_MS = 60000;
const unsigned MOUSE_FLAGS = 47;
const int WHEEL_NOTCH = 120;
const unsigned PREF_FLAG_INVERT_Y = 22, PREF_FLAG_SINGLE_CLICK_ACTS = 21, PREF_FLAG_GROUND_WALKS = 23;
const unsigned PREF_FLAG_DOUBLE_TAP = 66;
const unsigned BUTTON_LEFT = 0;
const uint32_t MISSION_FLAG_REFLECT = 0x20000;
const unsigned CLASS_FLAG_3D = 0x40;  // the frame draws its own viewport

GmViewState s_view;
FGmViewPartMark s_mark;

// A dialog opens hidden while the HUD it belongs to is (the view's hidden bytes).
bool ChildHidden(FrameId, unsigned code) {
    // Codes from 134 up, such as the agent texts' ranges at 0x1000000, count as shown here; the
    // bound also keeps them from indexing the hidden bytes.
    return code < CONTROL_DIRECTLY_MAPPED_TERM && s_view.hidden[code];
}
const GmViewDialogHooks DIALOG_HOOKS = {ChildHidden, nullptr};

// The bubbles over agents show their lines through the player's word filter,
// which stars words out in place.
size_t FilterBubble(wchar_t text[], size_t count, unsigned level) {
    // The length is measured again after the filter has worked on the text; count bounds the
    // search, so a text without a terminator still ends at count.
    ChatFilterText(text, level);
    return wcsnlen(text, count);
}

// The connect flags' bit 0 says that the view is entered through a cinematic.
void Create(FrameId frame, uintptr_t connectFlags) {
    GmViewState& v = s_view;
    // The reset comes before the frame is stored, so flags, cursor and hidden bytes of an earlier
    // view do not carry over.
    v = {};
    v.frame = frame;
    ChatEditEnable();
    AtSetChatFilter(FilterBubble);
    // Dates the trade time a full idle period back: a view made at 100000 ms stores 40000.
    v.tradeTime = TimeGetMs() - TRADE_IDLE_MS;
    v.fov = 1;
    FrameSetStateFlag4000(frame, false);
    const bool cinematic = connectFlags & 1;
    const bool observing = MissionCliIsObserver();
    const AgentId focus = CharCliAgentGetControlled();
    AvSetFocusAgent(focus);
    GmCamReset();
    GmCamSetTarget(focus);
    GmSkillListViewStart();
    GuildContextCreate();
    AtnContextCreate();
    PersonCreate();
    FriendSetMyStatus(FriendGetMyStatus());  // entering the world: friends see the player online
    if (observing)
        GmCamSetMode(CAM_MODE_OBSERVE, 1);
    if (MissionCliGetMap() == MISSION_MAP_OUTPOST)
        GmCamSetMode(CAM_MODE_OUTPOST, 1);
    GmCamSetInvertY(PrefGetFlag(PREF_FLAG_INVERT_Y));
    // Clears the walk code before a player is set. An observer gets no walking player, and the
    // mouse and tick handlers skip the walk for observers too.
    GmWalkShutdown();
    if (!observing)
        GmWalkSetPlayer(MissionCliGetPlayerId());
    GmWalkSetDoubleTap(PrefGetFlag(PREF_FLAG_DOUBLE_TAP));
    // Both flags are the inverse of their preference: the bit is set when the preference is off.
    // The reset above left them clear, so nothing needs clearing here.
    if (!PrefGetFlag(PREF_FLAG_GROUND_WALKS))
        v.flags |= GMVIEW_FLAG_NO_GROUND_WALK;
    if (!PrefGetFlag(PREF_FLAG_SINGLE_CLICK_ACTS))
        v.flags |= 0x80;
    (void)MISSION_FLAG_REFLECT;  // the mission flags come with the mission's state
    // Must hold before GmViewHudCreate builds the HUD's children.
    ASSERT_TEXT(!FrameGetChild(frame, GMVIEW_CHILD_PARTY_MAIN), "!FrameGetChild(frame, CONTROL_PARTY_MAIN)");
    GmViewSetNotifyProc(GMVIEW_PROC_QUEST_DONE, GmQuestCompleteProc);
    GmViewSetNotifyProc(GMVIEW_PROC_BOOK, GmBookProc);
    GmViewSetNotifyProc(GMVIEW_PROC_CREDITS, GmCreditsProc);
    GmViewSetNotifyProc(GMVIEW_PROC_SCORE_SUMMARY, GmScoreSummaryProc);
    GmViewHudCreate(frame);
    // Has to precede GmViewReopenDialogs, which creates dialogs that ask ChildHidden whether to
    // start hidden.
    GmViewDialogsSetHooks(&DIALOG_HOOKS);
    GmViewCreateBlurbQueue(frame);
    FrameApplyForm(frame, L"GmView");
    GmViewCustomizeAll(frame);
    GmViewReopenDialogs(frame);
    GmViewRegisterKeys(frame);
    FrameSetMouseFlags(frame, MOUSE_FLAGS, 0);
    if (cinematic) {
        v.flags |= GMVIEW_FLAG_CINEMATIC_ENTRY | 0x20;
        // Runs after the HUD and the remembered dialogs are made, so it covers the existing ones;
        // a dialog opened later learns its state through ChildHidden.
        GmViewSetHudShown(frame, GMVIEW_SHOW_CINEMATIC, false);
    }
    GmViewRegisterBroadcasts(frame);
    const unsigned CINEMATIC_STYLE = FRAME_STYLE_FILL, CINEMATIC_DEPTH = 5;
    // The overlay is made for every entry; only a cinematic one starts with the black style.
    const FrameId overlay = FrameCreate(frame, CINEMATIC_STYLE | (cinematic ? GMCINE_STYLE_BLACK : 0),
                                        GMVIEW_CHILD_CINEMATIC, GmCinematicEffectsProc, 0);
    if (overlay)
        FrameSetDepthLayer(overlay, CINEMATIC_DEPTH);
    const uint32_t LABEL_HELD = 0x60;  // a cinematic, or the guild data the label waits for
    // A cinematic entry has set 0x20, and 0x20 & 0x60 is not zero, so the map name is not shown
    // here.
    if (!(v.flags & LABEL_HELD))
        GmLabelShowMapName(frame);
    GmViewTextsCreate(frame);
    GmViewInputCreate(frame);
    // Hooks installed before the view was made are kept; the core action hooks are only the
    // default.
    if (!IGmViewInputHooks())
        GmViewInputSetHooks(GmCoreActionHooks());
}

// Undoes Create. The dialog hooks go early, so no later dialog asks about this view's hidden
// bytes, and s_view is cleared last, so the calls before it can still find the view through
// IGmView.
void Destroy() {
    ChatEditDisable();
    GmViewDialogsSetHooks(nullptr);
    GmWalkShutdown();
    GmViewTextsDestroy();
    GmCamReset();
    GmViewRenderFree();
    GuildContextDestroy();
    AtnContextDestroy();
    PersonDestroy();
    // Messages without a frame (the procedures' goodbye) find no view.
    s_view = {};
}

void OnMouseMove(const FrameMsgMouse& m) {
    GmViewState& v = s_view;
    // The comparison must precede the store below, or the cursor would never count as moved.
    if (v.cursor[0] != m.x || v.cursor[1] != m.y)
        v.flags |= GMVIEW_FLAG_CURSOR_MOVED;
    v.cursor[0] = m.x;
    v.cursor[1] = m.y;
    v.flags = m.inside ? v.flags | GMVIEW_FLAG_OVER_VIEW : v.flags & ~GMVIEW_FLAG_OVER_VIEW;
    v.flags &= ~GMVIEW_FLAG_DRAG_HOVER;
    if (!MissionCliIsObserver())
        GmWalkCursorMoved(v.cursor);
}

void OnMouseUp(const FrameMsgMouse& m) {
    // Comes before the observer check, because observers drag the camera as well.
    if (m.button != BUTTON_LEFT)
        GmCamSetMode(CAM_MODE_DRAG, 0);
    if (MissionCliIsObserver())
        return;
    if (m.button == BUTTON_LEFT)
        GmWalkLeftButtonUp();
    else
        GmWalkButtonsChanged(m.buttonState, false);
}

// For this message x and y are used as the movement, not the position. Button 2 wins when both are
// held: state 0x6 rotates and does not zoom. The left button alone, 0x1, leaves the camera still.
void OnMouseDrag(const FrameMsgMouse& m) {
    const unsigned BUTTON_1_HELD = 0x2, BUTTON_2_HELD = 0x4;
    const float delta[2] = {m.x, m.y};
    unsigned input = 0;
    if (m.buttonState & BUTTON_2_HELD)
        input |= CAM_INPUT_ROTATE;
    else if (m.buttonState & BUTTON_1_HELD)
        input |= CAM_INPUT_ZOOM;
    if (input)
        GmCamOnDrag(input, delta);
}

}  // namespace

// The reference is valid at all times, but between views its frame is 0, so callers that need a
// view test that first.
GmViewState& IGmView() {
    return s_view;
}

// The mark lies outside s_view, so it survives the making and destruction of views; null turns
// marking off.
void GmViewTestSetPartMark(FGmViewPartMark mark) {
    s_mark = mark;
}

void GmViewMark(unsigned part, bool begin) {
    if (s_mark)
        s_mark(part, begin);
}

// Gives zeros until the first layout message has arrived.
void GmViewGetSize(float out[2]) {
    out[0] = s_view.viewSize[0];
    out[1] = s_view.viewSize[1];
}

uint32_t GmViewGetFlags() {
    return s_view.flags;
}

// Id 5 in the bubbles' range gives 0x2000005. Id 0x1000000 would land on 0x3000000, the names'
// range, and fails the upper test; the lower test catches a sum that wraps around.
unsigned GmViewAgentTextCode(unsigned rangeBegin, unsigned id) {
    const unsigned code = rangeBegin + id;
    ASSERT_TEXT(code >= rangeBegin && code < rangeBegin + 0x01000000,
                "code >= rangeBegin && code < rangeBegin + 0x01000000");
    return code;
}

void GmViewDestroyChildren(FrameId view, unsigned code) {
    while (const FrameId child = FrameGetChild(view, code)) {
        // A child still being destroyed can be found again under its code, so without this exit
        // the loop could spin on it.
        if (FrameIsDestroying(child))
            break;
        FrameDestroy(child);
    }
}

int GmViewProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId frame = hdr->frameId;
    GmViewState& v = s_view;
    // Every message sees the current view.
    if (v.frame && v.frame == frame && hdr->msgId != FRAME_MSG_CREATE && hdr->msgId != FRAME_MSG_DESTROY &&
        !GmViewSamePoint(v.eye, v.target))
        GmViewApplyProjection(frame, v.eye, v.target, v.fov);
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: *((FrameMsgClassInfo*)p1)->styles |= CLASS_FLAG_3D; break;
    case FRAME_MSG_CREATE: Create(frame, p1 ? *(const uintptr_t*)p1 : 0); break;
    case FRAME_MSG_DESTROY: Destroy(); break;
    case FRAME_MSG_MOUSE_MOVE: OnMouseMove(*(const FrameMsgMouse*)p1); break;
    case FRAME_MSG_MOUSE_DOWN: GmViewOnMouseButton(frame, *(const FrameMsgMouse*)p1); break;
    case FRAME_MSG_MOUSE_UP: OnMouseUp(*(const FrameMsgMouse*)p1); break;
    case FRAME_MSG_KEY_DOWN: GmViewOnKeyDown(frame, *(const FrameMsgKey*)p1); break;
    case FRAME_MSG_KEY_UP: GmViewOnKeyUp(frame, *(const FrameMsgKey*)p1); break;
    case FRAME_MSG_MOUSE_DELTA: OnMouseDrag(*(const FrameMsgMouse*)p1); break;
    case FRAME_MSG_MOUSE_WHEEL:
        // The button field carries the wheel's amount here. The cast comes before the division to
        // keep the sign: -120 gives -1, and less than a full notch gives 0.
        if (!(v.flags & GMVIEW_FLAG_WORLD_MAP_FULL) && !AvIsCinematic())
            GmCamZoom((int)((const FrameMsgMouse*)p1)->button / WHEEL_NOTCH);
        break;
    case FRAME_MSG_VIEWPORT:
        // Nothing is drawn while the cinematic entry flag is set.
        if (!(v.flags & GMVIEW_FLAG_CINEMATIC_ENTRY))
            GmViewDraw(frame);
        break;
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout* layout = (const FrameMsgLayout*)p1;
        v.viewSize[0] = layout->clientWidth;
        v.viewSize[1] = layout->clientHeight;
        // Device mode 0 selects the full-screen form; the form is applied again at each layout.
        FrameApplyForm(frame, GrDeviceGetMode(nullptr) == 0 ? L"GmView-FullScreen" : L"GmView-Windowed");
        GmViewPlaceWorldMap(frame);
        break;
    }
    case FRAME_MSG_TIMER: GmViewWorldMapTimer(frame, ((const FrameMsgTimer*)p1)->code); break;
    case FRAME_MSG_PRE_RENDER: GmViewPreRender(frame, *(const float*)p1); break;
    case FRAME_MSG_TICK: {
        const float* seconds = (const float*)p1;
        GmViewMark(GMVIEW_PART_UPDATE, true);
        // The walk advances before the agent views, which update before the persons, all by the
        // same elapsed seconds.
        if (!MissionCliIsObserver())
            GmWalkTick(seconds[0]);
        GmViewMark(GMVIEW_PART_UPDATE, false);
        GmViewMark(GMVIEW_PART_AGENTS, true);
        AvUpdate(seconds[0]);
        GmViewMark(GMVIEW_PART_AGENTS, false);
        PersonUpdate(seconds[0]);
        // Counts down and stops at zero: 0.05 left after a tick of 0.1 becomes 0, not -0.05.
        v.clickPressure = v.clickPressure > seconds[0] ? v.clickPressure - seconds[0] : 0;
        break;
    }
    case FRAME_MSG_RENDER: GmViewRender(frame, *(const float*)p1); break;
    case FRAME_MSG_KEY_REMAP: GmViewDialogsKeyRemap(frame); break;
    case FRAME_MSG_CHILD_NOTIFY:
        // The world map's notifications end here whatever their id, so the dialog handlers below
        // do not see them.
        if (FrameGetChildCode(((const FrameMsgNotify*)p1)->frameId) == GMVIEW_CHILD_WORLD_MAP) {
            if (((const FrameMsgNotify*)p1)->notifyId == 6)
                GmViewHideWorldMap(frame);
            break;
        }
        // The first handler that returns true ends the chain, so their order is their priority;
        // GmViewSplitChosen gets what the others refuse.
        if (!GmViewStartMenuChosen(frame, *(const FrameMsgNotify*)p1) &&
            !GmViewStartMenuIconNotify(frame, *(const FrameMsgNotify*)p1) &&
            !GmViewDialogsChildNotify(frame, *(const FrameMsgNotify*)p1) &&
            !GmViewTradeChildNotify(frame, *(const FrameMsgNotify*)p1) &&
            !GmViewPartyChildNotify(frame, *(const FrameMsgNotify*)p1))
            GmViewSplitChosen(frame, *(const FrameMsgNotify*)p1);
        break;
    default:
        // The input code is asked first; only messages it does not take go on to GmViewNotify.
        if (!GmViewInputMessage(frame, hdr->msgId, p1))
            GmViewNotify(frame, hdr->msgId, p1, p2);
        break;
    }
    return 0;
}
