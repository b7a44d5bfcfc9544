// The root frame "Root": the caption buttons, the "Game" frame, the
// performance overlays, the URL warning, the return prompt, the hourly
// rating notice and the play-time notice; and, while no game view exists,
// the per-frame services (downloads, text, network flush, sound).
#include <cmath>
#include <cstring>

#include "base/rtl/handle.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "base/services/url.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/event/event.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmform.h"
#include "engine/gr/grperf.h"
#include "engine/sound/sndmain.h"
#include "engine/text/text.h"
#include "net/msg/msgperf.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/net/cli/netcli.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictldlg.h"
#include "engine/dialog/dlgmsg.h"
#include "qm/ui/controls/uimsgdlg.h"
#include "qm/ui/uiint.h"
#include "qm/ui/uios.h"
#include "qm/ui/uilang.h"
#include "qm/ui/uiroot.h"

namespace {

// Runs the top frame of the UI. UiRootCreate makes the frame, and UiRootProc then receives its
// messages and hands them to helpers that share the file-level flags, graph handles and image
// list. Creation registers keys and broadcasts and makes the children; later messages drive the
// timers, dialogs and display preferences. The per-frame work in PreRender runs from creation
// until an agent-init message unregisters it, and again after an exit request. Two further
// procedures serve child frames made here, the caption buttons and the rating notice.
enum : unsigned {
    CHILD_BTN_EXIT = 3,
    CHILD_BTN_RESTORE = 4,
    CHILD_BTN_MIN = 5,
    CHILD_GAME = 2,
    CHILD_RATING = 6,
    CHILD_URL_WARNING = 8,
    CHILD_RELOG_PROMPT = 9,
};
// Timer codes on the root frame. OnRatingTimer and OnPlayTimeTimer each rearm their own, so the
// two run independently.
enum : unsigned {
    TIMER_RATING = 0,
    TIMER_PLAY_TIME = 1,
};
enum : unsigned {
    KEY_F10 = 41,
    KEY_H = 72,
    KEY_SCREENSHOT = 174,
    KEY_LANGUAGE = 187,
};
enum : unsigned {
    STR_OK = 23,
    STR_CANCEL = 24,
    STR_WIKI_NOTE = 69099,
    STR_URL_WARNING = 68604,
    STR_URL_DONT_ASK = 68605,
    STR_RELOG = 87737,
    STR_PLAY_TIME = 31476,
    STR_PLAY_TIME_LONG = 31477,
    STR_CHAT_LINE = 1643,
    STR_CHAT_LINE_OBSERVER = 1644,
    STR_CHAT_NAMED = 2067,
    ART_DIALOG_IMAGES = 144535,
    // The caption buttons' art (128 x 32, six 21 x 21 images) has no known
    // file id yet: a setting to confirm against the content.
    ART_CAPTION_BUTTONS = 134698,
    ART_RATING = 106033,
};
const unsigned MSG_CHAT_LINE = 0x1000007e, MSG_CHAT_TEXT = 0x1000007f, MSG_CHAT_NAMED = 0x10000080,
               MSG_CHAT_PLAYER = 0x10000081;
// OnCreate registers the root for each of these and the default case of UiRootProc looks them up
// here again, so a message added to the list is both received and handled.
const unsigned CHAT_REFRESH_MSGS[] = {0x100000c9, 0x100000ca, 0x100000d6, 0x100000d7, 0x100000d8,
                                      0x10000112, 0x10000121, 0x10000126};
const unsigned CHANNEL_OBSERVERS = 11, CHANNEL_NOTICE = 2;
const unsigned URL_WARNING_STYLE = 0x2b000, RELOG_STYLE = 0x89000;
const unsigned RATING_STYLE = 0x20;
// In seconds: the rating check comes every hour and the play-time check every five minutes; the
// notice stays for 3.5 seconds before it starts its quarter-second fade.
const float RATING_PERIOD = 3600, PLAY_TIME_PERIOD = 300, RATING_SHOWN = 3.5f, FADE = 0.25f;
const unsigned PLAY_TIME_NOTICE_MINUTES = 60, PLAY_TIME_LONG_MINUTES = 120;
const unsigned TERRITORY_KOREA = 1;
const unsigned PREF_FLAG_RATING_NOTICE = 18;
const unsigned DEBUG_MODE_OVERLAY = 1;
// The frames the forms place, placed to fill their parent when the form file has no form for them.
const FramePosition FILL_PARENT = {FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM | FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_TOP, 0, 0,
                                   0, 0};

// The number of live roots. OnCreate expects to find 0 and OnDestroy to bring it back to 0, so a
// second root beside the first trips the assertion.
int s_count;
bool s_debugOverlay;
bool s_uiHidden;
// Null while a graph doesn't exist. CreateGraphs makes s_netGraph whatever the account, so testing
// that one handle tells whether the set and its timer are there; the other two can stay null.
HGrPerfGraph s_netGraph, s_pingGraph, s_cpuGraph;
// Shared by the three caption buttons: made when their frame class is initialised and closed when
// the class exits.
HFrameImageList s_captionImages;

// --- overlays

void UpdateNetGraph(const EventHdr*, const void*);

// The network graph must exist; the other two are skipped if CreateGraphs didn't make them. The
// order of the values follows the line names given there: bytes in before bytes out, current ping
// before average.
void UpdateGraphs() {
    ASSERT_TEXT(s_netGraph, "s_netGraph");
    const float traffic[] = {(float)MsgPerfGetRate(0), (float)MsgPerfGetRate(1)};
    GrPerfGraphSetValues(s_netGraph, traffic);
    if (s_pingGraph) {
        unsigned last = 0, average = 0;
        NetCliGetPing(&last, &average);
        const float ping[] = {(float)last, (float)average};
        GrPerfGraphSetValues(s_pingGraph, ping);
    }
    if (s_cpuGraph) {
        // The graph's range is 0 to 100, so the value is scaled to match: 0.25 is plotted as 25.
        const float cpu[] = {NetCliGetServerCpu() * 100};
        GrPerfGraphSetValues(s_cpuGraph, cpu);
    }
}

// The timer callback adds itself again after each update, so sampling goes on until DestroyGraphs
// removes it.
void UpdateNetGraph(const EventHdr*, const void*) {
    UpdateGraphs();
    EventTimerAdd(1, UpdateNetGraph, 0);
}

// Runs the first time the overlay is switched on. Switching it off leaves the graphs alive, so the
// game-master hook and the account kind at that first moment settle which graphs there are.
void CreateGraphs() {
    const wchar_t* traffic[] = {L"Bytes in", L"Bytes out"};
    const uint32_t trafficColours[] = {0xffcdcd00, 0xff00cdcd};
    const float trafficRange[] = {0, 2000};
    s_netGraph = GrPerfGraphCreate(L"Network Traffic", 2, traffic, trafficColours, trafficRange, 0, nullptr);
    if (UI_HOOK_OR(false, missionIsGameMaster)) {
        const wchar_t* ping[] = {L"Current", L"Average"};
        const uint32_t pingColours[] = {0xff00cdcd, 0xffffff00};
        const float pingRange[] = {0, 1000};
        s_pingGraph = GrPerfGraphCreate(L"Ping (ms)", 2, ping, pingColours, pingRange, 0, nullptr);
    }
    if (NetCliGetAccountKind() == 1) {
        const wchar_t* cpu[] = {L"Last CPU"};
        const uint32_t cpuColours[] = {0xffcdcd00};
        const float cpuRange[] = {0, 100};
        s_cpuGraph = GrPerfGraphCreate(L"Srv Context Cpu", 1, cpu, cpuColours, cpuRange, 0, nullptr);
    }
    EventTimerAdd(0, UpdateNetGraph, 0);
}

// Does nothing if the overlay was never opened. The timer has to go together with the graphs,
// since a later UpdateGraphs would fail its assertion on the null s_netGraph.
void DestroyGraphs() {
    if (!s_netGraph)
        return;
    for (HGrPerfGraph* graph : {&s_netGraph, &s_pingGraph, &s_cpuGraph}) {
        HandleCloseSafe(HandleToRec(*graph));
        *graph = nullptr;
    }
    EventTimerRemove(UpdateNetGraph, 0);
}

// --- keys

void OnKeyDown(const FrameMsgKey& key) {
    switch (key.key) {
    case KEY_F10:
        // An exact comparison, so further modifier bits make the key do nothing here: 4 toggles
        // the overlay, 6 doesn't.
        if (key.modifiers != 4)
            break;
        s_debugOverlay = !s_debugOverlay;
        GrDeviceSetDebugMode(nullptr, s_debugOverlay ? DEBUG_MODE_OVERLAY : 0);
        if (s_debugOverlay && !s_netGraph)
            CreateGraphs();
        break;
    case KEY_H:
        if (key.modifiers != 6)
            break;
        // The first press makes the flag true, so frame input and the agent view hook both get
        // false; the next press gives both true again.
        s_uiHidden = !s_uiHidden;
        FrameEnableInput(!s_uiHidden);
        UI_HOOK(agentViewLock, !s_uiHidden);
        break;
    case KEY_SCREENSHOT:
        // A screenshot takes two steps. The hook prepares it now, and the capture waits for the
        // post-render broadcast, for which the root registers here. The root is looked up by name
        // because this function isn't given its id.
        UI_HOOK(screenshotPrepare, !(key.modifiers & 4));
        FrameRegisterBroadcast(FrameFindByName(0, L"Root"), FRAME_MSG_POST_RENDER);
        break;
    case KEY_LANGUAGE: UiLanguageToggleShown(); break;
    default: break;
    }
}

// --- chat lines that arrive before the game view

struct ChatLineMsg {
    uint32_t channel;
    const wchar_t* text;
};
// Payload of both MSG_CHAT_TEXT and MSG_CHAT_NAMED; name is read only for the second. In the
// finished line b, or the text built from it, is the first parameter and a the second.
struct ChatTextMsg {
    uint32_t channel;
    const wchar_t* a;
    const wchar_t* b;
    const wchar_t* name;
};
struct ChatPlayerMsg {
    uint32_t channel;
    const wchar_t* a;
    uint32_t player;
};

// Encodes a line from two parts and hands it to the chat log hook. nested goes first, with the
// parameter kind that the caller names, and a goes second. The empty entry ends the list, as
// TextEncodeParams is given no count.
void ChatLine(unsigned channel, unsigned id, const wchar_t* nested, unsigned nestedKind, const wchar_t* a) {
    const TextParam params[] = {{nestedKind, 0, nested}, {TEXT_PARAM_SEGMENT1 + 1, 0, a}, {}};
    UI_HOOK(chatLogAdd, channel, TextEncodeParams(id, params));
}

// --- the URL warning

bool WarnsFor(const char url[]) {
    // Wiki addresses and the rest have separate flags, so turning the warning off for one kind
    // leaves it on for the other.
    return PrefGetFlag(UiUrlIsWiki(url) ? PREF_FLAG_WARN_ON_URL_LAUNCH_WIKI : PREF_FLAG_WARN_ON_URL_LAUNCH_GENERIC);
}

// Keeps one dialog per child code: an old one is destroyed before its replacement is created. The
// buttons' texts are left to the caller.
FrameId CreateMsgDialog(FrameId root, unsigned childId, unsigned styles, const wchar_t* text) {
    if (const FrameId old = FrameGetChild(root, childId))
        FrameDestroy(old);
    const FrameId dialog = FrameCreate(root, styles, childId, UiMsgDlgProc, 0);
    FramePushClass(dialog, UiCtlDlgProc, 0);
    FrameSendMsg(dialog, DLG_MSG_MSG_SET_TEXT, (void*)text, nullptr);
    return dialog;
}

// Opens the URL at once if the warning is off for its kind. Otherwise it only sets up the dialog,
// and OnUrlWarningNotify carries out the answer later. The URL must be neither null nor empty.
void ShowUrlWarning(FrameId root, const char url[]) {
    ASSERT_TEXT(url, "url");
    ASSERT_TEXT(url[0], "url[0]");
    if (!WarnsFor(url)) {
        UiRootOpenUrl(url);
        return;
    }
    const wchar_t* text = TextEncodeId(STR_URL_WARNING);
    if (UiUrlIsWiki(url))
        text = TextConcatId(TextConcatId(text, 7), STR_WIKI_NOTE);
    if (const FrameId old = FrameGetChild(root, CHILD_URL_WARNING))
        FrameDestroy(old);
    const FrameId dialog = CreateMsgDialog(root, CHILD_URL_WARNING, URL_WARNING_STYLE, text);
    // The dialog gets its own copy because the answer comes in a later message, when the sender's
    // string may be gone. The added byte holds the terminator: 3 characters take 4 bytes.
    const size_t bytes = strlen(url) + 1;
    char* urlCopy = new char[bytes];
    memcpy(urlCopy, url, bytes);
    FrameSetUserData(dialog, (uintptr_t)urlCopy);
    FrameSendMsg(dialog, DLG_MSG_MSG_SET_CHECKED, nullptr, nullptr);
    FrameSendMsg(dialog, DLG_MSG_MSG_SET_CHECK, (void*)TextEncodeId(STR_URL_DONT_ASK), nullptr);
    FrameSendMsg(dialog, DLG_MSG_MSG_SET_OK, (void*)TextEncodeId(STR_OK), nullptr);
    FrameSendMsg(dialog, DLG_MSG_MSG_SET_CANCEL, (void*)TextEncodeId(STR_CANCEL), nullptr);
}

// Lends out the string; it still belongs to the dialog, and only the destroying case of
// OnUrlWarningNotify may free it.
char* UrlCopy(FrameId dialog) {
    char* urlCopy = (char*)FrameGetUserData(dialog);
    ASSERT_TEXT(urlCopy, "urlCopy");
    return urlCopy;
}

void OnUrlWarningNotify(FrameId dialog, unsigned code) {
    switch (code) {
    // The copy is freed here and not on OK or Cancel, so both of those can still read it and a
    // dialog that goes away unanswered releases it too.
    case FRAME_NOTIFY_DESTROYING:
        delete[] UrlCopy(dialog);
        FrameSetUserData(dialog, 0);
        break;
    case DLG_MSG_NOTIFY_CANCEL: FrameBroadcast(UI_MSG_URL_DECLINED, UrlCopy(dialog), 0); break;
    case DLG_MSG_NOTIFY_OK: {
        const char* url = UrlCopy(dialog);
        // Stays 0 if the dialog doesn't answer, so the warning is turned off only for a ticked
        // box, and only on OK.
        unsigned ticked = 0;
        FrameSendMsg(dialog, DLG_MSG_MSG_IS_CHECKED, &ticked, nullptr);
        if (ticked)
            PrefSetFlag(UiUrlIsWiki(url) ? PREF_FLAG_WARN_ON_URL_LAUNCH_WIKI : PREF_FLAG_WARN_ON_URL_LAUNCH_GENERIC, 0);
        UiRootOpenUrl(url);
        break;
    }
    default: break;
    }
}

// --- notices

void OnRatingTimer(FrameId root) {
    // Rearmed before the tests, so the hourly check goes on even when the territory or the
    // preference rules the notice out this time. The start message arms the timer with 1 second,
    // so the first check comes almost at once.
    FrameSetTimer(root, TIMER_RATING, RATING_PERIOD);
    if (NetCliGetAccountTerritory() != (int)TERRITORY_KOREA || !PrefGetFlag(PREF_FLAG_RATING_NOTICE))
        return;
    FrameId notice = FrameGetChild(root, CHILD_RATING);
    if (!notice)
        notice = FrameCreate(root, RATING_STYLE, CHILD_RATING, UiRatingNoticeProc, 0, L"RatingKorea");
    // Layer 1, against the game frame's -1, keeps the notice above the game.
    FrameSetDepthLayer(notice, 1);
    FrameFadeOpacity(notice, 0, 1, FADE, 4);
    FrameApplyForm(root, L"UiRoot");
}

void OnPlayTimeTimer(FrameId root) {
    FrameSetTimer(root, TIMER_PLAY_TIME, PLAY_TIME_PERIOD);
    UiContext* context = UiContextGet();
    const unsigned now = TimeGetMinutes();
    // The timer fires more often than a notice is due. With the last notice at minute 1000, a
    // check at 1059 returns and one at 1060 posts. The timer has been rearmed by then, so
    // returning doesn't stop the checks.
    if (now - context->lastNoticeMinute < PLAY_TIME_NOTICE_MINUTES)
        return;
    context->lastNoticeMinute = now;
    const unsigned played = now - context->playStartMinute;
    // The hook is given seconds, so 90 minutes go in as 5400. If it yields null, the text for none
    // is used below.
    const wchar_t* duration = UI_HOOK_OR(nullptr, formatLargestUnit, played * 60);
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, duration ? duration : TextEncodeId(UI_TEXT_NONE)}, {}};
    // Exactly 120 minutes still get the ordinary notice; 121 get the long one.
    UI_HOOK(commPostText, CHANNEL_NOTICE,
            TextEncodeParams(played > PLAY_TIME_LONG_MINUTES ? STR_PLAY_TIME_LONG : STR_PLAY_TIME, params));
}

