// Unsigned multi-precision integers for public-key arithmetic.
//
// A number is an array of 32-bit limbs, least significant first, always
// normalised: the top limb is not zero and zero has no limbs. Operations write
// the object they are called on, which may also be an operand unless noted.
// Temporaries live in the stack frame and move to the heap only when a value
// outgrows them. Storage is wiped before it is given up, as numbers carry key
// material.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

class CBigNum : private TArray<uint32_t> {
public:
    using Val = uint32_t;

    CBigNum() : m_borrowed(0) {}
    explicit CBigNum(Val value) : m_borrowed(0) { Set(value); }
    CBigNum(unsigned bytes, const void* data) : m_borrowed(0) { SetBytes(bytes, data); }
    CBigNum(const CBigNum&) = delete;
    CBigNum& operator=(const CBigNum&) = delete;
    ~CBigNum() { Release(); }

    using TArray<Val>::Count;
    Val operator[](unsigned index) const { return At(index); }
    // Swaps storage with another number, owned or borrowed; a borrowed buffer
    // goes with it, so both numbers must live no longer than that buffer.
    void Swap(CBigNum& other);

    // Uses the caller's buffer of limbs as storage (count = allocated = limbs);
    // it is never freed, and is left for the heap once a value outgrows it.
    void Borrow(Val* buffer, unsigned limbs);

    void Set(Val value);
    void Assign(const CBigNum& other);
    // Little-endian bytes; a final group of 1 to 3 bytes fills one more limb.
    void SetBytes(unsigned bytes, const void* data);
    // The limbs as little-endian bytes, without leading zero limbs (zero gives 0 bytes).
    const void* GetBytes(unsigned* bytes) const;
    // Bits first to first + bits - 1 set, the rest clear.
    void SetBitRange(unsigned first, unsigned bits);

    // 1, 0 or -1 as this is greater than, equal to or less than other.
    int Compare(const CBigNum& other) const;
    bool IsZero() const { return !m_count; }

    // b below 32; 0 copies.
    void ShiftLeft(const CBigNum& a, unsigned b);
    void ShiftRight(const CBigNum& a, unsigned b);
    void Multiply(const CBigNum& a, const CBigNum& b);
    void Square(const CBigNum& a);
    // numer = quotient * denom + remainder. Either output may be null, not
    // both, and they must be different objects; denom must not be zero.
    static void DivMod(const CBigNum& numer, const CBigNum& denom, CBigNum* remainder, CBigNum* quotient);
    // numer mod denom for a divisor whose top bit is set.
    void ModNormalized(const CBigNum& numer, const CBigNum& denom);
    // base ^ exponent mod modulus; modulus must not be zero.
    void PowMod(const CBigNum& base, const CBigNum& exponent, const CBigNum& modulus);
    // At most bits random bits drawn from, and advancing, another number used
    // as seed. The seed's limbs are the generator's state and are not trimmed.
    void Random(unsigned bits, CBigNum* seed);

private:
    // Sets the count, growing by the array's rule (a borrowed buffer is left
    // for a heap block); new limbs are uninitialised.
    void SetCount(unsigned count);
    // Drops the zero limbs at the top of the first count limbs.
    void Trim(unsigned count);
    // Wipes the storage and gives it up: freed if owned, left if borrowed.
    void Release();
    void Trim() { Trim(m_count); }
    bool IsNormalized() const { return !m_count || m_data[m_count - 1]; }
    // PowMod's two forms: Montgomery products for an odd modulus, division
    // with a scaled accumulator for an even one.
    void PowModOdd(const CBigNum& base, const CBigNum& exponent, const CBigNum& modulus);
    void PowModScaled(const CBigNum& base, const CBigNum& exponent, const CBigNum& modulus);

    int m_borrowed;
};

// Limbs for temporaries kept in the stack frame: a product of two 2048-bit
// numbers with room for the normalising shift.
const unsigned BIGNUM_STACK_LIMBS = 132;

// A temporary whose limbs start out in the object itself.
template <unsigned LIMBS = BIGNUM_STACK_LIMBS>
class TBigNumStack : public CBigNum {
public:
    TBigNumStack() {
        Borrow(m_stack, LIMBS);
        Set(0);
    }

private:
    Val m_stack[LIMBS];
};

#if !defined(_WIN64)
static_assert(sizeof(CBigNum) == 20);
#endif
