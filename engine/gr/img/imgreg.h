// Self-registering routine registries.
//
// Each per-format routine is a node: its routines as virtual operations, its
// key fields, then a THashLink. A node links itself into its operation's
// registry while globals initialise and unlinks itself at exit, so at run
// time every registry is a read-only table that any thread searches without a
// lock. A lookup returns null for a missing key; the operation asserts with
// its own text (IMG_REG_GET does both).
//
// Declaring a registry and its nodes:
//
//     class CImgFlipNode : public CStaticNode, public TImgNodeKey<3> {
//     public:
//         CImgFlipNode(unsigned kind, unsigned h, unsigned v);  // registers
//         virtual void Flip(...) const = 0;
//         THashLink m_link;
//     };
//     unsigned ImgFlipHash(const unsigned key[3]);
//     using CImgFlipRegistry = TImgRegistry<CImgFlipNode, 3, ImgFlipHash>;
//     CImgFlipRegistry& ImgFlipRegistry();   // IMG_REG_DEFINE in one unit
//     CImgFlipNode::CImgFlipNode(unsigned kind, unsigned h, unsigned v) {
//         ImgFlipRegistry().Register(this, {{kind, h, v}});
//     }
//
// Each routine is then a derived class overriding Flip, with one static
// instance per key. Lookups read the table and the accessor's guard only.
//
// Static-initialisation order across units is unspecified, so a registry is
// built on first use, by its first node's registration. Its destructor is
// therefore queued before any of its nodes' and runs after all of them.
//
// Static libraries drop object files nothing references, and with them their
// nodes. A unit that holds nodes of a registry defined in another unit marks
// itself with IMG_REG_UNIT(name), and the unit that defines the registry
// names it with IMG_REG_NEEDS_UNIT(name): the reference pulls the unit in
// whenever the registry is linked.
#pragma once

#include <cstdint>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/hash.h"

// Base of every node. Operations add their routines as pure virtual
// operations; calling one before the derived class is complete is fatal.
class CStaticNode {
public:
    CStaticNode() = default;
    CStaticNode(const CStaticNode&) = delete;
    CStaticNode& operator=(const CStaticNode&) = delete;

protected:
    ~CStaticNode() = default;
};

// The key fields of a node, each an unsigned 32-bit value.
template <unsigned KEYS>
struct TImgNodeKey {
    unsigned m_field[KEYS];

    bool operator==(const TImgNodeKey& other) const {
        for (unsigned i = 0; i < KEYS; ++i) {
            if (m_field[i] != other.m_field[i])
                return false;
        }
        return true;
    }
};

template <class NODE, unsigned KEYS, unsigned (*HASH)(const unsigned key[KEYS])>
class TImgRegistry {
public:
    using Key = TImgNodeKey<KEYS>;

    TImgRegistry() = default;
    TImgRegistry(const TImgRegistry&) = delete;
    TImgRegistry& operator=(const TImgRegistry&) = delete;

    // The node constructor's work: store the key and link the node. The
    // node's links unlink themselves when it is destroyed at exit.
    NODE* Register(NODE* node, const Key& key) {
        ASSERT(!((uintptr_t)node & 3));
        // Node classes are abstract, so the link's offset is taken from the
        // first real node rather than from the type.
        unsigned linkOffset = (unsigned)((uintptr_t)&node->m_link - (uintptr_t)node);
        if (!m_table.SlotCount())
            m_table.Init(linkOffset, HASH_DEFAULT_SLOTS);
        ASSERT(m_table.GetLink(node) == &node->m_link);
        static_cast<Key&>(*node) = key;
        m_table.Insert(node, HASH(key.m_field));
        return node;
    }

    // Null when no node has that key (or the registry has no nodes at all).
    const NODE* Find(const Key& key) const {
        if (!m_table.SlotCount())
            return nullptr;
        return m_table.Find(key, HASH(key.m_field));
    }

    // For start-up checks and tests: every node is registered once.
    unsigned Count() const {
        unsigned count = 0;
        for (const NODE* node = m_table.Head(); node; node = m_table.Next(node))
            ++count;
        return count;
    }
    unsigned SlotCount() const { return m_table.SlotCount(); }

private:
    THashTable<NODE, Key> m_table;
};

// Defines the accessor of a registry: built by its first caller, which is the
// first node's registration during static initialisation.
#define IMG_REG_DEFINE(Registry, accessor) \
    Registry& accessor() {                 \
        static Registry s_registry;        \
        return s_registry;                 \
    }

// Looks a key up; a missing routine is fatal with the operation's text.
#define IMG_REG_GET(registry, key, text)               \
    ([&] {                                             \
        const auto* imgRegNode = (registry).Find(key); \
        ASSERT_TEXT(imgRegNode, text);                 \
        return imgRegNode;                             \
    }())

#define IMG_REG_UNIT(name) extern const int g_imgRegUnit_##name = 0
#define IMG_REG_NEEDS_UNIT(name)                 \
    extern const int g_imgRegUnit_##name;        \
    [[gnu::used]] static const int* const s_imgRegNeeds_##name = &g_imgRegUnit_##name
