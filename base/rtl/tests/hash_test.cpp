/*
 * Pins the hash functions to fixed answers, checks Crc32 against a bit-by-bit version, and then
 * tests THashTable built on those hashes. The table is intrusive: an element carries a THashLink
 * that places it in one slot chain and in one full list, and the table never owns the element.
 * Lookup goes through the slot chain, while Head and Next walk the full list in insertion order.
 * Elements must therefore stay at their address while linked, which is why the vectors here are
 * filled before the first Insert.
 */
#include "base/rtl/hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The base class is the key and the link is a member, so one object serves as element, and its
// base type alone is enough for a lookup.
struct Item : THashKeyVal<unsigned> {
    explicit Item(unsigned key = 0) : THashKeyVal<unsigned>(key) {}
    THashLink m_link;
};
using ItemTable = HASHTABLE_DECLARE(Item, THashKeyVal<unsigned>, m_link);

// The hash equals the key value, which lets a test choose the slot an element falls into.
struct IdItem : THashKeyIdent {
    explicit IdItem(unsigned key = 0) : THashKeyIdent(key) {}
    THashLink m_link;
};

struct StrItem : THashKeyStr {
    explicit StrItem(const wchar_t str[]) { SetStringCopy(str); }
    THashLink m_link;
};

struct BigItem : THashKeyVal<uint64_t> {
    explicit BigItem(uint64_t key) : THashKeyVal<uint64_t>(key) {}
    THashLink m_link;
};

// Follows the full list rather than the slots, so the result shows insertion or Reorder order
// whatever the slot count is.
template <class TABLE>
std::vector<unsigned> Keys(const TABLE& table) {
    std::vector<unsigned> keys;
    for (auto* n = table.Head(); n; n = table.Next(n))
        keys.push_back((unsigned)n->GetValue());
    return keys;
}

using U = std::vector<unsigned>;

// CRC-32 one bit at a time, to check the eight-byte path against.
unsigned BitwiseCrc(unsigned crc, const unsigned char* p, unsigned n) {
    // Inverting on entry undoes the inversion on exit, so a returned CRC can be passed back in to
    // continue over more bytes. A start of 0 becomes 0xFFFFFFFF.
    crc = ~crc;
    while (n--) {
        // The low bit goes first: each of the eight steps shifts right and applies the reflected
        // polynomial when the bit shifted out was 1.
        crc ^= *p++;
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

}  // namespace

TEST(Hash, HashDataKnownAnswers) {
    struct Case {
        const char* bytes;
        unsigned count;
        unsigned hash;
    } cases[] = {
        {"", 0, 0x325D1EAE}, {"\0", 1, 0x2AD12A4D}, {"a", 1, 0xD9E4AEB5}, {"abc", 3, 0x6F115F55},
        {"123456789", 9, 0x6F38E65F},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HashData(c.bytes, c.count), c.hash) << c.bytes;
    // A null pointer is accepted when the count is 0 and gives the same hash as the empty string.
    EXPECT_EQ(HashData(nullptr, 0), 0x325D1EAEu);
    unsigned char all[256];
    for (int i = 0; i < 256; ++i)
        all[i] = (unsigned char)i;
    EXPECT_EQ(HashData(all, 256), 0xE07A4DF7u);  // pins every entry of the byte table
    EXPECT_EQ(HashDword(0x12345678), 0x99C29431u);
    // A dword is hashed as its four bytes from the lowest up: 0x12345678 enters as 78 56 34 12.
    EXPECT_EQ(HashDword(0x12345678), HashData("\x78\x56\x34\x12", 4));
    EXPECT_EQ(HashQword(0x0123456789ABCDEFull), 0xDFE5F20Au);
}

TEST(Hash, StrHashKnownAnswers) {
    struct Case {
        const wchar_t* str;
        // The hashI value is the plain hash of the text with a-z raised to capitals, so all three
        // spellings of hello share 0xBB2A356E, which is also StrHash of HELLO.
        unsigned hash, hashI;
    } cases[] = {
        {L"", 0x325D1EAE, 0x325D1EAE},
        {L"a", 0x5B02395F, 0x5B0236BF},
        {L"Hello", 0xBB2AF7AE, 0xBB2A356E},
        {L"hello", 0xBB28AECE, 0xBB2A356E},
        {L"HELLO", 0xBB2A356E, 0xBB2A356E},
        {L"Qm.dat", 0xC2093821, 0xC2F6F721},
        {L"\u00e9t\u00e9", 0x5340192A, 0x53401E0A},  // only a-z fold
        {L"\u00c9T\u00c9", 0x534007CA, 0x534007CA},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrHash(c.str), c.hash);
        EXPECT_EQ(StrHashI(c.str), c.hashI);
    }
    // The second argument limits the characters read: 3 hashes only Hel, and 0 gives the hash of
    // empty text.
    EXPECT_EQ(StrHash(L"Hello", 3), 0x54F20CBCu);
    EXPECT_EQ(StrHash(L"Hello", 3), StrHash(L"Hel"));
    EXPECT_EQ(StrHash(L"Hello", 0), 0x325D1EAEu);
    // Narrow text: the same for ASCII; bytes from 0x80 enter as negative values.
    EXPECT_EQ(StrHash("Hello"), 0xBB2AF7AEu);
    EXPECT_EQ(StrHashI("Hello"), 0xBB2A356Eu);
    // As a signed char 0xE9 is -23 and not 233, so the result differs from the 0x5340192A of the
    // same letters in wide text.
    EXPECT_EQ(StrHash("\xe9t\xe9"), 0x9E53A12Au);
}

