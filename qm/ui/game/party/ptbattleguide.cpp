// The party battle guide: in a battle outpost the leader picks the battle
// the party enters among those the server offers, sorted by kind, and joins
// it, or cancels; a tournament's battle opens that tournament's window.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/const/constmission.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/mission/cli/missiontourn.h"
#include "qm/party/cli/partycli.h"
#include "qm/party/cli/partyclibattle.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/game/controls/gmctlskwidget.h"
#include "qm/ui/game/party/party.h"

namespace {

// Shows the offered battles as a sorted list of entry frames, each knowing its battle by id alone,
// and turns the selected one into a join request. The list's selection is the only record of the
// choice: Update reads it to set the join button's text and state and to show the tournament
// button and the name row, and Join reads it again when sending. A change in the offered battles
// arrives as a broadcast and refills the list, keeping the selection if that battle is still
// there. The outpost kind, 0 or 1, picks between paired texts throughout.
enum : unsigned { C_JOIN = 0, C_CANCEL = 1, C_TOURNAMENT = 2, C_EDIT = 4, C_LIST = 5, C_LABEL = 6 };
enum : unsigned { E_SELECT = 1, E_DESC = 2, E_TITLE = 3 };
const unsigned UI_MSG_TOURN_STATUS = 0x10000187;
const unsigned TEXT_CANCEL = 24, TEXT_TOURNAMENT = 63141, TEXT_NONE_SELECTED = 59780;
const unsigned TEXT_TITLE[2] = {61770, 61771}, TEXT_LABEL[2] = {59813, 59814};
const uint32_t MISSION_TYPE_BATTLE_A = 4, MISSION_TYPE_BATTLE_B = 15;
// Indexed by battle type. The codes are all different, so two types within the table never tie:
// type 6 has code 0 and type 2 has code 5.
const unsigned SORT_CODES[] = {2, 3, 5, 4, 7, 6, 0, 1};
// Sent by an entry on a double click; the guide receives it wrapped in the list's own
// FRAME_NOTIFY_EX.
const unsigned ENTRY_NOTIFY_ACTIVATED = 8;
const FrameVec2 DEFAULT_SIZE = {420, 420};
const float SIDE = 6, GAP = 3, BUTTON_WIDTH = 110;

// Titles and descriptions by battle type, in the type-4 and the type-15 outpost (0: none).
struct EntryTexts {
    unsigned title[2], desc[2];
};
// Type 3 in a type-15 outpost, for example, reads title 59809 and description 59810. The all-zero
// rows are types 8 and 9, which the guide does not list.
const EntryTexts ENTRY_TEXTS[PARTY_BATTLE_TYPES] = {
    {{59785, 59787}, {59786, 59788}}, {{0, 59892}, {0, 59893}},       {{59807, 59811}, {59808, 59812}},
    {{59805, 59809}, {59806, 59810}}, {{59791, 59874}, {59792, 59875}}, {{59789, 59872}, {59790, 59873}},
    {{59795, 59801}, {59796, 59802}}, {{59797, 59803}, {59798, 59804}}, {{0, 0}, {0, 0}},
    {{0, 0}, {0, 0}},                 {{63135, 63137}, {63136, 63138}},
};

// 0 in a type-4 outpost, 1 in a type-15 one; the guide opens only there.
unsigned OutpostKind() {
    const unsigned mission = MissionCliGetMission();
    // A mission number out of range reads as type 0, which is logged below and treated as the
    // first kind.
    const uint32_t type = mission < MISSIONS ? ConstMissionGetClientData(mission).words[CONST_MISSION_WORD_TYPE] : 0;
    if (type != MISSION_TYPE_BATTLE_A && type != MISSION_TYPE_BATTLE_B)
        LogPrintf(LOG_ERROR, "PartyBattle: mission %u of type %u is no battle outpost; read as the first kind", mission,
                  type);
    // The result is 0 or 1 for every mission, so it can index the two-element text arrays
    // directly.
    return type == MISSION_TYPE_BATTLE_B ? 1 : 0;
}

// Type 10 is listed by the guide but lies past the eight codes, so it logs the warning and shares
// code 0 with type 6.
unsigned SortCode(uint32_t type) {
    if (type < std::size(SORT_CODES))
        return SORT_CODES[type];
    LogPrintf(LOG_WARNING, "Battle type %u is not being handled by CBattleGuideFrame::BattleTypeToSortCodeLut()!", type);
    return 0;
}

// Sort handler of the list. An entry's child code is its battle id, so both battles must still be
// held by the party client while entries are compared. It gives 1 for equal codes too: types 2 and
// 6 compare 5 >= 0 and give 1, the reverse gives 0.
unsigned CompareBattles(FrameId a, FrameId b) {
    const PartyCliBattle* lhs = PartyCliGetBattleAt(FrameGetChildCode(a));
    const PartyCliBattle* rhs = PartyCliGetBattleAt(FrameGetChildCode(b));
    ASSERT_TEXT(lhs, "leftPartyBattle");
    ASSERT_TEXT(rhs, "rightPartyBattle");
    return SortCode(lhs->type) >= SortCode(rhs->type);
}

// One row of the list: a selection frame over the whole row, with the title above the description.
// Its texts are written once, at creation, so a changed battle shows only after the guide refills
// the list and makes new entries.
class CBattleEntry : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // createParam points to the value given when the item was added, which is the battle id.
        // Id 0 means no battle and is asserted against.
        m_battleId = createParam ? (uint32_t)*(const uintptr_t*)createParam : 0;
        ASSERT_TEXT(m_battleId, "m_battleId");
        FrameCreate(m_frameId, 0x300, E_SELECT, GmCtlSelectionProc, 0, L"Select");
        FrameCreate(m_frameId, 0x300, E_DESC, CtlTextProc, 0, L"TxtDesc");
        FrameSetTextStyle(FrameCreate(m_frameId, 0x80300, E_TITLE, CtlTextProc, 0, L"TxtTitle"), 8);
        Fill();
    }
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse& mouse = *(const FrameMsgMouse*)p1;
        if (mouse.button != 0)
            return;
        // Selecting has to come before activating, because the guide joins whatever the list has
        // selected, not the entry that was clicked.
        FrameNotify(m_frameId, CTL_FRAMELIST_ITEM_NOTIFY_SELECT_ME, 0, nullptr);
        if (mouse.doubleClick)
            FrameNotify(m_frameId, ENTRY_NOTIFY_ACTIVATED, 0, nullptr);
    }
    void OnMouseOver(void* p1) override {
        if (const FrameId selection = FrameGetChild(m_frameId, E_SELECT))
            FrameSendMsg(selection, GM_CTL_SELECTION_MSG_HIGHLIGHT, p1, nullptr);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        FrameSetRect(FrameGetChild(m_frameId, E_SELECT), {0, 0}, {l.clientWidth, l.clientHeight});
        // The width is kept at 1 or more, so a very narrow row does not measure its texts with a
        // zero or negative width.
        const float a = Margin(), width = std::max(1.f, l.clientWidth - 2 * a);
        float top = l.clientHeight - a;
        // Heights count up from the bottom edge, so the texts are stacked downwards from the top.
        // With a height of 60, a margin of 6 and a title 14 high, top starts at 54, the title sits
        // at 40 and the description's upper edge is at 34.
        for (unsigned code : {E_TITLE, E_DESC}) {
            const FrameVec2 s = FrameMeasure(FrameGetChild(m_frameId, code), {width, 0});
            FrameSetRect(FrameGetChild(m_frameId, code), {a, top - s.y}, {width, s.y});
            top -= s.y + a;
        }
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        // This must be the same width OnLayout uses, or text that wraps would get a row height
        // that does not fit it.
        const float a = Margin(), width = std::max(1.f, m.innerWidth - 2 * a);
        float height = a;
        for (unsigned code : {E_TITLE, E_DESC})
            height += FrameMeasure(FrameGetChild(m_frameId, code), {width, 0}).y + a;
        *m.result = {m.innerWidth, height + a};
    }
    // Called from BattleEntryProc when the list selects or deselects this item; frame and title
    // colour change together.
    void Selected(bool selected) {
        FrameSendMsg(FrameGetChild(m_frameId, E_SELECT), GM_CTL_SELECTION_MSG_SELECT, (void*)(uintptr_t)selected, nullptr);
        const uint32_t colour = selected ? UI_TEXT_SELECTED : UI_TEXT_NORMAL;
        FrameSendMsg(FrameGetChild(m_frameId, E_TITLE), CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
    }

private:
    // Half the font height, rounded up to a whole number: 13 gives 6.5 + 0.999, cut to 7, while 12
    // gives 6.
    float Margin() const { return (float)(int)(FrameGetFontHeight(m_frameId) / 2 + 0.999f); }
    void Fill() {
        const PartyCliBattle* b = PartyCliGetBattleAt(m_battleId);
        ASSERT_TEXT(b, "partyBattle");
        const unsigned kind = OutpostKind();
        // A type outside the table borrows row 0 instead of reading past the end.
        const EntryTexts& texts = ENTRY_TEXTS[b->type < PARTY_BATTLE_TYPES ? b->type : 0];
        // May be null, for types 6 and 7 as well, so each use of t below has its own fallback.
        const MissionCliTournament* t = MissionCliFindTournament(b->tournamentKey);
        if ((b->type == 6 || b->type == 7) && !t) {
            LogPrintf(LOG_ERROR, "PartyBattle: battle %u names tournament %u the mission client does not hold",
                      m_battleId, b->tournamentKey);
        }
        // Types 6 and 7 name the tournament (its name coded); the others the battle's own name (literal).
        TArray<wchar_t> tournName, ticket;
        TextBufferEncodeId(&tournName, t ? t->nameText : 100298);
        // Room for the ten digits of the largest 32-bit number and the terminator.
        wchar_t ticketNumber[12];
        swprintf(ticketNumber, 12, L"%u", t ? (unsigned)t->ticketType : 0u);
        const TextParam ticketParams[] = {{TEXT_PARAM_STR1, 0, ticketNumber}, {}};
        TextBufferEncodeParams(&ticket, 8, ticketParams);  // the tickets' names are not among the tables yet
        const bool tourn = b->type == 6 || b->type == 7;
        const TextParam titleParams[] = {tourn ? TextParam{TEXT_PARAM_SEGMENT1, 0, tournName.Ptr()}
                                               : TextParam{TEXT_PARAM_STR1, 0, b->name},
                                         {}};
        // The first number is formatB for a tournament battle whose tournament was found,
        // otherwise the battle's own number; the second is formatA, or 0 without a tournament.
        const TextParam descParams[] = {tourn ? TextParam{TEXT_PARAM_SEGMENT1, 0, ticket.Ptr()}
                                              : TextParam{TEXT_PARAM_STR1, 0, b->name},
                                        {TEXT_PARAM_NUM1, tourn && t ? t->formatB : b->number},
                                        {TEXT_PARAM_NUM1 + 1, t ? t->formatA : 0},
                                        {}};
        // Type 1 in the first outpost kind has no texts of its own: it reads as type 0.
        const unsigned title = texts.title[kind] ? texts.title[kind] : ENTRY_TEXTS[0].title[kind];
        // For type 1 in the first kind the title becomes 59785 and the description 59786; in the
        // second kind its own 59892 and 59893 are used.
        const unsigned desc = texts.desc[kind] ? texts.desc[kind] : ENTRY_TEXTS[0].desc[kind];
        CtlTextSetCodedText(FrameGetChild(m_frameId, E_TITLE), TextEncodeParams(title, titleParams));
        CtlTextSetCodedText(FrameGetChild(m_frameId, E_DESC), TextEncodeParams(desc, descParams));
    }
    uint32_t m_battleId = 0;
};

int BattleEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case CTL_FRAMELIST_ITEM_MSG_DESELECT:
    case CTL_FRAMELIST_ITEM_MSG_SELECT:
        // Without an instance there is nothing to recolour and the message is dropped.
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CBattleEntry>(*hdr)->Selected(hdr->msgId == CTL_FRAMELIST_ITEM_MSG_SELECT);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CBattleEntry>(hdr, p1, p2);
}

// The guide window. OnCreate builds the controls and fills the list; from then on notifications
// and the broadcast lead to Update, which may replace the join button. Children are therefore
// looked up by code each time and their frame ids are not kept.
class CBattleGuideFrame : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameVec2 position, size, parentSize;
        FrameGetGeometry(FrameGetParent(m_frameId), &position, &size, &parentSize, nullptr);
        // Centred across the parent: a width of 1024 gives (1024 - 420) / 2 = 302. A parent
        // narrower than the window gives 0 instead of a negative offset.
        FrameSetAnchoredRect(m_frameId, {std::max(0.0f, (size.x - DEFAULT_SIZE.x) / 2), 200}, DEFAULT_SIZE,
                             FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM);
        // Needed before the edit and the label are made, as both depend on it.
        m_kind = OutpostKind();
        // This text matches the initial m_joinText, so Update leaves the button alone until
        // another text is called for.
        FrameCreate(m_frameId, 0x20100, C_JOIN, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_NONE_SELECTED), L"BtnJoin");
        FrameCreate(m_frameId, 0x20100, C_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_CANCEL), L"BtnCancel");
        FrameCreate(m_frameId, 0x20100, C_TOURNAMENT, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_TOURNAMENT),
                    L"BtnTournament");
        const FrameId edit = FrameCreate(m_frameId, 0x2c100, C_EDIT, UiCtlEditProc, 0, L"EditName");
        // 33 in the first kind, 21 in the second.
        FrameSendMsg(edit, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)((m_kind == 0 ? 32 : 20) + 1), nullptr);
        const FrameId view = FrameCreate(m_frameId, 0x20000, C_LIST, UiCtlViewProc, 0, L"Battles");
        CtlViewCreatePage(view, {0, CtlFrameListSelectProc, 0});
        // Set before Fill, which sorts each entry as it is added.
        CtlFrameListSetSortHandler(List(), CompareBattles);
        FrameCreate(m_frameId, 0x100, C_LABEL, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_LABEL[m_kind]), L"TxtLabel");
        FrameRegisterBroadcast(m_frameId, UI_MSG_PARTY_BATTLES_CHANGED);
        Fill();
        unsigned first = 0;
        // With no battles there is no first item and nothing is selected.
        if (CtlFrameListGetItem(List(), CTL_FRAMELIST_RELATION_FIRST, 0, &first))
            CtlFrameListSelectItem(List(), first);
        m_titled = false;
        Update();
    }
    void OnCloseQuery(void* answer) override {
        ASSERT_TEXT(answer, "breakClose");
        // Closing the window sends the same request as the Cancel button.
        PartyCliRequestA0();
        *(uint32_t*)answer = 0;
    }
    void OnMeasure(void* p1) override { *((FrameMsgMeasure*)p1)->result = DEFAULT_SIZE; }
    void OnLayout(void* p1) override {
        // The title is set in the first layout pass and skipped in later ones.
        if (!m_titled) {
            m_titled = true;
            FrameSetTitle(m_frameId, TextEncodeId(TEXT_TITLE[m_kind]));
        }
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        float right = l.clientWidth - SIDE, buttons = 0;
        // Placed from right to left, and a hidden button takes no room. With a client width of
        // 420, Cancel starts at 304, Join at 191 and the tournament button at 78.
        for (unsigned code : {C_CANCEL, C_JOIN, C_TOURNAMENT}) {
            if (!FrameIsShown(Child(code)))
                continue;
            const FrameVec2 s = FrameMeasure(Child(code), {BUTTON_WIDTH, 0});
            FrameSetRect(Child(code), {right - BUTTON_WIDTH, SIDE}, {BUTTON_WIDTH, s.y});
            right -= BUTTON_WIDTH + GAP;
            buttons = std::max(buttons, s.y);
        }
        float bottom = SIDE + buttons + GAP;
        // Update shows and hides the edit and its label together, so testing one is enough.
        if (FrameIsShown(Child(C_EDIT))) {
            const FrameVec2 label = FrameMeasure(Child(C_LABEL), {l.clientWidth / 2, 0});
            const FrameVec2 edit = FrameMeasure(Child(C_EDIT), {l.clientWidth / 2, 0});
            const float row = std::max(label.y, edit.y);
            FrameSetRect(Child(C_LABEL), {SIDE, bottom}, {label.x, row});
            FrameSetRect(Child(C_EDIT), {SIDE + label.x + GAP, bottom},
                         {std::max(1.f, l.clientWidth - 2 * SIDE - label.x - GAP), row});
            bottom += row + GAP;
        }
        // The list takes whatever height is left above the buttons and the name row, down to 0.
        FrameSetRect(Child(C_LIST), {SIDE, bottom}, {l.clientWidth - 2 * SIDE, std::max(0.f, l.clientHeight - bottom)});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        switch (n->childId) {
        case C_JOIN:
            if (n->notifyId == 6)
                Join();
            return;
        case C_CANCEL:
            if (n->notifyId == 6) {
                PartyCliRequestA0();
                LogPrintf(LOG_INFO, "PartyBattle: cancelled");
                FrameDestroy(m_frameId);
            }
            return;
        case C_TOURNAMENT:
            if (n->notifyId == 6) {
                // The button is shown only while a battle of type 6 to 10 is selected, which is
                // why a selection is expected here.
                const PartyCliBattle* b = Selected();
                ASSERT_TEXT(b, "haveSelection");
                uint32_t key[] = {b->tournamentKey};
                LogPrintf(LOG_INFO, "PartyBattle: tournament %u shown", key[0]);
                FrameBroadcast(UI_MSG_TOURN_STATUS, key, sizeof(key));
            }
            return;
        case C_EDIT:
            // Typing matters to Update because a type 3 battle can be joined only with a name
            // entered.
            if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED)
                Update();
            else if (n->notifyId == CTL_EDIT_NOTIFY_ENTER && FrameIsEnabled(Child(C_JOIN)))
                Join();
            return;
        case C_LIST:
            // A double click comes as a notification inside a notification, the inner one carrying
            // the entry's code. It joins only while the join button is enabled, as Enter in the
            // edit does, so neither gets around the conditions in Update.
            if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED || n->notifyId == CTL_FRAMELIST_NOTIFY_DESELECTED)
                Update();
            else if (n->notifyId == FRAME_NOTIFY_EX && n->notifyParam &&
                     ((const FrameMsgNotify*)n->notifyParam)->notifyId == ENTRY_NOTIFY_ACTIVATED &&
                     FrameIsEnabled(Child(C_JOIN)))
                Join();
            return;
        default: return;
        }
    }
    // Rebuilds the whole list, at creation and whenever the offered battles change. The selected
    // id is read before the clear, which removes the item it belongs to.
    void Fill() {
        unsigned selected = 0;
        const bool had = CtlFrameListGetSelection(List(), &selected);
        FrameSendMsg(List(), CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
        unsigned cursor = 0, count = 0;
        while (const PartyCliBattle* b = PartyCliFindBattle(&cursor)) {
            if (b->type == 8 || b->type == 9)
                continue;
            // The battle id serves twice, as the item's code, by which selection and sorting find
            // the battle, and as the entry's create parameter.
            CtlFrameListAddItem(List(), {0, b->battleId, BattleEntryProc, b->battleId});
            FrameSendMsg(List(), CTL_FRAMELIST_MSG_RESORT_ITEM, (void*)(uintptr_t)b->battleId, nullptr);
            ++count;
        }
        // If the battle is no longer offered it is not selected again.
        if (had && CtlFrameListGetItemFrameId(List(), selected))
            CtlFrameListSelectItem(List(), selected);
        LogPrintf(LOG_INFO, "PartyBattle: %u battles listed", count);
        Update();
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    FrameId List() const { return CtlViewGetPage(Child(C_LIST)); }
    // Null when nothing is selected, and also when the party client does not find the selected id,
    // so callers must check.
    const PartyCliBattle* Selected() const {
        unsigned code = 0;
        return CtlFrameListGetSelection(List(), &code) ? PartyCliGetBattleAt(code) : nullptr;
    }
    unsigned EditLength() const {
        unsigned length = 0;
        FrameSendMsg(Child(C_EDIT), CTL_EDIT_MSG_GET_LENGTH, nullptr, &length);
        return length;
    }
    // Brings the join button, the tournament button and the name row in line with the selection.
    // It has to run after every change to the selection or the typed name.
    void Update() {
        const PartyCliBattle* b = Selected();
        unsigned text = TEXT_NONE_SELECTED;
        bool enabled = false;
        if (b) {
            switch (b->type) {
            case 0: case 1: case 2: case 4: text = 59871, enabled = true; break;
            case 3: text = 63140, enabled = EditLength() != 0; break;
            case 5: text = 63140, enabled = true; break;
            case 6: text = 59783, enabled = true; break;
            case 7: {
                const MissionCliTournament* t = MissionCliFindTournament(b->tournamentKey);
                // Without a known tournament, or with ticket type 1, the battle can be viewed but
                // not joined.
                text = 59784, enabled = t && t->ticketType != 1;
                break;
            }
            default: text = 59783, enabled = false; break;  // 10, and types outside the table
            }
        }
        // The text is given to the button when it is created, so a new text means a new button.
        // Comparing first keeps the button in place while the player types a name.
        if (text != m_joinText) {
            m_joinText = text;
            FrameDestroy(Child(C_JOIN));
            FrameCreate(m_frameId, 0x20100, C_JOIN, UiCtlBtnProc, (uintptr_t)TextEncodeId(text), L"BtnJoin");
        }
        // Comes after the replacement above, so that a new button gets its state too.
        FrameEnable(Child(C_JOIN), enabled);
        FrameShow(Child(C_TOURNAMENT), b && b->type >= 6 && b->type <= 10);
        const bool named = b && b->type == 3;
        FrameShow(Child(C_EDIT), named);
        FrameShow(Child(C_LABEL), named);
        // Hidden buttons and the name row take no space, so showing or hiding them moves the rest.
        FrameInvalidateLayout(m_frameId);
    }
    void Join() {
        const PartyCliBattle* b = Selected();
        ASSERT_TEXT(b, "haveSelection");
        // Starts empty and is filled only for type 3, so other types send an empty name.
        wchar_t name[PARTY_BATTLE_TEXT_CHARS + 1] = {};
        if (b->type == 3)
            FrameSendMsg(Child(C_EDIT), CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)std::size(name), name);
        LogPrintf(LOG_INFO, "PartyBattle: joining battle %u of type %u", b->battleId, b->type);
        PartyCliRequestJoinBattle(b->battleId, name);
        // Last on purpose: the battle and the name are already sent, and the window's members must
        // not be used after this.
        FrameDestroy(m_frameId);
    }
    unsigned m_kind = 0, m_joinText = TEXT_NONE_SELECTED;
    bool m_titled = false;
};

}  // namespace

int GmPartyBattleProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case UI_MSG_PARTY_BATTLES_CHANGED:
        // The broadcast is ignored while no instance exists; Fill reads the current battles
        // itself, so nothing from the message is passed on.
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CBattleGuideFrame>(*hdr)->Fill();
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CBattleGuideFrame>(hdr, p1, p2);
}
