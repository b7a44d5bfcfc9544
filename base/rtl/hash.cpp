/*
 * Computes 32-bit hashes of raw bytes and of strings, and builds a string key on top of them. Byte
 * hashes mix in table entries picked by the data and by the running hash; string hashes run a
 * separate three-variable mix over characters that a CODE function first turns into numbers, with
 * or without folding case. The key hashes and compares without regard to case and may own a copy
 * of its string.
 */
#include "base/rtl/hash.h"

#include "base/rtl/str.h"

// The byte table of HashData: 256 distinct words. Entries 0-7 and 248-255
// are fixed; entries 8-247 are the successive outputs of the xorshift32
// generator (x ^= x << 13; x ^= x >> 17; x ^= x << 5) started from the
// hash's seed 0x325D1EAE. The table must never change: hashes are kept.
static constexpr unsigned s_hashTable[256] = {
    0x2EB3C21D, 0xA6F1D482, 0xBE24628F, 0x35699E30, 0xC87EE224, 0x04BA0097,
    0x791F0EAF, 0xA162D466, 0xA09A5B2A, 0x9412B475, 0x9112D25B, 0xA0632917,
    0x6D74DD57, 0x2D168138, 0x5B0E0BA0, 0xD532953D, 0x753BA817, 0x0710496B,
    0xC998E0D5, 0x65C76894, 0x9260333E, 0x14F09E9D, 0xE3449C8C, 0x6A71B826,
    0xF3DF851C, 0x6CFC90E2, 0x22F55DD2, 0xA0A477D5, 0xE586DFBA, 0xF04190C2,
    0x896F8C2E, 0x65A47B3B, 0xB2AEA51A, 0xA7B7159C, 0xE59254DE, 0x4E31A81A,
    0x1D6865E3, 0x2B55AC29, 0x44C8AB61, 0x6530D5D3, 0x8EDBC8D6, 0x0FEF15F6,
    0x4765C89E, 0x30B88305, 0x3BDE5E49, 0xF2F7CE02, 0x6DC6F8B9, 0xE8E1BBF1,
    0x2C6173FE, 0x41C8ECD1, 0xD60EBDF8, 0x37861920, 0x60EE0D51, 0x89CBC393,
    0xC682B2AF, 0x8A344244, 0x4DE4AC3A, 0xD413816B, 0x23E8DDF4, 0x329E7A3F,
    0x46E57EB3, 0xCF5E2F6A, 0x5CDE2C53, 0xB3D41FD9, 0x35CBDE0E, 0x8F4D186B,
    0xA44DA72B, 0x05B1209F, 0x15F8D98E, 0xD7EAC3AA, 0x7C6748C5, 0x3A8BED3A,
    0xA2BD5B2C, 0x32C327C0, 0x915A977D, 0xB51F8247, 0xEFBF5D6C, 0x864933C5,
    0xA609B87D, 0xB1CC4F3E, 0x3D59F64B, 0x718267E3, 0x92BD32DC, 0xA833BD4F,
    0x2CDC62C2, 0xB00A2280, 0x7F114D0D, 0x80A80CF5, 0xA7EB61AE, 0xB0064C61,
    0x48C04424, 0x48D864C6, 0xCC505A26, 0x258BCC2C, 0xDDC2274B, 0xBC4A701E,
    0xBB70EE7A, 0x71405985, 0x3468531D, 0xFF766F18, 0x603BBC12, 0xE0870E0E,
    0x299F1B0D, 0x95251032, 0xD34A3FC3, 0x02F0A6DA, 0xD356542F, 0x23A4A006,
    0x43234154, 0x4A334ED0, 0x5EC2BBA4, 0x3F71D09F, 0xA92477EE, 0xDCED2442,
    0x74CE5670, 0x7E012770, 0x070E4AE7, 0x040B740E, 0x3BDAA82B, 0xB52017C4,
    0x4CC14928, 0xD96B009A, 0x967B98E6, 0x498260F5, 0xB604855B, 0xF351378C,
    0x61BB76DC, 0xE37EDCEC, 0x248B533D, 0x93765D2B, 0x42B13902, 0xD7B8328A,
    0xECCA55BE, 0x69C51680, 0xA9BB124A, 0xB5B4C1D3, 0x9C585594, 0x4BB942C1,
    0x1FCB3511, 0x544C1D05, 0x2A760893, 0x87E7B901, 0x68338D22, 0x2B6FFCC9,
    0x4A2060F2, 0x81FE7E4D, 0x88C8D396, 0xC5F103AB, 0x55063C49, 0xC365F4CE,
    0xC27D4C30, 0x1494406D, 0x0FAC6A01, 0xDF6D6597, 0x08283378, 0xC6A1BF3B,
    0xD9925498, 0xF322BE18, 0x38DC6168, 0x2AD65910, 0xDF7114AA, 0x41616158,
    0xC400A85D, 0xF0677BD8, 0xFC92FE96, 0xCB4D89F6, 0x341DED2F, 0xBEB17793,
    0x9828A9F2, 0x2FC34059, 0xBEC0341D, 0xB03ACFBC, 0xD06A501A, 0xD742F8EE,
    0x83B0E4E1, 0x7ABDE597, 0x07E3B490, 0x5F400928, 0x92C1E55A, 0x6334BF8F,
    0x6C61984D, 0xB26AE8D9, 0x01465341, 0xAEECCC16, 0xDAACE381, 0x9D40FD0F,
    0xDECAD39F, 0x139749A3, 0xAEC9CAB2, 0x6467EEDD, 0xAE3C4263, 0xE8761A3B,
    0x4D1C9BC3, 0x12F60AD1, 0xA62423E7, 0x69428BAB, 0x3EC901B0, 0xC11ED72F,
    0x649C6092, 0xF944CE75, 0x71C19830, 0x1A309333, 0x02881418, 0x016997BD,
    0x405BE032, 0xB7EA7D9C, 0xF369B7B0, 0x76657A9F, 0xFFE83684, 0xDE218918,
    0x0F5D2DB9, 0xF7A1414C, 0x2E9D7F88, 0xACEBD8FE, 0x297A1384, 0x0A5E6621,
    0x15DE88EC, 0x5CAE3B2D, 0xE2B10FC8, 0xAA45A3EC, 0xD93DB2F0, 0x83132D61,
    0x3150B9FE, 0xEB8233E9, 0x1217E7D6, 0x334744A0, 0xA1B60069, 0x56D90634,
    0xB5E81A5B, 0x62C7004A, 0xDB0E248D, 0xEC6EE302, 0x31D9DBA5, 0x5F02A093,
    0x6908667B, 0xDD21A798, 0xD388BD51, 0x407D1740, 0xB039A74A, 0x1EC40162,
    0x43E9CCD6, 0x34150C0F, 0x27007E65, 0x31558A63, 0x832CE78F, 0xE47C0441,
    0xFA76D15B, 0x2BE98FD5, 0xA88B51FE, 0xF47F7691, 0x48587EDD, 0x3FCEC5DB,
    0xA7E127AC, 0x561F6161, 0x37AB9607, 0xFE23282B,
};

