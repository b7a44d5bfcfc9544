// The mission selection's panel of the forces met: the chosen mission's
// name, a drop list of the options (random first) and the chosen option's
// description.
#include <algorithm>
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/random.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/const/constmission.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/game/gmselectmission.h"

namespace {

// Keeps its own copy of the options and ties them to a drop list whose item 0 is the random entry,
// so option i sits at item i + 1. Picking an item swaps the description, and the owner talks to
// the panel through two messages: one sets the mission name shown, the other asks for the chosen
// value. Changing either text invalidates the layout, because the parts are placed by their
// measured heights. The random option is drawn when the value is asked for, not when the item is
// picked.
const unsigned TEXT_LABEL = 837, TEXT_RANDOM = 838, TEXT_RANDOM_DESC = 839, TEXT_RANDOM_MISSION = 841;
const unsigned LIST_STYLE = 0x100, VIEW_STYLE = 0x20100, TEXT_STYLE = 0x80100;
const unsigned OPTIONS_STEP = 21;
// The drop list measures its text alone; its field is drawn taller.
const float LIST_MIN_HEIGHT = 22;

class CSelectMissionFoePanel : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "createParam.list");
        const PartyCliMissionChoice& choice = **(const PartyCliMissionChoice* const*)createParam;
        ASSERT_TEXT(choice.foeCount && choice.foeCount <= PARTY_CHOICE_FOES_MAX, "createParam.Count()");
        m_options = TArray<PartyCliFoeOption>(OPTIONS_STEP);
        // At least one option is asserted above because Value takes a random number modulo the
        // count. Copying them frees the panel from the lifetime of the caller's record.
        for (unsigned i = 0; i < choice.foeCount; ++i)
            m_options.Add(choice.foes[i]);
        const FrameId list = FrameCreate(m_frameId, LIST_STYLE, GM_SELECT_MISSION_FOE_CHILD_LIST, UiCtlDropListProc, 0,
                                         L"Foes");
        const FrameId view = FrameCreate(m_frameId, VIEW_STYLE, GM_SELECT_MISSION_FOE_CHILD_DESC, UiCtlViewProc, 0,
                                         L"Desc");
        CtlViewCreatePage(view, {0, CtlTextMlProc, (uintptr_t)TextEncodeId(TEXT_RANDOM_DESC)});
        FrameCreate(m_frameId, TEXT_STYLE, GM_SELECT_MISSION_FOE_CHILD_LABEL, CtlTextProc,
                    (uintptr_t)TextEncodeId(TEXT_LABEL), L"TxtLabel");
        FrameSetTextStyle(FrameCreate(m_frameId, TEXT_STYLE, GM_SELECT_MISSION_FOE_CHILD_NAME, CtlTextProc,
                                      (uintptr_t)TextEncodeId(TEXT_RANDOM_MISSION), L"TxtMission"),
                          8);
        // The item numbers match the indices that Value and ShowOption decode: item 0 is random
        // and item 3 is m_options[2]. Adding or moving an entry here means changing both of them.
        CtlDropListAddItem(list, TextEncodeId(TEXT_RANDOM), 0);
        for (unsigned i = 0; i < m_options.Count(); ++i)
            CtlDropListAddItem(list, TextEncodeId(m_options[i].nameText), i + 1);
        CtlDropListSetSelection(list, 0);
        ShowOption(0);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == GM_SELECT_MISSION_FOE_CHILD_LIST && n->notifyId == CTL_DROPLIST_NOTIFY_SELECTION)
            ShowOption(CtlDropListGetSelection(Child(GM_SELECT_MISSION_FOE_CHILD_LIST)));
    }
    // Takes the width offered and a fixed height, so a longer description never makes the panel
    // grow; OnLayout cuts it to the room left.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {m.innerWidth, GM_SELECT_MISSION_FOE_HEIGHT};
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // Worked downwards from the top edge, as y grows upwards. With a height of 160, a font
        // height of 16 and a name 20 high, the name lies at y 124 and top falls to 116, half a
        // font height below it.
        const float w = l.clientWidth, font = FrameGetFontHeight(m_frameId), half = std::ceil(font / 2);
        // The widths offered and given are held to at least 1, so a very narrow panel never passes
        // zero or a negative width.
        const FrameVec2 name = FrameMeasure(Child(GM_SELECT_MISSION_FOE_CHILD_NAME), {std::max(1.f, w - half), 0});
        float top = l.clientHeight - font;
        FrameSetRect(Child(GM_SELECT_MISSION_FOE_CHILD_NAME), {half, top - name.y}, name);
        top -= name.y + half;
        // The label and the drop list on one row, indented twice.
        const float left = 2 * half;
        const FrameVec2 list = FrameMeasure(Child(GM_SELECT_MISSION_FOE_CHILD_LIST), {std::max(1.f, w - left), 0});
        const FrameVec2 label = FrameMeasure(Child(GM_SELECT_MISSION_FOE_CHILD_LABEL), {std::max(1.f, w - left), 0});
        const float row = std::max(list.y, LIST_MIN_HEIGHT);
        // Centres the label in the row: with the row 22 high under a top of 116 and a label 16
        // high, it starts at 94 + 3 = 97.
        FrameSetRect(Child(GM_SELECT_MISSION_FOE_CHILD_LABEL), {left, top - row + (row - label.y) / 2}, label);
        const float listLeft = left + label.x + half;
        FrameSetRect(Child(GM_SELECT_MISSION_FOE_CHILD_LIST), {listLeft, top - row},
                     {std::max(1.f, w - listLeft), row});
        top -= row + half;
        // The description under the row, inset once more on either side.
        const float descLeft = left + half, descWidth = std::max(1.f, w - descLeft - half);
        const FrameVec2 desc = FrameMeasure(Child(GM_SELECT_MISSION_FOE_CHILD_DESC), {descWidth, 0});
        // The description hangs from the row and is cut at the panel's foot. Continuing the
        // numbers above, top is now 86: a text 50 high lies at y 36, and one 120 high is cut to 86
        // and starts at 0.
        const float descHeight = std::min(desc.y, std::max(0.f, top));
        FrameSetRect(Child(GM_SELECT_MISSION_FOE_CHILD_DESC), {descLeft, top - descHeight}, {descWidth, descHeight});
    }
    // The value confirmed: a random option's for the first item.
    uint32_t Value() const {
        const unsigned index = CtlDropListGetSelection(Child(GM_SELECT_MISSION_FOE_CHILD_LIST));
        if (index == 0 || index == CTL_DROPLIST_INDEX_NULL)
            return m_options[RandomGetUnsigned() % m_options.Count()].value;
        ASSERT_TEXT(index - 1 < m_options.Count(), "foeOptionIndex < m_foeOptions.Count()");
        return m_options[index - 1].value;
    }
    // Mission 0 has no name looked up in the mission table; it shows the random text instead.
    void ShowMission(unsigned mission) {
        ASSERT_TEXT(mission < MISSIONS, "mission < MISSIONS");
        const unsigned name = mission == GM_SELECT_MISSION_RANDOM
                                  ? TEXT_RANDOM_MISSION
                                  : ConstMissionGetClientData(mission).words[CONST_MISSION_WORD_NAME];
        CtlTextSetCodedText(Child(GM_SELECT_MISSION_FOE_CHILD_NAME), TextEncodeId(name));
        FrameInvalidateLayout(m_frameId);
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void ShowOption(unsigned index) {
        unsigned text = TEXT_RANDOM_DESC;
        // Item 0 must be ruled out before the subtraction, since the index is unsigned and 0 - 1
        // would wrap to a huge number.
        if (index != 0 && index != CTL_DROPLIST_INDEX_NULL) {
            ASSERT_TEXT(index - 1 < m_options.Count(), "foeOptionIndex < m_foeOptions.Count()");
            text = m_options[index - 1].descriptionText;
        }
        // The text belongs to the view's page, not to the view, so the page is what receives it.
        CtlTextMlSetCodedText(CtlViewGetPage(Child(GM_SELECT_MISSION_FOE_CHILD_DESC)), TextEncodeId(text));
        FrameInvalidateLayout(m_frameId);
    }
    TArray<PartyCliFoeOption> m_options;
};

}  // namespace

int GmSelectMissionFoePanelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    // p1 is where the answer is written. Without an instance it is left untouched, so the caller
    // should set it beforehand, as the dialog does.
    case GM_SELECT_MISSION_FOE_MSG_VALUE:
        ASSERT_TEXT(p1, "selectedOptionValue");
        if (hdr->param && *hdr->param)
            *(uint32_t*)p1 = UiCtlInstance::Ptr<CSelectMissionFoePanel>(*hdr)->Value();
        return 0;
    // Here p1 is the mission id itself carried in the pointer, not an address, and must not be
    // dereferenced. Id 0 is valid, so a null p1 is not rejected.
    case GM_SELECT_MISSION_FOE_MSG_MISSION:
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CSelectMissionFoePanel>(*hdr)->ShowMission((unsigned)(uintptr_t)p1);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CSelectMissionFoePanel>(hdr, p1, p2);
}
