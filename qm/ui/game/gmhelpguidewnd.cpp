// The help guide window: the search row along the bottom and, above it, a
// scrolling page with the general pages' group and the groups about what the
// player does now, each refilled from scratch when the state it shows changes.
#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/services/url.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextselectable.h"
#include "engine/controls/ctlview.h"
#include "engine/text/coded.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/char/cli/charcliquest.h"
#include "qm/char/cli/charcliskill.h"
#include "qm/const/constchar.h"
#include "qm/const/constmission.h"
#include "qm/const/constskill.h"
#include "qm/guild/cli/guildcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlgroupheader.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/game/gmhelpguide.h"
#include "qm/ui/ui.h"
#include "qm/ui/uictlweblink.h"

namespace {

// The window procedure makes the search row and a view whose page is run by ContentProc; that page
// holds two frame lists, and their items are entry groups of one class told apart by a type
// number. A group fills itself with web links when created and again when a broadcast listed for
// its type arrives. When it gains its first page or loses its last, it notifies upwards and
// ContentProc shows or hides it. Sizes are passed up by hand and children are placed from the top
// down, in coordinates where y grows upwards.
const unsigned TEXT_SEARCH = 70138, TEXT_GENERAL = 69096, TEXT_NOW = 70163, TEXT_MISSION = 70139,
               TEXT_PROFESSION = 70157, TEXT_LITERAL = 8, TEXT_NO_TYPE = 3;
// Indexed by group type. The last type is the general group, which is created without the
// collapsible style and so makes no header of its own.
const unsigned HEADER_TEXTS[HELP_GROUP_TYPES] = {69095, 70159, 70160, 70161, 70162, 69096};
struct FixedPage {
    unsigned text, urlId;
};
const FixedPage FIXED_PAGES[] = {{69093, 4}, {69091, 5}, {70158, 19}, {69090, 3}, {91435, 39}};
// The groups of the second list, in their order.
const unsigned NOW_GROUPS[] = {0, 4, 3, 2, 1};
// Ten fit even in the worst case: of the 18 skills remembered, at most 8 can be left out for being
// on the bar.
const unsigned SKILL_BAR_SLOTS = 8, RECENT_SKILLS_SHOWN = 10;
const float BUTTON_MIN_WIDTH = 100, BOX_GAP = 3, LIST_GAP = 12, ENTRY_INDENT = 18;
const unsigned GROUP_STYLE_COLLAPSIBLE = 0x1000;
// The natural size, which the window takes until the player sizes it.
const FrameVec2 DEFAULT_SIZE = {300, 460};
const unsigned SEARCH_CHARS = 256;
// Asks a group whether it has an available page; the answer is written as a uint32_t through the
// second parameter.
const unsigned GROUP_MSG_HAS_PAGES = 70;
const unsigned GROUP_NOTIFY_PAGES = 6;  // param 1 pages appeared, 0 they went

// The refills each broadcast asks for, by group type.
struct Refill {
    unsigned msg;
    unsigned types;  // bits
};
// Bit n stands for group type n. The skill bar's row has bits 3 and 4 (0x18), because the recent
// skills leave out what is on the bar and the character group lists the bar itself.
const Refill REFILLS[] = {
    {UI_MSG_CHALLENGE_ADDED, 1u << 0},   {UI_MSG_CHALLENGE_REMOVED, 1u << 0}, {UI_MSG_QUEST_ADDED, 1u << 0},
    {0x100000c6, 1u << 1},               {0x100000c7, 1u << 1},               {0x100000c8, 1u << 1},
    {0x100000c9, 1u << 1},               {0x100000ca, 1u << 1},               {0x100000cc, 1u << 1},
    {0x100000d3, 1u << 1},               {0x100000d4, 1u << 1},               {HELP_MSG_RECENT_MISSIONS, 1u << 2},
    {HELP_MSG_RECENT_SKILLS, 1u << 3},   {UI_MSG_SKILL_BAR, 1u << 3 | 1u << 4}, {CHAR_MSG_CREATE_PROFESSION, 1u << 4},
};
// Both agent messages refill only for the agent the player controls.
bool ForAgent(unsigned msg) {
    return msg == UI_MSG_SKILL_BAR || msg == CHAR_MSG_CREATE_PROFESSION;
}

// Which group types are open, for the rest of the run and across reopenings.
bool s_open[HELP_GROUP_TYPES] = {true, true, true, true, true, true};

// The client area in the coordinates children are placed in, from its
// lower-left corner (the message's rectangle counts from the frame's, and
// the dialog's margins would shift every child).
FrameRect Client(const FrameMsgLayout& m) {
    return {0, 0, m.clientWidth, m.clientHeight};
}

// Asks the link for its text, and gives an empty string when the link returns none.
std::wstring CaptionOf(FrameId link) {
    TArray<wchar_t> text;
    FrameSendMsg(link, UI_WEBLINK_MSG_GET_TEXT, nullptr, &text);
    return text.Count() ? std::wstring(text.Ptr()) : std::wstring();
}

// Answers 1 when a belongs after b, otherwise 0, also for equal captions; it is a yes or no and
// not a three-way result.
unsigned CompareEntries(FrameId a, FrameId b) {
    return CtlTextSelectableCompare(CaptionOf(a).c_str(), CaptionOf(b).c_str()) > 0;
}

// One group of links, with a header above its entries if it is collapsible. It does not track
// single changes: each relevant broadcast clears the list and builds it again from current state.
class CHelpEntryGroup : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // The type comes first, as the header text, the open state, the sorting and Fill all
        // depend on it.
        m_type = (unsigned)*(const uintptr_t*)createParam;
        ASSERT_TEXT(m_type < HELP_GROUP_TYPES, "m_groupType < HELP_ENTRY_GROUP_TYPES");
        if (FrameTestStyles(m_frameId, GROUP_STYLE_COLLAPSIBLE)) {
            const FrameId header = FrameCreate(m_frameId, 0x300, CHILD_HEADER, UiCtlGroupHeaderProc,
                                               (uintptr_t)TextEncodeId(HEADER_TEXTS[m_type]), L"Header");
            FrameSendMsg(header, UI_GROUP_HEADER_MSG_SET_OPEN, (void*)(uintptr_t)s_open[m_type], nullptr);
        }
        const FrameId entries = FrameCreate(m_frameId, 0x300, CHILD_ENTRIES, CtlFrameListProc, 0, L"Entries");
        // Quests and guilds are sorted by caption. The other types keep the order they were added
        // in, which for missions and recent skills is newest first.
        if (m_type <= 1)
            CtlFrameListSetSortHandler(entries, CompareEntries);
        // A group without a header cannot be opened by the player, so its entries are shown
        // whatever s_open says.
        FrameShow(entries, !Header() || s_open[m_type]);
        // Registers for the whole table whatever the type; Notified then drops the messages meant
        // for other types.
        for (const Refill& r : REFILLS)
            FrameRegisterBroadcast(m_frameId, r.msg);
        // Comes last because it adds to the entries list made above and, if pages turn up,
        // notifies the parent.
        Fill();
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == CHILD_HEADER && n->notifyId == UI_GROUP_HEADER_NOTIFY_TOGGLED) {
            // Written to the shared array and not to the group, so the choice outlives this frame.
            s_open[m_type] = n->notifyParam != 0;
            FrameShow(Entries(), s_open[m_type]);
            SizeChanged();
        }
    }
    void OnLayout(void* p1) override {
        const FrameRect c = Client(*(const FrameMsgLayout*)p1);
        const float width = c.x1 - c.x0;
        // Works down from the top edge: with a client 200 high and a header of 24, the header
        // starts at y 176 and the entries get the 176 below it.
        float top = c.y1;
        if (const FrameId header = Header()) {
            const float h = UiCtlGroupHeaderHeight(header, width);
            FrameSetRect(header, {c.x0, top - h}, {width, h});
            top -= h;
        }
        if (FrameIsShown(Entries())) {
            const float indent = Header() ? ENTRY_INDENT : 0;
            FrameSetRect(Entries(), {c.x0 + indent, c.y0}, {std::max(0.0f, width - indent), std::max(0.0f, top - c.y0)});
        }
    }
    // Must mirror OnLayout, including the indent, or the entries would be measured at one width
    // and placed at another. Collapsed entries add no height.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        float height = Header() ? UiCtlGroupHeaderHeight(Header(), m.innerWidth) : 0;
        if (FrameIsShown(Entries()))
            height += FrameMeasure(Entries(), {std::max(0.0f, m.innerWidth - (Header() ? ENTRY_INDENT : 0)), 0}).y;
        *m.result = {m.innerWidth, height};
    }

    void Notified(unsigned msg, const void* payload) {
        for (const Refill& r : REFILLS) {
            // A message is acted on only if its row has this group's bit; for type 3,
            // UI_MSG_SKILL_BAR gives 0x18 >> 3 & 1 = 1.
            if (r.msg != msg || !(r.types >> m_type & 1))
                continue;
            // The payload of these messages begins with the agent id. Without one, or for an agent
            // other than the controlled one, the group stays as it is.
            if (ForAgent(msg) && (!payload || *(const uint32_t*)payload != CharCliAgentGetControlled()))
                return;
            Fill();
            return;
        }
    }
    bool HasPages() const { return m_pages != 0; }

