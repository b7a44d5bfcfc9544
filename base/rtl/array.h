// Growable arrays, heap buffers, sorted-array search, bit sets and the block grid.
//
// Plain (trivially copyable) elements move with block copies and new ones are
// left uninitialised. Elements that own resources are handled one by one:
// added ones are default-constructed, dropped ones destroyed last first, and
// when the block moves each kept element is constructed in the new block from
// the old one, which is then destroyed.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"

const unsigned ARRAY_DEFAULT_STEP = 64;

// The growth rule, used only when needed > alloc. May double *step.
unsigned ArrayCalcAlloc(unsigned needed, unsigned alloc, unsigned* step);
// Resizes in place when the heap can, else returns a new block (the caller
// copies and frees the old one). Zero bytes give null.
void* ArrayRealloc(void* block, size_t bytes);

template <class T>
class TArray {
public:
    constexpr TArray() : m_data(nullptr), m_alloc(0), m_count(0), m_step(ARRAY_DEFAULT_STEP) {}
    explicit TArray(unsigned step) : m_data(nullptr), m_alloc(0), m_count(0), m_step(step) { ASSERT(step); }
    // A copy gets a block of exactly the source's count.
    TArray(const TArray& source) : m_data(nullptr), m_alloc(0), m_count(0), m_step(source.m_step) {
        SetAlloc(source.m_count, 0);
        CopyConstruct(m_data, source.m_data, source.m_count);
        m_count = source.m_count;
    }
    TArray(TArray&& source) : m_data(source.m_data), m_alloc(source.m_alloc), m_count(source.m_count),
                              m_step(source.m_step) {
        source.m_data = nullptr;
        source.m_alloc = source.m_count = 0;
    }
    TArray& operator=(const TArray& source) {
        if (this != &source) {
            TArray copy(source);
            Swap(copy);
        }
        return *this;
    }
    TArray& operator=(TArray&& source) {
        if (this != &source) {
            Clear();
            Swap(source);
        }
        return *this;
    }
    ~TArray() { Clear(); }

    void Swap(TArray& other) {
        std::swap(m_data, other.m_data);
        std::swap(m_alloc, other.m_alloc);
        std::swap(m_count, other.m_count);
        std::swap(m_step, other.m_step);
    }

