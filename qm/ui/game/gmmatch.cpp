// The match frame and its team cards, drawn as tooltip boxes.
#include "qm/ui/game/gmmatch.h"

#include <algorithm>
#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/ui.h"

namespace {

// Announces a match by placing one timed card per team on a ring. GmMatchShow asks the installed
// source for the teams and creates the match frame, whose OnCreate sorts them and makes the cards
// with growing delays. From then on each card runs on its own timers and destroys itself, and the
// match frame watches for the last one. The source has to be set before GmMatchShow is called, and
// the cards ask it again for their texts. Create parameters point at locals of the caller and are
// good only during the creation.
const unsigned MATCH_STYLE = 0xA0, CARD_STYLE = 0x100;
const unsigned MAX_TEAMS = 16;
const float FIRST_DELAY = 2, FADE_IN = 1, SHOWN = 10, FADE_OUT = 0.5f;
const float CARD_WIDTH = 300, CARD_HEIGHT = 96, DOLL = 96, TEXT_X = 100, TEXT_GAP = 4;
const unsigned TEXT_RATED = 4, TEXT_UNRATED = 537, TEXT_RATING = 531, TEXT_RATING_16 = 61746;
const unsigned MISSION_TYPE_RATING_16 = 16;
enum : unsigned { CHILD_NAME, CHILD_TERRITORY, CHILD_RATING };
enum : unsigned { TIMER_SHOW, TIMER_HIDE };
const unsigned NOTIFY_DESTROYING = 3;

// Starts with null functions, which GmMatchShow takes as no match to show.
GmMatchSource s_source;

struct CardParam {
    uint32_t id;
    float delay;
};

class CGmMatchTeam : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // createParam points at the value given to FrameCreate, which is itself a pointer, hence
        // the two dereferences.
        const CardParam& p = **(const CardParam* const*)createParam;
        FrameSetMouseFlags(m_frameId, 0, ~0u);
        GmMatchParty party = {};
        // The card looks its party up again by id. If that fails it has no texts, but its timers
        // still run, so it ends like the others.
        if (s_source.party && s_source.party(p.id, &party)) {
            const FrameId name = FrameCreate(m_frameId, 0x100, CHILD_NAME, CtlTextProc, 0);
            FrameSetTextStyle(name, 8);
            if (party.name)
                CtlTextSetCodedText(name, party.name);
            const FrameId territory = FrameCreate(m_frameId, 0x80100, CHILD_TERRITORY, CtlTextProc, 0);
            FrameSetTextStyle(territory, 7);
            CtlTextSetCodedText(territory, TextEncodeId(UiGetTerritoryTextId(party.territory)));
            const FrameId rating = FrameCreate(m_frameId, 0x100, CHILD_RATING, CtlTextProc, 0);
            FrameSetTextStyle(rating, 0);
            const TextParam number[] = {{TEXT_PARAM_NUM1, party.rating}, {}};
            const wchar_t* rated = party.rating ? TextEncodeParams(TEXT_RATED, number) : TextEncodeId(TEXT_UNRATED);
            const bool sixteen = s_source.missionType && s_source.missionType() == MISSION_TYPE_RATING_16;
            // The rating phrase, a number or the unrated text, goes in as a segment of the whole
            // line. The second number is the party's flags, or 1000 when they are 0.
            const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, rated}, {TEXT_PARAM_NUM1, party.flags ? party.flags : 1000}, {}};
            CtlTextSetCodedText(rating, TextEncodeParams(sixteen ? TEXT_RATING_16 : TEXT_RATING, params));
        }
        // The card stays invisible until its own delay has passed; the delay is what staggers the
        // cards.
        FrameSetOpacity(m_frameId, 0);
        FrameSetTimer(m_frameId, TIMER_SHOW, p.delay);
    }
    void OnMeasure(void* p1) override { *((const FrameMsgMeasure*)p1)->result = {CARD_WIDTH, CARD_HEIGHT}; }
    // Stacks the texts downwards from the top edge, y growing upwards. In a card 96 high a name 20
    // high sits at y 76, and the next text's top is 72. A missing text takes no room.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float limit = l.clientWidth - DOLL - TEXT_GAP;
        float top = l.clientHeight;
        for (unsigned code : {CHILD_NAME, CHILD_TERRITORY, CHILD_RATING}) {
            const FrameId text = FrameGetChild(m_frameId, code);
            if (!text)
                continue;
            FrameVec2 s = FrameMeasure(text, {limit, 0});
            // A long name may wrap, but is cut to two lines so that it leaves room for the texts
            // below.
            if (code == CHILD_NAME)
                s.y = std::min(s.y, 2 * FrameGetFontHeight(text));
            FrameSetRect(text, {TEXT_X, top - s.y}, s);
            top -= s.y + TEXT_GAP;
        }
    }
    void OnTimer(const FrameMsgTimer* t) override {
        if (t->code == TIMER_SHOW) {
            FrameFadeOpacity(m_frameId, 0, 1, FADE_IN, 0);
            // The ten seconds run from the start of the fade-in, so a card is at full opacity for
            // about nine.
            FrameSetTimer(m_frameId, TIMER_HIDE, SHOWN);
        } else if (t->code == TIMER_HIDE) {
            // The fade's end destroys the card, and the parent hears of that in OnChildNotify.
            FrameFadeOpacity(m_frameId, 1, 0, FADE_OUT, FRAME_FADE_DESTROY);
        }
    }
};

