// The loading screen: its children, the download progress texts, the layout
// and the fade-out.
#include "qm/ui/loading/uiloading.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/time.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctlprogress.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmform.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grtexture.h"
#include "qm/download/download.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlprogress.h"
#include "qm/ui/loading/uiloadingi.h"

namespace {

// Handles the messages of one loading frame, whose state sits in the file-wide s_loading. Creation
// saves the frame-rate limits and sets its own, records the frame and mission, then builds the
// backdrop, starts tracking and creates the remaining children. After that, ticks poll for the map
// server's address and the download's state and write changes into the child frames, until the
// fade message stops those updates. Destruction puts the limits back, stops tracking and clears
// the frame id. The hooks are kept apart from this state, so they can be installed before a screen
// exists and outlast it.
const unsigned TEXT_NONE = 1;
const unsigned TEXT_SERVER = 8;
const unsigned TEXT_CONNECTING = 680;
const unsigned TEXT_KB = 681;
const unsigned TEXT_MB = 682;
const unsigned TEXT_EXPANDING = 683;
const unsigned TEXT_LOADING = 684;
const unsigned TEXT_FAILED = 685;
const unsigned TEXT_FILES_LEFT = 686;

// The least time between two refreshes of the bar and its two lines.
const unsigned UPDATE_MS = 100;
const int FRAME_RATE_LIMIT = 60;
const float FADE_SECONDS = 1.5f;
const unsigned ART_TOP_STRIP = 205453;
const unsigned SERVER_CHARS = 32;
// Under everything: what the screen before drew is gone even where no
// picture lies (the region's art still coming, or not in the archive).
const uint32_t CLEAR_COLOUR = 0xFF000000;
const unsigned CLEAR_LAYER = 0;

struct Loading {
    // Goes from 0 to 1 in Create and back in Destroy; the asserts there catch a second live screen
    // and a destroy without a create.
    unsigned count;
    FrameId s_frame;
    unsigned s_mission;
    // Set by the fade message and cleared by the next Create.
    bool s_fading;
    // Each mode's own limit, put back when the screen goes.
    int s_savedMetric[2];
    // The packed value of the progress last written to the children; an equal value means there is
    // nothing new to show.
    unsigned s_lastChange;
    unsigned s_lastUpdateMs;
};
Loading s_loading;
// Zero until something is installed, so each use tests its entry for null first.
UiLoadingHooks s_hooks;

// The order ties this table to s_savedMetric: entry i there is the limit of mode i here.
const unsigned LIMITED_MODES[2] = {GR_MODE_FULLSCREEN, GR_MODE_WINDOWED};

FrameId Child(unsigned code) {
    return FrameGetChild(s_loading.s_frame, code);
}

FrameId CreateText(FrameId parent, unsigned style, unsigned code, const wchar_t name[], int depth,
                   unsigned textStyle, uint32_t colour) {
    const FrameId id = FrameCreate(parent, style, code, CtlTextProc, 0, name);
    FrameSetDepthLayer(id, depth);
    FrameSetTextStyle(id, textStyle);
    FrameSendMsg(id, CTLTEXT_MSG_SET_COLOR, &colour, nullptr);
    return id;
}

FrameId CreateLine(FrameId parent, unsigned style, unsigned code) {
    const FrameId id = FrameCreate(parent, style, code, CtlTextProc, 0);
    CtlTextSetCodedText(id, TextEncodeId(TEXT_CONNECTING));
    FrameSetDepthLayer(id, 1);
    FrameSendMsg(id, CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)8, nullptr);
    return id;
}

