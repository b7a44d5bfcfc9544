// The stand-in authentication server's answer to a district count request:
// a fixed population by language, the same for every map, that tests and the
// client run by hand can rely on.
#pragma once

#include <cstdint>

#include "tools/standin/siserver.h"

namespace standin {

const uint32_t AUTH_C_DISTRICT_COUNTS = 0x0B;
const uint32_t AUTH_S_DISTRICTS = 0x1A;
const unsigned DISTRICT_LANGUAGES = 11;

// The districts of a language: English 3, French 2, German 1, none else.
unsigned DistrictCount(unsigned language);
// Answers the message when it is a district count request; false otherwise.
bool AnswerDistrictCounts(Conn* conn, const Message& msg);

}  // namespace standin
