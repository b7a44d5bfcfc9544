// The preference store: every user setting of the client in memory, by kind
// and index (the catalogue, prefconst.h, describes each), and when each is
// saved. A change marks its location dirty and arms that location's flush
// timer: account and character changes go to the services as blobs, local
// ones into the profile in archive file 3. Changes of enumerated, flag, value
// and window preferences are broadcast to the frames (PREF_MSG_*), so that
// windows adapt at once. Everything runs on the game thread; the setters and
// the flush need the active event context.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "qm/pref/prefconst.h"

const unsigned PREF_STRING_CHARS = 256;  // the terminator included
const unsigned PREF_KEYS = 117;          // key bindings, one per key slot of the frame system

// Broadcasts: payload PrefMsg by pointer, byte count 0.
const unsigned PREF_MSG_ENUM_CHANGED = 0x1000013E;    // datum: the new table position
const unsigned PREF_MSG_FLAG_CHANGED = 0x1000013F;    // datum: the flag word passed in
const unsigned PREF_MSG_VALUE_SET = 0x10000140;       // datum: the value now held; every PrefSetValue
const unsigned PREF_MSG_WINDOW_CHANGED = 0x10000141;  // datum: the stored PrefWindow's address

struct PrefMsg {
    uint32_t pref;
    uintptr_t datum;
};

// Preferences the start-up, the UI and the views read by name.
enum : unsigned {
    PREF_ENUM_CHAR_SORT_ORDER = 0,
    PREF_ENUM_MULTI_SAMPLE = 1,
    PREF_ENUM_REFLECTIONS = 2,
    PREF_ENUM_SHADER_QUALITY = 3,
    PREF_ENUM_SHADOW_QUALITY = 4,
    PREF_ENUM_TERRAIN_QUALITY = 5,
    PREF_ENUM_UI_SCALE = 6,
    PREF_ENUM_FPS_LIMIT = 7,
};

enum : unsigned {
    PREF_FLAG_FILTER_STRICT = 2,
    PREF_FLAG_FILTER_OFF = 3,
    PREF_FLAG_LANGUAGE_AUDIO_MATCH_TEXT = 19,
    PREF_FLAG_AUTO_HIDE_UI = 20,
    PREF_FLAG_POST_PROCESS = 44,
    PREF_FLAG_EMAIL_ADDRESS = 45,
    PREF_FLAG_WINDOWED = 46,
    PREF_FLAG_SOUND_EAX = 54,
    PREF_FLAG_SOUND_GLOBAL_FOCUS = 55,
    PREF_FLAG_SOUND_HARDWARE_3D = 56,
    PREF_FLAG_VERTICAL_SYNC = 65,
    PREF_FLAG_WARN_ON_URL_LAUNCH_GENERIC = 67,
    PREF_FLAG_WARN_ON_URL_LAUNCH_WIKI = 68,
    PREF_FLAG_MARKETPLACE_DELIST_WARNING = 71,
    PREF_FLAG_MARKETPLACE_OVERDRAFT_WARNING = 72,
    PREF_FLAG_SEALED_C0 = 73,  // to C4 = 77
    PREF_FLAG_SOUND_OPTIMIZE_STEREO = 78,
    PREF_FLAG_PORTAL_AUTH = 80,
    PREF_FLAG_DISABLE_PORTAL = 81,
    PREF_FLAG_PLAYER_RESOLUTION = 82,
    PREF_FLAG_WINDOWED_FULLSCREEN = 83,
    PREF_FLAG_NO_LOD = 84,
};

enum : unsigned {
    PREF_STRING_EMAIL = 0,
    PREF_STRING_SLOT_ORDER = 1,
    PREF_STRING_SECURITY_CHARACTER_NAME = 2,
};

