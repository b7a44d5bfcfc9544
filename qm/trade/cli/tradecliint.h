// What the trade client's files share: the sending of a request.
#pragma once

#include <cstdint>

void ITradeCliSend(const uint32_t words[], unsigned count);
