// The select screen's slot order with a new character put in by its name.
#include <cstring>
#include <cwchar>

#include "base/os/win32/core/ederror.h"
#include "qm/ui/game/charcreate/charcreate.h"

void CharCreateSlotOrder(const uint8_t order[], const wchar_t* const sortedNames[], unsigned nameCount,
                         const wchar_t newName[], unsigned slot, uint8_t out[CHAR_CREATE_SLOT_ORDER_BYTES]) {
    ASSERT(slot + 1 < 256);
    memset(out, 0, CHAR_CREATE_SLOT_ORDER_BYTES);
    // The old order ends at its first zero byte, and holds no more than the characters.
    unsigned oldBytes = 0;
    while (oldBytes < nameCount && oldBytes < CHAR_CREATE_SLOT_ORDER_BYTES - 2 && order[oldBytes])
        ++oldBytes;
    unsigned at = oldBytes;
    for (unsigned i = 0; i < nameCount && i < oldBytes; ++i)
        if (wcscmp(sortedNames[i], newName) > 0) {
            at = i;
            break;
        }
    memcpy(out, order, at);
    out[at] = (uint8_t)(slot + 1);
    memcpy(out + at + 1, order + at, oldBytes - at);
}
