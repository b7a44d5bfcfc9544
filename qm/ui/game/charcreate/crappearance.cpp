// The appearance group and its pickers: four grids of choices, the one
// under the mouse active, keys moving its selection. A choice is a framed
// cell; the live thumbnails of each choice wait for the doll control.
#include <cstdio>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmform.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/ui/game/charcreate/crappearancepick.h"
#include "qm/ui/game/charcreate/crcontext.h"
#include "qm/ui/game/charcreate/crpages.h"

namespace {

// Lets the player choose hair style, hair colour, face and skin colour from four grids. The group
// creates one picker per table row, and a picker creates its label, selection frame and cells
// once, then shows, hides and moves them. A click on a cell or a key in the active picker writes
// an index to the shared CCrContext. The picker object stores no selection: it reads count and
// selection back from the context when a change broadcast arrives. The group follows the mouse and
// tells the pickers which of them is active.
const unsigned PICKERS = 4;
const unsigned CHILD_LABEL = 1, CHILD_SELECTION = 2, CHILD_FIRST_CHOICE = 3;
const unsigned PICK_MSG_ACTIVATE = 70;
const unsigned CHOICE_MSG_SELECT = 84;
// With a pitch of 73 a normal cell leaves a gap of 5, while the selected one reaches 5.2 into its
// neighbour's place, so it also gets its own depth layer.
const float CHOICE_SIZE = 68, SELECTED_SIZE = 78.2f;
const unsigned SELECT_SOUND = 175330;
const float COLUMN_X = 20, TOP_GAP = 36, PICK_GAP = 40;

// The row number doubles as the picker's child id in the group, and GroupLayout puts rows 0 and 1
// on the left and 2 and 3 on the right, so the order of the rows matters.
struct PickerRow {
    const wchar_t* name;
    unsigned property;
    unsigned viewPreset;
    unsigned labelText;
};
const PickerRow s_pickers[PICKERS] = {
    {L"HairStyle", CHAR_APPEARANCE_HAIR_STYLE, 5, 415},
    {L"HairColor", CHAR_APPEARANCE_HAIR_COLOR, 5, 416},
    {L"FaceType", CHAR_APPEARANCE_FACE, 4, 419},
    {L"SkinColor", CHAR_APPEARANCE_SKIN_COLOR, 3, 417},
};

struct PickParam {
    CCrContext* context;
    unsigned property;
    unsigned viewPreset;
};

struct CCrPick {
    unsigned property;
    CCrContext* context;
    FrameId frameId;
    bool active;
};

// Holds the last selected state the picker sent, so that a repeated message changes nothing.
struct CCrChoice {
    unsigned property;
    CCrContext* context;
    unsigned index;
    bool selected;
};

struct CCrGroup {
    CCrContext* context;
};

// The frame's param slot owns the object. The assert fires for a message that needs the object
// before create has filled the slot or after Free has cleared it.
template <class T>
T* Obj(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "obj");
    return (T*)*hdr->param;
}

// Pairs with the placement new on ExeHeapAlloc memory. No destructor runs, so T must stay a plain
// struct without owning members.
template <class T>
void Free(const FrameMsgHdr* hdr) {
    ExeHeapFree(Obj<T>(hdr));
    *hdr->param = 0;
}

unsigned Race(const CCrContext* c) {
    return CrContextGetProperty(c, CHAR_APPEARANCE_RACE);
}

unsigned Count(const CCrPick* pick) {
    const CCrContext* c = pick->context;
    return CrAppearanceGetCount(Race(c), CrContextGetSex(c), CrContextGetProfession(c), pick->property);
}

// The context stores a property value, but the grid works with positions, so the value is
// translated for the current race, sex and profession.
unsigned Selected(const CCrPick* pick) {
    const CCrContext* c = pick->context;
    return CrAppearanceValueToIndex(pick->property, CrContextGetProperty(c, pick->property), Race(c),
                                    CrContextGetSex(c), CrContextGetProfession(c));
}

int ChoiceProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!obj");
        // p1 points to the create parameter, which is itself the address of the creator's local
        // struct; hence the double dereference and the copy.
        const CCrChoice* param = p1 ? *(const CCrChoice* const*)p1 : nullptr;
        ASSERT(param);
        *hdr->param = (uintptr_t) new (ExeHeapAlloc(sizeof(CCrChoice), 0, __FILE__, __LINE__)) CCrChoice(*param);
        break;
    }
    case FRAME_MSG_DESTROY: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        Free<CCrChoice>(hdr);
        return result;
    }
    case FRAME_MSG_MOUSE_DOWN: {
        const CCrChoice* choice = Obj<CCrChoice>(hdr);
        // The cell does not mark itself as selected. That comes from the picker through
        // CHOICE_MSG_SELECT when it refreshes.
        CrContextSetProperty(choice->context, choice->property, choice->index);
        CrPlaySound(SELECT_SOUND);
        return 0;
    }
    case CHOICE_MSG_SELECT: {
        CCrChoice* choice = Obj<CCrChoice>(hdr);
        const bool selected = p1 != nullptr;
        if (selected != choice->selected) {
            choice->selected = selected;
            FrameSetDepthLayer(hdr->frameId, selected ? 2 : 1);
            // The picker sizes the cells and places the selection frame, so the parent is the one
            // that needs a new layout.
            FrameInvalidateLayout(FrameGetParent(hdr->frameId));
        }
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Matches the cells to the context: with a count of 6, cells 0 to 5 are shown and told whether
// they are selected, and 6 to 15 are hidden. A hidden cell keeps its old flag until a refresh
// shows it again and updates it.
void PickRefresh(CCrPick* pick) {
    const unsigned count = Count(pick), selected = Selected(pick);
    for (unsigned i = 0; i < CR_PICK_CHOICES; ++i) {
        const FrameId choice = FrameGetChild(pick->frameId, CHILD_FIRST_CHOICE + i);
        FrameShow(choice, i < count);
        if (i < count)
            FrameSendMsg(choice, CHOICE_MSG_SELECT, (void*)(uintptr_t)(i == selected), nullptr);
    }
    FrameInvalidateLayout(pick->frameId);
}

// Heights are measured from the bottom edge. In a picker 173 high, cell 0 sits at (8, 77) and cell
// 5 at (81, 4), and the label goes to the top left.
void PickLayout(CCrPick* pick, const FrameMsgLayout& layout) {
    const unsigned selected = Selected(pick);
    for (unsigned i = 0; i < CR_PICK_CHOICES; ++i) {
        float x = 0, y = 0;
        CrAppearanceChoicePos(i, layout.clientHeight, &x, &y);
        const FrameId choice = FrameGetChild(pick->frameId, CHILD_FIRST_CHOICE + i);
        const float size = i == selected ? SELECTED_SIZE : CHOICE_SIZE;
        FrameSetRect(choice, {x, y}, {size, size});
        if (i == selected)
            FrameSetRect(FrameGetChild(pick->frameId, CHILD_SELECTION), {x - 8.1f, y - 7.1f}, {85.1f, 85.1f});
    }
    const FrameId label = FrameGetChild(pick->frameId, CHILD_LABEL);
    const FrameVec2 size = FrameMeasureUnbounded(label);
    FrameSetRect(label, {0, layout.clientHeight - size.y}, size);
}

void PickKey(CCrPick* pick, unsigned key) {
    if (!pick->active)
        return;
    const int next = CrAppearancePickNavigate(Count(pick), Selected(pick), key);
    if (next >= 0)
        CrContextSetProperty(pick->context, pick->property, (unsigned)next);
}

void PickCreate(const FrameMsgHdr* hdr, const PickParam& param) {
    const FrameId frame = hdr->frameId;
    // The object goes into the slot before children and broadcasts are set up, because the layout,
    // measure and change handlers fetch it through Obj and would assert on an empty slot.
    CCrPick* pick = new (ExeHeapAlloc(sizeof(CCrPick), 0, __FILE__, __LINE__))
        CCrPick{param.property, param.context, frame, false};
    *hdr->param = (uintptr_t)pick;
    unsigned labelText = 0;
    for (const PickerRow& row : s_pickers)
        if (row.property == param.property)
            labelText = row.labelText;
    FrameCreate(frame, 0, CHILD_LABEL, CtlTextProc, (uintptr_t)TextEncodeId(labelText), L"Label");
    const FrameId selection = FrameCreate(frame, 0, CHILD_SELECTION, FrameDefProc, 0, L"Selection");
    FrameSetDepthLayer(selection, 4);
    // The full set of cells is made up front and hidden, so a change of sex or profession needs no
    // frames created or destroyed.
    for (unsigned i = 0; i < CR_PICK_CHOICES; ++i) {
        wchar_t name[16];
        swprintf(name, 16, L"Face%u", i + 1);
        const CCrChoice choice = {param.property, param.context, i, false};
        const FrameId cell = FrameCreate(frame, 0x18200, CHILD_FIRST_CHOICE + i, ChoiceProc, (uintptr_t)&choice, name);
        FrameSetDepthLayer(cell, 1);
        FrameShow(cell, false);
    }
    for (unsigned msg : {CR_MSG_APPEARANCE_CHANGED, CR_MSG_SEX_CHANGED, CR_MSG_CHAPTER_CHANGED,
                         CR_MSG_PROFESSION_CHANGED, CR_MSG_STATE_CHANGED})
        FrameRegisterBroadcast(frame, msg);
    FrameApplyForm(frame, L"CharCreate-AppearancePick");
    // Relies on the four key codes being consecutive, from CR_KEY_DOWN to CR_KEY_UP.
    for (unsigned key = CR_KEY_DOWN; key <= CR_KEY_UP; ++key)
        FrameRegisterKey(frame, key, 4);
    // Must come after the cells exist, since it looks them up by child id.
    PickRefresh(pick);
}

// Stacks two pickers down from the top on either side. With a height of 768, a first picker 173
// high lands at y 559, and a second one 100 high at 559 - 100 - 40 = 419. A column is skipped
// unless both its pickers exist.
void GroupLayout(FrameId group, const FrameMsgLayout& layout) {
    FrameId pickers[PICKERS];
    FrameVec2 sizes[PICKERS];
    for (unsigned i = 0; i < PICKERS; ++i) {
        pickers[i] = FrameGetChild(group, i);
        sizes[i] = pickers[i] ? FrameMeasureUnbounded(pickers[i]) : FrameVec2{};
    }
    const float w = layout.clientWidth, h = layout.clientHeight;
    if (pickers[0] && pickers[1]) {
        const float y0 = h - sizes[0].y - TOP_GAP;
        FrameSetRect(pickers[0], {COLUMN_X, y0}, sizes[0]);
        FrameSetRect(pickers[1], {COLUMN_X, y0 - sizes[1].y - PICK_GAP}, sizes[1]);
    }
    if (pickers[2] && pickers[3]) {
        const float x = w - sizes[2].x - COLUMN_X;
        const float y2 = h - sizes[2].y - TOP_GAP;
        FrameSetRect(pickers[2], {x, y2}, sizes[2]);
        FrameSetRect(pickers[3], {x, y2 - sizes[3].y - PICK_GAP}, sizes[3]);
    }
}

}  // namespace

int CrAppearancePickProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!obj");
        const PickParam* param = p1 ? *(const PickParam* const*)p1 : nullptr;
        ASSERT(param);
        const int result = FrameCallBaseProc(hdr, p1, p2);
        PickCreate(hdr, *param);
        return result;
    }
    case FRAME_MSG_DESTROY: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        Free<CCrPick>(hdr);
        return result;
    }
    case FRAME_MSG_KEY_DOWN:
        if (p1)
            PickKey(Obj<CCrPick>(hdr), ((const FrameMsgKey*)p1)->key);
        return 0;
    case FRAME_MSG_LAYOUT: PickLayout(Obj<CCrPick>(hdr), *(const FrameMsgLayout*)p1); return 0;
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        CrAppearancePickMeasure(Count(Obj<CCrPick>(hdr)), &m.result->x, &m.result->y);
        return 0;
    }
    case PICK_MSG_ACTIVATE: {
        CCrPick* pick = Obj<CCrPick>(hdr);
        // Activation takes hold in create state 3 alone; in another state the same message leaves
        // the picker inactive, and PickKey then ignores its keys.
        pick->active = p1 != nullptr && CrContextGetState(pick->context) == 3;
        if (pick->active)
            FrameSetFocus(hdr->frameId);
        return 0;
    }
    case CR_MSG_APPEARANCE_CHANGED:
    case CR_MSG_SEX_CHANGED:
    case CR_MSG_CHAPTER_CHANGED:
    case CR_MSG_PROFESSION_CHANGED:
    case CR_MSG_STATE_CHANGED: {
        CCrPick* pick = Obj<CCrPick>(hdr);
        PickRefresh(pick);
        // A new appearance value just moves the selection, whereas the other changes can alter the
        // number of choices and with it the measured height.
        if (hdr->msgId != CR_MSG_APPEARANCE_CHANGED)
            FrameContentSizeChanged(hdr->frameId);
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int CrAppearanceGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!obj");
        CCrContext* context = CrPageContext(p1);
        *hdr->param = (uintptr_t) new (ExeHeapAlloc(sizeof(CCrGroup), 0, __FILE__, __LINE__)) CCrGroup{context};
        const int result = FrameCallBaseProc(hdr, p1, p2);
        for (unsigned i = 0; i < PICKERS; ++i) {
            // The struct lasts for one pass of the loop, so the picker has to copy what it needs
            // while FrameCreate runs.
            const PickParam param = {context, s_pickers[i].property, s_pickers[i].viewPreset};
            FrameCreate(hdr->frameId, 256, i, CrAppearancePickProc, (uintptr_t)&param, s_pickers[i].name);
        }
        FrameApplyForm(hdr->frameId, L"CharCreate-AppearanceGroup");
        for (unsigned msg : {(unsigned)CR_MSG_SEX_CHANGED, (unsigned)CR_MSG_PROFESSION_CHANGED, (unsigned)FRAME_MSG_HOVER})
            FrameRegisterBroadcast(hdr->frameId, msg);
        FrameSendMsg(FrameGetChild(hdr->frameId, 0), PICK_MSG_ACTIVATE, (void*)1, nullptr);
        return result;
    }
    case FRAME_MSG_DESTROY: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        Free<CCrGroup>(hdr);
        return result;
    }
    case FRAME_MSG_HOVER: {
        // The picker under the mouse (the frame or one of its ancestors) is the active one.
        unsigned hit = PICKERS;
        // Walks up from the innermost frame under the mouse, so hovering a cell finds the picker
        // that contains it.
        for (FrameId f = ((const FrameMsgHover*)p1)->newId; f && hit == PICKERS; f = FrameGetParent(f))
            for (unsigned i = 0; i < PICKERS; ++i)
                if (f == FrameGetChild(hdr->frameId, i))
                    hit = i;
        // When the mouse is outside the pickers the last active one stays active and goes on
        // taking keys.
        if (hit == PICKERS)
            break;
        // The message goes to the losing pickers too, with a null p1, which is what switches the
        // previous one off.
        for (unsigned i = 0; i < PICKERS; ++i)
            FrameSendMsg(FrameGetChild(hdr->frameId, i), PICK_MSG_ACTIVATE, (void*)(uintptr_t)(i == hit), nullptr);
        break;
    }
    case FRAME_MSG_LAYOUT: GroupLayout(hdr->frameId, *(const FrameMsgLayout*)p1); return 0;
    case CR_MSG_SEX_CHANGED:
    case CR_MSG_PROFESSION_CHANGED: FrameInvalidateLayout(hdr->frameId); break;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
