// A hero's or a henchman's row on the party search window's heroes and
// henchmen pages: the name with professions and level, and a marker while
// the hero or henchman is in the party, coloured by selection and by that.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliherodata.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/controls/gmctlskwidget.h"
#include "qm/ui/game/gmagentlabel.h"
#include "qm/ui/game/party/ptsearchint.h"

namespace {

// These are the ids under which a row creates its three child frames. No handle is stored, so
// later code finds a child again with FrameGetChild and the same id.
enum : unsigned { E_NAME, E_MARKER, E_SELECT };
const unsigned TEXT_NAME = 1222, TEXT_IN_PARTY = 57760;
const uint32_t FLAG_IN_PARTY = 0x1, FLAG_SELECTED = 0x2;
// Name and marker colours by state: index bit 0 in the party, bit 1 selected.
const uint32_t NAME_COLOURS[] = {0xfff0f0f0, 0xffa0a0a0, 0xffffeab8, 0xffb4b4b4};
// Both entries of each pair are equal, so the marker's colour follows selection alone. The table
// still has four entries because Apply indexes it with the same state as NAME_COLOURS.
const uint32_t MARKER_COLOURS[] = {0xffa0a0a0, 0xffa0a0a0, 0xffb4b4b4, 0xffb4b4b4};
const float ROW_HEIGHT = 24, EDGE = 2, SIDE = 4;

class CPtSearchMember : public CUiCtl {
public:
    explicit CPtSearchMember(bool hero) : m_hero(hero) {}
    // createParam points to a value that is itself the address of the 32-bit id, hence the two
    // dereferences. The id must be read and the children created before Name and Apply run, since
    // both use them.
    void OnCreate(void* createParam) override {
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        m_id = *(const uint32_t*)*(const uintptr_t*)createParam;
        FrameCreate(m_frameId, 0x80300, E_NAME, CtlTextProc, 0, L"Name");
        FrameCreate(m_frameId, 0x80300, E_MARKER, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_IN_PARTY), L"InParty");
        const FrameId select = FrameCreate(m_frameId, 0x300, E_SELECT, GmCtlSelectionProc, 0, L"Select");
        FrameSetDepthLayer(select, -1);
        Name();
        Apply();
    }
    void OnMouseButton(void* p1) override { PtSearchRowPressed(m_frameId, p1); }
    void OnMouseOver(void* p1) override { PtSearchRowHovered(FrameGetChild(m_frameId, E_SELECT), p1); }
    // With a client area 200 wide and 24 high, the highlight is 20 high and starts at 2, and the
    // text band is 16 high and starts at 4. A shown marker 50 wide takes 146 to 196, leaving the
    // name 4 to 146. Text 12 high is centred at 6. The lower limits of 1 keep sizes positive in a
    // tiny row.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float h = std::max(1.f, l.clientHeight - 2 * EDGE);
        FrameSetRect(FrameGetChild(m_frameId, E_SELECT), {0, EDGE}, {l.clientWidth, h});
        const float inner = std::max(1.f, h - 2 * EDGE), width = std::max(1.f, l.clientWidth - 2 * SIDE);
        float right = SIDE + width;
        const FrameId marker = FrameGetChild(m_frameId, E_MARKER);
        // A hidden marker takes no space, so the name then gets the full inner width.
        if (FrameIsShown(marker)) {
            const FrameVec2 s = FrameMeasure(marker, {width, 0});
            const float w = std::min(s.x, width), th = std::min(inner, s.y);
            right -= w;
            FrameSetRect(marker, {right, 2 * EDGE + (inner - th) / 2}, {w, th});
        }
        const FrameId name = FrameGetChild(m_frameId, E_NAME);
        // A marker that fills the row leaves right equal to SIDE, and the name still gets a width
        // of 1.
        const float w = std::max(1.f, right - SIDE), th = std::min(inner, FrameMeasure(name, {w, 0}).y);
        FrameSetRect(name, {SIDE, 2 * EDGE + (inner - th) / 2}, {w, th});
    }
    // The row accepts the width it is offered and asks for a fixed height, whatever its text
    // needs.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {m.innerWidth, ROW_HEIGHT};
    }

    int Handle(unsigned msg, void* p1) {
        switch (msg) {
        case CTL_FRAMELIST_ITEM_MSG_DESELECT:
        case CTL_FRAMELIST_ITEM_MSG_SELECT:
            // Each message changes just its own bit, so selection and party membership can arrive
            // in either order, and a repeated message leaves the flags as they were.
            m_flags = msg == CTL_FRAMELIST_ITEM_MSG_SELECT ? m_flags | FLAG_SELECTED : m_flags & ~FLAG_SELECTED;
            Apply();
            return 0;
        case PT_SEARCH_MEMBER_MSG_IN_PARTY:
            // Here p1 is no pointer to read but a truth value: non-null sets the bit, null clears
            // it.
            m_flags = p1 ? m_flags | FLAG_IN_PARTY : m_flags & ~FLAG_IN_PARTY;
            Apply();
            return 0;
        default: return 0;
        }
    }

