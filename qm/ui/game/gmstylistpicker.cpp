// The stylist's pickers: a scrolling view whose page is a row of small
// dolls, each showing the base appearance with one value of the picker's
// slot; the marked doll on a light ground in a gold border. The dolls fade
// in together after each refresh.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmdraw.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/controls/uilistrow.h"
#include "qm/ui/game/gmdoll.h"
#include "qm/ui/game/gmstylist.h"

namespace {

// Two control classes share the work: CGmStylistIcon is one cell holding a doll, CGmStylistPicker
// owns the scrolling list of cells. The parent drives the picker by messages. SLOT only stores a
// number and HIGHEST makes bare cells, so a BASE (or SCROLL) has to follow before the dolls show
// the right look. A click travels from doll to cell, through list and view to the picker, and on
// to the parent; the mark moves only when the parent answers with SELECT. One timer and one fade
// value serve the whole row.
const unsigned ICON_MSG_SELECTED = 84;
const unsigned CHILD_ICONS = 0, ICON_CHILD_DOLL = 0;
const unsigned VIEW_STYLE = CTL_VIEW_STYLE_SCROLL_ON_BOTTOM | CTL_VIEW_STYLE_ALIGN_BOTTOM | FRAME_STYLE_FILL;
const unsigned ICON_STYLE = DOLL_STYLE_BACKGROUND | FRAME_STYLE_NORMALISED;
// The marked doll's border grows past its rectangle; the others' lies on it, the doll inside.
const unsigned ART_SELECTED = 257163, ART_UNSELECTED = 144524;
// Each state of the border has its own layer, so a change of mark draws in one and leaves the
// other without art.
const unsigned LAYER_SELECTED = 8, LAYER_UNSELECTED = 9;
// (92 - 84) / 2 = 4 on each side of the doll.
const float BORDER_GROWTH = (GM_STYLIST_ICON_CELL - GM_STYLIST_ICON_SIZE) / 2;
const unsigned ICON_VIEW = 14, DOLL_VIEW_PRESET = 3;
const unsigned TIMER_FADE = 0;
// The interval asked of the timer, not the speed of the fade: that follows the seconds the timer
// reports.
const float FADE_STEP = 1.0f / 60;

// One cell of the row: it knows its value and whether it is marked, and passes clicks on its doll
// up with that value.
class CGmStylistIcon : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // The parameter points at the value Rebuild gave with the list item, so the cell's index
        // is the appearance value it stands for.
        m_index = (unsigned)*(const uintptr_t*)createParam;
        const FrameId doll = FrameCreate(m_frameId, ICON_STYLE, ICON_CHILD_DOLL, GmDollProc, 0, L"Doll");
        const uint32_t mouse[3] = {0, 0, ICON_VIEW};
        FrameSendMsg(doll, DOLL_MSG_MOUSE, (void*)mouse, nullptr);
        // Select sends the ground only on a change, so a new, unmarked cell has to send its first
        // one here.
        Background();
    }
    // The doll in the middle, the marked one's border around it on the room left.
    void OnLayout(void* p1) override {
        FrameSetRect(FrameGetChild(m_frameId, ICON_CHILD_DOLL), {BORDER_GROWTH, BORDER_GROWTH},
                     {GM_STYLIST_ICON_SIZE, GM_STYLIST_ICON_SIZE});
        (void)p1;
    }
    void OnMeasure(void* p1) override {
        *((const FrameMsgMeasure*)p1)->result = {GM_STYLIST_ICON_CELL, GM_STYLIST_ICON_CELL};
    }
    void OnBuildContent(void* p1) override {
        const FrameMsgBuildContent& b = *(const FrameMsgBuildContent*)p1;
        const FrameRect& f = b.frame;
        // The shift binds before the &, so this tests the layer's own bit. The border is added
        // only when its layer is being built again.
        if (m_selected && (b.invalidLayers & 1u << LAYER_SELECTED))
            FrameAddArtBorderThirds(m_frameId, f, UiArtPath(ART_SELECTED).path, {32, 32}, 7, 0, LAYER_SELECTED);
        if (!m_selected && (b.invalidLayers & 1u << LAYER_UNSELECTED))
            FrameAddArtBorderThirds(m_frameId,
                                    {f.x0 + BORDER_GROWTH, f.y0 + BORDER_GROWTH, f.x1 - BORDER_GROWTH, f.y1 - BORDER_GROWTH},
                                    UiArtPath(ART_UNSELECTED).path, {32, 32}, 7, 0, LAYER_UNSELECTED);
    }
    // Only button notifications of the doll that carry mouse data pass; the data is read after the
    // null check.
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId != ICON_CHILD_DOLL || n->notifyId != DOLL_NOTIFY_BUTTON || !n->notifyParam)
            return;
        const FrameMsgMouse& m = *(const FrameMsgMouse*)n->notifyParam;
        // Button 0 with the lowest state bit set counts as a choice; the other button events are
        // dropped here.
        if (m.button == 0 && (m.buttonState & 1))
            FrameNotify(m_frameId, GM_STYLIST_PICKER_NOTIFY_CHOSEN, m_index, nullptr);
    }
    void Select(bool selected) {
        // The same state again costs no redraw, so the picker may repeat a mark freely.
        if (selected == m_selected)
            return;
        m_selected = selected;
        // The doll's ground and the border both follow m_selected, so it is set first and both are
        // renewed together.
        Background();
        FrameInvalidateContent(m_frameId);
    }

