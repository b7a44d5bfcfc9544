#include "tools/standin/servers/sicreate.h"

#include <cstring>

#include "tools/standin/siauth.h"

namespace standin {

const wchar_t ROAD_CREATE_ACCOUNT[] = L"create@example.com";

unsigned CreateExtraSlots(const uint8_t userId[16]) {
    uint8_t id[16];
    PortalUserId(ROAD_CREATE_ACCOUNT, id);
    return memcmp(id, userId, 16) ? 0 : CREATE_EXTRA_SLOTS;
}

}  // namespace standin