enum : unsigned {
    PREF_VALUE_AUTO_TOURN_PARTY_SORT = 0,
    PREF_VALUE_CHAT_STATE = 1,
    PREF_VALUE_CHAT_TAB = 2,
    PREF_VALUE_DISTRICT_LAST_LANGUAGE = 3,
    PREF_VALUE_DISTRICT_LAST_TERRITORY = 4,
    PREF_VALUE_DISTRICT_LAST_NATIONAL_LANGUAGE = 5,
    PREF_VALUE_DISTRICT_LAST_NATIONAL_TERRITORY = 6,
    PREF_VALUE_FLOATER_SCALE = 7,
    PREF_VALUE_FULLSCREEN_GAMMA = 8,
    PREF_VALUE_INVENTORY_BAG = 9,
    PREF_VALUE_LANGUAGE = 10,
    PREF_VALUE_LANGUAGE_AUDIO = 11,
    PREF_VALUE_LAST_DEVICE = 12,
    PREF_VALUE_REFRESH = 13,
    PREF_VALUE_SCREEN_SIZE_X = 14,
    PREF_VALUE_SCREEN_SIZE_Y = 15,
    PREF_VALUE_SKILL_LIST_FILTER_RARITY = 16,
    PREF_VALUE_SKILL_LIST_SORT_METHOD = 17,
    PREF_VALUE_SKILL_LIST_VIEW_MODE = 18,
    PREF_VALUE_SOUND_QUALITY = 19,
    PREF_VALUE_STORAGE_BAG_PAGE = 20,
    PREF_VALUE_TERRITORY = 21,
    PREF_VALUE_TEXTURE_LOD = 22,
    PREF_VALUE_TEX_FILTER_MODE = 23,
    PREF_VALUE_VOL_BACKGROUND = 24,
    PREF_VALUE_VOL_DIALOG = 25,
    PREF_VALUE_VOL_EFFECT = 26,
    PREF_VALUE_VOL_MUSIC = 27,
    PREF_VALUE_VOL_UI = 28,
    PREF_VALUE_VOTE = 29,
    PREF_VALUE_WINDOW_POS_X = 30,
    PREF_VALUE_WINDOW_POS_Y = 31,
    PREF_VALUE_WINDOW_SIZE_X = 32,
    PREF_VALUE_WINDOW_SIZE_Y = 33,
    PREF_VALUE_SEALED_SEED = 34,
    PREF_VALUE_SEALED_COUNT = 35,
    PREF_VALUE_CAMERA_FOV = 36,
    PREF_VALUE_CAMERA_ROTATION_SPEED = 37,
    PREF_VALUE_SCREEN_BORDERLESS = 38,
    PREF_VALUE_VOL_MASTER = 39,
    PREF_VALUE_CLOCK_MODE = 40,
};

// A window preference. Against the frame system's position record: x1 is the
// left offset, x2 the right, y1 the upper edge's offset and y2 the lower's.
const unsigned PREF_WINDOW_VISIBLE = 0x1;
const unsigned PREF_WINDOW_PLACED = 0x2;      // frame anchor 0x1, set in every default record
const unsigned PREF_WINDOW_ANCHOR_X1 = 0x4;   // frame anchor left
const unsigned PREF_WINDOW_ANCHOR_Y1 = 0x8;   // frame anchor top
const unsigned PREF_WINDOW_ANCHOR_X2 = 0x10;  // frame anchor right
const unsigned PREF_WINDOW_ANCHOR_Y2 = 0x20;  // frame anchor bottom

struct PrefWindow {
    uint32_t flags;
    float x1;
    float y1;
    float x2;
    float y2;
};

// What the graphics device suggests for its quality settings.
struct PrefGraphicsDefaults {
    uint32_t capable;      // the device could run everything (not a preference)
    uint32_t postProcess;  // flag PREF_FLAG_POST_PROCESS
    uint32_t reflections;  // enum PREF_ENUM_REFLECTIONS
    uint32_t shadowQuality;
    uint32_t terrainQuality;
    uint32_t textureDetail;  // value PREF_VALUE_TEXTURE_LOD
};

// --- life cycle

