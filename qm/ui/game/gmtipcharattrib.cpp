// The attribute tip's text, built again by its owner whenever the attribute
// or the agent's points change.
#include "qm/ui/game/gmtipcharattrib.h"

#include <cwchar>

#include "base/os/win32/core/ederror.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliattrib.h"
#include "qm/const/constattrib.h"
#include "qm/const/constchar.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictltip.h"

namespace {

const unsigned TEXT_BREAK = 2, TEXT_LEVEL_EQUAL = 707, TEXT_LEVEL_OTHER = 708, TEXT_DECREASE = 709,
               TEXT_NO_REFUND_HERE = 710, TEXT_INCREASE = 711, TEXT_MISSING = 712;

}  // namespace

GmAttribPlace GmAttribGetPlace() {
    // The mission's state and flags are not kept by the mission client yet: no refunds on a map.
    return {MissionCliGetMap() == MISSION_MAP_OUTPOST, false, 0};
}

// The returned pointer is the buffer's own storage, so it holds only as long as the buffer is
// neither changed nor destroyed. Sections combine freely and come out in the fixed order level,
// decrease, increase.
const wchar_t* GmTipCharAttribText(AgentId agent, unsigned attribute, unsigned sections, const GmAttribPlace& place,
                                   TArray<wchar_t>* buffer) {
    ASSERT_TEXT(attribute < CHAR_ATTRIBS, "m_attrib < (unsigned)CHAR_ATTRIBS");
    const CharCliAttrib a = CharCliAttribGet(agent, attribute);
    // A negative level is shown as 0, while a.level keeps its sign for the choice of text below.
    const uint32_t level = a.level < 0 ? 0 : (uint32_t)a.level;
    const wchar_t* name = TextEncodeId(ConstAttribGetNameText(attribute));
    buffer->Clear();
    bool first = true;
    // Puts two breaks before each section but the first. The flag it clears also tells the end of
    // the function whether a section was written at all.
    const auto section = [&](unsigned text, const TextParam params[]) {
        if (!first) {
            TextBufferAppendId(buffer, TEXT_BREAK);
            TextBufferAppendId(buffer, TEXT_BREAK);
        }
        first = false;
        TextBufferAppendParams(buffer, text, params);
    };
    if (sections & GM_TIP_ATTRIB_LEVEL) {
        const TextParam p[] = {{TEXT_PARAM_NUM1, a.baseRank}, {TEXT_PARAM_NUM1 + 1, level},
                               {TEXT_PARAM_SEGMENT1, 0, name}, {}};
        // The sign is tested as well because of the clamp: level -1 at rank 0 becomes 0 == 0, yet
        // must take TEXT_LEVEL_OTHER.
        section(level == a.baseRank && a.level >= 0 ? TEXT_LEVEL_EQUAL : TEXT_LEVEL_OTHER, p);
    }
    if (sections & GM_TIP_ATTRIB_DECREASE) {
        // Rank 5 gives the refund, 5 and 4; rank 0 gives 0 as the next rank instead of going below
        // zero. The empty entry closes the list, which is passed without a count.
        const TextParam p[] = {{TEXT_PARAM_NUM1, a.refund}, {TEXT_PARAM_NUM1 + 1, a.baseRank},
                               {TEXT_PARAM_NUM1 + 2, a.baseRank ? a.baseRank - 1 : 0},
                               {TEXT_PARAM_SEGMENT1, 0, name}, {}};
        section(TEXT_DECREASE, p);
        // This note follows its section without a break. GmAttribGetPlace answers false for
        // refundAllowed, so for the installed tip the outpost alone decides.
        if (!place.outpost && !place.refundAllowed)
            TextBufferAppendId(buffer, TEXT_NO_REFUND_HERE);
    }
    if (sections & GM_TIP_ATTRIB_INCREASE) {
        // A negative cost counts as 0, and then the unsigned comparison below can't report missing
        // points.
        const uint32_t cost = a.nextCost < 0 ? 0 : (uint32_t)a.nextCost;
        const TextParam p[] = {{TEXT_PARAM_NUM1, cost}, {TEXT_PARAM_NUM1 + 1, a.baseRank},
                               {TEXT_PARAM_NUM1 + 2, a.baseRank + 1}, {TEXT_PARAM_SEGMENT1, 0, name}, {}};
        section(TEXT_INCREASE, p);
        const uint32_t avail = CharCliAttribGetPointsAvail(agent);
        // With cost 7 and 4 points available, the text names 3 missing. The test also keeps the
        // unsigned subtraction from wrapping.
        if (avail < cost) {
            const TextParam missing[] = {{TEXT_PARAM_SEGMENT1, 0, name}, {TEXT_PARAM_NUM1, cost - avail}, {}};
            TextBufferAppendParams(buffer, TEXT_MISSING, missing);
        }
    }
    if (first) {
        TextBufferAppendCoded(buffer, name);
        TextBufferAppendId(buffer, TEXT_BREAK);
        TextBufferAppendId(buffer, ConstAttribGetDescText(attribute));
    }
    return buffer->Ptr();
}

void GmTipCharAttribSet(FrameId frame, AgentId agent, unsigned attribute, unsigned sections, unsigned anchor,
                        unsigned align, float dx) {
    TArray<wchar_t> text(128);
    GmTipCharAttribText(agent, attribute, sections, GmAttribGetPlace(), &text);
    const wchar_t* coded = text.Ptr();
    // The size is in bytes and includes the terminator: 10 characters make 22 bytes with Windows'
    // two-byte wchar_t.
    FrameSetTip(frame, 0, UiTipTextProc, coded, (unsigned)((wcslen(coded) + 1) * sizeof(wchar_t)));
    FrameUpdateTip(frame, anchor, align, {dx, 0});
}
