// The edit field with a candidate list.
#include "engine/controls/ctleditautocomplete.h"

#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/hash.h"
#include "base/rtl/str.h"
#include "engine/controls/ctleditint.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlinti.h"
#include "engine/controls/ctltextselectable.h"
#include "engine/controls/ctlview.h"

namespace {

// Keeps a set of candidate strings for one edit field and offers them in a pop-up list while the
// user types. Handle sees messages ahead of the base edit: a change of the text refilters the list
// and may complete the text, Up and Down walk the list, and focus and layout messages open, close
// and place the pop-up. The candidates live in a hash table that outlasts the pop-up, so Open can
// build the items afresh from it. The text as typed is kept apart from the completed text, so that
// growth can be recognised and Walk can bring the typed text back.
struct Candidate {
    THashKeyStr key;  // borrows text
    TArray<wchar_t> text{128};
    unsigned generation = 0;
    unsigned index = 0;  // the child code of its item
    THashLink link;
};

struct AutoComplete {
    // The terminator keeps typed.Count() - 1 valid as a length from the start; an empty array
    // would wrap it round.
    AutoComplete() { typed.Add(0); }
    AutoComplete(const AutoComplete&) = delete;
    AutoComplete& operator=(const AutoComplete&) = delete;
    ~AutoComplete() {
        // The table only links the candidates and the record owns them, so each is unlinked before
        // it is deleted and the head is read anew.
        while (Candidate* c = candidates.Head()) {
            candidates.Unlink(c);
            CtlDelete(c);
        }
    }

