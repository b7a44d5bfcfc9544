// The party sort preference's value map: the catalogue's table of the
// preference, handed out for key 0 only.
#include "base/os/win32/core/ederror.h"
#include "qm/pref/prefconst.h"
#include "qm/ui/game/autotourn/autotourn.h"

namespace {

const unsigned PARTY_SORT_PREF = 0;

}  // namespace

void AtnPartySortValueMap(unsigned key, const PrefValuePair** table, unsigned* count) {
    ASSERT(table && count);
    if (key != PARTY_SORT_PREF)
        return;
    PrefConstGetValueMapping(PARTY_SORT_PREF, table, count);
}
