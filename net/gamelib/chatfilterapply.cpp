// The chat filter: folds a text, walks the word tree from every word start
// and inner character at once, and masks matched words with '-'.
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "net/gamelib/chatfilter.h"
#include "net/gamelib/gmname.h"

namespace {

// A cursor takes one character per step. Words have at most 16 characters, so it fails by its 17th
// step, and that failing step is where its match is masked. With 17 slots used in turn, a slot is
// only taken again afterwards; with 16, a word of full length would lose its cursor before it was
// masked.
const unsigned CURSORS = CHAT_FILTER_MAX_DEPTH + 1;
const unsigned NONE = ~0u;

// Half-width katakana U+FF66-U+FF9F as offsets from U+3041.
const uint8_t s_halfWidthKana[58] = {
    81, 0,  2,  4,  6,  8,  66, 68, 70, 34, 91, 1,  3,  5,  7,  9,  10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34,
    37, 39, 41, 42, 43, 44, 45, 46, 49, 52, 55, 58, 61, 62, 63, 64, 65, 67, 69, 71, 72, 73, 74, 75, 76, 78, 82, 90, 91,
};

// Maps one character to one character, so an index into the folded text is also an index into the
// original. Full-width forms must come first because the later tests still have to see their
// result: U+FF21 becomes 'A' and then 'a', U+FF01 becomes '!' and then a space.
wchar_t Fold(wchar_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E)
        c = (wchar_t)(c - 0xFEE0);
    if (c >= L'A' && c <= L'Z')
        return (wchar_t)(c + 32);
    if ((c >= 0x20 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0xBF))
        return L' ';
    if (c <= 0xFF)
        return c;
    if ((c >= 0x3000 && c <= 0x301F) || (c >= 0x2010 && c <= 0x2670) || (c >= 0xFF61 && c <= 0xFF65))
        return L' ';
    if (c >= 0x30A1 && c <= 0x30F6)
        return (wchar_t)(c - 0x60);
    if (c >= 0xFF66 && c <= 0xFF9F)
        return (wchar_t)(0x3041 + s_halfWidthKana[c - 0xFF66]);
    return c;
}

// The tree, built once from the word list: the root's children first.
class CFilterTree {
public:
    CFilterTree() {
        unsigned count;
        const ChatFilterWord* words = ChatFilterGetWords(&count);
        std::vector<const ChatFilterWord*> all;
        for (unsigned i = 0; i < count; ++i)
            all.push_back(&words[i]);
        m_rootCount = Build(all, 0);
    }
    const ChatFilterNode* Nodes() const { return m_nodes.data(); }
    unsigned RootCount() const { return m_rootCount; }

private:
    // Lays out the children at depth of the given words breadth-first: the
    // children of one node stay consecutive and sorted.
    unsigned Build(std::vector<const ChatFilterWord*> words, unsigned depth) {
        // Sorting puts equal characters side by side for the grouping below and gives siblings the
        // order that FindChild's binary search needs.
        std::sort(words.begin(), words.end(), [depth](const ChatFilterWord* a, const ChatFilterWord* b) {
            return a->word[depth] < b->word[depth];
        });
        struct Group {
            // An index, not a pointer, because m_nodes may reallocate as it grows.
            unsigned node;
            std::vector<const ChatFilterWord*> longer;
        };
        std::vector<Group> groups;
        for (const ChatFilterWord* w : words) {
            const wchar_t c = w->word[depth];
            ASSERT(c && depth < CHAT_FILTER_MAX_DEPTH);
            if (groups.empty() || m_nodes[groups.back().node].character != c) {
                ChatFilterNode node = {};
                node.character = c;
                m_nodes.push_back(node);
                groups.push_back({(unsigned)m_nodes.size() - 1, {}});
            }
            ChatFilterNode& node = m_nodes[groups.back().node];
            // A word that ends here leaves its actions in the node, while longer words with the
            // same prefix go on to the next level. One node can therefore both end a word and have
            // children.
            if (!w->word[depth + 1])
                memcpy(node.action, w->action, sizeof(node.action));
            else
                groups.back().longer.push_back(w);
        }
        for (Group& g : groups) {
            if (g.longer.empty())
                continue;
            // The recursive call appends its own whole level first, so the children start at the
            // current size. It must wait until this level is complete, or grandchildren would land
            // between siblings. Indexes are stored in 16 bits, which bounds the size of the tree.
            const unsigned firstChild = (unsigned)m_nodes.size();
            const unsigned childCount = Build(g.longer, depth + 1);
            m_nodes[g.node].firstChild = (uint16_t)firstChild;
            m_nodes[g.node].childCount = (uint16_t)childCount;
        }
        return (unsigned)groups.size();
    }

