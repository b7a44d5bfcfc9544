"""The account upgrade the stand-in game server unlocks for the unlock
blurb's program test: its name and description."""

ROWS = [
    (99760, "Cartographer's Seal"),
    (99761, "Every outpost you have reached is marked on your maps with its roads."),
]
