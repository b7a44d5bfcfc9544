// Intrusive doubly linked lists. The element carries a TLink member; the list
// stores the byte offset of that member and a terminator link. Nothing here
// ever allocates.
//
// Representation: a link holds the address of the previous *link* and the
// address of the next *node* (element). The last element's next node is the
// terminator's would-be element address with bit 0 set, so a walk ends without
// knowing the list and a link can unlink itself from whatever list holds it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/os/win32/core/ederror.h"

const unsigned LINK_OFFSET_UNINIT = 0xDDDDDDDD;

// Where TList::Link puts a node relative to the existing node.
const unsigned LIST_LINK_AFTER = 1;
const unsigned LIST_LINK_BEFORE = 2;

// A next-node value with bit 0 set stands for the end of the list.
inline bool TermCheck(uintptr_t nextNode) {
    return (nextNode & 1) != 0;
}
inline bool TermCheck(const void* ptr) {
    return TermCheck((uintptr_t)ptr);
}

// The byte offset of a member inside T, computed without constructing a T.
template <class T, class M>
unsigned ListMemberOffset(M T::*member) {
    union Probe {
        Probe() {}
        ~Probe() {}
        char m_byte;
        T m_object;
    } probe;
    return (unsigned)((uintptr_t) & (probe.m_object.*member) - (uintptr_t)&probe.m_object);
}

template <class T>
class TList;

class TLink {
public:
    TLink() { Reset(); }
    // A copy is a new link that belongs to no list; assignment keeps the target's place.
    TLink(const TLink&) { Reset(); }
    TLink& operator=(const TLink&) { return *this; }
    ~TLink() { Unlink(); }

    bool IsLinked() const { return m_prevLink != this; }

    // Removes the link from whatever list holds it; harmless when unlinked.
    void Unlink() {
        TLink* next = (TLink*)(Untag(m_nextNode) + CalcLinkOffset());
        next->m_prevLink = m_prevLink;
        m_prevLink->m_nextNode = m_nextNode;
        Reset();
    }

    // The link's offset inside its element, found from the previous link,
    // which always names this link's element (or, unlinked, the link itself).
    uintptr_t CalcLinkOffset() const { return (uintptr_t)this - Untag(m_prevLink->m_nextNode); }

private:
    template <class T>
    friend class TList;

    static uintptr_t Untag(uintptr_t nextNode) { return nextNode & ~(uintptr_t)1; }
    void Reset() {
        m_prevLink = this;
        m_nextNode = (uintptr_t)this + 1;
    }

    TLink* m_prevLink;
    uintptr_t m_nextNode;
};

template <class T>
class TList {
public:
    TList() : m_linkOffset(LINK_OFFSET_UNINIT) { ResetTerminator(); }
    explicit TList(unsigned linkOffset) : m_linkOffset(linkOffset) { ResetTerminator(); }
    explicit TList(TLink T::*link) : TList(ListMemberOffset(link)) {}
    // A copied list is a new empty list with no offset: this is what a growable
    // array of lists does to its kept lists when its block moves.
    TList(const TList&) : TList() {}
    TList& operator=(const TList&) = delete;
    ~TList() {
        if (Head())
            UnlinkAll();
    }

    unsigned LinkOffset() const { return m_linkOffset; }
    void SetLinkOffset(unsigned linkOffset) {
        ASSERT(!Head());
        m_linkOffset = linkOffset;
        ResetTerminator();
    }

    T* Head() const { return TermCheck(m_terminator.m_nextNode) ? nullptr : (T*)m_terminator.m_nextNode; }
    T* Tail() const {
        const TLink* last = m_terminator.m_prevLink;
        return last == &m_terminator ? nullptr : (T*)((uintptr_t)last - m_linkOffset);
    }
    T* Next(const T* node) const {
        ASSERT(node);
        uintptr_t next = GetLink(node)->m_nextNode;
        return TermCheck(next) ? nullptr : (T*)next;
    }
    T* Prev(const T* node) const {
        ASSERT(node);
        const TLink* link = GetLink(node);
        const TLink* prev = link->m_prevLink;
        return prev == &m_terminator || prev == link ? nullptr : (T*)((uintptr_t)prev - m_linkOffset);
    }

    TLink* GetLink(const T* node) const { return (TLink*)((uintptr_t)node + m_linkOffset); }

    // Links the node after or before the existing node; a null existing node
    // means the terminator (AFTER = at the head, BEFORE = at the tail). A node
    // that is already in a list moves.
    void Link(T* node, unsigned linkType = LIST_LINK_BEFORE, T* existingNode = nullptr) {
        ASSERT(node != existingNode);
        ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
        ASSERT((linkType == LIST_LINK_AFTER) || (linkType == LIST_LINK_BEFORE));
        TLink* link = GetLink(node);
        ASSERT_TEXT(!((uintptr_t)link & 3), "!((unsigned_ptr)this & 3)");
        ASSERT_TEXT(!TermCheck(node), "!TermCheck(ptr)");
        link->Unlink();

        TLink* ref = existingNode ? GetLink(existingNode) : &m_terminator;
        ASSERT_TEXT(ref->CalcLinkOffset() == m_linkOffset, "linkOffset == CalcLinkOffset()");
        if (linkType == LIST_LINK_AFTER) {
            TLink* nextLink = (TLink*)(TLink::Untag(ref->m_nextNode) + m_linkOffset);
            link->m_prevLink = ref;
            link->m_nextNode = ref->m_nextNode;
            nextLink->m_prevLink = link;
            ref->m_nextNode = (uintptr_t)node;
        } else {
            TLink* prevLink = ref->m_prevLink;
            link->m_prevLink = prevLink;
            link->m_nextNode = prevLink->m_nextNode;
            prevLink->m_nextNode = (uintptr_t)node;
            ref->m_prevLink = link;
        }
    }

