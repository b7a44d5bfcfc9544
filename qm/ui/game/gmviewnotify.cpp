// The view's notification table: one row per notification id (or run of
// ids), its payload's shape and what the view makes of it; the registration
// and the dispatch that checks each payload against its row.
#include "qm/ui/game/gmviewnotify.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frmform.h"
#include "engine/text/text.h"
#include "qm/agentview/agentview.h"
#include "qm/agentview/avmsg.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/char/cli/charcliunlock.h"
#include "qm/comm/commcli.h"
#include "qm/item/cli/itemcli.h"
#include "qm/const/constskill.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/dialog/dlgopt.h"
#include "qm/ui/game/controls/gmctlsklistcontext.h"
#include "qm/ui/game/gmanim.h"
#include "qm/ui/game/gmcam.h"
#include "qm/ui/game/gmmatch.h"
#include "qm/ui/game/gmlabel.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/gmunlockblurb.h"
#include "qm/ui/game/gmviewdlg.h"
#include "qm/ui/game/gmviewinput.h"
#include "qm/ui/game/gmviewint.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/game/gmviewnotifyint.h"
#include "qm/ui/game/gmviewtexts.h"
#include "qm/ui/game/gmwalk.h"
#include "qm/ui/uidistrict.h"
#include "qm/ui/uihooks.h"
#include "qm/ui/uiframequeue.h"
#include "qm/ui/uiicon.h"
#include "qm/ui/uiwindow.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/ui/game/vendor/vendor.h"
#include "qm/ui/game/trade/trade.h"
#include "qm/trade/cli/tradecli.h"
#include "qm/ui/game/gmchat.h"
#include "qm/ui/game/templates/templates.h"

