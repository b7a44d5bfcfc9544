// The deck builder: the window in which the player puts skills on the bar
// of the character or of one of the player's heroes, chosen in the roster
// along its top: the agent's secondary profession in a list beside the
// template menu, and a copy of the agent's skill bar under a skill list of
// every skill the agent may put on it, from which skills are dragged onto
// the bar in outposts.
#include <algorithm>
#include <optional>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/char/cli/charcliherodata.h"
#include "qm/char/cli/charcliskill.h"
#include "qm/char/cli/charclitemplate.h"
#include "qm/const/constchar.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"
#include "qm/agentview/avmsg.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/game/gmagentdoll.h"
#include "qm/ui/game/controls/gmctlsklist.h"
#include "qm/ui/game/gmskacq.h"
#include "qm/ui/game/gmskill.h"
#include "qm/ui/game/gmviewdlg.h"
#include "qm/ui/game/templates/templates.h"

namespace {

// The first is broadcast by the dialog with the agent it now shows, or 0 when it goes away; the
// second asks for that agent, which is written through p2.
const unsigned UI_MSG_DECK_BUILDER = 0x1000018b, UI_MSG_DECK_BUILDER_QUERY = 0x1000018c;
// An agent's professions changed: the view's word and the character client's.
const unsigned UI_MSG_PROFESSIONS_CREATED = 0x1000004d, UI_MSG_PROFESSIONS = 0x1000004e;
const unsigned TEXT_TITLE = 35886, TEXT_TITLE_AGENT = 51772, TEXT_CAPTION = 44160, TEXT_NO_NAME = 3,
               TEXT_LABEL = 44161, TEXT_TWO_PROFESSIONS = 44162;
const unsigned BAR_STYLES = 0x11100, LIST_STYLES = 0x1100;
const unsigned CHILD_PROFESSIONS = 1, CHILD_LABEL = 3, CHILD_ROSTER = 4;
const uint32_t LABEL_COLOUR = 0xFFFFEAB8;
const float BAR_SLOT_MAX = 48, LIST_GAP = 2, ROSTER_GAP = 3, ROW_GAP_LABEL = 5, PROFESSIONS_POPUP = 200,
            LIST_WIDTH_LEAST = 0.000001f, TEMPLATES_MENU_HEIGHT = 26, TEMPLATES_MENU_BELOW = 10;
// A hero's skills: of no title, and none of the flags that keep a skill off a hero's bar.
const uint32_t HERO_SKILL_EXCLUDED = 0x80000 | 0x2000000;
// Every profession a hero may take as secondary; the character's own set is
// not kept by the client, so it may keep only the one it has.
const uint32_t HERO_PROFESSION_BITS = 0x7FF, CHARACTER_PROFESSION_BITS = 0;
// The dialog's size: it keeps no size of its own.
const FrameVec2 DEFAULT_SIZE = {420, 440};

bool InOutpost() {
    return MissionCliGetMap() == MISSION_MAP_OUTPOST;
}

// What an agent is to the deck builder: the character, a hero of the player
// with its record, or neither (nothing of it is listed).
struct Shown {
    bool character = false;
    const CharCliHeroData* hero = nullptr;
    CharCliProfessions professions = {CHAR_PROFESSION_NONE, CHAR_PROFESSION_NONE};
};

// Answers in order: the controlled character at once, without a look at the party; then a hero,
// which must be in the own party, belong to this player and have a record. Everything else gives
// nullopt, which the callers treat as nothing to list. A returned Shown thus has either character
// set or hero non-null, never both.
std::optional<Shown> ShownOf(AgentId agent) {
    Shown shown;
    if (!agent)
        return std::nullopt;
    shown.professions = CharCliBuildGetProfessions(agent);
    if (agent == CharCliAgentGetControlled()) {
        shown.character = true;
        return shown;
    }
    unsigned index = 0;
    const PartyCliHeroEntry* entry =
        PartyCliFindHero(PARTY_OWN, agent, &index) ? PartyCliGetHeroEntry(PARTY_OWN, index) : nullptr;
    // The party's hero entries carry an owner, and one that belongs to another player is turned
    // away here.
    if (!entry || entry->owner != MissionCliGetPlayerId()) {
        LogPrintf(LOG_WARNING, "DeckBuilder: agent %u is neither the character nor a hero of the player", agent);
        return std::nullopt;
    }
    shown.hero = CharCliHeroFindData(entry->hero);
    if (!shown.hero) {
        LogPrintf(LOG_WARNING, "DeckBuilder: hero %u (agent %u) has no record; nothing of it is listed", entry->hero,
                  agent);
        return std::nullopt;
    }
    // Until the services name the hero's professions, its record's.
    if (shown.professions.primary == CHAR_PROFESSION_NONE && shown.professions.secondary == CHAR_PROFESSION_NONE)
        shown.professions = {shown.hero->primary, shown.hero->secondary};
    return shown;
}

// Equal professions (other than none) cannot be: the services' word is refused.
bool ProfessionsSound(AgentId agent, const CharCliProfessions& p) {
    if (p.primary == p.secondary && p.primary != CHAR_PROFESSION_NONE) {
        LogPrintf(LOG_WARNING, "DeckBuilder: agent %u has profession %u as primary and secondary; refused", agent,
                  p.primary);
        return false;
    }
    return p.primary < CHAR_PROFESSIONS && p.secondary < CHAR_PROFESSIONS;
}

// The dialog's lower pane: the skill bar at the bottom and the skill list above it. m_agent is the
// one piece of state; SetAgent hands it to both children and fills the list, and SkillsProc calls
// Fill again when a broadcast says that this agent's skills may have changed. The list holds no
// link to its source, so every change is a full clear and refill.
class CSkills final : public CUiCtl {
public:
    AgentId m_agent = 0;

