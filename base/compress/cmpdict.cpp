#include "base/compress/cmpdict.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "base/compress/cmphuff.h"
#include "base/os/win32/core/exeheap.h"

namespace {

const unsigned LITERALS = 256;
const unsigned LENGTH_CODES = 29;
const unsigned LITLEN_WINDOW = LITERALS + LENGTH_CODES;      // 285
const unsigned LITLEN_DELTA = LITLEN_WINDOW + LENGTH_CODES;  // 314
const unsigned DIST_WINDOW_CODES = 32;
const unsigned DIST_WINDOW_USED = 30;
const unsigned DIST_DELTA_CODES = 124;
const unsigned HEADER_BITS = 4;
const unsigned BLOCK_COUNT_BITS = 4;
const unsigned BLOCK_UNIT = 4096;
const unsigned BLOCK_MAX_SYMBOLS = 65536;

const unsigned MIN_WINDOW_MATCH = 3;
const unsigned MIN_DELTA_MATCH = 6;
const unsigned MAX_LENGTH_OFFSET = 255;
const unsigned WINDOW_SIZE = 32768;
const unsigned WINDOW_MASK = WINDOW_SIZE - 1;

// Block list entries: a literal byte, or one of these plus length - minimum.
const unsigned SYMBOL_WINDOW_MATCH = 256;
const unsigned SYMBOL_DELTA_MATCH = 512;

const uint8_t s_lengthBase[LENGTH_CODES] = {0,  1,  2,  3,  4,  5,   6,   7,   8,   10,  12,  14,  16,  20, 24,
                                            28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 255};
const uint8_t s_extraBitsLength[LENGTH_CODES] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

struct LengthCodes {
    uint8_t code[MAX_LENGTH_OFFSET + 1];
};

constexpr LengthCodes BuildLengthCodes() {
    LengthCodes table{};
    unsigned k = 0;
    for (unsigned x = 0; x <= MAX_LENGTH_OFFSET; ++x) {
        while (k + 1 < LENGTH_CODES && s_lengthBase[k + 1] <= x)
            ++k;
        table.code[x] = (uint8_t)k;
    }
    return table;
}

constexpr LengthCodes s_codeLength = BuildLengthCodes();

// Distance-style codes of a magnitude: the value itself below 4, otherwise
// 2a + b for highest set bit a and the bit b below it, with a - 1 extra bits.
unsigned DistCode(uint32_t value) {
    if (value < 4)
        return value;
    unsigned a = 31 - (unsigned)__builtin_clz(value);
    return 2 * a + ((value >> (a - 1)) & 1);
}

uint32_t DistBase(unsigned code) {
    if (code < 4)
        return code;
    return (2 + (code & 1)) << (code / 2 - 1);
}

unsigned DistExtraBits(unsigned code) {
    return code < 4 ? 0 : code / 2 - 1;
}

// A delta value d: the magnitude's code doubled, plus 1 for d <= 0.
unsigned DeltaCode(int32_t d) {
    uint32_t magnitude = d < 0 ? 0u - (uint32_t)d : (uint32_t)d;
    return 2 * DistCode(magnitude) + (d <= 0);
}

uint32_t DeltaMagnitude(int32_t d) {
    return d < 0 ? 0u - (uint32_t)d : (uint32_t)d;
}

// The delta cursor runs on by the copy's length when the copy's source jumped
// far from the previous one, and re-synchronises behind the copy otherwise.
int64_t DeltaCursorAfter(int64_t cursor, int64_t source, int64_t previousSource, unsigned length,
                         unsigned minDelta) {
    int64_t jump = source - previousSource;
    if (jump < 0)
        jump = -jump;
    return jump > (int64_t)(minDelta - 1) + 256 ? cursor + length : source + length;
}

//============================================================================
// Decoding
//============================================================================

struct BlockDecoders {
    CmpHuffDecoder litLen;
    CmpHuffDecoder distWindow;
    CmpHuffDecoder distDelta;
};

// Whole steps of a copy from earlier output, when its distance and the room
// behind it allow: the few bytes written past the match are rewritten later
// and stay inside the output. The steps go through SSE registers, so a 32-bit
// build keeps its general ones for the bit window.
template <unsigned STEP>
inline bool CopySteps(uint8_t* dst, unsigned length, unsigned distance, const uint8_t* outEnd) {
    if (distance < STEP || (size_t)(outEnd - dst) < length + STEP)
        return false;
    const uint8_t* src = dst - distance;
    uint8_t* const end = dst + length;
    do {
        if constexpr (STEP == 16)
            _mm_storeu_si128((__m128i*)dst, _mm_loadu_si128((const __m128i*)src));
        else
            _mm_storel_epi64((__m128i*)dst, _mm_loadl_epi64((const __m128i*)src));
        dst += STEP;
        src += STEP;
    } while (dst < end);
    return true;
}

// A copy from earlier output; the source may overlap what it writes.
inline void CopyMatch(uint8_t* dst, unsigned length, unsigned distance, const uint8_t* outEnd) {
    if (CopySteps<16>(dst, length, distance, outEnd) || CopySteps<8>(dst, length, distance, outEnd))
        return;
    const uint8_t* src = dst - distance;
    for (unsigned i = 0; i < length; ++i)
        dst[i] = src[i];
}

// What the symbols of a body write and the delta cursor they move.
struct DecodeOutput {
    uint8_t* start;
    uint8_t* at;
    uint8_t* end;
    const uint8_t* old;
    unsigned oldBytes;
    unsigned minWindow;
    unsigned minDelta;
    int64_t cursor;
    int64_t previousSource;
};

// Each field of a symbol (its code, the length's extra bits, the distance's
// code and extra bits) loads at most one word into the window.
const unsigned SYMBOL_WORDS = 4;

// Decodes symbols of a block while *symbols last and the output has room;
// the unchecked reader also stops where fewer than SYMBOL_WORDS words are
// left to load, at stop. False on damage. Written once for both readers: the
// unchecked one's loop runs for all but the stream's last few words.
template <bool DELTA, class TReader>
__attribute__((always_inline)) inline bool DecodeSymbols(const BlockDecoders& dec, TReader* reader,
                                                         const uint8_t* stop, unsigned* symbols,
                                                         DecodeOutput* o) {
    const bool unchecked = std::is_same_v<TReader, CmpFastBitReader>;
    unsigned left = *symbols;
    // Locals, not the caller's record: the byte stores must not alias them.
    uint8_t* at = o->at;
    uint8_t* const end = o->end;
    int64_t cursor = o->cursor;
    bool valid = true;
    for (; left && at < end && (!unchecked || reader->Cursor() <= stop); --left) {
        const unsigned symbol = CmpHuffDecode(dec.litLen, reader);
        if (symbol < LITERALS) {
            *at++ = (uint8_t)symbol;
            ++cursor;
            continue;
        }
        unsigned k = symbol - LITERALS;
        const bool delta = DELTA && k >= LENGTH_CODES && k < 2 * LENGTH_CODES;
        if (delta) {
            k -= LENGTH_CODES;
        } else if (k >= LENGTH_CODES) {
            valid = false;
            break;
        }
        const unsigned length =
            s_lengthBase[k] + reader->Read(s_extraBitsLength[k]) + (delta ? o->minDelta : o->minWindow);
        if (length > (size_t)(end - at)) {
            valid = false;
            break;
        }
        if (!delta) {
            const unsigned code = CmpHuffDecode(dec.distWindow, reader);
            if (code >= DIST_WINDOW_USED) {
                valid = false;
                break;
            }
            const unsigned value = DistBase(code) + reader->Read(DistExtraBits(code));
            if (value >= (size_t)(at - o->start)) {
                valid = false;
                break;
            }
            CopyMatch(at, length, value + 1, end);
            at += length;
            cursor += length;
            continue;
        }
        const unsigned code = CmpHuffDecode(dec.distDelta, reader);
        if (code >= DIST_DELTA_CODES) {
            valid = false;
            break;
        }
        const int64_t magnitude = DistBase(code / 2) + reader->Read(DistExtraBits(code / 2));
        const int64_t source = cursor + ((code & 1) ? -magnitude : magnitude);
        if (source < 0 || source + length > o->oldBytes) {
            valid = false;
            break;
        }
        memcpy(at, o->old + source, length);
        at += length;
        cursor = DeltaCursorAfter(cursor, source, o->previousSource, length, o->minDelta);
        o->previousSource = source;
    }
    *symbols = left;
    o->at = at;
    o->cursor = cursor;
    return valid;
}

template <bool DELTA>
bool DecodeBody(uint8_t* out, unsigned outputBytes, CmpBitReader* reader, const uint8_t* old, unsigned oldBytes) {
    DecodeOutput o = {out, out, out + outputBytes, old, oldBytes, 0, 0, 0, 0};
    o.minWindow = reader->Read(HEADER_BITS) + 1;
    o.minDelta = DELTA ? reader->Read(HEADER_BITS) + 1 : 0;
    if (!outputBytes)
        return true;

    BlockDecoders* dec = (BlockDecoders*)ALLOC(sizeof(BlockDecoders));
    CmpBitReader r = *reader;
    bool valid = true;
    while (valid && o.at < o.end) {
        // Every block the encoder writes holds a symbol, so an empty
        // literal/length code is damage.
        valid = CmpHuffReadTable(&r, &dec->litLen, DELTA ? LITLEN_DELTA : LITLEN_WINDOW) &&
                dec->litLen.m_symbolCount && CmpHuffReadTable(&r, &dec->distWindow, DIST_WINDOW_CODES) &&
                (!DELTA || CmpHuffReadTable(&r, &dec->distDelta, DIST_DELTA_CODES));
        if (!valid || r.Overrun())
            break;
        unsigned symbols = (r.Read(BLOCK_COUNT_BITS) + 1) * BLOCK_UNIT;
        const unsigned wordsLeft = r.WordsLeft();
        if (wordsLeft >= SYMBOL_WORDS) {
            CmpFastBitReader fast(r);
            valid = DecodeSymbols<DELTA>(*dec, &fast, fast.Cursor() + (wordsLeft - SYMBOL_WORDS) * 4, &symbols, &o);
            r = CmpBitReader(fast);
        }
        if (valid) {
            // The checked reader's copy stays in registers: no call sees its address.
            CmpBitReader br = r;
            valid = DecodeSymbols<DELTA>(*dec, &br, nullptr, &symbols, &o);
            r = br;
        }
    }
    // A stream that needed bits it does not have was cut short.
    valid = valid && !r.Overrun();
    *reader = r;
    FREE(dec);
    return valid;
}

//============================================================================
// Encoding
//============================================================================

const uint32_t NO_POS = 0xFFFFFFFF;
const unsigned WINDOW_HASH_BITS = 15;
const unsigned DELTA_HASH_BITS = 18;
const unsigned SHORT_HASH_BITS = 14;
const unsigned MAX_WINDOW_MATCH = MIN_WINDOW_MATCH + MAX_LENGTH_OFFSET;  // 258
const unsigned MAX_DELTA_MATCH = MIN_DELTA_MATCH + MAX_LENGTH_OFFSET;    // 261
// Search effort, an encoder choice: candidates per walk, a quarter of them
// behind a pending match of GOOD_PENDING bytes, none behind one of
// LAZY_LIMIT; a match of NICE_MATCH bytes ends the walk.
const unsigned MAX_CANDIDATES = 64;
const unsigned GOOD_PENDING = 8;
const unsigned LAZY_LIMIT = 16;
const unsigned NICE_MATCH = 128;
// Distance values from which a 3-byte match is not worth its bits.
const unsigned FAR_SHORT_MATCH = 4096;
const unsigned SYMBOLS_RESERVE = 16384;
const unsigned WINDOW_DIST_RESERVE = 6144;

uint64_t Load64(const uint8_t* p) {
    uint64_t value;
    memcpy(&value, p, 8);
    return value;
}

// Common prefix of a and b, at most max bytes (both readable that far).
unsigned MatchLength(const uint8_t* a, const uint8_t* b, unsigned max) {
    unsigned len = 0;
    while (len + 8 <= max) {
        uint64_t diff = Load64(a + len) ^ Load64(b + len);
        if (diff)
            return len + ((unsigned)__builtin_ctzll(diff) >> 3);
        len += 8;
    }
    while (len < max && a[len] == b[len])
        ++len;
    return len;
}

// Hashes only steer the search: the decoder never sees them.
unsigned Hash3(const uint8_t* p) {
    uint32_t key = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16;
    return (key * 0x9E3779B1u) >> (32 - SHORT_HASH_BITS);
}

unsigned Hash4(const uint8_t* p) {
    return (LeGet32(p) * 0x9E3779B1u) >> (32 - WINDOW_HASH_BITS);
}

unsigned Hash6(const uint8_t* p) {
    uint64_t key = (uint64_t)LeGet32(p) | (uint64_t)p[4] << 32 | (uint64_t)p[5] << 40;
    return (unsigned)((key * 0x9E3779B97F4A7C15ull) >> (64 - DELTA_HASH_BITS));
}

struct Match {
    unsigned length;  // 0: none
    bool delta;
    uint32_t value;          // window: distance - 1
    int32_t d;               // delta: source - cursor
    int64_t source;          // delta: where the copy reads
    int64_t cursorAfter;     // the delta cursor once the match is decoded
};

// Symbol counts of a stretch of a block, one array per alphabet.
struct SymbolFreqs {
    unsigned litLen[LITLEN_DELTA];
    unsigned distWindow[DIST_WINDOW_CODES];
    unsigned distDelta[DIST_DELTA_CODES];

