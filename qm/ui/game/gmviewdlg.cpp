// The floating dialogs' table and their opening, closing and memory.
#include "qm/ui/game/gmviewdlg.h"

#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/attributes/attributes.h"
#include "qm/ui/game/autotourn/autotourn.h"
#include "qm/ui/game/friends/friends.h"
#include "qm/ui/game/gmdye.h"
#include "qm/ui/game/gmhelpguide.h"
#include "qm/ui/game/gmmercenary.h"
#include "qm/ui/game/gmnpc.h"
#include "qm/ui/game/gmselectmission.h"
#include "qm/ui/game/gmstylist.h"
#include "qm/ui/game/gmvote.h"
#include "qm/ui/game/gmviewdlgtest.h"
#include "qm/ui/game/gmviewint.h"
#include "qm/ui/game/guild/guild.h"
#include "qm/ui/game/inventory/inventory.h"
#include "qm/ui/game/mapwindow/gmmapwindow.h"
#include "qm/ui/game/observe/observe.h"
#include "qm/ui/game/party/party.h"
#include "qm/ui/game/pvpitem/pvpitem.h"
#include "qm/ui/game/quest/quest.h"
#include "qm/ui/game/feat/featboard.h"
#include "qm/ui/game/templates/templates.h"
#include "qm/ui/game/trade/trade.h"
#include "qm/ui/game/vendor/vendor.h"
#include "qm/ui/uiwindow.h"

