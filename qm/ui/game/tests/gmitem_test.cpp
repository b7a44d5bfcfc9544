// The item icon control's looks, the inventory slots' drag rules and the
// bag panels' grids, as tables of cases.
#include <gtest/gtest.h>

#include <vector>

#include "qm/item/cli/itemcli.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/inventory/inventory.h"

namespace {

// GmItemImageDigits fills the buffer from the most significant digit and returns how many it
// wrote. Only those n entries are copied, because the rest of the array is uninitialised. The
// largest count below needs ten digits, so GM_ITEM_DIGITS_MAX must be at least 10.
std::vector<unsigned> Digits(unsigned count) {
    uint8_t digits[GM_ITEM_DIGITS_MAX];
    const unsigned n = GmItemImageDigits(count, digits);
    return std::vector<unsigned>(digits, digits + n);
}

}  // namespace

// Counts 0 and 1 give no digits at all, and 2 is the first that does. The last row is the largest
// 32-bit count, so a change to the digit loop is tried at its full length.
TEST(GmItemImage, StackCountsShowEveryDigitAndNothingForOne) {
    const struct {
        unsigned count;
        std::vector<unsigned> digits;
    } cases[] = {
        {0, {}},
        {1, {}},
        {2, {2}},
        {10, {1, 0}},
        {250, {2, 5, 0}},
        {1000, {1, 0, 0, 0}},
        {9999, {9, 9, 9, 9}},
        {10000, {1, 0, 0, 0, 0}},  // past four digits: whole, not a digit of 10
        {123456, {1, 2, 3, 4, 5, 6}},
        {4294967295u, {4, 2, 9, 4, 9, 6, 7, 2, 9, 5}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Digits(c.count), c.digits) << c.count;
}

TEST(GmItemImage, DigitQuadsStayWithinTheIcon) {
    // Up to four digits 12 units apart, 20 wide, at the top.
    EXPECT_EQ(GmItemImageDigitQuad(0, 1).x0, 0);
    // The arguments are the digit's index from the left and the number of digits. Index 3 of 4
    // starts at 3 * 12 = 36 and ends at 36 + 20 = 56.
    EXPECT_EQ(GmItemImageDigitQuad(3, 4).x0, 36);
    EXPECT_EQ(GmItemImageDigitQuad(3, 4).x1, 56);
    EXPECT_EQ(GmItemImageDigitQuad(3, 4).y1, 60);
    // From five digits on, the spacing has to shrink: at 12 units apart the fifth digit would end
    // at 4 * 12 + 20 = 68. The last digit must end by 52, with a little room for float rounding,
    // and still start to the right of the one before it.
    for (unsigned n = 5; n <= GM_ITEM_DIGITS_MAX; ++n) {
        EXPECT_LE(GmItemImageDigitQuad(n - 1, n).x1, 52.001f) << n;
        EXPECT_LT(GmItemImageDigitQuad(n - 2, n).x0, GmItemImageDigitQuad(n - 1, n).x0) << n;
    }
}

TEST(GmItemImage, FramesOverlaysMarksAndTints) {
    const uint32_t COUNT = GM_CTL_ITEM_IMAGE_FLAG_COUNT;
    // The first four fields are inputs and the rest the expected look. NONE as a cell means
    // nothing is drawn there, and a tint of 0xffffffff leaves the colours as they are.
    struct Case {
        uint32_t flags;
        bool item;
        uint32_t itemFlags;
        bool tinted;
        unsigned frame, overlay, alpha, mark;
        uint32_t tint;
    };
    const unsigned NONE = GM_ITEM_CELL_NONE;
    // Several rows pin down which flag wins. 0x1000 takes the frame from 0x4 (cell 2, not 3) but
    // leaves it the overlay. 0x8 beats 0x800 for the overlay and also lowers the alpha to 192.
    // Item flag 0x10000000 beats 0x10 for the tint.
    const Case cases[] = {
        {0, true, 0, true, 0, 0, 255, 0, 0xffffffff},
        {0x1, true, 0, true, NONE, 0, 255, 0, 0xffffffff},
        {0x2, false, 0, true, NONE, 0, 0, 0, 0xffffffff},
        {0x1000 | 0x4, true, 0, false, 2, 3, 255, 0, 0xffffffff},  // dragged and disabled
        {0x4, true, 0, false, 3, 3, 255, 0, 0xffffffff},
        {0x8, true, 0, false, 0, 2, 192, 0, 0xffffffff},
        {0x800, true, 0, false, 0, 1, 255, 0, 0xffffffff},
        {0x8 | 0x800, true, 0, false, 0, 2, 192, 0, 0xffffffff},
        {0x40 | 0x80, true, 0, false, 0, 0, 255, 5, 0xffffffff},  // B wins over A
        {0x40, true, 0, false, 0, 0, 255, 4, 0xffffffff},
        {COUNT, true, 0x10, true, 0, 0, 255, 0, 0xff00ff00},
        {COUNT, true, 0x10 | 0x10000000, true, 0, 0, 255, 0, 0xffed1c24},
        {COUNT, true, 0x400000, true, 0, 0, 255, 0, 0xffaf78ff},
        {COUNT, true, 0x20000, true, 0, 0, 255, 0, 0xffffd232},
        {COUNT, true, 0x10, false, 0, 0, 255, 0, 0xffffffff},  // the preference off
        {0x1000, true, 0x10, true, 2, 0, 255, 0, 0xffffffff},  // only frame cell 0 is tinted
        {0, false, 0x10, true, 0, 0, 0, 0, 0xffffffff},        // nor an empty frame
    };
    for (const Case& c : cases) {
        // The last two arguments are the hotkey and the stack count. Neither affects the fields
        // compared in this loop; digits and glyphs are checked separately.
        const GmItemImageLook look = GmItemImageGetLook(c.flags, c.item, c.itemFlags, c.tinted, 0, 5);
        EXPECT_EQ(look.frameCell, c.frame) << std::hex << c.flags;
        EXPECT_EQ(look.overlayCell, c.overlay) << std::hex << c.flags;
        EXPECT_EQ(look.iconAlpha, c.alpha) << std::hex << c.flags;
        EXPECT_EQ(look.mark, c.mark) << std::hex << c.flags;
        EXPECT_EQ(look.tint, c.tint) << std::hex << c.flags << " " << c.itemFlags;
    }
    // Digits need both the count flag and an item: 20 gives two digits here, and none when either
    // is absent.
    EXPECT_EQ(GmItemImageGetLook(COUNT, true, 0, false, 0, 20).digitCount, 2u);
    EXPECT_EQ(GmItemImageGetLook(0, true, 0, false, 0, 20).digitCount, 0u);
    EXPECT_EQ(GmItemImageGetLook(COUNT, false, 0, false, 0, 20).digitCount, 0u);
}

// Several key ranges share one strip of glyph cells. '1' to '9' and 96 to 104 both end at cell 8,
// while '0' and 95 both give cell 9. Keys 32 and 43 are 22 above their cells, 10 and 21, and 44 is
// just past that range.
TEST(GmItemImage, HotkeyGlyphs) {
    const struct {
        unsigned key, glyph;
    } cases[] = {{'1', 0}, {'9', 8}, {'0', 9}, {96, 0}, {104, 8}, {95, 9}, {32, 10}, {43, 21}, {44, GM_ITEM_CELL_NONE},
                 {'A', GM_ITEM_CELL_NONE}};
    for (const auto& c : cases)
        EXPECT_EQ(GmItemImageGetLook(0, true, 0, false, c.key, 0).glyph, c.glyph) << c.key;
    EXPECT_EQ(GmItemImageGetLook(0, false, 0, false, '1', 0).glyph, GM_ITEM_CELL_NONE);
}

namespace {

// Builds a small inventory in the item client's global state: a 20-slot bag holding the sword and
// the stone, an empty 5-slot bag, and a helm equipped in slot 4. BAG_LOOSE has item data but is
// not set as one of the bags.
class InvSlotRules : public testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running, so no drag case is judged
        // against a half-built inventory.
        ASSERT_TRUE(ItemCliSetInventory(1, 0, 0));
        Known(BAG_FULL, ITEM_TYPE_BAG);
        Known(BAG_EMPTY, ITEM_TYPE_BAG);
        Known(BAG_LOOSE, ITEM_TYPE_BAG);
        Known(SWORD, 2);
        Known(HELM, 16);
        Known(STONE, 11);
        ASSERT_TRUE(ItemCliSetBag(0, 7, BAG_FULL, 20));
        ASSERT_TRUE(ItemCliSetBag(1, 8, BAG_EMPTY, 5));
        ASSERT_TRUE(ItemCliPlace(SWORD, 0, 0));
        ASSERT_TRUE(ItemCliPlace(STONE, 0, 1));
        ASSERT_TRUE(ItemCliEquip(HELM, 4));
    }
    // The item client's state outlives the fixture object, so it is emptied here to keep these
    // items out of later tests.
    void TearDown() override { ItemCliClear(); }
    // Gives the client an item's data with just the type set and every other field zero. Item 999
    // in the cases below never goes through here, which is what makes it unknown.
    static void Known(uint32_t item, uint8_t type) {
        ItemCliData data = {};
        data.type = type;
        ItemCliSetItem(item, data);
    }
    // These are declared in the class without a separate definition, so use them by value, as the
    // calls and tables here do. Giving one straight to EXPECT_EQ binds a reference to it and can
    // fail to link.
    static const uint32_t BAG_FULL = 100, BAG_EMPTY = 101, BAG_LOOSE = 102, SWORD = 1, HELM = 2, STONE = 3;
};

}  // namespace

