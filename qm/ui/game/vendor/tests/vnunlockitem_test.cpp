// The item unlock page's tables: the unlock kind of a component by the
// type it upgrades, each filter's picture, and the filters' tip texts.
#include <gtest/gtest.h>

#include <iterator>
#include <set>

#include "qm/char/cli/charcliunlock.h"
#include "qm/ui/game/vendor/vendor.h"

TEST(VnUnlockItem, KindByTargetType) {
    const struct {
        unsigned type, target, kind;
    } cases[] = {
        {ITEM_TYPE_COMPONENT, 0, 0},  {ITEM_TYPE_COMPONENT, 2, 1},  {ITEM_TYPE_COMPONENT, 24, 1},
        {ITEM_TYPE_COMPONENT, 32, 1}, {ITEM_TYPE_COMPONENT, 35, 1}, {ITEM_TYPE_COMPONENT, 41, 1},
        // Not a component: no account unlock applies, whatever it upgrades.
        {2, 0, VN_UNLOCK_KIND_NONE},  {11, 27, VN_UNLOCK_KIND_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VnUnlockItemKind(c.type, c.target), c.kind) << c.type << " " << c.target;
    EXPECT_DEATH(VnUnlockItemKind(ITEM_TYPE_COMPONENT, 3), "targetItemType");
}

TEST(VnUnlockItem, EveryFilterHasItsPairOfPictures) {
    const unsigned filters[] = {0, 27, 2, 15, 5, 26, 32, 35, 36, 40, 12, 22};
    std::set<unsigned> images;
    for (unsigned type : filters) {
        const unsigned image = VnUnlockItemTypeImage(type);
        EXPECT_EQ(image % 2, 0u) << type;
        EXPECT_LT(image + 1, VN_ITEM_TYPE_IMAGE_NONE) << type;
        images.insert(image);
    }
    EXPECT_EQ(images.size(), std::size(filters));
    EXPECT_EQ(VnUnlockItemTypeImage(0), 0u);
    EXPECT_EQ(VnUnlockItemTypeImage(40), 18u);
    EXPECT_DEATH(VnUnlockItemTypeImage(8), "ITEM_TYPE_IMAGE_INDICES");
}

TEST(VnUnlockItem, FilterTipTexts) {
    const unsigned NONE = 100298;
    const struct {
        unsigned type, first, second;
    } cases[] = {
        {40, 39906, NONE},   // its own text alone
        {12, 39659, 39661},  // the focus items and the shields
        {0, 8629, 53717},    // the weapon's and the focus's exchanged
        {27, 8628, 8640}, {2, 8624, 8636}, {32, 21694, 21697},
        {22, NONE, 39660},   // no weapon text: the second alone
    };
    for (const auto& c : cases) {
        unsigned first = 0, second = 0;
        VnUnlockItemTypeTipTexts(c.type, &first, &second);
        EXPECT_EQ(first, c.first) << c.type;
        EXPECT_EQ(second, c.second) << c.type;
    }
}