    void Add(const SymbolFreqs& other) {
        for (unsigned s = 0; s < LITLEN_DELTA; ++s)
            litLen[s] += other.litLen[s];
        for (unsigned s = 0; s < DIST_WINDOW_CODES; ++s)
            distWindow[s] += other.distWindow[s];
        for (unsigned s = 0; s < DIST_DELTA_CODES; ++s)
            distDelta[s] += other.distDelta[s];
    }
};

// Bit counts of the block-splitting estimate are fixed-point, 16 fraction
// bits, and computed in integers: the encoder's output must not depend on
// the floating-point library of the build.
const unsigned COST_FRACTION_BITS = 16;
// What a block's code tables cost, roughly.
const uint64_t TABLE_COST = 600ull << COST_FRACTION_BITS;

// log2(1 + i / 256) for i = 0 .. 255, by repeated squaring: each square of
// a number in [1, 2) doubles its logarithm, whose integer part is the next bit.
struct Log2Table {
    uint32_t fraction[256];
};

constexpr Log2Table BuildLog2Table() {
    Log2Table table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint64_t x = (uint64_t)(256 + i) << 22;  // 30 fraction bits
        uint32_t log = 0;
        for (int bit = COST_FRACTION_BITS - 1; bit >= 0; --bit) {
            x = (x * x) >> 30;
            if (x >= 2ull << 30) {
                x >>= 1;
                log |= 1u << bit;
            }
        }
        table.fraction[i] = log;
    }
    return table;
}