// --- layout: the display settings

void OnLayout(FrameId root) {
    // Without a device there is no mode or size to read, so the stored preferences stay as they
    // are.
    if (!GrDeviceExists())
        return;
    const unsigned mode = GrDeviceGetMode(nullptr);
    const int borderless = GrDeviceGetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_WINDOW_FIT);
    // In these modes the window has no system title bar, so the root shows its own exit, restore
    // and minimise buttons.
    const bool captions = mode == GR_MODE_FULLSCREEN || borderless;
    for (unsigned child : {CHILD_BTN_EXIT, CHILD_BTN_RESTORE, CHILD_BTN_MIN}) {
        if (const FrameId button = FrameGetChild(root, child))
            FrameShow(button, captions);
    }
    PrefSetFlag(PREF_FLAG_WINDOWED, mode == GR_MODE_WINDOWED);
    PrefSetValue(PREF_VALUE_SCREEN_BORDERLESS, (unsigned)borderless);
    const unsigned width = (unsigned)GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH);
    const unsigned height = (unsigned)GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT);
    // Full-screen and window sizes are stored apart, so that changing the mode doesn't overwrite
    // the size remembered for the other one.
    if (mode == GR_MODE_FULLSCREEN) {
        PrefSetValue(PREF_VALUE_SCREEN_SIZE_X, width);
        PrefSetValue(PREF_VALUE_SCREEN_SIZE_Y, height);
    } else {
        PrefSetValue(PREF_VALUE_WINDOW_SIZE_X, width);
        PrefSetValue(PREF_VALUE_WINDOW_SIZE_Y, height);
    }
}

