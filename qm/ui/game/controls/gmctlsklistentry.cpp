// One skill of a skill list: a large or small icon, or a detail row with
// the name, its costs and times or a status; its selection and hover marks,
// its tip, and the start of a drag of the skill.
#include <algorithm>
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/coded.h"
#include "engine/text/text.h"
#include "qm/const/constskill.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/controls/gmctlskimage.h"
#include "qm/ui/game/controls/gmctlsklistint.h"
#include "qm/ui/game/controls/gmctlskwidget.h"

namespace {

const uint32_t NAME_COLOUR_SPECIAL = 0xFFB932E6, NAME_COLOUR_ELITE = 0xFFE6B932;
const uint32_t SKILLFLAG_SPECIAL_NAME = 0x2000000;
const unsigned TEXT_STATUS_A = 903, TEXT_STATUS_B = 904, TEXT_NAME_WITH_STATUS = 31485;
const float STAT_COLUMN = 35;
// The skill bar's drag: its code and data (hot key 8: not from a bar).
const unsigned DRAG_SKILL = 8, DRAG_HOT_KEY_NONE = 8;
// The address and size of this struct go straight to FrameDragStart, so the order and width of its
// fields are part of the drag's format and must match what reads a DRAG_SKILL drag.
struct Drag {
    uint32_t skill, agent, hotKey;
};
const float DRAG_SIZE = 56;

// A new entry has its data and a requested name but no child frames; they appear when SET_VIEW
// arrives, and SetView tears them down and builds them again for another view. What has to survive
// a change of view therefore lives in the members, while the children are looked up by code on
// each use and may be absent.
class CEntry final : public CUiCtl {
public:
    GmSkillListEntry m_entry = {};
    AgentId m_agent = 0;
    // Holds the decoded name with its terminating zero, which Count() includes: a name of five
    // letters has a count of six. From OnCreate on the count is at least one.
    TArray<wchar_t> m_name;
    unsigned m_view = GM_SKLIST_VIEW_NONE;
    // True while the children are those of a detail row that shows a status text in place of the
    // stats. MakeDetail sets it and SetView clears it, so it is false in both icon views.
    bool m_status = false;

    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    FrameId Icon() const { return Child(GM_SKLIST_ENTRY_CHILD_ICON); }

    // The argument is the address of a word that in turn holds the pointer to the caller's
    // GmSkillListEntry, hence the double step. The record is copied because the entry needs it
    // long after creation, for its icon, stats, status and drag.
    void OnCreate(void* createParam) override {
        const GmSkillListEntry* param = (const GmSkillListEntry*)*(const uintptr_t*)createParam;
        ASSERT_TEXT(param, "msg.createParam");
        m_entry = *param;
        ASSERT_TEXT(m_entry.skillId, "m_skillId");
        // An empty, terminated string stands in until the text arrives, so
        // GM_SKLIST_ENTRY_MSG_GET_NAME and RefreshName can read m_name at any time.
        m_name.SetCount(1);
        m_name[0] = 0;
        // Parameter 0 marks this as the request whose answer is announced to the parent; see
        // OnTextReady.
        RequestName(0);
        SetTip();
    }
    // The answer arrives through OnTextReady together with the same parameter, which is how that
    // method tells the first request from a later one.
    void RequestName(uintptr_t param) {
        TArray<wchar_t> coded;
        TextBufferEncodeId(&coded, ConstSkillGetData(m_entry.skillId).nameTextId);
        FrameRequestText(m_frameId, coded.Ptr(), param);
    }
    void SetTip() { GmCtlSkillListGetHooks().setTip(m_frameId, m_entry.skillId, m_agent); }
    // Asks for the name again with the second word of the message as the parameter. When that is
    // nonzero, the text is refreshed without the name notification, so a change of scale does not
    // make the group sort its items again.
    void OnUiScale(void* p1) override { RequestName(p1 ? ((const uint32_t*)p1)[1] : 0); }
    void OnTextReady(void* p1) override {
        const FrameMsgTextReady& ready = *(const FrameMsgTextReady*)p1;
        const wchar_t* text = ready.text ? ready.text : L"";
        const unsigned n = (unsigned)wcslen(text);
        // The extra element takes the terminator, which the copy below includes by running to text
        // + n + 1.
        m_name.SetCount(n + 1);
        std::copy(text, text + n + 1, m_name.Ptr());
        RefreshName();
        // Comes after m_name is stored, because the group answers this notification by asking its
        // list to sort the item anew.
        if (ready.param == 0)
            FrameNotify(m_frameId, GM_SKLIST_ENTRY_NOTIFY_NAME, 0, nullptr);
    }
    // Called both when the text arrives and when a detail row is built. Whichever comes second
    // finds both the text and the name child, so either order ends with the right label; in the
    // icon views there is no such child and nothing happens.
    void RefreshName() {
        const FrameId name = Child(GM_SKLIST_ENTRY_CHILD_NAME);
        if (!name)
            return;
        if (!m_status) {
            CtlTextSetText(name, m_name.Ptr());
            return;
        }
        TArray<wchar_t> status, coded;
        // Mark A wins if both marks are set, the same choice MakeDetail makes for the status
        // child.
        TextBufferEncodeId(&status, (m_entry.flags & GM_SKILL_LIST_ENTRY_MARK_A) ? TEXT_STATUS_A : TEXT_STATUS_B);
        // The name is decoded text and goes in as a string, while the status is still coded and
        // goes in as a segment. The empty last element ends the list, and status has to stay alive
        // until the parameters are encoded because p holds its pointer.
        const TextParam p[] = {{TEXT_PARAM_STR1, 0, m_name.Ptr()}, {TEXT_PARAM_SEGMENT1, 0, status.Ptr()}, {}};
        CtlTextSetCodedText(name, TextBufferEncodeParams(&coded, TEXT_NAME_WITH_STATUS, p));
    }