constexpr Log2Table s_log2 = BuildLog2Table();
static_assert(s_log2.fraction[128] == 38336);  // log2(1.5) 2^16, rounded down

// log2(value) for value >= 1, from its top bit and the 8 bits below it.
uint64_t Log2Fixed(uint64_t value) {
    const unsigned top = 63 - (unsigned)__builtin_clzll(value);
    const unsigned next = (unsigned)(top >= 8 ? value >> (top - 8) : value << (8 - top)) & 255;
    return ((uint64_t)top << COST_FRACTION_BITS) + s_log2.fraction[next];
}

// The entropy of counts: n log n - sum of f log f, with a and b summed
// symbol by symbol (b may be null).
uint64_t EntropyCost(const unsigned a[], const unsigned b[], unsigned symbols) {
    uint64_t total = 0, sum = 0;
    for (unsigned s = 0; s < symbols; ++s) {
        const unsigned f = a[s] + (b ? b[s] : 0);
        if (f) {
            total += f;
            sum += f * Log2Fixed(f);
        }
    }
    return total ? total * Log2Fixed(total) - sum : 0;
}

// The symbols of a and b coded together; the delta alphabet only in the
// delta mode.
uint64_t MergedCost(const SymbolFreqs& a, const SymbolFreqs* b, bool delta) {
    return EntropyCost(a.litLen, b ? b->litLen : nullptr, delta ? LITLEN_DELTA : LITLEN_WINDOW) +
           EntropyCost(a.distWindow, b ? b->distWindow : nullptr, DIST_WINDOW_CODES) +
           (delta ? EntropyCost(a.distDelta, b ? b->distDelta : nullptr, DIST_DELTA_CODES) : 0);
}

