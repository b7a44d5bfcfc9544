// Which characters a chat line may hold in each territory.
#include "base/os/win32/core/ederror.h"
#include "base/services/charclass.h"
#include "net/gamelib/gmname.h"

namespace {

const unsigned CHAT_FLAG_CUT = 0x01;
const unsigned CHAT_FLAG_CONTROL = 0x02;
const unsigned CHAT_FLAG_SCRIPT = 0x08;
const int SCRIPT_CONTROL = 0;
const int SCRIPT_CJK_IDEOGRAPHS = 11;

struct ScriptMask {
    uint32_t scripts;  // bit = script index
    uint32_t cjk;      // bits of the ideograph class byte
};
// Ideographs go by the cjk bits alone, so row 0 with its cjk of 0 refuses them all. Other scripts
// go by their own bit: 0x1e admits indexes 1 to 4.
const ScriptMask s_masks[8] = {
    {0x1e, 0x00},    {0x17c76, 0x03}, {0x1e, 0x00},    {0x16a76, 0x10},
    {0x1e9fe, 0x0c}, {0x16856, 0xc0}, {0x16856, 0xc0}, {0xffffffff, 0xffffffff},
};

}  // namespace

int ChatTextValidate(wchar_t dst[], const wchar_t src[], unsigned maxDstChars, int territory, bool allowAll,
                     unsigned* failureFlags) {
    ASSERT(dst);
    ASSERT(src);
    ASSERT(failureFlags);
    ASSERT(1 < maxDstChars);
    // A territory outside the table, negative ones included, falls back to row 0.
    const ScriptMask& mask = allowAll ? s_masks[7] : s_masks[(unsigned)territory < 8 ? territory : 0];
    unsigned flags = 0;
    unsigned i = 0;
    for (; src[i] && i < maxDstChars - 1; ++i) {
        const wchar_t c = src[i];
        const int script = CharGetScript(c);
        unsigned fail = 0;
        // Tested before the masks, so control characters and those without a script are marked
        // even under allowAll.
        if (script < 0 || script == SCRIPT_CONTROL)
            fail = CHAT_FLAG_CONTROL;
        else if (script == SCRIPT_CJK_IDEOGRAPHS ? !(CharGetCjkClass(c) & mask.cjk) : !(mask.scripts >> script & 1))
            fail = CHAT_FLAG_SCRIPT;
        flags |= fail;
        dst[i] = fail ? L'#' : c;
    }
    // src must not be dst, since the terminator is written before src is tested for a remainder.
    // With maxDstChars 4, "abcde" gives "abc" and the cut flag.
    dst[i] = 0;
    if (src[i]) {
        dst[maxDstChars - 1] = 0;
        flags |= CHAT_FLAG_CUT;
    }
    *failureFlags = flags;
    return flags ? CHAT_RESULT_BAD_TEXT : 0;
}