void CreateChildren(FrameId frame) {
    const UiLoadingHooks& hooks = UiLoadingGetHooks();
    const FrameId mission = CreateText(frame, 0x24000, UI_LOADING_CHILD_MISSION, L"Mission", 1, 8, 0xFFFFFFFF);
    // A missing hook and a mission without a name both end as 0, which leaves the text frame in
    // place but without a coded text.
    const unsigned nameId = hooks.missionGetNameTextId ? hooks.missionGetNameTextId(s_loading.s_mission) : 0;
    if (nameId)
        CtlTextSetCodedText(mission, TextEncodeId(nameId));

    const FrameId bar = FrameCreate(frame, 0x2100, UI_LOADING_CHILD_BAR, UiCtlProgressActionProc, 0);
    FrameSetDepthLayer(bar, 1);
    FrameSendMsg(bar, UI_CTL_PROGRESS_ACTION_MSG_SKIN, (void*)(uintptr_t)1, nullptr);

    CreateLine(frame, 0x80100, UI_LOADING_CHILD_STATE);
    CreateLine(frame, 0x8100, UI_LOADING_CHILD_FILES);
    FrameCreate(frame, FRAME_STYLE_FILL, UI_LOADING_CHILD_BAND, UiLoadingBandProc, 0);

    // The control gets a pointer to this local as its create parameter, so the structure has to
    // live until FrameCreate returns. Without a device the texture stays null and the strip is
    // still created, because UiLoadingLayout places nothing unless all four of its children exist.
    CtlImgImage strip = {};
    if (FrameIsInitialized())  // art needs the device
        strip.texture = GrTextureCreateFromFile(UiArtPath(ART_TOP_STRIP).path, 0x30);
    strip.texExtent = {1, 1};
    strip.naturalSize = {8, 32};
    FrameCreate(frame, FRAME_STYLE_SIZE_NOTIFY, UI_LOADING_CHILD_TOP, CtlImgProc, (uintptr_t)&strip);
    if (strip.texture)
        HandleClose(HandleToRec(strip.texture));
    // Applied last, when the server text, the backdrop and the children made above all exist.
    FrameApplyForm(frame, L"Loading");
}

void Create(FrameId frame, const uint32_t words[3]) {
    ASSERT_TEXT(!s_loading.count++, "!count++");
    FrameSetMouseFlags(frame, 0, 0xFFFFFFFF);
    // Both limits are read before either is written; otherwise a saved value could already be this
    // screen's 60 and Destroy would put that back.
    for (unsigned i = 0; i < 2; ++i)
        s_loading.s_savedMetric[i] = GrDeviceGetModeMetric(nullptr, LIMITED_MODES[i], GR_METRIC_MAX_FPS);
    for (unsigned mode : LIMITED_MODES)
        GrDeviceSetModeMetric(nullptr, mode, GR_METRIC_MAX_FPS, FRAME_RATE_LIMIT);
    const FrameId server = CreateText(frame, 0, UI_LOADING_CHILD_SERVER, L"ServerIp", 2, 2, 0xFF7F7F7F);
    FrameShow(server, false);
    // The frame and the mission must be stored before UiLoadingSetBackdrop and CreateChildren run:
    // the first reads both through the getters, the second reads the mission for the name text.
    s_loading.s_frame = frame;
    s_loading.s_fading = false;
    s_loading.s_mission = words[0];
    UiLoadingSetBackdrop(words[1] != 0);
    FrameRegisterBroadcast(frame, FRAME_MSG_TICK);
    // Cancelling comes before the new request, so that it cannot hit the loading files asked for
    // on the next line.
    DownloadCancelRequests();
    DownloadRequestLoadingFiles();
    // Progress whose packed value is 0 counts as already shown, so the children keep their initial
    // texts until the first other value arrives.
    s_loading.s_lastChange = 0;
    ITrackStart(words[2] != 0, true);
    CreateChildren(frame);
}

void Destroy(FrameId frame) {
    ASSERT_TEXT(!--s_loading.count, "!--count");
    for (unsigned i = 0; i < 2; ++i)
        GrDeviceSetModeMetric(nullptr, LIMITED_MODES[i], GR_METRIC_MAX_FPS, s_loading.s_savedMetric[i]);
    ITrackStop();
    FrameUnregisterBroadcast(frame, FRAME_MSG_TICK);
    // From here UiLoadingGetFrame answers 0.
    s_loading.s_frame = 0;
}

