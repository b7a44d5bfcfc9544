// The party roster: one frame list per kind of member, an entry per member
// kept by the party client's notifications, the counts that tell the parent
// when the roster became empty or not, and the one selection.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliminion.h"
#include "qm/char/cli/charclipet.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlgroupheader.h"
#include "qm/ui/game/party/ptint.h"

namespace {

// Shows a party's members, or the invitations in one direction, as stacked frame lists. Creation
// makes the lists, feeds the members the clients already hold through the same Add methods the
// broadcasts use, and then registers for the broadcasts. GmPartyRosterProc passes those to
// OnMessage, where Ours drops news of other parties' members. Changes to the contents end in
// Changed, which asks for a new layout; Stack gives OnMeasure and OnLayout the same order. A click
// travels from entry through list to OnChildNotify and Select, which marks the entry and tells the
// parent.
const unsigned LIST_STYLE = 0x300;
const unsigned TEXT_PETS = 51862, TEXT_ALLIES = 56559;
// The part of the roster's own style that AddEntry passes on to member entries; invitation entries
// get a style of their own instead.
const unsigned ENTRY_STYLE_MASK = 0x7fff;
// Child codes 0 to 5 are lists. The loops over lists run to this value, and ListOf uses the next
// one, 6, to mean none.
const unsigned LIST_LAST = 5;
const unsigned ROSTER_MOUSE_FLAGS = 17;
const unsigned HEADER_STYLE = 0x2300;
const float HEADER_HEIGHT = 22;

const unsigned ROSTER_MSGS[] = {PARTY_MSG_HENCHMAN_ADD, PARTY_MSG_HENCHMAN_REMOVE, PARTY_MSG_HENCHMAN_CLEAR,
                                PARTY_MSG_PLAYER_ADD,   PARTY_MSG_PLAYER_REMOVE,   PARTY_MSG_TEAM_AGENT_ADD,
                                PARTY_MSG_TEAM_AGENT_REMOVE};

// The header above a list, or none.
unsigned HeaderOf(unsigned list) {
    if (list == PT_ROSTER_LIST_PETS)
        return PT_ROSTER_HEADER_PETS;
    return list == PT_ROSTER_LIST_ALLIES ? (unsigned)PT_ROSTER_HEADER_ALLIES : 0u;
}

// The list under a header, or none.
unsigned ListOf(unsigned header) {
    if (header == PT_ROSTER_HEADER_PETS)
        return PT_ROSTER_LIST_PETS;
    // Zero cannot mean none here, since list codes start at 0; a code past the last list does.
    return header == PT_ROSTER_HEADER_ALLIES ? (unsigned)PT_ROSTER_LIST_ALLIES : LIST_LAST + 1;
}

// The style decides the content: with ROSTER_STYLE_INCOMING_INVITES_ONLY there is at most the
// incoming list, otherwise the member lists and, in an outpost, the outgoing invitations. Loops
// over the list codes must therefore cope with lists that were not made.
class CPtRoster final : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const PtRosterCreate* create = createParam ? *(const PtRosterCreate* const*)createParam : nullptr;
        // Without a creation record the roster shows the own party. This must be set before the
        // lists are filled, as the lookups and Ours use it.
        m_partyId = create ? create->partyId : PARTY_OWN;
        FrameSetMouseFlags(m_frameId, ROSTER_MOUSE_FLAGS, 0);
        if (!IncomingOnly())
            MakeMemberLists();
        if (MissionCliGetMap() == MISSION_MAP_OUTPOST)
            MakeInviteList();
    }
    void MakeMemberLists() {
        // The lists have to exist before the loops below add entries, because AddEntry asserts
        // that its list is there.
        MakeList(PT_ROSTER_LIST_PLAYERS);
        MakeList(PT_ROSTER_LIST_HENCHMEN);
        MakeList(PT_ROSTER_LIST_PETS);
        MakeHeader(PT_ROSTER_HEADER_PETS, TEXT_PETS);
        MakeList(PT_ROSTER_LIST_ALLIES);
        MakeHeader(PT_ROSTER_HEADER_ALLIES, TEXT_ALLIES);
        for (unsigned i = 0; const PartyCliPlayer* p = PartyCliGetPlayer(m_partyId, i); ++i)
            AddPlayer({m_partyId, p});
        for (unsigned i = 0; const PartyCliHenchman* h = PartyCliGetHenchmanEntry(m_partyId, i); ++i)
            AddHenchman({m_partyId, h});
        for (unsigned i = 0; const uint32_t* a = PartyCliGetTeamAgent(m_partyId, i); ++i)
            AddTeamAgent({m_partyId, a});
        for (unsigned m : ROSTER_MSGS)
            FrameRegisterBroadcast(m_frameId, m);
        // A pet's record may come after its agent joined the party.
        FrameRegisterBroadcast(m_frameId, UI_MSG_PET_NAME_CHANGED);
    }
    void OnEnable(void* p1) override {
        const bool enabled = p1 != nullptr;
        const unsigned flags = enabled ? ROSTER_MOUSE_FLAGS : 0;
        FrameSetMouseFlags(m_frameId, flags, ~0u);
        for (unsigned code = 0; code <= LIST_LAST; ++code)
            if (const FrameId list = FrameGetChild(m_frameId, code)) {
                // Entries are switched along with their list; AddEntry and AddInvite give later
                // entries the roster's state, so late arrivals match.
                FrameEnable(list, enabled);
                for (FrameId item = CtlFrameListGetItem(list, CTL_FRAMELIST_RELATION_FIRST, 0); item;
                     item = NextItem(list, item))
                    FrameEnable(item, enabled);
            }
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // A header opened or closed shows or hides its list; the header stays.
        if (const unsigned list = ListOf(n->childId);
            list <= LIST_LAST && n->notifyId == UI_GROUP_HEADER_NOTIFY_TOGGLED) {
            // Folding only hides the list frame: its entries stay, adding and removing go on
            // working in it, and Stack leaves the hidden list out of the layout.
            FrameShow(FrameGetChild(m_frameId, list), n->notifyParam != 0);
            LogPrintf(LOG_INFO, "Party roster: the %s %s", list == PT_ROSTER_LIST_PETS ? "pets" : "allies",
                      n->notifyParam ? "shown" : "folded");
            Changed();
            return;
        }
        if (n->childId <= LIST_LAST && n->notifyId == FRAME_NOTIFY_EX) {
            // The entry's notification arrives wrapped: the list sends FRAME_NOTIFY_EX, whose
            // parameter points at the entry's own notification, whose parameter in turn points at
            // the PtSelection.
            const FrameMsgNotify* item = (const FrameMsgNotify*)n->notifyParam;
            if (item && item->notifyId == PT_NOTIFY_ENTRY_SELECT && item->notifyParam)
                Select(*(const PtSelection*)item->notifyParam);
            return;
        }
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // The y axis runs upward, so the stack is laid from clientHeight down. At a height of 100,
        // frames 40 and 25 high get the y positions 60 and 35.
        float top = l.clientHeight;
        for (const FrameId f : Stack()) {
            const float h = Height(f, l.clientWidth);
            top -= h;
            FrameSetRect(f, {0, top}, {l.clientWidth, h});
        }
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        // Uses the same Stack and Height as OnLayout, so the height asked for is what the layout
        // uses up at that width.
        float height = 0;
        for (const FrameId f : Stack())
            height += Height(f, m.innerWidth);
        *m.result = {m.innerWidth, height};
    }

    int OnMessage(const FrameMsgHdr& hdr, void* p1) {
        switch (hdr.msgId) {
        case PT_ROSTER_MSG_GET_SELECTION:
            ASSERT_TEXT(p1, "selection");
            *(PtSelection*)p1 = m_selection;
            return 1;
        case PT_ROSTER_MSG_TAKE_CHANGED:
            *(uint32_t*)p1 = m_changed;
            // Reading clears the flag, so the next caller learns just of changes made after this
            // one.
            m_changed = false;
            return 1;
        // The comma binds last: the add runs only if Ours accepts the payload, its result is
        // dropped and the message counts as handled either way.
        case PARTY_MSG_PLAYER_ADD: return Ours(p1) && AddPlayer(*(const PartyCliAddNote*)p1), 1;
        case PARTY_MSG_HENCHMAN_ADD: return Ours(p1) && AddHenchman(*(const PartyCliAddNote*)p1), 1;
        case PARTY_MSG_TEAM_AGENT_ADD: return Ours(p1) && AddTeamAgent(*(const PartyCliAddNote*)p1), 1;
        case PARTY_MSG_PLAYER_REMOVE:
            if (Ours(p1))
                Remove(PT_ROSTER_LIST_PLAYERS, MEMBER_TYPE_PLAYER, ((const PartyCliRemoveNote*)p1)->id);
            return 1;
        case PARTY_MSG_HENCHMAN_REMOVE:
            if (Ours(p1))
                Remove(PT_ROSTER_LIST_HENCHMEN, MEMBER_TYPE_HENCHMAN, ((const PartyCliRemoveNote*)p1)->id);
            return 1;
        case PARTY_MSG_HENCHMAN_CLEAR:
            if (Ours(p1)) {
                FrameSendMsg(FrameGetChild(m_frameId, PT_ROSTER_LIST_HENCHMEN), CTL_FRAMELIST_MSG_CLEAR, nullptr,
                             nullptr);
                // Cleared directly and not through Select, which would send a deselection to an
                // entry that has just gone and hit the assertion in SendToEntry.
                if (m_selection.memberType == MEMBER_TYPE_HENCHMAN) {
                    m_selection = {};
                    NotifySelection();
                }
                // Takes off the whole count at once. If it is already 0, CountDown sends no empty
                // notification for it.
                CountDown(MEMBER_TYPE_HENCHMAN, m_count[MEMBER_TYPE_HENCHMAN]);
            }
            return 1;
        case UI_MSG_PET_NAME_CHANGED:
            // The payload starts with an agent, not a party, so Ours does not apply; BecamePet
            // ignores agents that are not among the listed allies.
            if (p1 && FrameGetBroadcastBytes() >= sizeof(uint32_t))
                BecamePet(*(const uint32_t*)p1);
            return 1;
        case PARTY_MSG_TEAM_AGENT_REMOVE:
            if (Ours(p1))
                RemoveTeamAgent(((const PartyCliRemoveNote*)p1)->id);
            return 1;
        // The invitations are the own party's, whatever party the roster shows.
        case PARTY_MSG_INVITE_IN_ADD:
        case PARTY_MSG_INVITE_OUT_ADD:
            if (p1 && FrameGetBroadcastBytes() >= sizeof(uint32_t))
                AddInvite(*(const uint32_t*)p1);
            return 1;
        case PARTY_MSG_INVITE_REMOVE:
            if (p1 && FrameGetBroadcastBytes() >= 2 * sizeof(uint32_t))
                RemoveInvite(((const uint32_t*)p1)[0], ((const uint32_t*)p1)[1]);
            return 1;
        default: return 0;
        }
    }

