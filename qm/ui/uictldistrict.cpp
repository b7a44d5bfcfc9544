// The district selector. The compact control keeps the owner's district (R)
// and the one its list shows (S); wait bits disable the list while counts,
// a travel answer, the dialog or the confirmation box are awaited. Counts
// that are asked for but never arrive end the wait after the time a request
// stays pending, so that the list cannot stay disabled for good.
#include "qm/ui/uictldistrict.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctldroplist.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "net/gamelib/gamelib.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uimsgdlg.h"
#include "qm/ui/ui.h"
#include "qm/ui/uidistrict.h"
#include "qm/ui/uiint.h"
#include "qm/ui/uilang.h"

namespace {

// Languages at or past this bound are never looked up in the district counts; such a key lists as
// a single district.
const unsigned LANGUAGES_COUNTED = DISTRICT_COUNT_LANGUAGES;  // 0-10: the languages districts have
const float POPUP_HEIGHT = 150;
const unsigned MISSION_TYPE_INTERNATIONAL_ONLY = 19;
const unsigned WAIT_TIMER = 0;
const float WAIT_SECONDS = 31;  // a request unanswered this long is no longer pending
// The highest district number an entry's data word holds (12 bits).
const unsigned INSTANCE_MAX = 0xFFF;

enum : unsigned {
    STR_ANY_DISTRICT = 68155,
    STR_DISTRICT_NUMBER = 68157,
    STR_ENTRY = 68159,
    STR_DISTRICT_NAME = 68160,
    STR_OPEN_DIALOG = 68165,
    STR_REGION_OUTPOSTS = 3,
    STR_CANCEL = 24,
    STR_YES = 25,
    STR_NO = 26,
    STR_OK = 35,
    STR_TRAVEL = 687,
    STR_CONFIRM_TRAVEL = 1144,
};

// --- regions, territories and languages

const int NOT_SHOWN = -2;  // the region name alone
// The district's language is shown as it is, instead of one fixed for the territory.
const int OWN_LANGUAGE = -1;

// Ties a territory to the region it is listed under and to the language shown for it, which can
// differ from the language its districts are kept by.
struct TerritoryRow {
    int territory;
    unsigned region;
    int shownLanguage;
};
// Territories 1, 3 and 4 share region 3 and differ by their fixed languages 1, 6 and 8, so region
// and shown language together lead back to one territory. TerritoryOf is the reverse of this table
// and must change with it.
const TerritoryRow TERRITORY_ROWS[] = {{0, 0, OWN_LANGUAGE}, {1, 3, 1}, {2, 4, OWN_LANGUAGE}, {3, 3, 6},
                                       {4, 3, 8},           {5, 2, 7}, {6, 1, 7},           {-2, 5, NOT_SHOWN}};
// Indexed by region. Regions 1, 2 and 3 share one text, so the region number kept as item data
// tells their entries apart, not the caption.
const unsigned REGION_NAMES[UI_DISTRICT_REGIONS] = {68161, 68162, 68162, 68162, 68163, 68164};
// The order in which the dialog lists the regions; it must name each region once, or that region
// could not be chosen.
const unsigned REGION_ORDER[] = {0, 4, 3, 1, 2, 5};
// The order in which Rebuild looks for another district to offer. The order affects how soon the
// search ends, not its answer.
const int TERRITORY_WALK[] = {0, 2, 1, 4, 3, 6, 5, -2};

// An unknown territory asserts and falls back to the first row, so the reference returned is valid
// either way. Where a territory may be unknown, ask IsKnownTerritory first, as FillRegions does.
const TerritoryRow& RowOf(int territory) {
    for (const TerritoryRow& row : TERRITORY_ROWS) {
        if (row.territory == territory)
            return row;
    }
    ASSERT_TEXT(false, "No valid case for switch variable 'territory'");
    return TERRITORY_ROWS[0];
}

bool IsKnownTerritory(int territory) {
    for (const TerritoryRow& row : TERRITORY_ROWS) {
        if (row.territory == territory)
            return true;
    }
    return false;
}

// Turns a district's language into the one shown for it. Territory 3 gives 6 whatever language
// comes in, while territory 0 with language 2 gives 2. The international row gives NOT_SHOWN,
// which is no language.
int ShownLanguage(int territory, unsigned ownLanguage) {
    const int shown = RowOf(territory).shownLanguage;
    return shown == OWN_LANGUAGE ? (int)ownLanguage : shown;
}

// Finds the territory behind a region and a shown language. Language decides in region 3 alone: 6
// leads to territory 3, and 0 leads to none, which is UI_TERRITORIES. Elsewhere it is ignored but
// must still be in range, so an empty language list yields no territory.
int TerritoryOf(unsigned region, unsigned language) {
    if (region >= UI_DISTRICT_REGIONS || language >= UI_DISTRICT_LANGUAGES)
        return UI_TERRITORIES;
    switch (region) {
    case 0: return 0;
    case 1: return 6;
    case 2: return 5;
    case 3: return language == 1 ? 1 : language == 6 ? 3 : language == 8 ? 4 : UI_TERRITORIES;
    case 4: return 2;
    default: return UI_TERRITORY_INTERNATIONAL;
    }
}

// Turns the shown language back into one the territory's districts use. Missing choices are caught
// first, so the "none" values pass through and do not reach the game library.
unsigned DistrictLanguage(int territory, unsigned language) {
    if (territory == UI_TERRITORIES || language >= UI_DISTRICT_LANGUAGES)
        return UI_DISTRICT_LANGUAGES;
    return GameTerritoryValidateDistrictLanguage(territory, language);
}

// A territory can be chosen when it is in the same group as the account's own territory, not the
// one the player is in at the moment.
bool IsOpen(int territory) {
    return GameTerritoryIsSameGroup(NetCliGetAccountTerritory(), territory);
}

const unsigned* LanguagesOf(int territory, unsigned* count) {
    return GameTerritoryGetDistrictLanguages(territory, count);
}

unsigned LanguageNameId(int language) {
    return UI_HOOK_OR(UI_TEXT_NONE, languageNameTextId, (unsigned)language);
}

const wchar_t* DistrictName(int territory, unsigned language) {
    const TerritoryRow& row = RowOf(territory);
    const wchar_t* region = TextEncodeId(REGION_NAMES[row.region]);
    // Must come before the language lookup, since NOT_SHOWN would otherwise be used as a language
    // number.
    if (row.shownLanguage == NOT_SHOWN)
        return region;
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, region},
                                {TEXT_PARAM_SEGMENT1 + 1, 0, TextEncodeId(LanguageNameId(ShownLanguage(territory, language)))},
                                {}};
    return TextEncodeParams(STR_DISTRICT_NAME, params);
}

