// What the options pages share: the page object with its layout and the
// deferred re-layout, the procedure that runs it, the children they make and
// the settings that live in modules reached through hooks.
#pragma once

#include <new>

#include "base/os/win32/core/exeheap.h"
#include "engine/controls/ctlinstance.h"
#include "qm/ui/dialog/dlgopt.h"

const uint32_t DLG_LABEL_COLOUR = 0xffffeab8;

// A page: an engine control instance in the frame's param slot. The page
// builds its children on create and its layout after that; a child's size
// change below the page's limit asks for one rebuild on a zero-delay timer.
class CDlgOptPage : public CtlInstance {
public:
    explicit CDlgOptPage(FrameId frameId) : CtlInstance(frameId) {}
    virtual void OnCreate(uintptr_t createParam) = 0;
    virtual void BuildLayout() = 0;
    virtual void OnChildNotify(const FrameMsgNotify& notify) = 0;
    // Other messages; true ends them.
    virtual bool OnMessage(const FrameMsgHdr& hdr, void* p1, void* p2) {
        (void)hdr, (void)p1, (void)p2;
        return false;
    }
    // Children below this code report size changes.
    virtual unsigned RelayoutLimit() const = 0;

    void Rebuild();
    void OnSizeChanged(unsigned childCode);
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }

    bool m_relayoutPending = false;
};

int DlgOptPageProcBase(const FrameMsgHdr* hdr, void* p1, void* p2, CDlgOptPage* (*make)(FrameId));

template <class T>
int DlgOptPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return DlgOptPageProcBase(hdr, p1, p2, [](FrameId id) -> CDlgOptPage* {
        return new (ExeHeapAlloc(sizeof(T), 0, "qm\\ui\\dialog\\dlgoptint.h", __LINE__)) T(id);
    });
}

// Children of the pages.
FrameId DlgCreateText(FrameId parent, unsigned code, unsigned style, unsigned textId, const wchar_t name[]);
FrameId DlgCreateLabel(FrameId parent, unsigned code, unsigned textId, const wchar_t name[]);  // coloured
FrameId DlgCreateBox(FrameId parent, unsigned code, unsigned style, unsigned textId, const wchar_t name[]);
FrameId DlgCreateList(FrameId parent, unsigned code, const wchar_t name[]);
FrameId DlgCreateSlider(FrameId parent, unsigned code, unsigned style, int min, int max, const wchar_t name[]);
FrameId DlgCreateButton(FrameId parent, unsigned code, unsigned style, unsigned textId, const wchar_t name[]);
bool DlgIsChecked(FrameId box);
void DlgSetChecked(FrameId box, bool checked);
unsigned DlgListGetSelection(FrameId list);
int DlgSliderGetValue(FrameId slider);

// Settings of the map, the agent view and the camera (through the hooks,
// else the preferences that store them).
enum : unsigned {
    DLG_MAP_REFLECTIONS = 1,
    DLG_MAP_TERRAIN_QUALITY = 2,
    DLG_MAP_NO_LOD = 3,
    DLG_AV_SHADOW_QUALITY = 0,
};
unsigned DlgMapPrefGet(unsigned pref);
void DlgMapPrefSet(unsigned pref, unsigned value);
void DlgMapApplyTerrainPrefs();
unsigned DlgAvPrefGet(unsigned pref);
void DlgAvPrefSet(unsigned pref, unsigned value);
const DlgOptHooks& DlgOptGetHooks();
