/*
 * Answers a district count request with one fixed reply that echoes the request's transaction id
 * and lists a count for each language.
 */
#include "tools/standin/servers/sidistrict.h"

#include "tools/standin/siauth.h"

namespace standin {

unsigned DistrictCount(unsigned language) {
    // Languages 4 to 10 take the array's zero fill; an index of 11 or more gives 0 without a read.
    static const unsigned COUNTS[DISTRICT_LANGUAGES] = {3, 0, 2, 1};
    return language < DISTRICT_LANGUAGES ? COUNTS[language] : 0;
}

bool AnswerDistrictCounts(Conn* conn, const Message& msg) {
    if (msg.id != AUTH_C_DISTRICT_COUNTS)
        return false;
    MsgReader request(msg.memory);
    const uint32_t transId = request.V();
    MsgBuilder reply(AUTH_S_DISTRICTS);
    reply.V(transId).V(DISTRICT_LANGUAGES);
    for (unsigned language = 0; language < DISTRICT_LANGUAGES; ++language)
        reply.V(language).V(DistrictCount(language));
    conn->Send(reply.Ptr(), reply.Size());
    return true;
}

}  // namespace standin