// Districts of the key, as many as the counts tell (1 without counts). The
// counts come from the server: no more than an entry can number.
unsigned InstanceCount(unsigned mission, int territory, unsigned language) {
    // The language is checked before the query, and so is whether any counts are known for the
    // mission and territory.
    if (mission == UI_MISSIONS || language >= LANGUAGES_COUNTED || !DistrictCountsGetState(mission, territory))
        return 1;
    const unsigned count = DistrictCountsQuery(mission, territory, language);
    // A larger number would lose its upper bits when packed into an entry: 4097 & 0xFFF is 1, so
    // the entry would stand for district 1.
    if (count > INSTANCE_MAX) {
        LogPrintf(LOG_WARNING, "UiDistrict: %u districts counted, %u listed", count, INSTANCE_MAX);
        return INSTANCE_MAX;
    }
    // A known count of zero still lists district 1, so callers can rely on at least one.
    return count ? count : 1;
}

// A district whose language has no districts in known counts goes to any district.
UiDistrict WithInstanceRule(UiDistrict d) {
    // Counts must be known and zero for the number to be dropped. Without counts the number asked
    // for is kept, since nothing speaks against it.
    if (d.mission != UI_MISSIONS && d.language < LANGUAGES_COUNTED && DistrictCountsGetState(d.mission, d.territory) &&
        !DistrictCountsQuery(d.mission, d.territory, d.language))
        d.instance = 0;
    return d;
}

// --- drop lists

FrameId Child(FrameId frameId, unsigned code) {
    const FrameId child = FrameGetChild(frameId, code);
    ASSERT_TEXT(child, "droplistFrameId");
    return child;
}

// The last entry with this data, or -1.
unsigned FindData(FrameId list, uint32_t data) {
    // The test comes before the decrement, so an empty list skips the loop and the unsigned index
    // does not wrap inside it.
    for (unsigned i = CtlDropListGetCount(list); i--;) {
        if (CtlDropListGetItemData(list, i) == data)
            return i;
    }
    return CTL_DROPLIST_INDEX_NULL;
}

// Leaves the selection as it was when no entry holds the data, so callers can fall back to another
// entry.
bool SelectData(FrameId list, uint32_t data) {
    const unsigned index = FindData(list, data);
    if (index == CTL_DROPLIST_INDEX_NULL)
        return false;
    CtlDropListSetSelection(list, index);
    return true;
}

// The caller names the value for "nothing selected", because 0 is valid data in these lists:
// region 0, language 0 and "any district" all use it.
uint32_t SelectedData(FrameId list, uint32_t none) {
    const unsigned index = CtlDropListGetSelection(list);
    return index == CTL_DROPLIST_INDEX_NULL ? none : CtlDropListGetItemData(list, index);
}

FrameId CreateDropList(FrameId parent, unsigned code) {
    const FrameId list = FrameCreate(parent, 0x300, code, CtlDropListProc, 0);
    CtlDropListSetListHeight(list, POPUP_HEIGHT);
    return list;
}

// The caption travels as the creation parameter, and the UI's button class is pushed on top of the
// plain button for its look and least width.
FrameId CreateButton(FrameId parent, unsigned styles, unsigned code, unsigned textId) {
    const FrameId button = FrameCreate(parent, styles, code, CtlBtnProc, (uintptr_t)TextEncodeId(textId));
    FramePushClass(button, UiCtlBtnProc, UI_BTN_MIN_WIDTH_100);
    return button;
}

// --- the compact control

enum : unsigned {
    // These are bit numbers, not masks: SetWait shifts 1 by them, so WAIT_CONFIRM stands for the
    // value 8. WAIT_TYPES is their count and bounds the argument.
    WAIT_COUNTS = 0,
    WAIT_TRAVEL = 1,
    WAIT_DIALOG = 2,
    WAIT_CONFIRM = 3,
    WAIT_TYPES = 4,
};

// Each field holds its "none" value. Rebuild tests the mission alone to tell whether a district
// has been shown yet.
const UiDistrict NO_DISTRICT = {UI_MISSIONS, UI_TERRITORIES, UI_DISTRICT_LANGUAGES, UI_DISTRICT_INSTANCE_NONE};

// State of one compact control. It is allocated on create, kept in the frame's parameter slot and
// deleted on destroy.
struct Compact {
    FrameId frameId;
    // What the owner last set. Choices made in the list or the dialog leave it alone, so it is the
    // district to go back to on cancel, "no" or failed travel.
    UiDistrict requested;
    // What the list displays, changed in Show alone. It can run ahead of the requested district
    // while a choice is being made.
    UiDistrict shown;
    // One bit for each wait type. Change it through SetWait, which keeps the list's enabled state
    // in step.
    unsigned waitFlags;
};

FrameId List(const Compact& c) {
    return Child(c.frameId, UI_DISTRICT_CHILD_LIST);
}

// The list takes input when the control itself is enabled and no wait is pending. Both are read
// afresh, so calling this once too often does no harm.
void UpdateEnabled(const Compact& c) {
    FrameEnable(List(c), FrameIsEnabled(c.frameId) && !c.waitFlags);
}

// Waits can overlap, so each has its own bit, and the list comes back when the last one ends.
void SetWait(Compact* c, unsigned waitType, bool set) {
    ASSERT_TEXT(waitType < WAIT_TYPES, "waitType < WAIT_TYPES");
    const unsigned before = c->waitFlags;
    c->waitFlags = set ? before | 1u << waitType : before & ~(1u << waitType);
    // Acts when the flags change between zero and nonzero. Going 0, 1, 3, 2, 0, the list is
    // disabled at the first step and enabled at the last; the two steps between change nothing.
    if (!before != !c->waitFlags)
        UpdateEnabled(*c);
}

// Adds one entry whose caption is built from region, language and district number, or "any
// district" for the other kinds. A caption passed in replaces all that. The item data holds the
// packed entry, so a selection can later be read back without any table beside the list.
void AddEntry(FrameId list, const UiDistrictEntry& e, const wchar_t caption[] = nullptr) {
    if (!caption) {
        const wchar_t* second;
        if (e.kind == UI_DISTRICT_ENTRY_INSTANCE) {
            const TextParam number[] = {{TEXT_PARAM_NUM1, e.instance, nullptr}, {}};
            second = TextEncodeParams(STR_DISTRICT_NUMBER, number);
        } else {
            second = TextEncodeId(STR_ANY_DISTRICT);
        }
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, DistrictName(e.territory, (unsigned)e.language)},
                                    {TEXT_PARAM_SEGMENT1 + 1, 0, second},
                                    {}};
        caption = TextEncodeParams(STR_ENTRY, params);
    }
    CtlDropListAddItem(list, caption, UiDistrictEntryEncode(e));
}

// Compares just the fields that count for the kind. Dialog entries match whatever their territory
// and language hold, and entries for a whole district ignore the number.
bool Matches(const UiDistrictEntry& entry, const UiDistrictEntry& wanted) {
    if (entry.kind != wanted.kind)
        return false;
    switch (wanted.kind) {
    case UI_DISTRICT_ENTRY_DIALOG: return true;
    case UI_DISTRICT_ENTRY_INSTANCE:
        return entry.territory == wanted.territory && entry.language == wanted.language &&
               entry.instance == wanted.instance;
    default: return entry.territory == wanted.territory && entry.language == wanted.language;
    }
}