private:
    enum : unsigned { CHILD_HEADER = 0, CHILD_ENTRIES = 1 };
    // Zero for a group created without the collapsible style; layout and measuring test this to
    // leave out the header and the indent.
    FrameId Header() const { return FrameGetChild(m_frameId, CHILD_HEADER); }
    FrameId Entries() const { return FrameGetChild(m_frameId, CHILD_ENTRIES); }

    // The group's styles do not pass a change of its size on: its list is
    // measured and laid out again here, so the groups below it move.
    void SizeChanged() {
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
        if (const FrameId list = FrameGetParent(m_frameId)) {
            FrameContentSizeChanged(list);
            FrameInvalidateLayout(list);
        }
    }

    // Rebuilds the entries from nothing. The old page state is noted before the count is reset, so
    // that after filling only a change between none and some is reported; going from 3 pages to 5
    // sends no notification.
    void Fill() {
        const bool had = m_pages != 0;
        // The count must restart together with the list, since Add only ever raises it.
        FrameSendMsg(Entries(), CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
        m_pages = 0;
        switch (m_type) {
        case 0: FillQuests(); break;
        case 1: FillGuilds(); break;
        case 2: {
            HelpGuideMission missions[HELP_RECENT_MISSIONS];
            const unsigned n = HelpGuideGetRecentMissions(missions);
            for (unsigned i = 0; i < n; ++i)
                AddMission(missions[i].mission, missions[i].mapKind);
            break;
        }
        case 3: FillRecentSkills(); break;
        case 4: FillCharacter(); break;
        default:
            for (const FixedPage& page : FIXED_PAGES)
                FrameSendMsg(Add(TextEncodeId(page.text)), UI_WEBLINK_MSG_URL, (void*)(uintptr_t)page.urlId, nullptr);
            break;
        }
        // Needed on each refill, as the height can change even when the group stays visible.
        SizeChanged();
        if (had != (m_pages != 0))
            FrameNotify(m_frameId, GROUP_NOTIFY_PAGES, m_pages != 0, nullptr);
    }
    // A link with the caption, shown when its page is available; the caller gives its target.
    FrameId Add(const wchar_t* codedCaption) {
        // m_next is not reset by Fill, so a link added after a refill gets a code that no earlier
        // link of this group had.
        const FrameId link = CtlFrameListAddItem(Entries(), {UI_WEBLINK_STYLE_TALL, m_next++, UiCtlWebLinkProc, 0});
        uint32_t available = 0;
        FrameSendMsg(link, UI_WEBLINK_MSG_IS_AVAILABLE, nullptr, &available);
        // A link whose page is unavailable stays in the list but hidden, and does not count as a
        // page.
        m_pages += available != 0;
        FrameShow(link, available != 0);
        FrameSendMsg(link, UI_WEBLINK_MSG_SET_CAPTION, (void*)codedCaption, nullptr);
        return link;
    }
    void AddMission(unsigned mission, unsigned mapKind) {
        // The check also protects the table lookup below, because the current mission is passed in
        // by FillQuests unchecked.
        if (mission >= MISSIONS || mapKind > 1)
            return;  // no mission now
        const ConstMissionClientData& data = ConstMissionGetClientData(mission);
        unsigned type = HelpGuideMissionTypeText(data.words[CONST_MISSION_WORD_TYPE], mapKind);
        // With no text for the kind of place the entry is still made, using a neutral text. Map
        // type 20 is expected to have none and is not logged.
        if (!type) {
            if (data.words[CONST_MISSION_WORD_TYPE] != 20)
                LogPrintf(LOG_ERROR,
                          "CHelpEntryGroupFrame::CreateEntryForWikiMission() ERROR: There's no type string for "
                          "missionId %u and missionMap (%u)",
                          mission, mapKind);
            type = TEXT_NO_TYPE;
        }
        // Both encoded texts are copied into strings of their own, because the parameters hold
        // bare pointers that must stay valid until the caption is encoded.
        const std::wstring name = TextEncodeId(data.words[CONST_MISSION_WORD_NAME]);
        const std::wstring kind = TextEncodeId(type);
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, name.c_str()}, {TEXT_PARAM_SEGMENT1 + 1, 0, kind.c_str()}, {}};
        // A local passed by address, so it is valid only while the message is being handled.
        const UiWebLinkMap map = {mission, mapKind};
        FrameSendMsg(Add(TextEncodeParams(TEXT_MISSION, params)), UI_WEBLINK_MSG_MAP, (void*)&map, nullptr);
    }
    void AddSkill(SkillId skill) {
        FrameSendMsg(Add(TextEncodeId(ConstSkillGetData(skill).nameTextId)), UI_WEBLINK_MSG_SKILL, (void*)(uintptr_t)skill,
                     nullptr);
    }
    void FillQuests() {
        unsigned cursor = 0;
        // The enumeration ends at -1. Other negative ids, ids past the limit and challenges
        // without a name are passed over and do not end the loop.
        for (int32_t c = CharCliChallengeEnum(&cursor); c != -1; c = CharCliChallengeEnum(&cursor)) {
            CharCliChallengeName name = {};
            if (c < 0 || (unsigned)c >= UI_CHALLENGES || !CharCliChallengeGetName(c, &name) || !name.nameText)
                continue;
            FrameSendMsg(Add(name.nameText), UI_WEBLINK_MSG_QUEST, (void*)(uintptr_t)c, nullptr);
        }
        unsigned quests = 0;
        // One quest is enough to add the current mission, and it is added once however many quests
        // there are.
        if (CharCliQuestEnum(&quests) != -1)
            AddMission(MissionCliGetMission(), MissionCliGetMap());
    }
    void FillGuilds() {
        // Shared by both loops below, so a guild that is in the alliance and also in an invitation
        // gets a single link.
        std::vector<std::wstring> used;
        auto addName = [&](const wchar_t* name) {
            if (!name || !name[0] || std::find(used.begin(), used.end(), name) != used.end())
                return;
            // The guild name is plain text, so it goes in as a string parameter of the literal
            // text, unlike the encoded names passed as segments elsewhere.
            const TextParam params[] = {{TEXT_PARAM_STR1, 0, name}, {}};
            FrameSendMsg(Add(TextEncodeParams(TEXT_LITERAL, params)), UI_WEBLINK_MSG_GUILD, (void*)name, nullptr);
            used.push_back(name);
        };
        unsigned cursor = 0;
        for (unsigned id = GuildCliEnumAlliance(&cursor); id; id = GuildCliEnumAlliance(&cursor))
            addName(GuildCliGetName(id));
        // The cursor belongs to one enumeration and has to start at 0 again for the next.
        cursor = 0;
        for (const GuildCliInvitation* i = GuildCliFindInvitationText(&cursor); i; i = GuildCliFindInvitationText(&cursor))
            addName(i->guildName);
    }
    // With no agent the loop does not run and the answer is false, so no recent skill is left out.
    bool OnSkillBar(AgentId agent, SkillId skill) {
        for (unsigned slot = 0; agent && slot < SKILL_BAR_SLOTS; ++slot) {
            SkillId on = 0;
            uint32_t copy = 0;
            if (CharCliSkillBarGet(agent, slot, &on, &copy) && on == skill)
                return true;
        }
        return false;
    }
    void FillRecentSkills() {
        unsigned skills[HELP_RECENT_SKILLS];
        const unsigned n = HelpGuideGetRecentSkills(skills);
        const AgentId agent = CharCliAgentGetControlled();
        unsigned added = 0;
        // The limit counts the links added, not the skills looked at: if the two newest are on the
        // bar, the search goes on to older ones.
        for (unsigned i = 0; i < n && added < RECENT_SKILLS_SHOWN; ++i)
            if (!OnSkillBar(agent, skills[i])) {
                AddSkill(skills[i]);
                ++added;
            }
    }
    // Professions first, then the bar in slot order. Nothing is added while no agent is
    // controlled.
    void FillCharacter() {
        const AgentId agent = CharCliAgentGetControlled();
        if (!agent)
            return;
        const CharCliProfessions p = CharCliBuildGetProfessions(agent);
        for (uint32_t profession : {p.primary, p.secondary}) {
            // A character without a secondary profession has the none value there. The range check
            // keeps an unexpected number away from the name lookup.
            if (profession == CHAR_PROFESSION_NONE || profession >= UI_CHAR_PROFESSIONS)
                continue;
            const std::wstring name = TextEncodeId(ConstCharGetProfessionName(profession));
            const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, name.c_str()}, {}};
            FrameSendMsg(Add(TextEncodeParams(TEXT_PROFESSION, params)), UI_WEBLINK_MSG_PROFESSION,
                         (void*)(uintptr_t)profession, nullptr);
        }
        for (unsigned slot = 0; slot < SKILL_BAR_SLOTS; ++slot) {
            SkillId skill = 0;
            uint32_t copy = 0;
            // Skill 0 is an empty slot.
            if (CharCliSkillBarGet(agent, slot, &skill, &copy) && skill && skill < SKILLS)
                AddSkill(skill);
        }
    }

    // Starts as an invalid type; OnCreate replaces it and asserts the range.
    unsigned m_type = HELP_GROUP_TYPES;
    // Code for the next link.
    unsigned m_next = 0;
    // Number of available links since the last Fill; drives HasPages and the notification.
    unsigned m_pages = 0;
};

int HelpEntryGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Answered before the instance is looked at, since a class query needs none.
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    // Until the instance exists its slot is empty, and messages go straight to the instance
    // procedure, which creates it.
    if (hdr->param && *hdr->param) {
        CHelpEntryGroup* group = UiCtlInstance::Ptr<CHelpEntryGroup>(*hdr);
        if (hdr->msgId == GROUP_MSG_HAS_PAGES) {
            ASSERT_TEXT(p2, "pagesAreAvailable");
            *(uint32_t*)p2 = group->HasPages();
            return 0;
        }
        // Refill broadcasts end here and are not passed on to the instance procedure.
        for (const Refill& r : REFILLS)
            if (hdr->msgId == r.msg) {
                group->Notified(hdr->msgId, p1);
                return 0;
            }
    }
    return UiCtlInstanceProc<CHelpEntryGroup>(hdr, p1, p2);
}

// The page in the view: the general pages, then the groups about now.
const unsigned PAGE_GENERAL = HELP_PAGE_GENERAL, PAGE_NOW = HELP_PAGE_NOW, PAGE_GENERAL_HEADING = HELP_PAGE_GENERAL_HEADING,
               PAGE_NOW_HEADING = HELP_PAGE_NOW_HEADING;

// Sets an item's first visibility by asking the group directly. Later changes come through
// GROUP_NOTIFY_PAGES, but a group that starts out empty sends none.
void ShowIfPages(FrameId list, unsigned code) {
    uint32_t pages = 0;
    FrameSendMsg(CtlFrameListGetItemFrameId(list, code), GROUP_MSG_HAS_PAGES, nullptr, &pages);
    CtlFrameListShowItem(list, code, pages != 0);
}

