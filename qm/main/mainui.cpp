// The frame system's headers first: a frame type and a Windows function
// share a name, and the frame headers must see their type first.
#include "qm/main/mainui.h"
#include "qm/ui/uihooks.h"
#include "qm/account/cli/accountcli.h"
#include "qm/const/constaccount.h"
#include "qm/ui/account/actaccount.h"
#include "qm/ui/account/actlogin.h"
#include "qm/ui/char/uichselect.h"
#include "qm/ui/controls/uictlcountdown.h"
#include "qm/ui/controls/uictlnetstatus.h"
#include "qm/ui/controls/uidlgnet.h"
#include "qm/ui/dialog/dlgopt.h"
#include "qm/ui/pregame/uipregame.h"
#include "qm/ui/uireauth.h"
#include "qm/ui/loading/uiloading.h"
#include "qm/ui/uiicon.h"
#include "qm/ui/uishot.h"
#include "qm/ui/game/gmapi.h"
#include "qm/ui/game/gmcontext.h"
#include "qm/ui/game/gmview.h"
#include "qm/ui/uipvppvm.h"
#include "qm/ui/game/charcreate/charcreate.h"
#include "qm/ui/store/store.h"

#include "base/rtl/log.h"
#include "engine/gr/grdevice.h"
#include "engine/map/map.h"
#include "qm/account/cli/accountcli.h"
#include "qm/agentview/agentview.h"
#include "qm/alert/alert.h"
#include "qm/chat/chat.h"
#include "qm/const/consttextemb.h"
#include "qm/download/download.h"
#include "qm/friend/friend.h"
#include "qm/lang/lang.h"
#include "qm/main/maincli.h"
#include "qm/main/mainhooks.h"
#include "qm/main/mainredirect.h"
#include "qm/main/mainworld.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"

namespace {

// After the frame system has presented.
const int RENDER_COUNT_PRIORITY = -1000;

unsigned s_framesPresented;
bool s_started;

void OnRendered(const EventHdr*, const void*) {
    if (!s_framesPresented++)
        ClientLogStep("first frame presented");
}

HWND GameWindow() {
    return GrDeviceExists() ? (HWND)GrDeviceGetWindow(nullptr) : nullptr;
}

void ShowAlert(unsigned textId, unsigned urlId) {
    AlertShow(ConstTextEmbGet(textId), urlId);
}

bool AskAlert(unsigned textId, unsigned questionId, unsigned urlId) {
    return AlertAsk(ConstTextEmbGet(textId), ConstTextEmbGet(questionId), urlId) != 0;
}

void UpdateDownload() {
    DownloadUpdate();
}

// The UI asks for the files it shows now: strings and art.
void RequestFile(unsigned fileId) {
    DownloadRequest(1, &fileId, DOWNLOAD_FLAG_HIGH_PRIORITY);
}

// The stored settings of the map and the agent views, as the UI's start
// hands them over.
void StartWorld(const UiStartInfo* info) {
    MapPrefSet(MAP_PREF_REFLECTIONS, info->reflections);
    MapPrefSet(MAP_PREF_TEX_QUALITY, info->terrainQuality);
    MapPrefSet(MAP_PREF_HIGH_DETAIL, info->noLod != 0);
    MapApplyTerrainPrefs();
    AvPrefSet(AV_PREF_SHADOW, info->shadowQuality);
}

unsigned MissionMapKind() {
    return MissionCliGetMap();
}

unsigned MissionPlayerMission() {
    const unsigned mission = MissionCliGetMission();
    return mission < MISSION_NONE ? mission : UI_MISSIONS;
}

// A language without a name text of its own shows as no text.
unsigned LanguageNameText(unsigned language) {
    const unsigned text = LangGetNameTextId(language);
    return text ? text : UI_TEXT_NONE;
}

// The screens take a language of the district's (none reads as the first).
unsigned MissionDistrictLanguage() {
    const unsigned language = MissionCliGetDistrictLanguage();
    return language < MISSION_LANGUAGES ? language : 0;
}

unsigned MissionDistrict() {
    const int district = MissionCliGetDistrict();
    return district > 0 ? (unsigned)district : 0;
}

bool MissionIsObserver(unsigned) {
    return MissionCliIsObserver();
}

// In a map whose player the server lets travel, the requests go to the game
// server as the party's travel.
bool MissionSendsToParty() {
    return MissionCliIsFlag1() && !MissionCliIsObserver();
}

void SendToParty(const UiGameRequest* request, unsigned partyFlag) {
    if (request->kind == UI_REQUEST_BY_MISSION && request->mission < MISSION_NONE && request->district < 0x10000) {
        PartyCliSendB8(request->mission, request->territory, request->district,
                       request->language < 0 ? 0 : (uint32_t)request->language, partyFlag);
    } else if (request->kind == UI_REQUEST_BY_KEY) {
        PartyCliSendB7(request->gameKey, partyFlag);
    } else {
        LogPrintf(LOG_INFO, "Client: a request of kind %u is not one the party travels by", request->kind);
    }
}

void LockAgentViews(bool push) {
    if (push)
        AvLockPush();
    else
        AvLockPop();
}

}  // namespace