namespace {

// Opens, closes, toggles and restores the view's floating dialogs from one constant table indexed
// by dialog number. The same number plus GM_VIEW_CHILD_DIALOG_FIRST is the dialog's child code, so
// the rows must stand in the order of the DLG_ values. Toggling, restoring, announcements and
// close queries all lead to GmViewOpenDialog, which stores the remembered open state and makes or
// destroys the window. The hooks and the test procedures are file-level and outlast a view unless
// they are reset.
const GmFloatingDialog s_floatingDialogs[] = {
    {GmAgentCommanderProc, L"AgentCommander0", 99, 0x20, 1, UI_TEXT_NONE, 220, GM_START_MENU_NONE, 51},  // DLG_AGENT_COMMANDER0 (GmAgentCommanderProc)
    {GmAgentCommanderProc, L"AgentCommander1", 99, 0x20, 1, UI_TEXT_NONE, 221, GM_START_MENU_NONE, 52},  // DLG_AGENT_COMMANDER1 (GmAgentCommanderProc)
    {GmAgentCommanderProc, L"AgentCommander2", 99, 0x20, 1, UI_TEXT_NONE, 222, GM_START_MENU_NONE, 53},  // DLG_AGENT_COMMANDER2 (GmAgentCommanderProc)
    {GmAgentCommanderProc, L"AgentCommander3", 99, 0x20, 1, UI_TEXT_NONE, 294, GM_START_MENU_NONE, 94},  // DLG_AGENT_COMMANDER3 (GmAgentCommanderProc)
    {GmAgentCommanderProc, L"AgentCommander4", 99, 0x20, 1, UI_TEXT_NONE, 295, GM_START_MENU_NONE, 95},  // DLG_AGENT_COMMANDER4 (GmAgentCommanderProc)
    {GmAgentCommanderProc, L"AgentCommander5", 99, 0x20, 1, UI_TEXT_NONE, 296, GM_START_MENU_NONE, 96},  // DLG_AGENT_COMMANDER5 (GmAgentCommanderProc)
    {GmAgentCommanderProc, L"AgentCommander6", 99, 0x20, 1, UI_TEXT_NONE, 297, GM_START_MENU_NONE, 97},  // DLG_AGENT_COMMANDER6 (GmAgentCommanderProc)
    {GmAnnouncementProc, L"Announcement", 89, 0x20, 0, 823, UI_KEY_NONE, GM_START_MENU_NONE, UI_WINDOW_NO_PREF},  // DLG_ANNOUNCEMENT
    {GmAttributesProc, L"Attributes", 89, 0x20, 1, 706, 138, 1, 54},  // DLG_ATTRIBUTES
    {GmAutoTournProc, L"AutoTourn", 89, 0x20, 0, UI_TEXT_NONE, UI_KEY_NONE, GM_START_MENU_NONE, 55},  // DLG_AUTO_TOURN
    {GmDeckBuilderProc, L"DeckBuilder", 89, 0x20, 1, UI_TEXT_NONE, 143, 2, 56},  // DLG_DECK_BUILDER
    {GmDyeProc, L"Dye", 89, 0x20, 0, 56399, UI_KEY_NONE, GM_START_MENU_NONE, 57},  // DLG_DYE (GmDyeProc)
    {GmFeatBoardProc, L"FeatBoard", 89, 0x20, 0, UI_TEXT_NONE, UI_KEY_NONE, GM_START_MENU_NONE, UI_WINDOW_NO_PREF},  // DLG_FEAT_BOARD (GmFeatBoardProc)
    {GmFriendsProc, L"Friends", 89, 0x20, 1, 1343, 185, 4, 58},  // DLG_FRIENDS
    {GmGuildProc, L"Guild", 89, 0x20, 1, 1344, 186, 5, 59},  // DLG_GUILD
    {GmHairStyleProc, L"HairStyle", 65, 0x20, 0, 84433, UI_KEY_NONE, GM_START_MENU_NONE, 60},  // DLG_HAIR_STYLE (GmHairStyleProc)
    {GmHelpGuideProc, L"HelpGuide", 89, 0x20, 1, 69097, 228, 6, 61},  // DLG_HELP_GUIDE
    {GmInventoryProc, L"Inventory", 65, 0x20, 1, UI_TEXT_NONE, 139, 7, 62},  // DLG_INVENTORY (GmInventoryProc)
    {GmInvAccountProc, L"InvAccount", 65, 0x20, 0, 795, UI_KEY_NONE, GM_START_MENU_NONE, 63},  // DLG_INV_ACCOUNT (GmInvAccountProc)
    {GmInvAggregateProc, L"InvAggregate", 89, 0x20, 1, 843, 184, 0, 64},  // DLG_INV_AGGREGATE (GmInvAggregateProc)
    {GmInvAuxiliaryProc, L"InvAuxiliary", 65, 0x0, 32, 802, UI_KEY_NONE, GM_START_MENU_NONE, 65},  // DLG_INV_AUXILIARY (GmInvAuxiliaryProc)
    {GmInvEquipSetProc, L"InvEquipSet", 65, 0x20, 0, 1161, UI_KEY_NONE, GM_START_MENU_NONE, UI_WINDOW_NO_PREF},  // DLG_INV_EQUIP_SET (GmInvEquipSetProc)
    {GmInvUpgradeProc, L"InvUpgrade", 65, 0x30, 0, 39909, UI_KEY_NONE, GM_START_MENU_NONE, 91},  // DLG_INV_UPGRADE (GmInvUpgradeProc)
    {GmMapWindowProc, L"MapWindow", 89, 0x20, 1, UI_TEXT_NONE, 182, 9, 66},  // DLG_MAP_WINDOW
    {GmMercenaryRosterProc, L"MercenaryRoster", 65, 0x20, 0, 93655, UI_KEY_NONE, GM_START_MENU_NONE, UI_WINDOW_NO_PREF},  // DLG_MERCENARY_ROSTER (GmMercenaryRosterProc)
    {GmNpcInteractProc, L"NPCInteract", 1, 0x20, 0, UI_TEXT_NONE, UI_KEY_NONE, GM_START_MENU_NONE, UI_WINDOW_NO_PREF},  // DLG_NPC_INTERACT (GmNpcInteractProc)
    {GmObserveSelectProc, L"ObserveSelect", 89, 0x20, 1, 827, 194, 10, 68},  // DLG_OBSERVE_SELECT (GmObserveSelectProc)
    {GmPartyBattleProc, L"PartyBattle", 89, 0x20, 0, UI_TEXT_NONE, UI_KEY_NONE, GM_START_MENU_NONE, 71},  // DLG_PARTY_BATTLE
    {GmPartyMinionsProc, L"PartyMinions", 89, 0x20, 3, 88052, 253, GM_START_MENU_NONE, 93},  // DLG_PARTY_MINIONS (GmPartyMinionsProc)
    {GmPartySearchProc, L"PartySearch", 89, 0x20, 1, 52266, 191, 14, 73},  // DLG_PARTY_SEARCH
    {GmPetCommanderProc, L"PetCommanderPlayer", 99, 0x20, 0, UI_TEXT_NONE, 223, GM_START_MENU_NONE, 74},  // DLG_PET_COMMANDER_PLAYER (GmPetCommanderProc)
    {GmPetCommanderProc, L"PetCommanderHero0", 99, 0x20, 0, UI_TEXT_NONE, 224, GM_START_MENU_NONE, 75},  // DLG_PET_COMMANDER_HERO0 (GmPetCommanderProc)
    {GmPetCommanderProc, L"PetCommanderHero1", 99, 0x20, 0, UI_TEXT_NONE, 225, GM_START_MENU_NONE, 76},  // DLG_PET_COMMANDER_HERO1 (GmPetCommanderProc)
    {GmPetCommanderProc, L"PetCommanderHero2", 99, 0x20, 0, UI_TEXT_NONE, 226, GM_START_MENU_NONE, 77},  // DLG_PET_COMMANDER_HERO2 (GmPetCommanderProc)
    {GmPetCommanderProc, L"PetCommanderHero3", 99, 0x20, 0, UI_TEXT_NONE, 254, GM_START_MENU_NONE, 98},  // DLG_PET_COMMANDER_HERO3 (GmPetCommanderProc)
    {GmPetCommanderProc, L"PetCommanderHero4", 99, 0x20, 0, UI_TEXT_NONE, 255, GM_START_MENU_NONE, 99},  // DLG_PET_COMMANDER_HERO4 (GmPetCommanderProc)
    {GmPetCommanderProc, L"PetCommanderHero5", 99, 0x20, 0, UI_TEXT_NONE, 256, GM_START_MENU_NONE, 100},  // DLG_PET_COMMANDER_HERO5 (GmPetCommanderProc)
    {GmPetCommanderProc, L"PetCommanderHero6", 99, 0x20, 0, UI_TEXT_NONE, 257, GM_START_MENU_NONE, 101},  // DLG_PET_COMMANDER_HERO6 (GmPetCommanderProc)
    {GmPvpItemCreateProc, L"PvpItemCreate", 89, 0x20, 0, 50515, 218, GM_START_MENU_NONE, 78},  // DLG_PVP_ITEM_CREATE (GmPvpItemCreateProc)
    {GmQuestProc, L"Quest", 89, 0x20, 1, 1116, 142, 15, 79},  // DLG_QUEST
    {GmSalvageProc, L"Salvage", 65, 0x30, 0, 38526, UI_KEY_NONE, GM_START_MENU_NONE, 80},  // DLG_SALVAGE (GmSalvageProc)
    {nullptr, L"ScoreChart", 89, 0x20, 1, 1151, 189, 16, 81},  // DLG_SCORE_CHART (GmScoreChartProc)
    {GmSelectMissionProc, L"SelectMission", 89, 0x20, 0, 836, UI_KEY_NONE, GM_START_MENU_NONE, 83},  // DLG_SELECT_MISSION
    {GmSkillCaptureProc, L"DlgSkillCapture", 89, 0x20, 0, 860, UI_KEY_NONE, GM_START_MENU_NONE, UI_WINDOW_NO_PREF},  // DLG_SKILL_CAPTURE (GmSkillCaptureProc)
    {GmSkillPlaceProc, L"DlgSkillPlace", 1, 0x20, 0, UI_TEXT_NONE, UI_KEY_NONE, GM_START_MENU_NONE, UI_WINDOW_NO_PREF},  // DLG_SKILL_PLACE (GmSkillPlaceProc)
    {GmSkillTomeProc, L"SkillTome", 89, 0x20, 0, UI_TEXT_NONE, UI_KEY_NONE, GM_START_MENU_NONE, 84},  // DLG_SKILL_TOME (GmSkillTomeProc)
    {GmTemplatesCodeProc, L"TempltCodeEquip", 65, 0x20, 0, 50525, 209, GM_START_MENU_NONE, UI_WINDOW_NO_PREF},  // DLG_TEMPLATES_CODE_EQUIP (GmTemplatesCodeProc)
    {GmTemplatesCodeProc, L"TempltCodeSkill", 65, 0x20, 0, 50526, 210, GM_START_MENU_NONE, UI_WINDOW_NO_PREF},  // DLG_TEMPLATES_CODE_SKILL (GmTemplatesCodeProc)
    {GmTemplatesLoadProc, L"TempltLoadEquip", 89, 0x20, 0, 50525, 209, GM_START_MENU_NONE, 85},  // DLG_TEMPLATES_LOAD_EQUIP (GmTemplatesLoadProc)
    {GmTemplatesLoadProc, L"TempltLoadSkill", 89, 0x20, 0, 50526, 210, GM_START_MENU_NONE, 85},  // DLG_TEMPLATES_LOAD_SKILL (GmTemplatesLoadProc)
    {GmTemplatesManageProc, L"TempltManage", 89, 0x20, 0, 54203, 211, GM_START_MENU_NONE, 87},  // DLG_TEMPLATES_MANAGE (GmTemplatesManageProc)
    {GmTemplatesSaveProc, L"TempltSaveEquip", 89, 0x20, 0, 50530, 212, GM_START_MENU_NONE, 88},  // DLG_TEMPLATES_SAVE_EQUIP (GmTemplatesSaveProc)
    {GmTemplatesSaveProc, L"TempltSaveSkill", 89, 0x20, 0, 50531, 213, GM_START_MENU_NONE, 89},  // DLG_TEMPLATES_SAVE_SKILL (GmTemplatesSaveProc)
    {GmTradeProc, L"DlgTrade", 65, 0x20, 0, UI_TEXT_NONE, UI_KEY_NONE, GM_START_MENU_NONE, 90},  // DLG_TRADE (GmTradeProc)
    {GmVendorProc, L"Vendor", 89, 0x20, 0, UI_TEXT_NONE, UI_KEY_NONE, GM_START_MENU_NONE, UI_WINDOW_NO_PREF},  // DLG_VENDOR (GmVendorProc)
    {GmVendorProc, L"NPCInteract", 65, 0x20, 0, UI_TEXT_NONE, UI_KEY_NONE, GM_START_MENU_NONE, UI_WINDOW_NO_PREF},  // DLG_VENDOR_NPC_INTERACT (GmVendorProc)
    {GmVoteProc, L"Vote", 0, 0x30, 0, UI_TEXT_NONE, UI_KEY_NONE, GM_START_MENU_NONE, UI_WINDOW_NO_PREF},  // DLG_VOTE
};
// Checks only the number of rows, not their order: two swapped rows still compile, and each number
// then opens the other's window.
static_assert(std::size(s_floatingDialogs) == DLG_COUNT);
// Keeps the last dialog's child code below 134, where the directly mapped controls end and where
// ChildCode asserts.
static_assert(GM_VIEW_CHILD_DIALOG_FIRST + DLG_COUNT <= CONTROL_DIRECTLY_MAPPED_TERM);

// Turns a template dialog's index, 0 to 6, into its dialog number: index 0 is the equipment code
// dialog, index 4 the manager. The order is part of the interface of GmViewTemplateDialog.
const unsigned templateToDialogMap[] = {DLG_TEMPLATES_CODE_EQUIP, DLG_TEMPLATES_CODE_SKILL, DLG_TEMPLATES_LOAD_EQUIP,
                                        DLG_TEMPLATES_LOAD_SKILL, DLG_TEMPLATES_MANAGE,     DLG_TEMPLATES_SAVE_EQUIP,
                                        DLG_TEMPLATES_SAVE_SKILL};

const wchar_t* const DIALOG_FORM = L"GmView-Dialog";

// A copy of the caller's hooks. Either member may be null, which stands for its default: no dialog
// starts hidden, every start menu item is enabled.
GmViewDialogHooks s_hooks;
// Procedures that replace the table's, by dialog number; null leaves the row's own in force.
FrameProc s_testProcs[DLG_COUNT];

// The replacement wins over the row, so a test can give a window to a row whose procedure is null,
// such as ScoreChart. The number is not checked here; GmViewOpenDialog calls Row before this.
FrameProc ProcOf(unsigned dialog) {
    return s_testProcs[dialog] ? s_testProcs[dialog] : s_floatingDialogs[dialog].proc;
}

// The one range check for dialog numbers. Functions that index another array or compute a child
// code call it first, even when they do not need the row.
const GmFloatingDialog& Row(unsigned dialog) {
    ASSERT_TEXT(dialog < std::size(s_floatingDialogs), "dialog < arrsize(s_floatingDialogs)");
    return s_floatingDialogs[dialog];
}

// GmViewDialogsChildNotify reverses this sum to get from a child code back to the dialog number.
unsigned ChildCode(unsigned dialog) {
    const unsigned controlCode = GM_VIEW_CHILD_DIALOG_FIRST + dialog;
    ASSERT_TEXT(controlCode < CONTROL_DIRECTLY_MAPPED_TERM, "controlCode < CONTROL_DIRECTLY_MAPPED_TERM");
    return controlCode;
}

// Without a hook every item counts as enabled. The game view installs its hooks with this one
// null, so there the start menu does not keep a dialog from being restored.
bool ItemEnabled(unsigned item) {
    return !s_hooks.isStartMenuItemEnabled || s_hooks.isStartMenuItemEnabled(item);
}

}  // namespace