namespace {

// How a row takes its payload.
enum Payload : uint8_t {
    VALUE,   // the parameter itself, or the first word of a record
    RECORD,  // a record of at least the row's bytes
    ANY,     // nothing is read
    ANSWER,  // a query: the answer goes to the second parameter, else to the record
};
// When a row is registered.
enum Registration : uint8_t {
    REG_ALWAYS,
    REG_PLAYING,     // not while observing
    REG_OBSERVING,   // only while observing
    REG_SKILL_LOG,   // only while the game master's skill log is on
};

// Find takes the first row whose range holds the id, and both ends count: 0x10000023 to 0x10000027
// is five ids. A row has either an effect or a waitsFor text, and GmViewNotify calls the one or
// logs the other.
struct Row {
    unsigned first, last;
    Payload payload;
    unsigned bytes;  // RECORD, ANSWER: the least length
    void (*effect)(const GmNote&);
    const char* waitsFor;  // without an effect: the module it waits for
    // Defaulted so that a row without a condition can leave it out. Wanted reads it when the view
    // registers, not when a notification arrives.
    Registration registration = REG_ALWAYS;
};

// View flags these notifications keep.
const uint32_t FLAG_NAME_HOVER = 0x2, FLAG_SKILL_LOG = 0x4, FLAG_EXAMINE = 0x8, FLAG_MATCH_SHOWN = 0x10;
// FLAG_LABELS_SUPPRESSED and FLAG_LABEL_WAITS both hold back the map name label. CinematicEnded
// clears the first and GuildData the second, and each shows the label only if the other's flag is
// already clear. So the later of the two events shows it, whichever that is.
const uint32_t FLAG_LABELS_SUPPRESSED = 0x20, FLAG_LABEL_WAITS = 0x40, FLAG_SINGLE_CLICK_SELECTS = 0x80;
// The two highlight flags mirror preferences 89 and 90. FLAG_SUPPRESS_ACTIONS is only read here,
// to answer SuppressAsked.
const uint32_t FLAG_HIGHLIGHT_A = 0x4000, FLAG_HIGHLIGHT_B = 0x8000, FLAG_SUPPRESS_ACTIONS = 0x10000;

const unsigned MSG_PLAYER_PARTY_CHANGED = 0x10000112, MSG_OBSERVED_PARTY_CHANGED = 0x10000129;
const unsigned MSG_MONOLOGUE = 0x10000017, MSG_CHAT_LINE = 0x1000007f;
const unsigned MSG_HERO_COMMANDER_CLOSE = 0x10000197, MSG_PURCHASE_OFFER = 0x1000017e;
// Registered for the view beside the table's ids, whatever the observer state or the skill log.
const unsigned FRAME_BROADCASTS[] = {FRAME_MSG_PRE_RENDER, FRAME_MSG_TICK, FRAME_MSG_KEY_REMAP, FRAME_MSG_RENDER};

// An exclusive bound: feature 131 is the last one accepted and 132 is dropped.
const unsigned ACCOUNT_FEATURES = 132;
const unsigned CHAT_SKILL_LOG = 5, CHAT_ERRORS = 7, CHAT_NOTICES = 10, CHAT_SPEECH = 11;
const unsigned TEXT_NO_AGENT = 3, TEXT_FEATURE_COUNT = 1728, TEXT_HERO_MISSION = 82876, TEXT_HERO_MISSION_NAME = 82779;
const unsigned TEXT_GUILD_JOINED = 32919, TEXT_GUILD_INVITED = 1844, TEXT_GUILD_INVITED_ALLY = 32920;
const unsigned TEXT_PLAIN = 8;
// Indexed by the behaviour word of the note, so the order is part of the protocol: 0, 1 and 2 pick
// the three texts and HeroBehaviour drops 3 and above.
const unsigned HERO_MODE_TEXTS[] = {56359, 56360, 56361};
const unsigned HERO_SPECIAL = 16;
const uint32_t MISSION_FLAG_HERO_MISSION = 0x40000;
// Child codes of the view. HiddenByPlayer also indexes the view's hidden array with some of them,
// so a code stands for the same window in both places.
const unsigned CODE_NPC_DIALOGUE_1 = 92, CODE_NPC_DIALOGUE_2 = 93, CODE_CHAT = 12, CODE_NOTIFY_TEXT = 96;
const unsigned CODE_HINT = 95, CODE_DISTRICT = 76, CODE_CREDITS = 2, CODE_CREDITS_DIALOG = 3, CODE_QUEST_DONE = 8;
const unsigned CODE_SCORE = 100, CODE_BOOK = 10, CODE_OVERLAY = 9, CODE_LABEL = 0;
const unsigned MSG_QUEUE_ADD = 75, MSG_QUEUE_REMOVE = 74, MSG_WINDOW_DATA = 70;
const unsigned PREF_WINDOW_VENDOR = 92, PREF_WINDOW_PARTY = 72, PREF_WINDOW_PARTY_SEARCH = 73;
const unsigned CUSTOMIZE_FIRST_FREE_CODE = 135;
// Counts characters with the terminator. The command is 10 characters and a 32-bit id at most 10
// digits, so 21 are needed at the longest.
const unsigned EXAMINE_CHARS = 50;

// A copy of what GmViewSetNotifyHooks was given. Its members may be null, so each use here tests
// the pointer first.
GmViewNotifyHooks s_hooks;
// One window procedure per GMVIEW_PROC_ index, null until GmViewSetNotifyProc fills it. MakeWindow
// makes no window while its entry is null.
FrameProc s_procs[GMVIEW_PROCS];
// Filled from the front, so the first null entry ends the used part. The texts are held by pointer
// and have to live as long as the program.
const char* s_logged[64];  // what GmNoteMissing has said

// The hidden entry is a bit mask with one bit per reason for hiding. Only the player's
// customization counts here: a window hidden for another reason, such as a cinematic, still takes
// its lines. The code is used as an index unchecked, so pass one of the window codes above.
bool HiddenByPlayer(unsigned code) {
    return IGmView().hidden[code] & (1u << GMVIEW_SHOW_CUSTOMIZE);
}

// Without the hook nobody is game master, so the examine commands stay off.
bool GameMaster() {
    return UiGetHooks().missionIsGameMaster && UiGetHooks().missionIsGameMaster();
}

// Sets or clears one mask and leaves the view's other flags as they are.
void SetFlag(uint32_t flag, bool on) {
    uint32_t& flags = IGmView().flags;
    flags = on ? flags | flag : flags & ~flag;
}

// A child of the view that the notification goes to; a missing one drops it.
FrameId Child(unsigned code, const char* name) {
    // Returns 0 after logging the name, so a caller has to test the result before it sends
    // anything.
    const FrameId child = FrameGetChild(IGmView().frame, code);
    if (!child)
        GmNoteMissing(name);
    return child;
}

// Service offers open in either of these two dialogs, see VendorOffered, so both are closed
// together. The stored vendorAgent is left as it is; SkillPlace and NpcInteract set a new one
// afterwards.
void CloseVendorDialogs(FrameId view) {
    GmViewOpenDialog(view, DLG_VENDOR, false, 0);
    GmViewOpenDialog(view, DLG_VENDOR_NPC_INTERACT, false, 0);
}

// Asks first whether the dialog has a frame, so a late or repeated finish notification does
// nothing.
void CloseIfShown(FrameId view, unsigned dialog) {
    if (DialogGetFrame(view, dialog))
        GmViewOpenDialog(view, dialog, false, 0);
}

// The id is validated before the name is looked up. An agent that is gone and one without a name
// both give text 3, so callers can append the result without a test of their own.
const wchar_t* AgentName(uint32_t agent) {
    const wchar_t* name = AvValidate(agent) ? CharCliAgentGetName(agent) : nullptr;
    return name ? name : TextEncodeId(TEXT_NO_AGENT);
}

// The game master's examine command for an agent, with the whole id.
void SendExamine(AgentId target) {
    // Agent 0 and players who are not game master end here without a log entry, so callers need
    // not check either.
    if (!target || !GameMaster())
        return;
    // For agent 1234 the line becomes "/.examine 1234", just as if it had been typed into the
    // chat.
    wchar_t line[EXAMINE_CHARS];
    swprintf(line, EXAMINE_CHARS, L"/.examine %u", (unsigned)target);
    if (!s_hooks.chatSend)
        return GmNoteMissing("the chat commands");
    s_hooks.chatSend(line);
}

// A window of another module made as the view's child, or named while its
// module is missing.
FrameId MakeWindow(const GmNote& n, unsigned window, unsigned style, unsigned code, const char* what, int depth,
                   const wchar_t* frameName = nullptr) {
    // The window gets the note's record as its creation parameter, which is null for a VALUE row
    // and may be null for an ANY row. The depth is set only on a frame that was really created,
    // and 0 is returned both without a procedure and when the creation fails.
    const FrameProc proc = GmNoteProc(window);
    if (!proc) {
        GmNoteMissing(what);
        return 0;
    }
    const FrameId f = FrameCreate(n.view, style, code, proc, (uintptr_t)n.data, frameName);
    if (f)
        FrameSetDepthLayer(f, depth);
    return f;
}

// --- the effects

void AccountFeature(const GmNote& n) {
    const uint32_t feature = n.Word(0);
    // Checked before the lookup, since the feature number comes straight from the notification.
    if (feature >= ACCOUNT_FEATURES)
        return GmNoteDrop(n, "the feature is out of range");
    const unsigned type = UiUnlockTypeFromAccountFeature(feature);
    // A feature within range can still have no unlock type to count. That is no error, so it ends
    // without a log entry, as does a count of 0 below.
    if (type >= UI_UNLOCK_TYPES)
        return;
    const unsigned count = UiAccountFeatureGetCount(type);
    if (!count)
        return;
    if (!UiGetHooks().accountFeatureText)
        return GmNoteMissing("the account features' maxima");
    // The empty last entry ends the list, as TextEncodeParams is given no count. The feature's own
    // name goes in as an encoded segment, the count as a number.
    const TextParam params[] = {{TEXT_PARAM_NUM1, count},
                                {TEXT_PARAM_SEGMENT1, 0, TextEncodeId(UiGetHooks().accountFeatureText(feature))},
                                {}};
    GmNotePostChat(CHAT_NOTICES, TextEncodeParams(TEXT_FEATURE_COUNT, params));
}

void CharRemoved(const GmNote& n) {
    GmCamOnAgentRemoved((AgentId)n.value);
}

// The row asks for three words because the third is read here. The agent is checked first, as its
// id becomes part of the child code below.
void CharStatus(const GmNote& n) {
    const uint32_t agent = n.Word(0);
    if (!GmNoteAgentOk(n, agent))
        return;
    // The third word is a bit field read as signed, so only a status with the top bit set goes on:
    // 0x80000001 is passed to the name, 0x00000001 is not.
    if ((int32_t)n.Word(2) >= 0)
        return;
    if (const FrameId name = FrameGetChild(n.view, GmViewAgentTextCode(GMVIEW_CHILD_NAMES, agent)))
        FrameSendMsg(name, n.id, (void*)n.data, nullptr);
}

// Two dialogue windows share this effect. A nonzero firstWindow picks child 92, zero picks child
// 93 with the portrait on the right.
void NpcLine(const GmNote& n) {
    const GmNoteNpcLine& note = n.As<GmNoteNpcLine>();
    const GmAgentDialogueLine& line = note.line;
    const bool first = note.firstWindow != 0;
    const unsigned code = first ? CODE_NPC_DIALOGUE_1 : CODE_NPC_DIALOGUE_2;
    if (!GmNoteAgentOk(n, line.agent))
        return;
    // Has to come before the child lookup, so that a window the player hid sends its line to the
    // chat instead of counting as lacking.
    if (HiddenByPlayer(code)) {
        // The player hid the window: the line goes to the chat.
        GmNoteChatLine chat = {CHAT_SPEECH, line.second, line.first ? line.first : AgentName(line.agent), line.agent, 0};
        // A broadcast reaches every frame registered for the id, and the view is one of them, so
        // this line comes back through the ChatLine row.
        FrameBroadcast(MSG_CHAT_LINE, &chat, sizeof(chat));
        return;
    }
    const FrameId queue = FrameGetChild(n.view, code);
    if (!queue)
        return GmNoteDrop(n, "no dialogue window");
    // The item carries the address of the dialogue line inside the notification's record. Both the
    // item and that address are meant for the duration of the send below.
    const UiPlacementItem item = {first ? 0 : GM_AGENT_DIALOGUE_STYLE_PORTRAIT_RIGHT, line.agent, GmAgentDialogueProc,
                                  (uintptr_t)&line};
    FrameSendMsg(queue, UI_FRAME_QUEUE_MSG_ADD, (void*)&item, nullptr);
}

// Serves two ids, and the id picks the window procedure. Both kinds get a child code made from
// GMVIEW_CHILD_FLOATERS and the agent, which is how FloaterGone finds them again from the agent id
// alone.
void FloaterMade(const GmNote& n) {
    const uint32_t id = n.Word(0);
    if (!GmNoteAgentOk(n, id))
        return;
    const bool number = n.id == AV_MSG_FLOATING_TEXT;
    const unsigned window = number ? GMVIEW_PROC_NUMBER_FLOATER : GMVIEW_PROC_MODEL_TEXT;
    MakeWindow(n, window, 0, GmViewAgentTextCode(GMVIEW_CHILD_FLOATERS, id), number ? "the number floaters" : "the floating messages",
               -7);
}

// Rows of both shapes end here. The label and value rows bring a record and pass its address,
// while AV_MSG_LABEL_HIDDEN brings a plain value, which then travels in the pointer itself.
void AgentTexts(const GmNote& n) {
    GmViewTextsMessage(n.view, n.id, n.data ? (void*)n.data : (void*)n.value);
}

// Destroys the children under one agent's code in the given range, so the floaters or bubbles of
// other agents stay.
void DestroyIn(const GmNote& n, unsigned range) {
    if (GmNoteAgentOk(n, (uint32_t)n.value))
        GmViewDestroyChildren(n.view, GmViewAgentTextCode(range, (uint32_t)n.value));
}
void FloaterGone(const GmNote& n) {
    DestroyIn(n, GMVIEW_CHILD_FLOATERS);
}
void BubbleGone(const GmNote& n) {
    DestroyIn(n, GMVIEW_CHILD_BUBBLES);
}

void AnimReport(const GmNote& n) {
    const GmAnimReport& r = n.As<GmAnimReport>();
    // The row's length check covers the record alone, not the texts it points at, so those are
    // tested here.
    if (!r.name || !r.sequence || !r.animation)
        return GmNoteDrop(n, "the report lacks a text");
    GmAnimMonitorReport(n.view, &r);
}

void Monologue(const GmNote& n) {
    GmViewShowMonologue(n.view, &n.As<GmViewMonologue>());
}

// The old overlay goes first because both would have the same child code; a second flash restarts
// the effect instead of stacking on it.
void OverlayFlash(const GmNote& n) {
    GmViewDestroyChildren(n.view, CODE_OVERLAY);
    MakeWindow(n, GMVIEW_PROC_OVERLAY, 0x80, CODE_OVERLAY, "the overlay", 1);
}

// Reads words 0, 1 and 5, which is why the row demands six.
void SelectionChanged(const GmNote& n) {
    const AgentId target = n.Word(0);
    // Only when word 1 is set does the cursor's agent follow the selection. The moved flag is
    // cleared along with it, so the cursor counts as unmoved from this selection on.
    if (n.Word(1)) {
        SetFlag(GMVIEW_FLAG_CURSOR_MOVED, false);
        AvSelectSetCursorAgent(target);
    }
    if (n.Word(5))
        GmCamToggleFocus(0);
    // In examine mode each new selection is examined at once. SendExamine itself turns away an
    // empty selection and a player who is not game master.
    if (IGmView().flags & FLAG_EXAMINE)
        SendExamine(target);
    GmViewTradeButtonUpdate(n.view, target);
}

void ControlledPlayer(const GmNote& n) {
    // The walk controller rests while the client observes.
    if (!MissionCliIsObserver())
        GmWalkSetPlayer((uint32_t)n.value);
}

void FollowedAgent(const GmNote& n) {
    GmCamSetTarget((AgentId)n.value);
}

// Registered only while the skill log is on, see GmViewSetSkillLog. The verbs carry their own
// spaces, because the three pieces are joined without any.
void SkillEvent(const GmNote& n) {
    static const wchar_t* const VERBS[] = {L" canceled ", L" executed ", L" used ", L" was interrupted while using ",
                                           L" is warming up "};
    const uint32_t skill = n.Word(1);
    // The skill indexes the constant data below, so the bound has to be tested before
    // ConstSkillGetData is called.
    if (skill >= SKILLS)
        return GmNoteDrop(n, "the skill is out of range");
    TArray<wchar_t> text;
    TextBufferAppendCoded(&text, AgentName(n.Word(0)));
    // The verbs start one id before AV_MSG_SKILL_RELEASED: that id gives index 0, " canceled ",
    // and AV_MSG_SKILL_RELEASED itself gives index 1, " executed ". A new verb has to keep the
    // order of the ids.
    TextBufferAppendCoded(&text, TextEncodeLiteral(VERBS[n.id - AV_MSG_SKILL_RELEASED + 1]));
    TextBufferAppendId(&text, ConstSkillGetData(skill).nameTextId);
    GmNotePostChat(CHAT_SKILL_LOG, text.Ptr());
}

// The text is the record itself, with no length field, so its end is proved from the byte count.
// With two-byte characters a record of 10 bytes has 5 of them, and the fifth must be 0. An earlier
// zero is allowed and just ends the text sooner.
void Announcement(const GmNote& n) {
    const wchar_t* text = (const wchar_t*)n.data;
    const unsigned chars = n.bytes / sizeof(wchar_t);
    if (!chars || text[chars - 1] != 0)
        return GmNoteDrop(n, "the text does not end in its record");
    GmViewShowAnnouncement(n.view, text);
}

void Label(const GmNote& n) {
    if (!n.As<GmLabelRequest>().title)
        return GmNoteDrop(n, "the label has no title");
    GmLabelShow(n.view, CODE_LABEL, &n.As<GmLabelRequest>());
}

// The value lies behind a pointer here, while SkillAttribute finds it in the record. Both hand the
// same pair to the skill list.
void SkillData(const GmNote& n) {
    if (!n.As<GmNoteWordPointer>().pointer)
        return GmNoteDrop(n, "no skill data");
    SkillListContextOnMsg(n.Word(0), n.As<GmNoteWordPointer>().pointer[0]);
}

void SkillAttribute(const GmNote& n) {
    SkillListContextOnMsg(n.Word(0), n.Word(1));
}

void HeroActivated(const GmNote& n) {
    GmViewAnnounceAttributes(n.view, &n.As<GmViewHeroAgent>());
    // The notice is for one hero only, and only in missions that carry the flag. While the mission
    // flags hook is unset the flags read as 0 and nothing is posted.
    if (n.Word(0) == HERO_SPECIAL && (GmNoteMissionFlags() & MISSION_FLAG_HERO_MISSION)) {
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(TEXT_HERO_MISSION_NAME)}, {}};
        GmNotePostChat(CHAT_NOTICES, TextEncodeParams(TEXT_HERO_MISSION, params));
    }
}

