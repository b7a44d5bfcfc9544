// The Game frame's state machine: which screen stands, what the player's
// choices request, and how failures and the ends of games come back.
#include "qm/ui/uigame.h"

#include <cstring>
#include <vector>

#include "base/rtl/log.h"
#include "engine/frame/frmdraw.h"
#include "engine/text/text.h"
#include "net/gamelib/gamelib.h"
#include "qm/char/charsummary.h"
#include "qm/lang/lang.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/param/param.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictlcountdown.h"
#include "qm/ui/uidistrict.h"
#include "qm/ui/uiint.h"
#include "qm/ui/uios.h"
#include "qm/ui/uilang.h"
#include "qm/ui/uimsgbox.h"

namespace {

// The first three are requested through SetDownloadMode and take effect some ticks later;
// DOWNLOAD_MAP_LOAD is applied directly by OnLoadMap.
enum : unsigned {
    DOWNLOAD_PREGAME = 1,
    DOWNLOAD_CHAR_CREATE = 2,
    DOWNLOAD_LOADING = 3,
    DOWNLOAD_MAP_LOAD = 4,
};
enum : unsigned {
    STR_RECONNECT_LEFT = 47342,
    STR_RECONNECT_FAILED = 47343,
    STR_RECONNECT_LOGIN = 47344,
    STR_REJOINED = 47358,
    STR_ACCOUNT_LOCKED = 1260,
    STR_LANGUAGE_REFUSED = 1382,
};
const unsigned ERROR_KIND_REQUEST = 29, ERROR_KIND_GAME_CLOSED = 31;
const unsigned MISSION_549 = 549;
const unsigned MISSION_TYPE_HIDDEN = 21, MISSION_TYPE_GUILD_HALL = 4, MISSION_TYPE_INTERNATIONAL = 19;
const unsigned PREF_FLAG_SKILL_TEXT_OFFER = 37;
// Marks a choice that comes from the character creation screen. UiGameEnterWorld translates it to
// friend status 1 and passes other values on unchanged.
const unsigned STATUS_CREATED = 4;
// Decides what releases the loading screen: with the bit set it is UI_MSG_LOAD_VIEW_READY, without
// it UiGameCreateView does so itself.
const uint32_t CONNECT_NO_HANDSHAKE = 0x1;
const unsigned SCREEN_STYLE = 0x80;
const unsigned URL_ACCOUNT = 48, URL_ACCOUNT_CHINA = 26;
const unsigned TEXT_LANGUAGE_CHINESE = 7;
const unsigned MAP_LOAD_FADE_MS = 500;

// Registered once in OnCreate. FRAME_MSG_TICK is not in the list because SetDownloadMode registers
// it only while a mode change is pending.
const unsigned REGISTERED[] = {UI_MSG_AGENT_INIT_REPORTING, UI_MSG_AGENT_INIT_REPORTING_2, UI_MSG_LOAD_VIEW_READY,
                               UI_MSG_CHAR_CREATE_READY, UI_MSG_LOAD_MAP, UI_MSG_CHAR_SUMMARY, UI_MSG_EXIT_REQUEST,
                               UI_MSG_GAME_LEFT, UI_MSG_CONNECTION_RESULT, UI_MSG_LOADING_BEGINS,
                               UI_MSG_PRELOAD_SKILL_ICONS, UI_MSG_PARTY_CONFIRM, UI_MSG_NOTICE, UI_MSG_STATE_QUERY,
                               UI_MSG_REQUEST_MISSION_549, UI_MSG_REQUEST_GAME_KEY, UI_MSG_REQUEST_PLAYER_MISSION,
                               UI_MSG_REQUEST_DEFAULT, UI_MSG_REQUEST_DISTRICT};

int s_instance;
uint32_t s_flags;
// Taken from the last map load that reported success, and read later when the game view is
// created.
uint32_t s_missionConnectFlags;
unsigned s_downloadMode;
unsigned s_downloadModeFrameCount;
// Kept so that the confirmation window can send the same request again.
UiGameRequest s_lastRequest;
wchar_t s_titleText[UI_START_EMAIL_CHARS];

FrameProc Screen(FrameProc proc) {
    return proc ? proc : UiScreenStandInProc;
}

// A child that is being destroyed counts as absent, so a screen on its way out no longer decides
// the state or receives messages. Code that must see such a child uses FrameGetChild directly.
FrameId Child(FrameId frame, unsigned code) {
    const FrameId child = FrameGetChild(frame, code);
    return child && !FrameIsDestroying(child) ? child : 0;
}

void DestroyChild(FrameId frame, unsigned code) {
    if (const FrameId child = FrameGetChild(frame, code))
        FrameDestroy(child);
}

// Whatever holds the code is destroyed first, which makes a repeated request replace the old
// window instead of adding a second one under the same code.
FrameId CreateChild(FrameId frame, unsigned code, unsigned styles, FrameProc proc, uintptr_t param = 0) {
    DestroyChild(frame, code);
    return FrameCreate(frame, styles, code, proc, param);
}

void SetTitleText(const wchar_t text[]) {
    // wcsncpy writes no terminator when the source fills the count, so the last element is set by
    // hand. Longer text is cut to UI_START_EMAIL_CHARS - 1 characters, and null becomes an empty
    // title.
    wcsncpy(s_titleText, text ? text : L"", UI_START_EMAIL_CHARS - 1);
    s_titleText[UI_START_EMAIL_CHARS - 1] = 0;
    UiSetCrashMailFrom(s_titleText);
}

// Only notes the mode; DownloadModeStep applies it on the second tick. Another call before then
// replaces the mode and starts the count again, so the last request wins.
void SetDownloadMode(FrameId frame, unsigned mode) {
    s_downloadMode = mode;
    s_downloadModeFrameCount = 0;
    FrameRegisterBroadcast(frame, FRAME_MSG_TICK);
}

// The first tick raises the count to 1 and returns, the second raises it to 2, applies the mode
// and stops the ticks. Without the unregistration a third tick would fail the assertion.
void DownloadModeStep(FrameId frame) {
    ASSERT(s_downloadModeFrameCount < 2);
    if (++s_downloadModeFrameCount < 2)
        return;
    UI_HOOK(downloadSetMode, s_downloadMode);
    if (s_downloadMode == DOWNLOAD_PREGAME)
        UI_HOOK(downloadQueueManifests);
    FrameUnregisterBroadcast(frame, FRAME_MSG_TICK);
}

// Several screens can exist at once, so the order of the tests is their precedence. With the store
// open over the pregame screen, for example, the answer is UI_STATE_STORE. The pregame screen
// comes last and may replace the preset UI_STATE_PREGAME with a finer state of its own.
unsigned State(FrameId frame) {
    if (Child(frame, UI_GAME_CHILD_CHAR_CREATE))
        return UI_STATE_CHAR_CREATE;
    if (Child(frame, UI_GAME_CHILD_STORE))
        return UI_STATE_STORE;
    if (Child(frame, UI_GAME_CHILD_GAME_VIEW))
        return s_flags & UI_GAME_LEAVING ? UI_STATE_GAME_LEAVING : UI_STATE_GAME;
    if (Child(frame, UI_GAME_CHILD_LOADING))
        return UI_STATE_LOADING;
    if (Child(frame, UI_GAME_CHILD_ACCOUNT))
        return UI_STATE_ACCOUNT;
    if (const FrameId pregame = Child(frame, UI_GAME_CHILD_PREGAME)) {
        unsigned state = UI_STATE_PREGAME;
        FrameSendMsg(pregame, UI_PREGAME_MSG_STATE, nullptr, &state);
        return state;
    }
    return UI_STATE_NONE;
}

void SendPregame(FrameId frame, unsigned msg, void* p1) {
    if (const FrameId pregame = Child(frame, UI_GAME_CHILD_PREGAME))
        FrameSendMsg(pregame, msg, p1, nullptr);
}

// The screens are disabled while the window stands. OnChildNotify enables them again, both when
// the player cancels and when the window is destroyed for another reason.
void CreateConnecting(FrameId frame, unsigned code) {
    CreateChild(frame, code, 0, Screen(UiGetHooks().netCancelProc));
    UiGameEnableScreens(frame, false);
}

void CreateReconnect(FrameId frame, unsigned code, uint32_t failed, unsigned textId) {
    // The parameter lives on this stack frame, so the window's procedure has to read it during
    // creation and must not keep the pointer.
    const UiReconnectCreate param = {failed, TextEncodeId(textId)};
    CreateChild(frame, code, 0x20, Screen(UiGetHooks().reconnectProc), (uintptr_t)&param);
}

void MessageBox(FrameId frame, unsigned code, unsigned textId) {
    DestroyChild(frame, code);
    UiMsgBoxCreate(frame, code, TextEncodeId(textId), false, false);
}

// The first word is 1 where a character starts to play and 0 where the player logs out or returns
// to the pregame screen; the second is 0 in each call here.
void BroadcastCharacterPlay(uint32_t a, uint32_t b) {
    uint32_t words[2] = {a, b};
    FrameBroadcast(UI_MSG_CHARACTER_PLAY, words, sizeof(words));
}

// Listeners answer by writing through the payload pointer. If nobody does, the result stays 0,
// which callers take as a no.
unsigned AskAll(unsigned msg) {
    unsigned answer = 0;
    FrameBroadcast(msg, &answer, 0);
    return answer;
}

// Character creation opens only as the end of a home redirect; otherwise just the connecting
// window goes.
void OnCharCreateReady(FrameId frame) {
    DestroyChild(frame, UI_GAME_CHILD_HOME_CONNECTING);
    if (!(s_flags & UI_GAME_HOME_REDIRECT))
        return;
    UI_HOOK(downloadCancelRequests);
    SetDownloadMode(frame, DOWNLOAD_CHAR_CREATE);
    SendPregame(frame, UI_PREGAME_MSG_CREATE_READY, nullptr);
    ASSERT_TEXT(!FrameGetChild(frame, UI_GAME_CHILD_CHAR_CREATE), "!createFrame");
    ASSERT(UiGetState() == UI_STATE_PREGAME_CHAR_CREATE_PREPARE);
    // The creation screen gets the target flag and the pregame frame's id. The array is local, so
    // it is valid only while FrameCreate runs.
    const uintptr_t param[2] = {(s_flags & UI_GAME_HOME_TARGET) ? 1u : 0u, FrameGetChild(frame, UI_GAME_CHILD_PREGAME)};
    const FrameId create =
        FrameCreate(frame, SCREEN_STYLE, UI_GAME_CHILD_CHAR_CREATE, Screen(UiGetHooks().charCreateProc), (uintptr_t)param);
    FrameSetDepthLayer(create, 1);
}

// During a home redirect no loading screen appears and the present screens stay, because
// OnCharCreateReady still needs the pregame frame.
void OnLoadingBegins(FrameId frame, const uint32_t* words) {
    if (s_flags & UI_GAME_HOME_REDIRECT)
        return;
    if (Child(frame, UI_GAME_CHILD_GAME_VIEW)) {
        // A redirect from the map: the game view and the map leave before the next map loads.
        s_flags |= UI_GAME_LEAVING;
        LogPrintf(LOG_INFO, "Game: leaving the map (state %u)", State(frame));
        DestroyChild(frame, UI_GAME_CHILD_GAME_VIEW);
        UiGameLeaveWorld();
        LogPrintf(LOG_INFO, "Game: map left (game view %s)", FrameGetChild(frame, UI_GAME_CHILD_GAME_VIEW) ? "left" : "none");
    }
    // This also drops the UI_GAME_LEAVING set above, so it must come after the old map has been
    // left, while State could still report it.
    s_flags = 0;
    UI_HOOK(netStatusEnable, false);
    FrameDestroyChildren(frame);
    const FrameId loading =
        FrameCreate(frame, SCREEN_STYLE, UI_GAME_CHILD_LOADING, Screen(UiGetHooks().loadingProc), (uintptr_t)words);
    FrameSetDepthLayer(loading, 0);
    SetDownloadMode(frame, DOWNLOAD_LOADING);
}

void OnLoadMap(FrameId frame, const UiLoadMapMsg& msg) {
    // Stops a mode change that is still waiting for its ticks; otherwise DOWNLOAD_LOADING could be
    // applied after DOWNLOAD_MAP_LOAD and replace it.
    FrameUnregisterBroadcast(frame, FRAME_MSG_TICK);
    UI_HOOK(downloadSetMode, DOWNLOAD_MAP_LOAD);
    SndStopAll(MAP_LOAD_FADE_MS);
    // Without the hook the result is 0, which counts as a failed load: the caller is told so and
    // the earlier connect flags stay.
    const unsigned result = UI_HOOK_OR(0u, loadMap, &msg);
    if (msg.result)
        *msg.result = result;
    if (result)
        s_missionConnectFlags = msg.connectFlags;
}

// Code 0 closes the connecting window and nothing more; the home connecting window stays until
// OnCharCreateReady. Any other code is a failure, and its branch decides between a reconnect
// offer, a logout, the account page and an error box.
void OnConnectionResult(FrameId frame, const UiConnectionResult& result) {
    DestroyChild(frame, UI_GAME_CHILD_CONNECTING);
    if (!result.code)
        return;
    DestroyChild(frame, UI_GAME_CHILD_HOME_CONNECTING);
    uint8_t key[16] = {};
    UI_HOOK(missionGetGameKey, key);
    // This test has to come before the stored game is deleted below, as the offer to reconnect
    // depends on it. Code 5 with a valid game key ends here; code 5 without one loses the stored
    // game and ends in the error box.
    if ((result.code == 5 || result.code == 187) && UI_HOOK_OR(false, missionIsGameKey, key)) {
        CreateReconnect(frame, UI_GAME_CHILD_RECONNECT, 1, STR_RECONNECT_FAILED);
        return;
    }
    UI_HOOK(missionDeleteStoredGame);
    if (result.code == 1) {
        // In a home redirect this code is passed over silently, and the player stays logged in.
        if (!(s_flags & UI_GAME_HOME_REDIRECT))
            UiGameLogout(frame);
    } else if (result.code == 106 || result.code == 116) {
        UiGameOpenAccountPage(frame, 0x4000);
        MessageBox(frame, UI_GAME_CHILD_MSGBOX, STR_ACCOUNT_LOCKED);
    } else {
        UiErrorRecord record = {};
        record.code = result.code;
        record.address = result.server;
        record.flag = result.flag;
        DestroyChild(frame, UI_GAME_CHILD_ERROR);
        UiErrorBoxCreate(frame, UI_GAME_CHILD_ERROR, ERROR_KIND_REQUEST, &record);
    }
}

void OnRequestNotification(FrameId frame, unsigned msg, const void* p1) {
    UiGameRequest request = UiGameRequestNone();
    switch (msg) {
    case UI_MSG_REQUEST_MISSION_549: request = UiGameRequestByMission(MISSION_549); break;
    case UI_MSG_REQUEST_GAME_KEY: request = UiGameRequestByKey((const uint8_t*)p1); break;
    case UI_MSG_REQUEST_PLAYER_MISSION: {
        // UI_MISSIONS, one past the last valid mission, stands for no mission, and then no request
        // is sent.
        const unsigned mission = UI_HOOK_OR(UI_MISSIONS, missionGetPlayerMission);
        if (mission == UI_MISSIONS)
            return;
        request = UiGameRequestByMission(mission);
        break;
    }
    case UI_MSG_REQUEST_DEFAULT: request.kind = UI_REQUEST_DEFAULT; break;
    case UI_MSG_REQUEST_DISTRICT: {
        const uint32_t* w = (const uint32_t*)p1;
        // The payload order differs from the argument order: the words are mission, territory,
        // language, district.
        request = UiGameRequestByDistrict(w[0], w[3], (int)w[2], (int)w[1]);
        break;
    }
    default: return;
    }
    UiGameSendRequest(frame, request, 1);
}

void SetGameCharacter(const UiCharacterChoice& choice) {
    UI_HOOK(missionSetGameKey, choice.gameKey);
    UI_HOOK(missionSetCharacterName, choice.characterName);
}

// Notification numbers have a meaning only together with the child that sent them: 7 opens a web
// page from the account screen but retries the connection from the error box. The child code is
// therefore looked at first.
void OnChildNotify(FrameId frame, const FrameMsgNotify& n) {
    const unsigned code = n.notifyId;
    switch (FrameGetChildCode(n.frameId)) {
    case UI_GAME_CHILD_ACCOUNT_CREATE:
    case UI_GAME_CHILD_ACCOUNT:
        if (code == 6)
            SendPregame(frame, UI_PREGAME_MSG_SHOW_PAGE, (void*)1);
        else if (code == 7 && FrameGetChildCode(n.frameId) == UI_GAME_CHILD_ACCOUNT)
            UiOpenUrlId(URL_ACCOUNT);
        break;
    case UI_GAME_CHILD_CHAR_CREATE:
        if (code == 6) {
            UiGameLogout(frame);
        } else if (code == 7) {
            s_flags &= ~UI_GAME_HOME_REDIRECT;
            uint32_t words[2] = {0, 0};
            // With both words 0 the handler in UiGameProc changes no flags; the message is for the
            // other listeners. The redirect flag is cleared beforehand so that the game's end
            // leads to the pregame screen and not to a logout.
            FrameBroadcast(UI_MSG_EXIT_REQUEST, words, sizeof(words));
        } else if (code == 8 && n.notifyData) {
            s_flags &= ~UI_GAME_HOME_REDIRECT;
            UiCharacterChoice choice = *(const UiCharacterChoice*)n.notifyData;
            SetGameCharacter(choice);
            // SetGameCharacter has passed the key on by now. Left in the choice, it would make
            // UiGameEnterWorld take its by-key branch and request a game by the character's key.
            memset(choice.gameKey, 0, sizeof(choice.gameKey));
            choice.status = STATUS_CREATED;
            UiGameEnterWorld(frame, choice);
        }
        break;
    case UI_GAME_CHILD_STORE:
        if (code == 6) {
            if (const FrameId pregame = Child(frame, UI_GAME_CHILD_PREGAME)) {
                // Undoes what opening the store did to the pregame screen in its notification 10:
                // the state flag comes back and page 1 is shown again.
                FrameSetStateFlag1000(pregame, true);
                FrameSendMsg(pregame, UI_PREGAME_MSG_SHOW_PAGE, (void*)1, nullptr);
                FrameSendMsg(pregame, UI_PREGAME_MSG_STORE_CLOSED, nullptr, nullptr);
            }
        }
        break;
    case UI_GAME_CHILD_PREGAME: {
        // The scene raises its records as the notification's parameter.
        void* const data = (void*)n.notifyParam;
        switch (code) {
        case 6: UiGameOpenAccountCreate(frame, 0, (uintptr_t)data); break;
        case 7: UiGameOpenAccountPage(frame, 0); break;
        case 8: UiGameOpenAccountCreate(frame, 0x8000, 0); break;
        case 9: UiGameOpenAccountPage(frame, 0x2000); break;
        case 10: {
            UI_HOOK(downloadCancelRequests);
            SetDownloadMode(frame, DOWNLOAD_CHAR_CREATE);
            FrameSetStateFlag1000(n.frameId, false);
            FrameSendMsg(n.frameId, UI_PREGAME_MSG_SHOW_PAGE, nullptr, nullptr);
            CreateChild(frame, UI_GAME_CHILD_STORE, 0x40, Screen(UiGetHooks().storeProc), (uintptr_t)data);
            break;
        }
        case 11:
            if (data)
                UiGameOnLogin(frame, UiGameLoginRecordOf(*(const NetCliLoginResult*)data));
            break;
        case 12:
            if (data) {
                UiCharacterChoice choice = UiGameChoiceOf(*(const UiCharSelectPlayInfo*)data);
                SetGameCharacter(choice);
                memset(choice.gameKey, 0, sizeof(choice.gameKey));
                UiGameEnterWorld(frame, choice);
            }
            break;
        case 13: SetTitleText((const wchar_t*)data); break;
        case 14:
            CreateConnecting(frame, UI_GAME_CHILD_HOME_CONNECTING);
            // Set before the redirect is started, so that messages raised by it already find the
            // flag. OnLoadingBegins, OnCharCreateReady and OnConnectionResult all act differently
            // while it stands.
            s_flags |= UI_GAME_HOME_REDIRECT;
            if (data)
                s_flags |= UI_GAME_HOME_TARGET;
            else
                s_flags &= ~UI_GAME_HOME_TARGET;
            UI_HOOK(missionRedirectHome, data);
            break;
        default: break;
        }
        break;
    }
    case UI_GAME_CHILD_HOME_CONNECTING:
    case UI_GAME_CHILD_CONNECTING: {
        // Read before FrameDestroy below, after which the frame id can no longer be relied on.
        // Only an ordinary request announces its cancellation; a home redirect does not.
        const bool request = FrameGetChildCode(n.frameId) == UI_GAME_CHILD_CONNECTING;
        if (code == 7) {
            UI_HOOK(missionSendPendingNotices);
            UiGameEnableScreens(frame, true);
            FrameDestroy(n.frameId);
            if (request)
                FrameBroadcast(UI_MSG_REQUEST_CANCELED, nullptr, 0);
        } else if (code == FRAME_NOTIFY_DESTROYING) {
            UiGameEnableScreens(frame, true);
        }
        break;
    }
    case UI_GAME_CHILD_RECONNECT:
        if (code == 7) {
            UI_HOOK(missionDeleteStoredGame);
            UiGameLogout(frame);
        } else if (code == 6) {
            FrameDestroy(n.frameId);
            // If the stored game cannot be applied, the window is gone and the present screen
            // simply stays.
            if (!UI_HOOK_OR(false, missionApplyStoredGame))
                break;
            UI_HOOK(chatShutdown);
            UI_HOOK(friendSetMyStatus, 0);
            NetCliLogout();
            BroadcastCharacterPlay(0, 0);
            UiGameEnterPregame(frame);
            // Comes after UiGameEnterPregame, which destroys all children and would take the
            // message box with it.
            MessageBox(frame, UI_GAME_CHILD_ERROR_LEFT, STR_REJOINED);
        }
        break;
    case UI_GAME_CHILD_RECONNECT_LOGIN:
        if (code == 7) {
            FrameDestroy(n.frameId);
            UI_HOOK(missionDeleteStoredGame);
        } else if (code == 6) {
            FrameDestroy(n.frameId);
            NetCliCharacter character = {};
            wchar_t name[NETCLI_NAME_CHARS] = {};
            uint8_t guid[NETCLI_GUID_BYTES] = {};
            NetCliGetCurrentCharacter(name, guid);
            // The character is handed to the mission code only if the client library knows it by
            // name, and before the stored game is applied.
            if (NetCliGetCharacter(name, &character)) {
                UI_HOOK(missionSetGameKey, guid);
                UI_HOOK(missionSetCharacterName, name);
            }
            BroadcastCharacterPlay(1, 0);
            UI_HOOK(friendSetMyStatus, 1);
            if (UI_HOOK_OR(false, missionApplyStoredGame))
                MessageBox(frame, UI_GAME_CHILD_ERROR_LEFT, STR_REJOINED);
        }
        break;
    case UI_GAME_CHILD_CONFIRM:
        // Sends the remembered request with party flag 0, where requests from
        // OnRequestNotification carry 1.
        if (code == 11)
            UiGameSendRequest(frame, s_lastRequest, 0);
        else if (code == 9)
            FrameBroadcast(UI_MSG_REQUEST_CANCELED, nullptr, 0);
        break;
    case UI_GAME_CHILD_ERROR:
        if (code == 6) {
            UiGameLogout(frame);
            FrameBroadcast(UI_MSG_REQUEST_CANCELED, nullptr, 0);
        } else if (code == 7) {
            // The retry needs a new connecting window because OnConnectionResult removed the old
            // one before it showed the error.
            CreateConnecting(frame, UI_GAME_CHILD_CONNECTING);
            UI_HOOK(missionRetryRedirect);
        }
        break;
    case 15:
        if (code == 6)
            UiGameLogout(frame);
        else if (code == 7)
            UiGameToPregame(frame);
        break;
    default: break;
    }
}

// Only one Game frame may exist at a time, as its state is held in file-wide variables that are
// reset here.
void OnCreate(FrameId frame) {
    ASSERT_TEXT(!s_instance++, "!s_instance++");
    s_flags = 0;
    s_missionConnectFlags = 0;
    s_lastRequest = UiGameRequestNone();
    UI_HOOK(friendStartup);
    UI_HOOK(missionStartup);
    ASSERT_TEXT(!UI_HOOK_OR(false, mapIsCreated), "!MapIsCreated()");
    for (unsigned msg : REGISTERED)
        FrameRegisterBroadcast(frame, msg);
    // The title has to be set before UiGameEnterPregame, which passes it to the pregame screen and
    // uses it as the account for the automatic login.
    SetTitleText(UiGetStartInfo()->email);
    UI_HOOK(skillImageCacheAddRef);
    UiGameEnterPregame(frame);
}

void OnDestroy() {
    ASSERT_TEXT(!--s_instance, "!--s_instance");
    // The world is left while the mission and friend code still run; their shutdown follows in the
    // reverse order of their startup.
    UiGameLeaveWorld();
    UI_HOOK(missionShutdown);
    UI_HOOK(friendShutdown);
    UI_HOOK(skillImageCacheRelease);
}

}  // namespace