void OnScreenSize() {
    if (!GrDeviceExists())
        return;
    const int width = GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH), height = GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT);
    // Small screens force the scale to -1 whatever the preference says, without changing the
    // preference. 1024 x 600 is forced by its height alone; 1024 x 768 uses the stored scale.
    const int scale = width <= 800 || height <= 600 ? -1 : PrefGetEnum(PREF_ENUM_UI_SCALE);
    if (scale != FrameGetUiScale())
        FrameSetUiScaleAuto(scale);
}

void OnWindowMoved(const EventHdr*, const void*) {
    // The position is stored only in windowed mode, so moves caused by a switch to full screen
    // don't replace the remembered place.
    if (!GrDeviceExists() || GrDeviceGetMode(nullptr) != GR_MODE_WINDOWED)
        return;
    PrefSetValue(PREF_VALUE_WINDOW_POS_X, (unsigned)GrDeviceGetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_WINDOW_X));
    PrefSetValue(PREF_VALUE_WINDOW_POS_Y, (unsigned)GrDeviceGetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_WINDOW_Y));
}

void OnChildNotify(FrameId root, const FrameMsgNotify& notify) {
    switch (FrameGetChildCode(notify.frameId)) {
    case CHILD_BTN_EXIT:
        if (notify.notifyId == 6)
            EventQuit();
        break;
    case CHILD_BTN_RESTORE:
        if (notify.notifyId != 6 || !GrDeviceExists())
            break;
        // In windowed mode the button takes the window out of its fitted, borderless state; in
        // another mode it switches to windowed.
        if (GrDeviceGetMode(nullptr) == GR_MODE_WINDOWED)
            GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_WINDOW_FIT, 0);
        else
            GrDeviceSetMode(nullptr, GR_MODE_WINDOWED);
        break;
    case CHILD_BTN_MIN:
        if (notify.notifyId == 6 && GrDeviceExists())
            UiWindowMinimize(GrDeviceGetWindow(nullptr));
        break;
    case CHILD_URL_WARNING: OnUrlWarningNotify(notify.frameId, notify.notifyId); break;
    case CHILD_RELOG_PROMPT:
        if (notify.notifyId == DLG_MSG_NOTIFY_OK) {
            UI_HOOK(missionResetChapterMasks);
            uint32_t request[2] = {1, 1};
            // The root is itself registered for this broadcast, so its own exit-request case runs
            // too and starts the per-frame services again.
            FrameBroadcast(UI_MSG_EXIT_REQUEST, request, sizeof(request));
        }
        break;
    default: break;
    }
    (void)root;
}