    FrameId Bar() const { return FrameGetChild(m_frameId, GM_DECK_BUILDER_SKILLS_CHILD_BAR); }
    FrameId List() const { return FrameGetChild(m_frameId, GM_DECK_BUILDER_SKILLS_CHILD_LIST); }

    void OnCreate(void*) override {
        FrameCreate(m_frameId, BAR_STYLES, GM_DECK_BUILDER_SKILLS_CHILD_BAR, GmSkillBarProc, 0);
        const FrameId list = FrameCreate(m_frameId, LIST_STYLES, GM_DECK_BUILDER_SKILLS_CHILD_LIST, GmCtlSkillListProc, 0);
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE, (void*)(uintptr_t)GM_CTL_SKILL_LIST_PREF_DECK, nullptr);
        // The broadcasts registered here reach SkillsProc, which handles them before the class's
        // own procedure.
        FrameRegisterBroadcast(m_frameId, UI_MSG_OWNED_SKILLS);
        FrameRegisterBroadcast(m_frameId, AV_MSG_CHAR_PROFESSIONS);
        FrameRegisterBroadcast(m_frameId, UI_MSG_PROFESSIONS);
    }
    void SetAgent(AgentId agent) {
        // Setting the same agent again does nothing, so a change in the agent's skills has to call
        // Fill directly.
        if (agent == m_agent)
            return;
        m_agent = agent;
        FrameSendMsg(Bar(), SKILL_BAR_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
        FrameSendMsg(List(), GM_CTL_SKILL_LIST_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
        const wchar_t* name = agent ? CharCliAgentGetName(agent) : nullptr;
        // nameText has to live until the caption is encoded and sent, since the parameter below
        // points into it.
        TArray<wchar_t> nameText, caption;
        if (name)
            TextBufferAppendCoded(&nameText, name);
        else
            TextBufferEncodeId(&nameText, TEXT_NO_NAME);
        const TextParam p[] = {{TEXT_PARAM_SEGMENT1, 0, nameText.Ptr()}, {}};
        FrameSendMsg(List(), GM_CTL_SKILL_LIST_MSG_SET_CAPTION, (void*)TextBufferEncodeParams(&caption, TEXT_CAPTION, p),
                     nullptr);
        // Last, so that the list already knows its agent when the entries arrive.
        Fill();
    }
    void Fill() {
        // Cleared before any test, so an agent that is 0, refused or without a record leaves an
        // empty list and not the skills of the one before.
        FrameSendMsg(List(), GM_CTL_SKILL_LIST_MSG_CLEAR, nullptr, nullptr);
        if (!m_agent)
            return;
        const std::optional<Shown> shown = ShownOf(m_agent);
        if (!shown)
            return;
        if (shown->character) {
            unsigned cursor = 0;
            // One entry is added for each copy owned: a skill with 3 copies is listed three times,
            // one with 0 copies not at all.
            while (const CharCliOwnedSkill* owned = CharCliSkillEnumOwned(&cursor))
                for (uint32_t c = 0; c < owned->copies; ++c)
                    Add(owned->skill);
            return;
        }
        if (!ProfessionsSound(m_agent, shown->professions))
            return;
        // A hero may take every skill of its professions the account has; the
        // client keeps no record of the account's unlocks, so every one counts.
        const CharCliProfessions p = shown->professions;
        // Starts at 1, since skill 0 means no skill. A record whose own id differs from its index
        // is passed over.
        for (SkillId skill = 1; skill < SKILLS; ++skill) {
            const ConstSkill& record = ConstSkillGetData(skill);
            if (record.id != skill || record.title != TITLES || (record.flags & HERO_SKILL_EXCLUDED))
                continue;
            // Skills of no profession are open to every hero. A hero of professions 2 and 5 thus
            // gets those of none, 2 and 5; with no secondary the last test matches the same skills
            // as the first.
            if (record.profession == CHAR_PROFESSION_NONE || record.profession == p.primary ||
                record.profession == p.secondary)
                Add(skill);
        }
    }
    void Add(SkillId skill) {
        const GmSkillListEntry e = {skill, 0};
        FrameSendMsg(List(), GM_CTL_SKILL_LIST_MSG_ADD_ENTRY, (void*)&e, nullptr);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId != GM_DECK_BUILDER_SKILLS_CHILD_LIST)
            return;
        // The list asks how large to draw a dragged skill. The bar writes its slot size straight
        // into the notice's data, so the dragged image matches the slot it is dropped on.
        if (n->notifyId == GM_CTL_SKILL_LIST_NOTIFY_DRAG_SIZE) {
            ASSERT_TEXT(n->notifyData, "dragModelDims");
            FrameSendMsg(Bar(), SKILL_BAR_MSG_GET_SLOT_SIZE, nullptr, n->notifyData);
        } else if (n->notifyId == GM_CTL_SKILL_LIST_NOTIFY_DRAG_ALLOWED && n->notifyData) {
            *(uint32_t*)n->notifyData = InOutpost() ? 1 : 0;
        }
    }
    void OnLayout(void* p1) override {
        const FrameRect r = ((const FrameMsgLayout*)p1)->client;
        const float width = r.x1 - r.x0, height = r.y1 - r.y0;
        if (width <= 0 || height <= 0)
            return;
        // A slot is at most 48 wide and shrinks when the pane is too narrow for the whole bar. It
        // is square, so the bar's height follows from its width.
        const float slot = std::min(BAR_SLOT_MAX, width / CHAR_SKILL_HOTKEYS);
        const FrameVec2 bar = {slot * CHAR_SKILL_HOTKEYS, slot};
        FrameSetRect(Bar(), {r.x0 + (width - bar.x) / 2, r.y0}, bar);
        // y grows upwards: the bar, centred, sits at the lower edge and the list takes the full
        // width above it. In a pane lower than the bar and the gap the list's height is held at 0
        // and does not go negative.
        FrameSetRect(List(), {r.x0, r.y0 + bar.y + LIST_GAP}, {width, std::max(0.0f, height - bar.y - LIST_GAP)});
    }
};

int SkillsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Until the instance exists its slot is empty, and the message goes to the general procedure,
    // which is also where the instance's life is handled.
    if (hdr->param && *hdr->param) {
        CSkills* s = UiCtlInstance::Ptr<CSkills>(*hdr);
        if (hdr->msgId == GM_DECK_BUILDER_SKILLS_MSG_SET_AGENT) {
            s->SetAgent((AgentId)(uintptr_t)p1);
            return 0;
        }
        if (hdr->msgId == UI_MSG_OWNED_SKILLS) {
            // Owned skills are listed for the character only; a hero's list does not depend on
            // them and is left alone.
            if (s->m_agent && s->m_agent == CharCliAgentGetControlled())
                s->Fill();
            return 0;
        }
        // A hero's professions name its skills.
        if (hdr->msgId == AV_MSG_CHAR_PROFESSIONS || hdr->msgId == UI_MSG_PROFESSIONS) {
            // The message's data begins with the agent it is about. The character is left out,
            // because its list comes from the owned skills and not from its professions.
            if (p1 && s->m_agent && *(const AgentId*)p1 == s->m_agent && s->m_agent != CharCliAgentGetControlled())
                s->Fill();
            return 0;
        }
    }
    return UiCtlInstanceProc<CSkills>(hdr, p1, p2);
}

