"""The party search window's heroes and henchmen pages: a row's marker while
the hero or henchman is in the party, and a character's professions with
its level (both abbreviations, the primary's alone, the level alone)."""

ROWS = [
    (57760, "In party"),
    (826, "%num1% %str1%/%str2%"),
    (825, "%num1% %str1%"),
    (705, "%num1%"),
]