bool SelectEntry(FrameId list, const UiDistrictEntry& wanted) {
    // Runs from the end, so if Rebuild has listed the same district twice, the later entry is
    // selected.
    for (unsigned i = CtlDropListGetCount(list); i--;) {
        if (Matches(UiDistrictEntryDecode(CtlDropListGetItemData(list, i)), wanted)) {
            CtlDropListSetSelection(list, i);
            return true;
        }
    }
    return false;
}

// Number 0 means any district and becomes the entry for the whole district; other numbers become a
// numbered entry.
UiDistrictEntry EntryOf(const UiDistrict& d) {
    return {d.instance ? UI_DISTRICT_ENTRY_INSTANCE : UI_DISTRICT_ENTRY_DISTRICT, d.territory, (int)d.language,
            d.instance};
}

// Fills the list again around the requested district, in this order: its own numbers, the district
// shown, other languages, another territory and the dialog. It changes the list alone, not the
// requested or shown district, so it can run whenever counts or districts change.
void Rebuild(const Compact& c) {
    const FrameId list = List(c);
    const UiDistrict& r = c.requested;
    const UiDistrict& s = c.shown;
    const unsigned selected = CtlDropListGetSelection(list);
    UiDistrictEntry remembered = {UI_DISTRICT_ENTRY_NONE, 0, 0, 0};
    // Taken down as a decoded entry before the refill, because an index would point at some other
    // entry afterwards.
    if (selected != CTL_DROPLIST_INDEX_NULL)
        remembered = UiDistrictEntryDecode(CtlDropListGetItemData(list, selected));
    CtlSendMsg72(list);

    AddEntry(list, {UI_DISTRICT_ENTRY_DISTRICT, r.territory, (int)r.language, 0});
    const unsigned count = InstanceCount(r.mission, r.territory, r.language);
    for (unsigned i = 1; i <= count; ++i)
        AddEntry(list, {UI_DISTRICT_ENTRY_INSTANCE, r.territory, (int)r.language, i});
    // A number past the known count is listed too, so that the requested district can be selected
    // below. With 3 counted and number 7 requested, the list reads any, 1, 2, 3, 7.
    if (r.instance > count && r.instance != UI_DISTRICT_INSTANCE_NONE)
        AddEntry(list, {UI_DISTRICT_ENTRY_INSTANCE, r.territory, (int)r.language, r.instance});

    // The district on display needs its own entry when the ones above do not cover it: another
    // territory or language, or a number past the count that was not just added. Show relies on
    // finding it.
    if (s.mission != UI_MISSIONS &&
        (s.territory != r.territory || s.language != r.language ||
         (s.instance > count && s.instance != r.instance && s.instance != UI_DISTRICT_INSTANCE_NONE)))
        AddEntry(list, EntryOf(s));

    unsigned languageCount = 0;
    const unsigned* languages = LanguagesOf(r.territory, &languageCount);
    const int textLanguage = UiLanguageGet(0);
    for (unsigned i = 0; i < languageCount; ++i) {
        const unsigned l = languages[i];
        // Of the territory's other languages, just language 0 and the text language get a
        // shortcut. The rest are reached through the dialog.
        if (l != r.language && (l == 0 || (int)l == textLanguage))
            AddEntry(list, {UI_DISTRICT_ENTRY_DISTRICT, r.territory, (int)l, 0});
    }

    // For this mission type, when the international territory is open, the list gets neither the
    // shortcut to another territory nor the dialog entry.
    const bool internationalOnly = r.mission != UI_MISSIONS &&
                                   UI_HOOK_OR(0u, missionGetType, r.mission) == MISSION_TYPE_INTERNATIONAL_ONLY &&
                                   IsOpen(UI_TERRITORY_INTERNATIONAL);
    if (!internationalOnly) {
        bool found = false;
        for (int t : TERRITORY_WALK) {
            if (!IsOpen(t))
                continue;
            unsigned n = 0;
            const unsigned* ls = LanguagesOf(t, &n);
            // Looks for one open pair of territory and language other than the requested one. If
            // the requested pair is all there is, the shortcut and the dialog would have nothing
            // to offer and are left out.
            for (unsigned i = 0; i < n && !found; ++i)
                found = t != r.territory || ls[i] != r.language;
            if (found)
                break;
        }
        if (found) {
            const int account = NetCliGetAccountTerritory();
            // The shortcut switches sides: from international to a national district, from a
            // national one to international.
            if (r.territory == UI_TERRITORY_INTERNATIONAL) {
                const int t = (int)PrefGetValue(PREF_VALUE_DISTRICT_LAST_NATIONAL_TERRITORY);
                const unsigned l = PrefGetValue(PREF_VALUE_DISTRICT_LAST_NATIONAL_LANGUAGE);
                // The stored preference may be out of range or name a territory this account
                // cannot use, so it is checked before it is listed. The last test accepts the
                // language if validation hands it back unchanged. Otherwise the account's own
                // territory is offered, in the text language as far as it has districts.
                if (t >= 0 && t < UI_TERRITORIES && l < LANGUAGES_COUNTED && IsOpen(t) &&
                    GameTerritoryValidateDistrictLanguage(t, l) == l)
                    AddEntry(list, {UI_DISTRICT_ENTRY_DISTRICT, t, (int)l, 0});
                else
                    AddEntry(list, {UI_DISTRICT_ENTRY_DISTRICT, account,
                                    (int)GameTerritoryValidateDistrictLanguage(account, (unsigned)textLanguage), 0});
            } else if (IsOpen(UI_TERRITORY_INTERNATIONAL)) {
                // The bare region name serves as caption here, without the "any district" part
                // that the built caption would carry.
                AddEntry(list,
                         {UI_DISTRICT_ENTRY_DISTRICT, UI_TERRITORY_INTERNATIONAL,
                          (int)GameTerritoryValidateDistrictLanguage(UI_TERRITORY_INTERNATIONAL, 0), 0},
                         TextEncodeId(REGION_NAMES[5]));
            }
            // Territory and language are placeholders. Matches ignores them for this kind, and
            // OnSelection takes the requested district instead.
            CtlDropListAddItem(list, TextEncodeId(STR_OPEN_DIALOG),
                               UiDistrictEntryEncode({UI_DISTRICT_ENTRY_DIALOG, UI_TERRITORIES,
                                                      (int)UI_DISTRICT_LANGUAGES, 0}));
        }
    }

    // The earlier selection wins if it is still listed, so a refill for new counts does not move
    // the user's choice. Otherwise the requested district is selected.
    if (remembered.kind < UI_DISTRICT_ENTRY_NONE && SelectEntry(list, remembered))
        return;
    const bool entryWasFound = SelectEntry(list, EntryOf(r));
    ASSERT_TEXT(entryWasFound, "entryWasFound");
}