// The dialog's state, kept in the frame's user data: allocated in Create, deleted when the frame
// is destroyed. Of returns null outside that span, so the message handlers test it before use.
struct DeckBuilder {
    AgentId agent;
};

DeckBuilder* Of(FrameId dialog) {
    return (DeckBuilder*)FrameGetUserData(dialog);
}

FrameId Professions(FrameId dialog) {
    return FrameGetChild(dialog, CHILD_PROFESSIONS);
}

// The profession travels as the entry's data, because its place in the list differs from its
// number; ProfessionPicked reads it back by index.
void AddProfession(FrameId list, const wchar_t* coded, uint32_t profession) {
    const CtlDropListAdd add = {coded, profession};
    FrameSendMsg(list, CTL_DROPLIST_MSG_ADD, (void*)&add, nullptr);
}

// The secondary professions the agent may take: the one it has, and every
// other of its allowed set but the primary; the first entry is no secondary.
void FillProfessions(FrameId dialog, AgentId agent) {
    const FrameId list = Professions(dialog);
    FrameSendMsg(list, CTL_DROPLIST_MSG_CLEAR, nullptr, nullptr);
    // Disabled from the start, so that each early return leaves an empty list that cannot be used.
    FrameEnable(list, false);
    const std::optional<Shown> shown = agent ? ShownOf(agent) : std::nullopt;
    if (!shown || !ProfessionsSound(agent, shown->professions))
        return;
    const CharCliProfessions p = shown->professions;
    const uint32_t allowed = shown->hero ? HERO_PROFESSION_BITS : CHARACTER_PROFESSION_BITS;
    unsigned count = 0, selected = 0;
    for (unsigned x = 0; x < CHAR_PROFESSIONS; ++x) {
        // The present secondary always passes. Another is listed when it is not 0, not the
        // primary, and its bit is set (the shift binds tighter than the &). For a hero of
        // professions 1 and 3, 0 and 1 are skipped, 2 gets index 0 and 3 gets index 1, which
        // becomes the selection. Entry 0 therefore appears only while the agent has no secondary.
        if (x != p.secondary && (x == 0 || x == p.primary || !(allowed & 1u << x)))
            continue;
        TArray<wchar_t> text;
        if (x == 0)
            TextBufferEncodeId(&text, p.primary ? ConstCharGetProfessionName(p.primary) : TEXT_NO_NAME);
        else
            GmSkAcqProfessionText(&text, TEXT_TWO_PROFESSIONS, TEXT_TWO_PROFESSIONS, p.primary, x);
        AddProfession(list, text.Ptr(), x);
        if (x == p.secondary)
            selected = count;
        ++count;
    }
    FrameSendMsg(list, CTL_DROPLIST_MSG_SET_SELECTION, (void*)(uintptr_t)selected, nullptr);
    // With a single entry there is nothing to choose. That is the character's case: its allowed
    // set is 0, so only its present secondary is listed and the list stays disabled even in an
    // outpost.
    FrameEnable(list, InOutpost() && count > 1);
}