class CDictEncoder {
public:
    CDictEncoder(CmpBitWriter* writer, const uint8_t* source, unsigned bytes, const uint8_t* old, unsigned oldBytes,
                 bool delta)
        : m_writer(writer), m_src(source), m_size(bytes), m_old(old), m_oldBytes(oldBytes), m_delta(delta),
          m_symbols(BLOCK_UNIT), m_windowDist(BLOCK_UNIT), m_deltaValues(BLOCK_UNIT) {
        m_symbols.Reserve(SYMBOLS_RESERVE, 0);
        m_windowDist.Reserve(WINDOW_DIST_RESERVE, 0);
    }
    ~CDictEncoder() {
        FREE(m_head);
        FREE(m_oldHead);
        FREE(m_oldChain);
    }

    void Encode() {
        m_writer->Write(MIN_WINDOW_MATCH - 1, HEADER_BITS);
        if (m_delta)
            m_writer->Write(MIN_DELTA_MATCH - 1, HEADER_BITS);
        if (!m_size)
            return;
        const unsigned heads = (1u << WINDOW_HASH_BITS) + (1u << SHORT_HASH_BITS);
        m_head = (uint32_t*)ALLOC(heads * sizeof(uint32_t) + WINDOW_SIZE * sizeof(uint16_t));
        m_shortHead = m_head + (1u << WINDOW_HASH_BITS);
        m_chain = (uint16_t*)(m_head + heads);
        memset(m_head, 0xFF, heads * sizeof(uint32_t));
        if (m_delta)
            IndexOld();

        Match pending = {};
        unsigned p = 0;
        while (p < m_size) {
            // A long match is taken without looking for a longer one behind it.
            Match found = {};
            if (pending.length < LAZY_LIMIT)
                found = Search(p, pending.length);
            if (!pending.length) {
                Insert(p);
                if (!found.length)
                    EmitLiteral(m_src[p]);
                else
                    pending = found;
                ++m_cursor;
                ++p;
            } else if (pending.length >= found.length) {
                EmitMatch(pending);
                for (unsigned q = p; q < p - 1 + pending.length; ++q)
                    Insert(q);
                p += pending.length - 1;
                pending.length = 0;
            } else {
                Insert(p);
                EmitLiteral(m_src[p - 1]);
                pending = found;
                ++m_cursor;
                ++p;
            }
        }
        ASSERT(!pending.length);
        FlushAll();
    }

private:
    void IndexOld() {
        m_oldHead = (uint32_t*)ALLOC(((size_t)1 << DELTA_HASH_BITS) * sizeof(uint32_t));
        memset(m_oldHead, 0xFF, ((size_t)1 << DELTA_HASH_BITS) * sizeof(uint32_t));
        if (m_oldBytes < MIN_DELTA_MATCH + 1)
            return;
        m_oldChain = (uint32_t*)ALLOC((size_t)m_oldBytes * sizeof(uint32_t));
        for (unsigned q = 0; q + MIN_DELTA_MATCH + 1 <= m_oldBytes; ++q) {
            unsigned h = Hash6(m_old + q);
            m_oldChain[q] = m_oldHead[h];
            m_oldHead[h] = q;
        }
    }