// The record borrows the account name and does not copy it, so it must not outlive the text that
// the login result refers to.
UiLoginRecord UiGameLoginRecordOf(const NetCliLoginResult& result) {
    UiLoginRecord record = {};
    memcpy(record.accountKey, result.accountGuid, sizeof(record.accountKey));
    record.accountName = result.accountName;
    const uint64_t words[2] = {result.featureWord1, result.featureWord2};
    // The two 64-bit words are laid end to end over accountWords, whose four entries UiGameOnLogin
    // tests for zero.
    memcpy(record.accountWords, words, sizeof(record.accountWords));
    return record;
}

// The mission is left at UI_MISSIONS, meaning none was chosen explicitly, so UiGameEnterWorld goes
// on to the key or the summary. The name is borrowed from info, which has to stay alive as long as
// the choice is used.
UiCharacterChoice UiGameChoiceOf(const UiCharSelectPlayInfo& info) {
    ASSERT_TEXT(info.statusOverride < UI_FRIEND_STATUSES, "statusOverride < FRIEND_STATUSES");
    UiCharacterChoice choice = {};
    memcpy(choice.gameKey, info.key, sizeof(choice.gameKey));
    choice.characterName = info.name;
    choice.mission = UI_MISSIONS;
    choice.status = info.statusOverride;
    CharSummaryFields fields;
    // The stated length is limited to the buffer, so a larger value cannot make the unpacking read
    // beyond it.
    const unsigned bytes = info.summaryBytes < sizeof(info.summary) ? info.summaryBytes : sizeof(info.summary);
    // The oldest records (the appearance alone) name no destination.
    choice.hasSummary = bytes > 8 && CharSummaryUnpack(bytes, info.summary, &fields, nullptr);
    if (choice.hasSummary) {
        choice.summaryMission = fields.mapId;
        memcpy(choice.summaryGameKey, fields.guildKey, sizeof(choice.summaryGameKey));
    }
    return choice;
}