// The agent's name is put in the title only while the roster is shown; without a roster or a name
// the plain title stands alone.
void Retitle(FrameId dialog, AgentId agent) {
    TArray<wchar_t> title, base, name;
    TextBufferEncodeId(&base, TEXT_TITLE);
    const wchar_t* agentName = agent ? CharCliAgentGetName(agent) : nullptr;
    if (!agentName || !FrameIsShown(FrameGetChild(dialog, CHILD_ROSTER))) {
        FrameSetTitle(dialog, base.Ptr());
        return;
    }
    TextBufferAppendCoded(&name, agentName);
    const TextParam p[] = {{TEXT_PARAM_SEGMENT1, 0, base.Ptr()}, {TEXT_PARAM_SEGMENT1 + 1, 0, name.Ptr()}, {}};
    FrameSetTitle(dialog, TextBufferEncodeParams(&title, TEXT_TITLE_AGENT, p));
}

void ShowAgent(FrameId dialog, DeckBuilder* d, AgentId agent) {
    // The roster may report the agent already shown; nothing is sent or broadcast again for it.
    if (agent == d->agent)
        return;
    // Set before anything is sent: filling the profession list selects an entry, and the notice of
    // that comes back to ProfessionPicked, which compares it with this agent. A query answered
    // meanwhile also gets the new agent.
    d->agent = agent;
    LogPrintf(LOG_INFO, "DeckBuilder: agent %u shown", agent);
    FrameSendMsg(FrameGetChild(dialog, GM_DECK_BUILDER_CHILD_SKILLS), GM_DECK_BUILDER_SKILLS_MSG_SET_AGENT,
                 (void*)(uintptr_t)agent, nullptr);
    FrameSendMsg(FrameGetChild(dialog, GM_DECK_BUILDER_CHILD_TEMPLATES), TEMPLATES_STORAGE_MSG_SET_AGENT,
                 (void*)(uintptr_t)agent, nullptr);
    FillProfessions(dialog, agent);
    Retitle(dialog, agent);
    // Broadcast last, when the dialog's own parts already show the agent.
    FrameBroadcast(UI_MSG_DECK_BUILDER, &agent, sizeof agent);
}