// Puts a district on display without telling the owner. The requested district stays as it was.
void Show(Compact* c, const UiDistrict& d) {
    if (d == c->shown)
        return;
    // Must be set before Rebuild, which adds an entry for the shown district where needed. The
    // selection below then replaces the one Rebuild restored.
    c->shown = d;
    Rebuild(*c);
    const bool entryWasFound = SelectEntry(List(*c), EntryOf(d));
    ASSERT_TEXT(entryWasFound, "entryWasFound");
}

// Asks for travel by broadcast and holds the list until an answer. No timer runs for this wait: it
// ends with a failed, canceled or zero result message.
void TravelRequest(Compact* c, const UiDistrict& d) {
    UiDistrict request = WithInstanceRule(d);
    FrameBroadcast(UI_MSG_REQUEST_DISTRICT, &request, sizeof(request));
    SetWait(c, WAIT_TRAVEL, true);
}

// Hands the choice to the owner and leaves the requested district alone; that changes when the
// owner sends UI_DISTRICT_MSG_SET.
void Choose(Compact* c, const UiDistrict& d) {
    const UiDistrict chosen = WithInstanceRule(d);
    FrameNotify(c->frameId, UI_DISTRICT_NOTIFY_CHOSEN, 0, (void*)&chosen);
}

// The district the player is in now, in the form a choice has, so that OnSelection can compare the
// two and ask nothing when they are equal.
UiDistrict CurrentMapDistrict() {
    return {UI_HOOK_OR(UI_MISSIONS, missionGetPlayerMission), NetCliGetCurrentTerritory(),
            UI_HOOK_OR(UI_DISTRICT_LANGUAGES, missionGetDistrictLanguage),
            UI_HOOK_OR(UI_DISTRICT_INSTANCE_NONE, missionGetDistrict)};
}

// Reads the chosen entry, shows it, then takes one of three ways: the dialog, a notice to the
// owner, or for a travel control the confirmation box. The mission comes from the requested
// district, as entries do not carry one.
void OnSelection(Compact* c, const FrameMsgHdr& hdr, unsigned index) {
    if (index == CTL_DROPLIST_INDEX_NULL)
        return;
    // Decoded into a copy before Show, which may rebuild the list and leave the index pointing
    // elsewhere.
    const UiDistrictEntry e = UiDistrictEntryDecode(CtlDropListGetItemData(List(*c), index));
    const UiDistrict& r = c->requested;
    UiDistrict chosen = {r.mission, e.territory, (unsigned)e.language, 0};
    bool dialog = false;
    switch (e.kind) {
    case UI_DISTRICT_ENTRY_DISTRICT: break;
    case UI_DISTRICT_ENTRY_DISTRICT_DIALOG: dialog = true; break;
    case UI_DISTRICT_ENTRY_DIALOG:
        chosen = {r.mission, r.territory, r.language, 0};
        dialog = true;
        break;
    case UI_DISTRICT_ENTRY_INSTANCE: chosen.instance = e.instance; break;
    default: ASSERT_TEXT(false, "No valid case for switch variable 'kind'");
    }
    // Shown before anything is confirmed. The "yes" of the box later sends the shown district, so
    // this step also stores the choice for it.
    Show(c, chosen);
    if (dialog) {
        ASSERT_TEXT(!FrameGetChild(c->frameId, UI_DISTRICT_CHILD_DIALOG),
                    "!FrameGetChild(m_frameId, CHILD_SELECTION_DIALOG)");
        const unsigned styles = (hdr.styles & UI_DISTRICT_STYLE_TRAVEL) ? 0x1010 : 0x10;
        const FrameId dlg = FrameCreate(c->frameId, styles, UI_DISTRICT_CHILD_DIALOG, UiCtlDistrictDlgProc, 0);
        // The lists of the new dialog are empty until this message fills them. The district is a
        // local, which serves because the dialog keeps just the mission and its own selections.
        FrameSendMsg(dlg, UI_DISTRICT_MSG_SET, &chosen, nullptr);
        SetWait(c, WAIT_DIALOG, true);
    } else if (!(hdr.styles & UI_DISTRICT_STYLE_TRAVEL)) {
        Choose(c, chosen);
    } else if (!(chosen == CurrentMapDistrict())) {
        const FrameId box = FrameCreate(c->frameId, 0x254000, UI_DISTRICT_CHILD_CONFIRM, UiMsgDlgProc,
                                        (uintptr_t)TextEncodeId(STR_CONFIRM_TRAVEL));
        FramePushClass(box, UiCtlDlgProc, 0);
        FrameSendMsg(box, DLG_MSG_MSG_SET_YES, (void*)TextEncodeId(STR_YES), nullptr);
        FrameSendMsg(box, DLG_MSG_MSG_SET_NO, (void*)TextEncodeId(STR_NO), nullptr);
        SetWait(c, WAIT_CONFIRM, true);
    }
}

// The wait ends in one of two ways: the counts arrive and the list opens, or the timer runs out
// and the list is enabled again but stays closed.
void WaitForCounts(Compact* c) {
    LogPrintf(LOG_INFO, "UiDistrict: counts of mission %u, territory %d asked", c->requested.mission,
              c->requested.territory);
    DistrictCountsRequest(c->requested.mission, c->requested.territory);
    SetWait(c, WAIT_COUNTS, true);
    FrameSetTimer(c->frameId, WAIT_TIMER, WAIT_SECONDS);
}

// The list rebuilt from the counts known now, and opened.
void OpenList(const Compact& c) {
    Rebuild(c);
    CtlDropListOpen(List(c));
    const UiDistrict& r = c.requested;
    LogPrintf(LOG_INFO, "UiDistrict: list of mission %u opened, %u districts", r.mission,
              InstanceCount(r.mission, r.territory, r.language));
}

// The list the user opened is closed at once and opened again when its counts are fresh, so that
// it is not browsed with outdated numbers. Counts in any other state are asked for first.
void OnOpened(Compact* c) {
    const unsigned state = DistrictCountsGetState(c->requested.mission, c->requested.territory);
    CtlDropListClose(List(*c));
    if (state == DISTRICT_COUNTS_FRESH) {
        OpenList(*c);
    } else {
        WaitForCounts(c);
    }
}

