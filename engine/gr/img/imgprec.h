// The channel precision table: every widening (bit replication) and narrowing
// (rounding) of a channel between 4, 5, 6 and 8 bits goes through it.
#pragma once

// Sub-tables, by their first entry. UP(to, from) widens, DN(to, from) narrows.
enum {
    IMG_PREC_UP_5_4 = 0,
    IMG_PREC_UP_6_4 = 16,
    IMG_PREC_UP_8_4 = 32,
    IMG_PREC_DN_4_5 = 48,
    IMG_PREC_UP_6_5 = 80,
    IMG_PREC_UP_8_5 = 112,
    IMG_PREC_DN_4_6 = 144,
    IMG_PREC_DN_5_6 = 208,
    IMG_PREC_UP_8_6 = 272,
    IMG_PREC_DN_4_8 = 336,
    IMG_PREC_DN_5_8 = 592,
    IMG_PREC_DN_6_8 = 848,
    IMG_PREC_TABLE_ENTRIES = 1104
};

extern const unsigned g_imgPrecTable[IMG_PREC_TABLE_ENTRIES];

// Checks every entry against its formula; a mismatch is fatal. Runs while
// globals initialise; calling it again is harmless.
void ImgPrecInit();

// Widen an n-bit channel to 8 bits, narrow an 8-bit channel to n bits.
// n is 1, 4, 5, 6 or 8.
inline unsigned ImgPrecTo8(unsigned value, unsigned bits) {
    switch (bits) {
        case 1: return value ? 255u : 0u;
        case 4: return g_imgPrecTable[IMG_PREC_UP_8_4 + value];
        case 5: return g_imgPrecTable[IMG_PREC_UP_8_5 + value];
        case 6: return g_imgPrecTable[IMG_PREC_UP_8_6 + value];
        default: return value;
    }
}
inline unsigned ImgPrecFrom8(unsigned value, unsigned bits) {
    switch (bits) {
        case 1: return value >> 7;
        case 4: return g_imgPrecTable[IMG_PREC_DN_4_8 + value];
        case 5: return g_imgPrecTable[IMG_PREC_DN_5_8 + value];
        case 6: return g_imgPrecTable[IMG_PREC_DN_6_8 + value];
        default: return value;
    }
}
