// The heroes and henchmen pages of the party search window: the account's
// heroes grouped by primary profession (one added later goes at the end),
// and the henchmen the outpost offers in the order offered, each marked
// while in the own party. The selection is the window's to ask for.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "qm/char/cli/charcliherodata.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/party/party.h"
#include "qm/ui/game/party/ptsearchint.h"

namespace {

// Fills a page of the party search window with one row per hero or henchman and marks the rows
// whose member is in the own party. One class serves both pages; a flag picks the source of the
// rows, their procedure and the broadcasts. Creation builds the rows, marks them and then
// registers for broadcasts, which later add, remove or mark rows. ListProc sends the page's own
// messages to Handle and the rest to the control base. The selected id is stored and reported
// upward.
const unsigned UI_MSG_OWN_PARTY = 0x10000112;
// This table serves twice: Register subscribes the frame to its entries, and ListProc routes the
// same entries to Handle. A case added to Handle but not here would never be reached.
const unsigned HERO_MSGS[] = {UI_MSG_HERO_ACTIVATED, UI_MSG_HERO_DATA_ADDED, UI_MSG_HERO_DEACTIVATED, UI_MSG_OWN_PARTY};
const unsigned HENCHMAN_MSGS[] = {UI_MSG_HENCHMAN_OFFERED,  UI_MSG_HENCHMAN_WITHDRAWN, UI_MSG_OWN_PARTY,
                                  PARTY_MSG_HENCHMAN_ADD,   PARTY_MSG_HENCHMAN_REMOVE, PARTY_MSG_HENCHMAN_CLEAR};
// Both ends are included. The page makes one pass per value, so a hero whose primary lies outside
// 1 to 10 gets no row at creation.
const unsigned PROFESSION_FIRST = 1, PROFESSION_LAST = 10;

class CPtSearchMemberList : public CUiCtl {
public:
    explicit CPtSearchMemberList(bool hero) : m_hero(hero) {}
    void OnCreate(void*) override {
        const FrameId view = FrameCreate(m_frameId, 0x20000, 0, UiCtlViewProc, 0, m_hero ? L"Heroes" : L"Henchmen");
        CtlViewCreatePage(view, {0x1c000, CtlFrameListSelectProc, 0});
        if (m_hero) {
            // Each pass walks the whole hero table with a fresh cursor and takes one profession,
            // so heroes of one profession keep the table's order. Primaries 3, 1, 3 give the rows
            // second, first, third.
            for (unsigned p = PROFESSION_FIRST; p <= PROFESSION_LAST; ++p) {
                unsigned cursor = 0;
                while (const CharCliHeroData* d = CharCliHeroDataEnum(&cursor))
                    if (d->primary == p)
                        Add(d->hero);
            }
        } else {
            unsigned cursor = 0;
            while (const AgentId agent = CharCliHenchmanEnum(&cursor))
                Add(agent);
        }
        // Marking needs the rows in place, since SetInParty logs an error for an id without one.
        // Registering comes last, so broadcasts meet a filled list.
        Mark();
        Register();
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED) {
            m_selected = (uint32_t)n->notifyParam;
            FrameNotify(m_frameId, PT_SEARCH_PAGE_NOTIFY_SELECTION, m_selected, nullptr);
        } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_DESELECTED) {
            m_selected = 0;
            FrameNotify(m_frameId, PT_SEARCH_PAGE_NOTIFY_SELECTION, 0, nullptr);
        } else if (n->notifyId == FRAME_NOTIFY_EX && n->notifyParam &&
                   ((const FrameMsgNotify*)n->notifyParam)->notifyId == PT_SEARCH_ENTRY_NOTIFY_ACTIVATED) {
            FrameNotify(m_frameId, PT_SEARCH_PAGE_NOTIFY_ACTIVATED, 0, nullptr);
        }
    }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        FrameSetRect(FrameGetChild(m_frameId, 0), {c.x0, c.y0}, {c.x1 - c.x0, c.y1 - c.y0});
    }

    int Handle(unsigned msg, const void* p1, void* p2) {
        // The broadcast cases that read the payload compare this size with what they need first,
        // so one that is too short is dropped unread.
        const unsigned bytes = FrameGetBroadcastBytes();
        const uint32_t* words = (const uint32_t*)p1;
        switch (msg) {
        case PT_SEARCH_PAGE_MSG_SELECTION:
            ASSERT_TEXT(p2, "selection");
            *(uint32_t*)p2 = m_selected;
            return 0;
        case UI_MSG_HERO_ACTIVATED:
        case UI_MSG_HERO_DEACTIVATED:
            // The activation names the hero first, the deactivation its agent first.
            if (bytes >= 2 * sizeof(uint32_t))
                SetInParty(msg == UI_MSG_HERO_ACTIVATED ? words[0] : words[1], msg == UI_MSG_HERO_ACTIVATED);
            return 0;
        case UI_MSG_HERO_DATA_ADDED:
        case UI_MSG_HENCHMAN_OFFERED:
            // A hero or agent that already has a row is left alone, so a repeated broadcast gives
            // no second row. The new row's mark is then read from the party or the hero's data, as
            // the broadcast is used for the id alone.
            if (bytes >= sizeof(uint32_t) && !Entry(words[0])) {
                Add(words[0]);
                if (msg == UI_MSG_HENCHMAN_OFFERED)
                    SetInParty(words[0], PartyCliFindHenchman(PARTY_OWN, words[0], nullptr));
                else if (const CharCliHeroData* d = CharCliHeroFindData(words[0]))
                    SetInParty(words[0], d->agent != 0);
            }
            return 0;
        case UI_MSG_HENCHMAN_WITHDRAWN:
            if (bytes < sizeof(uint32_t))
                return 0;
            if (!Entry(words[0])) {
                LogPrintf(LOG_ERROR, "PartySearch: henchman %u withdrawn had no row", words[0]);
                return 0;
            }
            FrameSendMsg(List(), CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)words[0], nullptr);
            LogPrintf(LOG_INFO, "PartySearch: henchman %u withdrawn", words[0]);
            return 0;
        case UI_MSG_OWN_PARTY: Mark(); return 0;
        case PARTY_MSG_HENCHMAN_ADD: {
            const PartyCliAddNote& note = *(const PartyCliAddNote*)p1;
            if (bytes >= sizeof(note) && note.partyId == PARTY_OWN && note.entry)
                SetInPartyIfListed(((const PartyCliHenchman*)note.entry)->agent, true);
            return 0;
        }
        case PARTY_MSG_HENCHMAN_REMOVE:
            if (bytes >= 2 * sizeof(uint32_t) && words[0] == PARTY_OWN)
                SetInPartyIfListed(words[1], false);
            return 0;
        case PARTY_MSG_HENCHMAN_CLEAR:
            if (bytes >= sizeof(uint32_t) && words[0] == PARTY_OWN)
                ForEach([](FrameId e) { FrameSendMsg(e, PT_SEARCH_MEMBER_MSG_IN_PARTY, nullptr, nullptr); });
            return 0;
        default: return 0;
        }
    }

