/*
 * Finds the items whose boxes a segment may meet, without testing every item in turn. insert
 * quantizes an item's box and picks its place from the integer centre, remove closes the gap it
 * leaves, and refresh carries boxes and size classes up to the root after a change. query walks
 * down, clipping the segment to the boxes it enters, and leaves the exact test to the callback.
 * Items belong to the caller; inner nodes come from the free list first and are allocated only
 * when it is empty.
 */
#include <cmath>
#include <cstring>

#include "external/src/tonal/src/tonal_geometry.h"
#include "external/src/tonal/src/tonal_memory.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_geometry_tree"

// The tree is a crit-bit trie over the quantized centres: an inner node splits
// at the most significant bit in which the centres below it differ (the lower
// axis first on a tie), provided that bit is larger than the items' size
// classes. Items that no such bit separates hang in a list under the node, or
// under a holder node (one child, no split) when that node is an item. Boxes
// are unions of everything below, so a query stays exact whatever the shape.

namespace tonal {

namespace {

// Shares the flags word with GeoNodeFlags, so it must stay clear of the bits used there.
constexpr uint32_t kHolder = 0x200;  // an inner node with one child and no split
constexpr double kUnits = 1073741824.0;  // 2^30

// The chain through the blocks is separate from the node's own links, so the destructor finds a
// block whether its node is in use or free.
struct OwnedNode {
    OwnedNode* next;
    GeoNode node;
};

int32_t Axis(const GeoNode* n) {
    return int32_t(n->flags & GEO_NODE_AXIS_MASK);
}

bool IsLeaf(const GeoNode* n) {
    return n->flags & GEO_NODE_LEAF;
}

// Higher is more significant; a holder ranks below every split.
int32_t Rank(int32_t bit, int32_t axis) {
    // A higher bit outweighs any axis: bit 5 gives 17, 16, 15 for x, y, z, and bit 4 starts at 14.
    // The lowest split ranks 0, which leaves -1 for holders.
    return bit * 3 + (2 - axis);
}

int32_t RankOf(const GeoNode* n) {
    return (n->flags & kHolder) ? -1 : Rank(int32_t(n->splitBit), Axis(n));
}

bool Above(const GeoNode* item, const GeoNode* inner) {
    return (item->centre[Axis(inner)] >> inner->splitBit) & 1;
}

// The most significant differing bit of two centres; false when they are equal.
bool Crit(const uint32_t a[3], const uint32_t b[3], int32_t* bit, int32_t* axis) {
    // The strict comparison below keeps the earlier axis on a tie, in line with Rank. For 12 and
    // 10 the XOR is 6, so the bit is 2. Equal centres leave the axis unwritten, so it may be used
    // only after a true answer.
    int32_t best = -1;
    for (int32_t i = 0; i < 3; ++i) {
        uint32_t x = a[i] ^ b[i];
        if (!x)
            continue;
        int32_t high = 31 - __builtin_clz(x);
        if (high > best) {
            best = high;
            *axis = i;
        }
    }
    *bit = best;
    return best >= 0;
}

uint32_t ToUnits(double value) {
    double v = std::floor(value + 0.5);
    return v <= 0.0 ? 0u : v >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(v);
}

// While `empty` is set the old contents of `into` are ignored, so callers need not prepare the box
// and a refreshed one can shrink as well as grow.
void Union(float into[6], const float box[6], bool* empty) {
    for (int32_t a = 0; a < 3; ++a) {
        if (*empty || box[2 * a] < into[2 * a])
            into[2 * a] = box[2 * a];
        if (*empty || box[2 * a + 1] > into[2 * a + 1])
            into[2 * a + 1] = box[2 * a + 1];
    }
    *empty = false;
}

void Append(GeoNode** list, GeoNode* item) {
    item->listNext = nullptr;
    while (*list)
        list = &(*list)->listNext;
    *list = item;
}

// Clips the segment to the box plane by plane; false when nothing is left inside.
bool Clip(const float box[6], float s[3], float e[3]) {
    for (int32_t plane = 0; plane < 6; ++plane) {
        const int32_t axis = plane / 2;
        const bool isMax = plane & 1;
        const float v = box[plane];
        const bool sOut = isMax ? s[axis] > v : s[axis] < v;
        const bool eOut = isMax ? e[axis] > v : e[axis] < v;
        if (sOut && eOut)
            return false;
        // Exactly one end is outside, so the two differ on this axis and the division is sound.
        // From -1 to 3 against a minimum of 0, t is 0.25.
        if (sOut || eOut) {
            float* p = sOut ? s : e;
            const float* q = sOut ? e : s;
            const float t = (v - p[axis]) / (q[axis] - p[axis]);
            for (int32_t i = 0; i < 3; ++i)
                p[i] += t * (q[i] - p[i]);
            // Set exactly, because the interpolated value may round to just outside the plane.
            p[axis] = v;
        }
    }
    return true;
}

}  // namespace

GeoTree::GeoTree(const float origin[3], float scale) : scale_(scale) {
    memcpy(origin_, origin, sizeof(origin_));
}

// Frees only what takeFree allocated. Items and lent nodes live in their owners' memory and are
// not touched.
GeoTree::~GeoTree() {
    for (auto* block = static_cast<OwnedNode*>(owned_); block;) {
        OwnedNode* next = block->next;
        TONAL_FREE(block);
        block = next;
    }
}

// The world size spans 2^30 units and the origin sits in the middle: with a scale of 1/1000, -1000
// becomes 0, 0 becomes 2^30 and 1000 becomes 2^31. Only the centre and size class are rounded; the
// box keeps its floats.
void GeoTree::quantize(GeoNode* item) const {
    double largest = 0.0;
    for (int32_t a = 0; a < 3; ++a) {
        const double centre = (double(item->box[2 * a]) + item->box[2 * a + 1]) * 0.5;
        item->centre[a] = ToUnits((centre - origin_[a]) * scale_ * kUnits + kUnits);
        const double extent = double(item->box[2 * a + 1]) - item->box[2 * a];
        largest = extent > largest ? extent : largest;
    }
    uint32_t units = ToUnits(scale_ * largest * kUnits);
    // The largest power of two not above the extent: 5 units give class 4. Zero is kept apart
    // because __builtin_clz is undefined for it.
    item->sizeClass = units ? 1u << (31 - __builtin_clz(units)) : 0u;
}

// listNext becomes the free list's link, so the node must already be out of the tree and its own
// list taken from it.
void GeoTree::giveFree(GeoNode* node) {
    node->flags = (node->flags & (GEO_NODE_HANDED | GEO_NODE_OWNED)) | GEO_NODE_FREE;
    node->listNext = free_;
    free_ = node;
}

// Hands out a cleared node, keeping only the owner and the flags that say where its memory comes
// from. Null means that the allocation failed; insert then falls back to the loose list.
GeoNode* GeoTree::takeFree() {
    GeoNode* node = free_;
    if (node) {
        free_ = node->listNext;
    } else {
        auto* block = static_cast<OwnedNode*>(TONAL_CALLOC(sizeof(OwnedNode)));
        if (!block)
            return nullptr;
        block->next = static_cast<OwnedNode*>(owned_);
        owned_ = block;
        node = &block->node;
        node->flags = GEO_NODE_OWNED;
    }
    const uint32_t keep = node->flags & (GEO_NODE_HANDED | GEO_NODE_OWNED);
    void* owner = node->owner;
    memset(node, 0, sizeof(*node));
    node->flags = keep | GEO_NODE_INSERTED;
    node->owner = owner;
    return node;
}

// Works from the given node up to the root, so what lies below it must already be right. Leaves
// are passed over because their box is the item's own.
void GeoTree::refresh(GeoNode* node) {
    for (GeoNode* n = node; n; n = n->parent) {
        if (!IsLeaf(n)) {
            bool empty = true;
            uint32_t size = 0;
            for (GeoNode* child : n->children) {
                if (child) {
                    Union(n->box, child->box, &empty);
                    size = child->sizeClass > size ? child->sizeClass : size;
                }
            }
            for (GeoNode* l = n->list; l; l = l->listNext) {
                Union(n->box, l->box, &empty);
                size = l->sizeClass > size ? l->sizeClass : size;
            }
            n->sizeClass = size;
        }
        n->flags |= GEO_NODE_BOX_VALID;
    }
}

// Puts `node` where `at` was under at's parent.
void GeoTree::place(GeoNode* node, GeoNode* at) {
    // `at` keeps its old parent pointer, and that pointer is what finds the slot. Callers hanging
    // `at` under the new node must therefore change its parent only after this call.
    GeoNode* parent = at->parent;
    node->parent = parent;
    if (!parent)
        root = node;
    else
        parent->children[parent->children[0] == at ? 0 : 1] = node;
}

void GeoTree::insert(GeoNode* item) {
    if (item->flags & GEO_NODE_INSERTED)
        remove(item);
    quantize(item);
    item->flags = (item->flags & ~(GEO_NODE_IN_LIST | GEO_NODE_FREE | GEO_NODE_AXIS_MASK)) | GEO_NODE_LEAF |
                  GEO_NODE_INSERTED;
    item->parent = item->children[0] = item->children[1] = item->list = item->listNext = nullptr;
    if (!root) {
        root = item;
        refresh(item);
        return;
    }
    // First descent, to some leaf along the item's own bits. Comparing with that one leaf yields
    // the bit at which the item leaves the existing structure.
    GeoNode* nearest = root;
    while (!IsLeaf(nearest))
        nearest = nearest->children[(nearest->flags & kHolder) || Above(item, nearest) ? 0 : 1];
    int32_t bit = 0, axis = 0;
    const bool differ = Crit(item->centre, nearest->centre, &bit, &axis);
    // Second descent, to where that bit belongs by rank. With point items at x = 8 and 12 the root
    // splits at bit 2. A new 9 reaches 8, differs in bit 0 and splits below the root; a new 1 also
    // reaches 8 but differs in bit 3, so its split goes above the root. Equal centres stay at the
    // root.
    GeoNode* at = root;
    if (differ)
        while (!IsLeaf(at) && RankOf(at) > Rank(bit, axis))
            at = at->children[(at->flags & kHolder) || Above(item, at) ? 0 : 1];
    const uint32_t split = differ ? 1u << bit : 0u;

    // An item as large as the split would reach across both halves. At bit 4 the split is 16
    // units: class 8 may still be separated, class 16 goes into a list.
    if (!differ || split <= item->sizeClass || split <= at->sizeClass) {
        // Kept in a list: under an inner node, or under a holder put above an item.
        GeoNode* holder = at;
        // A leaf cannot carry the list itself: refresh leaves its box alone, so the boxes above
        // would not cover the listed items.
        if (IsLeaf(at)) {
            holder = takeFree();
            if (!holder)
                return insertLoose(item);
            holder->flags |= kHolder;
            memcpy(holder->centre, at->centre, sizeof(holder->centre));
            place(holder, at);
            holder->children[0] = at;
            at->parent = holder;
        }
        item->flags |= GEO_NODE_IN_LIST;
        item->parent = holder;
        Append(&holder->list, item);
        refresh(holder);
        return;
    }

    GeoNode* inner = takeFree();
    if (!inner)
        return insertLoose(item);
    inner->flags |= uint32_t(axis);
    inner->splitBit = uint32_t(bit);
    memcpy(inner->centre, item->centre, sizeof(inner->centre));
    place(inner, at);
    const bool above = (item->centre[axis] >> bit) & 1;
    // A set bit belongs in child 0, the same side that Above picks on the way down.
    inner->children[0] = above ? item : at;
    inner->children[1] = above ? at : item;
    item->parent = at->parent = inner;
    refresh(item);
}

// Without room for an inner node the item still counts: it is tried by every query.
void GeoTree::insertLoose(GeoNode* item) {
    // IN_LIST together with a null parent is how remove knows to look in loose_.
    item->flags |= GEO_NODE_IN_LIST;
    item->parent = nullptr;
    Append(&loose_, item);
}

void GeoTree::reinsertList(GeoNode* list) {
    while (list) {
        // Read before insert, which clears the link.
        GeoNode* next = list->listNext;
        list->flags &= ~(GEO_NODE_INSERTED | GEO_NODE_IN_LIST);  // their list is gone already
        insert(list);
        list = next;
    }
}

// Takes a child out and dissolves the node above it. The sibling moves up into the parent's place,
// or an emptied holder is detached in turn. The parent's listed items lose their home with it, so
// they are inserted afresh at the end, when the freed node can already be used again.
void GeoTree::detach(GeoNode* node) {
    GeoNode* parent = node->parent;
    node->parent = nullptr;
    if (!parent) {
        root = nullptr;
        return;
    }
    const int32_t index = parent->children[0] == node ? 0 : 1;
    parent->children[index] = nullptr;
    GeoNode* other = parent->children[1 - index];
    GeoNode* pending = parent->list;
    parent->list = nullptr;
    if (other) {
        place(other, parent);
        refresh(other);
    } else {
        detach(parent);  // an emptied holder goes too
    }
    giveFree(parent);
    reinsertList(pending);
}

void GeoTree::remove(GeoNode* item) {
    // Makes remove harmless for an item that is in no tree, which callers rely on.
    if (!(item->flags & GEO_NODE_INSERTED))
        return;
    if (item->flags & GEO_NODE_IN_LIST) {
        GeoNode** list = item->parent ? &item->parent->list : &loose_;
        while (*list != item)
            list = &(*list)->listNext;
        *list = item->listNext;
        GeoNode* owner = item->parent;
        if (owner && (owner->flags & kHolder) && !owner->list) {
            // A holder with nothing left to hold gives its place back to its item.
            GeoNode* held = owner->children[0];
            place(held, owner);
            giveFree(owner);
            refresh(held);
        } else if (owner) {
            // Without the item the boxes and size classes above may shrink.
            refresh(owner);
        }
    } else {
        detach(item);
    }
    item->parent = item->listNext = nullptr;
    item->flags &= ~(GEO_NODE_INSERTED | GEO_NODE_IN_LIST);
}

void GeoTree::move(GeoNode* item) {
    if (!(item->flags & GEO_NODE_INSERTED))
        return insert(item);
    // Quantized on a copy, because the item's old centre is still needed for the comparison below.
    GeoNode moved = *item;
    quantize(&moved);
    bool sameCell = moved.sizeClass == item->sizeClass;
    // Splits above a tree item are larger than its size class, so lower bits did not decide its
    // place. Class 8 gives a shift of 4: moving from 100 to 111 stays in cell 6, while 112 is cell
    // 7 and needs a new place. Class 0 must match exactly.
    const int32_t shift = item->sizeClass ? 32 - __builtin_clz(item->sizeClass) : 0;
    for (int32_t a = 0; a < 3 && sameCell; ++a)
        sameCell = shift >= 32 || moved.centre[a] >> shift == item->centre[a] >> shift;
    if (sameCell) {
        memcpy(item->centre, moved.centre, sizeof(item->centre));
        // The place holds but the caller has changed the box, so the unions above still need
        // renewing.
        refresh(item->parent ? item->parent : item);
        return;
    }
    remove(item);
    insert(item);
}

void GeoTree::boxOfEverything(float box[6]) const {
    bool empty = true;
    if (root)
        Union(box, root->box, &empty);
    // Loose items are under no node, so the root's box does not include them.
    for (GeoNode* l = loose_; l; l = l->listNext)
        Union(box, l->box, &empty);
    if (empty)
        memset(box, 0, 6 * sizeof(float));
}

int GeoTree::walk(GeoNode* node, float start[3], float end[3], GeoQueryFn callback, void* data) {
    // Listed items get the segment as it arrived, not clipped to their own boxes, so the callback
    // must decide alone whether it meets them.
    for (GeoNode* l = node->list; l; l = l->listNext)
        if (!callback(l, start, end, data))
            return 0;
    float s[3], e[3];
    memcpy(s, start, sizeof(s));
    memcpy(e, end, sizeof(e));
    // Missing the box is not a stop: 1 lets the walk go on to the sibling. The clipping was done
    // on copies, so it does not shorten the segment for others.
    if (!Clip(node->box, s, e))
        return 1;
    if (IsLeaf(node))
        return callback(node, s, e, data) ? 1 : 0;
    for (GeoNode* child : node->children)
        if (child && !walk(child, s, e, callback, data))
            return 0;
    return 1;
}

// Loose items come first, outside any box test. An empty tree counts as a query that ran to its
// end, and a 0 from walk passes the callback's stop straight up.
int GeoTree::query(const float start[3], const float end[3], GeoQueryFn callback, void* data) {
    float s[3], e[3];
    memcpy(s, start, sizeof(s));
    memcpy(e, end, sizeof(e));
    for (GeoNode* l = loose_; l; l = l->listNext)
        if (!callback(l, s, e, data))
            return 0;
    return root ? walk(root, s, e, callback, data) : 1;
}

}  // namespace tonal