// The other builders start from this value, so a field they do not set keeps its default and not a
// leftover.
UiGameRequest UiGameRequestNone() {
    return {{}, 0, -1, UI_MISSIONS, NETCLI_TERRITORY_CURRENT, UI_REQUEST_NONE};
}

UiGameRequest UiGameRequestByKey(const uint8_t key[16]) {
    UiGameRequest request = UiGameRequestNone();
    memcpy(request.gameKey, key, sizeof(request.gameKey));
    request.kind = UI_REQUEST_BY_KEY;
    return request;
}

UiGameRequest UiGameRequestByMission(unsigned mission) {
    UiGameRequest request = UiGameRequestNone();
    request.mission = mission;
    request.kind = UI_REQUEST_BY_MISSION;
    return request;
}

// The kind stays UI_REQUEST_BY_MISSION, so code that tests for mission requests covers district
// requests as well.
UiGameRequest UiGameRequestByDistrict(unsigned mission, unsigned district, int language, int territory) {
    UiGameRequest request = UiGameRequestByMission(mission);
    request.district = district;
    request.language = language;
    request.territory = territory;
    return request;
}

bool UiGameKeyIsZero(const uint8_t key[16]) {
    for (unsigned i = 0; i < 16; ++i) {
        if (key[i])
            return false;
    }
    return true;
}