void OnChildNotify(Compact* c, const FrameMsgHdr& hdr, FrameMsgNotify* n) {
    switch (n->childId) {
    case UI_DISTRICT_CHILD_LIST:
        if (n->notifyId == CTL_DROPLIST_NOTIFY_SELECTION)
            OnSelection(c, hdr, (unsigned)n->notifyParam);
        else if (n->notifyId == CTL_DROPLIST_NOTIFY_OPENED)
            OnOpened(c);
        break;
    case UI_DISTRICT_CHILD_DIALOG:
        if (n->notifyId == UI_DISTRICT_DLG_NOTIFY_OK) {
            SetWait(c, WAIT_DIALOG, false);
            // Copied out, since the data points at a local of the dialog's handler and lives no
            // longer than this notice.
            const UiDistrict d = *(const UiDistrict*)n->notifyData;
            if (hdr.styles & UI_DISTRICT_STYLE_TRAVEL)
                TravelRequest(c, d);
            else
                Choose(c, d);
        } else if (n->notifyId == UI_DISTRICT_DLG_NOTIFY_CANCEL) {
            SetWait(c, WAIT_DIALOG, false);
            Show(c, c->requested);
        } else if (n->notifyId == UI_DISTRICT_DLG_NOTIFY_CHANGED) {
            // The control follows the dialog while the user tries out choices. The requested
            // district is not touched, so a cancel can bring it back.
            Show(c, *(const UiDistrict*)n->notifyData);
        }
        break;
    case UI_DISTRICT_CHILD_CONFIRM:
        if (n->notifyId == DLG_MSG_NOTIFY_NO) {
            SetWait(c, WAIT_CONFIRM, false);
            Show(c, c->requested);
        } else if (n->notifyId == DLG_MSG_NOTIFY_YES) {
            SetWait(c, WAIT_CONFIRM, false);
            // The shown district is the one OnSelection stored before it opened the box.
            TravelRequest(c, c->shown);
        }
        break;
    }
}

// The owner may have set a new district during the wait, when the disabled list kept the old
// display; showing the requested one here catches up with it.
void EndTravelWait(Compact* c) {
    SetWait(c, WAIT_TRAVEL, false);
    Show(c, c->requested);
}

// The control registers for these on create; a message added here also needs its case in
// UiCtlDistrictProc.
const unsigned COMPACT_BROADCASTS[] = {UI_MSG_DISTRICT_COUNTS, UI_MSG_TRAVEL_FAILED, UI_MSG_TRAVEL_RESULT,
                                       UI_MSG_REQUEST_CANCELED};

// --- the dialog

struct Dialog {
    FrameId frameId;
    float widths[3];  // instances, languages, regions: the widest measured so far
    // Comes with the district the owner sends; UI_MISSIONS until then, which makes InstanceCount
    // answer 1.
    unsigned mission;
    // Nonzero while counts are awaited. Change it through SetDialogWait, which runs the timer and
    // the lists' state along with it.
    unsigned waitingForDistrictCountUpdate;
};

// The dialog's selections together with what follows from them. The language is the one shown in
// the list; the district language is the one the counts and the owner go by.
struct Choice {
    unsigned region;
    unsigned language;
    unsigned instance;
    int territory;
    unsigned districtLanguage;
};

// Reads the three lists and derives the district. Region 3 with language 8 gives territory 4,
// whose district language is then validated. A list without a selection gives its "none" value,
// which carries on into the derived fields.
Choice ReadChoice(FrameId dlg) {
    Choice c;
    c.region = SelectedData(Child(dlg, UI_DISTRICT_DLG_CHILD_REGIONS), UI_DISTRICT_REGIONS);
    c.language = SelectedData(Child(dlg, UI_DISTRICT_DLG_CHILD_LANGUAGES), UI_DISTRICT_LANGUAGES);
    c.instance = SelectedData(Child(dlg, UI_DISTRICT_DLG_CHILD_INSTANCES), UI_DISTRICT_INSTANCE_NONE);
    c.territory = TerritoryOf(c.region, c.language);
    c.districtLanguage = DistrictLanguage(c.territory, c.language);
    return c;
}

UiDistrict DistrictOf(const Dialog& d, const Choice& c) {
    return {d.mission, c.territory, c.districtLanguage, c.instance};
}

// A list with fewer than two entries leaves no choice and is disabled. Call it after each refill,
// as the entry counts decide, and after the wait flag changes.
void UpdateListsEnabled(const Dialog& d) {
    for (unsigned code : {UI_DISTRICT_DLG_CHILD_INSTANCES, UI_DISTRICT_DLG_CHILD_LANGUAGES,
                          UI_DISTRICT_DLG_CHILD_REGIONS}) {
        const FrameId list = Child(d.frameId, code);
        FrameEnable(list, CtlDropListGetCount(list) >= 2 && !d.waitingForDistrictCountUpdate);
    }
}

void FillRegions(const Dialog& d) {
    const FrameId list = Child(d.frameId, UI_DISTRICT_DLG_CHILD_REGIONS);
    const uint32_t previous = SelectedData(list, UI_DISTRICT_REGIONS);
    CtlSendMsg72(list);
    bool offered[UI_DISTRICT_REGIONS] = {};
    // A region is offered as soon as one of its territories is open; region 3 needs just one of
    // its three.
    for (const TerritoryRow& row : TERRITORY_ROWS)
        offered[row.region] = offered[row.region] || IsOpen(row.territory);
    for (unsigned region : REGION_ORDER) {
        if (offered[region])
            CtlDropListAddItem(list, TextEncodeId(REGION_NAMES[region]), region);
    }
    // A selection that is still listed is kept. Otherwise the region of the player's present
    // territory is tried, after a check that the territory is known, as RowOf asserts on others.
    if (previous != UI_DISTRICT_REGIONS && SelectData(list, previous))
        return;
    const int current = NetCliGetCurrentTerritory();
    const bool entryWasFound = IsKnownTerritory(current) && SelectData(list, RowOf(current).region);
    (void)entryWasFound;  // the owner's district selects the region right after
}

// Lists the languages of the selected region, so a region must be selected first.
void FillLanguages(const Dialog& d) {
    const FrameId list = Child(d.frameId, UI_DISTRICT_DLG_CHILD_LANGUAGES);
    const unsigned region = SelectedData(Child(d.frameId, UI_DISTRICT_DLG_CHILD_REGIONS), UI_DISTRICT_REGIONS);
    ASSERT_TEXT(UI_DISTRICT_REGIONS != region, "DISTRICT_REGIONS != selectedRegion");
    const uint32_t previous = SelectedData(list, UI_DISTRICT_LANGUAGES);
    CtlSendMsg72(list);
    // The international region gets one entry with its first district language as data.
    // UpdateLanguageVisibility hides the list, but the selection is still needed, because
    // TerritoryOf refuses a missing language.
    if (region == 5) {
        unsigned count = 0;
        const unsigned* languages = LanguagesOf(UI_TERRITORY_INTERNATIONAL, &count);
        ASSERT_TEXT(count, "outpostLanguageCount");
        CtlDropListAddItem(list, TextEncodeId(STR_REGION_OUTPOSTS), languages[0]);
    } else {
        // Collecting flags first merges languages that several territories share and lists them in
        // ascending order.
        bool shown[UI_DISTRICT_LANGUAGES] = {};
        for (const TerritoryRow& row : TERRITORY_ROWS) {
            if (row.region != region || !IsOpen(row.territory))
                continue;
            if (row.shownLanguage == OWN_LANGUAGE) {
                unsigned count = 0;
                const unsigned* languages = LanguagesOf(row.territory, &count);
                for (unsigned i = 0; i < count; ++i) {
                    if (languages[i] < UI_DISTRICT_LANGUAGES)
                        shown[languages[i]] = true;
                }
            } else {
                // Region 5 took the other branch, so NOT_SHOWN cannot turn up here as an index.
                shown[row.shownLanguage] = true;
            }
        }
        for (unsigned l = 0; l < UI_DISTRICT_LANGUAGES; ++l) {
            if (shown[l])
                CtlDropListAddItem(list, TextEncodeId(LanguageNameId((int)l)), l);
        }
    }
    ASSERT_TEXT(CtlDropListGetCount(list), "languageCount");
    // Falls back to the first entry, so that FillInstances finds a language selected.
    if (previous == UI_DISTRICT_LANGUAGES || !SelectData(list, previous))
        CtlDropListSetSelection(list, 0);
}

