// The small helpers every stand-in server's answers share: sending a built
// message, the authentication server's result, names for the step log, and
// the little-endian fields of the records messages carry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/siserver.h"

namespace standin {

void Send(Conn* conn, const MsgBuilder& msg);
// The authentication server's result of a transaction (0: done, else its error).
void SendResult(Conn* conn, uint32_t transId, uint32_t error);
// A name as the step log writes it: ASCII, anything else '?'.
std::string Narrow(const std::wstring& text);
void Put16(std::vector<uint8_t>* out, uint32_t value);
void Put32(std::vector<uint8_t>* out, uint32_t value);
// The fields of a message table's rows: a 32-bit integer, and UTF-16 text
// in a room of chars (its terminator included).
const uint32_t MSG_FIELD_U32 = 4 | 4 << 8;
constexpr uint32_t MsgFieldText(uint32_t chars) {
    return 7 | 1 << 4 | chars << 8;
}

}  // namespace standin
