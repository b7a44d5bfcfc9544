/*
 * Sends built messages through a connection and supplies the text and little-endian byte helpers
 * that answers are put together with.
 */
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

const uint32_t S_RESULT = 0x03;

}  // namespace

void Send(Conn* conn, const MsgBuilder& msg) {
    conn->Send(msg.Ptr(), msg.Size());
}

void SendResult(Conn* conn, uint32_t transId, uint32_t error) {
    Send(conn, MsgBuilder(S_RESULT).V(transId).V(error));
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    // Goes by code unit, so a character stored as a surrogate pair becomes two question marks.
    for (wchar_t c : text)
        out.push_back(c < 128 ? (char)c : '?');
    return out;
}

void Put16(std::vector<uint8_t>* out, uint32_t value) {
    out->push_back((uint8_t)value);
    out->push_back((uint8_t)(value >> 8));
}

void Put32(std::vector<uint8_t>* out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

}  // namespace standin
