// The add-hero list under the player's own line in an outpost: a drop list
// of the account's heroes not in the party, grouped by primary profession,
// from which one is asked to join (0x23). It is there while the party has
// room and the player may bring another hero, and hidden while the
// membership is held.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"
#include "engine/controls/ctldroplist.h"
#include "engine/text/text.h"
#include "qm/const/constmission.h"
#include "qm/char/cli/charcliherodata.h"
#include "qm/char/cli/charcliparty.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/game/party/ptint.h"

namespace {

const unsigned CHILD_LIST = 0, LIST_STYLE = 0x2300;
const unsigned TEXT_PROMPT = 50539, TEXT_LINE = 1222, TEXT_UNKNOWN = 704;
const float INDENT = 20, ROW = 22, POPUP_HEIGHT = 150;
const unsigned HEROES_AT_ONCE = 7;

const unsigned FOLLOWED[] = {UI_MSG_HERO_DATA_ADDED, UI_MSG_HERO_ACTIVATED, UI_MSG_HERO_DEACTIVATED, PARTY_MSG_HERO_ADD, PARTY_MSG_HERO_REMOVE, PARTY_MSG_PLAYER_ADD,
                             PARTY_MSG_PLAYER_REMOVE, PARTY_MSG_HENCHMAN_ADD, PARTY_MSG_HENCHMAN_REMOVE,
                             PARTY_MSG_MEMBERSHIP_LOCK};

const uint32_t MISSION_FLAG_NO_HEROES = 0x4000000;

uint32_t MissionWord(unsigned word) {
    const unsigned mission = MissionCliGetMission();
    return mission < MISSIONS ? ConstMissionGetClientData(mission).words[word] : 0;
}
uint32_t MissionFlags() {
    return MissionWord(CONST_MISSION_WORD_FLAGS);
}

// The own party lists the hero already (its pool record may not say so yet).
bool InParty(uint32_t hero) {
    for (unsigned i = 0; const PartyCliHeroEntry* h = PartyCliGetHeroEntry(PARTY_OWN, i); ++i)
        if (h->hero == hero)
            return true;
    return false;
}

unsigned PartyHeroesOfPlayer() {
    unsigned n = 0;
    for (unsigned i = 0; const PartyCliHeroEntry* h = PartyCliGetHeroEntry(PARTY_OWN, i); ++i)
        n += h->owner == MissionCliGetPlayerId();
    return n;
}

class CPtAddHero final : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId list = FrameCreate(m_frameId, LIST_STYLE, CHILD_LIST, UiCtlDropListProc, 0, L"AddHero");
        const float height = POPUP_HEIGHT;
        FrameSendMsg(list, CTL_DROPLIST_MSG_SET_HEIGHT, (void*)&height, nullptr);
        for (unsigned m : FOLLOWED)
            FrameRegisterBroadcast(m_frameId, m);
        Fill();
        Refresh();
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId != CHILD_LIST || n->notifyId != CTL_DROPLIST_NOTIFY_SELECTION)
            return;
        const FrameId list = FrameGetChild(m_frameId, CHILD_LIST);
        CtlDropListData data = {(unsigned)n->notifyParam, 0};
        FrameSendMsg(list, CTL_DROPLIST_MSG_GET_DATA, &data, nullptr);
        // The prompt is no hero; the list shows it again for the next choice.
        FrameSendMsg(list, CTL_DROPLIST_MSG_SET_SELECTION, (void*)(uintptr_t)0, nullptr);
        if (data.data)
            CharCliHeroRequestAdd(data.data);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_LIST), {INDENT, 0},
                     {l.clientWidth > INDENT ? l.clientWidth - INDENT : 1, l.clientHeight});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {m.innerWidth, ROW};
    }
    int OnMessage(const FrameMsgHdr& hdr) {
        for (unsigned m : FOLLOWED)
            if (hdr.msgId == m) {
                if (m == UI_MSG_HERO_DATA_ADDED || m == UI_MSG_HERO_ACTIVATED || m == UI_MSG_HERO_DEACTIVATED || m == PARTY_MSG_HERO_ADD || m == PARTY_MSG_HERO_REMOVE)
                    Fill();
                Refresh();
                return 1;
            }
        return 0;
    }

private:
    void Fill() {
        const FrameId list = FrameGetChild(m_frameId, CHILD_LIST);
        FrameSendMsg(list, CTL_DROPLIST_MSG_CLEAR, nullptr, nullptr);
        CtlDropListAddItem(list, TextEncodeId(TEXT_PROMPT), 0);
        FrameSendMsg(list, CTL_DROPLIST_MSG_SET_SELECTION, (void*)(uintptr_t)0, nullptr);
        for (uint32_t p = 1; p < CHAR_PROFESSIONS_MAX; ++p) {
            unsigned cursor = 0;
            while (const CharCliHeroData* d = CharCliHeroDataEnum(&cursor)) {
                if (d->agent || d->primary != p || InParty(d->hero))
                    continue;
                // The professions' abbreviations are not among the texts yet: the level stands for them.
                wchar_t level[12];
                StrPrintf(level, 12, L"%u", d->level);
                // The account's name for the hero, literal; without one, "Unknown".
                const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeLiteral(level)},
                                            d->name[0] ? TextParam{TEXT_PARAM_STR1 + 1, 0, d->name}
                                                       : TextParam{TEXT_PARAM_SEGMENT1 + 1, 0, TextEncodeId(TEXT_UNKNOWN)},
                                            {}};
                const CtlDropListAdd add = {TextEncodeParams(TEXT_LINE, params), d->hero};
                FrameSendMsg(list, d->enabled ? CTL_DROPLIST_MSG_ADD : CTL_DROPLIST_MSG_ADD_DISABLED, (void*)&add,
                             nullptr);
            }
        }
    }
    // There while the party has room and the player may bring another hero.
    void Refresh() {
        const unsigned pool = CharCliHeroGetDataCount();
        const unsigned most = pool < HEROES_AT_ONCE ? pool : HEROES_AT_ONCE;
        const bool shown = !(MissionFlags() & MISSION_FLAG_NO_HEROES) && !PartyCliIsMembershipLocked() &&
                           PtUtilGetPartySize(PARTY_OWN) < PtUtilGetMissionPartyLimit() &&
                           PartyHeroesOfPlayer() < most;
        if (FrameIsShown(m_frameId) == shown)
            return;
        FrameShow(m_frameId, shown);
        const FrameId parent = FrameGetParent(m_frameId);
        FrameInvalidateLayout(parent);
        FrameContentSizeChanged(parent);
    }
};

}  // namespace

int GmPartyAddHeroProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId >= FRAME_MSG_EX && hdr->param && *hdr->param && ((CPtAddHero*)*hdr->param)->OnMessage(*hdr))
        return 0;
    return UiCtlInstanceProc<CPtAddHero>(hdr, p1, p2);
}
