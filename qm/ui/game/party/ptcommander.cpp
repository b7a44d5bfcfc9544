// The hero and pet commander panels: the agent's portrait, its health (and
// a hero's energy) bar, its effects under the panel, three stance buttons
// and, for a hero, the command button that sends it after the selection,
// calls it back or has it let go of the bundle it carries, over its skill
// bar. A pet's fight button doubles as that command: it sends the pet after
// the selection, or back to its standing stance.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/text/text.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclibundle.h"
#include "qm/char/cli/charcliparty.h"
#include "qm/char/cli/charclipet.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/item/cli/itemcli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/gmagentstatus.h"
#include "qm/ui/game/gmeffect.h"
#include "qm/ui/game/gmskill.h"
#include "qm/ui/game/gmviewdlg.h"
#include "qm/ui/game/party/ptint.h"

namespace {

const unsigned MODE_STYLE = 0x100 | CTL_BTN_STYLE_CHECK, COMMAND_STYLE = 0x20100;
const unsigned MODE_ICON = 0x7f00;  // the stance button's icon child
const unsigned TEXT_HERO_TITLE = 50497, TEXT_AGENT_TITLE = 44155, TEXT_PET_TITLE = 63271;
const unsigned TEXT_MODE_TIPS[CHAR_AI_MODES] = {44156, 44157, 44158};
// The stance number indexes this table and also gives a button its child code, so the entries must
// stay in the order of the stance values.
const unsigned TEXT_MODE_NAMES[CHAR_AI_MODES] = {58774, 58775, 58776};
const unsigned TEXT_SEND = 56285, TEXT_CALL_BACK = 56286, TEXT_SELECT = 56287, TEXT_OUTPOST = 56288;
const unsigned TEXT_DROP = 57912, TEXT_UNKNOWN = 704;
const unsigned MSG_AGENT_NAME_CHANGED = 0x1000001e;
const unsigned ENERGY_STYLE = 0x90100, HEALTH_STYLE = 0xa0100, EFFECTS_STYLE = 0x4100, UPKEEP_STYLE = 0x6100;
const unsigned SKILLS_STYLE_GAME = 0x14100, SKILLS_STYLE_OUTPOST = 0x16100;
const float GAP = 3, BUTTON_HEIGHT = 24, PORTRAIT = 64, PANEL_WIDTH = 380;
const float SKILL_SLOTS = 8;
const float EFFECTS_GAP = 9, EFFECTS_BETWEEN = 3, UPKEEP_ICON_MOST = 26, PET_ICON = 26;

// The player's hero entry of the agent, or null.
const PartyCliHeroEntry* OwnHero(AgentId agent) {
    // Both the agent and the owner are compared because the party list also holds heroes that
    // other players brought. The walk ends at the first null entry, so an agent that is nobody's
    // hero, or another player's, gives null.
    const uint32_t player = MissionCliGetPlayerId();
    for (unsigned i = 0; const PartyCliHeroEntry* h = PartyCliGetHeroEntry(PARTY_OWN, i); ++i)
        if (h->agent == agent && h->owner == player)
            return h;
    return nullptr;
}

// The struct is filled with defaults before the call, and the call's result is not looked at, so
// callers get defined values even for an agent without orders.
CharCliHeroOrders OrdersOf(AgentId agent) {
    CharCliHeroOrders orders = {agent, 1, 0};
    CharCliHeroGetOrders(agent, &orders);
    return orders;
}

// A target the command may name: a live agent other than the commanded one.
AgentId Commandable(AgentId commanded) {
    // Zero stands for "nothing to send it after". Callers use the result both as a condition and
    // as the target itself, so the tests made here hold for the button's state, its text and the
    // order given.
    const AgentId selection = AvSelectGetEffective();
    return selection && selection != commanded && AgentIsValid(selection) ? selection : 0;
}

// One class serves both panels, with m_pet choosing the children, the broadcasts and the source of
// the orders. A hero's stance and target are read afresh from the character client at each
// Refresh, while a pet's are kept in m_standing and m_target and updated from broadcasts. Clicks
// go through PressMode or PressCommand, and Refresh then sets the buttons from the resulting
// state.
class CPtCommander : public CUiCtl {
public:
    explicit CPtCommander(bool pet) : m_pet(pet) {}

