// The mission progress panel and its items: a bar (the game's mission bar)
// and a label per progress record. Records are read by id when announced
// and on every change; one that is gone by then is skipped with a log line.
#include "qm/ui/game/gmmissionprogress.h"

#include <algorithm>
#include <cmath>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlprogress.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/mission/cli/missionprogress.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlprogress.h"

namespace {

// Announcements and withdrawals go to the panel, which creates an item or fades it out; changes go
// straight to the items, and each rereads its own record. An item's child code is its progress id,
// so the panel finds an item by id without a lookup table.
const unsigned MSG_ADDED = UI_MSG_PROGRESS_ADDED, MSG_REMOVED = UI_MSG_PROGRESS_REMOVED, MSG_CHANGED = UI_MSG_PROGRESS_CHANGED;
const unsigned MSG_ORIENTATION = 70;
const unsigned CHILD_BAR = 0, CHILD_LABEL = 1;
const unsigned ITEM_STYLE = 0x100, BAR_STYLE = 0x80, LABEL_STYLE = 0x80300;
const unsigned MSG_BAR_STYLE = 82;
const unsigned MISSION_SMOOTHED = 467;
const float SMOOTHING_SECONDS = 0.5f;
const float FADE_IN = 0.2f, FADE_OUT = 0.4f;
const float BAR_THICK = 16, BAR_LONG = 150;
const unsigned ORIENTATIONS = 2;
const unsigned ITEM_ART = 143005, ITEM_ART_SIZE = 32;

// Shared by every panel and item. It is consulted at each read, so setting another source shows on
// a bar only at its next change.
GmMissionProgressSource s_source;

// The mission client's record, unless another source is set.
bool ReadMission(uint32_t id, GmProgressRecord* record) {
    const MissionCliProgress* r = MissionCliGetProgress(id);
    if (!r)
        return false;
    *record = {r->label, r->tip[0] ? r->tip : nullptr, r->style, r->rate, r->value, r->fillColour, r->borderColour};
    return true;
}

bool Read(uint32_t id, GmProgressRecord* record) {
    *record = {};
    // A set source replaces the mission client entirely: when it returns false there is no second
    // try with the client. The record was cleared first, so a source that fills in no label fails
    // here too.
    if ((s_source.get ? s_source.get(id, record) : ReadMission(id, record)) && record->label)
        return true;
    LogPrintf(LOG_ERROR, "GmMissionProgress: progress %u has no record (or no label): skipped", (unsigned)id);
    return false;
}

// A broadcast of at least four bytes passes a pointer to its payload, and a null one counts as 0.
// Otherwise the pointer argument itself holds the number.
uint32_t FirstWord(void* data) {
    if (FrameGetBroadcastBytes() >= sizeof(uint32_t))
        return data ? *(const uint32_t*)data : 0;
    return (uint32_t)(uintptr_t)data;
}

// The length has a floor of 150 and the thickness is fixed: a horizontal limit of 100 gives {150,
// 16}, one of 300 gives {300, 16}.
FrameVec2 BarSize(unsigned orientation, FrameVec2 limit) {
    return orientation == 0 ? FrameVec2{std::max(limit.x, BAR_LONG), BAR_THICK}
                            : FrameVec2{BAR_THICK, std::max(limit.y, BAR_LONG)};
}

class CGmProgressItem : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // createParam points to the word given to FrameCreate, here the progress id. It must be
        // stored before Update, which reads the record by it.
        m_id = (uint32_t)*(const uintptr_t*)createParam;
        const FrameId bar = FrameCreate(m_frameId, BAR_STYLE, CHILD_BAR, UiCtlProgressMissionProc, 0);
        FrameSetMouseFlags(bar, 0, ~0u);
        CtlSendMsg74Arg(bar, GM_PROGRESS_MAX);
        FrameCreate(m_frameId, LABEL_STYLE, CHILD_LABEL, CtlTextProc, 0);
        FrameRegisterBroadcast(m_frameId, MSG_CHANGED);
        // Decided once, at creation. Only a smoothed item registers for ticks; the others leave
        // movement between changes to the bar's own rate.
        m_smoothed = MissionCliGetMission() == MISSION_SMOOTHED;
        if (m_smoothed)
            FrameRegisterBroadcast(m_frameId, FRAME_MSG_TICK);
        Update(true);
    }
    void OnBuildContent(void* p1) override {
        const FrameMsgBuildContent& b = *(const FrameMsgBuildContent*)p1;
        if (!(b.invalidLayers & 1))
            return;
        wchar_t path[FILE_PSEUDO_PATH_CHARS];
        ArchiveFileIdToPath(ITEM_ART, path, FILE_PSEUDO_PATH_CHARS);
        FrameAddArtBorderThirds(m_frameId, b.frame, path, {ITEM_ART_SIZE, ITEM_ART_SIZE}, 7, 0, 0);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const FrameId bar = FrameGetChild(m_frameId, CHILD_BAR), label = FrameGetChild(m_frameId, CHILD_LABEL);
        float labelHeight = 0;
        // The label takes the bottom strip and the bar the rest above it: a client height of 36
        // with a label of 20 leaves the bar 16 at y 20. A vertical item shows no label, so its bar
        // fills the whole client area.
        if (m_orientation == 0 && label) {
            labelHeight = FrameMeasure(label, {l.clientWidth, 0}).y;
            FrameSetRect(label, {0, 0}, {l.clientWidth, labelHeight});
        }
        if (bar)
            FrameSetRect(bar, {0, labelHeight}, {l.clientWidth, l.clientHeight - labelHeight});
    }
    // This has to agree with OnLayout. Horizontally, a label 20 high at inner width 200 gives
    // {200, 36}; vertically, the item is 16 wide and as high as it is offered.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        if (m_orientation == 0) {
            const FrameId label = FrameGetChild(m_frameId, CHILD_LABEL);
            const float lh = label ? FrameMeasure(label, {m.innerWidth, 0}).y : 0;
            *m.result = {m.innerWidth, lh + BarSize(0, {m.innerWidth, 0}).y};
        } else {
            *m.result = {BarSize(1, {0, m.innerHeight}).x, m.innerHeight};
        }
    }
    void SetOrientation(unsigned orientation) {
        // The panel sends the orientation on every layout pass, so an unchanged one must stop
        // here, or each pass would invalidate the item again.
        if (orientation >= ORIENTATIONS || orientation == m_orientation)
            return;
        m_orientation = orientation;
        if (const FrameId label = FrameGetChild(m_frameId, CHILD_LABEL))
            FrameShow(label, orientation == 0);
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
    }
    // The broadcast reaches every item, whichever record changed, so each one filters by its own
    // id.
    void Changed(uint32_t id) {
        if (id == m_id)
            Update(true);
    }
    // Moves the shown value a step towards the target that Update last set, then passes it to the
    // bar. A step of 0 seconds leaves the spring as it was.
    void Tick(float seconds) {
        if (!m_smoothed)
            return;
        GmProgressSmooth(&m_spring, seconds, SMOOTHING_SECONDS);
        if (const FrameId bar = FrameGetChild(m_frameId, CHILD_BAR))
            CtlSendMsg72Arg(bar, GmProgressBarValue(m_spring.shown));
    }