void GmViewDialogsTestSetProc(unsigned dialog, FrameProc proc) {
    // Called for its range check alone, before the number indexes s_testProcs.
    Row(dialog);
    // Takes effect at the next creation; a window that is already open keeps the procedure it was
    // made with. Null brings back the table's.
    s_testProcs[dialog] = proc;
}

const GmFloatingDialog& GmViewGetDialogInfo(unsigned dialog) {
    return Row(dialog);
}

void GmViewDialogsSetHooks(const GmViewDialogHooks* hooks) {
    // The struct is copied, so the caller's need not outlive the call. Null clears both hooks,
    // which the view does when it is destroyed.
    s_hooks = hooks ? *hooks : GmViewDialogHooks{};
}

// Gives 0 when the dialog is not open. A dialog that exists but is hidden still counts as open,
// here and for the callers that test this result.
FrameId DialogGetFrame(FrameId view, unsigned dialog) {
    Row(dialog);
    return FrameGetChild(view, ChildCode(dialog));
}

// Returns the dialog's frame, or 0 after a close or when there is no window to open. The range
// check comes first, since ProcOf indexes with the number unchecked.
FrameId GmViewOpenDialog(FrameId view, unsigned dialog, bool open, uintptr_t createParam) {
    const GmFloatingDialog& row = Row(dialog);
    const FrameProc proc = ProcOf(dialog);
    // Only opening needs a procedure; a close goes on without one. The test stands before the
    // preference is written, so a failed open does not change what is remembered.
    if (open && !proc) {
        // The open state stays as stored, for when the window arrives.
        LogPrintf(LOG_WARNING, L"GmView: dialog %u (%s) has no window yet; nothing opened", dialog, row.name);
        return 0;
    }
    // Written before looking at the window, so the wish is stored even if nothing changes on
    // screen, as when a closed dialog is closed again. Both the flag and a preference are needed:
    // Announcement has no preference and is never remembered.
    if ((row.flags & GM_DLG_REMEMBER_OPEN) && row.windowPref != UI_WINDOW_NO_PREF)
        PrefSetWindowVisible(row.windowPref, open);
    const unsigned code = ChildCode(dialog);
    FrameId frame = FrameGetChild(view, code);
    // Closing a dialog that is not open is no error and does nothing more.
    if (!open) {
        if (frame)
            FrameDestroy(frame);
        return 0;
    }
    if (frame) {
        // With no parameter an open dialog is just activated and keeps its content. A parameter is
        // handed over only at creation, so a new one means destroying the window and making it
        // again.
        if (!createParam) {
            FrameActivate(frame);
            return frame;
        }
        FrameDestroy(frame);
    }
    // Uses proc, not row.proc, so that a test procedure is honoured. The title and the key command
    // are the pair that GmViewDialogsKeyRemap later sets again.
    const UiWindowDef def = {proc,           row.name,       row.classParam, row.style,
                             row.title,      row.keyCommand, row.windowPref, DIALOG_FORM};
    // Asked once, at creation: a dialog opened during a cinematic starts hidden. Without the hook
    // it starts shown.
    const bool hidden = s_hooks.isChildHidden && s_hooks.isChildHidden(view, code);
    return UiWindowCreate(view, code, def, createParam, hidden);
}