    // A hero's panel is created without an agent and gets one later through
    // PT_COMMANDER_MSG_SET_AGENT. A pet's panel takes its agent here, from the create parameter,
    // and keeps it for its lifetime.
    void OnCreate(void* createParam) override {
        PtLineCreate(m_frameId, PT_COMMANDER_CHILD_NAME, nullptr);
        for (unsigned mode = 0; mode < CHAR_AI_MODES; ++mode) {
            // The codes of the stance buttons are consecutive from PT_COMMANDER_CHILD_MODE0, and
            // OnChildNotify subtracts that base to get the stance back.
            const FrameId b = FrameCreate(m_frameId, MODE_STYLE, PT_COMMANDER_CHILD_MODE0 + mode, UiCtlBtnProc, 0);
            CtlBtnSetCodedText(b, TextEncodeId(TEXT_MODE_NAMES[mode]));
            FrameCreate(b, 0, MODE_ICON, GmPartyModeIconProc, mode);
        }
        // The bars are handed the address of this zero, not its value. Being static, it stays
        // valid after OnCreate returns.
        static const AgentId s_none = 0;
        PtPortraitCreate(m_frameId, Portrait());
        FrameCreate(m_frameId, HEALTH_STYLE, Health(),
                    GmAgentStatusProc, (uintptr_t)&s_none, L"Health");
        FrameCreate(m_frameId, EFFECTS_STYLE, Effects(), GmEffectProc,
                    0);
        FrameCreate(m_frameId, UPKEEP_STYLE, Upkeep(), GmEffectProc, 0);
        // A pet's panel has none of these three children. Later code relies on the lookup failing
        // for them: Refresh stops when there is no command button, and SkillsHeight gives 0
        // without a skill bar.
        if (!m_pet) {
            FrameCreate(m_frameId, ENERGY_STYLE, PT_COMMANDER_CHILD_ENERGY, GmAgentStatusProc, (uintptr_t)&s_none,
                        L"Energy");
            FrameCreate(m_frameId, MissionCliGetMap() == MISSION_MAP_GAME ? SKILLS_STYLE_GAME : SKILLS_STYLE_OUTPOST,
                        PT_COMMANDER_CHILD_SKILLS, GmSkillBarProc, 0, L"Skills");
            FrameCreate(m_frameId, COMMAND_STYLE, PT_COMMANDER_CHILD_COMMAND, UiCtlBtnProc, 0);
        }
        for (unsigned m : {m_pet ? UI_MSG_PET_AI_MODE : UI_MSG_HERO_AI_MODE,
                           m_pet ? UI_MSG_PET_TARGET : UI_MSG_HERO_TARGET, MSG_AGENT_NAME_CHANGED,
                           UI_MSG_HERO_COMMANDER_RENUMBERED, UI_MSG_HERO_COMMANDER_IS_OPEN, UI_MSG_BUNDLE_TAKEN,
                           UI_MSG_BUNDLE_DROPPED})
            FrameRegisterBroadcast(m_frameId, m);
        FrameRegisterBroadcast(m_frameId, 0x10000020);  // the selection changed
        if (m_pet) {
            // The parameter points to a word that holds the agent id; it is not the id itself. A
            // null parameter counts as agent 0.
            const AgentId pet = createParam ? (AgentId)*(const uintptr_t*)createParam : 0;
            FrameRegisterBroadcast(m_frameId, UI_MSG_PET_NAME_CHANGED);
            // The opening checks the record; a panel reopened for a pet gone shows none.
            CharCliPet record;
            if (!CharCliPetFind(pet, &record)) {
                LogPrintf(LOG_WARNING, "Party: no pet %u for its panel", pet);
                // Leaving here keeps m_agent at 0, so OnChildNotify ignores clicks and Title does
                // nothing.
                return;
            }
            // The stance and target must be in place before SetAgent, because it ends in a Refresh
            // that reads both through EffectiveMode.
            m_standing = record.aiMode;
            m_target = record.target;
            SetAgent(pet);
        }
    }
    void OnCloseQuery(void*) override {
        AgentId agent = m_agent;
        FrameBroadcast(m_pet ? UI_MSG_PET_COMMANDER_CLOSED : UI_MSG_HERO_COMMANDER_CLOSED, &agent, sizeof(agent));
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->notifyId != CTL_BTN_NOTIFY_CLICKED || !m_agent)
            return;
        if (n->childId < PT_COMMANDER_CHILD_MODE0 + CHAR_AI_MODES)
            PressMode(n->childId - PT_COMMANDER_CHILD_MODE0);
        else if (n->childId == PT_COMMANDER_CHILD_COMMAND)
            PressCommand();
        // Refresh runs even when the press gave no order, so the check marks again show the stance
        // in force and not merely the button last clicked.
        Refresh();
    }
    // From the top: the portrait at the left with the name and the bars
    // beside it, the stance buttons, then a hero's command button over its
    // skill bar; the effects hang under the panel's bottom edge.
    void OnLayout(void* p1) override {
        // Coordinates grow upward and a rectangle is placed by its lower left corner, so the code
        // starts at y1 and subtracts. At the measured hero size of 380 by 168.5 with y0 = 0, the
        // portrait's lower edge is at 104.5, the stance buttons' at 77.5 and the command button's
        // at 50.5, which leaves 50.5 - 3 = 47.5 for the skill bar.
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float x = l.client.x0, w = l.client.x1 - l.client.x0, y0 = l.client.y0;
        float top = l.client.y1 - PORTRAIT;
        Place(Portrait(), x, top, PORTRAIT, PORTRAIT);
        const float bx = x + PORTRAIT + GAP, bw = w - PORTRAIT - GAP;
        Place(PT_COMMANDER_CHILD_NAME, bx, top + PORTRAIT - PT_LINE_HEIGHT, bw, PT_LINE_HEIGHT);
        // The space beside the portrait and below the name is halved, with health in the upper
        // half and energy in the lower. A pet's health bar takes the same upper half, and the
        // lower one stays empty.
        const float bar = (PORTRAIT - PT_LINE_HEIGHT) / 2;
        Place(Health(), bx, top + bar, bw, bar);
        if (!m_pet)
            Place(PT_COMMANDER_CHILD_ENERGY, bx, top, bw, bar);
        top -= GAP + BUTTON_HEIGHT;
        // Three buttons have two gaps between them: at a width of 380 each gets (380 - 6) / 3,
        // about 124.7.
        const float mw = (w - 2 * GAP) / CHAR_AI_MODES;
        for (unsigned mode = 0; mode < CHAR_AI_MODES; ++mode) {
            Place(PT_COMMANDER_CHILD_MODE0 + mode, x + mode * (mw + GAP), top, mw, BUTTON_HEIGHT);
            // The stance's icon at the button's right end.
            const FrameId b = FrameGetChild(m_frameId, PT_COMMANDER_CHILD_MODE0 + mode);
            // The icon is a child of the button, so its rectangle is relative to the button: at a
            // width of 124.7 it starts at 100.7. On a button narrower than the icon it starts at 0
            // instead of a negative offset.
            if (const FrameId icon = b ? FrameGetChild(b, MODE_ICON) : 0)
                FrameSetRect(icon, {mw > BUTTON_HEIGHT ? mw - BUTTON_HEIGHT : 0, 0}, {BUTTON_HEIGHT, BUTTON_HEIGHT});
        }
        if (!m_pet) {
            top -= GAP + BUTTON_HEIGHT;
            Place(PT_COMMANDER_CHILD_COMMAND, x, top, w, BUTTON_HEIGHT);
            Place(PT_COMMANDER_CHILD_SKILLS, x, y0, w, top - GAP - y0);
        }
        // The maintained effects first under the edge, the others below them.
        const float icon = m_pet ? PET_ICON : SkillsHeight(w);
        // From here on the rectangles lie below y0, outside the height that OnMeasure reports.
        // Each monitor's height is subtracted before it is placed, because its position is its
        // lower edge.
        float under = y0 - EFFECTS_GAP;
        for (const unsigned code : {Upkeep(), Effects()}) {
            const FrameId f = FrameGetChild(m_frameId, code);
            if (!f)
                continue;
            // Only the maintained effects of a hero are capped. With a 380 wide panel the skill
            // slots are 47.5, so the upkeep icons shrink to 26 while the other effects keep 47.5;
            // for a pet both are 26.
            const float size = code == Upkeep() && !m_pet && icon > UPKEEP_ICON_MOST ? UPKEEP_ICON_MOST : icon;
            // The icon size has to be sent before the measuring below, since the height a monitor
            // needs follows from the size of its icons.
            FrameSendMsg(f, GM_EFFECT_MSG_SET_ICON_SIZE, (void*)&size, nullptr);
            const float h = FrameMeasure(f, {w, 0}).y;
            under -= h;
            FrameSetRect(f, {x, under}, {w, h});
            under -= EFFECTS_BETWEEN;
        }
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        const float w = PANEL_WIDTH;
        // The sum must match the steps OnLayout takes downward. A pet needs 64 + 3 + 24 = 91; a
        // hero adds 3 + 24 + 3 + 47.5 and comes to 168.5.
        float h = PORTRAIT + GAP + BUTTON_HEIGHT;
        if (!m_pet)
            h += GAP + BUTTON_HEIGHT + GAP + SkillsHeight(w);
        *m.result = {w, h};
    }

