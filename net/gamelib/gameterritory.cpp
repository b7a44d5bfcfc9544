/*
 * Decides from constants which territories share servers and which district languages a territory
 * offers; only territory 2 offers more than language 0.
 */
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "net/gamelib/gamelib.h"

namespace {

// Territories 0-4 share servers; 5 and 6 stand alone.
int ServerGroup(int territory) {
    return territory <= 4 ? 0 : territory;
}

const int DISTRICT_TERRITORY = 2;
const unsigned s_districtLanguages[] = {0, 2, 3, 4, 5, 9, 10};
const unsigned s_englishOnly[] = {0};

}  // namespace

bool GameTerritoryIsSameGroup(int a, int b) {
    if (a < 0 || a >= (int)GAME_TERRITORIES)
        return false;
    // Accepted for b only: as a, the negative value has already failed the range check. It pairs
    // with territories 0 to 4.
    if (b == GAME_TERRITORY_INTERNATIONAL)
        return ServerGroup(a) == 0;
    if (b < 0 || b >= (int)GAME_TERRITORIES)
        return false;
    return ServerGroup(a) == ServerGroup(b);
}

const unsigned* GameTerritoryGetDistrictLanguages(int territory, unsigned* count) {
    ASSERT(count);
    if (territory == DISTRICT_TERRITORY) {
        *count = (unsigned)std::size(s_districtLanguages);
        return s_districtLanguages;
    }
    *count = (unsigned)std::size(s_englishOnly);
    return s_englishOnly;
}

unsigned GameTerritoryValidateDistrictLanguage(int territory, unsigned language) {
    if (territory != DISTRICT_TERRITORY)
        return 0;
    // 0 is both an offered language and the refusal: 5 comes back as 5, but 6 as 0.
    for (unsigned offered : s_districtLanguages)
        if (offered == language)
            return language;
    return 0;
}