uint32_t UiGameGetFlags() {
    return s_flags;
}

const UiGameRequest& UiGameGetLastRequest() {
    return s_lastRequest;
}

const wchar_t* UiGameGetTitleText() {
    return s_titleText;
}

// Only these three screens are switched. The connecting window is not among them and stays usable
// for cancelling.
void UiGameEnableScreens(FrameId frame, bool enable) {
    for (unsigned code : {UI_GAME_CHILD_CHAR_CREATE, UI_GAME_CHILD_PREGAME, UI_GAME_CHILD_GAME_VIEW}) {
        if (const FrameId child = Child(frame, code))
            FrameEnable(child, enable);
    }
}

// Starts over without a login: flags are cleared, all children go and a new pregame screen gets
// the title text. The login message is sent only if account, password and character name are all
// present.
void UiGameEnterPregame(FrameId frame) {
    s_flags = 0;
    SetDownloadMode(frame, DOWNLOAD_PREGAME);
    FrameDestroyChildren(frame);
    const FrameId pregame = FrameCreate(frame, SCREEN_STYLE, UI_GAME_CHILD_PREGAME,
                                        UiGetHooks().pregameProc ? UiGetHooks().pregameProc : UiPregameStandInProc,
                                        (uintptr_t)s_titleText);
    UiStartInfo* info = const_cast<UiStartInfo*>(UiGetStartInfo());
    if (s_titleText[0] && info->password[0] && info->characterName[0]) {
        const wchar_t* login[3] = {s_titleText, info->password, info->characterName};
        FrameSendMsg(pregame, UI_PREGAME_MSG_AUTO_LOGIN, login, nullptr);
    }
    // The automatic login is made once; the password is not kept for the run.
    volatile wchar_t* password = info->password;
    // The wipe must follow the message above, whose array points into this same buffer. Writing
    // through a volatile pointer keeps the compiler from dropping stores that nothing reads
    // afterwards.
    for (unsigned i = 0; i < UI_START_PASSWORD_CHARS && password[i]; ++i)
        password[i] = 0;
    FrameBroadcast(UI_MSG_RATING_TIMER_STOP, nullptr, 0);
}

