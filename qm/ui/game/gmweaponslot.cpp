// A weapon bar slot: one set's two items over its background, larger and
// lit while its set is active. A press of the left button selects its set
// once: the release does not select again.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grtexture.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/gmweaponbarint.h"
#include "qm/ui/game/inventory/inventory.h"

namespace {

// A slot keeps a copy of its set's two item ids and an active flag, and derives the drawing, the
// icon places and the hit area from one square. Broadcasts about the set or its items make it read
// the ids again, while the bar's message changes the active flag. The slot does not switch sets
// itself: a press or a drop notifies the bar, which decides and answers through that same message.
enum : unsigned { CHILD_FIRST = 0, CHILD_SECOND = 1 };
const float ZOOM_ACTIVE = 1.0f, ZOOM_INACTIVE = 0.75f;
const uint32_t BACKGROUND = 0xC0283040, BACKGROUND_ACTIVE = 0xE0584018, EDGE = 0xFF687890, EDGE_ACTIVE = 0xFFF0C040;
const unsigned LAYER_BACKGROUND = 0, LAYER_EDGE = 2;
const uint32_t HANDS = 0x3;

class CGmWeaponSlot : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // The create parameter arrives as a pointer to the value that the bar's MakeSlot passed.
        m_set = (unsigned)*(const uintptr_t*)createParam;
        ASSERT(m_set < ITEM_PLAYER_EQUIP_SETS);
        m_active = ItemCliGetActiveEquipSet() == m_set;
        for (unsigned code : {CHILD_FIRST, CHILD_SECOND}) {
            const GmItemImageCreate create = {0, 0, 0, 0};
            const GmItemImageCreate* param = &create;
            const FrameId icon = FrameCreate(m_frameId, 0, code, GmCtlItemImageProc, (uintptr_t)param);
            // The icons take the hover alone, for their tips; presses and drops are the slot's.
            FrameSetMouseFlags(icon, FRAME_MOUSE_HOVER, ~0u & ~FRAME_MOUSE_HOVER);
        }
        FrameSetMouseFlags(m_frameId, FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_DROP, 0);
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_EQUIP_SET_CHANGED);
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_CHANGED);
        // Refresh finds the icons by their child codes, so it must follow the loop that creates
        // them.
        Refresh();
    }
    void OnBuildContent(void* p1) override {
        const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
        if (!FrameIsInitialized())
            return;
        const FrameRect r = Square();
        // The layers are rebuilt separately: bit 0 stands for the background, bit 2 for the edge,
        // and a layer whose bit is clear is left alone.
        if (build.invalidLayers & (1u << LAYER_BACKGROUND)) {
            HGrTexture solid = GrTextureCreateSolid(m_active ? BACKGROUND_ACTIVE : BACKGROUND);
            FrameAddTexture(m_frameId, r, solid, {0, 0}, {1, 1}, LAYER_BACKGROUND);
            HandleClose(HandleToRec(solid));
        }
        if (build.invalidLayers & (1u << LAYER_EDGE))
            FrameAddColorRect(m_frameId, r, m_active ? EDGE_ACTIVE : EDGE, 0xffffffff, LAYER_EDGE);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        // The size is kept because Square needs it outside layout too, for drawing, for hit tests
        // and when the active flag changes.
        m_size = {m.clientWidth, m.clientHeight};
        PlaceIcons();
    }
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        if (m.button == 0)
            FrameNotify(m_frameId, GM_WEAPON_SLOT_NOTIFY_SELECT, m_set, nullptr);
    }
    int DragEffect(const FrameMsgDrag& m) const {
        const ItemId item = (ItemId)(uintptr_t)m.data;
        // The tests run from cheap to specific: the id is looked at only when the drag carries an
        // item, and its slot mask only once the item is known to be valid and equippable. One of
        // the two lowest mask bits is enough.
        return m.code == INV_DRAG_ITEM && ItemCliValidate(item) && ItemCliIsEquippable(item) &&
                       (ItemCliGetEquipSlotMask(item) & HANDS)
                   ? INV_EFFECT_EQUIP
                   : 0;
    }
    void Drop(const FrameMsgDrag& m) {
        // The word is what DragEffect stored while the drag was over the slot, so a drop it turned
        // down ends here.
        if (!m.accepted.word || *m.accepted.word != INV_EFFECT_EQUIP)
            return;
        // The notice may call back into this slot: if the bar accepts the choice, its Highlight
        // sends the active message and SetActive sets m_active before FrameNotify returns. That is
        // why the flag is tested again. If it is still false, the bar refused, for example because
        // another request is pending, and the item is not equipped.
        if (!m_active)
            FrameNotify(m_frameId, GM_WEAPON_SLOT_NOTIFY_SELECT, m_set, nullptr);
        if (!m_active)
            return;
        uint32_t words[] = {(uint32_t)(uintptr_t)m.data, CharCliAgentGetControlled()};
        FrameBroadcast(UI_MSG_EQUIP_REQUEST, words, sizeof(words));
    }
    bool HitTest(float x, float y) const {
        const FrameRect r = Square();
        // The borders do not count, so before the first layout, when the square is empty, no point
        // hits.
        return x > r.x0 && x < r.x1 && y > r.y0 && y < r.y1;
    }
    void SetActive(bool active) {
        // The bar sends this message to all its slots on each highlight, so those whose state
        // stays the same stop here.
        if (active == m_active)
            return;
        m_active = active;
        // Neighbouring cells overlap by a quarter, so the active slot gets a depth layer of its
        // own.
        FrameSetDepthLayer(m_frameId, active ? 1 : 0);
        PlaceIcons();
        FrameInvalidateContent(m_frameId);
    }
    void OnNote(unsigned msg, const uint32_t* words, unsigned bytes) {
        // An empty hand is stored as 0; without the test of words[0], an id of 0 would match it
        // and cause a needless refresh.
        if (msg == UI_MSG_ITEM_EQUIP_SET_CHANGED && bytes >= 8 && words[1] == m_set)
            Refresh();
        else if (msg == UI_MSG_ITEM_CHANGED && bytes >= 4 && words[0] && (words[0] == m_first || words[0] == m_second))
            Refresh();
    }

