// The guild services' costs in gold.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "qm/const/constguild.h"

namespace {

// Answers a service's gold cost from a fixed list in service order.
const uint32_t SERVICE_COSTS[] = {1000,   10000, 100000, 50000, 100000, 100000, 25000, 50000,
                                  100000, 10000, 25000,  10000, 10000,  10000,  10000};
// The list takes its length from its entries, so a missing cost stops the build instead of leaving
// a valid service past the end.
static_assert(std::size(SERVICE_COSTS) == CONST_GUILD_SERVICES, "a cost per service");

}  // namespace

uint32_t ConstGuildGetServiceCost(unsigned service) {
    ASSERT_TEXT(service < CONST_GUILD_SERVICES, "service < GUILD_SERVICES");
    return SERVICE_COSTS[service];
}
