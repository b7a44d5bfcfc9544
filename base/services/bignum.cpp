#include "base/services/bignum.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/rtl/mem.h"
#include "base/rtl/rtlmath.h"

// Limbs and byte form share memory order.
static_assert(std::endian::native == std::endian::little);

using Val = CBigNum::Val;

namespace {

const unsigned VAL_BITS = 8 * sizeof(Val);

// ---------------------------------------------------------------------------
// Limb rows. Products are formed in 64 bits: (2^32 - 1)^2 plus two limbs
// still fits, so a row carries one limb from step to step.

// r[0..n) = a[0..n) * b; returns the carry limb.
inline Val MulRow(Val* r, const Val* a, unsigned n, Val b) {
    uint64_t carry = 0;
    for (unsigned i = 0; i < n; ++i) {
        carry += (uint64_t)a[i] * b;
        r[i] = (Val)carry;
        carry >>= 32;
    }
    return (Val)carry;
}

// r[0..n) += a[0..n) * b; returns the carry limb.
inline Val MulAddRow(Val* r, const Val* a, unsigned n, Val b) {
    uint64_t carry = 0;
    for (unsigned i = 0; i < n; ++i) {
        carry += (uint64_t)a[i] * b + r[i];
        r[i] = (Val)carry;
        carry >>= 32;
    }
    return (Val)carry;
}

// r[0..n) -= a[0..n) * b; returns the borrow limb.
inline Val MulSubRow(Val* r, const Val* a, unsigned n, Val b) {
    Val borrow = 0;
    for (unsigned i = 0; i < n; ++i) {
        const uint64_t p = (uint64_t)a[i] * b + borrow;
        const Val low = (Val)p;
        const Val ri = r[i];
        r[i] = ri - low;
        borrow = (Val)(p >> 32) + (ri < low);
    }
    return borrow;
}

// r[0..n) -= a[0..n); returns the borrow, 0 or 1.
inline Val SubRow(Val* r, const Val* a, unsigned n) {
    Val borrow = 0;
    for (unsigned i = 0; i < n; ++i) {
        const uint64_t d = (uint64_t)r[i] - a[i] - borrow;
        r[i] = (Val)d;
        borrow = (Val)(d >> 32) & 1;
    }
    return borrow;
}

// Whether the n + 1 limbs r[0..n), high are at least the n limbs of d.
inline bool AtLeast(const Val* r, Val high, const Val* d, unsigned n) {
    if (high)
        return true;
    for (unsigned i = n; i--;) {
        if (r[i] != d[i])
            return r[i] > d[i];
    }
    return true;
}

// (high:low) / (top + 1) with high <= top, so the quotient fits one limb. On
// 32-bit x86 that is a single divide instruction, where the compiler would
// call its general 64-bit division.
inline Val EstimateDigit(Val high, Val low, Val top) {
    if (top == 0xFFFFFFFF)
        return high;  // a divisor of 2^32
#if defined(__i386__)
    Val quotient, remainder;
    __asm__("divl %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(top + 1) : "cc");
    return quotient;
#else
    return (Val)((((uint64_t)high << 32) | low) / ((uint64_t)top + 1));
#endif
}

// r[0..an + bn) = a * b; r overlaps neither operand.
void MulLimbs(Val* r, const Val* a, unsigned an, const Val* b, unsigned bn) {
    if (an < bn) {
        std::swap(a, b);
        std::swap(an, bn);
    }
    r[an] = MulRow(r, a, an, b[0]);
    for (unsigned j = 1; j < bn; ++j)
        r[j + an] = MulAddRow(r + j, a, an, b[j]);
}

// r[0..2n) = a * a: each cross product once, then doubled, then the squares
// of the limbs added on the diagonal.
void SquareLimbs(Val* r, const Val* a, unsigned n) {
    r[0] = 0;
    if (n > 1)
        memset(r + 1, 0, (n - 1) * sizeof(Val));
    for (unsigned i = 0; i < n; ++i)
        r[i + n] = MulAddRow(r + 2 * i + 1, a + i + 1, n - 1 - i, a[i]);
    Val top = 0;
    uint64_t carry = 0;
    for (unsigned i = 0; i < n; ++i) {
        const uint64_t square = (uint64_t)a[i] * a[i];
        const Val low = r[2 * i], high = r[2 * i + 1];
        carry += (uint64_t)((low << 1) | top) + (Val)square;
        r[2 * i] = (Val)carry;
        carry >>= 32;
        carry += (uint64_t)((high << 1) | (low >> 31)) + (Val)(square >> 32);
        r[2 * i + 1] = (Val)carry;
        carry >>= 32;
        top = high >> 31;
    }
}

// Long division in base 2^32 of r[0..rn) by d[0..n), whose top bit is set,
// rn >= n. The remainder replaces r; q (rn - n + 1 limbs) may be null. Each
// digit is estimated from the two top limbs of the window over the divisor's
// top limb plus one, which never overshoots; the few missing units are then
// taken off one divisor at a time.
void DivLimbs(Val* r, unsigned rn, const Val* d, unsigned n, Val* q) {
    const uint64_t t = (uint64_t)d[n - 1] + 1;
    for (unsigned index = rn - n + 1; index--;) {
        Val* window = r + index;
        const bool inside = index + n < rn;
        Val high = inside ? window[n] : 0;
        ASSERT(high < t);
        Val digit = EstimateDigit(high, window[n - 1], d[n - 1]);
        if (digit) {
            const Val borrow = MulSubRow(window, d, n, digit);
            ASSERT_TEXT(borrow <= high, "!borrow");
            high -= borrow;
        }
        while (AtLeast(window, high, d, n)) {
            ASSERT_TEXT(digit != 0xFFFFFFFF, "!carry");
            ++digit;
            high -= SubRow(window, d, n);
        }
        if (inside)
            window[n] = high;
        ASSERT_TEXT(!high, "(quotientIndex + denomCount == numerCount) || !(*numer)[quotientIndex + denomCount]");
        if (q)
            q[index] = digit;
    }
}

// ---------------------------------------------------------------------------
// Montgomery arithmetic modulo an odd m of n limbs, R = 2^(32n): a number x
// is held as x R mod m, so a product (aR)(bR) needs only a division by R to
// stay in that form, and dividing by R modulo m is adding the multiple of m
// that clears the low n limbs. Values are n limbs wide, not trimmed.

// -1 / m0 modulo 2^32 for odd m0: m0 is its own inverse modulo 8, and each
// Newton step doubles the correct low bits.
Val MontInverse(Val m0) {
    Val x = m0;
    for (int i = 0; i < 4; ++i)
        x *= 2 - m0 * x;
    return 0 - x;
}

// A column of products and carries: high 2^64 + low.
struct ColumnSum {
    uint64_t low = 0;
    Val high = 0;

    void Add(uint64_t value) {
        low += value;
        high += low < value;
    }
    // The column's limb; the rest carries into the next column.
    Val Next() {
        const Val limb = (Val)low;
        low = (low >> VAL_BITS) | (uint64_t)high << VAL_BITS;
        high = 0;
        return limb;
    }
};

// sum += x[0] y[0] + x[1] y[-1] + ... + x[count - 1] y[1 - count]: the
// products of one column, y read downwards.
inline void AddColumn(ColumnSum* sum, const Val* x, const Val* y, unsigned count) {
    uint64_t low = sum->low;
    Val high = sum->high;
#pragma GCC unroll 4
    for (unsigned k = 0; k < count; ++k) {
        const uint64_t product = (uint64_t)x[k] * *(y - k);
        low += product;
        high += low < product;
    }
    sum->low = low;
    sum->high = high;
}

// Column i of the reduction: the multiples of m chosen so far, for the low
// columns the next one, which clears the column, and for the high columns
// the limb of r the column ends in.
inline void ReduceColumn(ColumnSum* sum, unsigned i, const Val* m, unsigned n, Val inverse, Val* q, Val* r) {
    if (i < n) {
        AddColumn(sum, q, m + i, i);
        q[i] = (Val)sum->low * inverse;
        sum->Add((uint64_t)q[i] * m[0]);
        sum->Next();
    } else {
        AddColumn(sum, q + i - n + 1, m + n - 1, 2 * n - 1 - i);
        r[i - n] = sum->Next();
    }
}

// The last column holds no products. (a b + q m) / R, or (t + q m) / R, is
// below 2m: the carry left over and r at most one m.
void MontFinish(Val* r, ColumnSum* sum, const Val* m, unsigned n) {
    r[n - 1] = sum->Next();
    if (AtLeast(r, (Val)sum->low, m, n))
        SubRow(r, m, n);
}

// r = a b / R mod m for a, b below m. The products are summed column by
// column, each limb of r stored once, with the reduction interleaved: the
// multiple q[i] of m clears column i. r may be a or b (a column is written
// after the last one that reads its limbs); q is scratch of n limbs.
void MontMultiply(Val* r, const Val* a, const Val* b, const Val* m, unsigned n, Val inverse, Val* q) {
    ColumnSum sum;
    for (unsigned i = 0; i < 2 * n - 1; ++i) {
        const unsigned j = i < n ? 0 : i - n + 1;
        AddColumn(&sum, a + j, b + i - j, i - 2 * j + 1);
        ReduceColumn(&sum, i, m, n, inverse, q, r);
    }
    MontFinish(r, &sum, m, n);
}

// r = t / R mod m for t (2n limbs) below m R, the same column by column.
void MontReduce(Val* r, const Val* t, const Val* m, unsigned n, Val inverse, Val* q) {
    ColumnSum sum;
    for (unsigned i = 0; i < 2 * n - 1; ++i) {
        sum.Add(t[i]);
        ReduceColumn(&sum, i, m, n, inverse, q, r);
    }
    sum.Add(t[2 * n - 1]);
    MontFinish(r, &sum, m, n);
}

// r = a a / R mod m, as MontMultiply with each cross product of a column
// formed once and doubled.
void MontSquare(Val* r, const Val* a, const Val* m, unsigned n, Val inverse, Val* q) {
    ColumnSum sum;
    for (unsigned i = 0; i < 2 * n - 1; ++i) {
        const unsigned j = i < n ? 0 : i - n + 1;
        ColumnSum cross;
        AddColumn(&cross, a + j, a + i - j, (i + 1) / 2 - j);
        sum.Add(cross.low);
        sum.Add(cross.low);
        sum.high += 2 * cross.high;
        if (i % 2 == 0)
            sum.Add((uint64_t)a[i / 2] * a[i / 2]);
        ReduceColumn(&sum, i, m, n, inverse, q, r);
    }
    MontFinish(r, &sum, m, n);
}

// The window of bits first .. first + width - 1 of count limbs; bits above
// the top read as zero.
unsigned WindowBits(const Val* limbs, unsigned count, unsigned first, unsigned width) {
    const unsigned limb = first / VAL_BITS;
    uint64_t bits = limbs[limb];
    if (limb + 1 < count)
        bits |= (uint64_t)limbs[limb + 1] << VAL_BITS;
    return (unsigned)(bits >> (first % VAL_BITS)) & ((1u << width) - 1);
}

const unsigned MAX_WINDOW_BITS = 5;
// The odd powers of the table, and base squared, for a 2048-bit modulus in
// the stack frame.
const unsigned POWER_TABLE_LIMBS = ((1u << (MAX_WINDOW_BITS - 1)) + 1) * 64;

// Wider windows save multiplications on long exponents and cost a table of
// powers that short ones do not repay.
unsigned WindowWidth(unsigned exponentBits) {
    return exponentBits <= 23 ? 1 : exponentBits <= 79 ? 3 : exponentBits <= 239 ? 4 : MAX_WINDOW_BITS;
}

inline Val RandomStep(Val x) {
    return (48271u * x + x / 44488u) & 0x7FFFFFFF;
}

}  // namespace

// ---------------------------------------------------------------------------
// Storage

void CBigNum::SetCount(unsigned count) {
    if (count > m_alloc) {
        // Grown by hand so that the storage left behind is wiped first.
        ASSERT(count <= MAX_ALLOC / sizeof(Val));
        const unsigned alloc = ArrayCalcAlloc(count, m_alloc, &m_step);
        Val* block = (Val*)ALLOC((size_t)alloc * sizeof(Val));
        if (m_count)
            memcpy(block, m_data, m_count * sizeof(Val));
        Release();
        m_data = block;
        m_alloc = alloc;
    }
    m_count = count;
}

void CBigNum::Release() {
    MemWipe(m_data, m_alloc * sizeof(Val));
    if (m_borrowed)
        Detach();
    else
        Clear();
    m_borrowed = 0;
}

void CBigNum::Trim(unsigned count) {
    ASSERT(count <= Count());
    while (count && !m_data[count - 1])
        --count;
    m_count = count;
}

void CBigNum::Swap(CBigNum& other) {
    TArray<Val>::Swap(other);
    std::swap(m_borrowed, other.m_borrowed);
}

void CBigNum::Borrow(Val* buffer, unsigned limbs) {
    ASSERT(buffer || !limbs);
    Release();
    m_data = buffer;
    m_alloc = m_count = limbs;
    m_borrowed = 1;
}

void CBigNum::Set(Val value) {
    if (!value) {
        m_count = 0;
        return;
    }
    SetCount(1);
    m_data[0] = value;
}

void CBigNum::Assign(const CBigNum& other) {
    if (&other == this)
        return;
    SetCount(other.m_count);
    if (m_count)
        memcpy(m_data, other.m_data, m_count * sizeof(Val));
}

void CBigNum::SetBytes(unsigned bytes, const void* data) {
    ASSERT(data || !bytes);
    const unsigned limbs = bytes / 4 + (bytes % 4 != 0);
    SetCount(limbs);
    if (limbs) {
        m_data[limbs - 1] = 0;
        memcpy(m_data, data, bytes);
    }
    Trim();
}

const void* CBigNum::GetBytes(unsigned* bytes) const {
    ASSERT(bytes);
    *bytes = m_count * (unsigned)sizeof(Val);
    return m_data;
}

void CBigNum::SetBitRange(unsigned first, unsigned bits) {
    if (!bits) {
        m_count = 0;
        return;
    }
    ASSERT(bits <= ~first);
    const unsigned last = first + bits;  // one past the last set bit
    const unsigned limbs = last / VAL_BITS + (last % VAL_BITS != 0);
    SetCount(limbs);
    for (unsigned i = 0; i < limbs; ++i) {
        const unsigned base = i * VAL_BITS;
        const unsigned low = first > base ? std::min(first - base, VAL_BITS) : 0;
        const unsigned high = std::min(last - base, VAL_BITS);
        m_data[i] = MathBitMaskCreate(high) & ~MathBitMaskCreate(low);
    }
}

// ---------------------------------------------------------------------------
// Arithmetic

int CBigNum::Compare(const CBigNum& other) const {
    ASSERT(IsNormalized());
    ASSERT(other.IsNormalized());
    if (m_count != other.m_count)
        return m_count > other.m_count ? 1 : -1;
    for (unsigned i = m_count; i--;) {
        if (m_data[i] != other.m_data[i])
            return m_data[i] > other.m_data[i] ? 1 : -1;
    }
    return 0;
}

void CBigNum::ShiftLeft(const CBigNum& a, unsigned b) {
    ASSERT(b < 8 * sizeof(Val));
    const unsigned n = a.m_count;
    if (!b || !n) {
        Assign(a);
        return;
    }
    SetCount(n + 1);  // may move a's limbs when a is this number
    const Val* source = a.m_data;
    Val* dest = m_data;
    dest[n] = source[n - 1] >> (VAL_BITS - b);
    for (unsigned i = n - 1; i; --i)
        dest[i] = (source[i] << b) | (source[i - 1] >> (VAL_BITS - b));
    dest[0] = source[0] << b;
    Trim();
}

void CBigNum::ShiftRight(const CBigNum& a, unsigned b) {
    ASSERT(b < 8 * sizeof(Val));
    const unsigned n = a.m_count;
    if (!b || !n) {
        Assign(a);
        return;
    }
    SetCount(n);
    const Val* source = a.m_data;
    Val* dest = m_data;
    for (unsigned i = 0; i + 1 < n; ++i)
        dest[i] = (source[i] >> b) | (source[i + 1] << (VAL_BITS - b));
    dest[n - 1] = source[n - 1] >> b;
    Trim();
}

void CBigNum::Multiply(const CBigNum& a, const CBigNum& b) {
    if (!a.m_count || !b.m_count) {
        m_count = 0;
        return;
    }
    if (this == &a || this == &b) {
        TBigNumStack<> product;
        product.Multiply(a, b);
        Assign(product);
        return;
    }
    SetCount(a.m_count + b.m_count);
    MulLimbs(m_data, a.m_data, a.m_count, b.m_data, b.m_count);
    Trim();
}

void CBigNum::Square(const CBigNum& a) {
    if (!a.m_count) {
        m_count = 0;
        return;
    }
    if (this == &a) {
        TBigNumStack<> product;
        product.Square(a);
        Assign(product);
        return;
    }
    SetCount(2 * a.m_count);
    SquareLimbs(m_data, a.m_data, a.m_count);
    Trim();
}

void CBigNum::DivMod(const CBigNum& numer, const CBigNum& denom, CBigNum* remainder, CBigNum* quotient) {
    ASSERT_TEXT(remainder != quotient, "instance != remainder");
    const CBigNum& b = denom;
    ASSERT(b.Count() && b[b.Count() - 1]);
    ASSERT(numer.IsNormalized());

    // Shifting both so that the divisor's top bit is set leaves the quotient
    // as it is and scales the remainder, which is shifted back.
    const unsigned shift = VAL_BITS - 1 - MathHighBitPos(denom.m_data[denom.m_count - 1]);
    TBigNumStack<> rest, divisor, digits;
    rest.ShiftLeft(numer, shift);
    divisor.ShiftLeft(denom, shift);
    if (rest.Compare(divisor) >= 0) {
        digits.SetCount(rest.m_count - divisor.m_count + 1);
        DivLimbs(rest.m_data, rest.m_count, divisor.m_data, divisor.m_count, digits.m_data);
        digits.Trim();
        rest.Trim();
        rest.ShiftRight(rest, shift);
    } else {
        rest.Assign(numer);
    }
    if (remainder)
        remainder->Assign(rest);
    if (quotient)
        quotient->Assign(digits);
}

void CBigNum::ModNormalized(const CBigNum& numer, const CBigNum& denom) {
    const CBigNum& b = denom;
    ASSERT_TEXT(b.Count() && MathHighBitPos(b[b.Count() - 1]) == 8 * sizeof(Val) - 1,
                "MathHighBitPos(b[b.Count() - 1]) == 8 * sizeof(Val) - 1");
    ASSERT(this != &denom);
    Assign(numer);
    if (m_count >= denom.m_count) {
        DivLimbs(m_data, m_count, denom.m_data, denom.m_count, nullptr);
        Trim();
    }
}

void CBigNum::PowMod(const CBigNum& base, const CBigNum& exponent, const CBigNum& modulus) {
    ASSERT(modulus.Count());
    ASSERT(exponent.IsNormalized());
    if (modulus.m_data[0] & 1)
        PowModOdd(base, exponent, modulus);
    else
        PowModScaled(base, exponent, modulus);
}

// Left to right over the exponent's bits in Montgomery form: a run of zero
// bits costs a squaring each, and a window of up to w bits that starts and
// ends with a one costs its squarings and one product with an odd power of
// the base from a table. Only the conversions in and out divide.
void CBigNum::PowModOdd(const CBigNum& base, const CBigNum& exponent, const CBigNum& modulus) {
    if (exponent.IsZero()) {
        Set(modulus.m_count == 1 && modulus.m_data[0] == 1 ? 0 : 1);
        return;
    }
    const unsigned n = modulus.m_count;
    const Val* m = modulus.m_data;
    const Val inverse = MontInverse(m[0]);
    const Val* e = exponent.m_data;
    const unsigned eCount = exponent.m_count;
    const unsigned exponentBits = (eCount - 1) * VAL_BITS + MathHighBitPos(e[eCount - 1]) + 1;
    const unsigned width = WindowWidth(exponentBits);

    // base R mod m: the reduced base moved up by n limbs, reduced again.
    TBigNumStack<> scaled, acc, scratch;
    DivMod(base, modulus, &scaled, nullptr);
    const unsigned baseCount = scaled.m_count;
    scaled.SetCount(n + baseCount);
    memmove(scaled.m_data + n, scaled.m_data, baseCount * sizeof(Val));
    memset(scaled.m_data, 0, n * sizeof(Val));
    scaled.Trim();
    DivMod(scaled, modulus, &scaled, nullptr);

    // Entry w of the table is base^w for odd w, and base^2 follows them.
    TBigNumStack<POWER_TABLE_LIMBS> table;
    const unsigned odd = 1u << (width - 1);
    table.SetCount((odd + 1) * n);
    scratch.SetCount(n);
    acc.SetCount(n);
    Val* q = scratch.m_data;  // the multiples of m
    Val* x = acc.m_data;
    auto power = [&](unsigned w) { return table.m_data + w / 2 * n; };
    Val* square = table.m_data + odd * n;
    memset(power(1), 0, n * sizeof(Val));
    memcpy(power(1), scaled.m_data, scaled.m_count * sizeof(Val));
    MontSquare(square, power(1), m, n, inverse, q);
    for (unsigned w = 3; w < 2 * odd; w += 2)
        MontMultiply(power(w), power(w - 2), square, m, n, inverse, q);

    // bit is the exponent bit below the part done so far. The first window
    // starts at the top bit and sets the accumulator.
    bool started = false;
    for (int bit = (int)exponentBits - 1; bit >= 0;) {
        if (!((e[bit / VAL_BITS] >> (bit % VAL_BITS)) & 1)) {
            MontSquare(x, x, m, n, inverse, q);
            --bit;
            continue;
        }
        // The longest window from this one down to another one.
        int low = std::max(bit - (int)width + 1, 0);
        while (!((e[low / VAL_BITS] >> (low % VAL_BITS)) & 1))
            ++low;
        const unsigned bits = (unsigned)(bit - low + 1);
        const unsigned w = WindowBits(e, eCount, (unsigned)low, bits);
        if (started) {
            for (unsigned i = 0; i < bits; ++i)
                MontSquare(x, x, m, n, inverse, q);
            MontMultiply(x, x, power(w), m, n, inverse, q);
        } else {
            memcpy(x, power(w), n * sizeof(Val));
            started = true;
        }
        bit = low - 1;
    }

    // Out of Montgomery form: x / R.
    scaled.SetCount(2 * n);
    Val* t = scaled.m_data;
    memcpy(t, x, n * sizeof(Val));
    memset(t + n, 0, n * sizeof(Val));
    MontReduce(x, t, m, n, inverse, q);
    acc.Trim();
    Assign(acc);
}

// Left to right over 2-bit windows. The accumulator carries a factor 2^s that
// makes the modulus's top bit set, so every reduction divides by the
// normalised modulus directly: a square of x 2^s, shifted right by s, is
// x^2 2^s, and a product with an unscaled table entry keeps the one factor.
void CBigNum::PowModScaled(const CBigNum& base, const CBigNum& exponent, const CBigNum& modulus) {
    const unsigned shift = VAL_BITS - 1 - MathHighBitPos(modulus.m_data[modulus.m_count - 1]);
    TBigNumStack<> scaledModulus, square, cube, acc, product;
    scaledModulus.ShiftLeft(modulus, shift);
    square.Square(base);
    DivMod(square, modulus, &square, nullptr);
    cube.Multiply(square, base);
    DivMod(cube, modulus, &cube, nullptr);
    const CBigNum* table[4] = {nullptr, &base, &square, &cube};

    // 1 scaled, reduced so that a modulus of 1 gives 0 even for a zero exponent.
    acc.SetBitRange(shift, 1);
    acc.ModNormalized(acc, scaledModulus);
    bool started = false;
    for (unsigned limb = exponent.m_count; limb--;) {
        const Val bits = exponent.m_data[limb];
        for (int at = VAL_BITS - 2; at >= 0; at -= 2) {
            if (started) {
                for (int i = 0; i < 2; ++i) {
                    product.Square(acc);
                    product.ShiftRight(product, shift);
                    product.ModNormalized(product, scaledModulus);
                    acc.Swap(product);
                }
            }
            if (const unsigned w = (bits >> at) & 3) {
                started = true;
                product.Multiply(acc, *table[w]);
                product.ModNormalized(product, scaledModulus);
                acc.Swap(product);
            }
        }
    }
    ShiftRight(acc, shift);
}

// Two steps of a multiplicative generator per output limb, 16 bits from each.
// The seed limbs are used in turn, XORed with a constant on their first use
// in a call, and rotated afterwards so the next call starts where this one
// stopped.
void CBigNum::Random(unsigned bits, CBigNum* seed) {
    ASSERT(seed);
    ASSERT(seed != this);
    const unsigned n = bits / VAL_BITS + (bits % VAL_BITS != 0);
    if (!n) {
        m_count = 0;
        return;
    }
    if (!seed->m_count) {
        seed->SetCount(1);
        seed->m_data[0] = 0;
    }
    const unsigned seedCount = seed->m_count;
    Val* s = seed->m_data;
    SetCount(n);
    unsigned i = 0;
    for (unsigned j = 0; j < n; ++j) {
        Val x = s[i];
        if (i == j)
            x ^= 0x075BD924;
        x = RandomStep(x);
        const Val low = x & 0xFFFF;
        x = RandomStep(x);
        m_data[j] = low | (x << 16);
        s[i] = x;
        if (++i == seedCount)
            i = 0;
    }
    m_data[n - 1] &= 0xFFFFFFFF >> (VAL_BITS * n - bits);
    Trim();
    if (i)
        std::rotate(s, s + i, s + seedCount);
}