TEST_F(InvSlotRules, DragEffects) {
    // The two flag sets model a slot inside a bag and a slot on the bag bar. INV_SLOT_FULL_BAGS is
    // only in BAR, which is why BAG_FULL is refused on the first and placed on the second.
    const uint32_t BAG_SLOT = INV_SLOT_EMPTY_BAGS | INV_SLOT_ITEMS | INV_SLOT_NOT_EQUIPPED | INV_SLOT_COUNT;
    const uint32_t BAR = INV_SLOT_EMPTY_BAGS | INV_SLOT_FULL_BAGS | INV_SLOT_ITEMS;
    // The mask has one bit for each equipment slot, so 1u << 4 is the slot the helm is worn in; 0
    // means not an equipment slot. The candidate is the item to be placed, and it stays 0 for
    // equipping and for opening a bag.
    struct Case {
        const char* what;
        unsigned code;
        uint32_t dragged, slotItem, flags, mask;
        int effect;
        uint32_t candidate;
    };
    const Case cases[] = {
        {"an item on an empty bag slot", INV_DRAG_ITEM, STONE, 0, BAG_SLOT, 0, INV_EFFECT_PLACE, STONE},
        {"an item on its own slot", INV_DRAG_ITEM, STONE, STONE, BAG_SLOT, 0, 0, 0},
        {"an item on another's slot", INV_DRAG_ITEM, STONE, SWORD, BAG_SLOT, 0, INV_EFFECT_PLACE, STONE},
        {"an equipped item on an occupied bag slot", INV_DRAG_ITEM, HELM, SWORD, BAG_SLOT, 0, 0, 0},
        {"an equipped item on an empty bag slot", INV_DRAG_ITEM, HELM, 0, BAG_SLOT, 0, INV_EFFECT_PLACE, HELM},
        {"a helm on the helm slot", INV_DRAG_ITEM, HELM, 0, 0, 1u << 4, INV_EFFECT_EQUIP, 0},
        {"a sword on the helm slot", INV_DRAG_ITEM, SWORD, 0, 0, 1u << 4, 0, 0},
        {"a helm on a hero's fixed helm slot", INV_DRAG_ITEM, HELM, 0, INV_SLOT_FIXED, 1u << 4, 0, 0},
        {"a stone on an equipment slot", INV_DRAG_ITEM, STONE, 0, 0, EQUIP_MASK_ALL, 0, 0},
        {"an item on an open bag in the bar", INV_DRAG_ITEM, STONE, BAG_EMPTY, BAR, 0, INV_EFFECT_PLACE, STONE},
        {"a full bag on a slot for empty bags", INV_DRAG_BAG_ITEM, BAG_FULL, 0, BAG_SLOT, 0, 0, 0},
        {"an empty bag on a slot for empty bags", INV_DRAG_BAG_ITEM, BAG_EMPTY, 0, BAG_SLOT, 0, INV_EFFECT_PLACE,
         BAG_EMPTY},
        {"a full bag on the bar", INV_DRAG_BAG_ITEM, BAG_FULL, BAG_EMPTY, BAR, 0, INV_EFFECT_PLACE, BAG_FULL},
        {"a bag on itself", INV_DRAG_BAG_ITEM, BAG_FULL, BAG_FULL, BAR, 0, INV_EFFECT_OPEN_BAG, 0},
        {"a loose bag on a plain slot without flags", INV_DRAG_BAG_ITEM, BAG_LOOSE, 0, 0, 0, 0, 0},
        {"a record on an empty slot", INV_DRAG_RECORD, 0, 0, 0, 0, INV_EFFECT_PLACE, 0},
        {"a record on an occupied slot", INV_DRAG_RECORD, 0, STONE, 0, 0, 0, 0},
        {"an unknown item", INV_DRAG_ITEM, 999, 0, BAG_SLOT, 0, 0, 0},
        {"a skill", 0, STONE, 0, BAG_SLOT, 0, 0, 0},
        // A dye takes to an item of the controlled character's, and no one controls one here.
        {"a dye on an empty slot", INV_DRAG_DYE, STONE, 0, BAG_SLOT, 0, 0, 0},
        {"a dye on an item no one controls", INV_DRAG_DYE, STONE, SWORD, BAG_SLOT, 0, 0, 0},
        {"a dye on an open bag", INV_DRAG_DYE, STONE, BAG_EMPTY, BAR, 0, INV_EFFECT_OPEN_BAG, 0},
    };
    for (const Case& c : cases) {
        // Starts at 77, a value no case expects, so a path that returns without writing the
        // candidate fails, even where the effect is 0.
        uint32_t candidate = 77;
        EXPECT_EQ(InvSlotDragEffect(c.code, c.dragged, c.slotItem, c.flags, c.mask, &candidate), c.effect) << c.what;
        EXPECT_EQ(candidate, c.candidate) << c.what;
    }
}

