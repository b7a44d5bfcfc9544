// The select screen's card list: a line per slot, the character's name or
// an empty slot's mark, the selected one in the selection colour. Clicking
// a card picks it; a double click activates it.
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/array.h"
#include "base/rtl/str.h"
#include "engine/controls/ctltextbtn.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/char/uichselect.h"
#include "qm/ui/controls/uictldlg.h"

namespace {

// Keeps an array of card names in step with the frame's child buttons: card i is the child created
// with code i, so a clicked child's id is also its array index. Messages 70 to 74 add, clear,
// select, report and remove cards, and a changed selection is shown by recolouring the buttons.
// The state is allocated on create, hangs from the frame's param and is freed on destroy. A click
// updates the selection first and then goes out as a notification.
const float CARD_HEIGHT = 28;
const unsigned NOTIFY_PICKED = 7;
const wchar_t EMPTY_CARD[] = L"-";

struct Card {
    wchar_t name[NETCLI_NAME_CHARS];
};

struct Cards {
    TArray<Card> cards;
    // Index into cards, or -1 for no selection; it has to be shifted when an earlier card goes.
    int selected = -1;
};

Cards* State(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "selector");
    return (Cards*)*hdr->param;
}

void Paint(FrameId list, const Cards& s) {
    for (unsigned i = 0; i < s.cards.Count(); ++i) {
        const FrameId card = FrameGetChild(list, i);
        const uint32_t color = (int)i == s.selected ? UI_TEXT_SELECTED : UI_TEXT_NORMAL;
        FrameSendMsg(card, CTL_TEXTBTN_MSG_SET_NORMAL_COLOR, (void*)&color, nullptr);
    }
}

// Null and empty names give -1 before the search, so an empty slot, whose stored name is empty, is
// never found by name.
int Find(const Cards& s, const wchar_t* name) {
    if (!name || !name[0])
        return -1;
    for (unsigned i = 0; i < s.cards.Count(); ++i)
        if (!StrCmp(s.cards[i].name, name, NETCLI_NAME_CHARS))
            return (int)i;
    return -1;
}

void Add(FrameId list, Cards* s, const UiCharSlotAdd* add) {
    Card* card = s->cards.Add();
    // The name stays empty when add or its entry is null, and an empty name is what marks an empty
    // slot everywhere else here.
    card->name[0] = 0;
    if (add && add->entry)
        StrCopy(card->name, add->entry->name, NETCLI_NAME_CHARS);
    const unsigned index = s->cards.Count() - 1;
    const FrameId button = FrameCreate(list, 0, index, CtlTextBtnProc, 0);
    CtlTextBtnSetText(button, card->name[0] ? card->name : EMPTY_CARD, NETCLI_NAME_CHARS);
    FrameSetDepthLayer(button, 1);
    FrameInvalidateLayout(list);
    Paint(list, *s);
}

void RemoveAll(FrameId list, Cards* s) {
    FrameDestroyChildren(list);
    s->cards.SetCount(0);
    s->selected = -1;
}

// The cards are rebuilt from the names that remain.
void Remove(FrameId list, Cards* s, const wchar_t* name) {
    const int at = Find(*s, name);
    if (at < 0)
        return;
    // RemoveAll clears the array, so the cards that stay are copied out first.
    TArray<Card> kept;
    kept.AppendArray(s->cards);
    kept.RemoveAt((unsigned)at);
    // With card 1 removed, a selection of 3 becomes 2, a selection of 0 stays 0 and a selection of
    // 1 becomes -1.
    const int selected = s->selected == at ? -1 : s->selected > at ? s->selected - 1 : s->selected;
    RemoveAll(list, s);
    for (const Card& card : kept) {
        NetCliCharacter record = {};
        StrCopy(record.name, card.name, NETCLI_NAME_CHARS);
        const UiCharSlotAdd add = {card.name[0] ? &record : nullptr, nullptr};
        Add(list, s, &add);
    }
    // RemoveAll reset the selection and each Add painted without one, so it is restored and
    // painted last.
    s->selected = selected;
    Paint(list, *s);
}

void Layout(FrameId list, const Cards& s, const FrameMsgLayout& layout) {
    // Each row's y is counted down from the client height: at a height of 280, card 0 sits at 252
    // and card 1 at 224.
    for (unsigned i = 0; i < s.cards.Count(); ++i)
        FrameSetRect(FrameGetChild(list, i), {0, layout.clientHeight - (float)(i + 1) * CARD_HEIGHT},
                     {layout.clientWidth, CARD_HEIGHT});
}

void Picked(FrameId list, Cards* s, unsigned index, bool activate) {
    if (index >= s->cards.Count())
        return;
    s->selected = (int)index;
    Paint(list, *s);
    // The name points into the card array, so it holds only until the cards change; an empty slot
    // sends null and is told by its index.
    const UiCharCardPick pick = {s->cards[index].name[0] ? s->cards[index].name : nullptr, activate ? 1u : 0u,
                                 (int32_t)index};
    FrameNotify(list, NOTIFY_PICKED, (uintptr_t)&pick, nullptr);
}

}  // namespace

int UiCharCardsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId list = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT(!*hdr->param);
        *hdr->param = (uintptr_t)new (ExeHeapAlloc(sizeof(Cards), 0, __FILE__, __LINE__)) Cards();
        break;
    case FRAME_MSG_DESTROY: {
        // The base runs while the state still exists, so a message that arrives during its
        // teardown can still reach the cards.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        Cards* s = State(hdr);
        s->~Cards();
        ExeHeapFree(s);
        *hdr->param = 0;
        return result;
    }
    case FRAME_MSG_LAYOUT: Layout(list, *State(hdr), *(const FrameMsgLayout*)p1); break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        if (n.notifyId == CTL_TEXTBTN_NOTIFY_CLICKED)
            Picked(list, State(hdr), n.childId, n.notifyParam != 0);
        return 0;
    }
    case 70: Add(list, State(hdr), (const UiCharSlotAdd*)p1); return 0;
    case 71: RemoveAll(list, State(hdr)); return 0;
    case 72: {
        Cards* s = State(hdr);
        // A null, empty or unknown name clears the selection; unlike a click, this sends no
        // notification.
        s->selected = Find(*s, (const wchar_t*)p1);
        Paint(list, *s);
        return 0;
    }
    case 73:
        ASSERT(p2);
        *(int32_t*)p2 = State(hdr)->selected;
        return 0;
    case 74: Remove(list, State(hdr), (const wchar_t*)p1); return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