private:
    FrameId List() const { return CtlViewGetPage(FrameGetChild(m_frameId, 0)); }
    FrameId Entry(uint32_t id) const { return id ? CtlFrameListGetItemFrameId(List(), id) : 0; }
    void Register() {
        if (m_hero) {
            for (unsigned msg : HERO_MSGS)
                FrameRegisterBroadcast(m_frameId, msg);
        } else {
            for (unsigned msg : HENCHMAN_MSGS)
                FrameRegisterBroadcast(m_frameId, msg);
        }
    }
    void Add(uint32_t id) {
        // The row gets the address of this call's own parameter, so it has to take the value while
        // it is being created. The id is also the item's code, by which Entry finds the row again.
        CtlFrameListAddItem(List(), {0, id, m_hero ? GmPtSearchHeroProc : GmPtSearchHenchmanProc, (uintptr_t)&id});
    }
    template <typename F>
    void ForEach(F f) {
        // The next row is looked up by the code of the row just visited, so f must not remove that
        // row.
        for (FrameId e = CtlFrameListGetItem(List(), CTL_FRAMELIST_RELATION_FIRST, 0); e;
             e = CtlFrameListGetItem(List(), CTL_FRAMELIST_RELATION_NEXT, FrameGetChildCode(e)))
            f(e);
    }
    void SetInParty(uint32_t id, bool in) {
        const FrameId e = Entry(id);
        if (!e) {
            LogPrintf(LOG_ERROR, "PartySearch: no row for hero %u, its change skipped", id);
            return;
        }
        FrameSendMsg(e, PT_SEARCH_MEMBER_MSG_IN_PARTY, (void*)(uintptr_t)in, nullptr);
        LogPrintf(LOG_INFO, "PartySearch: %s %u %s the party", m_hero ? "hero" : "henchman", id, in ? "in" : "out of");
    }
    // Party news may name a henchman who has no row on this page. That is no error here, so it is
    // passed over before SetInParty could log it.
    void SetInPartyIfListed(uint32_t id, bool in) {
        if (Entry(id))
            SetInParty(id, in);
    }
    // The marks are cleared on the whole list and then set from the current party, so members who
    // left lose theirs. A hero counts as in the party while its data holds an agent; henchmen are
    // read by index until the party has no further entry.
    void Mark() {
        ForEach([](FrameId e) { FrameSendMsg(e, PT_SEARCH_MEMBER_MSG_IN_PARTY, nullptr, nullptr); });
        if (m_hero) {
            unsigned cursor = 0;
            while (const CharCliHeroData* d = CharCliHeroDataEnum(&cursor))
                if (d->agent)
                    SetInParty(d->hero, true);
            return;
        }
        for (unsigned i = 0; const PartyCliHenchman* h = PartyCliGetHenchmanEntry(PARTY_OWN, i); ++i)
            SetInPartyIfListed(h->agent, true);
    }

    bool m_hero;
    uint32_t m_selected = 0;
};

class CPtSearchHeroList : public CPtSearchMemberList {
public:
    // ListProc gets the class as a template argument and no constructor value, so each page needs
    // its own type to fix the flag.
    CPtSearchHeroList() : CPtSearchMemberList(true) {}
};
class CPtSearchHenchmanList : public CPtSearchMemberList {
public:
    CPtSearchHenchmanList() : CPtSearchMemberList(false) {}
};

template <class T>
int ListProc(const FrameMsgHdr* hdr, void* p1, void* p2, const unsigned* first, const unsigned* last) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    bool handled = hdr->msgId == PT_SEARCH_PAGE_MSG_SELECTION;
    for (const unsigned* m = first; m != last; ++m)
        handled = handled || hdr->msgId == *m;
    if (handled) {
        if (hdr->param && *hdr->param)
            return UiCtlInstance::Ptr<T>(*hdr)->Handle(hdr->msgId, p1, p2);
        return 0;
    }
    return UiCtlInstanceProc<T>(hdr, p1, p2);
}

}  // namespace

int GmPtSearchHeroListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return ListProc<CPtSearchHeroList>(hdr, p1, p2, std::begin(HERO_MSGS), std::end(HERO_MSGS));
}

int GmPtSearchHenchmanListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return ListProc<CPtSearchHenchmanList>(hdr, p1, p2, std::begin(HENCHMAN_MSGS), std::end(HENCHMAN_MSGS));
}