// Unlike UiGameLogout this keeps the network login. The new pregame screen therefore gets 0
// instead of the title text, and no automatic login is tried.
void UiGameToPregame(FrameId frame) {
    UI_HOOK(friendSetMyStatus, 0);
    BroadcastCharacterPlay(0, 0);
    s_flags = 0;
    SetDownloadMode(frame, DOWNLOAD_PREGAME);
    FrameDestroyChildren(frame);
    FrameCreate(frame, SCREEN_STYLE, UI_GAME_CHILD_PREGAME,
                UiGetHooks().pregameProc ? UiGetHooks().pregameProc : UiPregameStandInProc, 0);
}

// The view goes before the world it shows, and the world before the network login. The hook is
// called directly and not through UiGameLeaveWorld, so no character summary is updated on this
// path.
void UiGameLogout(FrameId frame) {
    UI_HOOK(chatShutdown);
    UI_HOOK(friendSetMyStatus, 0);
    // A logout from the map leaves it.
    DestroyChild(frame, UI_GAME_CHILD_GAME_VIEW);
    UI_HOOK(leaveWorld);
    NetCliLogout();
    BroadcastCharacterPlay(0, 0);
    UiGameEnterPregame(frame);
}

void UiGameOnLogin(FrameId frame, const UiLoginRecord& record) {
    UiContextSetAccount(record.accountKey);
    // The reset comes before the account's own data is loaded and before the territory is stored
    // further down; a later reset would wipe both.
    PrefResetAll();
    SetTitleText(record.accountName);
    std::vector<uint8_t> data(NETCLI_ACCOUNT_DATA_BYTES);
    const unsigned bytes = NetCliGetAccountData(data.data(), (unsigned)data.size());
    // An account without stored data gives 0 bytes, and then a null pointer is passed instead of
    // the unused buffer.
    PrefSetAccountData(bytes, bytes ? data.data() : nullptr);
    SendPregame(frame, UI_PREGAME_MSG_LOGGED_IN, (void*)&record);
    const int territory = NetCliGetAccountTerritory();
    // Only an account with no territory and with all four words zero is sent to the account page;
    // one set word is enough to skip it.
    if (territory == -1 && !record.accountWords[0] && !record.accountWords[1] && !record.accountWords[2] &&
        !record.accountWords[3])
        UiGameOpenAccountPage(frame, 0x4000);
    UiInstallSetTerritory(territory);
    PrefSetValue(PREF_VALUE_TERRITORY, (unsigned)territory);
    const int language = UiLanguageGet(UI_LANGUAGE_TEXT);
    unsigned reason = 0;
    // A negative language is not checked at all. A refused one is replaced by the defaults, but a
    // message appears only for the simplified Chinese reason; other refusals are corrected
    // silently.
    if (language >= 0 && !UiLanguageCheck((unsigned)language, UI_LANGUAGE_TEXT, &reason)) {
        UiLanguageSetDefaults();
        if (reason == UI_LANGUAGE_REFUSED_SIMPLIFIED_CHINESE) {
            const TextParam params[] = {
                {TEXT_PARAM_SEGMENT1, 0, TextEncodeId(UI_HOOK_OR(UI_TEXT_NONE, languageNameTextId, (unsigned)language))},
                {}};
            UiMsgBoxCreate(0, 0, TextEncodeParams(STR_LANGUAGE_REFUSED, params), false, false);
        }
    }
    if (UI_HOOK_OR(false, missionIsGameKey, record.storedGameKey))
        CreateReconnect(frame, UI_GAME_CHILD_RECONNECT_LOGIN, 0, STR_RECONNECT_LOGIN);
    if (PrefGetFlag(PREF_FLAG_SKILL_TEXT_OFFER))
        CreateChild(frame, UI_GAME_CHILD_SKILL_TEXT_OFFER, 0, Screen(UiGetHooks().conciseSkillOfferProc));
}

