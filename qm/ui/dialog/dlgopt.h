// The options dialog: a game dialog with five pages (General, Graphics,
// Sound, Keys, Customize). It has no OK or Cancel: every control writes its
// preference and the live setting at once; only a new full-screen mode waits
// 15 seconds for the player to keep it. The UI's root opens it through its
// options hook (UiHooks::optionsProc = DlgOptionsProc).
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"

// Styles of the dialog frame.
const unsigned DLG_OPTIONS_STYLE_OUTSIDE_GAME = 0x1000;  // Keys and Customize are disabled
const unsigned DLG_OPTIONS_STYLE_CUSTOMIZE = 0x2000;     // opens on the Customize page

// Pages: the tab control's page codes.
enum : unsigned {
    DLG_OPTIONS_PAGE_GENERAL = 0,
    DLG_OPTIONS_PAGE_GRAPHICS = 1,
    DLG_OPTIONS_PAGE_SOUND = 2,
    DLG_OPTIONS_PAGE_KEYS = 3,
    DLG_OPTIONS_PAGE_CUSTOMIZE = 4,
    DLG_OPTIONS_PAGES = 5,
};
enum : unsigned {
    DLG_OPTIONS_CHILD_HEADER = 0,
    DLG_OPTIONS_CHILD_TABS = 1,
};

// Broadcast when the selected page changes: UI_MSG_PLACEMENT_SHOW (uictlplace.h)
// with u32 1 while Customize is shown (the placement frames show), else 0.
// Broadcast by the General page after the chat filter changed: u32* level.
const unsigned UI_MSG_FILTER_LEVEL_CHANGED = 0x1000013d;
// Broadcast by the Customize page with a zeroed DlgCustomizeRequest: the game
// view fills in its windows.
const unsigned UI_MSG_CUSTOMIZE_REQUEST = 0x10000169;
struct DlgCustomizeRequest {
    FrameId parent;  // where the windows and the placement frames live
    uint32_t count;
    const uint32_t* childCodes;
    const uint32_t* flags;  // bit 0: no check box for the window
    const uint32_t* windowPrefs;
    uint32_t firstFreeCode;  // for the placement frames
};
const uint32_t DLG_CUSTOMIZE_NO_BOX = 0x1;

// What the pages call of modules that are not in the tree yet (the map's and
// the agent view's detail settings, the game camera, key names). A null
// entry is skipped; a null getter answers from the preference that stores
// the setting.
struct DlgOptHooks {
    unsigned (*mapPrefGet)(unsigned pref);  // 1 reflections, 2 terrain quality, 3 no LOD
    void (*mapPrefSet)(unsigned pref, unsigned value);
    void (*mapApplyTerrainPrefs)();
    unsigned (*avPrefGet)(unsigned pref);  // 0 shadow quality
    void (*avPrefSet)(unsigned pref, unsigned value);
    void (*camSetFovDegrees)(float degrees);
    void (*camSetRotationSpeed)(float speed);
    // Coded text: an action's (128-297) description. Names of keys and
    // actions come through the UI's hooks (UiHooks::keyGetName).
    const wchar_t* (*keyGetInfo)(unsigned action);
};
// Null removes them; the table is copied.
void DlgOptSetHooks(const DlgOptHooks* hooks);

int DlgOptionsProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The page remembered for the next opening (0 at start).
unsigned DlgOptionsGetLastPage();
void DlgOptionsSetLastPage(unsigned page);
// Stores the dialog's place in a window preference (69 in the game, 70 outside).
void DlgOptionsSaveWindow(FrameId dialog, unsigned pref);

int DlgOptGeneralProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int DlgOptGrProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int DlgOptGrAdvProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int DlgOptSoundProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int DlgCustomizeProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int DlgCustomizeListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int DlgKeyProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int DlgKeyCaptureProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Gamma: the advanced panel's slider (0..1000) against the device's 16.16
// gamma (0.5..3.5). A metric of 0 is gamma 1.0. A slider value read back
// from its own metric is the same value.
const unsigned DLG_GAMMA_SLIDER_MAX = 1000;
const unsigned DLG_GAMMA_SLIDER_DEFAULT = 166;  // gamma 1.0
int DlgOptGammaToMetric(unsigned slider);
unsigned DlgOptGammaFromMetric(int metric);

// The drop lists of fixed entries: {text id, item data} pairs.
struct DlgDropListPair {
    unsigned textId;
    uint32_t value;
};
void DlgDropListAddItems(FrameId list, unsigned count, const DlgDropListPair pairs[]);
// Selects the first entry holding the value; false (nothing changed) when none does.
bool DlgDropListSelectByValue(FrameId list, uint32_t value);