// Shown once, when the mission client first knows the map server.
void ShowServer() {
    const FrameId server = Child(UI_LOADING_CHILD_SERVER);
    const UiLoadingHooks& hooks = UiLoadingGetHooks();
    NetAddress address = {};
    // The shown state doubles as the "already done" mark: Create hides the text, and once it is
    // visible the hook is not asked again. An address whose family is 0 counts as unknown, so a
    // later tick tries again.
    if (!server || FrameIsShown(server) || !hooks.missionGetMapServer || !hooks.missionGetMapServer(&address) ||
        !address.family)
        return;
    wchar_t text[SERVER_CHARS + 1];
    AddrToString(address, text, SERVER_CHARS + 1, ADDR_FORMAT_HOST);
    // The empty second entry, of kind 0, ends the parameter list.
    const TextParam params[2] = {{7, 0, text}, {}};
    CtlTextSetCodedText(server, TextEncodeParams(TEXT_SERVER, params));
    FrameShow(server, true);
}

void ShowProgress() {
    DnTrackOut progress;
    DownloadTrackUpdate(&progress);
    const unsigned now = TimeGetMs();
    // The unsigned difference stays right when the millisecond counter wraps. A change that comes
    // too early is not lost: s_lastChange is untouched on this path, so a later tick still sees a
    // difference.
    if (now - s_loading.s_lastUpdateMs < UPDATE_MS || progress.packed == s_loading.s_lastChange)
        return;
    s_loading.s_lastChange = progress.packed;
    s_loading.s_lastUpdateMs = now;
    FrameSendMsg(Child(UI_LOADING_CHILD_BAR), CTL_PROGRESS_MSG_SET_PERCENT, (void*)(uintptr_t)progress.percent,
                 nullptr);
    TextParam params[4];
    unsigned id = UiLoadingStateText(progress, params);
    CtlTextSetCodedText(Child(UI_LOADING_CHILD_STATE), TextEncodeParams(id, params));
    // The params array is used again; UiLoadingFilesText clears its first two entries, which drops
    // what the state line left there and ends the list.
    id = UiLoadingFilesText(progress, params);
    CtlTextSetCodedText(Child(UI_LOADING_CHILD_FILES), TextEncodeParams(id, params));
}

void Clear(FrameId frame, const FrameMsgBuildContent& build) {
    // Content is added just when this layer is being rebuilt; with CLEAR_LAYER 0 the test is for
    // bit 0.
    if (!(build.invalidLayers & 1u << CLEAR_LAYER) || !FrameIsInitialized())
        return;
    HGrTexture solid = GrTextureCreateSolid(CLEAR_COLOUR);
    FrameAddTexture(frame, build.frame, solid, {0, 0}, {1, 1}, CLEAR_LAYER);
    HandleClose(HandleToRec(solid));
}

void Tick() {
    // The texts and the bar stay frozen at their last state while the screen fades.
    if (s_loading.s_fading)
        return;
    ShowServer();
    ShowProgress();
}

}  // namespace

void UiLoadingSetHooks(const UiLoadingHooks* hooks) {
    // Null resets the whole table. The table is copied, so the caller's structure may go away, but
    // the functions it names must stay callable.
    s_hooks = hooks ? *hooks : UiLoadingHooks{};
}

const UiLoadingHooks& UiLoadingGetHooks() {
    return s_hooks;
}

FrameId UiLoadingGetFrame() {
    return s_loading.s_frame;
}

unsigned UiLoadingGetMission() {
    // Destroy does not reset this, so the value has a meaning just while UiLoadingGetFrame is not
    // 0.
    return s_loading.s_mission;
}

