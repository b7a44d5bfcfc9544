// The game UI: its start on the graphics device with the stored settings,
// the root frame with the per-frame services, and the small services that
// every screen calls (frame-rate limit, UI sounds, URLs, the UI state, the
// district preference, territory names, anchor edges and the UI context).
// Everything runs on the game thread.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/sound/sndmain.h"
#include "qm/const/constskill.h"
#include "qm/pref/prefconst.h"

// What the UI reads of the client's start block, in the block's order; the
// start handler fills it from the options and the preferences.
const unsigned UI_START_EMAIL_CHARS = 256;
const unsigned UI_START_PASSWORD_CHARS = 256;
const unsigned UI_START_CHARACTER_CHARS = 20;
struct UiStartInfo {
    uint32_t flags;
    uint32_t soundEax;
    uint32_t soundOptimizeStereo;
    wchar_t email[UI_START_EMAIL_CHARS];
    uint32_t safeMode;  // Alt, Ctrl and Shift were all held at start
    uint32_t postProcess;
    uint32_t soundGlobalFocus;
    uint32_t soundHardware3d;
    wchar_t password[UI_START_PASSWORD_CHARS];
    wchar_t characterName[UI_START_CHARACTER_CHARS];
    uint32_t reflections;
    uint32_t shadowQuality;
    uint32_t terrainQuality;
    uint32_t textureLod;
    uint32_t noLod;
    uint32_t volMaster;  // 0-100 each
    uint32_t volMusic;
    uint32_t volBackground;
    uint32_t volDialog;
    uint32_t volEffect;
    uint32_t volUi;
    uint32_t soundQuality;
};
static_assert(sizeof(UiStartInfo) == 1140);

// UI states (UiGetState).
enum : unsigned {
    UI_STATE_ACCOUNT = 0,
    UI_STATE_PREGAME_LOGIN = 1,
    UI_STATE_PREGAME_CHAR_LIST = 2,
    UI_STATE_PREGAME_CHAR_CREATE_PREPARE = 3,
    UI_STATE_CHAR_CREATE = 4,
    UI_STATE_PREGAME = 5,
    UI_STATE_STORE = 6,
    UI_STATE_LOADING = 7,
    UI_STATE_GAME = 8,
    UI_STATE_GAME_LEAVING = 9,
    UI_STATE_NONE = 10,
};

// UI notifications of the root and the screens.
const unsigned UI_MSG_ACCOUNT_CHANGED = 0x10000006;  // the account's features or lists changed
const unsigned UI_MSG_AGENT_INIT_REPORTING = 0x10000013;
const unsigned UI_MSG_CHARACTER_PLAY = 0x10000050;   // {u32, u32}
// The agent views' focus-marker broadcast (a marker id and its map point), which
// the game view's camera follows: a focus on a marker also means the world can
// be shown, so the game view starts on it as on the agent's report.
const unsigned UI_MSG_AGENT_INIT_REPORTING_2 = 0x1000006f;
const unsigned UI_MSG_EXIT_REQUEST = 0x1000009b;     // {requested, toCharacterSelect}
const unsigned UI_MSG_RATING_TIMER_START = 0x10000142;
const unsigned UI_MSG_RATING_TIMER_STOP = 0x10000143;
const unsigned UI_MSG_GAME_LEAVE_QUERY = 0x10000167;  // answer word
const unsigned UI_MSG_CHAR_CREATE_QUERY = 0x10000168;  // answer word
const unsigned UI_MSG_OPEN_QUIT_DIALOG = 0x1000016c;
const unsigned UI_MSG_OPEN_OPTIONS = 0x1000016d;
const unsigned UI_MSG_DISTRICT_COUNTS = 0x1000016e;  // {mission, territory}
const unsigned UI_MSG_STATE_QUERY = 0x10000170;      // p1: the answer word
const unsigned UI_MSG_REQUEST_CANCELED = 0x10000171;
const unsigned UI_MSG_REQUEST_MISSION_549 = 0x10000176;
const unsigned UI_MSG_REQUEST_GAME_KEY = 0x10000177;
const unsigned UI_MSG_REQUEST_PLAYER_MISSION = 0x10000178;
const unsigned UI_MSG_REQUEST_DEFAULT = 0x10000179;
const unsigned UI_MSG_REQUEST_DISTRICT = 0x1000017a;
const unsigned UI_MSG_URL_OPEN = 0x1000017b;      // zero-terminated UTF-8
const unsigned UI_MSG_URL_DECLINED = 0x1000017c;
const unsigned UI_MSG_URL_OPENED = 0x1000017d;
const unsigned UI_MSG_RELOG_PROMPT = 0x1000017e;  // u32: non-zero shows the prompt
const unsigned UI_MSG_PURCHASE_QUERY = 0x1000017f;  // p2: 3 x u32 out, the offer's value second

const unsigned UI_MISSIONS = 877;  // none
const int UI_TERRITORIES = 7;      // none
const int UI_TERRITORY_INTERNATIONAL = -2;
const unsigned UI_TEXT_NONE = 100298;

// --- start and stop

// 1 on success; 0 after a failure that has already asked the event system to close.
int UiStart(const UiStartInfo* info);
void UiShutdown();
void UiRootCreate();

// --- services
void UiSetFrameRateLimit(unsigned rate);  // 0: the most
// The art of marked-up text's list bullets: an archive file (0 lets go of
// it), its size, the place and size of the image in it, and its offset from
// the line.
void UiSetLoadingArt(unsigned fileId, FrameVec2 size, FrameVec2 viewPos, FrameVec2 viewSize, FrameVec2 offset);
// The rule behind it: the rate the scheduler gets for a request (0: no limit,
// the display paces the frames).
struct UiDisplayPacing {
    bool device;
    unsigned refresh;  // 0: unknown (60)
    bool verticalSync;
    unsigned fpsOption;  // the option "fps", 0 when not given
    unsigned fpsLimit;   // the preference FpsLimit
};
unsigned UiFrameRateFor(unsigned rate, const UiDisplayPacing& pacing);
HSound UiPlaySound(const wchar_t file[], bool flag);
unsigned UiGetState();
void UiOpenUrlId(unsigned urlId);
void UiOpenUrl(const char url[]);
void UiOpenUrlW(const wchar_t url[]);
bool UiUrlIsWiki(const char url[]);
void UiGetDistrictPreference(unsigned mission, int* preferredTerritory, int* preferredLanguage);
unsigned UiGetTerritoryTextId(int territory);
// The archive file id of a skill's icon: its alternate icon where the map's
// region asks for it and the skill has one; 0 for a skill without an icon.
unsigned UiGetSkillIcon(SkillId skill);
unsigned UiRectGetAnchorEdges(FrameVec2 position, FrameVec2 size, FrameVec2 parentSize, bool noCentre);
// The mapping procedure of the numeric preferences 0, 16, 17 and 18: both
// outs cleared, then the {value, stored form} pairs of that preference; none
// for any other.
void UiGetPrefValueMapping(unsigned pref, const PrefValuePair** table, unsigned* count);
const UiStartInfo* UiGetStartInfo();

// --- the UI context: the account and the play clock
struct UiContext {
    uint8_t accountKey[16];
    unsigned playStartMinute;
    unsigned lastNoticeMinute;
};
void UiContextCreate();
void UiContextDestroy();
UiContext* UiContextGet();
void UiContextSetAccount(const uint8_t key[16]);

// --- frame procedures
int UiRootProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int UiGameProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int UiRootDialogsProc(const FrameMsgHdr* hdr, void* p1, void* p2);