private:
    void Background() {
        const uint32_t ground[2] = {m_selected ? GM_STYLIST_ICON_SELECTED : GM_STYLIST_ICON_BACKGROUND, 1};
        FrameSendMsg(FrameGetChild(m_frameId, ICON_CHILD_DOLL), DOLL_MSG_BACKGROUND, (void*)ground, nullptr);
    }

    unsigned m_index = 0;
    bool m_selected = false;
};

int GmStylistIconProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO)
        return UiCtlAnswerClass(p1, CtlDefProc, 0);
    // The number 84 is also GM_STYLIST_PICKER_MSG_BASE. The two do not meet, because this
    // procedure serves the cells and the other the picker.
    if (hdr->msgId == ICON_MSG_SELECTED) {
        UiCtlInstance::Ptr<CGmStylistIcon>(*hdr)->Select(p1 != nullptr);
        return 0;
    }
    return UiCtlInstanceProc<CGmStylistIcon>(hdr, p1, p2);
}

// Keeps the base, slot, highest value and marked value, and applies them to the cells; it holds no
// doll frames itself but looks them up in the list by value.
class CGmStylistPicker : public CUiCtl {
public:
    void OnCreate(void*) override {
        // The view's page is a frame list. The cells are items of that list, hence two levels
        // below the picker.
        const CtlViewChild page = {0, CtlFrameListProc, 0};
        const FrameId view = FrameCreate(m_frameId, VIEW_STYLE, CHILD_ICONS, UiCtlViewProc, (uintptr_t)&page, L"Icons");
        // One scroll step moves by one whole cell.
        CtlViewSetScrollStep(view, (int)GM_STYLIST_ICON_CELL);
        const FrameId list = CtlViewGetPage(view);
        FrameSendMsg(list, CTL_FRAMELIST_MSG_SET_LAYOUT, (void*)UiListLayoutRow, nullptr);
        FrameSendMsg(list, CTL_FRAMELIST_MSG_SET_MEASURE, (void*)UiListMeasureRow, nullptr);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // The row's items speak through the list and the view.
        if (n->childId != CHILD_ICONS || n->notifyId != FRAME_NOTIFY_EX || !n->notifyParam)
            return;
        // The outer notification wraps the cell's own one, whose parameter is the value of the
        // doll clicked.
        const FrameMsgNotify& item = *(const FrameMsgNotify*)n->notifyParam;
        if (item.notifyId != GM_STYLIST_PICKER_NOTIFY_CHOSEN)
            return;
        // Equality is allowed because m_iconCount is the highest value: with 4, the values 0 to 4
        // are good.
        ASSERT_TEXT(m_iconCount >= 0 && item.notifyParam <= (uintptr_t)m_iconCount, "index <= m_iconCount");
        // The mark is not moved here. The parent decides on the value and sends
        // GM_STYLIST_PICKER_MSG_SELECT back.
        FrameNotify(m_frameId, GM_STYLIST_PICKER_NOTIFY_CHOSEN, item.notifyParam, nullptr);
    }
    void OnTimer(const FrameMsgTimer* t) override {
        if (t->code != TIMER_FADE)
            return;
        const bool going = GmStylistFadeStep(&m_fade, t->seconds);
        // The opacity goes out before the timer is looked at, so the last step still delivers the
        // exact target.
        ForIcons([&](FrameId doll, unsigned) { FrameSendMsg(doll, DOLL_MSG_OPACITY, &m_fade.current, nullptr); });
        // The timer is set anew for each step; leaving it unset is what ends the fade.
        if (going)
            FrameSetTimer(m_frameId, TIMER_FADE, FADE_STEP);
    }

