/*
 * Picks out the test accounts whose login departs from the ordinary road, and answers the account
 * requests a client sends. RoadFindBranch matches a login's user id to a row of a constant table;
 * RoadAccountAnswer reads a request, reports it through the step callback and sends a result under
 * the request's own transaction id. The check of the message of the day yields neither step nor
 * result, just the file in chunks when the checksums differ. Nothing is kept between calls.
 */
#include "tools/standin/servers/siaccount.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/compress/cmpapi.h"
#include "tools/standin/filesrv/filesrv.h"
#include "tools/standin/siauth.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_CHANGE_EMAIL = 0x05,
    C_VALIDATION_MAIL = 0x17,
    C_PASSWORD_RESET = 0x18,
    C_SERVER_DATA_CRC = 0x23,
    C_CREATE_ACCOUNT = 0x300,  // the project's own: e-mail, credential hash
};
const uint32_t S_SERVER_DATA = 0x17;
const size_t SERVER_DATA_CHUNK = 4096;

// The message of the day the server keeps (a profile file, UTF-16 with its
// byte-order mark): a section for every filter the client applies.
const wchar_t MOTD[] =
    L"\xFEFF[ChatFilter]\r\nbadword=Censor\r\n"
    L"[Korea]\r\nexact=LocKorea\r\nheader=Stand-in news for Korea\r\ntext=Read it on <a=1>the site</a>.\r\n"
    L"[Europe]\r\nexact=LangEnglish LocEurope\r\nheader=Never here: Europe only\r\n"
    L"[German or French]\r\npartial=LangGerman LangFrench\r\nheader=Never here: German or French\r\n"
    L"[Unknown]\r\nexact=LangKlingon\r\nheader=Never here: an unknown token\r\n"
    L"[Everyone]\r\nheader=Stand-in news for everyone\r\ntext=Shown in every region.\r\n";

std::vector<uint8_t> MotdBytes() {
    std::vector<uint8_t> bytes;
    // Each character goes out low byte first whatever the host, so the mark 0xFEFF becomes FF FE;
    // the terminating zero is left out.
    for (const wchar_t* c = MOTD; *c; ++c) {
        bytes.push_back((uint8_t)*c);
        bytes.push_back((uint8_t)(*c >> 8));
    }
    return bytes;
}

// The file as the client stores it: its size, its CRC-32, the program's packing.
// Not a step of the road: every client asks, whatever it walks.
void SendServerData(Conn* conn, uint32_t knownCrc) {
    const std::vector<uint8_t> data = MotdBytes();
    // The checksum covers the unpacked bytes, mark included, so the client's value must be taken
    // over the same form to match.
    const uint32_t crc = FileSrvCrc32(0, data.data(), data.size());
    if (crc == knownCrc)
        return;
    std::vector<uint8_t> block(8 + data.size());
    // Goes in as the room behind the 8 header bytes and is used afterwards as the packed length,
    // to which the block is cut.
    unsigned packed = (unsigned)data.size();
    CmpCompress(block.data() + 8, &packed, data.data(), (unsigned)data.size(), nullptr, 0);
    block.resize(8 + packed);
    const uint32_t size = (uint32_t)data.size();
    memcpy(block.data(), &size, 4);
    memcpy(block.data() + 4, &crc, 4);
    for (size_t at = 0; at < block.size(); at += SERVER_DATA_CHUNK) {
        const size_t n = std::min(SERVER_DATA_CHUNK, block.size() - at);
        Send(conn, MsgBuilder(S_SERVER_DATA).Data(block.data() + at, (uint32_t)n, SERVER_DATA_CHUNK));
    }
    // An empty chunk closes the transfer, whatever the size of the last one: a block of 5000 bytes
    // goes as 4096, 904 and 0.
    Send(conn, MsgBuilder(S_SERVER_DATA).Data(nullptr, 0, SERVER_DATA_CHUNK));
}
const unsigned EMAIL_CHARS = 64, HASH_BYTES = 20;

// The values follow the field order of RoadBranch. The taken address has no row, because it
// matters to account creation and not to the login.
const RoadBranch BRANCHES[] = {
    {ROAD_UNVALIDATED_ACCOUNT, 2, -1, 0, 0, 0, 0, 0},
    {ROAD_RETURNED_ACCOUNT, 3, -1, 0, 0, 0, 0, 0},
    {ROAD_AGREEMENT_ACCOUNT, 0, 0, 16, 1, 0, 0, 0},
    {ROAD_CONTENT_ACCOUNT, 0, 2, 23, ROAD_CONTENT_KIND, ROAD_CONTENT_FLAGS1, ROAD_CONTENT_FLAGS2, 0},
    {ROAD_REAUTH_ACCOUNT, 0, -1, 0, 0, 0, 0, ROAD_STATUS_REAUTH},
};

}  // namespace

const wchar_t ROAD_UNVALIDATED_ACCOUNT[] = L"unvalidated@example.com";
const wchar_t ROAD_RETURNED_ACCOUNT[] = L"returned@example.com";
const wchar_t ROAD_AGREEMENT_ACCOUNT[] = L"agreement@example.com";
const wchar_t ROAD_CONTENT_ACCOUNT[] = L"content@example.com";
const wchar_t ROAD_TAKEN_ACCOUNT[] = L"taken@example.com";
const wchar_t ROAD_REAUTH_ACCOUNT[] = L"reauth@example.com";

const RoadBranch* RoadFindBranch(const uint8_t userId[16]) {
    // Rows hold addresses and the caller has an id, so each row's id is derived until one matches.
    // The result points into the constant table and is not to be freed.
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
    case C_PASSWORD_RESET: {
        const uint32_t transId = request.V();
        step("password reset " + Narrow(request.S(EMAIL_CHARS)));
        SendResult(conn, transId, 0);
        return true;
    }
    case C_VALIDATION_MAIL: {
        const uint32_t transId = request.V();
        step("validation mail");
        SendResult(conn, transId, 0);
        return true;
    }
    case C_CHANGE_EMAIL: {
        const uint32_t transId = request.V();
        // The reader moves field by field, so this value and both hashes must be consumed, though
        // unused, to reach the new address.
        request.V();  // the challenge's random value
        request.B(HASH_BYTES);
        request.B(HASH_BYTES);
        step("change e-mail " + Narrow(request.S(EMAIL_CHARS)));
        SendResult(conn, transId, 0);
        return true;
    }
    case C_CREATE_ACCOUNT: {
        const uint32_t transId = request.V();
        const std::string email = Narrow(request.S(EMAIL_CHARS));
        step("create account " + email);
        // The match is exact, case included. Any other address gets 0 and is not stored, so
        // creating it twice succeeds twice.
        SendResult(conn, transId, email == Narrow(ROAD_TAKEN_ACCOUNT) ? ROAD_ERROR_ACCOUNT_TAKEN : 0);
        return true;
    }
    case C_SERVER_DATA_CRC: SendServerData(conn, request.V()); return true;
    default: return false;
    }
}

}  // namespace standin
