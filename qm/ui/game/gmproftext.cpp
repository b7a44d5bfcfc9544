// A character's professions and level in one text: both abbreviations, the
// primary's alone, or the number alone.
#include "qm/ui/game/gmproftext.h"

#include "engine/text/text.h"
#include "qm/agentview/agentview.h"
#include "qm/agentview/avchardata.h"
#include "qm/const/constchar.h"

namespace {

// Collects up to three parameters in a fixed order, primary, secondary and number, and picks the
// text that fits the professions present. A secondary profession counts only beside a primary one.
// The agent's variant reads the values from its view and hands them on.
const unsigned TEXT_BOTH = 826, TEXT_PRIMARY = 825, TEXT_NUMBER = 705, TEXT_EMPTY = 1;

}  // namespace

const wchar_t* GmProfessionLevelText(TArray<wchar_t>* buffer, unsigned primary, unsigned secondary, int number) {
    // These hold the encoded abbreviations that the parameters point to, so they must live until
    // the final encoding.
    TArray<wchar_t> first, second;
    // One entry more than can be filled, so a zeroed one ends the list.
    TextParam params[4] = {};
    unsigned n = 0, text = TEXT_NUMBER;
    if (primary) {
        params[n++] = {TEXT_PARAM_SEGMENT1, 0, TextBufferEncodeId(&first, ConstCharGetProfessionAbbrev(primary))};
        text = TEXT_PRIMARY;
        if (secondary) {
            params[n++] = {TEXT_PARAM_SEGMENT1 + 1, 0, TextBufferEncodeId(&second, ConstCharGetProfessionAbbrev(secondary))};
            text = TEXT_BOTH;
        }
    } else if (number < 0) {
        // Neither a profession nor a number: the empty text.
        return TextBufferEncodeId(buffer, TEXT_EMPTY);
    }
    // Zero is a number and is shown; only a negative one is left out.
    if (number >= 0)
        params[n++] = {TEXT_PARAM_NUM1, (uint32_t)number};
    return TextBufferEncodeParams(buffer, text, params);
}

const wchar_t* GmAgentProfessionLevelText(TArray<wchar_t>* buffer, AgentId agent) {
    unsigned primary = 0, secondary = 0;
    AvCharGetProfessions(agent, &primary, &secondary);
    const unsigned level = AvCharGetInfoByte(agent);
    return GmProfessionLevelText(buffer, primary, secondary, level == AV_CHAR_LEVEL_UNKNOWN ? GM_PROF_NO_NUMBER : (int)level);
}