private:
    // The drawn square: the slot's, shrunk about its middle while inactive.
    FrameRect Square() const {
        // In a slot of 100 x 80 the side is 80. An inactive slot draws 60 of it, from x = 20 and y
        // = 10 to 80 and 70.
        const float side = std::min(m_size.x, m_size.y), drawn = side * (m_active ? ZOOM_ACTIVE : ZOOM_INACTIVE);
        const float x = (m_size.x - drawn) / 2, y = (m_size.y - drawn) / 2;
        return {x, y, x + drawn, y + drawn};
    }
    // One item fills the square; of two, the first takes its left half, the second its right.
    void PlaceIcons() const {
        const FrameRect r = Square();
        const float w = r.x1 - r.x0, h = r.y1 - r.y0;
        const FrameId first = FrameGetChild(m_frameId, CHILD_FIRST), second = FrameGetChild(m_frameId, CHILD_SECOND);
        if (m_second && m_first) {
            FrameSetRect(first, {r.x0, r.y0}, {w / 2, h});
            FrameSetRect(second, {r.x0 + w / 2, r.y0}, {w / 2, h});
        } else {
            // A single item keeps a tenth of the width free on both sides: in a square 100 wide it
            // starts at 10 and is 80 wide. With no item, the second icon is placed but stays
            // hidden by Refresh.
            FrameSetRect(m_first ? first : second, {r.x0 + w * 0.1f, r.y0}, {w * 0.8f, h});
        }
    }
    void Refresh() {
        ItemCliGetEquipSet(m_set, &m_first, &m_second);
        const ItemId items[] = {m_first, m_second};
        for (unsigned code : {CHILD_FIRST, CHILD_SECOND}) {
            const FrameId icon = FrameGetChild(m_frameId, code);
            const GmItemImageSet set = {0, items[code], 0};
            FrameSendMsg(icon, GM_CTL_ITEM_IMAGE_MSG_SET_ITEM, (void*)&set, nullptr);
            FrameShow(icon, items[code] != 0);
        }
        // The split depends on which ids are set, so the icons are placed again after every read.
        PlaceIcons();
    }

    unsigned m_set = 0;
    bool m_active = false;
    ItemId m_first = 0, m_second = 0;
    FrameVec2 m_size = {0, 0};
};

}  // namespace

int GmWeaponSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, FrameDefProc, 0);
    case GM_WEAPON_SLOT_MSG_ACTIVE: UiCtlInstance::Ptr<CGmWeaponSlot>(*hdr)->SetActive(p1 != nullptr); return 0;
    case UI_MSG_ITEM_EQUIP_SET_CHANGED:
    case UI_MSG_ITEM_CHANGED:
        UiCtlInstance::Ptr<CGmWeaponSlot>(*hdr)->OnNote(hdr->msgId, (const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    case FRAME_MSG_HIT_TEST_CONTENT: {
        const FrameMsgHitTest& hit = *(const FrameMsgHitTest*)p1;
        *hit.result = UiCtlInstance::Ptr<CGmWeaponSlot>(*hdr)->HitTest(hit.x, hit.y);
        return 0;
    }
    case FRAME_MSG_DRAG_OVER: {
        const FrameMsgDrag& m = *(const FrameMsgDrag*)p1;
        // accepted.word is where the answer goes, and Drop reads it back later; without it there
        // is nowhere to answer.
        if (m.accepted.word)
            *m.accepted.word = UiCtlInstance::Ptr<CGmWeaponSlot>(*hdr)->DragEffect(m);
        return 0;
    }
    case FRAME_MSG_DROP: UiCtlInstance::Ptr<CGmWeaponSlot>(*hdr)->Drop(*(const FrameMsgDrag*)p1); return 0;
    default: break;
    }
    return UiCtlInstanceProc<CGmWeaponSlot>(hdr, p1, p2);
}
