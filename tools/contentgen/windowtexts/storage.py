"""The texts of the account storage window, the weapon bar, the auxiliary,
equipment-set, upgrade and salvage windows, the dye window and the stylist."""

ROWS = [
    (795, "Storage"),
    (796, "Deposit"),
    (797, "Deposit gold"),
    (798, "How much gold to deposit?"),
    (799, "Withdraw"),
    (800, "Withdraw gold"),
    (801, "How much gold to withdraw?"),
    (18434, "Storage"),
    (18435, "Materials"),
    (47760, "Storage 1"),
    (47761, "Storage 2"),
    (47762, "Storage 3"),
    (47763, "Storage 4"),
    (87534, "Storage 5"),
    (87535, "Storage 6"),
    (87536, "Storage 7"),
    (87537, "Storage 8"),
    (87538, "Storage 9"),
    (100282, "Storage 10"),
    (100283, "Storage 11"),
    (100284, "Storage 12"),
    (100285, "Storage 13"),
    (100279, "Extra storage"),
]
ROWS += [
    (1161, "Weapon Sets"),
    (1162, "Choose the weapon sets the weapon bar shows."),
    (1163, "Weapon set %num1%"),
]
ROWS += [
    (802, "Items for you"),
    (803, "Accept All"),
]
ROWS += [
    (56283, "Apply"),
    (56399, "Dye"),
    (56400, "Dyes of one colour do not mix with dyes of several."),
    (56450, "Place a dye to mix its colour."),
    (56451, "Choose an item to dye."),
    (56452, "The item has these colours already."),
    (56453, "Several parts of one colour make no mix."),
]
ROWS += [
    (38526, "Salvage"),
    (38527, "Choose what to salvage from %str1%."),
    (44176, "Materials"),
    (44177, "Salvaging the materials destroys the upgrades. Go on?"),
    (50580, "Salvage the materials of one of %str1%."),
    (51162, "Salvage the materials of %str1%."),
]
ROWS += [
    (39909, "Replace"),
    (52391, "Put %str1% into %str2%? It replaces:"),
]
