// The options pages' shared procedure, their children and the settings kept
// by modules reached through hooks.
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/dialog/dlgoptint.h"

namespace {

// Routes frame messages to options page objects, builds the controls those pages share, and
// reaches settings owned elsewhere through a replaceable table of hooks. A page object lives in
// its frame's param slot from create to destroy; in between, the procedure looks it up there and
// turns messages into layout, measure and notify calls. Child size changes are gathered behind a
// pending flag and a zero-delay timer, so several in a row cost one rebuild. A null hook means
// that the getters read the plain preference and the setters do nothing.
DlgOptHooks s_hooks;

}  // namespace

void DlgOptSetHooks(const DlgOptHooks* hooks) {
    // The table is copied, so the caller need not keep its own struct. Null puts a
    // value-initialised table in place.
    s_hooks = hooks ? *hooks : DlgOptHooks{};
}

const DlgOptHooks& DlgOptGetHooks() {
    return s_hooks;
}

// --- the page object

void CDlgOptPage::Rebuild() {
    // Cleared first, because BuildLayout adds its entries to m_layout and would otherwise add to
    // the previous set.
    m_layout.Clear();
    BuildLayout();
    FrameInvalidateLayout(m_frameId);
    FrameContentSizeChanged(m_frameId);
}

void CDlgOptPage::OnSizeChanged(unsigned childCode) {
    // Codes at or above the page's limit are ignored, so a limit of 0 turns this off. While a
    // rebuild is pending, further changes are dropped, since the one timer covers them.
    if (childCode >= RelayoutLimit() || m_relayoutPending)
        return;
    m_relayoutPending = true;
    FrameSetTimer(m_frameId, 0, 0);
}

int DlgOptPageProcBase(const FrameMsgHdr* hdr, void* p1, void* p2, CDlgOptPage* (*make)(FrameId)) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE: {
        // The base handles creation first and its result is what the caller gets. The param slot
        // must still be empty afterwards, because it is about to hold the page.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        CDlgOptPage* page = make(hdr->frameId);
        *hdr->param = (uintptr_t)(CtlInstance*)page;
        // The pointer is stored as a CtlInstance*; the assertion checks that reading it back
        // yields the same page.
        ASSERT_TEXT(CtlInstance::Ptr(*hdr) == page, "Ptr(hdr) == ptr");
        // OnCreate makes the children that BuildLayout then places by code, so the order matters.
        // p1 points at the creation parameter and is not the parameter itself.
        page->OnCreate(*(const uintptr_t*)p1);
        page->BuildLayout();
        FrameRegisterBroadcast(hdr->frameId, FRAME_MSG_UI_SCALE);
        return result;
    }
    case FRAME_MSG_DESTROY: {
        CDlgOptPage* page = CtlInstance::Ptr<CDlgOptPage>(*hdr);
        // Destructor and ExeHeapFree are separate steps, so make must return memory from that
        // heap. The slot is zeroed before the base runs, and a message arriving after that takes
        // the no-page path below.
        page->~CDlgOptPage();
        ExeHeapFree(page);
        *hdr->param = 0;
        return FrameCallBaseProc(hdr, p1, p2);
    }
    default: break;
    }
    ASSERT_TEXT(hdr->param == nullptr || *hdr->param != 0, "hdr.param == NULL || *hdr.param != NULL");
    // With no page in the slot, as before creation finishes or after destruction, messages go
    // straight to the base.
    if (!hdr->param || !*hdr->param)
        return FrameCallBaseProc(hdr, p1, p2);
    CDlgOptPage* page = CtlInstance::Ptr<CDlgOptPage>(*hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify& notify = *(const FrameMsgNotify*)p1;
        if (notify.notifyId == FRAME_NOTIFY_SIZE_CHANGED)
            page->OnSizeChanged(notify.childId);
        else
            page->OnChildNotify(notify);
        break;
    }
    case FRAME_MSG_LAYOUT:
        // A page that returns true from OnMessage takes over the layout: neither m_layout nor the
        // base handles the message.
        if (page->OnMessage(*hdr, p1, p2))
            return 0;
        page->m_layout.Layout(((const FrameMsgLayout*)p1)->client);
        break;
    case FRAME_MSG_MEASURE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        const FrameMsgMeasure* measure = (const FrameMsgMeasure*)p1;
        const FrameVec2 size = page->m_layout.Measure({measure->innerWidth, measure->innerHeight});
        // An empty layout measuring 0 by 0 leaves the base's result alone; a size in either
        // direction replaces it.
        if (size.x || size.y)
            *measure->result = size;
        return result;
    }
    case FRAME_MSG_TIMER:
        // The flag is cleared before Rebuild, so a size change raised during the rebuild can
        // schedule another pass.
        page->m_relayoutPending = false;
        page->Rebuild();
        return 0;
    // A layout can hold distances taken from the font height, so a scale change needs it built
    // anew.
    case FRAME_MSG_UI_SCALE: page->Rebuild(); break;
    default:
        if (page->OnMessage(*hdr, p1, p2))
            return 0;
        break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// --- children