    void Insert(unsigned p) {
        if (p + MIN_WINDOW_MATCH + 1 > m_size)
            return;
        m_shortHead[Hash3(m_src + p)] = p;
        unsigned h = Hash4(m_src + p);
        const uint32_t previous = m_head[h];
        m_chain[p & WINDOW_MASK] = previous != NO_POS && p - previous <= WINDOW_SIZE ? (uint16_t)(p - previous) : 0;
        m_head[h] = p;
    }

    // The better of the two searches at p; a window match wins a tie. A good
    // pending match earns the search at p a shorter walk.
    Match Search(unsigned p, unsigned pending) {
        const unsigned candidates = pending >= GOOD_PENDING ? MAX_CANDIDATES / 4 : MAX_CANDIDATES;
        Match found = {};
        found.length = SearchWindow(p, candidates, &found.value);
        found.cursorAfter = m_cursor + found.length;
        if (!m_delta)
            return found;
        uint32_t q;
        unsigned deltaLength = SearchDelta(p, candidates, &q);
        if (deltaLength > found.length) {
            found.length = deltaLength;
            found.delta = true;
            found.source = q;
            found.d = (int32_t)((int64_t)q - m_cursor);
            found.cursorAfter = DeltaCursorAfter(m_cursor, q, m_previousSource, deltaLength, MIN_DELTA_MATCH);
        }
        return found;
    }