    void Unlink(T* node) {
        ASSERT(node);
        GetLink(node)->Unlink();
    }

    // Every element's link becomes unlinked; no element is freed.
    void UnlinkAll() {
        uintptr_t next = m_terminator.m_nextNode;
        while (!TermCheck(next)) {
            TLink* link = (TLink*)(next + m_linkOffset);
            next = link->m_nextNode;
            link->m_prevLink = link;
            link->m_nextNode = (uintptr_t)link - m_linkOffset + 1;
        }
        ResetTerminator();
    }

    // Moves the run strictly between afterNode and beforeNode of the source list
    // (null = from its head / up to its tail) next to existingNode of this list,
    // keeping the run's order.
    void Splice(TList* list, T* afterNode, T* beforeNode, unsigned linkType = LIST_LINK_BEFORE,
                T* existingNode = nullptr) {
        ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
        ASSERT(m_linkOffset == list->m_linkOffset);
        TLink* sourceTerminator = &list->m_terminator;
        ASSERT(sourceTerminator != &m_terminator);
        TLink* afterLink = afterNode ? GetLink(afterNode) : sourceTerminator;
        TLink* beforeLink = beforeNode ? GetLink(beforeNode) : sourceTerminator;
        if (beforeLink->m_prevLink == afterLink)
            return;
        TLink* firstLink = (TLink*)(TLink::Untag(afterLink->m_nextNode) + m_linkOffset);
        ASSERT(firstLink != beforeLink);
        TLink* lastLink = beforeLink->m_prevLink;
        uintptr_t firstNode = afterLink->m_nextNode;
        uintptr_t lastNextNode = lastLink->m_nextNode;
        ASSERT(firstNode);
        ASSERT(lastNextNode);

        TLink* ref = existingNode ? GetLink(existingNode) : &m_terminator;
        TLink* prevLink;
        TLink* nextLink;
        uintptr_t nextNode;
        switch (linkType) {
            case LIST_LINK_AFTER:
                prevLink = ref;
                nextNode = ref->m_nextNode;
                nextLink = (TLink*)(TLink::Untag(nextNode) + m_linkOffset);
                break;
            case LIST_LINK_BEFORE:
                prevLink = ref->m_prevLink;
                nextNode = prevLink->m_nextNode;
                nextLink = ref;
                break;
            default:
                ASSERT_SWITCH_UNREACHED(linkType);
        }
        firstLink->m_prevLink = prevLink;
        lastLink->m_nextNode = nextNode;
        nextLink->m_prevLink = lastLink;
        prevLink->m_nextNode = firstNode;
        afterLink->m_nextNode = lastNextNode;
        beforeLink->m_prevLink = afterLink;
    }

private:
    void ResetTerminator() {
        m_terminator.m_prevLink = &m_terminator;
        // "| 1" rather than "+ 1": an uninitialised (odd) offset still reads as the end.
        m_terminator.m_nextNode = ((uintptr_t)&m_terminator - m_linkOffset) | 1;
    }

    unsigned m_linkOffset;
    TLink m_terminator;
};

// A list that knows its element's link member from its type:
//     LIST_DECLARE(CFoo, m_link) s_foos;
template <class T, TLink T::*LINK>
class TListDecl : public TList<T> {
public:
    TListDecl() : TList<T>(LINK) {}
    TListDecl(const TListDecl&) : TListDecl() {}
    TListDecl& operator=(const TListDecl&) = delete;
};
#define LIST_DECLARE(T, link) TListDecl<T, &T::link>

// A ring of members that share one owner pointer; a lone member points to itself.
class COwnerRing {
public:
    COwnerRing() : m_prev(this), m_next(this), m_owner(nullptr) {}
    COwnerRing(const COwnerRing&) = delete;
    COwnerRing& operator=(const COwnerRing&) = delete;
    ~COwnerRing() { Leave(); }

    void* Owner() const { return m_owner; }
    bool IsLone() const { return m_next == this; }
    COwnerRing* Next() const { return m_next; }

    // A lone member joins this ring and takes the ring's owner.
    void Join(COwnerRing* member) {
        ASSERT(member->IsLone());
        member->m_prev = this;
        member->m_next = m_next;
        m_next->m_prev = member;
        m_next = member;
        member->m_owner = m_owner;
    }
    // This member leaves its ring and becomes lone, with a null owner.
    void Leave() {
        m_prev->m_next = m_next;
        m_next->m_prev = m_prev;
        m_prev = m_next = this;
        m_owner = nullptr;
    }
    void SetOwner(void* owner) {
        COwnerRing* member = this;
        do {
            member->m_owner = owner;
            member = member->m_next;
        } while (member != this);
    }
    // Every member becomes lone with a null owner.
    void Dissolve() {
        while (!IsLone())
            m_next->Leave();
        m_owner = nullptr;
    }

private:
    COwnerRing* m_prev;
    COwnerRing* m_next;
    void* m_owner;
};

#if !defined(_WIN64)
static_assert(sizeof(TLink) == 8);
static_assert(sizeof(TList<TLink>) == 12);
static_assert(sizeof(COwnerRing) == 12);
#endif
