// The faction page's rules: which description the character's state gets,
// when its points may go to the alliance, and the typed name's confirmation.
#include <cwchar>

#include "base/os/win32/core/ederror.h"
#include "qm/char/cli/charcliguildsvc.h"
#include "qm/ui/game/vendor/vnguild.h"

unsigned VnFactionDescriptionRow(unsigned faction, const VnFactionState& s) {
    ASSERT_TEXT(faction <= 1, "No valid case for switch variable 'faction'");
    if (s.balance != CHAR_BALANCE_EVEN && s.balance != faction)
        return VN_FACTION_FAVOURS_OTHER;
    if (!s.guilded)
        return VN_FACTION_NO_GUILD;
    if (s.allianceSide != faction)
        return VN_FACTION_ALLIANCE_OTHER;
    return s.points >= VN_FACTION_AMOUNT ? VN_FACTION_ELIGIBLE
           : s.points >= VN_FACTION_MIDDLE_FROM ? VN_FACTION_MIDDLE
                                                : VN_FACTION_LOW;
}

bool VnFactionCanAdjust(unsigned faction, const VnFactionState& s) {
    return s.guilded && (s.balance == CHAR_BALANCE_EVEN || s.balance == faction) && s.allianceSide == faction &&
           s.points > VN_FACTION_AMOUNT - 1;
}

bool VnNameConfirmed(const wchar_t* typed, const wchar_t* name) {
    return typed && name && name[0] && wcsncmp(typed, name, VN_PLAYER_NAME_CHARS) == 0;
}
