// The bulleted text list and its items.
#include "qm/ui/game/gmbulletlist.h"

#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/gmbulletlisttest.h"
#include "qm/ui/ui.h"
#include "qm/ui/uiframequeue.h"

namespace {

const unsigned LIST_STYLES = 0x4280, TEXT_STYLES = 0x200, BULLET_STYLES = 0x300;
const unsigned BLURB_TITLE = 733;
const unsigned BLURB_PRIORITY = 0;

// List flags.
const unsigned FLAG_EMPTY_BEFORE_NEXT = 0x1;
// Set when a batch begins or a text has to wait for the queue; Show plays the sound once and
// clears it.
const unsigned FLAG_SOUND_AT_SHOW = 0x2;

enum : unsigned {
    TIMER_SHOWN = 0,
    TIMER_FADED = 1,
};

unsigned s_soundsPlayed;

// The list never decides alone when to appear. Arrivals are added at once, but Show runs only if
// the queue says the list is active or sends its show message. Every way out reports back to the
// queue: LEAVE when a fade starts by itself, HIDE when a fade has ended, DONE when the list
// vanishes at once or has nothing to show.
class CGmBulletList : public CUiCtl {
public:
    // A close only makes the list vanish; the frame stays for the next arrival.
    void OnCloseQuery(void* answer) override {
        *(unsigned*)answer = 1;
        Vanish();
    }
    void OnCreate(void*) override {
        const FrameId list = FrameCreate(m_frameId, LIST_STYLES, GM_BULLET_LIST_CHILD_ITEMS, CtlFrameListProc, 0);
        FrameSetMouseFlags(list, 0, ~0u);
        FramePushClass(m_frameId, UiCtlTipProc, 1);
        FrameRegisterBroadcast(m_frameId, UI_MSG_BULLET_TEXT_ADDED);
        FrameRegisterBroadcast(m_frameId, UI_MSG_BULLET_TEXTS_CLEARED);
        unsigned cursor = 0;
        CharCliBulletText item;
        // Texts the client already keeps go in without asking the queue whether to show. If the
        // cursor is still 0 afterwards there was none, and DONE tells the queue that the list
        // needs no turn.
        while (CharCliBulletTextEnum(&cursor, &item))
            AddItem(item);
        if (!cursor)
            FrameNotify(m_frameId, UI_QUEUED_NOTIFY_DONE, 0, nullptr);
        // The list starts invisible, and Show is what fades it in.
        FrameSetOpacity(m_frameId, 0);
    }
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse* mouse = (const FrameMsgMouse*)p1;
        if (mouse->button == 0 && mouse->doubleClick)
            Vanish();
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure* msg = (const FrameMsgMeasure*)p1;
        // Without an inner width the maximum counts: 0 gives 500, 320 stays 320 and 800 is cut to
        // 500.
        const float width = msg->innerWidth > 0 ? std::min(msg->innerWidth, GM_BULLET_LIST_MAX_WIDTH)
                                                : GM_BULLET_LIST_MAX_WIDTH;
        *msg->result = FrameMeasure(Items(), {width, msg->innerHeight});
    }
    void OnLayout(void* p1) override {
        const FrameRect& client = ((const FrameMsgLayout*)p1)->client;
        FrameSetRect(Items(), {client.x0, client.y0}, {client.x1 - client.x0, client.y1 - client.y0});
    }
    // The two timers follow each other: 21 s after Show the fade out starts, and 1 s later, at 22
    // s, the queue hears that the list is hidden.
    void OnTimer(const FrameMsgTimer* timer) override {
        if (timer->code == TIMER_SHOWN)
            FadeOut();
        else if (timer->code == TIMER_FADED)
            FrameNotify(m_frameId, UI_QUEUED_NOTIFY_HIDE, 0, nullptr);
    }