// Loads the defaults, then the local file (not with "prefresetlocal" on the
// command line). Later calls do nothing.
void PrefInit();
// Writes every location with unsaved changes at once (account and character
// blobs to the senders, the local file) and ends the store; PrefInit may
// start it again. The quit handler calls it while the services can still be
// reached, so that no change waiting for its timer is lost.
void PrefShutdown();
// Account and character defaults again, before a new account's blob arrives.
void PrefResetAll();
// A blob from the services; data may be null only with 0 bytes.
void PrefSetAccountData(unsigned bytes, const void* data);
void PrefSetCharacterData(unsigned bytes, const void* data);
// Writes the local file now if it has unsaved changes (not during playback).
void PrefFlushLocal();

// The senders of the blobs and the account's territory, which the network
// client and the character client install once they exist. Without a sender
// a flushed blob is dropped (the location counts as saved all the same); an
// account without a territory reads as territory 7 (none).
struct PrefNetHooks {
    void (*sendAccountData)(unsigned bytes, const void* data);    // at most PREF_ACCOUNT_BLOB_MAX bytes
    void (*sendCharacterData)(unsigned bytes, const void* data);  // at most PREF_CHARACTER_BLOB_MAX bytes
    unsigned (*getAccountTerritory)();
};
const unsigned PREF_ACCOUNT_BLOB_MAX = 2048;
const unsigned PREF_CHARACTER_BLOB_MAX = 256;
// Null removes them.
void PrefSetNetHooks(const PrefNetHooks* hooks);

// --- enumerated preferences: the store keeps the position in the value table

int PrefGetEnum(unsigned pref);
unsigned PrefGetEnumIndex(unsigned pref);
// A value the table lacks selects position 0.
void PrefSetEnum(unsigned pref, int value);

// --- flags: any non-zero word is set

unsigned PrefGetFlag(unsigned pref);
// Nothing happens when the truth value stays (5 over 1 keeps 1).
void PrefSetFlag(unsigned pref, unsigned word);
// The text filter 0 (off) to 3; 3 in the territories that require it.
unsigned PrefGetFilterLevel();
void PrefSetFilterLevel(unsigned level);

// --- strings (no broadcast)

const wchar_t* PrefGetString(unsigned pref);
// Cut to PREF_STRING_CHARS - 1 characters, and to PREF_BLOB_STRING_CHARS for
// the strings kept in blobs.
void PrefSetString(unsigned pref, const wchar_t text[]);
const unsigned PREF_BLOB_STRING_CHARS = 254;  // a blob counts characters and terminator in a byte

// --- values

unsigned PrefGetValue(unsigned pref);
// A value outside the range of a row with PREF_VALUE_CHECK_ON_SET is a fatal
// error (logged first); other rows clamp silently. Always broadcast.
void PrefSetValue(unsigned pref, unsigned value);

// --- key bindings (no broadcast of their own: the frame system's remap message)

const unsigned* PrefGetKeys();
void PrefSetKeys(unsigned count, const unsigned table[]);

// --- windows

void PrefGetWindow(unsigned pref, PrefWindow* window);
void PrefSetWindow(unsigned pref, const PrefWindow& window);
void PrefSetWindowVisible(unsigned pref, bool visible);
bool PrefWindowIsVisible(unsigned pref);
bool PrefWindowIsDefault(unsigned pref);
void PrefResetWindow(unsigned pref);
// Flags equal and each coordinate equal when rounded to a whole number.
bool PrefWindowEqual(const PrefWindow& a, const PrefWindow& b);
// The stored record with the anchors and coordinates of a frame position (the
// visibility kept); nothing is stored.
void PrefWindowApplyPlacement(unsigned pref, const FramePosition& position, PrefWindow* window);
void PrefWindowGetPlacement(const PrefWindow& window, FramePosition* position);

// --- graphics

// From adapter 0's description, or (fromCurrentMode) from the device's
// metrics of its current mode.
void PrefGetGraphicsDefaults(bool fromCurrentMode, PrefGraphicsDefaults* defaults);
