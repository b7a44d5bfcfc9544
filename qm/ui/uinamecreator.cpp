// The name entry control asks the name rules of the game library for its
// modes, rules, lengths and validation, by creator type; the rule lines are
// made on first use and afterwards only hidden and shown.
#include "qm/ui/uinamecreator.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlimagelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "net/gamelib/gmname.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/ui.h"

namespace {

// Runs the name entry control and the rule lines below it, as two frame procedures. Creation fills
// the mode list from the territory's modes, then makes the rule lines, sets the hint and
// validates; a change of mode repeats these last three steps, a change of text only the
// validation, and both then notify the parent. The chosen mode is kept nowhere but in the list's
// selection. Rule lines must match the current mode before a validation, which sends a result to
// each of them. Layout and measure share one walk, so that both see the same children and gaps.
const unsigned MODE_NONE = NAME_MODES;
// Size of both name buffers in Revalidate, and the count given to the edit box and the validators.
const unsigned SOURCE_CHARS = 33;
const unsigned EDIT_STYLES = 0x92E300;
// The same styles without the bits 0xC000.
const unsigned EDIT_STYLES_TAG = 0x922300;
const float EDIT_WIDTH = 250;
const unsigned PLACE_FLAGS = FRAME_PLACE_CONSUME_HEIGHT | FRAME_PLACE_TOP | FRAME_PLACE_LEFT;
const unsigned RULE_PLACE_FLAGS = FRAME_PLACE_CONSUME_WIDTH | FRAME_PLACE_LEFT | FRAME_PLACE_CENTRE;
const unsigned GAP_EDGE = FRAME_PLACE_TOP;

enum : unsigned {
    STR_NONE = 1,
    STR_LABEL = 1165,
    // The mode is added to this id: mode 2 is named by string 1168.
    STR_MODE_FIRST = 1166,
    STR_TOO_LONG = 1173,
    STR_VACANT = 1171,
    STR_FULL = 1172,
    STR_NO_MODE = 3,
};
// Indexed by mode. STR_NONE marks a mode without a hint, and UpdateHint hides the hint frame for
// it.
const unsigned HINT_IDS[NAME_MODES] = {STR_NONE, 1175, 1176, 1177, 1178};
const unsigned MARK_ART = 157942;

// The rule table, searched in this order: a line consumes all of its row's flags.
struct RuleRow {
    unsigned flags;
    // Also the line's offset from UI_NAME_CHILD_RULES, which gives its child id.
    unsigned check;
};
const RuleRow RULE_ROWS[] = {{NAME_RULE_FLAG_MAXIMUM_CHARS, UI_NAME_CHECK_MAXIMUM},
                             {NAME_RULE_FLAG_MINIMUM_CHARS, UI_NAME_CHECK_MINIMUM},
                             {NAME_RULE_FLAG_NATIVE_CHARS, UI_NAME_CHECK_NATIVE},
                             {NAME_RULE_FLAG_TWO_WORDS, UI_NAME_CHECK_SPACE},
                             {NAME_RULE_FLAG_NO_SPACES, UI_NAME_CHECK_NO_SPACES},
                             {NAME_RULE_FLAG_NO_FOREIGN_CHARS | NAME_RULE_FLAG_NO_DIGITS, UI_NAME_CHECK_CHARACTERS}};

// Gives the first row that shares a flag with the mask. The mask must be non-zero and made of
// flags the table knows. Callers clear the whole row afterwards, so NO_FOREIGN_CHARS and NO_DIGITS
// together yield one line, not two.
const RuleRow& RowFor(unsigned rules) {
    for (const RuleRow& row : RULE_ROWS) {
        if (row.flags & rules)
            return row;
    }
    ASSERT_TEXT(false, "consumedNameRuleFlags");
    return RULE_ROWS[0];
}

// Read when a control fills its mode list, so a later change of function or territory leaves
// existing controls as they are.
UiNameTerritoryFunc s_territory = NetCliGetAccountTerritory;

// --- the name services by creator type

const unsigned* Modes(unsigned type, unsigned* count) {
    const int territory = s_territory();
    return type == NAME_CREATOR_GUILD_TAG ? GmNameGetModesShort(territory, count) : GmNameGetModes(territory, count);
}

unsigned Rules(unsigned type, unsigned mode) {
    return type == NAME_CREATOR_GUILD_TAG ? GmNameGetRulesShort(mode) : GmNameGetRules(mode);
}

// The guild tag takes the default branch here and in Validate.
void Lengths(unsigned type, unsigned mode, unsigned* minimum, unsigned* maximum) {
    switch (type) {
    case NAME_CREATOR_CHARACTER: GmNameGetLength(mode, minimum, maximum); break;
    case NAME_CREATOR_GUILD: GmNameGetLengthLong(mode, minimum, maximum); break;
    default: GmNameGetLengthShort(mode, minimum, maximum); break;
    }
}

void Validate(unsigned type, wchar_t dst[], const wchar_t src[], unsigned mode, unsigned* failed, unsigned* vacant) {
    switch (type) {
    case NAME_CREATOR_CHARACTER: GmNameValidate(dst, src, SOURCE_CHARS, mode, failed, vacant); break;
    case NAME_CREATOR_GUILD: GmNameValidateLong(dst, src, SOURCE_CHARS, mode, failed, vacant); break;
    default: GmNameValidateShort(dst, src, SOURCE_CHARS, mode, failed, vacant); break;
    }
}

// --- the control

struct NameCreator {
    FrameId frameId;
    unsigned creatorType;
    // Result of the last Revalidate; UI_NAME_MSG_IS_VALID answers from it without validating
    // again.
    unsigned nameIsValid;
};

FrameId Child(const NameCreator& nc, unsigned code) {
    return FrameGetChild(nc.frameId, code);
}

unsigned CurrentMode(const NameCreator& nc) {
    const FrameId list = Child(nc, UI_NAME_CHILD_MODES);
    // The mode is the item's data, not its index, since the list holds just the territory's modes:
    // with modes {2, 0}, selection 0 means mode 2.
    const unsigned mode = CtlDropListGetItemData(list, CtlDropListGetSelection(list));
    ASSERT_TEXT(mode < NAME_MODES, "nameMode < NAME_MODES");
    return mode;
}

// Showing or hiding a child moves the others and changes the size the control needs, hence both
// calls.
void Relayout(const NameCreator& nc) {
    FrameInvalidateLayout(nc.frameId);
    FrameContentSizeChanged(nc.frameId);
}

// Hides the existing lines, then shows or makes those the current mode asks for. Lines are kept
// for reuse, so switching back to a mode creates nothing new.
void RebuildRules(const NameCreator& nc) {
    for (unsigned check = 0; check < UI_NAME_RULE_CHECKS; ++check) {
        if (const FrameId line = Child(nc, UI_NAME_CHILD_RULES + check))
            FrameShow(line, false);
    }
    const unsigned mode = CurrentMode(nc);
    for (unsigned rules = Rules(nc.creatorType, mode); rules;) {
        const RuleRow& row = RowFor(rules);
        ASSERT_TEXT(row.check < UI_NAME_RULE_CHECKS, "rulesCheck < RULE_CHECKS");
        const unsigned code = UI_NAME_CHILD_RULES + row.check;
        FrameId line = Child(nc, code);
        if (line) {
            FrameShow(line, true);
            // Arrange follows the order of the siblings, not the child ids. Without this a reused
            // line would keep its place from an earlier mode.
            FrameReorder(line, 1, 0);
        } else {
            // The array lives on this stack frame, so the line copies both values while it is
            // being created. The order, check then type, is what UiNameRuleCheckProc reads.
            const uint32_t param[2] = {row.check, nc.creatorType};
            line = FrameCreate(nc.frameId, 0x300, code, UiNameRuleCheckProc, (uintptr_t)param);
        }
        // Needed for new lines too: they start without a mode and show the text for that until
        // told.
        FrameSendMsg(line, UI_NAME_RULE_MSG_SET_MODE, (void*)(uintptr_t)mode, nullptr);
        rules &= ~row.flags;
    }
    Relayout(nc);
}

void UpdateHint(const NameCreator& nc) {
    const FrameId hint = Child(nc, UI_NAME_CHILD_HINT);
    bool show = false;
    // A guild tag has no hint in any mode; its hint frame stays hidden.
    if (nc.creatorType != NAME_CREATOR_GUILD_TAG) {
        const unsigned id = HINT_IDS[CurrentMode(nc)];
        CtlTextSetCodedText(hint, TextEncodeId(id));
        show = id != STR_NONE;
    }
    // The result is compared as the former state, so the layout is redone only when the hint
    // appears or disappears.
    if (FrameShow(hint, show) != show)
        Relayout(nc);
}

// Validates the edit box's text under the current mode and spreads the result: marks on the
// characters, the length message, the state of the rule lines and the stored validity.
// RebuildRules must have run for this mode, since a line is expected for each of its rules.
unsigned Revalidate(NameCreator* nc) {
    const FrameId edit = Child(*nc, UI_NAME_CHILD_EDIT);
    const unsigned mode = CurrentMode(*nc);
    wchar_t source[SOURCE_CHARS] = {};
    CtlEditGetText(edit, SOURCE_CHARS, source);
    wchar_t validated[SOURCE_CHARS] = {};
    unsigned failed = 0, vacant = 0;
    Validate(nc->creatorType, validated, source, mode, &failed, &vacant);

    // One mark per character of the edit box: the rejected ones, and every
    // one past what the validated copy holds.
    const unsigned length = CtlEditGetTextLength(edit);
    // A '#' in the validated copy stands for a rejected character. If the box holds "ab1cd" and
    // the copy is "ab#c", the marks are 0, 0, 1, 0, 1: the last one lies past the copy.
    const unsigned checked = (unsigned)wcslen(validated);
    TArray<uint32_t> marks;
    marks.SetCount(length);
    for (unsigned i = 0; i < length; ++i)
        marks[i] = i < checked ? validated[i] == L'#' : 1;
    // Points into the marks array, which therefore has to live until the message has been sent.
    const CtlEditAttributes attributes = {length, marks.Ptr()};
    FrameSendMsg(edit, CTL_EDIT_MSG_SET_ATTRIBUTES, (void*)&attributes, nullptr);

    const wchar_t* message;
    // Too long is tested first, so it wins whatever the vacant count says. Otherwise the message
    // gives the characters still free, or says the name is full at 0.
    if (failed & NAME_RULE_FLAG_MAXIMUM_CHARS) {
        message = TextEncodeId(STR_TOO_LONG);
    } else if (vacant) {
        const TextParam params[] = {{TEXT_PARAM_NUM1, vacant, nullptr}, {}};
        message = TextEncodeParams(STR_VACANT, params);
    } else {
        message = TextEncodeId(STR_FULL);
    }
    CtlTextMlSetCodedText(Child(*nc, UI_NAME_CHILD_LENGTH), message);

    const unsigned ruleFlags = Rules(nc->creatorType, mode);
    for (unsigned rules = ruleFlags; rules;) {
        const RuleRow& row = RowFor(rules);
        const FrameId line = Child(*nc, UI_NAME_CHILD_RULES + row.check);
        ASSERT_TEXT(line, "childFrameId");
        // A line fails only for flags that are both in its row and among the mode's rules. If the
        // mode forbids digits but not foreign characters, a failure reported for the latter leaves
        // the characters line passed.
        const bool passed = !(failed & row.flags & ruleFlags);
        FrameSendMsg(line, UI_NAME_RULE_MSG_SET_PASSED, (void*)(uintptr_t)passed, nullptr);
        rules &= ~row.flags;
    }
    // Counts all failed flags, including those no line of this mode shows.
    nc->nameIsValid = failed == 0;
    return nc->nameIsValid;
}

// The order matters: the list needs its items and selection before CurrentMode can read it, and
// the rule lines must exist before the validation.
void Create(NameCreator* nc, unsigned styles) {
    (void)styles;
    const FrameId id = nc->frameId;
    FrameCreate(id, 0x300, UI_NAME_CHILD_MODES, CtlDropListProc, 0);
    FrameCreate(id, nc->creatorType == NAME_CREATOR_GUILD_TAG ? EDIT_STYLES_TAG : EDIT_STYLES, UI_NAME_CHILD_EDIT,
                CtlEditProc, 0);
    FrameCreate(id, 0x300, UI_NAME_CHILD_HINT, CtlTextProc, 0);
    FrameCreate(id, 0x300, UI_NAME_CHILD_LABEL, CtlTextProc, (uintptr_t)TextEncodeId(STR_LABEL));
    FrameCreate(id, 0x300, UI_NAME_CHILD_LENGTH, CtlTextMlProc, 0);

    unsigned count = 0;
    const unsigned* modes = Modes(nc->creatorType, &count);
    ASSERT_TEXT(modes, "nameModes");
    ASSERT_TEXT(count, "nameModeCount");
    const FrameId list = Child(*nc, UI_NAME_CHILD_MODES);
    for (unsigned i = 0; i < count; ++i) {
        unsigned textId = UI_TEXT_NONE;
        if (modes[i] < NAME_MODES)
            textId = STR_MODE_FIRST + modes[i];
        else
            ASSERT_TEXT(false, "TEXTSTRS != nameModeTextStr");
        CtlDropListAddItem(list, TextEncodeId(textId), modes[i]);
    }
    CtlDropListSetSelection(list, 0);
    // With a single mode there is nothing to choose. The hidden list still holds the selection
    // CurrentMode reads. Label and list are hidden together because Arrange asks only about the
    // label.
    if (count == 1) {
        FrameShow(list, false);
        FrameShow(Child(*nc, UI_NAME_CHILD_LABEL), false);
    }
    RebuildRules(*nc);
    UpdateHint(*nc);
    Revalidate(nc);
}

// Places (or measures) the children top down; returns the occupied size.
FrameVec2 Arrange(const NameCreator& nc, float width, float height, bool place) {
    // Gaps scale with the font: a height of 20 gives 5 below the mode list, 10 before the length
    // message and each rule line, and 20 before the hint.
    const float h = FrameGetFontHeight(nc.frameId);
    FrameRect margins = {0, 0, width, height};
    FrameVec2 occupied = {0, 0};
    auto put = [&](FrameId child, FrameMarginsParams params) {
        if (place)
            FrameMarginsPlace(child, PLACE_FLAGS, &margins, &params);
        else
            FrameMarginsAdd(child, PLACE_FLAGS, &margins, &occupied, &params);
    };
    auto gap = [&](float amount) {
        if (place)
            FrameMarginsShrink(amount, GAP_EDGE, &margins);
        else
            FrameMarginsApply(amount, GAP_EDGE, &margins, &occupied);
    };
    if (FrameIsShown(Child(nc, UI_NAME_CHILD_LABEL))) {
        put(Child(nc, UI_NAME_CHILD_LABEL), {});
        put(Child(nc, UI_NAME_CHILD_MODES), {});
        gap(h * 0.25f);
    }
    FrameMarginsParams edit = {};
    edit.inputMask = FRAME_INPUT_WIDTH;
    // The edit box keeps this width however wide the control is.
    edit.width = EDIT_WIDTH;
    put(Child(nc, UI_NAME_CHILD_EDIT), edit);
    gap(h * 0.5f);
    put(Child(nc, UI_NAME_CHILD_LENGTH), {});
    if (FrameIsShown(Child(nc, UI_NAME_CHILD_HINT))) {
        gap(h);
        put(Child(nc, UI_NAME_CHILD_HINT), {});
    }
    // Rule lines come in sibling order. The id range leaves out the fixed children placed above,
    // and lines hidden by RebuildRules take no room.
    for (FrameId child = FrameGetRelated(nc.frameId, 1, 0); child; child = FrameGetRelated(nc.frameId, 5, child)) {
        const unsigned code = FrameGetChildCode(child);
        if (code >= UI_NAME_CHILD_RULES && code < UI_NAME_CHILD_RULES + UI_NAME_RULE_CHECKS && FrameIsShown(child)) {
            gap(h * 0.5f);
            put(child, {});
        }
    }
    // Summed up only when measuring; after placing it is still {0, 0}.
    return occupied;
}

// --- the rule lines

struct RuleLine {
    FrameId frameId;
    unsigned creatorType;
    unsigned rulesCheck;
    unsigned passed;
    // MODE_NONE until the first UI_NAME_RULE_MSG_SET_MODE.
    unsigned nameMode;
};

// Shared by the rule lines, from class init to class exit. It stays null when the frame system was
// not initialized at class init, and SetMark then sets no image.
HFrameImageList sm_imageList;

void SetMark(const RuleLine& line) {
    if (sm_imageList)
        CtlImageListSetImage(FrameGetChild(line.frameId, UI_NAME_RULE_CHILD_MARK), sm_imageList,
                             line.passed ? UI_MARK_PASSED : UI_MARK_FAILED);
}

void SetLineText(const RuleLine& line) {
    CtlTextSetCodedText(FrameGetChild(line.frameId, UI_NAME_RULE_CHILD_TEXT),
                        UiNameRuleText(line.rulesCheck, line.creatorType, line.nameMode, line.passed));
}

// The mark goes first at the left and uses up its width; the text gets what remains. As in
// Arrange, the size is summed up only when measuring.
FrameVec2 ArrangeLine(FrameId frameId, float width, float height, bool place) {
    FrameRect margins = {0, 0, width, height};
    FrameVec2 occupied = {0, 0};
    for (unsigned code : {UI_NAME_RULE_CHILD_MARK, UI_NAME_RULE_CHILD_TEXT}) {
        FrameMarginsParams params = {};
        if (place)
            FrameMarginsPlace(FrameGetChild(frameId, code), RULE_PLACE_FLAGS, &margins, &params);
        else
            FrameMarginsAdd(FrameGetChild(frameId, code), RULE_PLACE_FLAGS, &margins, &occupied, &params);
    }
    return occupied;
}

}  // namespace

