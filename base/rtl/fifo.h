// First-in first-out queue of small plain values (usually pointers) in a ring
// buffer that keeps the order when it grows.
#pragma once

#include <cstring>
#include <type_traits>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"

const unsigned FIFO_DEFAULT_STEP = 64;

// The capacity for a request; a queue without a step takes the default step
// once it grows past it.
inline unsigned FifoCalcCapacity(unsigned request, unsigned capacity, unsigned* step) {
    if (request <= capacity)
        return capacity;
    if (!capacity)
        return request;
    unsigned long long doubled = 2ull * capacity;
    if (request >= doubled && request >= *step)
        return request;
    if (!*step) {
        if (request < FIFO_DEFAULT_STEP)
            return (unsigned)doubled;
        *step = FIFO_DEFAULT_STEP;
    }
    if (capacity + *step >= request)
        return capacity + *step;
    unsigned long long rounded = (request + *step - 1ull) / *step * *step;
    ASSERT(rounded <= 0xFFFFFFFF);
    return (unsigned)rounded;
}

template <class T>
class TFifo {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    explicit TFifo(unsigned step = 0)
        : m_count(0), m_capacity(0), m_step(step), m_start(nullptr), m_tail(nullptr), m_head(nullptr),
          m_end(nullptr) {}
    ~TFifo() { ExeHeapFree(m_start); }
    TFifo(const TFifo&) = delete;
    TFifo& operator=(const TFifo&) = delete;

    unsigned Count() const { return m_count; }
    unsigned Capacity() const { return m_capacity; }
    unsigned Step() const { return m_step; }

    void Push(const T& value) {
        if (m_count == m_capacity)
            Reserve(m_count + 1, m_count);
        *m_tail = value;
        if (++m_tail == m_end)
            m_tail = m_start;
        ++m_count;
    }
    const T& Peek() const {
        ASSERT(m_count);
        return *m_head;
    }
    T Pop() {
        ASSERT(m_count);
        T value = *m_head;
        if (++m_head == m_end)
            m_head = m_start;
        --m_count;
        return value;
    }

    // Room for capacity entries, then count entries: a lower count drops the
    // oldest ones, a higher one adds unwritten entries at the tail.
    void Reserve(unsigned capacity, unsigned count) {
        unsigned newCapacity = FifoCalcCapacity(capacity, m_capacity, &m_step);
        if (count < m_count) {
            m_head = Advance(m_head, m_count - count);
            m_count = count;
        }
        if (newCapacity != m_capacity)
            Resize(newCapacity);
        if (count > m_count) {
            ASSERT(count <= m_capacity);
            m_tail = Advance(m_tail, count - m_count);
            m_count = count;
        }
    }

private:
    T* Advance(T* entry, unsigned n) const {
        unsigned index = (unsigned)(entry - m_start) + n;
        return m_start + (index >= m_capacity ? index - m_capacity : index);
    }

    void Resize(unsigned newCapacity) {
        ASSERT(newCapacity <= MAX_ALLOC / sizeof(T));
        size_t bytes = (size_t)newCapacity * sizeof(T);
        if (m_start && ExeHeapRealloc(m_start, bytes, EXE_ALLOC_INPLACE, __FILE__, __LINE__)) {
            T* newEnd = m_start + newCapacity;
            if (m_count && m_head >= m_tail) {
                if (m_tail == m_start) {
                    // The entries end exactly at the old end: the tail moves, nothing else.
                    m_tail = m_end;
                } else {
                    size_t run = m_end - m_head;
                    memmove((void*)(newEnd - run), (const void*)m_head, run * sizeof(T));
                    m_head = newEnd - run;
                }
            }
            m_end = newEnd;
        } else {
            T* block = (T*)ExeHeapAlloc(bytes, 0, __FILE__, __LINE__);
            unsigned first = m_count;
            if (m_count && m_head >= m_tail)
                first = (unsigned)(m_end - m_head);
            if (m_count) {
                memcpy((void*)block, (const void*)m_head, first * sizeof(T));
                memcpy((void*)(block + first), (const void*)m_start, (m_count - first) * sizeof(T));
            }
            ExeHeapFree(m_start);
            m_start = m_head = block;
            m_tail = block + m_count;
            m_end = block + newCapacity;
        }
        m_capacity = newCapacity;
    }

    unsigned m_count;
    unsigned m_capacity;
    unsigned m_step;  // 0 until one is given or the queue outgrows doubling
    T* m_start;
    T* m_tail;  // where the next entry goes
    T* m_head;  // the oldest entry
    T* m_end;
};

#if !defined(_WIN64)
static_assert(sizeof(TFifo<void*>) == 28);
#endif