    // A result of 1 tells CommanderProc that the message is dealt with, so the control's ordinary
    // handling is skipped; 0 passes it on.
    int OnMessage(const FrameMsgHdr& hdr, void* p1, void* p2) {
        switch (hdr.msgId) {
        case PT_COMMANDER_MSG_SET_AGENT:
            // The same message has two directions. A hero's panel takes the agent in p1, while a
            // pet's panel ignores p1 and writes its own agent through p2, if one is given.
            if (m_pet) {
                if (p2)
                    *(AgentId*)p2 = m_agent;
            } else {
                SetAgent((AgentId)(uintptr_t)p1);
            }
            return 1;
        case UI_MSG_HERO_AI_MODE:
        case UI_MSG_HERO_TARGET: {
            // The note serves only to tell whose orders changed; Refresh fetches the values
            // itself. The byte count is checked before the fields are read, so a shorter payload
            // is ignored.
            const CharCliHeroOrdersNote* a = (const CharCliHeroOrdersNote*)p1;
            if (!m_pet && a && FrameGetBroadcastBytes() >= sizeof(*a) && a->agent == m_agent)
                Refresh();
            return 1;
        }
        case UI_MSG_PET_AI_MODE:
        case UI_MSG_PET_TARGET: {
            const CharCliPetOrder* o = (const CharCliPetOrder*)p1;
            if (!m_pet || !o || FrameGetBroadcastBytes() < sizeof(*o) || o->agent != m_agent)
                return 1;
            // A pet's standing stance stays while it is sent after a target.
            if (hdr.msgId == UI_MSG_PET_AI_MODE && !m_target && o->value < CHAR_AI_MODES)
                m_standing = o->value;
            // Unlike a hero's, a pet's target is taken from the note, because EffectiveMode and
            // PressMode work from the stored value. A value of 0 ends the chase, and from then on
            // stance notes are recorded in m_standing again.
            if (hdr.msgId == UI_MSG_PET_TARGET)
                m_target = o->value;
            Refresh();
            return 1;
        }
        case MSG_AGENT_NAME_CHANGED:
        case UI_MSG_PET_NAME_CHANGED:
        case UI_MSG_HERO_COMMANDER_RENUMBERED:
            if (p1 && FrameGetBroadcastBytes() >= sizeof(uint32_t) && *(const uint32_t*)p1 == m_agent)
                Title();
            return 1;
        case UI_MSG_HERO_COMMANDER_IS_OPEN:
            ASSERT_TEXT(p2, "isOpen");
            // Here p1 carries the agent id itself, not a pointer to it. A panel writes only a 1,
            // so when no panel shows the agent the asker is left with the value it put there
            // beforehand.
            if ((AgentId)(uintptr_t)p1 == m_agent)
                *(int*)p2 = 1;
            return 1;
        case UI_MSG_BUNDLE_TAKEN:
        case UI_MSG_BUNDLE_DROPPED:
            if (p1 && FrameGetBroadcastBytes() >= sizeof(uint32_t) && *(const uint32_t*)p1 == m_agent)
                Refresh();
            return 1;
        // The selection decides whether there is anything to send the agent after, and thus the
        // state of a pet's first stance button and the text and state of a hero's command button.
        case 0x10000020: Refresh(); return 1;
        default: return 0;
        }
    }

protected:
    ~CPtCommander() = default;

private:
    // The pet's panel numbers its children its own way.
    unsigned Portrait() const { return m_pet ? PT_PET_CHILD_PORTRAIT : (unsigned)PT_COMMANDER_CHILD_PORTRAIT; }
    // The name and the stance buttons have the same codes in both panels and are addressed
    // directly. The portrait, the effects, the upkeep and the health bar must be looked up through
    // these methods.
    unsigned Effects() const { return m_pet ? PT_PET_CHILD_EFFECTS : (unsigned)PT_COMMANDER_CHILD_EFFECTS; }
    unsigned Upkeep() const { return m_pet ? PT_PET_CHILD_UPKEEP : (unsigned)PT_COMMANDER_CHILD_UPKEEP; }
    unsigned Health() const { return m_pet ? PT_PET_CHILD_HEALTH : (unsigned)PT_COMMANDER_CHILD_HEALTH; }
    // A child the panel lacks is skipped, and negative sizes become 0. In a hero's panel only 100
    // high, for example, the skill bar's height works out as 100 - 64 - 27 - 27 - 3 = -21 and is
    // set to 0.
    void Place(unsigned code, float x, float y, float w, float h) const {
        if (const FrameId f = FrameGetChild(m_frameId, code))
            FrameSetRect(f, {x, y}, {w > 0 ? w : 0, h > 0 ? h : 0});
    }
    // The skill bar is one row of eight square slots.
    float SkillsHeight(float width) const {
        // The slots are square, so the height is an eighth of the width: 380 gives 47.5.
        return FrameGetChild(m_frameId, PT_COMMANDER_CHILD_SKILLS) ? width / SKILL_SLOTS : 0;
    }
    void SetAgent(AgentId agent) {
        if (agent == m_agent)
            return;
        // The agent is stored before anything else because Title and Refresh read m_agent. Setting
        // the agent already shown returns above, so it sends no second opened broadcast.
        m_agent = agent;
        LogPrintf(LOG_INFO, "Party: a commander panel shows agent %u", agent);
        Title();
        PtPortraitShow(FrameGetChild(m_frameId, Portrait()), agent);
        // The effects monitors and the bars take the agent with the same message.
        static_assert(GM_EFFECT_MSG_SET_AGENT == GM_AGENT_STATUS_MSG_SET_AGENT);
        for (const unsigned code : {Effects(), Upkeep(), Health()})
            FrameSendMsg(FrameGetChild(m_frameId, code), GM_EFFECT_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
        if (!m_pet) {
            FrameSendMsg(FrameGetChild(m_frameId, PT_COMMANDER_CHILD_ENERGY), GM_AGENT_STATUS_MSG_SET_AGENT,
                         (void*)(uintptr_t)agent, nullptr);
            FrameSendMsg(FrameGetChild(m_frameId, PT_COMMANDER_CHILD_SKILLS), SKILL_BAR_MSG_SET_AGENT,
                         (void*)(uintptr_t)agent, nullptr);
        }
        // OnLayout measures the effects monitors, and their height can differ for the new agent,
        // so the layout has to run again.
        FrameInvalidateLayout(m_frameId);
        Refresh();
        // This comes last, so that listeners find a panel that already has its title, children and
        // button states.
        FrameBroadcast(m_pet ? UI_MSG_PET_COMMANDER_OPENED : UI_MSG_HERO_COMMANDER_OPENED, &agent, sizeof(agent));
    }
    void Title() {
        if (!m_agent)
            return;
        // A pet is named by its record.
        CharCliPet pet;
        // If the pet's record is gone, the name falls back to the one for its agent. A record with
        // an empty name gives the text for an unknown name instead.
        const bool named = m_pet && CharCliPetFind(m_agent, &pet);
        const wchar_t* name = named ? (pet.name[0] ? pet.name : TextEncodeId(TEXT_UNKNOWN)) : PtUtilAgentName(m_agent);
        TArray<wchar_t> copy;
        // The copy keeps the name independent of the buffer it came from while the encoding calls
        // below run; it is used for both the title and the name line.
        TextBufferAppendCoded(&copy, name);
        const wchar_t* none = TextEncodeLiteral(L"");
        const wchar_t* title = nullptr;
        if (m_pet) {
            // The party window's entry of the pet numbers it; 0 when none answers.
            PtPetNumber number = {m_agent, 0};
            // The answer is written into this local struct while the broadcast runs: the entry
            // whose agent equals the pet fills in the number, which is read straight afterwards.
            FrameBroadcast(UI_MSG_PET_NUMBER, &number, sizeof(number));
            LogPrintf(LOG_INFO, "Party: the panel of pet %u is titled number %u", m_agent, number.number);
            const TextParam params[] = {{TEXT_PARAM_NUM1, number.number}, {TEXT_PARAM_SEGMENT1, 0, copy.Ptr()}, {}};
            title = TextEncodeParams(TEXT_PET_TITLE, params);
        } else if (const PartyCliHeroEntry* h = OwnHero(m_agent)) {
            // Each of the player's own heroes in the party is expected to have a commander slot by
            // now, and the assert holds the code to that. The roster index counts from 0 and the
            // title from 1, so index 0 is shown as 1.
            const GmHeroCommander* commander = GmHeroCommanderGet(h->hero);
            ASSERT_TEXT(commander, "commander");
            const TextParam params[] = {{TEXT_PARAM_NUM1, (uint32_t)(commander->rosterIndex + 1)},
                                        {TEXT_PARAM_SEGMENT1, 0, none},
                                        {TEXT_PARAM_SEGMENT1 + 1, 0, copy.Ptr()},
                                        {}};
            title = TextEncodeParams(TEXT_HERO_TITLE, params);
        } else {
            const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, none}, {TEXT_PARAM_SEGMENT1 + 1, 0, copy.Ptr()}, {}};
            title = TextEncodeParams(TEXT_AGENT_TITLE, params);
        }
        FrameSetTitle(m_frameId, title);
        // The line inside the panel gets the bare name, without the number that the frame's title
        // may carry.
        CtlTextSetCodedText(FrameGetChild(m_frameId, PT_COMMANDER_CHILD_NAME), copy.Ptr());
    }
    // The stance each button shows as the agent's: a pet sent after a
    // target fights.
    unsigned EffectiveMode() const {
        // m_standing is left alone while the pet is sent out, so the earlier stance shows again as
        // soon as the target is cleared.
        if (m_pet)
            return m_target ? CHAR_AI_MODE_AGGRESSIVE : m_standing;
        return OrdersOf(m_agent).aiMode;
    }
    void Refresh() {
        const unsigned mode = EffectiveMode();
        for (unsigned m = 0; m < CHAR_AI_MODES; ++m) {
            const FrameId b = FrameGetChild(m_frameId, PT_COMMANDER_CHILD_MODE0 + m);
            CtlBtnSetChecked(b, m == mode);
            FrameInvalidateContent(FrameGetChild(b, MODE_ICON));
        }
        // The first stance button of a pet is usable only when a press can do something: call the
        // pet off its present target, or send it after the current selection.
        if (m_pet)
            FrameEnable(FrameGetChild(m_frameId, PT_COMMANDER_CHILD_MODE0),
                        m_target || Commandable(m_agent));
        const FrameId command = FrameGetChild(m_frameId, PT_COMMANDER_CHILD_COMMAND);
        if (!command)
            return;
        const bool gameMap = MissionCliGetMap() == MISSION_MAP_GAME, hero = OwnHero(m_agent) != nullptr;
        const AgentId target = OrdersOf(m_agent).target, selection = Commandable(m_agent);
        const uint32_t bundle = CharCliAgentGetBundle(m_agent);
        // The button needs a game map, an agent that is the player's own hero, and something to
        // act on. When it is disabled it still gets a text, which tells the player what is
        // lacking.
        FrameEnable(command, gameMap && hero && (bundle || target || selection));
        CtlBtnSetCodedText(command, CommandText(gameMap, bundle, target, selection));
    }
    // The order of the cases mirrors PressCommand: a carried bundle comes first, then a present
    // target, then the selection. With a target of 12 and a selection of 40 the text names 12 and
    // offers to call back, and a press does clear the target instead of switching to 40.
    const wchar_t* CommandText(bool gameMap, uint32_t bundle, AgentId target, AgentId selection) const {
        TArray<wchar_t> name, other;
        TextBufferAppendCoded(&name, PtUtilAgentName(m_agent));
        unsigned id = TEXT_SELECT;
        if (bundle) {
            const wchar_t* item = ItemCliGetName(bundle);
            TextBufferAppendCoded(&other, item && *item ? item : TextEncodeId(TEXT_UNKNOWN));
            id = TEXT_DROP;
        } else if (!gameMap) {
            return TextEncodeId(TEXT_OUTPOST);
        } else if (target || selection) {
            TextBufferAppendCoded(&other, PtUtilAgentName(target ? target : selection));
            id = target ? TEXT_CALL_BACK : TEXT_SEND;
        }
        // Without a second name the middle entry gets type 0, the same as the closing empty entry,
        // so the list ends after the agent's own name.
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, name.Ptr()},
                                    {other.Count() ? TEXT_PARAM_SEGMENT1 + 1 : 0u, 0, other.Ptr()},
                                    {}};
        return TextEncodeParams(id, params);
    }
    void PressMode(unsigned mode) {
        // For a hero the stance is passed on as it is and nothing is stored here. An agent that is
        // not the player's own hero gets no order.
        if (!m_pet) {
            if (OwnHero(m_agent))
                CharCliHeroSetAiMode(m_agent, mode);
            return;
        }
        unsigned requested = mode;
        AgentId target = 0;
        if (mode == CHAR_AI_MODE_AGGRESSIVE) {
            const AgentId selection = Commandable(m_agent);
            // Say the standing stance is 1 and agent 40 is selected. The first press of the fight
            // button sends the pet after 40. A second press with 40 still selected clears the
            // target and requests stance 1 again. With 55 selected instead, the second press moves
            // the pet on to 55.
            if (!selection || selection == m_target)
                requested = m_standing;  // the order is withdrawn
            else
                target = selection;
        }
        // The target is stored before the orders go out, so that a stance note they cause finds it
        // set and does not record the fighting stance as the standing one. Pressing one of the
        // other stances stores 0 here, which lets its note become the new standing stance.
        m_target = target;
        CharCliHeroCommandTarget(m_agent, target);
        CharCliHeroSetAiMode(m_agent, requested);
    }
    void PressCommand() {
        // The bundle is dealt with before the check for an own hero, because the agent may also be
        // the controlled character. While a bundle is carried, a press never changes the target.
        if (CharCliAgentGetBundle(m_agent)) {
            // The controlled character lets go itself; a hero is told to.
            if (m_agent == CharCliAgentGetControlled())
                ItemCliRequestDropBundle();
            else
                CharCliHeroCommandCancel(m_agent);
            return;
        }
        if (!OwnHero(m_agent))
            return;
        // The button is a toggle: an agent with a target is given 0, which calls it back, and one
        // without is given the selection.
        CharCliHeroCommandTarget(m_agent, OrdersOf(m_agent).target ? 0 : Commandable(m_agent));
    }

    bool m_pet;
    // 0 means that no agent has been set yet; clicks are ignored and the title is left alone until
    // then.
    AgentId m_agent = 0;
    unsigned m_standing = 1;  // a pet's stance to return to
    AgentId m_target = 0;     // what a pet was sent after
};

