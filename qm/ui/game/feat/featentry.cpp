// A feat board's entry (rank, score, name; even ranks banded) and its detail
// tip: the mission, the category line and the names of the entry's members.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/gr/grtexture.h"
#include "engine/text/text.h"
#include "qm/const/constmission.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/mission/cli/missionfeat.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/feat/featboard.h"

namespace {

const unsigned TEXT_RANK = 27505, TEXT_SCORE = 4, TEXT_PLAIN = 8, TEXT_CATEGORY_LINE = 34034;
const uint32_t BAND = 0x20FFFFFF;
const unsigned BAND_LAYER = 0;
// The first ranks' text styles (the medals' art is not in the content: the
// rank's number stands in their place).
const unsigned STYLE_FIRST = 8, STYLE_MEDAL = 7, STYLE_PLAIN = 0;
const float MARGIN_SIDE = 20, MARGIN_END = 4, RANK_WIDTH = 44, SCORE_WIDTH = 90, GAP = 4, MIN_HEIGHT = 24;
const float DETAIL_WIDTH = 260, DETAIL_SIDE = 8, DETAIL_GAP = 2;
const unsigned DETAIL_CHILD_MISSION = 2, DETAIL_CHILD_CATEGORY = 1, DETAIL_CHILD_MEMBER = 3;

// Ranks are stored from 0 and shown from 1, so rank 0 reads as 1. The empty element ends the
// parameter list.
const wchar_t* RankText(unsigned rank) {
    const TextParam params[] = {{TEXT_PARAM_NUM1, rank + 1}, {}};
    return TextEncodeParams(TEXT_RANK, params);
}

// One row of a page's list. The record is read in OnCreate alone; afterwards the row lives on its
// child texts and m_rank, so it keeps no pointer into the client's records, which may be replaced
// by a later answer.
class CGmFeatEntry : public CUiCtl {
public:
    void OnCreate(void* p1) override {
        const MissionCliFeatEntry* e = (const MissionCliFeatEntry*)*(const uintptr_t*)p1;
        ASSERT_TEXT(e, "featData");
        m_rank = e->rank;
        // Rank 0 gets style 8, ranks 1 and 2 get style 7, and the rest get style 0.
        const unsigned style = m_rank == 0 ? STYLE_FIRST : m_rank < 3 ? STYLE_MEDAL : STYLE_PLAIN;
        const TextParam score[] = {{TEXT_PARAM_NUM1, e->score}, {}};
        // Indexed by child code in the loop below, so the order must stay rank, score, name.
        const wchar_t* texts[] = {RankText(m_rank), TextEncodeParams(TEXT_SCORE, score), e->name};
        for (unsigned code : {GM_FEAT_ENTRY_CHILD_RANK, GM_FEAT_ENTRY_CHILD_SCORE, GM_FEAT_ENTRY_CHILD_NAME}) {
            const FrameId text = FrameCreate(m_frameId, 0x84300, code, CtlTextProc, 0);
            // The name came from the server: shown only when it is valid coded text.
            const bool bad = code == GM_FEAT_ENTRY_CHILD_NAME && !TextValidateCoded(texts[code]);
            CtlTextSetCodedText(text, bad ? TextEncodeLiteral(L"") : texts[code]);
            FrameSetTextStyle(text, style);
        }
        if (e->hasDetails) {
            // The tip is given the three numbers that identify the entry, not the record's
            // address. CGmFeatDetail looks the record up again when the tip is made, so a refresh
            // in between cannot leave it with an old pointer.
            const GmFeatDetailCreate detail = {e->board, e->category, e->rank};
            FrameSetTip(m_frameId, 0, GmFeatDetailProc, &detail, sizeof(detail));
        }
    }
    void OnGetMargins(void* margins) override {
        if (FrameRect* m = (FrameRect*)margins)
            *m = {MARGIN_SIDE, MARGIN_END, MARGIN_SIDE, MARGIN_END};
    }
    void OnBuildContent(void* p1) override {
        const FrameMsgBuildContent& b = *(const FrameMsgBuildContent*)p1;
        // Builds only when the band's layer is invalid, and only for even stored ranks: 0, 2 and
        // 4, which are shown as 1, 3 and 5.
        if (!(b.invalidLayers & (1u << BAND_LAYER)) || m_rank % 2)
            return;
        HGrTexture solid = GrTextureCreateSolid(BAND);
        FrameAddTexture(m_frameId, b.frame, solid, {0, 0}, {1, 1}, BAND_LAYER);
        // A new texture is made at each build, so the local handle has to be closed here once the
        // frame has been given the texture, or one would be left over each time.
        HandleClose(HandleToRec(solid));
    }
    void OnMoved(void*) override {
        // The tip opens on the side with more room.
        if (!FrameHasTip(m_frameId))
            return;
        const FrameRect r = FrameGetRect(m_frameId);
        // Compares the row's centre with the middle of the root frame. With a root 800 wide, a row
        // from 500 to 700 has its centre at 600, beyond 400, so the two side arguments of the tip
        // are swapped.
        const bool right = (r.x0 + r.x1) / 2 > FrameGetRootSize().x / 2;
        FrameUpdateTip(m_frameId, right ? 2 : 4, right ? 4 : 2, {0, 0});
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // Gives a child a fixed column and centres it vertically by its measured height. The width
        // is kept at 1 or more, since the name's share can fall below zero in a narrow row.
        const auto place = [&](unsigned code, float x, float w) {
            const FrameId c = FrameGetChild(m_frameId, code);
            const FrameVec2 s = FrameMeasure(c, {std::max(1.f, w), 0});
            FrameSetRect(c, {x, (l.clientHeight - s.y) / 2}, {std::max(1.f, w), s.y});
        };
        place(GM_FEAT_ENTRY_CHILD_RANK, 0, RANK_WIDTH - GAP);
        place(GM_FEAT_ENTRY_CHILD_SCORE, RANK_WIDTH, SCORE_WIDTH);
        // The name takes what the two fixed columns leave. In a client 400 wide the rank spans 0
        // to 40, the score 44 to 134, and the name starts at 138 with a width of 262.
        place(GM_FEAT_ENTRY_CHILD_NAME, RANK_WIDTH + SCORE_WIDTH + GAP, l.clientWidth - RANK_WIDTH - SCORE_WIDTH - GAP);
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        // Only the name's size varies the result: the other columns are constants, which must
        // match those in OnLayout. A name 100 wide gives a row of 238, and the height never falls
        // below 24.
        const FrameVec2 name = FrameMeasure(FrameGetChild(m_frameId, GM_FEAT_ENTRY_CHILD_NAME), {0, 0});
        *m.result = {RANK_WIDTH + SCORE_WIDTH + GAP + name.x, std::max(MIN_HEIGHT, name.y)};
    }

private:
    unsigned m_rank = 0;
};

// The tip's content, built once in OnCreate from the record the mission client holds at that
// moment. If the record is found, m_made is set and the lines are laid out from the top: mission,
// category line, a blank line, then the members.
class CGmFeatDetail : public CUiCtl {
public:
    void OnCreate(void* p1) override {
        const GmFeatDetailCreate* c = (const GmFeatDetailCreate*)*(const uintptr_t*)p1;
        ASSERT_TEXT(c, "createParam");
        const MissionCliFeatEntry* e = nullptr;
        // Searches by rank because the client's index is only a position in its records. If no
        // record has the rank, e stays null.
        for (unsigned i = 0; const MissionCliFeatEntry* at = MissionCliFeatGet(c->board, c->category, i); ++i)
            if (at->rank == c->rank) {
                e = at;
                break;
            }
        // Returning here leaves m_made false: OnLayout then places nothing, and OnMeasure gives a
        // panel of 260 by 16, the side margins alone.
        if (!e || c->category >= GM_FEAT_CATEGORIES)
            return;
        m_members = e->memberCount;
        // Members take the codes from 3 upward, so the third one has code 5. DETAIL_CHILD_MEMBER
        // must therefore remain the highest of the child codes.
        for (unsigned i = 0; i < m_members; ++i) {
            const TextParam name[] = {{TEXT_PARAM_STR1, 0, e->members[i]}, {}};
            FrameCreate(m_frameId, 0x80300, DETAIL_CHILD_MEMBER + i, CtlTextProc,
                        (uintptr_t)TextEncodeParams(TEXT_PLAIN, name));
        }
        const unsigned mission = MissionCliGetMission();
        const FrameId missionText = FrameCreate(m_frameId, 0x80300, DETAIL_CHILD_MISSION, CtlTextProc, 0);
        // With a mission number out of range the text child still exists but stays empty, so
        // OnLayout and OnMeasure can count on its code.
        if (mission < MISSIONS)
            CtlTextSetCodedText(missionText, TextEncodeId(ConstMissionGetClientData(mission).words[CONST_MISSION_WORD_NAME]));
        FrameSetTextStyle(missionText, STYLE_FIRST);
        // The category and rank texts are both inserted into one line, so each is encoded into a
        // buffer of its own that lasts until that line has been encoded. For a stored rank of 2
        // and a score of 950, the line receives the rank text for 3 and the number 950.
        TArray<wchar_t> category, rank;
        TextBufferEncodeId(&category, GmFeatCategoryText(c->category).detail);
        const TextParam rankParams[] = {{TEXT_PARAM_NUM1, e->rank + 1}, {}};
        TextBufferEncodeParams(&rank, TEXT_RANK, rankParams);
        const TextParam line[] = {{TEXT_PARAM_SEGMENT1, 0, category.Ptr()},
                                  {TEXT_PARAM_SEGMENT1 + 1, 0, rank.Ptr()},
                                  {TEXT_PARAM_NUM1, e->score},
                                  {}};
        const FrameId categoryText = FrameCreate(m_frameId, 0x80300, DETAIL_CHILD_CATEGORY, CtlTextProc,
                                                 (uintptr_t)TextEncodeParams(TEXT_CATEGORY_LINE, line));
        FrameSetTextStyle(categoryText, STYLE_MEDAL);
        // Set last, once all the children that OnLayout and OnMeasure look up exist.
        m_made = true;
    }
    void OnLayout(void* p1) override {
        if (!m_made)
            return;
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        float top = l.clientHeight - DETAIL_SIDE;
        // Counts down so that the mission comes above the category line: the code starts at 3 and
        // is lowered before the body runs, which gives 2, then 1, then stops.
        for (unsigned code = DETAIL_CHILD_MISSION + 1; code-- > DETAIL_CHILD_CATEGORY;)
            top = Line(code, top, l.clientWidth);
        top -= FrameGetFontHeight(m_frameId);
        for (unsigned i = 0; i < m_members; ++i)
            top = Line(DETAIL_CHILD_MEMBER + i, top, l.clientWidth);
    }
    void OnMeasure(void* p1) override {
        float height = 2 * DETAIL_SIDE;
        if (m_made) {
            height += FrameGetFontHeight(m_frameId);
            for (unsigned code = DETAIL_CHILD_CATEGORY; code < DETAIL_CHILD_MEMBER + m_members; ++code)
                height += FrameMeasure(FrameGetChild(m_frameId, code), {DETAIL_WIDTH - 2 * DETAIL_SIDE, 0}).y + DETAIL_GAP;
        }
        *((FrameMsgMeasure*)p1)->result = {DETAIL_WIDTH, height};
    }

private:
    float Line(unsigned code, float top, float width) {
        const FrameId c = FrameGetChild(m_frameId, code);
        const float w = std::max(1.f, width - 2 * DETAIL_SIDE);
        const float h = FrameMeasure(c, {w, 0}).y;
        FrameSetRect(c, {DETAIL_SIDE, top - h}, {w, h});
        return top - h - DETAIL_GAP;
    }
    unsigned m_members = 0;
    bool m_made = false;
};

}  // namespace

int GmFeatEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    return UiCtlInstanceProc<CGmFeatEntry>(hdr, p1, p2);
}

int GmFeatDetailProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Unlike the row, the detail builds on the tip control's procedure.
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = UiCtlTipProc;  // the tip panel
        return 0;
    }
    return UiCtlInstanceProc<CGmFeatDetail>(hdr, p1, p2);
}