    void AddItem(const CharCliBulletText& item) {
        const FrameId list = Items();
        // Emptying waits until a new text comes, so the old ones stay readable while they fade out
        // after OnCleared.
        if ((m_flags & FLAG_EMPTY_BEFORE_NEXT) || (item.flags & CHAR_BULLET_NEW_LIST)) {
            m_flags &= ~FLAG_EMPTY_BEFORE_NEXT;
            FrameSendMsg(list, CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
        }
        // This must be asked after the clear and before the add. It marks the start of a batch and
        // also decides the first item's bullet: the first add sends false, later ones true.
        const bool wasEmpty = CtlFrameListIsEmpty(list);
        if (wasEmpty)
            m_flags |= FLAG_SOUND_AT_SHOW;  // a new batch
        // The record is passed by address, and OnCreate reuses its record for the next text;
        // CreateItem reads it during the create message.
        CtlFrameListAddItem(list, {0, 0, GmBulletListItemProc, (uintptr_t)&item});
        // A lone item has no bullet; the first gains its bullet with the second.
        if (const FrameId first = CtlFrameListGetItem(list, CTL_FRAMELIST_RELATION_FIRST, 0))
            FrameSendMsg(first, GM_BULLET_ITEM_MSG_SHOW_BULLET, (void*)(uintptr_t)!wasEmpty, nullptr);
    }
    void OnItemArrived(const CharCliBulletText& item) {
        AddItem(item);
        // Starts at 0, so a question that nobody answers counts as no.
        uint32_t showNow = 0;
        FrameNotify(m_frameId, UI_QUEUED_NOTIFY_IS_ACTIVE, 0, &showNow);
        if (showNow) {
            Show();
        } else {
            // The sound is kept for the moment the queue shows the list. A text that joins a list
            // already active and not empty sets no sound of its own.
            m_flags |= FLAG_SOUND_AT_SHOW;
            FrameNotify(m_frameId, UI_QUEUED_NOTIFY_REQUEUE, 0, nullptr);
        }
    }
    void OnCleared() {
        m_flags |= FLAG_EMPTY_BEFORE_NEXT;
        FadeOut();
    }
    void Show() {
        // A TIMER_FADED left from an earlier Hide would otherwise report the list hidden while it
        // is on screen again. Stopping TIMER_SHOWN gives each Show the full 21 s.
        StopTimers();
        FrameFadeOpacity(m_frameId, 0, 1, GM_BULLET_LIST_FADE_SECONDS, 0);
        FrameSetTimer(m_frameId, TIMER_SHOWN, GM_BULLET_LIST_SECONDS);
        if (m_flags & FLAG_SOUND_AT_SHOW) {
            m_flags &= ~FLAG_SOUND_AT_SHOW;
            ++s_soundsPlayed;
            UiPlaySound(UiArtPath(GM_BULLET_LIST_SOUND).path, false);
        }
        FrameActivate(m_frameId);
    }
    // Serves both the queue's hide message and FadeOut. It does not send LEAVE itself, since a
    // hide that the queue ordered needs none.
    void Hide() {
        StopTimers();
        FrameFadeOpacity(m_frameId, 1, 0, GM_BULLET_LIST_FADE_SECONDS, 0);
        FrameSetTimer(m_frameId, TIMER_FADED, GM_BULLET_LIST_FADE_SECONDS);
    }

private:
    FrameId Items() const { return FrameGetChild(m_frameId, GM_BULLET_LIST_CHILD_ITEMS); }
    void StopTimers() {
        FrameKillTimer(m_frameId, TIMER_SHOWN);
        FrameKillTimer(m_frameId, TIMER_FADED);
    }
    // The display time ran out or the texts went: fade out and leave the queue.
    void FadeOut() {
        Hide();
        FrameNotify(m_frameId, UI_QUEUED_NOTIFY_LEAVE, 0, nullptr);
    }
    // The player hid it: gone at once, out of the queue.
    void Vanish() {
        // With both timers stopped no HIDE notice can follow, so DONE is the only one the queue
        // gets.
        StopTimers();
        FrameSetOpacity(m_frameId, 0);
        FrameNotify(m_frameId, UI_QUEUED_NOTIFY_DONE, 0, nullptr);
    }

    unsigned m_flags = 0;
};

// The bullet's width while it is shown.
float BulletWidth(FrameId item, float height) {
    const FrameId bullet = FrameGetChild(item, GM_BULLET_ITEM_CHILD_BULLET);
    // A heading has no bullet and a lone item's is hidden; both give 0, so the text takes the
    // whole width.
    return bullet && FrameIsShown(bullet) ? FrameMeasure(bullet, {0, height}).x : 0;
}

void CreateItem(FrameId item, const CharCliBulletText* text) {
    ASSERT(text && text->text);
    const FrameId label = FrameCreate(item, TEXT_STYLES, GM_BULLET_ITEM_CHILD_TEXT, CtlTextMlProc, (uintptr_t)text->text);
    FrameSetMouseFlags(label, 0, ~0u);
    // A heading returns before a bullet is made, so the show message and the layout must cope with
    // a missing child.
    if (text->flags & CHAR_BULLET_HEADING) {
        FrameSetTextStyle(label, GM_BULLET_HEADING_STYLE);
        CtlTextMlSetTextColor(label, &GM_BULLET_HEADING_COLOR);
        return;
    }
    FrameSetTextStyle(label, GM_BULLET_ITEM_STYLE);
    const FrameId bullet = FrameCreate(item, BULLET_STYLES, GM_BULLET_ITEM_CHILD_BULLET, UiCtlBulletProc, 0);
    FrameSendMsg(bullet, UI_BULLET_MSG_SET, (void*)1, nullptr);
}

}  // namespace

