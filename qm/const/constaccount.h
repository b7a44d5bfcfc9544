// What an account's content list shows: four tables of rows filtered by the
// account's territory, kind and two feature flag words, and the texts of the
// counted account items. All of it is the program's own.
#pragma once

#include <cstdint>

enum : unsigned {
    CONST_ACCOUNT_CONTENT_UNLOCKS = 0,
    CONST_ACCOUNT_CONTENT_CAMPAIGNS = 1,
    CONST_ACCOUNT_CONTENT_CAMPAIGNS_ALT = 2,  // no screen lists it yet
    CONST_ACCOUNT_CONTENT_BONUSES = 3,
    CONST_ACCOUNT_CONTENT_KINDS = 4,
};
const unsigned CONST_ACCOUNT_ITEMS = 134;  // item types 1..134

struct ConstAccountContent {
    uint32_t territories;     // bit t: territory t; 0: every territory
    uint32_t accountKinds;    // bit k: account kind k; 0: every kind
    uint64_t requiredFlags1;  // one of these bits of flag word 1; 0: no requirement
    uint64_t requiredFlags2;  // the same of flag word 2
    uint64_t ownedFlags;      // owned when flag word 2 has one of these bits
    uint32_t chapter;         // whose title is the text's parameter
    uint32_t text;            // when not owned
    uint32_t ownedText;       // when owned; "no text" when never owned
};

// Runs the callback for every row of a table (kinds outside the tables list
// nothing) that the account passes: the territory and kind in the row's masks
// (or the masks 0), and its required bits met. Answers whether any call
// answered true.
using FConstAccountContent = bool (*)(const ConstAccountContent& row, void* user);
bool ConstAccountContentEnum(unsigned kind, int territory, uint64_t flags1, uint64_t flags2, unsigned accountKind,
                             FConstAccountContent callback, void* user);

struct ConstAccountItemRow {
    uint32_t itemType;
    uint32_t text;   // 0: never listed
    bool showCount;  // listed with its count
};
// The row of an item type 1..CONST_ACCOUNT_ITEMS; false for any other type.
bool ConstAccountItem(unsigned itemType, ConstAccountItemRow* row);

// The text naming an account feature that pays for unlocks, "no text"
// (100298) for the others.
unsigned ConstAccountGetFeatureText(unsigned feature);