// Lists "any district" and the numbers for the selected region and language, which must be filled
// before. The wanted number is listed even past the count; 0 asks for nothing extra, as the count
// is at least 1.
void FillInstances(const Dialog& d, unsigned wanted) {
    const FrameId list = Child(d.frameId, UI_DISTRICT_DLG_CHILD_INSTANCES);
    const Choice c = ReadChoice(d.frameId);
    ASSERT_TEXT(UI_TERRITORIES != c.territory, "TERRITORIES != selectedTerritory");
    ASSERT_TEXT(UI_DISTRICT_LANGUAGES != c.districtLanguage, "LANGUAGES != selectedDistrictLanguage");
    const uint32_t previous = SelectedData(list, UI_DISTRICT_INSTANCE_NONE);
    CtlSendMsg72(list);
    CtlDropListAddItem(list, TextEncodeId(STR_ANY_DISTRICT), 0);
    const unsigned count = InstanceCount(d.mission, c.territory, c.districtLanguage);
    for (unsigned i = 1; i <= count; ++i) {
        const TextParam number[] = {{TEXT_PARAM_NUM1, i, nullptr}, {}};
        CtlDropListAddItem(list, TextEncodeParams(STR_DISTRICT_NUMBER, number), i);
    }
    // With 2 districts counted and 5 wanted, the list reads any, 1, 2, 5.
    if (wanted > count && wanted != UI_DISTRICT_INSTANCE_NONE) {
        const TextParam number[] = {{TEXT_PARAM_NUM1, wanted, nullptr}, {}};
        CtlDropListAddItem(list, TextEncodeParams(STR_DISTRICT_NUMBER, number), wanted);
    }
    // The number chosen before is kept if the new list has it, even after a change of region or
    // language; otherwise "any district" is selected.
    if (previous == UI_DISTRICT_INSTANCE_NONE || !SelectData(list, previous))
        SelectData(list, 0);
}

void UpdateLanguageVisibility(const Dialog& d) {
    const unsigned region = SelectedData(Child(d.frameId, UI_DISTRICT_DLG_CHILD_REGIONS), UI_DISTRICT_REGIONS);
    // The layout is redone just when the result of FrameShow differs from the state asked for, so
    // repeated calls cost no new layout.
    if (FrameShow(Child(d.frameId, UI_DISTRICT_DLG_CHILD_LANGUAGES), region != 5) != (region != 5))
        FrameInvalidateLayout(d.frameId);
}

// Passes the address of a local, so a receiver must copy the district before it returns.
void NotifyChanged(const Dialog& d) {
    const UiDistrict district = DistrictOf(d, ReadChoice(d.frameId));
    FrameNotify(d.frameId, UI_DISTRICT_DLG_NOTIFY_CHANGED, 0, (void*)&district);
}

// Goes from region to language to number, since each fill reads the selections made before it.
// Another order would fill the lists for the previous choice.
void DialogSet(Dialog* d, const UiDistrict& district) {
    d->mission = district.mission;
    FillRegions(*d);
    bool entryWasFound = SelectData(Child(d->frameId, UI_DISTRICT_DLG_CHILD_REGIONS), RowOf(district.territory).region);
    ASSERT_TEXT(entryWasFound, "entryWasFound");
    FillLanguages(*d);
    // The list's data is the shown language, so the district's own language is translated first: a
    // district of territory 3 selects language 6.
    entryWasFound = SelectData(Child(d->frameId, UI_DISTRICT_DLG_CHILD_LANGUAGES),
                               (uint32_t)ShownLanguage(district.territory, district.language));
    ASSERT_TEXT(entryWasFound, "entryWasFound");
    // Passing the number on makes sure it is listed, even past the count, before it is selected
    // below.
    FillInstances(*d, district.instance);
    entryWasFound = SelectData(Child(d->frameId, UI_DISTRICT_DLG_CHILD_INSTANCES), district.instance);
    ASSERT_TEXT(entryWasFound, "entryWasFound");
    UpdateLanguageVisibility(*d);
    UpdateListsEnabled(*d);
}

// Keeps flag, timer and lists in step. Ending the wait stops the timer, so it cannot cut short a
// later wait.
void SetDialogWait(Dialog* d, bool waiting) {
    d->waitingForDistrictCountUpdate = waiting;
    if (waiting)
        FrameSetTimer(d->frameId, WAIT_TIMER, WAIT_SECONDS);
    else
        FrameKillTimer(d->frameId, WAIT_TIMER);
    UpdateListsEnabled(*d);
}

