// The roster's member entries: a player with the heroes it brought, a
// henchman, a pet or another ally, each a line with its name that selects
// itself when clicked. A hero's or pet's line opens its commander panel. A
// player who called a target for the party has an assist button on the side
// of the line that faces the screen's centre, which selects that target; the
// latest caller's names the assist key.
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/party/ptint.h"

namespace {

// Code 0 is the name and hero lines count up from 1. Codes are not reused after a removal, so
// 32765 additions fit before a line would reach the assist button's code.
const unsigned CHILD_NAME = 0, CHILD_HERO_FIRST = 1;
const unsigned CHILD_ADD_HERO = 0x7fff, ADD_HERO_STYLE = 0x300;  // past any hero line's code
const unsigned CHILD_ASSIST = 0x7ffe, ASSIST_STYLE = 0x300;
const float ASSIST_WIDTH = PT_ASSIST_WIDTH, ASSIST_HEIGHT = PT_ASSIST_HEIGHT;
const float ADD_HERO_ROW = 22;
const unsigned LINE_STYLE = CTLTEXT_STYLE_ONE_LINE | CTLTEXT_STYLE_VCENTRE;
const uint32_t NAME_COLOR = UI_TEXT_NORMAL, HERO_COLOR = 0xFFC8D8F0;

// The agent identifies the line within the entry, while the hero number is what the commander
// panel is opened with. The position in m_heroes is the line's position on screen.
struct Hero {
    uint32_t agent, hero;
    FrameId line;
};

// The kind also settles what m_id holds: a player number for PLAYER and an agent id for the other
// two.
enum class Kind { PLAYER, HENCHMAN, TEAM_AGENT };

// The player's name (literal: another player's text is never markup), else
// its character's.
const wchar_t* PlayerName(uint32_t player) {
    const wchar_t* name = CharCliPlayerGetName(player);
    if (name && *name)
        return TextEncodeLiteral(name);
    return PtUtilAgentName(CharCliPlayerGetAgent(player));
}

// An entry is built from the note about the member that was added, and a player's entry then
// follows broadcasts about its heroes and called targets. A click does not colour the line: the
// entry notifies its parent, and the highlight comes back through PT_ENTRY_MSG_SELECTION.
// OnLayout, OnMeasure and OnMouseButton share one line arithmetic and must be changed together.
class CPtEntry : public CUiCtl {
public:
    explicit CPtEntry(Kind kind) : m_kind(kind) {}

