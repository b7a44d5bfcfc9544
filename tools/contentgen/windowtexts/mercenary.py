"""The mercenary roster: its title, buttons, the slot's line, the chatter
settings and the release's question."""

ROWS = [
    (93655, "Mercenaries"),
    (93650, "Create"),
    (93651, "Release"),
    (93733, "This character already has a mercenary."),
    (93734, "An empty slot: create a mercenary of this character."),
    (93646, "Release %str1%? Type the mercenary's name to confirm."),
    # The chatter settings, 0 to 13.
    (93735, "Chatter: silent"),
    (93751, "Chatter: rare"),
    (93767, "Chatter: now and then"),
    (93783, "Chatter: often"),
    (93799, "Chatter: cheerful"),
    (93815, "Chatter: gruff"),
    (93831, "Chatter: solemn"),
    (93847, "Chatter: boastful"),
    (93863, "Chatter: wry"),
    (93879, "Chatter: weary"),
    (93927, "Chatter: curious"),
    (93943, "Chatter: stern"),
    (93895, "Chatter: gentle"),
    (93911, "Chatter: loud"),
]