// Turns the picked index into a profession and only asks for the change. The list is not touched
// here; it is filled again when a professions message for this agent arrives.
void ProfessionPicked(FrameId dialog, const DeckBuilder& d, unsigned index) {
    CtlDropListData data = {index, 0};
    FrameSendMsg(Professions(dialog), CTL_DROPLIST_MSG_GET_DATA, &data, nullptr);
    const std::optional<Shown> shown = d.agent ? ShownOf(d.agent) : std::nullopt;
    // Filling the list selects the one the agent has: nothing to ask for.
    if (!shown || data.data == shown->professions.secondary || data.data >= CHAR_PROFESSIONS || !InOutpost())
        return;
    LogPrintf(LOG_INFO, "DeckBuilder: agent %u asks for secondary profession %u", d.agent, data.data);
    CharCliRequestChangeSecondary(d.agent, data.data);
}

// The create parameter's agent waits for the roster.
void Create(FrameId dialog) {
    // Starts with agent 0, so that the ShowAgent at the end sees a change and fills the dialog
    // whenever there is a controlled character.
    DeckBuilder* d = new DeckBuilder{0};
    FrameSetUserData(dialog, (uintptr_t)d);
    const FrameId professions = FrameCreate(dialog, 0x100, CHILD_PROFESSIONS, UiCtlDropListProc, 0, L"Professions");
    const float popup = PROFESSIONS_POPUP;
    FrameSendMsg(professions, CTL_DROPLIST_MSG_SET_HEIGHT, (void*)&popup, nullptr);
    const FrameId templates = FrameCreate(dialog, 0x100, GM_DECK_BUILDER_CHILD_TEMPLATES, GmTemplatesStorageMenuProc, 0);
    // The type is set before ShowAgent names an agent to the template menu.
    FrameSendMsg(templates, TEMPLATES_STORAGE_MSG_SET_TYPE, (void*)(uintptr_t)ACCOUNT_TEMPLATE_TYPE_SKILL, nullptr);
    const FrameId label = FrameCreate(dialog, 0, CHILD_LABEL, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_LABEL));
    FrameSendMsg(label, CTLTEXT_MSG_SET_COLOR, (void*)&LABEL_COLOUR, nullptr);
    FrameCreate(dialog, 0x100, CHILD_ROSTER, GmPosseRosterProc, 0);
    FrameCreate(dialog, 0x100, GM_DECK_BUILDER_CHILD_SKILLS, SkillsProc, 0);
    for (unsigned msg : {UI_MSG_DECK_BUILDER_QUERY, UI_MSG_PROFESSIONS_CREATED, UI_MSG_PROFESSIONS,
                         AV_MSG_CHAR_PROFESSIONS})
        FrameRegisterBroadcast(dialog, msg);
    GmSkAcqCenter(dialog, DEFAULT_SIZE);
    // Has to come after all the children exist, as it sends the agent to them and asks whether the
    // roster is shown.
    ShowAgent(dialog, d, CharCliAgentGetControlled());
}