// The destination is the first that is present: the chosen mission, the choice's game key, mission
// 0 if the reset parameter is given, the summary's key, the summary's mission, and mission 0 as
// the last resort.
void UiGameEnterWorld(FrameId frame, const UiCharacterChoice& choice) {
    BroadcastCharacterPlay(1, 0);
    UI_HOOK(friendSetMyStatus, choice.status == STATUS_CREATED ? 1 : choice.status);
    UiGameRequest request;
    if (choice.mission != UI_MISSIONS) {
        request = UiGameRequestByMission(choice.mission);
    } else if (!UiGameKeyIsZero(choice.gameKey)) {
        request = UiGameRequestByKey(choice.gameKey);
    } else if (ParamGetFlag(PARAM_FLAG_RESETMAP)) {
        request = UiGameRequestByMission(0);
    } else if (choice.hasSummary) {
        if (!UiGameKeyIsZero(choice.summaryGameKey)) {
            request = UiGameRequestByKey(choice.summaryGameKey);
        } else if (choice.summaryMission < UI_MISSIONS) {
            int territory = 0, language = 0;
            UiGetDistrictPreference(choice.summaryMission, &territory, &language);
            // The preferred district is requested only if its territory belongs to the same group
            // as the account's. Otherwise the mission alone is requested, with default language
            // and territory.
            if (GameTerritoryIsSameGroup(NetCliGetAccountTerritory(), territory))
                request = UiGameRequestByDistrict(choice.summaryMission, 0, language, territory);
            else
                request = UiGameRequestByMission(choice.summaryMission);
        } else {
            request = UiGameRequestByMission(0);
        }
    } else {
        request = UiGameRequestByMission(0);
    }
    // A mission number out of range or of the hidden type is replaced by mission 0, which also
    // drops a district chosen above. Requests by key carry no mission to check and pass through.
    if (request.kind == UI_REQUEST_BY_MISSION &&
        (request.mission >= UI_MISSIONS || UI_HOOK_OR(0u, missionGetType, request.mission) == MISSION_TYPE_HIDDEN))
        request = UiGameRequestByMission(0);
    UiGameSendRequest(frame, request, 0);
}