// Evaluated at compile time, so an edit that repeats an entry stops the build; a change to another
// distinct value is not caught.
static constexpr bool AllDistinct(const unsigned (&table)[256]) {
    for (unsigned i = 0; i < 256; ++i) {
        for (unsigned j = i + 1; j < 256; ++j) {
            if (table[i] == table[j])
                return false;
        }
    }
    return true;
}
static_assert(AllDistinct(s_hashTable));

static const unsigned HASH_SEED = 0x325D1EAE;

unsigned HashData(const void* data, unsigned bytes) {
    ASSERT(data || !bytes);
    const unsigned char* p = (const unsigned char*)data;
    unsigned h = HASH_SEED;
    // The running hash feeds back through its top byte and its shifted value, so the order of
    // bytes matters. With the seed, h >> 24 is 0x32, so the first step uses entry 50; with no
    // bytes the seed itself is returned.
    for (unsigned i = 0; i < bytes; ++i)
        h += s_hashTable[h >> 24] ^ s_hashTable[p[i]] ^ (h >> 6);
    return h;
}

// Hashes the bytes in memory order, lowest first on Windows: 1 is hashed as 01 00 00 00.
unsigned HashDword(unsigned value) {
    return HashData(&value, sizeof(value));
}

unsigned HashQword(uint64_t value) {
    return HashData(&value, sizeof(value));
}

