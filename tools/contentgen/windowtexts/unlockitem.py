"""The texts of the item unlock page of the vendor window: its title, help and
button, the group of components for every profession, and the filters' tips
(what the components of each item type upgrade)."""

ROWS = [
    (1071, "Unlock Items"),
    (1072, "Unlock"),
    (1073, "Choose a kind of item, then an upgrade to unlock for your account."),
    (61766, "Any profession"),
    (54505, "Upgrades for %str1%"),
    (54506, "%str1%\n%str2%"),
    # The filters' first and second texts (a weapon's and a focus's upgrades).
    (8629, "armour"),
    (53717, "any weapon"),
    (8624, "axes"),
    (8636, "axe hafts"),
    (8625, "bows"),
    (8637, "bow strings"),
    (8626, "hammers"),
    (8638, "hammer grips"),
    (8627, "staves"),
    (8639, "staff heads"),
    (8628, "swords"),
    (8640, "sword hilts"),
    (21694, "daggers"),
    (21697, "dagger tangs"),
    (39535, "scythes"),
    (39539, "scythe snaths"),
    (39536, "spears"),
    (39540, "spear heads"),
    (39659, "focus items"),
    (39660, "wand cores"),
    (39661, "shields"),
    (39906, "costumes"),
]