// Word 3 picks the text and word 1 names the speaker, so the hero appears to say the new behaviour
// in the chat.
void HeroBehaviour(const GmNote& n) {
    const uint32_t mode = n.Word(3);
    if (mode >= std::size(HERO_MODE_TEXTS))
        return GmNoteDrop(n, "no such hero behaviour");
    GmNotePostSpeech(AgentName(n.Word(1)), TextEncodeId(HERO_MODE_TEXTS[mode]));
}

// The dialog is opened with the address of the note's record as its parameter. For rows of the ANY
// shape that address may be null and its length has not been checked.
void OpenWith(const GmNote& n, unsigned dialog) {
    GmViewOpenDialog(n.view, dialog, true, (uintptr_t)n.data);
}
// A dialog's child code is GM_VIEW_CHILD_DIALOG_FIRST plus its number. Destroying an open one
// first makes sure that the new window is built from the new record; SkillCapture and SkillTome do
// the same.
void AccountStorage(const GmNote& n) {
    GmViewDestroyChildren(n.view, GM_VIEW_CHILD_DIALOG_FIRST + DLG_INV_ACCOUNT);
    OpenWith(n, DLG_INV_ACCOUNT);
}
void Tournament(const GmNote& n) {
    OpenWith(n, DLG_AUTO_TOURN);
}
// An open board is left alone. A new one gets the record twice: as its creation parameter and then
// as the notification itself.
void FeatBoard(const GmNote& n) {
    if (DialogGetFrame(n.view, DLG_FEAT_BOARD))
        return;
    if (const FrameId board = GmViewOpenDialog(n.view, DLG_FEAT_BOARD, true, (uintptr_t)n.data))
        FrameSendMsg(board, n.id, (void*)n.data, nullptr);
}
void Stylist(const GmNote& n) {
    GmViewOpenDialog(n.view, DLG_HAIR_STYLE, true, 0);
}
void Mercenaries(const GmNote& n) {
    GmViewOpenDialog(n.view, DLG_MERCENARY_ROSTER, true, 0);
}
// Turns one notification into another with a four-byte record holding 1.
void PurchaseOffer(const GmNote&) {
    uint32_t show = 1;
    FrameBroadcast(MSG_PURCHASE_OFFER, &show, sizeof(show));
}
void ObserverTag(const GmNote& n) {
    GmViewAddPartyTag(n.view, (uint32_t)n.value);
}
// The vendor's windows survive as long as the effective selection is still the agent they belong
// to, as kept in vendorAgent. The walk is suspended in either case.
void ActionReset(const GmNote& n) {
    if (AvSelectGetEffective() != IGmView().vendorAgent)
        CloseVendorDialogs(n.view);
    GmWalkSuspend();
}
void SkillCapture(const GmNote& n) {
    GmViewDestroyChildren(n.view, GM_VIEW_CHILD_DIALOG_FIRST + DLG_SKILL_CAPTURE);
    OpenWith(n, DLG_SKILL_CAPTURE);
}

// The shape of notification 0x10000055. The record behind the pointer is not covered by the row's
// length, so BuffAdded tests it.
struct EffectAdded {
    uint32_t agent;
    const GmCamEffectRecord* effect;
};
void BuffAdded(const GmNote& n) {
    const EffectAdded& e = n.As<EffectAdded>();
    if (!e.effect)
        return GmNoteDrop(n, "no effect record");
    // The camera follows effects on the controlled agent alone. Agent 0 is ruled out first, or it
    // would match while no agent is controlled.
    if (e.agent && e.agent == CharCliAgentGetControlled())
        GmCamOnEffectAdd(e.effect);
}
// The removal brings just one value and no agent to compare, so it is handed to the camera
// whichever agent it concerned.
void BuffRemoved(const GmNote& n) {
    GmCamOnEffectRemove((uint32_t)n.value);
}

void StatChanged(const GmNote& n) {
    const unsigned STAT_DECK = 9, MISSION_NO_DECK = 212;
    if (!(GmNoteMissionFlags() & MISSION_FLAG_HERO_MISSION) && MissionCliGetMission() != MISSION_NO_DECK &&
        n.value == STAT_DECK)
        GmNoteMissing("the character's stats");
}

void Vote(const GmNote& n) {
    OpenWith(n, DLG_VOTE);
}

// Three addresses in the asker's memory. The record is an ordinary RECORD to the table; the answer
// is written through these pointers and not through the note's answer.
struct CameraQuery {
    Coord3f* eye;
    Coord3f* target;
    float* fov;
};
void CameraAsked(const GmNote& n) {
    const CameraQuery& q = n.As<CameraQuery>();
    // All three are tested before the call, so a query is answered in full or not at all.
    if (!q.eye || !q.target || !q.fov)
        return GmNoteDrop(n, "an answer has nowhere to go");
    GmCamGetView(q.eye, q.target, q.fov);
}
void MarkerFollowed(const GmNote& n) {
    GmCamSetMarker((uint32_t)n.value);
}
void Shake(const GmNote& n) {
    GmCamShake(n.Float(0), n.Float(1));
}
void ShakeSmooth(const GmNote& n) {
    GmCamShakeSmooth(n.Float(0), n.Float(1), n.Float(2));
}

// CinematicEnded undoes the steps here one by one: camera mode, monologue registration, HUD and
// agent view lock. A step added to one of them needs its counterpart in the other.
void CinematicStarted(const GmNote& n) {
    GmViewState& v = IGmView();
    // The entry flag is spent by the first cinematic that starts; the layout is made anew only
    // then.
    if (v.flags & GMVIEW_FLAG_CINEMATIC_ENTRY) {
        v.flags &= ~GMVIEW_FLAG_CINEMATIC_ENTRY;
        FrameInvalidateLayout(n.view);
    }
    GmCamSetMode(CAM_MODE_CINEMATIC, 1);
    // While the cinematic runs the view does not receive monologues, so no bubble is made from
    // them.
    FrameUnregisterBroadcast(n.view, MSG_MONOLOGUE);
    GmWalkStopAutoRun();
    GmViewSetHudShown(n.view, GMVIEW_SHOW_CINEMATIC, false);
    // Gives up a lock that has to be held by now and that CinematicEnded takes again. The pair
    // must stay balanced, or the lock's depth drifts with each cinematic.
    AvLockPop();
    GmLabelHideAll();
}

void CinematicEnded(const GmNote& n) {
    GmViewState& v = IGmView();
    GmCamSetMode(CAM_MODE_CINEMATIC, 0);
    FrameRegisterBroadcast(n.view, MSG_MONOLOGUE);
    GmViewSetHudShown(n.view, GMVIEW_SHOW_CINEMATIC, true);
    // The match display is shown after the first cinematic only; the flag stops later ones from
    // showing it again.
    if (!(v.flags & FLAG_MATCH_SHOWN)) {
        GmMatchShow(n.view);
        v.flags |= FLAG_MATCH_SHOWN;
    }
    AvLockPush();
    // The label held back for the cinematic is released here. If it still waits for the guild
    // data, GuildData shows it later, as the suppression is gone by then.
    if (v.flags & FLAG_LABELS_SUPPRESSED) {
        v.flags &= ~FLAG_LABELS_SUPPRESSED;
        if (!(v.flags & FLAG_LABEL_WAITS))
            GmLabelShowMapName(n.view);
    }
}

void LocalChat(const GmNote& n) {
    if (n.As<CommCliTextMsg>().channel == CHAT_ERRORS)
        GmNoteMissing("the error popup");
}

// Bubbles are off only when both hold: the map is of the game kind and the mission forbids them.
// Without the mission flags hook the flags are 0 and bubbles are shown.
bool BubblesShown() {
    return !(MissionCliGetMap() == MISSION_MAP_GAME && (GmNoteMissionFlags() & GM_MISSION_FLAG_NO_BUBBLES));
}