    // Serves both the entry's own icon and the picture that follows the mouse in a drag, so the
    // two look alike. The isAllowedHere hook is asked at the moment of sending; the row's icon
    // takes up a changed answer when SetView builds it again.
    void SendIcon(FrameId icon) const {
        const SkillId skill = m_entry.skillId;
        FrameSendMsg(icon, GM_CTL_SKILL_IMAGE_MSG_SET_DISALLOWED,
                     (void*)(uintptr_t)!GmCtlSkillListGetHooks().isAllowedHere(skill), nullptr);
        FrameSendMsg(icon, GM_CTL_SKILL_IMAGE_MSG_SET_DESATURATED,
                     (void*)(uintptr_t)(m_entry.flags & GM_SKILL_LIST_ENTRY_UNAVAILABLE), nullptr);
        FrameSendMsg(icon, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, (void*)(uintptr_t)skill, nullptr);
    }
    // Clearing the mouse flags leaves clicks and hovering to the entry itself, which handles
    // selection, marks and drags.
    FrameId MakeIcon() {
        const FrameId icon = FrameCreate(m_frameId, 0, GM_SKLIST_ENTRY_CHILD_ICON, GmCtlSkillImageProc, 0);
        FrameSetMouseFlags(icon, 0, 0xFFFFFFFF);
        return icon;
    }
    // A skill without this stat gets no child at all. OnLayout relies on that and tests for the
    // child, so no placeholder is needed here.
    void MakeStat(unsigned code, unsigned type) {
        if (type == GM_CTL_SKILL_STAT_NONE)
            return;
        const GmCtlSkillStatCreate create = {m_entry.skillId, type};
        const FrameId stat = FrameCreate(m_frameId, 0x100, code, GmCtlSkillStatProc, (uintptr_t)&create);
        FrameSetMouseFlags(stat, 0, 0xFFFFFFFF);
    }
    // Expects that SetView has just destroyed the old children, as it creates each child code
    // afresh.
    void MakeDetail() {
        const ConstSkill& s = ConstSkillGetData(m_entry.skillId);
        MakeIcon();
        FrameCreate(m_frameId, 0, GM_SKLIST_ENTRY_CHILD_MARK, GmCtlSelectionProc, 0);
        const FrameId name = FrameCreate(m_frameId, 0x80100, GM_SKLIST_ENTRY_CHILD_NAME, CtlTextProc, 0);
        FrameSetTextStyle(name, 0);
        FrameSetMouseFlags(name, 0, 0xFFFFFFFF);
        // The special flag is tested first and so wins over elite for a skill with both. Zero
        // means that no colour is sent and the name keeps the colour of its text style.
        const uint32_t colour = (s.flags & SKILLFLAG_SPECIAL_NAME) ? NAME_COLOUR_SPECIAL
                                : (s.flags & SKILLFLAG_ELITE)      ? NAME_COLOUR_ELITE
                                                                   : 0;
        if (colour)
            FrameSendMsg(name, CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
        const uint32_t f = m_entry.flags;
        // The status needs both the unavailable flag and one of the marks. An unavailable skill
        // without a mark still shows its stats, and a marked but available one does too.
        m_status = (f & GM_SKILL_LIST_ENTRY_UNAVAILABLE) && (f & (GM_SKILL_LIST_ENTRY_MARK_A | GM_SKILL_LIST_ENTRY_MARK_B));
        if (m_status) {
            const FrameId status = FrameCreate(m_frameId, 0x88100, GM_SKLIST_ENTRY_CHILD_STATUS, CtlTextProc, 0);
            FrameSetTextStyle(status, 2);
            TArray<wchar_t> coded;
            CtlTextSetCodedText(status, TextBufferEncodeId(&coded, (f & GM_SKILL_LIST_ENTRY_MARK_A) ? TEXT_STATUS_A
                                                                                                 : TEXT_STATUS_B));
        } else {
            // The card's choice of stats is the row's: cost, activation, recharge, then the extra one.
            unsigned types[GM_CTL_SKILL_CARD_STATS];
            GmCtlSkillCardStats(m_entry.skillId, types);
            MakeStat(GM_SKLIST_ENTRY_CHILD_COST, types[0]);
            MakeStat(GM_SKLIST_ENTRY_CHILD_ACTIVATION, types[1]);
            MakeStat(GM_SKLIST_ENTRY_CHILD_RECHARGE, types[2]);
            MakeStat(GM_SKLIST_ENTRY_CHILD_EXTRA, types[3]);
        }
        // Has to come after m_status is settled and the name child exists, since RefreshName
        // depends on both.
        RefreshName();
    }
    // The first call leaves GM_SKLIST_VIEW_NONE and creates the first children; a call with the
    // current view returns early and keeps them. A selection or hover mark sits on a child and is
    // not sent again to the new ones here.
    void SetView(unsigned view) {
        if (view == m_view)
            return;
        ASSERT_TEXT(view < SKILL_LIST_VIEW_MODES, "No valid case for switch variable 'm_viewMode'");
        m_view = view;
        FrameDestroyChildren(m_frameId);
        // Reset for the icon views; MakeDetail works it out again for a detail row.
        m_status = false;
        if (view == 2)
            MakeDetail();
        else
            MakeIcon();
        // Both branches above create the icon, so it can be looked up and filled here for every
        // view.
        SendIcon(Icon());
        // The view decides the size, for example from 84 by 84 to a row 26 high, so the parent has
        // to measure again as well as this frame lay out its children.
        FrameContentSizeChanged(m_frameId);
        FrameInvalidateLayout(m_frameId);
    }
    // The mark of a detail row, else the icon, takes the selection and the
    // hover; neither exists while the children are being destroyed.
    void Mark(unsigned rowMsg, unsigned iconMsg, uintptr_t on) const {
        const FrameId target = m_view == 2 ? Child(GM_SKLIST_ENTRY_CHILD_MARK) : Icon();
        if (target)
            FrameSendMsg(target, m_view == 2 ? rowMsg : iconMsg, (void*)on, nullptr);
    }
    void Select(bool on) { Mark(GM_CTL_SELECTION_MSG_SELECT, GM_CTL_SKILL_IMAGE_MSG_SET_DROP_HIGHLIGHT, on); }
    void OnMouseOver(void* p1) override {
        Mark(GM_CTL_SELECTION_MSG_HIGHLIGHT, GM_CTL_SKILL_IMAGE_MSG_SET_HOVER_HIGHLIGHT, (uintptr_t)p1);
    }
    // The press selects first, then asks the parent whether a drag may start and how large its
    // picture is. Each notification can end with this entry destroyed, so the frame id is kept in
    // a local and tested before any member is touched again.
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse& mouse = *(const FrameMsgMouse*)p1;
        if (mouse.button != 0)
            return;
        const FrameId self = m_frameId;
        FrameNotify(self, GM_SKLIST_ENTRY_NOTIFY_SELECT_ME, 0, nullptr);
        if (!FrameIsValid(self))
            return;
        // Starts at zero, so a press that nobody answers starts no drag.
        uint32_t allowed = 0;
        FrameNotify(self, GM_SKLIST_ENTRY_NOTIFY_DRAG_ALLOWED, 0, &allowed);
        if (!FrameIsValid(self) || !allowed)
            return;
        // The default of 56 by 56 stands unless the parent writes another size. The picture is
        // held at its middle, here at 28, 28.
        FrameVec2 size = {DRAG_SIZE, DRAG_SIZE};
        FrameNotify(self, GM_SKLIST_ENTRY_NOTIFY_DRAG_SIZE, 0, &size);
        if (!FrameIsValid(self))
            return;
        Drag drag = {m_entry.skillId, m_agent, DRAG_HOT_KEY_NONE};
        FrameDragStart(self, mouse.button, 0, DRAG_SKILL, &drag, sizeof drag);
        // The icon that follows the mouse takes none of its input: the slots under it are the targets.
        if (const FrameId picture = FrameDragBegin(0, GmCtlSkillImageProc, 0, size, {size.x / 2, size.y / 2})) {
            FrameSetMouseFlags(picture, 0, ~0u);
            SendIcon(picture);
        }
    }
    // Vertical positions grow upwards, so y1 is the top edge. A detail row is filled from both
    // ends: icon on the left, status or stats on the right, and the name gets what is left between
    // them.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& msg = *(const FrameMsgLayout*)p1;
        FrameRect r = msg.client;
        if (r.x1 - r.x0 <= 0 || r.y1 - r.y0 <= 0)
            return;
        if (m_view != 2) {
            // A margin of 2 on each side turns the 84 cell into an icon of 80 and the 44 cell into
            // one of 40.
            if (Icon())
                Place(Icon(), r.x0 + 2, r.y0 + 2, r.x1 - r.x0 - 4, r.y1 - r.y0 - 4);
            return;
        }
        r.y0 += 1;
        Place(Child(GM_SKLIST_ENTRY_CHILD_MARK), r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        r.x0 += 1;
        // For a row 26 high, one unit is already off the bottom, leaving 25; the icon is then 22
        // square and sits 1.5 above that edge.
        const float side = std::max(0.0f, (r.y1 - r.y0) - 3);
        Place(Icon(), r.x0, r.y0 + ((r.y1 - r.y0) - side) / 2, side, side);
        r.x0 += side;
        r.x1 -= 2;
        if (const FrameId status = Child(GM_SKLIST_ENTRY_CHILD_STATUS)) {
            const FrameVec2 size = FrameMeasure(status, {r.x1 - r.x0, 0});
            Place(status, r.x1 - size.x, r.y1 - 8 - size.y, size.x, size.y);
            r.x1 -= size.x;
        } else {
            // Columns are taken from the right edge inwards. In a row from 0 to 300, r.x1 is 298,
            // so recharge starts at 263, activation at 228 and cost at 193.
            const unsigned columns[] = {GM_SKLIST_ENTRY_CHILD_RECHARGE, GM_SKLIST_ENTRY_CHILD_ACTIVATION,
                                        GM_SKLIST_ENTRY_CHILD_COST};
            for (unsigned code : columns) {
                if (const FrameId stat = Child(code))
                    Place(stat, r.x1 - STAT_COLUMN, r.y0, STAT_COLUMN, r.y1 - r.y0);
                r.x1 -= STAT_COLUMN;  // an empty column keeps the rows aligned
            }
            // Unlike the three fixed columns, this one takes room only when it exists; without it
            // the name is 35 wider.
            if (const FrameId extra = Child(GM_SKLIST_ENTRY_CHILD_EXTRA)) {
                Place(extra, r.x1 - STAT_COLUMN, r.y0, STAT_COLUMN, r.y1 - r.y0);
                r.x1 -= STAT_COLUMN;
            }
        }
        r.x0 += 3;
        r.x1 -= 5;
        r.y1 -= 8;
        if (const FrameId name = Child(GM_SKLIST_ENTRY_CHILD_NAME)) {
            // In the row from 0 to 300 without an extra stat, the name runs from 26 to 188, which
            // is 162. A narrow row can make the difference negative, hence the lower bound.
            const float width = std::max(0.0f, r.x1 - r.x0);
            const FrameVec2 size = FrameMeasure(name, {width, 0});
            Place(name, r.x0, r.y1 - size.y, width, size.y);
        }
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& msg = *(const FrameMsgMeasure*)p1;
        *msg.result = GmSkillListEntrySize(m_view, msg.innerWidth);
    }
    // Passes a different pair of tip numbers depending on which half of the root frame the row's
    // middle is in. A row from 500 to 800 in a root 1280 wide has its middle at 650, past 640, and
    // takes the right-hand pair.
    void OnMoved(void*) override {
        if (m_view != 2) {
            FrameUpdateTip(m_frameId, 12, 3, {0, 0});
            return;
        }
        const FrameRect r = FrameGetRect(m_frameId);
        const bool right = (r.x0 + r.x1) / 2 > FrameGetRootSize().x / 2;
        FrameUpdateTip(m_frameId, right ? 3 : 5, right ? 12 : 10, {0, 0});
    }
    // Accepts a missing child and raises negative sizes to zero, so OnLayout can go on subtracting
    // in a row too narrow for its parts.
    static void Place(FrameId child, float x, float y, float w, float h) {
        if (child)
            FrameSetRect(child, {x, y}, {std::max(0.0f, w), std::max(0.0f, h)});
    }
};

}  // namespace