    // Holds what the user typed, without the completion added to it.
    TArray<wchar_t> typed{128};  // the edit's text as of the last change
    // Counts up and is not reset when candidates go, so a new item does not take the child code of
    // a removed one.
    unsigned nextIndex = 0;
    HASHTABLE_DECLARE(Candidate, THashKeyStr, link) candidates;
    // Flips between 0 and 1 with each new series; see the sweep in SetCandidates.
    unsigned generation = 0;
};

CtlEditAcList ListOf(FrameId id) {
    const CtlEditAcList defaults = {CtlTextSelectableProc, CtlViewProc, 0, 0, 0, 0, 100.0f};
    return FrameAsk(id, CTL_EDITAC_MSG_GET_LIST, defaults);
}

FrameId Popup(FrameId id) {
    return FrameGetChild(id, CHILD_CANDIDATE_LIST);
}

FrameId ListIn(FrameId popup) {
    return popup ? CtlViewGetPage(popup) : 0;
}

// The edit's whole text, terminated.
void EditText(FrameId id, TArray<wchar_t>* text) {
    const unsigned size = CtlEditGetTextLength(id) + 1;
    text->SetCount(size);
    CtlEditGetText(id, size, text->Ptr());
    // The edit may hand back fewer characters than its length, as when a single-word field drops a
    // trailing blank, so the count is taken again from the terminator.
    text->SetCount(StrLen(text->Ptr()) + 1);
}

void ItemText(FrameId item, TArray<wchar_t>* text) {
    CtlTextSelectableGetText(item, text);
    // An item without text yet still yields a terminated string, so callers may read text[0].
    if (!text->Count())
        text->Add(0);
}

// Whether an item's text starts with the prefix, case aside; an empty
// prefix matches every non-empty text.
bool Matches(FrameId item, const wchar_t prefix[]) {
    TArray<wchar_t> text;
    ItemText(item, &text);
    // Only as many characters as the prefix has are compared: "ab" matches "Abc" but not "a". An
    // item with no text yet fails on text[0] and stays hidden.
    return text[0] && StrCmpI(text.Ptr(), prefix, StrLen(prefix)) == 0;
}

void AddItem(FrameId list, const Candidate& c, FrameProc itemProc) {
    const wchar_t* const text = c.text.Ptr();
    // The item receives the address of a local pointer, which is good only during this call; it
    // has to fetch the string while it is being created.
    CtlFrameListAddItem(list, {CTL_EDITAC_ITEM_STYLES, c.index, itemProc, (uintptr_t)&text});
}

void Close(FrameId id) {
    if (const FrameId popup = Popup(id))
        FrameDestroy(popup);
}

// Builds the pop-up with one item for each candidate. The items start hidden, and ItemNotify shows
// the matching ones once their texts are ready. The caller makes sure that no pop-up exists.
void Open(FrameId id, const AutoComplete* ac) {
    ASSERT_TEXT(!Popup(id), "!FrameGetChild(m_frameId, CHILD_CANDIDATE_LIST)");
    const CtlEditAcList desc = ListOf(id);
    const CtlViewChild content = {0, CtlFrameListSelectProc, 0};
    const FrameId popup = FrameCreate(id, CTL_EDITAC_POPUP_STYLES, CHILD_CANDIDATE_LIST, desc.popupProc,
                                      (uintptr_t)&content);
    // Creating a frame runs other handlers, which may have destroyed the edit.
    if (!popup || !FrameIsValid(id))
        return;
    FrameSetDepthLayer(popup, -1);
    const FrameId list = ListIn(popup);
    for (const Candidate* c = ac->candidates.Head(); c && FrameIsValid(list); c = ac->candidates.Next(c))
        AddItem(list, *c, desc.itemProc);
    if (FrameIsValid(list))
        CtlFrameListSetSortHandler(list, CtlTextSelectableFrameCompare);
    if (FrameIsValid(id))
        FrameInvalidateLayout(id);
}

// The edit's text becomes the item's, with the caret at its end and the
// anchor at most at the given place.
void TakeItemText(FrameId id, FrameId item, unsigned anchor) {
    TArray<wchar_t> text;
    ItemText(item, &text);
    CtlEditSetText(id, text.Ptr());
    // The edit may have cut or filtered it.
    const unsigned caret = CtlEditGetTextLength(id);
    // With "ab" typed and the item "abcd", the anchor 2 and the caret 4 leave "cd" selected, so
    // the next key replaces it. An anchor of 0 selects the whole text.
    CtlEditSetSelection(id, caret, std::min(anchor, caret));
}

// Runs after each change the edit reports. Text set by message notifies nothing, so the completion
// made here does not come back as another change.
void FilterAndComplete(const FrameMsgHdr* hdr, AutoComplete* ac) {
    const FrameId id = hdr->frameId;
    TArray<wchar_t> typed(128);
    EditText(id, &typed);
    const unsigned chars = typed.Count() - 1;
    const bool showAll = (hdr->styles & CTL_EDITAC_STYLE_SHOW_ALL) != 0;
    if ((chars || showAll) && FrameHasFocus(id)) {
        if (const FrameId list = ListIn(Popup(id))) {
            unsigned code = 0;
            for (FrameId item = CtlFrameListGetItem(list, CTL_FRAMELIST_RELATION_FIRST, 0, &code); item;
                 item = CtlFrameListGetItem(list, CTL_FRAMELIST_RELATION_NEXT, code, &code))
                CtlFrameListShowItem(list, code, Matches(item, typed.Ptr()));
        } else {
            Open(id, ac);
        }
        // Looked up again, because Open may have failed or other handlers may have closed the
        // pop-up.
        const FrameId list = FrameIsValid(id) ? ListIn(Popup(id)) : 0;
        // Completion happens only when the text grew. After "ab" was completed to "abcd",
        // Backspace removes the selected "cd" and leaves 2 characters against the 2 remembered, so
        // nothing is completed and the deletion stands. Typing "c" gives 3 against 2 and completes
        // again.
        if (list && chars > ac->typed.Count() - 1) {
            const FrameId first = CtlFrameListGetShownItem(list, CTL_FRAMELIST_RELATION_FIRST, 0);
            if (first) {
                TArray<wchar_t> text;
                ItemText(first, &text);
                if (StrLen(text.Ptr()) >= chars)
                    TakeItemText(id, first, chars);
            }
        } else if (list) {
            CtlFrameListClearSelection(list);
        }
    } else if (!chars && !showAll) {
        Close(id);
    }
    // typed was read before the completion, so the remembered text is what the user entered.
    ac->typed.Swap(typed);
}

// Down (forward) or Up through the shown items; past the end the typed text comes back.
void Walk(FrameId id, const AutoComplete* ac, bool forward) {
    const FrameId popup = Popup(id);
    const FrameId list = ListIn(popup);
    if (!list)
        return;
    unsigned selected = 0, code = 0;
    FrameId item;
    // With an item selected the step goes to its neighbour; without one, Down starts at the first
    // shown item and Up at the last. The typed text is thus one stop in the round.
    if (CtlFrameListGetSelection(list, &selected)) {
        item = CtlFrameListGetShownItem(list, forward ? CTL_FRAMELIST_RELATION_NEXT : CTL_FRAMELIST_RELATION_PREV,
                                        selected, &code);
        if (!item) {
            CtlFrameListClearSelection(list);
            if (FrameIsValid(id))
                CtlEditSetText(id, ac->typed.Ptr());
            return;
        }
    } else {
        item = CtlFrameListGetShownItem(list, forward ? CTL_FRAMELIST_RELATION_FIRST : CTL_FRAMELIST_RELATION_LAST, 0,
                                        &code);
        if (!item)
            return;
    }
    CtlFrameListSelectItem(list, code);
    if (!FrameIsValid(item) || !FrameIsValid(id))
        return;
    TArray<wchar_t> text;
    ItemText(item, &text);
    // ac->typed is left alone here, so walking off either end can still restore it.
    CtlEditSetText(id, text.Ptr());
    FrameVec2 at = {0, 0}, size = {0, 0};
    FrameGetGeometry(item, &at, &size, nullptr, nullptr);
    // Scrolls the view until the item's rectangle can be seen.
    CtlViewEnsureVisible(popup, {at.x, at.y, at.x + size.x, at.y + size.y});
}

// The pop-up is placed in the edit's client units, whose origin lies the
// margins inside the edit's lower-left corner.
void Place(FrameId id, const FrameMsgLayout& layout) {
    const FrameId popup = Popup(id);
    if (!popup)
        return;
    const CtlEditAcList desc = ListOf(id);
    FrameVec2 size = {0, 0};
    FrameGetGeometry(id, nullptr, &size, nullptr, nullptr);
    // The frame's lower-left corner in client units: with margins of 4 it lies at (-4, -4).
    const float left = -layout.client.x0, bottom = -layout.client.y0;
    const float width = std::max(0.0f, size.x - desc.xOffset + desc.extraWidth);
    const float h = FrameMeasure(popup, {width, desc.maxHeight}).y;
    // y grows upward and the pop-up is set by its lower edge. With margins of 4, a height of 60
    // and yBelow 0, at.y is -64 and the top meets the field's lower edge at -4. If that falls
    // below the screen, a field 20 high puts it at 16 plus yAbove instead.
    FrameVec2 at = {left + desc.xOffset, bottom + desc.yBelow - h};
    if (FrameMapPoint(id, at, 0).y < 0)
        at.y = bottom + size.y + desc.yAbove;
    FrameSetRect(popup, at, {width, h});
}

// Marks every candidate of the new series with the current generation, then removes those left
// unmarked. A null series marks nothing and so empties the table.
void SetCandidates(FrameId id, AutoComplete* ac, const CtlEditAcCandidates& series) {
    const FrameId list = ListIn(Popup(id));
    const FrameProc itemProc = list ? ListOf(id).itemProc : nullptr;
    const wchar_t* p = series.strings;
    const wchar_t* const end = p ? p + series.chars : nullptr;
    TArray<wchar_t> text(128);
    // The series "ab", "", "cd" with the last terminator left out has 6 characters: it yields
    // "ab", skips the empty string and ends "cd" at the end of the series.
    while (p < end) {
        const wchar_t* const start = p;
        while (p < end && *p)
            ++p;
        const unsigned chars = (unsigned)(p - start);
        if (p < end)
            ++p;
        if (!chars)
            continue;
        // The last string may lack its terminator.
        text.Assign(start, chars);
        text.Add(0);
        const THashKeyStr key(text.Ptr());
        // A known string keeps its candidate and its item; a duplicate within one series ends here
        // too.
        if (Candidate* c = ac->candidates.Find(key)) {
            c->generation = ac->generation;
            continue;
        }
        Candidate* c = CtlNew(Candidate);
        c->text.Swap(text);
        // The key borrows the buffer, so it is set after the swap has given the candidate its
        // final text and before the insertion hashes it.
        c->key.SetString(c->text.Ptr());
        c->generation = ac->generation;
        c->index = ac->nextIndex++;
        ac->candidates.Insert(c);
        // Without an open list nothing is added, since Open makes items for the whole table.
        if (list && FrameIsValid(list))
            AddItem(list, *c, itemProc);
    }
    for (Candidate* c = ac->candidates.Head(); c;) {
        // Fetched before the candidate may be deleted.
        Candidate* const next = ac->candidates.Next(c);
        if (c->generation != ac->generation) {
            if (list && FrameIsValid(list))
                FrameSendMsg(list, CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)c->index, nullptr);
            ac->candidates.Unlink(c);
            CtlDelete(c);
        }
        c = next;
    }
    // Every survivor now carries the old value, so one bit is enough: marked 0 in this call, they
    // count as stale against 1 in the next until they are found again.
    ac->generation ^= 1;
}

