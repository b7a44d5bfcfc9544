"""The skill monitor's and the warm-up display's HUD titles."""
ROWS = [
    (746, "Skill monitor"),
    (747, "Skill warm-up"),
]