// Only channels 1 and 11 make a bubble, and a line may forbid its own with noBubble.
void ChatLine(const GmNote& n) {
    const GmNoteChatLine& line = n.As<GmNoteChatLine>();
    if (line.noBubble || (line.channel != 1 && line.channel != CHAT_SPEECH) || !BubblesShown())
        return;
    const GmViewMonologue bubble = {line.speaker, line.text, 3000, 0};
    GmViewShowMonologue(n.view, &bubble);
}

// Like ChatLine, but channel 3 counts too and the record names a player instead of an agent. A
// player whose agent comes back as 0 gets no bubble.
void PlayerChatLine(const GmNote& n) {
    const GmNotePlayerLine& line = n.As<GmNotePlayerLine>();
    if ((line.channel != 1 && line.channel != 3 && line.channel != CHAT_SPEECH) || !BubblesShown())
        return;
    if (const uint32_t agent = CharCliPlayerGetAgent(line.player)) {
        const GmViewMonologue bubble = {agent, line.text, 3000, 1};
        GmViewShowMonologue(n.view, &bubble);
    }
}

void DialogPlaced(const GmNote& n) {
    // The floating dialogs with a window preference keep their placement
    // themselves; the vendor and the party window keep theirs here.
    const FrameId frame = (FrameId)n.value;
    // The code compared below has a meaning only among the view's own children, so a dialog with
    // another parent is ignored.
    if (!frame || FrameGetParent(frame) != n.view)
        return;
    const unsigned code = FrameGetChildCode(frame);
    if (code == GM_VIEW_CHILD_DIALOG_FIRST + DLG_VENDOR)
        UiWindowSavePlacement(frame, PREF_WINDOW_VENDOR);
    else if (code == GMVIEW_CHILD_PARTY_MAIN)
        UiWindowSavePlacement(frame, PREF_WINDOW_PARTY);
}

void StatusChange(const GmNote& n) {
    // The row proves the record's length, not that the pointer inside it is set.
    if (!n.As<GmNoteStatusChange>().record)
        return GmNoteDrop(n, "no record");
    if (n.id == 0x10000089)
        return GmNoteFriendStatus(n.As<GmNoteStatusChange>());
    GmNoteMissing("the guild members' notices");
}

void MissionChanged(const GmNote&) {
    GmNoteMissing("the key commands and the start-menu icons");
    // Examine mode does not outlive the game master's role: a mission in which the player lacks it
    // turns the mode off, so selections stop sending the command.
    if (!GameMaster())
        SetFlag(FLAG_EXAMINE, false);
}

void ChatRequest(const GmNote& n) {
    if (const FrameId chat = Child(CODE_CHAT, "the chat window"))
        FrameSendMsg(chat, MSG_QUEUE_ADD, (void*)n.data, nullptr);
}

// One credits window serves all requests: it is made on the first and told the new word on each
// later one. The word travels in the parameter itself, not as an address.
void Credits(const GmNote& n) {
    FrameId credits = FrameGetChild(n.view, CODE_CREDITS);
    if (!credits)
        credits = MakeWindow(n, GMVIEW_PROC_CREDITS, 0x80, CODE_CREDITS, "the credits", -4);
    if (credits)
        FrameSendMsg(credits, MSG_WINDOW_DATA, (void*)(uintptr_t)n.Word(0), nullptr);
}

void NotifyText(const GmNote&) {
    if (Child(CODE_NOTIFY_TEXT, "the notification texts"))
        GmNoteMissing("the notification text entries");
}

// The old vendor windows are closed before the new one opens. The agent is stored last, and
// ActionReset later compares it with the selection to decide whether the vendor windows stay.
void SkillPlace(const GmNote& n) {
    CloseVendorDialogs(n.view);
    OpenWith(n, DLG_SKILL_PLACE);
    IGmView().vendorAgent = n.Word(1);
}

void NpcInteract(const GmNote& n) {
    const GmNoteWordsText& r = n.As<GmNoteWordsText>();
    // A null or empty text is the request to close the window, not an error, so nothing is logged
    // and the vendor windows are left alone.
    if (!r.text || !r.text[0]) {
        GmViewOpenDialog(n.view, DLG_NPC_INTERACT, false, 0);
        return;
    }
    CloseVendorDialogs(n.view);
    OpenWith(n, DLG_NPC_INTERACT);
    IGmView().vendorAgent = r.w1;
}

void UnlockBlurb(const GmNote& n) {
    // Notification 0x100000c0 counts only with a nonzero second word.
    if (n.id == 0x100000c0 && !n.Word(1))
        return;
    // Four ids share this effect, and whatever is not one of the first three, which leaves
    // 0x100000c1, is a skill.
    const unsigned type = n.id == 0x100000bc ? GM_UNLOCK_HERO : n.id == 0x100000be ? GM_UNLOCK_SERVICE
                          : n.id == 0x100000c0                    ? GM_UNLOCK_MISSION
                                                                  : GM_UNLOCK_SKILL;
    if (!n.data)
        return GmNoteDrop(n, "no payload");
    GmViewQueueUnlockBlurb(n.view, {type, n.data});
}

void District(const GmNote& n) {
    if (const FrameId district = Child(CODE_DISTRICT, "the district selector")) {
        // The selector reads four words: the mission, 0, the district's language and the district
        // from the notification. The array is local and holds good only during the send.
        uint32_t words[] = {MissionCliGetMission(), 0, MissionCliGetDistrictLanguage(), (uint32_t)n.value};
        FrameSendMsg(district, MSG_WINDOW_DATA, words, nullptr);
    }
}

// Ids 0x100000c9 and 0x100000ca both end up here. The wait is over after the first of them, so the
// second finds the flag clear and the label is not shown twice.
void GuildData(const GmNote& n) {
    GmViewState& v = IGmView();
    if (!(v.flags & FLAG_LABEL_WAITS))
        return;
    v.flags &= ~FLAG_LABEL_WAITS;
    if (!(v.flags & FLAG_LABELS_SUPPRESSED))
        GmLabelShowMapName(n.view);
}

// A name inside the guild invitation's record: it must end within its field.
const wchar_t* FieldText(const GmNote& n, unsigned offset, unsigned end) {
    // Offset and end are bytes and end is exclusive. The search stops at the field's end, so a
    // name without a terminator gives null instead of running into the next field.
    const wchar_t* text = (const wchar_t*)((const uint8_t*)n.data + offset);
    return wmemchr(text, 0, (end - offset) / sizeof(wchar_t)) ? text : nullptr;
}

void GuildInvitation(const GmNote& n) {
    // The layout in bytes, with two-byte characters: the first name fills 0 to 73, which is 37
    // characters; the second 74 to 155, which is 41; word 39 is the kind at 156. The row's 40
    // words, 160 bytes, cover it all.
    const unsigned SECOND_TEXT = 74, KIND_WORD = 39;
    const uint32_t kind = n.Word(KIND_WORD);
    const wchar_t* first = FieldText(n, 0, SECOND_TEXT);
    const wchar_t* second = FieldText(n, SECOND_TEXT, KIND_WORD * 4);
    if (!first || !second)
        return GmNoteDrop(n, "a name does not end in its field");
    const wchar_t* firstText = TextEncodeLiteral(first);
    const wchar_t* secondText = TextEncodeLiteral(second);
    // Kind 0 names just the first text. Kinds 1 and 2 differ in the sentence alone and put the
    // second name before the first. Other kinds are passed over without a log entry.
    switch (kind) {
    case 0: {
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, firstText}, {}};
        return GmNotePostChat(CHAT_NOTICES, TextEncodeParams(TEXT_GUILD_JOINED, params));
    }
    case 1:
    case 2: {
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, secondText}, {TEXT_PARAM_SEGMENT1 + 1, 0, firstText}, {}};
        return GmNotePostChat(CHAT_NOTICES, TextEncodeParams(kind == 1 ? TEXT_GUILD_INVITED : TEXT_GUILD_INVITED_ALLY, params));
    }
    default: return;
    }
}

void Hint(const GmNote& n) {
    if (HiddenByPlayer(CODE_HINT))
        return;
    if (!FrameGetChild(n.view, CODE_HINT))
        return GmNoteDrop(n, "no hint queue");
    GmNoteMissing("the hint entries");
}

void HintWithdrawn(const GmNote& n) {
    // With the hints hidden by the player there may be no queue, which is no reason to log one as
    // lacking.
    if (HiddenByPlayer(CODE_HINT))
        return;
    if (const FrameId queue = Child(CODE_HINT, "the hint queue"))
        FrameSendMsg(queue, MSG_QUEUE_REMOVE, (void*)(uintptr_t)n.Word(0), nullptr);
}

void IconChanged(const GmNote& n) {
    // The icon's key is the second word of 0x100000ef, whose row therefore asks for two words, and
    // the first word of 0x100000f7.
    UiIconCacheRemove(n.id == 0x100000ef ? n.Word(1) : n.Word(0));
}

void IconRefresh(const GmNote& n) {
    UiIconItemChanged(n.Word(0));
}

// An open book is reused and just given the new record. The form is applied to the view only after
// a book was created, when the frame named "Book" exists for it.
void Book(const GmNote& n) {
    CloseVendorDialogs(n.view);
    FrameId book = FrameGetChild(n.view, CODE_BOOK);
    if (!book) {
        book = MakeWindow(n, GMVIEW_PROC_BOOK, 0x20, CODE_BOOK, "the book viewer", 0, L"Book");
        if (book)
            FrameApplyForm(n.view, L"GmView");
    }
    if (book)
        FrameSendMsg(book, MSG_WINDOW_DATA, (void*)n.data, nullptr);
}

void SalvageFinished(const GmNote& n) {
    CloseIfShown(n.view, DLG_SALVAGE);
}

// Kept in the view's state because the record is good only while the notification is handled.
void SalvageKit(const GmNote& n) {
    IGmView().salvage[0] = n.Word(0);
    IGmView().salvage[1] = n.Word(1);
}

