// The party buttons of the party window in an outpost: the kick button
// removes the selected member (a henchman, one of the player's heroes, a
// player while the player leads) or withdraws the selected outgoing
// invitation; the leave button leaves a party of more than one, dismissing
// the player's heroes too.
#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctlbtn.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliparty.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/party/ptint.h"

namespace {

const unsigned BUTTON_STYLE = 0x20300;
const unsigned TEXT_KICK = 1209, TEXT_LEAVE = 1212;

void Kick(const PtSelection& s) {
    if (!s.selected)
        return;
    switch (s.memberType) {
    case MEMBER_TYPE_HENCHMAN:
        ASSERT_TEXT(s.id, "m_selection.agentId");
        PartyCliRequestKickHenchman(s.id);
        return;
    case MEMBER_TYPE_HERO: {
        uint32_t player = 0, agent = 0;
        PtUtilSplitHeroKey(s.id, &player, &agent);
        if (player != MissionCliGetPlayerId())
            return;  // another player's hero is that player's to dismiss
        for (unsigned i = 0; const PartyCliHeroEntry* h = PartyCliGetHeroEntry(PARTY_OWN, i); ++i)
            if (h->agent == agent) {
                CharCliHeroRequestKick(h->hero);
                return;
            }
        return;
    }
    case MEMBER_TYPE_INVITE_OUT:
        ASSERT_TEXT(s.id, "m_selection.partyId");
        PartyCliRequestA4(s.id);
        return;
    case MEMBER_TYPE_PLAYER:
        ASSERT_TEXT(s.id, "m_selection.playerId");
        if (PartyCliIsLeader() && s.id != MissionCliGetPlayerId())
            PartyCliRequestKickPlayer(s.id);
        return;
    default: return;
    }
}

}  // namespace

void PtButtonsCreate(FrameId parent) {
    if (MissionCliGetMap() != MISSION_MAP_OUTPOST)
        return;
    FrameCreate(parent, BUTTON_STYLE, PT_CHILD_KICK, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_KICK), L"BtnKick");
    FrameCreate(parent, BUTTON_STYLE, PT_CHILD_LEAVE, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_LEAVE), L"BtnLeave");
    PtButtonsUpdate(parent);
}

void PtButtonsUpdate(FrameId parent) {
    const FrameId kick = FrameGetChild(parent, PT_CHILD_KICK), leave = FrameGetChild(parent, PT_CHILD_LEAVE);
    if (!kick || !leave)
        return;
    const bool locked = PartyCliIsMembershipLocked();
    FrameShow(kick, !locked);
    const unsigned members = PartyCliGetPlayerCount(PARTY_OWN) + PartyCliGetHenchmanEntryCount(PARTY_OWN) +
                             PartyCliGetHeroEntryCount(PARTY_OWN);
    FrameShow(leave, members > 1 && !locked);
}

bool PtButtonsOnClick(unsigned childId, const PtSelection& selection) {
    if (childId == PT_CHILD_KICK) {
        Kick(selection);
        return true;
    }
    if (childId != PT_CHILD_LEAVE)
        return false;
    if (PartyCliLeave())
        CharCliHeroRequestKick(CHAR_HEROES_ALL);
    return true;
}
