// The dye window: four dye slots, the preview doll wearing the item in the
// mix, the warning that explains why Apply is disabled, Apply and Cancel.
// Apply sends the dyes in slot order (0x70); the item to dye comes with the
// window.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/composite/composite.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmdoll.h"
#include "qm/ui/game/gmdye.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/inventory/inventory.h"

namespace {

// The four slots take the codes 2 to 5 from CHILD_FIRST_SLOT, just below the preview.
// OnChildNotify turns a code back into an index by subtraction, so the range must stay unbroken.
enum : unsigned { CHILD_APPLY = 0, CHILD_CANCEL = 1, CHILD_FIRST_SLOT = 2, CHILD_PREVIEW = 6, CHILD_WARNING = 8 };
const unsigned PREVIEW_STYLE = DOLL_STYLE_BACKGROUND | FRAME_STYLE_NORMALISED;
const unsigned TEXT_APPLY = 56283, TEXT_CANCEL = 24;
const uint32_t WARNING_COLOUR = 0xFFFC423B;
const uint8_t TYPE_DYE = 10;
const unsigned SLOT_NOTIFY_DYE = 6;
const float SLOT_W = 52, SLOT_H = 64, GAP = 8, BUTTON_W = 100, BUTTON_H = 24, TEXT_H = 20, PREVIEW_H = 200;

// A dye's colour ids, lowest first: the dye colour of its data.
uint32_t Colours(ItemId dye) {
    // An item that no longer validates has no colours and so adds nothing to the mix.
    return ItemCliValidate(dye) ? ItemCliGetData(dye).dye : 0;
}

// A dye slot: takes a dragged dye and tells the window; empties when its
// stack leaves its bag slot.
class CGmDyeSlot : public CUiCtl {
public:
    void OnCreate(void*) override {
        const GmItemImageCreate create = {0, 0, 0, 0};
        const GmItemImageCreate* param = &create;
        // The icon gets child code 0, by which Set finds it again.
        const FrameId icon = FrameCreate(m_frameId, FRAME_STYLE_FILL, 0, GmCtlItemImageProc, (uintptr_t)param);
        FrameSetMouseFlags(icon, FRAME_MOUSE_HOVER, ~0u & ~FRAME_MOUSE_HOVER);
        FrameSetMouseFlags(m_frameId, FRAME_MOUSE_DROP, 0);
        // Without this registration OnItemLeft would not hear that the dye's stack has gone.
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_LEFT);
    }
    // Hovering and dropping both ask here, so what the drag shows and what the drop does agree.
    // The item is validated before its data is read, and a dye without colours is refused.
    static int Effect(const FrameMsgDrag& m) {
        const ItemId item = (ItemId)(uintptr_t)m.data;
        return m.code == INV_DRAG_ITEM && ItemCliValidate(item) && ItemCliGetData(item).type == TYPE_DYE && Colours(item)
                   ? INV_EFFECT_PLACE
                   : 0;
    }
    // Changes that start in the slot (a drop, a stack that left) notify the window, which then
    // updates its own list. Changes sent by the window come with notify false, so they don't
    // return to it as news.
    void Set(ItemId dye, bool notify) {
        m_dye = dye;
        const GmItemImageSet set = {0, dye, 0};
        FrameSendMsg(FrameGetChild(m_frameId, 0), GM_CTL_ITEM_IMAGE_MSG_SET_ITEM, (void*)&set, nullptr);
        if (notify)
            FrameNotify(m_frameId, SLOT_NOTIFY_DYE, dye, nullptr);
    }
    // The second word of the record is the item compared here, hence the least size of 8 bytes. An
    // empty slot ignores the message.
    void OnItemLeft(const uint32_t* record, unsigned bytes) {
        if (bytes >= 8 && m_dye && record[1] == m_dye)
            Set(0, true);
    }

private:
    // The slot's own copy of the window's m_dyes entry; 0 means empty.
    ItemId m_dye = 0;
};

int DyeSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, FrameDefProc, 0);
    case FRAME_MSG_DRAG_OVER: {
        const FrameMsgDrag& m = *(const FrameMsgDrag*)p1;
        // The place for the answer may be null, so it is tested before the effect is written.
        if (m.accepted.word)
            *m.accepted.word = CGmDyeSlot::Effect(m);
        return 0;
    }
    case FRAME_MSG_DROP: {
        const FrameMsgDrag& m = *(const FrameMsgDrag*)p1;
        if (CGmDyeSlot::Effect(m))
            UiCtlInstance::Ptr<CGmDyeSlot>(*hdr)->Set((ItemId)(uintptr_t)m.data, true);
        return 0;
    }
    // The window's way to set a slot after GmDyePlace has changed it, without a notification.
    case GM_DYE_SLOT_MSG_SET: UiCtlInstance::Ptr<CGmDyeSlot>(*hdr)->Set((ItemId)(uintptr_t)p1, false); return 0;
    case UI_MSG_ITEM_LEFT:
        UiCtlInstance::Ptr<CGmDyeSlot>(*hdr)->OnItemLeft((const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CGmDyeSlot>(hdr, p1, p2);
}

class CGmDye : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // The create parameter arrives as the address of the pointer, hence the double
        // dereference. Word 0 is the first dye and word 1 the item to dye.
        const uint32_t* words = *(const uint32_t* const*)createParam;
        ASSERT_TEXT(words, "msg.createParam");
        // An item that fails validation becomes 0, which makes GmDyeWarning answer
        // GM_DYE_WARNING_NO_ITEM and leaves Apply disabled.
        m_item = ItemCliValidate(words[1]) ? words[1] : 0;
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20300, CHILD_APPLY, UiCtlBtnProc, 0, L"Apply"),
                           TextEncodeId(TEXT_APPLY));
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20300, CHILD_CANCEL, UiCtlBtnProc, 0, L"Cancel"),
                           TextEncodeId(TEXT_CANCEL));
        const wchar_t* const names[GM_DYE_SLOTS] = {L"Dye1", L"Dye2", L"Dye3", L"Dye4"};
        for (unsigned s = 0; s < GM_DYE_SLOTS; ++s)
            FrameCreate(m_frameId, 0, CHILD_FIRST_SLOT + s, DyeSlotProc, 0, names[s]);
        const HCompositePlayer player = CompositeGetControlledPlayer();
        // The doll starts with mix 0, the same as m_mix, so the first Update sends the item again
        // just when a starting dye gives a mix.
        GmDyePreviewCreate(FrameCreate(m_frameId, PREVIEW_STYLE, CHILD_PREVIEW, GmDollProc, 0, L"Preview"),
                           player ? CompositeGetAppearance(player) : 0, m_item, 0);
        const FrameId warning = FrameCreate(m_frameId, 0, CHILD_WARNING, CtlTextProc, 0, L"MixWarning");
        FrameSendMsg(warning, CTLTEXT_MSG_SET_COLOR, (void*)&WARNING_COLOUR, nullptr);
        // Place messages the slot children and Update uses the preview, the warning and Apply, so
        // both must come after all the children are made.
        if (ItemCliValidate(words[0]))
            Place(0, words[0]);
        // Runs even without a starting dye, because it also sets the first warning text and
        // disables Apply.
        Update();
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        const FrameRect& c = m.client;
        for (unsigned s = 0; s < GM_DYE_SLOTS; ++s)
            FrameSetRect(Child(CHILD_FIRST_SLOT + s), {c.x0 + (SLOT_W + GAP) * (float)s, c.y1 - SLOT_H}, {SLOT_W, SLOT_H});
        // The slots lie along the y1 edge with the warning next to them, while the buttons lie
        // along y0 with the preview next to them. At the measured height of 340 the preview ends
        // at y0 + 232 and the warning begins at y0 + 248.
        FrameSetRect(Child(CHILD_WARNING), {c.x0, c.y1 - SLOT_H - GAP - TEXT_H}, {c.x1 - c.x0, TEXT_H});
        FrameSetRect(Child(CHILD_PREVIEW), {c.x0, c.y0 + BUTTON_H + GAP}, {c.x1 - c.x0, PREVIEW_H});
        FrameSetRect(Child(CHILD_APPLY), {c.x0, c.y0}, {BUTTON_W, BUTTON_H});
        FrameSetRect(Child(CHILD_CANCEL), {c.x1 - BUTTON_W, c.y0}, {BUTTON_W, BUTTON_H});
    }
    // Gives 240 by 340: four slots of 52 with a gap of 8 each, and 64 + 20 + 200 + 24 plus four
    // gaps. A change to OnLayout's rows needs the same change here.
    void OnMeasure(void* p1) override {
        *((const FrameMsgMeasure*)p1)->result = {(SLOT_W + GAP) * GM_DYE_SLOTS,
                                                 SLOT_H + TEXT_H + PREVIEW_H + BUTTON_H + 4 * GAP};
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId >= CHILD_FIRST_SLOT && n->childId < CHILD_FIRST_SLOT + GM_DYE_SLOTS &&
            n->notifyId == SLOT_NOTIFY_DYE) {
            // Place comes before Update, which computes the mix from m_dyes.
            Place(n->childId - CHILD_FIRST_SLOT, (ItemId)n->notifyParam);
            Update();
        } else if (n->childId == CHILD_APPLY && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            Apply();
        } else if (n->childId == CHILD_CANCEL && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameDestroy(m_frameId);
        }
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    // The dye in a slot; the other slots holding it keep no more uses than its stack.
    void Place(unsigned slot, ItemId dye) {
        // Nothing changes when the slot holds this dye already, so no stack is counted again and
        // no slot is messaged.
        if (dye == m_dyes[slot])
            return;
        // GmDyePlace may empty other slots as well as fill this one. Comparing with a copy finds
        // every slot that changed, so that each shows what m_dyes holds.
        uint32_t before[GM_DYE_SLOTS];
        for (unsigned s = 0; s < GM_DYE_SLOTS; ++s)
            before[s] = m_dyes[s];
        // The quantity is asked for a real dye only; emptying a slot passes 0, which GmDyePlace
        // does not use then.
        GmDyePlace(m_dyes, slot, dye, dye ? ItemCliGetQuantity(dye) : 0);
        for (unsigned s = 0; s < GM_DYE_SLOTS; ++s)
            if (m_dyes[s] != before[s])
                FrameSendMsg(Child(CHILD_FIRST_SLOT + s), GM_DYE_SLOT_MSG_SET, (void*)(uintptr_t)m_dyes[s], nullptr);
    }
    void Update() {
        uint32_t colours[GM_DYE_SLOTS];
        for (unsigned s = 0; s < GM_DYE_SLOTS; ++s)
            colours[s] = Colours(m_dyes[s]);
        const uint32_t mix = GmDyeMix(colours);
        // The preview is told of a new mix only, since showing it also sets the doll's zoom and
        // view again. Removing the last dye counts as a change too and sends mix 0.
        if (mix != m_mix) {
            m_mix = mix;
            GmDyePreviewShow(Child(CHILD_PREVIEW), m_item, mix);
        }
        const unsigned warning = GmDyeWarning(m_item != 0, mix, colours, false, 0);
        // The warning code is itself the text id, so a new warning needs a code that has a text.
        CtlTextSetCodedText(Child(CHILD_WARNING), TextEncodeId(warning));
        // GmDyeWarning tests for a missing item first, so an enabled Apply means m_item is set, as
        // Apply asserts.
        FrameEnable(Child(CHILD_APPLY), warning == GM_DYE_WARNING_NONE);
        LogPrintf(LOG_INFO, "Dye: mix %x, warning %u", mix, warning);
    }
    void Apply() {
        ASSERT_TEXT(m_item, "m_itemId");
        uint32_t dyes[GM_DYE_SLOTS] = {};
        unsigned count = 0;
        // Closes the gaps but keeps the slot order: slots 5, 0, 9, 0 are sent as 5, 9 with a count
        // of 2.
        for (ItemId dye : m_dyes)
            if (dye)
                dyes[count++] = dye;
        if (!count)
            return;
        LogPrintf(LOG_INFO, "Dye: item %u with %u dyes", m_item, count);
        ItemCliRequestDye(m_item, count, dyes);
        // Destroying the window comes last, after the request has read m_item and the dyes.
        FrameDestroy(m_frameId);
    }

    ItemId m_item = 0;
    uint32_t m_mix = 0;
    // The window's list decides what is mixed and sent; the slots display it and report changes to
    // it.
    uint32_t m_dyes[GM_DYE_SLOTS] = {};
};

}  // namespace

int GmDyeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    return UiCtlInstanceProc<CGmDye>(hdr, p1, p2);
}