TEST(Hash, Crc32KnownAnswers) {
    EXPECT_EQ(Crc32(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32(0, "The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
    EXPECT_EQ(Crc32(0, nullptr, 0), 0u);
    // With no bytes to add, the starting value comes back unchanged, whatever the pointer is.
    EXPECT_EQ(Crc32(0x12345678, "x", 0), 0x12345678u);
    // Chaining at every split gives the CRC of the whole.
    for (unsigned split = 0; split <= 9; ++split)
        EXPECT_EQ(Crc32(Crc32(0, "123456789", split), "123456789" + split, 9 - split), 0xCBF43926u) << split;
}

TEST(Hash, Crc32EightBytePathMatchesBytewise) {
    // Filled by a fixed generator, so a failing start and length can be reproduced on the next
    // run.
    unsigned char data[300];
    unsigned x = 1;
    for (unsigned char& b : data) {
        x = x * 1103515245 + 12345;
        b = (unsigned char)(x >> 16);
    }
    // Eight consecutive starts cover every alignment to eight bytes. Lengths in steps of 7 run
    // through all remainders modulo 8 (0, 7, 6, 5 and on), so the tail after the last full group
    // gets every size.
    for (unsigned start = 0; start < 8; ++start)
        for (unsigned n = 0; n + start <= sizeof(data); n += 7)
            ASSERT_EQ(Crc32(0xA5A5A5A5, data + start, n), BitwiseCrc(0xA5A5A5A5, data + start, n)) << start << " " << n;
}

TEST(HashTable, SlotsDoubleWhenAChainReachesFour) {
    // Keys that are their own hash, all in slot 0 of 8 slots; at 16 slots they
    // split between slots 0 and 8, so the next doubling waits for a chain of 4 again.
    THashTable<IdItem, THashKeyIdent> table(&IdItem::m_link);
    EXPECT_EQ(table.SlotCount(), 8u);
    std::vector<IdItem> items;
    for (unsigned i = 0; i < 9; ++i)
        items.emplace_back(i * 8);
    // Keys 0, 8, 16 and 24 fill slot 0, and the fifth insert doubles to 16 slots. Keys 0, 16, 32
    // and 48 then share slot 0 while 8, 24, 40 and 56 share slot 8. Key 64 meets the full chain in
    // slot 0 and brings the count to 32.
    unsigned expected[9] = {8, 8, 8, 8, 16, 16, 16, 16, 32};
    for (unsigned i = 0; i < 9; ++i) {
        table.Insert(&items[i], items[i].GetValue());
        EXPECT_EQ(table.SlotCount(), expected[i]) << i;
    }
    for (IdItem& item : items)
        EXPECT_EQ(table.Find(item), &item);
}

TEST(HashTable, SlotsNeverGrowBeyondTheLimit) {
    THashTable<IdItem, THashKeyIdent> table(&IdItem::m_link);
    std::vector<IdItem> items;
    items.reserve(40);
    for (unsigned i = 0; i < 40; ++i)
        items.emplace_back(i << 16);  // one slot whatever the slot count
    for (IdItem& item : items)
        table.Insert(&item, item.GetValue());
    // Doubling cannot separate these keys, since their low 16 bits are all zero. Growth stops at
    // 1024 slots and the chain simply gets longer.
    EXPECT_EQ(table.SlotCount(), 1024u);
    EXPECT_EQ(table.Find(IdItem(39 << 16)), &items[39]);
    std::vector<unsigned> order;
    for (IdItem* n = table.Head(); n; n = table.Next(n))
        order.push_back(n->GetValue() >> 16);
    // The full list keeps insertion order through all the doublings.
    for (unsigned i = 0; i < 40; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(HashTable, InitRoundsTheSlotCount) {
    struct Case {
        unsigned requested, slots;
    } cases[] = {{0, 8}, {5, 8}, {8, 8}, {9, 16}, {100, 128}, {1024, 1024}, {3000, 4096}};
    // Requests round up to a power of two with a minimum of 8. The limit of 1024 binds growth on
    // insert only, so a request for 3000 still gets 4096.
    for (const Case& c : cases) {
        THashTable<Item, THashKeyVal<unsigned>> table;
        table.Init(&Item::m_link, c.requested);
        EXPECT_EQ(table.SlotCount(), c.slots) << c.requested;
    }
}

TEST(HashTable, FindAndWalkOrder) {
    ItemTable table;
    std::vector<Item> items;
    items.reserve(200);
    for (unsigned i = 0; i < 200; ++i)
        items.emplace_back(i * 7919);
    for (Item& item : items)
        table.Insert(&item);
    // Makes sure the slots were rebuilt at least once before order and lookup are checked.
    EXPECT_GT(table.SlotCount(), 8u);
    U order = Keys(table);
    for (unsigned i = 0; i < 200; ++i)
        ASSERT_EQ(order[i], i * 7919);
    for (Item& item : items)
        ASSERT_EQ(table.Find(THashKeyVal<unsigned>(item.GetValue())), &item);
    EXPECT_EQ(table.Find(THashKeyVal<unsigned>(1)), nullptr);
    // Two is the smallest count SetSlotCount takes. Chains become about a hundred long, yet lookup
    // must still find the last element.
    table.SetSlotCount(2);  // order survives any slot count
    EXPECT_EQ(Keys(table), order);
    EXPECT_EQ(table.Find(THashKeyVal<unsigned>(199 * 7919)), &items[199]);
}

TEST(HashTable, EqualKeysFindTheFirst) {
    ItemTable table;
    Item a(5), b(5);
    table.Insert(&a);
    table.Insert(&b);
    THashKeyVal<unsigned> key(5);
    // Equal keys are not rejected or merged: both stay in the table, the earlier one hides the
    // later, and unlinking it uncovers the next.
    EXPECT_EQ(table.Find(key), &a);
    table.Unlink(&a);
    EXPECT_EQ(table.Find(key), &b);
    EXPECT_FALSE(a.m_link.IsLinked());
    {
        Item c(5);
        table.Insert(&c);
        table.Unlink(&b);
        EXPECT_EQ(table.Find(key), &c);
    }  // a destroyed element leaves the table
    EXPECT_EQ(table.Find(key), nullptr);
    EXPECT_EQ(table.Head(), nullptr);
}

// Elements compared by more than a key: only those inserted under the asked
// hash are offered to the match, the first accepted is found, and the rest of
// the table is never looked at, however large it grows.
TEST(HashTable, FindIfOffersOnlyElementsOfTheHash) {
    THashTable<IdItem, THashKeyIdent> table(&IdItem::m_link);
    std::vector<IdItem> items;
    items.reserve(1000);
    for (unsigned i = 0; i < 1000; ++i)
        items.emplace_back(i);
    // Inserted under hashes of their own choosing: five under 77 (values 0-4), the rest apart.
    for (unsigned i = 0; i < 1000; ++i)
        table.Insert(&items[i], i < 5 ? 77 : 1000 + i);
    // For hash 77 and wanted value 3, the match is offered 0, 1, 2 and 3, so 4 calls. Value 5 is
    // in the table but under hash 1005, so asking for hash 5 offers nothing. The value inserted
    // under 1101 shares its low ten bits with 77 and so its slot, yet must not be offered.
    const struct {
        unsigned hash, wanted;  // the value the match accepts
        const IdItem* found;
        unsigned offered;
    } CASES[] = {
        {77, 0, &items[0], 1},
        {77, 3, &items[3], 4},
        {77, 9, nullptr, 5},     // not under this hash
        {1009, 9, &items[9], 1},
        {1009, 3, nullptr, 1},   // not under that one
        {5, 5, nullptr, 0},      // a hash nothing was inserted under
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.hash << " " << c.wanted);
        unsigned offered = 0;
        EXPECT_EQ(table.FindIf(c.hash,
                               [&](const IdItem* item) {
                                   ++offered;
                                   return item->GetValue() == c.wanted;
                               }),
                  c.found);
        EXPECT_EQ(offered, c.offered);
    }
}

TEST(HashTable, InsertingAgainMovesTheElement) {
    THashTable<IdItem, THashKeyIdent> table(&IdItem::m_link);
    IdItem a(1), b(2), c(3);
    for (IdItem* n : {&a, &b, &c})
        table.Insert(n, n->GetValue());
    table.Insert(&a, 6);  // new place: last, and the slot of hash 6
    std::vector<IdItem*> order;
    for (IdItem* n = table.Head(); n; n = table.Next(n))
        order.push_back(n);
    EXPECT_EQ(order, (std::vector<IdItem*>{&b, &c, &a}));
    // The key matches but the hash given by the caller does not, so nothing is found. An element
    // can only be found under the hash it was inserted with.
    EXPECT_EQ(table.Find(IdItem(1), 1), nullptr);
    EXPECT_EQ(table.Find(IdItem(1), 6), &a);
    EXPECT_EQ(a.m_link.Hash(), 6u);
}

TEST(HashTable, ReorderTouchesOnlyTheFullList) {
    ItemTable table;
    Item a(1), b(2), c(3);
    for (Item* n : {&a, &b, &c})
        table.Insert(n);
    // A null neighbour stands for the end of the list, so placing after it means the front.
    table.Reorder(&c, LIST_LINK_AFTER, nullptr);  // to the front
    EXPECT_EQ(Keys(table), (U{3, 1, 2}));
    table.Reorder(&c, LIST_LINK_AFTER, &b);
    EXPECT_EQ(Keys(table), (U{1, 2, 3}));
    // The slot chain was left alone, so lookup still works after the moves.
    EXPECT_EQ(table.Find(THashKeyVal<unsigned>(3)), &c);
    // Never inserted, so it has no place in the full list from which it could be moved.
    Item d(4);
    EXPECT_EXIT(table.Reorder(&d), testing::ExitedWithCode(1), "link.m_linkToFull.IsLinked\\(\\)");
}

TEST(HashTable, StringKeysIgnoreTheCaseOfAToZ) {
    THashTable<StrItem, THashKeyStr> table(&StrItem::m_link);
    StrItem hello(L"Hello"), ete(L"\u00e9t\u00e9"), world(L"world");
    for (StrItem* n : {&hello, &ete, &world})
        table.Insert(n);
    EXPECT_EQ(table.Find(THashKeyStr(L"HELLO")), &hello);
    EXPECT_EQ(table.Find(THashKeyStr(L"hello")), &hello);
    EXPECT_EQ(table.Find(THashKeyStr(L"World")), &world);
    EXPECT_EQ(table.Find(THashKeyStr(L"\u00e9T\u00e9")), &ete);
    EXPECT_EQ(table.Find(THashKeyStr(L"\u00c9T\u00c9")), nullptr);  // accented capitals differ
    // A prefix of a stored key is no match; the whole string must agree.
    EXPECT_EQ(table.Find(THashKeyStr(L"Hell")), nullptr);
}

TEST(HashTable, EightByteKeysCompareBothHalves) {
    THashTable<BigItem, THashKeyVal<uint64_t>> table(&BigItem::m_link);
    // The low halves are equal, so a comparison that dropped the high half would take one key for
    // the other, and would also find the key ending in the same low half that was never inserted.
    BigItem low(0x00000001'00000002ull), high(0x00000002'00000002ull);
    table.Insert(&low);
    table.Insert(&high);
    EXPECT_EQ(table.Find(THashKeyVal<uint64_t>(0x00000001'00000002ull)), &low);
    EXPECT_EQ(table.Find(THashKeyVal<uint64_t>(0x00000002'00000002ull)), &high);
    EXPECT_EQ(table.Find(THashKeyVal<uint64_t>(0x00000003'00000002ull)), nullptr);
    EXPECT_EQ(low.m_link.Hash(), HashQword(0x00000001'00000002ull));
}

TEST(HashTable, DestroyUnlinksEveryElement) {
    ItemTable table;
    std::vector<Item> items;
    items.reserve(50);
    for (unsigned i = 0; i < 50; ++i)
        items.emplace_back(i);
    for (Item& item : items)
        table.Insert(&item);
    // Takes the elements out of both lists and drops the slots, but does not free the elements,
    // which still belong to the vector. Init must run before the next Insert because the slot
    // count is now 0.
    table.Destroy();
    EXPECT_EQ(table.SlotCount(), 0u);
    for (Item& item : items) {
        EXPECT_FALSE(item.m_link.m_linkToFull.IsLinked());
        EXPECT_FALSE(item.m_link.m_linkToSlot.IsLinked());
    }
    table.Init(&Item::m_link, 16);  // usable again
    table.Insert(&items[3]);
    EXPECT_EQ(table.Find(THashKeyVal<unsigned>(3)), &items[3]);
}

TEST(HashTableDeath, Checks) {
    // Built without a link offset or slot count, so there is no slot to insert into until Init is
    // called.
    THashTable<Item, THashKeyVal<unsigned>> unsized;
    Item a(1);
    EXPECT_EXIT(unsized.Insert(&a), testing::ExitedWithCode(1), "index < m_count");
    ItemTable table;
    // 24 & 23 is 16, not zero, so 24 is no power of two. A count of 1 passes that test and needs
    // the separate minimum of 2.
    EXPECT_EXIT(table.SetSlotCount(24), testing::ExitedWithCode(1), "!\\(count & \\(count - 1\\)\\)");
    EXPECT_EXIT(table.SetSlotCount(1), testing::ExitedWithCode(1), "count >= 2");
    table.Insert(&a);
    // The table must be empty for Init, since elements already linked would be left behind by a
    // new layout.
    EXPECT_EXIT(table.Init(&Item::m_link, 8), testing::ExitedWithCode(1), "!m_fullList.Head\\(\\)");
    EXPECT_EXIT(Crc32(0, nullptr, 1), testing::ExitedWithCode(1), "data \\|\\| !bytes");
}
