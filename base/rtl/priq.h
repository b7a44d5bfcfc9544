// Intrusive priority queue: a binary heap of element pointers. Each element
// embeds a TPriqLink that knows its queue and heap position, so any element can
// be removed or re-prioritised in O(log n) without a search.
#pragma once

#include <cstdint>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/list.h"

// Priority keys. A key type orders itself through Before (strictly earlier).

// Millisecond due times. The signed difference keeps the order right across the
// wrap of the 32-bit clock while the times lie within 2^31 ms of each other.
struct PriqTime {
    unsigned priority;

    bool operator==(const PriqTime&) const = default;
    bool Before(const PriqTime& other) const { return (int)(priority - other.priority) < 0; }
};

// Due times with a tie-break: of equal times the smaller sequence number is earlier.
struct PriqTimeSeq {
    unsigned priority;
    unsigned seq;

    bool operator==(const PriqTimeSeq&) const = default;
    bool Before(const PriqTimeSeq& other) const {
        int diff = (int)(priority - other.priority);
        return diff < 0 || (!diff && seq < other.seq);
    }
};

template <class T, class K>
class TPriq;

template <class T, class K>
class TPriqLink {
public:
    TPriqLink() : m_queue(nullptr), m_position(0), m_priority() {}
    explicit TPriqLink(const K& priority) : m_queue(nullptr), m_position(0), m_priority(priority) {}
    // An element that dies while queued leaves its queue first.
    virtual ~TPriqLink() { Unlink(); }
    TPriqLink(const TPriqLink&) = delete;
    TPriqLink& operator=(const TPriqLink&) = delete;

    bool IsLinked() const { return m_queue != nullptr; }
    TPriq<T, K>* Queue() const { return m_queue; }
    unsigned Position() const { return m_position; }
    const K& Priority() const { return m_priority; }
    // A queued element moves to its new place.
    void SetPriority(const K& priority) {
        if (priority == m_priority)
            return;
        m_priority = priority;
        if (m_queue)
            m_queue->Requeue(m_position);
    }
    void Unlink() {
        if (m_queue)
            m_queue->RemoveAt(m_position);
    }

private:
    friend class TPriq<T, K>;
    TPriq<T, K>* m_queue;
    unsigned m_position;
    K m_priority;
};

#if !defined(_WIN64)
static_assert(sizeof(TPriqLink<char, PriqTime>) == 16);
static_assert(sizeof(TPriqLink<char, PriqTimeSeq>) == 20);
#endif

template <class T, class K>
class TPriq {
public:
    using Link = TPriqLink<T, K>;

    TPriq() : m_linkOffset(LINK_OFFSET_UNINIT), m_heap(ARRAY_DEFAULT_STEP) {}
    explicit TPriq(Link T::*member) : TPriq() { SetLinkOffset(member); }
    ~TPriq() { Clear(); }
    TPriq(const TPriq&) = delete;
    TPriq& operator=(const TPriq&) = delete;

    // The offset of the link inside the element; it can be set only once.
    void SetLinkOffset(unsigned offset) {
        ASSERT(m_linkOffset == LINK_OFFSET_UNINIT);
        m_linkOffset = offset;
    }
    void SetLinkOffset(Link T::*member) { SetLinkOffset(MemberOffset(member)); }

    unsigned Count() const { return m_heap.Count(); }
    // The earliest element, or null.
    T* Top() const { return m_heap.Count() ? m_heap.Ptr()[0] : nullptr; }
    T* At(unsigned position) const { return m_heap[position]; }

    void Insert(T* element) {
        ASSERT(element);
        ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
        Link* priority = GetLink(element);
        ASSERT(!priority->IsLinked());
        SiftUp(m_heap.Add(element), element);
    }

    // The last element fills the hole and moves up or down from there.
    void RemoveAt(unsigned position) {
        Link* removed = GetLink(m_heap[position]);
        removed->m_queue = nullptr;
        removed->m_position = 0;
        T* last = m_heap.Pop();
        if (position == m_heap.Count())
            return;
        if (position && Before(last, m_heap.Ptr()[(position - 1) / 2]))
            SiftUp(position, last);
        else
            SiftDown(position, last);
    }

    void Clear() {
        for (unsigned i = m_heap.Count(); i--;) {
            Link* link = GetLink(m_heap.Ptr()[i]);
            link->m_queue = nullptr;
            link->m_position = 0;
        }
        m_heap.Clear();
    }

private:
    friend class TPriqLink<T, K>;

    // The member's offset, worked out on uninitialised storage: elements with a
    // link are not standard-layout, so offsetof does not apply.
    static unsigned MemberOffset(Link T::*member) {
        alignas(T) unsigned char storage[sizeof(T)];
        T* probe = reinterpret_cast<T*>(storage);
        return (unsigned)((uintptr_t)&(probe->*member) - (uintptr_t)probe);
    }

    Link* GetLink(T* element) const { return (Link*)((uintptr_t)element + m_linkOffset); }
    bool Before(T* a, T* b) const { return GetLink(a)->m_priority.Before(GetLink(b)->m_priority); }

    void Place(unsigned position, T* element) {
        m_heap.Ptr()[position] = element;
        Link* link = GetLink(element);
        link->m_queue = this;
        link->m_position = position;
    }

    void SiftUp(unsigned position, T* element) {
        T** heap = m_heap.Ptr();
        while (position) {
            unsigned parent = (position - 1) / 2;
            if (!Before(element, heap[parent]))
                break;
            Place(position, heap[parent]);
            position = parent;
        }
        Place(position, element);
    }

    // Of equal priorities the child moves up; the right child is taken only when
    // strictly earlier than the left one.
    void SiftDown(unsigned position, T* element) {
        T** heap = m_heap.Ptr();
        unsigned count = m_heap.Count();
        for (;;) {
            unsigned child = 2 * position + 1;
            if (child >= count)
                break;
            if (child + 1 < count && Before(heap[child + 1], heap[child]))
                ++child;
            if (Before(element, heap[child]))
                break;
            Place(position, heap[child]);
            position = child;
        }
        Place(position, element);
    }

    void Requeue(unsigned position) {
        T* element = m_heap[position];
        RemoveAt(position);
        Insert(element);
    }

    unsigned m_linkOffset;
    TArray<T*> m_heap;  // element 0 is the earliest; the children of i are 2i + 1 and 2i + 2
};

#if !defined(_WIN64)
struct PriqSizeProbe;
static_assert(sizeof(TPriq<PriqSizeProbe, PriqTime>) == 20);
#endif