    // Chains link positions whose first four bytes hash alike; three-byte
    // matches come from a table of the newest position per three bytes.
    unsigned SearchWindow(unsigned p, unsigned candidates, uint32_t* value) {
        if (p + 4 > m_size)
            return 0;
        const unsigned maxLength = std::min(MAX_WINDOW_MATCH, m_size - p);
        unsigned best = MIN_WINDOW_MATCH - 1;
        const uint32_t q = m_head[Hash4(m_src + p)];
        if (q != NO_POS && p - q <= WINDOW_SIZE)
            best = Walk(p, q, candidates, maxLength, value);
        // Three bytes from far away cost more than three literals.
        if (best == MIN_WINDOW_MATCH && *value >= FAR_SHORT_MATCH)
            best = MIN_WINDOW_MATCH - 1;
        if (best < MIN_WINDOW_MATCH) {
            const uint32_t near = m_shortHead[Hash3(m_src + p)];
            if (near != NO_POS && p - near <= FAR_SHORT_MATCH && !memcmp(m_src + near, m_src + p, MIN_WINDOW_MATCH)) {
                best = MIN_WINDOW_MATCH;
                *value = p - near - 1;
            }
        }
        return best >= MIN_WINDOW_MATCH ? best : 0;
    }

    // The best length along the chain from q, at least 2. The walk ends at
    // the candidate limit, at a match of NICE_MATCH bytes or more, or past
    // the window. A candidate must agree with the current bytes up to one
    // past the best length so far; that is tested a word at a time, and for
    // short lengths the word's difference gives the new length at once. The
    // last few positions of the source are compared byte by byte.
    unsigned Walk(unsigned p, uint32_t q, unsigned candidates, unsigned maxLength, uint32_t* value) {
        const uint8_t* cur = m_src + p;
        const bool words = maxLength >= 8;
        const unsigned nice = std::min(NICE_MATCH, maxLength);
        const uint64_t head = words ? Load64(cur) : 0;
        unsigned best = MIN_WINDOW_MATCH - 1;
        for (unsigned k = 0; k < candidates; ++k) {
            const uint8_t* cand = m_src + q;
            unsigned length = 0;
            if (!words) {
                length = MatchLength(cand, cur, maxLength);
            } else if (best < 8) {
                const uint64_t diff = Load64(cand) ^ head;
                if (!(diff & (~0ull >> (8 * (7 - best)))))
                    length = diff ? (unsigned)__builtin_ctzll(diff) >> 3
                                  : 8 + MatchLength(cand + 8, cur + 8, maxLength - 8);
            } else if (Load64(cand + best - 7) == Load64(cur + best - 7) && (uint32_t)Load64(cand) == (uint32_t)head) {
                length = MatchLength(cand, cur, maxLength);
            }
            if (length > best) {
                best = length;
                *value = p - q - 1;
                if (length >= nice)
                    break;
            }
            const unsigned step = m_chain[q & WINDOW_MASK];
            q -= step;
            if (!step || p - q > WINDOW_SIZE)
                break;
        }
        return best;
    }

