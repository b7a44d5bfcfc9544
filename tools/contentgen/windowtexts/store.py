"""The in-game store's texts: its buttons, the navigation bar and the cart,
prices in the four currencies, the totals' labels, the wait and leave
boxes, and the catalogue's item names (the first product's own ids, every
other entry 97100 + its id)."""

ROWS = [
    # The select screen's way in, the logo and the warning line.
    (97099, "Store"), (33141, "Store"), (40542, "Prices include tax where it applies."),
    # The navigation bar and the cart.
    (32947, "Cart"), (38536, "Checkout"), (38551, "Leave the store"), (40824, "Remove"), (34888, "Qty"),
    (37736, "Place order"),
    # Prices: dollars for currencies 0 and 1, euros with a decimal comma, pounds.
    (33142, "$%str1%"), (34889, "%str1% EUR"), (34891, "GBP %str1%"),
    (78936, "%str2% (was %str1%)"),
    # The totals.
    (34880, "Subtotal"), (34885, "Discount"), (34893, "Credit"), (34883, "Tax"), (34881, "Total"),
    # The boxes.
    (41250, "Please wait..."), (38537, "Leave the store? The cart will be emptied."),
    # The first product, in all six editions.
    (32949, "Quillmoor: The First Campaign"), (34442, "The First Campaign"),
    (34443, "%str1%: the campaign that began it all."),
]

# The products by item code, the editions of one product sharing its name.
_PRODUCTS = {
    1: "The First Campaign", 2: "The Second Campaign", 3: "Character Slot", 18: "The Third Campaign",
    19: "The Third Campaign, bonus", 20: "The Fourth Campaign", 15: "Collector's Edition",
    16: "Collector's Edition, second", 13: "Campaign Upgrade", 17: "Campaign Pack", 23: "Bonus Mission Pack",
    21: "Storage Pane", 32: "Campaign Bundle", 24: "Skill Pack: Warrior", 25: "Skill Pack: Ranger",
    26: "Skill Pack: Monk", 27: "Skill Pack: Necromancer", 28: "Skill Pack: Mesmer", 29: "Skill Pack: Elementalist",
    30: "Skill Pack: Complete", 36: "Name Change",
}
_CODES = [1, 1, 1, 1, 1, 1, 15, 2, 2, 2, 2, 2, 2, 16, 13, 17, 23, 21, 32, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 22,
          18, 18, 18, 18, 18, 18, 19, 19, 19, 19, 19, 19, 20, 20, 20, 20, 20, 20, 24, 25, 26, 27, 28, 29, 30, 33, 35, 38,
          39, 36, 37, 41, 40, 42, 43, 44, 45, 46, 47, 48, 50, 49, 51, 52, 53, 54, 55, 56, 57, 59, 61, 62, 64, 58, 60, 63,
          65, 66, 67, 68, 69, 70, 71, 72, 73, 75, 74, 76, 77]
ROWS += [(97100 + i, _PRODUCTS.get(code, "Store item %d" % code)) for i, code in enumerate(_CODES)]
# An item's purchase buttons.
ROWS += [(88096, "Add to cart"), (80522, "Buy now")]
