// What the game UI's files share among themselves.
#pragma once

#include "engine/gr/grdevice.h"
#include "qm/ui/uihooks.h"

// Calls a hook when it is installed.
#define UI_HOOK(name, ...)                      \
    do {                                        \
        if (UiGetHooks().name)                  \
            UiGetHooks().name(__VA_ARGS__);     \
    } while (0)
// A hook's answer, or the default without the hook.
#define UI_HOOK_OR(def, name, ...) (UiGetHooks().name ? UiGetHooks().name(__VA_ARGS__) : (def))

const wchar_t UI_PRODUCT_NAME[] = L"Quillmoor";

// The display mode table of the device's adapter: the distinct refresh rates
// of each size and colour depth.
struct UiModeKey {
    unsigned width;
    unsigned height;
    unsigned colorBits;
};
class CUiModeTable;
CUiModeTable* UiModeTableCreate();
void UiModeTableDestroy(CUiModeTable* table);
void UiModeTableAdd(CUiModeTable* table, const UiModeKey& key, unsigned refresh);
// The refresh rates of a mode, ascending; null when the adapter lacks it.
const unsigned* UiModeTableFind(const CUiModeTable* table, const UiModeKey& key, unsigned* count);

// Chooses the display mode and creates the device; false when none validates.
bool UiCreateDevice(HGrDevice* device, bool safe);
// Whether a graphics chip is on the list that warns at every start, or on the
// one that warns when the device is new.
bool UiChipWarnsAlways(unsigned vendor, unsigned deviceId);
bool UiChipWarnsWhenNew(unsigned vendor, unsigned deviceId);

// The district counts of the UI context.
void DistrictCountsInit();
void DistrictCountsDestroy();

// The game frame's title text (the account's e-mail, then its name).
const wchar_t* UiGameGetTitleText();