void UiGameSendRequest(FrameId frame, const UiGameRequest& request, unsigned partyFlag) {
    if (Child(frame, UI_GAME_CHILD_PREGAME))
        FrameFlushReleaseList();
    // Stored before the paths part, so that the party confirmation can repeat a request that was
    // handed to the party and not sent from here.
    s_lastRequest = request;
    if (UI_HOOK_OR(false, missionSendsToParty)) {
        if (request.kind != UI_REQUEST_NONE)
            UI_HOOK(partySendRequest, &request, partyFlag);
        return;
    }
    // Reached only if the request does not go through the party; in the party case no connecting
    // window appears and the screens stay enabled.
    CreateConnecting(frame, UI_GAME_CHILD_CONNECTING);
    if (request.kind != UI_REQUEST_NONE)
        UI_HOOK(missionRedirect, &request);
}

void UiGameCreateView(FrameId frame) {
    ASSERT_TEXT(!FrameGetChild(frame, UI_GAME_CHILD_GAME_VIEW), "!FrameGetChild(frame, CONTROL_GAME_VIEW)");
    // Relies on the child codes being consecutive: a new child whose code falls inside this range
    // is destroyed whenever the game view comes up.
    for (unsigned code = UI_GAME_CHILD_ACCOUNT_CREATE; code <= UI_GAME_CHILD_ERROR_LEFT; ++code)
        DestroyChild(frame, code);
    const FrameId view = FrameCreate(frame, SCREEN_STYLE, UI_GAME_CHILD_GAME_VIEW, Screen(UiGetHooks().gameViewProc),
                                     s_missionConnectFlags);
    // The layers are -1 for the game view, 0 for the loading screen and 1 for character creation.
    FrameSetDepthLayer(view, -1);
    // Without the flag the loading screen must still exist here, as it is told now that the view
    // stands. With the flag UI_MSG_LOAD_VIEW_READY does this later.
    if (!(s_missionConnectFlags & CONNECT_NO_HANDSHAKE)) {
        const FrameId child = FrameGetChild(frame, UI_GAME_CHILD_LOADING);
        if (!child)
            LogPrintf(LOG_ERROR,
                      "UI_MSG_AGENT_INIT_REPORTING was received while there was no load screen. (s_flags = %u) "
                      "(s_missionConnectFlags = %u)",
                      s_flags, s_missionConnectFlags);
        ASSERT_TEXT(child, "child");
        FrameSendMsg(child, FRAME_MSG_EX, nullptr, nullptr);
    }
    UI_HOOK(netStatusEnable, true);
    const unsigned missionType = UI_HOOK_OR(0u, missionGetType, UI_HOOK_OR(UI_MISSIONS, missionGetPlayerMission));
    // Without the hook the kind is 2 and no preference is touched. The last district is recorded
    // only for map kind 0, and not for guild halls or international missions.
    if (UI_HOOK_OR(2u, missionGetMapKind) == 0 && missionType != MISSION_TYPE_GUILD_HALL &&
        missionType != MISSION_TYPE_INTERNATIONAL) {
        const unsigned language = UI_HOOK_OR(0u, missionGetDistrictLanguage);
        ASSERT_TEXT(language < LANGUAGES, "districtLanguage < LANGUAGES");
        const int territory = NetCliGetCurrentTerritory();
        ASSERT_TEXT(territory < UI_TERRITORIES || territory == UI_TERRITORY_INTERNATIONAL,
                    "(districtTerritory < TERRITORIES) || (districtTerritory == TERRITORY_INTERNATIONAL)");
        PrefSetValue(PREF_VALUE_DISTRICT_LAST_LANGUAGE, language);
        PrefSetValue(PREF_VALUE_DISTRICT_LAST_TERRITORY, (unsigned)territory);
        // The national pair is kept apart so that a visit to an international district does not
        // overwrite it: the last values then name that district, while the national ones still
        // name the one before.
        if (territory != UI_TERRITORY_INTERNATIONAL) {
            PrefSetValue(PREF_VALUE_DISTRICT_LAST_NATIONAL_LANGUAGE, language);
            PrefSetValue(PREF_VALUE_DISTRICT_LAST_NATIONAL_TERRITORY, (unsigned)territory);
        }
    }
}

void UiGameLeaveWorld() {
    // The summary is not updated during a home redirect or when a listener claims the leave query.
    // The world is left in either case.
    if (!(s_flags & UI_GAME_HOME_REDIRECT) && !AskAll(UI_MSG_GAME_LEAVE_QUERY))
        UI_HOOK(updateCharSummary, UI_MISSIONS, 2, 0);
    UI_HOOK(leaveWorld);
}

// Takes down the view and the world, then picks the screen that follows. The key is fetched before
// the world is left, and the reconnect test further down works on that copy.
void UiGameOnGameLeft(FrameId frame, unsigned reason) {
    uint8_t key[16] = {};
    UI_HOOK(missionGetGameKey, key);
    DestroyChild(frame, UI_GAME_CHILD_GAME_VIEW);
    UI_HOOK(skillImageCacheTrim);
    DistrictCountsExpire();
    UiGameLeaveWorld();
    // Here another part goes on with what follows, so no screen is changed and no error is shown,
    // whatever the reason.
    if (AskAll(UI_MSG_CHAR_CREATE_QUERY) || UI_HOOK_OR(false, missionIsStateBits220))
        return;
    // The game belonged to character creation: its screen closes and the pregame screen
    // underneath, which still exists, is used again instead of being built anew.
    if (AskAll(UI_MSG_GAME_LEAVE_QUERY)) {
        const FrameId create = FrameGetChild(frame, UI_GAME_CHILD_CHAR_CREATE);
        ASSERT_TEXT(create, "createFrame");
        FrameDestroy(create);
        const FrameId pregame = FrameGetChild(frame, UI_GAME_CHILD_PREGAME);
        ASSERT_TEXT(pregame, "pregameFrame");
        FrameSendMsg(pregame, UI_PREGAME_MSG_CLOSE_CREATE, nullptr, nullptr);
        SetDownloadMode(frame, DOWNLOAD_PREGAME);
    } else if (reason == 7 && UI_HOOK_OR(false, missionIsGameKey, key)) {
        CreateReconnect(frame, UI_GAME_CHILD_RECONNECT, 0, STR_RECONNECT_LEFT);
        return;
    } else if (s_flags & (UI_GAME_HOME_REDIRECT | UI_GAME_LOGOUT_ON_LEAVE)) {
        s_flags &= ~(UI_GAME_HOME_REDIRECT | UI_GAME_LOGOUT_ON_LEAVE);
        UiGameLogout(frame);
    } else {
        UiGameToPregame(frame);
    }
    // Reasons 0 and 1 end quietly. The box is created last because both UiGameLogout and
    // UiGameToPregame destroy all children of the frame.
    if (reason != 0 && reason != 1) {
        UiErrorRecord record = {};
        record.code = reason;
        DestroyChild(frame, UI_GAME_CHILD_ERROR_LEFT);
        UiErrorBoxCreate(frame, UI_GAME_CHILD_ERROR_LEFT, ERROR_KIND_GAME_CLOSED, &record);
    }
}