UiHooks MainUiHooks() {
    UiHooks hooks = {};
    hooks.alertShow = ShowAlert;
    hooks.alertAsk = AskAlert;
    hooks.downloadUpdate = UpdateDownload;
    hooks.downloadSetMode = DownloadSetMode;
    hooks.downloadQueueManifests = DownloadRequestIdleFiles;
    hooks.downloadCancelRequests = DownloadCancelRequests;
    hooks.downloadRequest = RequestFile;
    hooks.netStatusEnable = UiNetStatusEnable;
    hooks.accountFeatureAvailable = AccountCliGetFeatureAvailable;
    hooks.screenshotPrepare = UiScreenshotPrepare;
    hooks.screenshotCapture = UiScreenshotCapture;
    hooks.loadingProc = UiLoadingProc;
    hooks.netCancelProc = DlgNetCancelProc;
    hooks.pregameProc = UiPregameProc;
    hooks.charCreateProc = CharCreateProc;
    hooks.storeProc = StoreProc;
    hooks.optionsProc = DlgOptionsProc;
    hooks.reauthProc = ActDlgAuthProc;  // the re-login box's dialog
    hooks.accountEditProc = ActEditProc;
    hooks.accountCreateProc = ActCreateProc;
    hooks.missionRedirect = MainRedirect;
    hooks.missionRedirectHome = MainRedirectHome;
    hooks.startWorld = StartWorld;
    hooks.agentViewLock = LockAgentViews;
    hooks.reconnectProc = UiReconnectDlgProc;
    hooks.loadMap = MainWorldLoadMap;
    hooks.leaveWorld = MainWorldLeave;
    hooks.mapIsCreated = MainWorldIsMapCreated;
    hooks.gameViewProc = GmViewProc;
    hooks.gameContextCreate = GmContextCreate;
    hooks.gameContextReset = GmContextReset;
    hooks.gameContextDestroy = GmContextDestroy;
    hooks.skillImageCacheAddRef = SkillImageCacheAddRef;
    hooks.skillImageCacheRelease = SkillImageCacheRelease;
    hooks.skillImageCacheTrim = SkillImageCacheTrim;
    hooks.skillImagePreload = SkillImagePreloadIcons;
    hooks.missionGetMapKind = MissionMapKind;
    hooks.missionGetPlayerMission = MissionPlayerMission;
    hooks.missionGetDistrictLanguage = MissionDistrictLanguage;
    hooks.missionGetDistrict = MissionDistrict;
    hooks.languageNameTextId = LanguageNameText;
    hooks.missionIsObserver = MissionIsObserver;
    hooks.missionSendsToParty = MissionSendsToParty;
    hooks.partySendRequest = SendToParty;
    hooks.missionIsGameMaster = MissionCliIsGameMaster;
    hooks.chatShutdown = ChatShutdown;
    hooks.accountFeatureText = ConstAccountGetFeatureText;
    return hooks;
}

const UiPregameScreens MAIN_PREGAME_SCREENS = {ActFrLoginProc, UiCharSelectProc, UiPvpPvmProc, UiNetStatusProc};

int MainUiStart(const UiStartInfo* info) {
    ASSERT(!s_started);
    const UiHooks hooks = MainUiHooks();
    UiSetHooks(&hooks);
    MainHooksInstall();
    // The screens the pre-game scene hosts; those not built show as stand-ins.
    UiPregameSetScreens(&MAIN_PREGAME_SCREENS);
    AlertSetGameWindowProc(GameWindow);
    if (!UiStart(info)) {
        AlertSetGameWindowProc(nullptr);
        UiPregameSetScreens(nullptr);
        MainHooksRemove();
        UiSetHooks(nullptr);
        return 0;
    }
    s_started = true;
    s_framesPresented = 0;
    MainRedirectStart();
    FriendStartup();
    EventRegisterHandler(EVENT_RENDER, OnRendered, RENDER_COUNT_PRIORITY);
    return 1;
}

void MainUiStop() {
    // A start that stopped before the UI has nothing to stop.
    if (!s_started)
        return;
    s_started = false;
    LogPrintf(LOG_INFO, "Client: %u frames presented", s_framesPresented);
    EventUnregisterHandler(EVENT_RENDER, OnRendered);
    FriendShutdown();
    MainRedirectStop();
    // The icon caches outlive the screens that fill them.
    UiIconShutdown();
    UiShutdown();
    AlertSetGameWindowProc(nullptr);
    UiPregameSetScreens(nullptr);
    MainHooksRemove();
    UiSetHooks(nullptr);
}
