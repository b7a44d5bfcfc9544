// The heroes' prices and texts: names from 65600 and descriptions from 65650
// on by hero; the later campaigns' heroes cost more.
#include "qm/const/consthero.h"

#include "base/os/win32/core/ederror.h"

namespace {

const unsigned NAME_FIRST = 65600, DESCRIPTION_FIRST = 65650;
const unsigned LATER_FIRST = 26;
const uint32_t PRICE = 1000, LATER_PRICE = 2000;

}  // namespace

const ConstHero& ConstHeroGetClientData(unsigned hero) {
    ASSERT_TEXT(hero < CONST_HEROES, "hero < HEROES");
    static ConstHero s_heroes[CONST_HEROES];
    static bool s_made = false;
    if (!s_made) {
        for (unsigned i = 0; i < CONST_HEROES; ++i)
            s_heroes[i] = {NAME_FIRST + i, DESCRIPTION_FIRST + i, i >= LATER_FIRST ? LATER_PRICE : PRICE};
        s_made = true;
    }
    return s_heroes[hero];
}