void FillContent(FrameId page) {
    unsigned code = 0;
    const FrameId general = FrameGetChild(page, PAGE_GENERAL), now = FrameGetChild(page, PAGE_NOW);
    FrameSendMsg(general, CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
    // The create parameter is the group type, here 5, the fixed pages.
    CtlFrameListAddItem(general, {0, code, HelpEntryGroupProc, HELP_GROUP_TYPES - 1});
    ShowIfPages(general, code++);
    FrameSendMsg(now, CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
    // The codes run on from the general list: 0 is the general group, then types 0, 4, 3, 2 and 1
    // get codes 1 to 5. A code is therefore not a type; it is what the item is shown or hidden by.
    for (unsigned type : NOW_GROUPS) {
        CtlFrameListAddItem(now, {GROUP_STYLE_COLLAPSIBLE, code, HelpEntryGroupProc, type});
        ShowIfPages(now, code++);
    }
}

// The stack from the top: heading, list, gap, heading, list. Null out: place them.
float Stack(FrameId page, float x0, float top, float width, bool place) {
    // Measuring and placing share this walk, so the height reported is the height used. With a top
    // of 500, headings of 20 and lists of 100 and 200, y goes 480, 380, 368 after the gap, 348 and
    // 148, and the result is 352.
    const unsigned order[] = {PAGE_GENERAL_HEADING, PAGE_GENERAL, PAGE_NOW_HEADING, PAGE_NOW};
    float y = top;
    for (unsigned code : order) {
        const FrameId child = FrameGetChild(page, code);
        if (code == PAGE_NOW_HEADING)
            y -= LIST_GAP;
        const float h = FrameMeasure(child, {width, 0}).y;
        if (place)
            FrameSetRect(child, {x0, y - h}, {width, h});
        y -= h;
    }
    return top - y;
}

int ContentProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE:
        FrameCreate(hdr->frameId, 0x300, PAGE_GENERAL, CtlFrameListProc, 0, L"General");
        FrameCreate(hdr->frameId, 0x300, PAGE_NOW, CtlFrameListProc, 0, L"Now");
        FrameCreate(hdr->frameId, 0x80300, PAGE_GENERAL_HEADING, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_GENERAL));
        FrameCreate(hdr->frameId, 0x80300, PAGE_NOW_HEADING, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_NOW));
        // Must follow the creation of both lists, which FillContent finds by their child codes.
        FillContent(hdr->frameId);
        break;
    case FRAME_MSG_LAYOUT: {
        const FrameRect c = Client(*(const FrameMsgLayout*)p1);
        Stack(hdr->frameId, c.x0, c.y1, c.x1 - c.x0, true);
        return 0;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {m.innerWidth, Stack(hdr->frameId, 0, 0, m.innerWidth, false)};
        return 0;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
        // A group's pages appeared or went: it is shown or hidden in its list.
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        // The list wraps its item's notification in one of its own: the outer child id says which
        // list, and the inner one is the code of the group in it.
        if ((n->childId == PAGE_GENERAL || n->childId == PAGE_NOW) && n->notifyId == FRAME_NOTIFY_EX && n->notifyParam) {
            const FrameMsgNotify* item = (const FrameMsgNotify*)n->notifyParam;
            if (item->notifyId == GROUP_NOTIFY_PAGES)
                CtlFrameListShowItem(FrameGetChild(hdr->frameId, n->childId), item->childId, item->notifyParam != 0);
        }
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Reads the box, builds the address and opens it. The log line tells only whether there was a
// text, not what it was.
void Search(FrameId window) {
    const FrameId box = FrameGetChild(window, HELP_CHILD_SEARCH_BOX);
    wchar_t text[SEARCH_CHARS] = {};
    CtlEditGetText(box, SEARCH_CHARS, text);
    char address[URL_OPEN_CHARS];
    HelpGuideSearchAddress(text, URL_OPEN_CHARS, address);
    LogPrintf(LOG_INFO, "HelpGuide: searching the wiki (%s)", text[0] ? "a search" : "its main page");
    UiOpenUrl(address);
}

// Places the bottom row first, then the separator on top of it, and gives the view whatever height
// is left, down to 0.
void Layout(FrameId window, const FrameRect& c) {
    const FrameId button = FrameGetChild(window, HELP_CHILD_SEARCH_BUTTON), box = FrameGetChild(window, HELP_CHILD_SEARCH_BOX);
    const float width = c.x1 - c.x0;
    FrameVec2 b = FrameMeasure(button, {width, 0});
    // The window's width is applied last and wins over the minimum. In a window 300 wide, a button
    // measured at 80 becomes 100, which leaves 300 - 100 - 3 = 197 for the box.
    b.x = std::min(std::max(b.x, BUTTON_MIN_WIDTH), width);
    FrameSetRect(button, {c.x1 - b.x, c.y0}, b);
    const float boxHeight = std::min(FrameMeasure(box, {0, 0}).y, b.y);
    // The box is no higher than the button and is centred on it: with heights of 22 and 30 it sits
    // 4 above the bottom edge.
    FrameSetRect(box, {c.x0, c.y0 + (b.y - boxHeight) / 2}, {std::max(0.0f, width - b.x - BOX_GAP), boxHeight});
    const FrameId separator = FrameGetChild(window, HELP_CHILD_SEPARATOR);
    const float s = FrameMeasure(separator, {width, 0}).y;
    const float bottom = c.y0 + b.y;
    FrameSetRect(separator, {c.x0, bottom}, {width, s});
    FrameSetRect(FrameGetChild(window, HELP_CHILD_VIEW), {c.x0, bottom + s}, {width, std::max(0.0f, c.y1 - bottom - s)});
}

}  // namespace