void TemplateLoad(const GmNote& n) {
    GmViewOpenTemplateLoad(n.view, n.As<GmTemplatesLoadCreate>());
}

void TemplateManage(const GmNote& n) {
    GmViewOpenTemplateManage(n.view, n.Word(0));
}

void TemplateSave(const GmNote& n) {
    // {type, agent} alone asks for the agent's build.
    GmTemplatesSaveCreate create = {};
    // The row guarantees two words. A longer record is copied up to the structure's size, and for
    // a shorter one the rest stays zero from the line above.
    memcpy(&create, n.data, std::min<size_t>(n.bytes, sizeof(create)));
    GmViewOpenTemplateSave(n.view, create);
}

void TemplateCode(const GmNote& n) {
    const GmChatTemplateLinkMsg& link = n.As<GmChatTemplateLinkMsg>();
    GmViewOpenTemplateCode(n.view, {link.zero, link.type, link.code, link.name});
}

// An open window goes in any case. A first word of 0 asks for no more than that, and another value
// opens a new window with the record.
void SkillTome(const GmNote& n) {
    GmViewDestroyChildren(n.view, GM_VIEW_CHILD_DIALOG_FIRST + DLG_SKILL_TOME);
    if (!n.Word(0))
        return;
    OpenWith(n, DLG_SKILL_TOME);
    GmNoteMissing("the items' names");
}

// The view's four upgrade words are filled by two notifications: UpgradeApplied writes 0, 1 and 3,
// and this one writes 2. UpgradeAnswered then opens the dialog with all four.
void InspectionAnswered(const GmNote& n) {
    IGmView().upgrade[2] = n.Word(1);
    GmNoteMissing("the item client's upgrade request");
}

void UpgradeAnswered(const GmNote& n) {
    // Passes the address of the view's own words, not of the note's record, so they outlast this
    // notification.
    GmViewOpenDialog(n.view, DLG_INV_UPGRADE, true, (uintptr_t)IGmView().upgrade);
}

void UpgradeFinished(const GmNote& n) {
    CloseIfShown(n.view, DLG_INV_UPGRADE);
}

void UpgradeApplied(const GmNote& n) {
    // The record's order differs from the stored one: word 2 goes to place 0, word 1 to place 1
    // and word 3 to place 3. Place 2 is left for InspectionAnswered.
    uint32_t* u = IGmView().upgrade;
    u[0] = n.Word(2);
    u[1] = n.Word(1);
    u[3] = n.Word(3);
    GmNoteMissing("the item client's inspection request");
}

void ObservedPartyChanged(const GmNote& n) {
    GmNoteMissing("the party window");
    GmViewOpenDialog(n.view, DLG_MAP_WINDOW, true, 0);
}

// The text comes already encoded and is posted as it is. An error without a text is no fault of
// the record and ends quietly.
void PartyError(const GmNote& n) {
    const wchar_t* text = n.As<GmNotePartyError>().coded;
    if (text && *text)
        GmNotePostChat(CHAT_ERRORS, text);
}

// The preference is cleared along with the window, so the search is also remembered as closed. A
// first word of 0 leaves both as they are.
void PartySearchClosed(const GmNote& n) {
    if (!n.Word(0))
        return;
    PrefSetWindowVisible(PREF_WINDOW_PARTY_SEARCH, false);
    GmViewOpenDialog(n.view, DLG_PARTY_SEARCH, false, 0);
}

// Counts only in an outpost whose mission carries the flag. There the party window is shown while
// word 0 is 0 and hidden for any other value.
void PartyWait(const GmNote& n) {
    const uint32_t MISSION_FLAG_PARTY_WAIT = 0x80000;
    if (MissionCliGetMap() != MISSION_MAP_OUTPOST || !(GmNoteMissionFlags() & MISSION_FLAG_PARTY_WAIT))
        return;
    GmViewSetControlShown(n.view, GMVIEW_CHILD_PARTY_MAIN, n.Word(0) == 0, 0);
    if (!n.Word(0))
        GmNoteMissing("the party's flags");
}

void SearchParty(const GmNote& n) {
    if (!n.value)
        return GmNoteDrop(n, "no search party");
    GmNoteMissing("the party search");
}

// The numbers are those of the flag preferences, and any nonzero datum means on. A preference not
// listed here is ignored, since the notification comes for every flag.
void PrefFlagChanged(const GmNote& n) {
    const PrefMsg& m = n.As<PrefMsg>();
    const bool on = m.datum != 0;
    switch (m.pref) {
    // Stored the other way round: preference 21 switched on clears the flag, so single click
    // selects while the preference is off. Preference 23 is inverted in the same way, but 89 and
    // 90 are not.
    case 21: SetFlag(FLAG_SINGLE_CLICK_SELECTS, !on); break;
    case 22: GmCamSetInvertY(on); break;
    case 23: SetFlag(GMVIEW_FLAG_NO_GROUND_WALK, !on); break;
    case 66: GmWalkSetDoubleTap(on); break;
    case 89: SetFlag(FLAG_HIGHLIGHT_A, on); break;
    case 90: SetFlag(FLAG_HIGHLIGHT_B, on); break;
    case 17:
    case 57:
    case 58:
    case 59: GmNoteMissing("the agent views' filters"); break;
    default: break;
    }
    if (m.pref == 89 || m.pref == 90)
        GmNoteMissing("the highlight filters");
}

void WindowPrefChanged(const GmNote& n) {
    const PrefMsg& m = n.As<PrefMsg>();
    GmViewCustomizeInfo info;
    GmViewGetCustomizeInfo(n.view, &info);
    // Counts down with an unsigned index: the test comes before the decrement, so 3 codes visit 2,
    // 1, 0 and the loop ends without wrapping. If two windows shared a preference, only the one
    // with the highest index would be applied.
    for (unsigned i = info.codeCount; i-- > 0;) {
        if (info.windowPrefs[i] == m.pref) {
            GmViewApplyCustomization(n.view, i);
            return;
        }
    }
}

// Five ids, 0x10000150 to 0x10000154, share the window. It is sent the id that made it, so it can
// tell them apart. While it stands, further ones are ignored.
void QuestDone(const GmNote& n) {
    if (FrameGetChild(n.view, CODE_QUEST_DONE))
        return;
    if (const FrameId quest = MakeWindow(n, GMVIEW_PROC_QUEST_DONE, 0x80, CODE_QUEST_DONE, "the quest completion", 6))
        FrameSendMsg(quest, n.id, (void*)n.data, nullptr);
}

// A standing window is sent the record. A new one gets the same record as its creation parameter
// from MakeWindow, so no message follows.
void Score(const GmNote& n) {
    if (const FrameId score = FrameGetChild(n.view, CODE_SCORE))
        FrameSendMsg(score, MSG_WINDOW_DATA, (void*)n.data, nullptr);
    else
        MakeWindow(n, GMVIEW_PROC_SCORE_SUMMARY, 0x100, CODE_SCORE, "the score summary", 3);
}

// A service offer: a new conversation replaces the window, the page joins it.
void VendorOffered(const GmNote& n) {
    const VendorServiceParam* param = (const VendorServiceParam*)n.data;
    // One service, the guild's faction, has a dialog of its own; all others share the vendor
    // window.
    const unsigned dialog = param->service == CHAR_TRANSACTION_GUILD_ADJUST_FACTION ? DLG_VENDOR_NPC_INTERACT : DLG_VENDOR;
    // Only a new conversation clears the old window away. Further offers of the same one skip
    // this, so their pages gather in the window that is already open.
    if (param->newInteraction) {
        GmViewOpenDialog(n.view, dialog, false, 0);
        GmViewOpenDialog(n.view, DLG_NPC_INTERACT, false, 0);
    }
    const FrameId window = GmViewOpenDialog(n.view, dialog, true, 0);
    if (window)
        FrameSendMsg(window, GM_VENDOR_MSG_ADD_PAGE, (void*)param, nullptr);
}

void TradeStarted(const GmNote& n) {
    // One trade at a time: a second start leaves the running trade's window and its offer
    // untouched.
    if (DialogGetFrame(n.view, DLG_TRADE))
        return GmNoteDrop(n, "a trade runs already");
    // The trade beside the inventory, whose bags fill the player's offer.
    if (!n.Word(0)) {
        GmViewOpenDialog(n.view, DLG_INVENTORY, true, 0);
        GmViewTradeButtonHide(n.view);
    }
    GmViewOpenDialog(n.view, DLG_TRADE, true, (uintptr_t)n.data);
}

void CustomizeAsked(const GmNote& n) {
    // Static because the request takes its address, which has to hold after this function returns.
    // There is one such array, so each query overwrites the last one's flags.
    static uint32_t s_noBox[32];
    DlgCustomizeRequest* request = (DlgCustomizeRequest*)n.answer;
    GmViewCustomizeInfo info;
    GmViewGetCustomizeInfo(n.view, &info);
    // A window shown by default gets DLG_CUSTOMIZE_NO_BOX, the others 0. The array's own size
    // bounds the loop beside the code count.
    for (unsigned i = 0; i < info.codeCount && i < std::size(s_noBox); ++i)
        s_noBox[i] = info.defaultShown[i] ? DLG_CUSTOMIZE_NO_BOX : 0;
    request->parent = n.view;
    request->count = info.codeCount;
    request->childCodes = (const uint32_t*)info.codes;
    request->flags = s_noBox;
    request->windowPrefs = (const uint32_t*)info.windowPrefs;
    request->firstFreeCode = CUSTOMIZE_FIRST_FREE_CODE;
}
// CustomizeAsked hands arrays of unsigned out as arrays of uint32_t, which is right only while
// both have the same size.
static_assert(sizeof(unsigned) == sizeof(uint32_t));