unsigned UiLoadingStateText(const DnTrackOut& progress, TextParam params[4]) {
    for (unsigned i = 0; i < 4; ++i)
        params[i] = {};
    const unsigned kb = progress.bytes >> 10;
    // Rounds to the nearest KB, while the byte count above is cut off: a rate of 1536 gives (1536
    // + 512) >> 10 = 2. The 64-bit sum keeps a rate near the 32-bit limit from wrapping to 0.
    const unsigned rateKb = (unsigned)(((uint64_t)progress.rate + 512) >> 10);
    switch (progress.phase) {
    case DN_PHASE_CONNECTING: return TEXT_CONNECTING;
    case DN_PHASE_DOWNLOADING:
        if (kb < 1000) {
            params[0] = {1, kb};
            params[1] = {2, rateKb};
            return TEXT_KB;
        }
        // In units of 1000 KB with one decimal.
        params[0] = {1, kb / 1000};
        // The tenths digit, cut off and not rounded: 1,500,000 bytes are 1464 KB, which gives 1
        // and 14 % 10 = 4, so 1.4.
        params[1] = {2, kb / 100 % 10};
        params[2] = {3, rateKb};
        return TEXT_MB;
    case DN_PHASE_EXPANDING: return TEXT_EXPANDING;
    case DN_PHASE_LOADING: return TEXT_LOADING;
    case DN_PHASE_FAILED: return TEXT_FAILED;
    default: ASSERT_SWITCH_UNREACHED(progress); return TEXT_CONNECTING;
    }
}

unsigned UiLoadingFilesText(const DnTrackOut& progress, TextParam params[2]) {
    params[0] = {};
    params[1] = {};
    // A negative count means unknown; 0 is a real count and is shown.
    if (progress.filesLeft < 0)
        return TEXT_NONE;
    params[0] = {1, (uint32_t)progress.filesLeft};
    return TEXT_FILES_LEFT;
}

// The screen's layout: the frame system's y grows upward, so "below the top
// edge" counts down from the client height.
void UiLoadingLayout(FrameId frame, float w, float h) {
    const FrameId bar = FrameGetChild(frame, UI_LOADING_CHILD_BAR);
    const FrameId state = FrameGetChild(frame, UI_LOADING_CHILD_STATE);
    const FrameId files = FrameGetChild(frame, UI_LOADING_CHILD_FILES);
    const FrameId top = FrameGetChild(frame, UI_LOADING_CHILD_TOP);
    if (!bar || !state || !files || !top)
        return;
    // At 1024 x 768 the bar is offered 819.2 of width; if it takes all of it, x is 102.4, and the
    // bar's top lies at 768 - 16 = 752.
    const FrameVec2 barSize = FrameMeasure(bar, {0.8f * w, 0});
    const float x = (w - barSize.x) / 2, barTop = h - h / 48;
    FrameSetRect(bar, {x, barTop - barSize.y}, barSize);
    const FrameVec2 stateSize = FrameMeasure(state, {w, h});
    const FrameVec2 filesSize = FrameMeasure(files, {w, h});
    const float lineTop = barTop - barSize.y - 4;
    FrameMoveTo(state, {x, lineTop - stateSize.y});
    // The file count stands at the bar's right end unless the state line reaches it.
    const bool fits = x + stateSize.x <= x + barSize.x - filesSize.x;
    FrameShow(files, fits);
    if (fits)
        FrameMoveTo(files, {x + barSize.x - filesSize.x, lineTop - filesSize.y});
    // A fixed share of the height, 100 units at 768, so the strip scales with the window.
    const float stripHeight = 0.13020833f * h;
    FrameSetRect(top, {0, h - stripHeight}, {w, stripHeight});
}

int UiLoadingProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    (void)p2;
    const FrameId frame = hdr->frameId;
    switch (hdr->msgId) {
    // p1 points to the create parameter, which is itself the address of the three words, hence the
    // two steps of indirection.
    case FRAME_MSG_CREATE: Create(frame, (const uint32_t*)*(const uintptr_t*)p1); break;
    case FRAME_MSG_DESTROY: Destroy(frame); break;
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout* layout = (const FrameMsgLayout*)p1;
        UiLoadingLayout(frame, layout->clientWidth, layout->clientHeight);
        break;
    }
    case FRAME_MSG_TICK: Tick(); break;
    case FRAME_MSG_BUILD_CONTENT: Clear(frame, *(const FrameMsgBuildContent*)p1); break;
    case UI_LOADING_MSG_FADE:
        s_loading.s_fading = true;
        // Again from full opacity when it comes twice.
        FrameFadeOpacity(frame, 1, 0, FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
        break;
    default: break;
    }
    return 0;
}
