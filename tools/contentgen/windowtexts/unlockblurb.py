"""The unlock blurb's texts: its title and chat line for each kind of thing
unlocked (a hero, a service's thing, a mission, a skill)."""

ROWS = [
    (55785, "Hero Unlocked"),
    (55786, "You have unlocked the hero %str1%."),
    (1154, "Unlocked"),
    (1157, "You have unlocked %str1%."),
    (1155, "Mission Unlocked"),
    (1158, "You have unlocked the mission %str1%."),
    (1156, "Skill Unlocked"),
    (1159, "You have unlocked the skill %str1%."),
]