// The icon views have fixed sizes and ignore the offered width; a detail row takes all of it. An
// unknown view measures as nothing.
FrameVec2 GmSkillListEntrySize(unsigned view, float offeredWidth) {
    switch (view) {
    case 0: return {84, 84};
    case 1: return {44, 44};
    case 2: return {offeredWidth, 26};
    default: return {0, 0};
    }
}

// The entry's own messages need the CEntry object, so they are taken only when the header's slot
// holds one; otherwise the message goes on to UiCtlInstanceProc. The range test means a new
// message has to lie between DESELECT and SET_VIEW to reach the switch.
int GmCtlSkillListEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId >= GM_SKLIST_ENTRY_MSG_DESELECT && hdr->msgId <= GM_SKLIST_ENTRY_MSG_SET_VIEW && hdr->param &&
        *hdr->param) {
        CEntry* e = UiCtlInstance::Ptr<CEntry>(*hdr);
        switch (hdr->msgId) {
        case GM_SKLIST_ENTRY_MSG_DESELECT: e->Select(false); return 0;
        case GM_SKLIST_ENTRY_MSG_SELECT:
            // With this style a selection request is accepted but leaves no mark; a deselection is
            // carried out regardless.
            if (!(hdr->styles & GM_SKLIST_STYLE_NO_CARD))
                e->Select(true);
            return 0;
        case GM_SKLIST_ENTRY_MSG_GET_NAME: {
            ASSERT_TEXT(p2, "decodedText");
            TArray<wchar_t>* out = (TArray<wchar_t>*)p2;
            out->SetCount(e->m_name.Count());
            std::copy(e->m_name.Ptr(), e->m_name.Ptr() + e->m_name.Count(), out->Ptr());
            return 0;
        }
        case GM_SKLIST_ENTRY_MSG_GET_ENTRY:
            ASSERT_TEXT(p2, "entry");
            *(GmSkillListEntry*)p2 = e->m_entry;
            return 0;
        // The tip depends on the agent, so it is set anew when the agent changes. OnCreate has
        // already set it for agent 0, which makes a first message with 0 a no-op.
        case GM_SKLIST_ENTRY_MSG_SET_AGENT:
            if ((AgentId)(uintptr_t)p1 != e->m_agent) {
                e->m_agent = (AgentId)(uintptr_t)p1;
                e->SetTip();
            }
            return 0;
        case GM_SKLIST_ENTRY_MSG_SET_VIEW: e->SetView((unsigned)(uintptr_t)p1); return 0;
        }
    }
    if (hdr->msgId == FRAME_MSG_DRAG_END) {
        FrameDragEnd();
        return 0;
    }
    return UiCtlInstanceProc<CEntry>(hdr, p1, p2);
}
