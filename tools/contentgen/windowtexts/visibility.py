"""The equipment panel's visibility selectors: their tips (with the current
mode as the parameter) and the modes they offer."""

ROWS = [
    (810, "Cape: %str1%"),
    (811, "Helm: %str1%"),
    (89052, "First costume piece: %str1%"),
    (89053, "Second costume piece: %str1%"),
    (812, "Always shown"),
    (89054, "Shown over the armour"),
    (813, "Shown in towns"),
    (814, "Shown in the field"),
    (815, "Shown in battle"),
    (816, "Hidden"),
    (817, "Never shown"),
]