HFrameImageList UiMarkImageListCreate() {
    return FrameImageListCreate({GR_FORMAT_ARGB8888, 7, 26}, {32, 32}, {64, 64}, UiArtPath(MARK_ART).path, 4);
}

// Null brings back the account's territory.
void UiNameCreatorSetTerritoryFunc(UiNameTerritoryFunc func) {
    s_territory = func ? func : NetCliGetAccountTerritory;
}

// Chooses the string for a rule, creator type and mode. The text for a passed rule is the next id
// after the failed one: a minimum of 3 not yet reached gives string 1181 with the number 3, and
// once reached 1182.
const wchar_t* UiNameRuleText(unsigned rulesCheck, unsigned creatorType, unsigned nameMode, bool passed) {
    // Passed as the number by checks that have none.
    const uint32_t NO_NUMBER = (uint32_t)-1;
    unsigned id = 0;
    uint32_t number = NO_NUMBER;
    // Must come before the tables below: MODE_NONE equals NAME_MODES, one past their last index.
    if (nameMode == MODE_NONE) {
        const TextParam params[] = {{TEXT_PARAM_NUM1, NO_NUMBER, nullptr}, {}};
        return TextEncodeParams(STR_NO_MODE, params);
    }
    unsigned minimum = 0, maximum = 0;
    switch (rulesCheck) {
    case UI_NAME_CHECK_MAXIMUM:
        Lengths(creatorType, nameMode, &minimum, &maximum);
        id = 1179;
        number = maximum;
        break;
    case UI_NAME_CHECK_MINIMUM:
        Lengths(creatorType, nameMode, &minimum, &maximum);
        id = 1181;
        number = minimum;
        break;
    case UI_NAME_CHECK_CHARACTERS: {
        static const unsigned IDS[NAME_MODES] = {1193, 1195, 1197, 1199, 1201};
        // Korean guild tags have a text of their own, 1203 or, when passed, 1204.
        id = nameMode == NAME_MODE_KOR && creatorType == NAME_CREATOR_GUILD_TAG ? 1203 : IDS[nameMode];
        break;
    }
    case UI_NAME_CHECK_NATIVE: {
        // Mode 2 shares string 1191 with the space check below.
        static const unsigned IDS[NAME_MODES] = {18430, 1185, 1191, 1187, 1189};
        id = IDS[nameMode];
        break;
    }
    case UI_NAME_CHECK_SPACE: id = 1191; break;
    case UI_NAME_CHECK_NO_SPACES: id = 1205; break;
    default: ASSERT_TEXT(false, "No valid case for switch variable 'm_rulesCheck'");
    }
    const TextParam params[] = {{TEXT_PARAM_NUM1, number, nullptr}, {}};
    return TextEncodeParams(passed ? id + 1 : id, params);
}

int UiNameCreatorProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Handled ahead of the lookup below, as the control's data does not exist yet.
    if (hdr->msgId == FRAME_MSG_CREATE) {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        // The type starts out of range and is read from the creation parameter just below. The
        // pointer is stored before Create, so notifications from children made there already find
        // the control.
        NameCreator* nc = new NameCreator{hdr->frameId, NAME_CREATOR_TYPES, 0};
        *hdr->param = (uintptr_t)nc;
        nc->creatorType = (unsigned)*(const uintptr_t*)p1;
        ASSERT_TEXT(nc->creatorType < NAME_CREATOR_TYPES, "m_creatorType < NAME_CREATOR_TYPES");
        Create(nc, hdr->styles);
        return 0;
    }
    NameCreator* nc = hdr->param ? (NameCreator*)*hdr->param : nullptr;
    // Before creation and after destruction there is no data, and the base procedure takes the
    // message.
    if (!nc)
        return FrameCallBaseProc(hdr, p1, p2);
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        delete nc;
        *hdr->param = 0;
        return 0;
    case UI_NAME_MSG_GET_NAME:
        ASSERT_TEXT(p2, "dest");
        // p1 is the size of the destination, p2 the destination itself.
        CtlEditGetText(Child(*nc, UI_NAME_CHILD_EDIT), (unsigned)(uintptr_t)p1, (wchar_t*)p2);
        return 0;
    case UI_NAME_MSG_GET_LENGTH:
        ASSERT_TEXT(p2, "textLen");
        *(uint32_t*)p2 = CtlEditGetTextLength(Child(*nc, UI_NAME_CHILD_EDIT));
        return 0;
    case UI_NAME_MSG_IS_VALID:
        ASSERT_TEXT(p2, "nameIsValid");
        *(uint32_t*)p2 = nc->nameIsValid;
        return 0;
    case FRAME_MSG_ENABLE: {
        // The children copy the control's own state, and the base procedure still gets the
        // message.
        const bool enable = FrameIsEnabled(hdr->frameId);
        for (FrameId child = FrameGetRelated(hdr->frameId, 1, 0); child;
             child = FrameGetRelated(hdr->frameId, 5, child))
            FrameEnable(child, enable);
        break;
    }
    case FRAME_MSG_FOCUS:
        // Focus given to the control goes on to the edit box.
        if (p1)
            FrameSetFocus(Child(*nc, UI_NAME_CHILD_EDIT));
        break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        // Children going with the control tell nothing worth validating.
        if (n->notifyId != 6 || FrameIsDestroying(hdr->frameId) || FrameIsDestroying(n->frameId))
            break;
        // A new mode brings other rules, so lines and hint change before the validation that
        // reports to them. An edit changes no lines, and notifications from other children go to
        // the base procedure.
        if (n->childId == UI_NAME_CHILD_MODES) {
            RebuildRules(*nc);
            UpdateHint(*nc);
        } else if (n->childId != UI_NAME_CHILD_EDIT) {
            break;
        }
        Revalidate(nc);
        // Sent after the result is stored, so the parent can ask for UI_NAME_MSG_IS_VALID while
        // handling it.
        FrameNotify(hdr->frameId, UI_NAME_NOTIFY_CHANGED, 0, nullptr);
        return 0;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout* layout = (const FrameMsgLayout*)p1;
        Arrange(*nc, layout->clientWidth, layout->clientHeight, true);
        return 0;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure* m = (const FrameMsgMeasure*)p1;
        *m->result = Arrange(*nc, m->innerWidth, m->innerHeight, false);
        return 0;
    }
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiNameRuleCheckProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
        if (FrameIsInitialized())  // art needs the device
            sm_imageList = UiMarkImageListCreate();
        break;
    case FRAME_MSG_CLASS_EXIT:
        HandleCloseSafe(HandleToRec(sm_imageList));
        sm_imageList = nullptr;
        break;
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        // p1 points to the creation parameter, which is itself the address of the creator's two
        // values: the check, then the creator type.
        const uint32_t* param = *(const uint32_t* const*)p1;
        RuleLine* line = new RuleLine{hdr->frameId, param[1], param[0], 0, MODE_NONE};
        *hdr->param = (uintptr_t)line;
        FrameCreate(hdr->frameId, 0x300, UI_NAME_RULE_CHILD_MARK, CtlImageListProc, 0);
        FrameCreate(hdr->frameId, 0x20300, UI_NAME_RULE_CHILD_TEXT, CtlTextProc, 0);
        SetMark(*line);  // failed until a validation passes it
        SetLineText(*line);
        return 0;
    }
    }
    RuleLine* line = hdr->param ? (RuleLine*)*hdr->param : nullptr;
    if (!line)
        return FrameCallBaseProc(hdr, p1, p2);
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        delete line;
        *hdr->param = 0;
        return 0;
    case UI_NAME_RULE_MSG_SET_MODE: {
        const unsigned mode = (unsigned)(uintptr_t)p1;
        // Unlike CurrentMode this admits NAME_MODES itself, which means no mode.
        ASSERT_TEXT(mode <= NAME_MODES, "nameMode <= NAME_MODES");
        if (mode != line->nameMode) {
            line->nameMode = mode;
            SetLineText(*line);
        }
        return 0;
    }
    case UI_NAME_RULE_MSG_SET_PASSED: {
        const unsigned passed = p1 != nullptr;
        // Every validation sends this, so an unchanged result must not set image and text again
        // with each edit.
        if (passed != line->passed) {
            line->passed = passed;
            SetMark(*line);
            // The wording depends on the result as well as the mark does.
            SetLineText(*line);
        }
        return 0;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout* layout = (const FrameMsgLayout*)p1;
        ArrangeLine(hdr->frameId, layout->clientWidth, layout->clientHeight, true);
        return 0;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure* m = (const FrameMsgMeasure*)p1;
        *m->result = ArrangeLine(hdr->frameId, m->innerWidth, m->innerHeight, false);
        return 0;
    }
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