void ToggleTournaments(const GmNote& n) {
    GmViewToggleDialog(n.view, DLG_AUTO_TOURN, 0);
}

// Uses the same window procedure as Credits but under its own child code, so the two can stand
// side by side. A second request while it is open changes nothing.
void CreditsDialog(const GmNote& n) {
    const unsigned CREDITS_DIALOG_FLAGS = 89, TEXT_CREDITS = 300, CHAPTER_ALL = 5;
    if (FrameGetChild(n.view, CODE_CREDITS_DIALOG))
        return;
    const FrameId dialog = MakeWindow(n, GMVIEW_PROC_CREDITS, 0x1020, CODE_CREDITS_DIALOG, "the credits", 0);
    if (!dialog)
        return;
    // The dialog's class is put on top of the credits procedure, so it has to be pushed before the
    // title is set.
    FramePushClass(dialog, UiCtlDlgProc, CREDITS_DIALOG_FLAGS);
    FrameSetTitle(dialog, TextEncodeId(TEXT_CREDITS));
    FrameSetAnchoredRect(dialog, {362, 234}, {300, 300}, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM);
    FrameSendMsg(dialog, MSG_WINDOW_DATA, (void*)(uintptr_t)CHAPTER_ALL, nullptr);
}

// A value of 0 ends the hover and clears the flag. The cursor's agent is not reset then; it keeps
// the last one named.
void NameHover(const GmNote& n) {
    SetFlag(FLAG_NAME_HOVER, n.value != 0);
    if (n.value)
        AvSelectSetCursorAgent((AgentId)n.value);
}

void TournamentStatus(const GmNote& n) {
    // The tournament's id is the record's first word (0: none named).
    if (const FrameId t = GmViewOpenDialog(n.view, DLG_AUTO_TOURN, true, 0))
        FrameSendMsg(t, MSG_WINDOW_DATA, (void*)n.value, nullptr);
}

// Only the party's leader gets the choice; for other members the notification does nothing.
void PartyBattleChoose(const GmNote& n) {
    if (PartyCliIsLeader())
        GmViewOpenDialog(n.view, DLG_PARTY_BATTLE, true, 0);
}

void DeckBuilder(const GmNote& n) {
    uint32_t value = (uint32_t)n.value;
    GmViewToggleDialog(n.view, DLG_DECK_BUILDER, (uintptr_t)&value);
}

void Dye(const GmNote& n) {
    OpenWith(n, DLG_DYE);
}

// Examines the effective selection once, without regard to the examine mode. The role and an empty
// selection are tested in SendExamine.
void Examine(const GmNote&) {
    SendExamine(AvSelectGetEffective());
}

void ExamineMode(const GmNote&) {
    if (!GameMaster())
        return;
    // Flips the one bit and reads it back below, so the message tells the new state: the first
    // call posts "enabled", the next "disabled".
    IGmView().flags ^= FLAG_EXAMINE;
    const bool on = IGmView().flags & FLAG_EXAMINE;
    const TextParam params[] = {{TEXT_PARAM_STR1, 0, on ? L"Examine mode enabled." : L"Examine mode disabled."}, {}};
    GmNotePostChat(CHAT_NOTICES, TextEncodeParams(TEXT_PLAIN, params));
}

void Help(const GmNote& n) {
    GmViewOpenDialog(n.view, DLG_HELP_GUIDE, true, 0);
}

// Answers with 1 or 0, not with the raw bit 0x10000. The ANSWER row has made sure that the
// answer's address is set.
void SuppressAsked(const GmNote& n) {
    *(uint32_t*)n.answer = (IGmView().flags & FLAG_SUPPRESS_ACTIONS) ? 1 : 0;
}

// Three separate tests, so that the log tells which part was wrong. The item is validated before
// GmItemApplyToAgent sees it.
void ItemOnAgent(const GmNote& n) {
    if (!n.Word(0))
        return GmNoteDrop(n, "no source item");
    if (!n.Word(1))
        return GmNoteDrop(n, "no target agent");
    if (!ItemCliValidate(n.Word(0)))
        return GmNoteDrop(n, "an unknown item");
    GmItemApplyToAgent(n.Word(0), n.Word(1));
}

void ItemMove(const GmNote& n) {
    const GmViewItemMove move = {n.Word(0), n.Word(1), n.Word(2), n.Word(3)};
    // An exclusive bound: a slot kind equal to ITEM_BAG_SLOTS is refused already.
    if (move.slotKind >= ITEM_BAG_SLOTS)
        return GmNoteDrop(n, "no such bag slot");
    GmViewMoveItem(n.view, move);
}

// A trade asked for with the partner of the open window raises it; with
// anyone else the open one is cancelled first.
void TradeRequest(const GmNote& n) {
    const AgentId agent = (AgentId)n.value;
    // The player may have left between the click and this notification, so the agent is validated
    // again before anything is closed.
    if (!agent || !AvValidate(agent))
        return GmNoteDrop(n, "the trade partner is gone");
    if (const FrameId trade = DialogGetFrame(n.view, DLG_TRADE)) {
        // The open window knows its partner as a player, so the agent is turned into one for the
        // comparison. An agent without a player is dropped here, which leaves the running trade as
        // it is.
        const uint32_t player = CharCliAgentGetPlayer(agent);
        if (!player)
            return GmNoteDrop(n, "the trade partner is no player");
        // The window answers with its partner's player id as the message's result. For the same
        // partner it is raised and no second request goes out.
        if ((uint32_t)FrameSendMsg(trade, GM_TRADE_MSG_PARTNER, nullptr, nullptr) == player) {
            FrameSendMsg(trade, GM_TRADE_MSG_VIEW, nullptr, nullptr);
            return;
        }
        // The window goes first, then the trade is cancelled, and only after that is the new
        // partner asked below.
        FrameDestroy(trade);
        TradeCliCancel();
    }
    CharCliRequestTrade(agent);
}

void PartySearch(const GmNote& n) {
    GmViewToggleDialog(n.view, DLG_PARTY_SEARCH, 0);
}

void HeroCommanderOpened(const GmNote& n) {
    // The notification may concern another player's hero; only the own player's goes on.
    if (n.Word(2) != MissionCliGetPlayerId())
        return;
    // Sent with length 0, so the word travels in the parameter itself. GmViewNotify takes that
    // form for VALUE rows, and this id has one.
    FrameBroadcast(MSG_HERO_COMMANDER_CLOSE, (void*)(uintptr_t)n.Word(3), 0);
    GmNoteMissing("the hero commanders");
}

// A row needs an effect or a waitsFor text. This one makes its ids count as handled without a log
// entry.
void Ignored(const GmNote&) {}

// Several rows share these two constants. GmNoteMissing compares pointers, so all rows with the
// same constant are logged once between them.
const char* const PART_102 = "the dialogs' own logic";
const char* const PART_103 = "the selection and key commands";

