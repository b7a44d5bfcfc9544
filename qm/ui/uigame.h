// The "Game" frame: the screen state machine. It holds one main screen at a
// time (the pregame, character creation, the loading screen or the game
// view) with the account pages, the store and a few dialogs, creates and
// destroys them on the UI notifications, sends the player's game requests
// and answers the UI state query.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/uihooks.h"

// Children of the Game frame.
enum : unsigned {
    UI_GAME_CHILD_LOADING = 0,
    UI_GAME_CHILD_ACCOUNT_CREATE = 1,
    UI_GAME_CHILD_ACCOUNT = 2,
    UI_GAME_CHILD_CHAR_CREATE = 3,
    UI_GAME_CHILD_STORE = 4,
    UI_GAME_CHILD_PREGAME = 5,
    UI_GAME_CHILD_GAME_VIEW = 6,
    UI_GAME_CHILD_SKILL_TEXT_OFFER = 7,
    UI_GAME_CHILD_HOME_CONNECTING = 8,
    UI_GAME_CHILD_RECONNECT = 9,
    UI_GAME_CHILD_RECONNECT_LOGIN = 10,
    UI_GAME_CHILD_NOTICE = 11,
    UI_GAME_CHILD_CONFIRM = 12,
    UI_GAME_CHILD_CONNECTING = 13,
    UI_GAME_CHILD_MSGBOX = 14,
    UI_GAME_CHILD_ERROR = 16,
    UI_GAME_CHILD_ERROR_LEFT = 17,
};

// Notifications the Game frame answers.
const unsigned UI_MSG_LOAD_VIEW_READY = 0x10000075;
const unsigned UI_MSG_CHAR_CREATE_READY = 0x10000093;
const unsigned UI_MSG_LOAD_MAP = 0x10000096;          // UiLoadMapMsg
const unsigned UI_MSG_CHAR_SUMMARY = 0x10000099;      // {mission, word, value}
const unsigned UI_MSG_NOTICE = 0x100000a8;            // {coded text}
const unsigned UI_MSG_GAME_LEFT = 0x1000010e;         // {reason}
const unsigned UI_MSG_LOADING_BEGINS = 0x1000010f;    // three words
const unsigned UI_MSG_CONNECTION_RESULT = 0x10000110;  // UiConnectionResult
const unsigned UI_MSG_PRELOAD_SKILL_ICONS = 0x10000111;  // {count, file ids}
const unsigned UI_MSG_PARTY_CONFIRM = 0x1000013c;     // {word, coded text}

// Bits of the Game frame's flag word.
const uint32_t UI_GAME_HOME_REDIRECT = 0x1;
const uint32_t UI_GAME_HOME_TARGET = 0x2;
const uint32_t UI_GAME_LOGOUT_ON_LEAVE = 0x4;
const uint32_t UI_GAME_LEAVING = 0x8;

struct UiConnectionResult {
    uint32_t code;
    NetAddress server;
    uint32_t flag;
};

// What the login screen reports when the account is logged in.
struct UiLoginRecord {
    uint8_t accountKey[16];
    const wchar_t* accountName;
    uint32_t accountWords[4];
    uint8_t storedGameKey[16];
};

// The select screen's play notification: the character's key and name, its
// summary record as the services sent it, and the friend status to show.
struct UiCharSelectPlayInfo {
    uint8_t key[NETCLI_GUID_BYTES];
    wchar_t name[NETCLI_NAME_CHARS];
    uint32_t summaryBytes;
    uint8_t summary[NETCLI_SUMMARY_BYTES];
    uint32_t statusOverride;  // below UI_FRIEND_STATUSES
};
const unsigned UI_FRIEND_STATUSES = 4;

// A character chosen or made, as the front-end screens report it: its game
// key and name, and the summary's mission and game key when it has one.
struct UiCharacterChoice {
    uint8_t gameKey[16];
    const wchar_t* characterName;
    uint32_t mission;  // UI_MISSIONS with a chosen character
    uint32_t status;
    bool hasSummary;
    uint32_t summaryMission;
    uint8_t summaryGameKey[16];
};

// The login record the login screen reports (the network client's login
// result) as the Game frame keeps it.
UiLoginRecord UiGameLoginRecordOf(const NetCliLoginResult& result);
// The character to play from the select screen's notification.
UiCharacterChoice UiGameChoiceOf(const UiCharSelectPlayInfo& info);

UiGameRequest UiGameRequestNone();
UiGameRequest UiGameRequestByKey(const uint8_t key[16]);
UiGameRequest UiGameRequestByMission(unsigned mission);
UiGameRequest UiGameRequestByDistrict(unsigned mission, unsigned district, int language, int territory);
bool UiGameKeyIsZero(const uint8_t key[16]);

void UiGameEnterWorld(FrameId frame, const UiCharacterChoice& choice);
void UiGameSendRequest(FrameId frame, const UiGameRequest& request, unsigned partyFlag);
void UiGameEnterPregame(FrameId frame);
void UiGameToPregame(FrameId frame);
void UiGameLogout(FrameId frame);
void UiGameLeaveWorld();
void UiGameCreateView(FrameId frame);
void UiGameOnGameLeft(FrameId frame, unsigned reason);
void UiGameOnLogin(FrameId frame, const UiLoginRecord& record);
void UiGameOpenAccountCreate(FrameId frame, unsigned styles, uintptr_t createParam);
void UiGameOpenAccountPage(FrameId frame, unsigned styles);
void UiGameEnableScreens(FrameId frame, bool enable);

uint32_t UiGameGetFlags();
const UiGameRequest& UiGameGetLastRequest();

int UiGameNoticeProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int UiGameConfirmProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void UiRootKeyCommand(FrameId root, unsigned key);
