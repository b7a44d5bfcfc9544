// What the skill windows' screen tests share: the content's eight skills as
// the constant tables hold them (their types, skill 5 elite, an energy cost
// and a recharge each, their names), the names as the content's strings say
// them where the fixture would show its one word, and a fixture that finds a
// skill list's entries and looks for a colour in a rectangle.
#pragma once

#include <string>
#include <vector>

#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "engine/text/text.h"
#include "qm/ui/game/controls/gmctlsklist.h"
#include "qm/ui/game/controls/gmctlsklistint.h"
#include "qm/ui/tests/uiwindowscreen.h"
// Last: it brings the system's headers, whose FrameRect would hide the frames'.
#include "qm/const/tests/consttest.h"

const unsigned GM_SKILL_SCREEN_NAME_FIRST = 97002;  // skill s's name is this + 2 (s - 1)
inline const wchar_t* const GM_SKILL_SCREEN_NAMES[] = {L"Ember Strike", L"Stone Ward",  L"Quick Step",
                                                       L"Mending Word", L"Frost Lance", L"Rally Cry",
                                                       L"Shadow Veil",  L"Iron Will"};
const uint32_t GM_SKILL_SCREEN_ELITE_NAME = 0xE6B932;

inline bool GmSkillScreenLoadSkills() {
    const uint32_t types[] = {4, 6, 8, 10, 4, 14, 6, 8};
    std::vector<SkillRecordRow> rows;
    for (SkillId s = 1; s <= 8; ++s) {
        SkillRecordRow row(s);
        row.Word(12) = types[s - 1];
        row.Word(16) = s == 5 ? SKILLFLAG_ELITE : 0;
        row.Word(52) = (s * 5) << 8;
        row.Word(76) = 4 + s;
        row.Word(88) = GM_SKILL_SCREEN_NAME_FIRST + 2 * (s - 1);
        rows.push_back(row);
    }
    return LoadSkillRows(rows);
}

inline void GmSkillScreenDecode(const wchar_t coded[], FrameTextResultFunc result, void* param) {
    for (unsigned s = 0; s < 8; ++s) {
        TArray<wchar_t> name;
        if (std::wstring(TextBufferEncodeId(&name, GM_SKILL_SCREEN_NAME_FIRST + 2 * s)) == coded)
            return result(GM_SKILL_SCREEN_NAMES[s], param);
    }
    UiWindowScreenDecode(coded, result, param);
}
inline const FrameTextDecoder GM_SKILL_SCREEN_DECODER = {GmSkillScreenDecode, UiWindowScreenCancel};

const uint32_t GM_SKILL_SCREEN_FACE = 0x182030;

inline int GmSkillScreenViewProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_BUILD_CONTENT)
        ScreenFace(hdr->frameId, p1, GM_SKILL_SCREEN_FACE);
    return FrameDefProc(hdr, p1, p2);
}

class GmSkillScreen : public UiWindowScreen {
protected:
    static const int GLYPH_TOLERANCE = 40;  // the glyphs' cores are drawn in the text's colour; their edges blend
    GmSkillScreen() : UiWindowScreen(GmSkillScreenViewProc) {}
    void SetUp() override {
        UiWindowScreen::SetUp();
        Steps(3);
        ASSERT_TRUE(View());
        TestInContext in(m_live);
        FrameTextSetDecoder(&GM_SKILL_SCREEN_DECODER);
        ASSERT_TRUE(GmSkillScreenLoadSkills());
    }
    void TearDown() override {
        {
            TestInContext in(m_live);
            ConstTablesReset();
        }
        UiWindowScreen::TearDown();
    }
    // The entry of a skill's first copy in a list's group; 0 when none.
    FrameId Entry(FrameId list, uint32_t group, SkillId skill) {
        TestInContext in(m_live);
        const FrameId groups = CtlViewGetPage(FrameGetChild(list, GM_CTL_SKILL_LIST_CHILD_GROUPS));
        const FrameId item = CtlFrameListGetItemFrameId(groups, group);
        return item ? CtlFrameListGetItemFrameId(FrameGetChild(item, GM_SKLIST_GROUP_CHILD_ENTRIES), skill) : 0;
    }
    FrameId Child(FrameId frame, unsigned code) {
        TestInContext in(m_live);
        return FrameGetChild(frame, code);
    }
    bool HasColour(const ScreenShot& shot, const FrameRect& rect, uint32_t rgb) {
        const POINT a = m_window.ClientPixel({rect.x0, rect.y0}), b = m_window.ClientPixel({rect.x1, rect.y1});
        for (LONG y = std::max(0L, std::min(a.y, b.y)); y < std::min((LONG)HEIGHT, std::max(a.y, b.y)); ++y)
            for (LONG x = std::max(0L, std::min(a.x, b.x)); x < std::min((LONG)WIDTH, std::max(a.x, b.x)); ++x)
                if (ScreenTestNear(shot.Pixel((unsigned)x, (unsigned)y), rgb, GLYPH_TOLERANCE))
                    return true;
        return false;
    }
};
