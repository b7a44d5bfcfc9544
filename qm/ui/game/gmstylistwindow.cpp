// The stylist window (floating dialog 15, "HairStyle"): a preview doll of the
// chosen look beside the pickers of face, hair style, hair colour and skin
// colour and the size slider; the visits left, Random, the sex-change and
// helm boxes, the cost line and Apply, which asks and sends the new look
// (0x5b) when a use of the needed feature is there.
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltext.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "qm/account/cli/accountcli.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/composite/composite.h"
#include "qm/const/constappear.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/controls/uimsgdlg.h"
#include "qm/ui/ui.h"
#include "qm/ui/game/gmdoll.h"
#include "qm/ui/game/gmstylist.h"

namespace {

// Holds the choice and keeps its children in step with it. Clicks, the slider, Random and the sex
// box end in Select or SelectSize, which bring a value into range, store it and send it to the
// preview and to the control that shows it; UpdateCost then sets the texts and whether Apply can
// be used. The sex box first has the choices counted again, since the ranges depend on it. Apply
// opens a question as a child, and its yes leads to Send, which requests the new look and closes
// the window.
enum : unsigned {
    CHILD_APPLY = 0, CHILD_CANCEL = 1, CHILD_RANDOM = 3, CHILD_PREVIEW = 4, CHILD_COLOR_LABEL = 5,
    CHILD_STYLE_LABEL = 6, CHILD_SIZE_LABEL = 8, CHILD_FACE_LABEL = 9, CHILD_INFO = 10, CHILD_COST = 11,
    CHILD_GENDER = 12, CHILD_HELM = 13, CHILD_STYLE_PICKER = 14, CHILD_COLOR_PICKER = 15, CHILD_FACE_PICKER = 16,
    CHILD_SKIN_PICKER = 17, CHILD_SIZE = 18, CHILD_ASK = 19,
};
const unsigned TEXT_APPLY = 87740, TEXT_CANCEL = 24, TEXT_RANDOM = 34, TEXT_GENDER = 84439, TEXT_HELM = 84440;
const unsigned TEXT_OK = 23, TEXT_YES = 25, TEXT_NO = 26, TEXT_VISITS = 87540, TEXT_NO_VISITS = 87739;
const unsigned SOUND_CHANGED = 144759;
// The game's confirmation (yes and no) and notice (OK) boxes.
const unsigned ASK_STYLE = 0x294000, NOTICE_STYLE = 0x288000;
const unsigned BOX_STYLE = CTL_BTN_STYLE_CHECK | 0x100;
const unsigned HIGHEST_SIZE = 15;

// One picker a row (the skin colour's label shares its child code with the
// size's: the labels are kept by frame): its child, label, label text, appearance slot and the
// preview's message; in the order of the rows from the top.
enum : unsigned { FACE, STYLE, COLOR, SKIN, PICKERS };
struct Picker {
    unsigned child, label, text, slot, previewMsg;
    const wchar_t *name, *labelName;
};
const Picker PICKER[PICKERS] = {
    {CHILD_FACE_PICKER, CHILD_FACE_LABEL, 84436, CHAR_APPEARANCE_FACE, GM_STYLIST_PREVIEW_MSG_FACE, L"FacePicker",
     L"FaceLabel"},
    {CHILD_STYLE_PICKER, CHILD_STYLE_LABEL, 84434, CHAR_APPEARANCE_HAIR_STYLE, GM_STYLIST_PREVIEW_MSG_STYLE,
     L"HairStylePicker", L"StyleLabel"},
    {CHILD_COLOR_PICKER, CHILD_COLOR_LABEL, 84435, CHAR_APPEARANCE_HAIR_COLOR, GM_STYLIST_PREVIEW_MSG_COLOR,
     L"HairColorPicker", L"ColorLabel"},
    {CHILD_SKIN_PICKER, CHILD_SIZE_LABEL, 84437, CHAR_APPEARANCE_SKIN_COLOR, GM_STYLIST_PREVIEW_MSG_SKIN,
     L"SkinColorPicker", L"SkinColorLabel"},
};
const unsigned TEXT_SIZE_LABEL = 84438;

// The geometry: the preview's column at the left, the pickers' rows at the
// right (label, then the row of dolls with its scroll bar under it), the
// size slider at their foot.
const float LEFT_W = 320, GAP = 8, BUTTON_W = 100, BUTTON_H = 24, TEXT_H = 20, LABEL_W = 90;
// Five cells of 92 give a width of 460; the height is 92 for the dolls and 22 under them for the
// scroll bar, 114 together.
const float ICONS_SHOWN = 5, PICKER_W = ICONS_SHOWN * GM_STYLIST_ICON_CELL, PICKER_H = GM_STYLIST_ICON_CELL + 22;
const float SLIDER_H = 24;
// W is 320 + 8 + 90 + 460 = 878 and H is 4 * (114 + 8) + 24 = 512, the size OnMeasure asks for.
const float W = LEFT_W + GAP + LABEL_W + PICKER_W, H = (float)PICKERS * (PICKER_H + GAP) + SLIDER_H;

// The uses of the stylist's features the account has left.
unsigned FeatureUses(unsigned feature) {
    return AccountCliGetFeatureAvailable(feature);
}

// m_player is the look on opening. The choice is kept beside it and combined with it when needed,
// so the player's word itself is not altered here.
class CGmStylist : public CUiCtl {
public:
    void OnCreate(void*) override {
        const HCompositePlayer player = CompositeGetControlledPlayer();
        // Without a controlled player the window works on the word 0.
        m_player = player ? CompositeGetAppearance(player) : 0;
        Button(CHILD_APPLY, L"Apply", TEXT_APPLY);
        Button(CHILD_CANCEL, L"Cancel", TEXT_CANCEL);
        Button(CHILD_RANDOM, L"Random", TEXT_RANDOM);
        Box(CHILD_GENDER, L"CheckboxGender", TEXT_GENDER);
        Box(CHILD_HELM, L"CheckboxHelm", TEXT_HELM);
        FrameCreate(m_frameId, 0, CHILD_PREVIEW, GmStylistPreviewProc, 0,
                    L"Preview");
        FrameCreate(m_frameId, 0, CHILD_COST, CtlTextProc, 0, L"CostText");
        FrameCreate(m_frameId, 0, CHILD_INFO, CtlTextProc, 0, L"InfoText");
        for (unsigned i = 0; i < PICKERS; ++i) {
            m_labels[i] = Label(PICKER[i].label, PICKER[i].labelName, PICKER[i].text);
            const FrameId picker = FrameCreate(m_frameId, 0, PICKER[i].child, GmStylistPickerProc, 0, PICKER[i].name);
            // The slot goes first: the BASE message in CountChoices dresses the dolls and reads
            // it.
            FrameSendMsg(picker, GM_STYLIST_PICKER_MSG_SLOT, (void*)(uintptr_t)PICKER[i].slot, nullptr);
        }
        m_sizeLabel = Label(CHILD_SIZE_LABEL, L"ScaleLabel", TEXT_SIZE_LABEL);
        const CtlSliderRange sizes = {0, (int)HIGHEST_SIZE};
        const FrameId slider = FrameCreate(m_frameId, 0, CHILD_SIZE, UiCtlSliderProc, (uintptr_t)&sizes, L"SizeSlider");
        FrameSendMsg(slider, CTL_SLIDER_MSG_SET_RANGE, (void*)&sizes, nullptr);
        // The broadcast arrives in GmHairStyleProc and refreshes the texts when the uses change.
        FrameRegisterBroadcast(m_frameId, UI_MSG_ACCOUNT_FEATURE);
        FrameSendMsg(Child(CHILD_PREVIEW), GM_STYLIST_PREVIEW_MSG_FLIP_SEX, nullptr, nullptr);
        // Needs the pickers to exist, and must come before the first Select, which reads
        // m_highest.
        CountChoices();
        for (unsigned i = 0; i < PICKERS; ++i)
            m_value[i] = ~0u;
        // No valid size equals ~0u, so the first SelectSize does not take the early return and
        // reaches the preview and the slider.
        m_size = ~0u;
        // The pickers open on the player's own values, brought into range by Select.
        for (unsigned i = 0; i < PICKERS; ++i)
            Select(i, Slot(PICKER[i].slot));
        SelectSize(GmStylistSizeOf(m_player));
        UpdateCost();
        // Comes after the selection, because a picker scrolls to the doll that is marked at that
        // moment.
        for (unsigned i = 0; i < PICKERS; ++i)
            FrameSendMsg(Child(PICKER[i].child), GM_STYLIST_PICKER_MSG_SCROLL, nullptr, nullptr);
    }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        // The preview's column.
        const float left = c.x0, right = c.x0 + LEFT_W, top = c.y1;
        FrameSetRect(Child(CHILD_INFO), {left, top - TEXT_H}, {LEFT_W, TEXT_H});
        const float boxes = top - TEXT_H - GAP - BUTTON_H;
        FrameSetRect(Child(CHILD_GENDER), {left, boxes}, {BUTTON_W, BUTTON_H});
        FrameSetRect(Child(CHILD_HELM), {left + BUTTON_W + GAP, boxes}, {BUTTON_W, BUTTON_H});
        FrameSetRect(Child(CHILD_RANDOM), {right - BUTTON_W, boxes}, {BUTTON_W, BUTTON_H});
        // Leaves room for the buttons, the cost line and two gaps: 24 + 20 + 16 = 60. At the full
        // height of 512 the boxes stand at 460, so the preview gets 460 - 8 - 60 = 392.
        const float previewBottom = c.y0 + BUTTON_H + TEXT_H + 2 * GAP;
        FrameSetRect(Child(CHILD_PREVIEW), {left, previewBottom}, {LEFT_W, boxes - GAP - previewBottom});
        FrameSetRect(Child(CHILD_COST), {left, c.y0 + BUTTON_H + GAP}, {LEFT_W, TEXT_H});
        FrameSetRect(Child(CHILD_APPLY), {left, c.y0}, {BUTTON_W, BUTTON_H});
        FrameSetRect(Child(CHILD_CANCEL), {right - BUTTON_W, c.y0}, {BUTTON_W, BUTTON_H});
        // The pickers' rows, the slider at their foot.
        const float labels = right + GAP, rows = labels + LABEL_W;
        for (unsigned i = 0; i < PICKERS; ++i) {
            // At height 512 the first row starts at 512 - 122 + 8 = 398 and the last at 32, which
            // leaves a gap of 8 above the 24 high slider.
            const float y = top - (i + 1) * (PICKER_H + GAP) + GAP;
            // Centres the label on the dolls, not on the whole row: they fill 22 to 114 above y,
            // their middle is 68, and the label starts at 58.
            FrameSetRect(m_labels[i], {labels, y + PICKER_H - GM_STYLIST_ICON_CELL / 2 - TEXT_H / 2}, {LABEL_W, TEXT_H});
            FrameSetRect(Child(PICKER[i].child), {rows, y}, {c.x1 - rows, PICKER_H});
        }
        FrameSetRect(m_sizeLabel, {labels, c.y0 + (SLIDER_H - TEXT_H) / 2}, {LABEL_W, TEXT_H});
        FrameSetRect(Child(CHILD_SIZE), {rows, c.y0}, {c.x1 - rows, SLIDER_H});
    }
    void OnMeasure(void* p1) override { *((const FrameMsgMeasure*)p1)->result = {W, H}; }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // The question's notifications stop here; anything but yes changes nothing in the window.
        if (n->childId == CHILD_ASK) {
            if (n->notifyId == DLG_MSG_NOTIFY_YES)
                Send();
            return;
        }
        for (unsigned i = 0; i < PICKERS; ++i)
            if (n->childId == PICKER[i].child) {
                if (n->notifyId == GM_STYLIST_PICKER_NOTIFY_CHOSEN) {
                    // This Select also sends the mark back to the picker, which does not move it
                    // on a click by itself.
                    Select(i, (unsigned)n->notifyParam);
                    UpdateCost();
                }
                return;
            }
        if (n->childId == CHILD_SIZE) {
            // Both a change and the release carry the value; SelectSize ignores the second if it
            // is the same.
            if (n->notifyId == CTL_SLIDER_NOTIFY_CHANGED || n->notifyId == CTL_SLIDER_NOTIFY_RELEASED) {
                SelectSize((unsigned)n->notifyParam);
                UpdateCost();
            }
            return;
        }
        // The children left are buttons and boxes, where only a click matters.
        if (n->notifyId != CTL_BTN_NOTIFY_CLICKED)
            return;
        switch (n->childId) {
        case CHILD_APPLY: Apply(); break;
        case CHILD_CANCEL: FrameDestroy(m_frameId); break;
        case CHILD_RANDOM: Random(); break;
        // The box is asked for its state after the click, so the window does not toggle a copy of
        // its own.
        case CHILD_GENDER: SetGender(Checked(CHILD_GENDER)); break;
        case CHILD_HELM:
            FrameSendMsg(Child(CHILD_PREVIEW), GM_STYLIST_PREVIEW_MSG_HELM, (void*)(uintptr_t)Checked(CHILD_HELM),
                         nullptr);
            break;
        default: break;
        }
    }
    // The cost line follows the uses the server tells.
    void OnFeatureChanged() { UpdateCost(); }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    // The player's own value, not the one chosen in the window.
    unsigned Slot(unsigned slot) const { return CharCliAppearanceDecode(slot, m_player); }
    void Button(unsigned code, const wchar_t name[], unsigned text) {
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20300, code, UiCtlBtnProc, 0, name), TextEncodeId(text));
    }
    // The game's tick box: the box and its tick beside the caption.
    void Box(unsigned code, const wchar_t name[], unsigned text) {
        const FrameId box = FrameCreate(m_frameId, BOX_STYLE, code, CtlBtnProc, (uintptr_t)TextEncodeId(text), name);
        FramePushClass(box, UiCtlBtnProc, UI_BTN_CHECK);
    }
    bool Checked(unsigned code) const {
        // Starts at 0, so the box reads as unticked if the message writes no answer.
        unsigned checked = 0;
        FrameSendMsg(Child(code), CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
        return checked != 0;
    }
    FrameId Label(unsigned code, const wchar_t name[], unsigned text) {
        const FrameId label = FrameCreate(m_frameId, 0, code, CtlTextProc, 0, name);
        CtlTextSetCodedText(label, TextEncodeId(text));
        return label;
    }
    GmStylistChoice Choice() const {
        // The order is that of GmStylistChoice, not of the rows: style, colour, skin, face.
        return {m_value[STYLE], m_value[COLOR], m_value[SKIN], m_value[FACE], m_size, m_flipSex};
    }
    // The look the pickers' dolls vary: the player's, of the sex shown.
    uint32_t PickerBase() const {
        // ~0u fits no slot, so only the sex can differ from the player's look. The dolls of one
        // picker therefore do not follow what is chosen in another.
        return GmStylistComposeAppearance(m_player, {~0u, ~0u, ~0u, ~0u, ~0u, m_flipSex});
    }
    // The highest choice of each picker for the sex shown.
    void CountChoices() {
        const unsigned race = Slot(CHAR_APPEARANCE_RACE), profession = Slot(CHAR_APPEARANCE_PROFESSION);
        // XOR with 1 turns the sex to the other one while the box is ticked.
        const unsigned sex = Slot(CHAR_APPEARANCE_SEX) ^ (m_flipSex ? 1 : 0);
        const uint32_t base = PickerBase();
        for (unsigned i = 0; i < PICKERS; ++i) {
            // A count of 10 gives highest 9; a count of 0 gives -1, the mark of a picker without
            // choices.
            m_highest[i] = (int)ConstCharGetAppearanceCount(PICKER[i].slot, race, profession, sex) - 1;
            const FrameId picker = Child(PICKER[i].child);
            // The highest value goes before the base: it may make new dolls, and the base message
            // is what dresses them.
            FrameSendMsg(picker, GM_STYLIST_PICKER_MSG_HIGHEST, (void*)(intptr_t)m_highest[i], nullptr);
            FrameSendMsg(picker, GM_STYLIST_PICKER_MSG_BASE, (void*)(uintptr_t)base, nullptr);
        }
    }
    // v one past the highest wraps to the first, further lands on the
    // highest; a picker without choices keeps none.
    void Select(unsigned i, unsigned v) {
        // ~0u stands for no choice. The test also keeps -1 away from GmStylistSelectValue, whose
        // highest + 1 would wrap to 0.
        const unsigned value = m_highest[i] < 0 ? ~0u : GmStylistSelectValue(v, (unsigned)m_highest[i]);
        m_value[i] = value;
        // The preview and the picker get the corrected value, so both show what is stored.
        FrameSendMsg(Child(CHILD_PREVIEW), PICKER[i].previewMsg, (void*)(uintptr_t)value, nullptr);
        FrameSendMsg(Child(PICKER[i].child), GM_STYLIST_PICKER_MSG_SELECT, (void*)(uintptr_t)value, nullptr);
    }
    void SelectSize(unsigned v) {
        const unsigned size = GmStylistSelectValue(v, HIGHEST_SIZE);
        // Without a change the preview is not dressed again and the slider is not set.
        if (size == m_size)
            return;
        m_size = size;
        FrameSendMsg(Child(CHILD_PREVIEW), GM_STYLIST_PREVIEW_MSG_SIZE, (void*)(uintptr_t)size, nullptr);
        // The slider is set to the corrected size, which may differ from the one asked for: 16
        // becomes 0, 17 becomes 15.
        CtlSliderSetValue(Child(CHILD_SIZE), (int)size);
    }
    // The other sex's choices: counted again, each choice clamped to them.
    void SetGender(bool flip) {
        // Stored before CountChoices, which reads it for both the sex and the pickers' base.
        m_flipSex = flip;
        FrameSendMsg(Child(CHILD_PREVIEW), GM_STYLIST_PREVIEW_MSG_FLIP_SEX, (void*)(uintptr_t)flip, nullptr);
        CountChoices();
        // With a new highest of 9, a choice of 12 becomes 9 and 10 becomes 0; a picker that had no
        // choice (~0u) lands on the highest.
        for (unsigned i = 0; i < PICKERS; ++i)
            Select(i, m_value[i]);
        UpdateCost();
    }
    // The size stays.
    void Random() {
        // For a picker without choices the result is -1, and Select stores ~0u for it.
        for (unsigned i = 0; i < PICKERS; ++i)
            Select(i, (unsigned)GmStylistRandomChoice(RandomGetUnsigned(), m_highest[i]));
        UpdateCost();
    }
    // Has to run after each change of the choice, the sex or the uses; Select and SelectSize do
    // not call it themselves.
    void UpdateCost() {
        const GmStylistChoice choice = Choice();
        const bool changed = GmStylistLookChanged(m_player, choice);
        const unsigned uses101 = FeatureUses(GM_STYLIST_FEATURE), uses102 = FeatureUses(GM_STYLIST_FEATURE_SEX);
        CtlTextSetCodedText(Child(CHILD_COST), TextEncodeId(GmStylistCostText(m_flipSex, uses101, uses102)));
        // The empty entry ends the list of parameters.
        const TextParam visits[] = {{TEXT_PARAM_NUM1, uses101}, {TEXT_PARAM_NUM1 + 1, uses102}, {}};
        CtlTextSetCodedText(Child(CHILD_INFO), uses101 || uses102 ? TextEncodeParams(TEXT_VISITS, visits)
                                                                  : TextEncodeId(TEXT_NO_VISITS));
        FrameShow(Child(CHILD_COST), changed);
        // Apply can be pressed only while the look differs from the player's, so picking the old
        // values again turns it off and hides the cost.
        FrameEnable(Child(CHILD_APPLY), changed);
        LogPrintf(LOG_INFO, "Stylist: look %x, face %d, colour %d, style %d, skin %d, size %u%s",
                  GmStylistComposeAppearance(m_player, choice), (int)choice.face, (int)choice.color, (int)choice.style,
                  (int)choice.skin, choice.size, m_flipSex ? ", other sex" : "");
    }
    // Apply asks before a use is spent; without a use left it only says so.
    void Apply() {
        // The uses are read afresh, since they may have changed while the window was open.
        const unsigned uses101 = FeatureUses(GM_STYLIST_FEATURE), uses102 = FeatureUses(GM_STYLIST_FEATURE_SEX);
        // The last argument is false, so having no use left leads to the notice here whoever the
        // player is.
        const uint32_t text = GmStylistApplyText(m_flipSex, uses101, uses102, false);
        // The question has a fixed child code, so an earlier one is removed before a new one takes
        // it.
        if (const FrameId old = Child(CHILD_ASK))
            FrameDestroy(old);
        const bool notice = text == GM_STYLIST_TEXT_NO_USE;
        const FrameId ask = FrameCreate(m_frameId, notice ? NOTICE_STYLE : ASK_STYLE, CHILD_ASK, UiMsgDlgProc,
                                        (uintptr_t)TextEncodeId(text), L"Ask");
        FramePushClass(ask, UiCtlDlgProc, 0);
        // The notice gets just an OK text and the function ends, so the yes and no texts are set
        // only for a real question.
        if (notice) {
            FrameSendMsg(ask, DLG_MSG_MSG_SET_OK, (void*)TextEncodeId(TEXT_OK), nullptr);
            LogPrintf(LOG_INFO, "Stylist: no use of the feature left");
            return;
        }
        FrameSendMsg(ask, DLG_MSG_MSG_SET_YES, (void*)TextEncodeId(TEXT_YES), nullptr);
        FrameSendMsg(ask, DLG_MSG_MSG_SET_NO, (void*)TextEncodeId(TEXT_NO), nullptr);
        LogPrintf(LOG_INFO, "Stylist: asking with text %u", text);
    }
    void Send() {
        // Composed from the choice at the moment of the yes, not from the one shown when the
        // question was opened.
        const uint32_t look = GmStylistComposeAppearance(m_player, Choice());
        LogPrintf(LOG_INFO, "Stylist: new look %x", look);
        CharCliRequestAppearanceChange(look);
        UiPlaySound(UiArtPath(SOUND_CHANGED).path, false);
        // Destroying the window comes last; no member is used after it. The question is a child of
        // this window.
        FrameDestroy(m_frameId);
    }

    // Read once in OnCreate; it is the base of the composed look and what UpdateCost compares
    // with.
    uint32_t m_player = 0;
    // Indexed by FACE to SKIN, as are m_highest and m_labels; ~0u means no choice.
    unsigned m_value[PICKERS] = {};
    unsigned m_size = 0;
    bool m_flipSex = false;
    int m_highest[PICKERS] = {-1, -1, -1, -1};
    // Kept as frames because the skin and size labels share a child code and cannot be told apart
    // by it.
    FrameId m_labels[PICKERS] = {}, m_sizeLabel = 0;
};

}  // namespace

int GmHairStyleProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    // Handled before the general dispatch, as this broadcast is not one of the control's own
    // events.
    if (hdr->msgId == UI_MSG_ACCOUNT_FEATURE) {
        UiCtlInstance::Ptr<CGmStylist>(*hdr)->OnFeatureChanged();
        return 0;
    }
    return UiCtlInstanceProc<CGmStylist>(hdr, p1, p2);
}
