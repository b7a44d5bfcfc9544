// The stand-in authentication server's account branches: accounts of their
// own that take the login down the steps the account screens answer, and
// the account requests those steps send. The road (siroad.h) asks this
// table; its own accounts stay as they are.
//   "unvalidated@example.com": the login reports the e-mail address
//   refused (status 2), so the client asks for it to be validated;
//   "returned@example.com": the validation mail came back (status 3);
//   "agreement@example.com": an account of territory 0 that accepted an
//   older agreement than that territory's;
//   "content@example.com": an account of kind 10 whose flag words unlock
//   campaigns and bonuses, so that its account page lists them.
// Requests: the validation mail sent again (answered 0), the change of the
// account's address (answered 0), the creation of an account (this client's
// own message 0x300), and the client's check of its message of
// the day, answered with the server's file when the client's differs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/standin/siserver.h"

namespace standin {

extern const wchar_t ROAD_UNVALIDATED_ACCOUNT[];
extern const wchar_t ROAD_RETURNED_ACCOUNT[];

struct RoadBranch {
    const wchar_t* account;
    uint32_t loginType;  // the e-mail state the login reports
    // The login data's own: a territory of -1 keeps the road's data.
    int32_t territory;
    uint32_t agreement;  // the version accepted
    uint32_t kind;
    uint64_t flags1, flags2;
    uint32_t secondStatus;  // the second character's status; 0 keeps the road's
};
extern const wchar_t ROAD_AGREEMENT_ACCOUNT[];
// The creation of an account is answered 0, but for this address, which an
// account holds already: the services' code for a mail address in use.
extern const wchar_t ROAD_TAKEN_ACCOUNT[];
const uint32_t ROAD_ERROR_ACCOUNT_TAKEN = 121;
// The second character of this account may play only once the password is
// given again: its status asks for the re-login (the services' 14).
extern const wchar_t ROAD_REAUTH_ACCOUNT[];
const uint32_t ROAD_STATUS_REAUTH = 14;
extern const wchar_t ROAD_CONTENT_ACCOUNT[];
const uint32_t ROAD_CONTENT_KIND = 10;
const uint64_t ROAD_CONTENT_FLAGS1 = 0x3, ROAD_CONTENT_FLAGS2 = 0x20000 | 0x41 | 0x10000000 | 0x1000000000000000ull;
// The branch of the portal account whose user id this is, or null.
const RoadBranch* RoadFindBranch(const uint8_t userId[16]);
// Answers an account request of the branches; false when it is none. The
// step names what was asked ("validation mail", "change e-mail NEW").
bool RoadAccountAnswer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

}  // namespace standin