    void OnCreate(void* createParam) override {
        // The create parameter points to a pointer to the note, hence the double indirection. What
        // the note's entry points to depends on the kind.
        const PartyCliAddNote* add = createParam ? *(const PartyCliAddNote* const*)createParam : nullptr;
        ASSERT_TEXT(add && add->entry, "msg.member");
        m_partyId = add->partyId;
        FrameSetMouseFlags(m_frameId, 0x11, 0);
        FrameRegisterBroadcast(m_frameId, UI_MSG_AGENT_NAME_CHANGED);
        switch (m_kind) {
        case Kind::PLAYER:
            m_id = ((const PartyCliPlayer*)add->entry)->player;
            PtLineCreate(m_frameId, CHILD_NAME, PlayerName(m_id));
            // Every hero of the party is offered here, and AddHero drops those of other owners, so
            // m_id has to be set before this loop.
            for (unsigned i = 0; const PartyCliHeroEntry* h = PartyCliGetHeroEntry(m_partyId, i); ++i)
                AddHero(*h);
            FrameRegisterBroadcast(m_frameId, PARTY_MSG_HERO_ADD);
            FrameRegisterBroadcast(m_frameId, PARTY_MSG_HERO_REMOVE);
            FrameRegisterBroadcast(m_frameId, PARTY_MSG_CALLED_TARGET);
            MakeAssist(*(const PartyCliPlayer*)add->entry);
            // The player's own line in an outpost brings heroes in.
            if (m_partyId == PARTY_OWN && m_id == MissionCliGetPlayerId() &&
                MissionCliGetMap() == MISSION_MAP_OUTPOST && !MissionCliIsObserver())
                FrameCreate(m_frameId, ADD_HERO_STYLE, CHILD_ADD_HERO, GmPartyAddHeroProc, 0);
            break;
        case Kind::HENCHMAN:
            m_id = ((const PartyCliHenchman*)add->entry)->agent;
            PtLineCreate(m_frameId, CHILD_NAME, PtUtilAgentName(m_id));
            break;
        case Kind::TEAM_AGENT:
            // For this kind the entry is just an agent id, not a structure with fields.
            m_id = *(const uint32_t*)add->entry;
            PtLineCreate(m_frameId, CHILD_NAME, PtUtilAgentName(m_id));
            FrameRegisterBroadcast(m_frameId, UI_MSG_PET_NUMBER);
            break;
        }
    }
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        if (m.button != 0)
            return;
        // Which line: the name at the top, then the heroes' below it.
        const FrameVec2 size = Size();
        // The y coordinate grows upward, so the distance from the top is size.y - m.y. In an entry
        // three lines high, a click one and a half lines above the bottom gives 1.5, cut to 1,
        // which is the first hero.
        const unsigned line = (unsigned)((size.y - m.y) / PT_LINE_HEIGHT);
        if (m_kind == Kind::PLAYER && line >= 1 && line - 1 < m_heroes.Count()) {
            const Hero& h = m_heroes[line - 1];
            // A hero is selected by a key made from the player and the agent, which
            // PtUtilSplitHeroKey takes apart again when the kick button is pressed.
            Select(MEMBER_TYPE_HERO, PtUtilMakeHeroKey(m_id, h.agent));
            // Another player's hero can be selected but opens no panel.
            if (m_id == MissionCliGetPlayerId()) {
                uint32_t hero = h.hero;
                FrameBroadcast(UI_MSG_HERO_COMMANDER_OPEN, &hero, sizeof(hero));
            }
            return;
        }
        switch (m_kind) {
        case Kind::PLAYER: Select(MEMBER_TYPE_PLAYER, m_id); break;
        case Kind::HENCHMAN: Select(MEMBER_TYPE_HENCHMAN, m_id); break;
        case Kind::TEAM_AGENT: {
            uint32_t pet = m_id;
            FrameBroadcast(UI_MSG_PET_COMMANDER_OPEN, &pet, sizeof(pet));
            break;
        }
        }
    }
    void OnMoved(void*) override {
        // Moved across the screen's centre: the assist button changes sides.
        const FrameId assist = FrameGetChild(m_frameId, CHILD_ASSIST);
        // The side is compared with the one last laid out, so an ordinary move that stays on one
        // half of the screen costs no new layout.
        if (assist && FrameIsShown(assist) && AssistOnRight(Size().x) != m_assistRight)
            FrameInvalidateLayout(m_frameId);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // The call may be old: a target gone from the world is not selected.
        if (n->childId == CHILD_ASSIST && n->notifyId == CTL_BTN_NOTIFY_CLICKED && m_calledTarget &&
            AvValidate(m_calledTarget))
            AvSelectSetTarget(m_calledTarget);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        float top = l.clientHeight - PT_LINE_HEIGHT;
        const FrameId assist = FrameGetChild(m_frameId, CHILD_ASSIST);
        const bool assisted = assist && FrameIsShown(assist);
        // The assist button on the side facing the screen's centre.
        const bool right = assisted && AssistOnRight(l.clientWidth);
        m_assistRight = right;
        // With the button on the left the name starts after it; with the button on the right only
        // the name's width shrinks. Hero lines below keep their full width either way.
        const float nameX = assisted && !right ? ASSIST_WIDTH : 0;
        if (const FrameId name = FrameGetChild(m_frameId, CHILD_NAME))
            FrameSetRect(name, {nameX, top}, {l.clientWidth - (assisted ? ASSIST_WIDTH : 0), PT_LINE_HEIGHT});
        if (assisted)
            FrameSetRect(assist, {right ? l.clientWidth - ASSIST_WIDTH : 0, top + (PT_LINE_HEIGHT - ASSIST_HEIGHT) / 2},
                         {ASSIST_WIDTH, ASSIST_HEIGHT});
        // The lines go downward in array order without gaps, which is what lets OnMouseButton turn
        // a height into an index.
        for (const Hero& h : m_heroes) {
            top -= PT_LINE_HEIGHT;
            FrameSetRect(h.line, {PT_HERO_INDENT, top}, {l.clientWidth - PT_HERO_INDENT, PT_LINE_HEIGHT});
        }
        if (AddHeroShown())
            FrameSetRect(FrameGetChild(m_frameId, CHILD_ADD_HERO), {0, top - ADD_HERO_ROW}, {l.clientWidth, ADD_HERO_ROW});
    }
    void OnMeasure(void* p1) override {
        // The height counts the name, one line per hero and the row for adding heroes when it is
        // shown. With two heroes that is three lines, plus 22 for the row.
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {m.innerWidth, PT_LINE_HEIGHT * (1 + m_heroes.Count()) + (AddHeroShown() ? ADD_HERO_ROW : 0)};
    }