// From the top: the roster, the template menu's strip of buttons, the row of
// the label and the profession list, then the skills.
void Layout(FrameId dialog, const FrameRect& client) {
    const float width = client.x1 - client.x0;
    if (width <= 0 || client.y1 <= client.y0)
        return;
    float top = client.y1;
    const FrameId roster = FrameGetChild(dialog, CHILD_ROSTER);
    // A hidden roster takes neither height nor gap, and the strips below it move up.
    if (roster && FrameIsShown(roster)) {
        const float h = FrameMeasure(roster, {width, 0}).y;
        FrameSetRect(roster, {client.x0, top - h}, {width, h});
        top -= h + ROSTER_GAP;
    }
    FrameSetRect(FrameGetChild(dialog, GM_DECK_BUILDER_CHILD_TEMPLATES), {client.x0 + 2, top - TEMPLATES_MENU_HEIGHT - 10},
                 {std::max(0.0f, width - 4), TEMPLATES_MENU_HEIGHT});
    top -= TEMPLATES_MENU_HEIGHT + 10 + TEMPLATES_MENU_BELOW;
    const FrameId label = FrameGetChild(dialog, CHILD_LABEL), list = Professions(dialog);
    const FrameVec2 labelSize = FrameMeasure(label, {width, std::max(0.0f, top - client.y0)}),
                    listSize = FrameMeasure(list, {width, std::max(0.0f, top - client.y0)});
    // The row is as high as its taller child and the other is centred in it: a label of 16 beside
    // a list of 24 is raised by 4.
    const float row = std::max(labelSize.y, listSize.y);
    float x = client.x0 + 1;
    // x is captured by reference, so the list is placed at the x moved past the label.
    const auto place = [&](FrameId child, FrameVec2 size) {
        FrameSetRect(child, {x, top - row + (row - size.y) / 2}, size);
    };
    place(label, labelSize);
    x += labelSize.x + ROW_GAP_LABEL;
    // The list takes the rest of the row. The tiny least width keeps it above zero when the label
    // already fills the client.
    place(list, {std::max(LIST_WIDTH_LEAST, client.x1 - x), listSize.y});
    top -= row;
    FrameSetRect(FrameGetChild(dialog, GM_DECK_BUILDER_CHILD_SKILLS), {client.x0, client.y0},
                 {width, std::max(0.0f, top - client.y0)});
}

}  // namespace

// A case that breaks goes on to the base procedure as well, as creating, destroying and laying out
// do; one that returns 0 ends here.
int GmDeckBuilderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId dialog = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE: Create(dialog); break;
    case FRAME_MSG_DESTROY:
        if (DeckBuilder* d = Of(dialog)) {
            AgentId none = 0;
            // Listeners are told that no agent is shown while the state still exists. The user
            // data is cleared after the delete, so a later message finds null and not a freed
            // pointer.
            FrameBroadcast(UI_MSG_DECK_BUILDER, &none, sizeof none);
            delete d;
            FrameSetUserData(dialog, 0);
        }
        break;
    case UI_MSG_DECK_BUILDER_QUERY:
        // No answer is written once the dialog is being destroyed, so a listener that asks during
        // the closing broadcast does not get the old agent back.
        if (DeckBuilder* d = Of(dialog); d && p2 && !FrameIsDestroying(dialog))
            *(AgentId*)p2 = d->agent;
        return 0;
    // Only the profession list is filled again here. The skill pane has registered for the later
    // two of these messages itself and refreshes its own list.
    case UI_MSG_PROFESSIONS_CREATED:
    case UI_MSG_PROFESSIONS:
    case AV_MSG_CHAR_PROFESSIONS:
        if (DeckBuilder* d = Of(dialog); d && d->agent && p1 && *(const AgentId*)p1 == d->agent)
            FillProfessions(dialog, d->agent);
        return 0;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        DeckBuilder* d = Of(dialog);
        // Children may still send notices while the dialog is torn down; they must not start a new
        // ShowAgent or a request then.
        if (!d || FrameIsDestroying(dialog))
            break;
        if (n->childId == CHILD_ROSTER && n->notifyId == POSSE_ROSTER_NOTIFY_SELECTED) {
            ShowAgent(dialog, d, (AgentId)n->notifyParam);
            return 0;
        }
        if (n->childId == CHILD_PROFESSIONS && n->notifyId == CTL_DROPLIST_NOTIFY_SELECTION) {
            ProfessionPicked(dialog, *d, (unsigned)n->notifyParam);
            return 0;
        }
        break;
    }
    case FRAME_MSG_MEASURE:
        *((const FrameMsgMeasure*)p1)->result = DEFAULT_SIZE;
        return 0;
    case FRAME_MSG_LAYOUT: Layout(dialog, ((const FrameMsgLayout*)p1)->client); break;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