class CGmMatch : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        FrameSetMouseFlags(m_frameId, 0, ~0u);
        const std::vector<GmMatchTeam>& given = **(const std::vector<GmMatchTeam>* const*)createParam;
        // The caller's list is const and the sort works in place, so a copy is sorted.
        std::vector<GmMatchTeam> teams = given;
        GmMatchOrder(teams.data(), (unsigned)teams.size());
        m_ring = GmMatchRingFor((unsigned)teams.size());
        float delay = FIRST_DELAY;
        // Four teams get delays of 2, 2.2, 2.4 and 2.6 seconds; two teams appear together at 2.
        for (const GmMatchTeam& team : teams) {
            const CardParam param = {team.id, delay};
            const CardParam* p = &param;
            FrameCreate(m_frameId, CARD_STYLE, team.id, GmMatchTeamProc, (uintptr_t)p);
            delay += m_ring.delayStep;
        }
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        unsigned i = 0;
        // A card's place on the ring is its position in this walk over the children, not its team
        // id.
        for (FrameId c = FrameGetRelated(m_frameId, 1, 0); c; c = FrameGetRelated(m_frameId, 5, c), ++i) {
            const FrameVec2 s = FrameMeasure(c, {l.clientWidth, l.clientHeight});
            const FrameVec2 centre = GmMatchCardCentre({l.clientWidth, l.clientHeight}, m_ring, i);
            FrameSetRect(c, {centre.x - s.x / 2, centre.y - s.y / 2}, s);
        }
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // The last card going ends the match.
        if (n->notifyId == NOTIFY_DESTROYING && FrameGetRelated(m_frameId, 1, 0) == FrameGetRelated(m_frameId, 3, 0))
            FrameFadeOpacity(m_frameId, 0, 0, 0, FRAME_FADE_DESTROY);
    }

private:
    GmMatchRing m_ring = {};
};

}  // namespace

// The structure is copied, so the caller's own need not outlive the call; the functions it points
// to must.
void GmMatchSetSource(const GmMatchSource* source) {
    s_source = source ? *source : GmMatchSource{};
}

// Does nothing unless the map is a game map, the source is complete and the mission is of one of
// the three types.
void GmMatchShow(FrameId view) {
    if (MissionCliGetMap() != MISSION_MAP_GAME || !s_source.missionType || !s_source.teamParties || !s_source.party)
        return;
    const unsigned type = s_source.missionType();
    if (type != 3 && type != 12 && type != 16)
        return;
    uint32_t ids[MAX_TEAMS];
    // The source's answer is capped as well, so a count above 16 cannot lead the loop past the
    // array.
    const unsigned count = std::min(s_source.teamParties(ids, MAX_TEAMS), MAX_TEAMS);
    std::vector<GmMatchTeam> teams;
    for (unsigned i = 0; i < count; ++i) {
        GmMatchParty party;
        if (!s_source.party(ids[i], &party)) {
            LogPrintf(LOG_ERROR, "GmMatch: no card for team party %u, which the mission does not know", (unsigned)ids[i]);
            continue;
        }
        teams.push_back({ids[i], party.rating});
    }
    // Counted after unknown parties were dropped: three parties with one unknown still make a
    // match, two with one unknown do not.
    if (teams.size() < 2)
        return;
    const std::vector<GmMatchTeam>* p = &teams;
    FrameCreate(view, MATCH_STYLE, 0, GmMatchProc, (uintptr_t)p);
}

int GmMatchProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return UiCtlInstanceProc<CGmMatch>(hdr, p1, p2);
}

int GmMatchTeamProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The tooltip proc becomes the base class and so supplies the box; the message then still goes
    // on to the instance proc.
    if (hdr->msgId == FRAME_MSG_CLASS_INFO)
        ((FrameMsgClassInfo*)p1)->baseProc = UiCtlTipProc;
    return UiCtlInstanceProc<CGmMatchTeam>(hdr, p1, p2);
}
