// Builds compressed streams bit by bit from the format's rules alone, without
// the encoder's code, so that decoder tests check the format itself.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace cmptest {

// Bytes of a seeded generator: the same for a seed on every run.
inline std::vector<uint8_t> RandomBytes(size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = (uint8_t)rng();
    return bytes;
}

// One bit per entry; whole 32-bit little-endian words, filled from bit 31.
class Bits {
public:
    void Put(uint32_t value, unsigned count) {
        for (unsigned i = count; i-- > 0;)
            m_bits.push_back((value >> i) & 1);
    }
    size_t Count() const { return m_bits.size(); }
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out((m_bits.size() + 31) / 32 * 4);
        for (size_t i = 0; i < m_bits.size(); ++i) {
            if (m_bits[i]) {
                size_t word = i / 32;
                unsigned bit = 31 - (unsigned)(i % 32);
                out[word * 4 + bit / 8] |= (uint8_t)(1 << (bit % 8));
            }
        }
        return out;
    }

private:
    std::vector<uint8_t> m_bits;
};

struct Code {
    unsigned bits;
    uint32_t value;
};

// The canonical rule, spelled out: order by (length, symbol); the first word
// is 1 at length 1, words decrease along the order, c -> 2c + 1 per length.
inline std::vector<Code> Canonical(const std::vector<unsigned>& lengths) {
    std::vector<Code> codes(lengths.size(), Code{0, 0});
    uint32_t c = 1;
    for (unsigned len = 1; len <= 31; ++len) {
        for (size_t s = 0; s < lengths.size(); ++s) {
            if (lengths[s] == len)
                codes[s] = {len, c--};
        }
        c = 2 * c + 1;
    }
    return codes;
}

// The fixed code of the code-length pairs, by repeat (rows) and length.
inline const std::vector<unsigned>& PairLengths() {
    static const std::vector<unsigned> lengths = {
        4,  10, 10, 7,  6,  6,  5,  4,  3,  3,  3,  4,  4,  7,  11, 15, 15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
        6,  16, 13, 9,  8,  7,  7,  7,  6,  5,  5,  6,  6,  10, 13, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
        6,  16, 16, 10, 10, 10, 9,  8,  7,  7,  6,  8,  8,  11, 14, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
        9,  16, 16, 9,  11, 10, 10, 9,  9,  8,  8,  11, 11, 14, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
        10, 16, 16, 12, 11, 11, 12, 10, 9,  9,  10, 11, 13, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
        9,  16, 16, 16, 11, 11, 12, 12, 10, 10, 11, 15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
        10, 16, 16, 16, 13, 16, 14, 12, 11, 10, 12, 16, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
        5,  16, 16, 16, 13, 11, 13, 12, 9,  10, 15, 16, 14, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
    };
    return lengths;
}

inline void PutPair(Bits& bits, unsigned repeat, unsigned length) {
    static const std::vector<Code> codes = Canonical(PairLengths());
    const Code& code = codes[repeat * 32 + length];
    bits.Put(code.value, code.bits);
}

// A code-length table: N, then runs of up to 8 equal lengths from the top.
inline void PutTable(Bits& bits, const std::vector<unsigned>& lengths) {
    unsigned n = (unsigned)lengths.size();
    bits.Put(n, 16);
    for (unsigned end = n; end;) {
        unsigned run = 1;
        while (run < 8 && run < end && lengths[end - 1 - run] == lengths[end - 1])
            ++run;
        PutPair(bits, run - 1, lengths[end - 1]);
        end -= run;
    }
}

// Lengths for the used symbols of an alphabet: all of one length (a prefix
// code, not always a complete one), or the one-symbol form.
inline std::vector<unsigned> FlatLengths(const std::vector<bool>& used) {
    unsigned n = 0;
    unsigned count = 0;
    for (unsigned s = 0; s < used.size(); ++s) {
        if (used[s]) {
            n = s + 1;
            ++count;
        }
    }
    unsigned len = 0;
    while (count > 1 && (1u << len) < count)
        ++len;
    std::vector<unsigned> lengths(n, 0);
    for (unsigned s = 0; s < n; ++s) {
        if (used[s])
            lengths[s] = len;
    }
    return lengths;
}