    unsigned SearchDelta(unsigned t, unsigned candidates, uint32_t* source) {
        if (!m_oldChain || t + MIN_DELTA_MATCH > m_size)
            return 0;
        const uint8_t* cur = m_src + t;
        unsigned limit = std::min(m_oldBytes, m_size);
        unsigned best = MIN_DELTA_MATCH - 1;
        uint32_t q = m_oldHead[Hash6(cur)];
        for (unsigned k = 0; q != NO_POS && k < candidates && t + best < m_size; ++k) {
            const uint8_t* cand = m_old + q;
            if (q + best < limit && cand[best] == cur[best] && memcmp(cand, cur, MIN_DELTA_MATCH) == 0) {
                unsigned maxLength = std::min(std::min(m_oldBytes - q, m_size - t), MAX_DELTA_MATCH);
                unsigned length = MatchLength(cand, cur, maxLength);
                if (length > best) {
                    best = length;
                    *source = q;
                    if (length >= NICE_MATCH)
                        break;
                }
            }
            q = m_oldChain[q];
        }
        return best >= MIN_DELTA_MATCH ? best : 0;
    }

    void EmitLiteral(uint8_t byte) {
        m_symbols.Add(byte);
        ++m_segment.litLen[byte];
        CheckFlush();
    }

    void EmitMatch(const Match& match) {
        if (match.delta) {
            unsigned x = match.length - MIN_DELTA_MATCH;
            m_symbols.Add((uint16_t)(SYMBOL_DELTA_MATCH + x));
            ++m_segment.litLen[LITLEN_WINDOW + s_codeLength.code[x]];
            m_deltaValues.Add(match.d);
            ++m_segment.distDelta[DeltaCode(match.d)];
            m_previousSource = match.source;
        } else {
            unsigned x = match.length - MIN_WINDOW_MATCH;
            m_symbols.Add((uint16_t)(SYMBOL_WINDOW_MATCH + x));
            ++m_segment.litLen[LITERALS + s_codeLength.code[x]];
            m_windowDist.Add((uint16_t)match.value);
            ++m_segment.distWindow[DistCode(match.value)];
        }
        m_cursor = match.cursorAfter;
        CheckFlush();
    }

    // Blocks turn over where the data changes: at every 4096 symbols the
    // newest segment either joins the block or, when its statistics differ
    // enough to pay for a table of its own, starts the next one.
    void CheckFlush() {
        if (m_symbols.Count() - m_blockSymbols == BLOCK_UNIT)
            EndSegment();
    }

    void EndSegment() {
        const uint64_t segmentCost = MergedCost(m_segment, nullptr, m_delta);
        const uint64_t mergedCost = MergedCost(m_block, &m_segment, m_delta);
        if (m_blockSymbols && m_blockCost + segmentCost + TABLE_COST < mergedCost) {
            FlushBlock(m_blockSymbols, m_block);
            m_block = m_segment;
            m_blockCost = segmentCost;
        } else {
            m_block.Add(m_segment);
            m_blockCost = mergedCost;
        }
        m_segment = {};
        m_blockSymbols = m_symbols.Count();
        if (m_blockSymbols == BLOCK_MAX_SYMBOLS) {
            FlushBlock(m_blockSymbols, m_block);
            m_block = {};
            m_blockCost = 0;
            m_blockSymbols = 0;
        }
    }

    void FlushAll() {
        EndSegment();
        FlushBlock(m_blockSymbols, m_block);
    }