    unsigned Count() const { return m_count; }
    unsigned Alloc() const { return m_alloc; }
    unsigned Step() const { return m_step; }
    unsigned Bytes() const { return m_count * (unsigned)sizeof(T); }
    T* Ptr() { return m_data; }
    const T* Ptr() const { return m_data; }
    T* Term() { return m_data + m_count; }
    const T* Term() const { return m_data + m_count; }
    T* Top() {
        ASSERT(m_count);
        return m_data + m_count - 1;
    }
    const T* Top() const {
        ASSERT(m_count);
        return m_data + m_count - 1;
    }
    T& At(unsigned index) {
        ASSERT(index < m_count);
        return m_data[index];
    }
    const T& At(unsigned index) const {
        ASSERT(index < m_count);
        return m_data[index];
    }
    T& operator[](unsigned index) { return At(index); }
    const T& operator[](unsigned index) const { return At(index); }
    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_count; }

    // Exact reallocation, no growth rule; then the count is set.
    void SetAlloc(unsigned newAlloc, unsigned newCount) {
        ASSERT(newCount <= newAlloc);
        if (newCount < m_count)
            DropTail(newCount);
        if (newAlloc != m_alloc) {
            ASSERT(newAlloc <= MAX_ALLOC / sizeof(T));
            T* block = (T*)ArrayRealloc(m_data, (size_t)newAlloc * sizeof(T));
            if (block != m_data) {
                if (block && m_count) {
                    ASSERT_TEXT(block + m_count <= m_data || m_data + m_count <= block,
                                "(dest + count <= source) || (source + count <= dest)");
                    Relocate(block, m_data, m_count);
                }
                ExeHeapFree(m_data);
                m_data = block;
            }
            m_alloc = newAlloc;
        }
        if (m_count < newCount)
            GrowTail(newCount, false);
    }
    void SetCountExact(unsigned count) { SetAlloc(count, count); }
    // Grows by the rule for `needed`, then sets the count.
    void Reserve(unsigned needed, unsigned newCount) {
        SetAlloc(needed > m_alloc ? ArrayCalcAlloc(needed, m_alloc, &m_step) : m_alloc, newCount);
    }
    // Grows by the rule; a smaller count keeps the block.
    void SetCount(unsigned count) { Reserve(count, count); }
    // Room for n more elements; the count is unchanged.
    void ReserveExtra(unsigned n) { Reserve(CountPlus(n), m_count); }
    // Makes index valid; the added elements are zero-filled when asked.
    void EnsureIndex(unsigned index, bool zero = false) {
        if (index < m_count)
            return;
        ASSERT(index < 0xFFFFFFFF);
        unsigned count = index + 1;
        Grow(count);
        GrowTail(count, zero);
    }

    // Adds one element: uninitialised for plain types, default-constructed otherwise.
    T* Add() {
        Grow(CountPlus(1));
        GrowTail(m_count + 1, false);
        return Top();
    }
    unsigned Add(const T& value) {
        if (m_count == m_alloc && Holds(&value)) {
            T copy(value);
            return Add(std::move(copy));
        }
        Grow(CountPlus(1));
        new (m_data + m_count) T(value);
        return m_count++;
    }
    unsigned Add(T&& value) {
        if (m_count == m_alloc && Holds(&value)) {
            T copy(std::move(value));
            return Add(std::move(copy));
        }
        Grow(CountPlus(1));
        new (m_data + m_count) T(std::move(value));
        return m_count++;
    }
    unsigned Append(const T* source, unsigned count) {
        ASSERT(source || !count);
        unsigned oldCount = m_count;
        if (Holds(source)) {
            // The source lies in our own block, which may move.
            unsigned sourceIndex = (unsigned)(source - m_data);
            Grow(CountPlus(count));
            source = m_data + sourceIndex;
        } else {
            Grow(CountPlus(count));
        }
        CopyConstruct(m_data + m_count, source, count);
        m_count += count;
        return oldCount;
    }
    unsigned AppendArray(const TArray& source) { return Append(source.m_data, source.m_count); }
    // Replaces the contents with count elements copied from source.
    unsigned Assign(const T* source, unsigned count) {
        ASSERT(source || !count);
        if (Holds(source)) {
            TArray copy(m_step);
            copy.Append(source, count);
            Swap(copy);
            return count;
        }
        // The old contents are dropped before the block grows, so nothing is copied.
        SetAlloc(count > m_alloc ? ArrayCalcAlloc(count, m_alloc, &m_step) : m_alloc, 0);
        CopyConstruct(m_data, source, count);
        m_count = count;
        return count;
    }

    // Opens a slot at index (index == Count() appends); the new element is
    // uninitialised for plain types, default-constructed otherwise.
    T* Insert(unsigned index) {
        T* slot = OpenGap(index);
        if constexpr (!std::is_trivially_default_constructible_v<T>)
            new (slot) T();
        return slot;
    }
    T* Insert(unsigned index, const T& value) {
        if (Holds(&value)) {
            T copy(value);
            return Insert(index, std::move(copy));
        }
        return new (OpenGap(index)) T(value);
    }
    T* Insert(unsigned index, T&& value) {
        if (Holds(&value)) {
            T copy(std::move(value));
            return Insert(index, std::move(copy));
        }
        return new (OpenGap(index)) T(std::move(value));
    }

    // Removes the element; the ones after it move down.
    void RemoveAt(unsigned index) {
        ASSERT(index < this->m_count);
        Destroy(m_data + index, 1);
        Relocate(m_data + index, m_data + index + 1, m_count - index - 1);
        --m_count;
    }
    // Removes the element; the last one fills the gap.
    void RemoveUnordered(unsigned index) {
        ASSERT(index < this->m_count);
        Destroy(m_data + index, 1);
        if (index != m_count - 1)
            Relocate(m_data + index, m_data + m_count - 1, 1);
        --m_count;
    }
    // Removes and returns the last element.
    T Pop() {
        ASSERT(this->m_count);
        T* top = m_data + m_count - 1;
        T value(std::move(*top));
        Destroy(top, 1);
        --m_count;
        return value;
    }
    // Zero-fills a range; elements that own resources are rebuilt as new ones instead.
    void ClearRange(unsigned index, unsigned count) {
        ASSERT_TEXT(count <= m_count && index <= m_count - count, "index + count <= m_count");
        if constexpr (std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>) {
            if (count)
                memset((void*)(m_data + index), 0, (size_t)count * sizeof(T));
        } else {
            Destroy(m_data + index, count);
            for (unsigned i = 0; i < count; ++i)
                new (m_data + index + i) T();
        }
    }
    // Lowers the count, keeping the block.
    void Trunc(unsigned count) {
        ASSERT(count <= this->m_count);
        DropTail(count);
    }
    // Takes a heap block as storage; its usable size gives the allocation.
    void Adopt(void* block, unsigned count) {
        Clear();
        m_data = (T*)block;
        m_alloc = block ? (unsigned)(ExeHeapSize(block) / sizeof(T)) : 0;
        m_count = count;
        ASSERT(m_alloc >= m_count);
    }
    // Gives up the block (the caller frees it); the array is left empty.
    T* Detach() {
        T* block = m_data;
        m_data = nullptr;
        m_alloc = m_count = 0;
        return block;
    }
    // Frees the block; the growth step stays.
    void Clear() {
        DropTail(0);
        ExeHeapFree(m_data);
        m_data = nullptr;
        m_alloc = 0;
    }