// ---------------------------------------------------------------------------
// String hashes

static const unsigned s_strHashTable[16] = {
    0x92B9A528, 0x25D4FC88, 0xEDCBEFB8, 0x51063A80, 0x91341C61, 0x0261229D, 0x726F48ED, 0xCE1C088C,
    0x76253EB5, 0x31E3A0DE, 0xA2AAD215, 0xCA7D6D27, 0xA5F98970, 0x0541C365, 0x3C14FF04, 0x5056AF4F,
};

// CODE maps a character to the 32-bit value that enters the hash.
template <class CHAR, unsigned (*CODE)(CHAR)>
static unsigned StrHashT(const CHAR str[], unsigned chars) {
    ASSERT(str || !chars);
    unsigned h = 0xE2C15C9D;
    unsigned r = HASH_SEED;
    unsigned a = 0x2170A28A;
    // chars is tested before *str, so a string without a terminator is read no further than chars.
    // An empty string gives the starting r, 0x325D1EAE.
    for (; chars && *str; --chars, ++str) {
        // The shift pushes a character out of h after eleven more steps, but a and r keep its
        // effect. For a leading 'a', 0x61 ^ 0x160AE4E8 is 0x160AE489, whose low four bits pick
        // entry 9.
        h = CODE(*str) ^ (h << 3);
        a += s_strHashTable[h & 15];
        r ^= a + h;
    }
    return r;
}

static unsigned CodeOf(wchar_t ch) {
    return ch;
}
// Sign-extends whatever the compiler's default for char: byte 0xE9 enters as 0xFFFFFFE9, but the
// wide character 0xE9 as 0xE9. ASCII text hashes alike in both widths; other text need not.
static unsigned CodeOf(char ch) {
    return (unsigned)(int)(signed char)ch;
}
// Folds only a to z: 'a' (0x61) enters as 0x41, while accented letters keep their case.
template <class CHAR>
static unsigned CodeUpper(CHAR ch) {
    return ch >= 'a' && ch <= 'z' ? CodeOf(ch) - 32 : CodeOf(ch);
}

unsigned StrHash(const wchar_t str[], unsigned chars) {
    return StrHashT<wchar_t, CodeOf>(str, chars);
}
unsigned StrHash(const char str[], unsigned chars) {
    return StrHashT<char, CodeOf>(str, chars);
}
unsigned StrHashI(const wchar_t str[], unsigned chars) {
    return StrHashT<wchar_t, CodeUpper<wchar_t>>(str, chars);
}
unsigned StrHashI(const char str[], unsigned chars) {
    return StrHashT<char, CodeUpper<char>>(str, chars);
}

// ---------------------------------------------------------------------------
// String keys

void THashKeyStr::SetString(const wchar_t str[]) {
    // The key then points at the caller's string, which must outlive its use here. str must not be
    // the copy this key owns, since that is freed first.
    if (m_owned)
        ExeHeapFree(const_cast<wchar_t*>(m_str));
    m_owned = 0;
    m_str = str;
}

void THashKeyStr::SetStringCopy(const wchar_t str[]) {
    // Copying comes before SetString frees the old string, so str may be the key's current one.
    // SetString clears m_owned, so the flag is set afterwards; a null str leaves the key without a
    // string, and GetHash asserts on it.
    wchar_t* copy = str ? StrDup(str) : nullptr;
    SetString(copy);
    m_owned = copy != nullptr;
}

unsigned THashKeyStr::GetHash() const {
    ASSERT(m_str);
    return StrHashI(m_str);
}

bool THashKeyStr::operator==(const THashKeyStr& other) const {
    ASSERT(m_str && other.m_str);
    // Equal keys must have equal hashes, so letters that StrCmpI treats as equal have to fold
    // alike in CodeUpper.
    return !StrCmpI(m_str, other.m_str);
}