const unsigned W = 4;  // bytes of a word
// Searched from the top, so an id belongs in one row only; a later row for it would not be
// reached. The length must cover all that the effect reads: SelectionChanged reads word 5, so its
// row asks for 6 words, 24 bytes. An effect that reads a payload needs VALUE or RECORD, since ANY
// passes it on unchecked.
const Row ROWS[] = {
    {0x10000001, 0x10000001, RECORD, 1 * W, AccountFeature, nullptr},
    {AV_MSG_CHAR_CREATED, AV_MSG_CHAR_CREATED, VALUE, 0, GmNoteCharCreated, nullptr},
    {AV_MSG_CHAR_REMOVED, AV_MSG_CHAR_REMOVED, VALUE, 0, CharRemoved, nullptr},
    {AV_MSG_CHAR_STATUS, AV_MSG_CHAR_STATUS, RECORD, 3 * W, CharStatus, nullptr},
    {0x1000000c, 0x1000000c, RECORD, sizeof(GmNoteNpcLine), NpcLine, nullptr},
    {AV_MSG_FLOATING_TEXT, AV_MSG_FLOATING_TEXT, RECORD, sizeof(AvFloatingText), FloaterMade, nullptr},
    {AV_MSG_FLOATING_VALUE, AV_MSG_FLOATING_VALUE, RECORD, sizeof(AvFloatingValue), AgentTexts, nullptr},
    {AV_MSG_FLOATING_MESSAGE, AV_MSG_FLOATING_MESSAGE, RECORD, sizeof(AvFloatingValue), FloaterMade, nullptr},
    {0x1000000e, 0x1000000e, VALUE, 0, FloaterGone, nullptr},
    {0x10000010, 0x10000010, VALUE, 0, FloaterGone, nullptr},
    {0x10000012, 0x10000012, VALUE, 0, FloaterGone, nullptr},
    {UI_MSG_ANIM_REPORT, UI_MSG_ANIM_REPORT, RECORD, sizeof(GmAnimReport), AnimReport, nullptr},
    {MSG_MONOLOGUE, MSG_MONOLOGUE, RECORD, sizeof(GmViewMonologue), Monologue, nullptr},
    {0x10000018, 0x10000018, VALUE, 0, BubbleGone, nullptr},
    {AV_MSG_LABEL_SHOWN, AV_MSG_LABEL_SHOWN, RECORD, sizeof(AvLabelMsg), AgentTexts, nullptr},
    {AV_MSG_LABEL_HIDDEN, AV_MSG_LABEL_HIDDEN, VALUE, 0, AgentTexts, nullptr},
    {AV_MSG_LABEL_UPDATED, AV_MSG_LABEL_UPDATED, RECORD, sizeof(AvLabelMsg), AgentTexts, nullptr},
    {AV_MSG_COLOR, AV_MSG_COLOR, ANY, 0, OverlayFlash, nullptr},
    {AV_MSG_SELECTION_CHANGED, AV_MSG_SELECTION_CHANGED, RECORD, 6 * W, SelectionChanged, nullptr},
    {0x10000021, 0x10000021, VALUE, 0, ControlledPlayer, nullptr},
    {AV_MSG_FOCUS_AGENT, AV_MSG_FOCUS_AGENT, VALUE, 0, FollowedAgent, nullptr},
    {0x10000023, 0x10000027, RECORD, 2 * W, SkillEvent, nullptr, REG_SKILL_LOG},
    {UI_MSG_ANNOUNCEMENT, UI_MSG_ANNOUNCEMENT, RECORD, sizeof(wchar_t), Announcement, nullptr},
    {0x10000029, 0x10000029, RECORD, sizeof(GmLabelRequest), Label, nullptr},
    {0x1000002d, 0x1000002d, RECORD, 2 * W, SkillAttribute, nullptr},
    {0x10000030, 0x10000030, RECORD, sizeof(GmNoteWordPointer), SkillData, nullptr},
    {0x10000034, 0x10000034, RECORD, 2 * W, GmNoteScreenEffect, nullptr},
    {0x10000038, 0x10000038, RECORD, sizeof(GmViewHeroAgent), HeroActivated, nullptr},
    {0x1000003a, 0x1000003a, RECORD, 4 * W, HeroBehaviour, nullptr},
    {0x10000040, 0x10000040, ANY, 0, AccountStorage, nullptr},
    {0x10000041, 0x10000041, ANY, 0, Tournament, nullptr},
    {0x10000042, 0x10000042, RECORD, 2 * W, FeatBoard, nullptr},
    {0x10000043, 0x10000043, ANY, 0, Stylist, nullptr},
    {0x10000193, 0x10000193, ANY, 0, Stylist, nullptr},
    {0x10000044, 0x10000044, ANY, 0, Mercenaries, nullptr},
    {0x10000045, 0x10000045, ANY, 0, PurchaseOffer, nullptr},
    {0x10000048, 0x10000048, VALUE, 0, ObserverTag, nullptr},
    {0x1000004f, 0x1000004f, ANY, 0, ActionReset, nullptr},
    {0x10000052, 0x10000052, ANY, 0, SkillCapture, nullptr},
    {0x10000055, 0x10000055, RECORD, sizeof(EffectAdded), BuffAdded, nullptr},
    {0x10000057, 0x10000057, VALUE, 0, BuffRemoved, nullptr},
    {0x10000066, 0x10000066, VALUE, 0, StatChanged, nullptr},
    {0x1000006d, 0x1000006d, RECORD, 2 * W, Vote, nullptr},
    {0x1000006e, 0x1000006e, RECORD, sizeof(CameraQuery), CameraAsked, nullptr},
    {AV_MSG_FOCUS_MARKER, AV_MSG_FOCUS_MARKER, VALUE, 0, MarkerFollowed, nullptr},
    {0x10000070, 0x10000070, RECORD, 2 * W, Shake, nullptr},
    {0x10000071, 0x10000071, RECORD, 3 * W, ShakeSmooth, nullptr},
    {AV_MSG_SCREEN_EFFECT, AV_MSG_SCREEN_EFFECT, RECORD, 3 * W, GmNoteShakeFromAgent, nullptr},
    {0x10000073, 0x10000073, RECORD, 4 * W, GmNoteShakeFromPoint, nullptr},
    {0x10000075, 0x10000075, ANY, 0, CinematicStarted, nullptr},
    {0x10000079, 0x10000079, ANY, 0, CinematicEnded, nullptr},
    {COMM_MSG_LOCAL_TEXT, COMM_MSG_LOCAL_TEXT, RECORD, sizeof(CommCliTextMsg), LocalChat, nullptr},
    {MSG_CHAT_LINE, MSG_CHAT_LINE, RECORD, sizeof(GmNoteChatLine), ChatLine, nullptr},
    {0x10000081, 0x10000081, RECORD, sizeof(GmNotePlayerLine), PlayerChatLine, nullptr},
    {UI_MSG_DIALOG_PLACED, UI_MSG_DIALOG_PLACED, VALUE, 0, DialogPlaced, nullptr},
    {0x10000089, 0x10000089, RECORD, sizeof(GmNoteStatusChange), StatusChange, nullptr},
    {0x1000008a, 0x1000008a, ANY, 0, MissionChanged, nullptr},
    {AV_MSG_FOCUS_DIED, AV_MSG_FOCUS_DIED, ANY, 0, GmNoteDied, nullptr},
    {AV_MSG_FOCUS_RESURRECTED, AV_MSG_FOCUS_RESURRECTED, ANY, 0, GmNoteResurrected, nullptr},
    {0x10000090, 0x10000090, ANY, 0, ChatRequest, nullptr},
    {0x10000097, 0x10000097, RECORD, 1 * W, Credits, nullptr},
    {0x100000a0, 0x100000a0, ANY, 0, NotifyText, nullptr},
    {0x100000a3, 0x100000a3, RECORD, 2 * W, SkillPlace, nullptr},
    {0x100000a4, 0x100000a4, RECORD, sizeof(GmNoteWordsText), NpcInteract, nullptr},
    {0x100000b1, 0x100000b2, ANY, 0, nullptr, PART_103},
    {0x100000b3, 0x100000b3, RECORD, sizeof(VendorServiceParam), VendorOffered, nullptr},
    {0x100000bc, 0x100000bc, RECORD, sizeof(CharCliHeroUnlocked), UnlockBlurb, nullptr},
    {0x100000be, 0x100000be, RECORD, sizeof(CharCliUpgradeUnlocked), UnlockBlurb, nullptr},
    {0x100000c0, 0x100000c0, RECORD, 2 * W, UnlockBlurb, nullptr},
    {0x100000c1, 0x100000c1, RECORD, 1 * W, UnlockBlurb, nullptr},
    {0x100000c3, 0x100000c3, VALUE, 0, District, nullptr},
    {0x100000c9, 0x100000ca, ANY, 0, GuildData, nullptr},
    {0x100000d3, 0x100000d3, RECORD, 40 * W, GuildInvitation, nullptr},
    {0x100000d8, 0x100000d8, RECORD, sizeof(GmNoteStatusChange), StatusChange, nullptr},
    {0x100000df, 0x100000df, RECORD, 1 * W, Hint, nullptr},
    {0x100000e0, 0x100000e0, RECORD, 1 * W, HintWithdrawn, nullptr},
    {0x100000e1, 0x100000e1, RECORD, 2 * W, nullptr, "the bags' flag preferences"},
    {0x100000ef, 0x100000ef, RECORD, 2 * W, IconChanged, nullptr},
    {0x100000f7, 0x100000f7, RECORD, 1 * W, IconChanged, nullptr},
    {0x100000f2, 0x100000f2, ANY, 0, Book, nullptr},
    {AV_MSG_ITEM_PICKED_UP, AV_MSG_ITEM_PICKED_UP, VALUE, 0, nullptr, "the missions' item data"},
    {0x100000fb, 0x100000fb, ANY, 0, nullptr, "the salvage window"},
    {0x100000fc, 0x100000fc, ANY, 0, SalvageFinished, nullptr},
    {0x100000fe, 0x100000ff, ANY, 0, nullptr, "the item client's salvage"},
    {0x10000100, 0x10000100, RECORD, 2 * W, SalvageKit, nullptr},
    {0x10000101, 0x10000101, RECORD, 3 * W, SkillTome, nullptr},
    {0x10000104, 0x10000105, RECORD, 1 * W, IconRefresh, nullptr},
    {0x10000106, 0x10000106, RECORD, 2 * W, InspectionAnswered, nullptr},
    {0x10000107, 0x10000107, ANY, 0, UpgradeAnswered, nullptr},
    {0x10000108, 0x10000108, ANY, 0, UpgradeFinished, nullptr},
    {MSG_PLAYER_PARTY_CHANGED, MSG_PLAYER_PARTY_CHANGED, VALUE, 0, GmNotePartyChanged, nullptr, REG_PLAYING},
    {MSG_OBSERVED_PARTY_CHANGED, MSG_OBSERVED_PARTY_CHANGED, ANY, 0, ObservedPartyChanged, nullptr, REG_OBSERVING},
    {0x10000116, 0x10000116, RECORD, 1 * W, nullptr, "the party leader"},
    {0x10000117, 0x10000117, RECORD, sizeof(GmNotePartyError), PartyError, nullptr},
    {0x1000011c, 0x1000011c, RECORD, sizeof(GmNoteWordPointer), nullptr, "the hero commanders"},
    {0x1000011d, 0x1000011d, RECORD, 4 * W, HeroCommanderOpened, nullptr},
    {0x10000121, 0x10000121, RECORD, sizeof(PartyCliAddNote), GmNotePartyMemberAdded, nullptr},
    {0x10000128, 0x10000128, RECORD, 1 * W, PartySearchClosed, nullptr},
    {0x1000012d, 0x1000012d, ANY, 0, GmNotePartyRedirect, nullptr},
    {0x1000012e, 0x1000012e, RECORD, 1 * W, PartyWait, nullptr},
    {0x10000135, 0x10000135, VALUE, 0, SearchParty, nullptr},
    {0x10000138, 0x10000138, RECORD, sizeof(GmNoteWordsText), nullptr, "the party leader"},
    {PREF_MSG_FLAG_CHANGED, PREF_MSG_FLAG_CHANGED, RECORD, sizeof(PrefMsg), PrefFlagChanged, nullptr},
    {PREF_MSG_WINDOW_CHANGED, PREF_MSG_WINDOW_CHANGED, RECORD, sizeof(PrefMsg), WindowPrefChanged, nullptr},
    {0x10000149, 0x10000149, RECORD, 1 * W, nullptr, "the character client's challenges"},
    {0x10000150, 0x10000154, ANY, 0, QuestDone, nullptr},
    {0x10000158, 0x10000158, ANY, 0, Score, nullptr},
    {0x10000160, 0x10000160, RECORD, 2 * W, TradeStarted, nullptr},
    {UI_MSG_CUSTOMIZE_REQUEST, UI_MSG_CUSTOMIZE_REQUEST, ANSWER, sizeof(DlgCustomizeRequest), CustomizeAsked, nullptr},
    {0x1000016a, 0x1000016a, ANY, 0, ToggleTournaments, nullptr},
    {0x1000016b, 0x1000016b, ANY, 0, CreditsDialog, nullptr},
    {0x10000185, 0x10000185, VALUE, 0, NameHover, nullptr},
    {0x10000187, 0x10000187, VALUE, 0, TournamentStatus, nullptr},
    {0x1000018d, 0x1000018d, VALUE, 0, DeckBuilder, nullptr},
    {0x10000190, 0x10000190, ANY, 0, Dye, nullptr},
    {0x10000191, 0x10000191, ANY, 0, Examine, nullptr},
    {0x10000192, 0x10000192, ANY, 0, ExamineMode, nullptr},
    {0x10000196, 0x10000196, ANY, 0, Help, nullptr},
    {0x10000197, 0x10000199, VALUE, 0, nullptr, PART_102},
    {0x1000019b, 0x1000019b, ANSWER, 1 * W, SuppressAsked, nullptr},
    {0x1000019d, 0x1000019d, RECORD, 2 * W, ItemOnAgent, nullptr},
    {0x1000019e, 0x1000019e, RECORD, 4 * W, ItemMove, nullptr},
    {0x100001a0, 0x100001a0, VALUE, 0, TradeRequest, nullptr},
    {0x100001a1, 0x100001a1, RECORD, 4 * W, UpgradeApplied, nullptr},
    {0x100001a3, 0x100001a3, ANY, 0, PartyBattleChoose, nullptr},
    {0x100001a8, 0x100001a8, ANY, 0, PartySearch, nullptr},
    {0x100001aa, 0x100001aa, VALUE, 0, nullptr, PART_102},
    {0x100001ad, 0x100001ad, VALUE, 0, nullptr, PART_102},
    {0x100001af, 0x100001af, VALUE, 0, nullptr, PART_102},
    {0x100001b4, 0x100001b5, ANY, 0, nullptr, PART_102},
    {0x100001b6, 0x100001b6, RECORD, sizeof(GmTemplatesLoadCreate), TemplateLoad, nullptr},
    {0x100001b7, 0x100001b7, RECORD, W, TemplateManage, nullptr},
    {0x100001b8, 0x100001b8, RECORD, 2 * W, TemplateSave, nullptr},
    {GM_CHAT_MSG_TEMPLATE_LINK, GM_CHAT_MSG_TEMPLATE_LINK, RECORD, sizeof(GmChatTemplateLinkMsg), TemplateCode, nullptr},
    // Registered and not acted on.
    {0x10000091, 0x10000092, ANY, 0, Ignored, nullptr},
    {0x100000a2, 0x100000a2, ANY, 0, Ignored, nullptr},
    {0x100000fd, 0x100000fd, ANY, 0, Ignored, nullptr},
    {0x1000010a, 0x1000010a, ANY, 0, Ignored, nullptr},
    {0x1000012b, 0x1000012b, ANY, 0, Ignored, nullptr},
    {0x1000019f, 0x1000019f, ANY, 0, Ignored, nullptr},
};

