/*
 * Builds a skill's tooltip as coded text, its name and under it one description, and hands it to a
 * frame as that frame's tip, the setter using a local buffer that the text function fills.
 */
#include "qm/ui/game/gmskilltip.h"

#include <cwchar>

#include "base/os/win32/core/ederror.h"
#include "engine/text/text.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictltip.h"

namespace {

const unsigned TEXT_LINE_BREAK = 2, TEXT_NONE = 100298;
const unsigned PREF_FLAG_CONCISE_SKILLS = 50;
const unsigned TIP_STYLE = UI_TIP_STYLE_NARROW;

}  // namespace

const wchar_t* GmSkillTipText(const GmSkillTipCreate& tip, TArray<wchar_t>* buffer) {
    ASSERT(tip.skill && tip.skill < SKILLS);
    ASSERT_TEXT((tip.flags & (GM_SKILL_TIP_HINT_DISABLE | GM_SKILL_TIP_HINT_ENABLE)) !=
                    (GM_SKILL_TIP_HINT_DISABLE | GM_SKILL_TIP_HINT_ENABLE),
                "!(flags & FLAG_SHOW_DISABLE_AI_HINT) || !(flags & FLAG_SHOW_ENABLE_AI_HINT)");
    const ConstSkill& record = ConstSkillGetData(tip.skill);
    TextBufferEncodeId(buffer, record.nameTextId);
    const unsigned description =
        PrefGetFlag(PREF_FLAG_CONCISE_SKILLS) && record.conciseTextId != TEXT_NONE ? record.conciseTextId
                                                                                   : record.fullTextId;
    // Without a full text the concise one stands in even when it is not preferred; with neither,
    // the tip is the name alone.
    const unsigned shown = description != TEXT_NONE ? description : record.conciseTextId;
    if (shown != TEXT_NONE) {
        TextBufferAppendId(buffer, TEXT_LINE_BREAK);
        TextBufferAppendId(buffer, shown);
    }
    return buffer->Ptr();
}

void GmSkillTipSet(FrameId owner, const GmSkillTipCreate& tip) {
    TArray<wchar_t> text;
    GmSkillTipText(tip, &text);
    // The size is in bytes and includes the terminator: 9 characters of two bytes give 20.
    FrameSetTip(owner, TIP_STYLE, UiTipTextProc, text.Ptr(), (unsigned)((wcslen(text.Ptr()) + 1) * sizeof(wchar_t)));
}
