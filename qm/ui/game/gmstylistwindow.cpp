// The stylist window (floating dialog 15, "HairStyle"): a preview doll of the
// chosen look, the visits left, Random, the sex-change box, the cost line and Apply, which
// asks and sends the new look (0x5b) when a use of the needed feature is there. The
// choice rows of small dolls and the size slider are not in the program yet.
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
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
#include "qm/ui/controls/uimsgdlg.h"
#include "qm/ui/game/gmdoll.h"
#include "qm/ui/game/gmstylist.h"

namespace {

enum : unsigned {
    CHILD_APPLY = 0, CHILD_CANCEL = 1, CHILD_RANDOM = 3, CHILD_PREVIEW = 4, CHILD_COST = 11, CHILD_GENDER = 12,
    CHILD_INFO = 10, CHILD_ASK = 19,
};
const unsigned TEXT_APPLY = 56283, TEXT_CANCEL = 24, TEXT_RANDOM = 34, TEXT_GENDER = 84439;
const unsigned TEXT_OK = 23, TEXT_YES = 25, TEXT_NO = 26, TEXT_VISITS = 87540, TEXT_NO_VISITS = 87739;
// The game's confirmation (yes and no) and notice (OK) boxes.
const unsigned ASK_STYLE = 0x294000, NOTICE_STYLE = 0x288000;
const unsigned PREVIEW_STYLE = DOLL_STYLE_BACKGROUND | FRAME_STYLE_NORMALISED;
const float W = 320, PREVIEW_H = 300, GAP = 8, BUTTON_W = 100, BUTTON_H = 24, TEXT_H = 20;
const unsigned HIGHEST_SIZE = 15;

// The uses of the stylist's features the account has left.
unsigned FeatureUses(unsigned feature) {
    return AccountCliGetFeatureAvailable(feature);
}

class CGmStylist : public CUiCtl {
public:
    void OnCreate(void*) override {
        const HCompositePlayer player = CompositeGetControlledPlayer();
        m_player = player ? CompositeGetAppearance(player) : 0;
        m_choice = {Slot(CHAR_APPEARANCE_HAIR_STYLE), Slot(CHAR_APPEARANCE_HAIR_COLOR),
                    Slot(CHAR_APPEARANCE_SKIN_COLOR), Slot(CHAR_APPEARANCE_FACE), GmStylistSizeOf(m_player), false};
        Button(CHILD_APPLY, L"Apply", TEXT_APPLY);
        Button(CHILD_CANCEL, L"Cancel", TEXT_CANCEL);
        Button(CHILD_RANDOM, L"Random", TEXT_RANDOM);
        Button(CHILD_GENDER, L"CheckboxGender", TEXT_GENDER);
        const FrameId preview = FrameCreate(m_frameId, PREVIEW_STYLE, CHILD_PREVIEW, GmDollProc, 0, L"Preview");
        const uint32_t mouse[3] = {1, 1, DOLL_VIEW_COMPUTED}, view[2] = {DOLL_VIEW_COMPUTED, 1};
        FrameSendMsg(preview, DOLL_MSG_MOUSE, (void*)mouse, nullptr);
        FrameSendMsg(preview, DOLL_MSG_VIEW, (void*)view, nullptr);
        FrameCreate(m_frameId, 0, CHILD_COST, CtlTextProc, 0, L"CostText");
        FrameCreate(m_frameId, 0, CHILD_INFO, CtlTextProc, 0, L"InfoText");
        FrameRegisterBroadcast(m_frameId, UI_MSG_ACCOUNT_FEATURE);
        CountChoices();
        Update();
    }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        FrameSetRect(Child(CHILD_INFO), {c.x0, c.y1 - TEXT_H}, {c.x1 - c.x0, TEXT_H});
        const float top = c.y1 - TEXT_H - GAP;
        FrameSetRect(Child(CHILD_PREVIEW), {c.x0, top - PREVIEW_H}, {c.x1 - c.x0, PREVIEW_H});
        FrameSetRect(Child(CHILD_GENDER), {c.x0, top - PREVIEW_H - GAP - BUTTON_H}, {BUTTON_W, BUTTON_H});
        FrameSetRect(Child(CHILD_RANDOM), {c.x1 - BUTTON_W, top - PREVIEW_H - GAP - BUTTON_H}, {BUTTON_W, BUTTON_H});
        FrameSetRect(Child(CHILD_COST), {c.x0, c.y0 + BUTTON_H + GAP}, {c.x1 - c.x0, TEXT_H});
        FrameSetRect(Child(CHILD_APPLY), {c.x0, c.y0}, {BUTTON_W, BUTTON_H});
        FrameSetRect(Child(CHILD_CANCEL), {c.x1 - BUTTON_W, c.y0}, {BUTTON_W, BUTTON_H});
    }
    void OnMeasure(void* p1) override {
        *((const FrameMsgMeasure*)p1)->result = {W, PREVIEW_H + 2 * TEXT_H + 2 * BUTTON_H + 5 * GAP};
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == CHILD_ASK) {
            if (n->notifyId == DLG_MSG_NOTIFY_YES)
                Send();
            return;
        }
        if (n->notifyId != CTL_BTN_NOTIFY_CLICKED)
            return;
        switch (n->childId) {
        case CHILD_APPLY: Apply(); break;
        case CHILD_CANCEL: FrameDestroy(m_frameId); break;
        case CHILD_RANDOM: Random(); break;
        case CHILD_GENDER:
            m_choice.flipSex = !m_choice.flipSex;
            CountChoices();
            Update();
            break;
        default: break;
        }
    }
    // The cost line follows the uses the server tells.
    void OnFeatureChanged() { Update(); }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    unsigned Slot(unsigned slot) const { return CharCliAppearanceDecode(slot, m_player); }
    void Button(unsigned code, const wchar_t name[], unsigned text) {
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20300, code, UiCtlBtnProc, 0, name), TextEncodeId(text));
    }
    // The highest choice of each picker for the sex shown; the choices are
    // clamped to them.
    void CountChoices() {
        const unsigned race = Slot(CHAR_APPEARANCE_RACE), profession = Slot(CHAR_APPEARANCE_PROFESSION);
        const unsigned sex = Slot(CHAR_APPEARANCE_SEX) ^ (m_choice.flipSex ? 1 : 0);
        auto highest = [&](unsigned property) {
            return (int)ConstCharGetAppearanceCount(property, race, profession, sex) - 1;
        };
        m_highest[0] = highest(CONST_APPEARANCE_FACE);
        m_highest[1] = highest(CONST_APPEARANCE_HAIR_COLOR);
        m_highest[2] = highest(CONST_APPEARANCE_HAIR_STYLE);
        m_highest[3] = highest(CONST_APPEARANCE_SKIN_COLOR);
        m_choice.face = Clamp(m_choice.face, m_highest[0]);
        m_choice.color = Clamp(m_choice.color, m_highest[1]);
        m_choice.style = Clamp(m_choice.style, m_highest[2]);
        m_choice.skin = Clamp(m_choice.skin, m_highest[3]);
    }
    static unsigned Clamp(unsigned v, int highest) {
        return highest < 0 ? ~0u : GmStylistSelectValue(v, (unsigned)highest);
    }
    // The size stays.
    void Random() {
        const int face = GmStylistRandomChoice(RandomGetUnsigned(), m_highest[0]);
        const int color = GmStylistRandomChoice(RandomGetUnsigned(), m_highest[1]);
        const int style = GmStylistRandomChoice(RandomGetUnsigned(), m_highest[2]);
        const int skin = GmStylistRandomChoice(RandomGetUnsigned(), m_highest[3]);
        m_choice.face = (unsigned)face;
        m_choice.color = (unsigned)color;
        m_choice.style = (unsigned)style;
        m_choice.skin = (unsigned)skin;
        Update();
    }
    void Update() {
        const uint32_t look = GmStylistComposeAppearance(m_player, m_choice);
        FrameSendMsg(Child(CHILD_PREVIEW), DOLL_MSG_APPEARANCE, (void*)(uintptr_t)look, nullptr);
        const bool changed = GmStylistLookChanged(m_player, m_choice);
        const unsigned uses101 = FeatureUses(GM_STYLIST_FEATURE), uses102 = FeatureUses(GM_STYLIST_FEATURE_SEX);
        CtlTextSetCodedText(Child(CHILD_COST), TextEncodeId(GmStylistCostText(m_choice.flipSex, uses101, uses102)));
        const TextParam visits[] = {{TEXT_PARAM_NUM1, uses101}, {TEXT_PARAM_NUM1 + 1, uses102}, {}};
        CtlTextSetCodedText(Child(CHILD_INFO), uses101 || uses102 ? TextEncodeParams(TEXT_VISITS, visits)
                                                                  : TextEncodeId(TEXT_NO_VISITS));
        FrameShow(Child(CHILD_COST), changed);
        FrameEnable(Child(CHILD_APPLY), changed);
        LogPrintf(LOG_INFO, "Stylist: look %x, face %d, colour %d, style %d, skin %d, size %u%s", look,
                  (int)m_choice.face, (int)m_choice.color, (int)m_choice.style, (int)m_choice.skin, m_choice.size,
                  m_choice.flipSex ? ", other sex" : "");
    }
    // Apply asks before a use is spent; without a use left it only says so.
    void Apply() {
        const unsigned uses101 = FeatureUses(GM_STYLIST_FEATURE), uses102 = FeatureUses(GM_STYLIST_FEATURE_SEX);
        const uint32_t text = GmStylistApplyText(m_choice.flipSex, uses101, uses102, false);
        if (const FrameId old = Child(CHILD_ASK))
            FrameDestroy(old);
        const bool notice = text == GM_STYLIST_TEXT_NO_USE;
        const FrameId ask = FrameCreate(m_frameId, notice ? NOTICE_STYLE : ASK_STYLE, CHILD_ASK, UiMsgDlgProc,
                                        (uintptr_t)TextEncodeId(text), L"Ask");
        FramePushClass(ask, UiCtlDlgProc, 0);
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
        const uint32_t look = GmStylistComposeAppearance(m_player, m_choice);
        LogPrintf(LOG_INFO, "Stylist: new look %x", look);
        CharCliRequestAppearanceChange(look);
        FrameDestroy(m_frameId);
    }

    uint32_t m_player = 0;
    GmStylistChoice m_choice = {};
    int m_highest[4] = {-1, -1, -1, -1};
};

}  // namespace

int GmHairStyleProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    if (hdr->msgId == UI_MSG_ACCOUNT_FEATURE) {
        UiCtlInstance::Ptr<CGmStylist>(*hdr)->OnFeatureChanged();
        return 0;
    }
    return UiCtlInstanceProc<CGmStylist>(hdr, p1, p2);
}