// A plain walk through the table, which is not sorted by id. Null means that the view has nothing
// to do with the id.
const Row* Find(unsigned id) {
    for (const Row& row : ROWS)
        if (id >= row.first && id <= row.last)
            return &row;
    return nullptr;
}

// Tells the state at the moment of asking. GmViewRegisterBroadcasts uses it once per row, so a
// later change of the observer state does not by itself alter what is registered.
bool Wanted(const Row& row) {
    switch (row.registration) {
    case REG_ALWAYS: return true;
    case REG_PLAYING: return !MissionCliIsObserver();
    case REG_OBSERVING: return MissionCliIsObserver();
    case REG_SKILL_LOG: return (IGmView().flags & FLAG_SKILL_LOG) != 0;
    }
    // Reached only by a value outside the enumeration; such a row is not registered.
    return false;
}

}  // namespace

// Returns nothing, so an effect can log and leave in one return statement. GmViewNotify joins it
// with true by a comma, as a dropped notification still counts as handled.
void GmNoteDrop(const GmNote& note, const char* why) {
    LogPrintf(LOG_ERROR, "GmView: notification 0x%08x dropped: %s", note.id, why);
}

// Accepts 1 to 0xFFFFFF and logs the refusal itself. The id is combined with a child range into a
// window code, so 0x1000000 and above would not fit beside the range.
bool GmNoteAgentOk(const GmNote& note, uint32_t agent) {
    if (agent && agent < 0x1000000)
        return true;
    GmNoteDrop(note, "the agent id cannot name a window");
    return false;
}

// Logs each text once, however often its notification comes. The texts are compared by pointer and
// kept, so pass a literal or a constant, not a buffer. Once all 64 entries are taken, a new text
// passes without a log entry.
void GmNoteMissing(const char* what) {
    for (const char*& logged : s_logged) {
        if (logged == what)
            return;
        if (!logged) {
            logged = what;
            LogPrintf(LOG_INFO, "GmView: %s not in the program yet", what);
            return;
        }
    }
}

const GmViewNotifyHooks& GmNoteHooks() {
    return s_hooks;
}

FrameProc GmNoteProc(unsigned window) {
    // An index out of range gives null like an unset entry, so callers have a single case to test.
    return window < GMVIEW_PROCS ? s_procs[window] : nullptr;
}

uint32_t GmNoteMissionFlags() {
    // Without the hook no flag is set, so every test for a mission flag fails.
    return s_hooks.missionFlags ? s_hooks.missionFlags() : 0;
}

void GmViewSetNotifyProc(unsigned window, FrameProc proc) {
    // Writing past the table is stopped by the assertion, while reading in GmNoteProc just gives
    // null.
    ASSERT(window < GMVIEW_PROCS);
    s_procs[window] = proc;
}

// The structure is copied, so the caller's own need not live on. Null sets every hook back to
// empty.
void GmViewSetNotifyHooks(const GmViewNotifyHooks* hooks) {
    s_hooks = hooks ? *hooks : GmViewNotifyHooks{};
}

void GmViewRegisterBroadcasts(FrameId view) {
    // These go first and unconditionally; the table's rows follow, each asked through Wanted.
    for (unsigned msg : FRAME_BROADCASTS)
        FrameRegisterBroadcast(view, msg);
    for (const Row& row : ROWS)
        if (Wanted(row))
            for (unsigned id = row.first; id <= row.last; ++id)
                FrameRegisterBroadcast(view, id);
}

void GmViewSetSkillLog(FrameId view, bool on) {
    // Without a change nothing is done, so the ids are not registered or unregistered twice.
    if (on == ((IGmView().flags & FLAG_SKILL_LOG) != 0))
        return;
    // Wanted reads this flag too, so a view registered after this call gets the skill ids from the
    // table.
    SetFlag(FLAG_SKILL_LOG, on);
    // Starts one id before AV_MSG_SKILL_RELEASED, the same start that SkillEvent uses for its
    // verbs. The run has to match the skill row's range.
    for (unsigned id = AV_MSG_SKILL_RELEASED - 1; id <= AV_MSG_SKILL_USED; ++id)
        on ? FrameRegisterBroadcast(view, id) : FrameUnregisterBroadcast(view, id);
}

// True means that the id has a row, even if the payload was refused or no effect ran. False leaves
// the notification to the caller.
bool GmViewNotify(FrameId view, unsigned msgId, void* data, void* answer) {
    const Row* row = Find(msgId);
    if (!row)
        return false;
    // The length of the broadcast being delivered; 0 means that the parameter is no record. It is
    // read before any effect runs, as effects send broadcasts of their own.
    const unsigned bytes = FrameGetBroadcastBytes();
    GmNote note = {view, msgId, 0, nullptr, bytes, answer};
    switch (row->payload) {
    // With 0 bytes the parameter itself is the value; with 8 bytes the first 4 are; with 2 bytes
    // the notification is dropped.
    case VALUE:
        // A record in place of the value carries it as its first word.
        if (!bytes)
            note.value = (uintptr_t)data;
        else if (bytes >= W && data)
            note.value = *(const uint32_t*)data;
        else
            return GmNoteDrop(note, "the record is too short"), true;
        break;
    case RECORD:
        // The data is set in the note only after this test, so a RECORD effect may read up to the
        // row's length without a check of its own. A longer record is accepted.
        if (!data || bytes < row->bytes) {
            LogPrintf(LOG_ERROR, "GmView: notification 0x%08x dropped: a record of %u bytes, %u wanted", msgId, bytes,
                      row->bytes);
            return true;
        }
        note.data = data;
        break;
    // The address is passed on without a length check and may be null; an effect may hand it on
    // but should not read it.
    case ANY: note.data = data; break;
    case ANSWER:
        // The second parameter has precedence and is taken without a length check. Only when the
        // answer goes into the record itself must that be large enough, since the effect writes
        // there.
        if (!answer) {
            if (!data || bytes < row->bytes)
                return GmNoteDrop(note, "the answer has nowhere to go"), true;
            note.answer = data;
        }
        break;
    }
    if (row->effect)
        row->effect(note);
    else
        GmNoteMissing(row->waitsFor);
    return true;
}
