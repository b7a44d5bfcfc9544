"""The constant tables' test rows: a few synthetic skills and PvP records for the
tests of the tables and of what reads them. They are test data, not game content;
the values the tests check are named here.
"""
import constfmt

ELITE, TOUCH = 0x4, 0x2

# A plain skill with an icon; an elite one with an alternate icon; the last
# skill with every field of its record set apart from the others.
SKILL_PLAIN, SKILL_ELITE, SKILL_FULL = 1, 2, constfmt.SKILLS - 1
ICON_PLAIN, ICON_ELITE, ICON_ELITE_ALT = 0x20101, 0x20102, 0x20103
FULL = {
    "chapter": 3, "type": 14, "flags": 0x400000 | ELITE, "combo_required": 0x15, "weapon_bits": 0x1234,
    "profession": 7, "attribute": 22, "title": 5, "linked_skill": SKILL_PLAIN, "combo_provided": 2,
    "target_type": 5, "cost": 9, "energy_index": 4, "health_sacrifice": 17, "adrenaline": 500, "activation": 0.75,
    "upkeep": 0x20000, "value3": (3, 30), "recharge": 20, "icon": 0x20104, "alt_icon": 0x20105, "name": 1004,
    "value1": (10, 100), "value2": (20, 200), "alt_skill": SKILL_ELITE, "animations": (0xA11, 0xA12),
    "effect_files": (0x20106, 0x20107, 0x20108, 0x20109), "effect": 1587, "streak": 6, "concise": 1005,
    "full": 1006,
}

PVP_ITEM, PVP_ITEM_GEOMETRY, PVP_ITEM_TINT, PVP_ITEM_FLAGS = 5, 0x20110, 7, 0x10000000
PVP_UNLOCK, PVP_UNLOCK_GEOMETRY, PVP_UNLOCK_FLAGS = 9, 0x20111, 0x4
# The kind words' fields, the category, sort key and names (qm/const/tests/consttest.h).
PVP_ITEM_KIND = dict(item_type=24, profession=3, chapter=2, present=True, category=0x100000, name=1007,
                     description=1008, attribute=17, rank=9)
PVP_UNLOCK_KIND = dict(item_type=40, profession=11, chapter=4, present=True, hidden=True, category=0x4000000,
                       sort=6, name=1009, description=1010)


def skills():
    return {
        SKILL_PLAIN: constfmt.skill_record(SKILL_PLAIN, icon=ICON_PLAIN, name=1001),
        SKILL_ELITE: constfmt.skill_record(SKILL_ELITE, flags=ELITE | TOUCH, icon=ICON_ELITE,
                                           alt_icon=ICON_ELITE_ALT, name=1002),
        SKILL_FULL: constfmt.skill_record(SKILL_FULL, **FULL),
    }


def tables():
    """The constant tables' file of the test rows."""
    return constfmt.const_tables(
        skills=skills(),
        pvp_items={PVP_ITEM: constfmt.pvp_item(PVP_ITEM_GEOMETRY, PVP_ITEM_TINT, PVP_ITEM_FLAGS, **PVP_ITEM_KIND)},
        pvp_unlocks={PVP_UNLOCK: constfmt.pvp_unlock(PVP_UNLOCK_GEOMETRY, PVP_UNLOCK_FLAGS, **PVP_UNLOCK_KIND)})
