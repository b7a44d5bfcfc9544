// A category of the party list (registered parties, those in play, the
// standings) with its collapsible header, and the party rows: name with tag,
// number, win record, rating and state, pairs banded two rows at a time.
#include <algorithm>
#include <cstdio>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/gr/grtexture.h"
#include "engine/text/text.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlgroupheader.h"
#include "qm/ui/game/autotourn/atnint.h"

namespace {

// Shows one category of parties as a header over a list of rows, each row a frame with five texts.
// ATN_CATEGORY_MSG_SET gives the category its title and open state, then each ATN_CATEGORY_MSG_ADD
// makes a row and hands it the caller's record. The row takes its texts, colour and visible
// columns from that record and keeps just the kind, which steers indent and band. The collapsed
// state lives in a boolean preference, not in the frame.
enum : unsigned { K_HEADER = 0, K_ROWS = 1 };
enum : unsigned { R_NAME = 0, R_NUMBER = 1, R_RECORD = 2, R_RATING = 3, R_STATE = 4 };
const unsigned TEXT_NAME_TAG = 2654, TEXT_NAME = 8, TEXT_NAME_EXTRA = 61757, TEXT_NAME_PLAYING = 64873;
const unsigned TEXT_NUMBER = 4, TEXT_NO_NUMBER = 63455, TEXT_RECORD = 59857, TEXT_RATING = 59855;
const uint32_t TEXT_GREY = 0xFFA0A0A0, TEXT_NORMAL = 0xFFF0F0F0;
const uint32_t BAND_EVEN = 0x40FFFFFF, BAND_ODD = 0x20FFFFFF;
// The pair connector: a bar standing in for its art, which the archive does not hold.
const uint32_t CONNECTOR = 0xC0D0B070;
// EDGE, GAP and the column widths below are repeated in the constants of CAtnPartyHeader; change
// both together, or the captions drift off their columns.
const float HEADER_HEIGHT = 21, ROW_HEIGHT = 32, EDGE = 4, GAP = 2, CONNECTOR_WIDTH = 3;
const float WIDTH_NUMBER = 40, WIDTH_STATE = 100, WIDTH_RECORD = 80, WIDTH_RATING = 80;
const unsigned BAND_LAYER = 2;

unsigned PrefFlagOf(unsigned category) {
    ASSERT_TEXT(category == 1 || category == 2, "prefFlag != PREF_FLAGS");
    return category - 1;  // boolean preferences 0 and 1
}

class CAtnPartyRow : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameCreate(m_frameId, 0xA0000, R_NAME, CtlTextProc, 0, L"TxtName");
        for (unsigned code : {R_NUMBER, R_RECORD, R_RATING, R_STATE})
            FrameCreate(m_frameId, 0xA4000, code, CtlTextProc, 0);
        FrameSetMouseFlags(m_frameId, 0, ~0u);
    }
    void OnBuildContent(void* p1) override {
        const FrameMsgBuildContent& b = *(const FrameMsgBuildContent*)p1;
        // Kinds 0 and 2 are the upper rows of a pair and draw for both; 1 and 3 leave it to the
        // row above.
        if (!(b.invalidLayers & (1u << BAND_LAYER)) || (m_kind != 0 && m_kind != 2))
            return;
        // The band and the connector cover this row and its partner below.
        const float h = b.frame.y1 - b.frame.y0;
        // Y grows upwards, so taking one row height off y0 reaches down over the partner: a frame
        // from 0 to 32 gives a band from -32 to 32. This relies on the fixed height in OnMeasure.
        const FrameRect band = {b.frame.x0 + EDGE, b.frame.y0 - h, b.frame.x1 - EDGE, b.frame.y1};
        Solid(band, m_kind == 0 ? BAND_EVEN : BAND_ODD, BAND_LAYER);
        const FrameRect connector = {b.frame.x0 + EDGE, band.y0 + 3, b.frame.x0 + EDGE + CONNECTOR_WIDTH, band.y1 - 3};
        Solid(connector, CONNECTOR, BAND_LAYER + 1);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // A paired row starts at 15 instead of 4, which keeps its text clear of the connector that
        // ends at 7.
        const float left0 = EDGE + (m_kind < ATN_ROW_SINGLE ? 11 : 0);
        float left = left0, right = l.clientWidth - EDGE;
        const auto place = [&](unsigned code, float x, float w) {
            const FrameId c = FrameGetChild(m_frameId, code);
            const FrameVec2 s = FrameMeasure(c, {std::max(1.f, w), 0});
            FrameSetRect(c, {x, (l.clientHeight - s.y) / 2}, {std::max(1.f, w), s.y});
        };
        if (FrameIsShown(FrameGetChild(m_frameId, R_NUMBER))) {
            place(R_NUMBER, left, WIDTH_NUMBER);
            left += WIDTH_NUMBER + GAP;
        }
        // Set from the right edge inwards; a hidden column takes no room. In an unpaired row 500
        // wide with all columns shown, state gets 396 to 496, record 314 to 394, rating 232 to
        // 312, and the name is left 46 to 230.
        for (const auto& [code, width] : {std::pair{R_STATE, WIDTH_STATE}, {R_RECORD, WIDTH_RECORD}, {R_RATING, WIDTH_RATING}}) {
            if (!FrameIsShown(FrameGetChild(m_frameId, code)))
                continue;
            place(code, right - width, width);
            right -= width + GAP;
        }
        place(R_NAME, left, right - left);
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {m.innerWidth, ROW_HEIGHT};
    }
    // Can be called again on the same row: kind, colours and column visibility are set anew each
    // time. In phase 0 the hidden columns keep whatever text they had.
    void Set(const AtnRowRecord& r) {
        ASSERT_TEXT(r.party, "party");
        const MissionCliTournParty& p = *r.party;
        m_kind = r.kind;
        // shown points into one of these buffers, so both must last until the text is set. The
        // wrapped form needs its own, as it is built from the plain name.
        TArray<wchar_t> name, wrapped;
        if (p.tag[0]) {
            const TextParam np[] = {{TEXT_PARAM_STR1, 0, p.name}, {TEXT_PARAM_STR1 + 1, 0, p.tag}, {}};
            TextBufferEncodeParams(&name, TEXT_NAME_TAG, np);
        } else {
            const TextParam np[] = {{TEXT_PARAM_STR1, 0, p.name}, {}};
            TextBufferEncodeParams(&name, TEXT_NAME, np);
        }
        const wchar_t* shown = name.Ptr();
        if (p.extraCount) {
            const TextParam wp[] = {{TEXT_PARAM_SEGMENT1, 0, name.Ptr()}, {TEXT_PARAM_NUM1, p.extraCount}, {}};
            shown = TextBufferEncodeParams(&wrapped, TEXT_NAME_EXTRA, wp);
        } else if (r.phase) {
            const TextParam wp[] = {{TEXT_PARAM_SEGMENT1, 0, name.Ptr()}, {}};
            shown = TextBufferEncodeParams(&wrapped, TEXT_NAME_PLAYING, wp);
        }
        CtlTextSetCodedText(Child(R_NAME), shown);
        const uint32_t colour = r.category == 2 && r.phase == 2 ? TEXT_GREY : TEXT_NORMAL;
        for (unsigned code : {R_NAME, R_NUMBER, R_RECORD, R_RATING, R_STATE})
            FrameSendMsg(Child(code), CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
        for (unsigned code : {R_NUMBER, R_RECORD, R_RATING, R_STATE})
            FrameShow(Child(code), r.phase != 0);
        if (r.phase) {
            // Category 1 reads the second block of figures and category 2 the first, so one party
            // can show a different record and rating in each.
            const uint32_t* s = p.stats[r.category == 1 ? 1 : 0];
            if (p.number) {
                const TextParam np[] = {{TEXT_PARAM_NUM1, p.number}, {}};
                CtlTextSetCodedText(Child(R_NUMBER), TextEncodeParams(TEXT_NUMBER, np));
            } else {
                CtlTextSetCodedText(Child(R_NUMBER), TextEncodeId(TEXT_NO_NUMBER));
            }
            // The first figure is a sum: with s[0] = 1 and s[3] = 4 the record opens with 5,
            // followed by s[1] and s[2].
            const TextParam rp[] = {{TEXT_PARAM_NUM1, s[3] + s[0]}, {TEXT_PARAM_NUM1 + 1, s[1]}, {TEXT_PARAM_NUM1 + 2, s[2]}, {}};
            CtlTextSetCodedText(Child(R_RECORD), TextEncodeParams(TEXT_RECORD, rp));
            wchar_t fraction[16];
            // Passed as a string to keep the leading zeros: 7 becomes 007, where a plain 7 could
            // be taken for seven tenths.
            swprintf(fraction, 16, L"%03u", (unsigned)s[4]);
            const TextParam ap[] = {{TEXT_PARAM_NUM1, s[5]}, {TEXT_PARAM_STR1, 0, fraction}, {}};
            CtlTextSetCodedText(Child(R_RATING), TextEncodeParams(TEXT_RATING, ap));
            CtlTextSetCodedText(Child(R_STATE), TextEncodeId(AtnPartyStateText(p.state)));
        }
        FrameInvalidateLayout(m_frameId);
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void Solid(const FrameRect& rect, uint32_t colour, unsigned layer) {
        HGrTexture solid = GrTextureCreateSolid(colour);
        FrameAddTexture(m_frameId, rect, solid, {0, 0}, {1, 1}, layer);
        HandleClose(HandleToRec(solid));
    }
    // Neither 0 nor 2, so a row draws no band until Set has run.
    unsigned m_kind = 5;
};

class CAtnPartyCategory : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameCreate(m_frameId, 0x300, K_HEADER, UiCtlGroupHeaderProc, (uintptr_t)TextEncodeId(ATN_TEXT_NONE), L"Header");
        FrameCreate(m_frameId, 0x4200, K_ROWS, CtlFrameListProc, 0, L"Rows");
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId != K_HEADER || n->notifyId != UI_GROUP_HEADER_NOTIFY_TOGGLED || !m_category)
            return;
        const bool open = n->notifyParam != 0;
        // The preference stores collapsed while the header reports open, hence the negation here
        // and in ATN_CATEGORY_MSG_SET. A flag that is false means open.
        PrefSetFlag(PrefFlagOf(m_category), !open);
        Show(open);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // Stacks from the top down with y growing upwards: at a height of 85, a header of 21 takes
        // 64 to 85 and rows measuring 64 take 0 to 64.
        float top = l.clientHeight;
        for (unsigned code : {K_HEADER, K_ROWS}) {
            const FrameId c = FrameGetChild(m_frameId, code);
            if (!FrameIsShown(c))
                continue;
            const float h = Height(code, l.clientWidth);
            FrameSetRect(c, {0, top - h}, {l.clientWidth, h});
            top -= h;
        }
    }
    // Must agree with OnLayout on Height and on the shown test, or the rows would be cut off or
    // leave a gap.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        float height = 0;
        for (unsigned code : {K_HEADER, K_ROWS})
            if (FrameIsShown(FrameGetChild(m_frameId, code)))
                height += Height(code, m.innerWidth);
        *m.result = {m.innerWidth, height};
    }
    void Handle(unsigned msg, void* p1) {
        switch (msg) {
        case ATN_CATEGORY_MSG_ADD: {
            // m_count is the item code, so rows are numbered from 0 in the order they arrive. The
            // upper row of a pair must be added directly before the lower one.
            const FrameId row = CtlFrameListAddItem(Rows(), {0, m_count++, AtnPartyRowProc, 0});
            FrameSendMsg(row, ATN_ROW_MSG_SET, p1, nullptr);
            FrameInvalidateLayout(m_frameId);
            FrameContentSizeChanged(m_frameId);
            return;
        }
        case ATN_CATEGORY_MSG_CLEAR:
            FrameSendMsg(Rows(), CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
            m_count = 0;
            return;
        case ATN_CATEGORY_MSG_SET: {
            const unsigned* cp = (const unsigned*)p1;
            m_category = cp[0];
            const FrameId header = FrameGetChild(m_frameId, K_HEADER);
            if (m_category) {
                FrameShow(header, true);
                FrameSendMsg(header, UI_GROUP_HEADER_MSG_SET_NAME, (void*)TextEncodeId(AtnPartyCategoryTitle(m_category, cp[1])),
                             nullptr);
                const bool open = !PrefGetFlag(PrefFlagOf(m_category));
                FrameSendMsg(header, UI_GROUP_HEADER_MSG_SET_OPEN, (void*)(uintptr_t)open, nullptr);
                Show(open);
            } else {
                // Category 0 has no title and no preference. Its rows must stay open, since
                // without a header nothing could open them.
                FrameShow(header, false);
                Show(true);
            }
            return;
        }
        default: return;
        }
    }

private:
    FrameId Rows() const { return FrameGetChild(m_frameId, K_ROWS); }
    // The header measures no taller than its check; its row is as tall as the guild's.
    float Height(unsigned code, float width) const {
        const float h = FrameMeasure(FrameGetChild(m_frameId, code), {width, 0}).y;
        return code == K_HEADER ? std::max(HEADER_HEIGHT, h) : h;
    }
    void Show(bool open) {
        FrameShow(Rows(), open);
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
    }
    // 3 stands for not yet set. PrefFlagOf accepts only 1 and 2, so ATN_CATEGORY_MSG_SET has to
    // arrive before the header can be toggled.
    unsigned m_category = 3, m_count = 0;
};

}  // namespace

int AtnPartyRowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case ATN_ROW_MSG_SET:
        ASSERT_TEXT(p1, "row");
        // A message that finds no instance in hdr->param is dropped and still answered with 0.
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CAtnPartyRow>(*hdr)->Set(*(const AtnRowRecord*)p1);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CAtnPartyRow>(hdr, p1, p2);
}

int AtnPartyCategoryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case ATN_CATEGORY_MSG_ADD:
    case ATN_CATEGORY_MSG_CLEAR:
    case ATN_CATEGORY_MSG_SET:
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CAtnPartyCategory>(*hdr)->Handle(hdr->msgId, p1);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CAtnPartyCategory>(hdr, p1, p2);
}