// An item type with no use drag gives code 0, the same code that has no effect on a slot in the
// drag cases above. Type 9 lies between two types that do have one, so the types can't be treated
// as a range.
TEST(InvSlot, ActivatedItemsStartTheirUseDrags) {
    const struct {
        uint8_t type;
        unsigned code;
    } cases[] = {{8, INV_DRAG_UPGRADE}, {10, INV_DRAG_DYE}, {21, INV_DRAG_OTHER}, {29, INV_DRAG_TOOL},
                 {9, 0}, {2, 0}, {255, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(InvItemUseDragCode(c.type), c.code) << (unsigned)c.type;
}

// The expected bits are the ones GmItemImageGetLook is tried with above, such as 0x800 for the
// highlight and 0x1000 for a dragged item. An offered item gets the same 0x1000 as a dragged one.
// On an equipped slot, disabling changes 0x3 to 0x6 rather than adding a bit.
TEST(InvSlot, IconFlagsOfTheSlotsState) {
    const struct {
        uint32_t flags;
        unsigned kind;
        bool occupied, highlight, offered;
        uint32_t icon;
    } cases[] = {
        {INV_SLOT_COUNT, INV_SLOT_KIND_PLAIN, true, false, false, 0x20},
        {INV_SLOT_MARK_A | INV_SLOT_MARK_B, INV_SLOT_KIND_PLAIN, true, false, false, 0x40 | 0x80},
        {0, INV_SLOT_KIND_PLAIN, true, true, false, 0x800},
        {INV_SLOT_HIGHLIGHT, INV_SLOT_KIND_PLAIN, false, false, false, 0x800},
        {INV_SLOT_DRAGGED | INV_SLOT_DISABLED, INV_SLOT_KIND_PLAIN, true, false, false, 0x1000},
        {0, INV_SLOT_KIND_PLAIN, true, false, true, 0x1000},
        {INV_SLOT_DISABLED, INV_SLOT_KIND_EQUIPPED, true, false, false, 0x6},
        {0, INV_SLOT_KIND_EQUIPPED, true, false, false, 0x3},
        {0, INV_SLOT_KIND_SELECTED, false, false, false, 0x3},
        {0, 6, false, false, false, 0x1},
        {0, 6, true, false, false, 0},
        {0, INV_SLOT_KIND_PLAIN, false, false, false, 0},
        {INV_SLOT_TIP_ALT, INV_SLOT_KIND_PLAIN, true, false, false, 0x100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InvSlotIconFlags(c.flags, c.kind, c.occupied, c.highlight, c.offered), c.icon)
            << std::hex << c.flags << " kind " << std::dec << c.kind;
}

TEST(InvBag, GridsAndSizes) {
    // Five columns, the first row at the top under a gap of 4.
    InvBagGrid grid = InvBagGetGrid(0, 500, 0);
    // The cells are 41 wide and 50 high. The y axis points up, so y1 is a cell's top edge and
    // later rows have smaller values.
    EXPECT_EQ(grid.columns, 5u);
    FrameRect r = InvBagSlotRect(grid, 0, 306);
    EXPECT_EQ(r.x0, 4);
    EXPECT_EQ(r.y1, 306 - 4);
    r = InvBagSlotRect(grid, 6, 306);  // second row, second column
    // Slot 6 in five columns is row 1, column 1: x0 is 4 + 41 = 45, and the top is one row height
    // of 50 below the first row's.
    EXPECT_EQ(r.x0, 45);
    EXPECT_EQ(r.y1, 306 - 4 - 50);
    EXPECT_EQ(r.x1 - r.x0, 39);
    FrameVec2 size = InvBagMeasure(grid, 20, false);
    EXPECT_EQ(size.x, 5 * 41 + 6);
    EXPECT_EQ(size.y, 4 * 50 + 6);
    // A bag without slots measures 1 high, not the 6 that the row formula would give.
    EXPECT_EQ(InvBagMeasure(grid, 0, false).y, 1);
    // Columns from the width.
    EXPECT_EQ(InvBagGetGrid(INV_BAG_STYLE_WIDE, 400, 0).columns, 9u);
    // A width of 100 has room for only two columns of 41, so 5 is the least the wide style uses.
    // At 400 nine columns take 9 * 41 + 6 = 375, and a tenth would need 416.
    EXPECT_EQ(InvBagGetGrid(INV_BAG_STYLE_WIDE, 100, 0).columns, 5u);
    // Continuous: 8 slots after 20 start a row of their own with a gap of 2;
    // after 22 they go on at column 2 of the previous bag's row.
    grid = InvBagGetGrid(INV_BAG_STYLE_CONTINUOUS, 500, 20);
    EXPECT_EQ(grid.offset, 0u);
    EXPECT_EQ(grid.topGap, 2);
    EXPECT_EQ(InvBagSlotRect(grid, 0, 106).y1, 106 - 2);
    grid = InvBagGetGrid(INV_BAG_STYLE_CONTINUOUS, 500, 22);
    // The offset is the number of earlier slots modulo the columns: 22 % 5 = 2, where 20 % 5 = 0
    // above.
    EXPECT_EQ(grid.offset, 2u);
    EXPECT_EQ(grid.topGap, 0);
    r = InvBagSlotRect(grid, 0, 100);
    EXPECT_EQ(r.x0, 4 + 2 * 41);
    EXPECT_EQ(r.y0, 100);  // the previous bag's row, above the panel's top
    // Slot 3 is cell 2 + 3 = 5 counted from the start of the shared row, which is column 0 of the
    // next one.
    EXPECT_EQ(InvBagSlotRect(grid, 3, 100).x0, 4);  // then the next row from column 0
    size = InvBagMeasure(grid, 8, true);
    EXPECT_EQ(size.y, 50 + 6);  // three in the old row, five in one new row
}

TEST(GmItemSplit, TheCountStaysWithinTheStack) {
    CGmItemSplitCount count;
    // SetMaximum returns whether the maximum changed, so the same 250 again gives false. The count
    // begins at 1.
    EXPECT_TRUE(count.SetMaximum(250));
    EXPECT_FALSE(count.SetMaximum(250));
    EXPECT_EQ(count.Value(), 1u);
    const struct {
        const wchar_t* typed;
        unsigned value;
    } cases[] = {
        {L"12", 12}, {L"300", 12},  // above the stack: the count stays
        {L"250", 250}, {L"", 0},    // an empty box is 0
        {L"7", 7},   {L"x", 7},     {L"99999999999999999999", 7},
    };
    // The rows run in order on one object, since a rejected text keeps the value of the row
    // before: "300" leaves 12, and "x" leaves 7. The twenty-digit number must be rejected too, not
    // wrapped to a small value that would pass.
    for (const auto& c : cases) {
        count.Typed(c.typed);
        EXPECT_EQ(count.Value(), c.value) << c.value;
    }
    count.Set(1);
    // Stepping has a lower limit of 1, although an emptied box can make the value 0.
    count.Step(-1);  // the spinner stops at 1
    EXPECT_EQ(count.Value(), 1u);
    count.Set(count.Maximum());
    count.Step(1);  // and at the stack
    EXPECT_EQ(count.Value(), 250u);
    EXPECT_TRUE(count.SetMaximum(20));  // the stack shrank: the count follows it
    EXPECT_EQ(count.Value(), 20u);
}

// The purse holds at most 100000 and the storage 1000000. A deposit is the smaller of the gold
// carried and the room in storage; a withdrawal is the smaller of the gold stored and the room in
// the purse. With 2000 carried and 999500 stored, that gives 500 and 98000.
TEST(GmGold, LimitsOfThePurseAndTheStorage) {
    const struct {
        uint32_t carried, stored, deposit, receivable;
    } cases[] = {
        {1234, 50000, 1234, 50000},
        {0, 0, 0, 0},
        {100000, 0, 100000, 0},       // a full purse takes nothing more
        {99999, 500, 99999, 1},
        {500, 1000000, 0, 99500},  // a full storage takes nothing more
        {2000, 999500, 500, 98000},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ItemCliSetInventory(1, c.carried, c.stored));
        EXPECT_EQ(GmGoldGetMaxDeposit(), c.deposit) << c.carried << " " << c.stored;
        EXPECT_EQ(GmGoldGetMaxReceivable(), c.receivable) << c.carried << " " << c.stored;
    }
    ASSERT_TRUE(ItemCliSetInventory(1, 100, 50));
    // Without an affordability style the colour stays the normal one, even for 1000 with only 100
    // carried.
    EXPECT_EQ(GmGoldAmountColour(0, 1000), 0xFFFFEAB8u);
    EXPECT_EQ(GmGoldAmountColour(GMGOLD_STYLE_SHOW_AFFORDABILITY, 100), 0xFFFFEAB8u);
    EXPECT_EQ(GmGoldAmountColour(GMGOLD_STYLE_SHOW_AFFORDABILITY, 101), 0xFFFF4040u);
    // This style counts the storage as well: 100 + 50 = 150 is still affordable, and 151 is not.
    EXPECT_EQ(GmGoldAmountColour(GMGOLD_STYLE_SHOW_AFFORDABILITY_WITH_ACCOUNT, 150), 0xFFFFEAB8u);
    EXPECT_EQ(GmGoldAmountColour(GMGOLD_STYLE_SHOW_AFFORDABILITY_WITH_ACCOUNT, 151), 0xFFFF4040u);
    // There is no fixture here to clean up, so the test empties the shared item client itself.
    ItemCliClear();
}
