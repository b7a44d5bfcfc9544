"""The deck builder: its title, the secondary profession's label and entries."""
ROWS = [
    (35886, "Deck Builder"),
    (51772, "%str1% - %str2%"),
    (44161, "Secondary:"),
    (44162, "%str1%/%str2%"),
]