// Whether the frame exists decides the direction, so toggling a hidden dialog closes it. The
// parameter matters only when this opens the dialog.
FrameId GmViewToggleDialog(FrameId view, unsigned dialog, uintptr_t createParam) {
    return GmViewOpenDialog(view, dialog, !DialogGetFrame(view, dialog), createParam);
}

void GmViewCloseAllDialogs(FrameId view) {
    for (unsigned dialog = 0; dialog < DLG_COUNT; ++dialog) {
        // The trade window is the one dialog left open by this.
        if (dialog == DLG_TRADE)
            continue;
        // Closes the frame instead of going through GmViewOpenDialog, so this loop does not itself
        // write the remembered state; GmViewDialogsChildNotify does that when a close query
        // reaches it.
        if (const FrameId frame = DialogGetFrame(view, dialog))
            FrameClose(frame);
    }
    // Sent after the loop, and even if no dialog was open; it is skipped only when the view has no
    // chat child.
    if (const FrameId chat = FrameGetChild(view, GM_VIEW_CHILD_CHAT))
        FrameSendMsg(chat, GM_CHAT_MSG_DIALOGS_CLOSED, nullptr, nullptr);
}

// Called while the view is being made, once the hooks are set, so that restored dialogs can start
// hidden.
void GmViewReopenDialogs(FrameId view) {
    for (unsigned dialog = 0; dialog < DLG_COUNT; ++dialog) {
        const GmFloatingDialog& row = s_floatingDialogs[dialog];
        // A dialog is a candidate only if it is remembered, has a preference to remember it in,
        // and was stored as open.
        if (!(row.flags & GM_DLG_REMEMBER_OPEN) || row.windowPref == UI_WINDOW_NO_PREF ||
            !PrefWindowIsVisible(row.windowPref))
            continue;
        // A dialog with a start menu item follows that item: Attributes asks for item 1. One
        // without an item, such as AgentCommander0, comes back only if its row has
        // GM_DLG_REOPEN_WITHOUT_ITEM.
        const bool allowed = row.startMenuItem != GM_START_MENU_NONE ? ItemEnabled(row.startMenuItem)
                                                                     : (row.flags & GM_DLG_REOPEN_WITHOUT_ITEM) != 0;
        // A dialog that is not allowed now keeps its stored open state, because nothing is written
        // for it, and can return when a later view is made.
        if (allowed)
            GmViewOpenDialog(view, dialog, true, 0);
    }
}

