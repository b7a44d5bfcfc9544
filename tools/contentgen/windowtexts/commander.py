"""What a hero says in the chat when its stance changes."""

ROWS = [
    # Fight, guard, avoid combat.
    (56359, "I will fight."),
    (56360, "I will guard the party."),
    (56361, "I will avoid combat."),
]