void UiGameOpenAccountCreate(FrameId frame, unsigned styles, uintptr_t createParam) {
    const int shown = UiLanguageGetShown(UI_LANGUAGE_TEXT);
    const int territory = UiInstallGetTerritory();
    // With Chinese text in territory 5 or 6 the account is created on a web page, and the pregame
    // screen stays as it is.
    if (shown == (int)TEXT_LANGUAGE_CHINESE && (territory == 6 || territory == 5)) {
        UiOpenUrlId(URL_ACCOUNT_CHINA);
        return;
    }
    // A null page makes room for the account screen; notification 6 from that screen sends page 1
    // to bring the pregame page back.
    SendPregame(frame, UI_PREGAME_MSG_SHOW_PAGE, nullptr);
    CreateChild(frame, UI_GAME_CHILD_ACCOUNT_CREATE, styles, Screen(UiGetHooks().accountCreateProc), createParam);
}

void UiGameOpenAccountPage(FrameId frame, unsigned styles) {
    SendPregame(frame, UI_PREGAME_MSG_SHOW_PAGE, nullptr);
    CreateChild(frame, UI_GAME_CHILD_ACCOUNT, styles, Screen(UiGetHooks().accountEditProc));
}

int UiGameProc(const FrameMsgHdr* hdr, void* p1, void*) {
    const FrameId frame = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: OnCreate(frame); break;
    case FRAME_MSG_DESTROY: OnDestroy(); break;
    case FRAME_MSG_CHILD_NOTIFY: OnChildNotify(frame, *(const FrameMsgNotify*)p1); break;
    case FRAME_MSG_TICK: DownloadModeStep(frame); break;
    case UI_MSG_AGENT_INIT_REPORTING: UiGameCreateView(frame); break;
    // This message may arrive when the view already stands and is then ignored, whereas
    // UI_MSG_AGENT_INIT_REPORTING asserts that there is none yet.
    case UI_MSG_AGENT_INIT_REPORTING_2:
        if (!FrameGetChild(frame, UI_GAME_CHILD_GAME_VIEW))
            UiGameCreateView(frame);
        break;
    case UI_MSG_LOAD_VIEW_READY:
        if (s_missionConnectFlags & CONNECT_NO_HANDSHAKE)
            if (const FrameId loading = Child(frame, UI_GAME_CHILD_LOADING))
                FrameSendMsg(loading, FRAME_MSG_EX, nullptr, nullptr);
        break;
    case UI_MSG_CHAR_CREATE_READY: OnCharCreateReady(frame); break;
    case UI_MSG_LOAD_MAP: OnLoadMap(frame, *(const UiLoadMapMsg*)p1); break;
    case UI_MSG_CHAR_SUMMARY: {
        const uint32_t* w = (const uint32_t*)p1;
        UI_HOOK(updateCharSummary, w[0], w[1], w[2]);
        break;
    }
    case UI_MSG_EXIT_REQUEST: {
        const uint32_t* w = (const uint32_t*)p1;
        // The flags only prepare the leave; UiGameOnGameLeft acts on them later. Words {1, 0} end
        // in a logout and {1, 1} in the pregame screen with the login kept, while a first word of
        // 0 changes nothing.
        if (w && w[0]) {
            if (w[1])
                s_flags = (s_flags | UI_GAME_LEAVING) & ~UI_GAME_LOGOUT_ON_LEAVE;
            else
                s_flags |= UI_GAME_LEAVING | UI_GAME_LOGOUT_ON_LEAVE;
        }
        break;
    }
    case UI_MSG_NOTICE:
        if (p1 && *(const wchar_t* const*)p1)
            CreateChild(frame, UI_GAME_CHILD_NOTICE, 0, UiGameNoticeProc, (uintptr_t) * (const wchar_t* const*)p1);
        break;
    // A message without payload counts as reason 0, which shows no error.
    case UI_MSG_GAME_LEFT: UiGameOnGameLeft(frame, p1 ? *(const uint32_t*)p1 : 0); break;
    case UI_MSG_LOADING_BEGINS: OnLoadingBegins(frame, (const uint32_t*)p1); break;
    case UI_MSG_CONNECTION_RESULT: OnConnectionResult(frame, *(const UiConnectionResult*)p1); break;
    case UI_MSG_PRELOAD_SKILL_ICONS: {
        const uint32_t* w = (const uint32_t*)p1;
        UI_HOOK(skillImagePreload, w[0], w + 1);
        break;
    }
    case UI_MSG_PARTY_CONFIRM: {
        // Mirrors the layout of the payload, so its members must keep their order and types.
        struct Confirm {
            uint32_t word;
            const wchar_t* text;
        };
        const Confirm* c = (const Confirm*)p1;
        if (c && c->text)
            CreateChild(frame, UI_GAME_CHILD_CONFIRM, 0, UiGameConfirmProc, (uintptr_t)c->text);
        break;
    }
    case UI_MSG_STATE_QUERY:
        ASSERT_TEXT(p1, "state");
        *(unsigned*)p1 = State(frame);
        break;
    case UI_MSG_REQUEST_MISSION_549:
    case UI_MSG_REQUEST_GAME_KEY:
    case UI_MSG_REQUEST_PLAYER_MISSION:
    case UI_MSG_REQUEST_DEFAULT:
    case UI_MSG_REQUEST_DISTRICT: OnRequestNotification(frame, hdr->msgId, p1); break;
    default: break;
    }
    return 0;
}