// The caption is built from the title and the key command, so a changed key makes it stale. Only
// open dialogs need this; others get both when they are created.
void GmViewDialogsKeyRemap(FrameId view) {
    for (unsigned dialog = 0; dialog < DLG_COUNT; ++dialog) {
        if (const FrameId frame = DialogGetFrame(view, dialog))
            UiWindowSetCaption(frame, s_floatingDialogs[dialog].title, s_floatingDialogs[dialog].keyCommand);
    }
}

// Returns true only for a close query from one of the dialogs. On false GmViewProc offers the
// notification to its next handler, so other notifications from dialogs are passed on.
bool GmViewDialogsChildNotify(FrameId view, const FrameMsgNotify& notify) {
    const unsigned code = notify.childId;
    // The upper bound is exclusive: the code just past the last dialog belongs to another control.
    if (code < GM_VIEW_CHILD_DIALOG_FIRST || code >= GM_VIEW_CHILD_DIALOG_FIRST + DLG_COUNT)
        return false;
    if (notify.notifyId != FRAME_NOTIFY_CLOSE_QUERY)
        return false;
    // Closes through GmViewOpenDialog, so a remembered dialog that the player closes is also
    // stored as closed.
    GmViewOpenDialog(view, code - GM_VIEW_CHILD_DIALOG_FIRST, false, 0);
    return true;
}