private:
    void Update(bool withLabel) {
        GmProgressRecord r;
        // When the record is gone the item keeps its last label, value and colours; taking it away
        // is left to the withdrawal message.
        if (!Read(m_id, &r))
            return;
        if (const FrameId label = FrameGetChild(m_frameId, CHILD_LABEL); label && withLabel)
            CtlTextSetCodedText(label, r.label);
        const FrameId bar = FrameGetChild(m_frameId, CHILD_BAR);
        if (!bar)
            return;
        // A smoothed bar gets only a new target here, and the value sent is the one already shown,
        // so the bar does not jump. The spring starts at 0, so a new bar climbs from empty.
        if (m_smoothed) {
            m_spring.target = r.value;
            CtlSendMsg72Arg(bar, GmProgressBarValue(m_spring.shown));
        } else {
            CtlSendMsg72Arg(bar, GmProgressBarValue(r.value));
            // The rate is scaled like the value: 0.25 per second becomes 512 bar units per second.
            // An infinite or NaN rate is not passed on, which leaves the bar's earlier rate in
            // place.
            if (std::isfinite(r.rate))
                CtlProgressSetRate(bar, r.rate * GM_PROGRESS_MAX);
        }
        FrameSendMsg(bar, MSG_BAR_STYLE, (void*)(uintptr_t)r.style, nullptr);
        // The style travels inside the pointer argument, but the colours go by address. r is a
        // local, so the bar has to read them during the send.
        FrameSendMsg(bar, UI_CTL_PROGRESS_MISSION_MSG_FILL_COLOR, &r.fillColour, nullptr);
        FrameSendMsg(bar, UI_CTL_PROGRESS_MISSION_MSG_BORDER_COLOR, &r.borderColour, nullptr);
    }

    uint32_t m_id = 0;
    unsigned m_orientation = 0;
    bool m_smoothed = false;
    GmProgressSpring m_spring = {};
};