// Switches the per-frame work together with the two agent-init messages that end it. Whichever of
// the two comes first unregisters all three, so the other isn't handled until an exit request
// registers them again.
void RegisterFrameServices(FrameId root, bool registered) {
    for (unsigned msg : {(unsigned)FRAME_MSG_PRE_RENDER, UI_MSG_AGENT_INIT_REPORTING, UI_MSG_AGENT_INIT_REPORTING_2}) {
        if (registered)
            FrameRegisterBroadcast(root, msg);
        else
            FrameUnregisterBroadcast(root, msg);
    }
}

void OnCreate(FrameId root) {
    ASSERT_TEXT(!s_count++, "!s_count++");
    // Registering needs an active event context; OnDestroy makes the same test before it removes
    // the handler.
    if (EventContextGetActive())
        EventRegisterHandler(EVENT_WINDOW_MOVE, OnWindowMoved, 0);
    if (GrDeviceExists())
        UiWindowSetApp(UI_PRODUCT_NAME, GrDeviceGetWindow(nullptr));

    if (FrameIsInitialized()) {  // art and cursors need the device
        HFrameImageList images = FrameImageListCreate({GR_FORMAT_ARGB8888, 7, 0}, {64, 64}, {256, 64},
                                                      UiArtPath(ART_DIALOG_IMAGES).path, 3);
        DlgMsgSetImageList(images);
        HandleCloseSafe(HandleToRec(images));
        const unsigned pointerHotSpot[2] = {0, 0}, textHotSpot[2] = {8, 0}, centreHotSpot[2] = {16, 16};
        FrameSetCursorArt(0, UiArtPath(8957).path, pointerHotSpot);
        FrameSetCursorArt(1, UiArtPath(134682).path, textHotSpot);
        const unsigned sizing[] = {134688, 134690, 134692, 134694};
        // The sizing cursors take slots 2 to 5, after the pointer in 0 and the text cursor in 1.
        for (unsigned i = 0; i < 4; ++i)
            FrameSetCursorArt(2 + i, UiArtPath(sizing[i]).path, centreHotSpot);
    }

    FrameRegisterKey(root, KEY_SCREENSHOT, 5);
    FrameRegisterKey(root, KEY_LANGUAGE, 5);
    FrameRegisterKey(root, KEY_H, 41);
    FrameRegisterKey(root, KEY_F10, 33);
    // The four chat line messages are absent here: the character-play case registers them once a
    // character is given.
    for (unsigned msg : {UI_MSG_AGENT_INIT_REPORTING, UI_MSG_AGENT_INIT_REPORTING_2, UI_MSG_CHARACTER_PLAY,
                         UI_MSG_EXIT_REQUEST, UI_MSG_RATING_TIMER_START, UI_MSG_RATING_TIMER_STOP, UI_MSG_RELOG_PROMPT,
                         (unsigned)FRAME_MSG_PRE_RENDER})
        FrameRegisterBroadcast(root, msg);
    UI_HOOK(netStatusEnable, true);

    // The style bits also choose the picture: UiCaptionBtnProc tests 0x1000000 for restore and
    // 0x800000 for minimise, and exit has neither.
    FrameCreate(root, 0x20000, CHILD_BTN_EXIT, UiCaptionBtnProc, 0, L"BtnExit");
    FrameCreate(root, 0x1020000, CHILD_BTN_RESTORE, UiCaptionBtnProc, 0, L"BtnRestore");
    FrameCreate(root, 0x820000, CHILD_BTN_MIN, UiCaptionBtnProc, 0, L"BtnMin");
    const FrameId game = FrameCreate(root, 0, CHILD_GAME, UiGameProc, 0, L"Game");
    FrameSetPosition(game, FILL_PARENT);  // until the form places it
    FrameSetDepthLayer(game, -1);
    FramePushClass(root, UiRootDialogsProc, 0);
    // Applied after the children are created, so that the form can place them as well.
    FrameApplyForm(root, L"UiRoot");
    for (unsigned msg : CHAT_REFRESH_MSGS)
        FrameRegisterBroadcast(root, msg);
    FrameRegisterBroadcast(root, UI_MSG_URL_OPEN);
    FrameRegisterBroadcast(root, FRAME_MSG_SCREEN_SIZE);
}