void DialogChildNotify(Dialog* d, const FrameMsgNotify& n) {
    // Kept in a local because destroying the frame deletes the dialog's state; after FrameDestroy
    // nothing may be read through d.
    const FrameId self = d->frameId;
    switch (n.childId) {
    case UI_DISTRICT_DLG_CHILD_OK:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED) {
            const UiDistrict district = DistrictOf(*d, ReadChoice(self));
            ASSERT_TEXT(UI_MISSIONS != district.mission, "MISSIONS != district.mission");
            ASSERT_TEXT(UI_TERRITORIES != district.territory, "TERRITORIES != district.territory");
            ASSERT_TEXT(UI_DISTRICT_LANGUAGES != district.language, "LANGUAGES != district.language");
            ASSERT_TEXT(UI_DISTRICT_INSTANCE_NONE != district.instance, "(unsigned)-1 != district.instance");
            // The owner is told before the frame goes, while the choice can still be handed over.
            FrameNotify(self, UI_DISTRICT_DLG_NOTIFY_OK, 0, (void*)&district);
            FrameDestroy(self);
        }
        break;
    case UI_DISTRICT_DLG_CHILD_CANCEL:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameNotify(self, UI_DISTRICT_DLG_NOTIFY_CANCEL, 0, nullptr);
            FrameDestroy(self);
        }
        break;
    case UI_DISTRICT_DLG_CHILD_REGIONS:
        if (n.notifyId == CTL_DROPLIST_NOTIFY_SELECTION) {
            // Languages depend on the region and numbers on both, so they are filled in that
            // order. The notice comes last, when all three lists agree.
            FillLanguages(*d);
            FillInstances(*d, 0);
            UpdateLanguageVisibility(*d);
            UpdateListsEnabled(*d);
            NotifyChanged(*d);
        }
        break;
    case UI_DISTRICT_DLG_CHILD_LANGUAGES:
        if (n.notifyId == CTL_DROPLIST_NOTIFY_SELECTION) {
            FillInstances(*d, 0);
            UpdateListsEnabled(*d);
            NotifyChanged(*d);
        }
        break;
    case UI_DISTRICT_DLG_CHILD_INSTANCES:
        if (n.notifyId == CTL_DROPLIST_NOTIFY_SELECTION) {
            NotifyChanged(*d);
        } else if (n.notifyId == CTL_DROPLIST_NOTIFY_OPENED) {
            // The lists are disabled during the wait, so no opening is expected here.
            ASSERT_TEXT(!d->waitingForDistrictCountUpdate, "!m_waitingForDistrictCountUpdate");
            const FrameId list = Child(self, UI_DISTRICT_DLG_CHILD_INSTANCES);
            const Choice c = ReadChoice(self);
            // Works as in the compact control: closed at once, then opened with fresh counts or
            // after they arrive.
            CtlDropListClose(list);
            if (DistrictCountsGetState(d->mission, c.territory) == DISTRICT_COUNTS_FRESH) {
                FillInstances(*d, 0);
                UpdateListsEnabled(*d);
                CtlDropListOpen(list);
            } else {
                DistrictCountsRequest(d->mission, c.territory);
                SetDialogWait(d, true);
            }
        }
        break;
    }
}

// A hidden list, such as the languages of the international region, asks for no room.
FrameVec2 Measured(FrameId frameId, FrameVec2 limit) {
    return FrameIsShown(frameId) ? FrameMeasure(frameId, limit) : FrameVec2{0, 0};
}

}  // namespace

// Packs an entry into 32 bits: territory in the top byte, language in the next, kind in four bits
// and the number in the low twelve. Territory -2, language 0 and number 300 give 0xFE00 in the
// upper half and 0x12C in the low twelve bits.
uint32_t UiDistrictEntryEncode(const UiDistrictEntry& e) {
    // The mask keeps a negative language, whose sign fills the upper bits, from spilling into the
    // territory byte.
    return (uint32_t)e.territory << 24 | (((uint32_t)e.language << 16) & 0xFFFFFF) | (e.kind & 0xF) << 12 |
           (e.instance & INSTANCE_MAX);
}

UiDistrictEntry UiDistrictEntryDecode(uint32_t data) {
    // The casts to int8_t bring the sign back, so 0xFE reads as -2. Territory and language must
    // therefore lie between -128 and 127.
    return {(data >> 12) & 0xF, (int)(int8_t)(data >> 24), (int)(int8_t)(data >> 16), data & INSTANCE_MAX};
}

int UiCtlDistrictProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        Compact* c = new Compact{hdr->frameId, NO_DISTRICT, NO_DISTRICT, 0};
        *hdr->param = (uintptr_t)c;
        CreateDropList(hdr->frameId, UI_DISTRICT_CHILD_LIST);
        for (unsigned msg : COMPACT_BROADCASTS)
            FrameRegisterBroadcast(hdr->frameId, msg);
        return FrameCallBaseProc(hdr, p1, p2);
    }
    Compact* c = hdr->param ? (Compact*)*hdr->param : nullptr;
    // Without state, before create has stored it or after destroy has cleared it, messages go
    // straight to the base procedure.
    if (!c)
        return FrameCallBaseProc(hdr, p1, p2);
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        delete c;
        *hdr->param = 0;
        break;
    case UI_DISTRICT_MSG_SET: {
        UiDistrict d = *(const UiDistrict*)p1;
        // A district past what an entry numbers (it comes from the server) is "any".
        if (d.instance != UI_DISTRICT_INSTANCE_NONE && d.instance > INSTANCE_MAX)
            d.instance = 0;
        // Compared after the number was brought into range, as the stored one was too. Setting the
        // same district again leaves an open list and a choice under way alone.
        if (d == c->requested)
            return 0;
        c->requested = d;
        CtlDropListClose(List(*c));
        Rebuild(*c);
        // While a wait holds the list disabled, the display stays on the user's choice. A cancel,
        // a "no" or the end of the travel wait shows the new district later.
        if (FrameIsEnabled(List(*c)))
            Show(c, d);
        return 0;
    }
    case FRAME_MSG_CHILD_NOTIFY:
        if (!FrameIsDestroying(hdr->frameId))
            OnChildNotify(c, *hdr, (FrameMsgNotify*)p1);
        break;
    case FRAME_MSG_ENABLE:
        // The base procedure runs first, then the list's state is worked out again, so enabling
        // the control does not enable a list that still waits.
        FrameCallBaseProc(hdr, p1, p2);
        UpdateEnabled(*c);
        return 0;
    case FRAME_MSG_TIMER:
        // Checks the wait bit as well, so a timer that fires after the counts came does nothing.
        if (((const FrameMsgTimer*)p1)->code == WAIT_TIMER && (c->waitFlags & 1u << WAIT_COUNTS))
            SetWait(c, WAIT_COUNTS, false);
        break;
    case UI_MSG_DISTRICT_COUNTS: {
        const DistrictCountsMsg* msg = (const DistrictCountsMsg*)p1;
        // An answer for another key is ignored. If the owner changed the district during the wait,
        // the old answer no longer fits and the timer ends the wait.
        if (msg->mission == c->requested.mission && msg->territory == c->requested.territory &&
            (c->waitFlags & 1u << WAIT_COUNTS)) {
            FrameKillTimer(hdr->frameId, WAIT_TIMER);
            SetWait(c, WAIT_COUNTS, false);
            OpenList(*c);
        }
        return 0;
    }
    case UI_MSG_TRAVEL_FAILED:
    case UI_MSG_REQUEST_CANCELED:
        EndTravelWait(c);
        return 0;
    case UI_MSG_TRAVEL_RESULT:
        // A zero result ends the wait; a nonzero result or a missing one leaves the list waiting.
        if (p1 && !*(const uint32_t*)p1)
            EndTravelWait(c);
        return 0;
    case FRAME_MSG_MEASURE: {
        // Takes the whole width offered and the height the list needs at that width.
        const FrameMsgMeasure* m = (const FrameMsgMeasure*)p1;
        *m->result = {m->innerWidth, FrameMeasure(List(*c), {m->innerWidth, 0}).y};
        return 0;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout* layout = (const FrameMsgLayout*)p1;
        // The list keeps its measured width unless the style stretches it. Its offset is the
        // height left over: 16 for a list of 24 in a client height of 40.
        FrameVec2 size = FrameMeasure(List(*c), {layout->clientWidth, 0});
        if (hdr->styles & UI_DISTRICT_STYLE_FULL_WIDTH)
            size.x = layout->clientWidth;
        FrameSetRect(List(*c), {0, layout->clientHeight - size.y}, size);
        return 0;
    }
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiCtlDistrictDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    // Answered before the state is looked up, because it needs none; it makes the UI's dialog
    // class the base of this one.
    case FRAME_MSG_CLASS_INFO: {
        FrameMsgClassInfo* info = (FrameMsgClassInfo*)p1;
        *info->styles |= 0x20;
        info->baseProc = UiCtlDlgProc;
        info->baseParam = 0;
        return 0;
    }
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        Dialog* d = new Dialog{hdr->frameId, {0, 0, 0}, UI_MISSIONS, 0};
        *hdr->param = (uintptr_t)d;
        const unsigned okText = (hdr->styles & UI_DISTRICT_DLG_STYLE_TRAVEL) ? STR_TRAVEL : STR_OK;
        CreateButton(hdr->frameId, 0x24300, UI_DISTRICT_DLG_CHILD_OK, okText);
        CreateButton(hdr->frameId, 0x22300, UI_DISTRICT_DLG_CHILD_CANCEL, STR_CANCEL);
        // This list grows with the counts, up to thousands of entries, and gets the fixed popup
        // height. The two below are bounded by the number of languages and regions.
        CreateDropList(hdr->frameId, UI_DISTRICT_DLG_CHILD_INSTANCES);
        FrameCreate(hdr->frameId, 0x300, UI_DISTRICT_DLG_CHILD_LANGUAGES, CtlDropListProc, 0);
        FrameCreate(hdr->frameId, 0x300, UI_DISTRICT_DLG_CHILD_REGIONS, CtlDropListProc, 0);
        FrameRegisterBroadcast(hdr->frameId, UI_MSG_DISTRICT_COUNTS);
        return FrameCallBaseProc(hdr, p1, p2);
    }
    }
    Dialog* d = hdr->param ? (Dialog*)*hdr->param : nullptr;
    if (!d)
        return FrameCallBaseProc(hdr, p1, p2);
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        delete d;
        *hdr->param = 0;
        break;
    case UI_DISTRICT_MSG_SET:
        DialogSet(d, *(const UiDistrict*)p1);
        return 0;
    case FRAME_MSG_CHILD_NOTIFY: {
        // Copied first, since handling it may end the dialog.
        const FrameMsgNotify n = *(const FrameMsgNotify*)p1;
        if (FrameIsDestroying(hdr->frameId))
            break;
        DialogChildNotify(d, n);
        if (!FrameIsValid(hdr->frameId))  // OK and cancel end the dialog
            return 0;
        break;
    }
    case FRAME_MSG_TIMER:
        if (((const FrameMsgTimer*)p1)->code == WAIT_TIMER && d->waitingForDistrictCountUpdate)
            SetDialogWait(d, false);
        break;
    case UI_MSG_DISTRICT_COUNTS: {
        const DistrictCountsMsg* msg = (const DistrictCountsMsg*)p1;
        const Choice c = ReadChoice(hdr->frameId);
        ASSERT_TEXT(UI_TERRITORIES != c.territory, "TERRITORIES != selectedTerritory");
        // The lists are disabled during the wait, so the selection still names the territory that
        // was asked for.
        if (msg->mission == d->mission && msg->territory == c.territory && d->waitingForDistrictCountUpdate) {
            // The wait ends first, or the lists would stay disabled; the refill then sets the
            // entry count that decides whether the list can be used.
            SetDialogWait(d, false);
            FillInstances(*d, 0);
            UpdateListsEnabled(*d);
            CtlDropListOpen(Child(hdr->frameId, UI_DISTRICT_DLG_CHILD_INSTANCES));
        }
        return 0;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout* layout = (const FrameMsgLayout*)p1;
        FrameRect margins = {0, 0, layout->clientWidth, layout->clientHeight};
        FrameMarginsParams params = {};
        // Both buttons are placed first, and the taller one sets the height of their row. The
        // lists then start from fresh margins beyond it, at full width.
        FrameMarginsPlace(Child(hdr->frameId, UI_DISTRICT_DLG_CHILD_CANCEL), 0x89, &margins, &params);
        float rowHeight = params.resultHeight;
        params = {};
        FrameMarginsPlace(Child(hdr->frameId, UI_DISTRICT_DLG_CHILD_OK), 0x89, &margins, &params);
        if (params.resultHeight > rowHeight)
            rowHeight = params.resultHeight;
        margins = {0, rowHeight, layout->clientWidth, layout->clientHeight};
        const unsigned lists[] = {UI_DISTRICT_DLG_CHILD_INSTANCES, UI_DISTRICT_DLG_CHILD_LANGUAGES};
        for (unsigned i = 0; i < 2; ++i) {
            const FrameId list = Child(hdr->frameId, lists[i]);
            if (!FrameIsShown(list))
                continue;
            params = {};
            params.inputMask = FRAME_INPUT_WIDTH;
            // Uses the widths from measuring, so this array must keep the order of the one there:
            // instances, then languages.
            params.width = d->widths[i];
            FrameMarginsPlace(list, 0x98, &margins, &params);
        }
        params = {};
        // The regions come last and get no width of their own; they are placed within the margins
        // the other lists leave.
        FrameMarginsPlace(Child(hdr->frameId, UI_DISTRICT_DLG_CHILD_REGIONS), 0x30, &margins, &params);
        return 0;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure* m = (const FrameMsgMeasure*)p1;
        const unsigned lists[] = {UI_DISTRICT_DLG_CHILD_INSTANCES, UI_DISTRICT_DLG_CHILD_LANGUAGES,
                                  UI_DISTRICT_DLG_CHILD_REGIONS};
        float listsWidth = 0, listHeight = 0;
        for (unsigned i = 0; i < 3; ++i) {
            const FrameVec2 size = Measured(Child(hdr->frameId, lists[i]), {0, 0});
            // Widths grow but do not shrink, so the dialog keeps its size when a refill brings
            // shorter captions.
            if (size.x > d->widths[i])
                d->widths[i] = size.x;
            // Adds the remembered width, not the present one, so hiding the language list does not
            // narrow the dialog.
            listsWidth += d->widths[i];
            if (size.y > listHeight)
                listHeight = size.y;
        }
        const FrameVec2 ok = FrameMeasure(Child(hdr->frameId, UI_DISTRICT_DLG_CHILD_OK), {0, 0});
        const FrameVec2 cancel = FrameMeasure(Child(hdr->frameId, UI_DISTRICT_DLG_CHILD_CANCEL), {0, 0});
        // The wider row decides the width, and the heights of the two rows add up. Lists of 120,
        // 90 and 150 over buttons of 200 in all give a width of 360.
        const float buttonsWidth = ok.x + cancel.x;
        *m->result = {listsWidth > buttonsWidth ? listsWidth : buttonsWidth,
                      listHeight + (ok.y > cancel.y ? ok.y : cancel.y)};
        return 0;
    }
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
