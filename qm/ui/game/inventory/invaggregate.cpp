// The aggregate inventory window: the first four bags together, one bag
// panel each, stacked from the top in a scrolling view. With the account's
// flag preference 87 the panels run on as one continuous grid, without it
// each is a grid of its own with a gap below it. The panels are made anew
// whenever a bag comes, goes or changes size.
#include <algorithm>

#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlview.h"
#include "qm/item/cli/itemcli.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/inventory/inventory.h"

namespace {

const unsigned CHILD_VIEW = 0;
const unsigned VIEW_STYLE = 0x20080, PAGE_STYLE = 0;
const unsigned PANEL_STYLES_CONTINUOUS = 0x7000, PANEL_STYLES_APART = INV_BAG_STYLE_WIDE;
const unsigned PREF_CONTINUOUS = 87;
const int SCROLL_STEP = 2;
const float GAP = 4, EMPTY_CONTINUOUS = 1.0001f;
const FrameVec2 DEFAULT_SIZE = {240, 200};

// What makes the panels anew: a bag set, moved, removed or its slots changed.
const unsigned REBUILD_NOTIFICATIONS[] = {UI_MSG_ITEM_BAG_SET, 0x100000e3, UI_MSG_ITEM_BAG_REMOVED, 0x100000e6};

int AggregatePageProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The view's page: the bag panels, child code and parameter the bag slot.
class CAggregatePage : public CUiCtl {
public:
    void OnCreate(void*) override {
        for (unsigned msg : REBUILD_NOTIFICATIONS)
            FrameRegisterBroadcast(m_frameId, msg);
        Rebuild();
    }
    void Rebuild() {
        for (unsigned bag = 0; bag < AGGREGATE_BAGS; ++bag)
            if (const FrameId panel = FrameGetChild(m_frameId, bag))
                FrameDestroy(panel);
        m_continuous = PrefGetFlag(PREF_CONTINUOUS) != 0;
        unsigned shown = 0;
        for (unsigned bag = 0; bag < AGGREGATE_BAGS; ++bag)
            if (ItemCliGetBagSlotId(bag)) {
                FrameCreate(m_frameId, m_continuous ? PANEL_STYLES_CONTINUOUS : PANEL_STYLES_APART, bag, InvBagProc,
                            bag, L"Bag");
                ++shown;
            }
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
        LogPrintf(LOG_INFO, "InvAggregate: %u bags", shown);
    }
    // The panels from the top, each as tall as it measures.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        float top = l.client.y1;
        for (unsigned bag = 0; bag < AGGREGATE_BAGS; ++bag) {
            const FrameId panel = FrameGetChild(m_frameId, bag);
            if (!panel)
                continue;
            const float h = FrameMeasure(panel, {l.client.x1 - l.client.x0, 0}).y;
            FrameSetRect(panel, {l.client.x0, top - h}, {l.client.x1 - l.client.x0, h});
            top -= Room(h);
        }
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        FrameVec2 total = {0, 0};
        bool any = false;
        for (unsigned bag = 0; bag < AGGREGATE_BAGS; ++bag)
            if (const FrameId panel = FrameGetChild(m_frameId, bag)) {
                const FrameVec2 size = FrameMeasure(panel, {m.innerWidth, 0});
                total.x = std::max(total.x, size.x);
                total.y += Room(size.y);
                any = true;
            }
        if (any && !m_continuous)
            total.y -= GAP;
        *m.result = total;
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId < AGGREGATE_BAGS && n->notifyId == INV_BAG_NOTIFY_RESIZED)
            Rebuild();
    }

private:
    static const unsigned AGGREGATE_BAGS = 4;
    // The room a panel takes below the ones above it: apart, its height and
    // the gap; continuous, its height, and none for an empty one.
    float Room(float h) const {
        if (!m_continuous)
            return h + GAP;
        return h <= EMPTY_CONTINUOUS ? 0 : h;
    }

    bool m_continuous = false;
};

class CInvAggregate : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId view = FrameCreate(m_frameId, VIEW_STYLE, CHILD_VIEW, UiCtlViewProc, 0, L"View");
        CtlViewSetScrollStep(view, SCROLL_STEP);
        CtlViewCreatePage(view, {PAGE_STYLE, AggregatePageProc, 0});
        LogPrintf(LOG_INFO, "InvAggregate: opened");
    }
    void OnMeasure(void* p1) override { *((FrameMsgMeasure*)p1)->result = DEFAULT_SIZE; }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_VIEW), {0, 0}, {l.clientWidth, l.clientHeight});
    }
};

int AggregatePageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    default: break;
    }
    for (unsigned msg : REBUILD_NOTIFICATIONS)
        if (hdr->msgId == msg) {
            if (hdr->param && *hdr->param)
                UiCtlInstance::Ptr<CAggregatePage>(*hdr)->Rebuild();
            return 0;
        }
    return UiCtlInstanceProc<CAggregatePage>(hdr, p1, p2);
}

}  // namespace

int GmInvAggregateProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    default: break;
    }
    return UiCtlInstanceProc<CInvAggregate>(hdr, p1, p2);
}