    // Writes the first count symbols as one block coded by freq and keeps the
    // rest for the next block.
    void FlushBlock(unsigned count, const SymbolFreqs& freq) {
        if (!count)
            return;
        CmpHuffBuild(&m_litLenCode, m_delta ? LITLEN_DELTA : LITLEN_WINDOW, freq.litLen, m_writer);
        CmpHuffBuild(&m_distWindowCode, DIST_WINDOW_CODES, freq.distWindow, m_writer);
        if (m_delta)
            CmpHuffBuild(&m_distDeltaCode, DIST_DELTA_CODES, freq.distDelta, m_writer);
        m_writer->Write((count + BLOCK_UNIT - 1) / BLOCK_UNIT - 1, BLOCK_COUNT_BITS);

        const uint16_t* symbols = m_symbols.Ptr();
        const uint16_t* windowDist = m_windowDist.Ptr();
        const int32_t* deltaValues = m_deltaValues.Ptr();
        for (unsigned i = 0; i < count; ++i) {
            const uint16_t symbol = symbols[i];
            if (symbol < LITERALS) {
                m_litLenCode.Write(m_writer, symbol);
                continue;
            }
            bool delta = symbol >= SYMBOL_DELTA_MATCH;
            unsigned x = symbol - (delta ? SYMBOL_DELTA_MATCH : SYMBOL_WINDOW_MATCH);
            unsigned k = s_codeLength.code[x];
            m_litLenCode.Write(m_writer, (delta ? LITLEN_WINDOW : LITERALS) + k);
            m_writer->Write(x - s_lengthBase[k], s_extraBitsLength[k]);
            if (delta) {
                int32_t d = *deltaValues++;
                unsigned code = DeltaCode(d);
                m_distDeltaCode.Write(m_writer, code);
                m_writer->Write(DeltaMagnitude(d) - DistBase(code / 2), DistExtraBits(code / 2));
            } else {
                unsigned value = *windowDist++;
                unsigned code = DistCode(value);
                m_distWindowCode.Write(m_writer, code);
                m_writer->Write(value - DistBase(code), DistExtraBits(code));
            }
        }
        DropFront(&m_symbols, count);
        DropFront(&m_windowDist, (unsigned)(windowDist - m_windowDist.Ptr()));
        DropFront(&m_deltaValues, (unsigned)(deltaValues - m_deltaValues.Ptr()));
    }

    template <class T>
    static void DropFront(TArray<T>* list, unsigned count) {
        const unsigned rest = list->Count() - count;
        if (rest)
            memmove(list->Ptr(), list->Ptr() + count, rest * sizeof(T));
        list->Trunc(rest);
    }

    CmpBitWriter* m_writer;
    const uint8_t* m_src;
    unsigned m_size;
    const uint8_t* m_old;
    unsigned m_oldBytes;
    bool m_delta;

    uint32_t* m_head = nullptr;  // newest position per hash of four bytes; the block of all three
    uint32_t* m_shortHead = nullptr;  // newest position per hash of three bytes
    uint16_t* m_chain = nullptr;      // back to the previous position of the hash; 0 ends
    uint32_t* m_oldHead = nullptr;
    uint32_t* m_oldChain = nullptr;

    // The decoder's delta cursor as it will stand at the current position.
    int64_t m_cursor = 0;
    int64_t m_previousSource = 0;

    // The block's symbols: the first m_blockSymbols, counted in m_block,
    // then the newest segment, counted in m_segment.
    TArray<uint16_t> m_symbols;
    TArray<uint16_t> m_windowDist;
    TArray<int32_t> m_deltaValues;
    unsigned m_blockSymbols = 0;
    SymbolFreqs m_block = {};
    uint64_t m_blockCost = 0;  // the entropy of m_block
    SymbolFreqs m_segment = {};
    CmpHuffEncoder m_litLenCode;
    CmpHuffEncoder m_distWindowCode;
    CmpHuffEncoder m_distDeltaCode;
};

}  // namespace

void CmpDictEncodeWindow(CmpBitWriter* writer, const void* source, unsigned sourceBytes) {
    CDictEncoder encoder(writer, (const uint8_t*)source, sourceBytes, nullptr, 0, false);
    encoder.Encode();
}

void CmpDictEncodeDelta(CmpBitWriter* writer, const void* source, unsigned sourceBytes, const void* oldData,
                        unsigned oldBytes) {
    ASSERT(oldData || !oldBytes);
    CDictEncoder encoder(writer, (const uint8_t*)source, sourceBytes, (const uint8_t*)oldData, oldBytes, true);
    encoder.Encode();
}

bool CmpDictDecodeWindow(void* output, unsigned outputBytes, CmpBitReader* reader) {
    return DecodeBody<false>((uint8_t*)output, outputBytes, reader, nullptr, 0);
}

bool CmpDictDecodeDelta(void* output, unsigned outputBytes, CmpBitReader* reader, const void* oldData,
                        unsigned oldBytes) {
    ASSERT(oldData || !oldBytes);
    return DecodeBody<true>((uint8_t*)output, outputBytes, reader, (const uint8_t*)oldData, oldBytes);
}