unsigned GmBulletListTestSoundsPlayed() {
    return s_soundsPlayed;
}

int GmBulletListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, FrameDefProc, 0x20);
    case GM_BULLET_LIST_MSG_SHOW: UiCtlInstance::Ptr<CGmBulletList>(*hdr)->Show(); return 0;
    case GM_BULLET_LIST_MSG_HIDE:
        // The answer pointer is optional.
        if (p2)
            *(uint32_t*)p2 = 0;
        UiCtlInstance::Ptr<CGmBulletList>(*hdr)->Hide();
        return 0;
    case UI_MSG_BULLET_TEXT_ADDED:
        UiCtlInstance::Ptr<CGmBulletList>(*hdr)->OnItemArrived(*(const CharCliBulletText*)p1);
        return 0;
    case UI_MSG_BULLET_TEXTS_CLEARED: UiCtlInstance::Ptr<CGmBulletList>(*hdr)->OnCleared(); return 0;
    default: return UiCtlInstanceProc<CGmBulletList>(hdr, p1, p2);
    }
}

int GmBulletListItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId item = hdr->frameId;
    switch (hdr->msgId) {
    // The create message points at the create parameter, which is itself a pointer, hence the two
    // levels.
    case FRAME_MSG_CREATE: CreateItem(item, *(const CharCliBulletText* const*)p1); break;
    case FRAME_MSG_GET_MARGINS: *(FrameRect*)p2 = {0, 2, 0, 2}; return 0;
    case GM_BULLET_ITEM_MSG_SHOW_BULLET:
        if (const FrameId bullet = FrameGetChild(item, GM_BULLET_ITEM_CHILD_BULLET)) {
            FrameShow(bullet, p1 != nullptr);
            // The text's place and width depend on whether the bullet shows, so the item must be
            // laid out again.
            FrameInvalidateLayout(item);
        }
        return 0;
    case FRAME_MSG_LAYOUT: {
        const FrameRect& client = ((const FrameMsgLayout*)p1)->client;
        const float height = client.y1 - client.y0;
        const float bulletWidth = BulletWidth(item, height);
        if (bulletWidth > 0) {
            const FrameId bullet = FrameGetChild(item, GM_BULLET_ITEM_CHILD_BULLET);
            const FrameVec2 size = FrameMeasure(bullet, {bulletWidth, height});
            // The bullet sits against the y1 edge and the text takes what is left: in a client 200
            // wide, a bullet of 12 puts the text at 12 with a width of 188.
            FrameSetRect(bullet, {client.x0, client.y1 - size.y}, size);
        }
        FrameSetRect(FrameGetChild(item, GM_BULLET_ITEM_CHILD_TEXT), {client.x0 + bulletWidth, client.y0},
                     {client.x1 - client.x0 - bulletWidth, height});
        return 0;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure* msg = (const FrameMsgMeasure*)p1;
        const FrameId bullet = FrameGetChild(item, GM_BULLET_ITEM_CHILD_BULLET);
        const FrameVec2 bulletSize = bullet && FrameIsShown(bullet) ? FrameMeasure(bullet, {0, 0}) : FrameVec2{0, 0};
        // At least 1 is left, because 0 is what is passed when no width is given: 200 less a
        // bullet of 12 leaves 188, while 10 less 12 becomes 1.
        const float rest = msg->innerWidth > 0 ? std::max(msg->innerWidth - bulletSize.x, 1.0f) : 0;
        const FrameVec2 text = FrameMeasure(FrameGetChild(item, GM_BULLET_ITEM_CHILD_TEXT), {rest, 0});
        *msg->result = {bulletSize.x + text.x, std::max(bulletSize.y, text.y)};
        return 0;
    }
    default: break;
    }
    return FrameDefProc(hdr, p1, p2);
}

FrameId GmViewCreateBlurbQueue(FrameId view) {
    // Static because its address is handed over as the create parameter.
    static const uint32_t priority = BLURB_PRIORITY;
    const FrameId queue = FrameCreate(view, 0, GM_VIEW_CHILD_BLURB, UiFrameQueueProc, (uintptr_t)&priority, L"Blurb");
    FrameSetTitle(queue, TextEncodeId(BLURB_TITLE));
    FrameId list = 0;
    const UiPlacementItem item = {0, GM_BLURB_CHILD_BULLETS, GmBulletListProc, 0};
    // The queue creates the list and writes its frame through the last argument; without an answer
    // the result stays 0.
    FrameSendMsg(queue, UI_FRAME_QUEUE_MSG_ADD, (void*)&item, &list);
    return list;
}