protected:
    bool Holds(const T* ptr) const { return m_data && ptr >= m_data && ptr < m_data + m_alloc; }
    unsigned CountPlus(unsigned n) const {
        ASSERT(n <= ~m_count);
        return m_count + n;
    }
    void Grow(unsigned needed) {
        if (needed > m_alloc)
            SetAlloc(ArrayCalcAlloc(needed, m_alloc, &m_step), m_count);
    }
    // Raises the count within the allocation.
    void GrowTail(unsigned count, bool zero) {
        T* first = m_data + m_count;
        unsigned added = count - m_count;
        if constexpr (std::is_trivially_default_constructible_v<T>) {
            if (zero)
                memset((void*)first, 0, (size_t)added * sizeof(T));
        } else {
            for (unsigned i = 0; i < added; ++i)
                new (first + i) T();
        }
        m_count = count;
    }
    void DropTail(unsigned count) {
        if (count < m_count) {
            Destroy(m_data + count, m_count - count);
            m_count = count;
        }
    }
    T* OpenGap(unsigned index) {
        ASSERT(index <= m_count);
        Grow(CountPlus(1));
        Relocate(m_data + index + 1, m_data + index, m_count - index);
        ++m_count;
        return m_data + index;
    }
    // Destroys from the last to the first.
    static void Destroy(T* first, unsigned count) {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            while (count)
                first[--count].~T();
        }
    }
    static void CopyConstruct(T* dest, const T* source, unsigned count) {
        if constexpr (std::is_trivially_copyable_v<T>) {
            if (count)
                memcpy((void*)dest, (const void*)source, (size_t)count * sizeof(T));
        } else {
            for (unsigned i = 0; i < count; ++i)
                new (dest + i) T(source[i]);
        }
    }
    // Moves elements to raw memory, leaving the source raw; ranges may overlap.
    static void Relocate(T* dest, T* source, unsigned count) {
        if (!count || dest == source)
            return;
        if constexpr (std::is_trivially_copyable_v<T>) {
            memmove((void*)dest, (const void*)source, (size_t)count * sizeof(T));
        } else if (dest < source) {
            for (unsigned i = 0; i < count; ++i) {
                new (dest + i) T(std::move(source[i]));
                source[i].~T();
            }
        } else {
            for (unsigned i = count; i--;) {
                new (dest + i) T(std::move(source[i]));
                source[i].~T();
            }
        }
    }

    T* m_data;
    unsigned m_alloc;
    unsigned m_count;
    unsigned m_step;
};

// A heap block whose element count is the block's own usable size.
template <class T>
class TBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    TBuffer() : m_data(nullptr) {}
    TBuffer(const TBuffer& source)
        : m_data(source.m_data
                     ? (T*)ExeHeapDup(source.m_data, ExeHeapSize(source.m_data), 0, __FILE__, __LINE__)
                     : nullptr) {}
    TBuffer(TBuffer&& source) : m_data(source.m_data) { source.m_data = nullptr; }
    TBuffer& operator=(const TBuffer& source) {
        if (this != &source) {
            TBuffer copy(source);
            std::swap(m_data, copy.m_data);
        }
        return *this;
    }
    TBuffer& operator=(TBuffer&& source) {
        std::swap(m_data, source.m_data);
        return *this;
    }
    ~TBuffer() { ExeHeapFree(m_data); }

    unsigned Count() const { return m_data ? (unsigned)(ExeHeapSize(m_data) / sizeof(T)) : 0; }
    T* Ptr() { return m_data; }
    const T* Ptr() const { return m_data; }
    T& operator[](unsigned index) {
        ASSERT(index < Count());
        return m_data[index];
    }
    const T& operator[](unsigned index) const {
        ASSERT(index < Count());
        return m_data[index];
    }
    // Resizes the block, keeping its leading contents; 0 frees it.
    void SetCount(unsigned count) {
        if (!count) {
            Clear();
            return;
        }
        ASSERT(count <= MAX_ALLOC / sizeof(T));
        m_data = (T*)ExeHeapRealloc(m_data, (size_t)count * sizeof(T), 0, __FILE__, __LINE__);
    }
    void Clear() {
        ExeHeapFree(m_data);
        m_data = nullptr;
    }

