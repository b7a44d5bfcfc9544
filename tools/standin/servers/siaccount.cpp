#include "tools/standin/servers/siaccount.h"

#include <cstring>

#include "tools/standin/siauth.h"

namespace standin {
namespace {

enum : uint32_t {
    C_CHANGE_EMAIL = 0x05,
    C_VALIDATION_MAIL = 0x17,
};
const uint32_t S_RESULT = 0x03;
const unsigned EMAIL_CHARS = 64, HASH_BYTES = 20;

const RoadBranch BRANCHES[] = {
    {ROAD_UNVALIDATED_ACCOUNT, 2},
    {ROAD_RETURNED_ACCOUNT, 3},
};

void Result(Conn* conn, uint32_t transId, uint32_t error) {
    const MsgBuilder msg = MsgBuilder(S_RESULT).V(transId).V(error);
    conn->Send(msg.Ptr(), msg.Size());
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text)
        out.push_back(c < 128 ? (char)c : '?');
    return out;
}

}  // namespace

const wchar_t ROAD_UNVALIDATED_ACCOUNT[] = L"unvalidated@example.com";
const wchar_t ROAD_RETURNED_ACCOUNT[] = L"returned@example.com";

const RoadBranch* RoadFindBranch(const uint8_t userId[16]) {
    for (const RoadBranch& branch : BRANCHES) {
        uint8_t id[16];
        PortalUserId(branch.account, id);
        if (!memcmp(id, userId, 16))
            return &branch;
    }
    return nullptr;
}

bool RoadAccountAnswer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    MsgReader request(msg.memory);
    switch (msg.id) {
    case C_VALIDATION_MAIL: {
        const uint32_t transId = request.V();
        step("validation mail");
        Result(conn, transId, 0);
        return true;
    }
    case C_CHANGE_EMAIL: {
        const uint32_t transId = request.V();
        request.V();  // the challenge's random value
        request.B(HASH_BYTES);
        request.B(HASH_BYTES);
        step("change e-mail " + Narrow(request.S(EMAIL_CHARS)));
        Result(conn, transId, 0);
        return true;
    }
    default: return false;
    }
}

}  // namespace standin
