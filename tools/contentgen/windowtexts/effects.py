"""The effects monitor's texts: the HUD titles of its two monitors and the
maintained buff's tip (whose unknown target is text 704,
"Unknown", in party.py)."""
ROWS = [
    (737, "Effects"),
    (748, "Maintained skills"),
    (1114, "Double-click to stop maintaining"),
]
