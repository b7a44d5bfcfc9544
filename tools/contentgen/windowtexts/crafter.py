"""The texts of the crafter's and the collector's pages of the vendor window."""

ROWS = [
    (969, "%num1% more %str1% needed"),
    (970, "Exchange"),
    (971, "Accept"),
    (972, "Craft"),
    (973, "%str1%"),
    (974, "%str1% (%num1% missing)"),
    (975, "Choose an item to craft from your materials."),
    (976, "That takes more stacks of materials than you can hand over at once."),
    (2506, "%num1% %str1%"),
    (69952, "Skill Points"),
]
