#include "base/compress/cmpdict.h"

#include <algorithm>
#include <cstring>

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

// A copy from earlier output; the source may overlap what it writes.
inline void CopyMatch(uint8_t* out, unsigned pos, unsigned length, unsigned distance, unsigned outputBytes) {
    uint8_t* dst = out + pos;
    const uint8_t* src = dst - distance;
    if (distance >= 8 && outputBytes - pos >= length + 8) {
        // Whole 8-byte steps; the few bytes written past the match are
        // rewritten later and stay inside the output.
        uint8_t* end = dst + length;
        do {
            uint64_t chunk;
            memcpy(&chunk, src, 8);
            memcpy(dst, &chunk, 8);
            dst += 8;
            src += 8;
        } while (dst < end);
        return;
    }
    for (unsigned i = 0; i < length; ++i)
        dst[i] = src[i];
}

template <bool DELTA>
bool DecodeBody(uint8_t* out, unsigned outputBytes, CmpBitReader* reader, const uint8_t* old, unsigned oldBytes) {
    unsigned minWindow = reader->Read(HEADER_BITS) + 1;
    unsigned minDelta = DELTA ? reader->Read(HEADER_BITS) + 1 : 0;
    if (!outputBytes)
        return true;

    BlockDecoders* dec = (BlockDecoders*)ALLOC(sizeof(BlockDecoders));
    // A local reader stays in registers: the output stores cannot alias it.
    CmpBitReader r = *reader;
    int64_t cursor = 0;
    int64_t previousSource = 0;
    unsigned pos = 0;
    bool valid = true;
    while (valid && pos < outputBytes) {
        // Every block the encoder writes holds a symbol, so an empty
        // literal/length code is damage.
        valid = CmpHuffReadTable(&r, &dec->litLen, DELTA ? LITLEN_DELTA : LITLEN_WINDOW) &&
                dec->litLen.m_symbolCount && CmpHuffReadTable(&r, &dec->distWindow, DIST_WINDOW_CODES) &&
                (!DELTA || CmpHuffReadTable(&r, &dec->distDelta, DIST_DELTA_CODES));
        if (!valid || r.Overrun())
            break;
        unsigned symbols = (r.Read(BLOCK_COUNT_BITS) + 1) * BLOCK_UNIT;
        for (; symbols && pos < outputBytes; --symbols) {
            unsigned symbol = CmpHuffDecode(dec->litLen, &r);
            if (symbol < LITERALS) {
                out[pos++] = (uint8_t)symbol;
                ++cursor;
                continue;
            }
            unsigned k = symbol - LITERALS;
            bool delta = DELTA && k >= LENGTH_CODES && k < 2 * LENGTH_CODES;
            if (delta)
                k -= LENGTH_CODES;
            else if (k >= LENGTH_CODES) {
                valid = false;
                break;
            }
            unsigned length = s_lengthBase[k] + r.Read(s_extraBitsLength[k]) + (delta ? minDelta : minWindow);
            if (length > outputBytes - pos) {
                valid = false;
                break;
            }
            if (!delta) {
                unsigned code = CmpHuffDecode(dec->distWindow, &r);
                if (code >= DIST_WINDOW_USED) {
                    valid = false;
                    break;
                }
                unsigned value = DistBase(code) + r.Read(DistExtraBits(code));
                if (value >= pos) {
                    valid = false;
                    break;
                }
                CopyMatch(out, pos, length, value + 1, outputBytes);
                pos += length;
                cursor += length;
                continue;
            }
            unsigned code = CmpHuffDecode(dec->distDelta, &r);
            if (code >= DIST_DELTA_CODES) {
                valid = false;
                break;
            }
            int64_t magnitude = DistBase(code / 2) + r.Read(DistExtraBits(code / 2));
            int64_t source = cursor + ((code & 1) ? -magnitude : magnitude);
            if (source < 0 || source + length > oldBytes) {
                valid = false;
                break;
            }
            memcpy(out + pos, old + source, length);
            pos += length;
            cursor = DeltaCursorAfter(cursor, source, previousSource, length, minDelta);
            previousSource = source;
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
const unsigned MAX_WINDOW_MATCH = MIN_WINDOW_MATCH + MAX_LENGTH_OFFSET;  // 258
const unsigned MAX_DELTA_MATCH = MIN_DELTA_MATCH + MAX_LENGTH_OFFSET;    // 261
const unsigned MAX_CANDIDATES = 256;
const unsigned CANDIDATE_CHECK = 64;
const unsigned GOOD_WINDOW_MATCH = 9;
const unsigned GOOD_DELTA_MATCH = 12;
const unsigned FLUSH_MATCH_SCORE = 5120;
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
    return (key * 0x9E3779B1u) >> (32 - WINDOW_HASH_BITS);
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

class CDictEncoder {
public:
    CDictEncoder(CmpBitWriter* writer, const uint8_t* source, unsigned bytes, const uint8_t* old, unsigned oldBytes,
                 bool delta)
        : m_writer(writer), m_src(source), m_size(bytes), m_old(old), m_oldBytes(oldBytes), m_delta(delta),
          m_symbols(BLOCK_UNIT), m_windowDist(BLOCK_UNIT), m_deltaValues(BLOCK_UNIT) {
        m_symbols.Reserve(SYMBOLS_RESERVE, 0);
        m_windowDist.Reserve(WINDOW_DIST_RESERVE, 0);
        ResetBlock();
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
        m_head = (uint32_t*)ALLOC(2 * WINDOW_SIZE * sizeof(uint32_t));
        m_chain = m_head + WINDOW_SIZE;
        memset(m_head, 0xFF, WINDOW_SIZE * sizeof(uint32_t));
        if (m_delta)
            IndexOld();

        Match pending = {};
        unsigned p = 0;
        while (p < m_size) {
            Match found = Search(p);
            Insert(p);
            if (!pending.length) {
                if (!found.length)
                    EmitLiteral(m_src[p]);
                else
                    pending = found;
                ++m_cursor;
                ++p;
            } else if (pending.length >= found.length) {
                EmitMatch(pending);
                for (unsigned q = p + 1; q < p - 1 + pending.length; ++q)
                    Insert(q);
                p += pending.length - 1;
                pending.length = 0;
            } else {
                EmitLiteral(m_src[p - 1]);
                pending = found;
                ++m_cursor;
                ++p;
            }
        }
        ASSERT(!pending.length);
        FlushBlock();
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
        unsigned h = Hash3(m_src + p);
        m_chain[p & WINDOW_MASK] = m_head[h];
        m_head[h] = p;
    }

    // The better of the two searches at p; a window match wins a tie.
    Match Search(unsigned p) {
        Match found = {};
        found.length = SearchWindow(p, &found.value);
        found.cursorAfter = m_cursor + found.length;
        if (!m_delta)
            return found;
        uint32_t q;
        unsigned deltaLength = SearchDelta(p, &q);
        if (deltaLength > found.length) {
            found.length = deltaLength;
            found.delta = true;
            found.source = q;
            found.d = (int32_t)((int64_t)q - m_cursor);
            found.cursorAfter = DeltaCursorAfter(m_cursor, q, m_previousSource, deltaLength, MIN_DELTA_MATCH);
        }
        return found;
    }

    unsigned SearchWindow(unsigned p, uint32_t* value) {
        if (p + MIN_WINDOW_MATCH > m_size)
            return 0;
        const uint8_t* cur = m_src + p;
        unsigned maxLength = std::min(MAX_WINDOW_MATCH, m_size - p);
        unsigned best = MIN_WINDOW_MATCH - 1;
        uint32_t q = m_head[Hash3(cur)];
        for (unsigned k = 1; q != NO_POS && p - q <= WINDOW_SIZE; ++k) {
            if ((k % CANDIDATE_CHECK == 0 && (best > GOOD_WINDOW_MATCH || k == MAX_CANDIDATES)) || p + best >= m_size)
                break;
            const uint8_t* cand = m_src + q;
            if (cand[best] == cur[best] && cand[0] == cur[0] && cand[1] == cur[1] && cand[2] == cur[2]) {
                unsigned length = MatchLength(cand, cur, maxLength);
                if (length > best) {
                    best = length;
                    *value = p - q - 1;
                    if (length >= MAX_WINDOW_MATCH)
                        break;
                }
            }
            q = m_chain[q & WINDOW_MASK];
        }
        return best >= MIN_WINDOW_MATCH ? best : 0;
    }

    unsigned SearchDelta(unsigned t, uint32_t* source) {
        if (!m_oldChain || t + MIN_DELTA_MATCH > m_size)
            return 0;
        const uint8_t* cur = m_src + t;
        unsigned limit = std::min(m_oldBytes, m_size);
        unsigned best = MIN_DELTA_MATCH - 1;
        uint32_t q = m_oldHead[Hash6(cur)];
        for (unsigned k = 1; q != NO_POS; ++k) {
            if ((k % CANDIDATE_CHECK == 0 && (best > GOOD_DELTA_MATCH || k == MAX_CANDIDATES)) || t + best >= m_size)
                break;
            const uint8_t* cand = m_old + q;
            if (q + best < limit && cand[best] == cur[best] && memcmp(cand, cur, MIN_DELTA_MATCH) == 0) {
                unsigned maxLength = std::min(std::min(m_oldBytes - q, m_size - t), MAX_DELTA_MATCH);
                unsigned length = MatchLength(cand, cur, maxLength);
                if (length > best) {
                    best = length;
                    *source = q;
                    if (length >= MAX_DELTA_MATCH)
                        break;
                }
            }
            q = m_oldChain[q];
        }
        return best >= MIN_DELTA_MATCH ? best : 0;
    }

    void EmitLiteral(uint8_t byte) {
        m_symbols.Add(byte);
        ++m_litLenFreq[byte];
        CheckFlush();
    }

    void EmitMatch(const Match& match) {
        if (match.delta) {
            unsigned x = match.length - MIN_DELTA_MATCH;
            m_symbols.Add((uint16_t)(SYMBOL_DELTA_MATCH + x));
            ++m_litLenFreq[LITLEN_WINDOW + s_codeLength.code[x]];
            m_deltaValues.Add(match.d);
            ++m_distDeltaFreq[DeltaCode(match.d)];
            m_previousSource = match.source;
        } else {
            unsigned x = match.length - MIN_WINDOW_MATCH;
            m_symbols.Add((uint16_t)(SYMBOL_WINDOW_MATCH + x));
            ++m_litLenFreq[LITERALS + s_codeLength.code[x]];
            m_windowDist.Add((uint16_t)match.value);
            ++m_distWindowFreq[DistCode(match.value)];
        }
        m_cursor = match.cursorAfter;
        ++m_matches;
        CheckFlush();
    }

    // Long blocks of many matches pay for their code tables; a block turns
    // over when it is full or when its matches keep coming fast.
    void CheckFlush() {
        unsigned count = m_symbols.Count();
        if (count % BLOCK_UNIT)
            return;
        if (count == BLOCK_MAX_SYMBOLS || 2 * m_matches - m_matchesAtCheck >= FLUSH_MATCH_SCORE)
            FlushBlock();
        else
            m_matchesAtCheck = m_matches;
    }

    void FlushBlock() {
        unsigned count = m_symbols.Count();
        if (!count)
            return;
        CmpHuffBuild(&m_litLenCode, m_delta ? LITLEN_DELTA : LITLEN_WINDOW, m_litLenFreq, m_writer);
        CmpHuffBuild(&m_distWindowCode, DIST_WINDOW_CODES, m_distWindowFreq, m_writer);
        if (m_delta)
            CmpHuffBuild(&m_distDeltaCode, DIST_DELTA_CODES, m_distDeltaFreq, m_writer);
        m_writer->Write((count + BLOCK_UNIT - 1) / BLOCK_UNIT - 1, BLOCK_COUNT_BITS);

        const uint16_t* windowDist = m_windowDist.Ptr();
        const int32_t* deltaValues = m_deltaValues.Ptr();
        for (uint16_t symbol : m_symbols) {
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
        ResetBlock();
    }

    void ResetBlock() {
        m_symbols.Trunc(0);
        m_windowDist.Trunc(0);
        m_deltaValues.Trunc(0);
        memset(m_litLenFreq, 0, sizeof(m_litLenFreq));
        memset(m_distWindowFreq, 0, sizeof(m_distWindowFreq));
        memset(m_distDeltaFreq, 0, sizeof(m_distDeltaFreq));
        m_matches = 0;
        m_matchesAtCheck = 0;
    }

    CmpBitWriter* m_writer;
    const uint8_t* m_src;
    unsigned m_size;
    const uint8_t* m_old;
    unsigned m_oldBytes;
    bool m_delta;

    uint32_t* m_head = nullptr;  // newest position per hash, then the chains
    uint32_t* m_chain = nullptr;
    uint32_t* m_oldHead = nullptr;
    uint32_t* m_oldChain = nullptr;

    // The decoder's delta cursor as it will stand at the current position.
    int64_t m_cursor = 0;
    int64_t m_previousSource = 0;

    TArray<uint16_t> m_symbols;
    TArray<uint16_t> m_windowDist;
    TArray<int32_t> m_deltaValues;
    unsigned m_litLenFreq[LITLEN_DELTA];
    unsigned m_distWindowFreq[DIST_WINDOW_CODES];
    unsigned m_distDeltaFreq[DIST_DELTA_CODES];
    unsigned m_matches;
    unsigned m_matchesAtCheck;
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