    std::vector<ChatFilterNode> m_nodes;
    unsigned m_rootCount = 0;
};

const CFilterTree& Tree() {
    static const CFilterTree s_tree;
    return s_tree;
}

// One attempt to match a word from a given start. first and count delimit the nodes that may come
// next, end is one past the longest match accepted so far, and a start of NONE marks a free slot.
struct Cursor {
    unsigned start = NONE;
    unsigned end = NONE;
    unsigned first = 0;
    unsigned count = 0;
    bool wordStart = false;
};

const ChatFilterNode* FindChild(const ChatFilterNode* nodes, unsigned first, unsigned count, wchar_t c) {
    unsigned lo = first, hi = first + count;
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (nodes[mid].character == c)
            return &nodes[mid];
        if (nodes[mid].character < c)
            lo = mid + 1;
        else
            hi = mid;
    }
    return nullptr;
}

}  // namespace

void ChatFilterApply(wchar_t text[], int level) {
    ASSERT(text);
    ASSERT_TEXT(level >= 0, "filterLevelIndex < marrsize(FilterRec, level)");
    if (level < 1 || level > (int)CHAT_FILTER_LEVELS)
        return;
    const unsigned column = (unsigned)level - 1;
    const unsigned length = (unsigned)wcslen(text);
    std::vector<wchar_t> folded(length + 1);
    for (unsigned i = 0; i < length; ++i)
        folded[i] = Fold(text[i]);
    folded[length] = 0;

    const CFilterTree& tree = Tree();
    const ChatFilterNode* nodes = tree.Nodes();
    Cursor cursors[CURSORS];
    unsigned nextCursor = 0;
    bool atWordStart = true;
    // pos runs onto the terminator on purpose: its 0 matches no node, so the remaining cursors
    // fail there and mask what they have accepted.
    for (unsigned pos = 0; pos <= length; ++pos) {
        const wchar_t c = folded[pos];
        // Spaces do not reach the cursors, which therefore carry on across them; the action at the
        // end of a match decides whether it may contain any.
        if (c == L' ') {
            atWordStart = true;
            continue;
        }
        Cursor& fresh = cursors[nextCursor];
        nextCursor = (nextCursor + 1) % CURSORS;
        fresh = Cursor();
        fresh.start = pos;
        fresh.count = tree.RootCount();
        fresh.wordStart = atWordStart;
        atWordStart = false;

        for (Cursor& cur : cursors) {
            if (cur.start == NONE)
                continue;
            const ChatFilterNode* node = c ? FindChild(nodes, cur.first, cur.count, c) : nullptr;
            if (node) {
                cur.first = node->firstChild;
                cur.count = node->childCount;
                bool unbroken = true;
                for (unsigned k = cur.start; k < pos; ++k)
                    unbroken = unbroken && folded[k] != L' ';
                const wchar_t after = folded[pos + 1 <= length ? pos + 1 : length];
                bool accept = false;
                // For "crap", level 2 asks for a whole word and leaves "craps" alone; level 3 asks
                // only for a word start and gives "----s". "scrap" passes at both.
                switch (node->action[column]) {
                    case CHAT_FILTER_END:
                        accept = unbroken;
                        break;
                    case CHAT_FILTER_END_SPACED:
                        accept = true;
                        break;
                    case CHAT_FILTER_END_WORD_START:
                        accept = unbroken && cur.wordStart;
                        break;
                    case CHAT_FILTER_END_WHOLE_WORD:
                        accept = unbroken && cur.wordStart && (pos == length || after == L' ' || !after);
                        break;
                    default:
                        break;
                }
                if (accept)
                    cur.end = pos + 1;
                continue;
            }
            // Masking waits until the cursor fails, so that the longest accepted match counts. It
            // changes text alone, and folded stays whole for overlapping cursors. Separators are
            // kept: "s.h.i.t" at level 2 becomes "-.-.-.-".
            if (cur.end != NONE)
                for (unsigned k = cur.start; k < cur.end; ++k)
                    if (folded[k] != L' ')
                        text[k] = L'-';
            cur = Cursor();
        }
    }
}
