"""The content's PvP items and upgrades, as the constant tables hold them: a
weapon of each weapon page, an offhand, a chest piece and boots, every one
for any profession; three upgrades unlocked for the stand-in's account
(1, 2 and 4) and one locked (3). Their names are windowtexts/pvpitem.py's."""
import constfmt

ITEM_FLAG_PVP = 0x10000000
CATEGORY_1, CATEGORY_2, CATEGORY_3 = 0x10000, 0x100000, 0x4000000
ALL = 0xFFFFFFFF

# index: (item type, name text)
ITEMS = {1: (2, 92000), 2: (5, 92002), 3: (24, 92004), 4: (7, 92006), 5: (4, 92008)}
# index: (item type it fits, category, sort key, name text)
UPGRADES = {1: (37, CATEGORY_1, 1, 92010), 2: (40, CATEGORY_2, 2, 92012), 3: (38, CATEGORY_3, 3, 92014),
            4: (0, CATEGORY_1, 4, 92016)}


def items():
    return {index: constfmt.pvp_item(item_type=kind, category=ALL, name=name, description=name + 1,
                                     flags=ITEM_FLAG_PVP, present=True)
            for index, (kind, name) in ITEMS.items()}


def unlocks():
    return {index: constfmt.pvp_unlock(item_type=kind, category=category, sort=sort, name=name, description=name + 1,
                                       present=True)
            for index, (kind, category, sort, name) in UPGRADES.items()}