FrameId DlgCreateText(FrameId parent, unsigned code, unsigned style, unsigned textId, const wchar_t name[]) {
    // Text id 0 creates the control without text: nothing is encoded and the creation parameter is
    // null.
    const wchar_t* coded = textId ? TextEncodeId(textId) : nullptr;
    return FrameCreate(parent, style, code, CtlTextProc, (uintptr_t)coded, name);
}

FrameId DlgCreateLabel(FrameId parent, unsigned code, unsigned textId, const wchar_t name[]) {
    const FrameId label = DlgCreateText(parent, code, CTLTEXT_STYLE_VCENTRE, textId, name);
    const uint32_t colour = DLG_LABEL_COLOUR;
    // The colour is passed as the address of a local, so the control has to take the value during
    // this call.
    FrameSendMsg(label, CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
    return label;
}

FrameId DlgCreateBox(FrameId parent, unsigned code, unsigned style, unsigned textId, const wchar_t name[]) {
    return FrameCreate(parent, style | CTL_BTN_STYLE_CHECK, code, UiCtlBtnProc, (uintptr_t)TextEncodeId(textId),
                       name);
}

FrameId DlgCreateList(FrameId parent, unsigned code, const wchar_t name[]) {
    return FrameCreate(parent, CTL_STYLE_TABSTOP, code, UiCtlDropListProc, 0, name);
}

FrameId DlgCreateSlider(FrameId parent, unsigned code, unsigned style, int min, int max, const wchar_t name[]) {
    const CtlSliderRange range = {min, max};
    const FrameId slider = FrameCreate(parent, style, code, UiCtlSliderProc, (uintptr_t)&range, name);
    // The range is given twice, as creation parameter and by message, both times as the address of
    // a local that ends with this function.
    FrameSendMsg(slider, CTL_SLIDER_MSG_SET_RANGE, (void*)&range, nullptr);
    return slider;
}

FrameId DlgCreateButton(FrameId parent, unsigned code, unsigned style, unsigned textId, const wchar_t name[]) {
    return FrameCreate(parent, style, code, UiCtlBtnProc, (uintptr_t)TextEncodeId(textId), name);
}

bool DlgIsChecked(FrameId box) {
    return FrameAsk<unsigned>(box, CTL_BTN_MSG_GET_CHECKED) != 0;
}

void DlgSetChecked(FrameId box, bool checked) {
    CtlBtnSetChecked(box, checked);
}

unsigned DlgListGetSelection(FrameId list) {
    ASSERT_TEXT(list, "list");
    return CtlDropListGetSelection(list);
}

int DlgSliderGetValue(FrameId slider) {
    return FrameAsk<int>(slider, CTL_SLIDER_MSG_GET_VALUE);
}

void DlgDropListAddItems(FrameId list, unsigned count, const DlgDropListPair pairs[]) {
    ASSERT_TEXT(list, "list");
    // Each value is stored as its item's data, which is what DlgDropListSelectByValue searches.
    for (unsigned i = 0; i < count; ++i)
        CtlDropListAddItem(list, TextEncodeId(pairs[i].textId), pairs[i].value);
}

bool DlgDropListSelectByValue(FrameId list, uint32_t value) {
    ASSERT_TEXT(list, "list");
    const unsigned count = CtlDropListGetCount(list);
    for (unsigned i = 0; i < count; ++i) {
        // The first match wins when values repeat. Without a match the selection stays as it was
        // and the caller gets false.
        if (CtlDropListGetItemData(list, i) == value) {
            CtlDropListSetSelection(list, i);
            return true;
        }
    }
    return false;
}

// --- settings of other modules

unsigned DlgMapPrefGet(unsigned pref) {
    // An installed hook answers for every pref; the switch runs only without one and knows three
    // settings.
    if (s_hooks.mapPrefGet)
        return s_hooks.mapPrefGet(pref);
    switch (pref) {
    case DLG_MAP_REFLECTIONS: return (unsigned)PrefGetEnum(PREF_ENUM_REFLECTIONS);
    case DLG_MAP_TERRAIN_QUALITY: return (unsigned)PrefGetEnum(PREF_ENUM_TERRAIN_QUALITY);
    case DLG_MAP_NO_LOD: return PrefGetFlag(PREF_FLAG_NO_LOD);
    default: ASSERT_TEXT(false, "No valid case for switch variable 'pref'"); return 0;
    }
}

void DlgMapPrefSet(unsigned pref, unsigned value) {
    // Without a hook nothing is written, not even the preference.
    if (s_hooks.mapPrefSet)
        s_hooks.mapPrefSet(pref, value);
}

void DlgMapApplyTerrainPrefs() {
    if (s_hooks.mapApplyTerrainPrefs)
        s_hooks.mapApplyTerrainPrefs();
}

unsigned DlgAvPrefGet(unsigned pref) {
    if (s_hooks.avPrefGet)
        return s_hooks.avPrefGet(pref);
    // The fallback knows shadow quality only, so any other pref needs the hook.
    ASSERT_TEXT(pref == DLG_AV_SHADOW_QUALITY, "pref == AV_PREF_SHADOW_QUALITY");
    return (unsigned)PrefGetEnum(PREF_ENUM_SHADOW_QUALITY);
}

void DlgAvPrefSet(unsigned pref, unsigned value) {
    if (s_hooks.avPrefSet)
        s_hooks.avPrefSet(pref, value);
}