// The index is a position in templateToDialogMap, not a dialog number; the result is what the
// other functions here take.
unsigned GmViewTemplateDialog(unsigned index) {
    ASSERT_TEXT(index < std::size(templateToDialogMap), "templatesDialog < arrsize(templateToDialogMap)");
    return templateToDialogMap[index];
}

bool GmViewIsTemplateDialogShown(unsigned index) {
    const FrameId view = IGmView().frame;
    // Between views the frame is 0 and the answer is false without a lookup. A dialog that exists
    // but is hidden also gives true.
    return view && DialogGetFrame(view, GmViewTemplateDialog(index)) != 0;
}

// The text's address itself is the create parameter, so the text must stay valid at least until
// this returns.
void GmViewShowAnnouncement(FrameId view, const wchar_t codedText[]) {
    ASSERT_TEXT(codedText, "msg.createParam");
    // A new announcement replaces the one on screen instead of joining it.
    if (const FrameId old = DialogGetFrame(view, DLG_ANNOUNCEMENT))
        FrameDestroy(old);
    // Logged only when a frame was really made; GmViewOpenDialog gives 0 if it opened nothing.
    if (GmViewOpenDialog(view, DLG_ANNOUNCEMENT, true, (uintptr_t)codedText))
        LogPrintf(LOG_INFO, "GmView: announcement shown");
}