    // Broadcasts and the roster's messages, before the class's handlers.
    int OnMessage(const FrameMsgHdr& hdr, void* p1) {
        switch (hdr.msgId) {
        case PARTY_MSG_HERO_ADD: {
            const PartyCliAddNote* n = (const PartyCliAddNote*)p1;
            if (n->partyId == m_partyId && n->entry)
                AddHero(*(const PartyCliHeroEntry*)n->entry);
            return 1;
        }
        case PARTY_MSG_HERO_REMOVE: {
            const PartyCliRemoveNote* n = (const PartyCliRemoveNote*)p1;
            // The owner is checked here because RemoveHero compares only the agent. For an
            // addition the owner check sits in AddHero.
            if (n->partyId == m_partyId && n->owner == m_id)
                RemoveHero(n->id);
            return 1;
        }
        case PARTY_MSG_CALLED_TARGET:
            if (p1 && FrameGetBroadcastBytes() >= sizeof(PartyCliCalledTarget))
                OnCalled(*(const PartyCliCalledTarget*)p1);
            return 1;
        case UI_MSG_PET_NUMBER:
            // The reply is written into the sender's own payload, so the entry of another agent
            // must leave it untouched.
            if (p1 && FrameGetBroadcastBytes() >= sizeof(PtPetNumber) && ((PtPetNumber*)p1)->pet == m_id)
                ((PtPetNumber*)p1)->number = PtUtilPetNumber(m_id);
            return 1;
        case PT_ENTRY_MSG_SELECTION: Show(*(const PtSelection*)p1); return 1;
        case UI_MSG_AGENT_NAME_CHANGED:
            if (p1 && FrameGetBroadcastBytes() >= sizeof(uint32_t))
                Rename(*(const uint32_t*)p1);
            return 1;
        default: return 0;
        }
    }

protected:
    ~CPtEntry() = default;

private:
    bool AddHeroShown() const {
        const FrameId add = FrameGetChild(m_frameId, CHILD_ADD_HERO);
        return add && FrameIsShown(add);
    }
    FrameVec2 Size() const {
        FrameVec2 size = {};
        FrameGetGeometry(m_frameId, nullptr, &size, nullptr, nullptr);
        return size;
    }
    void Select(unsigned type, uint32_t id) {
        // The selection is a local whose address is passed on, so the receiver has to read it
        // during the notification and not keep the pointer.
        PtSelection selection = {type, 1, id};
        FrameNotify(m_frameId, PT_NOTIFY_ENTRY_SELECT, (uintptr_t)&selection, nullptr);
    }
    void Show(const PtSelection& s) {
        const bool on = s.selected != 0;
        // The name line does not compare ids, so a selection with its selected flag set must be
        // meant for this entry. The hero lines do compare the full key.
        PtLineSelect(FrameGetChild(m_frameId, CHILD_NAME), on && s.memberType != MEMBER_TYPE_HERO);
        for (const Hero& h : m_heroes)
            PtLineSelect(h.line, on && s.memberType == MEMBER_TYPE_HERO && s.id == PtUtilMakeHeroKey(m_id, h.agent));
    }
    // The name of the named agent again, where a line shows it.
    void Rename(uint32_t agent) {
        // A player's m_id is not an agent id, so it is first translated into the player's
        // character; the other kinds compare directly.
        const bool mine = m_kind == Kind::PLAYER ? CharCliPlayerGetAgent(m_id) == agent : m_id == agent;
        if (mine)
            CtlTextSetCodedText(FrameGetChild(m_frameId, CHILD_NAME),
                                m_kind == Kind::PLAYER ? PlayerName(m_id) : PtUtilAgentName(m_id));
        for (const Hero& h : m_heroes)
            if (h.agent == agent)
                CtlTextSetCodedText(h.line, PtUtilAgentName(agent));
    }
    void AddHero(const PartyCliHeroEntry& h) {
        if (h.owner != m_id)
            return;
        // The same hero can come both from the loop in OnCreate and from a broadcast, so an agent
        // that already has a line is ignored.
        for (const Hero& known : m_heroes)
            if (known.agent == h.agent)
                return;
        // The counter only goes up. After adding two heroes with codes 1 and 2 and removing the
        // first, the next gets 3; a code taken from the array's length would be 2 again and clash
        // with the line still there.
        const FrameId line = PtLineCreate(m_frameId, CHILD_HERO_FIRST + m_nextLine++, PtUtilAgentName(h.agent));
        const uint32_t color = HERO_COLOR;
        FrameSendMsg(line, CTLTEXT_MSG_SET_COLOR, (void*)&color, nullptr);
        m_heroes.Add({h.agent, h.hero, line});
        Changed();
    }
    void RemoveHero(uint32_t agent) {
        for (unsigned i = 0; i < m_heroes.Count(); ++i)
            if (m_heroes[i].agent == agent) {
                // The line is destroyed first, because removing the element drops the only handle
                // the entry holds to it.
                FrameDestroy(m_heroes[i].line);
                m_heroes.RemoveAt(i);
                Changed();
                return;
            }
    }
    // --- the assist button of a player's line
    void MakeAssist(const PartyCliPlayer& player) {
        const FrameId assist = FrameCreate(m_frameId, ASSIST_STYLE, CHILD_ASSIST, GmPartyAssistBtnProc, 0, L"BtnAssist");
        FrameShow(assist, false);
        // A target called before this entry existed is picked up from the player's record, since
        // no broadcast for it will follow. The button names the key only if this player is also
        // the first in the list of callers.
        if (player.calledTarget) {
            const PartyCliPlayer* latest = PartyCliGetTargetCaller(0);
            SetCall(player.calledTarget, latest && latest->player == m_id);
        }
    }
    void OnCalled(const PartyCliCalledTarget& call) {
        if (m_partyId != PARTY_OWN)
            return;
        // A cleared call is tested first and hides the button. Otherwise, if player 5 calls target
        // 40, the entry of 5 shows its button as the latest, while an entry with an older call
        // keeps its target and only loses the key's name.
        if (call.cleared == m_id)
            SetCall(0, false);
        else if (call.player == m_id)
            SetCall(call.target, true);
        else if (call.player && m_calledTarget)
            SetCall(m_calledTarget, false);  // another's call is the latest now
    }
    // The latest caller's button names the assist key.
    void SetCall(AgentId target, bool latest) {
        const FrameId assist = FrameGetChild(m_frameId, CHILD_ASSIST);
        m_calledTarget = target;
        FrameSendMsg(assist, PT_ASSIST_MSG_LATEST, (void*)(uintptr_t)(latest && target), nullptr);
        // The layout depends on whether the button is shown, not on which target it holds, so it
        // is redone only when that changes.
        if (FrameIsShown(assist) != (target != 0)) {
            FrameShow(assist, target != 0);
            FrameInvalidateLayout(m_frameId);
        }
    }
    // Whether the line's centre lies at or left of the screen's centre.
    bool AssistOnRight(float width) const {
        // On a screen 1600 wide, a line centred at 300 gets the button on its right. A centre at
        // exactly 800 counts as right too.
        const FrameVec2 centre = FrameMapPoint(m_frameId, {width / 2, 0}, 0);
        return centre.x <= FrameGetRootSize().x / 2;
    }
    // A hero line more or less changes both the places of the children and the height of the
    // entry, so the entry's own layout and its reported size are both renewed.
    void Changed() {
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
    }

