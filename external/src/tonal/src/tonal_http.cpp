/*
 * Cuts the protocol and status words out of a response's first line in place, and encodes a string
 * as Base64 into a bounded buffer. The two functions share no state and answer malformed text, bad
 * arguments and missing room with the same result code.
 */
#include "external/src/tonal/src/tonal_http.h"

#include <cstdlib>
#include <cstring>

namespace tonal {

namespace {

const char* const kProtocols[] = {"HTTP/1.0", "HTTP/1.1", "ICY"};

// The end of the word starting at `from`: the first space or zero byte before `length`.
int32_t WordEnd(const char* buffer, int32_t from, int32_t length) {
    for (int32_t i = from; i < length; ++i)
        if (buffer[i] == ' ' || buffer[i] == 0)
            return i;
    return -1;
}

}  // namespace

// "HTTP/1.1 200 OK" gives protocol 1 and status 200, with zeros in place of both spaces. Each word
// must end in a space or zero within `length`; when the second does not, the call fails with
// `protocol` already stored.
TonalResult HttpParseStatusLine(char* buffer, int32_t length, int32_t* protocol, int32_t* status) {
    if (!buffer || !protocol || !status || length <= 0)
        return RESULT_INVALID_PARAM;
    int32_t end = WordEnd(buffer, 0, length);
    if (end < 0)
        return RESULT_INVALID_PARAM;
    buffer[end] = 0;
    int32_t found = -1;
    for (int32_t i = 0; i < int32_t(sizeof(kProtocols) / sizeof(kProtocols[0])) && found < 0; ++i)
        if (strcmp(buffer, kProtocols[i]) == 0)
            found = i;
    if (found < 0)
        return RESULT_INVALID_PARAM;
    *protocol = found;
    int32_t start = end + 1;
    end = WordEnd(buffer, start, length);
    if (end < 0)
        return RESULT_INVALID_PARAM;
    buffer[end] = 0;
    long code = strtol(buffer + start, nullptr, 10);  // saturates instead of overflowing
    *status = code > 0x7FFFFFFFL ? 0x7FFFFFFF : code < -0x7FFFFFFFL ? -0x7FFFFFFF : int32_t(code);
    return RESULT_OK;
}

TonalResult Base64Encode(const char* text, char* out, int32_t capacity) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (!text || !out)
        return RESULT_INVALID_PARAM;
    int32_t at = 0;
    auto put = [&](char c) {
        if (at >= capacity)
            return false;
        out[at++] = c;
        return true;
    };
    const auto* in = reinterpret_cast<const uint8_t*>(text);
    size_t left = strlen(text);
    // The last group may hold one or two bytes: "Hi" packs to 0x486900 and gives "SGk=", which
    // needs five bytes of room with the closing zero.
    for (; left > 0; in += 3, left -= left < 3 ? left : 3) {
        uint32_t group = uint32_t(in[0]) << 16 | (left > 1 ? uint32_t(in[1]) << 8 : 0) | (left > 2 ? in[2] : 0);
        if (!put(kAlphabet[group >> 18]) || !put(kAlphabet[group >> 12 & 63]) ||
            !put(left > 1 ? kAlphabet[group >> 6 & 63] : '=') || !put(left > 2 ? kAlphabet[group & 63] : '='))
            return RESULT_INVALID_PARAM;
    }
    return put(0) ? RESULT_OK : RESULT_INVALID_PARAM;
}

}  // namespace tonal