void OnDestroy() {
    ASSERT_TEXT(!--s_count, "!--s_count");
    if (EventContextGetActive())
        EventUnregisterHandler(EVENT_WINDOW_MOVE, OnWindowMoved);
    UI_HOOK(chatShutdown);
    DestroyGraphs();
}

// p1 points to the time passed in seconds; null counts as 0, and the services still run.
void PreRender(const void* p1) {
    UI_HOOK(downloadUpdate);
    const float seconds = p1 ? *(const float*)p1 : 0;
    // Rounded to whole milliseconds: 0.0167 seconds become 17, where plain truncation would give
    // 16.
    TextUpdate((unsigned)std::lround(seconds * 1000));
    TextFreeScratch();
    NetCliTick((unsigned)MissionCliGetConfigValue(L"MsgQueueFlushMs", 16));
    SndUpdate();
}

}  // namespace

// Shows no warning itself; code that wants the player asked first sends UI_MSG_URL_OPEN instead. A
// full-screen game is minimised before the URL is opened, as its window would otherwise cover the
// page. Listeners are told last.
void UiRootOpenUrl(const char url[]) {
    ASSERT_TEXT(url, "url");
    ASSERT_TEXT(url[0], "url[0]");
    if (GrDeviceExists() && GrDeviceGetMode(nullptr) == GR_MODE_FULLSCREEN)
        UiWindowMinimize(GrDeviceGetWindow(nullptr));
    UrlOpen(url);
    FrameBroadcast(UI_MSG_URL_OPENED, (void*)url, 0);
}