// An item's own notification, passed up by the list and the view.
void ItemNotify(FrameId id, const FrameMsgNotify& item) {
    const FrameId list = ListIn(Popup(id));
    if (!list)
        return;
    if (item.notifyId == CTL_TEXTSEL_NOTIFY_ACTIVATED) {
        // The text is read before Close destroys the item with its pop-up.
        TakeItemText(id, item.frameId, 0);
        Close(id);
    } else if (item.notifyId == CTL_TEXTSEL_NOTIFY_READY && item.notifyParam == 0) {
        // The item was added before its text was known, so its place in the order and its
        // visibility are settled only now.
        FrameSendMsg(list, CTL_FRAMELIST_MSG_RESORT_ITEM, (void*)(uintptr_t)item.childId, nullptr);
        TArray<wchar_t> typed(128);
        EditText(id, &typed);
        if (FrameIsValid(item.frameId))
            CtlFrameListShowItem(list, item.childId, Matches(item.frameId, typed.Ptr()));
    }
}

// False for a message that is not passed on to the edit.
bool Handle(const FrameMsgHdr* hdr, AutoComplete* ac, void* p1, void*) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_KEY_DOWN: {
        const unsigned key = ((const FrameMsgKey*)p1)->key;
        if (key != EDIT_KEY_DOWN && key != EDIT_KEY_UP)
            break;
        Walk(id, ac, key == EDIT_KEY_DOWN);
        // Up and Down stop here even when no list is open.
        return false;
    }
    case FRAME_MSG_FOCUS:
        if (!p1)
            Close(id);
        else if ((hdr->styles & CTL_EDITAC_STYLE_SHOW_ALL) && !Popup(id))
            Open(id, ac);
        break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        // The item's notification travels inside the pop-up's own one, as a pointer in
        // notifyParam.
        if (n->childId == CHILD_CANDIDATE_LIST && n->frameId == Popup(id) && n->notifyId == FRAME_NOTIFY_EX)
            ItemNotify(id, *(const FrameMsgNotify*)n->notifyParam);
        break;
    }
    case FRAME_MSG_NOTIFY:
        // The list is filtered first; the notification then goes on its usual way.
        if (((const FrameMsgNotify*)p1)->notifyId == CTL_EDIT_NOTIFY_CHANGED)
            FilterAndComplete(hdr, ac);
        break;
    case FRAME_MSG_LAYOUT: Place(id, *(const FrameMsgLayout*)p1); break;
    case CTL_EDITAC_MSG_SET_CANDIDATES: SetCandidates(id, ac, *(const CtlEditAcCandidates*)p1); break;
    default: break;
    }
    return true;
}

void Create(const FrameMsgHdr*, AutoComplete*, void*) {}

}  // namespace

int CtlEditAutoCompleteProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Names the edit as the base class, which gets the messages that Handle lets through.
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlEditProc;
        return 0;
    }
    static const CtlRecordProcs<AutoComplete> procs = {Create, Handle};
    return CtlRecordProc(hdr, p1, p2, procs);
}

void CtlEditAutoCompleteSetCandidates(FrameId frameId, const wchar_t strings[], unsigned chars) {
    // The handler copies each string, so the caller's buffer is needed only during the call. chars
    // counts the whole series: "ab" and "cd" with their terminators make 6.
    const CtlEditAcCandidates series = {strings, 0, chars};
    FrameSendMsg(frameId, CTL_EDITAC_MSG_SET_CANDIDATES, (void*)&series, nullptr);
}