const unsigned LENGTH_BASE[29] = {0,  1,  2,  3,  4,  5,  6,  7,  8,   10,  12,  14,  16,  20, 24,
                                  28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 255};
const unsigned LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const unsigned DIST_BASE[30] = {0,    1,    2,    3,    4,    6,     8,     12,    16,   24,
                                32,   48,   64,   96,   128,  192,   256,   384,   512,  768,
                                1024, 1536, 2048, 3072, 4096, 6144, 8192, 12288, 16384, 24576};

// Magnitude codes 0-61: the window table, then the same pattern on.
inline uint64_t MagnitudeBase(unsigned m) {
    return m < 4 ? m : (uint64_t)(2 + m % 2) << (m / 2 - 1);
}
inline unsigned MagnitudeExtra(unsigned m) {
    return m < 4 ? 0 : m / 2 - 1;
}

enum OpKind { LIT, WIN, DELTA };
struct Op {
    OpKind kind;
    unsigned a;  // literal byte, or match length
    int64_t b;   // window: distance value (distance - 1); delta: d
};

// One block per entry of blocks; a non-final block must hold a whole number
// of 4096 symbols. The header carries minimum lengths 3 and 6.
inline std::vector<uint8_t> BuildStream(bool delta, const std::vector<std::vector<Op>>& blocks) {
    Bits bits;
    bits.Put(delta ? 1 : 0, 4);
    bits.Put(2, 4);
    if (delta)
        bits.Put(5, 4);
    for (const std::vector<Op>& ops : blocks) {
        struct Field {
            unsigned alphabet;  // 0 lit/len, 1 window distance, 2 delta
            unsigned symbol;
            uint32_t extra;
            unsigned extraBits;
        };
        std::vector<Field> fields;
        std::vector<bool> used[3] = {std::vector<bool>(314), std::vector<bool>(32), std::vector<bool>(124)};
        auto add = [&](unsigned alphabet, unsigned symbol, uint32_t extra, unsigned extraBits) {
            fields.push_back({alphabet, symbol, extra, extraBits});
            used[alphabet][symbol] = true;
        };
        for (const Op& op : ops) {
            if (op.kind == LIT) {
                add(0, op.a, 0, 0);
                continue;
            }
            unsigned x = op.a - (op.kind == WIN ? 3 : 6);
            unsigned k = 28;
            while (LENGTH_BASE[k] > x)
                --k;
            add(0, 256 + (op.kind == DELTA ? 29 : 0) + k, x - LENGTH_BASE[k], LENGTH_EXTRA[k]);
            if (op.kind == WIN) {
                uint64_t v = (uint64_t)op.b;
                unsigned c = 31;
                while (MagnitudeBase(c) > v)
                    --c;
                add(1, c, (uint32_t)(v - MagnitudeBase(c)), MagnitudeExtra(c));
            } else {
                uint64_t magnitude = op.b < 0 ? (uint64_t)-op.b : (uint64_t)op.b;
                unsigned m = 61;
                while (MagnitudeBase(m) > magnitude)
                    --m;
                add(2, 2 * m + (op.b <= 0 ? 1 : 0), (uint32_t)(magnitude - MagnitudeBase(m)), MagnitudeExtra(m));
            }
        }
        std::vector<Code> codes[3];
        // A window-mode stream has no delta table; a delta op in it (a test
        // of damage) still gets a code.
        for (unsigned alphabet = 0; alphabet < 3; ++alphabet) {
            std::vector<unsigned> lengths = FlatLengths(used[alphabet]);
            if (alphabet < 2 || delta)
                PutTable(bits, lengths);
            codes[alphabet] = Canonical(lengths);
        }
        bits.Put((unsigned)((ops.size() + 4095) / 4096 - 1), 4);
        for (const Field& field : fields) {
            const Code& code = codes[field.alphabet][field.symbol];
            bits.Put(code.value, code.bits);
            bits.Put(field.extra, field.extraBits);
        }
    }
    return bits.Bytes();
}

}  // namespace cmptest
