// What the game UI calls of modules that are not in the tree yet (sound,
// map, models and agent view, the game view and the front-end screens, chat,
// friends, party, the mission client's game state, the download module and
// the native alerts). The program's start-up installs the table before
// UiStart; each module replaces its entries as it arrives. A null entry is
// skipped (a query answers its stated default), and a null screen procedure
// stands as UiScreenStandInProc, so that the screen machine runs without it.
#pragma once

#include <cstdint>

#include "base/os/win32/exe/exeaddr.h"
#include "engine/frame/frame.h"
#include "qm/ui/ui.h"

// The map-load notification's payload.
struct UiLoadMapMsg {
    const wchar_t* mapFile;
    uint32_t mapId;
    uint32_t kind;
    float spawnX;
    float spawnY;
    float spawnFacing;
    uint32_t connectFlags;
    uint32_t* result;
};

// A game request (kept in memory only).
struct UiGameRequest {
    uint8_t gameKey[16];
    uint32_t district;
    int32_t language;  // -1: any
    uint32_t mission;  // UI_MISSIONS: none
    int32_t territory;  // -3: the current one
    uint32_t kind;     // UI_REQUEST_*
};
enum : unsigned {
    UI_REQUEST_BY_KEY = 0,
    UI_REQUEST_BY_MISSION = 1,
    UI_REQUEST_DEFAULT = 2,
    UI_REQUEST_NONE = 3,
};

struct UiHooks {
    // Native alerts (ids of embedded texts and of URLs); ask answers yes.
    void (*alertShow)(unsigned textId, unsigned urlId);
    bool (*alertAsk)(unsigned textId, unsigned questionId, unsigned urlId);
    // The stored settings for the map, camera, agent view, post-processing,
    // impostors and models (start steps of those modules), and their stop.
    void (*startWorld)(const UiStartInfo* info);
    void (*stopWorld)();
    // The download module.
    void (*downloadUpdate)();
    void (*downloadSetMode)(unsigned mode);
    void (*downloadQueueManifests)();
    void (*downloadCancelRequests)();
    void (*downloadRequest)(unsigned fileId);
    // Chat and the chat log; coded texts.
    void (*chatShutdown)();
    void (*chatReset)();
    void (*chatLogAdd)(unsigned channel, const wchar_t coded[]);
    void (*chatLogTakeHeld)();
    void (*chatLogClearMark)();
    void (*chatEditRefresh)();
    void (*commShutdown)();
    void (*commPostText)(unsigned channel, const wchar_t coded[]);
    const wchar_t* (*playerGetName)(unsigned player);
    // Friends and party.
    void (*friendStartup)();
    void (*friendShutdown)();
    void (*friendSetMyStatus)(unsigned status);
    void (*partySendRequest)(const UiGameRequest* request, unsigned partyFlag);
    // The mission client's game state.
    void (*missionStartup)();
    void (*missionShutdown)();
    bool (*missionIsGameMaster)();
    bool (*missionIsObserver)(unsigned player);  // 0: the own player
    bool (*missionSendsToParty)();  // player flag bit 1, not observing, state bit 0 clear
    bool (*missionIsStateBits220)();
    unsigned (*missionGetPlayerMission)();  // UI_MISSIONS: none
    unsigned (*missionGetMapKind)();        // 0 outpost, 1 game map, 2 none
    unsigned (*missionGetDistrictLanguage)();
    unsigned (*missionGetDistrict)();  // the district number of the current map
    unsigned (*missionGetType)(unsigned mission);  // the client record's type
    unsigned (*missionGetGameType)(unsigned mission);
    void (*missionRedirect)(const UiGameRequest* request);
    void (*missionRedirectHome)(const void* target);
    void (*missionRetryRedirect)();
    void (*missionSendPendingNotices)();
    void (*missionPollConnection)();
    void (*missionResetChapterMasks)();
    bool (*missionIsGameKey)(const uint8_t key[16]);  // matches the stored game
    void (*missionGetGameKey)(uint8_t key[16]);
    void (*missionSetGameKey)(const uint8_t key[16]);
    void (*missionSetCharacterName)(const wchar_t name[]);
    void (*missionDeleteStoredGame)();
    bool (*missionApplyStoredGame)();
    // The server address saved for reconnecting; false when none is saved
    // or it is older than 10 seconds.
    bool (*missionGetReconnectAddress)(NetAddress* address);
    void (*missionSetTextLanguage)(unsigned language);
    void (*missionSetAudioLanguage)(unsigned language);
    unsigned (*languageNameTextId)(unsigned language);
    const wchar_t* (*keyGetName)(unsigned key);  // coded text naming a key code or a key command
    // The world: map load and teardown, the character summary, skill icons.
    bool (*mapIsCreated)();
    unsigned (*loadMap)(const UiLoadMapMsg* msg);
    void (*leaveWorld)();
    void (*updateCharSummary)(unsigned mission, unsigned word, unsigned value);
    void (*skillImageCacheAddRef)();
    void (*skillImageCacheRelease)();
    void (*skillImageCacheTrim)();
    void (*skillImagePreload)(unsigned count, const uint32_t fileIds[]);
    // The game UI context, made, reset and destroyed with the UI's.
    void (*gameContextCreate)();
    void (*gameContextReset)();
    void (*gameContextDestroy)();
    // Account features.
    unsigned (*accountFeatureAvailable)(unsigned feature);
    unsigned (*accountFeatureText)(unsigned feature);
    // Small UI pieces of their own.
    void (*netStatusEnable)(bool enable);
    void (*screenshotPrepare)(bool keepUi);
    void (*screenshotCapture)();
    void (*agentViewLock)(bool push);  // the hidden interface's lock
    const wchar_t* (*formatLargestUnit)(unsigned seconds);  // coded text
    // Screens and dialogs.
    FrameProc loadingProc;
    FrameProc accountCreateProc;
    FrameProc accountEditProc;
    FrameProc charCreateProc;
    FrameProc storeProc;
    FrameProc pregameProc;  // null: UiPregameStandInProc
    FrameProc gameViewProc;
    FrameProc conciseSkillOfferProc;
    FrameProc netCancelProc;
    FrameProc reconnectProc;
    FrameProc optionsProc;
    FrameProc reauthProc;
};

// Null removes them; the table is copied.
void UiSetHooks(const UiHooks* hooks);
const UiHooks& UiGetHooks();

// A screen whose module is not in the tree yet: a dark panel named by its
// frame's child code, answering nothing.
int UiScreenStandInProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The stand-in of the login and character screens: it answers the state
// query (control message 78) with the page set by control message 0x7fff0000
// (UI_STATE_PREGAME_LOGIN at first) and records the automatic login (79).
int UiPregameStandInProc(const FrameMsgHdr* hdr, void* p1, void* p2);
const unsigned UI_PREGAME_MSG_CLOSE_CREATE = 70;
const unsigned UI_PREGAME_MSG_CREATE_READY = 71;
const unsigned UI_PREGAME_MSG_STATE = 78;
const unsigned UI_PREGAME_MSG_AUTO_LOGIN = 79;
const unsigned UI_PREGAME_MSG_LOGGED_IN = 80;
const unsigned UI_PREGAME_MSG_STORE_CLOSED = 82;
const unsigned UI_PREGAME_MSG_SHOW_PAGE = 83;
const unsigned UI_PREGAME_MSG_SET_STATE = 0x7fff0000;  // the stand-in's own