bool UiRootIsDebugOverlayOn() {
    return s_debugOverlay;
}

bool UiRootIsUiHidden() {
    return s_uiHidden;
}

void UiRootCreate() {
    const FrameId root = FrameCreate(0, 0, 0, UiRootProc, 0, L"Root");
    FrameSetPosition(root, FILL_PARENT);  // until the form places it
    FrameApplyForm(0, L"SCREEN");
}

// Casts p1 by message id, so each case must match the payload its sender uses. It returns 0 for
// every message and doesn't call the base procedure.
int UiRootProc(const FrameMsgHdr* hdr, void* p1, void*) {
    const FrameId root = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: OnCreate(root); break;
    case FRAME_MSG_DESTROY: OnDestroy(); break;
    case FRAME_MSG_KEY_DOWN: OnKeyDown(*(const FrameMsgKey*)p1); break;
    case FRAME_MSG_KEY_UP:
        // Pressing the key toggles the language shown; the pending change is applied only on
        // release.
        if (((const FrameMsgKey*)p1)->key == KEY_LANGUAGE)
            UiLanguageApplyPending();
        break;
    case FRAME_MSG_CHILD_NOTIFY: OnChildNotify(root, *(const FrameMsgNotify*)p1); break;
    case FRAME_MSG_LAYOUT: OnLayout(root); break;
    case FRAME_MSG_TIMER:
        if (((const FrameMsgTimer*)p1)->code == TIMER_RATING)
            OnRatingTimer(root);
        else if (((const FrameMsgTimer*)p1)->code == TIMER_PLAY_TIME)
            OnPlayTimeTimer(root);
        break;
    case FRAME_MSG_PRE_RENDER: PreRender(p1); break;
    case FRAME_MSG_POST_RENDER:
        UI_HOOK(screenshotCapture);
        // Unregistered at once, so one key press gives one capture and not one for each frame.
        FrameUnregisterBroadcast(root, FRAME_MSG_POST_RENDER);
        break;
    case FRAME_MSG_SCREEN_SIZE: OnScreenSize(); break;
    case UI_MSG_AGENT_INIT_REPORTING:
    case UI_MSG_AGENT_INIT_REPORTING_2:
        RegisterFrameServices(root, false);
        UI_HOOK(chatLogTakeHeld);
        break;
    case UI_MSG_CHARACTER_PLAY: {
        const uint32_t* words = (const uint32_t*)p1;
        UI_HOOK(commShutdown);
        FrameKillTimer(root, TIMER_PLAY_TIME);
        // Two zero words, or no payload, mean that no character is being played: communication is
        // shut down and the play-time timer stopped, and nothing is started in their place.
        if (words && (words[0] || words[1])) {
            UI_HOOK(chatReset);
            // Counts through the ids, so the four chat messages must stay consecutive, from
            // 0x1000007e to 0x10000081.
            for (unsigned msg = MSG_CHAT_LINE; msg <= MSG_CHAT_PLAYER; ++msg)
                FrameRegisterBroadcast(root, msg);
            FrameSetTimer(root, TIMER_PLAY_TIME, PLAY_TIME_PERIOD);
        }
        break;
    }
    case MSG_CHAT_LINE: {
        const ChatLineMsg* m = (const ChatLineMsg*)p1;
        UI_HOOK(chatLogAdd, m->channel, m->text);
        break;
    }
    case MSG_CHAT_TEXT: {
        const ChatTextMsg* m = (const ChatTextMsg*)p1;
        ChatLine(m->channel, STR_CHAT_LINE, m->b, TEXT_PARAM_SEGMENT1, m->a);
        break;
    }
    case MSG_CHAT_NAMED: {
        const ChatTextMsg* m = (const ChatTextMsg*)p1;
        // Without a name, b goes in directly as a string parameter. With one, b and the name are
        // first encoded into a text of their own, and that result has to go in as a segment.
        if (!m->name || !m->name[0]) {
            ChatLine(m->channel, STR_CHAT_LINE, m->b, TEXT_PARAM_STR1, m->a);
        } else {
            const TextParam inner[] = {{TEXT_PARAM_STR1, 0, m->b}, {TEXT_PARAM_STR1 + 1, 0, m->name}, {}};
            ChatLine(m->channel, STR_CHAT_LINE, TextEncodeParams(STR_CHAT_NAMED, inner), TEXT_PARAM_SEGMENT1, m->a);
        }
        break;
    }
    case MSG_CHAT_PLAYER: {
        const ChatPlayerMsg* m = (const ChatPlayerMsg*)p1;
        // The observer hook is asked only for the observers' channel; on other channels the
        // ordinary line text is used whoever speaks.
        const bool observer = m->channel == CHANNEL_OBSERVERS && UI_HOOK_OR(false, missionIsObserver, m->player);
        const wchar_t* name = UI_HOOK_OR(nullptr, playerGetName, m->player);
        ChatLine(m->channel, observer ? STR_CHAT_LINE_OBSERVER : STR_CHAT_LINE, TextEncodeLiteral(name),
                 TEXT_PARAM_SEGMENT1, m->a);
        break;
    }
    case UI_MSG_EXIT_REQUEST:
        UI_HOOK(chatLogClearMark);
        UI_HOOK(missionPollConnection);
        RegisterFrameServices(root, true);
        break;
    case UI_MSG_RATING_TIMER_START: FrameSetTimer(root, TIMER_RATING, 1); break;
    case UI_MSG_RATING_TIMER_STOP: FrameKillTimer(root, TIMER_RATING); break;
    case UI_MSG_URL_OPEN: ShowUrlWarning(root, (const char*)p1); break;
    case UI_MSG_RELOG_PROMPT:
        // A null or zero payload shows nothing and leaves a prompt that is already open alone.
        if (p1 && *(const uint32_t*)p1) {
            const FrameId prompt = CreateMsgDialog(root, CHILD_RELOG_PROMPT, RELOG_STYLE, TextEncodeId(STR_RELOG));
            FrameSendMsg(prompt, DLG_MSG_MSG_SET_OK, (void*)TextEncodeId(STR_OK), nullptr);
            FrameSendMsg(prompt, DLG_MSG_MSG_SET_CANCEL, (void*)TextEncodeId(STR_CANCEL), nullptr);
        }
        break;
    default:
        for (unsigned msg : CHAT_REFRESH_MSGS) {
            if (hdr->msgId == msg)
                UI_HOOK(chatEditRefresh);
        }
        break;
    }
    return 0;
}