private:
    T* m_data;
};

// An array whose elements begin with an unsigned 32-bit key, kept in
// ascending key order by the owner.
template <class T>
class TSortArray : public TArray<T> {
    static_assert(sizeof(T) >= sizeof(unsigned));

public:
    using TArray<T>::TArray;

    // Writes the index of the first element whose key is not below key
    // (Count() when none); returns that element when its key is equal.
    T* Find(unsigned key, unsigned* index) {
        unsigned low = 0;
        unsigned high = this->m_count;
        while (low < high) {
            unsigned middle = low + (high - low) / 2;
            if (key <= Key(this->m_data + middle))
                high = middle;
            else
                low = middle + 1;
        }
        *index = high;
        return high < this->m_count && Key(this->m_data + high) == key ? this->m_data + high : nullptr;
    }
    const T* Find(unsigned key, unsigned* index) const { return const_cast<TSortArray*>(this)->Find(key, index); }

    // Opens a slot at index and stores the key into it; the rest is the caller's.
    T* InsertKey(unsigned index, unsigned key) {
        T* element = this->Insert(index);
        memcpy((void*)element, &key, sizeof(key));
        return element;
    }

private:
    static unsigned Key(const T* element) {
        unsigned key;
        memcpy(&key, (const void*)element, sizeof(key));
        return key;
    }
};

// A set of bits in 32-bit words: bit n is bit n % 32 of word n / 32. After any
// operation that trims, the last word is not zero. Bits beyond the words read 0.
class CBitArray : public TArray<unsigned> {
public:
    using TArray<unsigned>::TArray;

    bool BitTest(unsigned bit) const {
        unsigned word = bit / 32;
        return word < m_count && (m_data[word] >> (bit % 32)) & 1;
    }
    void SetBit(unsigned bit) {
        EnsureIndex(bit / 32, true);
        m_data[bit / 32] |= 1u << (bit % 32);
    }
    void ClearBit(unsigned bit);
    // Drops the zero words at the end of the first count words.
    void Trim(unsigned count);
    // Replaces the set with the given bytes (byte 0 is bits 0-7).
    void SetBytes(const void* data, unsigned bytes);
    void Or(const CBitArray& other);
    // Writes count (1 to 32) bits of value at bit first.
    void SetBits(unsigned first, unsigned count, unsigned value);
    // The first set (clear) bit at or after word index, with the first word
    // masked; -1 when no set bit remains. Bits beyond the words are clear, so
    // FindNextClear always finds one.
    int FindNextSet(unsigned wordIndex, unsigned firstWordMask = 0xFFFFFFFF) const;
    int FindNextClear(unsigned wordIndex, unsigned firstWordMask = 0xFFFFFFFF) const;
};

// A grid of cells (32-bit words, floats or bytes) kept in blocks of 32 x 32
// cells, row-major by block: cell (x, y) is element (y % 32) * 32 + x % 32 of
// block (x / 32, y / 32), so the cells of one block are contiguous.
const unsigned GRID_BLOCK_SHIFT = 5;
const unsigned GRID_BLOCK_SIZE = 1 << GRID_BLOCK_SHIFT;
const unsigned GRID_BLOCK_CELLS = GRID_BLOCK_SIZE * GRID_BLOCK_SIZE;

template <class T>
class TBlockGridIter;

template <class T>
class TBlockGrid {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    TBlockGrid() : m_blocksPerRow(0) {}
    TBlockGrid(const TBlockGrid&) = delete;
    TBlockGrid& operator=(const TBlockGrid&) = delete;
    ~TBlockGrid() { Destroy(); }

    // Makes zero-filled blocks covering at least width x height cells.
    void Init(unsigned width, unsigned height) {
        ASSERT(width && height);
        Destroy();
        m_blocksPerRow = (width + GRID_BLOCK_SIZE - 1) / GRID_BLOCK_SIZE;
        const unsigned rows = (height + GRID_BLOCK_SIZE - 1) / GRID_BLOCK_SIZE;
        m_blocks.SetCountExact(m_blocksPerRow * rows);
        for (T*& block : m_blocks)
            block = (T*)ALLOCZERO(GRID_BLOCK_CELLS * sizeof(T));
    }
    void Destroy() {
        for (T* block : m_blocks)
            FREE(block);
        m_blocks.Clear();
        m_blocksPerRow = 0;
    }