// Looks the map type up in ranges and picks the text by the kind of map. Type 7 falls in the row 5
// to 9 and gives 70149 for an outpost, 70148 otherwise.
unsigned HelpGuideMissionTypeText(unsigned mapType, unsigned mapKind) {
    struct Row {
        // The range includes both ends; a 0 in a text column means that type has no text for that
        // kind. Type 2 as an outpost gives 0, just as a type in no row does, and AddMission treats
        // the two alike.
        unsigned first, last, outpost, game;
    };
    static const Row ROWS[] = {
        {0, 0, 70144, 70143},   {1, 1, 70151, 70150},   {12, 12, 70151, 70150}, {2, 2, 0, 70145},
        {3, 3, 0, 70146},       {4, 4, 70147, 0},       {5, 9, 70149, 70148},   {10, 10, 70152, 0},
        {11, 11, 70154, 70153}, {13, 13, 70155, 0},     {15, 15, 70142, 0},     {16, 16, 70141, 70140},
        {18, 18, 0, 71286},     {19, 19, 77604, 0},
    };
    for (const Row& r : ROWS)
        if (mapType >= r.first && mapType <= r.last)
            return mapKind == 0 ? r.outpost : r.game;
    return 0;
}

// Builds the window and routes its input; the pages below look after themselves and need nothing
// from here.
int GmHelpGuideProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE: {
        const FrameId id = hdr->frameId;
        const FrameId button =
            FrameCreate(id, 0x20100, HELP_CHILD_SEARCH_BUTTON, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_SEARCH), L"Search");
        FrameModifyClassFlags(button, UiCtlBtnProc, UI_BTN_MIN_WIDTH_100, 0);
        FrameCreate(id, 0x100, HELP_CHILD_SEARCH_BOX, UiCtlEditProc, 0, L"SearchText");
        FrameCreate(id, 0x2100, HELP_CHILD_SEPARATOR, UiCtlSeparatorProc, 0);
        const FrameId view = FrameCreate(id, 0x20100, HELP_CHILD_VIEW, UiCtlViewProc, 0, L"Content");
        // Creating the page runs ContentProc, which makes and fills the groups, so the links are
        // there once the window is.
        CtlViewCreatePage(view, {0, ContentProc, 0});
        LogPrintf(LOG_INFO, "HelpGuide: opened");
        break;
    }
    case FRAME_MSG_LAYOUT: Layout(hdr->frameId, Client(*(const FrameMsgLayout*)p1)); return 0;
    case FRAME_MSG_MEASURE: *((FrameMsgMeasure*)p1)->result = DEFAULT_SIZE; return 0;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        // Enter in the box does not search directly: it sends the button a click, whose
        // notification comes back here, so both ways end in the same Search call.
        if (n->childId == HELP_CHILD_SEARCH_BUTTON && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Search(hdr->frameId);
        else if (n->childId == HELP_CHILD_SEARCH_BOX && n->notifyId == CTL_EDIT_NOTIFY_ENTER)
            FrameSendMsg(FrameGetChild(hdr->frameId, HELP_CHILD_SEARCH_BUTTON), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
