// Drop menus: a button and, while open, a pop-up list of entries beneath
// it. The owner fills the list when the menu says it opened (notification
// 6) and hears the chosen entry's id (notification 7).
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "qm/ui/controls/uictl.h"

// Create parameter of the menu: a pointer to this.
struct UiDropMenuCreate {
    FrameProc buttonProc;
    uintptr_t buttonParam;
};
// An entry (messages 70 and 71).
struct UiDropMenuItem {
    uint32_t id;
    FrameProc entryProc;  // null: UiCtlDropMenuEntryProc
    FrameProc iconProc;   // null: no icon
    uintptr_t iconParam;
    const wchar_t* coded;  // null: no text
};
enum : unsigned {
    UI_DROPMENU_MSG_ADD = 70,           // p1: const UiDropMenuItem*
    UI_DROPMENU_MSG_ADD_DISABLED = 71,  // p1: const UiDropMenuItem*
    UI_DROPMENU_MSG_ADD_FRAME = 72,     // p2: FrameProc or null (a separator line)
    UI_DROPMENU_MSG_GET_BUTTON = 73,    // p2: FrameId*
    UI_DROPMENU_MSG_REFILL = 74,
    UI_DROPMENU_MSG_SET_VALUE = 75,     // p1: the button's value
};
const unsigned UI_DROPMENU_NOTIFY_OPENED = 6;
const unsigned UI_DROPMENU_NOTIFY_CHOSEN = 7;  // param: the entry's id
const unsigned UI_DROPMENU_CHILD_BUTTON = 0;
const unsigned UI_DROPMENU_CHILD_LIST = 1;
int UiCtlDropMenuProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The toggle button that menu buttons derive from: it asks its class stack
// for fills 1 (open) or 2 (closed) on layer 0, 4 or 5 (the icon, with the
// value as the fill parameter) on layer 1 and 3 (hover) on layer 2.
enum : unsigned {
    UI_DROPMENU_BTN_MSG_HOT = 70,    // p1: bool
    UI_DROPMENU_BTN_MSG_VALUE = 71,  // p1: value
    UI_DROPMENU_BTN_MSG_OPEN = 72,   // p1: bool
};
enum : unsigned {
    UI_DROPMENU_FILL_OPEN = 1,
    UI_DROPMENU_FILL_CLOSED = 2,
    UI_DROPMENU_FILL_HOVER = 3,
    UI_DROPMENU_FILL_ICON_OPEN = 4,
    UI_DROPMENU_FILL_ICON_CLOSED = 5,
};
const unsigned UI_DROPMENU_BTN_STYLE_INERT = 0x1000;  // no mouse input, no background

class CUiCtlDropMenuButton : public CUiCtl {
public:
    void OnBuildContent(void* p1) override;
    void OnCreate(void* createParam) override;
    void OnMouseButton(void* p1) override;
    void OnMouseOver(void* p1) override;
    void OnMeasure(void* p1) override;
    void SetFlag(unsigned bit, bool on);
    void SetValue(uint32_t value);

    unsigned m_flags = 0;  // bit 0 hot, bit 1 open
    uint32_t m_value = 0;
};
int UiCtlDropMenuButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The default entry: an icon frame and a text, highlighted under the mouse.
int UiCtlDropMenuEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The default entry at least a line of the menu (16) high, for menus of text entries.
int UiCtlDropMenuLineEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