private:
    // Both branches fill the same text, profession first and name second, and end the parameter
    // list with an empty entry. They differ in where the id is looked up: hero data or agent
    // functions.
    void Name() {
        const wchar_t* coded;
        if (m_hero) {
            const CharCliHeroData* data = CharCliHeroFindData(m_id);
            ASSERT_TEXT(data, "charHeroData");
            const wchar_t* profession = GmProfessionLevelText(data->primary, data->secondary, (int)data->level);
            // The hero tables carry no names: the name the hero's data brings is shown as it is.
            const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, profession}, {TEXT_PARAM_STR1 + 1, 0, data->name}, {}};
            coded = TextEncodeParams(TEXT_NAME, params);
        } else {
            // An agent's name goes in as a second text segment, unlike the hero's name, which is
            // passed as a string parameter.
            const wchar_t* profession = GmAgentProfessionLevelText(m_id);
            const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, profession},
                                        {TEXT_PARAM_SEGMENT1 + 1, 0, CharCliAgentGetName(m_id)}, {}};
            coded = TextEncodeParams(TEXT_NAME, params);
        }
        CtlTextSetCodedText(FrameGetChild(m_frameId, E_NAME), coded);
    }
    // Brings all three children in line with m_flags, so it must follow every change to them. A
    // selected member in the party gives state 1 | 2 = 3, the last entry of both colour tables.
    void Apply() {
        const unsigned state = (m_flags & FLAG_IN_PARTY ? 1 : 0) | (m_flags & FLAG_SELECTED ? 2 : 0);
        FrameSendMsg(FrameGetChild(m_frameId, E_NAME), CTLTEXT_MSG_SET_COLOR, (void*)&NAME_COLOURS[state], nullptr);
        FrameSendMsg(FrameGetChild(m_frameId, E_MARKER), CTLTEXT_MSG_SET_COLOR, (void*)&MARKER_COLOURS[state], nullptr);
        FrameSendMsg(FrameGetChild(m_frameId, E_SELECT), GM_CTL_SELECTION_MSG_SELECT,
                     (void*)(uintptr_t)((m_flags & FLAG_SELECTED) != 0), nullptr);
        const FrameId m = FrameGetChild(m_frameId, E_MARKER);
        const bool shown = (m_flags & FLAG_IN_PARTY) != 0;
        // Layout depends on whether the marker is shown, not on colours, so it is invalidated just
        // when visibility flips. Without that the name would keep its old width.
        if (FrameIsShown(m) != shown) {
            FrameShow(m, shown);
            FrameInvalidateLayout(m_frameId);
        }
    }

    bool m_hero;
    uint32_t m_id = 0, m_flags = 0;
};

// The hero flag is fixed by the type, because MemberProc is given a class and no constructor
// arguments.
class CPtSearchHero : public CPtSearchMember {
public:
    CPtSearchHero() : CPtSearchMember(true) {}
};
class CPtSearchHenchman : public CPtSearchMember {
public:
    CPtSearchHenchman() : CPtSearchMember(false) {}
};

// Row messages go straight to Handle, the rest to the shared instance procedure.
template <class T>
int MemberProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case CTL_FRAMELIST_ITEM_MSG_DESELECT:
    case CTL_FRAMELIST_ITEM_MSG_SELECT:
    case PT_SEARCH_MEMBER_MSG_IN_PARTY:
        // The header's param leads to the slot holding the instance. While that slot is missing or
        // empty the message is dropped with 0.
        if (hdr->param && *hdr->param)
            return UiCtlInstance::Ptr<T>(*hdr)->Handle(hdr->msgId, p1);
        return 0;
    default: return UiCtlInstanceProc<T>(hdr, p1, p2);
    }
}

}  // namespace

// Reacts to button 0 alone. A double click sends the activation notice in place of the selection
// request, not in addition to it.
void PtSearchRowPressed(FrameId row, const void* mouse) {
    const FrameMsgMouse& m = *(const FrameMsgMouse*)mouse;
    if (m.button == 0)
        FrameNotify(row, m.doubleClick ? PT_SEARCH_ENTRY_NOTIFY_ACTIVATED : CTL_FRAMELIST_ITEM_NOTIFY_SELECT_ME, 0, nullptr);
}

// Takes the highlight frame itself, not the row, and does nothing when the id is zero.
void PtSearchRowHovered(FrameId highlight, void* mouse) {
    if (highlight)
        FrameSendMsg(highlight, GM_CTL_SELECTION_MSG_HIGHLIGHT, mouse, nullptr);
}

int GmPtSearchHeroProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return MemberProc<CPtSearchHero>(hdr, p1, p2);
}

int GmPtSearchHenchmanProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return MemberProc<CPtSearchHenchman>(hdr, p1, p2);
}