    Kind m_kind;
    uint32_t m_partyId = 0;
    uint32_t m_id = 0;
    unsigned m_nextLine = 0;
    // 0 means no call, and the assist button is then hidden.
    AgentId m_calledTarget = 0;
    bool m_assistRight = false;
    TArray<Hero> m_heroes;
};

class CPtPlayerEntry final : public CPtEntry {
public:
    CPtPlayerEntry() : CPtEntry(Kind::PLAYER) {}
};
class CPtHenchmanEntry final : public CPtEntry {
public:
    CPtHenchmanEntry() : CPtEntry(Kind::HENCHMAN) {}
};
class CPtTeamAgentEntry final : public CPtEntry {
public:
    CPtTeamAgentEntry() : CPtEntry(Kind::TEAM_AGENT) {}
};

template <class T>
int EntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Extended messages reach OnMessage first, provided the object exists already; those it
    // answers with 0 and all lower ones go to the control's normal handling.
    if (hdr->msgId >= FRAME_MSG_EX && hdr->param && *hdr->param &&
        ((T*)*hdr->param)->OnMessage(*hdr, p1))
        return 0;
    return UiCtlInstanceProc<T>(hdr, p1, p2);
}

}  // namespace

// The text may be null when it is filled in later, as the commander panel does for its name line.
FrameId PtLineCreate(FrameId parent, unsigned code, const wchar_t codedText[]) {
    const FrameId line = FrameCreate(parent, LINE_STYLE, code, CtlTextProc, (uintptr_t)codedText);
    const uint32_t color = NAME_COLOR;
    FrameSendMsg(line, CTLTEXT_MSG_SET_COLOR, (void*)&color, nullptr);
    return line;
}

void PtLineSelect(FrameId line, bool selected) {
    // Callers pass the result of a child lookup directly, so a missing line is accepted here.
    if (!line)
        return;
    const uint32_t color = selected ? UI_TEXT_SELECTED : NAME_COLOR;
    FrameSendMsg(line, CTLTEXT_MSG_SET_COLOR, (void*)&color, nullptr);
}

int GmPartyPlayerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return EntryProc<CPtPlayerEntry>(hdr, p1, p2);
}

int GmPartyHenchmanProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return EntryProc<CPtHenchmanEntry>(hdr, p1, p2);
}

int GmPartyTeamAgentProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return EntryProc<CPtTeamAgentEntry>(hdr, p1, p2);
}
