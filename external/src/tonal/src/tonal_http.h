#pragma once

#include <cstdint>

#include "external/src/tonal/win32/src/tonal_result.h"

namespace tonal {

enum HttpProtocol : int32_t { HTTP_PROTOCOL_1_0 = 0, HTTP_PROTOCOL_1_1 = 1, HTTP_PROTOCOL_ICY = 2 };

// Splits the first line of an HTTP or Shoutcast response into its protocol and
// status code; the words are terminated in place.
TonalResult HttpParseStatusLine(char* buffer, int32_t length, int32_t* protocol, int32_t* status);

// Base64 of a zero-terminated byte string. Running out of room is result 37,
// with what was written left unterminated.
TonalResult Base64Encode(const char* text, char* out, int32_t capacity);

}  // namespace tonal