private:
    bool IncomingOnly() const { return FrameTestStyles(m_frameId, ROSTER_STYLE_INCOMING_INVITES_ONLY); }
    unsigned InviteDirection() const { return IncomingOnly() ? PARTY_INVITE_IN : PARTY_INVITE_OUT; }
    unsigned InviteType() const { return IncomingOnly() ? MEMBER_TYPE_INVITE_IN : MEMBER_TYPE_INVITE_OUT; }
    unsigned InviteList() const { return IncomingOnly() ? PT_ROSTER_LIST_INVITES_IN : PT_ROSTER_LIST_INVITES_OUT; }
    void MakeInviteList() {
        MakeList(InviteList());
        for (unsigned i = 0; const PartyCliInvite* invite = PartyCliGetInviteAt(InviteDirection(), i); ++i)
            AddInvite(invite->partyId);
        FrameRegisterBroadcast(m_frameId, IncomingOnly() ? PARTY_MSG_INVITE_IN_ADD : PARTY_MSG_INVITE_OUT_ADD);
        // Removals of both directions arrive under this one message; RemoveInvite sorts out the
        // other direction by its kind.
        FrameRegisterBroadcast(m_frameId, PARTY_MSG_INVITE_REMOVE);
    }
    void AddInvite(uint32_t partyId) {
        // The message brings just an id, so the record is looked up; an invitation already gone by
        // then is skipped.
        const PartyCliInvite* invite = PartyCliFindInvite(InviteDirection(), partyId);
        const FrameId l = FrameGetChild(m_frameId, InviteList());
        if (!invite || !l || Listed(InviteList(), partyId))
            return;
        const PartyCliAddNote note = {PARTY_OWN, invite};
        const unsigned style = IncomingOnly() ? ROSTER_STYLE_INCOMING_INVITES_ONLY : 0;
        if (const FrameId entry = CtlFrameListAddItem(l, {style, partyId, GmPartyEntryProc, (uintptr_t)&note}))
            FrameEnable(entry, FrameIsEnabled(m_frameId));
        CountUp(InviteType());
        // The first incoming invitation selects itself. This must follow both the adding and
        // CountUp: the count has to read 1, and SendToEntry needs the entry to exist.
        if (IncomingOnly() && m_count[MEMBER_TYPE_INVITE_IN] == 1)
            Select({MEMBER_TYPE_INVITE_IN, 1, partyId});
    }
    void RemoveInvite(uint32_t partyId, uint32_t kind) {
        // Odd kinds are outgoing and even ones incoming: 3 gives MEMBER_TYPE_INVITE_OUT, 2 gives
        // MEMBER_TYPE_INVITE_IN.
        const unsigned type = kind % 2 ? MEMBER_TYPE_INVITE_OUT : MEMBER_TYPE_INVITE_IN;
        if (type != InviteType() || !Listed(InviteList(), partyId))
            return;
        const bool selected = m_selection.memberType == type && m_selection.id == partyId;
        const FrameId l = FrameGetChild(m_frameId, InviteList());
        // The incoming-only roster moves on to the next invitation, else the one before.
        FrameId next = 0;
        // The neighbour has to be found before the removal, since it is looked up relative to the
        // key that is about to go.
        if (selected && IncomingOnly()) {
            next = CtlFrameListGetItem(l, CTL_FRAMELIST_RELATION_NEXT, partyId);
            if (!next)
                next = CtlFrameListGetItem(l, CTL_FRAMELIST_RELATION_PREV, partyId);
        }
        FrameSendMsg(l, CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)partyId, nullptr);
        if (selected) {
            // Emptied first so that Select does not try to deselect the removed entry.
            m_selection = {};
            if (next)
                Select({MEMBER_TYPE_INVITE_IN, 1, FrameGetChildCode(next)});
            else
                NotifySelection();
        }
        CountDown(type, 1);
    }
    bool Ours(const void* payload) const {
        return payload && FrameGetBroadcastBytes() >= sizeof(uint32_t) && *(const uint32_t*)payload == m_partyId;
    }
    void MakeList(unsigned code) {
        FrameCreate(m_frameId, LIST_STYLE, code, CtlFrameListProc, 0);
    }
    void MakeHeader(unsigned code, unsigned text) {
        const wchar_t* coded = TextEncodeId(text);
        ASSERT_TEXT(coded, "codedHeaderText");
        // The collapsible group header: its list starts shown, the header
        // hidden until an agent enters the list.
        const FrameId header = FrameCreate(m_frameId, HEADER_STYLE, code, UiCtlGroupHeaderProc, (uintptr_t)coded);
        FrameSendMsg(header, UI_GROUP_HEADER_MSG_SET_OPEN, (void*)1, nullptr);
        FrameShow(header, false);
    }
    // A header is as high as its button at least.
    static float Height(FrameId f, float width) {
        const float measured = FrameMeasure(f, {width, 0}).y;
        const unsigned code = FrameGetChildCode(f);
        const bool header = code == PT_ROSTER_HEADER_ALLIES || code == PT_ROSTER_HEADER_PETS;
        // A header measuring 18 gets 22; a list measuring 18 stays at 18.
        return header && measured < HEADER_HEIGHT ? HEADER_HEIGHT : measured;
    }
    static FrameId NextItem(FrameId list, FrameId item) {
        return CtlFrameListGetItem(list, CTL_FRAMELIST_RELATION_NEXT, FrameGetChildCode(item));
    }
    // The shown frames from the top: the lists in code order, each pet or
    // ally list under its header.
    TArray<FrameId> Stack() const {
        TArray<FrameId> stack;
        for (unsigned code = 0; code <= LIST_LAST; ++code) {
            if (const unsigned h = HeaderOf(code))
                if (const FrameId header = FrameGetChild(m_frameId, h); header && FrameIsShown(header))
                    stack.Add(header);
            if (const FrameId list = FrameGetChild(m_frameId, code); list && FrameIsShown(list))
                stack.Add(list);
        }
        return stack;
    }
    bool Listed(unsigned list, uint32_t key) const {
        const FrameId l = FrameGetChild(m_frameId, list);
        return l && CtlFrameListGetItemFrameId(l, key);
    }
    FrameId AddEntry(unsigned list, uint32_t key, FrameProc proc, const PartyCliAddNote& note) {
        const FrameId l = FrameGetChild(m_frameId, list);
        ASSERT_TEXT(l, "listFrame");
        // The note's address goes to the entry as its creation value, and some callers build the
        // note on the stack, so it holds only while the entry is created.
        const FrameId entry =
            CtlFrameListAddItem(l, {FrameTestStyles(m_frameId, ENTRY_STYLE_MASK), key, proc, (uintptr_t)&note});
        if (entry)
            FrameEnable(entry, FrameIsEnabled(m_frameId));
        return entry;
    }
    bool AddPlayer(const PartyCliAddNote& note) {
        // A roster made while the party's players are being raised has them
        // already.
        const uint32_t player = ((const PartyCliPlayer*)note.entry)->player;
        if (Listed(PT_ROSTER_LIST_PLAYERS, player))
            return false;
        AddEntry(PT_ROSTER_LIST_PLAYERS, player, GmPartyPlayerProc, note);
        CountUp(MEMBER_TYPE_PLAYER);
        return true;
    }
    bool AddHenchman(const PartyCliAddNote& note) {
        const uint32_t agent = ((const PartyCliHenchman*)note.entry)->agent;
        // A second entry would share the key and spoil the count, so it is refused before CountUp.
        if (Listed(PT_ROSTER_LIST_HENCHMEN, agent))
            return Refuse("henchman", agent);
        AddEntry(PT_ROSTER_LIST_HENCHMEN, agent, GmPartyHenchmanProc, note);
        CountUp(MEMBER_TYPE_HENCHMAN);
        return true;
    }
    // Team agents are not counted: a roster with nothing but pets and allies is still empty to the
    // parent.
    bool AddTeamAgent(const PartyCliAddNote& note) {
        const uint32_t agent = *(const uint32_t*)note.entry;
        if (Listed(PT_ROSTER_LIST_PETS, agent) || Listed(PT_ROSTER_LIST_ALLIES, agent))
            return Refuse("team agent", agent);
        // Allies the minion roster lists are its own, and a roster may list
        // only the allies marked for it; a pet is listed either way.
        const CharCliMinionDisplay* record = CharCliMinionGetDisplay(agent);
        const uint32_t display = record ? record->flags : 0;
        const bool pet = CharCliPetFind(agent, nullptr);
        // The marked-only style applies to pets too; the second test spares them. Without a
        // display record the flags are 0, so an ally is listed in a plain roster and left out of a
        // marked-only one.
        const char* why = FrameTestStyles(m_frameId, ROSTER_STYLE_MARKED_ALLIES_ONLY) && !(display & CHAR_MINION_EXTRA)
                              ? "not marked for the party window"
                          : !pet && (display & (CHAR_MINION_LISTED | CHAR_MINION_SECOND)) ? "shown elsewhere"
                                                                                          : nullptr;
        if (why) {
            LogPrintf(LOG_INFO, "Party roster: team agent %u not listed: %s", agent, why);
            return false;
        }
        const unsigned list = pet ? PT_ROSTER_LIST_PETS : PT_ROSTER_LIST_ALLIES;
        AddEntry(list, agent, GmPartyTeamAgentProc, note);
        FrameShow(FrameGetChild(m_frameId, HeaderOf(list)), true);
        Changed();
        return true;
    }
    // An ally that turned out to be a pet moves to the pets; a pet never
    // moves back.
    void BecamePet(uint32_t agent) {
        if (!Listed(PT_ROSTER_LIST_ALLIES, agent) || Listed(PT_ROSTER_LIST_PETS, agent) ||
            !CharCliPetFind(agent, nullptr))
            return;
        // Removal must come first, because AddTeamAgent refuses an agent found in either list. The
        // second call then files it under pets, as its pet record now exists.
        RemoveTeamAgent(agent);
        const PartyCliAddNote note = {m_partyId, &agent};
        AddTeamAgent(note);
        LogPrintf(LOG_INFO, "Party roster: agent %u listed with the pets", agent);
    }
    static bool Refuse(const char* what, uint32_t id) {
        LogPrintf(LOG_ERROR, "Party roster: dropped a second entry of %s %u", what, id);
        return false;
    }
    void RemoveTeamAgent(uint32_t agent) {
        for (const unsigned list : {PT_ROSTER_LIST_ALLIES, PT_ROSTER_LIST_PETS}) {
            if (!Listed(list, agent))
                continue;
            const FrameId l = FrameGetChild(m_frameId, list);
            FrameSendMsg(l, CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)agent, nullptr);
            // With the last entry gone the header goes too; the list's own shown or folded state
            // is left as it was.
            if (CtlFrameListIsEmpty(l))
                FrameShow(FrameGetChild(m_frameId, HeaderOf(list)), false);
            Changed();
            return;
        }
    }
    void Remove(unsigned list, unsigned type, uint32_t id) {
        if (!Listed(list, id))
            return;  // a member the roster never listed (a refused second entry)
        FrameSendMsg(FrameGetChild(m_frameId, list), CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)id, nullptr);
        if (m_selection.memberType == type && m_selection.id == id) {
            m_selection = {};
            NotifySelection();
        }
        CountDown(type, 1);
    }
    void CountUp(unsigned type) {
        ASSERT_TEXT(type < MEMBER_TYPES, "memberType < arrsize(m_count)");
        ++m_count[type];
        // Tells the parent when the total goes from 0 to 1; from 1 to 2 it stays silent.
        if (m_totalCount++ == 0)
            FrameNotify(m_frameId, PT_ROSTER_NOTIFY_EMPTY, 1, nullptr);
        Changed();
    }
    void CountDown(unsigned type, unsigned n) {
        ASSERT_TEXT(type < MEMBER_TYPES, "memberType < arrsize(m_count)");
        ASSERT_TEXT(m_count[type] >= n, "m_count[memberType] >= count");
        ASSERT_TEXT(m_totalCount >= n, "m_totalCount >= count");
        m_count[type] -= n;
        m_totalCount -= n;
        if (n && m_totalCount == 0)
            FrameNotify(m_frameId, PT_ROSTER_NOTIFY_EMPTY, 0, nullptr);
        Changed();
    }
    void Changed() {
        m_changed = true;
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
    }
    void Select(const PtSelection& request) {
        // A deselection counts only for the current selection; one for another member changes
        // nothing.
        if (!request.selected && (request.memberType != m_selection.memberType || request.id != m_selection.id))
            return;
        // Selecting B while A is selected sends A its own selection with selected at 0, then
        // stores B and sends it with 1. Selecting A again turns it off and on, and the parent is
        // notified once more.
        if (m_selection.memberType && m_selection.selected) {
            m_selection.selected = 0;
            SendToEntry(m_selection);
        }
        m_selection = request.selected ? request : PtSelection{};
        if (request.selected)
            SendToEntry(m_selection);
        NotifySelection();
    }
    void SendToEntry(const PtSelection& s) {
        unsigned list = 0;
        uint32_t key = s.id;
        switch (s.memberType) {
        case MEMBER_TYPE_HENCHMAN: list = PT_ROSTER_LIST_HENCHMEN; break;
        // A hero has no list item of its own: its key contains the player's, under which the entry
        // is found, while the full hero id still goes to that entry in the message.
        case MEMBER_TYPE_HERO: list = PT_ROSTER_LIST_PLAYERS, PtUtilSplitHeroKey(s.id, &key, nullptr); break;
        case MEMBER_TYPE_PLAYER: list = PT_ROSTER_LIST_PLAYERS; break;
        case MEMBER_TYPE_INVITE_IN: list = PT_ROSTER_LIST_INVITES_IN; break;
        case MEMBER_TYPE_INVITE_OUT: list = PT_ROSTER_LIST_INVITES_OUT; break;
        default: ASSERT_TEXT(false, "No valid case for switch variable 'selection.memberType'"); return;
        }
        const FrameId l = FrameGetChild(m_frameId, list);
        ASSERT_TEXT(l, "listFrame");
        const FrameId entry = CtlFrameListGetItemFrameId(l, key);
        ASSERT_TEXT(entry, "childFrame");
        FrameSendMsg(entry, PT_ENTRY_MSG_SELECTION, (void*)&s, nullptr);
    }
    void NotifySelection() {
        // The parent gets the address of the live member, so it must copy what it wants to keep.
        FrameNotify(m_frameId, PT_ROSTER_NOTIFY_SELECTION, (uintptr_t)&m_selection, nullptr);
    }

    uint32_t m_partyId = 0;
    bool m_changed = false;
    // A memberType of 0 means nothing is selected.
    PtSelection m_selection = {};
    unsigned m_count[MEMBER_TYPES] = {};
    // The sum of m_count, kept alongside so that the empty test needs no loop.
    unsigned m_totalCount = 0;
};

}  // namespace

int GmPartyRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The instance pointer is tested before use, as a message can come while there is no instance;
    // messages OnMessage declines go on to the control base.
    if (hdr->msgId >= FRAME_MSG_EX && hdr->param && *hdr->param && ((CPtRoster*)*hdr->param)->OnMessage(*hdr, p1))
        return 0;
    return UiCtlInstanceProc<CPtRoster>(hdr, p1, p2);
}