// Without an object in the slot, everything goes to the instance proc. The orientation and change
// messages end here, while a tick is also passed on after the item has used it.
int ItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (CGmProgressItem* item = hdr->param ? (CGmProgressItem*)*hdr->param : nullptr)
        switch (hdr->msgId) {
        case MSG_ORIENTATION: item->SetOrientation((unsigned)(uintptr_t)p1); return 0;
        case MSG_CHANGED: item->Changed(FirstWord(p1)); return 0;
        case FRAME_MSG_TICK: item->Tick(p1 ? *(const float*)p1 : 0); break;
        default: break;
        }
    return UiCtlInstanceProc<CGmProgressItem>(hdr, p1, p2);
}

class CGmMissionProgress : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameSetMouseFlags(m_frameId, 0, ~0u);
        FrameRegisterBroadcast(m_frameId, MSG_ADDED);
        FrameRegisterBroadcast(m_frameId, MSG_REMOVED);
    }
    void OnMoved(void*) override {
        FrameVec2 position, size, parent;
        FrameGetGeometry(m_frameId, &position, &size, &parent, nullptr);
        // The panel's centre decides, and a centre exactly halfway counts as upper or right. With
        // y 100, height 50 and a parent 768 high, 125 is below 384, so the panel is in the lower
        // half.
        const bool lower = position.y + size.y / 2 < parent.y / 2, left = position.x + size.x / 2 < parent.x / 2;
        if (lower != m_lower || left != m_left) {
            m_lower = lower, m_left = left;
            FrameInvalidateLayout(m_frameId);
        }
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const FrameVec2 panel = {l.clientWidth, l.clientHeight};
        const unsigned orientation = GmProgressOrientation(panel);
        // Only the axis along the bars is limited; the 0 marks the one across them, which the
        // items determine themselves.
        const FrameVec2 limit = orientation == 0 ? FrameVec2{panel.x, 0} : FrameVec2{0, panel.y};
        TArray<FrameId>& items = m_items;
        items.SetCount(0);
        for (FrameId c = FrameGetRelated(m_frameId, 1, 0); c; c = FrameGetRelated(m_frameId, 5, c))
            items.Add(c);
        // Items, sizes and positions share one index, so all three arrays must have the same count
        // before the loops below.
        m_sizes.SetCount(items.Count());
        m_at.SetCount(items.Count());
        for (unsigned i = 0; i < items.Count(); ++i) {
            // The orientation must arrive before the measuring, because the item's OnMeasure
            // depends on it.
            FrameSendMsg(items[i], MSG_ORIENTATION, (void*)(uintptr_t)orientation, nullptr);
            m_sizes[i] = FrameMeasure(items[i], limit);
        }
        GmProgressLayOut(panel, m_lower, m_left, m_sizes.Ptr(), items.Count(), m_at.Ptr());
        for (unsigned i = 0; i < items.Count(); ++i)
            FrameSetRect(items[i], m_at[i], m_sizes[i]);
    }
    void OnMeasure(void* p1) override {
        // The panel asks for just the space it is offered; its items never enlarge it.
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {m.innerWidth, m.innerHeight};
    }
    void Message(unsigned msgId, void* data) {
        const uint32_t id = FirstWord(data);
        if (msgId == MSG_REMOVED) {
            // A withdrawal for an id without an item is ignored. The item stays a child until its
            // fade ends, and so still takes part in any layout until then.
            if (const FrameId item = FrameGetChild(m_frameId, id))
                FrameFadeOpacity(item, 1, 0, FADE_OUT, FRAME_FADE_DESTROY);
            return;
        }
        FrameId item = FrameGetChild(m_frameId, id);
        // A repeated announcement makes no second item; it only runs the fade-in on the existing
        // one. For a new id the record is read before the frame is created, so a record already
        // gone leaves no empty item behind.
        if (!item) {
            GmProgressRecord r;
            if (!Read(id, &r))
                return;
            // The id is passed twice: as the child code for later lookups, and as the create
            // parameter from which the item takes m_id.
            item = FrameCreate(m_frameId, ITEM_STYLE, id, ItemProc, (uintptr_t)id);
            FrameSetOpacity(item, 0);
            FrameInvalidateLayout(m_frameId);
        }
        FrameFadeOpacity(item, 0, 1, FADE_IN, 0);
    }

private:
    bool m_lower = false, m_left = false;
    TArray<FrameId> m_items;
    TArray<FrameVec2> m_sizes, m_at;
};

}  // namespace

void GmMissionProgressSetSource(const GmMissionProgressSource* source) {
    // The struct is copied, so the caller's need not outlive the call, but the function it points
    // to must stay callable.
    s_source = source ? *source : GmMissionProgressSource{};
}

int GmMissionProgressProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->param && *hdr->param && (hdr->msgId == MSG_ADDED || hdr->msgId == MSG_REMOVED)) {
        ((CGmMissionProgress*)*hdr->param)->Message(hdr->msgId, p1);
        return 0;
    }
    return UiCtlInstanceProc<CGmMissionProgress>(hdr, p1, p2);
}