    unsigned BlocksPerRow() const { return m_blocksPerRow; }
    unsigned BlockCount() const { return m_blocks.Count(); }
    unsigned Width() const { return m_blocksPerRow * GRID_BLOCK_SIZE; }
    unsigned Height() const { return m_blocksPerRow ? m_blocks.Count() / m_blocksPerRow * GRID_BLOCK_SIZE : 0; }
    // The 32 x 32 cells of block (bx, by).
    T* Block(unsigned bx, unsigned by) {
        ASSERT(bx < m_blocksPerRow);
        return m_blocks[bx + by * m_blocksPerRow];
    }
    const T* Block(unsigned bx, unsigned by) const { return const_cast<TBlockGrid*>(this)->Block(bx, by); }
    T* Cell(unsigned x, unsigned y) {
        ASSERT(x < Width() && y < Height());
        return Block(x / GRID_BLOCK_SIZE, y / GRID_BLOCK_SIZE) + (y % GRID_BLOCK_SIZE) * GRID_BLOCK_SIZE +
               x % GRID_BLOCK_SIZE;
    }
    const T* Cell(unsigned x, unsigned y) const { return const_cast<TBlockGrid*>(this)->Cell(x, y); }

private:
    friend class TBlockGridIter<T>;
    unsigned m_blocksPerRow;
    TArray<T*> m_blocks;
};

// Walks the cells of a rectangle row by row, in runs that never cross a block edge:
//     for (CBlockGridIter it(&grid, x0, y0, x1, y1); it.Valid(); it.Next()) *it.Cell() ...
template <class T>
class TBlockGridIter {
public:
    TBlockGridIter() : m_grid(nullptr), m_endX(0), m_x(0), m_y(0), m_cell(nullptr), m_last(nullptr), m_startX(0),
                       m_endY(0) {}
    // The rectangle [x0, x1) x [y0, y1) is clipped to the grid.
    TBlockGridIter(TBlockGrid<T>* grid, unsigned x0, unsigned y0, unsigned x1, unsigned y1) { Init(grid, x0, y0, x1, y1); }

    void Init(TBlockGrid<T>* grid, unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
        ASSERT(grid->BlockCount());
        m_grid = grid;
        m_x = m_y = 0;
        m_cell = m_last = nullptr;
        m_startX = x0;
        m_endX = x1 < grid->Width() ? x1 : grid->Width();
        m_endY = y1 < grid->Height() ? y1 : grid->Height();
        if (x0 < m_endX && y0 < m_endY)
            Seek(x0, y0);
    }
    bool Valid() const { return m_cell != nullptr; }
    unsigned X() const { return m_x; }
    unsigned Y() const { return m_y; }
    T* Cell() const { return m_cell; }
    // The run from the current cell to the run's last cell.
    unsigned RunLength() const { return (unsigned)(m_last - m_cell) + 1; }
    void Next() {
        ASSERT(m_cell);
        if (m_cell < m_last) {
            ++m_cell;
            ++m_x;
            return;
        }
        unsigned x = m_x + 1;
        unsigned y = m_y;
        if (x >= m_endX) {
            x = m_startX;
            if (++y >= m_endY) {
                m_cell = nullptr;
                return;
            }
        }
        Seek(x, y);
    }
    // Moves to cell (x, y); a block past the grid restarts at (0, 0).
    void Seek(unsigned x, unsigned y) {
        unsigned block = x / GRID_BLOCK_SIZE + (y / GRID_BLOCK_SIZE) * m_grid->m_blocksPerRow;
        if (block >= m_grid->m_blocks.Count())
            x = y = block = 0;
        ASSERT(x < m_endX);
        m_x = x;
        m_y = y;
        const unsigned inBlock = GRID_BLOCK_SIZE - x % GRID_BLOCK_SIZE;
        const unsigned runLength = m_endX - x < inBlock ? m_endX - x : inBlock;
        m_cell = m_grid->m_blocks[block] + (y % GRID_BLOCK_SIZE) * GRID_BLOCK_SIZE + x % GRID_BLOCK_SIZE;
        m_last = m_cell + runLength - 1;
    }

private:
    TBlockGrid<T>* m_grid;
    unsigned m_endX;
    unsigned m_x;
    unsigned m_y;
    T* m_cell;
    T* m_last;
    unsigned m_startX;
    unsigned m_endY;
};

using CBlockGrid = TBlockGrid<unsigned>;
using CBlockGridIter = TBlockGridIter<unsigned>;

#if !defined(_WIN64)
static_assert(sizeof(TArray<char>) == 16);
static_assert(sizeof(TBuffer<char>) == 4);
#endif