class CPtHeroCommander final : public CPtCommander {
public:
    CPtHeroCommander() : CPtCommander(false) {}
};
class CPtPetCommander final : public CPtCommander {
public:
    CPtPetCommander() : CPtCommander(true) {}
};

template <class T>
int CommanderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The slot behind hdr->param holds the panel object and can be empty, so both pointers are
    // tested before the cast. T must be the same type that UiCtlInstanceProc is given below, since
    // both use that slot.
    if (hdr->msgId >= FRAME_MSG_EX && hdr->param && *hdr->param && ((T*)*hdr->param)->OnMessage(*hdr, p1, p2))
        return 0;
    return UiCtlInstanceProc<T>(hdr, p1, p2);
}

}  // namespace

int GmAgentCommanderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return CommanderProc<CPtHeroCommander>(hdr, p1, p2);
}

int GmPetCommanderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return CommanderProc<CPtPetCommander>(hdr, p1, p2);
}

// A hero's dialog follows from its commander slot, not from its place in the party: slot 2 is
// DLG_AGENT_COMMANDER0 + 2. The result is 0 when the hero has no slot.
FrameId PtCommanderOpen(FrameId view, uint32_t heroId) {
    const GmHeroCommander* commander = GmHeroCommanderGet(heroId);
    if (!commander) {
        LogPrintf(LOG_ERROR, "Party: hero %u has no commander slot", heroId);
        return 0;
    }
    AgentId agent = 0;
    for (unsigned i = 0; const PartyCliHeroEntry* h = PartyCliGetHeroEntry(PARTY_OWN, i); ++i)
        if (h->hero == heroId)
            agent = h->agent;
    const FrameId panel = GmViewOpenDialog(view, DLG_AGENT_COMMANDER0 + commander->slot, true, 0);
    // The hero's agent is sent after opening, while a pet's travels as the dialog's parameter. For
    // a hero who is not in the party list the panel opens without an agent.
    if (panel && agent)
        FrameSendMsg(panel, PT_COMMANDER_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
    return panel;
}

// The owner decides the dialog. A pet of the controlled character has a dialog of its own, and a
// pet of one of the player's heroes uses that hero's slot, so slot 2 gives DLG_PET_COMMANDER_HERO0
// + 2. The result is -1 when the record is gone, the owner is neither of these, or the hero has no
// slot.
int PtPetCommanderDialog(AgentId pet) {
    CharCliPet record;
    if (!CharCliPetFind(pet, &record))
        return -1;
    if (record.owner == CharCliAgentGetControlled())
        return DLG_PET_COMMANDER_PLAYER;
    const PartyCliHeroEntry* h = OwnHero(record.owner);
    const GmHeroCommander* commander = h ? GmHeroCommanderGet(h->hero) : nullptr;
    return commander ? (int)(DLG_PET_COMMANDER_HERO0 + commander->slot) : -1;
}

FrameId PtPetCommanderOpen(FrameId view, AgentId pet) {
    const int dialog = PtPetCommanderDialog(pet);
    // The sign must be tested before the cast to unsigned below, where -1 would turn into a huge
    // dialog number.
    if (dialog < 0) {
        LogPrintf(LOG_WARNING, "Party: agent %u is no pet the player commands", pet);
        return 0;
    }
    LogPrintf(LOG_INFO, "Party: the panel of pet %u is dialog %d", pet, dialog);
    return GmViewOpenDialog(view, (unsigned)dialog, true, pet);
}

void PtPetCommandersOnRemoved(FrameId view, AgentId pet) {
    // The loop depends on the player's pet dialog and those of the hero slots having consecutive
    // numbers. It asks the open panels which pet they show, since PtPetCommanderDialog needs a
    // record that may no longer exist for a removed pet.
    for (unsigned dialog = DLG_PET_COMMANDER_PLAYER; dialog <= DLG_PET_COMMANDER_HERO0 + GM_HERO_COMMANDER_SLOTS - 1;
         ++dialog) {
        const FrameId panel = DialogGetFrame(view, dialog);
        // The value is reset for each panel, so a panel that does not answer cannot match through
        // the answer of the one before.
        AgentId shown = 0;
        if (panel)
            FrameSendMsg(panel, PT_PET_MSG_GET_AGENT, nullptr, &shown);
        if (panel && shown == pet)
            GmViewOpenDialog(view, dialog, false, 0);
    }
}

void PtCommandersOnPartyMsg(FrameId view, unsigned msgId, const void* payload) {
    const uint32_t player = MissionCliGetPlayerId();
    // Each message has its own payload type, so the size is checked against that type before the
    // cast. Only heroes of the player's own party that the player owns get a commander.
    if (msgId == PARTY_MSG_HERO_ADD && FrameGetBroadcastBytes() >= sizeof(PartyCliAddNote)) {
        const PartyCliAddNote* n = (const PartyCliAddNote*)payload;
        const PartyCliHeroEntry* h = (const PartyCliHeroEntry*)n->entry;
        if (n->partyId == PARTY_OWN && h && h->owner == player)
            GmHeroCommanderAdd(h->hero);
    } else if (msgId == PARTY_MSG_HERO_REMOVE && FrameGetBroadcastBytes() >= sizeof(PartyCliRemoveNote)) {
        const PartyCliRemoveNote* n = (const PartyCliRemoveNote*)payload;
        if (n->partyId != PARTY_OWN || n->owner != player)
            return;
        // The removed hero's id: the commander whose panel shows that agent.
        for (unsigned slot = 0; slot < GM_HERO_COMMANDER_SLOTS; ++slot) {
            // The panel may be closed, in which case this is 0; the slot is still freed below.
            const FrameId panel = DialogGetFrame(view, DLG_AGENT_COMMANDER0 + slot);
            const GmHeroCommander* c = GmHeroCommanderGetSlot(slot);
            if (!c)
                continue;
            // A slot is given up when its hero no longer appears in the party list. This relies on
            // the entry having left the list before the message arrives; if it were still there,
            // the slot would be kept.
            bool listed = false;
            for (unsigned i = 0; const PartyCliHeroEntry* h = PartyCliGetHeroEntry(PARTY_OWN, i); ++i)
                listed |= h->hero == c->hero;
            if (listed)
                continue;
            // The panel is closed while the slot still belongs to the hero. After
            // GmHeroCommanderRemove the slot's dialog number would no longer be tied to it.
            if (panel)
                GmViewOpenDialog(view, DLG_AGENT_COMMANDER0 + slot, false, 0);
            GmHeroCommanderRemove(c->hero);
        }
    }
}
