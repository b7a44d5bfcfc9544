#include "base/rtl/str.h"

// Every 16-bit unit is one character of one to three bytes; surrogate halves
// are encoded one by one, and 4-byte sequences are not decoded.

static unsigned Utf8Size(unsigned ch) {
    return ch < 0x80 ? 1 : ch < 0x800 ? 2 : 3;
}

unsigned StrToUtf8(char dest[], const wchar_t source[], unsigned destBytes) {
    unsigned out = 0;
    for (; *source; ++source) {
        unsigned ch = (unsigned short)*source;
        unsigned size = Utf8Size(ch);
        if (destBytes - out < size + 1)
            break;  // a character is written whole, with room left for the terminator
        switch (size) {
            case 1:
                dest[out++] = (char)ch;
                break;
            case 2:
                dest[out++] = (char)(0xC0 | ch >> 6);
                dest[out++] = (char)(0x80 | (ch & 0x3F));
                break;
            default:
                dest[out++] = (char)(0xE0 | ch >> 12);
                dest[out++] = (char)(0x80 | ((ch >> 6) & 0x3F));
                dest[out++] = (char)(0x80 | (ch & 0x3F));
                break;
        }
    }
    if (out < destBytes)
        dest[out] = 0;
    return out;
}

unsigned StrUtf8Bytes(const wchar_t str[], unsigned chars) {
    unsigned bytes = 1;
    for (; chars && *str; --chars, ++str)
        bytes += Utf8Size((unsigned short)*str);
    return bytes;
}

unsigned StrFromUtf8(wchar_t dest[], const char source[], unsigned destChars) {
    const unsigned char* in = (const unsigned char*)source;
    unsigned out = 0;
    while (*in && out + 1 < destChars) {
        unsigned lead = *in++;
        unsigned ch;
        unsigned more;
        if ((lead & 0xF0) == 0xE0) {
            ch = lead & 0x0F;
            more = 2;
        } else if ((lead & 0xE0) == 0xC0) {
            ch = lead & 0x1F;
            more = 1;
        } else if (lead < 0x80) {
            ch = lead;
            more = 0;
        } else {
            continue;  // a stray continuation byte or a 4-byte lead
        }
        for (; more; --more) {
            unsigned next = *in;
            if (!next)
                break;
            ++in;
            if ((next & 0xC0) == 0x80)
                ch = ch << 6 | (next & 0x3F);
        }
        if (more)
            break;  // the text ended inside the sequence: the partial character is dropped
        dest[out++] = (wchar_t)ch;
    }
    if (destChars)
        dest[out] = 0;
    return out;
}