    void Message(unsigned msgId, uintptr_t value) {
        switch (msgId) {
        case GM_STYLIST_PICKER_MSG_BASE:
            m_base = (uint32_t)value;
            Refresh();
            break;
        case GM_STYLIST_PICKER_MSG_SELECT: {
            // The old cell is unmarked before the new one is marked, so choosing the same value
            // twice still ends with it marked.
            const FrameId list = List();
            if (const FrameId old = CtlFrameListGetItemFrameId(list, m_selected))
                FrameSendMsg(old, ICON_MSG_SELECTED, nullptr, nullptr);
            // Stored even if no cell has this value; a later Rebuild marks the cell once it
            // exists.
            m_selected = (unsigned)value;
            if (const FrameId now = CtlFrameListGetItemFrameId(list, m_selected))
                FrameSendMsg(now, ICON_MSG_SELECTED, (void*)1, nullptr);
            break;
        }
        case GM_STYLIST_PICKER_MSG_HIGHEST: Rebuild((int)value); break;
        // The dolls keep their look until the next Refresh, so the slot should be sent before the
        // base.
        case GM_STYLIST_PICKER_MSG_SLOT: m_slot = (unsigned)value; break;
        case GM_STYLIST_PICKER_MSG_SCROLL: {
            // Scrolling also dresses the dolls again and starts their fade from clear.
            Refresh();
            const FrameId view = FrameGetChild(m_frameId, CHILD_ICONS);
            if (const FrameId icon = CtlFrameListGetItemFrameId(List(), m_selected)) {
                // The icon's place in the list is its place in the view's content.
                FrameVec2 at = {0, 0}, size = {0, 0};
                FrameGetGeometry(icon, &at, &size, nullptr, nullptr);
                CtlViewEnsureVisible(view, {at.x, at.y, at.x + size.x, at.y + size.y});
            }
            break;
        }
        default: break;
        }
    }

private:
    FrameId List() const { return CtlViewGetPage(FrameGetChild(m_frameId, CHILD_ICONS)); }
    // Calls f with the doll and value of each cell present, from 0 up to and including the
    // highest. With -1 the loop does not run.
    template <class F>
    void ForIcons(F f) const {
        for (int b = 0; b <= m_iconCount; ++b)
            if (const FrameId icon = CtlFrameListGetItemFrameId(List(), (unsigned)b))
                f(FrameGetChild(icon, ICON_CHILD_DOLL), (unsigned)b);
    }
    void Rebuild(int highest) {
        // An unchanged range keeps its cells, their mark and the scroll position; a new base alone
        // then changes their look.
        if (highest == m_iconCount)
            return;
        const FrameId list = List();
        FrameSendMsg(list, CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
        m_iconCount = highest < 0 ? -1 : highest;
        // One cell more than the highest value: 4 makes the five cells 0 to 4.
        for (int b = 0; b <= m_iconCount; ++b)
            CtlFrameListAddItem(list, {DOLL_STYLE_BACKGROUND | FRAME_STYLE_NORMALISED, (unsigned)b, GmStylistIconProc,
                                       (uintptr_t)b});
        // New cells start unmarked, so the kept selection is marked again here.
        if (const FrameId now = CtlFrameListGetItemFrameId(list, m_selected))
            FrameSendMsg(now, ICON_MSG_SELECTED, (void*)1, nullptr);
    }
    void Refresh() {
        const float clear = 0;
        const uint32_t view[2] = {DOLL_VIEW_PRESET, 1};
        // The look is set while the doll is made clear, and the timer then brings the row back
        // from 0.
        ForIcons([&](FrameId doll, unsigned b) {
            FrameSendMsg(doll, DOLL_MSG_APPEARANCE, (void*)(uintptr_t)GmStylistIconAppearance(m_base, m_slot, b), nullptr);
            FrameSendMsg(doll, DOLL_MSG_VIEW, (void*)view, nullptr);
            FrameSendMsg(doll, DOLL_MSG_OPACITY, (void*)&clear, nullptr);
        });
        // A refresh in the middle of a fade starts it over for the whole row.
        m_fade = {1, 0};
        FrameSetTimer(m_frameId, TIMER_FADE, FADE_STEP);
    }

    unsigned m_selected = 0;
    uint32_t m_base = 0;
    unsigned m_slot = 0;
    // Despite its name this is the highest value, not a count: 4 means five dolls, -1 none.
    int m_iconCount = -1;
    // Target and current are equal, which is a finished fade, until the first Refresh.
    GmStylistFade m_fade = {1, 1};
};

}  // namespace

int GmStylistPickerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO)
        return UiCtlAnswerClass(p1, CtlDefProc, 0);
    // The range test needs the picker's message codes to stay consecutive from BASE to SCROLL.
    if (hdr->msgId >= GM_STYLIST_PICKER_MSG_BASE && hdr->msgId <= GM_STYLIST_PICKER_MSG_SCROLL) {
        UiCtlInstance::Ptr<CGmStylistPicker>(*hdr)->Message(hdr->msgId, (uintptr_t)p1);
        return 0;
    }
    return UiCtlInstanceProc<CGmStylistPicker>(hdr, p1, p2);
}