// The caption buttons over the engine's button: one image of a shared list
// by kind and state, no margins of their own.
int UiCaptionBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlBtnProc; return 0;
    case FRAME_MSG_CLASS_INIT:
        if (FrameIsInitialized())
            s_captionImages = FrameImageListCreate({GR_FORMAT_ARGB8888, 7, 0}, {21, 21}, {128, 32},
                                               UiArtPath(ART_CAPTION_BUTTONS).path, 6);
        break;
    case FRAME_MSG_CLASS_EXIT:
        HandleCloseSafe(HandleToRec(s_captionImages));
        s_captionImages = nullptr;
        break;
    case FRAME_MSG_FILL: {
        const FrameMsgFill* fill = (const FrameMsgFill*)p1;
        if (fill->fill != 0)
            break;
        // Each kind has two images, normal and pushed: exit starts at 0, restore at 2 and minimise
        // at 4. A pushed minimise button therefore shows 4 + 1 = 5, the last of the six.
        const unsigned first = (hdr->styles & 0x800000) ? 4 : (hdr->styles & 0x1000000) ? 2 : 0;
        const unsigned pushed = CtlSendMsg73Out(hdr->frameId) ? 1 : 0;
        FrameAddImage(hdr->frameId, fill->rect, s_captionImages, first + pushed, fill->layer);
        return 0;
    }
    case FRAME_MSG_GET_MARGINS: return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// The notice drawn over the screen for a few seconds every hour.
int UiRatingNoticeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // Code 0 belongs to the notice's own frame, so it doesn't clash with the root's
        // TIMER_RATING, which is 0 too.
        FrameSetTimer(hdr->frameId, 0, RATING_SHOWN);
        FrameSetMouseFlags(hdr->frameId, 0, (unsigned)-1);
        break;
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        // The value 2 is the bit of layer 1, on which the picture is added, so it isn't added
        // again when only other layers need rebuilding.
        if (build->invalidLayers & 2)
            FrameAddArtFile(hdr->frameId, build->frame, UiArtPath(ART_RATING).path, {256, 128},
                            {{0, 0}, {256, 128}, 7, 0}, 1);
        break;
    }
    case FRAME_MSG_TIMER: FrameFadeOpacity(hdr->frameId, 1, 0, FADE, 1); break;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
